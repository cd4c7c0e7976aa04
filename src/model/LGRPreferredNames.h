#pragma once

#include <QList>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

class LGRAccountEntry;

// The walks behind the preferred description and to/from lists, over any list of entries: the account runs them
// over its register, the import preview over the register followed by the entries the user changed in it.
namespace LGRPreferredNames {

enum class Kind { DebitDescriptions, DepositDescriptions, Tos, Froms };

// Every text of the kind (an entry's own when it is of the kind's side, then its split lines of that side), each
// exact text once, sorted case-insensitively with one of any texts equal ignoring case.
QStringList allNames(const QList<std::shared_ptr<LGRAccountEntry>>& entries, Kind kind);
// The new non-empty texts of the most recently changed entries until `count` entries brought one.
QStringList someNames(QList<std::shared_ptr<LGRAccountEntry>> entries, Kind kind, int32_t count);
// The list by style (0 all, 1 some, 2 the specific list), sorted in the standard order; none for another style.
std::optional<QStringList> listForStyle(const QList<std::shared_ptr<LGRAccountEntry>>& entries, Kind kind,
    int32_t style, int32_t count, const QStringList& specific);

} // namespace LGRPreferredNames
