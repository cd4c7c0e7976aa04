#include "register/sheets/LGREntryDetailComboBoxCell.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFocusEvent>
#include <QFrame>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

LGREntryDetailComboBoxCell::LGREntryDetailComboBoxCell(QWidget* parent)
    : QKComboBox(parent)
{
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

void LGREntryDetailComboBoxCell::textDidChange()
{
    QKComboBox::textDidChange();
    replacement = text();
    if (automaticallyPopsUp())
        removeReplaceUI();
    else if (shouldPresentReplaceOptionForString(replacement))
        addReplaceUI();
    else
        removeReplaceUI();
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
        if (clickedItemIndex() >= 0)
            replacement = itemStringAtIndex(clickedItemIndex());
        removeReplaceView();
        if (hasFocus() && !replacement.isEmpty() && shouldPresentReplaceOptionForString(replacement))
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
    if (editing)
        editing->entryDetailComboBoxCellWillEndEditing(this);
    QKComboBox::endEditing();
    removeReplaceWindow();
    if (editing)
        editing->entryDetailComboBoxCellDidEndEditing(this);
}

void LGREntryDetailComboBoxCell::focusOutEvent(QFocusEvent* event)
{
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
    delete listView;
    listView = nullptr;
    button = nullptr;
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
    auto* window = new QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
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
    window->show();
}

void LGREntryDetailComboBoxCell::removeReplaceWindow()
{
    if (!floating)
        return;
    if (button && button->window() == floating)
        button = nullptr;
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
    if (editing)
        editing->entryDetailComboBoxCellDidReplaceWithString(this, replacement);
}
