/*
 * Applies the rules of LGRValidateMenuItem to live menus and actions. A registered menu about to
 * show goes through validateMenu as a whole; a Shortcut event caught by eventFilter sends one
 * action through canAct. Both paths ask the provider for the state and may change titles, but only
 * validateMenu disables items, and giveBackDisabled undoes that as the menu hides. The tables are
 * keyed by raw pointers, so the destroyed handlers must drop a menu or action before its address
 * can be met again.
 */
#include "register/LGRMenuValidator.h"

#include "interface/controls/LGRSheetControls.h"
#include "interface/controls/VELMPopUpButton.h"

#include <QAction>
#include <QActionEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace {

// The menu or menu bar that shows the item, when there is one.
QObject* containerOf(const QAction* item)
{
    // An action may also sit on toolbars or plain widgets; these are passed over and the first
    // menu or menu bar found is taken.
    for (QObject* object : item->associatedObjects()) {
        if (qobject_cast<QMenu*>(object) || qobject_cast<QMenuBar*>(object))
            return object;
    }
    return nullptr;
}

} // namespace

LGRMenuValidator::LGRMenuValidator(StateProvider stateProvider, QObject* parent)
    : QObject(parent)
    , provider(std::move(stateProvider))
{
}

int LGRMenuValidator::tagOfAction(const QAction* action)
{
    return VELMPopUpButton::tagOfItem(action);
}

void LGRMenuValidator::setTagOfAction(QAction* action, int tag)
{
    VELMPopUpButton::setTagOfItem(action, tag);
}

void LGRMenuValidator::addMenu(QMenu* menu, LGRMenu kind)
{
    if (!menu)
        return;
    // Adding a menu again only changes its kind. Connecting twice would validate it twice at each
    // showing.
    const bool known = menus.contains(menu);
    menus.insert(menu, kind);
    if (known)
        return;
    menu->installEventFilter(this);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateMenu(menu); });
    connect(menu, &QMenu::aboutToHide, this, [this, menu] { giveBackDisabled(menu); });
    // By now the object is no longer a whole QMenu, so the pointer serves only as a key to remove.
    connect(menu, &QObject::destroyed, this, [this, menu] {
        menus.remove(menu);
        disabledItems.remove(menu);
    });
    // Items already present send no ActionAdded event, so they are watched here.
    for (QAction* action : menu->actions())
        watchAction(action);
}

void LGRMenuValidator::addAction(QAction* action, LGRMenu kind)
{
    if (!action)
        return;
    looseActions.insert(action, kind);
    watchAction(action);
}

LGRMenuValidator::HiddenKeys LGRMenuValidator::addHiddenKeys(QWidget* window)
{
    auto hiddenKey = [&](QKeySequence keys, LGRMenu menu) {
        auto* action = new QAction(window);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        setTagOfAction(action, 0);
        // A shortcut is live only once its action is on a widget; having the window as parent
        // gives ownership but not the key.
        window->addAction(action);
        addAction(action, menu);
        return action;
    };
    HiddenKeys keys;
    keys.deposit = hiddenKey(QKeySequence(Qt::CTRL | Qt::Key_Plus), LGRMenu::entry);
    keys.scheduledDeposit = hiddenKey(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Plus), LGRMenu::schedule);
    return keys;
}

void LGRMenuValidator::watchAction(QAction* action)
{
    // validateMenu comes here again at each showing, so the set keeps the destroyed connections
    // from piling up.
    if (!action || watched.contains(action))
        return;
    watched.insert(action);
    action->installEventFilter(this);
    connect(action, &QObject::destroyed, this, [this, action] {
        watched.remove(action);
        looseActions.remove(action);
    });
}

QMenu* LGRMenuValidator::menuOfAction(const QAction* action) const
{
    // An action shown in several places counts as an item of the first registered menu found.
    for (QObject* object : action->associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(object);
        if (menu && menus.contains(menu))
            return menu;
    }
    return nullptr;
}

bool LGRMenuValidator::heldDisabled(QMenu* menu) const
{
    // Climbs from the menu to the item that opens it, then to the menu holding that item, until
    // the container is a menu bar or nothing, where the cast gives null. A submenu two levels deep
    // is thus refused when either its own item or its parent's is disabled.
    for (const QMenu* level = menu; level;) {
        const QAction* item = level->menuAction();
        QObject* container = containerOf(item);
        if (!item->isEnabled()) {
            // A disabled top-level menu counts only while the main menu has stopped enabling its items itself:
            // otherwise it would be enabled again as the menu bar is next validated.
            const bool topLevel = container && container == LGRMainMenu();
            if (!topLevel || !LGRMainMenuAutoenablesItems())
                return true;
        }
        level = qobject_cast<QMenu*>(container);
    }
    return false;
}

void LGRMenuValidator::validateMenu(QMenu* menu)
{
    const auto found = menus.constFind(menu);
    if (found == menus.constEnd() || heldDisabled(menu))
        return;
    // Asked once, so that all items of this showing are judged by the same state.
    const LGRMenuValidationState state = provider ? provider() : LGRMenuValidationState();
    QList<QPointer<QAction>>& disabled = disabledItems[menu];
    for (QAction* action : menu->actions()) {
        // An item that opens a submenu is no command of its own: it opens, and its items are validated as it does
        // (the tag rules of its menu speak of commands, and would hold a submenu shut by the tag it never carries).
        if (action->isSeparator() || action->menu())
            continue;
        // Must come before anything is disabled or skipped as unchanged, so that the item's
        // shortcut is filtered too.
        watchAction(action);
        const LGRMenuItemValidation result = LGRValidateMenuItem(*found, tagOfAction(action), action->text(), state);
        if (result.title)
            action->setText(*result.title);
        // An item that was disabled already and is still refused is not recorded, so hiding the
        // menu leaves it disabled. Only a change from enabled to disabled made here is given back.
        if (result.enabled == action->isEnabled())
            continue;
        action->setEnabled(result.enabled);
        if (!result.enabled)
            disabled.append(action);
    }
}

void LGRMenuValidator::giveBackDisabled(QMenu* menu)
{
    // Taking the list empties the entry, so a second hide does nothing. Items deleted while the
    // menu was open have become null and are skipped.
    const QList<QPointer<QAction>> disabled = disabledItems.take(menu);
    for (const QPointer<QAction>& action : disabled) {
        if (action)
            action->setEnabled(true);
    }
}

bool LGRMenuValidator::canAct(QAction* action)
{
    if (!action || !action->isEnabled())
        return false;
    LGRMenu kind = LGRMenu::other;
    // A kind given through addAction goes before the menu the action sits in, and such an action
    // is not checked against disabled parent menus.
    if (const auto loose = looseActions.constFind(action); loose != looseActions.constEnd()) {
        kind = *loose;
    } else if (QMenu* menu = menuOfAction(action)) {
        if (heldDisabled(menu))
            return false;
        kind = menus.value(menu);
    } else {
        return true;
    }
    const LGRMenuValidationState state = provider ? provider() : LGRMenuValidationState();
    const LGRMenuItemValidation result = LGRValidateMenuItem(kind, tagOfAction(action), action->text(), state);
    if (result.title)
        action->setText(*result.title);
    return result.enabled;
}

bool LGRMenuValidator::eventFilter(QObject* object, QEvent* event)
{
    // Qt sends this to the menu when an item is inserted, which puts items added after
    // registration under the shortcut check.
    if (event->type() == QEvent::ActionAdded) {
        if (auto* menu = qobject_cast<QMenu*>(object); menu && menus.contains(menu))
            watchAction(static_cast<QActionEvent*>(event)->action());
    } else if (event->type() == QEvent::Shortcut) {
        // The filter runs before the action handles its own Shortcut event, so returning true
        // stops it from being triggered.
        if (auto* action = qobject_cast<QAction*>(object); action && watched.contains(action))
            return !canAct(action); // swallowed: the key does nothing, as its disabled item would
    }
    return QObject::eventFilter(object, event);
}
