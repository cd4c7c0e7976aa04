#pragma once

#include <QAction>
#include <QMenu>
#include <QList>
#include <QPointer>
#include <QWidget>

// Begins and ends every sheet of the application. With the user default "useCustomSheets" on and a sheet that is a
// kit window (VELMWindow), the kit's own sheet: frameless, faded and slid in under the parent's top edge, the
// parent moved first when the sheet would leave the screen's usable area and moved back afterwards unless the user
// moved it meanwhile. Otherwise the window system's: a window-modal dialog.
//
// Beginning and ending wait for their animations with the event loop running; every wait is bounded and ends when a
// window goes away. A begin or end asked for during another's animation waits its turn: it is queued and runs, in
// order, when that animation has ended.
//
// While a sheet is up, the menu bars of its window take no input (the window waits for the sheet's answer). Under the
// window system's sheet they show disabled until the sheet goes; under the kit's own sheet only the menus handed to
// addMenuForSheets (Help) stay in reach, by mouse and by keys, and the others show disabled. The commands handed to
// addCommandForSheets (quitting) are reached from every sheet by their shortcuts instead.
class VELMSheetService {
public:
    static constexpr int animationDuration = 200; // milliseconds

    static bool useCustomSheets();
    // Whether the sheet would be shown the kit's way.
    static bool showsKitSheet(const QWidget* sheet);
    static void beginSheet(QWidget* sheet, QWidget* parent);
    static void endSheet(QWidget* sheet);
    // The kit sheets on screen, in the order begun.
    static QList<QWidget*> sheets();
    // Every sheet on screen: the kit's and the window system's (window-modal dialogs).
    static QList<QWidget*> openSheets();
    // Whether the person has typed into the sheet since it was shown (a field edited by keys; a password is no work
    // to keep): what a Quit must not drop without a word.
    static bool holdsTypedWork(const QWidget* sheet);
    // A sheet whose default button may take its typed work at an end nobody can answer (the session's end): the
    // button only stores what the fields hold, asking nothing but what an alert asks.
    static void setTakesTypedWorkAtTheEnd(QWidget* sheet);
    static bool takesTypedWorkAtTheEnd(const QWidget* sheet);
    // The sheet's window and the sheet brought to the front, with the alert sound: the sheet waits for an answer.
    static void bringForward(QWidget* sheet);
    // Whether a sheet is sliding in or out now.
    static bool isAnimating();
    // A command whose shortcut works in every sheet begun from now on, as it does in the window the sheet covers.
    static void addCommandForSheets(QAction* command);
    // A menu of the window's menu bar that stays in reach under the kit's sheets begun from now on.
    static void addMenuForSheets(QMenu* menu);
};
