// The application's menus: built once, shared by every window's menu bar, validated before each opens.

#include "registerwindow/LGRDocumentWindow.h"
#include "app/LGRRecentDocuments.h"
#include "app/LGRShellServices.h"
#include "app/VELMController.h"
#include "preferences/LGRApplicationFolders.h"
#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRDocumentUserInterface.h"
#include "foundation/QKLog.h"
#include "interface/controls/QKPopUpButton.h"
#include "interface/controls/QKQuestionPanels.h"
#include "interface/views/QKAlert.h"
#include "interface/views/VELMNSColorAdditions.h"
#include "interface/views/VELMSheetService.h"
#include "interface/views/VELMWindow.h"
#include "platform/LWUserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Dynamic property names carried by the menu items. An item on which neither was set reads as tag
// 0 and as not targeting the controller, because an invalid QVariant converts to 0 and false;
// validateMenuItem then leaves such an item to the open document's window.
const char* tagProperty = "tag";
const char* targetProperty = "targetsController";

int tagOf(const QAction* action) { return action->property(tagProperty).toInt(); }

void openFolderOnDesktop(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// The log collection's alert stays up while the user copies the command.
class CollectLogMessagesDelegate : public QKAlertDelegate {
public:
    std::optional<bool> alertShouldStopWithCode(QKAlert*, int code) override
    {
        // The code is the index of the button pressed: 0 is OK and ends the alert, 1 is Copy and
        // Open Terminal. The numbers follow the order of the titles given in
        // collectRecentLogMessages.
        if (code != 1)
            return true;
        // The clipboard is filled before the terminal starts, so the command is ready to paste
        // when the terminal appears. The terminal is started detached: the alert does not wait for
        // it, and it outlives the program.
        QApplication::clipboard()->setText(VELMControllerLogCommand());
        // The desktop's terminal, as Debian names it.
        QProcess::startDetached(QStringLiteral("x-terminal-emulator"), {});
        return false;
    }
    static QString VELMControllerLogCommand()
    {
        // _COMM selects the journal's entries by process name, so it has to match the name of the
        // executable. The semicolon opens the Desktop folder even when the pipe before it failed.
        // The file name is repeated in the text of collectRecentLogMessages and must change
        // together with it.
        return QStringLiteral("journalctl --since \"14 days ago\" _COMM=ledgerwick | gzip > ~/Desktop/Orlix.log.gz; "
                              "xdg-open ~/Desktop");
    }
};

// The desktop's usual key for a command, and the platform's own where it has one: some platforms' themes bind no key
// to quitting or to preferences.
QList<QKeySequence> usualKeysAnd(const QKeySequence& usual, QKeySequence::StandardKey platformOwn)
{
    // The usual key goes first because QAction treats the first of its shortcuts as the primary
    // one, which the menu shows. A platform key equal to it is not added twice: where the platform
    // binds Ctrl+Q to quitting, Ctrl+Q with that binding gives a list of one key.
    QList<QKeySequence> keys { usual };
    for (const QKeySequence& key : QKeySequence::keyBindings(platformOwn))
        if (!keys.contains(key))
            keys << key;
    return keys;
}

// The widget the keys went to before the menu bar took them (it does while a person walks it by keys).
QPointer<QWidget>& lastFocus()
{
    // One pointer for the whole program, written by the focusChanged connection in buildMenus. As
    // a QPointer it turns null when the widget is destroyed, so editTarget then hands out null
    // instead of a stale address.
    static QPointer<QWidget> widget;
    return widget;
}

QWidget* editTarget()
{
    // The remembered widget also serves when no widget has the focus at all. The result may still
    // be null, which both callers test for.
    QWidget* focus = QApplication::focusWidget();
    if (focus && !qobject_cast<QMenuBar*>(focus) && !qobject_cast<QMenu*>(focus))
        return focus;
    return lastFocus();
}

bool isTextWidget(const QWidget* widget)
{
    // These three classes have slots named undo, redo, cut, copy, paste and selectAll, which
    // editFocusedWidget relies on to call a command by its name.
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget);
}

// Whether the widget with the keyboard focus can carry out the Edit menu's command now: a text field by its text, its
// selection and the pasteboard; any other widget (the register's lists) answers for itself when it knows the command.
bool focusedWidgetCanEdit(const QString& command)
{
    QWidget* focus = editTarget();
    if (!focus)
        return false;
    // Paste is judged by text alone: a pasteboard that holds just an image leaves it disabled in
    // text fields.
    const bool pasteboardText = !QApplication::clipboard()->text().isEmpty();
    if (auto* field = qobject_cast<QLineEdit*>(focus)) {
        // A field that masks what is typed, such as one for a password, offers neither Cut nor
        // Copy, so its hidden text does not reach the pasteboard through the menu. Undo, Redo,
        // Paste and Select All do not depend on this.
        const bool readable = field->echoMode() == QLineEdit::Normal;
        const QHash<QString, bool> can { { QStringLiteral("undo"), field->isUndoAvailable() },
            { QStringLiteral("redo"), field->isRedoAvailable() },
            { QStringLiteral("cut"), readable && !field->isReadOnly() && field->hasSelectedText() },
            { QStringLiteral("copy"), readable && field->hasSelectedText() },
            { QStringLiteral("paste"), !field->isReadOnly() && pasteboardText },
            { QStringLiteral("selectAll"), !field->text().isEmpty() } };
        // A command that is not in the table gives false, the default value of a bool.
        return can.value(command);
    }
    QTextDocument* document = nullptr;
    bool readOnly = true;
    bool selection = false;
    if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        document = text->document();
        readOnly = text->isReadOnly();
        selection = text->textCursor().hasSelection();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        document = plain->document();
        readOnly = plain->isReadOnly();
        selection = plain->textCursor().hasSelection();
    }
    // QTextEdit and QPlainTextEdit share no text base class but both work on a QTextDocument, so
    // one table serves the two. The document stays null for other widgets, which go on to the
    // question below.
    if (document) {
        const QHash<QString, bool> can { { QStringLiteral("undo"), !readOnly && document->isUndoAvailable() },
            { QStringLiteral("redo"), !readOnly && document->isRedoAvailable() },
            { QStringLiteral("cut"), !readOnly && selection }, { QStringLiteral("copy"), selection },
            { QStringLiteral("paste"), !readOnly && pasteboardText },
            { QStringLiteral("selectAll"), !document->isEmpty() } };
        return can.value(command);
    }
    bool answer = false;
    // The widget is asked through its meta-object, so its class need not be known here. It has to
    // declare validateCommand as a slot or an invokable method with exactly these parameter types,
    // where a const QString& counts as QString; otherwise the answer stays false and the item is
    // disabled.
    if (focus->metaObject()->indexOfMethod("validateCommand(QString,int)") >= 0)
        QMetaObject::invokeMethod(focus, "validateCommand", Qt::DirectConnection, Q_RETURN_ARG(bool, answer),
            Q_ARG(QString, command), Q_ARG(int, -1));
    return answer;
}

// Carries out the Edit menu's command in the focused widget: a text field's own command, else the command's key as
// the widget would have it typed.
void editFocusedWidget(const QString& command, QKeySequence::StandardKey key)
{
    QWidget* focus = editTarget();
    if (!focus)
        return;
    if (isTextWidget(focus)) {
        // The command's name is used as the slot's name. If a name in the table of buildMenus
        // stopped matching its slot, this call would do nothing but log a warning, while the item
        // could still look enabled.
        QMetaObject::invokeMethod(focus, command.toLatin1().constData(), Qt::DirectConnection);
        return;
    }
    const QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty() || keys.first().isEmpty())
        return;
    // Just the first combination of the first binding is sent. Where the platform lists Ctrl+C and
    // Ctrl+Insert for Copy, the widget receives Ctrl+C.
    const QKeyCombination typed = keys.first()[0];
    QKeyEvent press(QEvent::KeyPress, typed.key(), typed.keyboardModifiers());
    QKeyEvent release(QEvent::KeyRelease, typed.key(), typed.keyboardModifiers());
    // sendEvent delivers at once and does not take ownership, so the events can live on the stack.
    // The release follows the press so that the widget sees a complete keystroke.
    QCoreApplication::sendEvent(focus, &press);
    QCoreApplication::sendEvent(focus, &release);
}

// Alt pressed while the Help menu is open shows its hidden items, and Alt let go takes them away; the menu stays open
// (another menu closes on Alt). So the items are in reach by keys alone, and by a click on Help followed by Alt where
// the window manager takes Alt and a click for moving windows.
class HelpMenuAltKey : public QObject {
public:
    // The menu is the parent, so the filter lives exactly as long as the menu it watches and
    // nobody has to keep a pointer to it.
    HelpMenuAltKey(QMenu* menu, std::function<void(Qt::KeyboardModifiers)> populate)
        : QObject(menu)
        , populate(std::move(populate))
    {
        menu->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Alt)
            return QObject::eventFilter(watched, event);
        // Holding Alt makes the keyboard repeat the press. Repeats do not fill the menu again, but
        // they are still swallowed below, since one that got through would reach the menu as an
        // ordinary Alt.
        if (!key->isAutoRepeat())
            populate(type == QEvent::KeyPress ? Qt::AltModifier : Qt::NoModifier);
        return true;
    }

private:
    std::function<void(Qt::KeyboardModifiers)> populate;
};

} // namespace

QAction* VELMController::addItem(QMenu* menu, const QString& name, const QString& title, int tag,
    std::function<void()> action, const QKeySequence& shortcut)
{
    // The menu becomes the action's parent, and validateMenuItem depends on that: it finds the
    // menu an item belongs to through item->parent().
    auto* item = menu->addAction(title);
    item->setObjectName(name);
    item->setProperty(tagProperty, tag);
    // Items start out as the controller's own. A caller whose command belongs to the open document
    // sets this to false afterwards, which lets the last step of validateMenuItem ask the window's
    // content about it.
    item->setProperty(targetProperty, true);
    // Items with several keys pass no shortcut here; their caller sets the whole list with
    // setShortcuts afterwards, as for Preferences and Quit.
    if (!shortcut.isEmpty())
        item->setShortcut(shortcut);
    // A shortcut fires without its menu being opened: the command is asked afresh whether it may run now.
    if (action)
        connect(item, &QAction::triggered, this, [this, item, action = std::move(action)] {
            if (validateMenuItem(item))
                action();
        });
    return item;
}

// Searches the registered menus, submenus included, and then the hidden Help items, which are in
// their menu just while they are shown. The menus lie in a hash, so their order is not defined and
// a name has to be unique across them. The result is null for an unknown name, and for a hidden
// item before populateHelpMenu has made it.
QAction* VELMController::actionNamed(const QString& name) const
{
    for (QMenu* menu : m_menus) {
        for (QAction* action : menu->actions())
            if (action->objectName() == name)
                return action;
    }
    for (QAction* action : m_hiddenHelpItems)
        if (action->objectName() == name)
            return action;
    return nullptr;
}

// Needs m_recentDocuments to be set already, since the end of the method connects to it and reads
// its records. The order in which the top menus are made here is their order in each menu bar.
void VELMController::buildMenus()
{
    const auto makeMenu = [this](const QString& name, const QString& title, QMenu* parent = nullptr) {
        // A top menu gets no parent because several menu bars share it, and QMenuBar::addMenu does
        // not take ownership. A submenu belongs to the menu that opens it and is reached through
        // that one, so it stays out of m_topMenus.
        auto* menu = parent ? parent->addMenu(title) : new QMenu(title);
        menu->setObjectName(name);
        m_menus.insert(name, menu);
        if (!parent)
            m_topMenus.append(menu);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateMenu(menu); });
        // Closed, the items validation disabled are given back so that their shortcuts reach them: each asks afresh
        // before it acts, and the state that disabled it (a sheet, another window in front) may be gone by then.
        connect(menu, &QMenu::aboutToHide, this, [this, menu] {
            // Taking the list out of the hash empties it for the next opening. The pointers are
            // guarded because an item can be deleted in the meantime, as rebuildOpenRecentMenu
            // does with the recent entries.
            for (const QPointer<QAction>& item : m_disabledItems.take(menu))
                if (item)
                    item->setEnabled(true);
        });
        return menu;
    };

    // Application menu.
    QMenu* application = makeMenu(QStringLiteral("ledgerwickMenu"), QStringLiteral("Ledgerwick"));
    addItem(application, QStringLiteral("about"), tr("About Ledgerwick"), 1,
        [] { LGRShellServices::call(LGRShellServices::shared().showAbout); });
    addItem(application, QStringLiteral("checkForUpdates"), tr("Check for Updates..."), 3,
        [] { LGRShellServices::call(LGRShellServices::shared().checkForUpdates); });
    application->addSeparator();
    QAction* preferences = addItem(application, QStringLiteral("preferences_MenuItem"), tr("Preferences…"), 100,
        [] { LGRShellServices::call(LGRShellServices::shared().showPreferences); });
    preferences->setShortcuts(usualKeysAnd(QKeySequence(Qt::CTRL | Qt::Key_Comma), QKeySequence::Preferences));
    application->addSeparator();
    QAction* quitItem = addItem(application, QStringLiteral("quit"), tr("Quit Ledgerwick"), 4, [this] { quit(); });
    quitItem->setShortcuts(usualKeysAnd(QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence::Quit));
    // The menu bar under a sheet takes no input: its key still quits from the sheet.
    VELMSheetService::addCommandForSheets(quitItem);

    // File menu. Move To... sits at index 7, as the other platform's menu had it.
    QMenu* file = makeMenu(QStringLiteral("file_Menu"), tr("File"));
    QMenu* fileNew = makeMenu(QStringLiteral("file_New_Menu"), tr("New"), file);
    // The tags 2 to 5 in this submenu are the range validateMenuItem accepts for it; an item
    // numbered outside that range would stay disabled.
    addItem(fileNew, QStringLiteral("newAccountsFile"), tr("New Accounts Document..."), 2, [this] { newAccountsFile(); },
        QKeySequence::New);
    addItem(fileNew, QStringLiteral("newAccountsFileFromQIF"), tr("New from QIF File..."), 3,
        [this] { newAccountsFileFromImport(LGRDocumentController::ImportKind::QIF); });
    addItem(fileNew, QStringLiteral("newAccountsFileFromQuicken"), tr("New from Quicken File..."), 4,
        [this] { newAccountsFileFromImport(LGRDocumentController::ImportKind::Quicken); });
    addItem(fileNew, QStringLiteral("newAccountsFileFromQEM"), tr("New from Quicken Essentials File..."), 5,
        [this] { newAccountsFileFromImport(LGRDocumentController::ImportKind::QEM); });
    addItem(file, QStringLiteral("openAccountsFile"), tr("Open..."), 40, [this] { openAccountsFile(); }, QKeySequence::Open);
    QMenu* openRecent = makeMenu(QStringLiteral("openRecent_Menu"), tr("Open Recent"), file);
    (void)openRecent;
    file->addSeparator(); // 3
    // The window is looked up when the command runs, not when the menu is built, because the menus
    // are made once and document windows come and go.
    auto* close = addItem(file, QStringLiteral("performClose"), tr("Close"), 20, [this] {
        if (LGRDocumentWindow* window = m_documentController->window())
            window->close();
    }, QKeySequence::Close);
    close->setProperty(targetProperty, false);
    file->addSeparator(); // 5
    makeMenu(QStringLiteral("import_Menu"), tr("Import"), file); // 6
    auto* move = addItem(file, QStringLiteral("moveDocument"), tr("Move To..."), 0, [this] { m_documentController->moveDocument(); });
    move->setProperty(targetProperty, false);
    auto* rename = addItem(file, QStringLiteral("renameDocument"), tr("Rename..."), 0, [this] {
        LGRAccountsDocument* open = document();
        if (!open)
            return;
        QKSingleServingTextQuestionAndAnswerPanel panel;
        // The suffix is kept out of the question: completeBaseName drops just the last one, so
        // "Home.2024.lwaccounts" is offered as "Home.2024". An answer equal to the present name
        // renames nothing.
        const std::optional<QString> name
            = panel.runWithValueLabel(tr("Name:"), QFileInfo(open->fileURLPath()).completeBaseName());
        if (name && *name != QFileInfo(open->fileURLPath()).completeBaseName())
            m_documentController->renameDocumentTo(*name);
    });
    rename->setProperty(targetProperty, false);
    makeMenu(QStringLiteral("export_Menu"), tr("Export"), file);
    file->addSeparator();
    // Backup... belongs to the open document's window, which knows its file commands; without one it is disabled.
    auto* backup = addItem(file, QStringLiteral("backup"), tr("Backup..."), 0, [this] {
        if (LGRDocumentWindow* window = m_documentController->window())
            window->content().backupDocument();
    });
    backup->setProperty(targetProperty, false);

    // Edit menu: each command goes to the widget with the keyboard focus. The keys are shown beside the items but
    // left to the widgets themselves, which answer them as before (a field its text commands, a list its entries).
    QMenu* edit = makeMenu(QStringLiteral("edit_Menu"), tr("Edit"));
    // A null widget, reported when the focus leaves the program's widgets, is ignored like the
    // menus are. The last real widget is therefore still known when a menu takes the keys.
    connect(qApp, &QApplication::focusChanged, this, [](QWidget*, QWidget* now) {
        if (now && !qobject_cast<QMenuBar*>(now) && !qobject_cast<QMenu*>(now))
            lastFocus() = now;
    });
    // Each name serves as the item's object name, as the key into editTitles, as the question to
    // focusedWidgetCanEdit and as the slot called in text widgets, so it has to be the same in all
    // of them. The entry with a null name marks the separator.
    const std::pair<const char*, QKeySequence::StandardKey> editCommands[] = { { "undo", QKeySequence::Undo },
        { "redo", QKeySequence::Redo }, { nullptr, QKeySequence::UnknownKey }, { "cut", QKeySequence::Cut },
        { "copy", QKeySequence::Copy }, { "paste", QKeySequence::Paste }, { "selectAll", QKeySequence::SelectAll } };
    const QHash<QString, QString> editTitles { { QStringLiteral("undo"), tr("Undo") }, { QStringLiteral("redo"), tr("Redo") },
        { QStringLiteral("cut"), tr("Cut") }, { QStringLiteral("copy"), tr("Copy") }, { QStringLiteral("paste"), tr("Paste") },
        { QStringLiteral("selectAll"), tr("Select All") } };
    for (const auto& editCommand : editCommands) {
        const char* command = editCommand.first;
        const QKeySequence::StandardKey key = editCommand.second;
        if (!command) {
            edit->addSeparator();
            continue;
        }
        const QString name = QString::fromLatin1(command);
        QAction* item = addItem(edit, name, editTitles.value(name), 0, [name, key] { editFocusedWidget(name, key); },
            QKeySequence(key));
        // With Qt's default context the shortcut would act for the whole window and take the key
        // before the focused widget saw it. In the widget context it is merely shown beside the
        // title.
        item->setShortcutContext(Qt::WidgetShortcut);
    }
    edit->addSeparator();
    makeMenu(QStringLiteral("find_Menu"), tr("Find"), edit);

    // View menu.
    QMenu* view = makeMenu(QStringLiteral("view_Menu"), tr("View"));
    QMenu* accountsList = makeMenu(QStringLiteral("view_AccountsList_Menu"), tr("Accounts List"), view);
    for (const auto& [balanceMode, title] : { std::pair { 0, tr("Show Balances") }, std::pair { 1, tr("Show Today's Balances") } }) {
        // The loop's structured binding is copied into a plain variable, because C++17 does not
        // let a lambda capture the binding itself.
        const int tag = balanceMode;
        QAction* item = addItem(accountsList, QStringLiteral("view_AccountsList_%1").arg(tag), title, tag, [this, tag] {
            // The preference is stored first, as validateMenu then sets both check marks from it.
            // Choosing the balances of today with 0 in force stores 1, unchecks item 0 and checks
            // item 1. Choosing the mode already in force lets Qt uncheck the item on the click,
            // and the validation checks it again.
            LGRPreferences::sharedPreferences()->setAccountsListBalanceMode(tag);
            validateMenu(menuNamed(QStringLiteral("view_AccountsList_Menu")));
            if (LGRDocumentWindow* window = m_documentController->window())
                window->content().accountsListRedraw();
        });
        item->setCheckable(true);
    }
    accountsList->addSeparator();
    addItem(accountsList, QStringLiteral("toggleHiddenAccounts"), tr("Show Hidden Accounts"), 10, [this] {
        if (LGRDocumentWindow* window = m_documentController->window())
            window->content().toggleHiddenAccounts();
    });
    makeMenu(QStringLiteral("view_Columns_Menu"), tr("Columns"), view);
    makeMenu(QStringLiteral("view_SortBy_Menu"), tr("Sort By"), view);
    makeMenu(QStringLiteral("view_SearchOptions_Menu"), tr("Search Options"), view);

    // This menu and the four after it get no items here, but they are registered by name so that
    // menuNamed finds them. The names of the first four are listed again in makeMenuBar, which
    // leaves them out on request; the two places have to agree.
    makeMenu(QStringLiteral("account_Menu"), tr("Account"));
    makeMenu(QStringLiteral("entryMenu"), tr("Entry"));
    makeMenu(QStringLiteral("scheduleMenu"), tr("Schedule"));
    makeMenu(QStringLiteral("summaryMenu"), tr("Summary"));
    makeMenu(QStringLiteral("windowMenu"), tr("Window"));

    // Help menu; its hidden items are made on first use.
    QMenu* help = makeMenu(QStringLiteral("helpMenu"), tr("Help"));
    addItem(help, QStringLiteral("help_Support"), tr("Ledgerwick Support"), 1, [this] { helpMenuItem(1); });
    addItem(help, QStringLiteral("help_Forum"), tr("Ledgerwick Forum"), 2, [this] { helpMenuItem(2); });
    addItem(help, QStringLiteral("help_Videos"), tr("Video Tutorials"), 3, [this] { helpMenuItem(3); });
    addItem(help, QStringLiteral("help_Email"), tr("Email Support"), 4, [this] { helpMenuItem(4); });
    addItem(help, QStringLiteral("help_WhatsNew"), tr("What's New"), 5, [this] { helpMenuItem(5); });
    // Runs after the validateMenu connection made in makeMenu, since Qt calls slots in the order
    // they were connected. The keyboard is asked directly because an Alt pressed before the menu
    // opened sends it no key event. The timer runs just while the menu is open.
    connect(help, &QMenu::aboutToShow, this, [this] {
        populateHelpMenu(QGuiApplication::queryKeyboardModifiers());
        m_helpMenuTimer.start();
    });
    connect(help, &QMenu::aboutToHide, &m_helpMenuTimer, &QTimer::stop);
    new HelpMenuAltKey(help, [this](Qt::KeyboardModifiers modifiers) { populateHelpMenu(modifiers); });
    // Help stays in reach under the kit's sheets: its window settings are changed while a sheet is up.
    VELMSheetService::addMenuForSheets(help);
    connect(m_recentDocuments, &LGRRecentDocuments::changed, this, &VELMController::rebuildOpenRecentMenu);
    // The signal reports later changes; this call fills the menu the first time.
    rebuildOpenRecentMenu();
}

// The bar belongs to the window, the menus do not: when a window goes, its bar goes with it and
// the shared menus stay for the others.
QMenuBar* VELMController::makeMenuBar(QWidget* window, bool withDocumentMenus)
{
    static const QStringList documentMenus { QStringLiteral("account_Menu"), QStringLiteral("entryMenu"),
        QStringLiteral("scheduleMenu"), QStringLiteral("summaryMenu") };
    auto* bar = new QMenuBar(window);
    for (QMenu* menu : std::as_const(m_topMenus))
        if (withDocumentMenus || !documentMenus.contains(menu->objectName()))
            bar->addMenu(menu);
    return bar;
}

void VELMController::rebuildOpenRecentMenu()
{
    QMenu* menu = menuNamed(QStringLiteral("openRecent_Menu"));
    if (!menu)
        return;
    // Clearing deletes the old actions, which the menu owns, so a pointer to a recent item must
    // not be kept across a change of the list.
    menu->clear();
    const auto& records = m_recentDocuments->records();
    for (int row = 0; row < records.size(); ++row) {
        // The item remembers its row, not its path. That holds because the menu is built again
        // whenever the list reports a change, which keeps the rows in step with the records.
        QAction* item = menu->addAction(QFileInfo(records[row].path).fileName(), this, [this, row] { openRecentDocumentAtRow(row, false); });
        item->setToolTip(records[row].path);
    }
    menu->addSeparator();
    QAction* clear = menu->addAction(tr("Clear Menu"), this, [this] { clearRecentDocuments(); });
    clear->setObjectName(QStringLiteral("clearRecentDocuments"));
}

void VELMController::validateMenu(QMenu* menu)
{
    if (!menu)
        return;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const bool enabled = validateMenuItem(action);
        // A submenu's item stays as validated: its items are judged as it opens.
        if (!enabled && action->isEnabled() && !action->menu())
            m_disabledItems[menu].append(action);
        // Just an item that this validation turned off is noted in m_disabledItems. One that was
        // disabled already is not, so closing the menu does not enable it, and validating an open
        // menu twice does not note an item twice.
        action->setEnabled(enabled);
    }
}

// Answers whether an item may run now, and for some items also sets the title or the check mark.
// The first rule that matches decides, so the order of the tests matters: rules for single items
// stand before the rule for their whole menu. It is called as a menu opens and again as an item
// made by addItem is triggered, which covers shortcuts.
bool VELMController::validateMenuItem(QAction* item)
{
    LGRAccountsDocument* open = document();
    // While a document is still being opened, no item passes, Quit included. Without a document
    // the rules below decide.
    if (open && open->openingState() != LGROpeningState::Open)
        return false;
    LGRDocumentWindow* window = m_documentController->window();
    const bool sheet = window && window->hasAttachedSheet();
    const bool blocked = m_documentController->hasModalWindow() || sheet;
    const QString name = item->objectName();
    const int tag = tagOf(item);
    // The item's own menu. A submenu's item belongs to the submenu it opens (Qt makes it the submenu's child): it is
    // judged as an item of the menu that shows it.
    QMenu* parent = qobject_cast<QMenu*>(item->parent());
    if (item->menu()) {
        parent = nullptr;
        for (QObject* shownIn : item->associatedObjects())
            if (auto* candidate = qobject_cast<QMenu*>(shownIn); candidate && candidate != item->menu())
                parent = candidate;
    }
    const QString menu = parent ? parent->objectName() : QString();

    // The submenu's own item is tested through the menu it opens, because the object name was
    // given to the menu and not to its action. This covers Clear Menu as well as the recent
    // entries.
    if (menu == QLatin1String("openRecent_Menu")
        || (item->menu() && item->menu()->objectName() == QLatin1String("openRecent_Menu")))
        return m_documentController->openRecentMenuEnabled() && !blocked;
    // Answered before the application menu's rule, which would also refuse it while a modal window
    // is up; here just a sheet on the document's window counts.
    if (name == QLatin1String("preferences_MenuItem")) {
        item->setText(tr("Preferences…"));
        return !sheet;
    }
    // The Find submenu also sits in the Edit menu but is no editing command, so it is not put to
    // the focused widget.
    if (menu == QLatin1String("edit_Menu") && !item->menu())
        return focusedWidgetCanEdit(name);
    if (menu == QLatin1String("ledgerwickMenu"))
        return tag == 100 ? !blocked : true;
    // Resetting the account preferences closes the document's window, which a sheet still being filled must keep.
    if (name == QLatin1String("help_ResetAccountPreferences"))
        return !blocked;
    if (name == QLatin1String("moveDocument") || name == QLatin1String("renameDocument"))
        return open && !blocked;
    if (name == QLatin1String("performClose"))
        return window != nullptr;
    if (name == QLatin1String("backup"))
        return open && !blocked && window && window->content().canBackupDocument();
    if (menu == QLatin1String("file_Menu")) {
        // Submenus of the File menu can be opened at any time; their items are judged by their own
        // rules. Open Recent was already answered above.
        if (item->menu())
            return true;
        // An item added to this menu needs a rule of its own above or a tag named here. With tag
        // 0, for instance, it would be disabled.
        return tag == 40 ? !blocked : tag == 20;
    }
    if (menu == QLatin1String("file_New_Menu"))
        return (tag >= 2 && tag <= 5) && !blocked;
    if (menu == QLatin1String("view_AccountsList_Menu")) {
        if (tag == 0 || tag == 1) {
            // The mark is set from the preference each time, so the menu also shows a mode that
            // was changed elsewhere.
            item->setChecked(LGRPreferences::sharedPreferences()->accountsListBalanceMode() == tag);
            return true;
        }
        // The item needs the document's window in front and at least one hidden account, otherwise
        // there is nothing for it to show.
        if (tag == 10)
            return window && window->isActiveWindow() && open && !open->accounts_Hidden().isEmpty();
    }
    // An empty answer means the window's content does not know the command, and the item then
    // stays enabled like one of the controller's own.
    if (window && !item->property(targetProperty).toBool())
        if (const std::optional<bool> answer = window->content().validateCommand(name))
            return *answer;
    return true;
}

// ---- Help menu ----------------------------------------------------------------------------------------------------------

bool VELMController::helpMenuShowsHiddenItems() const
{
    QMenu* help = menuNamed(QStringLiteral("helpMenu"));
    // One item stands for the whole group, because populateHelpMenu adds and removes them
    // together.
    return help && !m_hiddenHelpItems.isEmpty() && help->actions().contains(m_hiddenHelpItems.first());
}

void VELMController::populateHelpMenu(Qt::KeyboardModifiers modifiers)
{
    QMenu* help = menuNamed(QStringLiteral("helpMenu"));
    if (!help)
        return;
    if (m_hiddenHelpItems.isEmpty()) {
        const auto item = [this](const QString& name, const QString& title, int tag) {
            // The items get no parent. The menu therefore does not own them, and taking them out
            // leaves them alive to be put back at the next Alt.
            auto* action = new QAction(title);
            action->setObjectName(name);
            action->setProperty(tagProperty, tag);
            action->setProperty(targetProperty, true);
            connect(action, &QAction::triggered, this, [this, tag] { helpMenuItem(tag); });
            m_hiddenHelpItems.append(action);
            return action;
        };
        const auto separator = [this] {
            auto* action = new QAction();
            action->setSeparator(true);
            m_hiddenHelpItems.append(action);
        };
        separator();
        item(QStringLiteral("help_ApplicationFolder"), tr("Go to Ledgerwick 2 Folder"), 6);
        item(QStringLiteral("help_SystemLogs"), tr("Go to System Logs Folder"), 7);
        item(QStringLiteral("help_CrashReports"), tr("Go to Crash Reports Folder"), 8);
        item(QStringLiteral("help_CollectLogs"), tr("Collect Recent Log Messages"), 9);
        item(QStringLiteral("help_FindDocuments"), tr("Find Ledgerwick Documents"), 10);
        auto* logging = new QAction(tr("Logging Mode"));
        logging->setObjectName(QStringLiteral("help_LoggingMode"));
        auto* loggingMenu = new QMenu();
        loggingMenu->setObjectName(QStringLiteral("loggingModeMenu"));
        for (const auto& [loggingMode, title] : { std::pair { 0, tr("None") }, std::pair { 1, tr("Some") }, std::pair { 2, tr("All") } }) {
            const int mode = loggingMode;
            QAction* choice = loggingMenu->addAction(title);
            choice->setObjectName(QStringLiteral("loggingMode_%1").arg(mode));
            choice->setProperty(tagProperty, mode);
            choice->setCheckable(true);
            connect(choice, &QAction::triggered, this, [this, mode] { setLoggingModeFromMenu(mode); });
        }
        logging->setMenu(loggingMenu);
        // An action does not own the menu set on it, and this one has no parent either. Tying it
        // to the action's destruction lets both go together.
        connect(logging, &QObject::destroyed, loggingMenu, &QObject::deleteLater);
        m_hiddenHelpItems.append(logging);
        separator();
        item(QStringLiteral("help_WindowBackgroundColor"), tr("Set Window Background Color..."), 12);
        QAction* sheets = item(QStringLiteral("help_UseCustomSheets"), tr("Use Custom Sheets"), 13);
        sheets->setCheckable(true);
        QAction* delay = item(QStringLiteral("help_PopUpDelay"), tr("Use Custom Pop-up Button Type-Selection Delay"), 14);
        delay->setCheckable(true);
        item(QStringLiteral("help_ResetAccountPreferences"), tr("Reset Account Preferences"), 11);
    }
    // Keeps repeated calls without effect: Alt with the items already shown adds nothing, and no
    // Alt with the items away removes nothing.
    const bool shown = helpMenuShowsHiddenItems();
    if (modifiers.testFlag(Qt::AltModifier)) {
        if (shown)
            return;
        LWUserDefaults& defaults = LWUserDefaults::standardUserDefaults();
        for (QAction* action : std::as_const(m_hiddenHelpItems)) {
            action->setEnabled(true);
            // The items go behind the fixed ones in the order of the list, which is the order they
            // were made in. Check marks are read anew here, so a setting changed since the last
            // time shows correctly.
            help->addAction(action);
            if (action->objectName() == QLatin1String("help_UseCustomSheets"))
                action->setChecked(defaults.boolForKey(QStringLiteral("useCustomSheets")));
            // The pop-up buttons' own answer: the delay is on until the user switched it off.
            if (action->objectName() == QLatin1String("help_PopUpDelay"))
                action->setChecked(QKPopUpButton::useCustomTypeSelectionDelay());
            // The logging menu is not registered in m_menus, so no validation reaches it. Its
            // choices are enabled and checked here instead.
            if (QMenu* loggingMenu = action->menu()) {
                const qint64 mode = defaults.integerForKey(QStringLiteral("loggingMode"));
                for (QAction* choice : loggingMenu->actions()) {
                    choice->setEnabled(true);
                    choice->setChecked(tagOf(choice) == mode);
                }
            }
        }
    } else if (shown) {
        for (QAction* action : std::as_const(m_hiddenHelpItems))
            help->removeAction(action);
    }
}

void VELMController::setLoggingModeFromMenu(int mode)
{
    LGRLogging::setLoggingMode(mode);
    // What is stored and checked is LGRLoggingMode as it stands after the call above, not the
    // argument.
    LWUserDefaults::standardUserDefaults().setIntegerForKey(LGRLoggingMode, QStringLiteral("loggingMode"));
    for (QAction* action : m_hiddenHelpItems)
        if (QMenu* loggingMenu = action->menu())
            for (QAction* choice : loggingMenu->actions())
                choice->setChecked(tagOf(choice) == LGRLoggingMode);
}

// Carries out a Help item by its tag: 1 to 5 are the items in plain view, 6 to 14 the hidden ones.
// The numbers have to match those given in buildMenus and populateHelpMenu; another number does
// nothing.
void VELMController::helpMenuItem(int tag)
{
    switch (tag) {
    case 1:
        QDesktopServices::openUrl(QUrl(supportURL()));
        break;
    case 2:
        QDesktopServices::openUrl(QUrl(QStringLiteral("https://www.orlix.com/ledgerwick/forum/")));
        break;
    case 3:
        QDesktopServices::openUrl(QUrl(QStringLiteral("https://www.orlix.com/ledgerwick/videos/")));
        break;
    case 4:
        QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:support@orlix.com?subject=Ledgerwick")));
        break;
    case 5:
        LGRShellServices::call(LGRShellServices::shared().showWhatsNew);
        break;
    case 6:
        openFolderOnDesktop(LGRApplicationSupportPath());
        break;
    case 7:
        openFolderOnDesktop(QStringLiteral("/var/log"));
        break;
    case 8:
        revealCrashReports();
        break;
    case 9:
        collectRecentLogMessages();
        break;
    case 10:
        findDocuments();
        break;
    case 11:
        resetAccountPreferences();
        break;
    case 12:
        chooseWindowBackgroundColor();
        break;
    case 13:
        toggleCustomSheets();
        break;
    case 14: {
        LWUserDefaults& defaults = LWUserDefaults::standardUserDefaults();
        // The value in force is turned round, not the stored key. The delay counts as on while
        // nothing is stored, so the first choice has to store false.
        defaults.setBoolForKey(!QKPopUpButton::useCustomTypeSelectionDelay(),
            QStringLiteral("QKPopUpButtonUseCustomTypeSelectionDelay"));
        break;
    }
    default:
        break;
    }
}

void VELMController::revealCrashReports()
{
    // systemd keeps the program's core dumps; without it, the crash reports' folder of the system.
    const QString folder = QFileInfo::exists(QStringLiteral("/var/lib/systemd/coredump"))
        ? QStringLiteral("/var/lib/systemd/coredump")
        : QStringLiteral("/var/crash");
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QString target = folder;
    for (const QString& name : std::as_const(names))
        if (name.contains(QStringLiteral("ledgerwick"), Qt::CaseInsensitive))
            target = QDir(folder).filePath(name);
    // A matching folder is opened itself, a matching file by the folder it lies in. With no match
    // the target is still the reports' folder; if /var/crash does not exist, its parent /var is
    // opened.
    openFolderOnDesktop(QFileInfo(target).isDir() ? target : QFileInfo(target).absolutePath());
}

void VELMController::collectRecentLogMessages()
{
    QKAlert alert(QString(), tr("To gather your recent log messages"),
        tr("1. Click the Copy and Open Terminal button below to copy the command we need to your clipboard and open "
           "a terminal.\n\n2. Paste the command into the terminal, then press the Return key.  Wait, usually less "
           "than a minute, until a file named Orlix.log.gz is on your Desktop."),
        QImage(), { tr("OK"), tr("Copy and Open Terminal") });
    // Return presses OK, so the clipboard is overwritten just on an explicit choice of the other
    // button.
    alert.buttonAtIndex(0)->setKeyEquivalent(QStringLiteral("\r"));
    // The delegate can be a local, because runModal comes back after the alert has ended.
    CollectLogMessagesDelegate delegate;
    alert.setDelegate(&delegate);
    alert.runModal();
}

void VELMController::findDocuments()
{
    // The accounts packages below the home folder (hidden folders and deep trees left out).
    QStringList found;
    QDirIterator it(QDir::homePath(), { QStringLiteral("*.lwaccounts") }, QDir::Dirs | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    int looked = 0;
    // The search ends once 50 paths are kept or 199999 entries were taken from the iterator,
    // whichever comes first, so the list in the alert stays short enough to show.
    while (it.hasNext() && found.size() < 50 && ++looked < 200000) {
        const QString path = it.next();
        // The whole path is tested, so a document inside a hidden folder is left out too:
        // "/home/me/.old/a.lwaccounts" contains "/." and is skipped.
        if (!path.contains(QStringLiteral("/.")))
            found << path;
    }
    LGRDocumentAlert alert;
    alert.statement = found.isEmpty() ? tr("No Ledgerwick documents were found in your home folder.")
                                      : tr("Ledgerwick documents in your home folder:");
    alert.message = found.join(QLatin1Char('\n'));
    alert.buttons = { tr("OK") };
    m_userInterface->runModalAlert(alert);
}

void VELMController::toggleCustomSheets()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Windows that are not the kit's give null and are passed over. A single attached sheet in
        // some window is enough to refuse, and the return leaves the stored setting as it was.
        if (const VELMWindow* kit = VELMWindow::forWindow(window); kit && kit->attachedSheet()) {
            LGRDocumentAlert alert;
            alert.statement = tr("No sheets can be open when this setting is changed.");
            alert.message = tr("Close all open sheets and change this setting again.");
            alert.icon = QStringLiteral("alert_icon");
            alert.buttons = { tr("OK") };
            m_userInterface->runModalAlert(alert);
            return;
        }
    }
    LWUserDefaults& defaults = LWUserDefaults::standardUserDefaults();
    defaults.setBoolForKey(!defaults.boolForKey(QStringLiteral("useCustomSheets")), QStringLiteral("useCustomSheets"));
}

void VELMController::chooseWindowBackgroundColor()
{
    LWUserDefaults& defaults = LWUserDefaults::standardUserDefaults();
    const QString stored = defaults.stringForKey(QStringLiteral("windowBackgroundColor"));
    const QColor initial = stored.isEmpty() ? QColor() : VELMNSColorAdditions::colorFromCalibratedRGBString(stored);
    QKSingleServingColorQuestionAndAnswerPanel panel;
    // An invalid colour stands for the default background. It is kept by removing the key, not by
    // storing a string for it.
    const QColor chosen = panel.runWithValueLabel(tr("Window Background Color:"), initial, tr("Use Default Background"));
    if (chosen.isValid())
        defaults.setObjectForKey(VELMNSColorAdditions::asCalibratedRGBString(chosen), QStringLiteral("windowBackgroundColor"));
    else
        defaults.removeObjectForKey(QStringLiteral("windowBackgroundColor"));
    // The new setting is stored first, then the shared image is reset, and then each open kit
    // window is updated, so the windows are brought up to date after both steps.
    VELMWindow::resetWindowBackgroundImage();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (VELMWindow* kit = VELMWindow::forWindow(window))
            kit->updateBackgroundColorForSize(window->size());
}
