#pragma once

#include "model/LGRAccountEntry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <sqlite3.h>

class LGRAccountsDocumentInterface;

// One occurrence of a schedule that was turned into an entry, or skipped (then the entry identity names no stored
// entry).
struct LGRScheduleCommittedEntry {
    UIID entry;
    UIID linkedEntry;
    int32_t committedDate = 0;
};

// The rule codes of repeatIntervalType.
namespace LGRRepeatInterval {
enum : int32_t {
    Once = 0,
    Daily = 1,
    Weekly = 2,
    Biweekly = 3,
    Monthly = 4,
    Yearly = 5,
    LastDayOfMonth = 6,
    Quarterly = 10,
    LastDayOfQuarter = 11,
    EveryNDays = 20,
    EveryNWeeks = 21,
    EveryNMonths = 22,
    EveryNYears = 23,
    EveryNQuarters = 24,
};
} // namespace LGRRepeatInterval

namespace LGRRepeatUntil {
enum : int32_t { Forever = 1, Times = 2, Date = 3 };
} // namespace LGRRepeatUntil

// A recurring entry: the entry fields are the template of every occurrence and its date is the first occurrence.
// The rule fields keep the encodings that the schedule sheets, copy and paste and stored documents use; the
// committed occurrences remember which dates were already turned into entries or skipped. Main thread only.
class LGRAccountSchedule : public LGRAccountEntry {
public:
    // A date beyond every schedule; searches for the next occurrence stop there.
    static constexpr int32_t distantFutureDateNumber = 40010101;

    LGRAccountSchedule();
    ~LGRAccountSchedule() override;

    // ---- Making and copying ----------------------------------------------------------------------------------
    static std::shared_ptr<LGRAccountSchedule> schedule();
    static std::shared_ptr<LGRAccountSchedule> scheduleWithDictionary(const QVariantMap& dictionary);
    // A copy of the same identity, fields, split lines and committed occurrences, sharing no object with the
    // original, and of the same account.
    static std::shared_ptr<LGRAccountSchedule> scheduleWithSchedule(const LGRAccountSchedule& other);
    std::shared_ptr<LGRAccountEntry> copy() const override;
    std::shared_ptr<LGRAccountSchedule> scheduleCopy() const { return scheduleWithSchedule(*this); }
    // The entry's dictionary, then the rule keys. A repeat interval below 1 is read as 1.
    void initWithDictionary(const QVariantMap& dictionary);
    QVariantMap asDictionary() const;

    // ---- Rule fields -----------------------------------------------------------------------------------------
    int32_t repeatIntervalType() const { return m_repeatIntervalType; }
    void setRepeatIntervalType(int32_t value) { m_repeatIntervalType = value; }
    // Never below 1: a stored 0 or negative interval (a damaged file, a peer) would otherwise stall every loop.
    int32_t repeatInterval() const { return m_repeatInterval; }
    void setRepeatInterval(int32_t value) { m_repeatInterval = value < 1 ? 1 : value; }
    int32_t customIntervalType() const { return m_customIntervalType; }
    void setCustomIntervalType(int32_t value) { m_customIntervalType = value; }
    int32_t customIntervalQualifier() const { return m_customIntervalQualifier; }
    void setCustomIntervalQualifier(int32_t value) { m_customIntervalQualifier = value; }
    int32_t customIntervalData() const { return m_customIntervalData; }
    void setCustomIntervalData(int32_t value) { m_customIntervalData = value; }
    int32_t repeatUntilType() const { return m_repeatUntilType; }
    void setRepeatUntilType(int32_t value) { m_repeatUntilType = value; }
    int32_t repeatUntil() const { return m_repeatUntil; }
    void setRepeatUntil(int32_t value) { m_repeatUntil = value; }
    int32_t alternateDayStyle() const { return m_alternateDayStyle; }
    void setAlternateDayStyle(int32_t value) { m_alternateDayStyle = value; }

    // ---- Committed occurrences -------------------------------------------------------------------------------
    // Ascending by date, at most one record per date; only grows.
    const QList<LGRScheduleCommittedEntry>& committedEntries() const { return m_committedEntries; }
    bool dateIsCommitted(int32_t dateNumber) const;
    int32_t lastCommittedDate() const;
    // Records the entry as the occurrence of its date; a date already committed, or no entry, changes nothing.
    void commitEntry(const LGRAccountEntry* entry);

    // ---- Occurrences -----------------------------------------------------------------------------------------
    // The occurrence dates (ascending date numbers, no duplicates) in the window fromDate ... toDate.
    QList<int32_t> entryDatesFromDateToDateIncludeCommitted(
        int32_t fromDate, int32_t toDate, bool includeCommitted) const;
    QList<int32_t> entryDatesFromDateToDate(int32_t fromDate, int32_t toDate) const
    {
        return entryDatesFromDateToDateIncludeCommitted(fromDate, toDate, false);
    }
    QList<int32_t> oldEntryDatesFromDateToDate(int32_t fromDate, int32_t toDate) const;
    LGRAccountEntryList entriesFromDateToDate(int32_t fromDate, int32_t toDate) const;
    // The uncommitted occurrences from the schedule's date through the given day.
    LGRAccountEntryList evaluateForDate(const QDateTime& date) const;
    LGRAccountEntryList evaluateForDateNumber(int32_t dateNumber) const;
    // A new, unstored entry for one occurrence: the schedule's fields and identity, the given date, the scheduled
    // flag and the modification time now.
    std::shared_ptr<LGRAccountEntry> entryForDate(int32_t dateNumber) const;
    QDateTime adjustDateForAlternateDayStyle(const QDateTime& date) const;
    int32_t adjustDateNumberForAlternateDayStyle(int32_t dateNumber) const;
    bool canBeCustomized() const;
    bool canUseAlternateDays() const;

    // Turns every uncommitted occurrence through the given day into an entry of the schedule's account (with its
    // other half in the linked account for a transfer), records the occurrences as committed and writes the
    // entries and the schedule in one savepoint. Answers the new entries, linked halves included; on a failed write
    // nothing stays changed in memory or in the database, ok is false and the answer is empty.
    LGRAccountEntryList commitOccurrencesThroughDate(
        int32_t dateNumber, LGRAccountsDocumentInterface* document, sqlite3* db, bool* ok = nullptr);

    // ---- Next due date, pending count, texts -----------------------------------------------------------------
    // -1 when there is none; cached until recacheNextEntryDate.
    int32_t nextEntryDate() const;
    void recacheNextEntryDate() { m_nextEntryDate = -2; }
    int32_t cachedNextEntryDate() const { return m_nextEntryDate; }
    // The uncommitted occurrences from the schedule's date through today (or the date number given as today);
    // cached per day and modification time.
    int32_t numberOfPendingScheduledEntries() const;
    int32_t numberOfPendingScheduledEntries(int32_t today) const;
    int nextEntryDateIsGreaterThan(const LGRAccountSchedule& other) const;
    int nextEntryDateIsGreaterThan_Reversed(const LGRAccountSchedule& other) const;
    QString repeatIntervalAsString() const;
    QString repeatUntilAsString() const;
    QString customScheduleDescription() const;

    // ---- Database --------------------------------------------------------------------------------------------
    // The 28 columns of the schedules table in order, plain or each prefixed by "schedules.".
    static const char* scheduleColumnList(bool prefixed = false);
    // The dictionary of the schedule on the statement's row with its committed occurrences and split lines. Empty
    // (and ok set to false) when the row's child rows could not be read completely: a schedule is never built from
    // part of its rows, so that nothing partial is written back later. The errors are reported. The split lines come
    // from the lines read at once when given, else from the schedule's own query.
    static QVariantMap SQLite3ToScheduleDictionary(
        sqlite3_stmt* statement, bool* ok = nullptr, const LGRSplitLineRows* splitLines = nullptr);
    // The schedule of the row; none without a statement or when its rows could not be read. The account is not set.
    static std::shared_ptr<LGRAccountSchedule> scheduleWithSQLite3(sqlite3_stmt* statement);
    // Each answers false after any failure, with the error reported and the savepoint rolled back.
    bool writeToSQLite3(sqlite3* db);
    bool updateModifiedDateWithSQLite3(sqlite3* db);
    // Deletes the row and the split lines and records one tombstone; the committed rows stay for the merge.
    bool removeFromSQLite3(sqlite3* db);
    bool writeSplitLineItemsToSQLite3(sqlite3* db);
    bool removeSplitLineItemsFromSQLite3(sqlite3* db);
    bool writeCommittedEntriesToSQLite3(sqlite3* db);
    bool removeCommittedEntriesFromSQLite3(sqlite3* db);

private:
    bool accountSchedulesDisabled() const;
    int32_t computeNextEntryDate() const;
    // The occurrence dates of the window, spending the steps it takes from the budget (a caller that asks about
    // many windows shares one budget among them); the dates found before the budget ran out.
    QList<int32_t> entryDatesWithinBudget(
        int32_t fromDate, int32_t toDate, bool includeCommitted, int64_t& budget) const;
    bool writeRowToSQLite3(sqlite3* db);

    int32_t m_repeatIntervalType = LGRRepeatInterval::Monthly;
    int32_t m_repeatInterval = 1;
    int32_t m_customIntervalType = 10;
    int32_t m_customIntervalQualifier = 1;
    int32_t m_customIntervalData = 1;
    int32_t m_repeatUntilType = LGRRepeatUntil::Forever;
    int32_t m_repeatUntil = 1;
    int32_t m_alternateDayStyle = 0;
    QList<LGRScheduleCommittedEntry> m_committedEntries;
    mutable int32_t m_nextEntryDate = -2;
    mutable int32_t m_numberOfPendingScheduledEntries = 0;
    mutable double m_lastNumberOfPendingScheduledEntriesModifiedDate = 0.0;
    mutable int32_t m_lastNumberOfPendingScheduledEntriesDate = 0;
};

using LGRAccountScheduleList = QList<std::shared_ptr<LGRAccountSchedule>>;
