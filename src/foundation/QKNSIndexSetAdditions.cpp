/*
 * Turns loosely typed row numbers into an ordered set and folds such a set into ranges; the set's
 * order and uniqueness let a single pass find the runs.
 */
#include "foundation/QKNSIndexSetAdditions.h"

namespace QKNSIndexSetAdditions {

QKIndexSet indexSetFromRowNumbers(const std::optional<QVariantList>& rowNumbers)
{
    QKIndexSet indexes;
    if (!rowNumbers)
        return indexes;
    for (const QVariant& number : *rowNumbers) {
        bool ok = false;
        const qlonglong value = number.toLongLong(&ok);
        if (ok && value >= 0)
            indexes.insert(static_cast<qsizetype>(value));
    }
    return indexes;
}

QList<QKIndexRange> asRanges(const QKIndexSet& indexes)
{
    QList<QKIndexRange> ranges;
    for (qsizetype index : indexes) {
        // After (1, 2), index 3 lengthens that range to (1, 3), while 7 opens (7, 1).
        if (!ranges.isEmpty() && ranges.last().location + ranges.last().length == index)
            ++ranges.last().length;
        else
            ranges.append(QKIndexRange { index, 1 });
    }
    return ranges;
}

} // namespace QKNSIndexSetAdditions
