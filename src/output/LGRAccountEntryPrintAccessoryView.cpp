/*
 * Offers the print options for account entries as a panel of controls. A change passes through a
 * setter that stores the value in the document's print settings, shows it in the control, applies
 * it to the print view and then announces that the preview is out of date. The getters read from
 * the print view, which holds the values in force, so the view should be set before
 * awakeFromPreferences loads the starting values. Setters work without a document or view by
 * leaving out that step. Signals are chosen or blocked so that setting a control from code does
 * not start the cycle again.
 */
#include "output/LGRAccountEntryPrintAccessoryView.h"

#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "output/LGRAccountEntryPrintView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// These strings are the keys under which the options sit in the document's print settings.
// Changing one means that a value stored under the old key is no longer found.
const QString LGRAccountEntryPrintAccessoryView::layoutModeKey = QStringLiteral("com_orlix_ledgerwick2_entryLayoutMode");
const QString LGRAccountEntryPrintAccessoryView::fontSizeKey = QStringLiteral("com_orlix_ledgerwick2_entryFontSize");
const QString LGRAccountEntryPrintAccessoryView::useShortestDateFormatKey
    = QStringLiteral("com_orlix_ledgerwick2_entryUseShortestDateFormat");
const QString LGRAccountEntryPrintAccessoryView::printSplitLineItemsKey
    = QStringLiteral("com_orlix_ledgerwick2_printSplitLineItems");
const QString LGRAccountEntryPrintAccessoryView::printHorizontalGridLinesKey
    = QStringLiteral("com_orlix_ledgerwick2_printHorizontalGridLines");
const QString LGRAccountEntryPrintAccessoryView::printVerticalGridLinesKey
    = QStringLiteral("com_orlix_ledgerwick2_printVerticalGridLines");
const QString LGRAccountEntryPrintAccessoryView::updatePreviewKey
    = QStringLiteral("com_orlix_ledgerwick2_entryUpdatePreview");

LGRAccountEntryPrintAccessoryView::LGRAccountEntryPrintAccessoryView(QWidget* parent)
    : QWidget(parent)
{
    m_fitButton = new QRadioButton(tr("Fit to page width"), this);
    m_fixedButton = new QRadioButton(tr("Fixed font size:"), this);
    m_layoutGroup = new QButtonGroup(this);
    // The button ids are the layout mode values themselves: setLayoutMode finds its button by
    // mode, and a click delivers the id as the new mode.
    m_layoutGroup->addButton(m_fitButton, 0);
    m_layoutGroup->addButton(m_fixedButton, 1);
    m_fontSizeBox = new QComboBox(this);
    m_fontSizeBox->setEditable(true);
    // Keeps typed sizes out of the drop-down list, which would otherwise grow with each new entry
    // confirmed by Return.
    m_fontSizeBox->setInsertPolicy(QComboBox::NoInsert);
    m_shortestDateButton = new QCheckBox(tr("Use shortest date format"), this);
    m_splitLinesButton = new QCheckBox(tr("Print split line items"), this);
    m_horizontalButton = new QCheckBox(tr("Print horizontal grid lines"), this);
    m_verticalButton = new QCheckBox(tr("Print vertical grid lines"), this);

    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(m_fixedButton);
    sizeRow->addWidget(m_fontSizeBox);
    sizeRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Layout:"), this));
    layout->addWidget(m_fitButton);
    layout->addLayout(sizeRow);
    layout->addWidget(m_shortestDateButton);
    layout->addWidget(m_splitLinesButton);
    layout->addWidget(m_horizontalButton);
    layout->addWidget(m_verticalButton);
    layout->addStretch();

    // idClicked follows a user's click and not setChecked, so setLayoutMode can check a button
    // without being called again through this connection.
    connect(m_layoutGroup, &QButtonGroup::idClicked, this, &LGRAccountEntryPrintAccessoryView::layoutMatrixChanged);
    connect(m_fontSizeBox->lineEdit(), &QLineEdit::editingFinished, this,
        &LGRAccountEntryPrintAccessoryView::fontSizeEntered);
    connect(m_fontSizeBox, &QComboBox::activated, this, &LGRAccountEntryPrintAccessoryView::fontSizeEntered);
    // Watches both the box and its inner line edit, so Return is caught whichever of the two
    // receives the key.
    m_fontSizeBox->installEventFilter(this);
    m_fontSizeBox->lineEdit()->installEventFilter(this);
    // clicked is used here and below rather than toggled, because the setters call setChecked
    // themselves and toggled would lead back into them.
    connect(m_shortestDateButton, &QCheckBox::clicked, this, [this](bool on) { setUseShortestDateFormat(on); });
    connect(m_splitLinesButton, &QCheckBox::clicked, this, [this](bool on) { setPrintSplitLineItems(on); });
    connect(m_horizontalButton, &QCheckBox::clicked, this, [this](bool on) { setPrintHorizontalGridLines(on); });
    connect(m_verticalButton, &QCheckBox::clicked, this, [this](bool on) { setPrintVerticalGridLines(on); });
}

// Just remembers the view. Options already shown are not applied to it until a setter runs, as
// awakeFromPreferences does for all of them.
void LGRAccountEntryPrintAccessoryView::setPrintView(LGRAccountEntryPrintView* view)
{
    m_printView = view;
}

// Goes through the ordinary setters, so the preferences are also stored in the document and
// applied to the view, and previewNeedsUpdate is emitted six times, once per option.
void LGRAccountEntryPrintAccessoryView::awakeFromPreferences()
{
    const LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    setLayoutMode(preferences->entryPrintLayoutMode());
    setFontSize(preferences->entryPrintFontSize());
    {
        // Refilling the list disturbs the edit text: clearing empties it and the first added item
        // becomes current. The text is therefore saved and put back, which also lets a size
        // outside the list, such as 20, stay visible.
        const QSignalBlocker blocker(m_fontSizeBox);
        const QString shown = m_fontSizeBox->currentText();
        m_fontSizeBox->clear();
        for (int size = 6; size <= 16; ++size)
            m_fontSizeBox->addItem(QString::number(size));
        m_fontSizeBox->setEditText(shown);
    }
    setUseShortestDateFormat(preferences->entryPrintUseShortestDateFormat());
    setPrintSplitLineItems(preferences->entryPrintPrintSplitLineItems());
    setPrintHorizontalGridLines(preferences->entryPrintPrintHorizontalGridLines());
    setPrintVerticalGridLines(preferences->entryPrintPrintVerticalGridLines());
}

// Without a print view this is 0, the same value as fitting to the page width.
int LGRAccountEntryPrintAccessoryView::layoutMode() const
{
    return m_printView ? m_printView->layoutMode() : 0;
}

// Without a print view this is 0, which is not a size the user could enter.
int LGRAccountEntryPrintAccessoryView::fontSize() const
{
    return m_printView ? m_printView->entryFontSize() : 0;
}

bool LGRAccountEntryPrintAccessoryView::useShortestDateFormat() const
{
    return m_printView && m_printView->useShortestDateFormat();
}

bool LGRAccountEntryPrintAccessoryView::printSplitLineItems() const
{
    return m_printView && m_printView->printSplitLineItems();
}

bool LGRAccountEntryPrintAccessoryView::printHorizontalGridLines() const
{
    return m_printView && m_printView->printHorizontalGridLines();
}

bool LGRAccountEntryPrintAccessoryView::printVerticalGridLines() const
{
    return m_printView && m_printView->printVerticalGridLines();
}

// The settings map is copied, changed in one key and set back whole, so the other print settings
// survive.
void LGRAccountEntryPrintAccessoryView::storeSetting(const QString& key, const QVariant& value)
{
    if (!m_document)
        return;
    QVariantMap settings = m_document->printInfo();
    settings.insert(key, value);
    m_document->setPrintInfo(settings);
}

// A mode without a button, anything but 0 or 1, leaves the checked button as it was but is still
// stored and passed to the view. syncInterface comes after the check because it reads the checked
// button.
void LGRAccountEntryPrintAccessoryView::setLayoutMode(int mode)
{
    storeSetting(layoutModeKey, mode);
    if (QAbstractButton* button = m_layoutGroup->button(mode))
        button->setChecked(true);
    if (m_printView)
        m_printView->setLayoutMode(mode);
    setUpdatePreview(true);
    syncInterface();
}

// Takes the size as given; the lower limit of 1 is tested in fontSizeEntered, so other callers
// have to pass a usable size.
void LGRAccountEntryPrintAccessoryView::setFontSize(int size)
{
    storeSetting(fontSizeKey, size);
    {
        const QSignalBlocker blocker(m_fontSizeBox);
        m_fontSizeBox->setEditText(QString::number(size));
    }
    if (m_printView)
        m_printView->setEntryFontSize(size);
    setUpdatePreview(true);
}

// The shared path of the four check boxes. The view's setter comes in as a member function
// pointer, so a new yes-or-no option needs just its key, box and setter.
void LGRAccountEntryPrintAccessoryView::setCheckBoxOption(
    const QString& key, QCheckBox* box, void (LGRAccountEntryPrintView::*apply)(bool), bool value)
{
    storeSetting(key, value);
    box->setChecked(value);
    if (m_printView)
        (m_printView->*apply)(value);
    setUpdatePreview(true);
}

void LGRAccountEntryPrintAccessoryView::setUseShortestDateFormat(bool value)
{
    setCheckBoxOption(
        useShortestDateFormatKey, m_shortestDateButton, &LGRAccountEntryPrintView::setUseShortestDateFormat, value);
}

void LGRAccountEntryPrintAccessoryView::setPrintSplitLineItems(bool value)
{
    setCheckBoxOption(
        printSplitLineItemsKey, m_splitLinesButton, &LGRAccountEntryPrintView::setPrintSplitLineItems, value);
}

void LGRAccountEntryPrintAccessoryView::setPrintHorizontalGridLines(bool value)
{
    setCheckBoxOption(printHorizontalGridLinesKey, m_horizontalButton,
        &LGRAccountEntryPrintView::setPrintHorizontalGridLines, value);
}

void LGRAccountEntryPrintAccessoryView::setPrintVerticalGridLines(bool value)
{
    setCheckBoxOption(
        printVerticalGridLinesKey, m_verticalButton, &LGRAccountEntryPrintView::setPrintVerticalGridLines, value);
}

// The signal goes out whatever the value. Setters call this after storing and applying their
// change, so a listener that redraws at once already finds the new option in the view.
void LGRAccountEntryPrintAccessoryView::setUpdatePreview(bool value)
{
    storeSetting(updatePreviewKey, value);
    Q_EMIT previewNeedsUpdate();
}

// The size can be edited only while the fixed layout is chosen. With no button checked the id is
// -1 and the box keeps its state.
void LGRAccountEntryPrintAccessoryView::syncInterface()
{
    const int tag = m_layoutGroup->checkedId();
    if (tag == 0)
        m_fontSizeBox->setEnabled(false);
    else if (tag == 1)
        m_fontSizeBox->setEnabled(true);
}

// Takes over a size the user typed but has not confirmed; text set from code does not count as
// modified. The result is true even if the typed text was rejected, so it does not hold up the
// caller.
bool LGRAccountEntryPrintAccessoryView::commitEditing()
{
    if (m_fontSizeBox->lineEdit()->isModified())
        fontSizeEntered();
    return true;
}

void LGRAccountEntryPrintAccessoryView::layoutMatrixChanged(int tag)
{
    // A size still being typed is taken first, so switching the layout does not drop it.
    commitEditing();
    setLayoutMode(tag);
}

bool LGRAccountEntryPrintAccessoryView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_fontSizeBox || watched == m_fontSizeBox->lineEdit())) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries the keypad modifier, which is masked out so that it counts as
        // plain. Ctrl+Return and similar combinations go on to normal handling.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && plain) {
            fontSizeEntered();
            // With the text selected, the next typing replaces the size instead of adding digits
            // to it.
            m_fontSizeBox->lineEdit()->selectAll();
            // Consuming the key keeps it from reaching the surrounding dialog, where Return would
            // press the default button.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LGRAccountEntryPrintAccessoryView::fontSizeEntered()
{
    // Cleared first, whatever the outcome, so a later commitEditing does not take the same text a
    // second time.
    m_fontSizeBox->lineEdit()->setModified(false);
    bool number = false;
    // Surrounding spaces are ignored, so " 12 " gives 12, while "12.5", "abc" and an empty text
    // are not whole numbers and are refused.
    const int size = m_fontSizeBox->currentText().trimmed().toInt(&number);
    if (!number || size < 1) {
        // Nothing that is not a size of at least one point is taken: the size in force shows again.
        const QSignalBlocker blocker(m_fontSizeBox);
        m_fontSizeBox->setEditText(QString::number(fontSize()));
        return;
    }
    // Finishing an edit can be reported without any change, for example when the field loses
    // focus. Stopping here spares the document a write and the preview a redraw.
    if (m_printView && size == m_printView->entryFontSize())
        return;
    setFontSize(size);
}
