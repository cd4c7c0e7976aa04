/*
 * Holds the string work behind the boxes' lists and keeps no state of its own. Raw candidates are
 * first cleaned and ordered, then grouped under headers for a typed text, and the lookups walk the
 * resulting list past its headers. Grouping keeps the sorted order within each group, so a
 * completion is the first match in that order.
 */
#include "register/sheets/LGREntrySheetCompletion.h"

#include "foundation/QKStringSorting.h"
#include "interface/controls/QKComboBoxCell.h"

#include <QCoreApplication>
#include <algorithm>

namespace LGREntrySheetCompletion {

namespace {

QString trCompletion(const char* text)
{
    return QCoreApplication::translate("LGREntrySheetCompletion", text);
}

QString makeHeader(const char* format, const QString& text)
{
    // Both places are filled by one arg call, so a "%2" inside the typed text is not taken for the
    // marker's place.
    return trCompletion(format).arg(text, QKDisabledItemMarker);
}

} // namespace

bool isHeader(const QString& item)
{
    return isDisabledInComboBoxes(item);
}

QString categoryMatchText(const QString& text)
{
    QString result = text;
    while (result.endsWith(QLatin1Char(':')))
        result.chop(1);
    return result;
}

QStringList sortedCandidates(Kind kind, QStringList candidates)
{
    candidates.removeAll(QString());
    candidates.removeAll(QStringLiteral(""));
    if (kind == Category) {
        std::sort(candidates.begin(), candidates.end(),
            [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
        // std::unique drops equal neighbours only, so it depends on the sort above; "Auto" and
        // "auto" both stay.
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        return candidates;
    }
    return QKSortStringArray(candidates);
}

QStringList listForText(Kind kind, const QStringList& sorted, const QString& typed)
{
    const QString text = kind == Category ? categoryMatchText(typed) : typed;
    if (text.isEmpty())
        return sorted;
    QStringList starting;
    QStringList containing;
    for (const QString& item : sorted) {
        // For "car", "Car wash" is found at 0 and "New car" at 4; an item without it gives -1 and
        // joins neither group.
        const qsizetype at = item.indexOf(text, 0, Qt::CaseInsensitive);
        if (at == 0)
            starting.append(item);
        else if (at > 0)
            containing.append(item);
    }
    QStringList result;
    if (!starting.isEmpty()) {
        result.append(makeHeader("Items starting with \"%1\"%2", text));
        result.append(starting);
    }
    if (!containing.isEmpty()) {
        result.append(makeHeader("Items containing \"%1\"%2", text));
        result.append(containing);
    }
    // A typed text therefore gets at least one row, and a lone header is how the pop-up decision
    // recognises that nothing matches.
    if (result.isEmpty())
        result.append(makeHeader("No items matching \"%1\"%2", text));
    return result;
}

bool cacheServes(Kind kind, const QString& lastText, const QString& text, bool hasText)
{
    if (!hasText)
        return true;
    // Null marks a cache built without a text, that is the full list, which cannot stand in for a
    // filtered one.
    if (lastText.isNull())
        return false;
    if (kind == Category)
        return QString::compare(lastText, categoryMatchText(text), Qt::CaseInsensitive) == 0
            || QString::compare(categoryMatchText(lastText), categoryMatchText(text), Qt::CaseInsensitive) == 0;
    return lastText == text;
}

QString completedString(Kind kind, const QStringList& list, const QString& typed, bool cell)
{
    if (kind == NoKind)
        return cell ? typed : QStringLiteral("");
    const bool colon = kind == Category && typed.endsWith(QLatin1Char(':'));
    const QString text = kind == Category ? categoryMatchText(typed) : typed;
    for (const QString& item : list) {
        if (isHeader(item))
            continue;
        if (item.startsWith(text, Qt::CaseInsensitive))
            return colon ? item + QLatin1Char(':') : item;
    }
    // A category keeps the typed text in a box as well as in a cell; the cell flag matters for the
    // other kinds.
    if (kind == Category)
        return typed;
    return cell ? typed : QStringLiteral("");
}

int indexOfItemWithStringValue(const QStringList& list, const QString& text)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!isHeader(list.at(i)) && QString::compare(list.at(i), text, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace LGREntrySheetCompletion
