#pragma once

#include "registerwindow/LGRDocumentWindow.h"
#include "interface/controls/LGRFloatingProgressController.h"
#include "register/LGRDuplicateCategoryResolution.h"
#include "register/accounts/LGROptionsSheet.h"
#include "register/LGRMenuValidation.h"
#include "register/LGRMenuValidator.h"
#include "register/schedules/LGRScheduleReminderSheet.h"
#include "register/schedules/LGRScheduleTableView.h"
#include "reports/LGRSummariesTab.h"
#include "sync/LGRSyncReload.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class LGRAccountSchedule;
class LGRAccountsDocument;
class LGRAccountsDocumentController;
class LGRDocumentLock;
class LGRReconcileTabController;
class LGRRegisterControls;
class LGRRegisterEntrySheets;
class LGRReminderTiming;
class LGRScheduleSheetsController;
class LGRScheduleTableModel;
class QAction;
class QLabel;
class QMenu;
class QPushButton;

// The register window of the open document, built into the document's window: the register's controls, drawer and
// entry sheets, the reconcile, schedules and summary tabs, the hidden keys, the register's menus with their
// validation, the Sync command, the saving indicator, the kept frame, and the steps after loading and before
// closing. The shell reaches it only through LGRDocumentWindowContent.
class LGRRegisterWindow : public QObject,
                          public LGRDocumentWindowContent,
                          public LGRSummariesTabHost,
                          public LGRScheduleReminderHost {
    Q_OBJECT
public:
    // What the window needs of the application around it; every member may be empty (tests, tools).
    struct Services {
        std::function<QMenu*(const QString& name)> menuNamed;
        std::function<void()> updateDockTile;
        std::function<void(bool)> setPeerToPeerSyncing;
        // The document's synchronous save before a sync.
        std::function<bool()> saveDocument;
        // The document's saving side (backups, print settings, the File menu's commands).
        std::function<class LGRDocumentSaving*()> saving;
        // Closes the document and its window and shows the launch window, whatever the quit preference says.
        std::function<void()> closeToLaunchWindow;
    };

    explicit LGRRegisterWindow(Services services = {});
    ~LGRRegisterWindow() override;

    // The preferences key under which the window's frame is kept.
    static QString frameKey();
    // The delay between the window being on the screen and its post-load step.
    static constexpr int postLoadDelayMilliseconds = 10;
    // How long the post-load step waits for the window system to put the window on the screen (a window it keeps
    // off the screen, on another desktop, is filled all the same).
    static constexpr int postLoadExposureWaitMilliseconds = 2000;
    // How long after the program moved or resized the window the window system's reports are taken as its echo.
    static constexpr int programFrameEchoMilliseconds = 400;

    // ---- LGRDocumentWindowContent ----
    bool installInWindow(LGRDocumentWindow& window) override;
    bool postLoad(const std::function<void(const QString& packagePath)>& noteNewRecentDocument) override;
    void savePreferences() override;
    bool accountPreferencesSaveIfNecessary() override;
    bool reopenDocumentAfterMerge() override;
    bool canBackupDocument() const override { return m_fileCommands != nullptr; }
    void backupDocument() override;
    std::optional<QString> chooseSaveAsPath(const QString& suggestedPath) override;
    void showSavingDocument() override;
    void hideSavingDocument() override;
    void accountsListRedraw() override;
    void toggleHiddenAccounts() override;
    std::optional<bool> validateCommand(const QString& command) override;
    void performCommand(const QString& command) override;
    void windowWillClose() override;
    QString mainWindowTitle() override;

    // ---- The parts ----
    LGRDocumentWindow* window() const { return m_window; }
    LGRAccountsDocument* accountsDocument() const { return m_document; }
    LGRAccountsDocumentController* controller() const { return m_controller; }
    // The register's buttons, lists, balance field and accounts drawer, built into the document's window.
    LGRRegisterControls* controls() const { return m_controls; }
    LGRRegisterEntrySheets* entrySheets() const { return m_entrySheets; }
    LGRReconcileTabController* reconcileTab() const { return m_reconcile; }
    LGRScheduleSheetsController* scheduleSheets() const { return m_scheduleSheets; }
    LGRScheduleTableView* scheduleTable() const { return m_scheduleTable; }
    LGRScheduleTableModel* scheduleModel() const { return m_scheduleModel; }
    LGRScheduleReminderSheet* reminderSheet() const { return m_reminderSheet; }
    LGRReminderTiming* reminderTiming() const { return m_timing; }
    LGRSummariesTab* summariesTab() const { return m_summaries; }
    // The all-accounts register's summaries tab.
    LGRSummariesTab* allAccountsSummariesTab() const;
    LGRMenuValidator* menuValidator() const { return m_validator; }
    LGRDocumentLock* documentLock() const { return m_lock; }
    class LGRFileMenuCommands* fileMenuCommands() const { return m_fileCommands; }
    const LGRMenuValidator::HiddenKeys& hiddenKeys() const { return m_hiddenKeys; }
    LGRFloatingProgressController* savingIndicator() const { return m_savingIndicator.get(); }
    // The register's menu item of that object name (also those it added to the shell's menus), or null.
    QAction* action(const QString& name) const { return m_actions.value(name); }
    QPushButton* scheduleButton(const QString& name) const { return m_scheduleButtons.value(name); }

    // The state menu validation reads now.
    LGRMenuValidationState menuValidationState() const;

    // ---- Schedules tab commands ----
    void Schedule_Deposit(bool transfer);
    void Schedule_Debit(bool transfer);
    // The schedule selected, in a sheet that opens on the field of a double-clicked column (none from the button or
    // menu: where the preferences say).
    void Schedule_Edit(const QString& clickedColumn = QString());
    void Schedule_Duplicate();
    void Schedule_Delete();
    void Schedule_ScheduledEntries();
    void Schedule_SyncInterface();
    void scheduleTable_DoubleClick(int row, int column = -1);
    // Fills the schedules table with the current account's schedules and its view state.
    void scheduleTableReload();

    // ---- Look ----
    // The command buttons' images: the current account's icon with each command's badge, tinted with the deposit
    // and debit colours; the schedule buttons on their own base.
    void updateAccountButtonImages();
    // The entry and schedule sheets' images in the deposit and debit colours: the mode segments' pictures and the
    // rapid entry buttons.
    void updateImageTints();
    // Once, after the first updateAccountButtonImages: the small buttons' pictures and their pressed pictures.
    void initButtonImages();
    // Row heights of the register's lists and of the accounts outline, from the list fonts.
    void updateTableRowHeights();
    // The register's lists of entries and schedules that exist now: entries, reconcile, schedules, all accounts and
    // the reminder list.
    QList<QAbstractItemView*> registerLists() const;
    // The balance and total fields coloured or plain, as useColorsForAccountBalancesAndTotals says.
    void resetColoredBalanceAndTotalFieldsAndBackgrounds();
    // The row heights last set: the regular lists' and the accounts outline's, with their baseline adjustments.
    int regularTableFontBaselineAdjustment() const { return m_regularBaselineAdjustment; }
    int allAccountsListFontBaselineAdjustment() const { return m_allAccountsBaselineAdjustment; }
    int accountsListFontBaselineAdjustment() const { return m_accountsBaselineAdjustment; }

    // ---- File menu ----
    // Peer sync of the document (the devices window, then the progress window).
    void sync();
    // What the window does around a reload of its document's model after a sync or a merge.
    LGRSyncReload::Hooks reloadHooks();

    // ---- LGRSummariesTabHost ----
    LGRAccountsDocument* document() override { return m_document; }
    LGRAccount* currentAccount() override;
    std::shared_ptr<LGRFilter> currentSmartFolder() override;

    // ---- LGRScheduleReminderHost ----
    LGRAccountsDocument* reminderDocument() override { return m_document; }
    std::shared_ptr<LGRAccount> reminderCurrentAccount() override;
    bool reminderWindowIsFree() override;
    bool reminderModalWindowIsUp() override;
    double reminderSecondsSinceLastInput() override;
    void reminderOpenSheet() override;
    void reminderDayDidChange() override;
    void reminderDidCommit() override;
    void reminderViewStateChanged() override;
    QWidget* reminderParentWindow() override;

    // Which spelling each group of categories differing only in letter case keeps; by default the user chooses in
    // the duplicate categories window. An empty answer leaves the groups as they are.
    LGRCategorySpellingAnswerer categorySpellingAnswerer;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // The post-load step finished (tests wait for it; the late parts hook in here).
    void postLoadFinished();
    // A double click on an account of the drawer outside its due-entries badge: the account is to be edited.
    void accountEditRequested(const std::shared_ptr<LGRAccount>& account);
    // The application became active (true) or stopped being the active one (false).
    void applicationActivationChanged(bool active);

private:
    void buildTabs();
    // The post-load step, once the window is on the screen or has waited long enough for it.
    void postLoadAfterExposure();
    // The Return and Delete keys of the window's lists beyond the register's own (the schedules table, the due
    // list, the summaries lists), in the controller's table of keys; a list made later is added when it is made.
    void answerListKeys();
    QWidget* buildScheduleTab();
    void buildMenus();
    QAction* addMenuItem(QMenu* menu, LGRMenu kind, const QString& name, const QString& title, int tag,
        std::function<void()> perform);
    void addOwnMenu(QMenu* menu, LGRMenu kind);
    void buildViewMenu();
    void buildAccountMenu();
    // Account > Show Folder: the whole of what is shown, then its folders and smart folders (the document's in the
    // all-accounts register), the one shown checked.
    void populateFolderMenu(QMenu* menu);
    // The import preview has ended: the window is the active one again and its File items act at once.
    void importPreviewDidEnd();
    // Print, page setup, export, import, reveal, backup and file drops through the File menu's commands.
    void buildFileCommands(QMenu* file);
    void setContextMenus();
    void attachScheduleTableMenu(QMenu* scheduleMenu);
    void applyInitialFrame();
    // The preferences window: while it is open neither autosave nor sync runs; once it closes the window shows
    // what changed.
    void observePreferencesWindow();
    void preferencesWindowDidClose();
    // A double click in the accounts drawer at a point of the outline's viewport.
    void accountsDrawerDoubleClick(const QPoint& at);
    void saveFrame();
    void runPostLoad();
    void newSchedule(bool deposit, bool transfer);
    // The document has opened: a schedule sheet kept at the program's last end with what was typed into it (and
    // restored with the unsaved work) opens again, as it was, for the person to finish or cancel; so does the
    // Scheduled Entries list with its marks and amounts. In an account behind its password they wait, kept, until the
    // account is unlocked.
    void takeBackKeptScheduleSheet();
    void takeBackKeptScheduledEntries();
    void takeUncommittedStatement();
    void resolveDuplicateCategories();
    void refreshAfterSchedulesChanged();
    // Only the shown tab's command buttons stand above the lists.
    void showButtonsOfTab();
    // A window the user moved or resized keeps its place when the drawer closes.
    void forgetNoDrawerFrameWhenMoved(QEvent* event);

    Services m_services;
    QPointer<LGRDocumentWindow> m_window;
    LGRAccountsDocument* m_document = nullptr;
    LGRRegisterControls* m_controls = nullptr;
    LGRAccountsDocumentController* m_controller = nullptr;
    LGRRegisterEntrySheets* m_entrySheets = nullptr;
    LGRReconcileTabController* m_reconcile = nullptr;
    LGRScheduleSheetsController* m_scheduleSheets = nullptr;
    LGRScheduleTableModel* m_scheduleModel = nullptr;
    QPointer<LGRScheduleTableView> m_scheduleTable;
    QPointer<LGRScheduleReminderSheet> m_reminderSheet;
    bool m_keptScheduleWorkWaits = false;
    LGRReminderTiming* m_timing = nullptr;
    LGRDocumentLock* m_lock = nullptr;
    QPointer<LGRSummariesTab> m_summaries;
    QPointer<QWidget> m_schedulePage;
    QHash<QString, QPushButton*> m_scheduleButtons;
    QPointer<QLabel> m_scheduleTransferLabel;
    LGRMenuValidator* m_validator = nullptr;
    LGRMenuValidator::HiddenKeys m_hiddenKeys;
    QHash<QString, QPointer<QAction>> m_actions;
    QHash<QString, std::pair<LGRMenu, int>> m_actionKinds;
    // Items the register put into the shell's menus; taken out again when the window goes.
    QList<QPointer<QAction>> m_addedItems;
    QList<QPointer<QMenu>> m_ownMenus;
    // Items of the register's own menus lent to the shell's menus (taken back, not deleted, when the window goes),
    // and the shell's items hidden meanwhile.
    QList<std::pair<QPointer<QMenu>, QPointer<QAction>>> m_lentItems;
    QList<QPointer<QAction>> m_hiddenShellItems;
    std::unique_ptr<LGRFloatingProgressController> m_savingIndicator;
    QPointer<LGROptionsSheet> m_optionsSheet;
    class LGRFileMenuCommands* m_fileCommands = nullptr;
    // The import preview the File menu's imports show, over this window.
    std::unique_ptr<class LGRImportPreviewWindowInterface> m_previewInterface;
    std::unique_ptr<class LGRImportPreviewRunner> m_previewRunner;
    std::function<void(const QString&)> m_noteNewRecentDocument;
    bool m_closed = false;
    bool m_observingPreferencesWindow = false;
    bool m_preferencesWindowHoldsGate = false;
    std::optional<bool> m_coloredBalances;
    int m_regularBaselineAdjustment = 0;
    int m_allAccountsBaselineAdjustment = 0;
    int m_accountsBaselineAdjustment = 0;
    QPointer<QWidget> m_entriesPage;
    // Since the program last moved or resized the window.
    QElapsedTimer m_programFrameClock;
    // A frame change is kept once the turn of the event loop that made it is over (a move and a resize come together).
    bool m_frameSavePending = false;
    // The post-load step waits for the window's first exposure.
    bool m_postLoadWaitsForExposure = false;
};
