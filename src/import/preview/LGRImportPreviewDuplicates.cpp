// Unmarking the entries of an import that the target account already holds, so that a statement imported twice
// adds nothing and an overlapping one only what is new.

#include "import/preview/LGRImportPreviewController.h"

#include "import/readers/LGRImport.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRImportIdentificationData.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

enum class Pass { Identification, AmountAndCheckNumber, Amount };

// What two entries must share to be paired by a pass: the date and amount always, and by the pass the check number
// or the whole import identification (its version, and its digest: whether there is one at all counts). Parts a pass
// does not compare stay at their zero values. Keys are ordered, so that the pool is sorted once and each candidate
// finds its run of equal keys by a binary search: no allocation per entry, however many entries share a date. The
// digest is compared last, only between keys equal in all else, and read from the entry then.
struct MatchKey {
    int32_t date = 0;
    int32_t number = 0; // the check number or the identification's version, by the pass
    double amount = 0; // never -0 (0 and -0 are equal amounts)
    uint32_t poolIndex = 0; // in the pool, where it came from; in a candidate's key, unused

    // An amount that is no number equals nothing, itself included: such an entry is never paired.
    bool usable() const { return !std::isnan(amount); }
};

// Negative, zero or positive as a sorts before, with or after b. The digests, asked for only when all else is equal,
// are compared as the identification compares them: two without a digest are equal, one without and one with are not.
template <typename DigestOfA, typename DigestOfB>
int compare(const MatchKey& a, const DigestOfA& aDigest, const MatchKey& b, const DigestOfB& bDigest)
{
    if (a.date != b.date)
        return a.date < b.date ? -1 : 1;
    if (a.amount != b.amount)
        return a.amount < b.amount ? -1 : 1;
    if (a.number != b.number)
        return a.number < b.number ? -1 : 1;
    const QByteArray first = aDigest(), second = bDigest();
    if (first.isNull() || second.isNull())
        return int(!first.isNull()) - int(!second.isNull());
    return first.compare(second);
}

MatchKey identificationKey(const LGRImportIdentificationData& identification)
{
    return { identification.originalDate(), identification.version(), identification.originalAmount() + 0.0, 0 };
}

// The entry's check number; 0 for none. A file's "N0" and an entry without a number name no check alike.
int32_t checkNumberOf(const LGRAccountEntry& entry)
{
    return std::max(entry.checkNumber(), 0);
}

MatchKey keyOf(const LGRAccountEntry& entry, Pass pass)
{
    if (pass == Pass::Identification)
        return identificationKey(*entry.importIdentificationData());
    return { entry.date(), pass == Pass::AmountAndCheckNumber ? checkNumberOf(entry) : 0, entry.amount() + 0.0, 0 };
}

QByteArray digestOf(const LGRAccountEntry& entry, Pass pass)
{
    return pass == Pass::Identification ? entry.importIdentificationData()->originalDataHash() : QByteArray();
}

// One-to-one pairing: each candidate, in its order, takes the first pool entry (in pool order) that matches it and
// no earlier candidate took; a candidate that takes one is unmarked. Gives the pool entries taken. The pool is sorted by key and, within a key, in
// pool order; every entry of a run of equal keys matches the same candidates, so a run is taken from its start, and
// each run keeps how many of its entries are taken.
QSet<const LGRAccountEntry*> pair(const std::vector<const LGRAccountEntry*>& pool,
    const std::vector<LGRImportEntry*>& candidates, Pass pass,
    const QHash<const LGRAccountEntry*, QByteArray>& formerDigests)
{
    QSet<const LGRAccountEntry*> pairedWith;
    // The digest of a pool entry, read from it when its key is otherwise equal to another.
    const auto digestOfHeld = [&](const MatchKey& key) { return [&] { return digestOf(*pool[key.poolIndex], pass); }; };
    std::vector<MatchKey> held;
    held.reserve(pool.size());
    for (size_t i = 0; i < pool.size(); ++i) {
        MatchKey key = keyOf(*pool[i], pass);
        if (!key.usable())
            continue;
        key.poolIndex = uint32_t(i);
        held.push_back(key);
    }
    // Sorted by date first, then each day's entries by the whole key: an account's entries usually come in date
    // order already, and then only the days are sorted, each a handful of entries.
    const auto byDate = [](const MatchKey& a, const MatchKey& b) { return a.date < b.date; };
    if (!std::is_sorted(held.begin(), held.end(), byDate))
        std::stable_sort(held.begin(), held.end(), byDate);
    const auto byKey = [&](const MatchKey& a, const MatchKey& b) {
        const int order = compare(a, digestOfHeld(a), b, digestOfHeld(b));
        return order != 0 ? order < 0 : a.poolIndex < b.poolIndex;
    };
    for (auto day = held.begin(); day != held.end();) {
        const auto next = std::upper_bound(day, held.end(), *day, byDate);
        std::sort(day, next, byKey);
        day = next;
    }
    // The dates alone, a tenth of the keys' size, are where a look-up starts: a search through the whole pool would
    // miss the processor's caches at nearly every step.
    std::vector<int32_t> dates(held.size());
    std::transform(held.begin(), held.end(), dates.begin(), [](const MatchKey& key) { return key.date; });
    // For each run, at its first position: how many of its entries are taken.
    std::vector<uint32_t> taken(held.size(), 0);
    struct Free {
        size_t run = 0; // where the run of the key starts
        size_t position = 0; // its first entry not taken
    };
    const auto firstFree = [&](const MatchKey& key, const QByteArray& digest) -> std::optional<Free> {
        if (!key.usable())
            return std::nullopt;
        const auto sameAs = [&](const MatchKey& entry) {
            return compare(entry, digestOfHeld(entry), key, [&digest] { return digest; });
        };
        const auto [first, last] = std::equal_range(dates.begin(), dates.end(), key.date);
        const auto dayEnd = held.begin() + (last - dates.begin());
        const auto run = std::lower_bound(held.begin() + (first - dates.begin()), dayEnd, key,
            [&](const MatchKey& entry, const MatchKey&) { return sameAs(entry) < 0; });
        if (run == dayEnd || sameAs(*run) != 0)
            return std::nullopt;
        const size_t start = size_t(run - held.begin());
        const size_t position = start + taken[start];
        if (held.begin() + qsizetype(position) >= dayEnd || sameAs(held[position]) != 0)
            return std::nullopt;
        return Free { start, position };
    };
    // What each candidate looks for, read from the entries in one plain walk before any look-up.
    struct Wanted {
        LGRImportEntry* entry = nullptr;
        MatchKey key;
        QByteArray digest;
        QByteArray formerDigest;
    };
    std::vector<Wanted> wanted;
    wanted.reserve(candidates.size());
    for (LGRImportEntry* candidate : candidates) {
        if (pass == Pass::Identification && !candidate->importIdentificationData())
            continue;
        wanted.push_back({ candidate, keyOf(*candidate, pass), digestOf(*candidate, pass),
            pass == Pass::Identification ? formerDigests.value(candidate) : QByteArray() });
    }
    for (const Wanted& candidate : wanted) {
        std::optional<Free> found = firstFree(candidate.key, candidate.digest);
        // An entry imported before matches by the digest new imports give its record or by the one that earlier
        // releases of the reader gave it; of the two, the pool's earlier entry is taken.
        if (!candidate.formerDigest.isNull()) {
            const std::optional<Free> other = firstFree(candidate.key, candidate.formerDigest);
            if (other && (!found || held[other->position].poolIndex < held[found->position].poolIndex))
                found = other;
        }
        if (!found)
            continue;
        ++taken[found->run];
        pairedWith.insert(pool[held[found->position].poolIndex]);
        candidate.entry->setImport(false);
    }
    return pairedWith;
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
    // A bank's statement names each of its entries once and for all, so an entry a statement brought that the
    // statement's own entries do not name again is another entry. What another program wrote (a QIF, a text file)
    // names the same entry in its own words, so such an entry the identification pass did not pair is still compared
    // by date, amount and check number: history brought from another program is not doubled by the bank's download.
    const bool fromStatement = std::any_of(m_entriesToImport.cbegin(), m_entriesToImport.cend(), [](const auto& entry) {
        const auto& identification = entry->importIdentificationData();
        return identification && identification->version() == LGRImportIdentificationData::OFXVersion;
    });
    const auto comparedAgain = [&](const QSet<const LGRAccountEntry*>& paired) {
        const QSet<const LGRAccountEntry*> inPoolA(imported.cbegin(), imported.cend());
        std::vector<const LGRAccountEntry*> pool;
        pool.reserve(other.size() + imported.size());
        for (const auto& entry : m_account->allEntries()) {
            const bool statementEntry = fromStatement
                && entry->importIdentificationData()
                && entry->importIdentificationData()->version() == LGRImportIdentificationData::OFXVersion;
            if (!inPoolA.contains(entry.get()) || (!paired.contains(entry.get()) && !statementEntry))
                pool.push_back(entry.get());
        }
        return pool;
    };
    const auto candidatesStillMarked = [&] {
        std::vector<LGRImportEntry*> candidates;
        candidates.reserve(m_entriesToImport.size());
        for (const auto& entry : std::as_const(m_entriesToImport))
            if (entry->import())
                candidates.push_back(entry.get());
        return candidates;
    };
    if (style == 0) {
        const QSet<const LGRAccountEntry*> paired
            = pair(imported, candidatesStillMarked(), Pass::Identification, m_formerDigests);
        if (compareTo == 0) {
            const std::vector<const LGRAccountEntry*> pool = comparedAgain(paired);
            const QSet<const LGRAccountEntry*> sameNumber
                = pair(pool, candidatesStillMarked(), Pass::AmountAndCheckNumber, m_formerDigests);
            // Then a check number on one side only is no disagreement: one program numbers what the other does not
            // (a bank's download leaves out a number its history holds). Entries numbered on neither side, or alike
            // on both, were paired above; numbers that differ never pair.
            for (const bool numberedInTheAccount : { false, true }) {
                std::vector<const LGRAccountEntry*> held;
                for (const LGRAccountEntry* entry : pool)
                    if (!sameNumber.contains(entry) && (checkNumberOf(*entry) != 0) == numberedInTheAccount)
                        held.push_back(entry);
                std::vector<LGRImportEntry*> candidates = candidatesStillMarked();
                std::erase_if(candidates,
                    [&](const LGRImportEntry* entry) { return (checkNumberOf(*entry) != 0) == numberedInTheAccount; });
                pair(held, candidates, Pass::Amount, m_formerDigests);
            }
        }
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
