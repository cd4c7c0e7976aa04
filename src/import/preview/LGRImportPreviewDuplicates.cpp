// Unmarking the entries of an import that the target account already holds, so that a statement imported twice
// adds nothing and an overlapping one only what is new.

#include "import/preview/LGRImportPreviewController.h"

#include "import/readers/LGRImport.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRImportIdentificationData.h"

#include <QHash>
#include <vector>

namespace {

// What two entries must share to be paired by a pass: the date and amount always, and by the pass the check number
// or the whole import identification (version and digest too; whether there is a digest at all counts). Parts a pass
// does not compare stay at their zero values.
struct MatchKey {
    int32_t date = 0;
    double amount = 0;
    int32_t checkNumber = 0;
    int32_t version = 0;
    bool hasDigest = false;
    QByteArray digest;

    bool operator==(const MatchKey& other) const = default;
};

size_t qHash(const MatchKey& key, size_t seed = 0)
{
    // 0 and -0 are equal amounts and land together: Qt's qHash(double) hashes them alike.
    return qHashMulti(seed, key.date, key.amount, key.checkNumber, key.version, key.hasDigest, key.digest);
}

enum class Pass { Identification, AmountAndCheckNumber, Amount };

MatchKey identificationKey(const LGRImportIdentificationData& identification, const QByteArray& digest)
{
    return { identification.originalDate(), identification.originalAmount(), 0, identification.version(),
        !digest.isNull(), digest };
}

MatchKey keyOf(const LGRAccountEntry& entry, Pass pass)
{
    if (pass == Pass::Identification)
        return identificationKey(*entry.importIdentificationData(), entry.importIdentificationData()->originalDataHash());
    return { entry.date(), entry.amount(), pass == Pass::AmountAndCheckNumber ? entry.checkNumber() : 0, 0, false, {} };
}

// The entries of the pool that share one key, in pool order, and the first of them not yet paired: every entry of a
// bucket matches the same candidates, so they are paired in turn.
struct Bucket {
    std::vector<qsizetype> poolIndexes;
    size_t next = 0;

    bool hasFree() const { return next < poolIndexes.size(); }
    qsizetype head() const { return poolIndexes[next]; }
};

// One-to-one pairing: each candidate, in its order, takes the first pool entry (in pool order) that matches it and
// no earlier candidate took; a candidate that takes one is unmarked. The pool is bucketed by key once, so a pass
// costs one look-up per candidate however many entries share a date.
void pair(const std::vector<const LGRAccountEntry*>& pool, const std::vector<LGRImportEntry*>& candidates, Pass pass,
    const QHash<const LGRAccountEntry*, QByteArray>& formerDigests)
{
    QHash<MatchKey, Bucket> buckets;
    buckets.reserve(qsizetype(pool.size()));
    for (size_t i = 0; i < pool.size(); ++i)
        buckets[keyOf(*pool[i], pass)].poolIndexes.push_back(qsizetype(i));
    for (LGRImportEntry* candidate : candidates) {
        if (pass == Pass::Identification && !candidate->importIdentificationData())
            continue;
        Bucket* found = nullptr;
        if (const auto it = buckets.find(keyOf(*candidate, pass)); it != buckets.end() && it->hasFree())
            found = &*it;
        // An entry imported before matches by the digest new imports give its record or by the one that earlier
        // releases of the reader gave it; of the two, the pool's earlier entry is taken.
        if (pass == Pass::Identification) {
            if (const QByteArray former = formerDigests.value(candidate); !former.isNull()) {
                const auto it = buckets.find(identificationKey(*candidate->importIdentificationData(), former));
                if (it != buckets.end() && it->hasFree() && (!found || it->head() < found->head()))
                    found = &*it;
            }
        }
        if (!found)
            continue;
        ++found->next;
        candidate->setImport(false);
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
    const auto candidatesStillMarked = [&] {
        std::vector<LGRImportEntry*> candidates;
        candidates.reserve(m_entriesToImport.size());
        for (const auto& entry : std::as_const(m_entriesToImport))
            if (entry->import())
                candidates.push_back(entry.get());
        return candidates;
    };
    if (style == 0) {
        pair(imported, candidatesStillMarked(), Pass::Identification, m_formerDigests);
        if (compareTo == 0)
            pair(other, candidatesStillMarked(), Pass::AmountAndCheckNumber, m_formerDigests);
    } else {
        std::vector<const LGRAccountEntry*> entries = imported;
        if (compareTo == 0)
            entries.insert(entries.end(), other.begin(), other.end());
        pair(entries, candidatesStillMarked(), Pass::Amount, m_formerDigests);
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
