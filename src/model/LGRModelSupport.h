#pragma once

#include "foundation/QKSQLite3.h"
#include "foundation/UIID.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>

// Small helpers the records of the account model share: the text order people read, the 8-byte identity form of the
// dictionaries, kind tests of dictionary values and the binding of identities.
namespace LGRModelSupport {

// The standard order of texts shown to people (QKNSStringAdditions::localizedStandardCompare): case-insensitive,
// diacritics in the user's locale order, runs of digits compared by their value ("Check 2" before "Check 10").
// -1, 0 or 1.
int standardCompare(const QString& a, const QString& b);

// -1, 0 or 1 for plain values.
template <typename T> int compareValues(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Identity ascending, creator first, then number (the last tie-break of every ascending comparator).
inline int compareIdeesAscending(const UIID& a, const UIID& b)
{
    const int creator = compareValues(a.creator, b.creator);
    return creator != 0 ? creator : compareValues(a.number, b.number);
}

// The 8-byte form of an identity in dictionaries (QKNSDataAdditions).
QByteArray dataWithUIID(const UIID& idee);
// The identity of such data; data too short to hold one (or no data) gives a fresh placeholder.
UIID asUIID(const QByteArray& data);
// A dictionary value: data as above, a text in its "creator-number" form, anything else a fresh placeholder.
UIID asUIID(const QVariant& value);

bool isText(const QVariant& value);
bool isData(const QVariant& value);
bool isList(const QVariant& value);
bool isDictionary(const QVariant& value);

// Seconds since 2001-01-01 00:00:00 UTC from the program's clock.
double now();

// A text that is never null, so an empty text is stored as '' and not as NULL.
inline QString nonNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

bool bindIdee(QKStatement& statement, int firstIndex, const UIID& idee);

// Looks up the row of an identity with a query that binds it as its first two values: SQLITE_ROW when there is one,
// SQLITE_DONE when there is none, anything else after a failure (reported).
int lookUpRowOfIdee(sqlite3* db, const char* sql, const UIID& idee);

// Stamps a record's row of one of our own tables ("accounts", "entries", ...) with its new modified date. A record
// that has no row yet is written whole by writeWhole, whose answer is the answer: a record missing from the file is
// never taken for a stored one. False after a failed look-up or update (reported by the statement).
bool updateModifiedDateOfRow(
    sqlite3* db, const char* table, const UIID& idee, double modifiedDate, const std::function<bool()>& writeWhole);

// Steps a prepared and bound statement to its end, handing each row to the reader; false after a failed step (reported).
template <typename Reader> bool forEachRow(QKStatement& statement, Reader reader)
{
    for (;;) {
        const int result = statement.step();
        if (result == SQLITE_DONE)
            return true;
        if (result != SQLITE_ROW)
            return false;
        reader(statement.get());
    }
}

// The column as text, or a null text when it holds NULL.
QString columnTextOrNull(sqlite3_stmt* statement, int index);

} // namespace LGRModelSupport
