/*
 * Holds one currency: its code, texts, separators and exchange rate, with the formatters built
 * from them. Copies and database rows both pass through a dictionary, so asDictionary and
 * setValuesFromDictionary decide what a copy carries. The constructors set the fields first and
 * compare the two separators last. The three formatters are built on first use and kept until a
 * setter changes something they show.
 */
#include "foundation/LGRCurrency.h"

#include "foundation/LGRAmountFormatter.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "foundation/QKNSCharacterSetAdditions.h"
#include "foundation/QKNSDateAdditions.h"
#include "foundation/QKNSStringAdditions.h"
#include "foundation/QKRounding.h"
#include "foundation/QKSQLite3.h"
#include "platform/LWClock.h"

#include <QLocale>
#include <cmath>

namespace {

// A field that lacks a key here, or is left out of either dictionary method, would silently fall
// back to its default in each copy.
const QString CodeKey = QStringLiteral("code");
const QString DescriptionKey = QStringLiteral("description");
const QString SymbolKey = QStringLiteral("symbol");
const QString SymbolPrecedesAmountsKey = QStringLiteral("symbolPrecedesAmounts");
const QString ThousandsSeparatorKey = QStringLiteral("thousandsSeparator");
const QString DecimalSeparatorKey = QStringLiteral("decimalSeparator");
const QString RateKey = QStringLiteral("rate");
const QString LastUpdateKey = QStringLiteral("lastUpdate");

int32_t todayDateNumber()
{
    return QKNSDateAdditions::dateNumber(LWClock::now());
}

// Keeps the code, description and symbol from being null. The separators do not pass through here
// and may be null.
QString nonNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

// The other constructors all start from this one, so a value that is absent or refused later keeps
// its default.
LGRCurrency::LGRCurrency()
    : m_code(QStringLiteral("OSD"))
    , m_description(QStringLiteral("Orlix Software Dollar"))
    , m_symbol(QStringLiteral("$"))
    , m_thousandsSeparator(QStringLiteral(","))
    , m_decimalSeparator(QStringLiteral("."))
    , m_lastUpdate(todayDateNumber())
{
}

LGRCurrency::LGRCurrency(const QVariantMap& dictionary)
    : LGRCurrency()
{
    setValuesFromDictionary(dictionary);
    ensureSeparatorsAreUnique();
}

LGRCurrency::LGRCurrency(const QString& code, const QString& description, const QString& symbol,
    bool symbolPrecedesAmounts, const QString& thousandsSeparator, const QString& decimalSeparator, double rate,
    int32_t lastUpdate)
    : LGRCurrency()
{
    setCode(code);
    setDescription(description);
    setSymbol(symbol);
    setSymbolPrecedesAmounts(symbolPrecedesAmounts);
    setThousandsSeparator(thousandsSeparator);
    setDecimalSeparator(decimalSeparator);
    // The code is already set at this point, so the log line names the right currency. A refused
    // rate leaves the default in place.
    if (!setRate(rate))
        QKLog(QStringLiteral("Currency %1: refused the exchange rate %2; keeping %3.")
                  .arg(m_code, QString::number(rate), QString::number(m_rate)));
    setLastUpdate(lastUpdate);
    ensureSeparatorsAreUnique();
}

// Going through the dictionary leaves the cached formatters behind. The copy builds its own, and
// changing one currency does not disturb the other's.
LGRCurrency::LGRCurrency(const LGRCurrency& other)
    : LGRCurrency(other.asDictionary())
{
}

LGRCurrency::~LGRCurrency() = default;

std::shared_ptr<LGRCurrency> LGRCurrency::initWithCurrency(const LGRCurrency& other)
{
    return std::make_shared<LGRCurrency>(other.asDictionary());
}

std::shared_ptr<LGRCurrency> LGRCurrency::copy() const
{
    return initWithCurrency(*this);
}

// Keys that are absent leave their fields alone, so a partial dictionary is fine. The separators
// are not compared here; the constructor does that once both are in place.
void LGRCurrency::setValuesFromDictionary(const QVariantMap& dictionary)
{
    if (dictionary.contains(CodeKey))
        setCode(dictionary.value(CodeKey).toString());
    if (dictionary.contains(DescriptionKey))
        setDescription(dictionary.value(DescriptionKey).toString());
    if (dictionary.contains(SymbolKey))
        setSymbol(dictionary.value(SymbolKey).toString());
    if (dictionary.contains(SymbolPrecedesAmountsKey))
        setSymbolPrecedesAmounts(dictionary.value(SymbolPrecedesAmountsKey).toBool());
    if (dictionary.contains(ThousandsSeparatorKey))
        setThousandsSeparator(dictionary.value(ThousandsSeparatorKey).toString());
    if (dictionary.contains(DecimalSeparatorKey))
        setDecimalSeparator(dictionary.value(DecimalSeparatorKey).toString());
    if (dictionary.contains(RateKey)) {
        const double rate = dictionary.value(RateKey).toDouble();
        // A stored rate of 0 would make every conversion into this currency divide by zero.
        if (!setRate(rate))
            QKLog(QStringLiteral("Currency %1: refused the exchange rate %2; keeping %3.")
                      .arg(m_code, QString::number(rate), QString::number(m_rate)));
    }
    if (dictionary.contains(LastUpdateKey))
        setLastUpdate(dictionary.value(LastUpdateKey).toInt());
}

// The statement must stand on a row whose first eight columns are code, description, symbol,
// symbolPrecedesAmounts, thousandsSeparator, decimalSeparator, rate and lastUpdate, in that order.
std::optional<QVariantMap> LGRCurrency::SQLite3ToCurrencyDictionary(sqlite3_stmt* stmt)
{
    // The row comes from a file: read by position only what is there.
    if (!stmt || sqlite3_column_count(stmt) < 8)
        return std::nullopt;
    QVariantMap dictionary;
    auto text = [&](int column, const QString& key) {
        // The text is fetched before its length, because sqlite3_column_bytes then reports the
        // size of the UTF-8 form. A NULL column adds no key, so the field keeps its default.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        if (bytes)
            dictionary.insert(key, QString::fromUtf8(bytes, sqlite3_column_bytes(stmt, column)));
    };
    text(0, CodeKey);
    text(1, DescriptionKey);
    text(2, SymbolKey);
    // SQLite reads NULL as 0 here, which gives false.
    dictionary.insert(SymbolPrecedesAmountsKey, sqlite3_column_int64(stmt, 3) != 0);
    text(4, ThousandsSeparatorKey);
    text(5, DecimalSeparatorKey);
    // A NULL would read as 0.0 and be refused with a log line; leaving the key out keeps the
    // default quietly.
    if (sqlite3_column_type(stmt, 6) != SQLITE_NULL)
        dictionary.insert(RateKey, sqlite3_column_double(stmt, 6));
    dictionary.insert(LastUpdateKey, static_cast<int32_t>(sqlite3_column_int64(stmt, 7)));
    return dictionary;
}

// A null result means that the statement was missing or had too few columns.
std::shared_ptr<LGRCurrency> LGRCurrency::currencyWithSQLite3(sqlite3_stmt* stmt)
{
    const auto dictionary = SQLite3ToCurrencyDictionary(stmt);
    if (!dictionary)
        return nullptr;
    return std::make_shared<LGRCurrency>(*dictionary);
}

QVariantMap LGRCurrency::asDictionary() const
{
    return QVariantMap {
        { CodeKey, m_code },
        { DescriptionKey, m_description },
        { SymbolKey, m_symbol },
        { SymbolPrecedesAmountsKey, m_symbolPrecedesAmounts },
        { ThousandsSeparatorKey, m_thousandsSeparator },
        { DecimalSeparatorKey, m_decimalSeparator },
        { RateKey, m_rate },
        { LastUpdateKey, m_lastUpdate },
    };
}

// Looks for the code first, then updates its row or inserts a new one. Case is ignored, so a
// currency "USD" finds a stored "usd".
bool LGRCurrency::writeToSQLite3(sqlite3* db) const
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    // Codes are compared with = COLLATE NOCASE, never LIKE: a "%" or "_" in a code must match only itself.
    QKStatement select(db, "SELECT rowid FROM currencies WHERE code = ? COLLATE NOCASE");
    if (!select.isValid())
        return false;
    select.bindText(1, m_code);
    const int found = select.step();
    // The read is finished before the write to the same table starts.
    select.finalize();
    QKStatement write;
    if (found == SQLITE_ROW) {
        // The code is written too, so a stored "usd" takes the spelling "USD".
        if (!write.prepare(db,
                "UPDATE currencies SET code=?,description=?,symbol=?,symbolPrecedesAmounts=?,thousandsSeparator=?,"
                "decimalSeparator=?,rate=?,lastUpdate=? WHERE code = ? COLLATE NOCASE"))
            return false;
        // The ninth parameter exists only in the UPDATE. The first eight have the same order in
        // both statements, so one set of binds below serves both.
        write.bindText(9, m_code);
    } else if (found == SQLITE_DONE) {
        if (!write.prepare(db,
                "INSERT into currencies (code,description,symbol,symbolPrecedesAmounts,thousandsSeparator,"
                "decimalSeparator,rate,lastUpdate) VALUES (?,?,?,?,?,?,?,?)"))
            return false;
    } else {
        return false; // the step reported its error
    }
    write.bindText(1, m_code);
    write.bindText(2, m_description);
    write.bindText(3, m_symbol);
    write.bindInt(4, m_symbolPrecedesAmounts ? 1 : 0);
    write.bindText(5, m_thousandsSeparator);
    write.bindText(6, m_decimalSeparator);
    write.bindDouble(7, m_rate);
    write.bindInt(8, m_lastUpdate);
    return write.stepDone();
}

// A code without a row is no error to SQLite: the DELETE runs to its end and removes nothing.
bool LGRCurrency::removeFromSQLite3(sqlite3* db) const
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    QKStatement remove(db, "DELETE FROM currencies WHERE code = ? COLLATE NOCASE");
    if (!remove.isValid())
        return false;
    remove.bindText(1, m_code);
    return remove.stepDone();
}

// Each rate is the worth of one unit in a common measure. 10 at a rate of 1.5, converted to a
// currency with a rate of 0.5, gives 10 * 1.5 / 0.5 = 30. If either rate is unusable the amount
// comes back rounded but not converted, which avoids a division by zero.
double LGRCurrency::convertAmountToCurrency(double amount, const LGRCurrency& other) const
{
    if (!isUsableRate(m_rate) || !isUsableRate(other.m_rate))
        return QKRoundToCents(amount);
    return QKRoundToCents(amount * m_rate / other.m_rate);
}

// ¤ marks the place of the symbol. The comma and point are pattern signs; the separators shown are
// those set on the formatter. With the default symbol and separators, 1234.5 gives "$ 1,234.50" or
// "1,234.50 $".
QString LGRCurrency::positiveFormatString() const
{
    return m_symbolPrecedesAmounts ? QStringLiteral("¤ #,##0.00") : QStringLiteral("#,##0.00 ¤");
}

// The minus comes first in both layouts: "-$ 5.00" or "-5.00 $".
QString LGRCurrency::negativeFormatString() const
{
    return m_symbolPrecedesAmounts ? QStringLiteral("-¤ #,##0.00") : QStringLiteral("-#,##0.00 ¤");
}

// Zero is spelled out by hand, so its spacing and separator must follow the positive format: "$
// 0.00" or "0.00 $".
QString LGRCurrency::zeroString() const
{
    if (m_symbolPrecedesAmounts)
        return m_symbol + QStringLiteral(" 0") + m_decimalSeparator + QStringLiteral("00");
    return QStringLiteral("0") + m_decimalSeparator + QStringLiteral("00 ") + m_symbol;
}

// Returns the ordering from the comparison, not a yes or no.
int LGRCurrency::codeIsGreaterThan(const LGRCurrency& other) const
{
    return QKNSStringAdditions::localizedStandardCompare(m_code, other.m_code);
}

// A zero-width space: it differs from any visible separator, yet grouped digits look ungrouped.
const QString& LGRCurrency::reservedThousandsSeparator()
{
    static const QString separator(QChar(0x200B));
    return separator;
}

// The decimal separator is settled first, because its replacement can create a new clash. With the
// reserved character as decimal and "." as thousands, the decimal becomes ".", and the thousands
// separator then takes the reserved one. If both are ",", the decimal keeps it and 1234.5 shows as
// 1234,50.
void LGRCurrency::ensureSeparatorsAreUnique()
{
    if (m_decimalSeparator.isNull())
        return;
    if (m_decimalSeparator == reservedThousandsSeparator())
        setDecimalSeparator(QStringLiteral("."));
    if (m_thousandsSeparator == m_decimalSeparator)
        setThousandsSeparator(reservedThousandsSeparator());
}

// Refuses zero, negative numbers, infinities and NaN.
bool LGRCurrency::isUsableRate(double rate)
{
    return std::isfinite(rate) && rate > 0.0;
}

// The formatters do not use the code, so they can stay; the same holds for the description.
void LGRCurrency::setCode(const QString& code)
{
    m_code = nonNull(code);
}

void LGRCurrency::setDescription(const QString& description)
{
    m_description = nonNull(description);
}

void LGRCurrency::setSymbol(const QString& symbol)
{
    m_symbol = nonNull(symbol);
    dropFormatters();
}

void LGRCurrency::setSymbolPrecedesAmounts(bool precedes)
{
    m_symbolPrecedesAmounts = precedes;
    dropFormatters();
}

// Stores the text as given. This setter and the next do not compare the separators, so
// ensureSeparatorsAreUnique has to run after them.
void LGRCurrency::setThousandsSeparator(const QString& separator)
{
    m_thousandsSeparator = separator;
    dropFormatters();
}

void LGRCurrency::setDecimalSeparator(const QString& separator)
{
    m_decimalSeparator = separator;
    dropFormatters();
}

// On refusal the previous rate stays, and reporting it is left to the caller.
bool LGRCurrency::setRate(double rate)
{
    if (!isUsableRate(rate))
        return false;
    m_rate = rate;
    return true;
}

// Builds a display formatter and the plain one used while editing. Both get the same limits,
// because the keystroke filter reads the minimum from the editing one.
std::shared_ptr<LGRAmountFormatter> LGRCurrency::makeFormatter(
    std::optional<double> minimum, std::optional<double> maximum) const
{
    // The neutral locale, not the user's: every symbol and separator shown is the currency's own.
    const QLocale neutral = QLocale::c();

    auto formatter = std::make_shared<LGRAmountFormatter>();
    formatter->setLocale(neutral);
    formatter->setNumberStyle(LGRNumberFormatter::CurrencyStyle);
    formatter->setCurrencyDecimalSeparator(m_decimalSeparator);
    formatter->setCurrencyGroupingSeparator(m_thousandsSeparator);
    formatter->setCurrencySymbol(m_symbol);
    formatter->setPositiveFormat(positiveFormatString());
    formatter->setNegativeFormat(negativeFormatString());
    formatter->setZeroSymbol(zeroString());
    formatter->setMinimum(minimum);
    formatter->setMaximum(maximum);

    auto editing = std::make_shared<LGRNumberFormatter>();
    editing->setLocale(neutral);
    editing->setNumberStyle(LGRNumberFormatter::DecimalStyle);
    // No symbol and no grouping, so 1234.5 is edited as "1234.50", with the currency's own decimal
    // separator in place of the point.
    editing->setPositiveFormat(QStringLiteral("###0.00"));
    editing->setNegativeFormat(QStringLiteral("-###0.00"));
    editing->setZeroSymbol(QStringLiteral("0") + m_decimalSeparator + QStringLiteral("00"));
    editing->setDecimalSeparator(m_decimalSeparator);
    editing->setGroupingSeparator(QStringLiteral(""));
    editing->setMinimum(minimum);
    editing->setMaximum(maximum);
    formatter->setEditingFormatter(editing);

    // Typing is limited to the minus, the decimal separator and digits. The filter wants the
    // characters to drop, hence the inverted set.
    QKCharacterSet allowed
        = QKCharacterSet::characterSetWithCharactersInString(QStringLiteral("-") + m_decimalSeparator);
    allowed.formUnionWithCharacterSet(QKNSCharacterSetAdditions::decimalDigitCharacterSet());
    QKCharacterSet refused = allowed.invertedSet();
    // Keeps whitespace refused even when the decimal separator contains some.
    refused.formUnionWithCharacterSet(QKNSCharacterSetAdditions::whitespaceAndNewlineCharacterSet());
    formatter->setDisallowedCharacterSet(refused);
    return formatter;
}

// Callers get the same object until a setter drops it, so a change made through one pointer is
// seen through the others.
std::shared_ptr<LGRAmountFormatter> LGRCurrency::formatter() const
{
    if (!m_formatter)
        m_formatter = makeFormatter(std::nullopt, std::nullopt);
    return m_formatter;
}

// The upper limit is 0 and there is no lower one, so a minus may be typed.
std::shared_ptr<LGRAmountFormatter> LGRCurrency::negativeFormatter() const
{
    if (!m_negativeFormatter)
        m_negativeFormatter = makeFormatter(std::nullopt, 0.0);
    return m_negativeFormatter;
}

// The minimum of 0 makes the keystroke filter refuse a minus.
std::shared_ptr<LGRAmountFormatter> LGRCurrency::positiveFormatter() const
{
    if (!m_positiveFormatter)
        m_positiveFormatter = makeFormatter(0.0, std::nullopt);
    return m_positiveFormatter;
}

// Settings are fixed into a formatter when it is built, so a stale one would show the old symbol
// or separators. A pointer that a caller still holds keeps working with the old settings; the new
// ones need a fresh call to formatter().
void LGRCurrency::dropFormatters()
{
    m_formatter.reset();
    m_negativeFormatter.reset();
    m_positiveFormatter.reset();
}
