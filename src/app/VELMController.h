#pragma once

#include "app/LGRDocumentController.h"

#include <QHash>
#include <QKeySequence>
#include <QObject>
#include "app/LGRLaunchWindow.h"

#include <QAction>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

class LGRAccountsDocument;
class LGRApplicationUserInterface;
class LGRDocumentUserInterface;
class LGRLaunchWindow;
class LGRRecentDocuments;
class QAction;
class QMenu;
class QMenuBar;
class VELMApplication;

// The application controller: launching (folders, preferences, upgrade questions, the last document or the
// launch window, the delayed background work), quitting (the document is asked to close, which saves it; then the
// view state, the preferences and the recent list are kept), paths handed in, the recent documents and the launch
// window, and the menus with their validation and the Help menu's hidden maintenance items.
class VELMController : public QObject {
    Q_OBJECT
public:
    // With no user interface given, the application's own (kit alerts, the shell's panels).
    explicit VELMController(LGRDocumentUserInterface* userInterface = nullptr, QObject* parent = nullptr);
    ~VELMController() override;

    static VELMController* sharedController();

    LGRDocumentController& documentController() const { return *m_documentController; }
    LGRRecentDocuments& recentDocuments() const { return *m_recentDocuments; }
    LGRLaunchWindow* launchWindow() const { return m_launchWindow; }
    LGRDocumentUserInterface& userInterface() const { return *m_userInterface; }
    LGRAccountsDocument* document() const;

    // ---- Launch and quit ----
    // true when no readable preferences file exists (before the preferences are loaded).
    static bool isFirstRun();
    // The launch sequence; the folders exist already (the process made them before).
    void applicationDidFinishLaunching();
    int initState() const { return m_initState; }
    // Applies the locale's separators and date formats with the date format preference: the shared date formatters
    // are made again and "LGRLanguageAndRegionSettingsDidChangeNotification" is posted. false, doing nothing, when
    // neither the preference nor the locale's formats changed since the last call. Runs at launch, whenever the
    // application becomes active after launching, and after each change of the preferences.
    bool Internationalize();
    bool firstRun() const { return m_firstRun; }
    // Asks the open document to close (it saves); false cancels the quit, with the collected errors shown unless the
    // document's volume went away.
    bool applicationShouldTerminate();
    // Keeps the user defaults, the register's view state, the preferences file and ends the recent-list presenters.
    void applicationWillTerminate();
    // The end by a signal or the session: the document is saved as Quit saves it, without a question; a save that
    // fails is logged, and the working copy keeps the changes for the next start.
    void saveDocumentBeforeEnding();
    // A sheet the person has typed into and not answered, if one is up.
    QWidget* sheetHoldingTypedWork() const;
    // The Quit command. A sheet up is answered first as its Cancel answers it (what it held was never taken), and the
    // quitting goes on once its wait has ended; a sheet that stays keeps the program running.
    void quit();

    // ---- Paths handed in (command line before launch finished, the desktop, a second start) ----
    void applicationOpenFile(const QString& path);
    QString pendingOpenFilePath() const { return m_pendingOpenFilePath; }
    // Opens a remembered or listed document: its alert when it is missing.
    LGRAccountsDocument* openURLOrFilePath(const QString& path);

    // ---- Launch window ----
    void launchWindow_Open();
    void launchWindow_Close();
    void openRecentDocumentAtRow(int row, bool reveal);
    void clearRecentDocuments();

    // ---- Commands ----
    void newAccountsFile();
    void openAccountsFile();
    void newAccountsFileFromImport(LGRDocumentController::ImportKind kind);
    void resetAccountPreferences();

    // ---- Menus ----
    // A menu bar for a window, sharing the application's menus. The launch window's leaves off the menus that act
    // only on an open document (Account, Entry, Schedule, Summary), so that the rest fit beside its card and none is
    // pushed out of sight.
    QMenuBar* makeMenuBar(QWidget* window, bool withDocumentMenus = true);
    QMenu* menuNamed(const QString& name) const { return m_menus.value(name); }
    QAction* actionNamed(const QString& name) const;
    // Enables, checks and titles the items of a menu as they should be now.
    void validateMenu(QMenu* menu);
    bool validateMenuItem(QAction* item);
    // Shows the hidden Help items while Alt is held, takes them away otherwise.
    void populateHelpMenu(Qt::KeyboardModifiers modifiers);
    bool helpMenuShowsHiddenItems() const;
    void helpMenuItem(int tag);
    void setLoggingModeFromMenu(int mode);

    // The Help menu's addresses.
    static QString supportURL() { return QStringLiteral("https://www.orlix.com/ledgerwick/support/"); }

private:
    void buildMenus();
    QAction* addItem(QMenu* menu, const QString& name, const QString& title, int tag, std::function<void()> action,
        const QKeySequence& shortcut = QKeySequence());
    void askUpgradeQuestions(int highestBundleVersion);
    void openAccountsDocumentAtLaunch();
    std::optional<QString> legacyAccountsFilePath() const;
    void collectRecentLogMessages();
    void revealCrashReports();
    void findDocuments();
    void toggleCustomSheets();
    void chooseWindowBackgroundColor();
    void rebuildOpenRecentMenu();

    std::unique_ptr<LGRApplicationUserInterface> m_ownUserInterface;
    LGRDocumentUserInterface* m_userInterface;
    LGRRecentDocuments* m_recentDocuments;
    LGRDocumentController* m_documentController;
    QPointer<LGRLaunchWindow> m_launchWindow;
    QHash<QString, QMenu*> m_menus;
    QList<QMenu*> m_topMenus;
    QList<QAction*> m_hiddenHelpItems;
    // The items each open menu's validation disabled, given back as it closes.
    QHash<QMenu*, QList<QPointer<QAction>>> m_disabledItems;
    QTimer m_helpMenuTimer;
    QString m_pendingOpenFilePath;
    int m_initState = 0;
    bool m_firstRun = false;
    // Set while a quit waits for the sheets it answered to go.
    bool m_quittingPastSheets = false;
    // At an end without asking: what a sheet holds is taken into the working copy and kept as unsaved work.
    void keepTypedWorkOfSheets();
    bool m_endingWithoutAsking = false;
    bool m_savedBeforeEnding = false;
    // What the last Internationalize applied: the date format preference, the separators and the locale's patterns.
    QStringList m_localeFormats;
};
