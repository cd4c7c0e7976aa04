#pragma once

#include "foundation/UIID.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>
#include <sqlite3.h>

// The text, data and boxed forms of identities, and reading an identity from two columns of a row.

namespace QKNSStringAdditions {

// "%i-%i": creator, hyphen, number.
QString stringFromUIID(const UIID& idee);

// Parts split at every hyphen; fewer than two parts give a fresh placeholder (LGRNewRandomIdee); otherwise the
// integer values of the first two parts (further parts ignored), read as the platform reads integers: leading white
// space and one sign accepted, reading stops at the first character that is not a digit, no digits give 0, values
// beyond 32 bits stop at the nearest limit. A negative number therefore does not survive the
// text form: "3--5" reads as {3, 0}.
UIID asUIID(const QString& text);

// "<UUID text>-<number>": the last part is the number, the parts before it the UUID's 8-4-4-4-12 text. Fewer than two
// parts give {null UUID, a random number}; a UUID text that does not parse gives the null UUID with the number, so
// the identity maps to "no record" in any document.
QKEncodedUIID asEncodedUIID(const QString& text);

} // namespace QKNSStringAdditions

namespace QKNSDataAdditions {

// 8 bytes: creator in bytes 0 to 3, number in bytes 4 to 7, each little-endian.
QByteArray dataWithUIID(const UIID& idee);
// Refuses (empty result) data shorter than 8 bytes; longer data is read from its first 8.
std::optional<UIID> asUIID(const QByteArray& data);

// 20 bytes: the 16 UUID bytes, then the number little-endian.
QByteArray dataWithEncodedUIID(const QKEncodedUIID& idee);
// Refuses (empty result) data shorter than 20 bytes; longer data is read from its first 20.
std::optional<QKEncodedUIID> asEncodedUIID(const QByteArray& data);

} // namespace QKNSDataAdditions

namespace QKNSValueAdditions {

QVariant valueWithUIID(const UIID& idee);
// Empty when the value holds no UIID.
std::optional<UIID> UIIDValue(const QVariant& value);

QVariant valueWithEncodedUIID(const QKEncodedUIID& idee);
std::optional<QKEncodedUIID> encodedUIIDValue(const QVariant& value);

QVariant valueWithCFUUIDBytes(const QKUUIDBytes& bytes);
std::optional<QKUUIDBytes> CFUUIDBytesValue(const QVariant& value);

} // namespace QKNSValueAdditions

// The identity whose creator is column i and whose number is column i+1 of the current row, each read as a 64-bit
// integer and cut to its low 32 bits.
UIID QKsqlite3_columnUIID(sqlite3_stmt* stmt, int i);
