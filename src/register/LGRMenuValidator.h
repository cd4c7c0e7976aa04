#pragma once

#include "register/LGRMenuValidation.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>

class QAction;
class QMenu;
class QWidget;

// Runs menu validation on real menus: each registered menu's items are validated as the menu is about to show, and an
// item's shortcut is validated just before it would fire, so a key never does what its disabled item could not. The
// state comes fresh from the provider each time.
//
// Items stay enabled while their menu is closed (the validator gives back what it disabled when the menu hides):
// Qt drops the shortcut of a disabled action before anyone can ask, and the state may have changed since the menu
// was last open. The top-level menus of the main menu are the shell's: one it holds disabled while a sheet is up
// (the main menu no longer enables its items by itself) keeps every item below it from acting.
class LGRMenuValidator : public QObject {
    Q_OBJECT
public:
    using StateProvider = std::function<LGRMenuValidationState()>;

    explicit LGRMenuValidator(StateProvider provider, QObject* parent = nullptr);

    // The menu's items, present and added later, are validated as items of that kind of menu.
    void addMenu(QMenu* menu, LGRMenu kind);
    // An action outside every menu (a hidden key of the window) validated as the item of its tag in that menu.
    void addAction(QAction* action, LGRMenu kind);

    // The register window's hidden keys, added to the window: Ctrl+"+" starts a new deposit and Ctrl+Alt+"+" a new
    // scheduled deposit. They are the items of tag 0 of the Entry and Schedule menus under other keys, and validated
    // as those: without a current account they do nothing.
    struct HiddenKeys {
        QAction* deposit = nullptr;
        QAction* scheduledDeposit = nullptr;
    };
    HiddenKeys addHiddenKeys(QWidget* window);

    // Validates every item of the menu: enabled state and title (its submenus validate as they open). Items under a
    // menu held disabled are left as they are.
    void validateMenu(QMenu* menu);
    // Whether the item may act now, as its shortcut is about to fire: validates it and sets its title, but leaves it
    // enabled so that its shortcut keeps reaching here. An item of no registered menu may act when enabled.
    bool canAct(QAction* action);

    // The tag an item carries (the kit's item tag; 0 when none was given).
    static int tagOfAction(const QAction* action);
    static void setTagOfAction(QAction* action, int tag);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchAction(QAction* action);
    void giveBackDisabled(QMenu* menu);
    // The registered menu an action is an item of, or null.
    QMenu* menuOfAction(const QAction* action) const;
    bool heldDisabled(QMenu* menu) const;

    StateProvider provider;
    QHash<QMenu*, LGRMenu> menus;
    QHash<QAction*, LGRMenu> looseActions;
    QSet<QAction*> watched;
    // Items this validator disabled, by the menu whose showing did it.
    QHash<QMenu*, QList<QPointer<QAction>>> disabledItems;
};
