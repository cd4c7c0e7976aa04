#include "register/sheets/LGREntryDetailComboBoxCell.h"

#include "interface/views/QKAlert.h"
#include "platform/LWUserDefaults.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

LGREntryDetailComboBoxCell::LGREntryDetailComboBoxCell(QWidget* parent)
    : QKComboBox(parent)
{
    // The spelling offered is the one the field shows, however it came there: typed, completed with the typed part's
    // capitals kept, chosen from the list or set.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!replacing)
            replacement = text;
    });
}

LGREntryDetailComboBoxCell::~LGREntryDetailComboBoxCell()
{
    removeReplaceWindow();
}

bool LGREntryDetailComboBoxCell::shouldPresentReplaceOptionForString(const QString& text)
{
    if (!editing || text.isEmpty())
        return false;
    return editing->shouldPresentReplaceOptionForString(text, this).value_or(false);
}

bool LGREntryDetailComboBoxCell::hasCaseVariantsOfString(const QString& text) const
{
    for (int i = 0; i < numberOfItems(); ++i) {
        const QString item = itemStringAtIndex(i);
        if (item != text && QString::compare(item, text, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool LGREntryDetailComboBoxCell::confirmReplacement(const QString& statement)
{
    const QString key = QStringLiteral("dontShowEntryDetailReplaceWarning");
    LWUserDefaults& defaults = LWUserDefaults::standardUserDefaults();
    if (defaults.boolForKey(key))
        return true;
    QKAlert alert(QString(), statement, tr("This action can't be undone"), QImage(), { tr("OK"), tr("Cancel") });
    alert.buttonAtIndex(1)->setKeyEquivalent(QStringLiteral("\033"));
    alert.setDontShowThisAgainMessage(tr("Don't show this again"));
    alert.setDontShowThisAgainPreferencesIdentifier(key);
    alert.showDontShowThisAgainButton();
    if (alert.runModal() != 0)
        return false;
    if (alert.dontShowThisAgainButton() && alert.dontShowThisAgainButton()->isChecked())
        defaults.setBoolForKey(true, key);
    return true;
}

void LGREntryDetailComboBoxCell::textDidChange()
{
    QKComboBox::textDidChange();
    replacement = text();
    setHighlighted(false);
    offerForText();
}

void LGREntryDetailComboBoxCell::offerForText()
{
    // The list that opens as the person types carries the offer while the typed text calls for it, so it shows as
    // the spelling is typed, not only when the list opens.
    if (editorListIsShowing()) {
        if (!shouldPresentReplaceOptionForString(replacement)) {
            removeReplaceView();
            return;
        }
        addReplaceUI();
        return;
    }
    if (!automaticallyPopsUp() && shouldPresentReplaceOptionForString(replacement))
        addReplaceUI();
    else
        removeReplaceUI();
}

void LGREntryDetailComboBoxCell::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (listView && button && editorListIsShowing()) {
        if (highlighted && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            event->accept();
            replaceButtonPressed();
            return;
        }
        if (highlighted && key == Qt::Key_Down) {
            // Back into the list: its rows come next.
            setHighlighted(false);
            event->accept();
            return;
        }
        if (key == Qt::Key_Up && event->modifiers() == Qt::NoModifier) {
            // Up from the list's first row (or with none highlighted) reaches the offer above it.
            bool rowAbove = false;
            for (int row = 0; row < indexOfSelectedItem() && !rowAbove; ++row)
                rowAbove = shouldSelectItemAtIndex(row);
            if (!rowAbove || highlighted) {
                setHighlighted(true);
                event->accept();
                return;
            }
        }
    }
    setHighlighted(false);
    QKComboBox::keyPressEvent(event);
}

void LGREntryDetailComboBoxCell::setHighlighted(bool flag)
{
    highlighted = flag && button;
    if (button)
        button->setDown(highlighted);
}

void LGREntryDetailComboBoxCell::selectItemAtIndex(int index, SelectionCause cause)
{
    QKComboBox::selectItemAtIndex(index, cause);
    replacement = text();
}

void LGREntryDetailComboBoxCell::setMenuVisible(bool visible)
{
    const bool wasVisible = menuIsVisible();
    QKComboBox::setMenuVisible(visible);
    if (visible && !wasVisible) {
        removeReplaceWindow();
        if (shouldPresentReplaceOptionForString(text())) {
            addReplaceViewToWindowOfTableView();
            if (editing) {
                if (auto title = editing->replaceMessageForEntryDetailComboBoxCell(this, text()))
                    setReplaceMessage(*title);
                if (auto tip = editing->replaceButtonToolTipForEntryDetailComboBoxCell(this, text()))
                    setReplaceButtonToolTip(*tip);
            }
        }
        return;
    }
    if (!visible && wasVisible) {
        // What the field shows once the list closes: a clicked row's item, or the text typed.
        if (!replacing)
            replacement = text();
        removeReplaceView();
        if (!replacing && hasFocus() && !replacement.isEmpty() && shouldPresentReplaceOptionForString(replacement))
            addReplaceUI();
    }
}

void LGREntryDetailComboBoxCell::reloadData()
{
    removeReplaceUI();
    QKComboBox::reloadData();
    if (hasFocus() && shouldPresentReplaceOptionForString(text()))
        addReplaceUI();
}

void LGREntryDetailComboBoxCell::endEditing()
{
    if (replacing) {
        // The confirmation takes the focus: the field keeps the spelling typed, which the replacement spreads.
        closeList();
        removeReplaceWindow();
        return;
    }
    if (editing)
        editing->entryDetailComboBoxCellWillEndEditing(this);
    if (!offeredSpelling.isEmpty() && text() == offeredSpelling)
        closeList();
    else
        QKComboBox::endEditing();
    removeReplaceWindow();
    if (editing)
        editing->entryDetailComboBoxCellDidEndEditing(this);
}

void LGREntryDetailComboBoxCell::focusOutEvent(QFocusEvent* event)
{
    // A window system that activates the floating offer when it is clicked takes the focus only for a moment (the
    // offer hands activation back): the edit goes on, and the click reaches the offer.
    if (event->reason() == Qt::ActiveWindowFocusReason && floating && QApplication::activeWindow() == floating) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    QKComboBox::focusOutEvent(event);
    // Focus going to the offer's own button is not the end of the edit.
    if (button && QApplication::focusWidget() == button)
        return;
    if (!hasFocus())
        removeReplaceWindow();
}

void LGREntryDetailComboBoxCell::hideEvent(QHideEvent* event)
{
    removeReplaceWindow();
    QKComboBox::hideEvent(event);
}

bool LGREntryDetailComboBoxCell::eventFilter(QObject* watched, QEvent* event)
{
    if (floating && watched == floating.data() && event->type() == QEvent::WindowActivate && window() != floating)
        window()->activateWindow();
    return QKComboBox::eventFilter(watched, event);
}

void LGREntryDetailComboBoxCell::addReplaceUI()
{
    if (editorListIsShowing())
        addReplaceViewToWindowOfTableView();
    else if (!isPoppingUp())
        addReplaceWindow();
    if (!editing)
        return;
    if (auto title = editing->replaceMessageForEntryDetailComboBoxCell(this, replacement))
        setReplaceMessage(*title);
    if (auto tip = editing->replaceButtonToolTipForEntryDetailComboBoxCell(this, replacement))
        setReplaceButtonToolTip(*tip);
}

void LGREntryDetailComboBoxCell::removeReplaceUI()
{
    if (editorListIsShowing())
        removeReplaceView();
    else
        removeReplaceWindow();
}

QPushButton* LGREntryDetailComboBoxCell::makeButton(QWidget* parent)
{
    auto* made = new QPushButton(tr("Replace \"XX\" with \"YY\""), parent);
    made->setFlat(true);
    made->setFocusPolicy(Qt::NoFocus);
    QFont font = made->font();
    font.setWeight(QFont::Medium);
    made->setFont(font);
    connect(made, &QPushButton::clicked, this, [this] { replaceButtonPressed(); });
    return made;
}

void LGREntryDetailComboBoxCell::addReplaceViewToWindowOfTableView()
{
    if (listView || !listWindow() || !listWindow()->layout())
        return;
    auto* view = new QWidget(listWindow());
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(9, 5, 9, 2);
    button = makeButton(view);
    layout->addWidget(button);
    auto* separator = new QFrame(view);
    separator->setFrameShape(QFrame::HLine);
    layout->addWidget(separator);
    listView = view;
    auto* box = static_cast<QBoxLayout*>(listWindow()->layout());
    box->insertWidget(0, view);
    view->show();
    // The list's window grows by the offer's height, its top edge staying where it is.
    const QRect frame = listWindow()->geometry();
    listWindow()->setGeometry(frame.x(), frame.y(), std::max(frame.width(), view->sizeHint().width()),
        frame.height() + view->sizeHint().height());
}

void LGREntryDetailComboBoxCell::removeReplaceView()
{
    if (!listView)
        return;
    const int height = listView->sizeHint().height();
    // Later: the offer's own button may be what is being handled now.
    listView->hide();
    listView->deleteLater();
    listView = nullptr;
    button = nullptr;
    highlighted = false;
    if (listWindow()) {
        const QRect frame = listWindow()->geometry();
        const int width = tableViewWindowWidth() > 0 ? tableViewWindowWidth() : frame.width();
        listWindow()->setGeometry(frame.x(), frame.y(), width, std::max(0, frame.height() - height));
    }
}

void LGREntryDetailComboBoxCell::addReplaceWindow()
{
    if (floating || !isVisible())
        return;
    // A window of the field's own: the sheet's modality lets a click through to it, as to the field's list.
    auto* window = new QFrame(this, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setFrameShape(QFrame::StyledPanel);
    window->setObjectName(QStringLiteral("LGREntryDetailReplaceWindow"));
    auto* layout = new QHBoxLayout(window);
    layout->setContentsMargins(9, 2, 9, 2);
    button = makeButton(window);
    layout->addWidget(button);
    floating = window;
    window->adjustSize();
    // Just below the edited field, kept on its screen.
    QPoint origin = mapToGlobal(QPoint(0, height() + 1));
    if (QScreen* screen = QGuiApplication::screenAt(origin)) {
        const QRect visible = screen->availableGeometry();
        origin.setX(std::min(origin.x(), visible.right() + 1 - window->width()));
        origin.setY(std::min(origin.y(), visible.bottom() + 1 - window->height()));
    }
    window->move(origin);
    window->installEventFilter(this);
    window->show();
}

void LGREntryDetailComboBoxCell::removeReplaceWindow()
{
    if (!floating)
        return;
    if (button && button->window() == floating) {
        button = nullptr;
        highlighted = false;
    }
    floating->close();
    floating = nullptr;
}

void LGREntryDetailComboBoxCell::setReplaceMessage(const QString& text)
{
    if (!button)
        return;
    button->setText(text);
    button->adjustSize();
    if (floating && button->window() == floating.data()) {
        floating->adjustSize();
    } else if (listView && listWindow()) {
        const QRect frame = listWindow()->geometry();
        listWindow()->setGeometry(
            frame.x(), frame.y(), std::max(frame.width(), listView->sizeHint().width()), frame.height());
    }
}

void LGREntryDetailComboBoxCell::setReplaceButtonToolTip(const QString& text)
{
    if (button)
        button->setToolTip(text);
}

void LGREntryDetailComboBoxCell::replaceButtonPressed()
{
    const QString spelling = replacement;
    if (!editing || spelling.isEmpty())
        return;
    // The edit ends with the typed text kept; the offer has done its part.
    QPointer<LGREntryDetailComboBoxCell> self(this);
    replacing = true;
    closeList();
    removeReplaceWindow();
    editing->entryDetailComboBoxCellDidReplaceWithString(this, spelling);
    if (!self)
        return;
    replacing = false;
    replacement = text();
    offeredSpelling = spelling;
    // The keys come back to the field once the confirmation has gone, as they were before it.
    if (isVisible() && isEnabled()) {
        window()->activateWindow();
        setFocus(Qt::OtherFocusReason);
    }
}
