#pragma once

#include <QString>
#include <array>

// The 90 columns of the accounts table in the order the row reader expects, each with the key of the account's
// dictionary form it holds and how it is stored.
namespace LGRAccountColumns {

enum class Kind {
    Text,
    Integer,
    Boolean, // 0 or 1
    Unsigned, // a 64-bit text-encoding number
    Double,
    Blob, // zero-length when empty, read only when not empty
    IdeeCreator, // with the next column (IdeeNumber) the 8-byte identity under the key
    IdeeNumber,
    CurrencyCode, // the currency's code; read through the currencies table
    OrderText, // written by its own update, never by the row write
};

struct Column {
    const char* name;
    Kind kind;
    const char* key;
};

constexpr int count = 90;
extern const std::array<Column, count> columns;

// The columns joined by ",".
QString joinedNames();

} // namespace LGRAccountColumns
