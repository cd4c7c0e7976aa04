/*
 * Holds one report definition and moves it between member fields, an options dictionary and a row
 * of the summaries table. Reading a row and copying both pass through the dictionary, while
 * writing binds the fields straight into an UPDATE or INSERT. The date window is worked out on
 * request from a style code and the entries, and the running balances walk the points left by the
 * last computation. Entries and accounts come from the caller and are not among the stored
 * options. The arithmetic itself is handed to LGRAccountSummaryComputation.
 */
#include "model/recurring/LGRAccountSummary.h"

#include "foundation/LGRCurrency.h"
#include "foundation/QKDateRangeForStyle.h"
#include "foundation/QKNSDateAdditions.h"
#include "foundation/QKRounding.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountsDocumentInterface.h"
#include "model/LGRModelSupport.h"
#include "model/recurring/LGRAccountSummaryComputation.h"
#include "model/recurring/LGRScheduleCalendar.h"
#include "platform/LWClock.h"
#include "platform/LWPropertyList.h"

#include <QCoreApplication>

using namespace LGRModelSupport;

namespace {

// Position links a key to its field: optionsAsDictionary() and setOptionsFromDictionary() list the
// fields in this same order and loop to a fixed 11. A new key needs its field at the same index in
// both and a higher limit, or values land under the wrong key.
const char* const kIntegerKeys[] = { "dateRangeStyle", "startDate", "endDate", "showStyle", "showResolved",
    "showTaxDeductible", "showChecks", "groupEntriesStyle", "subtotalPeriodStyle", "filterType", "subtotalChartStyle" };
// Same pairing for the switches, with a limit of 8. showResolved, showTaxDeductible and showChecks
// travel as integers because they have a third state, 2.
const char* const kBoolKeys[] = { "showDebits", "showDeposits", "subtotalDescriptions", "subtotalTypes",
    "subtotalToFroms", "subtotalCategories", "parentCategorySubtotalsIncludeSubcategorySubtotals", "filter" };

} // namespace

LGRAccountSummary::LGRAccountSummary()
    : m_name(QCoreApplication::translate("LGRAccountSummary", "Untitled Summary"))
    , m_idee(LGRNewRandomIdee())
    , m_modifiedDate(LWClock::timeIntervalSinceReferenceDate())
{
    // Replaces the 0 that the header gives both dates, so a style that keeps the stored window
    // begins with a single day, today.
    m_startDate = m_endDate = LGRScheduleCalendar::numberOfDate(LWClock::today());
}

std::shared_ptr<LGRAccountSummary> LGRAccountSummary::accountSummary()
{
    return std::make_shared<LGRAccountSummary>();
}

std::shared_ptr<LGRAccountSummary> LGRAccountSummary::summaryWithOptionsDictionaryEntries(
    const QVariantMap* dictionary, const LGRAccountEntryList& entries)
{
    auto summary = LGRAccountSummary::accountSummary();
    summary->initWithOptionsDictionaryEntries(dictionary, entries);
    return summary;
}

void LGRAccountSummary::initWithOptionsDictionaryEntries(
    const QVariantMap* dictionary, const LGRAccountEntryList& entries)
{
    if (!dictionary)
        return;
    setEntries(entries);
    setOptionsFromDictionary(*dictionary);
}

// An option survives the copy only if both dictionary methods handle it. The identity is among
// them, so writing the copy to the same database updates the row of the original.
std::shared_ptr<LGRAccountSummary> LGRAccountSummary::copy() const
{
    const QVariantMap options = optionsAsDictionary();
    return summaryWithOptionsDictionaryEntries(&options, m_entries);
}

QVariantMap LGRAccountSummary::optionsAsDictionary() const
{
    QVariantMap d;
    d[QStringLiteral("name")] = m_name;
    d[QStringLiteral("idee")] = dataWithUIID(m_idee);
    d[QStringLiteral("modifiedDate")] = m_modifiedDate;
    d[QStringLiteral("filterData")] = m_filterData;
    const int32_t integers[]
        = { m_dateRangeStyle, m_startDate, m_endDate, m_showStyle, m_showResolved, m_showTaxDeductible, m_showChecks,
              m_groupEntriesStyle, m_subtotalPeriodStyle, m_filterType, m_subtotalChartStyle };
    for (int i = 0; i < 11; ++i)
        d[QLatin1String(kIntegerKeys[i])] = integers[i];
    const bool switches[] = { m_showDebits, m_showDeposits, m_subtotalDescriptions, m_subtotalTypes, m_subtotalToFroms,
        m_subtotalCategories, m_parentCategorySubtotalsIncludeSubcategorySubtotals, m_filter };
    for (int i = 0; i < 8; ++i)
        d[QLatin1String(kBoolKeys[i])] = switches[i];
    return d;
}

// Lays the given options over the present ones: a key that is absent or of the wrong kind leaves
// its field alone. A dictionary holding just showStyle = 1 changes that one field. The idee key is
// tested for presence only, so whatever it holds goes through asUIID().
void LGRAccountSummary::setOptionsFromDictionary(const QVariantMap& d)
{
    if (isText(d.value(QStringLiteral("name"))))
        setName(d.value(QStringLiteral("name")).toString());
    if (d.contains(QStringLiteral("idee")))
        m_idee = asUIID(d.value(QStringLiteral("idee")));
    if (LWPropertyList::isNumberOrBoolean(d.value(QStringLiteral("modifiedDate"))))
        m_modifiedDate = d.value(QStringLiteral("modifiedDate")).toDouble();
    if (isText(d.value(QStringLiteral("filterData"))))
        setFilterData(d.value(QStringLiteral("filterData")).toString());
    int32_t* integers[]
        = { &m_dateRangeStyle, &m_startDate, &m_endDate, &m_showStyle, &m_showResolved, &m_showTaxDeductible,
              &m_showChecks, &m_groupEntriesStyle, &m_subtotalPeriodStyle, &m_filterType, &m_subtotalChartStyle };
    for (int i = 0; i < 11; ++i) {
        const QVariant value = d.value(QLatin1String(kIntegerKeys[i]));
        // An absent key yields an invalid QVariant, which toInt() would turn into 0, wiping out
        // defaults such as showResolved = 2; hence the test first.
        if (LWPropertyList::isNumberOrBoolean(value))
            *integers[i] = value.toInt();
    }
    bool* switches[] = { &m_showDebits, &m_showDeposits, &m_subtotalDescriptions, &m_subtotalTypes, &m_subtotalToFroms,
        &m_subtotalCategories, &m_parentCategorySubtotalsIncludeSubcategorySubtotals, &m_filter };
    for (int i = 0; i < 8; ++i) {
        const QVariant value = d.value(QLatin1String(kBoolKeys[i]));
        if (LWPropertyList::isNumberOrBoolean(value))
            *switches[i] = value.toBool();
    }
}

// The order is a contract with SQLite3ToOptionsDictionary(), which reads by position: name is
// column 2, creator and number 3 and 4, modifiedDate 25. A column inserted in the middle shifts
// the indexes after it.
const char* LGRAccountSummary::summaryColumnList()
{
    return "accountCreator,accountNumber,name,creator,number,dateRangeStructure,startDate,endDate,showStyle,"
           "groupEntriesStyle,showDebits,showDeposits,showResolved,showTaxDeductible,showChecks,subtotalChartStyle,"
           "subtotalDescriptions,subtotalTypes,subtotalToFroms,subtotalCategories,subtotalPeriodStyle,"
           "parentCategorySubtotalsIncludeSubcategorySubtotals,filter,filterType,filterData,modifiedDate";
}

// The statement must already stand on a row. Columns 0 and 1, the owning account, are not carried
// over. SQLite reads a NULL number as 0, so such a column sets 0 or false instead of leaving the
// default, whereas a null name or filterData is left out and keeps it.
QVariantMap LGRAccountSummary::SQLite3ToOptionsDictionary(sqlite3_stmt* s)
{
    if (!s)
        return {};
    QVariantMap d;
    const QString name = columnTextOrNull(s, 2);
    if (!name.isNull())
        d[QStringLiteral("name")] = name;
    d[QStringLiteral("idee")] = dataWithUIID(LGRMakeIdee(sqlite3_column_int(s, 3), sqlite3_column_int(s, 4)));
    auto integer = [&](const char* key, int column) { d[QLatin1String(key)] = sqlite3_column_int(s, column); };
    auto boolean = [&](const char* key, int column) { d[QLatin1String(key)] = sqlite3_column_int(s, column) != 0; };
    // The column is called dateRangeStructure and the key dateRangeStyle; only the position joins
    // them.
    integer("dateRangeStyle", 5);
    integer("startDate", 6);
    integer("endDate", 7);
    integer("showStyle", 8);
    integer("groupEntriesStyle", 9);
    boolean("showDebits", 10);
    boolean("showDeposits", 11);
    integer("showResolved", 12);
    integer("showTaxDeductible", 13);
    integer("showChecks", 14);
    d[QStringLiteral("subtotalChartStyle")] = int32_t(sqlite3_column_int64(s, 15));
    boolean("subtotalDescriptions", 16);
    boolean("subtotalTypes", 17);
    boolean("subtotalToFroms", 18);
    boolean("subtotalCategories", 19);
    integer("subtotalPeriodStyle", 20);
    boolean("parentCategorySubtotalsIncludeSubcategorySubtotals", 21);
    boolean("filter", 22);
    integer("filterType", 23);
    const QString filterData = columnTextOrNull(s, 24);
    if (!filterData.isNull())
        d[QStringLiteral("filterData")] = filterData;
    d[QStringLiteral("modifiedDate")] = sqlite3_column_double(s, 25);
    return d;
}

std::shared_ptr<LGRAccountSummary> LGRAccountSummary::accountSummaryWithSQLite3(sqlite3_stmt* statement)
{
    if (!statement)
        return nullptr;
    const QVariantMap options = SQLite3ToOptionsDictionary(statement);
    return summaryWithOptionsDictionaryEntries(&options, {});
}

bool LGRAccountSummary::writeToSQLite3WithAccountIdee(sqlite3* db, const UIID& accountIdee)
{
    if (!db)
        return false;
    QKSavepoint savepoint(db, "writeSummaryToSQLite3");
    if (!savepoint.isOpen())
        return false;
    // A lambda, so that its early returns still reach savepoint.finish() with the outcome.
    auto write = [&]() {
        const int found
            = LGRModelSupport::lookUpRowOfIdee(db, "SELECT rowid FROM summaries WHERE creator=? AND number=?", m_idee);
        // SQLITE_ROW leads to the UPDATE and SQLITE_DONE to the INSERT. Another code means the
        // lookup itself failed, and inserting then could add a second row for the same identity.
        if (found != SQLITE_ROW && found != SQLITE_DONE)
            return false;
        // Both statements name their first 26 columns in the same order, so one binding sequence
        // serves both. Creator and number come last here, unlike in summaryColumnList().
        QKStatement row(db,
            found == SQLITE_ROW
                ? "UPDATE summaries SET accountCreator=?,accountNumber=?,name=?,dateRangeStructure=?,startDate=?,"
                  "endDate=?,showStyle=?,groupEntriesStyle=?,showDebits=?,showDeposits=?,showResolved=?,"
                  "showTaxDeductible=?,showChecks=?,subtotalChartStyle=?,subtotalDescriptions=?,subtotalTypes=?,"
                  "subtotalToFroms=?,subtotalCategories=?,subtotalPeriodStyle=?,"
                  "parentCategorySubtotalsIncludeSubcategorySubtotals=?,filter=?,filterType=?,filterData=?,"
                  "modifiedDate=?,creator=?,number=? WHERE creator=? AND number=?"
                : "INSERT into summaries (accountCreator,accountNumber,name,dateRangeStructure,startDate,endDate,"
                  "showStyle,groupEntriesStyle,showDebits,showDeposits,showResolved,showTaxDeductible,showChecks,"
                  "subtotalChartStyle,subtotalDescriptions,subtotalTypes,subtotalToFroms,subtotalCategories,"
                  "subtotalPeriodStyle,parentCategorySubtotalsIncludeSubcategorySubtotals,filter,filterType,"
                  "filterData,modifiedDate,creator,number) VALUES "
                  "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        if (!row.isValid())
            return false;
        int i = 1;
        // Parameters count from 1 and an identity takes two: the account fills 1 and 2, the name
        // 3, the nineteen integers 4 to 22, filterData 23, modifiedDate 24, the summary's identity
        // 25 and 26. The UPDATE needs that identity again at 27 and 28 for its WHERE.
        bool ok = bindIdee(row, i, accountIdee);
        i += 2;
        ok = ok && row.bindText(i++, m_name);
        // Follows the column order of the SQL, which is not the order of kIntegerKeys. After a
        // failed bind the remaining ones are skipped and the statement is not stepped.
        for (const int64_t value : { int64_t(m_dateRangeStyle), int64_t(m_startDate), int64_t(m_endDate),
                 int64_t(m_showStyle), int64_t(m_groupEntriesStyle), int64_t(m_showDebits), int64_t(m_showDeposits),
                 int64_t(m_showResolved), int64_t(m_showTaxDeductible), int64_t(m_showChecks),
                 int64_t(m_subtotalChartStyle), int64_t(m_subtotalDescriptions), int64_t(m_subtotalTypes),
                 int64_t(m_subtotalToFroms), int64_t(m_subtotalCategories), int64_t(m_subtotalPeriodStyle),
                 int64_t(m_parentCategorySubtotalsIncludeSubcategorySubtotals), int64_t(m_filter),
                 int64_t(m_filterType) })
            ok = ok && row.bindInt(i++, value);
        ok = ok && row.bindText(i++, m_filterData) && row.bindDouble(i++, m_modifiedDate) && bindIdee(row, i, m_idee);
        i += 2;
        if (found == SQLITE_ROW)
            ok = ok && bindIdee(row, i, m_idee);
        return ok && row.stepDone();
    };
    return savepoint.finish(write());
}

// Delete and tombstone share a savepoint, so they stand or fall together. A DELETE that matches no
// row still completes in SQLite, so with bit 0 set a tombstone is recorded even for an identity
// that had no row.
bool LGRAccountSummary::removeSummaryIdeeFromSQLite3TrackRemovesStyle(const UIID& idee, sqlite3* db, int32_t style)
{
    if (!db)
        return false;
    QKSavepoint savepoint(db, "removeSummaryFromSQLite3");
    if (!savepoint.isOpen())
        return false;
    QKStatement remove(db, "DELETE FROM summaries WHERE creator=? AND number=?");
    bool ok = remove.isValid() && bindIdee(remove, 1, idee) && remove.stepDone();
    if (ok && (style & 1)) {
        QKStatement tombstone(db, "INSERT into removedsummaries (creator,number,removedDate) VALUES (?,?,?)");
        ok = tombstone.isValid() && bindIdee(tombstone, 1, idee)
            && tombstone.bindDouble(3, LWClock::timeIntervalSinceReferenceDate()) && tombstone.stepDone();
    }
    return savepoint.finish(ok);
}

// Overwrites the stored window from the style code. The entries must be set before this runs,
// since styles 0 and 1 take their dates from them.
void LGRAccountSummary::updateDateRange()
{
    using LGRScheduleCalendar::numberOfDate;
    const int32_t today = numberOfDate(LWClock::today());
    auto setRange = [this](const QDateTime& start, const QDateTime& end) {
        m_startDate = QKNSDateAdditions::dateNumber(start);
        m_endDate = QKNSDateAdditions::dateNumber(end);
    };
    auto relative = [&](int32_t style) {
        QDateTime start;
        QDateTime end;
        QKDateRangeForStyle(style, &start, &end);
        setRange(start, end);
    };
    switch (m_dateRangeStyle) {
    // Style 0 runs from the first entry to the last, style 1 from the first entry to today;
    // without entries both become today's range. lastEntry() can be dereferenced because a first
    // entry proves the list is not empty.
    case 0:
    case 1: {
        const auto first = firstEntry();
        if (!first) {
            relative(QKDateRangeToday);
            break;
        }
        m_startDate = first->date();
        m_endDate = m_dateRangeStyle == 0 ? lastEntry()->date() : today;
        break;
    }
    // Codes 2 to 11 map to range styles 0 to 9, so 4 becomes 2.
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
        relative(m_dateRangeStyle - 2);
        break;
    // Codes 15 to 18 map to range styles 10 to 13, carrying on where the block above ended. Codes
    // 12 to 14 have no relative range and reach the default.
    case 15:
    case 16:
    case 17:
    case 18:
        relative(m_dateRangeStyle - 5);
        break;
    default:
        // Custom, and codes the options sheet never stores: the stored window stays.
        break;
    }
}

// Ignores the filter switch, which the computation checks before calling. An unlisted type such as
// 5 gives null, and the report then has no text restriction.
std::shared_ptr<LGRFilterCondition> LGRAccountSummary::filterCondition() const
{
    int32_t field = -1;
    switch (m_filterType) {
    case 0:
        field = LGRFilterConditionField::General;
        break;
    case 1:
        field = LGRFilterConditionField::Type;
        break;
    case 2:
        field = LGRFilterConditionField::Description;
        break;
    case 3:
        field = LGRFilterConditionField::ToFrom;
        break;
    case 4:
        field = LGRFilterConditionField::Category;
        break;
    case 20:
        field = LGRFilterConditionField::Notes;
        break;
    default:
        return nullptr;
    }
    return std::make_shared<LGRFilterCondition>(field, LGRFilterConditionQualifier::Contain, 1, m_filterData);
}

// A three-way result, not a yes or no: read as a truth value it would be true for either order of
// two different names.
int LGRAccountSummary::nameIsGreaterThan(const LGRAccountSummary& other) const
{
    return standardCompare(m_name, other.m_name);
}

// With deposits() this supplies the computation's candidates, so an entry that is neither debit
// nor deposit takes no part in the selection.
LGRAccountEntryList LGRAccountSummary::debits() const
{
    LGRAccountEntryList list;
    for (const auto& entry : m_entries)
        if (entry->isDebit())
            list.append(entry);
    return list;
}

LGRAccountEntryList LGRAccountSummary::deposits() const
{
    LGRAccountEntryList list;
    for (const auto& entry : m_entries)
        if (entry->isDeposit())
            list.append(entry);
    return list;
}

std::shared_ptr<LGRAccountEntry> LGRAccountSummary::firstEntry() const
{
    // An entry without a date cannot start a range of dates: taken first, it would give the report no dates at all.
    // With no dated entry at all, the first one stands in.
    if (const auto dated = LGRFirstDatedEntry(m_entries))
        return dated;
    return m_entries.isEmpty() ? nullptr : m_entries.first();
}

// The strict comparison keeps the entry that comes first in the list when dates tie. Null for an
// empty list.
std::shared_ptr<LGRAccountEntry> LGRAccountSummary::lastEntry() const
{
    std::shared_ptr<LGRAccountEntry> chosen;
    for (const auto& entry : m_entries)
        if (!chosen || entry->date() > chosen->date())
            chosen = entry;
    return chosen;
}

// Each path ends in a non-null currency, so callers dereference it untested. A single account
// without a currency falls through to its document, just as several accounts do, then to the first
// account's own and at last to a default one.
std::shared_ptr<LGRCurrency> LGRAccountSummary::currency() const
{
    if (m_accounts.isEmpty())
        return std::make_shared<LGRCurrency>();
    if (m_accounts.size() == 1 && m_accounts.first()->currency())
        return m_accounts.first()->currency();
    if (LGRAccountsDocumentInterface* document = m_accounts.first()->accountsController())
        if (auto currency = document->currency())
            return currency;
    return m_accounts.first()->currency() ? m_accounts.first()->currency() : std::make_shared<LGRCurrency>();
}

// Adds the starting balances of accounts whose first entry lies before the date. For date 100, an
// account that begins on day 99 counts and one that begins on day 100 does not. An account without
// entries is taken to begin on day 0. An account without a currency is added unconverted.
double LGRAccountSummary::startingBalanceBeforeDate(int32_t date) const
{
    const auto target = currency();
    double sum = 0.0;
    for (LGRAccount* account : m_accounts) {
        const auto first = account->firstEntry();
        if ((first ? first->date() : 0) >= date)
            continue;
        const auto own = account->currency();
        sum += own ? own->convertAmountToCurrency(account->startingBalance(), *target) : account->startingBalance();
    }
    return QKRoundToCents(sum);
}

double LGRAccountSummary::startingBalance() const
{
    // INT32_MAX as the limit lets accounts in however late they begin.
    return startingBalanceBeforeDate(INT32_MAX);
}

// Gives the last point before the date, or the starting balance if there is none. The early return
// relies on points in ascending date order. With day 10 at 50 and day 20 at 80, asking for day 20
// gives 50.
double LGRAccountSummary::runningBalanceBeforeDate(int32_t date) const
{
    double value = startingBalance();
    for (const auto& point : m_balanceEntries) {
        if (point.date >= date)
            return value;
        value = point.balance;
    }
    return value;
}

// Here a point on the date itself counts: with the same two points, day 20 gives 80 and day 15
// gives 50.
double LGRAccountSummary::runningBalanceThroughDate(int32_t date) const
{
    double value = startingBalance();
    for (const auto& point : m_balanceEntries) {
        if (point.date > date)
            return value;
        value = point.balance;
    }
    return value;
}

// finish() also replaces this summary's balance points, so later running balances match the
// returned data. The data itself is kept only by refresh().
std::shared_ptr<LGRAccountSummaryData> LGRAccountSummary::summary()
{
    LGRAccountSummaryComputation computation(*this);
    computation.run();
    return computation.finish(*this);
}

// Walks depth first, a parent ahead of its children: Food with child Bread, followed by Fuel,
// gives Food, Bread, Fuel.
QList<std::shared_ptr<LGRAccountSummaryCategorySubtotalItem>>
LGRAccountSummary::allCategorySubtotalsForCategorySubtotals(const LGRAccountSummaryCategorySubtotalItemList& nodes)
{
    QList<std::shared_ptr<LGRAccountSummaryCategorySubtotalItem>> flat;
    for (const auto& node : nodes) {
        flat.append(node);
        flat.append(allCategorySubtotalsForCategorySubtotals(node->children()));
    }
    return flat;
}
