/*
 * Checks how a table brings its selected row to the middle of the viewport and how its columns
 * divide the width. Each test shows its table and waits for exposure, because the expected
 * positions come from real viewport geometry. Centring is tried animated, then as a jump, switched
 * off once by a user default and once for a single table. Gathering asks a small delegate which
 * columns take the leftover width.
 */
#include "interface/views/QKNSTableViewAdditions.h"
#include "interface/views/VELMNSViewAdditions.h"
#include "interface/views/VELMTableView.h"
#include "platform/LWUserDefaults.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Remainders : VELMTableViewDelegate {
    QList<int> columns;
    std::optional<bool> tableViewTableColumnUsesRemainderWhenGathering(QAbstractItemView*, int column) override
    {
        // The optional is filled for every column, so one outside the list gets an explicit no.
        return columns.contains(column);
    }
};

} // namespace

TEST(Centring, RowsComeToTheMiddleSmoothlyOrAtOnce)
{
    QStandardItemModel model;
    for (int r = 0; r < 200; ++r)
        model.appendRow(new QStandardItem(QStringLiteral("Entry %1").arg(r)));
    VELMTableView table;
    table.setModel(&model);
    table.resize(300, 300);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));

    QKNSTableViewAdditions::centerSelectionInVisibleArea(&table);
    EXPECT_EQ(table.verticalScrollBar()->value(), 0) << "no selection: nothing";

    // Selecting without moving the current row: the view itself scrolls to a new current row.
    auto select = [&](int row) {
        table.selectionModel()->select(model.index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    // Row 100 lies far below a 300 pixel view that starts at the top, so scrolling is required.
    select(100);
    QKNSTableViewAdditions::centerSelectionIfNotInVisibleArea(&table);
    EXPECT_TRUE(VELMNSViewAdditions::isSmoothScrolling(&table));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !VELMNSViewAdditions::isSmoothScrolling(&table); }, 1000));
    // The rectangle is relative to the viewport and moves with scrolling, so it is read after the
    // animation has ended.
    const QRect row = table.visualRect(model.index(100, 0));
    EXPECT_NEAR(row.center().y(), table.viewport()->height() / 2, row.height());

    // A row in view stays; with the user default off, centring jumps.
    const int kept = table.verticalScrollBar()->value();
    select(101);
    QKNSTableViewAdditions::centerSelectionIfNotInVisibleArea(&table);
    EXPECT_EQ(table.verticalScrollBar()->value(), kept);
    LWUserDefaults::standardUserDefaults().setBoolForKey(false, "QKNSTableViewAdditions_AnimateWhenCenteringSelection");
    // Row 10 has enough rows above it to reach the middle; the first rows cannot, as the scroll
    // bar stops at its start.
    select(10);
    QKNSTableViewAdditions::centerSelectionInVisibleArea(&table);
    EXPECT_FALSE(VELMNSViewAdditions::isSmoothScrolling(&table));
    EXPECT_NEAR(table.visualRect(model.index(10, 0)).center().y(), table.viewport()->height() / 2, row.height());
    // The key would otherwise stay set for tests that run later in this process.
    LWUserDefaults::standardUserDefaults().removeObjectForKey("QKNSTableViewAdditions_AnimateWhenCenteringSelection");
}

// The register selects whole rows, the cells of its hidden columns too: a row is centred by where its shown cells are.
TEST(Centring, ARowWithHiddenColumnsComesToTheMiddle)
{
    QStandardItemModel model(0, 3);
    for (int r = 0; r < 300; ++r)
        model.appendRow({ new QStandardItem(QStringLiteral("Created %1").arg(r)),
            new QStandardItem(QStringLiteral("Tesco Superstore %1").arg(r)), new QStandardItem(QStringLiteral("-12.50")) });
    VELMTableView table;
    table.setModel(&model);
    table.horizontalHeader()->hideSection(0);
    table.resize(400, 300);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    QKNSTableViewAdditions::setAnimateCenterSelection(&table, false);
    table.selectionModel()->select(model.index(150, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QKNSTableViewAdditions::centerSelectionIfNotInVisibleArea(&table);
    // Measured at column 1, since a cell in the hidden column 0 has no visible rectangle.
    const QRect row = table.visualRect(model.index(150, 1));
    EXPECT_NEAR(row.center().y(), table.viewport()->height() / 2, row.height());
}

TEST(Centring, GatheringSharesTheFreeWidth)
{
    QStandardItemModel model(1, 3);
    model.setHorizontalHeaderLabels({ "Payee", "Memo", "Amount" });
    VELMTableView table;
    table.setModel(&model);
    table.horizontalHeader()->setMinimumSectionSize(50);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    // Adding what the table spends outside its viewport, such as frame and row header, to 157
    // leaves a viewport of exactly 157.
    table.resize(table.width() - table.viewport()->width() + 157, 200);
    ASSERT_EQ(table.viewport()->width(), 157);
    Remainders one;
    one.columns = { 1 };
    QKNSTableViewAdditions::gatherTableColumns(&table, &one);
    EXPECT_EQ(table.horizontalHeader()->sectionSize(0), 50);
    // 157 less two minimums of 50 leaves 57 for the one remainder column.
    EXPECT_EQ(table.horizontalHeader()->sectionSize(1), 57);
    EXPECT_EQ(table.horizontalHeader()->sectionSize(2), 50);
    Remainders two;
    two.columns = { 0, 2 };
    QKNSTableViewAdditions::gatherTableColumns(&table, &two);
    // Three minimums take 150; the 7 left over split as 4 and 3, the odd pixel going to the
    // earlier column.
    EXPECT_EQ(table.horizontalHeader()->sectionSize(0), 54);
    EXPECT_EQ(table.horizontalHeader()->sectionSize(2), 53);
    // Narrower than the minimums: every column at its minimum.
    table.resize(table.width() - 100, 200);
    QKNSTableViewAdditions::gatherTableColumns(&table, &two);
    // The viewport is now 57 wide, short of the 150 needed, so the earlier 54 and 53 must shrink
    // back.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(table.horizontalHeader()->sectionSize(c), 50);
}
