#pragma once

#include "foundation/QKTextRange.h"

#include <QList>
#include <QVariantList>
#include <optional>
#include <set>

// A run of indexes (or bytes): where it starts and how many it covers. The same range as a stretch of text.
using QKIndexRange = QKTextRange;

// A set of non-negative indexes in ascending order (row selections, positions in lists).
using QKIndexSet = std::set<qsizetype>;

namespace QKNSIndexSetAdditions {

// The integer values of the numbers (or numeric texts) in the list; other items and negative values are skipped.
// No list gives an empty set.
QKIndexSet indexSetFromRowNumbers(const std::optional<QVariantList>& rowNumbers);

// One range per maximal run of consecutive indexes, ascending: {1, 2, 3, 7} gives (1, 3) and (7, 1).
QList<QKIndexRange> asRanges(const QKIndexSet& indexes);

} // namespace QKNSIndexSetAdditions
