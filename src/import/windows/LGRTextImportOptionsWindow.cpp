/*
 * Shows the rows of a delimited text file in a table with a pop-up over each field column, and the
 * other import choices beneath it. The controller holds the rows and the options, while the table
 * model caches only the counts, so a new encoding or number of rows to skip must be followed by
 * reloadTable(). Those two changes reach the controller at once; the other choices are gathered in
 * ok(). Rebuilding keeps one order: fillColumns() makes the pop-ups, reloadTable() resets the
 * model, then sizeColumns() measures both. Table column 0 has no pop-up, so field i stands in
 * column i + 1.
 */
#include "import/windows/LGRTextImportOptionsWindow.h"

#include "foundation/QKErrorController.h"
#include "import/controllers/LGRImportOptionsController.h"
#include "import/windows/LGRImportDuplicateOptionsBox.h"
#include "import/windows/LGRImportOptionsControls.h"
#include "interface/views/QKNSWindowAdditions.h"
#include "interface/views/VELMNumberFieldLimit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Gives the English title of a field code, which the caller passes through tr(). A code without a
// case, such as -10, is titled "Skip Field"; -1 marks a separator in the menu and is dealt with
// before this is called.
const char* fieldTitle(int32_t code)
{
    switch (code) {
    case 0:
        return "Amount";
    case 10:
        return "Check #";
    case 20:
        return "Date";
    case 30:
        return "Description";
    case 40:
        return "Resolved";
    case 50:
        return "Tax-Deductible";
    case 60:
        return "To/From";
    case 70:
        return "Type";
    case 80:
        return "Negative Amount";
    case 90:
        return "Positive Amount";
    case 100:
        return "Category";
    case 110:
        return "Notes";
    case 120:
        return "Flipped Amount";
    case 130:
        return "Void";
    case -20:
        return "Split Entry Parent ID";
    default:
        return "Skip Field";
    }
}

// The window's choices: two groups side by side where the window has the room, the second under the first where it
// has not (a netbook's screen), so that the window fits the screen with every choice whole.
class ChoicesPane : public QWidget {
public:
    ChoicesPane(QLayout* first, QLayout* second)
        : m_first(first)
        , m_second(second)
    {
        m_box = new QBoxLayout(QBoxLayout::LeftToRight, this);
        m_box->setContentsMargins(0, 0, 0, 0);
        m_box->addLayout(first);
        m_box->addSpacing(spacing);
        m_box->addLayout(second);
        m_box->addStretch(1);
    }

    // Side by side.
    QSize sizeHint() const override
    {
        const QSize a = m_first->sizeHint();
        const QSize b = m_second->sizeHint();
        return QSize(a.width() + spacing + b.width(), std::max(a.height(), b.height()));
    }

    // One above the other where the pane is narrower than the groups side by side.
    QSize minimumSizeHint() const override
    {
        const QSize a = m_first->minimumSize();
        const QSize b = m_second->minimumSize();
        if (stacked())
            return QSize(std::max(a.width(), b.width()), a.height() + spacing + b.height());
        // Even side by side the pane asks for no more width than its wider group. With the full
        // width as its minimum it could never become narrow enough to stack.
        return QSize(std::max(a.width(), b.width()), std::max(a.height(), b.height()));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // sizeHint() gives the side-by-side width whatever the present direction, so the choice
        // cannot flip back and forth. With groups 300 and 260 wide the limit is 300 + 24 + 260 =
        // 584: at 583 they stack, at 584 they stand side by side.
        const QBoxLayout::Direction wanted
            = width() < sizeHint().width() ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
        if (m_box->direction() != wanted) {
            m_box->setDirection(wanted);
            // minimumSizeHint() depends on the direction, so the layouts around the pane have to
            // ask for it again.
            updateGeometry();
        }
    }

private:
    static constexpr int spacing = 24;

    bool stacked() const { return m_box->direction() == QBoxLayout::TopToBottom; }

    QLayout* m_first;
    QLayout* m_second;
    QBoxLayout* m_box;
};

// The choices' pane in a frameless scroll area: as wide and high as the choices ask where the window has the room, and
// scrolled (to the choice that has the keys) where a small screen leaves the window less.
class ChoicesArea : public QScrollArea {
public:
    explicit ChoicesArea(ChoicesPane* pane)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidget(pane);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setFocusPolicy(Qt::NoFocus);
        // A choice reached by the keys from anywhere in the window comes into view.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            // now is null when the focus leaves the application, and a widget outside the pane,
            // such as the table, must not scroll the choices.
            if (now && widget() && widget()->isAncestorOf(now))
                ensureWidgetVisible(now);
        });
    }

    QSize sizeHint() const override
    {
        // Every choice in view, one group above the other when the window is narrow.
        const QSize side = widget()->sizeHint();
        const QSize least = widget()->minimumSizeHint();
        return QSize(side.width(), std::max(side.height(), least.height()));
    }

    QSize minimumSizeHint() const override
    {
        // A few lines of choices at least, and the widest choice whole.
        const int lines = 4 * fontMetrics().height();
        const QSize least = widget()->minimumSizeHint();
        // No horizontal scroll bar can reach a cut-off choice, so the width leaves room for the
        // vertical bar too: a pane 300 wide with a bar of 16 asks for 316.
        return QSize(least.width() + verticalScrollBar()->sizeHint().width(), std::min(least.height(), lines));
    }
};

} // namespace

LGRTextImportFieldHeader::LGRTextImportFieldHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionsMovable(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(this, &QHeaderView::sectionResized, this, &LGRTextImportFieldHeader::placeButtons);
    connect(this, &QHeaderView::geometriesChanged, this, &LGRTextImportFieldHeader::placeButtons);
    connect(this, &QHeaderView::sectionCountChanged, this, &LGRTextImportFieldHeader::placeButtons);
}

// The list does not own the pop-ups. fillColumns() deletes the old ones and has to hand over the
// new list before anything calls placeButtons() on the old pointers.
void LGRTextImportFieldHeader::setButtons(const QList<QComboBox*>& buttons)
{
    m_buttons = buttons;
    for (QComboBox* button : m_buttons) {
        button->setParent(viewport());
        button->show();
    }
    updateGeometry();
    placeButtons();
}

void LGRTextImportFieldHeader::placeButtons()
{
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        // Section 0 has no pop-up. Until the model is reloaded the header can have too few
        // sections: with 3 sections and 4 pop-ups, the first two take sections 1 and 2 and the
        // others stay hidden until sectionCountChanged places them again.
        const int section = int(i) + 1;
        if (section >= count()) {
            m_buttons.at(i)->hide();
            continue;
        }
        m_buttons.at(i)->setGeometry(sectionViewportPosition(section), 0, sectionSize(section), viewport()->height());
        m_buttons.at(i)->show();
    }
}

// Measures the title now chosen, where the pop-up's own sizeHint() goes by its whole list of
// items, so a column gets no wider than its current field needs.
int LGRTextImportFieldHeader::buttonWidth(const QComboBox* button)
{
    QStyleOptionComboBox option;
    option.initFrom(button);
    option.currentText = button->currentText();
    const QFontMetrics metrics = button->fontMetrics();
    const QSize text(metrics.horizontalAdvance(button->currentText()), metrics.height());
    return button->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, button).width();
}

QSize LGRTextImportFieldHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    for (const QComboBox* button : m_buttons)
        size.setHeight(std::max(size.height(), button->sizeHint().height()));
    return size;
}

void LGRTextImportFieldHeader::resizeEvent(QResizeEvent* event)
{
    QHeaderView::resizeEvent(event);
    placeButtons();
}

void LGRTextImportFieldHeader::showEvent(QShowEvent* event)
{
    QHeaderView::showEvent(event);
    placeButtons();
}

LGRTextImportRowsModel::LGRTextImportRowsModel(const LGRTextImportController& controller, QObject* parent)
    : QAbstractTableModel(parent)
    , m_controller(controller)
{
}

// The counts change only inside a model reset, so the view keeps a consistent size until this is
// called, whatever the controller does meanwhile. A file of 4 fields gives 5 columns; one without
// fields gives no columns and no rows.
void LGRTextImportRowsModel::reload()
{
    beginResetModel();
    m_columns = m_controller.columnCount() > 0 ? m_controller.columnCount() + 1 : 0;
    m_rows = m_columns > 0 ? m_controller.numberOfRows() : 0;
    endResetModel();
}

int LGRTextImportRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int LGRTextImportRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant LGRTextImportRowsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return {};
    return m_controller.objectValue(index.column(), index.row());
}

// The pop-ups stand where the titles would be. Without this the base class would supply section
// numbers.
QVariant LGRTextImportRowsModel::headerData(int, Qt::Orientation, int) const
{
    return {};
}

LGRTextImportOptionsWindow::LGRTextImportOptionsWindow(LGRTextImportController& controller, QWidget* parent)
    : QDialog(parent)
    , m_controller(controller)
{
    setWindowTitle(tr("Text Import Options"));
    m_layoutArea = new QStackedWidget(this);
    m_table = new QTableView(m_layoutArea);
    m_rows = new LGRTextImportRowsModel(m_controller, m_table);
    m_table->setModel(m_rows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_header = new LGRTextImportFieldHeader(m_table);
    m_table->setHorizontalHeader(m_header);
    // revealColumn() adds pixel distances to the scroll bar's value, which works only while the
    // bar counts pixels and not columns.
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setWordWrap(false);
    // Tab goes from the field pop-ups in the table's header on through the window, not from cell to cell.
    m_table->setTabKeyNavigation(false);
    m_table->setMinimumHeight(6 * m_table->fontMetrics().height());
    // The table's header moves with its columns, but the pop-ups in it are placed by the header: they follow at once.
    connect(
        m_table->horizontalScrollBar(), &QScrollBar::valueChanged, m_header, &LGRTextImportFieldHeader::placeButtons);
    m_noData = new QLabel(m_layoutArea);
    m_noData->setTextFormat(Qt::PlainText);
    m_noData->setAlignment(Qt::AlignCenter);
    m_noData->setWordWrap(true);
    m_noData->setObjectName(QStringLiteral("dataLayout_NoData_Field"));
    m_layoutArea->addWidget(m_table);
    m_layoutArea->addWidget(m_noData);

    // The choices stand in two columns under the table (one above the other on a narrow screen); the table has the
    // rest of the window's height.
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    auto* rules = new QFormLayout;
    rules->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_encoding = new QComboBox(this);
    LGRImportOptionsControls::populateEncodingMenu(m_encoding);
    form->addRow(tr("Encoding:"), m_encoding);
    connect(m_encoding, &QComboBox::activated, this, [this] { encodingChosen(); });
    m_skip = new QSpinBox(this);
    m_skip->setRange(0, 1000000);
    VELMNumberFieldLimit::watch(m_skip);
    form->addRow(tr("Rows to skip:"), m_skip);
    // The count goes into the options before the reload, since the model then asks the controller
    // for its rows again. The signal also fires when populate() sets a different value, and then
    // writes back what was just read.
    connect(m_skip, &QSpinBox::valueChanged, this, [this](int rows) {
        m_controller.options().skipFirstRows = rows;
        reloadTable();
    });
    m_amounts = LGRImportOptionsControls::addDatesAndAmounts(form, this);
    m_rule = new QCheckBox(tr("Entries are debits when the column"), this);
    m_ruleField = new QComboBox(this);
    m_ruleValue = new QComboBox(this);
    rules->addRow(m_rule, m_ruleField);
    rules->addRow(tr("holds:"), m_ruleValue);
    // toggled fires only when the state changes, so populate() sets the enabled state of both
    // pop-ups itself.
    connect(m_rule, &QCheckBox::toggled, this, [this](bool on) {
        m_ruleField->setEnabled(on);
        m_ruleValue->setEnabled(on);
    });
    connect(m_ruleField, &QComboBox::activated, this, [this] { fillRuleValues(); });
    m_duplicates = new LGRImportDuplicateOptionsBox(this);
    rules->addRow(m_duplicates);

    QDialogButtonBox* buttons = LGRImportOptionsControls::addOKCancel(this, [this] { ok(); });
    auto* choices = new ChoicesArea(new ChoicesPane(form, rules));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_layoutArea, 1);
    layout->addWidget(choices);
    layout->addWidget(buttons);
}

// Replaces the pop-ups with new ones for the columns of the present reading. Callers pass the
// options' own list by reference, so nothing called from here may write to it.
void LGRTextImportOptionsWindow::fillColumns(const QList<int32_t>& layout)
{
    qDeleteAll(m_columns);
    m_columns.clear();
    for (int32_t i = 0; i < m_controller.columnCount(); ++i) {
        auto* box = new QComboBox(m_header->viewport());
        for (int32_t tag : LGRTextImportController::columnMenuTags()) {
            if (tag == -1)
                box->insertSeparator(box->count());
            else
                box->addItem(tr(fieldTitle(tag)), tag);
        }
        // A column past the end of the layout asks for -10. The index is set before
        // currentIndexChanged is connected, so this first choice does not try to size a column
        // that is not yet in m_columns.
        box->setCurrentIndex(box->findData(layout.value(i, -10)));
        box->setAccessibleName(tr("Column %1").arg(i + 1));
        box->installEventFilter(this);
        // A field chosen with a longer name widens its column so that the name shows whole.
        connect(box, &QComboBox::currentIndexChanged, this, [this, i] {
            sizeColumn(i);
            if (m_columns.value(i) && m_columns.value(i)->hasFocus())
                revealColumn(i + 1);
        });
        m_columns << box;
    }
    m_header->setButtons(m_columns);
    // The pop-ups come first when the keys go round the window, from the first column on.
    QWidget* previous = nullptr;
    for (QComboBox* box : std::as_const(m_columns)) {
        if (previous)
            setTabOrder(previous, box);
        previous = box;
    }
    if (previous)
        setTabOrder(previous, m_table);
    // Each call links one pair, so the chain runs from pop-up to pop-up, from the last one to the
    // table, and from there to the encoding. New pop-ups need it built again.
    setTabOrder(m_table, m_encoding);
}

void LGRTextImportOptionsWindow::sizeColumns()
{
    m_table->resizeColumnToContents(0);
    // A long note in one column is shown in part, not at the cost of every other column.
    const int widest = 30 * m_table->fontMetrics().averageCharWidth();
    m_textWidths.clear();
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const int column = int(i) + 1;
        // sizeHintForColumn is protected in QTableView but public in its base class, hence the
        // cast; the call is virtual and still reaches the table's own version.
        m_textWidths << std::min(static_cast<const QAbstractItemView*>(m_table)->sizeHintForColumn(column), widest);
        sizeColumn(int(i));
    }
}

void LGRTextImportOptionsWindow::sizeColumn(int index)
{
    if (index < 0 || index >= m_columns.size())
        return;
    // The limit of 30 characters holds for the cells' text, not for the title. With text 80 wide
    // and a title needing 130 the column is 130; when a title needing 70 is chosen it goes back to
    // 80.
    const int width = std::max(m_textWidths.value(index), LGRTextImportFieldHeader::buttonWidth(m_columns.at(index)));
    if (m_table->columnWidth(index + 1) != width)
        m_table->setColumnWidth(index + 1, width);
}

void LGRTextImportOptionsWindow::sizeToScreen()
{
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QSize size = sizeHint();
    if (m_controller.columnCount() > 0) {
        // Room for a dozen rows, or as many as the file has, when the screen has it.
        const int rows = std::min(m_rows->rowCount(), 12);
        const int wanted = m_table->horizontalHeader()->sizeHint().height()
            + rows * m_table->verticalHeader()->defaultSectionSize() + 2 * m_table->frameWidth()
            + m_table->horizontalScrollBar()->sizeHint().height();
        // The window's hint already counts the table at its own hint, so only the difference is
        // added: a table hint of 192 with 300 wanted adds 108, and a smaller wish adds nothing.
        size.setHeight(size.height() + std::max(0, wanted - m_table->sizeHint().height()));
        const int whole = m_table->horizontalHeader()->length() + 2 * m_table->frameWidth()
            + m_table->verticalScrollBar()->sizeHint().width();
        const QMargins margins = layout()->contentsMargins();
        size.setWidth(std::max(size.width(), whole + margins.left() + margins.right()));
    }
    if (screen) {
        // Room for the frame a window manager puts around the window.
        const QSize room = screen->availableGeometry().size() - QSize(16, 48);
        // The minimum is itself cut to the room, so the result never exceeds it. With 1024 x 600
        // available the room is 1008 x 552, and a wish of 1400 x 500 becomes 1008 x 500 unless the
        // minimum is higher.
        size = size.boundedTo(room).expandedTo(minimumSizeHint().boundedTo(room));
    }
    resize(size);
}

void LGRTextImportOptionsWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred over a window near the screen's edge, the window would hang over that edge: it is moved in.
    QKNSWindowAdditions::keepOnScreen(this);
}

void LGRTextImportOptionsWindow::revealColumn(int column)
{
    if (column <= 0 || column >= m_rows->columnCount())
        return;
    QScrollBar* bar = m_table->horizontalScrollBar();
    const int left = m_table->columnViewportPosition(column);
    const int right = left + m_table->columnWidth(column);
    const int visible = m_table->viewport()->width();
    // A column widened a moment ago is not yet in the scroll bar's range, which the table brings up to date later.
    const int furthest = m_table->horizontalHeader()->length() - visible;
    // setValue stops at the maximum, so a stale one would leave the end of the last column out of
    // view.
    if (bar->maximum() < furthest)
        bar->setMaximum(furthest);
    // Scrolls by the least that helps. With 400 visible, a column from 350 to 450 moves by
    // min(350, 50) = 50. One from 20 to 520 cannot fit and moves by min(20, 120) = 20, which puts
    // its left edge at the edge of the view.
    if (left < 0)
        bar->setValue(bar->value() + left);
    else if (right > visible)
        bar->setValue(bar->value() + std::min(left, right - visible));
}

// Only watches the focus reach a column's pop-up; the event is passed on, so the pop-up still
// handles it as usual.
bool LGRTextImportOptionsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        const qsizetype column = m_columns.indexOf(qobject_cast<QComboBox*>(watched));
        if (column >= 0)
            revealColumn(int(column) + 1);
    }
    return QDialog::eventFilter(watched, event);
}

void LGRTextImportOptionsWindow::encodingChosen()
{
    // The columns' fields as the person left them are kept over the new reading.
    LGRTextImportController::Options& o = m_controller.options();
    // Has to come before fillColumns(), which deletes the pop-ups these choices are read from.
    takeColumnsAndSkip();
    // After a failure the rest still runs, so the encoding pop-up, the columns and the table all
    // show the state the controller is then in.
    if (!m_controller.ImportOptions_ChangeEncoding(LGRImportOptionsControls::selectedEncoding(m_encoding)))
        QKErrors::displayErrorsForParentWindow(this);
    LGRImportOptionsControls::selectEncoding(m_encoding, m_controller.usedEncoding());
    fillColumns(o.layout);
    reloadTable();
    sizeColumns();
    const int field = m_ruleField->currentIndex();
    m_ruleField->clear();
    m_ruleField->addItems(m_controller.entryKindRuleColumnTitles());
    // The new reading can have fewer columns: position 6 among 4 titles becomes 3, and with no
    // titles the result is -1, no choice.
    m_ruleField->setCurrentIndex(std::min(field, m_ruleField->count() - 1));
    fillRuleValues();
}

void LGRTextImportOptionsWindow::populate()
{
    const LGRTextImportController::Options& o = m_controller.options();
    LGRImportOptionsControls::selectEncoding(m_encoding, m_controller.usedEncoding());
    fillColumns(o.layout);
    m_skip->setValue(o.skipFirstRows);
    // Needed even though setValue may have reloaded the table already: it sends no signal when the
    // count is unchanged.
    reloadTable();
    sizeColumns();
    m_amounts.show(o.dateFormat, o.decimalSeparator, o.thousandsSeparator, o.zeroAmountsAsDeposits);
    m_ruleField->clear();
    m_ruleField->addItems(m_controller.entryKindRuleColumnTitles());
    m_ruleField->setCurrentIndex(o.entryKindRuleFieldIndex);
    fillRuleValues();
    // A stored value that the column does not hold gives -1, which becomes the first value in the
    // list.
    m_ruleValue->setCurrentIndex(std::max(m_ruleValue->findText(o.entryKindRuleValue), 0));
    m_rule->setChecked(o.entryKindRuleEnabled);
    m_ruleField->setEnabled(o.entryKindRuleEnabled);
    m_ruleValue->setEnabled(o.entryKindRuleEnabled);
    m_duplicates->setOptions(o.duplicates);
    // Done once, after the model has its rows and the columns their widths, since sizeToScreen()
    // measures both. Later runs keep the size the person gave the window.
    if (!m_sized) {
        sizeToScreen();
        m_sized = true;
    }
    if (!m_columns.isEmpty())
        m_columns.first()->setFocus();
}

void LGRTextImportOptionsWindow::reloadTable()
{
    const int32_t columns = m_controller.columnCount();
    // A file without a single field has nothing to lay out: the window says so in place of an empty table.
    if (m_controller.notText())
        m_noData->setText(tr("The file \"%1\" can't be read as text in this encoding. It may not be a delimited text "
                             "file, or it may be written in another encoding: choose that one in Encoding.")
                              .arg(m_controller.sourceName()));
    else
        m_noData->setText(tr("The file \"%1\" holds no rows to import. It may be empty, or not a delimited text file.")
                              .arg(m_controller.sourceName()));
    m_layoutArea->setCurrentWidget(columns > 0 ? static_cast<QWidget*>(m_table) : m_noData);
    m_rows->reload();
}

// The values belong to one column, so the old ones are cleared first. A caller that wants a
// certain value chosen, as populate() does, sets it afterwards.
void LGRTextImportOptionsWindow::fillRuleValues()
{
    m_ruleValue->clear();
    m_ruleValue->addItems(m_controller.entryKindRuleValues(m_ruleField->currentIndex()));
}

// Reads the codes in column order, so entry i of the layout belongs to field i. ok() and
// encodingChosen() share it.
void LGRTextImportOptionsWindow::takeColumnsAndSkip()
{
    LGRTextImportController::Options& o = m_controller.options();
    o.layout.clear();
    for (QComboBox* box : std::as_const(m_columns))
        o.layout << box->currentData().toInt();
    o.skipFirstRows = m_skip->value();
}

void LGRTextImportOptionsWindow::ok()
{
    LGRTextImportController::Options& o = m_controller.options();
    takeColumnsAndSkip();
    o.dateFormat = m_amounts.dateFormat->currentData().toInt();
    // The separators are stored as the text shown, unlike the date format, so rewording those
    // items would change what the options hold.
    o.decimalSeparator = m_amounts.decimal->currentText();
    o.thousandsSeparator = m_amounts.thousands->currentText();
    o.zeroAmountsAsDeposits = m_amounts.zeroAmounts.deposits->isChecked();
    o.entryKindRuleEnabled = m_rule->isChecked();
    o.entryKindRuleFieldIndex = m_ruleField->currentIndex();
    o.entryKindRuleValue = m_ruleValue->currentText();
    o.duplicates = m_duplicates->options();
    // The options are already written when the controller judges them. After a refusal the window
    // stays open, and the next OK writes them over.
    if (m_controller.ImportOptions_OK())
        accept();
}
