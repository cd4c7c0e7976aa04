/*
 * Holds the application's preferences in one map guarded by a mutex, and converts them to and from
 * a property list. The table LGR_PREFERENCES is expanded here into getters, plain setters and the
 * rows that drive defaults, reading and writing. On loading, Preferences_Init picks a file,
 * initWithDictionary restores the defaults, updatePreferencesDictionary raises older layouts to
 * version 7, and readDictionary checks, converts and stores the values. On saving, asDictionary
 * turns a snapshot of the map back into file values. A value that is missing or of a wrong kind
 * leaves the default standing.
 */
#include "preferences/LGRPreferences.h"

#include "preferences/LGRApplicationFolders.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "foundation/QKNSStringAdditions.h"
#include "foundation/QKNames.h"
#include "foundation/QKStringEncodings.h"
#include "foundation/QKUIIDAdditions.h"
#include "platform/LWPropertyList.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

using ValueType = LGRPreferences::ValueType;
using Key = LGRPreferences::Key;

const QString kVersion = QStringLiteral("version");
// The layout that updatePreferencesDictionary converts to and that asDictionary writes. A change
// of layout needs a higher number here and a matching step there, guarded by the old number.
constexpr int32_t currentVersion = 7;
// Stands for no account. readDictionary puts it in place of a stored export account other than -1
// or -10, so a stored 42 comes back as -5.
constexpr int64_t noRememberedExportAccount = -5;

const QSizeF minimumEntrySplitSectionSize(492, 250);
const QSizeF minimumEntryNotesSectionSize(492, 220);
const QSizeF minimumAllAccountsCategoriesSectionSize(452, 252);


// A number as a whole number, the way the stored number's integer value reads: fractions cut off, values beyond
// the range held at its ends.
int64_t integerValue(const QVariant& number)
{
    switch (number.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double value = number.toDouble();
        if (std::isnan(value))
            return 0;
        // Casting a double outside the 64-bit range is undefined in C++, so values near the ends,
        // about 9.22e18, are held before the cast. NaN has no order and is sent to 0 earlier.
        if (value >= 9.2e18)
            return std::numeric_limits<int64_t>::max();
        if (value <= -9.2e18)
            return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(value);
    }
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return static_cast<int64_t>(std::min<quint64>(number.toULongLong(), std::numeric_limits<int64_t>::max()));
    default:
        return number.toLongLong();
    }
}

// Narrows to the ends of T instead of wrapping: 3000000000 as int32_t gives 2147483647.
template <typename T> T bounded(int64_t value)
{
    return static_cast<T>(
        std::clamp<int64_t>(value, std::numeric_limits<T>::min(), static_cast<int64_t>(std::numeric_limits<T>::max())));
}

uint64_t unsignedValue(const QVariant& number)
{
    // Large unsigned numbers are taken directly, since integerValue would cut them at the signed
    // maximum. Negative ones become 0, so -3 doesn't wrap to a huge number.
    if (number.typeId() == QMetaType::ULongLong || number.typeId() == QMetaType::ULong)
        return number.toULongLong();
    const int64_t value = integerValue(number);
    return value < 0 ? 0 : static_cast<uint64_t>(value);
}

// A single-precision value written with the fewest digits that read back as the same float (1.8, not
// 1.7999999523162842), and never with a locale's decimal comma.
double fileReal(float value)
{
    char buffer[64];
    // The text "1.8" is made from the float and parsed as a double, so the step between the two
    // types happens in decimal. written starts as the plain widening, which stands if the parse
    // fails.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    double written = value;
    std::from_chars(buffer, result.ptr, written);
    return written;
}

QString shortest(double value)
{
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

// The form sizeFromString reads: 492 by 242 becomes "{492, 242}", with a dot as decimal sign in
// every locale.
QString sizeToString(const QSizeF& size)
{
    return QLatin1Char('{') + shortest(size.width()) + QStringLiteral(", ") + shortest(size.height())
        + QLatin1Char('}');
}

// The numbers of a size text in order; missing numbers read as 0.
QSizeF sizeFromString(const QString& text)
{
    // Braces, commas and spaces are simply not matched, so "{492, 242}" gives 492 and 242, "{492}"
    // gives 492 and 0, and further numbers are ignored.
    static const QRegularExpression number(
        QStringLiteral("[-+]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][-+]?[0-9]+)?"));
    double values[2] = { 0, 0 };
    int found = 0;
    auto it = number.globalMatch(text);
    while (found < 2 && it.hasNext())
        values[found++] = QLocale::c().toDouble(it.next().captured(0));
    return QSizeF(std::isfinite(values[0]) ? values[0] : 0, std::isfinite(values[1]) ? values[1] : 0);
}

QSizeF atLeast(const QSizeF& size, const QSizeF& minimum)
{
    return QSizeF(std::max(size.width(), minimum.width()), std::max(size.height(), minimum.height()));
}

QString newUUIDString()
{
    return QKUUIDString();
}

QString defaultFontName()
{
    return QStringLiteral("orlix-default");
}

QString defaultDatePattern()
{
    return QStringLiteral("M/d/yy");
}

// A default of the table: a value of the key's type, or QVariant() for none.
template <typename T, typename V> QVariant preferenceDefault(const V& value)
{
    // A QVariant passes as it is, so an invalid one makes init leave the key out of the map. Other
    // defaults are converted to T first, because the literal 81, an int, must be held as the
    // uint32_t that its getter asks for.
    if constexpr (std::is_same_v<V, QVariant>)
        return value;
    else
        return QVariant::fromValue<T>(T(value));
}

void logMissing(const Key& key)
{
    if (key.missing == LGRPreferences::MissingLogged)
        QKLog(QStringLiteral("No %1 defined for LGRPreferences.").arg(QLatin1String(key.name)));
    else if (key.missing == LGRPreferences::MissingLoggedShort)
        QKLog(QStringLiteral("%1 not defined for LGRPreferences.").arg(QLatin1String(key.name)));
}

void logWrongFormat(const Key& key)
{
    if (!key.silent)
        QKLog(QStringLiteral("%1 is in wrong format for LGRPreferences.").arg(QLatin1String(key.name)));
}

// Whether a value read from a file is of the kind the key keeps.
bool hasKindOf(const Key& key, const QVariant& value)
{
    switch (key.type) {
    // The numeric kinds accept one another and booleans, since memoryValue can convert between
    // them: a 1 stored for a Boolean key reads as true.
    case ValueType::Integer:
    case ValueType::Integer64:
    case ValueType::UnsignedInteger64:
    case ValueType::UnsignedInteger32:
    case ValueType::Boolean:
    case ValueType::Real:
        return LWPropertyList::isNumberOrBoolean(value);
    case ValueType::String:
    case ValueType::Colour:
    case ValueType::Size:
        return value.typeId() == QMetaType::QString;
    case ValueType::Dictionary:
        return value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash;
    case ValueType::Data:
        return value.typeId() == QMetaType::QByteArray;
    }
    return false;
}

QVariantMap dictionaryValue(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantHash)
        return value.toMap();
    QVariantMap map;
    const QVariantHash hash = value.toHash();
    for (auto it = hash.begin(); it != hash.end(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// The in-memory form of a checked file value.
QVariant memoryValue(const Key& key, const QVariant& value)
{
    switch (key.type) {
    case ValueType::Integer:
        return QVariant::fromValue(bounded<int32_t>(integerValue(value)));
    case ValueType::Integer64:
        return QVariant::fromValue(static_cast<int64_t>(integerValue(value)));
    case ValueType::UnsignedInteger64:
        return QVariant::fromValue(static_cast<uint64_t>(unsignedValue(value)));
    case ValueType::UnsignedInteger32:
        return QVariant::fromValue(
            static_cast<uint32_t>(std::min<uint64_t>(unsignedValue(value), std::numeric_limits<uint32_t>::max())));
    case ValueType::Boolean:
        // Reals are compared as reals, because integerValue would cut 0.5 to 0 and turn a true
        // into a false.
        return QVariant(value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float
                ? value.toDouble() != 0.0
                : integerValue(value) != 0);
    case ValueType::Real: {
        const double real = value.toDouble();
        return QVariant::fromValue(std::isfinite(real) ? static_cast<float>(real) : 0.0f);
    }
    case ValueType::String:
        return value.toString();
    case ValueType::Colour:
        return QVariant::fromValue(LGRRGBAColor::colorFromCalibratedRGBString(value.toString()));
    case ValueType::Size:
        return QVariant::fromValue(sizeFromString(value.toString()));
    case ValueType::Dictionary:
        return dictionaryValue(value);
    case ValueType::Data:
        return value.toByteArray();
    }
    return QVariant();
}

// The file form of an in-memory value.
QVariant fileValue(const Key& key, const QVariant& value)
{
    switch (key.type) {
    case ValueType::Integer:
        return QVariant::fromValue(static_cast<qint64>(value.value<int32_t>()));
    case ValueType::Integer64:
        return QVariant::fromValue(static_cast<qint64>(value.value<int64_t>()));
    case ValueType::UnsignedInteger64: {
        // Numbers that fit are written as signed integers like the other integer kinds; the
        // unsigned type is used above the signed maximum, where the cast would turn negative.
        const uint64_t number = value.value<uint64_t>();
        return number > static_cast<uint64_t>(std::numeric_limits<qint64>::max())
            ? QVariant::fromValue(static_cast<quint64>(number))
            : QVariant::fromValue(static_cast<qint64>(number));
    }
    case ValueType::UnsignedInteger32:
        return QVariant::fromValue(static_cast<qint64>(value.value<uint32_t>()));
    case ValueType::Boolean:
        return QVariant(value.toBool());
    case ValueType::Real:
        return QVariant(fileReal(value.value<float>()));
    case ValueType::String:
        return value.toString();
    case ValueType::Colour:
        return value.value<LGRRGBAColor>().asCalibratedRGBString();
    case ValueType::Size:
        return sizeToString(value.toSizeF());
    case ValueType::Dictionary:
        return value.toMap();
    case ValueType::Data:
        return value.toByteArray();
    }
    return QVariant();
}

} // namespace

// One preference as data and plain functions, so that defaults, reading and writing loop over rows
// instead of naming keys. read is null for a Fixed row, so readDictionary has to test that rule
// before it calls it. defaultValue runs again at each init, which gives a new uniqueID each time.
struct LGRPreferences::Row {
    Key key;
    int rules;
    QVariant (*defaultValue)();
    // Sets a value read from the file through the key's setter (none for a fixed key).
    void (*read)(LGRPreferences&, const QVariant&);
};

// Getters, and setters that store what they are given: the value is kept in the map under the key's own name.
#define LGR_DEFINE_PREFERENCE_GETTER(Type, getter, ...)                                                                \
    Type LGRPreferences::getter() const                                                                                \
    {                                                                                                                  \
        return valueForKey(#getter).value<Type>();                                                                     \
    }
// #getter makes the function's name both the map key and the file key, so renaming an accessor in
// the table cuts it off from values stored under the old name. The variant is given the exact Type
// that value<Type>() asks for.
#define LGR_DEFINE_PREFERENCE(Type, getter, setter, ...)                                                               \
    LGR_DEFINE_PREFERENCE_GETTER(Type, getter)                                                                         \
    void LGRPreferences::setter(LGRPreferenceArgument<Type> value)                                                     \
    {                                                                                                                  \
        storeValue(#getter, QVariant::fromValue<Type>(value));                                                         \
    }
// Ruled and fixed entries get just a getter here. The setters of ruled ones are written by hand
// below; a new RULED row without one doesn't build, as the row table calls it.
LGR_PREFERENCES(LGR_DEFINE_PREFERENCE, LGR_DEFINE_PREFERENCE_GETTER, LGR_DEFINE_PREFERENCE_GETTER)
#undef LGR_DEFINE_PREFERENCE
#undef LGR_DEFINE_PREFERENCE_GETTER

const QList<LGRPreferences::Row>& LGRPreferences::rows()
{
// The captureless lambdas become plain function pointers. The read lambda goes through the public
// setter, so file values meet the same rules as values set by the program, unless readDictionary
// bypasses it.
#define LGR_PREFERENCE_ROW(Type, getter, setter, kind, initial, missing, rules)                                          \
    Row { { #getter, ValueType::kind, missing, ((rules) & Silent) != 0, ((rules) & WrittenOnlyWhenSet) != 0 }, rules,  \
        [] { return preferenceDefault<Type>(initial); },                                                                 \
        [](LGRPreferences& preferences, const QVariant& stored) { preferences.setter(stored.value<Type>()); } },
#define LGR_FIXED_PREFERENCE_ROW(Type, getter, setter, kind, initial, missing, rules)                                    \
    Row { { #getter, ValueType::kind, missing, ((rules) & Silent) != 0, ((rules) & WrittenOnlyWhenSet) != 0 },         \
        (rules) | Fixed, [] { return preferenceDefault<Type>(initial); }, nullptr },
    static const QList<Row> table = { LGR_PREFERENCES(LGR_PREFERENCE_ROW, LGR_PREFERENCE_ROW, LGR_FIXED_PREFERENCE_ROW) };
#undef LGR_PREFERENCE_ROW
#undef LGR_FIXED_PREFERENCE_ROW
    return table;
}

const QList<LGRPreferences::Key>& LGRPreferences::keys()
{
    static const QList<Key> keys = [] {
        QList<Key> list;
        for (const Row& row : rows())
            list.append(row.key);
        return list;
    }();
    return keys;
}

LGRPreferences* LGRPreferences::sharedPreferences()
{
    // Made on first use and never released: parts that run at termination still read it.
    static LGRPreferences* shared = new LGRPreferences();
    return shared;
}

// Holds, for the life of the process, what the conversion of old layouts sets aside:
// updatePreferencesDictionary enters the account records and selection under "2.5". These have no
// row in the table, so readDictionary would otherwise pass them by.
QVariantMap& LGRPreferences::updateData()
{
    static QVariantMap data;
    return data;
}

LGRRGBAColor LGRPreferences::defaultDebitsColor()
{
    return { 0.67059, 0.1098, 0.0, 1.0 };
}

LGRRGBAColor LGRPreferences::defaultDepositsColor()
{
    return { 0.13333, 0.56471, 0.0, 1.0 };
}

LGRRGBAColor LGRPreferences::defaultEntryListsGridColor()
{
    return LGRRGBAColor::colorWithCalibratedWhite(0.87);
}

LGRRGBAColor LGRPreferences::defaultNonEntryListsGridColor()
{
    return LGRRGBAColor::colorWithCalibratedWhite(0.76);
}

QByteArray LGRPreferences::defaultAlternatingRowColors()
{
    return (LGRRGBAColor::colorWithCalibratedWhite(1.0).asCalibratedRGBString() + QLatin1Char('\n')
        + LGRRGBAColor { 0.95686, 0.96078, 0.96078, 1.0 }.asCalibratedRGBString())
        .toUtf8();
}

QList<LGRRGBAColor> LGRPreferences::alternatingRowColorList(const QByteArray& data)
{
    static const QRegularExpression colourText(
        QStringLiteral("^\\s*[0-9.]+\\s*,\\s*[0-9.]+\\s*,\\s*[0-9.]+\\s*,\\s*[0-9.]+\\s*$"));
    QList<LGRRGBAColor> colours;
    const QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // One line that isn't four comma-separated numbers discards the whole list for the
        // defaults. The default text has to match the pattern itself, or this recursion would not
        // end.
        if (!colourText.match(line).hasMatch())
            return alternatingRowColorList(defaultAlternatingRowColors());
        colours.append(LGRRGBAColor::colorFromCalibratedRGBString(line));
    }
    return colours.isEmpty() ? alternatingRowColorList(defaultAlternatingRowColors()) : colours;
}

// Hands the formatter a callback instead of a value: each call of it reads the preference afresh,
// so a later change takes effect without another installation.
void LGRPreferences::installFoundationHooks()
{
    LGRAmountFormatter::setAutomaticallyEnterDecimalSeparatorProvider(
        [] { return LGRPreferences::sharedPreferences()->automaticallyEnterDecimalSeparator(); });
}

LGRPreferences::LGRPreferences()
{
    init();
}

QVariant LGRPreferences::valueForKey(const char* key) const
{
    std::lock_guard lock(m_mutex);
    return m_values.value(QLatin1String(key));
}

void LGRPreferences::storeValue(const char* key, const QVariant& value)
{
    std::lock_guard lock(m_mutex);
    // A null variant removes the key, which is how a setter unsets a value. A variant that holds a
    // null QString isn't itself null, so the setters below turn null text into QVariant() where
    // they mean none.
    if (value.isNull())
        m_values.remove(QLatin1String(key));
    else
        m_values.insert(QLatin1String(key), value);
}

void LGRPreferences::init()
{
    QVariantMap values;
    for (const Row& row : rows()) {
        const QVariant value = row.defaultValue();
        if (value.isValid())
            values.insert(QLatin1String(row.key.name), value);
    }
    std::lock_guard lock(m_mutex);
    m_values = values;
    m_minPreferencesCategoriesSectionSize = QSizeF(467, 252);
    m_minPreferencesCurrenciesSectionSize = QSizeF(467, 315);
}

// Setters with rules of their own.

void LGRPreferences::setUniqueID(const QString& value)
{
    storeValue("uniqueID", value.isEmpty() ? newUUIDString() : value);
}

void LGRPreferences::setBackupInterval(int32_t value)
{
    // Zero and negative intervals are ignored and the earlier one stays. A 0 in the file still
    // gets in, because readDictionary stores this key without the setter.
    if (value > 0)
        storeValue("backupInterval", QVariant::fromValue(value));
}

void LGRPreferences::setEntryFont(const QString& value)
{
    // Null is ignored, so the font set before stays; the same holds for the next three setters.
    if (!value.isNull())
        storeValue("entryFont", value);
}

void LGRPreferences::setAccountsFont(const QString& value)
{
    if (!value.isNull())
        storeValue("accountsFont", value);
}

void LGRPreferences::setOtherListsFont(const QString& value)
{
    if (!value.isNull())
        storeValue("otherListsFont", value);
}

void LGRPreferences::setAccountListSortKey(const QString& value)
{
    if (!value.isNull())
        storeValue("accountListSortKey", value);
}

void LGRPreferences::setQIFExportDateFormat(const QString& value)
{
    // Null unsets the key. The getter then gives a null string and asDictionary leaves the key out
    // without a log line, as its rule is WrittenOnlyWhenSet.
    storeValue("QIFExportDateFormat", value.isNull() ? QVariant() : QVariant(value));
}

void LGRPreferences::setTextExportDateFormat(const QString& value)
{
    storeValue("textExportDateFormat", value.isNull() ? QVariant() : QVariant(value));
}

void LGRPreferences::setQIFImportDecimalSeparator(const QString& value)
{
    storeValue("QIFImportDecimalSeparator", value.isNull() ? QStringLiteral("") : value);
}

void LGRPreferences::setQIFImportThousandsSeparator(const QString& value)
{
    storeValue("QIFImportThousandsSeparator", value.isNull() ? QStringLiteral("") : value);
}

void LGRPreferences::setAccountsFileLocation(const QString& value)
{
    storeValue("accountsFileLocation", value.isEmpty() ? LGRApplicationSupportPath() : value);
}

void LGRPreferences::setLastAccountsFileBookmark(const QByteArray& value)
{
    storeValue("lastAccountsFileBookmark", value.isEmpty() ? QVariant() : QVariant(value));
}

void LGRPreferences::setAlternatingRowColors(const QByteArray& value)
{
    storeValue("alternatingRowColors", value.isEmpty() ? defaultAlternatingRowColors() : value);
}

void LGRPreferences::setPrintInfo(const QByteArray& value)
{
    storeValue("printInfo", value.isEmpty() ? QVariant() : QVariant(value));
}

namespace {

int32_t lookAheadMaxForType(int32_t type)
{
    switch (type) {
    case 0:
        return 90; // days
    case 1:
        return 52; // weeks
    case 2:
        return 24; // months
    case 4:
        return 10; // years
    default:
        return 0; // 3, today only, and anything unknown
    }
}

} // namespace

int32_t LGRPreferences::scheduleLookAheadMax() const
{
    return lookAheadMaxForType(scheduleLookAheadType());
}

void LGRPreferences::setScheduleLookAhead(int32_t value)
{
    // Limit and value are handled under one lock, so another thread can't change the type between
    // the two. The map is used directly because storeValue would take the mutex again. With type
    // 1, a value of 60 is stored as 52 and -4 as 0.
    std::lock_guard lock(m_mutex);
    const int32_t max = lookAheadMaxForType(m_values.value(QStringLiteral("scheduleLookAheadType")).value<int32_t>());
    m_values.insert(QStringLiteral("scheduleLookAhead"), QVariant::fromValue(std::clamp<int32_t>(value, 0, max)));
}

void LGRPreferences::setScheduleLookAheadType(int32_t value)
{
    std::lock_guard lock(m_mutex);
    m_values.insert(QStringLiteral("scheduleLookAheadType"), QVariant::fromValue(value));
    const int32_t max = lookAheadMaxForType(value);
    // A smaller limit pulls the stored look-ahead down: 60 with type 0 becomes 24 when the type
    // turns to 2. Going back to 0 doesn't bring the 60 back. On loading, this also bounds the
    // look-ahead that was stored just before, unchecked.
    if (m_values.value(QStringLiteral("scheduleLookAhead")).value<int32_t>() > max)
        m_values.insert(QStringLiteral("scheduleLookAhead"), QVariant::fromValue(max));
}

void LGRPreferences::setEntrySplitSectionSize(const QSizeF& value)
{
    storeValue("entrySplitSectionSize", atLeast(value, minimumEntrySplitSectionSize));
}

void LGRPreferences::setEntryNotesSectionSize(const QSizeF& value)
{
    storeValue("entryNotesSectionSize", atLeast(value, minimumEntryNotesSectionSize));
}

void LGRPreferences::setAllAccountsCategoriesSectionSize(const QSizeF& value)
{
    storeValue("allAccountsCategoriesSectionSize", atLeast(value, minimumAllAccountsCategoriesSectionSize));
}

void LGRPreferences::setPreferencesCategoriesSectionSize(const QSizeF& value)
{
    std::lock_guard lock(m_mutex);
    m_values.insert(
        QStringLiteral("preferencesCategoriesSectionSize"), atLeast(value, m_minPreferencesCategoriesSectionSize));
}

void LGRPreferences::setPreferencesCurrenciesSectionSize(const QSizeF& value)
{
    std::lock_guard lock(m_mutex);
    m_values.insert(
        QStringLiteral("preferencesCurrenciesSectionSize"), atLeast(value, m_minPreferencesCurrenciesSectionSize));
}

QSizeF LGRPreferences::minPreferencesCategoriesSectionSize() const
{
    std::lock_guard lock(m_mutex);
    return m_minPreferencesCategoriesSectionSize;
}

void LGRPreferences::setMinPreferencesCategoriesSectionSize(const QSizeF& size)
{
    std::lock_guard lock(m_mutex);
    m_minPreferencesCategoriesSectionSize = size;
    const QString key = QStringLiteral("preferencesCategoriesSectionSize");
    // A raised minimum lifts the stored size at once; a lowered one leaves it alone. The same goes
    // for the currencies section.
    m_values.insert(key, atLeast(m_values.value(key).toSizeF(), size));
}

QSizeF LGRPreferences::minPreferencesCurrenciesSectionSize() const
{
    std::lock_guard lock(m_mutex);
    return m_minPreferencesCurrenciesSectionSize;
}

void LGRPreferences::setMinPreferencesCurrenciesSectionSize(const QSizeF& size)
{
    std::lock_guard lock(m_mutex);
    m_minPreferencesCurrenciesSectionSize = size;
    const QString key = QStringLiteral("preferencesCurrenciesSectionSize");
    m_values.insert(key, atLeast(m_values.value(key).toSizeF(), size));
}

// Reading and writing the file form.

void LGRPreferences::initWithDictionary(const std::optional<QVariantMap>& dictionary)
{
    // Defaults come first, since readDictionary leaves a key untouched when the file lacks it or
    // holds a wrong kind. Without a dictionary the defaults are the result.
    init();
    if (dictionary)
        readDictionary(updatePreferencesDictionary(*dictionary));
}

void LGRPreferences::readDictionary(const QVariantMap& dictionary)
{
    // Follows the order of the table, which matters for scheduleLookAhead: it must be stored
    // before scheduleLookAheadType, whose setter then cuts it to its limit. The other way round,
    // the unchecked value would stand.
    for (const Row& row : rows()) {
        const Key& key = row.key;
        const auto found = dictionary.constFind(QLatin1String(key.name));
        if (found == dictionary.constEnd()) {
            logMissing(key);
            continue;
        }
        if (!hasKindOf(key, found.value())) {
            logWrongFormat(key);
            continue;
        }
        const QVariant value = memoryValue(key, found.value());
        if (row.rules & Fixed) {
            // Always the current layout once read: the conversion has brought the values up to it.
        } else if (row.rules & TakenAsStored) {
            // A stored interval of 0 stands, and the look-ahead is bounded by the type read after it.
            storeValue(key.name, value);
        } else if (row.rules & ExportAccount) {
            const int64_t account = value.value<int64_t>();
            storeValue(key.name,
                QVariant::fromValue<int64_t>(account == -1 || account == -10 ? account : noRememberedExportAccount));
        } else if (row.rules & HomePath) {
            row.read(*this, QKNSStringAdditions::stringByExpandingTildeOrExclamationMarkInPath(value.toString()));
        } else {
            row.read(*this, value);
        }
    }
}

QVariantMap LGRPreferences::asDictionary() const
{
    QVariantMap values;
    {
        // Copies the map under the lock and converts the copy, so the result shows one moment and
        // the logging and conversion run without the mutex.
        std::lock_guard lock(m_mutex);
        values = m_values;
    }
    QVariantMap dictionary;
    for (const Row& row : rows()) {
        const Key& key = row.key;
        const QString name = QLatin1String(key.name);
        const QVariant value = values.value(name);
        if (row.rules & Fixed) {
            dictionary.insert(name, fileValue(key, row.defaultValue()));
            continue;
        }
        // Null text is tested on its own because its variant counts as valid. Such a key is left
        // out, and the next load gives it its default.
        if (!value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isNull())) {
            if (!key.writtenOnlyWhenSet)
                QKLog(QStringLiteral("LGRPreferences has no value for %1.").arg(name));
            continue;
        }
        // Kept in short form so that the path still fits when the home folder moves;
        // readDictionary expands it again.
        if (row.rules & HomePath) {
            dictionary.insert(
                name, QKNSStringAdditions::stringByAbbreviatingWithTildeOrExclamationMarkInPath(value.toString()));
            continue;
        }
        dictionary.insert(name, fileValue(key, value));
    }
    return dictionary;
}

QVariantMap LGRPreferences::updatePreferencesDictionary(const QVariantMap& dictionary)
{
    // Works on a copy, oldest step first, and each step runs for the layouts it applies to: a
    // version 3 file skips the first three steps and goes through those for 4, 5 and 6. A finished
    // result has version 7, so a second pass changes nothing.
    QVariantMap result = dictionary;
    const QVariant storedVersion = dictionary.value(kVersion);
    // -1 marks a file with no usable version, and being below every limit it makes all steps run.
    // A stored 0 runs all but the first.
    int64_t version = -1;
    if (LWPropertyList::isNumberOrBoolean(storedVersion))
        version = integerValue(storedVersion);
    else if (storedVersion.isValid())
        QKLog(QStringLiteral("version is in wrong format for LGRPreferences."));

    const QString accountPreferencesKey = QStringLiteral("accountPreferences");

    if (version < 0)
        result.insert(QStringLiteral("dateFormat"), qint64(0));

    if (version <= 1) {
        QVariantList records = result.value(accountPreferencesKey).toList();
        if (result.value(accountPreferencesKey).typeId() == QMetaType::QVariantList && !records.isEmpty()) {
            for (QVariant& record : records) {
                if (record.typeId() != QMetaType::QVariantMap)
                    continue;
                QVariantMap recordMap = record.toMap();
                if (recordMap.value(QStringLiteral("tables")).typeId() != QMetaType::QVariantList)
                    continue;
                // The lists and maps are copies, so each changed level has to be put back into the
                // one above: table, tables, record, records.
                QVariantList tables = recordMap.value(QStringLiteral("tables")).toList();
                for (QVariant& table : tables) {
                    if (table.typeId() != QMetaType::QVariantMap)
                        continue;
                    QVariantMap tableMap = table.toMap();
                    tableMap.remove(QStringLiteral("selectedFilterDictionary"));
                    table = tableMap;
                }
                recordMap.insert(QStringLiteral("tables"), tables);
                record = recordMap;
            }
            result.insert(accountPreferencesKey, records);
        }
    }

    if (version <= 2) {
        const auto colourFromParts = [&dictionary](const QString& prefix) -> std::optional<QString> {
            double parts[4];
            int index = 0;
            for (const char* component : { "_Red", "_Green", "_Blue", "_Alpha" }) {
                const QVariant part = dictionary.value(prefix + QLatin1String(component));
                if (!LWPropertyList::isNumberOrBoolean(part))
                    return std::nullopt;
                parts[index++] = part.toDouble();
            }
            return LGRRGBAColor { parts[0], parts[1], parts[2], parts[3] }.asCalibratedRGBString();
        };
        if (const auto debits = colourFromParts(QStringLiteral("debitColor")))
            result.insert(QStringLiteral("debitsColor"), *debits);
        if (const auto deposits = colourFromParts(QStringLiteral("depositColor")))
            result.insert(QStringLiteral("depositsColor"), *deposits);
    }

    if (version <= 4) {
        QVariantMap entry;
        if (result.value(accountPreferencesKey).typeId() == QMetaType::QVariantList) {
            QVariantList records = result.value(accountPreferencesKey).toList();
            const QVariant allAccounts = result.value(QStringLiteral("allAccountsPreferences"));
            if (allAccounts.typeId() == QMetaType::QVariantMap) {
                // Old layouts keep the all-accounts settings apart from the list; here they join
                // it as one more record, marked with the idee made from 0 and 0.
                QVariantMap record = allAccounts.toMap();
                record.insert(QStringLiteral("account"), QKNSDataAdditions::dataWithUIID(LGRMakeIdee(0, 0)));
                records.append(record);
                result.insert(accountPreferencesKey, records);
            }
            entry.insert(accountPreferencesKey, records);
        }
        for (const QString& key :
            { QStringLiteral("selectedAccountNumber"), QStringLiteral("selectedSubAccountIndex") })
            if (result.contains(key))
                entry.insert(key, result.value(key));
        // Built from result and not from dictionary, so the set-aside records have already gone
        // through the earlier steps. An entry is made even when the file had none of these keys,
        // and is then empty.
        updateData().insert(QStringLiteral("2.5"), entry);
    }

    if (version <= 5) {
        const QVariant edge = result.value(QStringLiteral("accountsDrawerPreferredEdge"));
        result.insert(QStringLiteral("accountsDrawerEdge"), edge.isValid() ? edge : QVariant(qint64(2)));
        // Replaces a stored uniqueID too, so a file of layout 5 or older gets a new one on each
        // load until it has been saved as version 7.
        result.insert(QStringLiteral("uniqueID"), newUUIDString());
        const QVariant live = result.value(QStringLiteral("liveUpdatingFilters"));
        if (live.isValid()) {
            // A stored true becomes 0 and a false becomes 2; without the old key nothing is
            // written here.
            result.insert(QStringLiteral("filterBehaviorAfterChangingEntries"), qint64(live.toBool() ? 0 : 2));
            result.remove(QStringLiteral("liveUpdatingFilters"));
        }
    }

    if (version <= 6) {
        const QVariant showAll = result.value(QStringLiteral("showAllItemsInEntryDetailMenus"));
        if (showAll.isValid()) {
            // The new key asks the opposite question, so the value is inverted: showing all items
            // means not showing just the matching ones.
            result.insert(QStringLiteral("showMatchingItemsInEntryDetailMenus"), !showAll.toBool());
            result.remove(QStringLiteral("showAllItemsInEntryDetailMenus"));
        }
    }

    result.insert(kVersion, qint64(currentVersion));
    return result;
}

bool LGRPreferences::writeToFile(const QString& path) const
{
    QVariantMap dictionary = asDictionary();
    dictionary.insert(QStringLiteral("appVersion"), LGRApplicationVersionString());
    QString reason;
    if (LWPropertyList::writeXMLFile(dictionary, path, LWPropertyList::Strict, &reason))
        return true;
    QKLog(QStringLiteral("Unable to write the preferences to %1:  %2").arg(path, reason));
    QKErrors::addErrorNamedDetails(QStringLiteral("fileIsNotWritable"),
        QCoreApplication::translate("LGRPreferences", "File:  %1\n\nError:  %2").arg(path, reason));
    return false;
}

QString LGRPreferences::Preferences_Init()
{
    // The first file that reads as a dictionary wins, current name before legacy ones. Because
    // Preferences_Save writes to the current path, a legacy file no longer comes up after a
    // successful save, as long as the current file can be read.
    QStringList candidates { LGRPreferencesFilePath() };
    candidates += LGRLegacyPreferencesFilePaths();
    for (const QString& path : candidates) {
        if (!QFileInfo(path).isFile())
            continue;
        QString reason;
        const std::optional<QVariantMap> dictionary
            = LWPropertyList::dictionaryFromFile(path, LWPropertyList::NoOptions, &reason);
        if (!dictionary) {
            // Passed over for the next candidate; the file stays as it is for the user to look at.
            QKLog(QStringLiteral("Unable to read the preferences %1:  %2").arg(path, reason));
            continue;
        }
        sharedPreferences()->initWithDictionary(*dictionary);
        return path;
    }
    // Null when no candidate could be read; the shared object then keeps the values it has, which
    // are the defaults at first start.
    return QString();
}

bool LGRPreferences::Preferences_Save()
{
    LGRPreferences* preferences = sharedPreferences();
    const int build = LGRApplicationBuildNumber();
    // Raised and never lowered here, so it remembers the highest build that has saved these
    // preferences even after an older program saves them again. It has to happen before the write
    // to be in the file.
    if (build > preferences->highestBundleVersion())
        preferences->setHighestBundleVersion(build);
    return preferences->writeToFile(LGRPreferencesFilePath());
}
