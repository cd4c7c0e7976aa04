#include "import/readers/LGRImportTextValues.h"

#include "import/readers/LGRImport.h"

#include "foundation/LGRGroupingMarks.h"
#include "foundation/LGRSharedDateFormatters.h"
#include "foundation/QKDateFormats.h"
#include "foundation/QKNSCharacterSetAdditions.h"
#include "foundation/QKNSDateAdditions.h"
#include "foundation/QKNSStringAdditions.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

const char* const patterns[] = { "M/d/yy", "M/yy/d", "d/M/yy", "d/yy/M", "yy/d/M", "yy/M/d" };
const char* const fourDigitPatterns[] = { "M/d/yyyy", "M/yyyy/d", "d/M/yyyy", "d/yyyy/M", "yyyy/d/M", "yyyy/M/d" };

bool containsDatePunctuation(const QString& text)
{
    return QKNSCharacterSetAdditions::datePunctuationCharacterSet().containsCharacterOfString(text);
}

// The leading decimal digits of a piece (0 when it starts with none), saturating far above any valid date part.
int64_t leadingDigits(QStringView piece)
{
    int64_t value = 0;
    for (QChar c : piece) {
        if (c < u'0' || c > u'9')
            break;
        value = std::min<int64_t>(value * 10 + (c.unicode() - u'0'), int64_t(1) << 40);
    }
    return value;
}

// The date part of a date and time joined by "T" («2020-01-04T04:00:00», «2020-01-07T00:00:00Z», «20200104T0400»),
// as exports made from JSON write them: the time, with or without its zone, names no part of the day, and its
// hours would otherwise be read as the day («04T04»).
QStringView withoutTimeOfDay(QStringView text)
{
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if ((text.at(i) != u'T' && text.at(i) != u't') || !text.at(i - 1).isDigit() || !text.at(i + 1).isDigit())
            continue;
        // What follows is a time: digits, their separators and a zone (Z, or a sign and its hours).
        const QStringView time = text.mid(i + 1);
        const bool isTime = std::all_of(time.begin(), time.end(), [](QChar c) {
            return c.isDigit() || c == u':' || c == u'.' || c == u',' || c == u'+' || c == u'-' || c == u'Z'
                || c == u'z';
        });
        if (isTime)
            return text.left(i);
    }
    return text;
}

} // namespace

LGRImportTextValues::LGRImportTextValues()
{
    setDateFormat(0);
}

bool LGRImportTextValues::isValidDateFormatCode(int32_t code)
{
    return std::ranges::find(dateFormatCodes, code) != dateFormatCodes.end();
}

QString LGRImportTextValues::patternOfCode(int32_t code)
{
    if (!isValidDateFormatCode(code))
        return QString();
    return QString::fromLatin1(code < 10 ? patterns[code % 10] : fourDigitPatterns[code % 10]);
}

void LGRImportTextValues::setDateFormat(int32_t code)
{
    if (!isValidDateFormatCode(code))
        return;
    m_dateFormat = code % 10;
    m_dateFormatString = QString::fromLatin1(code < 10 ? patterns[m_dateFormat] : fourDigitPatterns[m_dateFormat]);
}

int32_t LGRImportTextValues::dateFormatCode() const
{
    return m_dateFormat + (m_dateFormatString.contains(QStringLiteral("yyyy")) ? 10 : 0);
}

void LGRImportTextValues::settleDateFormat(int32_t code)
{
    m_settledOrder = isValidDateFormatCode(code) ? code % 10 : -1;
}

int32_t LGRImportTextValues::orderOfPattern(const QString& pattern)
{
    // Where each field first stands, outside quoted text ("d 'de' MMMM 'de' y").
    qsizetype day = -1, month = -1, year = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'\'')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'd' && day < 0)
            day = i;
        else if ((c == u'M' || c == u'L') && month < 0)
            month = i;
        else if ((c == u'y' || c == u'Y' || c == u'u') && year < 0)
            year = i;
    }
    if (day < 0 || month < 0 || year < 0)
        return 0;
    if (year < day && year < month)
        return day < month ? 4 : 5;
    if (day < month)
        return year < month ? 3 : 2;
    return year < day ? 1 : 0;
}

int32_t LGRImportTextValues::regionDateOrder()
{
    return orderOfPattern(LGRShortDateFormat());
}

void LGRImportTextValues::setDecimalSeparator(const QString& separator)
{
    if (!separator.isNull())
        m_decimalSeparator = separator;
}

void LGRImportTextValues::setThousandsSeparator(const QString& separator)
{
    if (!separator.isNull())
        m_thousandsSeparator = separator;
}

QList<int64_t> LGRImportTextValues::dateStringComponents(const QString& text) const
{
    return dateStringComponents(text, nullptr);
}

QList<int64_t> LGRImportTextValues::dateStringComponents(const QString& text, int* monthNameAt) const
{
    if (monthNameAt)
        *monthNameAt = -1;
    const QString trimmed = withoutTimeOfDay(LGRImportSupport::trimSpacesAndTabs(text)).toString();
    const bool punctuated = containsDatePunctuation(trimmed);
    if (!punctuated && trimmed.size() == 6)
        return { leadingDigits(QStringView(trimmed).mid(0, 2)), leadingDigits(QStringView(trimmed).mid(2, 2)),
            leadingDigits(QStringView(trimmed).mid(4, 2)) };
    if (!punctuated && trimmed.size() == 8) {
        const QString beforeYear
            = m_dateFormatString.section(QLatin1Char('y'), 0, 0, QString::SectionCaseInsensitiveSeps);
        const int k = (beforeYear.contains(u'M', Qt::CaseInsensitive) ? 1 : 0)
            + (beforeYear.contains(u'd', Qt::CaseInsensitive) ? 1 : 0);
        const QStringView t(trimmed);
        if (k == 0)
            return { leadingDigits(t.mid(0, 4)), leadingDigits(t.mid(4, 2)), leadingDigits(t.mid(6, 2)) };
        if (k == 1)
            return { leadingDigits(t.mid(0, 2)), leadingDigits(t.mid(2, 4)), leadingDigits(t.mid(6, 2)) };
        return { leadingDigits(t.mid(0, 2)), leadingDigits(t.mid(2, 2)), leadingDigits(t.mid(4, 4)) };
    }
    if (!punctuated)
        return {};
    QList<int64_t> numbers;
    qsizetype i = 0;
    while (i < trimmed.size() && numbers.size() < 3) {
        while (i < trimmed.size() && !trimmed.at(i).isLetterOrNumber())
            ++i;
        const qsizetype start = i;
        while (i < trimmed.size() && trimmed.at(i).isLetterOrNumber())
            ++i;
        if (i == start)
            break;
        const QString run = trimmed.mid(start, i - start);
        // A run that starts with a digit names no month by name («4th», «04T04»): only runs of letters need the
        // locale's month names, and only they place the month wherever they stand.
        const bool named = run.at(0) < u'0' || run.at(0) > u'9';
        const int32_t month = named ? QKMonthNumberFromName(run) : 0;
        if (month != 0 && monthNameAt && *monthNameAt < 0)
            *monthNameAt = int(numbers.size());
        numbers << (month != 0 ? month : leadingDigits(run));
    }
    if (numbers.size() < 3)
        return {};
    return numbers;
}

int32_t LGRImportTextValues::validDateNumber(int64_t year, int64_t month, int64_t day)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return 0;
    if (day > QKDaysInMonth(int32_t(month), int32_t(year)))
        return 0;
    return int32_t(year * 10000 + month * 100 + day);
}

int32_t LGRImportTextValues::dateStringToDateNumber(const QString& text) const
{
    int monthNameAt = -1;
    const QList<int64_t> n = dateStringComponents(text, &monthNameAt);
    if (n.size() != 3)
        return 0;
    const int64_t a = n[0], b = n[1], c = n[2];
    int64_t month = 0, day = 0, year = 0;
    if (monthNameAt >= 0) {
        // A month written by name is the month wherever it stands («04 Nov 2009» under month-day-year is the 4th of
        // November); the two numbers keep the order the format gives the day and the year.
        QList<int64_t> numbers = n;
        month = numbers.takeAt(monthNameAt);
        const bool dayBeforeYear = m_dateFormat == 0 || m_dateFormat == 2 || m_dateFormat == 3;
        day = dayBeforeYear ? numbers[0] : numbers[1];
        year = dayBeforeYear ? numbers[1] : numbers[0];
    } else
        switch (m_dateFormat) {
        case 0:
            month = a;
            day = b;
            year = c;
            break;
        case 1:
            month = a;
            day = c;
            year = b;
            break;
        case 2:
            month = b;
            day = a;
            year = c;
            break;
        case 3:
            month = c;
            day = a;
            year = b;
            break;
        case 4:
            month = c;
            day = b;
            year = a;
            break;
        default:
            month = b;
            day = c;
            year = a;
            break;
        }
    if (year < 50)
        year += 2000;
    else if (year < 100)
        year += 1900;
    return validDateNumber(year, month, day);
}

bool LGRImportTextValues::readDate(QVariantMap& entry, const QString& text) const
{
    if (LGRImportSupport::trimSpacesAndTabs(text).isEmpty())
        return false;
    const int32_t date = dateStringToDateNumber(text);
    entry[LGRImportKeys::date] = date;
    if (date == 0)
        LGRImportSupport::addUnreadable(entry, LGRImportSupport::unreadableDateSentence(text));
    if (m_dateCheck)
        m_dateCheck->add(text, date);
    return true;
}

void LGRImportTextValues::startDateCheck(bool datesInAChosenColumn, bool orderDeclared)
{
    m_dateCheck = std::make_shared<LGRDateFormatCheck>(m_dateFormatString, m_dateFormat, datesInAChosenColumn,
        orderDeclared, regionDateOrder(), m_settledOrder == m_dateFormat);
}

void LGRImportTextValues::addDateFormatDoubts(QVariantMap& result)
{
    const LGRDateFormatCheck::Fit fit = m_dateCheck ? m_dateCheck->fit() : LGRDateFormatCheck::Fit();
    if (const QStringList doubts = dateFormatDoubts(); !doubts.isEmpty())
        result[LGRImportKeys::dateFormatDoubts] = doubts;
    if (fit.codes.size() == 1)
        result[LGRImportKeys::dateFormatReadingEveryDate] = fit.codes.first();
    else if (fit.codes.size() == 2)
        result[LGRImportKeys::dateFormatsReadingEveryDate] = QVariantMap {
            { LGRImportKeys::codes, QVariantList { fit.codes.at(0), fit.codes.at(1) } },
            { LGRImportKeys::example, fit.example },
        };
}

void LGRImportTextValues::removeDateFormatDoubts(QVariantMap& result)
{
    result.remove(LGRImportKeys::dateFormatDoubts);
    result.remove(LGRImportKeys::dateFormatReadingEveryDate);
    result.remove(LGRImportKeys::dateFormatsReadingEveryDate);
}

QStringList LGRImportTextValues::dateFormatDoubts()
{
    const QStringList doubts = m_dateCheck ? m_dateCheck->doubts() : QStringList();
    m_dateCheck.reset();
    return doubts;
}

bool LGRDateFormatCheck::isPlainNumber(const QString& text)
{
    // Digits with at most one decimal mark, thousands separators, and a sign or parentheses around them: «20.0»,
    // «-1,234.50». A sign between digits separates the parts of a date («2022-12-31»), as no number's does.
    const QStringView trimmed = LGRImportSupport::trimSpacesAndTabs(text);
    qsizetype digits = 0, marks = 0;
    bool signAfterDigit = false;
    for (QChar c : trimmed) {
        if (c.isDigit()) {
            if (signAfterDigit)
                return false;
            ++digits;
        } else if (c == u'.') {
            ++marks;
        } else if (c == u'-' || c == u'+') {
            signAfterDigit = signAfterDigit || digits > 0;
        } else if (c != u',' && c != u'(' && c != u')' && c != u' ') {
            return false;
        }
    }
    return digits > 0 && marks <= 1;
}

QList<int32_t> LGRDateFormatCheck::otherCodes(const QString& text) const
{
    // The orders a bank is likely to write, tried first: the region's own, then year first when the text starts with
    // a four-digit year («2022-12-03», «20221203»), else day first, then month first. Year-day-month and the orders
    // with the year in the middle come last: «2022-12-03» must not be offered as 12 March.
    const QStringView trimmed = LGRImportSupport::trimSpacesAndTabs(text);
    qsizetype lead = 0;
    while (lead < trimmed.size() && trimmed.at(lead).isDigit())
        ++lead;
    static constexpr int32_t yearFirst[] = { 5, 2, 0, 4, 1, 3 };
    static constexpr int32_t dayFirst[] = { 2, 0, 5, 4, 1, 3 };
    // The pattern names the year as the text writes it: four digits when a run of four or more holds it.
    qsizetype longestRun = 0;
    for (qsizetype i = 0, run = 0; i < trimmed.size(); ++i) {
        run = trimmed.at(i).isDigit() ? run + 1 : 0;
        longestRun = std::max(longestRun, run);
    }
    const int32_t years = longestRun >= 4 ? 10 : 0;
    QList<int32_t> codes;
    if (m_regionOrder != m_order && m_regionOrder >= 0 && m_regionOrder <= 5)
        codes << m_regionOrder + years;
    for (int32_t order : lead >= 4 ? yearFirst : dayFirst)
        if (order != m_order && order != m_regionOrder)
            codes << order + years;
    return codes;
}

QString LGRDateFormatCheck::patternReading(const QString& text) const
{
    for (int32_t code : otherCodes(text)) {
        LGRImportTextValues other;
        other.setDateFormat(code);
        if (other.dateStringToDateNumber(text) != 0)
            return other.dateFormat();
    }
    return QString();
}

QList<int32_t> LGRDateFormatCheck::readingsOf(int32_t code, const QStringList& texts)
{
    LGRImportTextValues other;
    other.setDateFormat(code);
    QList<int32_t> readings;
    readings.reserve(texts.size());
    for (const QString& text : texts) {
        const int32_t date = other.dateStringToDateNumber(text);
        if (date == 0)
            return {};
        readings << date;
    }
    return readings;
}

QString LGRDateFormatCheck::firstDifference(const QList<int32_t>& a, const QList<int32_t>& b, const QStringList& texts)
{
    for (qsizetype i = 0; i < std::min({ a.size(), b.size(), texts.size() }); ++i)
        if (a.at(i) != b.at(i))
            return texts.at(i);
    return QString();
}

namespace {

// The orders banks write their dates in: month, day, year; day, month, year; year, month, day. Only these are
// offered first where another format must read the file.
bool isCommonOrder(int32_t order)
{
    return order == 0 || order == 2 || order == 5;
}

// Day first and month first: the two orders that read one file of dates as different days, and so the only two a
// person is asked to choose between. A year first with two digits («29/05/08» as 8 May 2029) no bank writes.
bool isDayOrMonthFirst(int32_t order)
{
    return order == 0 || order == 2;
}

} // namespace

LGRDateFormatCheck::Fit LGRDateFormatCheck::fit() const
{
    Fit fit;
    // Not one value the chosen format reads, and none of the first that name no day another format reads: the
    // values are no dates (a column of amounts chosen as the dates), and no format is offered for them.
    if (m_dated == 0 && m_misfit.isEmpty())
        return fit;
    // Values no format reads (a statement's closing row whose words land in the dates' column: "Balance at start of
    // period") are no dates and decide nothing: the formats are weighed over the values that are dates.
    QStringList texts;
    QList<int32_t> dates;
    QString misfit;
    // A statement repeats its few texts that are no dates: each is tried once.
    QHash<QString, bool> readSomewhere;
    for (qsizetype i = 0; i < m_texts.size(); ++i) {
        if (m_dates.at(i) == 0) {
            const QString& text = m_texts.at(i);
            auto known = readSomewhere.constFind(text);
            if (known == readSomewhere.constEnd())
                known = readSomewhere.insert(text, !patternReading(text).isEmpty());
            if (!*known)
                continue;
            if (misfit.isEmpty())
                misfit = text;
        }
        texts << m_texts.at(i);
        dates << m_dates.at(i);
    }
    if (texts.isEmpty())
        return fit;
    if (!misfit.isEmpty()) {
        // Some dates name no day in the chosen format: the likeliest format that reads every one, and, where the
        // same with its day and month swapped reads every one too but as other days, that one beside it.
        QList<int32_t> first;
        for (int32_t code : otherCodes(misfit)) {
            if (!fit.codes.isEmpty() && !isDayOrMonthFirst(code % 10))
                continue;
            const QList<int32_t> readings = readingsOf(code, texts);
            if (readings.isEmpty())
                continue;
            if (fit.codes.isEmpty()) {
                fit.codes << code;
                first = readings;
                if (!isCommonOrder(code % 10))
                    return fit;
            } else if (const QString example = firstDifference(first, readings, texts); !example.isEmpty()) {
                fit.codes << code;
                fit.example = example;
                return fit;
            }
        }
        return fit;
    }
    // Every date names a day in the chosen format. Where the format with its day and month swapped reads every one
    // too, as other days for some («01/05/2026»: 5 January or 1 May), nothing tells which the file means: unless the
    // file says its order or the person chose this one over the other already, both are offered.
    if (m_orderDeclared || m_settled || !isDayOrMonthFirst(m_order))
        return fit;
    const int32_t years = m_pattern.contains(QStringLiteral("yyyy")) ? 10 : 0;
    const int32_t chosen = m_order + years;
    const int32_t swapped = (m_order == 0 ? 2 : 0) + years;
    const QList<int32_t> other = readingsOf(swapped, texts);
    if (other.isEmpty())
        return fit;
    const QString example = firstDifference(dates, other, texts);
    if (example.isEmpty())
        return fit;
    fit.codes = m_regionOrder == swapped % 10 ? QList<int32_t> { swapped, chosen } : QList<int32_t> { chosen, swapped };
    fit.example = example;
    return fit;
}

void LGRDateFormatCheck::add(const QString& text, int32_t dateNumber)
{
    m_texts << text;
    m_dates << dateNumber;
    const bool monthFirst = m_order == 0 || m_order == 1;
    if (monthFirst && !m_orderDeclared && text.contains(u'.')
        && std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); })) {
        // «03.11.25» and «3.11.2025» are day first wherever dates are written with full stops; «2025.11.03» is not.
        const QStringView trimmed = LGRImportSupport::trimSpacesAndTabs(text);
        qsizetype lead = 0;
        while (lead < trimmed.size() && trimmed.at(lead).isDigit())
            ++lead;
        // A day, a month and a year: two full stops («20.0» and «1.5» are amounts, not dates).
        if (lead >= 1 && lead <= 2 && lead < trimmed.size() && trimmed.at(lead) == u'.' && trimmed.count(u'.') >= 2
            && m_dotted++ == 0)
            m_firstDotted = text;
    }
    if (dateNumber != 0) {
        ++m_dated;
        return;
    }
    ++m_noDay;
    // Other formats are tried on the first few values that name no day only. A value another format reads is a
    // date in that format («20240102» is one, not a number); only one that none reads is said to be a number.
    constexpr int tries = 20;
    const bool plain = isPlainNumber(text);
    if (m_tried >= tries || (!m_misfit.isEmpty() && (!plain || !m_firstNumber.isEmpty())))
        return;
    ++m_tried;
    const QString pattern = patternReading(text);
    if (pattern.isEmpty()) {
        if (plain && m_firstNumber.isEmpty())
            m_firstNumber = text;
    } else if (m_misfit.isEmpty()) {
        m_misfit = text;
        m_misfitPattern = pattern;
    }
}

QStringList LGRDateFormatCheck::doubts() const
{
    const auto tr = [](const char* text, qsizetype n = -1) {
        return QCoreApplication::translate("LGRImportTextValues", text, nullptr, int(n));
    };
    QStringList doubts;
    // Not one date, and numbers among the values: the column read as dates holds amounts or the like.
    if (m_dated == 0 && !m_firstNumber.isEmpty())
        doubts << (m_datesInAChosenColumn
                ? tr("The values read as dates hold no dates: \"%1\" is a number. Choose the field that holds the "
                     "dates.")
                : tr("The values read as dates hold no dates: \"%1\" is a number."))
                      .arg(m_firstNumber.trimmed());
    if (!m_misfit.isEmpty())
        doubts << tr(
            "%n of the file's dates name no day in the date format %1, such as \"%2\", which %3 reads.", m_noDay)
                      .arg(m_pattern, m_misfit.trimmed(), m_misfitPattern);
    if (m_dotted > 0)
        doubts << tr("The file writes its dates with full stops, as in \"%1\", the way dates are written day first, "
                     "but the date format %2 reads the month first.")
                      .arg(m_firstDotted.trimmed(), m_pattern);
    return doubts;
}

QString LGRImportTextValues::keepAmountCharacters(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (c == u'-') {
            if (!result.isEmpty() && result.back() == u'-')
                result.chop(1);
            else
                result += c;
        } else if (c == u'.' || c.isDigit()) {
            result += c;
        }
    }
    return result;
}

QString LGRImportTextValues::tweakAmountString(const QString& text) const
{
    if (text.isNull() || text.isEmpty())
        return text;
    // Where the thousands separator is an apostrophe, any apostrophe is it: «1'250.00» typed with the keyboard's
    // where the region groups with «’».
    QString s = LGRGroupingMarks::withApostrophesAsMark(
        LGRImportSupport::trimSpacesAndTabs(text).toString(), m_decimalSeparator, m_thousandsSeparator);
    if (s.startsWith(u'(') && s.endsWith(u')') && s.size() >= 2)
        s = QLatin1Char('-') + s.mid(1, s.size() - 2);
    // An empty separator would match between every two characters: it does nothing.
    if (!m_thousandsSeparator.isEmpty())
        s.remove(m_thousandsSeparator, Qt::CaseSensitive);
    if (!m_decimalSeparator.isEmpty())
        s.replace(m_decimalSeparator, QStringLiteral("."), Qt::CaseSensitive);
    return keepAmountCharacters(s);
}

namespace {

// The currencies a bank writes beside an amount: the ISO codes of every locale (in capitals) and the local signs of
// more than one character («kr», «zł», «US$»). A sign of one letter («T», «R») is left out: beside digits it is far
// more often a field letter or a reference than money.
const QSet<QString>& knownCurrencies()
{
    static const QSet<QString> known = [] {
        QSet<QString> set;
        for (const QLocale& locale :
            QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
            const QString code = locale.currencySymbol(QLocale::CurrencyIsoCode);
            if (!code.isEmpty())
                set.insert(code);
            const QString sign = locale.currencySymbol(QLocale::CurrencySymbol).trimmed();
            if (sign.size() > 1)
                set.insert(sign);
        }
        return set;
    }();
    return known;
}

bool isCurrencyWord(QStringView word)
{
    if (knownCurrencies().contains(word.toString()))
        return true;
    // A sign may be written with a closing full stop («kr.») or without one.
    return word.endsWith(u'.') && knownCurrencies().contains(word.chopped(1).toString());
}

} // namespace

bool LGRImportTextValues::isAmountTextWithSeparators(
    const QString& text, const QString& decimalSeparator, const QString& thousandsSeparator)
{
    QString s = LGRGroupingMarks::withApostrophesAsMark(text, decimalSeparator, thousandsSeparator);
    if (!thousandsSeparator.isEmpty())
        s.remove(thousandsSeparator, Qt::CaseSensitive);
    if (!decimalSeparator.isEmpty())
        s.replace(decimalSeparator, QStringLiteral("\x01"), Qt::CaseSensitive);
    s = s.trimmed();
    // A word (letters, with the currency signs and full stop written with them) must be one currency, standing
    // before the first digit or after the last: «EUR 12,00», «12.00 kr», «US$5».
    const auto inWord = [](QChar c) { return c.isLetter() || c.category() == QChar::Symbol_Currency || c == u'.'; };
    const qsizetype firstDigit = std::find_if(s.begin(), s.end(), [](QChar c) { return c.isDigit(); }) - s.begin();
    qsizetype lastDigit = -1;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (s.at(i).isDigit())
            lastDigit = i;
    QString body;
    body.reserve(s.size());
    int words = 0;
    for (qsizetype i = 0; i < s.size();) {
        if (!s.at(i).isLetter()) {
            body += s.at(i++);
            continue;
        }
        qsizetype start = i;
        while (start > 0 && s.at(start - 1).category() == QChar::Symbol_Currency && body.endsWith(s.at(start - 1))) {
            --start;
            body.chop(1);
        }
        qsizetype end = i;
        while (end < s.size() && inWord(s.at(end)))
            ++end;
        if (++words > 1 || !(end <= firstDigit || start > lastDigit)
            || !isCurrencyWord(QStringView(s).mid(start, end - start)))
            return false;
        i = end;
    }
    int digits = 0;
    int marks = 0;
    int fractionDigits = 0;
    bool significant = false;
    bool seenDigit = false;
    bool signAfterDigit = false;
    for (QChar c : std::as_const(body)) {
        if (c.isDigit()) {
            // A sign between digits is no amount's («2009-04-20»); one after them is («12.00-»).
            if (signAfterDigit)
                return false;
            seenDigit = true;
            significant = significant || c.digitValue() != 0;
            // Digits beyond the cent are rounded away: they hold no amount a register keeps.
            if (marks == 1 && ++fractionDigits > 2)
                continue;
            if (significant && ++digits > maximumAmountDigits)
                return false;
        } else if (c == u'\x01') {
            if (++marks > 1)
                return false;
        } else if ((c == u'-' || c == u'+' || c == QChar(0x2212)) && seenDigit) {
            signAfterDigit = true;
        } else if (!(c.isSpace() || c == u'-' || c == u'+' || c == QChar(0x2212) || c == u'(' || c == u')'
                       || c.category() == QChar::Symbol_Currency)) {
            return false;
        }
    }
    // Letters alone («abc», «n/a») are text; a text with neither letters nor digits reads 0, as it always has.
    return seenDigit || words == 0;
}

namespace {

// The text without a grouping mark that stands before its first digit and opens a whole group of three, as some
// banks' exports write a negative amount below a thousand («-,104.50»): the mark groups nothing, and cleaning drops
// it as it drops every grouping mark. A mark before fewer or more digits («-,50», «,1045.00») stays, to be refused.
QString withoutLeadingGroupingMark(const QString& text, const QString& grouping)
{
    if (grouping.isEmpty() || LGRGroupingMarks::isSpaceMark(grouping))
        return text;
    const qsizetype firstDigit
        = std::find_if(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }) - text.begin();
    const qsizetype mark = text.indexOf(grouping);
    if (mark < 0 || mark + grouping.size() != firstDigit)
        return text;
    qsizetype end = firstDigit;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    if (end - firstDigit != 3)
        return text;
    QString without = text;
    without.remove(mark, grouping.size());
    return without;
}

} // namespace

bool LGRImportTextValues::isAmountWrittenWithSeparators(
    const QString& text, const QString& decimalSeparator, const QString& thousandsSeparator)
{
    // Groups of two may lead the last group of three, as "1,00,000" is written.
    const QString marked = LGRGroupingMarks::withApostrophesAsMark(text, decimalSeparator, thousandsSeparator);
    return isAmountTextWithSeparators(text, decimalSeparator, thousandsSeparator)
        && LGRGroupingMarks::groupWholeGroups(
            withoutLeadingGroupingMark(marked, thousandsSeparator), decimalSeparator, thousandsSeparator, 3, 2);
}

std::pair<QString, QString> LGRImportTextValues::separatorsForAmounts(
    const QStringList& amounts, const QString& decimalSeparator, const QString& thousandsSeparator)
{
    const auto readsAll = [&](const QString& decimal, const QString& thousands) {
        return std::all_of(amounts.begin(), amounts.end(),
            [&](const QString& text) { return isAmountWrittenWithSeparators(text, decimal, thousands); });
    };
    if (amounts.isEmpty() || readsAll(decimalSeparator, thousandsSeparator))
        return { decimalSeparator, thousandsSeparator };
    const std::pair<QString, QString> others[]
        = { { QStringLiteral("."), QStringLiteral(",") }, { QStringLiteral(","), QStringLiteral(".") } };
    for (const auto& [decimal, thousands] : others)
        if (readsAll(decimal, thousands))
            return { decimal, thousands };
    return { decimalSeparator, thousandsSeparator };
}

double LGRImportTextValues::amountValue(const QString& cleaned)
{
    std::string ascii;
    qsizetype i = 0;
    if (i < cleaned.size() && cleaned.at(i) == u'-') {
        ascii += '-';
        ++i;
    }
    bool digits = false;
    bool point = false;
    for (; i < cleaned.size(); ++i) {
        const QChar c = cleaned.at(i);
        if (c.isDigit()) {
            ascii += char('0' + c.digitValue());
            digits = true;
        } else if (c == u'.' && !point) {
            ascii += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    double value = 0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    (void)end;
    if (ec != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}
