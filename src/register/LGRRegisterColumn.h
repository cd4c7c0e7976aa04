#pragma once

#include <QString>
#include <optional>

// The columns a register list can show. Each is stored (account preferences, print settings) and named in the outline
// under its identifier ("toFrom"); the identifiers never change. The first fifteen, in this order, are also the tags
// of the View menu's Columns and Sort By items.
enum class LGRRegisterColumn {
    date,
    check,
    type,
    description,
    toFrom,
    cleared,
    amount,
    balance,
    category,
    taxDeductible,
    notes,
    deposit,
    debit,
    dateCreated,
    dateModified,
    account, // the entry's account, in the All Accounts register
    imported, // "import": whether the entry came from an imported file
};

// The identifier of a column.
QString LGRRegisterColumnIdentifier(LGRRegisterColumn column);
// The column an identifier names; none for an identifier no register knows.
std::optional<LGRRegisterColumn> LGRRegisterColumnOf(const QString& identifier);
// The column a View menu Columns or Sort By item's tag stands for; none past the known tags.
std::optional<LGRRegisterColumn> LGRRegisterColumnOfMenuTag(int tag);
// Amount, deposit, debit and balance: right-aligned figures.
bool LGRIsAmountColumn(LGRRegisterColumn column);
