/*
 * Turns dates into text and text into dates by a pattern. The styles and the locale are first
 * worked into `m_dateFormat`, and formatting and parsing then read that pattern with the locale
 * and time zone, not the styles. Changing the locale or a style therefore has to rebuild the
 * pattern. Days without a time take a path of their own, so that a zone does not move them to a
 * neighbouring day.
 */
#include "foundation/QKDateFormatter.h"

#include "foundation/QKDateFormatterPatterns.h"
#include "foundation/QKNSDateAdditions.h"

#include <QCoreApplication>

namespace {

// QLocale knows a short and a long date format; the long one is the platform's full style (with the weekday). The
// long style is the full one without the weekday, the medium style that with abbreviated month names.
QString datePatternForStyle(QKDateFormatter::Style style, const QLocale& locale)
{
    using namespace QKDateFormatterPatterns;
    switch (style) {
    case QKDateFormatter::NoStyle:
        return QString();
    case QKDateFormatter::ShortStyle:
        return patternFromQtFormat(locale.dateFormat(QLocale::ShortFormat));
    case QKDateFormatter::FullStyle:
        return patternFromQtFormat(locale.dateFormat(QLocale::LongFormat));
    case QKDateFormatter::LongStyle:
    case QKDateFormatter::MediumStyle:
        break;
    }
    // Both remaining styles start from the locale's long format with its weekday field taken out.
    const QString longPattern = patternWithoutField(patternFromQtFormat(locale.dateFormat(QLocale::LongFormat)), 'E');
    if (style == QKDateFormatter::LongStyle)
        return longPattern;
    // Only a month of exactly four letters is shortened: "d. MMMM yyyy" becomes "d. MMM yyyy",
    // while a numeric "MM" stays as it is.
    QList<Token> tokens = tokenize(longPattern);
    for (Token& token : tokens)
        if (token.isField() && token.letter == QLatin1Char('M') && token.count == 4)
            token.count = 3;
    return patternFromTokens(tokens);
}

// QLocale's short time format has hours and minutes, its long one seconds and the zone.
QString timePatternForStyle(QKDateFormatter::Style style, const QLocale& locale)
{
    using namespace QKDateFormatterPatterns;
    switch (style) {
    case QKDateFormatter::NoStyle:
        return QString();
    case QKDateFormatter::ShortStyle:
        return patternFromQtFormat(locale.timeFormat(QLocale::ShortFormat));
    case QKDateFormatter::MediumStyle:
        return patternWithoutField(patternFromQtFormat(locale.timeFormat(QLocale::LongFormat)), 'z');
    case QKDateFormatter::LongStyle:
        return patternFromQtFormat(locale.timeFormat(QLocale::LongFormat));
    case QKDateFormatter::FullStyle: {
        // Differs from the long style only in the zone field, which is widened to four letters.
        QList<Token> tokens = tokenize(patternFromQtFormat(locale.timeFormat(QLocale::LongFormat)));
        for (Token& token : tokens)
            if (token.isField() && token.letter == QLatin1Char('z'))
                token.count = 4;
        return patternFromTokens(tokens);
    }
    }
    return QString();
}

} // namespace

QKDateFormatter::QKDateFormatter() = default;

// With both styles at NoStyle the pattern keeps its initial value, as applyStyles() then does
// nothing.
QKDateFormatter::QKDateFormatter(Style dateStyle, Style timeStyle, const QLocale& locale)
    : m_locale(locale)
    , m_dateStyle(dateStyle)
    , m_timeStyle(timeStyle)
{
    applyStyles();
}

QKDateFormatter::~QKDateFormatter() = default;

// The pattern depends on the locale when a style is set, so it is rebuilt here. Without styles the
// pattern stays and only the locale used with it changes.
void QKDateFormatter::setLocale(const QLocale& locale)
{
    m_locale = locale;
    applyStyles();
}

void QKDateFormatter::setDateStyle(Style style)
{
    m_dateStyle = style;
    applyStyles();
}

void QKDateFormatter::setTimeStyle(Style style)
{
    m_timeStyle = style;
    applyStyles();
}

// Setting either style replaces whatever pattern stood before. When both are NoStyle the pattern
// is left alone, so going back from ShortStyle to NoStyle keeps the short pattern and does not
// empty it.
void QKDateFormatter::applyStyles()
{
    if (m_dateStyle != NoStyle || m_timeStyle != NoStyle)
        m_dateFormat = dateFormatForStyles(m_dateStyle, m_timeStyle, m_locale);
}

// An empty part is left out together with the joining space, so a date style alone gives no
// trailing blank; two NoStyle arguments give an empty pattern.
QString QKDateFormatter::dateFormatForStyles(Style dateStyle, Style timeStyle, const QLocale& locale)
{
    const QString date = datePatternForStyle(dateStyle, locale);
    const QString time = timePatternForStyle(timeStyle, locale);
    if (date.isEmpty())
        return time;
    if (time.isEmpty())
        return date;
    return date + QLatin1Char(' ') + time;
}

QString QKDateFormatter::stringFromDate(const QDateTime& date) const
{
    if (!date.isValid())
        return QString();
    return QKDateFormatterPatterns::format(date, m_dateFormat, m_locale, m_timeZone);
}

QString QKDateFormatter::stringFromDay(const QDate& day) const
{
    if (!day.isValid())
        return QString();
    // Only a time's fields (a midnight the zone skips is its 1 o'clock) and the zone's own differ by zone; quoted text
    // is no field.
    bool onlyDayFields = !m_timeZone;
    // A doubled quote flips this twice and leaves it as it was. In "d 'of' MMMM" the letters of
    // "of" are passed over and only day and month count, whereas the "H" in "d.M. HH:mm" rules the
    // shortcut out.
    bool quoted = false;
    for (const QChar letter : m_dateFormat) {
        if (letter == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && letter.isLetter() && !QStringView(u"GyYuUQqMLdDFgecEwW").contains(letter))
            onlyDayFields = false;
    }
    if (!onlyDayFields)
        return stringFromDate(QKNSDateAdditions::dateWithYearMonthDayHourMinuteSecondTimeZone(
            day.year(), day.month(), day.day(), 0, 0, 0, std::nullopt));
    // UTC has no clock changes, so midnight exists on every day, and using the same zone to build
    // and to format keeps the day from shifting.
    const QTimeZone utc = QTimeZone::utc();
    return QKDateFormatterPatterns::format(QDateTime(day, QTime(0, 0), utc), m_dateFormat, m_locale, utc);
}

QString QKDateFormatter::stringFromDateNumber(int32_t dateNumber) const
{
    // The number is read as decimal yyyymmdd: 20240315 splits into 20240315 / 10000 = 2024, 202403
    // % 100 = 3 and 20240315 % 100 = 15. Below 10000 no year is left, and the answer is a null
    // text.
    if (dateNumber < 10000)
        return QString();
    return stringFromDay(QKNSDateAdditions::dateWithYearMonthDayHourMinuteSecondTimeZone(
        dateNumber / 10000, (dateNumber / 100) % 100, dateNumber % 100, 0, 0, 0, QTimeZone::utc())
                             .date());
}

// Reads with the same pattern, locale and zone that stringFromDate() writes with. The method below
// takes an invalid date as the sign that the text could not be read.
QDateTime QKDateFormatter::dateFromString(const QString& text) const
{
    return QKDateFormatterPatterns::parse(text, m_dateFormat, m_locale, m_timeZone);
}

bool QKDateFormatter::getObjectValueForStringErrorDescription(
    QVariant* objectValue, const QString& string, QString* errorDescription) const
{
    // Either pointer may be null, so a caller can merely check a text. On failure `objectValue` is
    // left untouched, on success `errorDescription` is.
    const QDateTime date = dateFromString(string);
    if (!date.isValid()) {
        if (errorDescription)
            *errorDescription = QCoreApplication::translate("OrlixKit", "Invalid date");
        return false;
    }
    if (objectValue)
        *objectValue = date;
    return true;
}

QString QKDateFormatter::stringForObjectValue(const QVariant& objectValue) const
{
    if (objectValue.typeId() == QMetaType::QDateTime)
        return stringFromDate(objectValue.toDateTime());
    // Midnight is built in the formatter's own zone because stringFromDate() formats in it; a UTC
    // midnight shown in a zone five hours behind would read as the evening before. Values of other
    // types are not converted and give a null text.
    if (objectValue.typeId() == QMetaType::QDate) {
        const QDate day = objectValue.toDate();
        return stringFromDate(QKNSDateAdditions::dateWithYearMonthDayHourMinuteSecondTimeZone(
            day.year(), day.month(), day.day(), 0, 0, 0, m_timeZone));
    }
    return QString();
}
