/*
 * Holds the application's preferences as one map from key name to typed value, guarded by a mutex,
 * and converts it to and from the property list on disk. A key table drives both directions: it
 * names each key's kind and says what to log when a value is missing or malformed. Loading first
 * resets everything to defaults, then brings an older dictionary up to the current layout, then
 * checks, converts and stores key by key, mostly through the setters so that their limits hold.
 * Saving copies the map, converts each value to its file form and writes the result as XML.
 */
#include "app/prefs/LGRPreferences.h"

#include "app/prefs/LGRApplicationFolders.h"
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
// The three reactions to a key that a file lacks: say nothing, log the long message or log the
// short one. logMissing() turns them into text.
constexpr auto MissingQuiet = LGRPreferences::MissingQuiet;
constexpr auto MissingLogged = LGRPreferences::MissingLogged;
constexpr auto MissingLoggedShort = LGRPreferences::MissingLoggedShort;

// Each row gives the name, the kind, the reaction to a missing value, whether a malformed value
// goes unlogged, and whether the key may be unset without a log entry when saving. The order of
// rows matters: readDictionary() walks them from top to bottom, and scheduleLookAhead must come
// before scheduleLookAheadType, because the type's setter is what bounds the look-ahead just
// stored. A key without a row here is neither read nor written, even if it has a getter.
const QList<Key> keyTable = {
    { "version", ValueType::Integer, MissingQuiet, false, false },
    { "uniqueID", ValueType::String, MissingQuiet, false, false },
    { "backupInterval", ValueType::Integer, MissingLogged, false, false },
    { "dateFormat", ValueType::Integer, MissingLogged, false, false },
    { "amountFormat", ValueType::Integer, MissingQuiet, false, false },
    { "debitsColor", ValueType::Colour, MissingLoggedShort, false, false },
    { "depositsColor", ValueType::Colour, MissingLoggedShort, false, false },
    { "useColorsForAccountBalancesAndTotals", ValueType::Boolean, MissingQuiet, false, false },
    { "useColorsForAccountSummaryBalancesAndTotals", ValueType::Boolean, MissingQuiet, false, false },
    { "futureEntriesAlpha", ValueType::Real, MissingLoggedShort, false, false },
    { "entryFont", ValueType::String, MissingQuiet, false, false },
    { "entryFontSize", ValueType::Integer, MissingQuiet, false, false },
    { "accountsFont", ValueType::String, MissingQuiet, false, false },
    { "accountsFontSize", ValueType::Integer, MissingQuiet, false, false },
    { "otherListsFont", ValueType::String, MissingQuiet, false, false },
    { "otherListsFontSize", ValueType::Integer, MissingQuiet, false, false },
    { "showAccountsDrawer", ValueType::Boolean, MissingLogged, false, false },
    { "accountsDrawerEdge", ValueType::Integer, MissingQuiet, true, false },
    { "accountsListBalanceMode", ValueType::Integer, MissingQuiet, true, false },
    { "saveFilterSettings", ValueType::Boolean, MissingQuiet, false, false },
    { "filterBehaviorAfterChangingEntries", ValueType::Integer, MissingQuiet, false, false },
    { "checkForUpdates", ValueType::Boolean, MissingQuiet, false, false },
    { "entryRemoveConfirm", ValueType::Boolean, MissingLogged, false, false },
    { "italicizeFutureEntries", ValueType::Boolean, MissingLogged, false, false },
    { "scheduleRemoveConfirm", ValueType::Boolean, MissingLogged, false, false },
    { "numberChecksAutomatically", ValueType::Boolean, MissingLogged, false, false },
    { "askToChangeCaseInEntryDetails", ValueType::Boolean, MissingQuiet, false, false },
    { "automaticallyEnterDecimalSeparator", ValueType::Boolean, MissingQuiet, false, false },
    { "showMatchingItemsInEntryDetailMenus", ValueType::Boolean, MissingQuiet, false, false },
    { "automaticallyPopUpEntryDetailMenus", ValueType::Boolean, MissingQuiet, false, false },
    { "expandEntriesAfterSplitting", ValueType::Boolean, MissingQuiet, false, false },
    { "accountListSortDescending", ValueType::Boolean, MissingLogged, false, false },
    { "accountListSortKey", ValueType::String, MissingLogged, false, false },
    { "showCurrencySymbol", ValueType::Boolean, MissingLogged, false, false },
    { "balanceMode", ValueType::Integer, MissingLogged, false, false },
    { "selectWhichFieldFirstWhenAddingEntries", ValueType::Integer, MissingLogged, false, false },
    { "selectWhichFieldFirstWhenChangingEntries", ValueType::Integer, MissingLogged, false, false },
    { "defaultDateWhenAddingEntries", ValueType::Integer, MissingLogged, false, false },
    { "scheduleReminderInterval", ValueType::Integer, MissingLogged, false, false },
    { "speakEntriesStyle", ValueType::Integer, MissingLogged, false, false },
    { "speakEntryAmounts", ValueType::Boolean, MissingLogged, false, false },
    { "pauseBetweenSpokenEntries", ValueType::Real, MissingLogged, false, false },
    { "accountsDrawerWidth", ValueType::Real, MissingLogged, false, false },
    { "QIFExportDateFormat", ValueType::String, MissingLogged, false, true },
    { "QIFExportAccount", ValueType::Integer64, MissingQuiet, false, false },
    { "QIFExportEncoding", ValueType::Integer, MissingLogged, false, false },
    { "textExportDataFormat", ValueType::Integer, MissingQuiet, false, false },
    { "textExportDateFormat", ValueType::String, MissingQuiet, false, true },
    { "textExportAccount", ValueType::Integer64, MissingQuiet, false, false },
    { "textExportEncoding", ValueType::Integer, MissingQuiet, false, false },
    { "textExportIncludeSplitLineItems", ValueType::Boolean, MissingQuiet, false, false },
    { "textExportIncludeParentEntryAmounts", ValueType::Boolean, MissingQuiet, false, false },
    { "QIFImportEncoding", ValueType::UnsignedInteger64, MissingQuiet, false, false },
    { "QIFImportDateFormat", ValueType::Integer, MissingQuiet, false, false },
    { "QIFImportDecimalSeparator", ValueType::String, MissingQuiet, false, false },
    { "QIFImportThousandsSeparator", ValueType::String, MissingQuiet, false, false },
    { "QIFImportZeroAmountsAsDeposits", ValueType::Boolean, MissingQuiet, false, false },
    { "QIFImportAllCategories", ValueType::Boolean, MissingQuiet, false, false },
    { "QIFImportSplitLineItems", ValueType::Boolean, MissingQuiet, false, false },
    { "QIFImport_SwapOptions_ToFrom", ValueType::Integer, MissingQuiet, false, false },
    { "QIFImport_SwapOptions_Category", ValueType::Integer, MissingQuiet, false, false },
    { "QIFImport_SwapOptions_Description", ValueType::Integer, MissingQuiet, false, false },
    { "scheduleLookAhead", ValueType::Integer, MissingQuiet, false, false },
    { "scheduleLookAheadType", ValueType::Integer, MissingQuiet, false, false },
    { "scheduleReminderBalanceMode", ValueType::Integer, MissingQuiet, false, false },
    { "entrySplitSectionSize", ValueType::Size, MissingQuiet, false, false },
    { "entryNotesSectionSize", ValueType::Size, MissingQuiet, false, false },
    { "entrySplitExchangedColumnWidth", ValueType::Integer, MissingQuiet, false, false },
    { "allAccountsCategoriesSectionSize", ValueType::Size, MissingQuiet, false, false },
    { "preferencesCategoriesSectionSize", ValueType::Size, MissingQuiet, false, false },
    { "preferencesCurrenciesSectionSize", ValueType::Size, MissingQuiet, false, false },
    { "preferencesCategoriesColumnWidths", ValueType::Dictionary, MissingQuiet, false, false },
    { "preferencesCurrenciesColumnWidths", ValueType::Dictionary, MissingQuiet, false, false },
    { "accountsDrawerAmountsInBaseCurrency", ValueType::Boolean, MissingQuiet, false, false },
    { "summaryListWidth", ValueType::Integer, MissingQuiet, false, false },
    { "allAccountsBalanceMode", ValueType::Integer, MissingQuiet, false, false },
    { "entryPrintLayoutMode", ValueType::Integer, MissingQuiet, false, false },
    { "entryPrintFontSize", ValueType::Integer, MissingQuiet, false, false },
    { "entryPrintUseShortestDateFormat", ValueType::Boolean, MissingQuiet, false, false },
    { "entryPrintPrintSplitLineItems", ValueType::Boolean, MissingQuiet, false, false },
    { "entryPrintPrintHorizontalGridLines", ValueType::Boolean, MissingQuiet, false, false },
    { "entryPrintPrintVerticalGridLines", ValueType::Boolean, MissingQuiet, false, false },
    { "autofillCategories", ValueType::Boolean, MissingQuiet, false, false },
    { "accountsFileLocation", ValueType::String, MissingQuiet, false, false },
    { "lastAccountsFileBookmark", ValueType::Data, MissingQuiet, false, true },
    { "highestBundleVersion", ValueType::Integer, MissingQuiet, false, false },
    { "listHighlightStyle", ValueType::UnsignedInteger32, MissingQuiet, false, false },
    { "entryListsGridColor", ValueType::Colour, MissingQuiet, false, false },
    { "nonEntryListsGridColor", ValueType::Colour, MissingQuiet, false, false },
    { "alternatingRowColors", ValueType::Data, MissingQuiet, false, false },
    { "printInfo", ValueType::Data, MissingQuiet, false, true },
    { "dontShowScheduleMayNotRepeatAsExpected", ValueType::Boolean, MissingQuiet, false, false },
    { "quitWhenDocumentIsClosed", ValueType::Boolean, MissingQuiet, false, false },
};

const QString kVersion = QStringLiteral("version");
// Must rise together with a new step in updatePreferencesDictionary() whenever the meaning or name
// of a stored key changes, because that function decides by the number which steps a file still
// needs.
constexpr int32_t currentVersion = 7;
// Stands in for an export account that is not carried over from a file. readDictionary() lets only
// -1 and -10 through, so a stored 1234 comes back as -5.
constexpr int64_t noRememberedExportAccount = -5;

// Lower limits that the matching setters apply to width and height separately. The two sections of
// the preferences window have limits that can change at run time and are kept in members instead.
const QSizeF minimumEntrySplitSectionSize(492, 250);
const QSizeF minimumEntryNotesSectionSize(492, 220);
const QSizeF minimumAllAccountsCategoriesSectionSize(452, 252);

// Booleans count as numbers, so a file may hold true for an integer key, which reads as 1, or 1
// for a boolean key. Text never counts, not even "12".
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A number as a whole number, the way the stored number's integer value reads: fractions cut off, values beyond
// the range held at its ends.
int64_t integerValue(const QVariant& number)
{
    switch (number.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double value = number.toDouble();
        // NaN fails both comparisons below and would reach the cast, where its result is
        // undefined.
        if (std::isnan(value))
            return 0;
        // The limit lies a little under 2^63, about 9.223e18, so every double the cast could not
        // represent is caught first. The price is that values between the two are also raised to
        // the maximum.
        if (value >= 9.2e18)
            return std::numeric_limits<int64_t>::max();
        if (value <= -9.2e18)
            return std::numeric_limits<int64_t>::min();
        // The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<int64_t>(value);
    }
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // Held at the signed maximum first, since a larger unsigned number would turn negative in
        // the cast.
        return static_cast<int64_t>(std::min<quint64>(number.toULongLong(), std::numeric_limits<int64_t>::max()));
    default:
        return number.toLongLong();
    }
}

// Narrows by clamping rather than by dropping high bits: as an int32_t, 3000000000 becomes
// 2147483647. T's largest value must itself fit into int64_t; with uint64_t the upper limit would
// turn into -1 and the range would be invalid.
template <typename T> T bounded(int64_t value)
{
    return static_cast<T>(
        std::clamp<int64_t>(value, std::numeric_limits<T>::min(), static_cast<int64_t>(std::numeric_limits<T>::max())));
}

// Unsigned 64-bit numbers are taken directly, because integerValue() would stop them at the signed
// maximum. Everything else goes through it, and a negative result becomes 0.
uint64_t unsignedValue(const QVariant& number)
{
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
    // Given a float, to_chars finds the shortest digits for single precision; widening the value
    // to double first would bring back the long tail of digits. It writes no terminating zero, so
    // result.ptr is the only mark of where the text ends.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // Starts as the plainly widened value, which remains the answer if reading the digits back
    // fails.
    double written = value;
    std::from_chars(buffer, result.ptr, written);
    return written;
}

// Uses the C locale, so the text has a decimal point whatever the user's language, and
// sizeFromString() can read it back. A whole number has no fraction: 492.0 gives "492".
QString shortest(double value)
{
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

// A size of 492 by 250.5 becomes "{492, 250.5}", the form that sizeFromString() takes apart again.
QString sizeToString(const QSizeF& size)
{
    return QLatin1Char('{') + shortest(size.width()) + QStringLiteral(", ") + shortest(size.height())
        + QLatin1Char('}');
}

// The numbers of a size text in order; missing numbers read as 0.
QSizeF sizeFromString(const QString& text)
{
    // Accepts an optional sign, digits with or without a fraction, a bare fraction such as ".5",
    // and an exponent. Braces, commas and spaces are simply passed over between matches.
    static const QRegularExpression number(
        QStringLiteral("[-+]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][-+]?[0-9]+)?"));
    double values[2] = { 0, 0 };
    int found = 0;
    auto it = number.globalMatch(text);
    // Only the first two numbers count. "{492, 250}" gives 492 by 250, "{492}" gives 492 by 0, and
    // a text without numbers gives 0 by 0.
    while (found < 2 && it.hasNext())
        values[found++] = QLocale::c().toDouble(it.next().captured(0));
    // A number that does not come out finite becomes 0, which the size setters then raise to their
    // minimum.
    return QSizeF(std::isfinite(values[0]) ? values[0] : 0, std::isfinite(values[1]) ? values[1] : 0);
}

// Width and height are raised independently: 500 by 200 with a minimum of 492 by 250 becomes 500
// by 250.
QSizeF atLeast(const QSizeF& size, const QSizeF& minimum)
{
    return QSizeF(std::max(size.width(), minimum.width()), std::max(size.height(), minimum.height()));
}

QString newUUIDString()
{
    return QKUUIDString();
}

void logMissing(const Key& key)
{
    // MissingQuiet matches neither branch and logs nothing. A missing key is not an error, since
    // the default set by init() stays in place.
    if (key.missing == MissingLogged)
        QKLog(QStringLiteral("No %1 defined for LGRPreferences.").arg(QLatin1String(key.name)));
    else if (key.missing == MissingLoggedShort)
        QKLog(QStringLiteral("%1 not defined for LGRPreferences.").arg(QLatin1String(key.name)));
}

void logWrongFormat(const Key& key)
{
    // The silent flag mutes only this message; what happens when the key is absent is governed by
    // its own column in the table.
    if (!key.silent)
        QKLog(QStringLiteral("%1 is in wrong format for LGRPreferences.").arg(QLatin1String(key.name)));
}

// Whether a value read from a file is of the kind the key keeps.
bool hasKindOf(const Key& key, const QVariant& value)
{
    // All numeric kinds share one loose test; range and exact type are settled later in
    // memoryValue(). Colours and sizes are text in the file, so here it is enough that they are
    // strings, and their content is not examined.
    switch (key.type) {
    case ValueType::Integer:
    case ValueType::Integer64:
    case ValueType::UnsignedInteger64:
    case ValueType::UnsignedInteger32:
    case ValueType::Boolean:
    case ValueType::Real:
        return isNumber(value);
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

// The getters ask for a QVariantMap, so a hash is copied over entry by entry to give both forms
// the same type in memory.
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
    // Each branch produces exactly the C++ type that the key's getter asks for. A new kind needs a
    // branch here, in hasKindOf() and in fileValue(), otherwise its values are refused or end up
    // invalid.
    switch (key.type) {
    case ValueType::Integer:
        return QVariant::fromValue(bounded<int32_t>(integerValue(value)));
    case ValueType::Integer64:
        return QVariant::fromValue(static_cast<int64_t>(integerValue(value)));
    case ValueType::UnsignedInteger64:
        return QVariant::fromValue(static_cast<uint64_t>(unsignedValue(value)));
    case ValueType::UnsignedInteger32:
        // Clamped while still 64 bits wide, so 5000000000 becomes 4294967295 instead of wrapping
        // round.
        return QVariant::fromValue(
            static_cast<uint32_t>(std::min<uint64_t>(unsignedValue(value), std::numeric_limits<uint32_t>::max())));
    case ValueType::Boolean:
        // Fractions are compared with zero directly, because integerValue() would cut 0.5 to 0 and
        // read it as false.
        return QVariant(value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float
                ? value.toDouble() != 0.0
                : integerValue(value) != 0);
    case ValueType::Real: {
        // Infinity and NaN become 0, so later arithmetic does not meet them.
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
    // The signed and 32-bit kinds are widened to qint64, so the property list writer sees one
    // integer type for them however wide the value is in memory.
    switch (key.type) {
    case ValueType::Integer:
        return QVariant::fromValue(static_cast<qint64>(value.value<int32_t>()));
    case ValueType::Integer64:
        return QVariant::fromValue(static_cast<qint64>(value.value<int64_t>()));
    case ValueType::UnsignedInteger64: {
        // Numbers within the signed range are written as qint64 like other integers; only larger
        // ones keep the unsigned type, since casting them would make them negative.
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
        // The shortest decimal is written, so 1.8f is saved as 1.8 and reads back as the same
        // float.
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

// Getters and plain setters: the value is kept in the map under the key's own name.
#define LGR_PREFERENCE_GETTER(Type, getter)                                                                            \
    Type LGRPreferences::getter() const                                                                                \
    {                                                                                                                  \
        return valueForKey(#getter).value<Type>();                                                                     \
    }
// Converts the argument to the getter's own type before storing it, so that value<Type>() later
// finds the type it asks for. The stringized getter name is the map key and must match the row in
// the key table letter for letter. A setter made here checks nothing; a key whose values need a
// limit or a replacement takes only the getter and gets a handwritten setter further down.
#define LGR_PREFERENCE(Type, getter, setter, Argument)                                                                 \
    LGR_PREFERENCE_GETTER(Type, getter)                                                                                \
    void LGRPreferences::setter(Argument value)                                                                        \
    {                                                                                                                  \
        storeValue(#getter, QVariant::fromValue<Type>(value));                                                         \
    }

// There is no setter for this one: init() sets the number, a load leaves it alone and
// asDictionary() writes currentVersion regardless.
LGR_PREFERENCE_GETTER(int32_t, version)
LGR_PREFERENCE_GETTER(QString, uniqueID)
LGR_PREFERENCE_GETTER(int32_t, backupInterval)
LGR_PREFERENCE(int32_t, dateFormat, setDateFormat, int32_t)
LGR_PREFERENCE(int32_t, amountFormat, setAmountFormat, int32_t)
LGR_PREFERENCE(LGRRGBAColor, debitsColor, setDebitsColor, const LGRRGBAColor&)
LGR_PREFERENCE(LGRRGBAColor, depositsColor, setDepositsColor, const LGRRGBAColor&)
LGR_PREFERENCE(bool, useColorsForAccountBalancesAndTotals, setUseColorsForAccountBalancesAndTotals, bool)
LGR_PREFERENCE(bool, useColorsForAccountSummaryBalancesAndTotals, setUseColorsForAccountSummaryBalancesAndTotals, bool)
LGR_PREFERENCE(float, futureEntriesAlpha, setFutureEntriesAlpha, float)
LGR_PREFERENCE_GETTER(QString, entryFont)
LGR_PREFERENCE(int32_t, entryFontSize, setEntryFontSize, int32_t)
LGR_PREFERENCE_GETTER(QString, accountsFont)
LGR_PREFERENCE(int32_t, accountsFontSize, setAccountsFontSize, int32_t)
LGR_PREFERENCE_GETTER(QString, otherListsFont)
LGR_PREFERENCE(int32_t, otherListsFontSize, setOtherListsFontSize, int32_t)
LGR_PREFERENCE(bool, showAccountsDrawer, setShowAccountsDrawer, bool)
LGR_PREFERENCE(int32_t, accountsDrawerEdge, setAccountsDrawerEdge, int32_t)
LGR_PREFERENCE(int32_t, accountsListBalanceMode, setAccountsListBalanceMode, int32_t)
LGR_PREFERENCE(bool, saveFilterSettings, setSaveFilterSettings, bool)
LGR_PREFERENCE(int32_t, filterBehaviorAfterChangingEntries, setFilterBehaviorAfterChangingEntries, int32_t)
LGR_PREFERENCE(bool, checkForUpdates, setCheckForUpdates, bool)
LGR_PREFERENCE(bool, entryRemoveConfirm, setEntryRemoveConfirm, bool)
LGR_PREFERENCE(bool, italicizeFutureEntries, setItalicizeFutureEntries, bool)
LGR_PREFERENCE(bool, scheduleRemoveConfirm, setScheduleRemoveConfirm, bool)
LGR_PREFERENCE(bool, numberChecksAutomatically, setNumberChecksAutomatically, bool)
LGR_PREFERENCE(bool, askToChangeCaseInEntryDetails, setAskToChangeCaseInEntryDetails, bool)
LGR_PREFERENCE(bool, automaticallyEnterDecimalSeparator, setAutomaticallyEnterDecimalSeparator, bool)
LGR_PREFERENCE(bool, showMatchingItemsInEntryDetailMenus, setShowMatchingItemsInEntryDetailMenus, bool)
LGR_PREFERENCE(bool, automaticallyPopUpEntryDetailMenus, setAutomaticallyPopUpEntryDetailMenus, bool)
LGR_PREFERENCE(bool, expandEntriesAfterSplitting, setExpandEntriesAfterSplitting, bool)
LGR_PREFERENCE(bool, accountListSortDescending, setAccountListSortDescending, bool)
LGR_PREFERENCE_GETTER(QString, accountListSortKey)
LGR_PREFERENCE(bool, showCurrencySymbol, setShowCurrencySymbol, bool)
LGR_PREFERENCE(int32_t, balanceMode, setBalanceMode, int32_t)
LGR_PREFERENCE(int32_t, selectWhichFieldFirstWhenAddingEntries, setSelectWhichFieldFirstWhenAddingEntries, int32_t)
LGR_PREFERENCE(int32_t, selectWhichFieldFirstWhenChangingEntries, setSelectWhichFieldFirstWhenChangingEntries, int32_t)
LGR_PREFERENCE(int32_t, defaultDateWhenAddingEntries, setDefaultDateWhenAddingEntries, int32_t)
LGR_PREFERENCE(int32_t, scheduleReminderInterval, setScheduleReminderInterval, int32_t)
LGR_PREFERENCE(int32_t, speakEntriesStyle, setSpeakEntriesStyle, int32_t)
LGR_PREFERENCE(bool, speakEntryAmounts, setSpeakEntryAmounts, bool)
LGR_PREFERENCE(float, pauseBetweenSpokenEntries, setPauseBetweenSpokenEntries, float)
LGR_PREFERENCE(float, accountsDrawerWidth, setAccountsDrawerWidth, float)
LGR_PREFERENCE_GETTER(QString, QIFExportDateFormat)
LGR_PREFERENCE(int64_t, QIFExportAccount, setQIFExportAccount, int64_t)
LGR_PREFERENCE(int32_t, QIFExportEncoding, setQIFExportEncoding, int32_t)
LGR_PREFERENCE(int32_t, textExportDataFormat, setTextExportDataFormat, int32_t)
LGR_PREFERENCE_GETTER(QString, textExportDateFormat)
LGR_PREFERENCE(int64_t, textExportAccount, setTextExportAccount, int64_t)
LGR_PREFERENCE(int32_t, textExportEncoding, setTextExportEncoding, int32_t)
LGR_PREFERENCE(bool, textExportIncludeSplitLineItems, setTextExportIncludeSplitLineItems, bool)
LGR_PREFERENCE(bool, textExportIncludeParentEntryAmounts, setTextExportIncludeParentEntryAmounts, bool)
LGR_PREFERENCE(uint64_t, QIFImportEncoding, setQIFImportEncoding, uint64_t)
LGR_PREFERENCE(int32_t, QIFImportDateFormat, setQIFImportDateFormat, int32_t)
LGR_PREFERENCE_GETTER(QString, QIFImportDecimalSeparator)
LGR_PREFERENCE_GETTER(QString, QIFImportThousandsSeparator)
LGR_PREFERENCE(bool, QIFImportZeroAmountsAsDeposits, setQIFImportZeroAmountsAsDeposits, bool)
LGR_PREFERENCE(bool, QIFImportAllCategories, setQIFImportAllCategories, bool)
LGR_PREFERENCE(bool, QIFImportSplitLineItems, setQIFImportSplitLineItems, bool)
LGR_PREFERENCE(int32_t, QIFImport_SwapOptions_ToFrom, setQIFImport_SwapOptions_ToFrom, int32_t)
LGR_PREFERENCE(int32_t, QIFImport_SwapOptions_Category, setQIFImport_SwapOptions_Category, int32_t)
LGR_PREFERENCE(int32_t, QIFImport_SwapOptions_Description, setQIFImport_SwapOptions_Description, int32_t)
LGR_PREFERENCE_GETTER(int32_t, scheduleLookAhead)
LGR_PREFERENCE_GETTER(int32_t, scheduleLookAheadType)
LGR_PREFERENCE(int32_t, scheduleReminderBalanceMode, setScheduleReminderBalanceMode, int32_t)
LGR_PREFERENCE_GETTER(QSizeF, entrySplitSectionSize)
LGR_PREFERENCE_GETTER(QSizeF, entryNotesSectionSize)
LGR_PREFERENCE(int32_t, entrySplitExchangedColumnWidth, setEntrySplitExchangedColumnWidth, int32_t)
LGR_PREFERENCE_GETTER(QSizeF, allAccountsCategoriesSectionSize)
LGR_PREFERENCE_GETTER(QSizeF, preferencesCategoriesSectionSize)
LGR_PREFERENCE_GETTER(QSizeF, preferencesCurrenciesSectionSize)
LGR_PREFERENCE(QVariantMap, preferencesCategoriesColumnWidths, setPreferencesCategoriesColumnWidths, const QVariantMap&)
LGR_PREFERENCE(QVariantMap, preferencesCurrenciesColumnWidths, setPreferencesCurrenciesColumnWidths, const QVariantMap&)
LGR_PREFERENCE(bool, accountsDrawerAmountsInBaseCurrency, setAccountsDrawerAmountsInBaseCurrency, bool)
LGR_PREFERENCE(int32_t, summaryListWidth, setSummaryListWidth, int32_t)
LGR_PREFERENCE(int32_t, allAccountsBalanceMode, setAllAccountsBalanceMode, int32_t)
LGR_PREFERENCE(int32_t, entryPrintLayoutMode, setEntryPrintLayoutMode, int32_t)
LGR_PREFERENCE(int32_t, entryPrintFontSize, setEntryPrintFontSize, int32_t)
LGR_PREFERENCE(bool, entryPrintUseShortestDateFormat, setEntryPrintUseShortestDateFormat, bool)
LGR_PREFERENCE(bool, entryPrintPrintSplitLineItems, setEntryPrintPrintSplitLineItems, bool)
LGR_PREFERENCE(bool, entryPrintPrintHorizontalGridLines, setEntryPrintPrintHorizontalGridLines, bool)
LGR_PREFERENCE(bool, entryPrintPrintVerticalGridLines, setEntryPrintPrintVerticalGridLines, bool)
LGR_PREFERENCE(bool, autofillCategories, setAutofillCategories, bool)
LGR_PREFERENCE_GETTER(QString, accountsFileLocation)
LGR_PREFERENCE_GETTER(QByteArray, lastAccountsFileBookmark)
LGR_PREFERENCE(int32_t, highestBundleVersion, setHighestBundleVersion, int32_t)
LGR_PREFERENCE(uint32_t, listHighlightStyle, setListHighlightStyle, uint32_t)
LGR_PREFERENCE(LGRRGBAColor, entryListsGridColor, setEntryListsGridColor, const LGRRGBAColor&)
LGR_PREFERENCE(LGRRGBAColor, nonEntryListsGridColor, setNonEntryListsGridColor, const LGRRGBAColor&)
LGR_PREFERENCE_GETTER(QByteArray, alternatingRowColors)
LGR_PREFERENCE_GETTER(QByteArray, printInfo)
LGR_PREFERENCE(bool, dontShowScheduleMayNotRepeatAsExpected, setDontShowScheduleMayNotRepeatAsExpected, bool)
LGR_PREFERENCE(bool, quitWhenDocumentIsClosed, setQuitWhenDocumentIsClosed, bool)
#undef LGR_PREFERENCE
#undef LGR_PREFERENCE_GETTER

const QList<LGRPreferences::Key>& LGRPreferences::keys()
{
    return keyTable;
}

// C++ runs the initialisation of a local static once even if several threads arrive together, so
// all callers share one object, already filled with defaults by its constructor.
LGRPreferences* LGRPreferences::sharedPreferences()
{
    // Made on first use and never released: parts that run at termination still read it.
    static LGRPreferences* shared = new LGRPreferences();
    return shared;
}

// Receives what updatePreferencesDictionary() sets aside from old files, under the key "2.5". It
// is one map for the whole process, handed out by reference, so callers can take entries out as
// well as read them.
QVariantMap& LGRPreferences::updateData()
{
    static QVariantMap data;
    return data;
}

LGRRGBAColor LGRPreferences::defaultDebitsColor()
{
    // The components are red, green, blue and alpha, each between 0 and 1.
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

// Two colours as UTF-8 text, one per line. alternatingRowColorList() falls back on this text, so
// every line must keep matching the pattern used there.
QByteArray LGRPreferences::defaultAlternatingRowColors()
{
    return (LGRRGBAColor::colorWithCalibratedWhite(1.0).asCalibratedRGBString() + QLatin1Char('\n')
        + LGRRGBAColor { 0.95686, 0.96078, 0.96078, 1.0 }.asCalibratedRGBString())
        .toUtf8();
}

// Turns the stored text into colours, all or nothing: a single malformed line discards the others
// and gives the default pair, so rows never alternate through a half-read list.
QList<LGRRGBAColor> LGRPreferences::alternatingRowColorList(const QByteArray& data)
{
    // Four comma-separated fields of digits and points, with optional blanks around them. A sign
    // or an exponent does not match and therefore leads to the defaults.
    static const QRegularExpression colourText(
        QStringLiteral("^\\s*[0-9.]+\\s*,\\s*[0-9.]+\\s*,\\s*[0-9.]+\\s*,\\s*[0-9.]+\\s*$"));
    QList<LGRRGBAColor> colours;
    // Empty lines, such as one after a trailing newline, are skipped and do not count as
    // malformed.
    const QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // The function calls itself with the default text. That ends after one level only because
        // each default line matches the pattern; a default that did not match would recurse
        // without end.
        if (!colourText.match(line).hasMatch())
            return alternatingRowColorList(defaultAlternatingRowColors());
        colours.append(LGRRGBAColor::colorFromCalibratedRGBString(line));
    }
    // Reached with no colours when the data is empty or holds nothing but newlines.
    return colours.isEmpty() ? alternatingRowColorList(defaultAlternatingRowColors()) : colours;
}

void LGRPreferences::installFoundationHooks()
{
    // The lambda asks for the preference whenever it is called, so a later load or a change by the
    // user takes effect. Passing the current value instead would freeze it at the moment of
    // installation.
    LGRAmountFormatter::setAutomaticallyEnterDecimalSeparatorProvider(
        [] { return LGRPreferences::sharedPreferences()->automaticallyEnterDecimalSeparator(); });
}

LGRPreferences::LGRPreferences()
{
    init();
}

// Returns a copy made under the lock, so the caller can use it while another thread stores. An
// absent key gives an invalid variant, from which a getter's value<Type>() makes a default such as
// 0, false or an empty string.
QVariant LGRPreferences::valueForKey(const char* key) const
{
    std::lock_guard lock(m_mutex);
    return m_values.value(QLatin1String(key));
}

void LGRPreferences::storeValue(const char* key, const QVariant& value)
{
    std::lock_guard lock(m_mutex);
    // An invalid variant removes the key. A variant that holds a null string is not null itself,
    // which is why setters that clear a value pass QVariant() explicitly.
    if (value.isNull())
        m_values.remove(QLatin1String(key));
    else
        m_values.insert(QLatin1String(key), value);
}

void LGRPreferences::init()
{
    // Supplies the two import separators below. Once they have been saved, the file's values win
    // over these on the next load, so a later change of the system's locale does not alter them.
    const QLocale locale;
    // The defaults are gathered here without the lock and put in place in one assignment at the
    // end, so another thread sees either the old set or the complete new one.
    QVariantMap values;
    // These helpers settle the type that each default is stored with, which must be the one its
    // getter reads. Keys with 64-bit or unsigned getters therefore go through set() with an
    // explicit type below.
    const auto set = [&values](const char* key, const QVariant& value) { values.insert(QLatin1String(key), value); };
    const auto integer = [&set](const char* key, int32_t value) { set(key, QVariant::fromValue(value)); };
    const auto real = [&set](const char* key, float value) { set(key, QVariant::fromValue(value)); };
    const auto colour = [&set](const char* key, const LGRRGBAColor& value) { set(key, QVariant::fromValue(value)); };
    const QString defaultFont = QStringLiteral("orlix-default");
    const QString defaultDatePattern = QStringLiteral("M/d/yy");

    integer("version", currentVersion);
    set("uniqueID", newUUIDString());
    integer("backupInterval", 7);
    integer("dateFormat", 0);
    integer("amountFormat", 0);
    colour("debitsColor", defaultDebitsColor());
    colour("depositsColor", defaultDepositsColor());
    set("useColorsForAccountBalancesAndTotals", true);
    set("useColorsForAccountSummaryBalancesAndTotals", true);
    real("futureEntriesAlpha", 0.5f);
    set("entryFont", defaultFont);
    integer("entryFontSize", 12);
    set("accountsFont", defaultFont);
    integer("accountsFontSize", 12);
    set("otherListsFont", defaultFont);
    integer("otherListsFontSize", 12);
    set("showAccountsDrawer", true);
    // The conversion of old files uses the same number for a file that names no preferred edge;
    // keep the two equal.
    integer("accountsDrawerEdge", 2);
    integer("accountsListBalanceMode", 0);
    set("saveFilterSettings", false);
    integer("filterBehaviorAfterChangingEntries", 0);
    set("checkForUpdates", true);
    set("entryRemoveConfirm", true);
    set("italicizeFutureEntries", true);
    set("scheduleRemoveConfirm", true);
    set("numberChecksAutomatically", true);
    set("askToChangeCaseInEntryDetails", false);
    set("automaticallyEnterDecimalSeparator", true);
    set("showMatchingItemsInEntryDetailMenus", true);
    set("automaticallyPopUpEntryDetailMenus", true);
    set("expandEntriesAfterSplitting", false);
    set("accountListSortDescending", false);
    set("accountListSortKey", QStringLiteral("accounts"));
    set("showCurrencySymbol", true);
    integer("balanceMode", 0);
    integer("selectWhichFieldFirstWhenAddingEntries", 0);
    integer("selectWhichFieldFirstWhenChangingEntries", 1);
    integer("defaultDateWhenAddingEntries", 0);
    integer("scheduleReminderInterval", 900);
    integer("speakEntriesStyle", 0);
    set("speakEntryAmounts", false);
    // Not exactly representable in binary; widened to double it would be saved as
    // 1.7999999523162842 if fileReal() did not shorten it.
    real("pauseBetweenSpokenEntries", 1.8f);
    real("accountsDrawerWidth", -1.0f);
    set("QIFExportDateFormat", defaultDatePattern);
    set("QIFExportAccount", QVariant::fromValue<int64_t>(noRememberedExportAccount));
    integer("QIFExportEncoding", 4);
    integer("textExportDataFormat", 0);
    set("textExportDateFormat", defaultDatePattern);
    set("textExportAccount", QVariant::fromValue<int64_t>(noRememberedExportAccount));
    integer("textExportEncoding", 4);
    set("textExportIncludeSplitLineItems", true);
    set("textExportIncludeParentEntryAmounts", true);
    // The platform's default, as for an account's imports (LGRAccount::defaultCStringEncoding).
    set("QIFImportEncoding", QVariant::fromValue<uint64_t>(QKUTF8StringEncoding));
    integer("QIFImportDateFormat", 0);
    set("QIFImportDecimalSeparator", locale.decimalPoint());
    set("QIFImportThousandsSeparator", locale.groupSeparator());
    set("QIFImportZeroAmountsAsDeposits", false);
    set("QIFImportAllCategories", false);
    set("QIFImportSplitLineItems", true);
    integer("QIFImport_SwapOptions_ToFrom", 1);
    integer("QIFImport_SwapOptions_Category", 0);
    integer("QIFImport_SwapOptions_Description", 2);
    // Has to stay within the limit that lookAheadMaxForType() gives for the default type on the
    // next line, which is 90 for type 0.
    integer("scheduleLookAhead", 1);
    integer("scheduleLookAheadType", 0);
    integer("scheduleReminderBalanceMode", 2);
    set("entrySplitSectionSize", QSizeF(492, 242));
    set("entryNotesSectionSize", QSizeF(492, 216));
    integer("entrySplitExchangedColumnWidth", 103);
    set("allAccountsCategoriesSectionSize", QSizeF(452, 252));
    set("preferencesCategoriesSectionSize", QSizeF(467, 252));
    set("preferencesCurrenciesSectionSize", QSizeF(467, 315));
    set("preferencesCategoriesColumnWidths",
        QVariantMap { { QStringLiteral("category"), qint64(367) }, { QStringLiteral("inUse"), qint64(40) } });
    set("preferencesCurrenciesColumnWidths",
        QVariantMap { { QStringLiteral("currency"), qint64(64) }, { QStringLiteral("description"), qint64(216) },
            { QStringLiteral("inUse"), qint64(40) }, { QStringLiteral("basePerCurrency"), qint64(86) } });
    set("accountsDrawerAmountsInBaseCurrency", true);
    integer("summaryListWidth", 200);
    integer("allAccountsBalanceMode", 0);
    integer("entryPrintLayoutMode", 0);
    integer("entryPrintFontSize", 10);
    set("entryPrintUseShortestDateFormat", false);
    set("entryPrintPrintSplitLineItems", true);
    set("entryPrintPrintHorizontalGridLines", false);
    set("entryPrintPrintVerticalGridLines", false);
    set("autofillCategories", true);
    set("accountsFileLocation", LGRApplicationSupportPath());
    integer("highestBundleVersion", 0);
    set("listHighlightStyle", QVariant::fromValue<uint32_t>(81));
    colour("entryListsGridColor", defaultEntryListsGridColor());
    colour("nonEntryListsGridColor", defaultNonEntryListsGridColor());
    set("alternatingRowColors", defaultAlternatingRowColors());
    set("dontShowScheduleMayNotRepeatAsExpected", false);
    set("quitWhenDocumentIsClosed", true);
    // No bookmark and no print settings until something sets them; the printing code supplies its own defaults.

    std::lock_guard lock(m_mutex);
    // Replaces the whole map instead of merging into it, so a bookmark or print settings from an
    // earlier load do not survive a reset.
    m_values = values;
    // The two adjustable minimums go back to the default sizes of their sections, so right after a
    // reset each section is exactly as small as it may be.
    m_minPreferencesCategoriesSectionSize = QSizeF(467, 252);
    m_minPreferencesCurrenciesSectionSize = QSizeF(467, 315);
}

// Setters with rules of their own.

void LGRPreferences::setUniqueID(const QString& value)
{
    // Clearing the identifier is not possible: an empty value, also one from a file, is replaced
    // by a fresh one.
    storeValue("uniqueID", value.isEmpty() ? newUUIDString() : value);
}

void LGRPreferences::setBackupInterval(int32_t value)
{
    // Zero and negative values are ignored without notice and the previous interval stays.
    if (value > 0)
        storeValue("backupInterval", QVariant::fromValue(value));
}

void LGRPreferences::setEntryFont(const QString& value)
{
    // Only a null string is ignored; an empty but non-null one is stored. The two other font
    // setters and the sort key's setter keep the same distinction.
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
    // Null removes the key, so the next save leaves it out without logging, as its table row
    // permits. The next load then finds it missing and the default pattern returns.
    storeValue("QIFExportDateFormat", value.isNull() ? QVariant() : QVariant(value));
}

void LGRPreferences::setTextExportDateFormat(const QString& value)
{
    storeValue("textExportDateFormat", value.isNull() ? QVariant() : QVariant(value));
}

void LGRPreferences::setQIFImportDecimalSeparator(const QString& value)
{
    // Null is turned into an empty, non-null string, because asDictionary() treats a null string
    // as missing and would leave the key out of the file. The next load would then bring back the
    // locale's separator instead of none.
    storeValue("QIFImportDecimalSeparator", value.isNull() ? QStringLiteral("") : value);
}

void LGRPreferences::setQIFImportThousandsSeparator(const QString& value)
{
    // Stored as empty for the same reason, so the choice of no thousands separator survives saving
    // and loading.
    storeValue("QIFImportThousandsSeparator", value.isNull() ? QStringLiteral("") : value);
}

void LGRPreferences::setAccountsFileLocation(const QString& value)
{
    // An empty path means the application support folder, so through this setter the location is
    // never blank.
    storeValue("accountsFileLocation", value.isEmpty() ? LGRApplicationSupportPath() : value);
}

void LGRPreferences::setLastAccountsFileBookmark(const QByteArray& value)
{
    // Empty data removes the key; the file then has no entry for it and no complaint is logged on
    // saving.
    storeValue("lastAccountsFileBookmark", value.isEmpty() ? QVariant() : QVariant(value));
}

void LGRPreferences::setAlternatingRowColors(const QByteArray& value)
{
    // Empty data restores the default pair. Other content is stored unchecked and judged only when
    // alternatingRowColorList() parses it.
    storeValue("alternatingRowColors", value.isEmpty() ? defaultAlternatingRowColors() : value);
}

void LGRPreferences::setPrintInfo(const QByteArray& value)
{
    storeValue("printInfo", value.isEmpty() ? QVariant() : QVariant(value));
}

namespace {

// Takes the type as an argument, so the setters below can call it while they hold the mutex,
// without going through a getter that locks it again.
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

// The limit follows the type stored at this moment, so a caller that shows it has to ask again
// after changing the type.
int32_t LGRPreferences::scheduleLookAheadMax() const
{
    return lookAheadMaxForType(scheduleLookAheadType());
}

// Clamps to the range from 0 to the limit of the current type: with type 1, a value of 60 becomes
// 52 and -3 becomes 0. With type 3 the limit is 0, so whatever is passed is stored as 0.
void LGRPreferences::setScheduleLookAhead(int32_t value)
{
    // Held from reading the type to storing the value, so no other thread can change the type in
    // between and leave a look-ahead above its limit.
    std::lock_guard lock(m_mutex);
    const int32_t max = lookAheadMaxForType(m_values.value(QStringLiteral("scheduleLookAheadType")).value<int32_t>());
    m_values.insert(QStringLiteral("scheduleLookAhead"), QVariant::fromValue(std::clamp<int32_t>(value, 0, max)));
}

// Stores the type and lowers the look-ahead if it exceeds the new limit. Going from type 0 with 80
// to type 4 leaves 10; going back to type 0 does not bring the 80 back. A caller that sets both
// should therefore set the type first.
void LGRPreferences::setScheduleLookAheadType(int32_t value)
{
    std::lock_guard lock(m_mutex);
    m_values.insert(QStringLiteral("scheduleLookAheadType"), QVariant::fromValue(value));
    const int32_t max = lookAheadMaxForType(value);
    if (m_values.value(QStringLiteral("scheduleLookAhead")).value<int32_t>() > max)
        m_values.insert(QStringLiteral("scheduleLookAhead"), QVariant::fromValue(max));
}

void LGRPreferences::setEntrySplitSectionSize(const QSizeF& value)
{
    // Too small a size is raised, not refused, so the stored size can differ from the one passed
    // in.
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
    // Locks here instead of calling storeValue(), because the minimum is shared state as well and
    // must not change between reading it and storing the size.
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

// Changes the limit and raises the stored size to it in the same step, so the size never lies
// below the minimum. With 467 by 252 stored, a minimum of 500 by 240 gives 500 by 252. A smaller
// minimum leaves the size alone. The limit is not saved, so it has to be set again after each
// load, which resets it.
void LGRPreferences::setMinPreferencesCategoriesSectionSize(const QSizeF& size)
{
    std::lock_guard lock(m_mutex);
    m_minPreferencesCategoriesSectionSize = size;
    const QString key = QStringLiteral("preferencesCategoriesSectionSize");
    m_values.insert(key, atLeast(m_values.value(key).toSizeF(), size));
}

QSizeF LGRPreferences::minPreferencesCurrenciesSectionSize() const
{
    std::lock_guard lock(m_mutex);
    return m_minPreferencesCurrenciesSectionSize;
}

// Keeps the same rule for the currencies section: from 467 by 315, a minimum of 400 by 330 gives
// 467 by 330.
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
    // Resetting first means that a key the dictionary lacks gets its default and not the value of
    // an earlier load. Without a dictionary the defaults are all there is.
    init();
    if (dictionary)
        readDictionary(updatePreferencesDictionary(*dictionary));
}

void LGRPreferences::readDictionary(const QVariantMap& dictionary)
{
    // Walks the table, not the dictionary, so unknown entries in the file, such as leftovers of
    // old layouts, are ignored and the order of reading is fixed.
    for (const Key& key : keyTable) {
        const QString name = QLatin1String(key.name);
        const auto found = dictionary.constFind(name);
        if (found == dictionary.constEnd()) {
            logMissing(key);
            continue;
        }
        // A value of the wrong kind is skipped and the default stays, so one damaged entry does
        // not spoil the rest of the file.
        if (!hasKindOf(key, found.value())) {
            logWrongFormat(key);
            continue;
        }
        const QVariant value = memoryValue(key, found.value());

        // The value goes through the key's setter, so the setter's rules apply, except where noted.
        if (name == kVersion) {
            // Always the current layout once read: the conversion has brought the values up to it.
        } else if (name == QLatin1String("backupInterval") || name == QLatin1String("scheduleLookAhead")) {
            // Taken as stored: a stored interval of 0 stands, and the look-ahead is bounded by the type read next.
            storeValue(key.name, value);
        } else if (name == QLatin1String("QIFExportAccount") || name == QLatin1String("textExportAccount")) {
            // Only -1 and -10 are kept from the file; any other number is replaced, so the account
            // last exported is forgotten between sessions.
            const int64_t account = value.value<int64_t>();
            storeValue(key.name,
                QVariant::fromValue<int64_t>(account == -1 || account == -10 ? account : noRememberedExportAccount));
        } else if (name == QLatin1String("accountsFileLocation")) {
            // The file holds a shortened path, written by asDictionary(); it is expanded here so
            // that the rest of the program sees the full one.
            setAccountsFileLocation(
                QKNSStringAdditions::stringByExpandingTildeOrExclamationMarkInPath(value.toString()));
        } else if (name == QLatin1String("uniqueID")) {
            setUniqueID(value.toString());
        } else if (name == QLatin1String("entryFont")) {
            setEntryFont(value.toString());
        } else if (name == QLatin1String("accountsFont")) {
            setAccountsFont(value.toString());
        } else if (name == QLatin1String("otherListsFont")) {
            setOtherListsFont(value.toString());
        } else if (name == QLatin1String("accountListSortKey")) {
            setAccountListSortKey(value.toString());
        } else if (name == QLatin1String("QIFImportDecimalSeparator")) {
            setQIFImportDecimalSeparator(value.toString());
        } else if (name == QLatin1String("QIFImportThousandsSeparator")) {
            setQIFImportThousandsSeparator(value.toString());
        } else if (name == QLatin1String("scheduleLookAheadType")) {
            // This call also bounds the look-ahead that was stored as it stood a row earlier: 200
            // in the file with type 0 ends up as 90.
            setScheduleLookAheadType(value.value<int32_t>());
        } else if (name == QLatin1String("entrySplitSectionSize")) {
            // Text without readable numbers arrives as 0 by 0 and leaves the setter as the
            // minimum, 492 by 250.
            setEntrySplitSectionSize(value.toSizeF());
        } else if (name == QLatin1String("entryNotesSectionSize")) {
            setEntryNotesSectionSize(value.toSizeF());
        } else if (name == QLatin1String("allAccountsCategoriesSectionSize")) {
            setAllAccountsCategoriesSectionSize(value.toSizeF());
        } else if (name == QLatin1String("preferencesCategoriesSectionSize")) {
            setPreferencesCategoriesSectionSize(value.toSizeF());
        } else if (name == QLatin1String("preferencesCurrenciesSectionSize")) {
            setPreferencesCurrenciesSectionSize(value.toSizeF());
        } else if (name == QLatin1String("lastAccountsFileBookmark")) {
            setLastAccountsFileBookmark(value.toByteArray());
        } else if (name == QLatin1String("alternatingRowColors")) {
            setAlternatingRowColors(value.toByteArray());
        } else if (name == QLatin1String("printInfo")) {
            // Print settings are the printing code's own encoding; empty data sets nothing.
            if (!value.toByteArray().isEmpty())
                setPrintInfo(value.toByteArray());
        } else {
            storeValue(key.name, value);
        }
    }
}

// Builds the file form from the table, so only keys with a row are written. A null or absent value
// leaves no entry, and reading such a file back gives the default for it.
QVariantMap LGRPreferences::asDictionary() const
{
    QVariantMap values;
    {
        std::lock_guard lock(m_mutex);
        // Copied under the lock, so the result shows one moment even while other threads store,
        // and the conversion and logging below run without holding the mutex.
        values = m_values;
    }
    QVariantMap dictionary;
    for (const Key& key : keyTable) {
        const QString name = QLatin1String(key.name);
        const QVariant value = values.value(name);
        if (name == kVersion) {
            // Written from the constant and not from the map, so the file's number always matches
            // the layout in which this code writes it.
            dictionary.insert(name, qint64(currentVersion));
            continue;
        }
        // A null string counts as no value, like an absent key; an empty but non-null string is
        // written. Keys that may be unset are left out quietly, the others with a log line.
        if (!value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isNull())) {
            if (!key.writtenOnlyWhenSet)
                QKLog(QStringLiteral("LGRPreferences has no value for %1.").arg(name));
            continue;
        }
        if (name == QLatin1String("accountsFileLocation")) {
            // The reverse of the expansion in readDictionary(); the two have to change together,
            // or a saved location no longer reads back.
            dictionary.insert(
                name, QKNSStringAdditions::stringByAbbreviatingWithTildeOrExclamationMarkInPath(value.toString()));
            continue;
        }
        dictionary.insert(name, fileValue(key, value));
    }
    return dictionary;
}

// Brings a dictionary of any older layout up to the current one, on a copy. The steps run in
// rising order and each tests the number the file came with, so version 3 skips the first three
// and passes through those for 4, 5 and 6. Old keys that a step does not remove stay in the result
// and are ignored on reading. A number above 6 goes through no step at all.
QVariantMap LGRPreferences::updatePreferencesDictionary(const QVariantMap& dictionary)
{
    QVariantMap result = dictionary;
    const QVariant storedVersion = dictionary.value(kVersion);
    // Stays -1 when the number is absent or no number, so such a file is treated as the oldest and
    // passes through every step.
    int64_t version = -1;
    if (isNumber(storedVersion))
        version = integerValue(storedVersion);
    else if (storedVersion.isValid())
        QKLog(QStringLiteral("version is in wrong format for LGRPreferences."));

    const QString accountPreferencesKey = QStringLiteral("accountPreferences");

    // Overrides a date format the file may contain, so a file without a version starts from format
    // 0.
    if (version < 0)
        result.insert(QStringLiteral("dateFormat"), qint64(0));

    if (version <= 1) {
        // Up to version 1 the stored filter of each table is dropped and the rest of the record is
        // kept. Entries of unexpected kinds are passed over unchanged, not removed.
        QVariantList records = result.value(accountPreferencesKey).toList();
        if (result.value(accountPreferencesKey).typeId() == QMetaType::QVariantList && !records.isEmpty()) {
            for (QVariant& record : records) {
                if (record.typeId() != QMetaType::QVariantMap)
                    continue;
                QVariantMap recordMap = record.toMap();
                if (recordMap.value(QStringLiteral("tables")).typeId() != QMetaType::QVariantList)
                    continue;
                QVariantList tables = recordMap.value(QStringLiteral("tables")).toList();
                for (QVariant& table : tables) {
                    if (table.typeId() != QMetaType::QVariantMap)
                        continue;
                    // Variants hand out copies, so the changed table is written back into the
                    // list, the list into the record and the record into the result; leaving out
                    // one of these steps would lose the change.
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
        // Joins four separate numbers, for example debitColor_Red to debitColor_Alpha, into one
        // colour text. If one of them is absent or not a number there is no result, and the colour
        // already in the dictionary, or else the default, remains.
        const auto colourFromParts = [&dictionary](const QString& prefix) -> std::optional<QString> {
            double parts[4];
            int index = 0;
            for (const char* component : { "_Red", "_Green", "_Blue", "_Alpha" }) {
                const QVariant part = dictionary.value(prefix + QLatin1String(component));
                if (!isNumber(part))
                    return std::nullopt;
                // Filled in the order of the name list above, which must stay red, green, blue,
                // alpha to match the initialisation below.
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
        // Account records and the selected account have no row in the key table, so
        // readDictionary() would drop them. Up to version 4 they are gathered here and left in
        // updateData() for code that can still use them.
        QVariantMap entry;
        if (result.value(accountPreferencesKey).typeId() == QMetaType::QVariantList) {
            QVariantList records = result.value(accountPreferencesKey).toList();
            const QVariant allAccounts = result.value(QStringLiteral("allAccountsPreferences"));
            if (allAccounts.typeId() == QMetaType::QVariantMap) {
                QVariantMap record = allAccounts.toMap();
                // The separate record for all accounts is given the identity 0, 0 and joins the
                // list, so that it can be handled like the record of a single account.
                record.insert(QStringLiteral("account"), QKNSDataAdditions::dataWithUIID(LGRMakeIdee(0, 0)));
                records.append(record);
                result.insert(accountPreferencesKey, records);
            }
            // Added only if the file had a list of records. The record for all accounts is not
            // kept without one.
            entry.insert(accountPreferencesKey, records);
        }
        for (const QString& key :
            { QStringLiteral("selectedAccountNumber"), QStringLiteral("selectedSubAccountIndex") })
            if (result.contains(key))
                entry.insert(key, result.value(key));
        // Replaces an entry left by an earlier conversion, and is made even when nothing was
        // found, so the key alone does not prove that there is data.
        updateData().insert(QStringLiteral("2.5"), entry);
    }

    if (version <= 5) {
        const QVariant edge = result.value(QStringLiteral("accountsDrawerPreferredEdge"));
        // The old key's value moves to the new name; a file without it gets 2, the same as the
        // default in init().
        result.insert(QStringLiteral("accountsDrawerEdge"), edge.isValid() ? edge : QVariant(qint64(2)));
        // Replaces any identifier in the file, so each reading of a file up to version 5 gives a
        // new one until the preferences have been saved in the current layout.
        result.insert(QStringLiteral("uniqueID"), newUUIDString());
        const QVariant live = result.value(QStringLiteral("liveUpdatingFilters"));
        if (live.isValid()) {
            // The old switch becomes one of several modes: true turns into 0 and false into 2. If
            // the switch is absent nothing is set here and the stored value or the default
            // applies.
            result.insert(QStringLiteral("filterBehaviorAfterChangingEntries"), qint64(live.toBool() ? 0 : 2));
            result.remove(QStringLiteral("liveUpdatingFilters"));
        }
    }

    if (version <= 6) {
        const QVariant showAll = result.value(QStringLiteral("showAllItemsInEntryDetailMenus"));
        if (showAll.isValid()) {
            // The new key has the opposite sense, so showing all items turns into not showing only
            // the matching ones: true becomes false.
            result.insert(QStringLiteral("showMatchingItemsInEntryDetailMenus"), !showAll.toBool());
            result.remove(QStringLiteral("showAllItemsInEntryDetailMenus"));
        }
    }

    // Stamped last and whatever number was there, so converting the result a second time changes
    // nothing.
    result.insert(kVersion, qint64(currentVersion));
    return result;
}

bool LGRPreferences::writeToFile(const QString& path) const
{
    QVariantMap dictionary = asDictionary();
    // Information for a reader of the file only: the name has no row in the key table, so loading
    // ignores it.
    dictionary.insert(QStringLiteral("appVersion"), LGRApplicationVersionString());
    QString reason;
    if (LWPropertyList::writeXMLFile(dictionary, path, LWPropertyList::Strict, &reason))
        return true;
    // The failure goes to two places: the log keeps the path and reason, and the error controller
    // gets a translated text. The caller learns only false, and the preferences in memory are
    // unchanged.
    QKLog(QStringLiteral("Unable to write the preferences to %1:  %2").arg(path, reason));
    QKErrors::addErrorNamedDetails(QStringLiteral("fileIsNotWritable"),
        QCoreApplication::translate("LGRPreferences", "File:  %1\n\nError:  %2").arg(path, reason));
    return false;
}

// Loads the first candidate that can be read into the shared object and returns its path, so the
// caller can tell which file was used. Later candidates are then not looked at, and their values
// are not merged in.
QString LGRPreferences::Preferences_Init()
{
    // The current location comes first, so a file from an older location counts only as long as
    // there is no readable one here. Preferences_Save() writes to the current location, which
    // makes the older file irrelevant after the first successful save.
    QStringList candidates { LGRPreferencesFilePath() };
    candidates += LGRLegacyPreferencesFilePaths();
    for (const QString& path : candidates) {
        // Absent paths and folders are skipped without a log entry, since on a first start it is
        // normal to find none of the files.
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
    // Nothing could be read. The shared object is left untouched, so at startup it still holds the
    // defaults from its constructor.
    return QString();
}

bool LGRPreferences::Preferences_Save()
{
    LGRPreferences* preferences = sharedPreferences();
    const int build = LGRApplicationBuildNumber();
    // The number only ever rises: after build 120 has saved, build 110 leaves 120 in place. It is
    // updated before writing, so the new number is already in this save.
    if (build > preferences->highestBundleVersion())
        preferences->setHighestBundleVersion(build);
    return preferences->writeToFile(LGRPreferencesFilePath());
}
