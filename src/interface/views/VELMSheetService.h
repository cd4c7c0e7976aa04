#pragma once

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

// Begins and ends every sheet of the application; a sheet is made a kit window (VELMWindow) as it begins. With the user
// default "useCustomSheets" on, the kit's own sheet: frameless, faded and slid in under the parent's menu bar, the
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
    // Begins a dialog as a sheet of the window, waits until the dialog is answered (accepted, rejected or gone) and
    // ends the sheet; the dialog's answer, Rejected when it went.
    static int runSheet(QDialog* sheet, QWidget* parent);
    // The kit sheets on screen, in the order begun.
    static QList<QWidget*> sheets();
    // Every sheet on screen: the kit's and the window system's (window-modal dialogs).
    static QList<QWidget*> openSheets();
    // Whether the sheet holds work the person put into it since it was shown, against what it opened with: what Quit,
    // the window's close box, the session's end and the unsaved work kept for the next start must not drop without a
    // word. An edit still in progress counts (a field or a list cell being typed into; a password is no work to keep);
    // then the sheet's own measure when it gives one (its fields, lines and list cells against those it opened with),
    // else every field typed into since the sheet began whose text is not what it began with, however the program
    // has since rewritten it (an amount formatted, a completion taken).
    static bool holdsTypedWork(const QWidget* sheet);
    // The sheet's own measure of its work, asked by holdsTypedWork for as long as the sheet lives.
    static void setHoldsWorkMeasure(QWidget* sheet, std::function<bool()> measure);
    // The first open sheet holding typed work: of any window, or of the given one only.
    static QWidget* sheetHoldingTypedWork(const QWidget* window = nullptr);
    // At an end nobody can answer (the session's end) no sheet's button is pressed: it would store what nobody
    // confirmed, and may ask what nobody can answer. A sheet keeps its work by its own keeper instead, which answers
    // whether it was kept for the next start.
    static void setKeepsWorkAtTheEnd(QWidget* sheet, std::function<bool()> keeper);
    static bool keepWorkAtTheEnd(const QWidget* sheet);
    // The sheet's window and the sheet brought to the front, with the alert sound: the sheet waits for an answer.
    static void bringForward(QWidget* sheet);
    // The sheet shown over a window now, the kit's or the window system's; null when there is none.
    static QWidget* sheetOver(const QWidget* window);
    // Whether a sheet is sliding in or out now.
    static bool isAnimating();
    // A command whose shortcut works in every sheet begun from now on, as it does in the window the sheet covers.
    static void addCommandForSheets(QAction* command);
    // A menu of the window's menu bar that stays in reach under the kit's sheets begun from now on.
    static void addMenuForSheets(QMenu* menu);
};
