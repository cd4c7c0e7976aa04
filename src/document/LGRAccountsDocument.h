#pragma once

#include "document/LGROpeningState.h"
#include "foundation/QKUIIDCreatorsController.h"
#include "foundation/QKUIIDGenerator.h"
#include "model/LGRAccountRegisters.h"
#include "model/LGRAccountsDocumentInterface.h"
#include "model/LGRFilterCodes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <mutex>
#include <optional>

class LGRPackageCheck;
namespace LGRBackups {
struct TakenBackup;
}
class LGRAccount;
class LGRAccountEntry;
class LGRAccountEntryType;
class LGRAccountFolder;
class LGRAccountSchedule;
class LGRAccountSummary;
class LGRCategory;
class LGRCheckAddress;
class LGRCheckTo;
class LGRCurrency;
class LGRDocumentUserInterface;
class LGRFilter;

using LGRAccountList = QList<std::shared_ptr<LGRAccount>>;
using LGREntryList = QList<std::shared_ptr<LGRAccountEntry>>;
using LGRAccountScheduleList = QList<std::shared_ptr<LGRAccountSchedule>>;

// The one open accounts document. It owns the working copy of the package's database (the package itself is only
// ever written by the save), the document-wide lists that the account model and the windows use, the creator table
// with this opening's creator and the identity generator, and the save/sync gate.
//
// The operations are grouped by what they serve, one source file each: the package and the working database
// (LGRAccountsDocumentDatabase.cpp), opening (LGRAccountsDocumentOpening.cpp), the document's tables
// (LGRAccountsDocumentTables.cpp), lists and lookups (LGRAccountsDocumentLists.cpp), categories, currencies and check
// payees (LGRAccountsDocumentRecords.cpp), entry batch writes (LGRAccountsDocumentBatchWrites.cpp), the password
// and the All Accounts filter (LGRAccountsDocumentPassword.cpp). Main thread only.
class LGRAccountsDocument : public LGRAccountsDocumentInterface, public QKUIIDGeneratorDelegate {
public:
    LGRAccountsDocument();
    ~LGRAccountsDocument() override;
    LGRAccountsDocument(const LGRAccountsDocument&) = delete;
    LGRAccountsDocument& operator=(const LGRAccountsDocument&) = delete;

    // ---- Object ----------------------------------------------------------------------------------------------
    LGROpeningState openingState() const { return m_openingState; }
    void setOpeningState(LGROpeningState state);
    // The package folder ("*.lwaccounts") the document stands for; empty for a document that has none yet.
    QString fileURLPath() const { return m_packagePath; }
    // The application's "Backups" folder, where the automatic backups go.
    QString backupsFolderPath() const;
    // Makes the Backups folder, or checks the one there, before a backup is written into it: false, with the folder
    // alert shown and its "Go to" button answered, when it is a file or cannot be made or written to.
    bool prepareBackupsFolder();
    // Follows the package to its new place; the working copy's note names it there.
    void setFileURLPath(const QString& packagePath);
    QString displayName() const;
    // The alerts of the opening and the close check go through this interface; none answers every alert with its
    // first button (tests install their own).
    void setUserInterface(LGRDocumentUserInterface* userInterface) { m_userInterface = userInterface; }
    LGRDocumentUserInterface* userInterface() const { return m_userInterface; }
    bool usingSecurityScopedResource() const { return m_usingSecurityScopedResource; }
    void setUsingSecurityScopedResource(bool value) { m_usingSecurityScopedResource = value; }
    double autosaveInterval() const { return m_autosaveInterval; }
    double lastModifiedDate() const { return m_lastModifiedDate; }
    void setLastModifiedDate(double date) { m_lastModifiedDate = date; }
    double workingDatabaseModifiedDateBeforeUserInteraction() const
    {
        return m_workingDatabaseModifiedDateBeforeUserInteraction;
    }
    // What the person's work in the working copy came to when it last held what the package holds (see
    // typedWorkOfDatabaseAtPath); empty when it could not be read.
    QByteArray workingDatabaseTypedWorkBeforeUserInteraction() const
    {
        return m_workingDatabaseTypedWorkBeforeUserInteraction;
    }
    // A digest of what the person's work changes in a document database: each record added, edited (its modified
    // date) or removed, the document's and the accounts' settings that carry no date. The view settings the windows
    // keep and the stamps of each save are left out, so a database that differs from another only in those has the
    // same digest. Empty when the database can't be read whole.
    static QByteArray typedWorkOfDatabaseAtPath(const QString& path);

    // The save/sync gate: open at 0. false raises it (an agent holds it), true lowers it again.
    void setCanSaveOrSync(bool canSaveOrSync);
    bool canSaveOrSync() const;
    int64_t canSaveOrSyncCount() const;

    // ---- Package and working database ---------------------------------------------------------------------------
    // A package folder holding "Accounts.db" (copied from the template when the folder is new). true when the
    // folder holds the database afterwards.
    static bool createAccountsPackageAtPath(const QString& packagePath);
    // Linux has no package flag: the ".lwaccounts" name is what makes a folder one document. Answers true for an
    // existing folder.
    static bool setPackageBitForDocumentAtPath(const QString& packagePath);
    static QString packageDatabasePath(const QString& packagePath);
    // The kept working copy of a package after a peer sync, taken by the next opening of that package.
    static void setDeferredWorkingDatabasePathForActualDatabasePath(
        const QString& workingDatabasePath, const QString& actualDatabasePath);
    static QString deferredWorkingDatabasePath();
    static QString deferredActualDatabasePath();
    // Readers of a database file; each opens its own read-only, hardened connection and closes it again.
    static QString _loadDocumentIDFromDatabaseAtPath(const QString& path);
    static bool _databaseAtPathIsDamagedBeyondRepair(const QString& path);
    // Compacts the database while its creators number 5, 11, 17, ... (every sixth opening).
    static bool vacuumDatabaseAtFilePath(const QString& path);
    // Opens a document database read-write (or read-only) with triggers and views off and the schema untrusted,
    // in journal mode DELETE so no "-wal"/"-shm" files ever appear beside it. nullptr on failure (errors collected).
    static sqlite3* openDocumentDatabaseAtPath(const QString& path, bool readOnly, bool create = false);
    // Whether the file opens as a document database (it has our `general` table with a row).
    static bool fileIsDocumentDatabase(const QString& path);
    // The version of the program that last wrote a document database ("3.0.2"); empty when it does not say or cannot
    // be read. Asked quietly.
    static QString appVersionOfDatabaseAtPath(const QString& path);
    // The name people call another major version of the program by ("Ledgerwick 3") when that version wrote a
    // database; empty when this major version did, or the database does not say which.
    static QString otherMajorVersionName(const QString& appVersion);
    // Whether a private copy of a conflict copy can be read as a document: it opens read-write (which settles a hot
    // journal), passes the integrity check and keeps every required table of ours a table. Asked quietly: the reasons
    // go to *reasons, not among the document's errors.
    static bool conflictCopyIsReadable(const QString& path, QString* reasons);
    // A conflict copy that can't be read (or that the merge refused) leaves the package for the document's backup
    // folder, whole, with its journal; where it can't be moved it stays, left out. Either way it is noted for
    // tellConflictCopiesSetAside.
    void setConflictCopyAside(const QString& packagePath, const QString& copyPath, const QString& reason, bool refused);
    // One alert for each conflict copy noted since the last telling: what it is, where it went and why.
    void tellConflictCopiesSetAside();

    QString workingDatabasePath() const { return m_workingDatabasePath; }
    // An empty path makes a new unique one in the process's temporary folder.
    void setWorkingDatabasePath(const QString& path);
    // Tools and model tests that build their own database: the working database is this file, created when
    // missing, with no package behind it; the default currency list is dropped so the database's own rows count.
    void setDatabasePath(const QString& path);
    QString databasePath() const { return m_workingDatabasePath; }
    // The open connection to the working copy, opened first when needed; none when it cannot be opened.
    sqlite3* database() override;
    // true when there is no connection or it was closed; a failed close keeps the connection and answers false.
    bool closeDatabase();
    // Whether the package's folder takes writing; when it does not, the plain reason is collected ("volumeIsReadOnly"
    // for a read-only volume, "documentNotWritable" otherwise), as every refusal names it.
    bool packageIsWritable() const;
    int64_t databaseDataVersion();
    QString databaseAppVersion();
    void manageDatabaseIndexes();
    QString documentID() const { return m_documentID; }
    // A document identity read from a file is used only when it has the form this program gives identities (8 to
    // 64 letters, digits and hyphens): it names the document's backup folder, so it must never carry a path.
    static bool isUsableDocumentID(const QString& documentID);
    void setDocumentID(const QString& documentID);
    QString loadDocumentIDFromDatabaseAtPath(const QString& path) const;
    void updateWorkingDatabaseModifiedDateBeforeUserInteraction();

    // ---- Opening and lifecycle --------------------------------------------------------------------------------
    // Opens the package, or converts a legacy "Accounts.plist" into a new package and opens that: 1 loaded; 0 failed
    // (errors shown through the error window); -1 cancelled by the user or refused with an alert of its own (the
    // Trash, a newer data version, a declined conversion).
    int readFromURL(const QString& packagePath);
    bool loadAccountsData();
    // Loads a package whose working copy is ready (new lists, no password, every table), or converts the legacy file
    // at path. 1 loaded, 0 failed, -1 the user declined the conversion.
    int openAccountsFileAtPath(const QString& path);
    // Registers this opening's creator in the working copy, all in one savepoint. false (errors collected) when any
    // part failed; the generator then keeps handing out nothing new under an unregistered creator.
    bool initIdeeGenerator();
    void newAccountsFileSetup();
    void UIIDGeneratorDidResetCounter(QKUIIDGenerator* generator) override;
    // The register window controller goes away as the document closes: observers hear
    // "LGRAccountsDocumentWillCloseNotification" with the document as sender.
    void removeWindowController();
    // Ends the document's life: the connection to the working copy is closed (the working copy itself stays in the
    // temporary folder until the application ends). false when the connection could not be closed.
    bool close();
    // The close check; the save itself comes from the saving code through setSaveHandler. A save refused because the
    // package's volume went away asks the user, who may close without saving. A document in the Trash is not let go
    // until it has been moved out.
    bool canCloseDocument();
    // A save found the package's volume gone: the alert that says so is owed to the user, once. The save queues it;
    // a close check that comes first asks its own question instead, and the queued alert then shows nothing.
    void noteVolumeNoLongerAvailable(const QString& volumePath) { m_unavailableVolumePath = volumePath; }
    void presentVolumeNoLongerAvailable();
    using SaveHandler = std::function<bool(LGRAccountsDocument& document)>;
    void setSaveHandler(SaveHandler handler) { m_saveHandler = std::move(handler); }
    bool hasSaveHandler() const { return static_cast<bool>(m_saveHandler); }
    // Move To...: asks where the package goes and moves it there (the close check offers it while the package is
    // in the Trash). None offers no move.
    using MoveDocumentHandler = std::function<void()>;
    void setMoveDocumentHandler(MoveDocumentHandler handler) { m_moveDocumentHandler = std::move(handler); }
    // Candidate conflict copies in a package folder: regular SQLite files named "Accounts*" (ignoring case) other
    // than the database itself and SQLite's own sidecar files. Only those that open as document databases (with
    // their journals) are merged.
    static QStringList conflictCopiesInPackage(const QString& packagePath);

    // ---- Identities ---------------------------------------------------------------------------------------------
    QKUIIDCreatorsController& creatorsController() { return *m_creatorsController; }
    // Reads the creators table again after a merge renumbered it, and goes on handing out identities under this
    // opening's creator, found again by its UUID. When the file no longer lists it, nothing is handed out until a new
    // creator is registered. false when the table cannot be read (the list in memory then stays).
    bool reloadCreatorsFromDatabase();
    QKUIIDGenerator& ideeGenerator() { return m_ideeGenerator; }
    // The next identity of this document's creator; a null identity (with an error collected) when the counter ran
    // out and a new creator could not be registered.
    UIID nextID() override;

    // ---- Tables -----------------------------------------------------------------------------------------------
    bool categories_Load();
    bool currencies_Load();
    bool smartFolders_Load();
    bool summaries_Load();
    bool checkAddresses_Load();
    bool checkTos_Load();
    bool accounts_Load();
    bool general_Load();
    bool accountPreferences_Load();
    bool documentID_Load();

    bool accounts_Save(sqlite3* db);
    bool general_Save(sqlite3* db);
    bool general_Save() { return general_Save(database()); }
    bool categories_Save(sqlite3* db);
    bool categories_Save() { return categories_Save(database()); }
    bool currencies_Save(sqlite3* db);
    bool currencies_Save() { return currencies_Save(database()); }
    bool smartFolders_Save(sqlite3* db);
    bool summaries_Save(sqlite3* db);
    bool checkAddresses_Save(sqlite3* db);
    bool checkAddresses_Save() { return checkAddresses_Save(database()); }
    bool checkTos_Save(sqlite3* db);
    bool checkTos_Save() { return checkTos_Save(database()); }
    bool accountPreferences_Save(sqlite3* db);
    bool accountPreferences_Save() { return accountPreferences_Save(database()); }
    // Every list of the document in the order the whole-document write uses, each in its own savepoint.
    bool writeDocumentTablesToSQLite3(sqlite3* db);
    bool writeAccountsOrderToSQLite3(sqlite3* db);
    bool writeSmartFoldersOrderToSQLite3(sqlite3* db);
    bool writeSelectedAccountToSQLite3(sqlite3* db);
    // The eight settings of the all-accounts register's search and quick filters, into table `general`.
    bool writeAllAccountsFilterToSQLite3(sqlite3* db);
    bool writePostSmartFolderEditDataToSQLite3(sqlite3* db);
    bool writeSummaryToSQLite3(LGRAccountSummary& summary, sqlite3* db);
    bool updateSummaryModifiedDateWithSQLite3(LGRAccountSummary& summary, sqlite3* db);
    bool removeSummaryFromSQLite3TrackRemovesStyle(const LGRAccountSummary& summary, sqlite3* db, int32_t style);

    QList<QVariantMap>& accountPreferences() { return m_accountPreferences; }
    std::optional<QVariantMap> _accountPreferencesForAccountWithIdee(const UIID& idee) const;
    QVariantMap& accountPreferencesForAccountWithIdee(const UIID& idee);
    void removeAccountPreferencesForAccountWithIdee(const UIID& idee);
    void setAccountPreferencesForAccountWithIdee(const UIID& idee, const QVariantMap& record);
    // Print settings of the document: a plain dictionary, read back with the strict property-list reader.
    QVariantMap printInfo() const { return m_printInfo; }
    void setPrintInfo(const QVariantMap& printInfo) { m_printInfo = printInfo; }

    // ---- Lists and lookups ------------------------------------------------------------------------------------
    LGRAccountList accounts() override { return m_accounts; }
    LGRAccountList& accountsList() { return m_accounts; }
    LGRAccountList accounts_All() const { return m_accounts; }
    LGRAccountList accounts_Locked() const;
    LGRAccountList accounts_Unlocked() const;
    LGRAccountList& accounts_Visible() { return m_accountsVisible; }
    LGRAccountList& accounts_Hidden() { return m_accountsHidden; }
    LGRAccountList accounts_IncludedInAllAccounts() const;
    LGRAccountList accounts_ExcludedFromAllAccounts() const;
    // Adds a new account (its entries joining the document) and files it as visible or hidden.
    void addAccount(const std::shared_ptr<LGRAccount>& account);
    void removeAccount(const std::shared_ptr<LGRAccount>& account);
    void rebuildVisibleAndHiddenAccounts();
    std::shared_ptr<LGRAccount> accountWithIdee(const UIID& idee) override;
    std::shared_ptr<LGRAccount> accountWithName(const QString& name) const;
    std::shared_ptr<LGRAccount> accountWithEncodedIdee(const QKEncodedUIID& idee) const;
    std::shared_ptr<LGRAccount> accounts_AccountWithFilter(const LGRFilter* filter) const;
    std::shared_ptr<LGRAccount> accounts_AccountWithFolder(const LGRAccountFolder* folder) const;
    UIID currentAccountIdee() const { return m_currentAccountIdee; }
    void setCurrentAccountIdee(const UIID& idee) { m_currentAccountIdee = idee; }
    UIID currentSubAccountIdee() const { return m_currentSubAccountIdee; }
    void setCurrentSubAccountIdee(const UIID& idee) { m_currentSubAccountIdee = idee; }

    std::shared_ptr<LGRAccount> entry_LinkedAccount(const LGRAccountEntry& entry);
    std::shared_ptr<LGRAccountEntry> entry_LinkedEntry(const LGRAccountEntry& entry) override;
    LGREntryList entries_LinkedEntries(const LGREntryList& entries);
    std::shared_ptr<LGRAccountEntry> entry_SyncToLinkedEntry(LGRAccountEntry& entry) override;
    bool account_SyncLinkedEntries(LGRAccount& account);
    bool accounts_SyncLinkedEntries();

    const LGREntryList& allAccountsEntries();
    void resetAllAccountsEntries() { m_allAccountsEntries.reset(); }
    const LGREntryList& entries() { return allAccountsEntries(); }
    std::shared_ptr<LGRAccountEntry> entryWithIdee(const UIID& idee);
    double allAccountsBalance();
    double allAccountsTodaysBalance();
    double allAccountsStartingBalance();
    double allAccountsResolvedBalance();
    double allAccountsUnresolvedBalance();
    double allAccountsDebitsTotal();
    double allAccountsDepositsTotal();
    std::shared_ptr<LGRAccountEntry> allAccountsFirstEntry();
    std::shared_ptr<LGRAccountEntry> allAccountsLastEntry();

    QList<std::shared_ptr<LGRFilter>>& smartFolders() { return m_smartFolders; }
    QList<std::shared_ptr<LGRFilter>>& subAccounts() { return m_smartFolders; }
    void addSmartFolder(const std::shared_ptr<LGRFilter>& filter);
    void removeSmartFolder(const std::shared_ptr<LGRFilter>& filter);
    void removeSmartFolderAtIndex(int64_t index);
    void removeAllSmartFolders() { m_smartFolders.clear(); }
    std::shared_ptr<LGRFilter> smartFolderWithIdee(const UIID& idee) const;
    std::shared_ptr<LGRFilter> subAccountAtIndex(int64_t index) const;
    std::shared_ptr<LGRFilter> subAccountWithIdee(const UIID& idee) const { return smartFolderWithIdee(idee); }

    QList<std::shared_ptr<LGRAccountSummary>>& summaries() { return m_summaries; }
    std::shared_ptr<LGRAccountSummary> selectedSummary() const;
    void selectSummary(const std::shared_ptr<LGRAccountSummary>& summary) { m_selectedSummary = summary; }
    void selectSummaryAtIndex(int64_t index);
    void addSummary(const std::shared_ptr<LGRAccountSummary>& summary);
    void removeSummary(const std::shared_ptr<LGRAccountSummary>& summary);
    std::shared_ptr<LGRAccountSummary> summaryWithIdee(const UIID& idee) const;

    // ---- Categories, currencies, check payees -------------------------------------------------------------------
    QList<std::shared_ptr<LGRCategory>>& categories() { return m_categories; }
    const QList<std::shared_ptr<LGRCategory>>& allCategories();
    const QList<std::shared_ptr<LGRCategory>>& recacheAllCategories();
    const QStringList& allCategoriesFullNames();
    std::shared_ptr<LGRCategory> categoryWithIdee(const UIID& idee) override;
    std::shared_ptr<LGRCategory> categoryWithName(const QString& name) const;
    std::shared_ptr<LGRCategory> categoryWithFullName(const QString& fullName);
    std::shared_ptr<LGRCategory> addCategoryWithFullName(const QString& fullName) override;
    static QStringList categoryFullNamesInString(const QString& text);
    static QStringList categoryNamesInString(const QString& text);
    bool categoryIsInUse(const LGRCategory* category);
    bool categoryChildrenAreInUse(const LGRCategory* category);
    bool substituteCategoryIdeeForCategoryIdee(const UIID& newIdee, const UIID& oldIdee);
    QList<std::shared_ptr<LGRCategory>> defaultCategories();
    QList<std::shared_ptr<LGRFilter>> defaultSmartFolders();
    QList<std::shared_ptr<LGRAccountSummary>> defaultSummaries();
    // The entry types of a new account.
    QList<std::shared_ptr<LGRAccountEntryType>> defaultTypes();
    // The document has no entry types of its own.
    QList<std::shared_ptr<LGRAccountEntryType>> types() const { return {}; }

    QList<std::shared_ptr<LGRCurrency>>& currencies() override { return m_currencies; }
    std::shared_ptr<LGRCurrency> currency() override;
    void setCurrency(const std::shared_ptr<LGRCurrency>& currency) { m_currency = currency; }
    std::shared_ptr<LGRCurrency> currencyWithCode(const QString& code) override;
    bool currencyIsInUse(const LGRCurrency* currency) const;
    // The currency code of the user's region (LC_MONETARY, else LANG), or none.
    static QString localCurrencyCode();
    static QList<std::shared_ptr<LGRCurrency>> defaultCurrencies();
    // The same with every currency named in the given language (a locale name such as "fr_FR").
    static QList<std::shared_ptr<LGRCurrency>> defaultCurrenciesNamedIn(const QString& language);
    // The base currency of a document that names none: the local currency where the list holds it, else "USD",
    // else, for an empty list, a new currency with its defaults added to the list, else the first of the list.
    std::shared_ptr<LGRCurrency> chooseBaseCurrency();

    QList<std::shared_ptr<LGRCheckTo>>& checkTos() { return m_checkTos; }
    QList<std::shared_ptr<LGRCheckAddress>>& checkAddresses() { return m_checkAddresses; }
    std::shared_ptr<LGRCheckTo> checkToWithTo(const QString& to) const;
    std::shared_ptr<LGRCheckAddress> checkAddressWithIdee(const UIID& idee) const;
    QList<std::shared_ptr<LGRCheckAddress>> checkAddressesWithTo(const QString& to) const;
    bool checkAddressIsInUse(const UIID& idee);
    QList<std::shared_ptr<LGRCheckAddress>> checkAddressesRelatedToTo(const QString& to);
    int32_t version() const { return 1; }

    // ---- Entry batch writes and removal records ---------------------------------------------------------------
    bool writeEntriesToSQLite3(const LGREntryList& entries, sqlite3* db) override;
    // The same write for entries the caller has just made and never stored (fresh identities, no split lines in the
    // database): each is inserted without first looking for a stored row, which a large import cannot afford.
    // Handing it an entry that is already stored leaves two rows with one identity.
    bool writeNewEntriesToSQLite3(const LGREntryList& entries, sqlite3* db);
    bool updateEntriesSQLite3(const LGREntryList& entries, sqlite3* db) override;
    bool updateEntryFlagsInEntries(const LGREntryList& entries) override;
    std::optional<LGREntryList> entriesReadAtOnce(const UIID& account, const std::optional<UIID>& folder) override;
    const LGRSplitLineRows* splitLinesReadAtOnce(LGRAccountRegisters::SplitLinesOf owners) override;
    // Writes one text column ("toFrom" or "description") of entries and schedules whose objects already hold the new
    // text, with their split lines, in one savepoint.
    bool updateEntryDetailEntriesSchedulesInTableFieldWithSQLite3(
        const LGREntryList& entries, const LGRAccountScheduleList& schedules, const QString& tableField, sqlite3* db);
    bool updateToFromEntriesSchedulesWithSQLite3(
        const LGREntryList& entries, const LGRAccountScheduleList& schedules, sqlite3* db);
    bool updateDescriptionEntriesSchedulesWithSQLite3(
        const LGREntryList& entries, const LGRAccountScheduleList& schedules, sqlite3* db);
    bool addIdeesToRemovedTableNamedInSQLite3(const QList<UIID>& idees, const QString& tableName, sqlite3* db);
    double removedDateForIdeeInRemovedTableNamedInSQLite3(const UIID& idee, const QString& tableName, sqlite3* db);

    // ---- Password and All Accounts filter ---------------------------------------------------------------------
    QByteArray password() const { return m_password; }
    void setPassword(const std::optional<QByteArray>& digest);
    bool authenticate(const std::optional<QString>& password);
    bool authenticated() const { return m_authenticated; }
    void setAuthenticated(bool value) { m_authenticated = value; }
    LGRAccountList authenticatedAccounts() const;
    static QByteArray passwordDigest(const QString& text);
    // The register's filter of every account's entries from the settings below: the search text, the date range
    // (none for All Dates, which holds every entry) and the flags.
    std::shared_ptr<LGRFilter> allAccountsFilter();

    int32_t allAccountsFilterType = 0;
    QString allAccountsFilterData = QStringLiteral("");
    int32_t allAccountsResolvedFilterType = LGRFilterCode::resolvedOrNot;
    int32_t allAccountsTaxDeductibleFilterType = LGRFilterCode::taxDeductibleOrNot;
    int32_t allAccountsReconciledFilterType = LGRFilterCode::reconciledOrNot;
    int32_t allAccountsDateFilterType = LGRFilterCode::allDates;
    int32_t allAccountsDateFilterStartDate = 0;
    int32_t allAccountsDateFilterEndDate = 0;

private:
    enum class EntryWrite { InsertOrUpdate, InsertOnly };
    bool writeEntryRows(const LGREntryList& entries, sqlite3* db, EntryWrite mode);
    bool registerNewCreator(bool adoptIt);
    bool runOpening(const QString& packagePath, bool& cancelled);
    // Work a process left unsaved for this package is offered back: restored as the working copy, or set aside.
    // false when the question went unanswered (the program ending under it): the work stays kept and the opening
    // goes no further.
    bool offerUnsavedWork(const QString& packagePath);
    // Says that the unsaved work offered at this opening was not taken in, and that it stays kept for the next one.
    void tellUnsavedWorkStaysKept();
    // The opening's steps on the working copy, from its cleaning to its loading, while the package's check (none:
    // already passed) runs beside them; a due backup is taken into `backup`, for the caller to finish or drop.
    bool openWorkingCopy(const QString& packagePath, bool& cancelled, LGRPackageCheck* check,
        std::optional<LGRBackups::TakenBackup>& backup);
    void forgetLoadedAccounts();
    bool loadOpenedDocument(const QString& path, bool& cancelled);
    // The view settings' rows; tableUnusable tells a table that cannot be emptied or written from a failed row.
    bool writeAccountPreferencesToSQLite3(sqlite3* db, bool& tableUnusable);
    bool mergeConflictCopies(const QString& packagePath, QStringList& absorbed, bool& writeBack, bool& refused);
    // Tells of each conflict copy the opening moved out of the package into the backups, where it is now, and offers
    // to show that folder.
    bool settlePackageJournal(const QString& packagePath);
    bool refuseNewerDataVersion(const QString& databasePath, bool otherDevice);
    bool copyWorkingDatabaseToActualDatabase();
    void noteRecentDocument();
    struct LGRDamagedDocument damagedDocument() const;
    std::optional<LGRBackups::TakenBackup> takeAutomaticBackup(const QString& appVersion);

    LGROpeningState m_openingState = LGROpeningState::Opening;
    // The creators table of the working copy; none when it cannot be read (errors collected).
    std::unique_ptr<QKUIIDCreatorsController> storedCreators();
    std::unique_ptr<QKUIIDCreatorsController> m_creatorsController;

    QKUIIDGenerator m_ideeGenerator;
    sqlite3* m_database = nullptr;
    QString m_workingDatabasePath;
    bool m_workingDatabaseIsLoose = false;
    QString m_packagePath;
    QString m_documentID;
    double m_workingDatabaseModifiedDateBeforeUserInteraction = 0;
    QByteArray m_workingDatabaseTypedWorkBeforeUserInteraction;
    double m_lastModifiedDate = 0;
    double m_autosaveInterval = 60.0;
    mutable std::mutex m_saveOrSyncDataLock;
    int64_t m_canSaveOrSync = 0;
    QByteArray m_password;
    bool m_authenticated = false;
    LGRAccountList m_accounts;
    // Every register read in one pass, while the accounts load.
    std::optional<LGRAccountRegisters> m_registersReadAtOnce;
    LGRAccountList m_accountsVisible;
    LGRAccountList m_accountsHidden;
    QList<std::shared_ptr<LGRCategory>> m_categories;
    std::optional<QList<std::shared_ptr<LGRCategory>>> m_allCategories;
    std::optional<QStringList> m_allCategoriesFullNames;
    QList<std::shared_ptr<LGRCurrency>> m_currencies;
    std::shared_ptr<LGRCurrency> m_currency;
    QList<std::shared_ptr<LGRFilter>> m_smartFolders;
    QList<std::shared_ptr<LGRAccountSummary>> m_summaries;
    std::shared_ptr<LGRAccountSummary> m_selectedSummary;
    QList<std::shared_ptr<LGRCheckTo>> m_checkTos;
    QList<std::shared_ptr<LGRCheckAddress>> m_checkAddresses;
    std::optional<LGREntryList> m_allAccountsEntries;
    UIID m_currentAccountIdee;
    UIID m_currentSubAccountIdee;
    QList<QVariantMap> m_accountPreferences;
    QVariantMap m_printInfo;
    bool m_usingSecurityScopedResource = false;
    QString m_unavailableVolumePath;
    // The kept unsaved work this opening restored into the working copy; removed once the document has opened.
    QString m_restoredUnsavedWorkPath;
    // The conflict copies this opening moved out of the package: where each went (empty when it stayed), its name in
    // the package, whether it was unreadable (else refused by the merge) and SQLite's words.
    struct SetAsideCopy {
        QString keptPath;
        QString copyName;
        bool unreadable = true;
        QString reason;
    };
    QList<SetAsideCopy> m_setAsideConflictCopies;
    LGRDocumentUserInterface* m_userInterface = nullptr;
    SaveHandler m_saveHandler;
    MoveDocumentHandler m_moveDocumentHandler;
};

// Whether a path lies in a Trash: a "/.Trash" folder of a volume or the desktop's Trash in the user's data folder.
bool LGRAccountsDocumentIsPathInTrash(const QString& path);
