/*
 * Turns bit masks, lists and amounts into display phrases. The mask functions walk their bits from
 * lowest to highest, collect translated or locale-supplied words and join them with a shared
 * helper, so the order in the text follows the bits. Amounts are rounded to cents, split into
 * whole and cent parts, spelled by a shared ICU formatter and then title-cased. That formatter is
 * the only state kept between calls, and a mutex guards it.
 */
#include "foundation/LGRPhrases.h"

#include "foundation/QKRounding.h"

#include "platform/LWUserDefaults.h"
#include <QCoreApplication>
#include <QLocale>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <unicode/unum.h>
#include <unicode/ustring.h>

namespace {

// Looks the text up under the "OrlixKit" context; Qt gives back the English source when no
// translation is found.
QString tr(const char* english)
{
    return QCoreApplication::translate("OrlixKit", english);
}

// The mask lists: "A", "A and B", "A, B and C".
QString joinedWithAnd(const QStringList& items)
{
    if (items.isEmpty())
        return QString();
    if (items.size() == 1)
        return items.first();
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QLatin1Char(' ') + tr("and") + QLatin1Char(' ')
        + items.last();
}

// Takes 1 to 31 only: n indexes the table without a check, so callers must bound it. The table
// holds untranslated source texts, and the lookup happens on each call, which lets the result
// follow a change of translator.
QString ordinalWord(int n)
{
    static const char* const words[] = { QT_TRANSLATE_NOOP("OrlixKit", "1st"), QT_TRANSLATE_NOOP("OrlixKit", "2nd"),
        QT_TRANSLATE_NOOP("OrlixKit", "3rd"), QT_TRANSLATE_NOOP("OrlixKit", "4th"),
        QT_TRANSLATE_NOOP("OrlixKit", "5th"), QT_TRANSLATE_NOOP("OrlixKit", "6th"),
        QT_TRANSLATE_NOOP("OrlixKit", "7th"), QT_TRANSLATE_NOOP("OrlixKit", "8th"),
        QT_TRANSLATE_NOOP("OrlixKit", "9th"), QT_TRANSLATE_NOOP("OrlixKit", "10th"),
        QT_TRANSLATE_NOOP("OrlixKit", "11th"), QT_TRANSLATE_NOOP("OrlixKit", "12th"),
        QT_TRANSLATE_NOOP("OrlixKit", "13th"), QT_TRANSLATE_NOOP("OrlixKit", "14th"),
        QT_TRANSLATE_NOOP("OrlixKit", "15th"), QT_TRANSLATE_NOOP("OrlixKit", "16th"),
        QT_TRANSLATE_NOOP("OrlixKit", "17th"), QT_TRANSLATE_NOOP("OrlixKit", "18th"),
        QT_TRANSLATE_NOOP("OrlixKit", "19th"), QT_TRANSLATE_NOOP("OrlixKit", "20th"),
        QT_TRANSLATE_NOOP("OrlixKit", "21st"), QT_TRANSLATE_NOOP("OrlixKit", "22nd"),
        QT_TRANSLATE_NOOP("OrlixKit", "23rd"), QT_TRANSLATE_NOOP("OrlixKit", "24th"),
        QT_TRANSLATE_NOOP("OrlixKit", "25th"), QT_TRANSLATE_NOOP("OrlixKit", "26th"),
        QT_TRANSLATE_NOOP("OrlixKit", "27th"), QT_TRANSLATE_NOOP("OrlixKit", "28th"),
        QT_TRANSLATE_NOOP("OrlixKit", "29th"), QT_TRANSLATE_NOOP("OrlixKit", "30th"),
        QT_TRANSLATE_NOOP("OrlixKit", "31st") };
    return tr(words[n - 1]);
}

// The current locale's spell-out formatter, made again when the locale changes.
class SpellOut {
public:
    QString spell(int64_t value)
    {
        // Held through the formatting as well as the reopening, because another thread with a new
        // locale would otherwise close the formatter while it is in use.
        std::lock_guard lock(m_mutex);
        const QByteArray locale = QLocale().name().toLatin1();
        if (!m_formatter || locale != m_locale) {
            if (m_formatter)
                unum_close(m_formatter);
            UErrorCode status = U_ZERO_ERROR;
            m_formatter = unum_open(UNUM_SPELLOUT, nullptr, 0, locale.constData(), nullptr, &status);
            // A failed open leaves no formatter, so this call answers in plain digits and the next
            // one tries to open again.
            if (U_FAILURE(status)) {
                m_formatter = nullptr;
                return QString::number(value);
            }
            m_locale = locale;
        }
        // A spelling longer than 512 units makes ICU report an overflow, which the check below
        // turns into plain digits.
        UChar buffer[512];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = unum_formatInt64(m_formatter, value, buffer, 512, nullptr, &status);
        if (U_FAILURE(status))
            return QString::number(value);
        // Some languages' words carry soft hyphens for line breaking; a check line is never broken, and the hidden
        // characters would only travel on into exports.
        return QString(reinterpret_cast<const QChar*>(buffer), length).remove(QChar(0x00AD));
    }

private:
    std::mutex m_mutex;
    UNumberFormat* m_formatter = nullptr;
    QByteArray m_locale;
};

SpellOut& spellOut()
{
    // Created on first use and never deleted, so it stays usable while other static objects are
    // being destroyed at exit.
    static SpellOut* shared = new SpellOut;
    return *shared;
}

// Each word's first letter in upper case by the current locale's rules.
QString titleCased(const QString& text)
{
    const QByteArray locale = QLocale().name().toLatin1();
    // Case mapping can lengthen a text, hence the spare room; if it still does not fit, the text
    // is returned uncased.
    std::vector<UChar> buffer(size_t(text.size()) * 2 + 16);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strToTitle(buffer.data(), int32_t(buffer.size()),
        reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), nullptr, locale.constData(), &status);
    if (U_FAILURE(status))
        return text;
    return QString(reinterpret_cast<const QChar*>(buffer.data()), length);
}

} // namespace

// Unlike joinedWithAnd, this keeps a comma before the "and", even for two items.
QString LGRJoinedListString(const QStringList& items)
{
    if (items.isEmpty())
        return QString();
    if (items.size() == 1)
        return items.first();
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(", ") + tr("and")
        + QLatin1Char(' ') + items.last();
}

// Bit 31 is ignored. For example, 0x40004001 has bits 0, 14 and 30 set and gives the 1st, 15th and
// 31st.
QString LGRDayOrdinalsString(uint32_t daysMask)
{
    QStringList days;
    for (int k = 0; k <= 30; ++k) {
        if (daysMask & (1u << k))
            days << ordinalWord(k + 1);
    }
    return joinedWithAnd(days);
}

// Ordinals 0x5 with kinds 0x22 give "1st and 3rd Monday and Friday" in English. Bits outside the
// listed ranges, such as ordinal bits 13 and 14, are ignored.
QString LGROrdinalWeekdaysString(uint32_t ordinalsMask, uint32_t dayKindsMask)
{
    QStringList ordinals;
    for (int k = 0; k <= 12; ++k) {
        if (ordinalsMask & (1u << k))
            ordinals << ordinalWord(k + 1);
    }
    if (ordinalsMask & (1u << 15))
        ordinals << tr("last");

    QStringList kinds;
    const QLocale locale;
    for (int k = 0; k <= 6; ++k) {
        // Bit 0 is Sunday; the locale numbers Monday 1 to Sunday 7.
        if (dayKindsMask & (1u << k))
            kinds << locale.standaloneDayName(k == 0 ? 7 : k, QLocale::LongFormat);
    }
    if (dayKindsMask & (1u << 7))
        kinds << tr("day");
    if (dayKindsMask & (1u << 8))
        kinds << tr("weekday");
    if (dayKindsMask & (1u << 9))
        kinds << tr("weekend day");

    // An empty mask adds no part, so no stray space appears; two empty masks give an empty text.
    QStringList parts;
    if (!ordinals.isEmpty())
        parts << joinedWithAnd(ordinals);
    if (!kinds.isEmpty())
        parts << joinedWithAnd(kinds);
    return parts.join(QLatin1Char(' '));
}

QString LGRMonthNamesString(uint32_t monthsMask)
{
    QStringList months;
    const QLocale locale;
    for (int k = 0; k <= 11; ++k) {
        if (monthsMask & (1u << k))
            months << locale.standaloneMonthName(k + 1, QLocale::LongFormat);
    }
    return joinedWithAnd(months);
}

QString LGRAmountInWords(double amount)
{
    return LGRAmountInWords(amount,
        static_cast<int32_t>(
            LWUserDefaults::standardUserDefaults().integerForKey(QStringLiteral("expandedAmountsStyleTest"))));
}

// Whole and cents are split with the sign still on and spelled by size. For -3.05 in style 0, the
// whole is -3 and the cents -5, which gives "Minus Three & 05/100" in English.
QString LGRAmountInWords(double amount, int32_t style)
{
    const double rounded = QKRoundToCents(amount);
    // Rounding to hundredths again before truncating keeps a value a hair below 12 from becoming
    // 11 with 100 cents.
    const int64_t whole = QKSaturatedInt64(std::trunc(std::round(rounded * 100.0) / 100.0));
    const int64_t cents = int64_t(std::llround((rounded - double(whole)) * 100.0));
    // A negative amount reads as "minus" and the words of its size, never as negative cents.
    const bool negative = rounded < 0;
    // The smallest int64 has no positive counterpart, so negating it would overflow; the largest
    // value stands in for it.
    const int64_t wholeSize = whole == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max()
                                                                           : (whole < 0 ? -whole : whole);
    const int64_t centsSize = cents < 0 ? -cents : cents;
    QString spelledWhole = spellOut().spell(wholeSize);
    if (negative)
        spelledWhole = tr("minus") + QLatin1Char(' ') + spelledWhole;

    QString text;
    if (style == 0) {
        // One digit of cents gets a leading zero, so 5 shows as 05.
        text = tr("%1 & %2%3/100")
                   .arg(spelledWhole, centsSize < 10 ? QStringLiteral("0") : QString(), QString::number(centsSize));
    } else {
        text = tr("%1 Pounds and %2 Pence Only").arg(spelledWhole, spellOut().spell(centsSize));
    }
    text = titleCased(text);
    // Title-casing also capitalises the joining "and"; only that word with a space on both sides
    // is put back.
    text.replace(QStringLiteral(" And "), QStringLiteral(" and "));
    return text;
}
