/*
 * Checks the report's figures over the stored document in two ways: against the model's own
 * figures for 24 combinations of period, grouping and subcategory settings, and against monthly
 * sums worked out by hand. Settings are changed on the summary, and the report must be reloaded
 * before its rows are read.
 */
#include "StoredDocumentReportFixture.h"
#include "SummaryRowsTestSupport.h"

#include "foundation/LGRCurrency.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRCategory.h"
#include "model/recurring/LGRAccountSummary.h"
#include "reports/core/LGRAccountSummaryReport.h"

using namespace documenttest;
using namespace reportstest;

namespace {

using StoredDocumentReportTest = StoredDocumentReportFixture;

TEST_F(StoredDocumentReportTest, EveryFigureIsTheModelsInTheSummarysCurrency)
{
    ASSERT_NO_FATAL_FAILURE(build());
    LGRAccountSummaryReport report;
    report.setSummary(summary);
    report.setDocument(document.get());
    for (int periodStyle : { 2, 3 })
        for (int grouping = 0; grouping <= 5; ++grouping)
            for (bool extended : { false, true }) {
                SCOPED_TRACE(testing::Message()
                    << "period " << periodStyle << " grouping " << grouping << " extended " << extended);
                summary->setSubtotalPeriodStyle(periodStyle);
                summary->setGroupEntriesStyle(grouping);
                summary->setParentCategorySubtotalsIncludeSubcategorySubtotals(extended);
                report.reloadData();
                expectFiguresAreTheModels(report.summaryData(), figuresOf(*summary->summary()), extended);
            }

    // By hand, monthly: January's deposits are the salary and the interest converted from euros into the
    // document's currency at the document's rate; the void fee counts in no April total.
    summary->setSubtotalPeriodStyle(2);
    // Only the period and grouping are set back here; the subcategory setting stays true from the
    // last pass of the loops.
    summary->setGroupEntriesStyle(0);
    report.reloadData();
    const auto euro = document->currencyWithCode(QStringLiteral("EUR"));
    const double interest = euro->convertAmountToCurrency(50, *document->currency());
    QList<double> deposits, totals;
    for (const auto& row : report.summaryData()) {
        // The cast is unchecked, so the kind has to be tested first.
        if (row.kind() == 101)
            deposits.append(static_cast<const LGRAccountSummaryAmountItem*>(row.item.get())->value());
        if (row.kind() == 108)
            totals.append(static_cast<const LGRAccountSummaryAmountItem*>(row.item.get())->value());
    }
    ASSERT_EQ(deposits.size(), 5); // four months and the overall section
    // January comes to 2000 + 50 × 2 = 2100, which also shows that the rate survived being stored
    // and read back.
    EXPECT_DOUBLE_EQ(deposits.at(0), 2000 + interest);
    EXPECT_DOUBLE_EQ(interest, 100.0);
    // Index 3 is April: -5 and -7 make -12, where counting the void -20 would give -32.
    EXPECT_DOUBLE_EQ(totals.at(3), -12.0);
}

} // namespace
