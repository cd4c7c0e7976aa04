#pragma once

#include <QList>
#include <cstdint>
#include <memory>

class LGRAccountEntry;

// Automatic check numbering over a list of debits: the register's own, or the import preview's followed by the
// register's. Checks excluded from automatic numbering neither raise the highest number nor fill one. Worked in 64
// bits: a number past the largest a check number holds is never proposed.
namespace LGRCheckNumbering {

// The highest counted check number, at least the starting number less one (-1 when there is none).
int64_t highest(const QList<std::shared_ptr<LGRAccountEntry>>& debits, int64_t start);
// The smallest number above the last one used that no counted check uses; -1 when that would pass 2147483647.
int32_t nextAvailable(const QList<std::shared_ptr<LGRAccountEntry>>& debits, int64_t last, int64_t start);

} // namespace LGRCheckNumbering
