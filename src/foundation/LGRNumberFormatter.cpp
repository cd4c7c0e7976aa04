/*
 * Turns numbers into text and typed text back into numbers by pattern strings such as "¤
 * #,##0.00", taking separators, symbols and signs from the settings or, where unset, from the
 * locale. Writing runs from stringFromNumber through pattern and roundDigits to renderWithPattern,
 * all on decimal digits rather than binary fractions. Reading has two routes: numberFromString
 * answers none for malformed text, while currencyValueFromCleanedString takes the digits it finds
 * and clamps to the bounds. getObjectValueForStringErrorDescription calculates text starting with
 * "=" and then picks a route by the number style. Patterns are parsed anew on each request, so a
 * changed setting applies at once.
 */
#include "foundation/LGRNumberFormatter.h"

#include "foundation/LGRGroupingMarks.h"
#include "foundation/QKArithmeticStringEvaluator.h"
#include "foundation/QKNSCharacterSetAdditions.h"
#include "platform/LWPropertyList.h"

#include <unicode/unum.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// In a pattern's affixes this character holds the place of the currency symbol, and two in a row
// that of the currency code; expandAffix replaces them.
constexpr QChar currencySign(0x00A4);

// A non-negative number as decimal digits: value = 0.d1d2d3… × 10^point. No leading zeros; empty digits is zero.
struct DecimalDigits {
    std::string digits;
    // The decimal mark's place counted from the front of the digits: 1234.5 is "12345" at point 4,
    // and 0.05 is "5" at point -1.
    int point = 0;

    // Digits that are empty or consist of zeros count as zero, so a result rounded away altogether
    // passes too.
    bool isZero() const { return digits.find_first_not_of('0') == std::string::npos; }
};

// Needs a finite, non-negative number: an infinity has no exponent to parse, so the callers deal
// with infinities and NaN first.
DecimalDigits decimalDigitsOf(double magnitude)
{
    DecimalDigits result;
    if (magnitude == 0)
        return result;
    // The shortest digits that read back as the same double: 0.1 is "1" at point 0, not 0.1000000000000000055….
    char buffer[64];
    const auto converted = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    const std::string scientific(buffer, converted.ptr);
    const size_t e = scientific.find('e');
    for (size_t i = 0; i < e; ++i) {
        if (scientific[i] != '.')
            result.digits += scientific[i];
    }
    // Scientific form puts one digit before its decimal mark, this form none, hence the 1 added:
    // 1234.5 is written "1.2345e+03" and becomes "12345" at point 3 + 1 = 4.
    result.point = std::stoi(scientific.substr(e + 1)) + 1;
    return result;
}

// Rounds to `places` decimals by the mode; `negative` tells the sign for the modes that depend on it.
DecimalDigits roundDigits(DecimalDigits number, int places, LGRNumberFormatter::RoundingMode mode, bool negative)
{
    // The count of leading digits that survive. 2.675 is "2675" at point 1, so two places keep 3
    // digits; a count of zero or less means that the whole number lies below the last place.
    const long keep = long(number.point) + places; // digits with a weight of at least 10^-places
    if (keep >= long(number.digits.size()))
        return number;
    // With a negative count the zeros between the last place and the first digit are restored, so
    // that the rounding looks at the right digit. For 0.0006 at two places the count is -1 and the
    // dropped part is "06": its first digit is 0, not 6, and the half modes round down.
    const std::string dropped
        = keep >= 0 ? number.digits.substr(size_t(keep)) : std::string(size_t(-keep), '0') + number.digits;
    const char first = dropped.empty() ? '0' : dropped[0];
    const bool restNonZero = dropped.size() > 1 && dropped.find_first_not_of('0', 1) != std::string::npos;
    const bool anyNonZero = first != '0' || restNonZero;
    // With no digit kept the last one counts as 0, which is even: 0.005 at two places becomes 0
    // under half-even but 0.01 under half-up.
    const bool lastKeptOdd = keep > 0 && ((number.digits[size_t(keep - 1)] - '0') % 2 == 1);
    bool up = false;
    // The digits are a magnitude, so ceiling and floor need the sign: to one place, -1.21 becomes
    // -1.2 under ceiling and -1.3 under floor. The half modes compare decimal digits: 2.675 at two
    // places drops an exact "5" after an odd 7 and gives 2.68, while 0.125 drops it after an even
    // 2 and gives 0.12.
    switch (mode) {
    case LGRNumberFormatter::RoundCeiling:
        up = !negative && anyNonZero;
        break;
    case LGRNumberFormatter::RoundFloor:
        up = negative && anyNonZero;
        break;
    case LGRNumberFormatter::RoundDown:
        up = false;
        break;
    case LGRNumberFormatter::RoundUp:
        up = anyNonZero;
        break;
    case LGRNumberFormatter::RoundHalfEven:
        up = first > '5' || (first == '5' && (restNonZero || lastKeptOdd));
        break;
    case LGRNumberFormatter::RoundHalfDown:
        up = first > '5' || (first == '5' && restNonZero);
        break;
    case LGRNumberFormatter::RoundHalfUp:
        up = first >= '5';
        break;
    }
    DecimalDigits result;
    // Nothing is kept, so the result is either zero or one unit of the last place. At two places
    // that unit is "1" at point -1, which is 0.01.
    if (keep <= 0) {
        if (up) {
            result.digits = "1";
            result.point = 1 - places;
        }
        return result;
    }
    result.digits = number.digits.substr(0, size_t(keep));
    result.point = number.point;
    if (up) {
        // The carry runs leftwards through the nines: 1.999 at two places keeps "199", which turns
        // into "200" at point 1.
        long i = keep - 1;
        while (i >= 0 && result.digits[size_t(i)] == '9') {
            result.digits[size_t(i)] = '0';
            --i;
        }
        // Every kept digit was a 9, so the number gains a digit in front and its point moves
        // along: 9.99 at one place goes from "99" at point 1 to "100" at point 2, which is 10.0.
        if (i < 0) {
            result.digits.insert(result.digits.begin(), '1');
            ++result.point;
        } else {
            ++result.digits[size_t(i)];
        }
    }
    return result;
}

// Accepts the decimal digits of every script, not just ASCII; code that needs a digit's worth
// takes it from digitValue.
bool isDigit(QChar c)
{
    return c.category() == QChar::Number_DecimalDigit;
}

// Used on the expanded affixes, because the typed text they are compared with has lost its own
// spaces there: a suffix " $" has to match the "$" left in "26 733,47$".
QString withoutSpaces(QString text)
{
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

// The text without the white space beside signs, symbols and its ends ("- 12,00", "26 733,47 $"). White space
// between two digits is kept as one mark: the grouping mark where a space groups ("1 650,00" as people type it, with
// whichever space), else a plain space, which no amount holds.
QString withoutSpacesOutsideDigits(const QString& text, const QString& grouping)
{
    const QString between = LGRGroupingMarks::isSpaceMark(grouping) ? grouping : QStringLiteral(" ");
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (!text.at(i).isSpace()) {
            result += text.at(i++);
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && text.at(end).isSpace())
            ++end;
        // Only a run with a digit on both sides leaves a mark, and one mark however long the run
        // is. Where a space groups, "- 12  500,00 $" becomes "-12 500,00$".
        if (i > 0 && isDigit(text.at(i - 1)) && end < text.size() && isDigit(text.at(end)))
            result += between;
        i = end;
    }
    return result;
}

// The positive currency pattern the region's own data gives the locale ("¤ #,##0.00" for de_CH, "#,##0.00 ¤" for
// de_DE), as the C library's locales write money too; empty where the data has none. Qt's own tables stand in then:
// they disagree with the region on where some regions put the symbol (de_CH, de_AT, it_CH).
QString regionCurrencyPattern(const QLocale& locale)
{
    // These locales name no region, so the caller falls back to the pattern it derives from Qt's
    // sample.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return QString();
    // The shortest name that still tells the locale ("de_CH", "sr_Latn"): a script the language writes anyway would
    // lead the data past the region's own entry.
    const QByteArray identifier = locale.bcp47Name().replace(QLatin1Char('-'), QLatin1Char('_')).toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat* format = unum_open(UNUM_CURRENCY, nullptr, 0, identifier.constData(), nullptr, &status);
    if (U_FAILURE(status) || !format)
        return QString();
    // 64 characters are a first guess. The length comes back separately and is what the text is
    // built from, so a pattern that fills the buffer without a terminator is still read in full.
    std::u16string pattern(64, u'\0');
    int32_t length = unum_toPattern(format, false, pattern.data(), int32_t(pattern.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        // ICU calls return at once when handed a failed status, so it has to be reset before the
        // second attempt with a buffer of the reported length.
        status = U_ZERO_ERROR;
        pattern.assign(size_t(length) + 1, u'\0');
        length = unum_toPattern(format, false, pattern.data(), int32_t(pattern.size()), &status);
    }
    // Closed before the status is looked at, so that a failed read releases the formatter as well.
    unum_close(format);
    if (U_FAILURE(status) || length <= 0)
        return QString();
    // The positive part: the text before a ";" outside quotes.
    const QString whole = QString::fromUtf16(pattern.data(), length);
    bool quoted = false;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (whole.at(i) == QLatin1Char('\''))
            quoted = !quoted;
        else if (whole.at(i) == QLatin1Char(';') && !quoted)
            return whole.left(i);
    }
    return whole;
}

// A literal affix written into a pattern: characters with a meaning in patterns are quoted.
QString quotedAffix(const QString& affix)
{
    // Undoes in advance what Pattern::parse and expandAffix do to an affix. An unquoted digit or
    // "." would end the prefix early, and an unquoted "-" would be replaced by the minus sign. The
    // currency sign stays bare because it is meant to be replaced.
    QString result;
    for (QChar c : affix) {
        if (c == currencySign)
            result += c;
        else if (c == QLatin1Char('\''))
            result += QLatin1String("''");
        else if (QStringLiteral("#0123456789,.;-%").contains(c))
            result += QLatin1Char('\'') + QString(c) + QLatin1Char('\'');
        else
            result += c;
    }
    return result;
}

} // namespace

// One section of a format, taken apart: the text around the number and the counts of its digit
// places. The affixes stay unexpanded, so that the symbol and the minus sign are looked up at the
// time of use. A grouping size of 0 means no grouping, and a secondary size of 0 means that all
// groups have the primary size.
struct LGRNumberFormatter::Pattern {
    QString prefix; // in pattern form: "¤", "-" and quotes still to be expanded
    QString suffix;
    int minInteger = 1;
    int minFraction = 0;
    int maxFraction = 0;
    int groupingSize = 0;
    int secondaryGroupingSize = 0;
    bool literal = false; // no digit places: the text stands for itself

    // Splits the text into prefix, number and suffix. "¤ #,##0.00" gives the prefix "¤ ", at least
    // one whole digit, groups of 3 and exactly two decimals; "#,##,##0" gives a primary size of 3
    // and a secondary size of 2.
    static Pattern parse(const QString& text)
    {
        Pattern pattern;
        qsizetype i = 0;
        bool quoted = false;
        auto isNumberChar = [](QChar c) {
            return c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.')
                || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        };
        // Quoted characters never start the number, so a prefix may hold digits or dots. The
        // quotes themselves are kept, since expandAffix needs them to tell literal text from
        // placeholders.
        while (i < text.size() && (quoted || !isNumberChar(text.at(i)))) {
            if (text.at(i) == QLatin1Char('\''))
                quoted = !quoted;
            pattern.prefix += text.at(i++);
        }
        const qsizetype numberStart = i;
        while (i < text.size() && isNumberChar(text.at(i)))
            ++i;
        const QString number = text.mid(numberStart, i - numberStart);
        pattern.suffix = text.mid(i);
        // Without a digit place the whole text has gone into the prefix, and renderWithPattern
        // shows it in place of the number.
        if (number.isEmpty()) {
            pattern.literal = true;
            return pattern;
        }
        const qsizetype point = number.indexOf(QLatin1Char('.'));
        const QString integer = point < 0 ? number : number.left(point);
        const QString fraction = point < 0 ? QString() : number.mid(point + 1);
        // A "#" is an optional place; any digit in the pattern demands one, so "#,##0" asks for at
        // least one whole digit and "#" for none.
        pattern.minInteger = int(std::count_if(
            integer.begin(), integer.end(), [](QChar c) { return c != QLatin1Char('#') && c != QLatin1Char(','); }));
        const qsizetype lastComma = integer.lastIndexOf(QLatin1Char(','));
        if (lastComma >= 0) {
            pattern.groupingSize = int(integer.size() - lastComma - 1);
            const qsizetype previousComma = integer.lastIndexOf(QLatin1Char(','), lastComma - 1);
            // With the comma in front, the search above starts at -1, which Qt takes as the last
            // character, and finds that same comma again; the second test keeps it from counting
            // as another group.
            if (previousComma >= 0 && lastComma > 0)
                pattern.secondaryGroupingSize = int(lastComma - previousComma - 1);
        }
        // A "#" raises only the maximum and a digit raises both counts: "0.0##" shows one to three
        // decimals.
        for (QChar c : fraction) {
            if (c == QLatin1Char('#')) {
                ++pattern.maxFraction;
            } else if (c != QLatin1Char(',') && c != QLatin1Char('.')) {
                ++pattern.minFraction;
                ++pattern.maxFraction;
            }
        }
        return pattern;
    }
};

LGRNumberFormatter::LGRNumberFormatter() = default;
LGRNumberFormatter::~LGRNumberFormatter() = default;

const QKCharacterSet& LGRNumberFormatter::nonDecimalDigitCharacterSet()
{
    return QKNSCharacterSetAdditions::nonDecimalDigitCharacterSet();
}

// Prefers the region's data; otherwise it formats a sample amount and reads the pattern off the
// result. The sample has four whole digits, so that a grouping mark can show, and the currency
// sign as its symbol, so that this sign lands in the affix.
QString LGRNumberFormatter::currencyPatternForLocale(const QLocale& locale)
{
    if (const QString regions = regionCurrencyPattern(locale); !regions.isEmpty())
        return regions;
    const QString sample = locale.toCurrencyString(1234.5, QString(currencySign));
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < sample.size(); ++i) {
        if (isDigit(sample.at(i))) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return QStringLiteral("\u00A4#,##0.00");
    // The span from the first digit to the last is the number, and what lies outside it are the
    // affixes. "¤1,234.50" leaves "1,234.50" with the mark at 5, so 8 - 5 - 1 = 2 decimals, and
    // the pattern becomes "¤#,##0.00".
    const QString number = sample.mid(first, last - first + 1);
    const qsizetype point = number.lastIndexOf(locale.decimalPoint());
    const int decimals = point < 0 ? 0 : int(number.size() - point - locale.decimalPoint().size());
    const bool groups = !locale.groupSeparator().isEmpty()
        && number.left(point < 0 ? number.size() : point).contains(locale.groupSeparator());
    return quotedAffix(sample.left(first)) + (groups ? QStringLiteral("#,##0") : QStringLiteral("0"))
        + (decimals > 0 ? QLatin1Char('.') + QString(decimals, QLatin1Char('0')) : QString())
        + quotedAffix(sample.mid(last + 1));
}

// A null pattern hands the choice back to the number style. The zero and negative sections stay as
// they are, unlike in setFormat.
void LGRNumberFormatter::setPositiveFormat(const QString& pattern)
{
    m_positiveFormat = pattern;
}

QString LGRNumberFormatter::positiveFormat() const
{
    if (!m_positiveFormat.isNull())
        return m_positiveFormat;
    switch (m_numberStyle) {
    case DecimalStyle:
        return QStringLiteral("#,##0.###");
    case CurrencyStyle:
        return currencyPatternForLocale(m_locale);
    case NoStyle:
        break;
    }
    return QStringLiteral("0");
}

void LGRNumberFormatter::setNegativeFormat(const QString& pattern)
{
    m_negativeFormat = pattern;
}

QString LGRNumberFormatter::negativeFormat() const
{
    if (!m_negativeFormat.isNull())
        return m_negativeFormat;
    // The "-" is left unquoted on purpose: expandAffix turns it into the minus sign in force. "¤
    // #,##0.00" gives "-¤ #,##0.00".
    return QLatin1Char('-') + positiveFormat();
}

// Two sections are positive and negative; three are positive, zero and negative, and further ones
// are ignored. The zero and negative formats of an earlier call are dropped even when the new
// format has one section only.
void LGRNumberFormatter::setFormat(const QString& format)
{
    // Split at semicolons outside quotes.
    QStringList parts;
    QString current;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (c == QLatin1Char(';') && !quoted) {
            parts << current;
            // Clearing makes the string null, so an empty section after a semicolon counts as not
            // set: "0.00;" keeps the derived negative format, and "0.00;;-0.00" has no zero
            // format.
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    m_positiveFormat = parts.value(0);
    m_zeroFormat.clear();
    m_negativeFormat.clear();
    if (parts.size() == 2) {
        m_negativeFormat = parts.at(1);
    } else if (parts.size() >= 3) {
        m_zeroFormat = parts.at(1);
        m_negativeFormat = parts.at(2);
    }
}

// Writes the sections in the order in which setFormat reads them. Defaults are written out, so
// passing the result back to setFormat fixes them as explicit formats.
QString LGRNumberFormatter::format() const
{
    QStringList parts { positiveFormat() };
    if (!m_zeroFormat.isNull())
        parts << m_zeroFormat;
    parts << negativeFormat();
    return parts.join(QLatin1Char(';'));
}

QString LGRNumberFormatter::decimalSeparator() const
{
    // Null means not set, here and in the getters below. An empty string that is not null is a
    // setting of its own and does not fall back to the locale.
    return m_decimalSeparator.isNull() ? m_locale.decimalPoint() : m_decimalSeparator;
}

QString LGRNumberFormatter::groupingSeparator() const
{
    return m_groupingSeparator.isNull() ? m_locale.groupSeparator() : m_groupingSeparator;
}

bool LGRNumberFormatter::usesGroupingSeparator() const
{
    // Without an explicit setting the positive pattern decides, for negative numbers too.
    return m_usesGroupingSeparator.value_or(pattern(false).groupingSize > 0);
}

QString LGRNumberFormatter::currencySymbol() const
{
    return m_currencySymbol.isNull() ? m_locale.currencySymbol(QLocale::CurrencySymbol) : m_currencySymbol;
}

QString LGRNumberFormatter::currencyCode() const
{
    return m_currencyCode.isNull() ? m_locale.currencySymbol(QLocale::CurrencyIsoCode) : m_currencyCode;
}

QString LGRNumberFormatter::currencyDecimalSeparator() const
{
    return m_currencyDecimalSeparator.isNull() ? m_locale.decimalPoint() : m_currencyDecimalSeparator;
}

QString LGRNumberFormatter::currencyGroupingSeparator() const
{
    return m_currencyGroupingSeparator.isNull() ? m_locale.groupSeparator() : m_currencyGroupingSeparator;
}

QString LGRNumberFormatter::minusSign() const
{
    return m_minusSign.isNull() ? m_locale.negativeSign() : m_minusSign;
}

int LGRNumberFormatter::minimumFractionDigits() const
{
    // A negative member stands for "not set" and leaves the count to the positive pattern.
    return m_minimumFractionDigits >= 0 ? m_minimumFractionDigits : pattern(false).minFraction;
}

int LGRNumberFormatter::maximumFractionDigits() const
{
    return m_maximumFractionDigits >= 0 ? m_maximumFractionDigits : pattern(false).maxFraction;
}

// The decimal mark that writing and reading really use. Currency style has its own pair of
// separators; in the other styles a formatter that does not localize uses "." unless a separator
// was set explicitly.
QString LGRNumberFormatter::effectiveDecimalSeparator() const
{
    if (m_numberStyle == CurrencyStyle)
        return currencyDecimalSeparator();
    if (!m_localizesFormat && m_decimalSeparator.isNull())
        return QStringLiteral(".");
    return decimalSeparator();
}

QString LGRNumberFormatter::effectiveGroupingSeparator() const
{
    if (m_numberStyle == CurrencyStyle)
        return currencyGroupingSeparator();
    if (!m_localizesFormat && m_groupingSeparator.isNull())
        return QStringLiteral(",");
    return groupingSeparator();
}

// Explicit digit counts override those of the pattern. When they conflict the minimum wins: "0.00"
// with a minimum of 3 also gets a maximum of 3, which keeps rounding from cutting off digits that
// the minimum demands.
LGRNumberFormatter::Pattern LGRNumberFormatter::pattern(bool negative) const
{
    Pattern result = Pattern::parse(negative ? negativeFormat() : positiveFormat());
    if (m_minimumFractionDigits >= 0)
        result.minFraction = m_minimumFractionDigits;
    if (m_maximumFractionDigits >= 0)
        result.maxFraction = m_maximumFractionDigits;
    result.maxFraction = qMax(result.maxFraction, result.minFraction);
    return result;
}

QString LGRNumberFormatter::expandAffix(const QString& affix) const
{
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < affix.size(); ++i) {
        const QChar c = affix.at(i);
        if (c == QLatin1Char('\'')) {
            // Two apostrophes in a row are one literal apostrophe, inside quotes as well as
            // outside; a single one opens or closes a quoted stretch and is not shown.
            if (i + 1 < affix.size() && affix.at(i + 1) == QLatin1Char('\'')) {
                result += c;
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (quoted) {
            result += c;
        } else if (c == currencySign) {
            if (i + 1 < affix.size() && affix.at(i + 1) == currencySign) {
                result += currencyCode();
                ++i;
            } else {
                result += currencySymbol();
            }
        } else if (c == QLatin1Char('-')) {
            result += minusSign();
        } else {
            result += c;
        }
    }
    return result;
}

QString LGRNumberFormatter::renderWithPattern(double magnitude, const Pattern& pattern, bool negative) const
{
    // Tested before anything else, so a literal section shows its text even for an infinite
    // amount.
    if (pattern.literal)
        return expandAffix(pattern.prefix + pattern.suffix);
    if (std::isinf(magnitude))
        return expandAffix(pattern.prefix) + QChar(0x221E) + expandAffix(pattern.suffix);
    const DecimalDigits rounded
        = roundDigits(decimalDigitsOf(magnitude), pattern.maxFraction, m_roundingMode, negative);
    std::string integer;
    std::string fraction;
    // The point splits the digits: "12345" at point 4 is "1234" and "5"; "1" at point 3 has to be
    // filled up to "100"; "5" at point -1 has no whole part and the fraction "05".
    if (rounded.point > 0) {
        integer = rounded.digits.substr(0, std::min<size_t>(rounded.digits.size(), size_t(rounded.point)));
        integer.append(size_t(rounded.point) - integer.size(), '0');
        if (size_t(rounded.point) < rounded.digits.size())
            fraction = rounded.digits.substr(size_t(rounded.point));
    } else {
        fraction = std::string(size_t(-rounded.point), '0') + rounded.digits;
    }
    if (fraction.size() > size_t(pattern.maxFraction))
        fraction.resize(size_t(pattern.maxFraction));
    // Drops optional zeros, including those a carry leaves behind: 1.999 under "0.##" is rounded
    // to "2" and "00" and shows as "2", with no decimal separator.
    while (fraction.size() > size_t(pattern.minFraction) && !fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    // Taking the smaller of the two sizes keeps the unsigned subtraction from wrapping when the
    // fraction is already long enough.
    fraction.append(size_t(pattern.minFraction) - std::min(fraction.size(), size_t(pattern.minFraction)), '0');
    if (integer.size() < size_t(pattern.minInteger))
        integer.insert(0, size_t(pattern.minInteger) - integer.size(), '0');
    // A pattern without required digits would otherwise write zero as an empty text; 0.5 under
    // "#.##" still shows as ".5".
    if (integer.empty() && fraction.empty())
        integer = "0";

    QString integerText = QString::fromLatin1(integer);
    const QString grouping = effectiveGroupingSeparator();
    if (usesGroupingSeparator() && pattern.groupingSize > 0 && !grouping.isEmpty()) {
        QString grouped;
        qsizetype remaining = integerText.size();
        int size = pattern.groupingSize;
        // Groups are cut off from the right, the first with the primary size and the others with
        // the secondary one, if there is one: 1234567 becomes "1,234,567" with size 3, or
        // "12,34,567" with sizes 3 and 2. The strict comparison avoids a separator in front of a
        // full leading group.
        while (remaining > size) {
            grouped.prepend(grouping + integerText.mid(remaining - size, size));
            remaining -= size;
            if (pattern.secondaryGroupingSize > 0)
                size = pattern.secondaryGroupingSize;
        }
        integerText = integerText.left(remaining) + grouped;
    }
    QString body = integerText;
    if (!fraction.empty())
        body += effectiveDecimalSeparator() + QString::fromLatin1(fraction);
    return expandAffix(pattern.prefix) + body + expandAffix(pattern.suffix);
}

QString LGRNumberFormatter::stringFromNumber(double number) const
{
    // The zero symbol is for an exact zero. An amount that merely rounds to zero goes on to the
    // zero format further down.
    if (!m_zeroSymbol.isNull() && number == 0)
        return m_zeroSymbol;
    if (std::isnan(number))
        return QStringLiteral("NaN");
    const double magnitude = std::fabs(number);
    // Negative zero has its sign bit set but is treated as a plain zero.
    bool negative = std::signbit(number) && number != 0;
    const Pattern chosen = pattern(negative);
    // A number that rounds to zero shows no minus sign.
    if (negative && !std::isinf(magnitude)
        && roundDigits(decimalDigitsOf(magnitude), chosen.maxFraction, m_roundingMode, true).isZero())
        negative = false;
    const bool isZero = !std::isinf(magnitude)
        && roundDigits(decimalDigitsOf(magnitude), chosen.maxFraction, m_roundingMode, negative).isZero();
    // The zero format is parsed directly, so explicit fraction digit counts do not alter it. With
    // "0.00;none;-0.00" and half-even rounding, 0.004 shows as "none".
    if (isZero && !m_zeroFormat.isNull())
        return renderWithPattern(0, Pattern::parse(m_zeroFormat), false);
    // The positive pattern is fetched again because the chosen one may be the negative pattern of
    // an amount that has lost its sign since.
    return renderWithPattern(magnitude, negative ? chosen : pattern(false), negative);
}

// The strict reader: the whole text has to be one amount within the bounds, or none is answered.
// Affixes come off first, then the grouping is checked, and only then are the digits collected; a
// check before the stripping would see symbols among the digits.
std::optional<double> LGRNumberFormatter::numberFromString(const QString& text) const
{
    const QString decimal = effectiveDecimalSeparator();
    const QString grouping = effectiveGroupingSeparator();
    QString body
        = withoutSpacesOutsideDigits(LGRGroupingMarks::withApostrophesAsMark(text, decimal, grouping), grouping);
    if (body.isEmpty())
        return std::nullopt;
    const Pattern positive = pattern(false);
    const Pattern negativePattern = pattern(true);
    const QString positivePrefix = withoutSpaces(expandAffix(positive.prefix));
    const QString positiveSuffix = withoutSpaces(expandAffix(positive.suffix));
    const QString negativePrefix = withoutSpaces(expandAffix(negativePattern.prefix));
    const QString negativeSuffix = withoutSpaces(expandAffix(negativePattern.suffix));
    auto hasAffixes = [&](const QString& prefix, const QString& suffix) {
        // The length test keeps a prefix and a suffix from claiming the same characters of a short
        // text.
        return body.size() >= prefix.size() + suffix.size() && body.startsWith(prefix) && body.endsWith(suffix);
    };
    auto stripAffixes = [&](const QString& prefix, const QString& suffix) {
        body = body.mid(prefix.size(), body.size() - prefix.size() - suffix.size());
    };
    bool negative = false;
    const bool distinctNegative = negativePrefix != positivePrefix || negativeSuffix != positiveSuffix;
    // The negative affixes are tried first, since a positive pattern without affixes fits every
    // text, "-5" included. They give way only when they are shorter than the positive ones and
    // both fit: with "+0" for positive and "0" for negative amounts, "+5" is positive.
    if (distinctNegative && hasAffixes(negativePrefix, negativeSuffix)
        && !(negativePrefix.size() + negativeSuffix.size() < positivePrefix.size() + positiveSuffix.size()
            && hasAffixes(positivePrefix, positiveSuffix))) {
        stripAffixes(negativePrefix, negativeSuffix);
        negative = true;
    } else if (hasAffixes(positivePrefix, positiveSuffix)) {
        stripAffixes(positivePrefix, positiveSuffix);
    } else {
        // Lenient: a plain minus sign in front, the pattern's prefix and suffix where they are present.
        const QString minus = minusSign();
        // Reached when neither set of affixes fits in full, as with "-12.50" typed where the
        // patterns want "-$" or "$". The sign has to go first, because the symbol is looked for
        // behind it.
        if (!minus.isEmpty() && body.startsWith(minus)) {
            negative = true;
            body.remove(0, minus.size());
        } else if (body.startsWith(QLatin1Char('-'))) {
            negative = true;
            body.remove(0, 1);
        }
        if (!positivePrefix.isEmpty() && body.startsWith(positivePrefix))
            body.remove(0, positivePrefix.size());
        if (!positiveSuffix.isEmpty() && body.endsWith(positiveSuffix))
            body.chop(positiveSuffix.size());
    }
    // A symbol written on the other side of the amount than the pattern puts it ("12.50$") is read, but never one
    // between digits: "1650$0.00" is no amount, not 16500.00.
    if (const QString symbol = currencySymbol(); m_numberStyle == CurrencyStyle && !symbol.isEmpty()) {
        if (body.startsWith(symbol))
            body.remove(0, symbol.size());
        if (body.endsWith(symbol))
            body.chop(symbol.size());
    }

    // A grouping mark groups only where a whole group follows it: "16,50" or, where "." groups, "1650.00" is no
    // amount rather than 1650 or 165000. The group before the decimal mark has the primary size; those before it
    // either size, so that "1,00,000" and "100,000" both read where groups of two lead groups of three.
    const Pattern shape = pattern(false);
    // A pattern without grouping still lets typed marks group by threes, so "1,650" reads as 1650
    // under "0.00" where "," is the grouping mark.
    if (!LGRGroupingMarks::groupWholeGroups(body, decimal, grouping, shape.groupingSize > 0 ? shape.groupingSize : 3,
            shape.secondaryGroupingSize))
        return std::nullopt;
    std::string integer;
    std::string fraction;
    bool inFraction = false;
    qsizetype i = 0;
    while (i < body.size()) {
        const QChar c = body.at(i);
        // The digit is rewritten as ASCII by its value, since from_chars reads no other script.
        if (isDigit(c)) {
            (inFraction ? fraction : integer) += char('0' + c.digitValue());
            ++i;
        } else if (!inFraction && !decimal.isEmpty() && QStringView(body).mid(i).startsWith(decimal)) {
            inFraction = true;
            i += decimal.size();
        } else if (!inFraction && !grouping.isEmpty() && !integer.empty()
            && QStringView(body).mid(i).startsWith(grouping)) {
            i += grouping.size();
        } else {
            return std::nullopt;
        }
    }
    // Text that held only a sign, a symbol or a decimal mark is no amount, not zero.
    if (integer.empty() && fraction.empty())
        return std::nullopt;
    // The literal has a digit before its point and no bare point at its end: ",5" becomes "0.5"
    // and "5," becomes "5" where "," is the decimal mark. from_chars ignores the locale, so the
    // point is always ".".
    const std::string literal
        = (integer.empty() ? std::string("0") : integer) + (fraction.empty() ? std::string() : "." + fraction);
    double value = 0;
    const auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    (void)end;
    // Digits past what a double holds are no amount: an infinite one would break every sum it joins. Digits that
    // only underflow are a fraction too small to matter.
    if (error == std::errc::result_out_of_range && integer.find_first_not_of('0') != std::string::npos)
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        value = 0.0;
    else if (error != std::errc())
        return std::nullopt;
    if (negative)
        value = -value;
    // Both bounds belong to the range. An amount outside it is refused here, whereas
    // currencyValueFromCleanedString moves it to the nearest bound.
    if ((m_minimum && value < *m_minimum) || (m_maximum && value > *m_maximum))
        return std::nullopt;
    return value;
}

QKArithmeticStringEvaluator::NumberMarks LGRNumberFormatter::calculationMarks() const
{
    QKArithmeticStringEvaluator::NumberMarks marks;
    // The calculation takes a single character as its decimal mark, so a separator other than ","
    // is replaced by ".".
    marks.decimal = effectiveDecimalSeparator() == QLatin1String(",") ? QLatin1Char(',') : QLatin1Char('.');
    const QString grouping = effectiveGroupingSeparator();
    // A grouping mark the calculation reads as its decimal mark is none.
    if (grouping != QString(marks.decimal))
        marks.grouping = grouping;
    const Pattern shape = pattern(false);
    // The same fallback to groups of three as in numberFromString, so that a number inside a
    // calculation groups like one typed alone.
    marks.groupingSize = shape.groupingSize > 0 ? shape.groupingSize : 3;
    marks.secondaryGroupingSize = shape.secondaryGroupingSize;
    return marks;
}

QString LGRNumberFormatter::evaluatedText(const QString& text) const
{
    const QString decimal = effectiveDecimalSeparator();
    // The calculation's numbers are written as the amounts typed here are.
    const QString result
        = QKArithmeticStringEvaluator::sharedEvaluator().evaluateArithmeticStringAsString(text, calculationMarks());
    const std::optional<double> number = QKArithmeticStringEvaluator::numberFromResultString(result);
    // A result that is no finite number is handed back as the evaluator wrote it, and the reader
    // that follows deals with it.
    if (!number || !std::isfinite(*number))
        return result;
    // The result is written the way this formatter reads typed amounts: its own decimal separator, no grouping, no
    // exponent. Read as it stands, "2.5" would be 25 where "." groups thousands.
    char buffer[400];
    // Fixed notation of the largest double has 309 digits and that of the smallest about 330
    // characters, so 400 are enough for any finite value.
    const auto converted = std::to_chars(buffer, buffer + sizeof buffer, *number, std::chars_format::fixed);
    if (converted.ec != std::errc())
        return result;
    QString plain = QString::fromLatin1(buffer, converted.ptr - buffer);
    // A result of 2.5 becomes "2,5" where "," is the decimal separator.
    plain.replace(QLatin1Char('.'), decimal);
    return plain;
}

// The lenient reader for currency style: it refuses nothing and answers 0, moved into the bounds,
// for text without digits. It reads one run of digits and at most one fraction; whatever follows
// is ignored, so "12.50.7" gives 12.5.
double LGRNumberFormatter::currencyValueFromCleanedString(const QString& cleaned) const
{
    QString text = cleaned;
    const QString symbol = currencySymbol();
    // The symbol goes before the prefix is examined, as it may contain the decimal mark: with the
    // symbol "Fr." left in place, "Fr.12" would read as 0.12.
    if (!symbol.isEmpty())
        text.remove(symbol);
    const QString decimal = currencyDecimalSeparator();
    const QString minus = minusSign();

    qsizetype first = 0;
    while (first < text.size() && !isDigit(text.at(first)))
        ++first;
    const QString prefix = text.left(first);
    const bool textFollowsPrefix = first > 0 && first < text.size();
    // A minus sign counts only before the first digit; a trailing one or parentheses do not make the amount negative.
    const bool negative
        = textFollowsPrefix && ((!minus.isEmpty() && prefix.contains(minus)) || prefix.contains(QLatin1Char('-')));

    auto digitRun = [&](qsizetype from) {
        qsizetype end = from;
        while (end < text.size() && isDigit(text.at(end)))
            ++end;
        return end - from;
    };
    // At most 17 fraction digits matter to a double; more would overflow the power of ten.
    auto fractionValue = [&](qsizetype from, qsizetype length) {
        const qsizetype used = qMin<qsizetype>(length, 17);
        double digits = 0;
        for (qsizetype i = from; i < from + used; ++i)
            digits = digits * 10 + text.at(i).digitValue();
        return digits / std::pow(10.0, double(used));
    };

    double value = 0;
    if (first < text.size()) {
        // A decimal mark ahead of the first digit makes the digits a fraction: ".50" is 50 / 10^2
        // = 0.5.
        if (textFollowsPrefix && !decimal.isEmpty() && prefix.contains(decimal)) {
            value = fractionValue(first, digitRun(first));
        } else {
            const qsizetype wholeLength = digitRun(first);
            // The whole part saturates at the largest 64-bit integer instead of overflowing.
            int64_t whole = 0;
            for (qsizetype i = first; i < first + wholeLength; ++i) {
                const int digit = text.at(i).digitValue();
                // Tests by division whether whole * 10 + digit would pass the limit, because the
                // product itself could already overflow.
                if (whole > (std::numeric_limits<int64_t>::max() - digit) / 10) {
                    whole = std::numeric_limits<int64_t>::max();
                    break;
                }
                whole = whole * 10 + digit;
            }
            value = double(whole);
            // Counts from the full run of digits, not from where the loop stopped, so a fraction
            // is still found behind a saturated whole part.
            qsizetype after = first + wholeLength;
            qsizetype nextDigit = after;
            while (nextDigit < text.size() && !isDigit(text.at(nextDigit)))
                ++nextDigit;
            // The text between the two runs of digits has to be the decimal mark and nothing else:
            // "12.50" adds 0.5 to 12, while "12x50" stays 12.
            if (nextDigit < text.size() && !decimal.isEmpty() && text.mid(after, nextDigit - after) == decimal)
                value += fractionValue(nextDigit, digitRun(nextDigit));
        }
    }
    if (negative)
        value = -value;
    // Clamps where numberFromString refuses: with a maximum of 0, a typed "12" becomes 0.
    if (m_minimum && value < *m_minimum)
        value = *m_minimum;
    if (m_maximum && value > *m_maximum)
        value = *m_maximum;
    return value;
}

bool LGRNumberFormatter::getObjectValueForStringErrorDescription(
    QVariant* object, const QString& string, QString* errorDescription)
{
    // The description is only cleared, never filled in: text that cannot be read yields a default
    // value and true, not an error.
    if (errorDescription)
        errorDescription->clear();
    // A null string, unlike an empty one, stands for the text "0.00". This is the only path that
    // can answer false, for instance when the minimum lies above zero.
    if (string.isNull()) {
        const std::optional<double> zero = numberFromString(QStringLiteral("0.00"));
        if (object)
            *object = zero ? QVariant(*zero) : QVariant();
        return zero.has_value();
    }
    // Calculated before the marks are removed, because the evaluator needs them to read the
    // numbers inside the expression.
    const QString text = string.startsWith(QLatin1Char('=')) ? evaluatedText(string) : string;
    // A grouping separator that is this formatter's decimal separator (a "." grouping locale with a formatter set to
    // read "." as decimal mark) stays, or "2.5" would read as 25.
    const QString grouping = currencyGroupingSeparator();
    const QString decimal = m_numberStyle == CurrencyStyle ? currencyDecimalSeparator() : effectiveDecimalSeparator();
    QString cleaned = LGRGroupingMarks::withApostrophesAsMark(text, decimal, grouping);
    if (!grouping.isEmpty() && grouping != decimal)
        cleaned.remove(grouping);
    cleaned.remove(QLatin1Char(' '));
    // Outside currency style unreadable text gives the default value, which may be an invalid
    // variant; currency style below always gives a number.
    if (m_numberStyle != CurrencyStyle) {
        const std::optional<double> value = numberFromString(cleaned);
        if (object)
            *object = value ? QVariant(*value) : defaultObjectValue();
        return true;
    }
    if (object)
        *object = currencyValueFromCleanedString(cleaned);
    return true;
}

QString LGRNumberFormatter::stringForObjectValue(const QVariant& object) const
{
    // Anything but a number, an invalid variant included, shows as a null string, so an unset
    // value leaves its field blank.
    if (!LWPropertyList::isNumber(object))
        return QString();
    const double value = object.toDouble();
    if (value == 0 && !m_zeroSymbol.isNull())
        return m_zeroSymbol;
    return stringFromNumber(value);
}

QString LGRNumberFormatter::editingStringForObjectValue(const QVariant& object)
{
    // A string is read as typed text first and then formatted like a number, so text and number
    // objects end up in the same form.
    if (object.metaType().id() == QMetaType::QString) {
        QVariant value;
        getObjectValueForStringErrorDescription(&value, object.toString(), nullptr);
        return stringForObjectValue(value);
    }
    return stringForObjectValue(object);
}

void LGRNumberFormatter::setDefaultObjectValue(const QVariant& value)
{
    // An invalid value is ignored, so a default once set can be replaced but not taken away here.
    if (value.isValid())
        m_defaultObjectValue = value;
}

QVariant LGRNumberFormatter::defaultObjectValue() const
{
    if (m_defaultObjectValue.isValid())
        return m_defaultObjectValue;
    // Without a default of its own the formatter offers its minimum, which lies within the bounds;
    // with neither, the answer is an invalid variant.
    return m_minimum ? QVariant(*m_minimum) : QVariant();
}
