/*
 * Prints an account summary and checks what lands on the paper: which rows go on which page, where
 * the header shows and what the footer says. Two tests send the view through a PDF printer and
 * read the pages back as text, while the third paints a single page onto a recording device to
 * measure the footer's baseline. The document has to be built before the view is given its
 * document and summary, and the tests refresh the report after changing the summary's entries,
 * because the expected pages follow from the row count.
 */
#include "support/QtPrinters.h"
#include "support/RecordingPaintDevice.h"
#include "core/StoredDocumentReportFixture.h"

#include "foundation/LGRSharedDateFormatters.h"
#include "platform/LWClock.h"
#include "reports/LGRAccountSummaryPages.h"
#include "reports/LGRAccountSummaryView.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace reportstest;
using lwtest::RecordingPaintDevice;

namespace {

// Prints through a PDF printer on US Letter with half-inch margins (720 × 540 points to print on) and reads the
// pages back as text.
QStringList printedPages(LGRAccountSummaryView& view, double scale, int* printed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageLayout(QPageLayout(
        QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36), QPageLayout::Point));
    *printed = view.print(printer, scale);
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
    // If pdftotext is missing or fails, the result is an empty list, so the callers' page counts
    // fail instead of passing on no text.
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
        return {};
    // pdftotext ends each page with a form feed, so three pages split into four pieces, the last
    // one blank and dropped below.
    QStringList pages = QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

class SummaryPrintTest : public StoredDocumentReportFixture {
protected:
    // A fatal failure in build() ends SetUp early, and GoogleTest then skips the test body, so no
    // test goes on with a half-made document.
    void SetUp() override
    {
        StoredDocumentReportFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(build());
        summary->setName(QStringLiteral("Budget"));
        view.setDocument(document.get());
        view.setSummary(summary);
        view.setFrameSize(QSize(600, 400));
    }

    // Adds listed entries until the report has exactly `rows` rows.
    void growTo(int rows)
    {
        summary->setSubtotalPeriodStyle(5);
        summary->setSubtotalDescriptions(false);
        summary->setSubtotalTypes(false);
        summary->setSubtotalToFroms(false);
        summary->setSubtotalCategories(false);
        LGRAccount& account = *document->accounts().first();
        // The rows are counted again after each entry. Going past the target fails the assertion
        // and leaves the loop, which would otherwise never end.
        for (int n = 0;; ++n) {
            view.report().refresh();
            const int now = int(view.summaryData().size());
            ASSERT_LE(now, rows);
            if (now == rows)
                return;
            auto entry = LGRAccountEntry::entry();
            entry->setIdee(document->nextIdee());
            // The dates run from 20240201 to 20240220, inside the summary's range of January to
            // April.
            entry->setDate(20240201 + n % 20);
            entry->setAmount(-(n + 1));
            entry->setIsDebit(true);
            // Padding to three digits keeps one name from being part of another: "Payee 1" would
            // also be found on a page that holds only "Payee 10".
            entry->setToFrom(QStringLiteral("Payee %1").arg(n, 3, 10, QLatin1Char('0')));
            account.addNewEntry(entry);
            LGRAccountEntryList entries = summary->entries();
            entries.append(entry);
            summary->setEntries(entries);
        }
    }

    LGRAccountSummaryView view;
};

TEST_F(SummaryPrintTest, PagesOfWholeRowsWithHeaderAndFooters)
{
    // The header takes 120 of the 720 points, leaving room for 33 rows of 18 points. Page 2 holds
    // 40, so 74 rows put a single row on page 3.
    ASSERT_NO_FATAL_FAILURE(growTo(74));
    int printed = 0;
    const QStringList pages = printedPages(view, 1.0, &printed);
    ASSERT_EQ(printed, 3);
    ASSERT_EQ(pages.size(), 3);
    // The header only on page 1.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Showing")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("Showing")));
    // Each listed entry on the page its row belongs to: rows 0-32, 33-72, 73.
    const LGRAccountSummaryPages layout(720, 1.0, 74);
    int listed = 0;
    const auto& rows = view.summaryData();
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).isEntry() || !rows.at(i).entry->toFrom().startsWith(QStringLiteral("Payee")))
            continue;
        const int page = i < 33 ? 0 : i < 73 ? 1 : 2;
        EXPECT_EQ(layout.rowsForPage(page + 1).first <= i, true);
        for (int other = 0; other < 3; ++other)
            EXPECT_EQ(pages[other].contains(rows.at(i).entry->toFrom()), other == page)
                << "row " << i << " page " << other + 1;
        ++listed;
    }
    EXPECT_GT(listed, 30);
    const QString today = LGRSharedDateFormatter()->stringFromDate(QDateTime(LWClock::today(), QTime(12, 0)));
    for (int page = 0; page < 3; ++page) {
        // The date is escaped because it may hold pattern characters such as a dot, and the
        // closing anchor requires the footer to be the last text on its page.
        const QRegularExpression footer(QStringLiteral("Budget\\s+\u2022\\s+%1\\s+\u2022\\s+Page %2\\s*$")
                                            .arg(QRegularExpression::escape(today))
                                            .arg(page + 1));
        EXPECT_TRUE(footer.match(pages[page]).hasMatch()) << pages[page].right(200).toStdString();
    }
}

TEST_F(SummaryPrintTest, OneAccountFooterAndAScaleTooLargeForARow)
{
    summary->setAccounts({ document->accounts().first().get() });
    summary->setEntries(document->accounts().first()->entries());
    view.report().refresh();
    const int rows = int(view.summaryData().size());
    ASSERT_GT(rows, 1);
    int printed = 0;
    // At this scale a row is 18 × 45 = 810 points high, more than the 720 available, so each page
    // takes just one row.
    const QStringList pages = printedPages(view, 45.0, &printed);
    EXPECT_EQ(printed, rows);
    EXPECT_EQ(pages.size(), rows);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(pages.last().contains(QRegularExpression(
        QStringLiteral("%1:\\s+Budget\\s+\u2022").arg(document->accounts().first()->name()))));
}

// The footer stays on the paper whatever the bottom margin: with margins of a row's height or more it sits just
// below the printable area, with less it sits on the paper's last 18 points.
TEST_F(SummaryPrintTest, TheFooterStaysOnThePaper)
{
    const QSizeF paper(612, 792);
    // A 36 point margin ends the printable area at 792 - 36 = 756, where the footer starts. With 4
    // points it would start at 788 and run off the paper, so it moves up to 792 - 18 = 774.
    const std::pair<double, double> bottomsAndFooterTops[] = { { 36, 756 }, { 18, 774 }, { 4, 774 }, { 0, 774 } };
    for (const auto& [bottom, footerTop] : bottomsAndFooterTops) {
        SCOPED_TRACE(bottom);
        RecordingPaintDevice device(int(paper.width()), int(paper.height()));
        {
            QPainter painter(&device);
            view.drawPrintPage(painter, 1, paper, QMarginsF(36, 36, 36, bottom), 1.0);
        }
        const auto footer = std::find_if(device.texts().begin(), device.texts().end(),
            [](const RecordingPaintDevice::Text& text) { return text.text.contains(QStringLiteral("Page 1")); });
        ASSERT_NE(footer, device.texts().end());
        EXPECT_GT(footer->origin.y(), footerTop);
        EXPECT_LT(footer->origin.y(), footerTop + 18);
        EXPECT_LE(footer->origin.y(), paper.height());
    }
}

} // namespace
