#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

// A UID value of a binary property list (the references inside keyed archives). Plain property lists never hold
// one, so it has a type of its own rather than passing for an integer.
struct LWPropertyListUID {
    quint64 value = 0;
    friend bool operator==(const LWPropertyListUID& a, const LWPropertyListUID& b) { return a.value == b.value; }
    friend bool operator!=(const LWPropertyListUID& a, const LWPropertyListUID& b) { return a.value != b.value; }
};
Q_DECLARE_METATYPE(LWPropertyListUID)

// Property lists read from XML or binary form and written as XML, converted to and from QVariant:
//   dictionary <-> QVariantMap (QVariantHash is also written), array <-> QVariantList (QStringList is also written),
//   string <-> QString, integer <-> qint64 (quint64 for values above the signed range), real <-> double,
//   boolean <-> bool, date <-> QDateTime in UTC (stored as seconds from 2001-01-01 UTC; XML keeps whole seconds),
//   data <-> QByteArray, UID <-> LWPropertyListUID (binary only, see Strict).
// Nothing here throws: a failure answers an empty optional (or false) and, when asked for, a message saying why.
// Malformed, truncated and hostile input (deep nesting, shared references that would expand without bound) is refused.
namespace LWPropertyList {

enum Option {
    NoOptions = 0x0,
    // Only dictionaries, arrays, strings, numbers, booleans, data and dates; anything else is an error.
    Strict = 0x1,
    // With Strict: UID values are accepted too (keyed archives need them).
    AllowUID = 0x2,
};
Q_DECLARE_FLAGS(Options, Option)

enum class Format { XML, Binary };

// Deepest nesting of arrays and dictionaries accepted when reading or writing.
constexpr int maximumDepth = 512;

// Reads a property list in XML or binary form (told apart by the binary header).
std::optional<QVariant> readData(
    const QByteArray& data, Options options = NoOptions, QString* errorMessage = nullptr, Format* format = nullptr);
std::optional<QVariant> readFile(
    const QString& path, Options options = NoOptions, QString* errorMessage = nullptr, Format* format = nullptr);

// The same, for callers that need a dictionary at the root (anything else is an error).
std::optional<QVariantMap> dictionaryFromData(
    const QByteArray& data, Options options = NoOptions, QString* errorMessage = nullptr);
std::optional<QVariantMap> dictionaryFromFile(
    const QString& path, Options options = NoOptions, QString* errorMessage = nullptr);

// The XML form of a value. Fails on a value that no property list can hold (a null QVariant, an unknown type, a
// string with characters XML 1.0 cannot carry, a date outside the years 1 to 9999).
std::optional<QByteArray> toXMLData(
    const QVariant& value, Options options = NoOptions, QString* errorMessage = nullptr);

// Writes the XML form to a file: a temporary file beside it, flushed, then renamed over the old one, so the old file
// stays whole until the new one is complete.
bool writeXMLFile(
    const QVariant& value, const QString& path, Options options = NoOptions, QString* errorMessage = nullptr);

// Whether a value is one that a property list can hold under the options (checked the way toXMLData checks).
bool isPropertyListValue(const QVariant& value, Options options = NoOptions);

// Whether a value holds a number of any width or kind, integer or real, as a property list's numbers are read into.
// A boolean is no number here: a list keeps its flags apart.
bool isNumber(const QVariant& value);
// The same, with booleans taken as numbers: for stored forms whose flags were written as 0/1 and whose numbers as flags.
bool isNumberOrBoolean(const QVariant& value);

} // namespace LWPropertyList

Q_DECLARE_OPERATORS_FOR_FLAGS(LWPropertyList::Options)
