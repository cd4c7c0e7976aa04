#pragma once

// Journeys: the assembled program, started the way main starts it, driven as a person drives it.
//
// A journey is one test. Each start of the program is a session: `j.session([&] { ...steps... })` starts the program
// in a process of its own (the test program run again for this one test, with the journey's HOME and XDG folders),
// runs the steps, and quits the program through its Quit command when the steps left it running. A second
// `j.session(...)` is the person starting the program again: a new process, so nothing held in memory survives, only
// what the program kept on disk. Code outside the sessions runs in every process of the journey (keep it to making
// fixture files and reading the stored database: both see the same files in every process).
//
// Inside a session the steps run on a thread of their own while the program's event loop runs where main runs it, so
// an alert or panel with its own loop stays open until the steps answer it through its buttons and keys. Every step
// reaches the program's windows only through what a person does: a menu opened by its title and an item activated
// in it, a shortcut pressed, keys typed into whatever has the focus, a button clicked by its text. Every wait is
// bounded and names what it waited for when it fails.
//
//     Journey j;
//     j.session([&] {
//         j.close("What's New in Ledgerwick 2");
//         j.button("New Accounts Document");
//         j.waitForWindow("Create Accounts Document");
//         j.type("Household");
//         j.press(Qt::Key_Return);
//         j.waitForWindow("Account Settings");
//         j.field("Name:");
//         j.type("Checking");
//         j.button("OK");
//         j.menu({ "Entry", "New Deposit..." });
//         ...
//     });
//     j.session([&] { j.waitForWindow("Household:  Checking"); });   // started again: the document reopens
//     EXPECT_EQ(j.db().value("SELECT COUNT(*) FROM accounts").toInt(), 1);
//
// A step that cannot go on (no such window, item, button or field) records a failure naming what is there instead and
// ends the session's steps; the process then ends without quitting. Steps many journeys share are in JourneySteps.h.
//
// Two people at once (two logins sharing a folder): a test makes a journey for each, all before the first session,
// and starts one's session with `sessionAlongside(...)`, which returns at once; the other's `session(...)` then runs
// meanwhile, and `waitForSessionAlongside()` waits for the first program to end. The two programs run in processes
// of their own; their steps wait for each other only through what is on disk (a file one leaves, the stored rows).

#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <future>
#include <memory>
#include <type_traits>

class QProcess;
class VELMApplication;
struct sqlite3;

namespace journey {

// Points HOME and the XDG folders at the journey's folder (in a session's process) or at a fresh folder of this test
// process; called by the journeys' main before the application object exists.
void prepareProcess();
// The application object of this process, made by the journeys' main and ended by it (or by a session's process once
// its program has ended, as main's return ends it).
VELMApplication* makeApplication(int& argc, char** argv);
void endApplication();

// How the program is started for a session.
struct Launch {
    // Given on the command line, as the desktop passes a double-clicked package.
    QStringList paths;
    // Added to the environment of the session's process (a locale: {"LC_ALL", "de_DE.UTF-8"}).
    QMap<QString, QString> environment;
    // The size of the virtual screen the program runs on (1280 x 800, 1440 x 900); the offscreen platform's own when
    // empty. Under a window manager (scripts/with-window-manager) the program has that screen's size instead, unless
    // the environment above names the offscreen platform: {"QT_QPA_PLATFORM", "offscreen"} with a screen is a start on
    // another screen than the window manager's.
    QSize screen;
};

// Whether the program runs under a window manager (scripts/with-window-manager), which places, sizes, maximises and
// activates its windows in its own time; on the offscreen platform nothing does.
bool underWindowManager();
// Whether the journey does: its test process runs under one, also in a session it started on the offscreen platform
// (a screen of another size) from there.
bool journeyUnderWindowManager();

// The stored database of a document, opened read-only.
class Database {
public:
    explicit Database(const QString& databasePath);
    ~Database();
    Database(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }
    // Every row of the statement; each value as SQLite stores it (integer, real, text, blob as QByteArray, null).
    // A statement that fails is a test failure and gives no rows.
    QList<QVariantList> query(const QString& sql, const QVariantList& bindings = {}) const;
    // The first column of the first row, or an invalid QVariant.
    QVariant value(const QString& sql, const QVariantList& bindings = {}) const;
    // The first column of every row.
    QVariantList column(const QString& sql, const QVariantList& bindings = {}) const;

private:
    QString m_path;
    sqlite3* m_db = nullptr;
};

class Journey {
public:
    Journey();
    ~Journey();
    Journey(const Journey&) = delete;
    Journey& operator=(const Journey&) = delete;

    // ---- Starting and ending ----
    // One start of the program, the steps, and its end (see above).
    void session(const std::function<void()>& steps, const Launch& launch = {});
    // The same start, running while the test goes on to another journey's session; waited for by
    // waitForSessionAlongside (or when the journey ends).
    void sessionAlongside(const std::function<void()>& steps, const Launch& launch = {});
    void waitForSessionAlongside();
    // The journey's home folder (HOME), the same in every session.
    QString home() const;
    // The home's Documents folder, where new documents are offered to be kept.
    QString documents() const;
    // Quits through the application menu's Quit item and waits until the program has ended.
    void quit();
    // Waits until the program has ended (quit by its key, or by a command that quits).
    void waitForQuit();
    // Whether the program of this session is still running.
    bool running() const;
    // Ends the program at once, as a kill does: nothing saved, nothing cleaned up, its temporary folder left behind.
    // The session ends with it (its failures so far still count).
    [[noreturn]] void endAbruptly();

    // ---- Menus ----
    // Opens the menu of the front window's menu bar (for a sheet, of the window it is attached to) by its title and
    // activates the item at the end of the path ("File", "New", "New Accounts Document..."), each found by its
    // visible title ("&" marks and a trailing "..." or "…" are not told apart). Fails when a menu or item is missing,
    // hidden or disabled. The menu bar's title is clicked with the modifiers held (Alt shows the Help menu's hidden
    // items).
    void menu(const QStringList& path, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The same with Alt pressed once the menu has opened by the click, and held until the item is chosen: the road to
    // the Help menu's hidden items where the window manager takes Alt and a click for moving windows.
    void menuPressingAltOnceOpen(const QStringList& path);
    // The same by keys alone, as a person without a mouse goes: Alt puts the menu bar in reach, the arrows move along
    // it and down the menus (Right into a submenu) to the item, each step taken by what is highlighted, and Return
    // activates it. Fails as menu() does. The key that opens the menu of the bar (Down) is pressed with `openWith`
    // held (Alt shows the Help menu's hidden items). Under a kit sheet, Alt in the sheet reaches its window's bar.
    void menuByKeys(const QStringList& path, Qt::KeyboardModifiers openWith = Qt::NoModifier);
    // The visible items of a menu (separators left out) after opening it: title, whether enabled, whether a submenu,
    // whether it shows a check mark; none when a submenu on the path is disabled by the time it is reached.
    struct MenuEntry {
        QString title;
        bool enabled = false;
        bool submenu = false;
        bool checked = false;
    };
    QList<MenuEntry> menuEntries(const QStringList& path, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The visible titles of the menus of the front window's menu bar (for a sheet, of the window it is attached to).
    QStringList menuBarTitles();
    // The same menus with whether each takes a click (its bar and itself enabled).
    QList<MenuEntry> menuBarEntries();
    // Whether the item exists, is shown and enabled once its menu is opened; the menus are closed again with Escape.
    bool menuItemEnabled(const QStringList& path, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The visible titles of the items of a menu (separators left out) after opening it, with whether each is enabled.
    QList<QPair<QString, bool>> menuItems(const QStringList& path, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // ---- Keys ----
    // Types the text, one key at a time, into whatever has the keyboard focus when each key is pressed.
    void type(const QString& text);
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Under a window manager, presses Return, Escape or Tab on the keyboard itself: the key goes to whichever window the
    // window manager gave the keyboard, and no window is made active first. Elsewhere, as press().
    void pressOnKeyboard(Qt::Key key);
    // Under a window manager, types the text on the keyboard itself, each character as the server's layout gives it
    // (realkeys::typeCharacter: Shift and AltGr pressed first as its level needs), a tab as the Tab key, and waits until
    // the program has had it. `altGr` maps a character to the key pressed with AltGr for it, named by what that key gives alone ('/' to
    // 'q' on a Brazilian keyboard). Elsewhere, as type().
    void typeOnKeyboard(const QString& text, const QMap<QChar, QChar>& altGr = {});
    // Presses a shortcut (Ctrl+N, QKeySequence::Save, ...) into the front window.
    void shortcut(const QKeySequence& keys);

    // ---- Mouse ----
    // Clicks the visible, enabled button with this title in the front window (an alert, a panel, a sheet or the
    // window); a button showing a picture by the name it gives a screen reader. Fails with the titles that are there
    // when it is missing.
    void button(const QString& title);
    // Under a window manager, clicks that button with the mouse on the screen itself: the window manager sees the
    // click first and activates the window under it in its own way, and no window is made active by the test. Elsewhere
    // as button().
    void buttonOnScreen(const QString& title);
    // Clicks what shows this text in the front window: a button, a row of a list or table, a label or a field; with
    // Ctrl held a row joins the list's selection, with Shift the rows up to it do.
    void click(const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Under a window manager, clicks the button with this title with the screen's own pointer, the modifiers held on
    // the keyboard: the click reaches the program only where the window manager leaves it to the program (one takes
    // an Alt-click for moving the window). Elsewhere as click(). Fails when no such button shows.
    void clickOnScreen(const QString& title, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Under a window manager, clicks with the screen's own pointer at a point of the screen, whatever shows there now:
    // as a person clicks where they last saw something. `what` names it in a failure. Fails elsewhere.
    void clickOnScreenAt(const QPoint& point, const QString& what, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void doubleClick(const QString& text);
    // Clicks the control at the point in it (its centre when none is given), as a person clicks what they see: for a
    // walk that finds the controls of a window itself. Fails when the control has gone.
    void clickControl(const QPointer<QWidget>& control, const QString& what, const QPoint& point = QPoint(-1, -1));
    // The same click given with the mouse itself under a window manager: the pointer moved to where the control shows
    // on the screen and the button pressed there on the X server, so that the window system decides which window has
    // it (a window holding the pointer, the window manager's frame). No window is made active first. Elsewhere, as
    // clickControl.
    void clickOnScreen(const QPointer<QWidget>& control, const QString& what, const QPoint& point = QPoint(-1, -1));
    // Presses the button at a point of the control, moves the mouse in small steps to another point and releases it
    // there, as a person drags a divider. Fails when the control has gone.
    // Double-clicks the control at the point in it, as clickControl clicks it.
    void doubleClickControl(const QPointer<QWidget>& control, const QString& what, const QPoint& point);
    // `held` is called while the button is still held at the end of the move, before it is let go.
    void dragControl(const QPointer<QWidget>& control, const QString& what, const QPoint& from, const QPoint& to,
        const std::function<void()>& held = {});
    // Clicks into the field a label names ("Name:" or "Name"), as a person clicks beside the label: the field then
    // has the keyboard focus and its text is selected, so typing replaces it.
    void field(const QString& label);
    // Clicks into the middle of the field a label names and leaves the caret where the click put it, as a person who
    // clicks and types at once.
    void clickInto(const QString& label);

    // Chooses an item of the pop-up a label names ("To Account:", "Type:"): a click opens its list, a click on the
    // item chooses it (under a window manager both with the screen's own pointer). Fails when the list does not open,
    // has no such item, stays open, or the pop-up then shows another item.
    void choose(const QString& label, const QString& item);

    // ---- Looking ----
    // Waits for a visible window with this title, or one showing this text (an alert's message, a sheet's label).
    // Fails after the wait with the windows there are.
    void waitForWindow(const QString& titleOrText);
    // Closes the window with this title through its close box (the window may refuse, as a document asking first).
    void close(const QString& title);
    // Waits until no visible window has this title or text.
    void waitForWindowToClose(const QString& titleOrText);
    // Waits until the condition, asked on the program's thread, holds; `what` names it in the failure. The condition
    // may look with the steps below (showsText, visibleTexts, gui), never act.
    void waitUntil(const std::function<bool()>& condition, const QString& what);
    // The title (or text of an untitled alert) of the window keys and clicks go to now.
    QString frontWindowTitle();
    // That window itself, for a walk that looks through its controls on the program's thread.
    QPointer<QWidget> frontWindowWidget();
    // The front window told apart from another of the same title (the About window and the launch window share the
    // program's name): its title and identity.
    QString frontWindowKey();
    // Whether a visible widget of the front window shows this text.
    bool showsText(const QString& text);
    // Every text the front window shows (buttons, labels, fields, rows), for failure messages and checks.
    QStringList visibleTexts();
    // The text of the widget with the keyboard focus (a field's contents).
    QString focusedText();

    // Runs f on the program's thread and gives its result: for looking at widgets in ways the steps above do not
    // cover. Never open a window with its own event loop from f; use the steps for that.
    template <typename F>
    auto gui(F f) -> std::invoke_result_t<F>
    {
        using Result = std::invoke_result_t<F>;
        if constexpr (std::is_void_v<Result>) {
            runOnProgramThread([&] { f(); });
        } else {
            std::optional<Result> result;
            runOnProgramThread([&] { result.emplace(f()); });
            return result ? std::move(*result) : Result {};
        }
    }

    // How often a mouse press reached the program's windows and widgets in this session (a journey by keys alone
    // expects none).
    int mousePresses() const;

    // ---- The stored file ----
    // The document packages ("*.lwaccounts") under the home folder.
    QStringList packages() const;
    // The database of the package with this name or path; with none, of the only package under the home folder.
    Database db(const QString& package = QString()) const;

    // How long a wait lasts before it fails (longer in the sanitizer build).
    static int waitMilliseconds();

private:
    struct Program;
    void runOnProgramThread(const std::function<void()>& f);
    // As runOnProgramThread; false, running nothing, when the program has ended.
    bool tryOnProgramThread(const std::function<void()>& f);
    // Posts a person's input to the program and returns once it was handled or opened a window with its own loop.
    // The window of the target (else, with no window active, the front one) is made active first.
    void input(const QString& what, std::function<void()> f, QPointer<QWidget> target = nullptr);
    void settle();
    // The enabled button with this title among the windows a person can reach, to be clicked on the screen; fails
    // the step when none shows.
    QPointer<QWidget> enabledButtonOnScreen(const QString& title);
    void walkMenu(const QStringList& path, Qt::KeyboardModifiers modifiers, bool altOnceOpen);
    // Under a window manager, presses (down) or lets go of a modifier key on the X server and waits until the program
    // has had the key; elsewhere nothing. Held modifiers are let go of when the holder goes.
    void realKey(Qt::Key key, bool down);
    class HeldModifiers;
    // Waits until the front window has a menu bar (fails naming the path after the usual wait).
    void waitForMenuBar(const QString& named);
    // The field a label names in the windows a click reaches (its buddy, else the nearest field to its right).
    QPointer<QWidget> fieldLabelled(const QString& label);
    void runSessionHere(const std::function<void()>& steps, const Launch& launch);
    void runSessionAndExit(const std::function<void()>& steps, const Launch& launch);
    std::unique_ptr<QProcess> startChild(int index, const Launch& launch);
    void finishChild(std::unique_ptr<QProcess> process, int index);

    static constexpr int inTestProcess = -1;
    static constexpr int elsewhere = -2;
    int m_sessionCount = 0;
    // In a session's process, the index of its session (elsewhere for another journey of the test); inTestProcess in
    // the test's own process.
    int m_sessionToRun = inTestProcess;
    int m_ordinal = 1; // which of the test's journeys this is, from 1
    std::unique_ptr<QProcess> m_alongside;
    int m_alongsideIndex = 0;
    QString m_home;
    std::shared_ptr<Program> m_program;
};

} // namespace journey
