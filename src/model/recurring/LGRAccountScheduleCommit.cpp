/*
 * Turns due occurrences into stored entries as one step that succeeds or fails as a whole. The
 * entries are first completed in memory, added to their accounts and recorded as committed; then
 * they and the schedule are written inside one savepoint. If that fails, the accounts, the
 * committed list and the modification time are put back from what was noted beforehand.
 */
#include "model/recurring/LGRAccountSchedule.h"

#include "foundation/QKSQLite3.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountsDocumentInterface.h"
#include "platform/LWClock.h"

LGRAccountEntryList LGRAccountSchedule::commitOccurrencesThroughDate(
    int32_t dateNumber, LGRAccountsDocumentInterface* document, sqlite3* db, bool* ok)
{
    if (ok)
        *ok = false;
    LGRAccount* owner = account();
    if (!owner || !document || !db)
        return {};
    const LGRAccountEntryList occurrences = evaluateForDateNumber(dateNumber);
    // Nothing due counts as success, with an empty answer.
    if (occurrences.isEmpty()) {
        if (ok)
            *ok = true;
        return {};
    }

    const QList<LGRScheduleCommittedEntry> committedBefore = m_committedEntries;
    const double modifiedBefore = modifiedDate();
    const double now = LWClock::timeIntervalSinceReferenceDate();
    LGRAccountEntryList made;
    QList<std::pair<std::shared_ptr<LGRAccount>, std::shared_ptr<LGRAccountEntry>>> added;
    const std::shared_ptr<LGRAccount> ownerHandle = document->accountWithIdee(owner->idee());

    for (const auto& entry : occurrences) {
        // The occurrence still carries the schedule's identity. It needs its own before
        // commitEntry records it.
        entry->setIdee(document->nextIdee());
        entry->setCreatedDate(now);
        entry->setModifiedDates(now);
        std::shared_ptr<LGRAccountEntry> partner;
        if (entry->isLinked()) {
            // A link to an unknown account, or back to the owner, gets no partner; the entry
            // itself is still made.
            if (const auto other = document->accountWithIdee(entry->linkedAccount()); other && other.get() != owner) {
                partner = LGRAccountEntry::entry();
                partner->setIdee(document->nextIdee());
                partner->setAccount(other.get());
                // The built-in transfer type of the document's own creator.
                partner->setType(LGRMakeIdee(partner->idee().creator, 100));
                partner->setCreatedDate(now);
                entry->setLinkedEntry(partner->idee());
                entry->syncToEntry(*partner);
                partner->setModifiedDates(now);
                other->addNewEntry(partner);
                added.append({ other, partner });
            }
        }
        if (ownerHandle) {
            ownerHandle->addNewEntry(entry);
            added.append({ ownerHandle, entry });
        }
        // Comes after the linking above, because the record also stores the identity of the linked
        // half.
        commitEntry(entry.get());
        made.append(entry);
        if (partner)
            made.append(partner);
    }
    // The new time also makes the cached pending count stale, as that cache is keyed by it.
    setModifiedDate(now);
    recacheNextEntryDate();

    QKSavepoint savepoint(db, "commitScheduledEntries");
    const bool written = savepoint.isOpen() && document->writeEntriesToSQLite3(made, db) && writeToSQLite3(db);
    if (!savepoint.finish(written)) {
        // Memory goes back to what the database still holds.
        for (const auto& [holder, entry] : added)
            holder->removeEntry(entry);
        m_committedEntries = committedBefore;
        setModifiedDate(modifiedBefore);
        recacheNextEntryDate();
        return {};
    }
    if (ok)
        *ok = true;
    return made;
}
