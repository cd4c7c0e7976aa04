// The list's commands: marking entries for import, their flags, removal, and the total of what would be imported.
// An entry is in entriesToImport exactly when its import switch is on.

#include "import/preview/LGRImportPreviewController.h"

#include "foundation/QKRounding.h"
#include "platform/LWClock.h"

#include <QSet>
#include <algorithm>

// Keeps the marked list and each entry's import switch in step as the user marks, flags or removes
// entries. Single-entry commands act on one entry, while the selection commands first ask whether
// the whole selection already has the flag and then set every entry alike. An entry in
// m_unreadable is refused when marking on, but can still be switched off. Lists are matched by
// pointer, so two entries with equal contents remain separate. importTotal reads only the marked
// list, so it follows each of these changes.
void LGRImportPreviewController::markEntry(const std::shared_ptr<LGRImportEntry>& entry, bool on)
{
    if (on && m_unreadable.contains(entry.get()))
        return;
    if (on) {
        if (!m_entriesToImport.contains(entry))
            m_entriesToImport.append(entry);
    } else {
        m_entriesToImport.removeOne(entry);
    }
    entry->setImport(on);
}

void LGRImportPreviewController::toggleImport(const std::shared_ptr<LGRImportEntry>& entry)
{
    // The list, not the entry's own switch, decides the direction. A null entry is ignored.
    if (entry)
        markEntry(entry, !m_entriesToImport.contains(entry));
}

void LGRImportPreviewController::toggleCleared(const std::shared_ptr<LGRImportEntry>& entry)
{
    if (!entry)
        return;
    entry->setCleared(!entry->cleared());
    entry->setModifiedDates(LWClock::timeIntervalSinceReferenceDate());
}

void LGRImportPreviewController::toggleTaxDeductible(const std::shared_ptr<LGRImportEntry>& entry)
{
    if (!entry)
        return;
    entry->setTaxDeductible(!entry->isTaxDeductible());
    entry->setModifiedDates(LWClock::timeIntervalSinceReferenceDate());
}

void LGRImportPreviewController::ImportEntry_Import(const LGRImportEntryList& selected)
{
    // A mixed selection is marked in full; only a wholly marked one is unmarked. An empty
    // selection counts as wholly marked, and the branch below then changes nothing.
    const bool allMarked = std::all_of(selected.cbegin(), selected.cend(), [](const auto& e) { return e->import(); });
    // As markEntry for each in turn, with one pass over the marked entries however many are selected.
    QSet<const LGRImportEntry*> listed;
    if (allMarked) {
        for (const auto& entry : selected) {
            listed.insert(entry.get());
            entry->setImport(false);
        }
        m_entriesToImport.removeIf([&](const auto& entry) { return listed.contains(entry.get()); });
        return;
    }
    for (const auto& entry : std::as_const(m_entriesToImport))
        listed.insert(entry.get());
    for (const auto& entry : selected) {
        if (m_unreadable.contains(entry.get()))
            continue;
        if (!listed.contains(entry.get())) {
            // Recorded at once, so an entry that occurs twice in the selection is appended only
            // once.
            listed.insert(entry.get());
            m_entriesToImport.append(entry);
        }
        entry->setImport(true);
    }
}

void LGRImportPreviewController::ImportEntry_ImportAll()
{
    // Entries whose values could not be read take no part: they cannot be marked until they are changed.
    const qsizetype markable = std::count_if(m_entries.cbegin(), m_entries.cend(),
        [this](const auto& entry) { return !m_unreadable.contains(entry.get()); });
    // Compared with the markable count, since unreadable entries would otherwise keep this from
    // ever being true. With 5 entries, 1 of them unreadable, 4 marked means unmark all, and 3
    // marked means mark all 4.
    const bool allMarked = !m_entriesToImport.isEmpty() && m_entriesToImport.size() == markable;
    // Refilling from m_entries puts the marked entries in that list's order, where single marking
    // appends at the end.
    m_entriesToImport.clear();
    for (const auto& entry : std::as_const(m_entries)) {
        entry->setImport(!allMarked && !m_unreadable.contains(entry.get()));
        if (entry->import())
            m_entriesToImport.append(entry);
    }
}

void LGRImportPreviewController::ImportEntry_Resolve(const LGRImportEntryList& selected)
{
    // With 2 of 3 cleared, the first call clears the third and a second call resets all three.
    const bool allResolved = std::all_of(selected.cbegin(), selected.cend(), [](const auto& e) { return e->cleared(); });
    for (const auto& entry : selected)
        entry->setCleared(!allResolved);
}

void LGRImportPreviewController::ImportEntry_MarkAsTaxDeductible(const LGRImportEntryList& selected)
{
    const bool allMarked
        = std::all_of(selected.cbegin(), selected.cend(), [](const auto& e) { return e->isTaxDeductible(); });
    for (const auto& entry : selected)
        entry->setTaxDeductible(!allMarked);
}

void LGRImportPreviewController::ImportEntry_Remove(const LGRImportEntryList& selected)
{
    const QSet<const LGRImportEntry*> gone = [&] {
        QSet<const LGRImportEntry*> set;
        for (const auto& entry : selected)
            set.insert(entry.get());
        return set;
    }();
    const auto isGone = [&](const auto& entry) { return gone.contains(entry.get()); };
    m_entries.removeIf(isGone);
    // Dropped from both lists, or a removed entry would still count in importTotal.
    m_entriesToImport.removeIf(isGone);
}

double LGRImportPreviewController::importTotal() const
{
    double total = 0;
    for (const auto& entry : m_entriesToImport)
        if (!entry->isVoid())
            total += entry->amount();
    // Rounded once, after the sum, so that rounding errors of single amounts do not add up.
    return QKRoundToCents(total);
}

LGRImportPreviewController::EntryDependentButtons LGRImportPreviewController::entryDependentButtons(
    qsizetype selectedEntries)
{
    EntryDependentButtons buttons;
    // Import all also depends on the selection, not on how many entries are listed. With 3
    // selected, everything but change is enabled.
    buttons.import = buttons.importAll = buttons.remove = selectedEntries > 0;
    buttons.change = selectedEntries == 1;
    return buttons;
}
