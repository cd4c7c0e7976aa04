#include "support/QtPrinters.h"
#include "support/RecordingPaintDevice.h"
#include "bench/BenchSummaryDocument.h"
#include "core/StoredDocumentReportFixture.h"

#include "preferences/LGRPreferences.h"
#include "foundation/LGRAmountFormatter.h"
#include "interface/controls/LGRFloatingProgressController.h"
#include "model/recurring/LGRAccountSummaryData.h"
#include "reports/LGRAccountSummaryPages.h"
#include "reports/LGRAccountSummaryView.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <qpa/qwindowsysteminterface.h>

using namespace reportstest;
using lwtest::RecordingPaintDevice;

namespace {

QColor preferenceColor(const LGRRGBAColor& color)
{
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue), float(color.alpha));
}

// Column geometry on screen and on the print copy, which has no side inset.
TEST(SummaryViewLayoutTest, ColumnWidthsFollowTheWidth)
{
    struct Case {
        int width;
        bool printCopy;
        double toFrom, subtotalName, categoryName, barGraph;
    };
    const Case cases[] = {
        { 600, false, 142, 228, 212, 187 },
        { 700, false, 192, 283, 267, 232 },
        { 540, true, 128, 212, 196, 175 },
        { 314, false, 0, 0, 0, 0 }, // the entry columns reach 0 and are not clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        LGRAccountSummaryView view;
        std::unique_ptr<LGRAccountSummaryView> copy;
        LGRAccountSummaryView* measured = &view;
        if (c.printCopy) {
            copy = view.makePrintCopy(c.width);
            measured = copy.get();
        } else {
            view.setFrameSize(QSize(c.width, 400));
        }
        EXPECT_EQ(measured->width(), c.width);
        EXPECT_EQ(measured->columns().entryToFrom, c.toFrom);
        EXPECT_EQ(measured->columns().entryType, c.toFrom);
        if (c.width != 314) {
            EXPECT_EQ(measured->columns().subtotalName, c.subtotalName);
            EXPECT_EQ(measured->columns().subtotalByCategoryName, c.categoryName);
            EXPECT_EQ(measured->columns().subtotalBarGraph, c.barGraph);
        }
    }
    // A request below the minimum is raised to 299 wide and the height the (empty) report needs.
    LGRAccountSummaryView view;
    view.setFrameSize(QSize(100, 10));
    EXPECT_EQ(view.size(), QSize(299, 138));
}

TEST(SummaryViewLayoutTest, PagesHoldWholeRows)
{
    struct Case {
        double height, scale;
        int rows, pages;
        std::pair<int, int> page2;
    };
    const Case cases[] = {
        { 720, 1, 33, 1, { 33, 0 } },
        { 720, 1, 34, 2, { 33, 1 } },
        { 720, 1, 73, 2, { 33, 40 } },
        { 720, 1, 74, 3, { 33, 40 } },
        { 720, 0.5, 200, 3, { 73, 80 } }, // at half size twice the rows a page
        { 720, 50, 3, 3, { 1, 1 } }, // a scale leaving less than a row still prints one row a page
        { 100, 1, 2, 2, { 1, 1 } }, // the header alone is taller than the page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " " << c.scale << " " << c.rows);
        const LGRAccountSummaryPages pages(c.height, c.scale, c.rows);
        EXPECT_EQ(pages.pageCount(), c.pages);
        EXPECT_EQ(pages.rowsForPage(2), c.page2);
        int covered = 0;
        for (int page = 1; page <= pages.pageCount(); ++page) {
            EXPECT_EQ(pages.rowsForPage(page).first, covered);
            EXPECT_GE(pages.rowsForPage(page).second, c.rows > covered ? 1 : 0);
            covered += pages.rowsForPage(page).second;
        }
        EXPECT_EQ(covered, c.rows);
    }
}

// The report of the stored two-account document, in a scroll area as the summaries tabs show it.
class SummaryViewTest : public StoredDocumentReportFixture {
protected:
    void SetUp() override
    {
        StoredDocumentReportFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(build());
        summary->setName(QStringLiteral("Budget"));
        summary->setSubtotalPeriodStyle(2);
        area.resize(640, 300);
        view = new LGRAccountSummaryView;
        area.setWidget(view);
        view->setDocument(document.get());
        view->setSummary(summary);
        view->setFrameSize(QSize(600, 300));
    }

    QScrollArea area;
    LGRAccountSummaryView* view = nullptr;
};

// Every figure the report draws is the model's figure of that row, in the summary currency's format, in its column,
// whatever the user's locale.
void expectDrawnFiguresAreTheModels(LGRAccountSummaryView& view)
{
    const auto& rows = view.summaryData();
    ASSERT_FALSE(rows.isEmpty());
    const auto formatter = view.summary()->currency()->formatter();
    RecordingPaintDevice device(view.width(), view.height());
    {
        QPainter painter(&device);
        view.drawReport(painter, QRectF(0, 0, view.width(), view.height()));
    }
    // Texts by row, from the baselines.
    QHash<int, QList<RecordingPaintDevice::Text>> byRow;
    for (const auto& text : device.texts()) {
        const double y = text.origin.y() - LGRAccountSummaryView::headerHeight;
        if (y > 0)
            byRow[int(std::floor(y / LGRAccountSummaryView::rowHeight))].append(text);
    }
    const auto& c = view.columns();
    const double x = c.xIndentation, p = c.xPadding, f = view.width();
    const double amountRight = x + c.subtotalName + p + c.subtotalAmount;
    const double entryAmountRight
        = x + c.entryDate + c.entryCheckNumber + c.entryToFrom + c.entryType + c.entryAmount + 4 * p;
    const double totalRight = f - x;
    const double groupRight = f - x;
    int checked = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const LGRAccountSummaryRow& row = rows.at(i);
        std::optional<double> expected;
        double right = 0;
        switch (row.kind()) {
        case 0:
        case 8:
            expected = static_cast<const LGRAccountSummarySubtotalItem&>(*row.item).amount();
            right = amountRight;
            break;
        case 30:
        case 35:
            expected = static_cast<const LGRAccountSummaryAmountItem&>(*row.item).amount();
            right = amountRight;
            break;
        case 101:
        case 102:
        case 104:
        case 105:
        case 106:
        case 107:
        case 108:
            expected = static_cast<const LGRAccountSummaryAmountItem&>(*row.item).value();
            right = totalRight;
            break;
        case 170:
            expected = static_cast<const LGRAccountSummaryPeriodItem&>(*row.item).subtotalPeriod()->endingBalance();
            right = totalRight;
            break;
        case 300:
            expected = static_cast<const LGRAccountSummaryGroupEntriesHeaderItem&>(*row.item).amount();
            right = groupRight;
            break;
        case 40: {
            const LGRAccountEntry& entry = *row.entry;
            expected = entry.account()->currency()->convertAmountToCurrency(entry.amount(), *view.summary()->currency());
            right = entryAmountRight;
            break;
        }
        default:
            break;
        }
        if (!expected)
            continue;
        SCOPED_TRACE(testing::Message() << "row " << i << " kind " << row.kind());
        // The rightmost text of the row is its figure.
        const auto texts = byRow.value(i);
        ASSERT_FALSE(texts.isEmpty());
        const auto figure = *std::max_element(texts.begin(), texts.end(),
            [](const auto& a, const auto& b) { return a.origin.x() < b.origin.x(); });
        const std::optional<double> read = formatter->numberFromString(figure.text);
        ASSERT_TRUE(read.has_value()) << figure.text.toStdString();
        EXPECT_NEAR(*read, std::round(*expected * 100) / 100, 0.001) << figure.text.toStdString();
        EXPECT_EQ(figure.text, formatter->stringFromNumber(*expected));
        // Right-aligned in its column.
        const QFont font = row.kind() == 300 ? LGRAccountSummaryView::boldFont() : LGRAccountSummaryView::plainFont();
        const double end = figure.origin.x() + QFontMetricsF(font).horizontalAdvance(figure.text);
        EXPECT_NEAR(end, right, 1.5);
        EXPECT_NEAR(figure.origin.y(),
            LGRAccountSummaryView::headerHeight + LGRAccountSummaryView::rowHeight * i + QFontMetricsF(font).ascent(),
            0.5);
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

TEST_F(SummaryViewTest, EveryFigureDrawnIsTheModels)
{
    for (const char* locale : { "en_US", "de_DE" }) {
        SCOPED_TRACE(locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        for (int grouping : { 0, 1, 5 }) {
            summary->setGroupEntriesStyle(grouping);
            view->reloadData();
            ASSERT_NO_FATAL_FAILURE(expectDrawnFiguresAreTheModels(*view));
        }
    }
    QLocale::setDefault(QLocale::c());
}

// The benchmark's document in miniature: several currencies, split entries, voids, monthly and quarterly.
TEST(SummaryViewModelTest, EveryFigureDrawnIsTheModelsOnAGeneratedDocument)
{
    datetest::ScopedClock clock { datetest::local(2026, 6, 1, 10) };
    benchdocument::SummaryDocument fixture(benchdocument::Shape { 2000, 5, 2 });
    fixture.summary->setShowStyle(1);
    LGRAccountSummaryView view;
    view.setDocument(&fixture.document);
    view.setSummary(fixture.summary);
    view.setFrameSize(QSize(600, 400));
    for (int period : { 2, 3 }) {
        SCOPED_TRACE(period);
        fixture.summary->setSubtotalPeriodStyle(period);
        fixture.summary->setGroupEntriesStyle(period == 2 ? 5 : 0);
        view.reloadData();
        ASSERT_NO_FATAL_FAILURE(expectDrawnFiguresAreTheModels(view));
    }
}

// A bar is the preference colour in its solid middle, deposits for a positive subtotal and debits for a negative one,
// at both pixel ratios.
TEST_F(SummaryViewTest, BarsAreTintedWithThePreferenceColours)
{
    summary->setShowStyle(0);
    view->reloadData();
    const auto& rows = view->summaryData();
    const auto& c = view->columns();
    const double barX = c.xIndentation + c.subtotalName + c.xPadding + c.subtotalAmount + c.xPadding + 1;
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    auto expectBarColours = [&](qreal ratio) {
        SCOPED_TRACE(ratio);
        const QColor deposits = preferenceColor(preferences->depositsColor());
        const QColor debits = preferenceColor(preferences->debitsColor());
        QImage image(view->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        view->render(&image);
        int positive = 0, negative = 0;
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).kind() != 0 && rows.at(i).kind() != 8)
                continue;
            const float share = static_cast<const LGRAccountSummarySubtotalItem&>(*rows.at(i).item).relativePercentage();
            const double length = std::ceil(c.subtotalBarGraph * std::fabs(share));
            if (length < 12)
                continue;
            // The bar's middle: past the end caps, halfway down its 11 points.
            const double height = view->height();
            const double rowY = height - LGRAccountSummaryView::headerHeight - LGRAccountSummaryView::rowHeight * (i + 1);
            const double barTop = height - (std::trunc(rowY + 7.2) - 1 + 11);
            const QPointF middle(barX + length / 2, barTop + 5.5);
            const QColor pixel = image.pixelColor((middle * ratio).toPoint());
            const QColor& wanted = share < 0 ? debits : deposits;
            EXPECT_NEAR(pixel.red(), wanted.red(), 2);
            EXPECT_NEAR(pixel.green(), wanted.green(), 2);
            EXPECT_NEAR(pixel.blue(), wanted.blue(), 2);
            ++(share < 0 ? negative : positive);
        }
        EXPECT_GT(positive, 0);
        EXPECT_GT(negative, 0);
        // Beside the bars the report is white.
        EXPECT_EQ(image.pixelColor(QPoint(2, int(view->height() * ratio) - 2)), QColor(Qt::white));
    };
    expectBarColours(1.0);
    expectBarColours(2.0);
    // A new deposit colour reaches the bars with the next preferences notice.
    const LGRRGBAColor saved = preferences->depositsColor();
    preferences->setDepositsColor({ 0.2, 0.4, 0.8, 1.0 });
    view->preferencesDidChange();
    expectBarColours(2.0);
    preferences->setDepositsColor(saved);
    view->preferencesDidChange();
}

// While the rows are computed, timers run and the report draws no rows; afterwards the report shows
// its top, and the same panel serves the next reload.
TEST_F(SummaryViewTest, ReloadWaitsBehindThePanel)
{
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    view->reloadData();
    const int rows = int(view->summaryData().size());
    ASSERT_GT(rows, 20);
    EXPECT_EQ(view->height(), rows * 18 + 138);
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    ASSERT_GT(area.verticalScrollBar()->value(), 0);

    bool ranDuringWait = false, panelShown = false;
    qsizetype drawnDuringWait = -1;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            ranDuringWait = view->isReloading();
            panelShown = view->progressController() && view->progressController()->window()->isVisible();
            RecordingPaintDevice device(view->width(), view->height());
            {
                QPainter painter(&device);
                view->drawReport(painter, QRectF(0, 0, view->width(), view->height()));
            }
            drawnDuringWait = device.texts().size();
            // An autosave or a sync removing entries meanwhile: the report stays as computed.
            document->accounts().first()->entries().clear();
        },
        Qt::QueuedConnection);
    const QString before = QString::number(rows);
    view->reloadData();
    EXPECT_TRUE(ranDuringWait);
    EXPECT_TRUE(panelShown);
    EXPECT_EQ(drawnDuringWait, 0);
    EXPECT_EQ(QString::number(view->summaryData().size()), before);
    EXPECT_FALSE(view->progressController()->window()->isVisible());
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);

    // Keyboard scrolling: a row at a time, Home and End.
    QScrollBar* bar = area.verticalScrollBar();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(bar->value(), 36);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(bar->value(), 18);
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);

    LGRFloatingProgressController* panel = view->progressController();
    view->reloadData();
    EXPECT_EQ(view->progressController(), panel);
    EXPECT_EQ(panel->messageField()->text(), QStringLiteral("Building Account Summary"));
}

// A key the user presses while the rows are computed stays in the window system's queue: the wait takes no input, so
// End lands on the finished report instead of being undone by the reload's return to the top.
TEST_F(SummaryViewTest, AKeyPressedDuringTheReloadArrivesAfter)
{
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    view->reloadData();
    // The keys of the report's window go to the report (the progress panel may hold the activation meanwhile).
    view->setFocus();
    ASSERT_EQ(area.focusWidget(), view);
    QScrollBar* bar = area.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    struct KeyCounter : QObject {
        int presses = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            presses += event->type() == QEvent::KeyPress;
            return false;
        }
    } counter;
    view->installEventFilter(&counter);
    int pressesDuringWait = -1;
    bool waited = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            waited = view->isReloading();
            pressesDuringWait = counter.presses;
        },
        Qt::QueuedConnection);
    // Typed as the platform delivers it: queued for the event loop, not sent to the widget.
    QWindow* window = area.windowHandle();
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, QEvent::KeyRelease, Qt::Key_End, Qt::NoModifier);
    view->reloadData();
    EXPECT_TRUE(waited);
    EXPECT_EQ(pressesDuringWait, 0);
    EXPECT_EQ(counter.presses, 0);
    EXPECT_EQ(bar->value(), 0);

    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.presses == 1; }));
    EXPECT_EQ(bar->value(), bar->maximum());
    view->removeEventFilter(&counter);
}

} // namespace
