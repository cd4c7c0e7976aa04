/*
 * Commits reminder occurrences in memory first, then writes them, and undoes the memory changes if
 * the write fails. One pass handles the marked occurrences still listed, a second the marked ones
 * that are not, and both feed the same snapshots and result lists. An occurrence starts out with
 * its schedule's identity, so the schedule must be looked up and the old state saved before a new
 * identity is set. Balances and next dates are recomputed once after both passes, not per
 * occurrence.
 */
#include "register/schedules/LGRReminderCommit.h"

#include "document/LGRAccountsDocument.h"
#include "document/LGRSaveSyncGate.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccount.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "platform/LWClock.h"

#include <QVariantMap>

namespace {

template <typename T> void appendOnce(QList<std::shared_ptr<T>>& list, const std::shared_ptr<T>& item)
{
    // Compares pointers, so two objects for the same account would both be kept. A null item is
    // ignored.
    if (item && !list.contains(item))
        list.append(item);
}

// What an occurrence was before the commit touched it.
struct OccurrenceBefore {
    std::shared_ptr<LGRAccountEntry> occurrence;
    // The schedule's identity, by which the occurrence finds its schedule again after an undo.
    UIID idee;
    UIID linkedEntry;
    double modifiedDate;
    double userModifiedDate;
    double createdDate;
};

} // namespace

void LGRReminderCommit::restoreSchedule(LGRAccountSchedule& schedule, const QVariantMap& dictionary)
{
    // Held aside and set again after the reading, so the schedule ends up in its account whatever
    // the reading does to that field.
    LGRAccount* owner = schedule.account();
    // Reading a dictionary adds its split lines to those the schedule has.
    schedule.removeAllSplitLineItems();
    schedule.initWithDictionary(dictionary);
    schedule.setAccount(owner);
    schedule.recacheNextEntryDate();
}

LGRReminderCommit::Result LGRReminderCommit::commit(
    LGRAccountsDocument& document, const LGRAccountEntryList& listed, const LGRAccountEntryList& marks)
{
    Result result;
    // Comes before the first change in memory, so that a waiting save or sync does not run into a
    // half-made commit.
    LGRSaveSyncGate::forDocument(&document)->cancelSaveOrSync();
    sqlite3* db = document.database();

    QList<OccurrenceBefore> occurrencesBefore;
    QList<std::pair<std::shared_ptr<LGRAccount>, std::shared_ptr<LGRAccountEntry>>> added;
    QList<std::pair<std::shared_ptr<LGRAccountSchedule>, QVariantMap>> schedulesBefore;
    // One time for the whole commit: entries, schedules and document all get the same modification
    // date.
    const double now = LWClock::timeIntervalSinceReferenceDate();

    auto remember = [&](const std::shared_ptr<LGRAccountEntry>& occurrence) {
        occurrencesBefore.append({ occurrence, occurrence->idee(), occurrence->linkedEntry(),
            occurrence->modifiedDate(), occurrence->userModifiedDate(), occurrence->createdDate() });
    };
    auto scheduleToWrite = [&](const std::shared_ptr<LGRAccountSchedule>& schedule) {
        // The snapshot is taken once per schedule, before its first commitEntry. If two
        // occurrences of one bill are marked, a second snapshot would already hold the first date
        // as committed and spoil the undo.
        if (!schedule || result.schedules.contains(schedule))
            return;
        schedulesBefore.append({ schedule, schedule->asDictionary() });
        result.schedules.append(schedule);
    };
    auto scheduleOf = [&](const LGRAccountEntry& occurrence) -> std::shared_ptr<LGRAccountSchedule> {
        LGRAccount* account = occurrence.account();
        // Works only while the occurrence still has its schedule's identity, so call it before
        // setIdee.
        return account ? account->scheduleWithIdee(occurrence.idee()) : nullptr;
    };

    // The marked occurrences still listed become entries, in list order.
    for (const auto& occurrence : listed) {
        if (!occurrence || !marks.contains(occurrence))
            continue;
        // The occurrence has only a raw pointer to its account; the lookup gives the shared
        // pointer that the lists need.
        const auto account = occurrence->account() ? document.accountWithIdee(occurrence->account()->idee()) : nullptr;
        const auto schedule = scheduleOf(*occurrence);
        scheduleToWrite(schedule);
        remember(occurrence);
        occurrence->setIdee(document.nextID());
        occurrence->setModifiedDates(now);
        occurrence->setCreatedDate(occurrence->modifiedDate());
        if (account) {
            account->addNewEntry(occurrence);
            added.append({ account, occurrence });
        }
        // A transfer gets its second half here. An account linked to itself is left out, as it
        // would otherwise receive both halves.
        if (const auto linkedAccount = document.entry_LinkedAccount(*occurrence);
            linkedAccount && linkedAccount != account) {
            auto linked = LGRAccountEntry::entry();
            // Money leaving one account arrives in the other, so the direction is reversed.
            linked->setIsDebit(!occurrence->isDebit());
            linked->setIdee(document.nextID());
            occurrence->setLinkedEntry(linked->idee());
            // The built-in transfer type of the document's own creator.
            linked->setType(LGRMakeIdee(document.ideeGenerator().creator(), 100));
            linked->setModifiedDate(occurrence->modifiedDate());
            linked->setUserModifiedDate(occurrence->userModifiedDate());
            linked->setCreatedDate(occurrence->createdDate());
            linked->setAccount(linkedAccount.get());
            occurrence->syncToEntry(*linked);
            linkedAccount->addNewEntry(linked);
            added.append({ linkedAccount, linked });
            result.entries.append(linked);
            appendOnce(result.accounts, linkedAccount);
        }
        // Follows setIdee, so that the schedule is handed the entry under its new identity and not
        // under its own.
        if (schedule)
            schedule->commitEntry(occurrence.get());
        result.entries.append(occurrence);
        appendOnce(result.accounts, account);
    }

    // Skipped occurrences: a committed date whose entry identity names no stored entry, so the date is never offered
    // again. No entry is made.
    for (const auto& occurrence : marks) {
        if (!occurrence || listed.contains(occurrence))
            continue;
        // Without a schedule there is nowhere to record the skipped date, so the mark is passed
        // over unchanged.
        const auto schedule = scheduleOf(*occurrence);
        if (!schedule)
            continue;
        scheduleToWrite(schedule);
        remember(occurrence);
        occurrence->setIdee(document.nextID());
        schedule->commitEntry(occurrence.get());
    }

    for (const auto& schedule : std::as_const(result.schedules)) {
        schedule->setModifiedDate(now);
        schedule->recacheNextEntryDate();
    }
    auto refreshAccounts = [&] {
        for (const auto& account : std::as_const(result.accounts)) {
            account->cacheRunningBalances();
            account->invalidateCachedPreferredDepositDescriptions();
            account->invalidateCachedPreferredDebitDescriptions();
            account->invalidateCachedPreferredTos();
            account->invalidateCachedPreferredFroms();
        }
    };
    // Done before the write so that the accounts are written with caches that include the new
    // entries.
    refreshAccounts();

    const QKErrorItem scope = QKErrors::beginErrorScopeDetails(QStringLiteral("committingScheduledEntries"));
    // Stays false without a database, which sends the commit down the same undo path as a failed
    // write.
    bool written = false;
    if (db) {
        written = QKWithSavepoint(db, "scheduleReminderOK", [&] {
            if (!result.entries.isEmpty() && !document.writeEntriesToSQLite3(result.entries, db))
                return false;
            for (const auto& schedule : std::as_const(result.schedules))
                if (!schedule->writeToSQLite3(db))
                    return false;
            for (const auto& account : std::as_const(result.accounts))
                if (!account->writePostEntryEditDataToSQLite3(db))
                    return false;
            return true;
        });
    }
    if (!written) {
        QKErrors::addErrorNamed(QStringLiteral("unableToCommitScheduledEntries"));
        // Entries leave their accounts while they still have the identities they were added under;
        // the old identities come back in the last loop.
        for (const auto& [account, entry] : std::as_const(added))
            account->removeEntry(entry);
        for (const auto& [schedule, before] : std::as_const(schedulesBefore))
            restoreSchedule(*schedule, before);
        for (const auto& before : std::as_const(occurrencesBefore)) {
            before.occurrence->setIdee(before.idee);
            before.occurrence->setLinkedEntry(before.linkedEntry);
            before.occurrence->setModifiedDate(before.modifiedDate);
            before.occurrence->setUserModifiedDate(before.userModifiedDate);
            before.occurrence->setCreatedDate(before.createdDate);
        }
        // The balances were computed with the new entries and have to be computed again without
        // them.
        refreshAccounts();
        QKErrors::endErrorScope(scope);
        result.ok = false;
        // A failed commit reports no entries, while the lists of touched schedules and accounts
        // stay filled.
        result.entries.clear();
        return result;
    }
    QKErrors::endErrorScope(scope);
    document.setLastModifiedDate(now);
    result.ok = true;
    return result;
}
