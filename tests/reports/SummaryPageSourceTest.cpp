#include "core/StoredDocumentReportFixture.h"
#include "support/QtPrinters.h"

#include "interface/print/LGRPrintInfo.h"
#include "reports/LGRAccountSummaryPageSource.h"
#include "reports/LGRAccountSummaryPages.h"
#include "reports/LGRAccountSummaryView.h"

using namespace reportstest;

namespace {

class SummaryPageSourceTest : public StoredDocumentReportFixture { };

// The page source lays a print copy out for the paper it is given: its pages' rows and rectangles follow the
// report's whole-row paging, and a new paper lays it out anew.
TEST_F(SummaryPageSourceTest, PagesRowsAndRectanglesFollowThePaper)
{
    ASSERT_NO_FATAL_FAILURE(build());
    summary->setName(QStringLiteral("Budget"));
    LGRAccountSummaryView view;
    view.setDocument(document.get());
    view.setSummary(summary);
    view.setFrameSize(QSize(600, 400));

    for (const double scale : { 1.0, 0.5 }) {
        LGRPrintInfo info;
        info.setMargins(QMarginsF(36, 300, 36, 300)); // 192 points of paper a page: several pages
        info.setScale(scale);
        LGRAccountSummaryPageSource source(view);
        const int pages = source.paginate(info);
        ASSERT_TRUE(source.printCopy());
        const int rows = int(source.printCopy()->summaryData().size());
        const LGRAccountSummaryPages expected(192, scale, rows);
        EXPECT_EQ(pages, expected.pageCount()) << scale;
        EXPECT_GE(pages, 2) << scale;
        EXPECT_EQ(source.printCopy()->width(), 540); // the printable width
        double top = 0;
        for (int page = 1; page <= pages; ++page) {
            const auto [first, count] = source.rowsForPage(page);
            EXPECT_EQ(std::make_pair(first, count), expected.rowsForPage(page));
            // Rectangles tile the report from its top without gaps: the header, then each page's rows.
            const QRectF rect = source.rectForPage(page);
            EXPECT_DOUBLE_EQ(rect.top(), top) << "page " << page;
            EXPECT_DOUBLE_EQ(rect.height(), (page == 1 ? 120.0 : 0.0) + 18.0 * count);
            top = rect.bottom();
            EXPECT_TRUE(source.footerText(page).endsWith(QStringLiteral("Page %1").arg(page)));
        }
        EXPECT_TRUE(source.rectForPage(pages + 1).isNull());
    }
}

} // namespace
