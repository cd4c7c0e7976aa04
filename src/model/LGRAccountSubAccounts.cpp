// The records an account owns from the schedules, filters and summaries model: its schedules, its summaries with the
// selection, and its smart folders, with their rows.

#include "model/LGRAccount.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRModelSupport.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "model/recurring/LGRAccountSummary.h"
#include "model/recurring/LGRFilter.h"

#include <algorithm>

using namespace LGRModelSupport;

// ---- Schedules

std::shared_ptr<LGRAccountSchedule> LGRAccount::scheduleWithIdee(const UIID& idee) const
{
    for (const auto& schedule : m_schedules)
        if (schedule->idee() == idee)
            return schedule;
    return nullptr;
}

void LGRAccount::addSchedule(const std::shared_ptr<LGRAccountSchedule>& schedule)
{
    if (!schedule || m_schedules.contains(schedule))
        return;
    schedule->setAccount(this);
    m_schedules.append(schedule);
}

void LGRAccount::removeSchedule(const std::shared_ptr<LGRAccountSchedule>& schedule)
{
    m_schedules.removeOne(schedule);
}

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
    int64_t count = 0;
    for (const auto& schedule : m_schedules)
        count += schedule->numberOfPendingScheduledEntries();
    return count;
}

int64_t LGRAccount::numberOfPendingScheduledEntriesForDate(int32_t date) const
{
    if (date == 0)
        return 0;
    int64_t count = 0;
    for (const auto& schedule : m_schedules)
        count += schedule->entryDatesFromDateToDate(schedule->date(), date).size();
    return count;
}

// ---- Summaries

void LGRAccount::addSummary(const std::shared_ptr<LGRAccountSummary>& summary)
{
    if (!summary)
        return;
    m_summaries.append(summary);
    summary->setEntries(entries());
    std::stable_sort(m_summaries.begin(), m_summaries.end(),
        [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
}

void LGRAccount::removeSummary(const std::shared_ptr<LGRAccountSummary>& summary)
{
    if (summary)
        m_summaries.removeOne(summary);
}

std::shared_ptr<LGRAccountSummary> LGRAccount::summaryWithIdee(const UIID& idee) const
{
    for (const auto& summary : m_summaries)
        if (summary->idee() == idee)
            return summary;
    return nullptr;
}

UIID LGRAccount::selectedSummaryIdee() const
{
    const auto summary = selectedSummary();
    return summary ? summary->idee() : m_selectedSummaryIdee;
}

bool LGRAccount::writeSummariesToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    return QKWithSavepoint(db, "writeSummariesToSQLite3", [&] {
        if (!removeSummariesForAccountIdeeFromSQLite3(m_idee, db))
            return false;
        for (const auto& summary : m_summaries)
            if (!summary->writeToSQLite3WithAccountIdee(db, m_idee))
                return false;
        return true;
    });
}

bool LGRAccount::writeSummaryToSQLite3(LGRAccountSummary* summary, sqlite3* db)
{
    return db && summary && summary->writeToSQLite3WithAccountIdee(db, m_idee);
}

bool LGRAccount::removeSummaryFromSQLite3TrackRemovesStyle(LGRAccountSummary* summary, sqlite3* db, int32_t style)
{
    return db && summary
        && LGRAccountSummary::removeSummaryIdeeFromSQLite3TrackRemovesStyle(summary->idee(), db, style);
}

// ---- Smart folders

std::shared_ptr<LGRFilter> LGRAccount::smartFolderWithIdee(const UIID& idee) const
{
    for (const auto& smartFolder : m_smartFolders)
        if (smartFolder->idee() == idee)
            return smartFolder;
    return nullptr;
}

void LGRAccount::addSmartFolder(const std::shared_ptr<LGRFilter>& smartFolder)
{
    if (!smartFolder || m_smartFolders.contains(smartFolder))
        return;
    m_smartFolders.append(smartFolder);
    smartFolder->setAccount(this);
}

void LGRAccount::removeSmartFolder(const std::shared_ptr<LGRFilter>& smartFolder)
{
    if (!smartFolder || !m_smartFolders.contains(smartFolder))
        return;
    smartFolder->setAccount(nullptr);
    m_smartFolders.removeOne(smartFolder);
}

void LGRAccount::removeAllSmartFolders()
{
    m_smartFolders.clear();
}

void LGRAccount::setSmartFolders(const QList<std::shared_ptr<LGRFilter>>& smartFolders)
{
    m_smartFolders = smartFolders;
    for (const auto& smartFolder : m_smartFolders)
        smartFolder->setAccount(this);
}

QString LGRAccount::smartFoldersOrder() const
{
    QStringList items;
    for (const auto& smartFolder : m_smartFolders)
        items.append(QStringLiteral("%1-%2").arg(smartFolder->idee().creator).arg(smartFolder->idee().number));
    return items.join(QLatin1Char(','));
}

bool LGRAccount::writeSmartFoldersToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    return QKWithSavepoint(db, "writeSmartFoldersToSQLite3", [&] {
        for (const auto& smartFolder : m_smartFolders)
            if (!smartFolder->writeToSQLite3(db))
                return false;
        return true;
    });
}

bool LGRAccount::writeSmartFoldersOrderToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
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
    if (index < 0 || index >= list.size())
        return std::nullopt;
    return list.at(index);
}

std::optional<LGRAccount::SubAccount> LGRAccount::subAccountWithIdee(const UIID& idee) const
{
    if (auto smartFolder = smartFolderWithIdee(idee))
        return SubAccount { smartFolder, nullptr };
    if (auto folder = folderWithIdee(idee))
        return SubAccount { nullptr, folder };
    return std::nullopt;
}
