/*
 * Compares strings under option flags and sorts lists, dropping neighbours that compare equal.
 * Without QKCompareLocalized both texts are first folded into keys, which are then compared by
 * code unit or by digit value. With it the collation handles case and digits, and only diacritics
 * are folded here. The sort takes the same two paths, and the sorting must come before the
 * removal, which looks only at neighbours.
 */
#include "foundation/QKStringSorting.h"

#include "foundation/QKNSStringAdditions.h"

#include <QLocale>
#include <algorithm>
#include <vector>

namespace {

QString prepared(const QString& text, QKStringCompareOptions options)
{
    QString result = text;
    // Decomposing splits "é" into "e" and a combining accent, so the accent can be dropped by its
    // category; recomposing joins what was split but not removed.
    if (options & QKCompareDiacriticInsensitive) {
        result = result.normalized(QString::NormalizationForm_D);
        result.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
        result = result.normalized(QString::NormalizationForm_C);
    }
    if (options & QKCompareCaseInsensitive)
        result = result.toCaseFolded();
    return result;
}

int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

int comparePrepared(const QString& left, const QString& right, QKStringCompareOptions options)
{
    if (options & QKCompareNumerically)
        return QKNSStringAdditions::numericCompare(left, right);
    return sign(QString::compare(left, right, Qt::CaseSensitive));
}

} // namespace

int QKCFStringCompare(const QString& a, const QString& b, QKStringCompareOptions options)
{
    if (options & QKCompareLocalized) {
        // Only the diacritic bit goes to prepared(); case is passed on as a flag, so the collation
        // sees the letters as written.
        const QKStringCompareOptions folding = options & QKCompareDiacriticInsensitive;
        return QKNSStringAdditions::localizedCompare(prepared(a, folding), prepared(b, folding), QLocale(),
            (options & QKCompareCaseInsensitive) != 0, (options & QKCompareNumerically) != 0);
    }
    return comparePrepared(prepared(a, options), prepared(b, options), options);
}

int QKCFStringCompareLocalized(const QString& a, const QString& b, void*)
{
    return QKNSStringAdditions::localizedCompare(a, b, QLocale(QLocale::English, QLocale::UnitedStates), true, false);
}

QStringList& QKSortStringArrayWithOptions(QStringList& list, QKStringCompareOptions options)
{
    if (options & QKCompareLocalized) {
        std::stable_sort(list.begin(), list.end(),
            [options](const QString& a, const QString& b) { return QKCFStringCompare(a, b, options) < 0; });
        // After a removal the index stays, so the item that moved up is compared with its new
        // neighbour.
        qsizetype i = 0;
        while (i + 1 < list.size()) {
            if (QKCFStringCompare(list.at(i), list.at(i + 1), options) == 0)
                list.removeAt(i);
            else
                ++i;
        }
        return list;
    }
    // Completion lists run to thousands of names: fold each once rather than in every comparison.
    struct Item {
        QString key;
        QString text;
    };
    std::vector<Item> items;
    items.reserve(size_t(list.size()));
    for (const QString& text : list)
        items.push_back(Item { prepared(text, options), text });
    // Stability decides which spelling survives: "Foo", "foo", "FOO" share the key "foo", keep
    // their input order, and "FOO" is left.
    std::stable_sort(items.begin(), items.end(),
        [options](const Item& a, const Item& b) { return comparePrepared(a.key, b.key, options) < 0; });
    list.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        // Of neighbours that compare equal the last one stays.
        if (i + 1 < items.size() && comparePrepared(items[i].key, items[i + 1].key, options) == 0)
            continue;
        list.append(items[i].text);
    }
    return list;
}

QStringList& QKSortStringArray(QStringList& list)
{
    return QKSortStringArrayWithOptions(list, QKCompareCaseInsensitive);
}
