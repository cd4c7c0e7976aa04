#include "foundation/QKDateFormats.h"

#include "foundation/QKDatesPrivate.h"

#include <QLocale>
#include <QStringList>
#include <array>
#include <mutex>

namespace {

bool isSeparatorCharacter(QChar ch)
{
    return !ch.isLetter() && !ch.isDigit();
}

// Where a field stands: the index of the first of its letters, or the pattern's length when it has none.
qsizetype positionOf(const QString& pattern, QStringView letters)
{
    qsizetype position = pattern.size();
    for (const QChar letter : letters) {
        const qsizetype index = pattern.indexOf(letter);
        if (index >= 0 && index < position)
            position = index;
    }
    return position;
}

// Puts the fields into three slots by their positions: a field's slot is the number of the other two fields that
// stand at or before it. Month, then day, then year are placed, so a later field takes a shared slot.
QString joinedInOrder(qsizetype dayPosition, qsizetype monthPosition, qsizetype yearPosition, const QString& day,
    const QString& month, const QString& year, const QString& separator)
{
    const auto slot = [](qsizetype own, qsizetype other1, qsizetype other2) {
        return (other1 <= own ? 1 : 0) + (other2 <= own ? 1 : 0);
    };
    std::array<QString, 3> slots;
    slots[slot(monthPosition, dayPosition, yearPosition)] = month;
    slots[slot(dayPosition, monthPosition, yearPosition)] = day;
    slots[slot(yearPosition, dayPosition, monthPosition)] = year;
    return slots[0] + separator + slots[1] + separator + slots[2];
}

// The run of the letter at a position ("MMM"); a null text when the pattern has no such letter.
QString runAt(const QString& pattern, qsizetype position)
{
    if (position >= pattern.size())
        return QString();
    qsizetype end = position;
    while (end < pattern.size() && pattern[end] == pattern[position])
        ++end;
    return pattern.mid(position, end - position);
}

struct MonthNames {
    QString localeName;
    QStringList shortNames;
    QStringList longNames;
};

} // namespace

QString LGRDateFormatWithFields(const QString& pattern, const QString& day, const QString& month, const QString& year)
{
    QString separator = QStringLiteral("/");
    for (const QChar ch : pattern) {
        if (isSeparatorCharacter(ch)) {
            separator = QString(ch);
            break;
        }
    }
    return joinedInOrder(positionOf(pattern, u"d"), positionOf(pattern, u"ML"), positionOf(pattern, u"yYu"),
        day.isNull() ? QStringLiteral("d") : day, month.isNull() ? QStringLiteral("M") : month,
        year.isNull() ? QStringLiteral("yy") : year, separator);
}

QString LGRTwoDigitYearDateFormat(const QString& pattern)
{
    return LGRDateFormatWithFields(pattern, QStringLiteral("d"), QStringLiteral("M"), QStringLiteral("yy"));
}

QString QKDateFormatFromPattern(
    const QString& pattern, const QString& day, const QString& month, const QString& year, const QString& separator)
{
    QString joiner = separator;
    if (joiner.isNull()) {
        joiner = QStringLiteral("/");
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            if (!isSeparatorCharacter(pattern[i]))
                continue;
            qsizetype end = i;
            while (end < pattern.size() && isSeparatorCharacter(pattern[end]))
                ++end;
            // A run that no field follows is the end of the pattern, not a separator; its first character stands.
            joiner = end < pattern.size() ? pattern.mid(i, end - i) : QString(pattern[i]);
            break;
        }
    }
    const qsizetype dayPosition = positionOf(pattern, u"d");
    const qsizetype monthPosition = positionOf(pattern, u"M");
    const qsizetype yearPosition = positionOf(pattern, u"y");
    const auto field = [&](const QString& given, qsizetype position, const char* fallback) {
        if (!given.isNull())
            return given;
        const QString run = runAt(pattern, position);
        return run.isNull() ? QString::fromLatin1(fallback) : run;
    };
    return joinedInOrder(dayPosition, monthPosition, yearPosition, field(day, dayPosition, "d"),
        field(month, monthPosition, "M"), field(year, yearPosition, "yy"), joiner);
}

int32_t QKMonthNumberFromName(const QString& text)
{
    const int32_t number = QKDatesPrivate::intValue(text);
    if (number >= 1 && number <= 12)
        return number;

    // The names are read once per locale; a change of the language and region settings is seen at the next call.
    static std::mutex namesMutex;
    static MonthNames names;
    const QLocale locale;
    std::lock_guard lock(namesMutex);
    if (names.localeName != locale.name() || names.shortNames.isEmpty()) {
        names.localeName = locale.name();
        names.shortNames.clear();
        names.longNames.clear();
        for (int month = 1; month <= 12; ++month) {
            names.shortNames << locale.monthName(month, QLocale::ShortFormat);
            names.longNames << locale.monthName(month, QLocale::LongFormat);
        }
    }
    for (const QStringList* list : { &names.shortNames, &names.longNames }) {
        for (qsizetype i = 0; i < list->size(); ++i)
            if (text.compare(list->at(i), Qt::CaseInsensitive) == 0)
                return static_cast<int32_t>(i + 1);
    }
    return 0;
}
