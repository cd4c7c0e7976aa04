#pragma once

#include "foundation/UIID.h"
#include "model/LGRFilterCodes.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <sqlite3.h>

class LGRAccountEntry;
class LGRAccountEntryType;
class LGRAccountEntrySplitLineItem;
class LGRAccountFolder;
class LGRAccountSchedule;
class LGRAccountSummary;
class LGRCategory;
class LGRCurrency;
class LGRFilter;
class LGRAccountsDocumentInterface;

using LGRAccountEntryList = QList<std::shared_ptr<LGRAccountEntry>>;
using LGRAccountEntryTypeList = QList<std::shared_ptr<LGRAccountEntryType>>;

// Declares a plain field with its reader and a setter that only stores.
#define LGR_ACCOUNT_FIELD(Type, name, Setter, initial)                                                                 \
public:                                                                                                                \
    Type name() const                                                                                                  \
    {                                                                                                                  \
        return m_##name;                                                                                               \
    }                                                                                                                  \
    void Setter(Type value)                                                                                            \
    {                                                                                                                  \
        m_##name = value;                                                                                              \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Type m_##name = initial;

// One account of the open accounts document: its settings, the lists it owns, its stored row and the work done over
// its register. Held by std::shared_ptr; the document keeps it in its accounts list. Main thread only.
class LGRAccount : public std::enable_shared_from_this<LGRAccount> {
public:
    static constexpr int32_t currentVersion = 28;

    LGRAccount();
    ~LGRAccount();
    LGRAccount(const LGRAccount&) = delete;
    LGRAccount& operator=(const LGRAccount&) = delete;

    // ---- Making accounts --------------------------------------------------------------------------------------
    // Plain creation, then the (upgraded) dictionary. The dictionary is changed by the upgrade.
    static std::shared_ptr<LGRAccount> accountWithDictionary(
        QVariantMap& dictionary, LGRAccountsDocumentInterface* document = nullptr);
    // Builds the account from a row of accountSelectSQL() with its child rows, and loads its entries.
    static std::shared_ptr<LGRAccount> accountWithSQLite3(
        sqlite3_stmt* statement, LGRAccountsDocumentInterface* document);
    static std::shared_ptr<LGRAccount> accountWithAccount(const LGRAccount& other);
    std::shared_ptr<LGRAccount> copy() const { return accountWithAccount(*this); }
    // The document (when given) is set first, as the currency is looked up in it.
    void initWithDictionary(QVariantMap& dictionary, LGRAccountsDocumentInterface* document = nullptr);

    // ---- Dictionary form and legacy upgrade --------------------------------------------------------------------
    QVariantMap asDictionary();
    QVariantMap asSyncableDictionary();
    static QVariantMap& updateAccountDictionary(QVariantMap& dictionary);
    static QVariantMap& updateAccountDictionaryFromVersion(QVariantMap& dictionary, int32_t version);
    static QVariantMap& updateAccountDictionaryFromNil(QVariantMap& dictionary);
    // Where the legacy upgrade looks for the old preferences file ("~/Library/Preferences/Orlix/Ledgerwick
    // Preferences" with the tilde expanded); tests point it elsewhere.
    static QString legacyPreferencesPath();
    static void setLegacyPreferencesPath(const QString& path);

    // ---- Storage ------------------------------------------------------------------------------------------------
    // "SELECT <the 90 columns> FROM accounts"
    static QByteArray accountSelectSQL();
    static QStringList accountColumnNames();
    // ok (when given) is false when the reading stopped on a failure: the dictionary then holds what was read before it.
    static QVariantMap SQLite3ToAccountDictionary(
        sqlite3_stmt* statement, LGRAccountsDocumentInterface* document, bool* ok = nullptr);
    // false for an account built from a row whose child rows could not all be read: it is never written back whole.
    bool childRecordsReadCompletely() const { return m_childRecordsReadCompletely; }
    bool writeToSQLite3(sqlite3* db);
    bool writePostEntryEditDataToSQLite3(sqlite3* db);
    bool writeFilterSettingsToSQLite3(sqlite3* db);
    bool updateModifiedDateWithSQLite3(sqlite3* db);
    bool writeSelectedSummaryToSQLite3(sqlite3* db);
    bool writeCheckPrintingTemplateIDToSQLite3(sqlite3* db);
    bool writeHiddenExcludedDisabledToSQLite3(sqlite3* db);
    static bool removeTypesForAccountIdeeFromSQLite3(const UIID& accountIdee, sqlite3* db);
    static bool removeSummariesForAccountIdeeFromSQLite3(const UIID& accountIdee, sqlite3* db);
    static bool removeFoldersForAccountIdeeFromSQLite3(const UIID& accountIdee, sqlite3* db);

    // ---- Removal ------------------------------------------------------------------------------------------------
    // style: 0x1 the account's own tombstone, 0x2 the tombstones of its children.
    static bool removeAccountIdeeFromSQLite3TrackRemovesStyle(const UIID& accountIdee, sqlite3* db, int32_t style);
    bool removeFromSQLite3(sqlite3* db);

    // ---- Copying lists between accounts -------------------------------------------------------------------------
    void importTypesFromAccount(LGRAccount* other);
    void importDescriptionsFromAccount(LGRAccount* other);
    void importToFromsFromAccount(LGRAccount* other);

    // ---- Entries ------------------------------------------------------------------------------------------------
    // The merged list of the account's own entries and its folders' entries, loaded on first request.
    LGRAccountEntryList& entries();
    void setEntries(const std::optional<LGRAccountEntryList>& entries);
    void uncacheEntries() { setEntries(std::nullopt); }
    bool entriesAreLoaded() const { return m_entries.has_value(); }
    // false after a load that failed part-way: the list then holds only what was read, so the stored balance is kept
    // and no post-edit balance is written until a later load succeeds.
    bool entriesLoadedCompletely() const { return m_entriesLoadedCompletely; }
    LGRAccountEntryList allEntries();
    int64_t entryCount() const { return m_entries ? m_entries->size() : 0; }
    void addNewEntry(const std::shared_ptr<LGRAccountEntry>& entry);
    void removeEntry(const std::shared_ptr<LGRAccountEntry>& entry);
    void replaceEntryWithEntry(
        const std::shared_ptr<LGRAccountEntry>& entry, const std::shared_ptr<LGRAccountEntry>& replacement);
    // The register's and the reconcile list's quick filters (view types 1 and 2), made afresh from the settings.
    std::shared_ptr<LGRFilter> filterForViewType(int32_t viewType);
    std::shared_ptr<LGRFilter> entryFilter() { return filterForViewType(1); }
    std::shared_ptr<LGRFilter> reconcileFilter() { return filterForViewType(2); }
    LGRAccountEntryList entryFilteredEntries();
    LGRAccountEntryList reconcileFilteredEntries();
    LGRAccountEntryList debits();
    LGRAccountEntryList deposits();
    LGRAccountEntryList resolvedUnreconciledEntries();
    std::shared_ptr<LGRAccountEntry> entryWithIdee(const UIID& idee);
    std::shared_ptr<LGRAccountEntry> firstEntry();
    std::shared_ptr<LGRAccountEntry> lastEntry();
    std::shared_ptr<LGRAccountEntry> lastEnteredEntry();
    std::shared_ptr<LGRAccountEntry> lastEnteredEntryWithCategory(const UIID& category);
    std::shared_ptr<LGRAccountEntry> lastEnteredEntryWithToFrom(const QString& toFrom);
    std::shared_ptr<LGRAccountEntry> lastEnteredEntryWithToFromAccount(const UIID& account);
    UIID lastCategoryForToFromExceptInEntry(const QString& toFrom, const LGRAccountEntry* except);

    // ---- Balances and totals ------------------------------------------------------------------------------------
    void cacheRunningBalances();
    double balance() const { return m_authenticated ? m_cachedBalance : 0.0; }
    double todaysBalance() const { return m_cachedTodaysBalance; }
    double resolvedBalance();
    double unresolvedBalance();
    double reconciledTotal();
    double runningBalanceBeforeDate(int32_t date);
    double runningBalanceThroughDate(int32_t date);
    double debitsTotal();
    double depositsTotal();
    double resolvedUnreconciledDebitsTotal();
    double resolvedUnreconciledDepositsTotal();
    double resolvedUnreconciledTotal();
    int64_t resolvedUnreconciledDebitsCount();
    int64_t resolvedUnreconciledDepositsCount();
    int64_t resolvedUnreconciledCount();

    // ---- Preferred descriptions and to/from lists ---------------------------------------------------------------
    QStringList preferredDebitDescriptions();
    QStringList preferredDepositDescriptions();
    QStringList preferredTos();
    QStringList preferredFroms();
    // The hand-kept lists themselves.
    const QStringList& debitDescriptions_Specific() const { return m_preferredDebitDescriptions; }
    const QStringList& depositDescriptions_Specific() const { return m_preferredDepositDescriptions; }
    const QStringList& tos_Specific() const { return m_preferredTos; }
    const QStringList& froms_Specific() const { return m_preferredFroms; }
    // Every name the account's entries and their lines of that side use, sorted ignoring case with one spelling of
    // names that differ only in case; empty for a locked account.
    QStringList debitDescriptions_All();
    QStringList depositDescriptions_All();
    QStringList tos_All();
    QStringList froms_All();
    // The names of the count latest edited entries that add one (an entry may add several), latest first; empty
    // for a locked account.
    QStringList debitDescriptions_Some(int32_t count);
    QStringList depositDescriptions_Some(int32_t count);
    QStringList tos_Some(int32_t count);
    QStringList froms_Some(int32_t count);
    // Every to/from of the entries and all their lines, each exact text once, sorted ignoring case; empty for a
    // locked account.
    QStringList toFroms_All();
    // The descriptions of the entries (not of their lines), sorted ignoring case with one spelling of names that
    // differ only in case; empty for a locked account.
    QStringList descriptions_All();
    void setPreferredDebitDescriptions(const QStringList& list);
    void setPreferredDepositDescriptions(const QStringList& list);
    void setPreferredTos(const QStringList& list);
    void setPreferredFroms(const QStringList& list);
    // A dropped list is made again, by the styles then in force, when next asked for.
    void invalidateCachedPreferredDebitDescriptions() { m_cachedPreferredDebitDescriptions.reset(); }
    void invalidateCachedPreferredDepositDescriptions() { m_cachedPreferredDepositDescriptions.reset(); }
    void invalidateCachedPreferredTos() { m_cachedPreferredTos.reset(); }
    void invalidateCachedPreferredFroms() { m_cachedPreferredFroms.reset(); }
    void invalidateCachedPreferredLists();

    // ---- Check numbers ------------------------------------------------------------------------------------------
    int32_t highestCheckNumber();
    int32_t nextAvailableCheckNumber();
    QSet<int32_t> checkNumbers();
    // Excludes every check from automatic numbering and stores the flags; false (marks taken back) when not stored.
    bool archiveCheckNumbers();

    // ---- Entry types --------------------------------------------------------------------------------------------
    LGRAccountEntryTypeList& types() { return m_types; }
    void setTypes(const LGRAccountEntryTypeList& types) { m_types = types; }
    LGRAccountEntryTypeList& inactiveTypes() { return m_inactiveTypes; }
    void setInactiveTypes(const LGRAccountEntryTypeList& types) { m_inactiveTypes = types; }
    std::shared_ptr<LGRAccountEntryType> defaultDebitType() const { return m_defaultDebitType; }
    void setDefaultDebitType(const std::shared_ptr<LGRAccountEntryType>& type) { m_defaultDebitType = type; }
    std::shared_ptr<LGRAccountEntryType> defaultDepositType() const { return m_defaultDepositType; }
    void setDefaultDepositType(const std::shared_ptr<LGRAccountEntryType>& type) { m_defaultDepositType = type; }
    LGRAccountEntryTypeList debitTypes() const;
    LGRAccountEntryTypeList depositTypes() const;
    std::shared_ptr<LGRAccountEntryType> typeWithIdee(const UIID& idee) const;
    std::shared_ptr<LGRAccountEntryType> debitEntryTypeForName(const QString& name) const;
    std::shared_ptr<LGRAccountEntryType> depositEntryTypeForName(const QString& name) const;
    void deactivateType(const std::shared_ptr<LGRAccountEntryType>& type);
    bool writeTypesToSQLite3(sqlite3* db);
    bool removeTypesFromSQLite3(sqlite3* db);
    bool updateTypeModifiedDateWithSQLite3(LGRAccountEntryType* type, sqlite3* db);
    std::shared_ptr<LGRCategory> categoryWithIdee(const UIID& idee) const;

    // ---- Folders and sub-accounts -------------------------------------------------------------------------------
    const QList<std::shared_ptr<LGRAccountFolder>>& folders() const { return m_folders; }
    std::shared_ptr<LGRAccountFolder> folder() const { return m_subAccountFolder.lock(); }
    std::shared_ptr<LGRAccountFolder> folderWithIdee(const UIID& idee) const;
    std::shared_ptr<LGRAccountFolder> folderWithEntry(const LGRAccountEntry* entry) const;
    void addFolder(const std::shared_ptr<LGRAccountFolder>& folder);
    void removeFolder(const std::shared_ptr<LGRAccountFolder>& folder);
    void removeFolderAtIndex(int64_t index);
    void removeAllFolders();
    bool writeFoldersToSQLite3(sqlite3* db);
    bool writeFolderToSQLite3(LGRAccountFolder* folder, sqlite3* db);
    bool writeFoldersOrderToSQLite3(sqlite3* db);
    bool removeFoldersFromSQLite3(sqlite3* db);
    bool removeFolderFromSQLite3TrackRemovesStyle(LGRAccountFolder* folder, sqlite3* db, int32_t style);
    QString foldersOrder() const;
    // The current sub-account: a smart folder, a folder or none (non-owning).
    // A sub-account: exactly one of the two is set.
    struct SubAccount {
        std::shared_ptr<LGRFilter> smartFolder;
        std::shared_ptr<LGRAccountFolder> folder;
    };
    // The smart folders, then the folders.
    QList<SubAccount> subAccounts() const;
    std::optional<SubAccount> subAccountAtIndex(int64_t index) const;
    std::optional<SubAccount> subAccountWithIdee(const UIID& idee) const;
    void setSubAccountFolder(const std::shared_ptr<LGRAccountFolder>& folder);
    void setSubAccountSmartFolder(const std::shared_ptr<LGRFilter>& smartFolder);
    void clearSubAccount();

    // ---- Smart folders and summaries ----------------------------------------------------------------------------
    const QList<std::shared_ptr<LGRFilter>>& smartFolders() const { return m_smartFolders; }
    std::shared_ptr<LGRFilter> smartFolder() const { return m_subAccountSmartFolder.lock(); }
    std::shared_ptr<LGRFilter> smartFolderWithIdee(const UIID& idee) const;
    void addSmartFolder(const std::shared_ptr<LGRFilter>& smartFolder);
    void removeSmartFolder(const std::shared_ptr<LGRFilter>& smartFolder);
    // Nothing for an index outside the list.
    void removeSmartFolderAtIndex(int64_t index);
    void removeAllSmartFolders();
    void setSmartFolders(const QList<std::shared_ptr<LGRFilter>>& smartFolders);
    bool writeSmartFoldersToSQLite3(sqlite3* db);
    bool writeSmartFoldersOrderToSQLite3(sqlite3* db);
    QString smartFoldersOrder() const;
    const QList<std::shared_ptr<LGRAccountSummary>>& summaries() const { return m_summaries; }
    // The list as given: no sorting, no entries handed over.
    void setSummaries(const QList<std::shared_ptr<LGRAccountSummary>>& summaries) { m_summaries = summaries; }
    void addSummary(const std::shared_ptr<LGRAccountSummary>& summary);
    void removeSummary(const std::shared_ptr<LGRAccountSummary>& summary);
    std::shared_ptr<LGRAccountSummary> selectedSummary() const;
    void setSelectedSummary(const std::shared_ptr<LGRAccountSummary>& summary) { m_selectedSummary = summary; }
    void selectSummaryAtIndex(int64_t index);
    std::shared_ptr<LGRAccountSummary> summaryWithIdee(const UIID& idee) const;
    // The selected summary's identity; the stored identity (a placeholder for none) while no summary is selected.
    UIID selectedSummaryIdee() const;
    bool writeSummariesToSQLite3(sqlite3* db);
    bool writeSummaryToSQLite3(LGRAccountSummary* summary, sqlite3* db);
    // Stamps the summary now and stores the stamp in its row; a summary without a row is stamped in memory only.
    bool updateSummaryModifiedDateWithSQLite3(LGRAccountSummary* summary, sqlite3* db);
    // Deletes every summary row of the account, without tombstones; the list in memory stays.
    bool removeSummariesFromSQLite3(sqlite3* db);
    bool removeSummaryFromSQLite3TrackRemovesStyle(LGRAccountSummary* summary, sqlite3* db, int32_t style);

    // ---- Schedules, scaling, password, comparators --------------------------------------------------------------
    const QList<std::shared_ptr<LGRAccountSchedule>>& schedules() const { return m_schedules; }
    std::shared_ptr<LGRAccountSchedule> scheduleWithIdee(const UIID& idee) const;
    void addSchedule(const std::shared_ptr<LGRAccountSchedule>& schedule);
    void removeSchedule(const std::shared_ptr<LGRAccountSchedule>& schedule);
    void replaceScheduleWithSchedule(
        const std::shared_ptr<LGRAccountSchedule>& schedule, const std::shared_ptr<LGRAccountSchedule>& replacement);
    int64_t numberOfPendingScheduledEntries() const;
    bool hasPendingScheduledEntries() const { return numberOfPendingScheduledEntries() != 0; }
    int64_t numberOfPendingScheduledEntriesForDate(int32_t date) const;
    // Divides every amount by the factor; refuses 0 and factors that are not finite.
    bool scaleAmounts(double factor);
    // A typed password; answers whether the account is open afterwards. The text is never logged.
    bool authenticate(const std::optional<QString>& password);
    static QByteArray passwordDigestOfText(const QString& text);
    static QByteArray emptyPasswordDigest();
    bool hasPassword() const { return m_password != emptyPasswordDigest(); }
    int nameIsGreaterThan(const LGRAccount& other) const;
    int nameIsGreaterThan_Reversed(const LGRAccount& other) const { return -nameIsGreaterThan(other); }
    int ideeIsGreaterThan(const LGRAccount& other) const;
    int ideeIsGreaterThan_Reversed(const LGRAccount& other) const { return -ideeIsGreaterThan(other); }
    int balanceIsGreaterThan(const LGRAccount& other) const;
    int balanceIsGreaterThan_Reversed(const LGRAccount& other) const { return -balanceIsGreaterThan(other); }

    // ---- Reconciliation -----------------------------------------------------------------------------------------
    double statementBalance() const { return m_statementBalance; }
    bool setStatementBalance(double balance);
    bool setReconciled(bool reconciled);
    bool resetUnreconciledEntries();

    // ---- Exports ------------------------------------------------------------------------------------------------
    // The account as delimited text (see LGRAccountTextExport for the options); the export currency, when another
    // than the account's own, converts every amount.
    // Export filters (applied in turn to the entries and their split lines) also leave out the starting balance.
    QString asTextStringWithOptions(const QVariantMap& options,
        const std::shared_ptr<LGRCurrency>& exportCurrency = nullptr,
        const QList<std::shared_ptr<LGRFilter>>& exportFilters = {});
    // The account as QIF text: options "dateFormat", "lineEnding", "resolvedMeansReconciled".
    QString asQIFStringWithOptions(
        const QVariantMap& options, const QList<std::shared_ptr<LGRFilter>>& exportFilters = {});

    // ---- Fields that do more than store -------------------------------------------------------------------------
    LGRAccountsDocumentInterface* accountsController() const { return m_accountsController; }
    void setAccountsController(LGRAccountsDocumentInterface* document) { m_accountsController = document; }
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name.isNull() ? QStringLiteral("") : name; }
    // Icons are kept as PNG data; empty data means the application's default icon.
    const QByteArray& icon() const { return m_icon; }
    void setIcon(const QByteArray& png) { m_icon = png; }
    const QByteArray& highResolutionIcon() const { return m_highResolutionIcon; }
    void setHighResolutionIcon(const QByteArray& png) { m_highResolutionIcon = png; }
    double startingBalance() const { return m_startingBalance; }
    void setStartingBalance(double amount);
    double reconciledBalance() const { return m_reconciledBalance; }
    void setReconciledBalance(double amount);
    std::shared_ptr<LGRCurrency> currency() const { return m_currency; }
    void setCurrency(const std::shared_ptr<LGRCurrency>& currency);
    const QByteArray& password() const { return m_password; }
    // A digest, never a password; an empty value stores the digest of the empty text.
    void setPassword(const QByteArray& digest);
    const QString& entryFilterData() const { return m_entryFilterData; }
    void setEntryFilterData(const QString& text) { m_entryFilterData = text.isNull() ? QStringLiteral("") : text; }
    const QString& reconcileFilterData() const { return m_reconcileFilterData; }
    void setReconcileFilterData(const QString& text)
    {
        m_reconcileFilterData = text.isNull() ? QStringLiteral("") : text;
    }
    const QString& checkPrintingTemplateID() const { return m_checkPrintingTemplateID; }
    void setCheckPrintingTemplateID(const QString& text)
    {
        m_checkPrintingTemplateID = text.isNull() ? QStringLiteral("") : text;
    }
    const QString& QIFImportDecimalSeparator() const { return m_QIFImportDecimalSeparator; }
    void setQIFImportDecimalSeparator(const QString& t) { m_QIFImportDecimalSeparator = t.isNull() ? "" : t; }
    const QString& QIFImportThousandsSeparator() const { return m_QIFImportThousandsSeparator; }
    void setQIFImportThousandsSeparator(const QString& t) { m_QIFImportThousandsSeparator = t.isNull() ? "" : t; }
    const QString& textImportDecimalSeparator() const { return m_textImportDecimalSeparator; }
    void setTextImportDecimalSeparator(const QString& t) { m_textImportDecimalSeparator = t.isNull() ? "" : t; }
    const QString& textImportThousandsSeparator() const { return m_textImportThousandsSeparator; }
    void setTextImportThousandsSeparator(const QString& t) { m_textImportThousandsSeparator = t.isNull() ? "" : t; }
    const QString& textImportEntryKindRuleFieldName() const { return m_textImportEntryKindRuleFieldName; }
    void setTextImportEntryKindRuleFieldName(const QString& t)
    {
        m_textImportEntryKindRuleFieldName = t.isNull() ? "" : t;
    }
    const QString& textImportEntryKindRuleValue() const { return m_textImportEntryKindRuleValue; }
    void setTextImportEntryKindRuleValue(const QString& t) { m_textImportEntryKindRuleValue = t.isNull() ? "" : t; }
    const QList<int32_t>& textImportDataLayout() const { return m_textImportDataLayout; }
    // An empty optional stores the default layout 0, 10, ... 90.
    void setTextImportDataLayout(const std::optional<QList<int32_t>>& layout);
    static QList<int32_t> defaultTextImportDataLayout();
    // "<LGRAccount: n, name: ...>"
    QString description() const;

    LGR_ACCOUNT_FIELD(UIID, idee, setIdee, {})
    LGR_ACCOUNT_FIELD(int32_t, version, setVersion, currentVersion)
    LGR_ACCOUNT_FIELD(bool, authenticated, setAuthenticated, true)
    LGR_ACCOUNT_FIELD(bool, hidden, setHidden, false)
    LGR_ACCOUNT_FIELD(bool, excludedFromAllAccounts, setExcludedFromAllAccounts, false)
    LGR_ACCOUNT_FIELD(bool, schedulesDisabled, setSchedulesDisabled, false)
    LGR_ACCOUNT_FIELD(double, cachedBalance, setCachedBalance, 0.0)
    LGR_ACCOUNT_FIELD(double, cachedTodaysBalance, setCachedTodaysBalance, 0.0)
    LGR_ACCOUNT_FIELD(int32_t, startingCheckNumber, setStartingCheckNumber, 1)
    LGR_ACCOUNT_FIELD(int32_t, descriptionsStyle, setDescriptionsStyle, 1)
    LGR_ACCOUNT_FIELD(int32_t, descriptionsSomeSelectionCount, setDescriptionsSomeSelectionCount, 50)
    LGR_ACCOUNT_FIELD(int32_t, toFromStyle, setToFromStyle, 1)
    LGR_ACCOUNT_FIELD(int32_t, toFromSomeSelectionCount, setToFromSomeSelectionCount, 50)
    LGR_ACCOUNT_FIELD(int32_t, entryFilterType, setEntryFilterType, 0)
    LGR_ACCOUNT_FIELD(int32_t, entryResolvedFilterType, setEntryResolvedFilterType, LGRFilterCode::resolvedOrNot)
    LGR_ACCOUNT_FIELD(int32_t, entryTaxDeductibleFilterType, setEntryTaxDeductibleFilterType, LGRFilterCode::taxDeductibleOrNot)
    LGR_ACCOUNT_FIELD(int32_t, entryReconciledFilterType, setEntryReconciledFilterType, LGRFilterCode::reconciledOrNot)
    LGR_ACCOUNT_FIELD(int32_t, entryDateFilterType, setEntryDateFilterType, LGRFilterCode::allDates)
    LGR_ACCOUNT_FIELD(int32_t, entryDateFilterStartDate, setEntryDateFilterStartDate, 0)
    LGR_ACCOUNT_FIELD(int32_t, entryDateFilterEndDate, setEntryDateFilterEndDate, 0)
    LGR_ACCOUNT_FIELD(int32_t, reconcileFilterType, setReconcileFilterType, 0)
    LGR_ACCOUNT_FIELD(int32_t, reconcileResolvedFilterType, setReconcileResolvedFilterType, LGRFilterCode::resolvedOrNot)
    LGR_ACCOUNT_FIELD(int32_t, reconcileTaxDeductibleFilterType, setReconcileTaxDeductibleFilterType, LGRFilterCode::taxDeductibleOrNot)
    LGR_ACCOUNT_FIELD(int32_t, reconcileReconciledFilterType, setReconcileReconciledFilterType, LGRFilterCode::reconciledOrNot)
    LGR_ACCOUNT_FIELD(int32_t, reconcileDateFilterType, setReconcileDateFilterType, LGRFilterCode::allDates)
    LGR_ACCOUNT_FIELD(int32_t, reconcileDateFilterStartDate, setReconcileDateFilterStartDate, 0)
    LGR_ACCOUNT_FIELD(int32_t, reconcileDateFilterEndDate, setReconcileDateFilterEndDate, 0)
    LGR_ACCOUNT_FIELD(bool, OFXImportZeroAmountsAsDeposits, setOFXImportZeroAmountsAsDeposits, false)
    LGR_ACCOUNT_FIELD(int32_t, OFXImport_SwapOptions_Name, setOFXImport_SwapOptions_Name, 2)
    LGR_ACCOUNT_FIELD(int32_t, OFXImport_SwapOptions_Payee, setOFXImport_SwapOptions_Payee, 1)
    LGR_ACCOUNT_FIELD(int32_t, OFXImport_SwapOptions_Memo, setOFXImport_SwapOptions_Memo, 4)
    LGR_ACCOUNT_FIELD(int32_t, OFXImport_SwapOptions_TransactionType, setOFXImport_SwapOptions_TransactionType, 3)
    LGR_ACCOUNT_FIELD(int32_t, OFXImport_SwapOptions_ReferenceNumber, setOFXImport_SwapOptions_ReferenceNumber, 5)
    LGR_ACCOUNT_FIELD(bool, OFXImport_FindDuplicates, setOFXImport_FindDuplicates, true)
    LGR_ACCOUNT_FIELD(int32_t, OFXImport_FindDuplicatesStyle, setOFXImport_FindDuplicatesStyle, 0)
    LGR_ACCOUNT_FIELD(int32_t, OFXImport_FindDuplicatesCompareTo, setOFXImport_FindDuplicatesCompareTo, 0)
    LGR_ACCOUNT_FIELD(uint64_t, QIFImportEncoding, setQIFImportEncoding, defaultCStringEncoding)
    LGR_ACCOUNT_FIELD(int32_t, QIFImportDateFormat, setQIFImportDateFormat, 0)
    LGR_ACCOUNT_FIELD(bool, QIFImportZeroAmountsAsDeposits, setQIFImportZeroAmountsAsDeposits, false)
    LGR_ACCOUNT_FIELD(bool, QIFImportAllCategories, setQIFImportAllCategories, false)
    LGR_ACCOUNT_FIELD(bool, QIFImportSplitLineItems, setQIFImportSplitLineItems, true)
    LGR_ACCOUNT_FIELD(int32_t, QIFImport_SwapOptions_ToFrom, setQIFImport_SwapOptions_ToFrom, 1)
    LGR_ACCOUNT_FIELD(int32_t, QIFImport_SwapOptions_Category, setQIFImport_SwapOptions_Category, 0)
    LGR_ACCOUNT_FIELD(int32_t, QIFImport_SwapOptions_Description, setQIFImport_SwapOptions_Description, 2)
    LGR_ACCOUNT_FIELD(bool, QIFImport_FindDuplicates, setQIFImport_FindDuplicates, true)
    LGR_ACCOUNT_FIELD(int32_t, QIFImport_FindDuplicatesStyle, setQIFImport_FindDuplicatesStyle, 0)
    LGR_ACCOUNT_FIELD(int32_t, QIFImport_FindDuplicatesCompareTo, setQIFImport_FindDuplicatesCompareTo, 0)
    LGR_ACCOUNT_FIELD(uint64_t, textImportEncoding, setTextImportEncoding, defaultCStringEncoding)
    LGR_ACCOUNT_FIELD(int32_t, textImportSkipFirstRows, setTextImportSkipFirstRows, 0)
    LGR_ACCOUNT_FIELD(int32_t, textImportDataFormat, setTextImportDataFormat, 0)
    LGR_ACCOUNT_FIELD(int32_t, textImportDateFormat, setTextImportDateFormat, 0)
    LGR_ACCOUNT_FIELD(bool, textImportZeroAmountsAsDeposits, setTextImportZeroAmountsAsDeposits, false)
    LGR_ACCOUNT_FIELD(bool, textImportEntryKindRuleEnabled, setTextImportEntryKindRuleEnabled, false)
    LGR_ACCOUNT_FIELD(int32_t, textImportEntryKindRuleFieldIndex, setTextImportEntryKindRuleFieldIndex, 0)
    LGR_ACCOUNT_FIELD(bool, textImportFindDuplicates, setTextImportFindDuplicates, true)
    LGR_ACCOUNT_FIELD(int32_t, textImportFindDuplicatesStyle, setTextImportFindDuplicatesStyle, 0)
    LGR_ACCOUNT_FIELD(int32_t, textImportFindDuplicatesCompareTo, setTextImportFindDuplicatesCompareTo, 0)
    LGR_ACCOUNT_FIELD(int32_t, textExportExportType, setTextExportExportType, -5)
    LGR_ACCOUNT_FIELD(uint64_t, textExportEncoding, setTextExportEncoding, 4)
    LGR_ACCOUNT_FIELD(UIID, lastFromAccount, setLastFromAccount, {})
    LGR_ACCOUNT_FIELD(UIID, lastToAccount, setLastToAccount, {})
    LGR_ACCOUNT_FIELD(double, modifiedDate, setModifiedDate, 0.0)
    LGR_ACCOUNT_FIELD(int32_t, reconciledDate, setReconciledDate, 0)
    LGR_ACCOUNT_FIELD(int32_t, lastEntryDate, setLastEntryDate, 0)
    LGR_ACCOUNT_FIELD(int32_t, lastCheckNumber, setLastCheckNumber, -1)

public:
    // The platform's default C-string encoding number: UTF-8, the encoding of the locale's text on this platform
    // (QKUTF8StringEncoding). Accounts stored with another keep theirs; the import readers still read text that is
    // valid UTF-8 as UTF-8 unless the encoding was chosen for that file.
    static constexpr uint64_t defaultCStringEncoding = 4;

private:
    friend class LGRAccountStorage;
    void loadEntries();
    LGRAccountEntryList entriesForExport(const QList<std::shared_ptr<LGRFilter>>& exportFilters);
    LGRAccountEntryList filteredEntriesWith(const std::shared_ptr<LGRFilter>& filter);
    template <typename Predicate> double sumOfAmounts(double start, Predicate predicate);
    template <typename Predicate> int64_t countOf(Predicate predicate);
    QVariantMap settingsDictionary() const;
    void reorderFolders(const QString& order);
    bool writeChildRecords(sqlite3* db);
    bool writePreferredLists(sqlite3* db);
    bool writeReconcileChanges(const char* savepoint, bool clearResolved, bool reconciled,
        std::optional<std::pair<int32_t, double>> reconcileFields);
    // Runs the update of some columns when the account's row exists, else writes the whole account.
    bool updateStoredRowOrWriteWhole(sqlite3* db, const std::function<bool()>& update);

    LGRAccountsDocumentInterface* m_accountsController = nullptr;
    QString m_name = QStringLiteral("Account");
    QByteArray m_icon;
    QByteArray m_highResolutionIcon;
    std::optional<LGRAccountEntryList> m_entries;
    bool m_entriesLoadedCompletely = false;
    bool m_childRecordsReadCompletely = true;
    LGRAccountEntryTypeList m_types;
    LGRAccountEntryTypeList m_inactiveTypes;
    std::shared_ptr<LGRAccountEntryType> m_defaultDebitType;
    std::shared_ptr<LGRAccountEntryType> m_defaultDepositType;
    QList<std::shared_ptr<LGRAccountSchedule>> m_schedules;
    QList<std::shared_ptr<LGRAccountSummary>> m_summaries;
    std::shared_ptr<LGRAccountSummary> m_selectedSummary;
    UIID m_selectedSummaryIdee;
    double m_startingBalance = 0.0;
    double m_reconciledBalance = 0.0;
    double m_statementBalance = 0.0;
    std::shared_ptr<LGRCurrency> m_currency;
    QByteArray m_password;
    QStringList m_preferredDebitDescriptions;
    QStringList m_preferredDepositDescriptions;
    QStringList m_preferredTos;
    QStringList m_preferredFroms;
    std::optional<QStringList> m_cachedPreferredDebitDescriptions;
    std::optional<QStringList> m_cachedPreferredDepositDescriptions;
    std::optional<QStringList> m_cachedPreferredTos;
    std::optional<QStringList> m_cachedPreferredFroms;
    QString m_entryFilterData = QStringLiteral("");
    QString m_reconcileFilterData = QStringLiteral("");
    QString m_checkPrintingTemplateID = QStringLiteral("");
    QString m_QIFImportDecimalSeparator;
    QString m_QIFImportThousandsSeparator;
    QString m_textImportDecimalSeparator;
    QString m_textImportThousandsSeparator;
    QString m_textImportEntryKindRuleFieldName = QStringLiteral("");
    QString m_textImportEntryKindRuleValue = QStringLiteral("");
    QList<int32_t> m_textImportDataLayout;
    QList<std::shared_ptr<LGRFilter>> m_smartFolders;
    QList<std::shared_ptr<LGRAccountFolder>> m_folders;
    std::weak_ptr<LGRAccountFolder> m_subAccountFolder;
    std::weak_ptr<LGRFilter> m_subAccountSmartFolder;
    uint64_t m_instanceNumber = 0;
};

#undef LGR_ACCOUNT_FIELD
