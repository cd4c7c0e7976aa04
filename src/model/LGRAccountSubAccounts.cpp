// The records an account owns from the schedules, filters and summaries model: its schedules, its summaries with the
// selection, and its smart folders, with their rows. The records are opaque here; every call on them goes through
// LGRRecurringRecords, asked for only when there is a record to call (with none installed the operation does nothing
// or fails, the error reported).

#include "model/LGRAccount.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccountDates.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRModelSupport.h"
#include "model/LGRRecurringRecords.h"

#include <algorithm>

using namespace LGRModelSupport;

// ---- Schedules

std::shared_ptr<LGRAccountSchedule> LGRAccount::scheduleWithIdee(const UIID& idee) const
{
    if (m_schedules.isEmpty())
        return nullptr;
    const LGRRecurringRecords* records = LGRRecurringRecords::records();
    if (!records)
        return nullptr;
    // A linear search that compares identities through the schedule's entry view, since the
    // schedule type is opaque here. The first match wins, and null means no match.
    for (const auto& schedule : m_schedules)
        if (records->scheduleAsEntry(schedule)->idee() == idee)
            return schedule;
    return nullptr;
}

void LGRAccount::addSchedule(const std::shared_ptr<LGRAccountSchedule>& schedule)
{
    // The duplicate test compares pointers, not identities, so a second record with the same
    // identity is still accepted.
    if (!schedule || m_schedules.contains(schedule))
        return;
    const LGRRecurringRecords* records = LGRRecurringRecords::records();
    if (!records)
        return;
    // The owner is set before the schedule joins the list. With no records installed the method
    // has already returned, so a schedule without its account is not added here.
    records->scheduleAsEntry(schedule)->setAccount(this);
    m_schedules.append(schedule);
}

void LGRAccount::removeSchedule(const std::shared_ptr<LGRAccountSchedule>& schedule)
{
    m_schedules.removeOne(schedule);
}

// The replacement takes the old schedule's position, so the order of the list is kept. Nothing
// happens when either argument is null or the old schedule is not in the list.
void LGRAccount::replaceScheduleWithSchedule(
    const std::shared_ptr<LGRAccountSchedule>& schedule, const std::shared_ptr<LGRAccountSchedule>& replacement)
{
    if (!schedule || !replacement)
        return;
    const qsizetype index = m_schedules.indexOf(schedule);
    if (index >= 0)
        m_schedules[index] = replacement;
}

int64_t LGRAccount::numberOfPendingScheduledEntries() const
{
    if (m_schedules.isEmpty())
        return 0;
    const LGRRecurringRecords* records = LGRRecurringRecords::records();
    if (!records)
        return 0;
    // The clock is read once for all the schedules (the drawer asks on every redraw).
    const int32_t today = LGRAccountDates::todayDateNumber();
    int64_t count = 0;
    for (const auto& schedule : m_schedules)
        count += records->numberOfPendingScheduledEntries(*schedule, today);
    return count;
}

// Counts the dates that each schedule yields between its own entry date and the given one. A date
// of 0 gives 0 without asking the schedules.
int64_t LGRAccount::numberOfPendingScheduledEntriesForDate(int32_t date) const
{
    if (date == 0 || m_schedules.isEmpty())
        return 0;
    const LGRRecurringRecords* records = LGRRecurringRecords::records();
    if (!records)
        return 0;
    int64_t count = 0;
    for (const auto& schedule : m_schedules)
        count += records->scheduleEntryDatesFromDateToDate(*schedule, records->scheduleAsEntry(schedule)->date(), date)
                     .size();
    return count;
}

// ---- Summaries

void LGRAccount::addSummary(const std::shared_ptr<LGRAccountSummary>& summary)
{
    if (!summary)
        return;
    const LGRRecurringRecords* records = LGRRecurringRecords::records();
    if (!records)
        return;
    m_summaries.append(summary);
    // The summary gets the account's present entries when it is added; this method does not
    // arrange for later changes to reach it.
    records->setSummaryEntries(*summary, entries());
    // The comparison result is used as a three-way value: below zero puts a before b. The sort is
    // stable, so a new summary whose name compares equal to an existing one lands after it.
    std::stable_sort(m_summaries.begin(), m_summaries.end(),
        [records](const auto& a, const auto& b) { return records->summaryNameIsGreaterThan(*a, *b) < 0; });
}

void LGRAccount::removeSummary(const std::shared_ptr<LGRAccountSummary>& summary)
{
    if (summary)
        m_summaries.removeOne(summary);
}

std::shared_ptr<LGRAccountSummary> LGRAccount::summaryWithIdee(const UIID& idee) const
{
    if (m_summaries.isEmpty())
        return nullptr;
    const LGRRecurringRecords* records = LGRRecurringRecords::records();
    if (!records)
        return nullptr;
    for (const auto& summary : m_summaries)
        if (records->summaryIdee(*summary) == idee)
            return summary;
    return nullptr;
}

// Prefers the identity read from the selected record. When no selected summary is found, the
// stored identity is returned as it is, so a result here does not prove that the summary is in the
// list.
UIID LGRAccount::selectedSummaryIdee() const
{
    const auto summary = selectedSummary();
    if (!summary)
        return m_selectedSummaryIdee;
    // Without the records the stored identity stands: it is the one the summary was selected by.
    const LGRRecurringRecords* records = LGRRecurringRecords::records();
    return records ? records->summaryIdee(*summary) : m_selectedSummaryIdee;
}

bool LGRAccount::writeSummariesToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    // The stored rows are replaced by the list: without the records to write it, they are left as they are.
    const LGRRecurringRecords* records = nullptr;
    // With an empty list the pointer stays null, which is fine because the loop below never runs.
    // Saving an empty list therefore still removes the stored rows, even with no records
    // installed.
    if (!m_summaries.isEmpty() && !(records = LGRRecurringRecords::records()))
        return false;
    // Removal and rewriting share one savepoint, and the first failure returns false from the
    // block. Keep both steps inside it, because between them the table lacks this account's
    // summaries.
    return QKWithSavepoint(db, "writeSummariesToSQLite3", [&] {
        if (!removeSummariesFromSQLite3(db))
            return false;
        for (const auto& summary : m_summaries)
            if (!records->writeSummaryToSQLite3WithAccountIdee(*summary, db, m_idee))
                return false;
        return true;
    });
}

// Writes the one summary under this account's identity. The list is not consulted, so the summary
// need not have been added first.
bool LGRAccount::writeSummaryToSQLite3(LGRAccountSummary* summary, sqlite3* db)
{
    if (!db || !summary)
        return false;
    const LGRRecurringRecords* records = LGRRecurringRecords::records();
    return records && records->writeSummaryToSQLite3WithAccountIdee(*summary, db, m_idee);
}

bool LGRAccount::updateSummaryModifiedDateWithSQLite3(LGRAccountSummary* summary, sqlite3* db)
{
    if (!db || !summary)
        return false;
    const LGRRecurringRecords* records = LGRRecurringRecords::records();
    if (!records)
        return false;
    const double now = LGRModelSupport::now();
    // The same time value goes to the record and to the row, so the two agree after a successful
    // update. The record is changed first and keeps the new date if the statement fails.
    records->setSummaryModifiedDate(*summary, now);
    QKInvisibleErrorScope scope;
    // The identity is bound from parameter 2 and fills both creator and number. In SQLite an
    // UPDATE that matches no row still completes, so success does not prove that the summary had
    // been stored.
    QKStatement update(db, "UPDATE summaries SET modifiedDate=? WHERE creator=? AND number=?");
    return update.isValid() && update.bindDouble(1, now) && bindIdee(update, 2, records->summaryIdee(*summary))
        && update.stepDone();
}

// Works by the account's identity and not from the list in memory, so it needs no records and
// leaves the list unchanged.
bool LGRAccount::removeSummariesFromSQLite3(sqlite3* db)
{
    return db && removeSummariesForAccountIdeeFromSQLite3(m_idee, db);
}

// Acts on the database only: the summary stays in the account's list until removeSummary is
// called. The style is passed through unread.
bool LGRAccount::removeSummaryFromSQLite3TrackRemovesStyle(LGRAccountSummary* summary, sqlite3* db, int32_t style)
{
    if (!db || !summary)
        return false;
    const LGRRecurringRecords* records = LGRRecurringRecords::records();
    return records && records->removeSummaryIdeeFromSQLite3TrackRemovesStyle(records->summaryIdee(*summary), db, style);
}

// ---- Smart folders

std::shared_ptr<LGRFilter> LGRAccount::smartFolderWithIdee(const UIID& idee) const
{
    if (m_smartFolders.isEmpty())
        return nullptr;
    const LGRRecurringRecords* records = LGRRecurringRecords::records();
    if (!records)
        return nullptr;
    for (const auto& smartFolder : m_smartFolders)
        if (records->filterIdee(*smartFolder) == idee)
            return smartFolder;
    return nullptr;
}

void LGRAccount::addSmartFolder(const std::shared_ptr<LGRFilter>& smartFolder)
{
    // Membership is judged by pointer, so adding the same object twice has no effect.
    if (!smartFolder || m_smartFolders.contains(smartFolder))
        return;
    const LGRRecurringRecords* records = LGRRecurringRecords::records();
    if (!records)
        return;
    m_smartFolders.append(smartFolder);
    records->setFilterAccount(*smartFolder, this);
}

void LGRAccount::removeSmartFolder(const std::shared_ptr<LGRFilter>& smartFolder)
{
    // A folder that is not in this list is left alone, so its account link is not cleared by
    // mistake.
    if (!smartFolder || !m_smartFolders.contains(smartFolder))
        return;
    const LGRRecurringRecords* records = LGRRecurringRecords::records();
    if (!records)
        return;
    // The link is cleared before the removal because the argument may be a reference to the list's
    // own element, as it is when called from removeSmartFolderAtIndex. After the removal that
    // reference could no longer be relied on.
    records->setFilterAccount(*smartFolder, nullptr);
    m_smartFolders.removeOne(smartFolder);
}

void LGRAccount::removeSmartFolderAtIndex(int64_t index)
{
    if (index >= 0 && index < m_smartFolders.size())
        removeSmartFolder(m_smartFolders.at(index));
}

void LGRAccount::removeAllSmartFolders()
{
    m_smartFolders.clear();
}

void LGRAccount::setSmartFolders(const QList<std::shared_ptr<LGRFilter>>& smartFolders)
{
    const LGRRecurringRecords* records = nullptr;
    // An empty list needs no records, so clearing works in any case. A non-empty list without
    // records leaves the present folders untouched instead of storing folders with no account set.
    if (!smartFolders.isEmpty() && !(records = LGRRecurringRecords::records()))
        return;
    m_smartFolders = smartFolders;
    for (const auto& smartFolder : m_smartFolders)
        records->setFilterAccount(*smartFolder, this);
}

// Builds the order as creator-number pairs in list order: folders with identities 3/7 and 3/9 give
// "3-7,3-9". No folders and no records both give an empty string, so a caller that must tell them
// apart has to check first.
QString LGRAccount::smartFoldersOrder() const
{
    QStringList items;
    const LGRRecurringRecords* records = nullptr;
    if (!m_smartFolders.isEmpty() && !(records = LGRRecurringRecords::records()))
        return items.join(QLatin1Char(','));
    for (const auto& smartFolder : m_smartFolders) {
        const UIID idee = records->filterIdee(*smartFolder);
        items.append(QStringLiteral("%1-%2").arg(idee.creator).arg(idee.number));
    }
    return items.join(QLatin1Char(','));
}

bool LGRAccount::writeSmartFoldersToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    const LGRRecurringRecords* records = nullptr;
    if (!m_smartFolders.isEmpty() && !(records = LGRRecurringRecords::records()))
        return false;
    // Folders are written one by one and the first failure ends the block with false. Unlike the
    // summaries, no stored rows are removed beforehand, and the order is saved separately by
    // writeSmartFoldersOrderToSQLite3.
    return QKWithSavepoint(db, "writeSmartFoldersToSQLite3", [&] {
        for (const auto& smartFolder : m_smartFolders)
            if (!records->writeFilterToSQLite3(*smartFolder, db))
                return false;
        return true;
    });
}

bool LGRAccount::writeSmartFoldersOrderToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    // Without the records the order cannot be told: the stored one is kept.
    if (!m_smartFolders.isEmpty() && !LGRRecurringRecords::records())
        return false;
    QKStatement update(db, "UPDATE accounts SET smartFoldersOrder=? WHERE creator=? AND number=?");
    return update.isValid() && update.bindText(1, nonNull(smartFoldersOrder())) && bindIdee(update, 2, m_idee)
        && update.stepDone();
}

// ---- Sub-accounts

QList<LGRAccount::SubAccount> LGRAccount::subAccounts() const
{
    QList<SubAccount> list;
    for (const auto& smartFolder : m_smartFolders)
        list.append({ smartFolder, nullptr });
    for (const auto& folder : m_folders)
        list.append({ nullptr, folder });
    return list;
}

std::optional<LGRAccount::SubAccount> LGRAccount::subAccountAtIndex(int64_t index) const
{
    const auto list = subAccounts();
    // With 2 smart folders and 3 folders, index 2 is the first ordinary folder and index 5 is out
    // of range. The list is rebuilt on each call, so an index holds only until either list
    // changes.
    if (index < 0 || index >= list.size())
        return std::nullopt;
    return list.at(index);
}

std::optional<LGRAccount::SubAccount> LGRAccount::subAccountWithIdee(const UIID& idee) const
{
    // Smart folders are searched first, so one would win over an ordinary folder with an equal
    // identity.
    if (auto smartFolder = smartFolderWithIdee(idee))
        return SubAccount { smartFolder, nullptr };
    if (auto folder = folderWithIdee(idee))
        return SubAccount { nullptr, folder };
    return std::nullopt;
}
