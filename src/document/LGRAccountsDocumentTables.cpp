/*
 * Moves a document's lists, settings and view preferences between memory and the tables of its
 * SQLite database. The loaders build on one another: general_Load looks up the base currency and
 * the selected summary and reorders accounts and smart folders, so those lists must be loaded
 * before it, and accountPreferences_Load passes over shared records whose account is not loaded
 * yet. The writers take a connection, answer false for a null one and group their larger writes in
 * named savepoints, which lets writeDocumentTablesToSQLite3 nest the table writers and store them
 * together or not at all. Currencies and check addresses also leave removal records when rows
 * disappear.
 */
#include "document/LGRAccountsDocument.h"

#include "document/LGRAccountsDocumentServices.h"
#include "document/LGRDocumentSchema.h"
#include "document/LGRRemovalRecords.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "foundation/QKNSDateAdditions.h"
#include "foundation/QKSQLite3.h"
#include "foundation/QKUIIDAdditions.h"
#include "model/LGRAccount.h"
#include "model/LGRCategory.h"
#include "model/LGRCheckAddress.h"
#include "model/LGRCheckTo.h"
#include "model/LGRModelSupport.h"
#include "model/recurring/LGRAccountSummary.h"
#include "model/recurring/LGRFilter.h"
#include "platform/LWBundle.h"
#include "platform/LWClock.h"
#include "platform/LWPropertyList.h"

#include <QCoreApplication>
#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>

namespace {

// Writes every record of a list with its own writer; the first failure ends the run (the caller's savepoint then
// puts the table back as it was).
template <typename List> bool writeEachToSQLite3(const List& records, sqlite3* db)
{
    // An empty list succeeds: having nothing to write is no failure.
    for (const auto& record : records)
        if (!record->writeToSQLite3(db))
            return false;
    return true;
}

// Appends the record each row of the query makes; rows that make none are passed over. false when the query could
// not be read to its end.
template <typename List, typename Make> bool appendRecordOfEachRow(sqlite3* db, const char* sql, List& list, Make make)
{
    // Records are appended while the rows are read, so a false result can leave the list partly
    // filled. A row that makes no record does not turn the result false here, unlike in the
    // loaders of categories, smart folders and accounts, which step through their rows themselves
    // for that reason.
    QKStatement select(db, sql);
    return select.isValid() && LGRModelSupport::forEachRow(select, [&](sqlite3_stmt* row) {
        if (auto record = make(row))
            list.append(record);
    });
}

// The uniqueID under which view preferences are stored for use by any installation. Saved
// documents hold this exact text, so changing it would leave their shared rows unread and never
// deleted.
const QString sharedPreferencesOwner = QStringLiteral("Shared OS X Mac");

// The one source of the modifiedDate and removedDate stamps written here, so that stamps of
// different tables can be compared.
double now()
{
    return LWClock::timeIntervalSinceReferenceDate();
}

// An UPDATE of the one row of `general` (or of a row found by key) that changed nothing wrote nothing: that is a
// failure, never a success.
bool stepUpdateOfOneRow(QKStatement& statement, sqlite3* db)
{
    if (!statement.stepDone())
        return false;
    // SQLite counts the rows an UPDATE matched, even when the new values equal the old ones, so
    // storing an unchanged value still passes. The count belongs to the latest completed statement
    // on the connection and must be read before another one runs.
    if (sqlite3_changes(db) < 1) {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToStepDatabaseStatement"),
            QStringLiteral("%1:  %2\n\n%3:  %4")
                .arg(QCoreApplication::translate("OrlixKit", "Statement"),
                    QString::fromUtf8(sqlite3_sql(statement.get())), QCoreApplication::translate("OrlixKit", "Error"),
                    QCoreApplication::translate("LGRAccountsDocument", "The row to update does not exist.")));
        return false;
    }
    return true;
}

// The counterpart of applyOrderText: identifiers joined by commas, in list order. An empty list
// gives a null string, which writeSmartFoldersOrderToSQLite3 has to handle.
QString orderText(const QList<UIID>& idees)
{
    QStringList parts;
    parts.reserve(idees.size());
    for (const UIID& idee : idees)
        parts.append(QKNSStringAdditions::stringFromUIID(idee));
    return parts.join(QLatin1Char(','));
}

// Moves the named elements, in the text's order, to the front; unknown or repeated names are skipped.
template <typename T, typename IdeeOf>
void applyOrderText(QList<std::shared_ptr<T>>& list, const QString& text, IdeeOf ideeOf)
{
    // Taking a match out of the list is what makes a repeated name harmless. With the list A, B,
    // C, D and the text "C,A,C", C and then A are taken, the second C finds nothing, and putting
    // them back at 0 and 1 gives C, A, B, D. Elements the text does not name keep their relative
    // order behind the named ones.
    QList<std::shared_ptr<T>> named;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const UIID idee = QKNSStringAdditions::asUIID(piece);
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (ideeOf(*list.at(i)) == idee) {
                named.append(list.takeAt(i));
                break;
            }
        }
    }
    for (qsizetype i = 0; i < named.size(); ++i)
        list.insert(i, named.at(i));
}

// The record of a stored blob, read through the record reader so that every record the document hands out holds
// the values a record has, whatever the blob left out.
std::optional<QVariantMap> decodePreferences(const QByteArray& data)
{
    // An empty blob holds no record; the loader then passes over the row instead of failing.
    if (data.isEmpty())
        return std::nullopt;
    const LGRAccountsDocumentServices& services = LGRAccountsDocumentServices::shared();
    std::optional<QVariantMap> stored = services.decodeAccountPreferences
        ? services.decodeAccountPreferences(data)
        : LWPropertyList::dictionaryFromData(data, LWPropertyList::Strict);
    // This step fills in defaults, so it runs on a successfully decoded dictionary alone; data
    // that could not be decoded stays none and is not turned into a record of defaults.
    if (stored && services.accountPreferencesWithDictionary)
        return services.accountPreferencesWithDictionary(*stored);
    return stored;
}

// The inverse of decodePreferences; the two installed functions must agree on the stored form. An
// empty result means the record could not be encoded, and writeAccountPreferencesToSQLite3 treats
// it as a failure.
QByteArray encodePreferences(const QVariantMap& record)
{
    if (auto& encode = LGRAccountsDocumentServices::shared().encodeAccountPreferences)
        return encode(record);
    return LWPropertyList::toXMLData(record, LWPropertyList::Strict).value_or(QByteArray());
}

// A record whose "account" value is missing or unreadable gets a random identifier, a new one at
// each call, so that it does not pass for the All Accounts record (creator 0, number 0) or for a
// real account in the lookups below.
UIID accountOfPreferences(const QVariantMap& record)
{
    const std::optional<UIID> idee = QKNSDataAdditions::asUIID(record.value(QStringLiteral("account")).toByteArray());
    return idee.value_or(LGRNewRandomIdee());
}

// Empty when no function is installed. Loading and saving then leave out the installation's own
// rows and work with the shared ones.
QString installationUniqueID()
{
    auto& uniqueID = LGRAccountsDocumentServices::shared().installationUniqueID;
    return uniqueID ? uniqueID() : QString();
}

} // namespace

// ---- Loaders -----------------------------------------------------------------------------------------------------

bool LGRAccountsDocument::categories_Load()
{
    // Only the top-level categories are queried, those with the null creator as parent; their
    // subcategories come with them from categoryWithSQLite3. The result stays false until the
    // query has been prepared and bound, so a document without a database fails with an empty
    // list.
    m_categories.clear();
    bool ok = false;
    if (sqlite3* db = database()) {
        QKStatement select(db,
            "SELECT name,creator,number,modifiedDate,parentCreator,parentNumber FROM categories "
            "WHERE parentCreator=?");
        if (select.isValid() && select.bindInt(1, QKNullCreator)) {
            int result;
            ok = true;
            while ((result = select.step()) == SQLITE_ROW) {
                auto category = LGRCategory::categoryWithSQLite3(select.get());
                if (!category) {
                    // A subtree that could not be read whole must not pass for the whole tree.
                    ok = false;
                    break;
                }
                m_categories.append(category);
            }
            // The loop also ends on a read error, so reaching SQLITE_DONE is what proves that no
            // row was missed.
            ok = ok && result == SQLITE_DONE;
        }
    }
    // nameIsGreaterThan is used as a three-way comparison: a negative result puts a before b. The
    // stable sort keeps equal names in the order the rows came.
    std::stable_sort(m_categories.begin(), m_categories.end(),
        [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
    // Runs after a failed load too, so that the cache is rebuilt from the list as it now stands
    // and not left describing the previous one.
    recacheAllCategories();
    return ok;
}

// Loads the currencies, then settles the base currency. The code stored in `general` is tried
// first, or the local currency's code when that column is null or the row is missing; then USD;
// and if neither is in the list, a US Dollar record is made in memory. A successful load therefore
// leaves m_currency set.
bool LGRAccountsDocument::currencies_Load()
{
    m_currencies.clear();
    sqlite3* db = database();
    if (!db)
        return false;
    if (!appendRecordOfEachRow(db, "SELECT * FROM currencies", m_currencies,
            [](sqlite3_stmt* row) { return LGRCurrency::currencyWithSQLite3(row); }))
        return false;
    // A table without currencies is filled with the defaults and saved at once. That changes the
    // database during loading, which is why the document's modification date moves as well.
    if (m_currencies.isEmpty()) {
        m_currencies = defaultCurrencies();
        if (!currencies_Save(db))
            return false;
        m_lastModifiedDate = now();
    }
    QString code = localCurrencyCode();
    {
        QKStatement select(db, "SELECT currency FROM general");
        if (!select.isValid())
            return false;
        const int result = select.step();
        // A null column or a missing row keeps the local code chosen above; only a failed read
        // ends the load.
        if (result == SQLITE_ROW && !select.columnIsNull(0))
            code = select.columnText(0);
        else if (result != SQLITE_ROW && result != SQLITE_DONE)
            return false;
    }
    std::stable_sort(m_currencies.begin(), m_currencies.end(),
        [](const auto& a, const auto& b) { return a->codeIsGreaterThan(*b) < 0; });
    std::shared_ptr<LGRCurrency> base = currencyWithCode(code);
    if (!base)
        base = currencyWithCode(QStringLiteral("USD"));
    if (!base) {
        base = std::make_shared<LGRCurrency>(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"),
            true, QStringLiteral(","), QStringLiteral("."), 1.0, QKNSDateAdditions::dateNumber(LWClock::now()));
        // Appended after the sort, so this fallback stands at the end of the list whatever its
        // code.
        m_currencies.append(base);
    }
    m_currency = base;
    // The base currency has rate 1 in memory, whatever rate its row held.
    m_currency->setRate(1.0);
    return true;
}

// Loads the filters that belong to no account, marked by the null creator in accountCreator.
// Failing midway leaves the folders read so far in the list, so callers must go by the result and
// not by whether the list is empty.
bool LGRAccountsDocument::smartFolders_Load()
{
    removeAllSmartFolders();
    sqlite3* db = database();
    if (!db)
        return false;
    QKStatement select(db,
        "SELECT name,creator,number,accountCreator,accountNumber,modifiedDate FROM filters WHERE "
        "accountCreator=?");
    if (!select.isValid() || !select.bindInt(1, QKNullCreator))
        return false;
    int result;
    while ((result = select.step()) == SQLITE_ROW) {
        auto filter = LGRFilter::filterWithSQLite3(select.get());
        if (!filter)
            return false; // its conditions could not be read whole
        m_smartFolders.append(filter);
    }
    return result == SQLITE_DONE;
}

// Loads the summaries of the document itself, stored under account 0/0. Summaries with another
// account in those columns are left alone here, as they are in summaries_Save.
bool LGRAccountsDocument::summaries_Load()
{
    m_summaries.clear();
    sqlite3* db = database();
    if (!db)
        return false;
    // The column list comes from the class that reads the row, which keeps the positions it reads
    // in step with the query.
    const QByteArray sql = QByteArray("SELECT ") + LGRAccountSummary::summaryColumnList()
        + " FROM summaries WHERE accountCreator = 0 AND accountNumber = 0";
    const bool read = appendRecordOfEachRow(db, sql.constData(), m_summaries,
        [](sqlite3_stmt* row) { return LGRAccountSummary::accountSummaryWithSQLite3(row); });
    std::stable_sort(m_summaries.begin(), m_summaries.end(),
        [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
    return read;
}

bool LGRAccountsDocument::checkAddresses_Load()
{
    m_checkAddresses.clear();
    sqlite3* db = database();
    if (!db)
        return false;
    return appendRecordOfEachRow(db, "SELECT creator,number,address,checkTo,modifiedDate FROM checkaddresses",
        m_checkAddresses, [](sqlite3_stmt* row) { return LGRCheckAddress::checkAddressWithSQLite3(row); });
}

// Loads the payees' last used check addresses, sorted by toIsGreaterThan as a three-way
// comparison. The sort also runs after a failed read, so a partial list is still in order.
bool LGRAccountsDocument::checkTos_Load()
{
    m_checkTos.clear();
    sqlite3* db = database();
    if (!db)
        return false;
    const bool read = appendRecordOfEachRow(db,
        "SELECT checkTo,lastCheckAddressCreator,lastCheckAddressNumber,modifiedDate FROM checktos", m_checkTos,
        [](sqlite3_stmt* row) { return LGRCheckTo::checkToWithSQLite3(row); });
    std::stable_sort(
        m_checkTos.begin(), m_checkTos.end(), [](const auto& a, const auto& b) { return a->toIsGreaterThan(*b) < 0; });
    return read;
}

// Replaces the accounts in memory with those stored and loads their registers in the same pass. A
// row that makes no account ends the load with a failure, and the accounts appended before it stay
// in the list.
bool LGRAccountsDocument::accounts_Load()
{
    // Others may still hold shared pointers to the old accounts, which then outlive the clearing
    // of the list; cutting the link first keeps them from calling back into this document.
    for (const auto& account : std::as_const(m_accounts))
        account->setAccountsController(nullptr);
    m_accounts.clear();
    resetAllAccountsEntries();
    sqlite3* db = database();
    if (!db)
        return false;
    QKStatement select(db, LGRAccount::accountSelectSQL().constData());
    if (!select.isValid())
        return false;
    // One pass over the entries serves every account and folder, instead of a pass for each of them, and one pass
    // over each split line table serves every split entry and every schedule, instead of a scan of the whole table
    // for each of them; the accounts take their registers and records' lines from them as they load.
    m_registersReadAtOnce = LGRAccountRegisters::read(db);
    // Drops the bulk rows on each way out, early returns included. They are a snapshot taken for
    // this load; kept longer, they would answer later requests with outdated entries.
    const auto done = qScopeGuard([this] { m_registersReadAtOnce.reset(); });
    int result;
    while ((result = select.step()) == SQLITE_ROW) {
        auto account = LGRAccount::accountWithSQLite3(select.get(), this);
        // None is an account that could not be read (the error reported): opening without it would hide it.
        if (!account)
            return false;
        m_accounts.append(account);
        // Loaded now, so the opening can tell a register that could not be read whole (the account keeps its
        // stored balance then; the errors stay collected).
        account->entries();
    }
    return result == SQLITE_DONE;
}

// Hands an account, or one of its folders, its part of the bulk read. Outside accounts_Load there
// is no bulk read and the answer is no value, which is not the same as an empty list: it says
// nothing about whether the register has entries.
std::optional<LGREntryList> LGRAccountsDocument::entriesReadAtOnce(
    const UIID& account, const std::optional<UIID>& folder)
{
    if (!m_registersReadAtOnce)
        return std::nullopt;
    return m_registersReadAtOnce->take(database(), account, folder);
}

// The rows come from the bulk read that accounts_Load drops when it returns, so the pointer must
// not be kept beyond that load. Null when no bulk read is held.
const LGRSplitLineRows* LGRAccountsDocument::splitLinesReadAtOnce(LGRAccountRegisters::SplitLinesOf owners)
{
    return m_registersReadAtOnce ? m_registersReadAtOnce->splitLines(database(), owners) : nullptr;
}

// Restores the settings held in the one row of `general`. It needs the currencies, summaries,
// accounts and smart folders in memory already, because it looks up or reorders them; run earlier,
// it would find nothing to select and nothing to sort.
bool LGRAccountsDocument::general_Load()
{
    sqlite3* db = database();
    if (!db)
        return false;
    // The values are read by position, counted from 0: currency is 0, accountsOrder 12, printInfo
    // 18 and documentID 19. A column inserted in the middle shifts the numbers after it, so new
    // ones belong at the end.
    QKStatement select(db,
        "SELECT currency,password,allAccountsFilterType,allAccountsFilterData,allAccountsResolvedFilterType,"
        "allAccountsTaxDeductibleFilterType,allAccountsReconciledFilterType,allAccountsDateFilterType,"
        "allAccountsDateFilterStartDate,allAccountsDateFilterEndDate,selectedSummaryCreator,selectedSummaryNumber,"
        "accountsOrder,smartFoldersOrder,selectedAccountCreator,selectedAccountNumber,selectedSubAccountCreator,"
        "selectedSubAccountNumber,printInfo,documentID FROM general");
    if (!select.isValid())
        return false;
    const int result = select.step();
    if (result != SQLITE_ROW)
        return false;
    auto& services = LGRAccountsDocumentServices::shared();
    // A null or unknown code leaves the base currency that currencies_Load settled on.
    if (!select.columnIsNull(0))
        if (auto base = currencyWithCode(select.columnText(0)))
            m_currency = base;
    const QByteArray digest = select.columnBlob(1);
    m_password = digest.isEmpty() ? QByteArray() : digest;
    // Without this preference the filter members keep the values they have, and the stored ones
    // are ignored. writeAllAccountsFilterToSQLite3 does not ask for the preference, so the next
    // general_Save overwrites the stored settings with the members.
    if (services.saveFilterSettings && services.saveFilterSettings()) {
        allAccountsFilterType = static_cast<int32_t>(select.columnInt(2));
        if (!select.columnIsNull(3))
            allAccountsFilterData = select.columnText(3);
        allAccountsResolvedFilterType = static_cast<int32_t>(select.columnInt(4));
        allAccountsTaxDeductibleFilterType = static_cast<int32_t>(select.columnInt(5));
        allAccountsReconciledFilterType = static_cast<int32_t>(select.columnInt(6));
        allAccountsDateFilterType = static_cast<int32_t>(select.columnInt(7));
        allAccountsDateFilterStartDate = static_cast<int32_t>(select.columnInt(8));
        allAccountsDateFilterEndDate = static_cast<int32_t>(select.columnInt(9));
    }
    // general_Save stores a random identifier when no summary is selected; the lookup is then
    // expected to find none, which clears the selection.
    selectSummary(summaryWithIdee(
        LGRMakeIdee(static_cast<int32_t>(select.columnInt(10)), static_cast<int32_t>(select.columnInt(11)))));
    // A null order leaves the accounts as accounts_Load listed them. Accounts missing from the
    // text, such as ones added since it was written, follow the named ones.
    if (!select.columnIsNull(12))
        applyOrderText(m_accounts, select.columnText(12), [](const LGRAccount& a) { return a.idee(); });
    if (!select.columnIsNull(13))
        applyOrderText(m_smartFolders, select.columnText(13), [](const LGRFilter& f) { return f.idee(); });
    m_currentAccountIdee
        = LGRMakeIdee(static_cast<int32_t>(select.columnInt(14)), static_cast<int32_t>(select.columnInt(15)));
    m_currentSubAccountIdee
        = LGRMakeIdee(static_cast<int32_t>(select.columnInt(16)), static_cast<int32_t>(select.columnInt(17)));
    // Print settings come from the file: only plain property-list values are accepted.
    m_printInfo.clear();
    const QByteArray printInfo = select.columnBlob(18);
    // Unreadable print settings are logged and dropped without failing the load; the document
    // opens with none.
    if (!printInfo.isEmpty()) {
        QString why;
        if (auto settings = LWPropertyList::dictionaryFromData(printInfo, LWPropertyList::Strict, &why))
            m_printInfo = *settings;
        else
            QKLog(why);
    }
    const QString documentID = select.columnIsNull(19) ? QString() : select.columnText(19);
    setDocumentID(isUsableDocumentID(documentID) ? documentID : QString());
    m_authenticated = m_password.isEmpty() || m_password == passwordDigest(QStringLiteral(""));
    return true;
}

// Settles the document's identifier alone, without the rest of general_Load, and writes it back. A
// stored text that is not usable is passed on as an empty string, and the row then gets whatever
// setDocumentID left in m_documentID. The UPDATE also runs when the stored identifier was usable.
bool LGRAccountsDocument::documentID_Load()
{
    sqlite3* db = database();
    if (!db)
        return false;
    QString stored;
    {
        QKStatement select(db, "SELECT documentID FROM general");
        if (!select.isValid())
            return false;
        const int result = select.step();
        if (result != SQLITE_ROW) {
            // A finished query without a row is no SQLite error, so the cause has to be reported
            // here.
            if (result == SQLITE_DONE)
                QKErrors::addErrorNamedDetails(QStringLiteral("unableToStepDatabaseStatement"),
                    QCoreApplication::translate("LGRAccountsDocument", "The document's general settings are missing."));
            return false;
        }
        if (!select.columnIsNull(0))
            stored = select.columnText(0);
    }
    setDocumentID(isUsableDocumentID(stored) ? stored : QString());
    QKStatement update(db, "UPDATE general SET documentID=?");
    return update.isValid() && update.bindText(1, m_documentID) && stepUpdateOfOneRow(update, db);
}

// Builds one record per account from two sets of rows. Those under this installation's identifier
// go straight into m_accountPreferences; the shared ones are gathered apart and fill the gaps
// afterwards. Needs the accounts loaded, since a shared record whose account is not found is
// passed over.
bool LGRAccountsDocument::accountPreferences_Load()
{
    m_accountPreferences.clear();
    sqlite3* db = database();
    if (!db)
        return false;
    const QString own = installationUniqueID();
    QList<QVariantMap> shared;
    for (const QString& owner : { sharedPreferencesOwner, own }) {
        if (owner.isEmpty())
            continue;
        if (LGRLoggingMode >= LGRLogging::Some)
            QKLog(QStringLiteral("Loading Account preferences for %1").arg(owner));
        QKStatement select(db, "SELECT preferences FROM accountpreferences WHERE uniqueID=?");
        if (!select.isValid() || !select.bindText(1, owner))
            return false;
        int result;
        while ((result = select.step()) == SQLITE_ROW) {
            // A record that cannot be decoded costs that account its view settings, not the
            // document its opening.
            std::optional<QVariantMap> record = decodePreferences(select.columnBlob(0));
            if (!record)
                continue;
            (owner == sharedPreferencesOwner ? shared : m_accountPreferences).append(*record);
        }
        if (result != SQLITE_DONE)
            return false;
    }
    for (const QVariantMap& record : std::as_const(shared)) {
        const UIID idee = accountOfPreferences(record);
        auto account = accountWithIdee(idee);
        if (!account)
            continue;
        // The installation's own record wins over the shared one. If accounts A and B have shared
        // records and A also has an own one, A keeps its own and B gets the shared one.
        if (!_accountPreferencesForAccountWithIdee(idee))
            m_accountPreferences.append(record);
        // Taken from the shared record even when the installation has a record of its own for the
        // account, so the last check number and entry date follow what was last saved under the
        // shared owner.
        account->setLastCheckNumber(record.value(QStringLiteral("lastCheckNumber")).toInt());
        account->setLastEntryDate(record.value(QStringLiteral("lastEntryDate")).toInt());
    }
    return true;
}

// ---- View preferences ----------------------------------------------------------------------------------------

std::optional<QVariantMap> LGRAccountsDocument::_accountPreferencesForAccountWithIdee(const UIID& idee) const
{
    // Gives a copy and creates nothing, so it can be used to ask whether a record exists;
    // accountPreferencesForAccountWithIdee would add one.
    for (const QVariantMap& record : m_accountPreferences)
        if (accountOfPreferences(record) == idee)
            return record;
    return std::nullopt;
}

// Each account's view preferences are one record in memory with several writers: the register's lists (their
// tables), the entry sheets and the import ("lastEntryDate", "lastCheckNumber"), the reminder sheet (its interval and
// last reminder). A writer changes the keys it owns on the record handed out here, as it stands now, in one step; a
// copy taken earlier is never written back whole (LGRAccountPreferences::storeOwnedValues), as it would undo what
// other writers stored since. Setting a record whole is for a record being made (a new account's).
QVariantMap& LGRAccountsDocument::accountPreferencesForAccountWithIdee(const UIID& idee)
{
    // The reference points into m_accountPreferences. Adding or removing a record can move the
    // elements, so it must be used at once and not held across another call that may do either.
    for (QVariantMap& record : m_accountPreferences)
        if (accountOfPreferences(record) == idee)
            return record;
    const bool allAccounts = idee.creator == 0 && idee.number == 0;
    auto& defaults = LGRAccountsDocumentServices::shared().defaultAccountPreferences;
    QVariantMap record = defaults ? defaults(allAccounts) : QVariantMap();
    // Set after the defaults, so that it replaces any account they name. Without this key the next
    // lookup would miss the record and append another one.
    record.insert(QStringLiteral("account"), QKNSDataAdditions::dataWithUIID(idee));
    m_accountPreferences.append(record);
    return m_accountPreferences.last();
}

void LGRAccountsDocument::setAccountPreferencesForAccountWithIdee(const UIID& idee, const QVariantMap& record)
{
    QVariantMap& stored = accountPreferencesForAccountWithIdee(idee);
    // The given record replaces the stored one whole, its account included, so the key is written
    // again below; a record copied from another account would otherwise answer for that account.
    stored = record;
    stored.insert(QStringLiteral("account"), QKNSDataAdditions::dataWithUIID(idee));
}

// Removes the record from memory only. Its rows go at the next accountPreferences_Save, which
// deletes the rows of both owners and writes back the records still held.
void LGRAccountsDocument::removeAccountPreferencesForAccountWithIdee(const UIID& idee)
{
    for (qsizetype i = 0; i < m_accountPreferences.size(); ++i) {
        if (accountOfPreferences(m_accountPreferences.at(i)) == idee) {
            m_accountPreferences.removeAt(i);
            return;
        }
    }
}

// ---- Writers -----------------------------------------------------------------------------------------------------

bool LGRAccountsDocument::accounts_Save(sqlite3* db)
{
    // Writes the accounts in the list and deletes nothing: the row of an account no longer listed
    // is not touched by this loop.
    if (!db)
        return false;
    return QKWithSavepoint(db, "accounts_Save", [&] { return writeEachToSQLite3(std::as_const(m_accounts), db); });
}

// Stores the settings row in one savepoint: first the columns bound here, then the filter and the
// two orders through their own writers. If one of those fails, the columns already written are put
// back too.
bool LGRAccountsDocument::general_Save(sqlite3* db)
{
    if (!db)
        return false;
    return QKWithSavepoint(db, "general_Save", [&] {
        QKStatement update(db,
            "UPDATE general SET currency=?,password=?,selectedSummaryCreator=?,selectedSummaryNumber=?,appVersion=?,"
            "dataVersion=?,selectedAccountCreator=?,selectedAccountNumber=?,selectedSubAccountCreator=?,"
            "selectedSubAccountNumber=?,printInfo=?,documentID=?");
        if (!update.isValid())
            return false;
        UIID summary = LGRNewRandomIdee();
        if (auto selected = selectedSummary())
            summary = selected->idee();
        // The keys starting with "PM" are left out of a copy; m_printInfo keeps them for as long
        // as the document is open.
        QVariantMap printInfo = m_printInfo;
        for (auto it = printInfo.begin(); it != printInfo.end();)
            it = it.key().startsWith(QStringLiteral("PM")) ? printInfo.erase(it) : std::next(it);
        // Settings that cannot be encoded are stored as an empty blob, which general_Load reads as
        // none, instead of making the whole save fail.
        const QByteArray printData = printInfo.isEmpty()
            ? QByteArray("")
            : LWPropertyList::toXMLData(printInfo, LWPropertyList::Strict).value_or(QByteArray(""));
        const bool bound = update.bindText(1, currency()->code())
            && update.bindBlob(2, m_password.isEmpty() ? QByteArray("") : m_password)
            && update.bindInt(3, summary.creator) && update.bindInt(4, summary.number)
            && update.bindText(5, LWBundle::shortVersionString()) && update.bindInt(6, LGRDocumentSchema::dataVersion)
            && update.bindInt(7, m_currentAccountIdee.creator) && update.bindInt(8, m_currentAccountIdee.number)
            && update.bindInt(9, m_currentSubAccountIdee.creator) && update.bindInt(10, m_currentSubAccountIdee.number)
            && update.bindBlob(11, printData) && update.bindText(12, m_documentID.isEmpty() ? QString() : m_documentID);
        if (!bound || !stepUpdateOfOneRow(update, db))
            return false;
        return writeAllAccountsFilterToSQLite3(db) && writeAccountsOrderToSQLite3(db)
            && writeSmartFoldersOrderToSQLite3(db);
    });
}

// Updates just the filter columns, so a filter change can be stored without rewriting the other
// settings. general_Save uses it too.
bool LGRAccountsDocument::writeAllAccountsFilterToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKStatement update(db,
        "UPDATE general SET allAccountsFilterType=?,allAccountsFilterData=?,allAccountsResolvedFilterType=?,"
        "allAccountsTaxDeductibleFilterType=?,allAccountsReconciledFilterType=?,allAccountsDateFilterType=?,"
        "allAccountsDateFilterStartDate=?,allAccountsDateFilterEndDate=?");
    return update.isValid() && update.bindInt(1, allAccountsFilterType) && update.bindText(2, allAccountsFilterData)
        && update.bindInt(3, allAccountsResolvedFilterType) && update.bindInt(4, allAccountsTaxDeductibleFilterType)
        && update.bindInt(5, allAccountsReconciledFilterType) && update.bindInt(6, allAccountsDateFilterType)
        && update.bindInt(7, allAccountsDateFilterStartDate) && update.bindInt(8, allAccountsDateFilterEndDate)
        && stepUpdateOfOneRow(update, db);
}

// Stores the visible accounts first, then the hidden ones. When both lists are empty it succeeds
// without writing, so an order stored earlier is kept and not replaced by an empty text.
bool LGRAccountsDocument::writeAccountsOrderToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    if (m_accountsVisible.isEmpty() && m_accountsHidden.isEmpty())
        return true;
    QList<UIID> idees;
    for (const auto& account : std::as_const(m_accountsVisible))
        idees.append(account->idee());
    for (const auto& account : std::as_const(m_accountsHidden))
        idees.append(account->idee());
    QKStatement update(db, "UPDATE general SET accountsOrder=?");
    return update.isValid() && update.bindText(1, orderText(idees)) && stepUpdateOfOneRow(update, db);
}

bool LGRAccountsDocument::writeSmartFoldersOrderToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QList<UIID> idees;
    for (const auto& filter : std::as_const(m_smartFolders))
        idees.append(filter->idee());
    const QString text = orderText(idees);
    QKStatement update(db, "UPDATE general SET smartFoldersOrder=?");
    // A null text, the result of an empty list, becomes an empty one before it is bound. Unlike
    // the accounts' order, an empty list of smart folders does overwrite the stored order.
    return update.isValid() && update.bindText(1, text.isNull() ? QStringLiteral("") : text)
        && stepUpdateOfOneRow(update, db);
}

// Stores the selection alone, the same four columns general_Save writes among others.
bool LGRAccountsDocument::writeSelectedAccountToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKStatement update(db,
        "UPDATE general SET selectedAccountCreator=?,selectedAccountNumber=?,selectedSubAccountCreator=?,"
        "selectedSubAccountNumber=?");
    return update.isValid() && update.bindInt(1, m_currentAccountIdee.creator)
        && update.bindInt(2, m_currentAccountIdee.number) && update.bindInt(3, m_currentSubAccountIdee.creator)
        && update.bindInt(4, m_currentSubAccountIdee.number) && stepUpdateOfOneRow(update, db);
}

bool LGRAccountsDocument::categories_Save(sqlite3* db)
{
    if (!db)
        return false;
    return QKWithSavepoint(db, "categories_Save", [&] {
        // This clears categories of every level, while m_categories was loaded with the top-level
        // ones alone. Subcategories therefore stay in the table only as far as each category's
        // writer stores them with it.
        QKStatement remove(db, "DELETE FROM categories");
        if (!remove.stepDone())
            return false;
        return writeEachToSQLite3(std::as_const(m_categories), db);
    });
}

// Compares the list with the table, so that unchanged rows get no new date. With USD, EUR and GBP
// stored, and USD, an edited EUR and a new CHF in memory, USD is written without a new date, EUR
// and CHF are stamped, and GBP is deleted and recorded as removed.
bool LGRAccountsDocument::currencies_Save(sqlite3* db)
{
    if (!db)
        return false;
    return QKWithSavepoint(db, "currencies_Save", [&] {
        // What is stored now, by code as the table compares codes (ASCII letters ignoring case).
        QHash<QString, QVariantMap> stored;
        {
            QKStatement select(db, "SELECT * FROM currencies");
            if (!select.isValid())
                return false;
            int result;
            while ((result = select.step()) == SQLITE_ROW)
                if (auto currency = LGRCurrency::currencyWithSQLite3(select.get()))
                    stored.insert(currency->code().toUpper(), currency->asDictionary());
            if (result != SQLITE_DONE)
                return false;
        }
        // One time for the whole run, so changes and removals of the same save carry equal stamps.
        const double time = now();
        for (const auto& currency : std::as_const(m_currencies)) {
            const QString key = currency->code().toUpper();
            const auto before = stored.constFind(key);
            // Must be worked out before the next line, as removing the entry makes the iterator
            // `before` invalid. What is left in `stored` after the loop is exactly the currencies
            // no longer listed.
            const bool changed = before == stored.constEnd() || *before != currency->asDictionary();
            stored.remove(key);
            if (!currency->writeToSQLite3(db))
                return false;
            // A changed row must be newer than the other copy's, or a merge would bring the old values back.
            if (changed) {
                QKStatement touch(db, "UPDATE currencies SET modifiedDate=? WHERE code = ? COLLATE NOCASE");
                if (!touch.isValid() || !touch.bindDouble(1, time) || !touch.bindText(2, currency->code())
                    || !stepUpdateOfOneRow(touch, db))
                    return false;
            }
        }
        // Removed currencies leave a record, so a merge does not bring them back from the other copy.
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
            // The code as stored, not the map's key, which was put in capitals for the comparison.
            const QString code = it.value().value(QStringLiteral("code")).toString();
            QKStatement remove(db, "DELETE FROM currencies WHERE code = ? COLLATE NOCASE");
            if (!remove.isValid() || !remove.bindText(1, code) || !remove.stepDone())
                return false;
            QKStatement record(db, "INSERT INTO removedcurrencies (code,removedDate) VALUES (?,?)");
            if (!record.isValid() || !record.bindText(1, code) || !record.bindDouble(2, time) || !record.stepDone())
                return false;
        }
        QKStatement base(db, "UPDATE general SET currency=?");
        return base.isValid() && base.bindText(1, currency()->code()) && stepUpdateOfOneRow(base, db);
    });
}

// Writes the listed smart folders without deleting rows. Their order is a separate matter, see
// writePostSmartFolderEditDataToSQLite3.
bool LGRAccountsDocument::smartFolders_Save(sqlite3* db)
{
    if (!db)
        return false;
    return QKWithSavepoint(
        db, "smartFolders_Save", [&] { return writeEachToSQLite3(std::as_const(m_smartFolders), db); });
}

bool LGRAccountsDocument::summaries_Save(sqlite3* db)
{
    if (!db)
        return false;
    return QKWithSavepoint(db, "writeSummariesToSQLite3", [&] {
        // Clears the document's own summaries, those under account 0/0, before writing the list
        // again, so one taken off the list does not stay behind.
        QKStatement remove(db, "DELETE FROM summaries WHERE accountCreator=? AND accountNumber=?");
        if (!remove.isValid() || !remove.bindInt(1, 0) || !remove.bindInt(2, 0) || !remove.stepDone())
            return false;
        for (const auto& summary : std::as_const(m_summaries))
            if (!summary->writeToSQLite3WithAccountIdee(db, LGRMakeIdee(0, 0)))
                return false;
        return true;
    });
}

// Finds the removed addresses by comparing the table with the list. With 1/5 and 1/6 stored and
// 1/6 and 1/7 in memory, 1/5 is deleted and recorded as removed, and 1/6 and 1/7 are written.
bool LGRAccountsDocument::checkAddresses_Save(sqlite3* db)
{
    if (!db)
        return false;
    return QKWithSavepoint(db, "checkAddresses_Save", [&] {
        QSet<quint64> listed;
        for (const auto& address : std::as_const(m_checkAddresses))
            listed.insert(address->idee().packed());
        // Gathered first and deleted once the query has finished, because deleting rows from a
        // table while stepping through it leaves open which rows SQLite still visits.
        QList<UIID> removed;
        {
            QKStatement select(db, "SELECT creator,number FROM checkaddresses");
            if (!select.isValid())
                return false;
            int result;
            while ((result = select.step()) == SQLITE_ROW) {
                const UIID idee
                    = LGRMakeIdee(static_cast<int32_t>(select.columnInt(0)), static_cast<int32_t>(select.columnInt(1)));
                if (!listed.contains(idee.packed()))
                    removed.append(idee);
            }
            if (result != SQLITE_DONE)
                return false;
        }
        for (const UIID& idee : std::as_const(removed)) {
            QKStatement remove(db, "DELETE FROM checkaddresses WHERE creator=? AND number=?");
            if (!remove.isValid() || !remove.bindInt(1, idee.creator) || !remove.bindInt(2, idee.number)
                || !remove.stepDone())
                return false;
        }
        // Removed addresses leave a record, so a merge does not bring them back from the other copy.
        if (!removed.isEmpty()
            && !LGRRemovalRecords::addIdeesToRemovedTableNamedInSQLite3(
                removed, QStringLiteral("removedcheckaddresses"), db))
            return false;
        return writeEachToSQLite3(std::as_const(m_checkAddresses), db);
    });
}

bool LGRAccountsDocument::checkTos_Save(sqlite3* db)
{
    if (!db)
        return false;
    return QKWithSavepoint(db, "checkTos_Save", [&] { return writeEachToSQLite3(std::as_const(m_checkTos), db); });
}

bool LGRAccountsDocument::accountPreferences_Save(sqlite3* db)
{
    if (!db)
        return false;
    bool tableUnusable = false;
    if (writeAccountPreferencesToSQLite3(db, tableUnusable))
        return true;
    // View settings are the one table a document can lose without losing money: when it cannot even be emptied,
    // the working copy is rebuilt without what of it is damaged and the write runs once more. Only the working
    // connection, and only outside any larger write of the caller's (closing it there would undo that write).
    if (!tableUnusable || db != m_database || !sqlite3_get_autocommit(db))
        return false;
    QKLog(QStringLiteral("Repairing the view settings of the working database:  %1").arg(m_workingDatabasePath));
    auto& services = LGRAccountsDocumentServices::shared();
    // The connection is closed before the file is salvaged in place. From here on `db` is no
    // longer valid, for the caller as well: after this path the connection has to be fetched again
    // with database().
    if (!closeDatabase() || !services.repairDatabase
        || !services.repairDatabase(m_workingDatabasePath, { QStringLiteral("accountpreferences") }))
        return false;
    sqlite3* reopened = database();
    return reopened && writeAccountPreferencesToSQLite3(reopened, tableUnusable);
}

// Replaces the rows of this installation and of the shared owner; those of other installations
// stay. tableUnusable is set only when the old rows cannot be deleted or the insert cannot be
// prepared. A record that fails to encode or insert leaves it false, so accountPreferences_Save
// does not start a repair for it.
bool LGRAccountsDocument::writeAccountPreferencesToSQLite3(sqlite3* db, bool& tableUnusable)
{
    tableUnusable = false;
    const QString own = installationUniqueID();
    return QKWithSavepoint(db, "accountPreferences_Save", [&] {
        QKStatement remove(db, "DELETE FROM accountpreferences WHERE uniqueID=? OR uniqueID=?");
        if (!remove.isValid() || !remove.bindText(1, sharedPreferencesOwner)
            || !remove.bindText(2, own.isEmpty() ? sharedPreferencesOwner : own) || !remove.stepDone()) {
            tableUnusable = true;
            return false;
        }
        QKStatement insert(db,
            "INSERT into accountpreferences (accountCreator,accountNumber,uniqueID,preferences,modifiedDate) VALUES "
            "(?,?,?,?,?)");
        if (!insert.isValid()) {
            tableUnusable = true;
            return false;
        }
        const double time = now();
        for (const QVariantMap& record : std::as_const(m_accountPreferences)) {
            const UIID idee = accountOfPreferences(record);
            const QByteArray data = encodePreferences(record);
            // Failing here lets the savepoint bring the deleted rows back; skipping the record
            // would lose the account's stored settings.
            if (data.isEmpty()) {
                QKErrors::addErrorNamedDetails(QStringLiteral("unableToStepDatabaseStatement"),
                    QCoreApplication::translate("LGRAccountsDocument", "A view setting can't be stored."));
                return false;
            }
            // Each record is stored once per owner: three records make six rows, or three when the
            // installation has no identifier. The shared copy is what an installation without a
            // record of its own falls back on in accountPreferences_Load.
            for (const QString& owner : { own, sharedPreferencesOwner }) {
                if (owner.isEmpty())
                    continue;
                if (!insert.bindInt(1, idee.creator) || !insert.bindInt(2, idee.number) || !insert.bindText(3, owner)
                    || !insert.bindBlob(4, data) || !insert.bindDouble(5, time) || !insert.stepDone())
                    return false;
                // SQLite refuses new bindings on a statement that has been stepped until it is
                // reset.
                insert.reset();
            }
        }
        return true;
    });
}

// Stores the whole document, stopping at the first writer that fails. The writers' own savepoints
// nest in this one, so tables already written in this run are put back as well.
bool LGRAccountsDocument::writeDocumentTablesToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    return QKWithSavepoint(db, "writeDocumentTables", [&] {
        return accounts_Save(db) && general_Save(db) && categories_Save(db) && currencies_Save(db)
            && smartFolders_Save(db) && summaries_Save(db) && checkAddresses_Save(db) && checkTos_Save(db)
            && accountPreferences_Save(db);
    });
}

// ---- Single-purpose writers of smart folders and summaries -------------------------------------------------------

bool LGRAccountsDocument::writePostSmartFolderEditDataToSQLite3(sqlite3* db)
{
    // The folders and their order are stored in one savepoint, so a failure cannot leave a new
    // order beside the old folders.
    if (!db)
        return false;
    return QKWithSavepoint(db, "writePostSmartFolderEditDataToSQLite3",
        [&] { return smartFolders_Save(db) && writeSmartFoldersOrderToSQLite3(db); });
}

// Writes one document-level summary, under account 0/0 as in summaries_Save, without deleting or
// rewriting the others.
bool LGRAccountsDocument::writeSummaryToSQLite3(LGRAccountSummary& summary, sqlite3* db)
{
    if (!db)
        return false;
    return summary.writeToSQLite3WithAccountIdee(db, LGRMakeIdee(0, 0));
}

// The date is set on the object before the connection is checked, so it stays changed in memory
// even when the result is false. A summary that has no row yet counts as a failure, since the
// UPDATE matches nothing.
bool LGRAccountsDocument::updateSummaryModifiedDateWithSQLite3(LGRAccountSummary& summary, sqlite3* db)
{
    summary.setModifiedDate(now());
    if (!db)
        return false;
    QKStatement update(db, "UPDATE summaries SET modifiedDate=? WHERE creator=? AND number=?");
    return update.isValid() && update.bindDouble(1, summary.modifiedDate()) && update.bindInt(2, summary.idee().creator)
        && update.bindInt(3, summary.idee().number) && stepUpdateOfOneRow(update, db);
}

// Removes the stored row by identifier and passes the style on unchanged; the summary object and
// m_summaries are not touched, so taking it off the list is up to the caller.
bool LGRAccountsDocument::removeSummaryFromSQLite3TrackRemovesStyle(
    const LGRAccountSummary& summary, sqlite3* db, int32_t style)
{
    if (!db)
        return false;
    return LGRAccountSummary::removeSummaryIdeeFromSQLite3TrackRemovesStyle(summary.idee(), db, style);
}
