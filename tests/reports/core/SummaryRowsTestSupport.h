/*
 * Turns summary report rows into plain text for comparison with expected listings, and checks the
 * figures in rows against those of a summary's model. For the second use, figuresOf flattens the
 * periods of a model result, and the result as a whole, into hashes whose keys start with a
 * section name. expectFiguresAreTheModels then walks the rows in order, rebuilds the same keys
 * from the header rows it passes, and compares what it finds under them. The key format is
 * therefore shared by the collecting and the checking functions and has to change in both
 * together.
 */
#pragma once

#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/recurring/LGRAccountSummaryData.h"
#include "reports/core/LGRAccountSummaryRows.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace reportstest {

inline QString money(double value)
{
    return QString::number(value, 'f', 2);
}

// The value stays a signed fraction and is not scaled to a hundred: -150 against a largest figure
// of 2000 prints as -0.075.
inline QString percent(float value)
{
    return QString::number(double(value), 'f', 3);
}

// One line per row: its kind, then what the row shows.
inline QString render(const LGRAccountSummaryRowList& rows)
{
    QStringList lines;
    for (const auto& row : rows) {
        // Entry rows are told apart first because they are printed from row.entry, while the code
        // below reads row.item.
        if (row.isEntry()) {
            // The description and the amount go into one arg call, so a description that itself
            // contains something like %3 is not taken for a place marker.
            lines.append(QStringLiteral("40 %1 %2 %3")
                             .arg(row.entry->date())
                             .arg(row.entry->description(), money(row.entry->amount())));
            continue;
        }
        const LGRAccountSummaryItem* item = row.item.get();
        QString text;
        // The first cast that succeeds decides the text, so a class has to be tested ahead of any
        // class it derives from; otherwise the base's shorter text would be printed.
        if (auto subtotal = dynamic_cast<const LGRAccountSummarySubtotalItem*>(item))
            text = QStringLiteral("%1 %2 %3")
                       .arg(subtotal->name(), money(subtotal->amount()), percent(subtotal->relativePercentage()));
        else if (auto amount = dynamic_cast<const LGRAccountSummaryAmountItem*>(item))
            text = money(amount->amount());
        else if (auto header = dynamic_cast<const LGRAccountSummarySubtotalHeaderItem*>(item))
            text = QStringLiteral("%1-%2").arg(header->startDate()).arg(header->endDate());
        else if (auto group = dynamic_cast<const LGRAccountSummaryGroupEntriesHeaderItem*>(item))
            text = QStringLiteral("%1 %2").arg(group->name(), money(group->amount()));
        else if (auto named = dynamic_cast<const LGRAccountSummaryNamedItem*>(item))
            text = named->name();
        else if (auto line = dynamic_cast<const LGRAccountSummarySplitLineItem*>(item))
            text = QStringLiteral("%1 %2").arg(
                line->splitLineItem()->description(), money(line->splitLineItem()->amount()));
        else if (auto described = dynamic_cast<const LGRAccountSummaryEntryItem*>(item))
            text = described->entry()->description();
        else if (auto count = dynamic_cast<const LGRAccountSummaryEntryCountItem*>(item))
            text = QString::number(count->numEntries());
        else if (auto balance = dynamic_cast<const LGRAccountSummaryPeriodItem*>(item))
            text = QStringLiteral("%1 %2")
                       .arg(balance->subtotalPeriod()->endDate())
                       .arg(money(balance->subtotalPeriod()->endingBalance()));
        // An item that matches no cast, or whose text is empty, prints its type alone, which is
        // how a bare -1 line comes about.
        lines.append(
            text.isEmpty() ? QString::number(item->type()) : QStringLiteral("%1 %2").arg(item->type()).arg(text));
    }
    return lines.join(QLatin1Char('\n'));
}

// The figures of a model result that a report may show, by the section they belong to: the rows must show exactly
// these, so a figure taken from the wrong period, list or currency is caught.
struct ModelFigures {
    QHash<QString, double> lists; // "<section>|<list>|<name>" -> amount
    QHash<QString, double> categories; // "<section>|<full path>" -> amount
    QHash<QString, double> totals; // "<section>|<kind>" -> value
    QHash<QString, int64_t> counts;
    QHash<QString, double> balances;
    QHash<QString, double> groups; // "<section>|<group name>" -> total
};

// Walks the tree depth first, storing each node under its full path: Roof below Repairs below Home
// becomes Home:Repairs:Roof after the section and a bar.
inline void collectCategories(ModelFigures& figures, const QString& section,
    const LGRAccountSummaryCategorySubtotalItemList& nodes, const QString& parent)
{
    for (const auto& node : nodes) {
        // A null parent marks the top level. Testing for null rather than for empty lets a parent
        // whose name is empty but not null still contribute its colon.
        const QString path = parent.isNull() ? node->name() : parent + QLatin1Char(':') + node->name();
        figures.categories.insert(section + QLatin1Char('|') + path, node->amount());
        collectCategories(figures, section, node->children(), path);
    }
}

inline void collectPeriod(ModelFigures& figures, const QString& section, const LGRAccountSummarySubtotalPeriod& period)
{
    // The strings are the kinds of the header rows that open these lists, so the checker can form
    // the same key from the header it last saw.
    const std::pair<const char*, const LGRAccountSummarySubtotalItemList*> lists[]
        = { { "3", &period.descriptionsSubtotals() }, { "4", &period.toFromsSubtotals() },
              { "5", &period.typesSubtotals() } };
    for (const auto& [kind, list] : lists)
        for (const auto& item : *list)
            figures.lists.insert(
                section + QLatin1Char('|') + QLatin1String(kind) + QLatin1Char('|') + item->name(), item->amount());
    collectCategories(figures, section, period.categoriesSubtotals(), QString());
    // The numbers are the row kinds that show each total, which lets a row's own kind serve as the
    // lookup key.
    const std::pair<int, double> totals[] = { { 101, period.depositsTotal() }, { 102, period.debitsTotal() },
        { 104, period.resolvedTotal() }, { 105, period.unresolvedTotal() }, { 106, period.taxDeductibleTotal() },
        { 107, period.taxableTotal() }, { 108, period.total() } };
    for (const auto& [kind, value] : totals)
        figures.totals.insert(section + QLatin1Char('|') + QString::number(kind), value);
    figures.counts.insert(section, period.numberOfEntries());
    figures.balances.insert(section, period.endingBalance());
    for (const auto& group : period.entryGroups())
        figures.groups.insert(section + QLatin1Char('|') + group->name(), group->total());
}

inline ModelFigures figuresOf(const LGRAccountSummaryData& data)
{
    ModelFigures figures;
    // Periods are told apart by their start date alone, so two periods starting on the same day
    // would overwrite each other's figures.
    for (const auto& period : data.subtotalPeriods())
        collectPeriod(figures, QString::number(period->startDate()), *period);
    // The result object is itself passed as a period, so the overall figures go through the same
    // collection as the others.
    collectPeriod(figures, QStringLiteral("overall"), data);
    return figures;
}

// Rows show a bracketed placeholder such as [No Type] for a missing name. Any name with a leading
// bracket is treated as one, so test data should not use real names that start that way.
inline QString unbracketed(const QString& name)
{
    return name.startsWith(QLatin1Char('[')) ? QString(QStringLiteral("")) : name;
}

// Walks the rows and checks every figure against an independent computation of the same summary: the model's own
// number for that section and name, and each bar's length against the largest figure of its list.
inline void expectFiguresAreTheModels(const LGRAccountSummaryRowList& rows, const ModelFigures& model, bool extended)
{
    // Section, list and categoryPath carry the context set by header rows forward to the figure
    // rows below them, so the result depends on the row order.
    QString section;
    QString list;
    QStringList categoryPath; // extended style: the section's parent path
    QHash<QString, double> largestOfList;
    for (const auto& [key, amount] : model.lists.asKeyValueRange()) {
        // Keeps the first two fields of the key, so 20240101|3|Rent counts towards 20240101|3.
        // Magnitudes are compared, which lets a large debit set the scale as well as a deposit.
        const QString listKey = key.section(QLatin1Char('|'), 0, 1);
        largestOfList[listKey] = std::max(largestOfList.value(listKey), std::fabs(amount));
    }
    // Categories have one maximum per section, taken over all depths, so a subcategory can set the
    // scale for its parents.
    QHash<QString, double> largestOfTree;
    for (const auto& [key, amount] : model.categories.asKeyValueRange()) {
        const QString tree = key.section(QLatin1Char('|'), 0, 0);
        largestOfTree[tree] = std::max(largestOfTree.value(tree), std::fabs(amount));
    }
    int checked = 0;
    for (const auto& row : rows) {
        if (row.isEntry())
            continue;
        const int kind = row.kind();
        const auto* item = row.item.get();
        if (kind == 1) {
            section = QString::number(static_cast<const LGRAccountSummarySubtotalHeaderItem*>(item)->startDate());
        } else if (kind == 200) {
            section = QStringLiteral("overall");
        } else if (kind >= 3 && kind <= 6) {
            // Clearing the path makes the rows that follow count as top level until a parent
            // header of kind 7 appears.
            list = QString::number(kind);
            categoryPath.clear();
        } else if (kind == 7) {
            categoryPath = static_cast<const LGRAccountSummaryNamedItem*>(item)->name().split(QLatin1Char(':'));
        } else if (kind == 0 || kind == 8) {
            const auto* subtotal = static_cast<const LGRAccountSummarySubtotalItem*>(item);
            // This placeholder stands for an empty list and has no counterpart in the model, so it
            // is only required to be zero and is not counted as checked.
            if (subtotal->name() == LGRAccountSummaryRows::placeholder("No Entries")) {
                EXPECT_EQ(subtotal->amount(), 0.0);
                continue;
            }
            double expected = 0.0;
            double largest = 1.0;
            if (list == QLatin1String("6")) {
                QString path = unbracketed(subtotal->name());
                // Extended rows show only the last part of the name: Roof under the header
                // Home:Repairs is looked up as Home:Repairs:Roof.
                if (extended && !categoryPath.isEmpty())
                    path = categoryPath.join(QLatin1Char(':')) + QLatin1Char(':') + path;
                const QString key = section + QLatin1Char('|') + path;
                // A failed ASSERT leaves this function at once, so the remaining rows go
                // unchecked, but the calling test carries on.
                ASSERT_TRUE(model.categories.contains(key)) << key.toStdString();
                expected = model.categories.value(key);
                largest = largestOfTree.value(section);
                // Extended style uses kind 0 for top-level categories and 8 below them; flat style
                // uses 8 at every depth.
                EXPECT_EQ(kind, extended && categoryPath.isEmpty() ? 0 : 8) << key.toStdString();
            } else {
                const QString key
                    = section + QLatin1Char('|') + list + QLatin1Char('|') + unbracketed(subtotal->name());
                ASSERT_TRUE(model.lists.contains(key)) << key.toStdString();
                expected = model.lists.value(key);
                largest = largestOfList.value(section + QLatin1Char('|') + list);
            }
            // The comparison is exact, so the rows must carry the model's number unrounded.
            EXPECT_EQ(subtotal->amount(), expected) << section.toStdString() << " " << subtotal->name().toStdString();
            // When the largest figure is zero the divisor becomes one, so a list of zeros expects
            // bars of length zero instead of a division by zero.
            EXPECT_FLOAT_EQ(subtotal->relativePercentage(), float(expected / (largest == 0.0 ? 1.0 : largest)));
            ++checked;
        } else if (kind >= 101 && kind <= 108) {
            const QString key = section + QLatin1Char('|') + QString::number(kind);
            EXPECT_EQ(static_cast<const LGRAccountSummaryAmountItem*>(item)->value(), model.totals.value(key))
                << key.toStdString();
            ++checked;
        } else if (kind == 150) {
            EXPECT_EQ(
                static_cast<const LGRAccountSummaryEntryCountItem*>(item)->numEntries(), model.counts.value(section));
        } else if (kind == 170) {
            EXPECT_EQ(static_cast<const LGRAccountSummaryPeriodItem*>(item)->subtotalPeriod()->endingBalance(),
                model.balances.value(section));
            ++checked;
        } else if (kind == 300) {
            const auto* group = static_cast<const LGRAccountSummaryGroupEntriesHeaderItem*>(item);
            const QString key = section + QLatin1Char('|') + unbracketed(group->name());
            ASSERT_TRUE(model.groups.contains(key)) << key.toStdString();
            EXPECT_EQ(group->amount(), model.groups.value(key));
            ++checked;
        }
    }
    // Without this, an empty row list or one with no recognised figures would pass unnoticed.
    EXPECT_GT(checked, 0);
}

} // namespace reportstest
