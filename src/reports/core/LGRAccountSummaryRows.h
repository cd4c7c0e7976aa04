#pragma once

#include "model/LGRAccountEntry.h"
#include "model/recurring/LGRAccountSummaryData.h"
#include "model/recurring/LGRAccountSummaryItem.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

class LGRAccountSummary;
class LGRAccountsDocumentInterface;

// One row of a report: either a listed entry (the model's entry, or the copy of a split entry that carries only the
// lines of its group) or a row item whose kind says how it is drawn.
struct LGRAccountSummaryRow {
    std::shared_ptr<LGRAccountEntry> entry;
    std::shared_ptr<LGRAccountSummaryItem> item;

    bool isEntry() const { return entry != nullptr; }
    // The row kind; a listed entry counts as an entry row (40).
    int32_t kind() const { return entry ? 40 : item->type(); }
};

using LGRAccountSummaryRowList = QList<LGRAccountSummaryRow>;

// Turns a computed summary into the ordered rows of its report: the periods with their listed entries, the subtotal
// lists with the bar length of each row, the category rows in flat or extended style, the totals and balances, and
// the overall section when there are several periods. Every figure is taken from the computation's result, so it is
// already in the summary's currency and rounded as the model rounds it. Main thread: it reads the summary's options,
// the entries' split lines and the document's categories.
class LGRAccountSummaryRows {
public:
    // The result is changed in place (its subtotal lists are sorted, given percentages and placeholder names), so
    // each result is meant for one build.
    static LGRAccountSummaryRowList rowsForSummaryData(const LGRAccountSummary& summary,
        const std::shared_ptr<LGRAccountSummaryData>& data, LGRAccountsDocumentInterface* document);

    // The rows of one category tree, appended to rows: flat (full paths, depth first) or extended (top level
    // first, then a section per parent).
    static void processSummaryCategorySubtotals(
        LGRAccountSummaryRowList& rows, const LGRAccountSummaryCategorySubtotalItemList& nodes, bool extended);
    static void processSummaryCategorySubtotalsFlat(LGRAccountSummaryRowList& rows,
        const LGRAccountSummaryCategorySubtotalItemList& nodes, const QString& parentName, double valueRangeLength);
    static void processSummaryCategorySubtotalsExtended(LGRAccountSummaryRowList& rows,
        const LGRAccountSummaryCategorySubtotalItemList& nodes, const QString& parentName, double valueRangeLength);

    // The order of report names: the standard order people read (case-insensitive, digit runs by value), the
    // empty name first.
    static bool nameLess(const QString& a, const QString& b);
    // "[No Entries]" and its kin: a placeholder text in square brackets.
    static QString placeholder(const char* text);
};
