#pragma once

#include "model/recurring/LGRAccountSummaryData.h"

#include "foundation/UIID.h"

#include <QList>
#include <QString>
#include <memory>

class LGRAccountSummary;

// One computation of a summary, in three steps so that the heavy part can run on a worker thread without reading
// the model the main thread owns:
//   1. the constructor (main thread) resolves the window, selects the entries through the summary's filters and
//      copies every value the computation reads (amounts already converted, names, categories, the passing split
//      lines, the balance points' sources) into a snapshot of its own;
//   2. run() (any one thread) computes the periods, groups, totals and subtotal rows from that snapshot only; its
//      row-lookup memo belongs to this computation, so computations never share state;
//   3. finish() (main thread) stores the balance points on the summary and hands over the result.
// The result lists the real entries for the report; run() never reads them, it only passes the handles on.
class LGRAccountSummaryComputation {
public:
    explicit LGRAccountSummaryComputation(LGRAccountSummary& summary);
    ~LGRAccountSummaryComputation();
    LGRAccountSummaryComputation(const LGRAccountSummaryComputation&) = delete;
    LGRAccountSummaryComputation& operator=(const LGRAccountSummaryComputation&) = delete;

    void run();
    std::shared_ptr<LGRAccountSummaryData> finish(LGRAccountSummary& summary);
    const std::shared_ptr<LGRAccountSummaryData>& result() const { return m_result; }
    const QList<LGRAccountSummaryBalanceEntry>& balanceEntries() const { return m_balanceEntries; }

    struct LineFact {
        QString description;
        QString toFrom;
        QString categoryPath;
        double amount = 0.0; // converted
    };
    struct GroupCopy {
        QString value;
        std::shared_ptr<LGRAccountEntry> copy;
        double total = 0.0; // converted total of the copy's lines
    };
    struct EntryFact {
        std::shared_ptr<LGRAccountEntry> entry;
        UIID idee;
        int32_t date = 0;
        bool debit = false;
        bool deposit = false;
        bool cleared = false;
        bool taxDeductible = false;
        bool isVoid = false;
        bool split = false;
        double groupAmount = 0.0; // converted split total or amount: what a group adds up
        double countingAmount = 0.0; // converted sum of the passing lines, or the converted amount
        QString description;
        QString toFrom;
        QString typeName;
        QString categoryPath;
        QString accountName;
        const void* account = nullptr;
        QList<LineFact> passingLines;
        QList<GroupCopy> groupCopies; // split entries under the description, to/from or category grouping
    };
    struct BalanceFact {
        int32_t date = 0;
        UIID idee;
        bool isVoid = false;
        double amount = 0.0; // converted
    };

private:
    std::shared_ptr<LGRAccountSummarySubtotalPeriod> subtotalEntries(
        QList<const EntryFact*> entries, int32_t startDate, int32_t endDate);
    double runningBalanceBeforeDate(int32_t date) const;
    double runningBalanceThroughDate(int32_t date) const;
    void mergeCategories(const LGRAccountSummaryCategorySubtotalItemList& rows, const QString& parent,
        LGRAccountSummaryCategorySubtotalItemList& overall);

    // Options and window, as they were when the snapshot was taken.
    int32_t m_startDate = 0;
    int32_t m_endDate = 0;
    int32_t m_subtotalPeriodStyle = 2;
    int32_t m_groupEntriesStyle = 0;
    bool m_parentSubtotals = true;
    double m_startingBalance = 0.0;

    LGRAccountEntryList m_selected; // in the selection's order
    QList<EntryFact> m_facts; // parallel to m_selected
    QList<BalanceFact> m_balanceFacts;

    QList<LGRAccountSummaryBalanceEntry> m_balanceEntries;
    std::shared_ptr<LGRAccountSummaryData> m_result;
    LGRSubtotalLookupMemo m_memo;
};
