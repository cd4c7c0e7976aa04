/*
 * Turns a computed account summary into the flat, ordered list of rows that a report shows. For
 * each period it lays down a date header, the entries if the summary lists them, the chosen
 * subtotal lists and then the totals; with two or more periods the whole window follows as a
 * closing section built by the same helpers. Names are sorted and bar lengths scaled during the
 * build, and description, to/from and type subtotals are changed in place in the data passed in,
 * whereas category nodes are copied into new rows. Category subtotals are a tree, which is
 * flattened either with full paths or as one block per parent.
 */
#include "reports/core/LGRAccountSummaryRows.h"

#include "foundation/QKRounding.h"
#include "model/LGRAccountsDocumentInterface.h"
#include "model/LGRCategory.h"
#include "model/LGRModelSupport.h"
#include "model/recurring/LGRAccountSummary.h"
#include "model/recurring/LGRFilter.h"
#include "model/recurring/LGRFilterCondition.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace {

// Rows that carry nothing of their own are made once per build and appended wherever the list needs them.
struct SharedRows {
    // The same object stands at many positions in the list, so a value written to it would show at
    // all of them, and its address can't tell one position from another. The list's shared
    // pointers keep it alive after this struct is gone.
    std::shared_ptr<LGRAccountSummaryItem> blank = std::make_shared<LGRAccountSummaryBlankItem>();
    std::shared_ptr<LGRAccountSummaryItem> descriptions
        = std::make_shared<LGRAccountSummarySubtotalByDescriptionsItem>();
    std::shared_ptr<LGRAccountSummaryItem> toFroms = std::make_shared<LGRAccountSummarySubtotalByToFromsItem>();
    std::shared_ptr<LGRAccountSummaryItem> types = std::make_shared<LGRAccountSummarySubtotalByTypesItem>();
    std::shared_ptr<LGRAccountSummaryItem> categories = std::make_shared<LGRAccountSummarySubtotalByCategoriesItem>();
};

// A row holds either an entry or an item. Every row but an entry's own goes through here with a
// null entry; appendEntry builds the other kind itself.
void append(LGRAccountSummaryRowList& rows, std::shared_ptr<LGRAccountSummaryItem> item)
{
    rows.append(LGRAccountSummaryRow { nullptr, std::move(item) });
}

// The row's type alone says what the figure means, so the caller must name the type that belongs
// to the amount it passes.
template <typename Item> void appendAmount(LGRAccountSummaryRowList& rows, double amount)
{
    auto item = std::make_shared<Item>();
    item->setAmount(amount);
    append(rows, std::move(item));
}

// A zero range would make every bar infinite; a list of zeros draws no bars instead.
double valueRange(double largest)
{
    return largest == 0.0 ? 1.0 : largest;
}

// The sign is kept: -50 against a range of 200 gives -0.25, and the largest amount gives 1 or -1.
// The range must come from valueRange, which rules out a division by zero.
float percentage(double roundedAmount, double range)
{
    return float(roundedAmount / range);
}

// The split is shown only when both sides are nonzero. A subtotal made up of deposits alone gets
// no extra rows, since there is nothing to split.
void appendBreakouts(LGRAccountSummaryRowList& rows, const LGRAccountSummarySubtotalItem& node)
{
    if (node.depositsTotal() != 0.0 && node.debitsTotal() != 0.0) {
        appendAmount<LGRAccountSummarySubtotalDepositsBreakoutItem>(rows, node.depositsTotal());
        appendAmount<LGRAccountSummarySubtotalDebitsBreakoutItem>(rows, node.debitsTotal());
    }
}

// Sorts a copy of the list, but its pointers still lead to the same items. The sort is stable, so
// items whose names compare equal keep the order they came in.
template <typename List> List sortedByName(const List& list)
{
    List sorted = list;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const auto& a, const auto& b) { return LGRAccountSummaryRows::nameLess(a->name(), b->name()); });
    return sorted;
}

// One subtotal list (descriptions, to/froms or types). The result's own rows are sorted in place and given their
// bar lengths, so the rows shown are the model's objects with the model's figures.
void appendSubtotalList(
    LGRAccountSummaryRowList& rows, LGRAccountSummarySubtotalItemList& list, const char* placeholder)
{
    if (list.isEmpty()) {
        auto none = std::make_shared<LGRAccountSummarySubtotalItem>();
        none->setName(LGRAccountSummaryRows::placeholder("No Entries"));
        append(rows, std::move(none));
        return;
    }
    // The sorted order is written back to the list passed in. Sorting has to come before the
    // placeholder is set, because it is what brings an empty name to the front, and only the first
    // item is checked.
    list = sortedByName(list);
    if (list.first()->name().isEmpty())
        list.first()->setName(LGRAccountSummaryRows::placeholder(placeholder));
    double largest = 0.0;
    // The largest magnitude sets the scale, so debits and deposits share it: with amounts -200 and
    // 50 the range is 200 and the lengths are -1 and 0.25.
    for (const auto& item : list)
        largest = std::max(largest, std::fabs(item->amount()));
    const double range = valueRange(largest);
    for (const auto& item : list) {
        item->setRelativePercentage(percentage(item->amount(), range));
        append(rows, item);
        appendBreakouts(rows, *item);
    }
}

void appendTotals(
    LGRAccountSummaryRowList& rows, const LGRAccountSummary& summary, const LGRAccountSummarySubtotalPeriod& period)
{
    auto count = std::make_shared<LGRAccountSummaryEntryCountItem>();
    count->setNumEntries(period.numberOfEntries());
    append(rows, std::move(count));
    if (summary.showDebits())
        appendAmount<LGRAccountSummaryDebitsTotalItem>(rows, period.debitsTotal());
    if (summary.showDeposits())
        appendAmount<LGRAccountSummaryDepositsTotalItem>(rows, period.depositsTotal());
    // Here 0 gives the resolved total alone, 1 the unresolved total alone and 2 both, unresolved
    // first. Any other value gives neither.
    const int32_t resolved = summary.showResolved();
    if (resolved == 1 || resolved == 2)
        appendAmount<LGRAccountSummaryUnresolvedTotalItem>(rows, period.unresolvedTotal());
    if (resolved == 0 || resolved == 2)
        appendAmount<LGRAccountSummaryResolvedTotalItem>(rows, period.resolvedTotal());
    // The codes run the other way round from a plain flag: 0 gives the deductible total, 1 the
    // taxable total and 2 both.
    const int32_t deductible = summary.showTaxDeductible();
    if (deductible == 0 || deductible == 2)
        appendAmount<LGRAccountSummaryTaxDeductibleTotalItem>(rows, period.taxDeductibleTotal());
    if (deductible == 1 || deductible == 2)
        appendAmount<LGRAccountSummaryTaxableTotalItem>(rows, period.taxableTotal());
}

void appendTotalAndBalance(
    LGRAccountSummaryRowList& rows, const std::shared_ptr<LGRAccountSummarySubtotalPeriod>& period)
{
    appendAmount<LGRAccountSummaryTotalItem>(rows, period->total());
    // The balance row is given the period itself and not a figure, which is why this function
    // takes a shared pointer where appendTotals takes a reference.
    auto balance = std::make_shared<LGRAccountSummaryEndingBalanceItem>();
    balance->setSubtotalPeriod(period);
    append(rows, std::move(balance));
}

void appendEntry(LGRAccountSummaryRowList& rows, const LGRAccountSummary& summary,
    const std::shared_ptr<LGRAccountEntry>& entry, LGRAccountsDocumentInterface* document,
    const std::shared_ptr<LGRFilterCondition>& textCondition)
{
    rows.append(LGRAccountSummaryRow { entry, nullptr });
    // The extra row appears if there is a description or a category the document can find. Without
    // a document only the description counts.
    if (!entry->description().isEmpty() || (document && document->categoryWithIdee(entry->category()))) {
        auto description = std::make_shared<LGRAccountSummaryEntryDescriptionItem>();
        description->setEntry(entry);
        append(rows, std::move(description));
    }
    // The filters narrow a local list, so the entry keeps all its split lines. With both a smart
    // folder and a text condition, the second works on what the first let through, and a line must
    // pass both to be shown.
    LGRAccountEntrySplitLineItemList lines = entry->splitLineItems();
    if (summary.smartFolder())
        lines = summary.smartFolder()->filterSplitLineItems(lines);
    if (textCondition)
        lines = textCondition->filterSplitLineItems(lines);
    for (const auto& line : lines) {
        std::shared_ptr<LGRAccountSummarySplitLineItem> row;
        // A line of exactly zero gets the positive row.
        if (line->amount() < 0)
            row = std::make_shared<LGRAccountSummaryNegativeSplitLineItem>();
        else
            row = std::make_shared<LGRAccountSummaryPositiveSplitLineItem>();
        row->setEntry(entry);
        row->setSplitLineItem(line);
        append(rows, std::move(row));
    }
}

// Null means that the grouping has no placeholder, as for style 1, grouping by account; the caller
// then leaves an empty group name as it is.
const char* groupPlaceholder(int32_t style)
{
    switch (style) {
    case 2:
        return "No Type";
    case 3:
        return "No Description";
    case 4:
        return "No To/From";
    case 5:
        return "No Category";
    default:
        return nullptr;
    }
}

} // namespace

// Empty names come before all others. Two empty names compare as equal, neither less than the
// other, which std::stable_sort needs from its comparison. Code that gives a placeholder to the
// first item alone relies on this order.
bool LGRAccountSummaryRows::nameLess(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && !b.isEmpty();
    return LGRModelSupport::standardCompare(a, b) < 0;
}

// The text is looked up in the report view's translation context and put in brackets, so "No Type"
// becomes "[No Type]" when there is no translation.
QString LGRAccountSummaryRows::placeholder(const char* text)
{
    return QStringLiteral("[%1]").arg(QCoreApplication::translate("LGRAccountSummaryView", text));
}

// Null data gives an empty list. The build reorders and renames objects inside the data, so the
// same data must not be read or built from on another thread meanwhile.
LGRAccountSummaryRowList LGRAccountSummaryRows::rowsForSummaryData(const LGRAccountSummary& summary,
    const std::shared_ptr<LGRAccountSummaryData>& dataHandle, LGRAccountsDocumentInterface* document)
{
    LGRAccountSummaryRowList rows;
    if (!dataHandle)
        return rows;
    LGRAccountSummaryData& data = *dataHandle;
    const int32_t grouping = summary.groupEntriesStyle();
    // Grouping by account says nothing when there is only one account.
    const bool groupHeaders = grouping == 1 ? summary.accounts().size() > 1 : grouping != 0;
    const SharedRows shared;
    const bool extended = summary.parentCategorySubtotalsIncludeSubcategorySubtotals();
    // Stays null unless the summary's filter is on, and appendEntry then shows split lines without
    // a text test.
    const std::shared_ptr<LGRFilterCondition> textCondition = summary.filter() ? summary.filterCondition() : nullptr;

    for (const auto& period : data.subtotalPeriods()) {
        // Taken by reference, so the placeholder reaches the period's own group and the header row
        // made from it below.
        auto& groups = period->entryGroups();
        // The model sorts the groups by name, so the group of entries without a value is the first one.
        if (groupHeaders && !groups.isEmpty() && groups.first()->name().isEmpty())
            if (const char* text = groupPlaceholder(grouping))
                groups.first()->setName(placeholder(text));

        auto header = std::make_shared<LGRAccountSummarySubtotalHeaderItem>();
        header->setStartDate(period->startDate());
        header->setEndDate(period->endDate());
        append(rows, std::move(header));

        // Only style 1 lists entries. Groups are still walked when headers are off, so the entries
        // appear in group order without a heading.
        if (summary.showStyle() == 1) {
            for (const auto& group : groups) {
                if (groupHeaders) {
                    append(rows, shared.blank);
                    auto groupHeader = std::make_shared<LGRAccountSummaryGroupEntriesHeaderItem>();
                    groupHeader->setName(group->name());
                    groupHeader->setAmount(group->total());
                    append(rows, std::move(groupHeader));
                }
                for (const auto& entry : group->entries())
                    appendEntry(rows, summary, entry, document, textCondition);
            }
        }
        append(rows, shared.blank);

        if (summary.subtotalDescriptions()) {
            append(rows, shared.descriptions);
            appendSubtotalList(rows, period->descriptionsSubtotals(), "No Description");
        }
        if (summary.subtotalToFroms()) {
            // The blank row above already separates the first subtotal list, so a later list adds
            // its own only if another came before it. With descriptions off, the to/from list
            // therefore follows a single blank.
            if (summary.subtotalDescriptions())
                append(rows, shared.blank);
            append(rows, shared.toFroms);
            appendSubtotalList(rows, period->toFromsSubtotals(), "No To/From");
        }
        if (summary.subtotalTypes()) {
            if (summary.subtotalDescriptions() || summary.subtotalToFroms())
                append(rows, shared.blank);
            append(rows, shared.types);
            appendSubtotalList(rows, period->typesSubtotals(), "No Type");
        }
        if (summary.subtotalCategories()) {
            if (summary.subtotalDescriptions() || summary.subtotalToFroms() || summary.subtotalTypes())
                append(rows, shared.blank);
            append(rows, shared.categories);
            processSummaryCategorySubtotals(rows, period->categoriesSubtotals(), extended);
        }
        append(rows, shared.blank);
        appendTotals(rows, summary, *period);
        append(rows, shared.blank);
        appendTotalAndBalance(rows, period);
        append(rows, shared.blank);
        append(rows, shared.blank);
    }

    // With one period the overall section would cover the same window again, and with none there
    // is nothing to sum up, so the list ends here.
    if (data.subtotalPeriods().size() < 2)
        return rows;

    // The overall section: the whole window as one period.
    append(rows, shared.blank);
    append(rows, std::make_shared<LGRAccountSummaryOverallSummaryHeaderItem>());
    append(rows, shared.blank);
    if (summary.subtotalDescriptions()) {
        append(rows, shared.descriptions);
        appendSubtotalList(rows, data.descriptionsSubtotals(), "No Description");
    }
    if (summary.subtotalToFroms()) {
        if (summary.subtotalDescriptions())
            append(rows, shared.blank);
        append(rows, shared.toFroms);
        appendSubtotalList(rows, data.toFromsSubtotals(), "No To/From");
    }
    if (summary.subtotalTypes()) {
        if (summary.subtotalDescriptions() || summary.subtotalToFroms())
            append(rows, shared.blank);
        append(rows, shared.types);
        appendSubtotalList(rows, data.typesSubtotals(), "No Type");
    }
    if (summary.subtotalCategories()) {
        append(rows, shared.blank);
        append(rows, shared.categories);
        processSummaryCategorySubtotals(rows, data.categoriesSubtotals(), extended);
    }
    append(rows, shared.blank);
    // The data object is itself a period spanning the whole window, so the helpers that total one
    // period serve here unchanged.
    appendTotals(rows, summary, data);
    append(rows, shared.blank);
    appendTotalAndBalance(rows, dataHandle);
    return rows;
}

void LGRAccountSummaryRows::processSummaryCategorySubtotals(
    LGRAccountSummaryRowList& rows, const LGRAccountSummaryCategorySubtotalItemList& nodes, bool extended)
{
    if (nodes.isEmpty()) {
        auto none = std::make_shared<LGRAccountSummarySubtotalItem>();
        none->setName(placeholder("No Entries"));
        append(rows, std::move(none));
        return;
    }
    // One range for the whole tree: a subcategory's bar is measured against the largest category anywhere.
    double largest = 0.0;
    // Takes in nodes at every depth, because a subcategory can outweigh the top categories, for
    // instance when a deposit and a debit cancel out in the parent.
    for (const auto& node : LGRAccountSummary::allCategorySubtotalsForCategorySubtotals(nodes))
        largest = std::max(largest, std::fabs(node->amount()));
    // The flag picks only the layout here; both branches show each node's amount as the
    // computation left it.
    if (extended)
        processSummaryCategorySubtotalsExtended(rows, nodes, QString(), valueRange(largest));
    else
        processSummaryCategorySubtotalsFlat(rows, nodes, QString(), valueRange(largest));
}

namespace {

// A null parent marks the top level, so the test is isNull and not isEmpty. "Lunch" under "Food"
// becomes "Food:Lunch".
QString fullPath(const QString& parentName, const QString& name)
{
    return parentName.isNull() ? name : parentName + QLatin1Char(':') + name;
}

template <typename Row>
void appendCategoryRow(LGRAccountSummaryRowList& rows, const LGRAccountSummaryCategorySubtotalItem& node,
    const QString& name, double valueRangeLength)
{
    auto row = std::make_shared<Row>();
    // The node's own name decides, not the one passed in, since a path below a parent is never
    // empty even when the node has no name.
    row->setName(node.name().isEmpty() ? LGRAccountSummaryRows::placeholder("No Category") : name);
    row->setAmount(node.amount());
    row->setRelativePercentage(percentage(row->amount(), valueRangeLength));
    append(rows, std::move(row));
    appendBreakouts(rows, node);
}

} // namespace

// Each category is followed at once by its whole subtree, siblings in name order: Food,
// Food:Lunch, Home. A node without children ends the recursion, as the loop then has nothing to
// do.
void LGRAccountSummaryRows::processSummaryCategorySubtotalsFlat(LGRAccountSummaryRowList& rows,
    const LGRAccountSummaryCategorySubtotalItemList& nodes, const QString& parentName, double valueRangeLength)
{
    for (const auto& node : sortedByName(nodes)) {
        const QString path = fullPath(parentName, node->name());
        appendCategoryRow<LGRAccountSummaryCategorySubtotalItem>(rows, *node, path, valueRangeLength);
        processSummaryCategorySubtotalsFlat(rows, node->children(), path, valueRangeLength);
    }
}

// Writes one level as a block, then a block for each node that has children. Auto and Food, with
// Lunch under Food, give Auto, Food, a blank, the header "Food" and Lunch. Rows carry the bare
// name because the header above them holds the path.
void LGRAccountSummaryRows::processSummaryCategorySubtotalsExtended(LGRAccountSummaryRowList& rows,
    const LGRAccountSummaryCategorySubtotalItemList& nodes, const QString& parentName, double valueRangeLength)
{
    if (nodes.isEmpty())
        return;
    const auto blank = std::make_shared<LGRAccountSummaryBlankItem>();
    const auto sorted = sortedByName(nodes);
    const bool topLevel = parentName.isNull();
    if (!topLevel) {
        auto header = std::make_shared<LGRAccountSummarySubtotalByCategoryItem>();
        header->setName(parentName);
        append(rows, std::move(header));
    }
    for (const auto& node : sorted) {
        if (topLevel)
            appendCategoryRow<LGRAccountSummarySubtotalItem>(rows, *node, node->name(), valueRangeLength);
        else
            appendCategoryRow<LGRAccountSummaryCategorySubtotalItem>(rows, *node, node->name(), valueRangeLength);
    }
    // A second pass is needed so that a level's rows stay together; descending in the first loop
    // would put a child block between siblings. The range is passed down unchanged, which keeps
    // bars comparable across blocks.
    for (const auto& node : sorted) {
        if (node->children().isEmpty())
            continue;
        append(rows, blank);
        processSummaryCategorySubtotalsExtended(
            rows, node->children(), fullPath(parentName, node->name()), valueRangeLength);
    }
}
