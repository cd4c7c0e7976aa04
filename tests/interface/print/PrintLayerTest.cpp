/*
 * Checks the stored form and defaults of the print settings, and the page loop that turns a page
 * source into printed pages. RowsSource stands in for a real document: the runner has it paginate
 * first, then asks it for pages, and it records the page numbers, scale and painter transforms it
 * is given. The tests read those records after the run, with the printer writing PDF files into a
 * temporary folder so that no device is needed.
 */
#include "support/LocaleEnvironment.h"
#include "support/QtPrinters.h"

#include "interface/print/LGRPageSource.h"
#include "interface/print/LGRPrintInfo.h"
#include "interface/print/LGRPrintRunner.h"

#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Rows of 20 points in the printable height; records what the runner asks for and where it draws.
class RowsSource : public LGRPageSource {
public:
    explicit RowsSource(int rows)
        : m_rows(rows)
    {
    }
    // Works out how many rows fit and must run before the page questions below mean anything. At
    // half scale a row takes 10 points, so 684 printable points hold 68 rows and 100 rows make 2
    // pages.
    int paginate(const LGRPrintInfo& info) override
    {
        const double height = info.paperSize().height() - info.margins().top() - info.margins().bottom();
        // At least one row a page, even when a row is taller than the printable area; pageCount()
        // divides by this number.
        m_perPage = std::max(1, int(height / (20 * info.scale())));
        m_scale = info.scale();
        m_margins = info.margins();
        return pageCount();
    }
    // Rounds up, so a partly filled last page counts: 100 rows at 34 a page give 133 / 34 = 3.
    int pageCount() const override { return m_rows == 0 ? 0 : (m_rows + m_perPage - 1) / m_perPage; }
    // In unscaled points measured from the top of the whole content, not of the page: with 34 rows
    // a page, page 3 starts at 68 * 20 = 1360 and is 32 * 20 = 640 high.
    QRectF rectForPage(int page) const override
    {
        const auto [first, count] = rowsForPage(page);
        return QRectF(0, first * 20, 100, count * 20);
    }
    // Pages count from 1 and rows from 0. The minimum shortens the last page: for 100 rows at 34 a
    // page, page 3 is { 68, 32 }.
    std::pair<int, int> rowsForPage(int page) const override
    {
        const int first = (page - 1) * m_perPage;
        return { first, std::min(m_perPage, m_rows - first) };
    }
    QString footerText(int page) const override { return QStringLiteral("Page %1").arg(page); }
    void drawPage(QPainter& painter, int page) override
    {
        drawn.append(page);
        // transform() is the painter's world transform alone; a window and viewport mapping would
        // not show in it.
        deviceTransforms.append(painter.transform());
    }
    QList<int> drawn;
    QList<QTransform> deviceTransforms;
    double m_scale = 1;
    QMarginsF m_margins;

private:
    int m_rows;
    // Holds 1 until paginate() has run, so a page count asked for earlier would equal the number
    // of rows.
    int m_perPage = 1;
};

TEST(PrintInfoTest, StoredDictionaryRoundTripsAndKeepsForeignKeys)
{
    LGRPrintInfo info;
    info.setOrientation(QPageLayout::Landscape);
    info.setMargins(QMarginsF(30, 40, 50, 60));
    info.setScale(0.5);
    info.setAllPages(true);
    // A key without a setter of its own must survive the trip through the dictionary too.
    info.setSetting(QStringLiteral("com_orlix_ledgerwick2_entryFontSize"), 14);

    const LGRPrintInfo back = LGRPrintInfo::fromDictionary(info.dictionary());
    EXPECT_EQ(back.orientation(), QPageLayout::Landscape);
    // The size is that of the turned sheet: Letter's 612 by 792 becomes 792 by 612.
    EXPECT_EQ(back.paperSize(), QSizeF(792, 612));
    EXPECT_EQ(back.margins(), QMarginsF(30, 40, 50, 60));
    EXPECT_DOUBLE_EQ(back.scale(), 0.5);
    EXPECT_TRUE(back.allPages());
    EXPECT_EQ(back.settings().value(QStringLiteral("com_orlix_ledgerwick2_entryFontSize")).toInt(), 14);
}

// Settings that name no paper start on the region's (A4 outside the United States and Canada, US Letter where the
// locale names no region); a paper the person chose stays.
TEST(PrintInfoTest, PaperNotChosenIsTheRegions)
{
    struct Case {
        const char* locale;
        QPageSize::PageSizeId paper;
    };
    const Case cases[] = {
        { "en_GB.UTF-8", QPageSize::A4 },
        { "de_DE.UTF-8", QPageSize::A4 },
        { "en_US.UTF-8", QPageSize::Letter },
        { "en_CA.UTF-8", QPageSize::Letter },
        { "C.UTF-8", QPageSize::Letter },
    };
    for (const Case& c : cases) {
        // Must exist before the print infos below are made, since each takes its default paper
        // from the locale.
        const lwtest::LocaleEnvironment environment({ { "LANG", c.locale } });
        EXPECT_EQ(LGRPrintInfo().pageLayout().pageSize().id(), c.paper) << c.locale;
        EXPECT_EQ(LGRPrintInfo::fromDictionary({ { "NSOrientation", 1 } }).pageLayout().pageSize().id(), c.paper)
            << c.locale;
        // 419.528 by 595.276 points are 148 by 210 mm, which is A5 and differs from each region's
        // default in the table.
        const LGRPrintInfo chosen = LGRPrintInfo::fromDictionary({ { "NSPaperSize", "{419.528, 595.276}" } });
        EXPECT_EQ(chosen.pageLayout().pageSize().id(), QPageSize::A5) << c.locale;
    }
}

TEST(PrintInfoTest, HostileStoredValuesFallBackToDefaults)
{
    struct Case {
        const char* name;
        QVariantMap dictionary;
    };
    // Each row breaks one rule; the last margin case takes 400 + 400 points from a sheet 612 wide
    // and leaves no room to print.
    const QList<Case> cases {
        { "nonsense size", { { "NSPaperSize", "{abc, 3}" } } },
        { "tiny paper", { { "NSPaperSize", "{1, 1}" } } },
        { "huge margin", { { "NSLeftMargin", 1e9 } } },
        { "negative margin", { { "NSTopMargin", -5 } } },
        { "margins meeting", { { "NSLeftMargin", 400 }, { "NSRightMargin", 400 } } },
        { "zero scale", { { "NSScalingFactor", 0 } } },
        { "text scale", { { "NSScalingFactor", "big" } } },
    };
    for (const Case& c : cases) {
        const LGRPrintInfo info = LGRPrintInfo::fromDictionary(c.dictionary);
        // Size, margins and scale are compared in each case, so a bad entry must not disturb the
        // other values either.
        EXPECT_EQ(info.paperSize(), QSizeF(612, 792)) << c.name;
        EXPECT_EQ(info.margins(), QMarginsF(54, 54, 54, 54)) << c.name;
        EXPECT_DOUBLE_EQ(info.scale(), 1.0) << c.name;
    }
}

TEST(PrintRunnerTest, DrawsEachPageInPointsOnceAndHonoursTheRange)
{
    QTemporaryDir folder;
    struct Case {
        const char* name;
        int from, to;
        QList<int> expected;
    };
    // Letter less 54-point margins: 684 points, 34 rows of 20 a page; 100 rows make 3 pages.
    const QList<Case> cases {
        { "all", 0, 0, { 1, 2, 3 } },
        { "range", 2, 3, { 2, 3 } },
        { "past the end", 3, 9, { 3 } },
    };
    for (const Case& c : cases) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath(QStringLiteral("%1.pdf").arg(c.name)));
        // A first page of 0 stands for no range, and the printer keeps its default of all pages.
        if (c.from) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(c.from, c.to);
        }
        // A new source for each case, so that its list of drawn pages starts empty.
        RowsSource source(100);
        EXPECT_EQ(LGRPrintRunner::run(source, printer, LGRPrintInfo()), c.expected.size()) << c.name;
        EXPECT_EQ(source.drawn, c.expected) << c.name;
        // The user's scale is the source's to apply: the runner hands over a painter in plain points.
        for (const QTransform& t : std::as_const(source.deviceTransforms))
            EXPECT_TRUE(t.isIdentity()) << c.name;
    }
}

TEST(PrintRunnerTest, NothingToPrintOpensNoPage)
{
    QTemporaryDir folder;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("none.pdf")));
    RowsSource source(0);
    EXPECT_EQ(LGRPrintRunner::run(source, printer, LGRPrintInfo()), 0);
    EXPECT_TRUE(source.drawn.isEmpty());
}

TEST(PrintRunnerTest, ScaleReachesTheSourceOnce)
{
    QTemporaryDir folder;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("half.pdf")));
    // runOnPrinter() is given no print info, so the page layout has to be on the printer
    // beforehand. The default info has scale 1, which means the 2.0 can come only from the
    // argument.
    LGRPrintInfo().applyToPrinter(printer);
    RowsSource source(100);
    // At 200 % a row takes 40 points: 17 a page, 6 pages.
    EXPECT_EQ(LGRPrintRunner::runOnPrinter(source, printer, 2.0), 6);
    EXPECT_DOUBLE_EQ(source.m_scale, 2.0);
}

} // namespace
