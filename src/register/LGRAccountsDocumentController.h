#pragma once

#include "interface/views/QKAlert.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "register/LGRMenuValidation.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/schedules/LGRScheduleTableModel.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class LGRAccount;
class LGRAccountActions;
class LGRAccountEntryOutlineView;
class LGRAccountFolder;
class LGRAccountPreferences;
class LGRAccountsDocument;
class LGRCurrency;
class LGRAccountsListModel;
class LGRRegisterControls;
class LGRAccountEntryType;
class LGRCategory;
class QMenu;
class QAction;
class QTreeView;
class QMimeData;
class QKComboBoxCell;
class QTimer;
class VELMListKeys;
struct LGRRGBAColor;

// Which entry sheet an entry command opens.
enum class LGREntrySheetKind { Deposit, Debit };

// What the command prepared before the sheet opens: whether the sheet starts in its transfer form, which field takes
// the focus first ("date", "amount", "type", "toFrom", "category", "description", "notes", "check", or empty text for
// the first tab's first field; "keep" leaves the sheet's own choice), and, for a duplicate of a transfer, the
// account the new transfer goes to.
struct LGREntrySheetStart {
    bool transfer = false;
    QString firstResponder;
    std::shared_ptr<LGRAccount> linkedAccount;
};

// The window's frame after the accounts drawer opened beside it: the window moves (and narrows when window and drawer
// together are wider than the screen) so that the drawer fits on the screen's visible area. edge 0 is left, anything
// else right. None when the window already leaves room for the drawer.
std::optional<QRect> LGRDrawerWindowFrame(const QRect& window, int drawerWidth, const QRect& visibleScreen, int edge);

// The register window of the open accounts document: the account shown and its mode, the entry lists, the accounts
// drawer, the balance field, the entry commands, the Entry menu's Types and Categories, speech and paste. The window
// owns the buttons, lists and drawer (LGRRegisterControls); the controller hears what the user does with them and
// tells them what to show. The deposit and debit sheets are another component, reached through one signal
// (entrySheetRequested).
class LGRAccountsDocumentController : public QObject {
    Q_OBJECT
public:
    // The controller works the controls the window built for it; without them it makes controls in a window of its
    // own, which it owns and closes (tests and tools).
    explicit LGRAccountsDocumentController(
        LGRAccountsDocument* document, QObject* parent = nullptr, LGRRegisterControls* controls = nullptr);
    ~LGRAccountsDocumentController() override;

    // ---- Class resources: fonts and colours of the lists, following the preferences ----
    static QFont regularTableFont();
    static QFont allAccountsListFont();
    static QFont accountsListTotalFont();
    static QFont accountsListFont();
    static QColor futureDebitsColor();
    static QColor futureDepositsColor();
    static void updateTableFonts();
    static void updateTableColors();
    static QColor colorOf(const LGRRGBAColor& colour);
    // The accounts list's folder and smart-folder icons: the named image at the right end of a 40 × 20 slot.
    static QImage folderImage();
    static QImage smartFolderImage();

    // ---- The window and its parts ----
    LGRAccountsDocument* document() const { return m_document; }
    QMainWindow* window() const { return m_window; }
    // The register's buttons, lists, balance field and accounts drawer, which the window owns.
    LGRRegisterControls* controls() const { return m_controls; }
    // Ends the window: timers stop, the lists let go of the entries, the Types submenu empties, the view state and
    // preferences are stored, and a window of its own closes (a host window is closed by its owner).
    void close();
    bool isClosing() const { return m_closing; }

    // ---- After load and closing ----
    // Puts the loaded (or unlocked) document's window into its working state: its last current account selected
    // (hidden accounts listed when it is hidden), menus filled, balances shown, the drawer opened when the
    // preferences say so, the document noted as recent and its opening finished.
    void postLoad();
    // Undoes the window's hold on the document's menus and timers.
    void closeAccountsFile();
    // Stores the balance mode and the drawer's and summary list's widths in the preferences.
    void savePreferences();
    // The title: the document's name, with the current account's when the document has more than one account.
    void updateMainWindowTitle();
    QString mainWindowTitle() const;
    bool postLoadDone() const { return m_postLoadDone; }

    // ---- Menu validation ----
    // The state menu validation reads, from this window's controls, lists and document.
    LGRMenuValidationState menuValidationState() const;
    // Whether the item (its tag is the kit's item tag) of that menu can act now; sets its title.
    bool validateMenuItem(LGRMenu menu, QAction* item) const;

    LGRAccountEntryOutlineViewController* entryOutlineViewController() const { return m_entryList; }
    LGRAccountEntryOutlineViewController* reconcileOutlineViewController() const { return m_reconcileList; }
    LGRAccountEntryOutlineViewController* allAccountsOutlineViewController() const { return m_allAccountsList; }
    LGRAccountEntryOutlineViewController* currentOutlineViewController() const { return m_currentList; }
    // The needs of the shown register's columns (an account's entries) over every account's entries, as the divider
    // beside the drawer is placed by: in its fonts, formats and titles, kept until the document's entries come or go
    // or what they are measured by changes; `any` tells whether the document has an entry. Empty for the all-accounts
    // list, which is that already, and while no document is open.
    QList<LGRColumnNeed> registerNeedsOverAllAccounts(const QTreeView* shown, bool* any);
    LGRAccountsListModel* accountsListModel() const { return m_accountsModel; }
    // The schedules tab's table, which the window assembly hands over once it is made: its columns and selection
    // are part of the account's view.
    void setScheduleTableModel(LGRScheduleTableModel* model) { m_scheduleModel = model; }
    LGRScheduleTableModel* scheduleTableModel() const { return m_scheduleModel; }
    // The window's one table of its lists' Return and Delete keys: the register's lists and the drawer answered
    // here, the window's other lists added by the window assembly.
    VELMListKeys* listKeys() const { return m_listKeys; }
    // The entry-detail combo boxes of the window's sheets (party, category and description of the four entry and
    // schedule sheets), which the window assembly hands over once its sheets are made; set up at once.
    void setEntryDetailComboBoxes(const QList<QKComboBoxCell*>& boxes);
    // Whether those boxes show the matching items (their delegate asks the sheets) and open their lists while the
    // user types, as the preferences say: without matching items they never open by themselves.
    void setupCustomComboBoxBehavior();
    QMenu* entryMenu_Types_Menu() const { return m_typesMenu; }
    QMenu* entryMenu_Categories_Menu() const { return m_categoriesMenu; }
    // The alert now waiting for an answer (tests answer it), or null.
    QKAlert* presentedAlert() const { return m_presentedAlert; }
    // How many alerts the window has put up so far.
    int alertsPresented() const { return m_alertsPresented; }

    // ---- Current account ----
    std::shared_ptr<LGRAccount> currentAccount() const { return m_currentAccount; }
    // The folder or smart folder narrowing the register: the current account's own, or, while the all-accounts
    // register is shown, the document's smart folder it shows. Both empty for none.
    LGRAccount::SubAccount currentSubAccount() const;
    // Shows the account as it stands, with the folder or smart folder it narrows to (a refresh keeps it).
    void selectAccount(const std::shared_ptr<LGRAccount>& account);
    // Shows the whole account: its folder or smart folder is let go first.
    void selectWholeAccount(const std::shared_ptr<LGRAccount>& account);
    void Account_Deselect();
    bool showHiddenAccounts() const { return m_showHiddenAccounts; }
    void toggleHiddenAccounts();
    bool accountPreferencesChanged() const { return m_accountPreferencesChanged; }
    void setAccountPreferencesChanged(bool changed) { m_accountPreferencesChanged = changed; }
    bool saveAccountPreferences() const { return m_saveAccountPreferences; }
    // An account and folder chosen in a very old file's preferences, handed over once to the first window that opens
    // after the conversion (and taken out, so that no later document is given another document's choice).
    void handOverLegacySelection();

    // ---- Modes ----
    void accountModeControlSelected(int tag);
    void EntryTab_Enter();
    void Reconcile_Enter();
    void ScheduleTab_Enter();
    void Entry_SyncInterface();
    void currentOutlineViewController_DoubleClick();

    // ---- Accounts drawer ----
    void AccountsList_Redraw();
    void AccountsList_ClickedTableColumn(const QString& identifier);
    // The account's icon, or, while schedules are due, the icon fading out under a badge with their count.
    QImage AccountsList_ImageForAccount(const LGRAccount* account) const;
    void toggleAccountsDrawer();
    void accounts_Button(bool optionHeld);
    bool accountsDrawerIsOpen() const;
    QRect noAccountsDrawerMainWindowFrame() const { return m_noDrawerFrame.value_or(QRect()); }
    bool hasNoAccountsDrawerMainWindowFrame() const { return m_noDrawerFrame.has_value(); }
    // The user moved or resized the window: closing the drawer leaves it where it is.
    void forgetNoAccountsDrawerMainWindowFrame() { m_noDrawerFrame.reset(); }
    // The window's frame was kept with the drawer open: the drawer opens next inside it rather than widening it.
    void setAccountsDrawerWithinFrame(bool within) { m_drawerWithinFrame = within; }

    // ---- Entry commands ----
    // Held by the command that opened a sheet; the sheet calls this when it closes (OK or Cancel).
    void entrySheetDidClose();
    // A sheet stored the entry (and its transfer partner): the lists, balances and accounts list show it, selected.
    void entrySheetDidStoreEntry(
        const std::shared_ptr<LGRAccountEntry>& entry, const std::shared_ptr<LGRAccountEntry>& linkedEntry);
    // Entries of the shown account changed: the list is refilled with these selected, the balances and the drawer
    // follow.
    void entriesDidChange(const LGRAccountEntryList& select);
    // The document's pending save or sync is called off, and its last-modified mark moves to now.
    void cancelPendingSaveOrSync() { cancelSaveOrSync(); }
    void documentDidChange() { noteDocumentChanged(); }

    // With the Option (Alt) key held and two accounts or more, a new deposit or debit starts as a transfer.
    void Entry_Deposit();
    void Entry_Debit();
    void Entry_Deposit(bool transfer);
    void Entry_Debit(bool transfer);
    void Entry_Edit();
    // Opens the sheet again on an entry whose sheet was kept at the program's last end: a stored entry as Edit opens
    // it, a new one as the Deposit or Debit command does in its account, which is shown first. False when the entry
    // or its account is gone, or the account is locked.
    bool Entry_Reopen(const UIID& accountIdee, const UIID& entryIdee, bool isNew, LGREntrySheetKind kind);
    void Entry_Delete();
    // The Delete key in a register list: the Entry menu's Remove item when the menu would enable it, with its
    // confirmation. False when the item is off and the key is left to the list.
    bool Entry_DeleteByKey();
    void Entry_Duplicate();
    void Entry_Void();
    void Entry_TaxDeductibleToggle();
    void Entry_TaxDeductibleToggle(const std::shared_ptr<LGRAccountEntry>& entry);
    void Entry_EntryToSchedule();
    void selectFirstEntryWithTodaysDate();

    std::shared_ptr<LGRAccountEntry> editEntry() const { return m_editEntry; }
    void setEditEntry(const std::shared_ptr<LGRAccountEntry>& entry) { m_editEntry = entry; }
    bool editEntryIsNew() const { return m_editEntryIsNew; }
    bool editEntryWasSplit() const { return m_editEntryWasSplit; }
    int32_t editSplitLineItemIndex() const { return m_editSplitLineItemIndex; }
    QString editIdentifier() const { return m_editIdentifier; }
    void setEditIdentifier(const QString& identifier) { m_editIdentifier = identifier; }
    QVariantMap& editEntryDictionary() { return m_editEntryDictionary; }
    std::shared_ptr<class LGRAccountSchedule> editSchedule() const { return m_editSchedule; }

    // ---- Entry menu ----
    void entryMenu_Types_Menu_Populate();
    void entryMenu_Types_Menu_Clear();
    void entryMenu_Types_Action(QAction* item);
    void entryMenu_Categories_Menu_Populate();
    void entryMenu_Categories_Menu_Sync();
    void entryMenu_Categories_Action(QAction* item);
    // The type items of an entry's side of its account: active types, its own type when of the other side, "None".
    // Each item carries the type's identity as data (none for "None"); the entry's current type is checked.
    QList<QAction*> TypeMenuItemsForEntry(const LGRAccountEntry* entry, QObject* parent);
    void SpeakEntry();
    // The list read aloud from its first entry, or from the selected row, one entry after another; any key or click
    // (stopSpeaking) ends the chain.
    void SpeakEntries();
    void StartSpeakingEntries();
    void speakNextEntry();
    void stopSpeaking();

    // ---- Balance field and totals ----
    int32_t accountBalanceMode() const { return m_accountBalanceMode; }
    void AccountBalance_PopUp_Populate();
    void AccountBalance_PopUp(int tag);
    void AccountBalance_Field_Update();
    double FilteredBalance() const;
    double selectionTotal() const;
    // The entries' amounts (their lines that the filters pass, for split entries) added up, voided entries left out.
    // With a currency given (the all-accounts register's), each amount is first converted from its account's
    // currency into it, as the register's other totals are.
    static double totalOfEntries(const LGRAccountEntryList& entries, const LGRFilter* filter,
        const LGRFilter* smartFolder, const LGRCurrency* into = nullptr);

    // ---- Clipboard ----
    static bool validatePasteboardData(const QMimeData* data);
    static bool validateFilenamesPasteboardData(const QMimeData* data);
    // Pastes into the account (none: the current account and its selected folder); true when entries were added.
    bool pasteFromPasteboard(const QMimeData* data, std::shared_ptr<LGRAccount> account = nullptr,
        std::shared_ptr<LGRAccountFolder> folder = nullptr);

    // ---- Dropped import files ----
    // One importable file, while no modal window or sheet is up.
    bool validateFileDrop(const QMimeData* data) const;
    // Hands the file to the importer half a second later.
    void acceptFileDrop(const QString& path);

Q_SIGNALS:
    // ---- What the controller announces; the window assembly connects the parts beyond the register ----
    // While the document's opening finishes, in this order: the context menus may be set, the dock tile and the recent
    // documents follow the document, and, the document open, its duplicate categories may be resolved.
    void contextMenusNeeded();
    void dockTileNeedsUpdate();
    void recentDocumentOpened(const QString& packagePath);
    void documentDidOpen();
    // The window lets go of the document's menus and timers.
    void accountsFileClosing();
    // The register's preferences (balance mode, drawer width) were written: the window writes those of its own parts
    // (the summary list's width).
    void preferencesSaved();
    // The state menu validation reads is gathered: the window's other tabs (schedules, summaries, reminder sheet) add
    // what they know. Connect directly: the state is filled in place.
    void menuValidationStateRequested(LGRMenuValidationState& state) const;
    // An importable file was dropped on a list, half a second ago.
    void importFileDropped(const QString& path);
    // The reconcile tab's balances, and its controls, no longer show the account as it stands.
    void reconcileBalancesNeedUpdate();
    void reconcileNeedsSync();
    // A click on an entry's resolved mark in the shown list.
    void reconcileToggleRequested(const std::shared_ptr<LGRAccountEntry>& entry);
    // The schedules or summary mode was entered; the current account changed.
    void scheduleTabEntered();
    void summaryTabEntered();
    void currentAccountChanged();
    // An entry command prepared the entry to edit (editEntry, editEntryIsNew, editSplitLineItemIndex, editIdentifier)
    // and raised the save/sync gate: the sheet component opens its sheet, whose OK or Cancel lowers the gate
    // (entrySheetDidClose). With nothing connected the command does nothing and the gate goes back as it was.
    void entrySheetRequested(LGREntrySheetKind kind, const LGREntrySheetStart& start);
    // The schedule sheet component opens its sheet on editSchedule likewise.
    void scheduleSheetRequested(LGREntrySheetKind kind);

private:
    // Takes up the controls: the lists' views go to their outline view controllers, and what the user does with the
    // controls comes here.
    void connectControls();
    // Return and Delete in the entries, reconcile and all-accounts lists and in the drawer.
    void answerListKeys();
    void accountRowSelected(int row);
    void accountRowClicked(int row);
    // A register list of the table's columns, its view in the register's letters, its columns shared by what they
    // hold; makeEntryList adds what a list the person uses answers (copy, paste, selection, clicks).
    void setUpEntryList(
        LGRAccountEntryOutlineViewController* list, LGRAccountEntryOutlineView* view, const QString& table);
    void makeEntryList(
        LGRAccountEntryOutlineViewController* list, LGRAccountEntryOutlineView* view, const QString& table);
    void listSelectionDidChange(LGRAccountEntryOutlineViewController* list);
    void fillReconcileList();
    // The list, the balance field and the accounts list after a change that writes at once.
    void refreshAfterQuickEdit();
    void cancelSaveOrSync();
    void noteDocumentChanged();
    void showCollectedErrors();
    void startNewEntry(LGREntrySheetKind kind, bool transfer);
    void openEntrySheet(LGREntrySheetKind kind, const LGREntrySheetStart& start);
    bool allAccountsRegisterShown() const { return m_currentList == m_allAccountsList; }
    // Refills the shown entries or reconcile list of the current account, its interface and the Entry menu's lists,
    // and selects the entries given.
    void refreshListAfterEntriesChanged(const LGRAccountEntryList& select);
    void entryDidExpandOrCollapse(LGRAccountEntryOutlineViewController* list, const QModelIndex& index);
    void finishExpandingCollapsingEntries();
    bool removeEntries(const LGRAccountEntryList& selection, bool removePartners, const LGRAccountEntryList& partners);

    LGRAccountsDocument* m_document;
    LGRRegisterControls* m_controls = nullptr;
    // Controls made for want of a window's: deleted with the controller, before its lists go.
    LGRRegisterControls* m_ownControls = nullptr;
    QPointer<QMainWindow> m_window;
    bool m_closing = false;
    bool m_postLoadDone = false;
    std::shared_ptr<LGRAccount> m_currentAccount;
    std::shared_ptr<LGRAccountPreferences> m_currentPreferences;
    QPointer<LGRScheduleTableModel> m_scheduleModel;
    bool m_showHiddenAccounts = false;
    bool m_accountPreferencesChanged = false;
    // True while the list's double-click runs Entry_Edit: only then does the clicked column choose the first field.
    bool m_editingFromDoubleClick = false;
    bool m_saveAccountPreferences = false;

    LGRAccountEntryOutlineViewController* m_entryList = nullptr;
    LGRAccountEntryOutlineViewController* m_reconcileList = nullptr;
    LGRAccountEntryOutlineViewController* m_allAccountsList = nullptr;
    LGRAccountEntryOutlineViewController* m_currentList = nullptr;
    // The register's rows over every account, given the document's entries only while they are measured.
    LGRAccountEntryOutlineViewController* m_overAllAccountsList = nullptr;
    // The needs over every account's entries as last measured, and what by: the document's list of every entry
    // (its storage and length: a new one is made whenever entries come or go) and the shown register's columns,
    // font and date form.
    QList<LGRColumnNeed> m_overAllAccountsNeeds;
    const void* m_overAllAccountsEntries = nullptr;
    qsizetype m_overAllAccountsCount = -1;
    QString m_overAllAccountsMeasuredBy;
    LGRAccountsListModel* m_accountsModel = nullptr;
    VELMListKeys* m_listKeys = nullptr;
    QList<QPointer<QKComboBoxCell>> m_entryDetailComboBoxes;
    bool m_reconcileListStale = false;
    QMenu* m_typesMenu = nullptr;
    QMenu* m_categoriesMenu = nullptr;
    QPointer<QKAlert> m_presentedAlert;
    int m_alertsPresented = 0;
    std::optional<QRect> m_noDrawerFrame;
    bool m_drawerWithinFrame = false;
    int32_t m_accountBalanceMode = 0;

    LGRAccountEntryList m_expandingCollapsingEntries;
    QTimer* m_expansionTimer = nullptr;
    QTimer* m_speechTimer = nullptr;
    // The short pause before the selected entries are read; a key or click within it cancels them.
    QTimer* m_speakEntryTimer = nullptr;
    QStringList m_speakEntryTexts;
    QTimer* m_nextEntryTimer = nullptr;
    QString m_pendingSpeech;
    std::shared_ptr<LGRAccountEntry> m_editEntry;
    bool m_editEntryIsNew = false;
    bool m_editEntryWasSplit = false;
    int32_t m_editSplitLineItemIndex = -1;
    QString m_editIdentifier;
    QVariantMap m_editEntryDictionary;
    std::shared_ptr<class LGRAccountSchedule> m_editSchedule;

    // ---- Accounts: commands, password prompt, Show submenu, all-accounts register ----
    // (the work is done by the account commands installed with setAccountActions; see LGRAccountActions.h)
public:
    // The account commands of the account editing library, which install themselves here as the controller's children.
    void setAccountActions(LGRAccountActions* actions);
    LGRAccountActions* accountActions() const { return m_accountActions; }
    void Account_Add();
    void Account_Edit();
    void Account_Remove();
    void Account_Lock();
    // Makes the account current, asking for its password first when it is locked.
    void selectAccountAsking(const std::shared_ptr<LGRAccount>& account);
    void Account_Menu_Show_Menu_Populate(QMenu* menu);
    void selectAllAccountsWithSubAccount(const std::shared_ptr<LGRFilter>& smartFolder);

    // What the account commands and the all-accounts register use of the window: the save/sync gate a command holds
    // while its sheet or alert is up, the window's alerts, and the all-accounts list.
    void raiseGate();
    void lowerGate();
    int runAlert(QKAlert& alert, bool asSheet);
    // The all-accounts list becomes the one the entry commands act on.
    void makeAllAccountsListCurrent() { m_currentList = m_allAccountsList; }
    // Leaving the all-accounts register: the account's entry list is current again until its mode chooses (the
    // schedules and summary modes have no list of their own, and would be taken for the all-accounts register).
    void makeEntryListCurrent() { m_currentList = m_entryList; }

private:
    LGRAccountActions* m_accountActions = nullptr;

    // ---- View menu, search and per-account view preferences (bodies in LGRRegisterViewState.cpp) ----
public:
    // Puts the View menu's items into the menu given, the search bars above the two lists, and captures the lists'
    // first layout as the default view preferences. Once, while the window is set up, before an account is shown.
    void attachViewParts(QMenu* viewMenu);
    class LGRRegisterSearch* registerSearch() const;
    class LGRRegisterViewMenu* registerViewMenu() const;
    class LGRRegisterViewState* registerViewState() const;
    void setSaveAccountPreferences(bool save);
    // Before a save or a sync: writes the view preferences when they changed; false when that write failed.
    bool accountPreferences_SaveIfNecessary();
    // Copies the all-accounts register's columns, sort and selection into its view preferences (kept under the
    // identity 0, 0); nothing while the document is still opening.
    void storeAllAccountsPreferences();
    // Puts the current account's list layouts (the entry and reconcile tables' columns, sort and selection) into its
    // record in the document; the record's other keys keep what their own writers stored.
    void storeAccountPreferences();
};
