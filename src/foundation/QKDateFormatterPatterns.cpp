/*
 * Translates between dates and text by way of Unicode date-field patterns. A pattern is first
 * split by tokenize into fields (a letter and its repeat count) and literals. The writing side,
 * format, moves the date into the wanted zone and lets fieldText write each field. The reading
 * side, parse, runs a Reader over the text token by token, collects what it finds in Fields, and
 * builds a date only when the whole text has been used up. The remaining functions edit patterns
 * as token lists, and patternFromTokens quotes letters again so that the result can be tokenized
 * once more. Nothing is kept between calls.
 */
#include "foundation/QKDateFormatterPatterns.h"

#include "foundation/QKNSDateAdditions.h"
#include "platform/LWClock.h"

#include <QCoreApplication>
#include <limits>
#include <utility>

namespace QKDateFormatterPatterns {

namespace {

// Only ASCII letters act as pattern fields. Accented letters and other scripts count as literal
// text, so a pattern may hold them without quotes.
bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Joins neighbouring literals into one token. tokenize feeds unquoted text in one character at a
// time, and patternWithoutField relies on a whole separator such as ", " being a single token that
// it can drop at once.
void appendLiteral(QList<Token>& tokens, const QString& text)
{
    if (text.isEmpty())
        return;
    if (!tokens.isEmpty() && !tokens.last().isField())
        tokens.last().literal += text;
    else
        tokens.append(Token { QChar(), 0, text });
}

// Reads a quoted section starting at the opening quote; "''" inside it is one quote. Answers the text and moves i
// past the closing quote (or to the end of an unterminated section).
QString readQuoted(const QString& pattern, qsizetype& i)
{
    // Works on the text after the opening quote, so the caller must pass i at a quote. i moves at
    // least one place, which keeps the callers' loops advancing even when the quote is the last
    // character.
    QString quoted;
    ++i;
    while (i < pattern.size()) {
        if (pattern[i] == QLatin1Char('\'')) {
            if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('\'')) {
                quoted += QLatin1Char('\'');
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        quoted += pattern[i++];
    }
    return quoted;
}

// The width is a minimum: longer numbers are kept whole. The sign is set aside before padding and
// does not count towards the width, so -43 at width 4 gives "-0043" and not "0-43".
QString padded(qint64 value, int width)
{
    if (value < 0)
        return QLatin1Char('-') + padded(-value, width);
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// The weekday counted from the locale's first day of the week (1 to 7).
int localWeekday(const QDate& date, const QLocale& locale)
{
    // Adding 7 keeps the remainder from going negative. With Sunday (7) as the first day,
    // Wednesday (3) gives (3 - 7 + 7) % 7 + 1 = 4; with Monday (1) first it gives 3.
    return (date.dayOfWeek() - static_cast<int>(locale.firstDayOfWeek()) + 7) % 7 + 1;
}

// Writes hours with two digits and, on request or when they are not zero, the minutes. The sign is
// taken first and the rest is worked out on the absolute value, so -12600 seconds becomes 210
// minutes and then "-03:30". Seconds below a full minute are dropped.
QString offsetText(int offsetSeconds, bool withColon, bool withMinutesAlways)
{
    const QChar sign = offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    const int total = std::abs(offsetSeconds) / 60;
    const int hours = total / 60;
    const int minutes = total % 60;
    QString text = sign + padded(hours, 2);
    if (withMinutesAlways || minutes != 0)
        text += (withColon ? QStringLiteral(":") : QString()) + padded(minutes, 2);
    return text;
}

// The short form leaves out the leading zero of the hour and any zero minutes: 3600 gives "GMT+1"
// and 19800 gives "GMT+5:30", where the long form gives "GMT+01:00" and "GMT+05:30". A zero offset
// is plain "GMT" in both.
QString gmtText(int offsetSeconds, bool shortForm)
{
    if (offsetSeconds == 0)
        return QStringLiteral("GMT");
    if (!shortForm)
        return QStringLiteral("GMT") + offsetText(offsetSeconds, true, true);
    const QChar sign = offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    const int total = std::abs(offsetSeconds) / 60;
    QString text = QStringLiteral("GMT") + sign + QString::number(total / 60);
    if (total % 60)
        text += QLatin1Char(':') + padded(total % 60, 2);
    return text;
}

// The count picks the layout. One hour ahead is "+01" for 1, "+0100" for 2 and 4, and "+01:00" for
// the other counts; half an hour still shows at count 1, as in "+0530". zForZero is what separates
// the X field from the x field.
QString isoOffsetText(int offsetSeconds, int count, bool zForZero)
{
    if (zForZero && offsetSeconds == 0)
        return QStringLiteral("Z");
    switch (count) {
    case 1:
        return offsetText(offsetSeconds, false, false);
    case 2:
    case 4:
        return offsetText(offsetSeconds, false, true);
    default:
        return offsetText(offsetSeconds, true, true);
    }
}

// The name is asked for at the given date, since it can change between standard and daylight time.
// When there is no name for the locale, the long offset form stands in, so the field does not come
// out empty.
QString zoneLongName(const QDateTime& date, const std::optional<QTimeZone>& zone, const QLocale& locale)
{
    const QTimeZone timeZone = zone ? *zone : QTimeZone::systemTimeZone();
    const QString name = timeZone.displayName(date, QTimeZone::LongName, locale);
    return name.isEmpty() ? gmtText(date.offsetFromUtc(), false) : name;
}

// Writes one field. dateTime must already be in the target zone, because the day, the clock time
// and the offset are read from it as they are; zone serves only to look up names and identifiers.
QString fieldText(
    const Token& token, const QDateTime& dateTime, const QLocale& locale, const std::optional<QTimeZone>& zone)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    const int count = token.count;
    // QDate has no year 0: year -1 is 1 BC. The era year therefore just drops the sign, while the
    // astronomical year counts 1 BC as 0. For -44 the fields y and u show 44 and -43.
    const int eraYear = date.year() > 0 ? date.year() : -date.year();
    const int astronomicalYear = date.year() > 0 ? date.year() : date.year() + 1;
    switch (token.letter.unicode()) {
    case 'G':
        if (count == 4)
            return date.year() > 0 ? QStringLiteral("Anno Domini") : QStringLiteral("Before Christ");
        if (count == 5)
            return date.year() > 0 ? QStringLiteral("A") : QStringLiteral("B");
        return date.year() > 0 ? QStringLiteral("AD") : QStringLiteral("BC");
    case 'y':
    case 'U':
        // Two letters are the one count that cuts the year: 2025 becomes "25" and 5 becomes "05".
        // With other counts the full year is written, padded to at least that many digits.
        return count == 2 ? padded(eraYear % 100, 2) : padded(eraYear, count);
    case 'Y': {
        // The year that the ISO week belongs to, which near New Year can differ from the calendar
        // year: 30 December 2024 lies in week 1 of 2025.
        int weekYear = 0;
        date.weekNumber(&weekYear);
        return count == 2 ? padded(weekYear % 100, 2) : padded(weekYear, count);
    }
    case 'u':
        return padded(astronomicalYear, count);
    case 'Q':
    case 'q': {
        // Integer division groups the months in threes: August gives (8 - 1) / 3 + 1 = 3.
        const int quarter = (date.month() - 1) / 3 + 1;
        if (count <= 2)
            return padded(quarter, count);
        if (count == 3)
            return QStringLiteral("Q%1").arg(quarter);
        return QCoreApplication::translate("OrlixKit", "Quarter %1").arg(quarter);
    }
    case 'M':
    case 'L': {
        const bool standalone = token.letter == QLatin1Char('L');
        if (count <= 2)
            return padded(date.month(), count);
        const QLocale::FormatType type = count == 3 ? QLocale::ShortFormat
            : count == 4                            ? QLocale::LongFormat
                                                    : QLocale::NarrowFormat;
        // Some languages inflect a month name inside a date and use another form when it stands
        // alone, which is why L and M ask the locale different questions.
        return standalone ? locale.standaloneMonthName(date.month(), type) : locale.monthName(date.month(), type);
    }
    case 'd':
        return padded(date.day(), count);
    case 'D':
        return padded(date.dayOfYear(), count);
    case 'F':
        // Tells which occurrence of its weekday in the month the day is, without regard to where
        // weeks begin: days 1 to 7 give 1, and day 15 gives 14 / 7 + 1 = 3.
        return padded((date.day() - 1) / 7 + 1, count);
    case 'g':
        return padded(date.toJulianDay(), count);
    case 'e':
    case 'c':
        // One or two letters give the weekday as a number in the locale's week. Longer runs carry
        // on into the E case and give a name, where c still selects the standalone form.
        if (count <= 2)
            return padded(localWeekday(date, locale), count);
        [[fallthrough]];
    case 'E': {
        const bool standalone = token.letter == QLatin1Char('c');
        const QLocale::FormatType type = count == 4 ? QLocale::LongFormat
            : count == 5                            ? QLocale::NarrowFormat
                                                    : QLocale::ShortFormat;
        return standalone ? locale.standaloneDayName(date.dayOfWeek(), type) : locale.dayName(date.dayOfWeek(), type);
    }
    case 'a':
    case 'b':
    case 'B':
        return time.hour() < 12 ? locale.amText() : locale.pmText();
    case 'h':
        // The remainder turns both midnight and noon into 0, which this clock shows as 12. The K
        // field below keeps the 0, and k shows midnight as 24.
        return padded(time.hour() % 12 == 0 ? 12 : time.hour() % 12, count);
    case 'H':
        return padded(time.hour(), count);
    case 'K':
        return padded(time.hour() % 12, count);
    case 'k':
        return padded(time.hour() == 0 ? 24 : time.hour(), count);
    case 'm':
        return padded(time.minute(), count);
    case 's':
        return padded(time.second(), count);
    case 'S': {
        // The milliseconds are padded on the left first, because the field shows decimal places
        // and not a number. 7 ms is "007": two letters cut it to "00" without rounding, and five
        // letters extend it to "00700".
        QString fraction = padded(time.msec(), 3);
        return count <= 3 ? fraction.left(count) : fraction.leftJustified(count, QLatin1Char('0'));
    }
    case 'A':
        return padded(time.msecsSinceStartOfDay(), count);
    case 'w':
        return padded(date.weekNumber(), count);
    case 'W': {
        // Counts weeks from the one holding the 1st, by the locale's first weekday. If the month
        // starts on a Thursday and weeks start on Monday, the 1st is weekday 4: day 4 gives (3 +
        // 3) / 7 + 1 = 1, and Monday the 5th gives (4 + 3) / 7 + 1 = 2.
        const QDate first(date.year(), date.month(), 1);
        return padded((date.day() - 1 + localWeekday(first, locale) - 1) / 7 + 1, count);
    }
    case 'z':
        if (count >= 4)
            return zoneLongName(dateTime, zone, locale);
        return dateTime.timeZoneAbbreviation();
    case 'v':
        if (count >= 4)
            return zoneLongName(dateTime, zone, locale);
        return dateTime.timeZoneAbbreviation();
    case 'V':
        if (count == 1)
            return QStringLiteral("unk");
        return QString::fromLatin1(zone ? zone->id() : QTimeZone::systemTimeZoneId());
    case 'Z':
        if (count == 4)
            return gmtText(dateTime.offsetFromUtc(), false);
        if (count >= 5)
            return isoOffsetText(dateTime.offsetFromUtc(), 3, true);
        return offsetText(dateTime.offsetFromUtc(), false, true);
    case 'O':
        return gmtText(dateTime.offsetFromUtc(), count < 4);
    case 'X':
        return isoOffsetText(dateTime.offsetFromUtc(), count, true);
    case 'x':
        return isoOffsetText(dateTime.offsetFromUtc(), count, false);
    default:
        return QString(count, token.letter);
    }
}

// Tells whether a field is read as digits. readField uses this to choose between a number and a
// name, and parse to find numbers that touch. Month and weekday letters depend on the count, in
// step with fieldText, which writes names from three letters on.
bool isNumericField(const Token& token)
{
    switch (token.letter.unicode()) {
    case 'y':
    case 'Y':
    case 'u':
    case 'U':
    case 'd':
    case 'D':
    case 'F':
    case 'g':
    case 'h':
    case 'H':
    case 'k':
    case 'K':
    case 'm':
    case 's':
    case 'S':
    case 'A':
    case 'w':
    case 'W':
        return true;
    case 'M':
    case 'L':
    case 'Q':
    case 'q':
    case 'e':
    case 'c':
        return token.count <= 2;
    default:
        return false;
    }
}

// What the reader found in a text.
struct Fields {
    // Fields stay empty until the text supplies them, so parse can tell "not given" from zero and
    // choose its defaults. The parts are combined only after the last token, because an era or
    // AM/PM marker may stand before or after the number it changes.
    std::optional<qint64> year;
    bool yearHasTwoDigits = false;
    bool beforeCommonEra = false;
    std::optional<int> month;
    std::optional<int> day;
    std::optional<int> dayOfYear;
    std::optional<int> hour24;
    std::optional<int> hour12; // 1 to 12, with the AM/PM marker
    std::optional<int> hour11; // 0 to 11, with the AM/PM marker
    std::optional<bool> afternoon;
    std::optional<int> minute;
    std::optional<int> second;
    std::optional<int> millisecond;
    std::optional<int> offsetSeconds;
};

// A cursor over the text being parsed. It holds references to the text and the locale, so both
// must outlive it. A failed match may leave pos partly advanced; a caller that wants to try
// something else has to save and restore pos, as readField does for zone names.
class Reader {
public:
    Reader(const QString& text, const QLocale& locale)
        : text(text)
        , locale(locale)
    {
    }

    void skipSpaces()
    {
        while (pos < text.size() && text[pos].isSpace())
            ++pos;
    }

    bool atEnd() const { return pos >= text.size(); }

    // Compares without regard to case. A space in the pattern matches any run of white space in
    // the text, even an empty one, so "d. MMMM" also reads "3.March". Other characters have to be
    // present.
    bool matchLiteral(const QString& literal)
    {
        for (const QChar ch : literal) {
            if (ch.isSpace()) {
                skipSpaces();
                continue;
            }
            if (atEnd() || text[pos].toCaseFolded() != ch.toCaseFolded())
                return false;
            ++pos;
        }
        return true;
    }

    // Up to maxDigits digits (at least one); the count read goes to digitsRead. A pattern may ask for more digits
    // than 64 bits hold: the value then stays at the largest one, which is out of every field's range.
    std::optional<qint64> number(int maxDigits, int* digitsRead = nullptr)
    {
        constexpr qint64 largest = std::numeric_limits<qint64>::max();
        qint64 value = 0;
        int digits = 0;
        while (
            pos < text.size() && digits < maxDigits && text[pos] >= QLatin1Char('0') && text[pos] <= QLatin1Char('9')) {
            const int digit = text[pos].unicode() - '0';
            // The test divides rather than multiplies, so an overflow is seen before it can
            // happen. Once the value is at the largest number, the test is true for every further
            // digit and keeps it there.
            value = value > (largest - digit) / 10 ? largest : value * 10 + digit;
            ++pos;
            ++digits;
        }
        if (digitsRead)
            *digitsRead = digits;
        if (digits == 0)
            return std::nullopt;
        return value;
    }

    // The value of the longest candidate that the text continues with, ignoring case.
    std::optional<int> name(const QList<std::pair<QString, int>>& candidates)
    {
        qsizetype bestLength = 0;
        std::optional<int> best;
        for (const auto& [candidate, value] : candidates) {
            // An empty candidate would match anywhere, so it is passed over. Taking the longest
            // match matters when one name begins another: for "June", stopping at "Jun" would
            // leave an "e" that the next token cannot match. Of two equally long matches, the
            // earlier in the list wins.
            if (candidate.isEmpty() || candidate.size() <= bestLength)
                continue;
            if (QStringView(text).mid(pos, candidate.size()).compare(candidate, Qt::CaseInsensitive) == 0) {
                bestLength = candidate.size();
                best = value;
            }
        }
        // Without a match bestLength is still 0, so the position does not move.
        pos += bestLength;
        return best;
    }

    // "Z", or "GMT"/"UTC" with an optional offset, or a signed offset of hours with optional minutes.
    std::optional<int> offset()
    {
        if (!atEnd() && (text[pos] == QLatin1Char('Z'))) {
            ++pos;
            return 0;
        }
        bool named = false;
        for (const char* prefix : { "GMT", "UTC" }) {
            const QString p = QString::fromLatin1(prefix);
            if (QStringView(text).mid(pos, p.size()).compare(p, Qt::CaseInsensitive) == 0) {
                pos += p.size();
                named = true;
                break;
            }
        }
        // A bare "GMT" or "UTC" is a complete zone with offset 0. With neither a name nor a sign
        // there is no offset to read.
        if (atEnd() || (text[pos] != QLatin1Char('+') && text[pos] != QLatin1Char('-')))
            return named ? std::optional<int>(0) : std::nullopt;
        const int sign = text[pos] == QLatin1Char('-') ? -1 : 1;
        ++pos;
        int digits = 0;
        const auto first = number(4, &digits);
        if (!first)
            return std::nullopt;
        int hours = 0;
        int minutes = 0;
        // Up to two digits are hours alone, optionally followed by a colon and minutes. Three or
        // four digits hold both, the last two being the minutes: "-0330" splits into 3 and 30 and
        // gives -(3 * 3600 + 30 * 60) = -12600.
        if (digits <= 2) {
            hours = static_cast<int>(*first);
            if (!atEnd() && text[pos] == QLatin1Char(':')) {
                ++pos;
                const auto m = number(2);
                if (!m)
                    return std::nullopt;
                minutes = static_cast<int>(*m);
            }
        } else {
            hours = static_cast<int>(*first / 100);
            minutes = static_cast<int>(*first % 100);
        }
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        return sign * (hours * 3600 + minutes * 60);
    }

    const QString& text;
    const QLocale& locale;
    qsizetype pos = 0;
};

// Collects long and short names in both the in-date and the standalone form, so a text is accepted
// whichever form it uses. Short names ending in a dot are also listed without it, so both "Jan."
// and "Jan" are read. Repeated names do no harm, since they carry the same month.
QList<std::pair<QString, int>> monthCandidates(const QLocale& locale)
{
    QList<std::pair<QString, int>> names;
    for (int month = 1; month <= 12; ++month) {
        for (const QString& name : { locale.monthName(month, QLocale::LongFormat),
                 locale.monthName(month, QLocale::ShortFormat), locale.standaloneMonthName(month, QLocale::LongFormat),
                 locale.standaloneMonthName(month, QLocale::ShortFormat) }) {
            names.append({ name, month });
            if (name.endsWith(QLatin1Char('.')))
                names.append({ name.chopped(1), month });
        }
    }
    return names;
}

QList<std::pair<QString, int>> dayCandidates(const QLocale& locale)
{
    QList<std::pair<QString, int>> names;
    for (int day = 1; day <= 7; ++day) {
        for (const QString& name : { locale.dayName(day, QLocale::LongFormat),
                 locale.dayName(day, QLocale::ShortFormat), locale.standaloneDayName(day, QLocale::LongFormat),
                 locale.standaloneDayName(day, QLocale::ShortFormat) }) {
            names.append({ name, day });
            if (name.endsWith(QLatin1Char('.')))
                names.append({ name.chopped(1), day });
        }
    }
    return names;
}

// The abbreviations of the system time zone in winter and summer, read as "the system time zone".
bool matchesSystemZoneName(Reader& reader)
{
    const int year = LWClock::today().year();
    QList<std::pair<QString, int>> names;
    // January and July between them cover standard and daylight time in either hemisphere. The
    // number paired with each name has no meaning here; only whether something matched counts.
    for (int month : { 1, 7 }) {
        const QDateTime sample(QDate(year, month, 1), QTime(12, 0), Qt::LocalTime);
        names.append({ sample.timeZoneAbbreviation(), 1 });
        names.append({ QString::fromLatin1(QTimeZone::systemTimeZoneId()), 1 });
    }
    return reader.name(names).has_value();
}

// Reads one field into fields and answers false when the text does not fit, which ends the parse.
// fixedWidth is the exact limit for a number that touches the next one; 0 means no such limit, and
// then up to nine digits are taken, which still fit an int.
bool readField(Reader& reader, const Token& token, int fixedWidth, Fields& fields)
{
    const int maxDigits = fixedWidth > 0 ? fixedWidth : 9;
    const QChar letter = token.letter;
    if (isNumericField(token)) {
        int digits = 0;
        const auto value = reader.number(maxDigits, &digits);
        if (!value)
            return false;
        // Beyond an int, a value is out of range for every field read as one.
        const int v = static_cast<int>(std::min<qint64>(*value, std::numeric_limits<int>::max()));
        switch (letter.unicode()) {
        case 'y':
        case 'Y':
        case 'U':
            fields.year = *value;
            // A year is short only if both the pattern and the text are: "yy" with "24" is moved
            // into the current century window, while "yyyy" with "24" means the year 24, and "yy"
            // with "2024" keeps all four digits.
            fields.yearHasTwoDigits = token.count <= 2 && digits == 2;
            return true;
        case 'u':
            fields.year = *value;
            return true;
        case 'M':
        case 'L':
            // Month and day are stored unchecked, because their limits depend on each other and on
            // the year; parse checks them once everything is known. Hours, minutes and seconds
            // have fixed limits and are checked right here.
            fields.month = v;
            return true;
        case 'd':
            fields.day = v;
            return true;
        case 'D':
            fields.dayOfYear = v;
            return true;
        case 'h':
            fields.hour12 = v;
            return v >= 1 && v <= 12;
        case 'K':
            fields.hour11 = v;
            return v <= 11;
        case 'H':
            fields.hour24 = v;
            return v <= 23;
        case 'k':
            // The counterpart of fieldText, which writes midnight as 24 on this clock. It becomes
            // hour 0 of the same day, and a 0 in the text is refused.
            fields.hour24 = v == 24 ? 0 : v;
            return v >= 1 && v <= 24;
        case 'm':
            fields.minute = v;
            return v <= 59;
        case 's':
            fields.second = v;
            return v <= 59;
        case 'S': {
            double fraction = static_cast<double>(*value);
            // The number of digits read sets the place value, so leading zeros count: "5" is half
            // a second, 500 ms, while "05" is 50 ms.
            for (int i = 0; i < digits; ++i)
                fraction /= 10.0;
            fields.millisecond = static_cast<int>(fraction * 1000.0);
            return true;
        }
        default:
            // Week numbers, quarters, weekdays and the like do not decide the day; they are read and passed over.
            return true;
        }
    }
    switch (letter.unicode()) {
    case 'M':
    case 'L': {
        const auto month = reader.name(monthCandidates(reader.locale));
        fields.month = month.value_or(0);
        return month.has_value();
    }
    case 'E':
    case 'e':
    case 'c':
        // The weekday must be a name the locale knows, but it is not compared with the date that
        // results.
        return reader.name(dayCandidates(reader.locale)).has_value();
    case 'a':
    case 'b':
    case 'B': {
        // The English markers are accepted beside the locale's own, so a text with "AM" or "PM"
        // can be read in any locale.
        const auto marker = reader.name({ { reader.locale.amText(), 0 }, { reader.locale.pmText(), 1 },
            { QStringLiteral("AM"), 0 }, { QStringLiteral("PM"), 1 } });
        if (marker)
            fields.afternoon = *marker == 1;
        return marker.has_value();
    }
    case 'G': {
        // Reader::name takes the longest match, so "BCE" is not cut short at "BC" and the order of
        // this list does not matter.
        const auto era = reader.name(
            { { QStringLiteral("AD"), 1 }, { QStringLiteral("CE"), 1 }, { QStringLiteral("Anno Domini"), 1 },
                { QStringLiteral("BC"), 0 }, { QStringLiteral("BCE"), 0 }, { QStringLiteral("Before Christ"), 0 } });
        if (era)
            fields.beforeCommonEra = *era == 0;
        return era.has_value();
    }
    case 'Z':
    case 'O':
    case 'X':
    case 'x': {
        const auto offset = reader.offset();
        fields.offsetSeconds = offset;
        return offset.has_value();
    }
    case 'z':
    case 'v':
    case 'V': {
        // offset() may have consumed "GMT" or a sign before it failed, so the position is put back
        // before the same text is tried as a zone name.
        const qsizetype start = reader.pos;
        if (const auto offset = reader.offset()) {
            fields.offsetSeconds = offset;
            return true;
        }
        reader.pos = start;
        return matchesSystemZoneName(reader);
    }
    default:
        return reader.matchLiteral(QString(token.count, letter));
    }
}

// Places two digits in the hundred years that start 80 years before today. If this year is 2025,
// the window starts at 1945: 45 stays 1945, while 44 first gives 1944, lies before the window and
// becomes 2044.
qint64 yearFromTwoDigits(qint64 twoDigits)
{
    const int startYear = LWClock::today().year() - 80;
    qint64 year = (startYear / 100) * 100 + twoDigits;
    if (year < startYear)
        year += 100;
    return year;
}

} // namespace

// Splits a pattern into tokens. A run of one letter is one field, and its length is the count; a
// different letter starts a new field, so "yyyyMMdd" gives three. Quoted text and all non-letters
// become literals, and two quotes in a row outside a quoted section stand for one quote character.
QList<Token> tokenize(const QString& pattern)
{
    QList<Token> tokens;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\'')) {
            if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('\'')) {
                appendLiteral(tokens, QStringLiteral("'"));
                i += 2;
            } else {
                appendLiteral(tokens, readQuoted(pattern, i));
            }
            continue;
        }
        if (isAsciiLetter(c)) {
            qsizetype j = i;
            while (j < pattern.size() && pattern[j] == c)
                ++j;
            tokens.append(Token { c, static_cast<int>(j - i), QString() });
            i = j;
            continue;
        }
        appendLiteral(tokens, QString(c));
        ++i;
    }
    return tokens;
}

// The reverse of tokenize. Only letters need quoting; a quote character is doubled both inside and
// outside a quoted section, so it need not open or close one. The literal "o'clock" becomes
// 'o''clock'.
QString patternFromTokens(const QList<Token>& tokens)
{
    QString pattern;
    for (const Token& token : tokens) {
        if (token.isField()) {
            pattern += QString(token.count, token.letter);
            continue;
        }
        bool quoting = false;
        for (const QChar ch : token.literal) {
            if (ch == QLatin1Char('\'')) {
                pattern += QStringLiteral("''");
            } else if (isAsciiLetter(ch)) {
                if (!quoting)
                    pattern += QLatin1Char('\'');
                quoting = true;
                pattern += ch;
            } else {
                if (quoting)
                    pattern += QLatin1Char('\'');
                quoting = false;
                pattern += ch;
            }
        }
        if (quoting)
            pattern += QLatin1Char('\'');
    }
    return pattern;
}

// Rewrites a Qt date format in the Unicode notation, where several letters differ: "dddd, d MMMM
// yyyy" becomes "EEEE, d MMMM y". It needs two passes, since the AM/PM marker that decides the
// meaning of "h" usually comes after it.
QString patternFromQtFormat(const QString& qtFormat)
{
    // Qt's "h" is the 12-hour clock only when the format also shows the AM/PM marker.
    bool hasMarker = false;
    {
        qsizetype i = 0;
        while (i < qtFormat.size()) {
            if (qtFormat[i] == QLatin1Char('\'')) {
                // Quoted text is skipped so that an "a" inside it is not taken for the marker.
                readQuoted(qtFormat, i);
                continue;
            }
            if (qtFormat[i] == QLatin1Char('A') || qtFormat[i] == QLatin1Char('a'))
                hasMarker = true;
            ++i;
        }
    }
    QList<Token> tokens;
    qsizetype i = 0;
    while (i < qtFormat.size()) {
        const QChar c = qtFormat[i];
        if (c == QLatin1Char('\'')) {
            if (i + 1 < qtFormat.size() && qtFormat[i + 1] == QLatin1Char('\'')) {
                appendLiteral(tokens, QStringLiteral("'"));
                i += 2;
            } else {
                appendLiteral(tokens, readQuoted(qtFormat, i));
            }
            continue;
        }
        if (!isAsciiLetter(c)) {
            appendLiteral(tokens, QString(c));
            ++i;
            continue;
        }
        if (c == QLatin1Char('A') || c == QLatin1Char('a')) {
            // The marker is "AP" or a lone "A" in either case, and both become one "a" field. With
            // it "h:mm AP" turns into "h:mm a"; without it "h:mm" turns into "H:mm".
            i += (i + 1 < qtFormat.size()
                     && (qtFormat[i + 1] == QLatin1Char('P') || qtFormat[i + 1] == QLatin1Char('p')))
                ? 2
                : 1;
            tokens.append(Token { QLatin1Char('a'), 1, QString() });
            continue;
        }
        qsizetype j = i;
        while (j < qtFormat.size() && qtFormat[j] == c)
            ++j;
        const int count = static_cast<int>(j - i);
        i = j;
        auto field = [&](char letter, int n) { tokens.append(Token { QLatin1Char(letter), n, QString() }); };
        switch (c.unicode()) {
        case 'd':
            if (count <= 2)
                field('d', count);
            else
                field('E', count == 3 ? 3 : 4);
            break;
        case 'M':
            field('M', std::min(count, 4));
            break;
        case 'y':
            if (count == 2)
                field('y', 2);
            else if (count >= 3)
                field('y', 1);
            else
                appendLiteral(tokens, QStringLiteral("y"));
            break;
        case 'h':
            field(hasMarker ? 'h' : 'H', std::min(count, 2));
            break;
        case 'H':
            field('H', std::min(count, 2));
            break;
        case 'm':
            field('m', std::min(count, 2));
            break;
        case 's':
            field('s', std::min(count, 2));
            break;
        case 'z':
            field('S', count >= 3 ? 3 : 1);
            break;
        case 't':
            field('z', count >= 4 ? 4 : 1);
            break;
        default:
            // Letters without a meaning here stay text. patternFromTokens puts them in quotes, so
            // they are not mistaken for fields when the new pattern is read.
            appendLiteral(tokens, QString(count, c));
            break;
        }
    }
    return patternFromTokens(tokens);
}

// Removes the first field with this letter together with one neighbouring separator. The separator
// after it is preferred, so "M/d/yy" without M is "d/yy"; a field at the end takes the one before
// it, so "d. MMMM y" without y is "d. MMMM". A pattern without the letter comes back unchanged.
QString patternWithoutField(const QString& pattern, QChar letter)
{
    QList<Token> tokens = tokenize(pattern);
    qsizetype index = -1;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        if (tokens[k].isField() && tokens[k].letter == letter) {
            index = k;
            break;
        }
    }
    if (index < 0)
        return pattern;
    // Only spaces and punctuation count as a separator. A literal with a word in it, such as " de
    // ", stays in the pattern.
    const auto isJoiner = [](const Token& token) {
        if (token.isField())
            return false;
        for (const QChar ch : token.literal)
            if (!ch.isSpace() && !ch.isPunct())
                return false;
        return true;
    };
    tokens.removeAt(index);
    if (index < tokens.size() && isJoiner(tokens[index]))
        tokens.removeAt(index);
    else if (index > 0 && isJoiner(tokens[index - 1]))
        tokens.removeAt(index - 1);
    return patternFromTokens(tokens);
}

QString format(
    const QDateTime& date, const QString& pattern, const QLocale& locale, const std::optional<QTimeZone>& zone)
{
    if (!date.isValid())
        return QString();
    // The conversion comes before any field is written, because the zone can change the day and
    // even the year, not just the hour.
    const QDateTime inZone = zone ? date.toTimeZone(*zone) : date.toLocalTime();
    QString text;
    for (const Token& token : tokenize(pattern))
        text += token.isField() ? fieldText(token, inZone, locale, zone) : token.literal;
    return text;
}

QDateTime parse(
    const QString& text, const QString& pattern, const QLocale& locale, const std::optional<QTimeZone>& zone)
{
    const QList<Token> tokens = tokenize(pattern);
    // An empty pattern names no date, so even an empty text fails instead of giving the default
    // date.
    if (tokens.isEmpty())
        return QDateTime();
    Reader reader(text, locale);
    Fields fields;
    reader.skipSpaces();
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const Token& token = tokens[k];
        if (!token.isField()) {
            if (!reader.matchLiteral(token.literal))
                return QDateTime();
            continue;
        }
        // Numbers written together without a separator ("yyyyMMdd") are told apart by their widths.
        const bool abutting = isNumericField(token) && k + 1 < tokens.size() && isNumericField(tokens[k + 1]);
        // In "yyyyMMdd" the year and the month are each followed by another number and are held to
        // 4 and 2 digits; without that, the year would swallow all of "20240229". The last field
        // has no number after it and is read without a fixed width.
        if (!readField(reader, token, abutting ? token.count : 0, fields))
            return QDateTime();
    }
    reader.skipSpaces();
    // Text left over after the last token is a failure, so a date followed by other words is not
    // accepted.
    if (!reader.atEnd())
        return QDateTime();

    // Parts the text does not give fall back to 1 January 2000 at midnight, so a time-only pattern
    // such as "HH:mm" gives that time on that day.
    qint64 year = fields.year.value_or(2000);
    if (fields.yearHasTwoDigits)
        year = yearFromTwoDigits(year);
    // Turns an era year into an astronomical one, in which 1 BC is 0: 44 BC becomes -43. This has
    // to follow the two-digit step, which works on the year as written.
    if (fields.beforeCommonEra)
        year = 1 - year;
    int month = fields.month.value_or(1);
    int day = fields.day.value_or(1);
    // The day of the year decides only when neither month nor day was read. It is passed as a day
    // of January for the helper to carry into later months: day 60 is 29 February in a leap year
    // and 1 March otherwise. Noon in UTC keeps the result clear of day boundaries and clock
    // changes.
    if (fields.dayOfYear && !fields.month && !fields.day) {
        const int daysInYear = QKNSDateAdditions::isLeapYear(static_cast<int32_t>(year)) ? 366 : 365;
        if (*fields.dayOfYear < 1 || *fields.dayOfYear > daysInYear)
            return QDateTime();
        const QDate first = QKNSDateAdditions::dateWithYearMonthDayHourMinuteSecondTimeZone(
            static_cast<int32_t>(year), 1, *fields.dayOfYear, 12, 0, 0, QTimeZone::utc())
                                .date();
        month = first.month();
        day = first.day();
    }
    // A day the month does not have, such as 30 February, is refused here and not carried over
    // into the next month.
    if (year < -9999 || year > 99999 || month < 1 || month > 12 || day < 1
        || day > QKDaysInMonth(month, static_cast<int32_t>(year)))
        return QDateTime();

    int hour = 0;
    if (fields.hour24)
        hour = *fields.hour24;
    else if (fields.hour12)
        hour = (*fields.hour12 % 12) + (fields.afternoon.value_or(false) ? 12 : 0);
    else if (fields.hour11)
        hour = *fields.hour11 + (fields.afternoon.value_or(false) ? 12 : 0);
    const int minute = fields.minute.value_or(0);
    const int second = fields.second.value_or(0);
    const int millisecond = fields.millisecond.value_or(0);

    // An offset in the text fixes the instant, and zone only decides how the result is expressed:
    // "10:00 +0200" with UTC as the zone gives 08:00 UTC. Without an offset, the fields are taken
    // as clock time in zone itself.
    if (fields.offsetSeconds) {
        const QDateTime fixed = QKNSDateAdditions::dateWithYearMonthDayHourMinuteSecondTimeZone(
            static_cast<int32_t>(year), month, day, hour, minute, second, QTimeZone(*fields.offsetSeconds));
        const QDateTime withMilliseconds = fixed.addMSecs(millisecond);
        return zone ? withMilliseconds.toTimeZone(*zone) : withMilliseconds.toLocalTime();
    }
    const QDateTime result = QKNSDateAdditions::dateWithYearMonthDayHourMinuteSecondTimeZone(
        static_cast<int32_t>(year), month, day, hour, minute, second, zone);
    // The helper takes whole seconds, so the milliseconds are added afterwards, and only to a
    // valid date.
    return result.isValid() ? result.addMSecs(millisecond) : result;
}

} // namespace QKDateFormatterPatterns
