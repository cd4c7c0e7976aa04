#include "foundation/LGRGroupingMarks.h"

#include <algorithm>

namespace LGRGroupingMarks {

namespace {

bool isDigit(QChar c)
{
    return c.category() == QChar::Number_DecimalDigit;
}

bool isApostrophe(QChar c)
{
    switch (c.unicode()) {
    case 0x0027: // the keyboard's apostrophe
    case 0x0060: // grave accent
    case 0x00B4: // acute accent
    case 0x02B9: // modifier letter prime
    case 0x02BC: // modifier letter apostrophe
    case 0x2018: // left single quotation mark
    case 0x2019: // right single quotation mark
    case 0x201B: // single high-reversed-9 quotation mark
    case 0x2032: // prime
    case 0xFF07: // fullwidth apostrophe
        return true;
    default:
        return false;
    }
}

} // namespace

bool isSpaceMark(QStringView mark)
{
    return mark.size() == 1 && mark.front().isSpace();
}

bool isApostropheMark(QStringView mark)
{
    return mark.size() == 1 && isApostrophe(mark.front());
}

QString withApostrophesAsMark(const QString& text, QStringView decimal, QStringView grouping)
{
    if (!isApostropheMark(grouping) || std::any_of(decimal.begin(), decimal.end(), isApostrophe))
        return text;
    QString result = text;
    for (QChar& c : result) {
        if (isApostrophe(c))
            c = grouping.front();
    }
    return result;
}

bool groupWholeGroups(QStringView text, QStringView decimal, QStringView grouping, int size, int secondary)
{
    if (grouping.isEmpty())
        return true;
    if (secondary <= 0)
        secondary = size;
    const bool spaces = isSpaceMark(grouping);
    // The length of the grouping mark at `at`, or 0 where none stands there.
    const auto markAt = [&](qsizetype at) -> qsizetype {
        if (!spaces)
            return text.mid(at).startsWith(grouping) ? grouping.size() : 0;
        if (at == 0 || !isDigit(text.at(at - 1)))
            return 0;
        qsizetype end = at;
        while (end < text.size() && text.at(end).isSpace())
            ++end;
        return end > at && end < text.size() && isDigit(text.at(end)) ? end - at : 0;
    };
    bool inFraction = false;
    int group = -1; // digits of the group the last mark opened; -1 before any mark
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (isDigit(c)) {
            if (group >= 0)
                ++group;
            ++i;
            continue;
        }
        if (const qsizetype mark = markAt(i)) {
            // A mark after the decimal mark, or one that follows no digit ("1,,650", ",650"), groups nothing.
            if (inFraction || i == 0 || !isDigit(text.at(i - 1)))
                return false;
            if (group >= 0 && group != size && group != secondary)
                return false;
            group = 0;
            i += mark;
            continue;
        }
        // The digits of the whole part end here: the group the last mark opened is the one before the decimal mark.
        if (group >= 0 && group != size)
            return false;
        group = -1;
        if (!inFraction && !decimal.isEmpty() && text.mid(i).startsWith(decimal)) {
            inFraction = true;
            i += decimal.size();
        } else {
            ++i;
        }
    }
    return group < 0 || group == size;
}

} // namespace LGRGroupingMarks
