// Unmarking the entries of an import that the target account already holds, so that a statement imported twice
// adds nothing and an overlapping one only what is new.

#include "import/preview/LGRImportPreviewController.h"

#include "import/readers/LGRImport.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRImportIdentificationData.h"

#include <algorithm>
#include <vector>

namespace {

struct PoolEntry {
    int32_t key;
    const LGRAccountEntry* entry;
    bool taken = false;
};

struct Candidate {
    int32_t key;
    LGRImportEntry* entry;
};

bool sameIdentification(const LGRAccountEntry& candidate, const LGRAccountEntry& held, const QByteArray& formerDigest)
{
    const auto& identification = candidate.importIdentificationData();
    if (!identification)
        return false;
    if (identification->isEqualToImportIdentificationData(*held.importIdentificationData()))
        return true;
    if (formerDigest.isNull())
        return false;
    LGRImportIdentificationData former = *identification;
    former.setOriginalDataHash(formerDigest);
    return former.isEqualToImportIdentificationData(*held.importIdentificationData());
}

bool sameAmountAndCheckNumber(const LGRAccountEntry& candidate, const LGRAccountEntry& held)
{
    return candidate.amount() == held.amount() && candidate.checkNumber() == held.checkNumber();
}

bool sameAmount(const LGRAccountEntry& candidate, const LGRAccountEntry& held)
{
    return candidate.amount() == held.amount();
}

int32_t identificationDate(const LGRAccountEntry& entry)
{
    return entry.importIdentificationData() ? entry.importIdentificationData()->originalDate() : 0;
}

// One-to-one merge scan: pool and candidates in key-date order, each candidate paired with the first untaken pool
// entry of its key date that matches; a paired pool entry pairs with nothing else. The start of the walk only
// moves forward, so a pass costs its two sorts and one walk through each run of equal dates.
template <typename Match>
void scan(std::vector<PoolEntry>& pool, std::vector<Candidate>& candidates, Match match)
{
    const auto byKey = [](const auto& a, const auto& b) { return a.key < b.key; };
    std::stable_sort(pool.begin(), pool.end(), byKey);
    std::stable_sort(candidates.begin(), candidates.end(), byKey);
    size_t start = 0;
    for (const Candidate& candidate : candidates) {
        while (start < pool.size() && pool[start].key < candidate.key)
            ++start;
        for (size_t i = start; i < pool.size() && pool[i].key == candidate.key; ++i) {
            if (!pool[i].taken && match(*candidate.entry, *pool[i].entry)) {
                pool[i].taken = true;
                candidate.entry->setImport(false);
                break;
            }
        }
    }
}

} // namespace

void LGRImportPreviewController::Import_DoNotImportPotentialDuplicates()
{
    doNotImportPotentialDuplicates(
        m_import ? m_import->findDuplicatesStyle() : 0, m_import ? m_import->findDuplicatesCompareTo() : 0);
}

void LGRImportPreviewController::doNotImportPotentialDuplicates(int32_t style, int32_t compareTo)
{
    if (!m_account || !m_account->authenticated() || m_entriesToImport.isEmpty())
        return;
    // Pool A: imported entries whose amount is still the one imported; pool B: everything else.
    std::vector<const LGRAccountEntry*> imported, other;
    for (const auto& entry : m_account->allEntries()) {
        const auto& identification = entry->importIdentificationData();
        if (identification && entry->amount() == identification->originalAmount())
            imported.push_back(entry.get());
        else
            other.push_back(entry.get());
    }
    const auto candidatesStillMarked = [&](bool byIdentification) {
        std::vector<Candidate> candidates;
        candidates.reserve(m_entriesToImport.size());
        for (const auto& entry : std::as_const(m_entriesToImport))
            if (entry->import())
                candidates.push_back({ byIdentification ? identificationDate(*entry) : entry->date(), entry.get() });
        return candidates;
    };
    const auto poolOf = [](const std::vector<const LGRAccountEntry*>& entries, bool byIdentification) {
        std::vector<PoolEntry> pool;
        pool.reserve(entries.size());
        for (const LGRAccountEntry* entry : entries)
            pool.push_back({ byIdentification ? identificationDate(*entry) : entry->date(), entry });
        return pool;
    };
    // Within one date the order does not change which candidates are paired: every pool entry that matches a
    // candidate matches it by the same values, so any of them serves the later candidates alike.
    if (style == 0) {
        auto pool = poolOf(imported, true);
        auto candidates = candidatesStillMarked(true);
        // An entry imported before matches by the digest new imports give its record or by the one that earlier
        // releases of the reader gave it.
        scan(pool, candidates, [this](const LGRAccountEntry& candidate, const LGRAccountEntry& held) {
            return sameIdentification(candidate, held, m_formerDigests.value(&candidate));
        });
        if (compareTo == 0) {
            auto poolB = poolOf(other, false);
            auto rest = candidatesStillMarked(false);
            scan(poolB, rest, sameAmountAndCheckNumber);
        }
    } else {
        std::vector<const LGRAccountEntry*> entries = imported;
        if (compareTo == 0)
            entries.insert(entries.end(), other.begin(), other.end());
        auto pool = poolOf(entries, false);
        auto candidates = candidatesStillMarked(false);
        scan(pool, candidates, sameAmount);
    }
    rebuildEntriesToImport();
}

void LGRImportPreviewController::rebuildEntriesToImport()
{
    LGRImportEntryList kept;
    kept.reserve(m_entriesToImport.size());
    for (const auto& entry : std::as_const(m_entriesToImport))
        if (entry->import())
            kept.append(entry);
    m_entriesToImport = kept;
}
