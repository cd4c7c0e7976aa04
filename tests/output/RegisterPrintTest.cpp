#include "support/QtPrinters.h"
#include "document/AccountsDocumentFixture.h"

#include "preferences/LGRPreferences.h"
#include "foundation/LGRSharedDateFormatters.h"
#include "model/LGRAccount.h"
#include "output/LGRAccountEntryPrintView.h"
#include "platform/LWClock.h"

#include <QFontDatabase>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

using namespace documenttest;

namespace {

const LGRRGBAColor red { 1, 0, 0, 1 };
const LGRRGBAColor blue { 0, 0, 1, 1 };

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}


// Darkness summed across a line, in pixels at 4 pixels a point: scanning down at x from y0 to y1 (points).
double inkDown(const QImage& image, double x, double y0, double y1)
{
    double ink = 0;
    for (int y = int(y0 * 4); y <= int(y1 * 4); ++y)
        ink += 1.0 - qGray(image.pixel(int(x * 4), y)) / 255.0;
    return ink;
}

double inkAcross(const QImage& image, double y, double x0, double x1)
{
    double ink = 0;
    for (int x = int(x0 * 4); x <= int(x1 * 4); ++x)
        ink += 1.0 - qGray(image.pixel(x, int(y * 4))) / 255.0;
    return ink;
}

// Pixels in a rectangle of points that are plainly red, and plainly blue.
std::pair<int, int> redAndBlue(const QImage& image, const QRectF& points)
{
    int reds = 0;
    int blues = 0;
    for (int y = int(points.top() * 4); y < int(points.bottom() * 4); ++y)
        for (int x = int(points.left() * 4); x < int(points.right() * 4); ++x) {
            const QColor c = image.pixelColor(x, y);
            reds += c.red() > 150 && c.green() < 110 && c.blue() < 110;
            blues += c.blue() > 150 && c.red() < 110 && c.green() < 110;
        }
    return { reds, blues };
}

class RegisterPrintTest : public AccountsDocumentTest {
protected:
    void SetUp() override
    {
        AccountsDocumentTest::SetUp();
        LWClock::setFixedNow(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
        LGRPreferences* preferences = LGRPreferences::sharedPreferences();
        savedDebits = preferences->debitsColor();
        savedDeposits = preferences->depositsColor();
        savedBalanceColors = preferences->useColorsForAccountBalancesAndTotals();
        preferences->setDebitsColor(red);
        preferences->setDepositsColor(blue);
        preferences->setUseColorsForAccountBalancesAndTotals(true);
        document = open(makePackage(QStringLiteral("Household")));
        ASSERT_TRUE(document);
        account = addAccount(*document, QStringLiteral("Checking"));
    }

    void TearDown() override
    {
        LGRPreferences* preferences = LGRPreferences::sharedPreferences();
        preferences->setDebitsColor(savedDebits);
        preferences->setDepositsColor(savedDeposits);
        preferences->setUseColorsForAccountBalancesAndTotals(savedBalanceColors);
        LWClock::setFixedNow(std::nullopt);
        document.reset();
        AccountsDocumentTest::TearDown();
    }

    std::shared_ptr<LGRAccountEntry> entry(int32_t date, double amount, const QString& description)
    {
        auto made = LGRAccountEntry::entry();
        made->setAccount(account.get());
        made->setDate(date);
        made->setAmount(amount);
        made->setDescription(description);
        if (amount < 0)
            made->setIsDebit(true);
        else if (amount > 0)
            made->setIsDeposit(true);
        return made;
    }

    // Entries "Row 001" ... dated in the past, each a deposit of 1.00.
    LGRPrintRowList rows(int count)
    {
        LGRPrintRowList made;
        for (int i = 1; i <= count; ++i)
            made.append({ entry(20260101, 1.0, QStringLiteral("Row %1").arg(i, 3, 10, QLatin1Char('0'))), nullptr });
        return made;
    }

    static QList<LGRPrintTableColumn> tableColumns(const QStringList& identifiers)
    {
        QList<LGRPrintTableColumn> columns;
        QFont header = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        header.setPointSizeF(11);
        for (const QString& identifier : identifiers) {
            LGRPrintTableColumn column;
            column.identifier = identifier;
            column.title = identifier.at(0).toUpper() + identifier.mid(1);
            column.headerFont = header;
            const bool amount = identifier == QLatin1String("amount") || identifier == QLatin1String("balance");
            column.alignment = amount ? Qt::AlignRight : Qt::AlignLeft;
            columns.append(column);
        }
        return columns;
    }

    // A view in fit-to-width mode with these rows and columns and no grid lines.
    std::unique_ptr<LGRAccountEntryPrintView> view(const LGRPrintRowList& rowData,
        const QStringList& identifiers = { "date", "description", "amount", "balance" })
    {
        auto made = std::make_unique<LGRAccountEntryPrintView>();
        made->setLayoutMode(LGRAccountEntryPrintView::FitToPageWidth);
        made->setPrintHorizontalGridLines(false);
        made->setPrintVerticalGridLines(false);
        made->setPrintSplitLineItems(true);
        made->setRowData(rowData);
        made->setColumnsFromTableColumns(tableColumns(identifiers));
        return made;
    }

    // The paper height in points that holds exactly `perPage` rows between 54-point margins.
    static double paperHeightFor(LGRAccountEntryPrintView& printView, int perPage)
    {
        printView.calculatePagination({ QSizeF(612, 792), QMarginsF(54, 54, 54, 54), 1.0 });
        return 108 + printView.headerHeight() + printView.footerHeight() + printView.rowHeight() * (perPage + 0.5);
    }

    QString print(LGRAccountEntryPrintView& printView, const QSizeF& paper, double scale = 1.0)
    {
        const QString path = dir.filePath(QStringLiteral("print%1.pdf").arg(++printed));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageLayout(QPageLayout(QPageSize(paper, QPageSize::Point, QString(), QPageSize::ExactMatch),
            QPageLayout::Portrait, QMarginsF(54, 54, 54, 54), QPageLayout::Point));
        const qint64 count = printView.print(printer, scale);
        EXPECT_EQ(count, printView.numberOfPages());
        return path;
    }

    static QStringList pages(const QString& pdf)
    {
        QStringList text = run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") })
                               .split(QLatin1Char('\f'));
        if (!text.isEmpty() && text.last().trimmed().isEmpty())
            text.removeLast();
        return text;
    }

    // The row descriptions printed on each page.
    static QList<QStringList> rowsOfPages(const QString& pdf)
    {
        QList<QStringList> found;
        static const QRegularExpression row(QStringLiteral("Row \\d{3}"));
        for (const QString& page : pages(pdf)) {
            QStringList names;
            for (auto it = row.globalMatch(page); it.hasNext();)
                names.append(it.next().captured());
            found.append(names);
        }
        return found;
    }

    // Page n rendered at 288 dots an inch: 4 pixels a point.
    QImage pageImage(const QString& pdf, int page)
    {
        const QString stem = dir.filePath(QStringLiteral("page%1").arg(++printed));
        run(QStringLiteral("pdftoppm"), { QStringLiteral("-r"), QStringLiteral("288"), QStringLiteral("-png"),
                                            QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(page),
                                            QStringLiteral("-l"), QString::number(page), pdf, stem });
        return QImage(stem + QStringLiteral(".png"));
    }

    static QStringList names(int from, int to)
    {
        QStringList list;
        for (int i = from; i <= to; ++i)
            list.append(QStringLiteral("Row %1").arg(i, 3, 10, QLatin1Char('0')));
        return list;
    }

    std::unique_ptr<LGRAccountsDocument> document;
    std::shared_ptr<LGRAccount> account;
    LGRRGBAColor savedDebits;
    LGRRGBAColor savedDeposits;
    bool savedBalanceColors = false;
    int printed = 0;
};

// Pages hold whole rows: 40 rows on a 40-row page fill one page, a 41st opens a second page holding it alone.
TEST_F(RegisterPrintTest, PagesHoldWholeRows)
{
    struct Case {
        int rows;
        QList<QStringList> expected;
    };
    const QList<Case> cases = {
        { 40, { names(1, 40) } },
        { 41, { names(1, 40), names(41, 41) } },
        { 85, { names(1, 40), names(41, 80), names(81, 85) } },
    };
    for (const Case& c : cases) {
        auto printView = view(rows(c.rows));
        const double height = paperHeightFor(*printView, 40);
        const QString pdf = print(*printView, QSizeF(612, height));
        EXPECT_EQ(printView->rowsPerPage(), 40) << c.rows;
        EXPECT_EQ(rowsOfPages(pdf), c.expected) << c.rows;
    }
}

// A font larger than the page still prints every row, one a page, instead of dividing by no rows a page.
TEST_F(RegisterPrintTest, AFontLargerThanThePagePrintsOneRowAPage)
{
    auto printView = view(rows(3));
    printView->setLayoutMode(LGRAccountEntryPrintView::FixedFontSize);
    printView->setEntryFontSize(5000);
    const QString pdf = print(*printView, QSizeF(612, 792));
    EXPECT_EQ(printView->rowsPerPage(), 1);
    ASSERT_EQ(printView->numberOfPages(), 3);
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(printView->rowsForPage(page), std::make_pair(page - 1, 1));
    EXPECT_EQ(printView->rowsForPage(0), std::make_pair(0, 0));
    EXPECT_EQ(printView->rowsForPage(4), std::make_pair(0, 0));
    EXPECT_EQ(pages(pdf).size(), 3);
}

// Split lines follow their entry; turned off they leave the rows but every column keeps its place.
TEST_F(RegisterPrintTest, SplitLinesOffKeepEachColumnsPlace)
{
    auto parent = entry(20260101, -30.0, QStringLiteral("Row 001"));
    parent->addSplitLineItemWithCategoryDescriptionToFromAmount(
        UIID(), QStringLiteral("Row 002 with a much longer description than any entry"), QString(), -10.0);
    parent->addSplitLineItemWithCategoryDescriptionToFromAmount(UIID(), QStringLiteral("Row 003"), QString(), -20.0);
    const auto lines = parent->splitLineItems();
    LGRPrintRowList rowData = { { parent, nullptr }, { parent, lines[0] }, { parent, lines[1] },
        { entry(20260102, 5.0, QStringLiteral("Row 004")), nullptr } };
    auto printView = view(rowData);
    printView->calculatePagination({ QSizeF(612, 792), QMarginsF(54, 54, 54, 54), 1.0 });
    QList<double> widths;
    for (const auto& column : printView->columns())
        widths.append(column.printWidth);
    EXPECT_EQ(rowsOfPages(print(*printView, QSizeF(612, 792))),
        QList<QStringList>({ { "Row 001", "Row 002", "Row 003", "Row 004" } }));

    printView->setPrintSplitLineItems(false);
    EXPECT_EQ(rowsOfPages(print(*printView, QSizeF(612, 792))), QList<QStringList>({ { "Row 001", "Row 004" } }));
    QList<double> after;
    for (const auto& column : printView->columns())
        after.append(column.printWidth);
    EXPECT_EQ(after, widths);
}

// The footer: account, total, balance, today and the page number, each after a bullet.
TEST_F(RegisterPrintTest, TheFooterNamesAccountTotalsDateAndPage)
{
    auto printView = view(rows(7 * 5));
    printView->setAccountName(QStringLiteral("Checking:  Bills"));
    printView->setTotalString(QStringLiteral("$35.00"));
    printView->setBalanceString(QStringLiteral("$1,035.00"));
    const QString pdf = print(*printView, QSizeF(612, paperHeightFor(*printView, 5)));
    const QStringList text = pages(pdf);
    ASSERT_EQ(text.size(), 7);
    const QString today = LGRSharedDateFormatter()->stringFromDate(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
    const QString expected = QStringLiteral("Checking:  Bills \u2022 Total:  $35.00 \u2022 Balance:  $1,035.00 \u2022 %1 "
                                            "\u2022 Page 3")
                                 .arg(today);
    EXPECT_EQ(printView->footerText(3), expected);
    QString line = text[2].split(QLatin1Char('\n'), Qt::SkipEmptyParts).last().simplified();
    EXPECT_EQ(line, QString(expected).simplified());

    // Without an account the line opens with an empty name, a space and the bullet.
    LGRAccountEntryPrintView bare;
    EXPECT_TRUE(bare.footerText(1).startsWith(QStringLiteral(" \u2022 Total:  ")));
}

// Cell text starts 2 points inside its column, the first column at the left margin.
TEST_F(RegisterPrintTest, CellTextStartsTwoPointsInsideItsColumn)
{
    auto printView = view({ { entry(20260101, 1.0, QStringLiteral("Groceries")), nullptr } });
    const QString pdf = print(*printView, QSizeF(612, 792));
    const double offset = printView->columns()[0].printWidth;
    const QString boxes = run(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), pdf, QStringLiteral("-") });
    const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>Groceries</word>"));
    const auto match = word.match(boxes);
    ASSERT_TRUE(match.hasMatch()) << boxes.toStdString();
    EXPECT_NEAR(match.captured(1).toDouble(), 54 + offset + 2, 0.6);
}

// Fitting the page width: with more than 4 points a column to spare, each fixed column gains 4 and the flexible
// columns share the rest; with exactly 4 a column they share it all.
TEST_F(RegisterPrintTest, FittingTheWidthSharesTheSpareWidth)
{
    const QStringList identifiers = { "date", "description", "notes", "amount", "balance" };
    for (const double spare : { 30.0, 20.0 }) {
        auto rent = entry(20260101, 1.0, QStringLiteral("Rent"));
        rent->setNotes(QStringLiteral("June"));
        auto printView = view({ { rent, nullptr } }, identifiers);
        ASSERT_EQ(printView->columns().size(), 5);
        double natural = 0;
        for (const auto& column : printView->columns())
            natural += column.width;
        printView->calculatePagination({ QSizeF(natural + spare + 108, 792), QMarginsF(54, 54, 54, 54), 1.0 });
        const double bonus = spare == 30.0 ? 4 : 0;
        const double share = spare == 30.0 ? 9 : 10;
        for (const auto& column : printView->columns()) {
            const bool flexible = column.identifier == "description" || column.identifier == "notes";
            EXPECT_DOUBLE_EQ(column.printWidth, column.width + (flexible ? share : bonus))
                << spare << " " << column.identifier.toStdString();
        }
        EXPECT_FLOAT_EQ(printView->scalingFactor(), 1.0f);
    }
}

// Columns wider than the page keep their widths and the whole page is scaled to fit, unless the user's scale is
// smaller still; the rows still print.
TEST_F(RegisterPrintTest, AnOverwideLayoutIsScaledToFit)
{
    auto printView = view(rows(3), { "date", "description", "amount", "balance", "dateCreated", "dateModified" });
    const int width = printView->layoutWidth();
    const double pageWidth = width / 2.0;
    printView->calculatePagination({ QSizeF(pageWidth + 108, 792), QMarginsF(54, 54, 54, 54), 1.0 });
    EXPECT_EQ(printView->layoutWidth(), width);
    EXPECT_NEAR(printView->scalingFactor(), pageWidth / printView->layoutWidth(), 1e-5);
    printView->calculatePagination({ QSizeF(pageWidth + 108, 792), QMarginsF(54, 54, 54, 54), 0.25 });
    EXPECT_FLOAT_EQ(printView->scalingFactor(), 0.25f);
    EXPECT_EQ(rowsOfPages(print(*printView, QSizeF(pageWidth + 108, 792))),
        QList<QStringList>({ names(1, 3) }));
}

// A column with nothing to show does not print: a check column without checks, and an unknown column. The cleared
// column always prints.
TEST_F(RegisterPrintTest, ColumnsWithNothingToShowDoNotPrint)
{
    const QStringList identifiers = { "date", "check", "cleared", "mystery", "description" };
    auto identifiersOf = [](const LGRAccountEntryPrintView& printView) {
        QStringList found;
        for (const auto& column : printView.columns())
            found.append(column.identifier);
        return found;
    };
    auto plain = view(rows(2), identifiers);
    EXPECT_EQ(identifiersOf(*plain), QStringList({ "date", "cleared", "description" }));

    auto check = entry(20260101, -5.0, QStringLiteral("Row 003"));
    check->setIsCheck(true);
    check->setCheckNumber(1042);
    auto withCheck = view(rows(2) + LGRPrintRowList { { check, nullptr } }, identifiers);
    EXPECT_EQ(identifiersOf(*withCheck), QStringList({ "date", "check", "cleared", "description" }));
    EXPECT_TRUE(pages(print(*withCheck, QSizeF(612, 792))).value(0).contains(QStringLiteral("1042")));
}

// What the lines and colours look like on paper: quarter-point rules, a one-point strike-through across void rows
// and their split lines, grid lines that stop at the last row of a short page, rows and balances in their colours.
TEST_F(RegisterPrintTest, RulesStrikeThroughsGridLinesAndColours)
{
    auto deposit = entry(20260101, 50.0, QStringLiteral("Row 001"));
    deposit->setCachedRunningBalance(-25.0);
    auto debit = entry(20260102, -75.0, QStringLiteral("Row 002"));
    debit->setCachedRunningBalance(-100.0);
    auto voided = entry(20260103, -10.0, QStringLiteral("Row 003"));
    voided->setVoid(true);
    voided->addSplitLineItemWithCategoryDescriptionToFromAmount(UIID(), QStringLiteral("Row 004"), QString(), -4.0);
    voided->addSplitLineItemWithCategoryDescriptionToFromAmount(UIID(), QStringLiteral("Row 005"), QString(), -6.0);
    const auto lines = voided->splitLineItems();
    auto printView = view({ { deposit, nullptr }, { debit, nullptr }, { voided, nullptr }, { voided, lines[0] },
        { voided, lines[1] } });
    printView->setPrintHorizontalGridLines(true);
    printView->setPrintVerticalGridLines(true);
    const QString pdf = print(*printView, QSizeF(612, 792));
    const QImage page = pageImage(pdf, 1);
    ASSERT_FALSE(page.isNull());

    const auto& columns = printView->columns();
    ASSERT_EQ(columns.size(), 4);
    const double rh = printView->rowHeight();
    const double header = 54 + printView->headerHeight();
    const double quiet = 54 + columns[0].printWidth + columns[1].printWidth * 0.75; // a part of no text
    const double rowsBottom = header + 5 * rh;

    // Title rule and the horizontal grid lines: a quarter point (one pixel of ink).
    EXPECT_NEAR(inkDown(page, quiet, header - 3, header + 3), 1.0, 0.35);
    EXPECT_NEAR(inkDown(page, quiet, header + rh - 3, header + rh + 3), 1.0, 0.35);
    // The strike-through of the void entry and of each of its split lines: one point, in the debits' red.
    for (int row = 2; row < 5; ++row) {
        const double middle = std::floor(printView->headerHeight() + row * rh + rh * 0.5) + 0.5 + 54;
        EXPECT_NEAR(inkDown(page, quiet, middle - 2, middle + 2), 4.0 * 0.7, 1.0) << row;
        const QColor c = page.pixelColor(int(quiet * 4), int(middle * 4));
        EXPECT_TRUE(c.red() > 200 && c.green() < 60 && c.blue() < 60) << row;
    }
    // The short page closes its last row and its vertical lines stop there, well above the footer.
    EXPECT_NEAR(inkDown(page, quiet, rowsBottom - 3, rowsBottom + 3), 1.0, 0.35);
    const double gridX = 54 + 0.5 + columns[0].printWidth;
    EXPECT_GT(inkAcross(page, rowsBottom - rh * 0.2, gridX - 2, gridX + 2), 0.6);
    EXPECT_LT(inkAcross(page, rowsBottom + 10, gridX - 2, gridX + 2), 0.05);
    EXPECT_LT(inkAcross(page, 792 - 54 - 40, gridX - 2, gridX + 2), 0.05);
    // Nothing left of the first column.
    EXPECT_LT(inkAcross(page, rowsBottom - rh * 0.2, 50, 53.8), 0.05);

    // A deposit prints blue, a debit red; the deposit's negative balance prints red.
    auto cell = [&](int row, int column) {
        double x = 54;
        for (int i = 0; i < column; ++i)
            x += columns[i].printWidth;
        return QRectF(x, header + row * rh, columns[column].printWidth, rh);
    };
    const auto depositText = redAndBlue(page, cell(0, 1));
    EXPECT_GT(depositText.second, 20);
    EXPECT_EQ(depositText.first, 0);
    const auto depositBalance = redAndBlue(page, cell(0, 3));
    EXPECT_GT(depositBalance.first, 20);
    EXPECT_EQ(depositBalance.second, 0);
    const auto debitText = redAndBlue(page, cell(1, 1));
    EXPECT_GT(debitText.first, 20);
    EXPECT_EQ(debitText.second, 0);
}

// Entries dated after today lean forward; today's entries stand upright.
TEST_F(RegisterPrintTest, FutureRowsPrintSlanted)
{
    auto printView = view({ { entry(20260615, 1.0, QStringLiteral("IIIIIIII")), nullptr },
        { entry(20260616, 1.0, QStringLiteral("IIIIIIII")), nullptr } });
    const QImage page = pageImage(print(*printView, QSizeF(612, 792)), 1);
    ASSERT_FALSE(page.isNull());
    const auto& columns = printView->columns();
    const double rh = printView->rowHeight();
    const double left = 54 + columns[0].printWidth;
    // The leftmost ink of the text near the top and near the bottom of each row: equal upright, top further right
    // when slanted.
    auto leftmostInk = [&](double y) {
        for (int x = int(left * 4); x < int((left + columns[1].printWidth) * 4); ++x)
            if (qGray(page.pixel(x, int(y * 4))) < 128)
                return x / 4.0;
        return -1.0;
    };
    for (int row = 0; row < 2; ++row) {
        const double top = 54 + printView->headerHeight() + row * rh;
        const double high = leftmostInk(top + rh * 0.3);
        const double low = leftmostInk(top + rh * 0.7);
        ASSERT_GT(high, 0);
        ASSERT_GT(low, 0);
        if (row == 0)
            EXPECT_NEAR(high, low, 0.3);
        else
            EXPECT_GT(high - low, 0.25);
    }
}

} // namespace
