/*
 * Converts register columns to and from identifiers and menu tags, and tells which hold amounts.
 * The enum's numeric value links them: it is the index into the identifier table and, for the
 * columns with a tag, the tag itself. Enum and table must therefore keep the same order.
 */
#include "register/LGRRegisterColumn.h"

#include <QHash>
#include <array>

namespace {

// Both directions read this one table, in the enum's order.
constexpr std::array<const char*, 17> columnIdentifiers { "date", "check", "type", "description", "toFrom", "cleared",
    "amount", "balance", "category", "taxDeductible", "notes", "deposit", "debit", "dateCreated", "dateModified",
    "account", "import" };

// Tag 14 is still dateModified; account and imported, at 15 and 16, have no tag.
constexpr int menuTagCount = 15;

} // namespace

QString LGRRegisterColumnIdentifier(LGRRegisterColumn column)
{
    return QString::fromLatin1(columnIdentifiers[static_cast<size_t>(column)]);
}

std::optional<LGRRegisterColumn> LGRRegisterColumnOf(const QString& identifier)
{
    // Built once, at the first call. Index 4, for example, stores "toFrom" with the value toFrom;
    // lookups are case-sensitive.
    static const QHash<QString, LGRRegisterColumn> columns = [] {
        QHash<QString, LGRRegisterColumn> byIdentifier;
        for (size_t i = 0; i < columnIdentifiers.size(); ++i)
            byIdentifier.insert(QString::fromLatin1(columnIdentifiers[i]), static_cast<LGRRegisterColumn>(i));
        return byIdentifier;
    }();
    const auto found = columns.constFind(identifier);
    if (found == columns.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<LGRRegisterColumn> LGRRegisterColumnOfMenuTag(int tag)
{
    if (tag < 0 || tag >= menuTagCount)
        return std::nullopt;
    return static_cast<LGRRegisterColumn>(tag);
}

bool LGRIsAmountColumn(LGRRegisterColumn column)
{
    switch (column) {
    case LGRRegisterColumn::amount:
    case LGRRegisterColumn::deposit:
    case LGRRegisterColumn::debit:
    case LGRRegisterColumn::balance:
        return true;
    default:
        return false;
    }
}
