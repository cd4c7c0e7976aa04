// The implementation of the account model's interface to schedules, filters and summaries: each function hands the
// call to the record.

#include "model/LGRRecurringRecords.h"

#include "model/recurring/LGRAccountSchedule.h"
#include "model/recurring/LGRAccountSummary.h"
#include "model/recurring/LGRFilter.h"
#include "model/recurring/LGRFilterConditionGroup.h"

namespace {

// Has no data members, so one shared object can serve all callers and every method can be const.
// That const covers this object alone: methods taking a non-const record may still change that
// record.
class LGRRecurringRecordsImplementation final : public LGRRecurringRecords {
public:
    QByteArray scheduleColumnList(bool prefixed) const override
    {
        return QByteArray(LGRAccountSchedule::scheduleColumnList(prefixed));
    }
    QVariantMap SQLite3ToScheduleDictionary(
        sqlite3_stmt* statement, bool* ok, const LGRSplitLineRows* splitLines) const override
    {
        return LGRAccountSchedule::SQLite3ToScheduleDictionary(statement, ok, splitLines);
    }
    // An empty dictionary gives nullptr here, before the schedule class is asked, so the result of
    // a read that found nothing can be passed straight in. filterWithDictionary below has no such
    // check and hands an empty map on.
    std::shared_ptr<LGRAccountSchedule> scheduleWithDictionary(const QVariantMap& dictionary) const override
    {
        return dictionary.isEmpty() ? nullptr : LGRAccountSchedule::scheduleWithDictionary(dictionary);
    }
    QVariantMap scheduleAsDictionary(const LGRAccountSchedule& schedule) const override
    {
        return schedule.asDictionary();
    }
    // The conversion to the base type needs the full schedule class, which this implementation
    // includes. The returned pointer shares ownership with the argument, and a null one stays
    // null.
    std::shared_ptr<LGRAccountEntry> scheduleAsEntry(const std::shared_ptr<LGRAccountSchedule>& schedule) const override
    {
        return schedule;
    }
    int32_t numberOfPendingScheduledEntries(const LGRAccountSchedule& schedule, int32_t today) const override
    {
        return schedule.numberOfPendingScheduledEntries(today);
    }
    QList<int32_t> scheduleEntryDatesFromDateToDate(
        const LGRAccountSchedule& schedule, int32_t fromDate, int32_t toDate) const override
    {
        return schedule.entryDatesFromDateToDate(fromDate, toDate);
    }
    // The record's own result is returned unchanged, so a caller has to test it to learn whether
    // the schedule was stored.
    bool writeScheduleToSQLite3(LGRAccountSchedule& schedule, sqlite3* db) const override
    {
        return schedule.writeToSQLite3(db);
    }
    bool removeScheduleFromSQLite3(LGRAccountSchedule& schedule, sqlite3* db) const override
    {
        return schedule.removeFromSQLite3(db);
    }

    QByteArray summaryColumnList() const override { return QByteArray(LGRAccountSummary::summaryColumnList()); }
    QVariantMap SQLite3ToSummaryOptionsDictionary(sqlite3_stmt* statement) const override
    {
        return LGRAccountSummary::SQLite3ToOptionsDictionary(statement);
    }
    // The options pointer goes on as it comes, null included; no default is put in its place here.
    std::shared_ptr<LGRAccountSummary> summaryWithOptionsDictionaryEntries(
        const QVariantMap* options, const LGRAccountEntryList& entries) const override
    {
        return LGRAccountSummary::summaryWithOptionsDictionaryEntries(options, entries);
    }
    QVariantMap summaryOptionsAsDictionary(const LGRAccountSummary& summary) const override
    {
        return summary.optionsAsDictionary();
    }
    UIID summaryIdee(const LGRAccountSummary& summary) const override { return summary.idee(); }
    void setSummaryEntries(LGRAccountSummary& summary, const LGRAccountEntryList& entries) const override
    {
        summary.setEntries(entries);
    }
    void setSummaryModifiedDate(LGRAccountSummary& summary, double date) const override
    {
        summary.setModifiedDate(date);
    }
    // The first argument is the one asked, so exchanging a and b reverses the direction of the
    // comparison.
    int summaryNameIsGreaterThan(const LGRAccountSummary& a, const LGRAccountSummary& b) const override
    {
        return a.nameIsGreaterThan(b);
    }
    // The account's idee is an argument here, whereas a filter takes it from the account it holds
    // when it is written.
    bool writeSummaryToSQLite3WithAccountIdee(
        LGRAccountSummary& summary, sqlite3* db, const UIID& accountIdee) const override
    {
        return summary.writeToSQLite3WithAccountIdee(db, accountIdee);
    }
    bool removeSummaryIdeeFromSQLite3TrackRemovesStyle(const UIID& idee, sqlite3* db, int32_t style) const override
    {
        return LGRAccountSummary::removeSummaryIdeeFromSQLite3TrackRemovesStyle(idee, db, style);
    }

    // QByteArray copies the characters, so the caller owns its list and does not depend on the
    // storage of the C string.
    QByteArray filterColumnList() const override { return QByteArray(LGRFilter::filterColumnList()); }
    // For a filter, a false flag comes with an empty map. A successful read has at least the idee,
    // account, modifiedDate and conditionGroups keys, so the two outcomes cannot be confused.
    QVariantMap SQLite3ToFilterDictionary(sqlite3_stmt* statement, bool* ok) const override
    {
        return LGRFilter::SQLite3ToFilterDictionary(statement, ok);
    }
    std::shared_ptr<LGRFilter> filterWithDictionary(const QVariantMap& dictionary) const override
    {
        return LGRFilter::filterWithDictionary(dictionary);
    }
    QVariantMap filterAsDictionary(const LGRFilter& filter) const override { return filter.asDictionary(); }
    UIID filterIdee(const LGRFilter& filter) const override { return filter.idee(); }
    // A plain pointer that passes no ownership. It can be null, since a filter may have no
    // account.
    LGRAccount* filterAccount(const LGRFilter& filter) const override { return filter.account(); }
    void setFilterAccount(LGRFilter& filter, LGRAccount* account) const override { filter.setAccount(account); }
    // Updates the stored row if there is one with the filter's idee and inserts it otherwise, so
    // callers need not know which applies.
    bool writeFilterToSQLite3(LGRFilter& filter, sqlite3* db) const override { return filter.writeToSQLite3(db); }
    // Bit 1 of style also records the removal in removedfilters; with 0 the rows just go.
    bool removeFilterIdeeFromSQLite3TrackRemovesStyle(const UIID& idee, sqlite3* db, int32_t style) const override
    {
        return LGRFilter::removeFilterIdeeFromSQLite3TrackRemovesStyle(idee, db, style);
    }
    // A filter is built in steps: make it, name it, make a group, add conditions to the group, add
    // the group to the filter. None of these calls takes a database, so writeFilterToSQLite3 has
    // to follow to store the result.
    std::shared_ptr<LGRFilter> newFilter() const override { return LGRFilter::filter(); }
    void setFilterName(LGRFilter& filter, const QString& name) const override { filter.setName(name); }
    std::shared_ptr<LGRFilterConditionGroup> newFilterConditionGroup() const override
    {
        return LGRFilterConditionGroup::filterConditionGroup();
    }
    // Reduces the returned condition to a yes or no: false means the group gave back no condition,
    // so a caller should not assume that the group now holds it.
    bool addConditionWithCategoryLogicQualifierData(LGRFilterConditionGroup& group, int32_t category, int32_t logic,
        int32_t qualifier, const QString& data) const override
    {
        return group.addConditionWithCategoryLogicQualifierData(category, logic, qualifier, data) != nullptr;
    }
    // Matters for saving too: the write walks the filter's groups, so conditions in a group that
    // was not added here are not stored with the filter.
    void addFilterConditionGroup(
        LGRFilter& filter, const std::shared_ptr<LGRFilterConditionGroup>& group) const override
    {
        filter.addConditionGroup(group);
    }
    // Both arguments are const, so the given list stays as it is and the matching entries come
    // back as a separate list.
    LGRAccountEntryList filterEntries(const LGRFilter& filter, const LGRAccountEntryList& entries) const override
    {
        return filter.filterEntries(entries);
    }
    LGRAccountEntrySplitLineItemList filterSplitLineItems(
        const LGRFilter& filter, const LGRAccountEntrySplitLineItemList& lines) const override
    {
        return filter.filterSplitLineItems(lines);
    }
};

} // namespace

// Has to run before the account model uses the interface. Repeating the call is harmless, as it
// passes the same object's address again; the static lifetime keeps that address usable until the
// program ends.
void LGRRecurringRecords::install()
{
    // A function-local object: made on first use, whatever order the static libraries were linked in.
    static LGRRecurringRecordsImplementation implementation;
    setInstalled(&implementation);
}
