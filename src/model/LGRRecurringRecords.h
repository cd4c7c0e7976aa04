#pragma once

#include "foundation/UIID.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntrySplitLineItem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <sqlite3.h>

class LGRAccount;
class LGRAccountSchedule;
class LGRAccountSummary;
class LGRFilter;
class LGRFilterConditionGroup;
class LGRSplitLineRows;

// What the account model asks of the records an account owns but does not define: its schedules, its smart folders
// (and the filters of its register) and its summaries. Those records build on the account's entries, so their
// library depends on this one; the account reaches them only through this interface, which their library installs
// (LGRRecurringRecords::install(), defined there). The document installs it before it loads anything, so every
// account that is read from a database finds it.
//
// The records are opaque here: the account holds them by std::shared_ptr (whose deleter was made where they were
// made) and hands them back to these functions. Main thread only, like the rest of the model.
//
// Which account function calls which hook:
//   Loading (LGRAccount::SQLite3ToAccountDictionary, LGRAccount::accountWithSQLite3):
//     records() first: none installed means the account must not be loaded (it would lose its schedules, smart
//     folders and summaries the next time it is written), so the loader fails with the error already reported.
//     "SELECT " + scheduleColumnList(true) + " FROM schedules WHERE accountCreator=? AND accountNumber=?", each
//     row through SQLite3ToScheduleDictionary; "SELECT " + summaryColumnList() + " FROM summaries WHERE ...",
//     each row through SQLite3ToSummaryOptionsDictionary; "SELECT " + filterColumnList() + " FROM filters WHERE
//     ...", each row through SQLite3ToFilterDictionary. A false from a reader means the row's child rows were not
//     read whole: the account is then not complete and must not be written back.
//   Dictionary form (LGRAccount::initWithDictionary, LGRAccount::asDictionary):
//     scheduleWithDictionary / scheduleAsDictionary ("schedules"), summaryWithOptionsDictionaryEntries /
//     summaryOptionsAsDictionary ("summaries"), filterWithDictionary / filterAsDictionary ("smartFolders").
//   Schedules (LGRAccount::addSchedule, scheduleWithIdee, numberOfPendingScheduledEntries,
//     numberOfPendingScheduledEntriesForDate, scaleAmounts, the currency conversions):
//     scheduleAsEntry for the entry fields (identity, date, amount, split lines, setAccount);
//     numberOfPendingScheduledEntries; scheduleEntryDatesFromDateToDate.
//   Writing and removing schedules (the schedule sheets' OK and removal through the account, account removal):
//     writeScheduleToSQLite3, removeScheduleFromSQLite3.
//   Summaries (LGRAccount::addSummary, summaryWithIdee, selectedSummaryIdee, writeSummariesToSQLite3,
//     writeSummaryToSQLite3, removeSummaryFromSQLite3TrackRemovesStyle, the entries' reload):
//     summaryIdee, setSummaryEntries, setSummaryModifiedDate, summaryNameIsGreaterThan,
//     writeSummaryToSQLite3WithAccountIdee, removeSummaryIdeeFromSQLite3TrackRemovesStyle. (An account that writes the
//     summaries row itself reads the summary's fields from summaryOptionsAsDictionary, keyed by field name.)
//   Smart folders (LGRAccount::addSmartFolder, removeSmartFolder, setSmartFolders, smartFolderWithIdee,
//     smartFoldersOrder, writeSmartFoldersToSQLite3, the smart folder's removal):
//     filterIdee, filterAccount, setFilterAccount, writeFilterToSQLite3,
//     removeFilterIdeeFromSQLite3TrackRemovesStyle.
//   Register filters (LGRAccount::entryFilteredEntries, reconcileFilteredEntries, the sub-account's entries):
//     newFilter, setFilterName, newFilterConditionGroup, addConditionWithCategoryLogicQualifierData,
//     addFilterConditionGroup, filterEntries, filterSplitLineItems.
//   Exports with export filters (the QIF and delimited-text writers): filterEntries, filterSplitLineItems.
//   Account removal deletes the schedule, summary and filter rows with its own SQL and needs no hook, except
//     removeFilterIdeeFromSQLite3TrackRemovesStyle where each smart folder gets its own tombstone.
class LGRRecurringRecords {
public:
    virtual ~LGRRecurringRecords() = default;

    // Installs the records' implementation; defined in the records' own library and safe to call again.
    static void install();
    // The installed implementation, or none.
    static LGRRecurringRecords* installed();
    // The installed implementation; none after adding the named error "recurringRecordsNotInstalled".
    static LGRRecurringRecords* records();
    // For install() and for tests; none uninstalls.
    static void setInstalled(LGRRecurringRecords* records);

    // ---- Schedules ------------------------------------------------------------------------------------------
    // The 28 columns of the schedules table in order, plain or each prefixed by "schedules.".
    virtual QByteArray scheduleColumnList(bool prefixed) const = 0;
    // The schedule dictionary of a row of those columns with its committed occurrences and split lines; ok false
    // (and the errors reported) when they could not all be read. The split lines come from the lines read at once
    // when given.
    virtual QVariantMap SQLite3ToScheduleDictionary(
        sqlite3_stmt* statement, bool* ok, const LGRSplitLineRows* splitLines = nullptr) const = 0;
    // None for an empty dictionary.
    virtual std::shared_ptr<LGRAccountSchedule> scheduleWithDictionary(const QVariantMap& dictionary) const = 0;
    virtual QVariantMap scheduleAsDictionary(const LGRAccountSchedule& schedule) const = 0;
    // The schedule as the entry it is built on (the same object).
    virtual std::shared_ptr<LGRAccountEntry> scheduleAsEntry(
        const std::shared_ptr<LGRAccountSchedule>& schedule) const = 0;
    // Due occurrences not yet committed from the schedule's date through today (the date number given, so that a
    // count over many schedules reads the clock once); 0 with schedules disabled.
    virtual int32_t numberOfPendingScheduledEntries(const LGRAccountSchedule& schedule, int32_t today) const = 0;
    // The uncommitted occurrence dates in the window.
    virtual QList<int32_t> scheduleEntryDatesFromDateToDate(
        const LGRAccountSchedule& schedule, int32_t fromDate, int32_t toDate) const = 0;
    // Under the schedule's account (set it first); false after an error (reported, rolled back).
    virtual bool writeScheduleToSQLite3(LGRAccountSchedule& schedule, sqlite3* db) const = 0;
    // Deletes its rows and records its tombstone; false after an error (reported, rolled back).
    virtual bool removeScheduleFromSQLite3(LGRAccountSchedule& schedule, sqlite3* db) const = 0;

    // ---- Summaries ------------------------------------------------------------------------------------------
    virtual QByteArray summaryColumnList() const = 0;
    virtual QVariantMap SQLite3ToSummaryOptionsDictionary(sqlite3_stmt* statement) const = 0;
    // Without options the summary keeps its defaults.
    virtual std::shared_ptr<LGRAccountSummary> summaryWithOptionsDictionaryEntries(
        const QVariantMap* options, const LGRAccountEntryList& entries) const = 0;
    virtual QVariantMap summaryOptionsAsDictionary(const LGRAccountSummary& summary) const = 0;
    virtual UIID summaryIdee(const LGRAccountSummary& summary) const = 0;
    virtual void setSummaryEntries(LGRAccountSummary& summary, const LGRAccountEntryList& entries) const = 0;
    virtual void setSummaryModifiedDate(LGRAccountSummary& summary, double date) const = 0;
    // -1, 0 or 1 by the localised comparison of the names.
    virtual int summaryNameIsGreaterThan(const LGRAccountSummary& a, const LGRAccountSummary& b) const = 0;
    virtual bool writeSummaryToSQLite3WithAccountIdee(
        LGRAccountSummary& summary, sqlite3* db, const UIID& accountIdee) const = 0;
    // Style bit 0 also records a tombstone.
    virtual bool removeSummaryIdeeFromSQLite3TrackRemovesStyle(const UIID& idee, sqlite3* db, int32_t style) const = 0;

    // ---- Filters and smart folders ----------------------------------------------------------------------------
    // "name,creator,number,accountCreator,accountNumber,modifiedDate"
    virtual QByteArray filterColumnList() const = 0;
    // ok false (errors reported) when its groups and conditions could not all be read.
    virtual QVariantMap SQLite3ToFilterDictionary(sqlite3_stmt* statement, bool* ok) const = 0;
    virtual std::shared_ptr<LGRFilter> filterWithDictionary(const QVariantMap& dictionary) const = 0;
    virtual QVariantMap filterAsDictionary(const LGRFilter& filter) const = 0;
    virtual UIID filterIdee(const LGRFilter& filter) const = 0;
    virtual LGRAccount* filterAccount(const LGRFilter& filter) const = 0;
    // A non-owning link; none allowed.
    virtual void setFilterAccount(LGRFilter& filter, LGRAccount* account) const = 0;
    virtual bool writeFilterToSQLite3(LGRFilter& filter, sqlite3* db) const = 0;
    virtual bool removeFilterIdeeFromSQLite3TrackRemovesStyle(const UIID& idee, sqlite3* db, int32_t style) const = 0;
    // An empty filter: no name, a placeholder identity, no account, no groups, stamped now.
    virtual std::shared_ptr<LGRFilter> newFilter() const = 0;
    virtual void setFilterName(LGRFilter& filter, const QString& name) const = 0;
    // An empty group: placeholder identity, logic 0, qualifier 1.
    virtual std::shared_ptr<LGRFilterConditionGroup> newFilterConditionGroup() const = 0;
    // Appends a condition (field code, logic, qualifier, data); false and nothing added for null data.
    virtual bool addConditionWithCategoryLogicQualifierData(LGRFilterConditionGroup& group, int32_t category,
        int32_t logic, int32_t qualifier, const QString& data) const = 0;
    // Appends the group unless it is already in the filter; none is ignored.
    virtual void addFilterConditionGroup(
        LGRFilter& filter, const std::shared_ptr<LGRFilterConditionGroup>& group) const = 0;
    // New lists in input order; the arguments are not changed.
    virtual LGRAccountEntryList filterEntries(const LGRFilter& filter, const LGRAccountEntryList& entries) const = 0;
    virtual LGRAccountEntrySplitLineItemList filterSplitLineItems(
        const LGRFilter& filter, const LGRAccountEntrySplitLineItemList& lines) const = 0;
};
