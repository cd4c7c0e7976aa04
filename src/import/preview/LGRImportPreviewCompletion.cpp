// The item lists of the entry sheets' completing fields: the preview's preferred lists (or category full names), the
// field's own value and the texts typed into the split lines, grouped under headers while the user types.

#include "import/preview/LGRImportPreviewController.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/QKStringSorting.h"

#include <QCoreApplication>
#include <QSet>

namespace {

QString header(const char* format, const QString& text)
{
    return QCoreApplication::translate("LGRImportPreviewController", format)
        .arg(text, LGRImportPreviewController::headerMarker());
}

// Steps 6 to 9 of every builder: the sorted items, then, for a typed text, the items starting with it and those
// containing it elsewhere, each group under its header.
QStringList groupedList(const QSet<QString>& items, const QString& text)
{
    QStringList list(items.cbegin(), items.cend());
    QKSortStringArray(list);
    if (text.isEmpty())
        return list;
    QStringList starting, containing;
    for (const QString& item : std::as_const(list)) {
        const qsizetype at = item.indexOf(text, 0, Qt::CaseInsensitive);
        if (at == 0)
            starting.append(item);
        else if (at > 0)
            containing.append(item);
    }
    QStringList result;
    if (!starting.isEmpty())
        result << header("Items starting with \"%1\"%2", text) << starting;
    if (!containing.isEmpty())
        result << header("Items containing \"%1\"%2", text) << containing;
    if (result.isEmpty())
        result << header("No items matching \"%1\"%2", text);
    return result;
}

QString withoutTrailingColons(QString text)
{
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

} // namespace

const QString& LGRImportPreviewController::headerMarker()
{
    static const QString marker = QStringLiteral("\u200B\u200B\u200B\u200B");
    return marker;
}

namespace {
// The to/from and description builders differ only in the preferred list, asked only when the cache cannot answer.
template <typename Preferred>
QStringList textList(const std::optional<QString>& text, const std::optional<QString>& lastString,
    const std::optional<QStringList>& cached, const LGRImportPreviewController::CompletionSources& sources,
    Preferred preferred)
{
    if (!sources.editing)
        return {};
    if (cached && (!text || (lastString && *lastString == *text)))
        return *cached;
    const QStringList list = preferred();
    QSet<QString> items(list.cbegin(), list.cend());
    if (!sources.fieldValue.isEmpty())
        items.insert(sources.fieldValue);
    for (const QString& line : sources.splitLineTexts)
        if (!line.isEmpty())
            items.insert(line);
    return groupedList(items, text.value_or(QString()));
}
} // namespace

QStringList LGRImportPreviewController::entrySheetToFroms(const std::optional<QString>& text,
    const std::optional<QString>& lastString, const std::optional<QStringList>& cached,
    const CompletionSources& sources)
{
    return textList(text, lastString, cached, sources,
        [&] { return sources.debit ? preferredTos() : preferredFroms(); });
}

QStringList LGRImportPreviewController::entrySheetDescriptions(const std::optional<QString>& text,
    const std::optional<QString>& lastString, const std::optional<QStringList>& cached,
    const CompletionSources& sources)
{
    return textList(text, lastString, cached, sources,
        [&] { return sources.debit ? preferredDebitDescriptions() : preferredDepositDescriptions(); });
}

QStringList LGRImportPreviewController::entrySheetCategories(const std::optional<QString>& text,
    const std::optional<QString>& lastString, const std::optional<QStringList>& cached,
    const CompletionSources& sources)
{
    if (!sources.editing)
        return {};
    const std::optional<QString> stripped = text ? std::optional<QString>(withoutTrailingColons(*text)) : std::nullopt;
    // The cached list was built for the text as typed: one ending in ":" never matches it again.
    if (cached && (!stripped || (lastString && lastString->compare(*stripped, Qt::CaseInsensitive) == 0)))
        return *cached;
    const QStringList names = allCategoriesFullNames();
    QSet<QString> items(names.cbegin(), names.cend());
    for (const QString& name : LGRAccountsDocument::categoryFullNamesInString(sources.fieldValue))
        items.insert(name);
    for (const QString& line : sources.splitLineTexts)
        for (const QString& name : LGRAccountsDocument::categoryFullNamesInString(line))
            items.insert(name);
    return groupedList(items, stripped.value_or(QString()));
}

std::optional<QString> LGRImportPreviewController::completedString(
    const QStringList& items, const QString& text, bool categories)
{
    const bool colon = categories && text.endsWith(QLatin1Char(':'));
    const QString typed = categories ? withoutTrailingColons(text) : text;
    for (const QString& item : items)
        if (!isHeader(item) && item.startsWith(typed, Qt::CaseInsensitive))
            return colon ? item + QLatin1Char(':') : item;
    return std::nullopt;
}
