/*
 * Runs a button that owns a menu and remembers the chosen row as an index. Mouse and keys lead to
 * showMenu, which lets the delegate and the signal's listeners prepare the menu before it is
 * placed and run; typed letters trigger a matching item without opening it. Either way only the
 * item's action fires, and the owner must call selectItemAtIndex or selectItemWithTag to move the
 * index, the check mark and the title together. The corner variant adds a fade and forwards
 * clicks, both decided by the application's override cursor.
 */
#include "interface/controls/VELMPopUpButton.h"

#include "interface/controls/QKPopUpButton.h"
#include "interface/views/VELMKeyText.h"
#include "interface/views/VELMNSViewAdditions.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QCursor>
#include <QStyle>
#include <QStyleOptionButton>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

constexpr const char* tagProperty = "velmTag";

// The accessible face of the kit's pop-up buttons: a menu button whose value is the selected item's title.
class VELMPopUpButtonAccessible : public QAccessibleWidget {
public:
    explicit VELMPopUpButtonAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ButtonMenu) { }
    QString text(QAccessible::Text t) const override
    {
        // The cast holds because accessibleFactory creates this interface only for objects
        // reported under the pop-up button's class name.
        auto* button = static_cast<VELMPopUpButton*>(widget());
        if (t == QAccessible::Value) {
            const QAction* item = button->selectedItem();
            return item ? item->text() : QString();
        }
        if (t == QAccessible::Name && button->accessibleName().isEmpty())
            return button->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    // Qt asks with the object's own class name and then those of its base classes, so subclasses
    // get this interface too. Null for other names lets other factories answer.
    if (className == QLatin1String("VELMPopUpButton") && object && object->isWidgetType())
        return new VELMPopUpButtonAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

VELMPopUpButton::VELMPopUpButton(QWidget* parent) : VELMButton(parent), items(new QMenu(this))
{
    // A pop-up is never the button Return presses: Return goes on to the window's default button.
    setAutoDefault(false);
    static const bool installed = [] {
        QAccessible::installFactory(&accessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    items->setTitle(QStringLiteral("Untitled"));
}

int VELMPopUpButton::tagOfItem(const QAction* item)
{
    const QVariant tag = item ? item->property(tagProperty) : QVariant();
    // Both a null item and an untagged one give 0, so itemWithTag(0) can find an item that was
    // never tagged.
    return tag.isValid() ? tag.toInt() : 0;
}

bool VELMPopUpButton::passMouseEventBeneath(QWidget* view, QMouseEvent* event)
{
    QWidget* parent = view->parentWidget();
    if (!parent)
        return false;
    // The parent's coordinates are the common ground between the view and its siblings. With the
    // view at (90, 80), a click at (4, 5) is (94, 85) in the parent, and a sibling at (10, 20)
    // receives it at (84, 65).
    const QPoint inParent = view->mapToParent(event->position().toPoint());
    QWidget* next = VELMNSViewAdditions::nextViewAtPoint(view, inParent);
    if (!next)
        return false;
    // sendEvent goes straight to the widget it is given, so the child under the point has to be
    // found here. The parent is not searched this way, since childAt could return the very view
    // that is passing the click on.
    if (next != parent) {
        if (QWidget* child = next->childAt(next->mapFrom(parent, inParent)))
            next = child;
    }
    const QPointF local = next->mapFrom(parent, inParent);
    QMouseEvent passed(event->type(), local, event->scenePosition(), event->globalPosition(), event->button(),
        event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(next, &passed);
    return true;
}

void VELMPopUpButton::setTagOfItem(QAction* item, int tag)
{
    if (item)
        item->setProperty(tagProperty, tag);
}

void VELMPopUpButton::selectItemAtIndex(int index)
{
    const QList<QAction*> actions = items->actions();
    // Leaves before any mark is cleared, so an index past the end keeps the old selection whole;
    // in an empty menu index 0 ends here too.
    if (index >= actions.size())
        return;
    for (QAction* action : actions) {
        action->setCheckable(true);
        action->setChecked(false);
    }
    // Any negative index is stored as -1, the one value that stands for no selection.
    selectionIndex = index < 0 ? -1 : index;
    if (index >= 0) {
        actions.at(index)->setChecked(true);
        setTitle(actions.at(index)->text());
    }
    // Sent after the title has changed, so assistive tools are given the new text.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, text());
        QAccessible::updateAccessibility(&event);
    }
}

void VELMPopUpButton::selectItemWithTag(int tag)
{
    const QAction* item = itemWithTag(tag);
    // A tag that no item has becomes -1, which clears the selection but leaves the old title
    // showing.
    selectItemAtIndex(item ? static_cast<int>(items->actions().indexOf(item)) : -1);
}

QAction* VELMPopUpButton::selectedItem() const
{
    const QList<QAction*> actions = items->actions();
    // The menu can be changed through itemMenu() without the index following, so the range is
    // checked on each call. The index names a row, not an action: inserting an item above the
    // selected one makes this return a different item.
    return selectionIndex >= 0 && selectionIndex < actions.size() ? actions.at(selectionIndex) : nullptr;
}

int VELMPopUpButton::selectedTag() const
{
    const QAction* item = selectedItem();
    // -1 means no selection, while 0 can also come from a selected item without a tag.
    return item ? tagOfItem(item) : -1;
}

QAction* VELMPopUpButton::itemWithTag(int tag) const
{
    for (QAction* action : items->actions()) {
        if (tagOfItem(action) == tag)
            return action;
    }
    return nullptr;
}

void VELMPopUpButton::removeAllItems()
{
    items->clear();
    selectionIndex = -1;
}

void VELMPopUpButton::addItem(QAction* item)
{
    // Adding never selects, not even the first item, and the action stays with whatever parent it
    // already has.
    if (item)
        items->addAction(item);
}

QAction* VELMPopUpButton::addItemWithTitle(const QString& title)
{
    // The menu owns the action it creates here, so removeAllItems deletes it.
    return items->addAction(title.isNull() ? QStringLiteral("") : title);
}

QAction* VELMPopUpButton::lastItem() const
{
    return VELMNSMenuAdditions::lastItem(items);
}

QPoint VELMPopUpButton::menuPosition(QAction** under) const
{
    if (pullDown) {
        if (under)
            *under = nullptr;
        // The menu drops four pixels below the button, moved by the offset: at height 22 with an
        // offset of (0, -2) it opens at (0, 24).
        const QPointF below = QPointF(0, height() + 4) + offset;
        return mapToGlobal(below.toPoint());
    }
    if (under)
        *under = selectedItem();
    // QMenu::exec places the given action at this point, so the selected item covers the button;
    // without one the menu's own top corner goes here.
    return mapToGlobal(QPoint(0, 0));
}

void VELMPopUpButton::showMenu()
{
    if (!isEnabled())
        return;
    // The delegate and the signal come before menuPosition because both may change items or
    // selection, and the item to place must be looked up in the final menu.
    if (delegate)
        delegate->popUpButtonWillDisplayMenu(this, items);
    Q_EMIT menuAboutToShow();
    setDown(true);
    QAction* under = nullptr;
    const QPoint at = menuPosition(&under);
    // Blocks in its own event loop until the menu closes. The button is held down around it by
    // hand, as the mouse release normally goes to the menu.
    items->exec(at, under);
    setDown(false);
}

QSize VELMPopUpButton::sizeHint() const
{
    QSize size = VELMButton::sizeHint();
    if (pullDown) {
        QStyleOptionButton option;
        initStyleOption(&option);
        // The width is the style's own measure for the menu arrow, which initStyleOption asks it
        // to draw through HasMenu.
        size.rwidth() += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
    }
    return size;
}

void VELMPopUpButton::initStyleOption(QStyleOptionButton* option) const
{
    VELMButton::initStyleOption(option);
    if (pullDown)
        option->features |= QStyleOptionButton::HasMenu;
}

void VELMPopUpButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return; // a right click never shows the item menu
    showMenu();
}

void VELMPopUpButton::mouseReleaseEvent(QMouseEvent*)
{
    // The base class is not called, so a release makes no click of its own; the press has already
    // opened the menu.
    setDown(false);
}

void VELMPopUpButton::keyPressEvent(QKeyEvent* event)
{
    if (!isEnabled())
        return;
    // Shift or AltGr on the way to a capital or an accent is part of the title being typed, not its end.
    if (VELMKeyText::isModifierAlone(event)) {
        event->ignore();
        return;
    }
    const QString text = event->text();
    const bool plain = !VELMKeyText::isShortcut(event);
    // Dropping a stale search must come before the space test below. A space soon after "New"
    // extends it to "New ", but after more than a second the search is empty again and the space
    // opens the menu.
    if (typeAheadTimer.isValid() && typeAheadTimer.elapsed() > typeAheadInterval)
        typeAhead.clear();
    const bool space = !text.isEmpty() && text.at(0) == QLatin1Char(' ');
    // Letters choose the item they begin by; a space between them belongs to the item's title, so the menu never opens
    // in the middle of a word and takes the keys that follow.
    if (plain && text.size() == 1 && text.at(0).isPrint() && (!space || !typeAhead.isEmpty())) {
        typeAhead += text;
        // Restarted at every letter, so the limit is on the pause between keys and not on the
        // whole word: "n" and "e" 300 ms apart search for "ne", while 1500 ms apart the second
        // searches for "e" alone.
        typeAheadTimer.start();
        selectItemByTypeAhead();
        return;
    }
    // Any other key ends the search, so letters typed after it begin a new one.
    typeAhead.clear();
    if (space || event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        showMenu();
        return;
    }
    VELMButton::keyPressEvent(event);
}

void VELMPopUpButton::selectItemByTypeAhead()
{
    QList<QAction*> candidates;
    for (QAction* item : items->actions()) {
        // Separators, submenus and items that are disabled or hidden cannot be chosen by a click,
        // so typing passes over them.
        if (!item->isSeparator() && item->isEnabled() && item->isVisible() && !item->menu())
            candidates.append(item);
    }
    // The ampersand marks a shortcut letter and is not seen in the title: "&New" is matched as
    // "New".
    const auto title = [](const QAction* item) { return QString(item->text()).remove(QLatin1Char('&')); };
    for (QAction* item : std::as_const(candidates)) {
        if (!title(item).startsWith(typeAhead, Qt::CaseInsensitive))
            continue;
        // An item already selected is not triggered again. The search does not step on to the next
        // match either: "n" typed twice quickly looks for "nn".
        if (item != selectedItem())
            item->trigger();
        return;
    }
}

QKCornerViewPopUpButton::QKCornerViewPopUpButton(QWidget* parent)
    : VELMPopUpButton(parent), effect(new QGraphicsOpacityEffect(this)), fade(new QPropertyAnimation(effect, "opacity", this))
{
    effect->setOpacity(1.0);
    setGraphicsEffect(effect);
    // Without tracking, move events arrive only while a button is held, and a cursor change during
    // hovering would go unnoticed.
    setMouseTracking(true);
    fade->setDuration(150);
}

Qt::CursorShape QKCornerViewPopUpButton::currentCursorShape()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    // Only the override cursor counts; a cursor set on a single widget does not show up here.
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

void QKCornerViewPopUpButton::fadeTo(double alpha)
{
    // Skipped only when the button already rests at this opacity. Otherwise the fade starts from
    // the present value, so turning back at 0.4 runs from 0.4 to 1 without a jump.
    if (target == alpha && fade->state() != QAbstractAnimation::Running && effect->opacity() == alpha)
        return;
    target = alpha;
    fade->stop();
    fade->setStartValue(effect->opacity());
    fade->setEndValue(alpha);
    fade->start();
}

void QKCornerViewPopUpButton::enterEvent(QEnterEvent* event)
{
    fadeTo(currentCursorShape() == Qt::ArrowCursor ? 1.0 : 0.0);
    VELMPopUpButton::enterEvent(event);
}

void QKCornerViewPopUpButton::mouseMoveEvent(QMouseEvent* event)
{
    fadeTo(currentCursorShape() == Qt::ArrowCursor ? 1.0 : 0.0);
    VELMPopUpButton::mouseMoveEvent(event);
}

void QKCornerViewPopUpButton::leaveEvent(QEvent* event)
{
    // With the pointer elsewhere the button is shown in full, whatever the cursor is.
    fadeTo(1.0);
    VELMPopUpButton::leaveEvent(event);
}

void QKCornerViewPopUpButton::mousePressEvent(QMouseEvent* event)
{
    // Under any other cursor the button is not there: the click belongs to what lies behind it.
    if (currentCursorShape() != Qt::ArrowCursor) {
        // A widget at zero opacity still receives the mouse, so the click has to be handed on
        // explicitly; when nothing lies beneath, it is dropped.
        passMouseEventBeneath(this, event);
        return;
    }
    VELMPopUpButton::mousePressEvent(event);
}

void QKCornerViewPopUpButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The cursor is asked anew here, so a release follows the cursor of its own moment and not
    // that of the press.
    if (currentCursorShape() != Qt::ArrowCursor) {
        passMouseEventBeneath(this, event);
        return;
    }
    VELMPopUpButton::mouseReleaseEvent(event);
}
