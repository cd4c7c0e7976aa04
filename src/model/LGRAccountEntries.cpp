// The account's register: loading it, keeping the merged list and the folders' lists in step, and the lookups over it.

#include "model/LGRAccount.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRAccountRegisters.h"
#include "model/LGRAccountsDocumentInterface.h"
#include "model/LGRModelSupport.h"

#include <algorithm>

using namespace LGRModelSupport;

namespace {

// The later of two entries by modification time, the greater identity between equal times.
bool isLaterModified(const LGRAccountEntry& candidate, const LGRAccountEntry& chosen)
{
    // Times are compared exactly, so the identity decides only between entries stamped with the
    // very same value.
    if (candidate.modifiedDate() != chosen.modifiedDate())
        return candidate.modifiedDate() > chosen.modifiedDate();
    return compareIdeesAscending(candidate.idee(), chosen.idee()) > 0;
}

// Makes one pass and keeps the best match so far. Because isLaterModified settles equal times by
// identity, entries of different identity give the same answer in whatever order the list holds
// them. No match gives null.
template <typename Predicate>
std::shared_ptr<LGRAccountEntry> lastModifiedWhere(const LGRAccountEntryList& entries, Predicate predicate)
{
    std::shared_ptr<LGRAccountEntry> chosen;
    for (const auto& entry : entries)
        if (predicate(*entry) && (!chosen || isLaterModified(*entry, *chosen)))
            chosen = entry;
    return chosen;
}

} // namespace

// Callers get the live list, so what they change in it stays changed. The first call loads it, as
// does the next call after setEntries was given no value.
LGRAccountEntryList& LGRAccount::entries()
{
    if (!m_entries)
        loadEntries();
    return *m_entries;
}

void LGRAccount::loadEntries()
{
    // The list exists from the start, so a failed load is not retried on every request.
    m_entries = LGRAccountEntryList();
    m_entries->reserve(10000);
    // Stays false through the early returns for a missing database or a failed read, which tells a
    // partly filled list from a complete one.
    m_entriesLoadedCompletely = false;
    sqlite3* db = m_accountsController ? m_accountsController->database() : nullptr;
    if (!db) {
        // An account outside a document has no stored entries.
        m_entriesLoadedCompletely = m_accountsController == nullptr;
        return;
    }
    QKInvisibleErrorScope scope;
    if (!LGRAccountRegisters::readRegister(*m_accountsController, db, this, std::nullopt, *m_entries))
        return;
    bool foldersComplete = true;
    for (const auto& folder : m_folders) {
        // The merged list shares the folder's entry objects, so an edit made through either list
        // shows in both.
        for (const auto& entry : folder->entries()) {
            entry->setAccount(this);
            m_entries->append(entry);
        }
        // One incomplete folder makes the whole load incomplete, yet the loop goes on and still
        // merges the entries of later folders.
        foldersComplete = foldersComplete && folder->entriesLoadedCompletely();
    }
    if (!foldersComplete)
        return;
    m_entriesLoadedCompletely = true;
    // Reached only once the register and all folders are in the list, since balances cached over
    // part of it would mislead.
    cacheRunningBalances();
    invalidateCachedPreferredLists();
}

// No value forgets the merged list, so the next entries() reads it anew; a given list counts as
// complete. The folders' lists are not touched.
void LGRAccount::setEntries(const std::optional<LGRAccountEntryList>& entries)
{
    m_entries = entries;
    m_entriesLoadedCompletely = entries.has_value();
}

LGRAccountEntryList LGRAccount::allEntries()
{
    return entries();
}

// A new entry goes into the selected folder, and into the merged list as well, so the balances and the stored balance
// count it at once.
void LGRAccount::addNewEntry(const std::shared_ptr<LGRAccountEntry>& entry)
{
    if (!entry)
        return;
    // Loading must come first. If the entry went into the folder before that, loadEntries would
    // merge it from there and the append below would add it a second time.
    entries();
    entry->setAccount(this);
    if (auto selected = folder())
        selected->entries().append(entry);
    m_entries->append(entry);
}

void LGRAccount::removeEntry(const std::shared_ptr<LGRAccountEntry>& entry)
{
    if (!entry)
        return;
    entries();
    m_entries->removeOne(entry);
    // Entries are matched by pointer, not by identity. Folders whose list is not loaded are passed
    // over, and the search ends at the first folder that held the entry.
    for (const auto& folder : m_folders)
        if (folder->entriesAreLoaded() && folder->entries().removeOne(entry))
            break;
}

void LGRAccount::replaceEntryWithEntry(
    const std::shared_ptr<LGRAccountEntry>& entry, const std::shared_ptr<LGRAccountEntry>& replacement)
{
    if (!entry || !replacement)
        return;
    auto& list = entries();
    const qsizetype index = list.indexOf(entry);
    // An entry that is not in the merged list changes nothing: the folders and the replacement's
    // account stay as they were.
    if (index < 0)
        return;
    list[index] = replacement;
    replacement->setAccount(this);
    for (const auto& folder : m_folders) {
        if (!folder->entriesAreLoaded())
            continue;
        auto& folderEntries = folder->entries();
        const qsizetype folderIndex = folderEntries.indexOf(entry);
        if (folderIndex >= 0) {
            folderEntries[folderIndex] = replacement;
            break;
        }
    }
}

LGRAccountEntryList LGRAccount::debits()
{
    LGRAccountEntryList result;
    for (const auto& entry : entries())
        if (entry->isDebit())
            result.append(entry);
    return result;
}

LGRAccountEntryList LGRAccount::deposits()
{
    LGRAccountEntryList result;
    for (const auto& entry : entries())
        if (entry->isDeposit())
            result.append(entry);
    return result;
}

LGRAccountEntryList LGRAccount::resolvedUnreconciledEntries()
{
    LGRAccountEntryList result;
    for (const auto& entry : entries())
        if (entry->cleared() && !entry->reconciled())
            result.append(entry);
    return result;
}

std::shared_ptr<LGRAccountEntry> LGRAccount::entryWithIdee(const UIID& idee)
{
    for (const auto& entry : entries())
        if (entry->idee() == idee)
            return entry;
    // The merged list can lack folder entries when loadEntries returned before merging them, so
    // the folders are searched as well.
    for (const auto& folder : m_folders)
        for (const auto& entry : folder->entries())
            if (entry->idee() == idee)
                return entry;
    return nullptr;
}

std::shared_ptr<LGRAccountEntry> LGRAccount::firstEntry()
{
    std::shared_ptr<LGRAccountEntry> chosen;
    // The strict comparison keeps the first in list order among equal dates. Unlike
    // LGRFirstDatedEntry, a date of 0 counts: of dates 0 and 5, the entry with 0 is chosen.
    for (const auto& entry : entries())
        if (!chosen || entry->date() < chosen->date())
            chosen = entry;
    return chosen;
}

std::shared_ptr<LGRAccountEntry> LGRAccount::lastEntry()
{
    std::shared_ptr<LGRAccountEntry> chosen;
    for (const auto& entry : entries())
        if (!chosen || entry->date() > chosen->date())
            chosen = entry;
    return chosen;
}

std::shared_ptr<LGRAccountEntry> LGRAccount::lastEnteredEntry()
{
    return lastModifiedWhere(entries(), [](const LGRAccountEntry&) { return true; });
}

std::shared_ptr<LGRAccountEntry> LGRAccount::lastEnteredEntryWithCategory(const UIID& category)
{
    return lastModifiedWhere(entries(), [&](const LGRAccountEntry& entry) { return entry.category() == category; });
}

std::shared_ptr<LGRAccountEntry> LGRAccount::lastEnteredEntryWithToFrom(const QString& toFrom)
{
    // Without this, an empty text would match entries whose own to/from text is empty.
    if (toFrom.isEmpty())
        return nullptr;
    return lastModifiedWhere(entries(),
        [&](const LGRAccountEntry& entry) { return entry.toFrom().compare(toFrom, Qt::CaseInsensitive) == 0; });
}

std::shared_ptr<LGRAccountEntry> LGRAccount::lastEnteredEntryWithToFromAccount(const UIID& account)
{
    return lastModifiedWhere(entries(), [&](const LGRAccountEntry& entry) { return entry.linkedAccount() == account; });
}

UIID LGRAccount::lastCategoryForToFromExceptInEntry(const QString& toFrom, const LGRAccountEntry* except)
{
    if (toFrom.isEmpty())
        return LGRNewRandomIdee();
    // Sorting works on this copy, so the order of the merged list is left alone.
    LGRAccountEntryList sorted = allEntries();
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const auto& a, const auto& b) { return a->userModifiedDateIsGreaterThan_Reversed(*b) < 0; });
    for (const auto& entry : sorted) {
        if (entry.get() == except)
            continue;
        if (entry->toFrom().compare(toFrom, Qt::CaseInsensitive) == 0)
            return entry->category();
        const auto& lines = entry->splitLineItems();
        // The entry's own text is tried first, then its lines from last to first. With lines
        // "Shop" in category A and "shop" in category B, asking for "SHOP" gives B.
        for (auto line = lines.crbegin(); line != lines.crend(); ++line)
            if ((*line)->toFrom().compare(toFrom, Qt::CaseInsensitive) == 0)
                return (*line)->category();
    }
    return LGRNewRandomIdee();
}
