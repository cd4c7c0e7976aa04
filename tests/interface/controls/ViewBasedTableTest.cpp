#include "interface/controls/QKTableRowControls.h"
#include "interface/views/QKTableRowView.h"
#include "interface/views/VELMTableViewDelegateProxy.h"

#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A controller of two tables: it makes a text field for every cell of a view-based one, keeps column 2 from being
// edited, and counts the selection changes it hears of.
struct Controller : VELMTableViewDelegateProxyTarget {
    int selectionChanges = 0;
    QWidget* viewBasedTableViewViewForTableColumnRow(VELMViewBasedTableView* table, int, const QModelIndex&) override
    {
        return new QKTableRowViewTextField(table->viewport());
    }
    std::optional<bool> tableViewShouldEditTableColumnRow(QAbstractItemView*, int column, const QModelIndex&) override
    {
        return column == 2 ? std::optional<bool>(false) : std::nullopt;
    }
    void tableViewUserDidChangeSelection(QAbstractItemView*) override { ++selectionChanges; }
};

// Three lines of three columns in a table served through the proxy.
struct Lines {
    Controller controller;
    VELMTableViewDelegateProxy proxy { &controller };
    QStandardItemModel model { 3, 3 };
    VELMViewBasedTableView table;

    Lines()
    {
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                model.setItem(row, column, new QStandardItem(QStringLiteral("r%1c%2").arg(row).arg(column)));
        table.setTableDelegate(&proxy);
        table.setModel(&model);
        table.setSelectionBehavior(QAbstractItemView::SelectRows);
        table.resize(420, 200);
        table.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&table));
    }
    QLineEdit* field(int row, int column) const { return qobject_cast<QLineEdit*>(table.indexWidget(model.index(row, column))); }
    void type(int row, int column, const QString& text)
    {
        table.selectRow(row);
        ASSERT_TRUE(table.editRowControl(model.index(row, column)));
        field(row, column)->selectAll();
        QTest::keyClicks(field(row, column), text);
    }
};

} // namespace

// The proxy makes the table it serves view-based: a control in every cell showing the cell's value, also in lines
// added later; the controller's other answers reach the table unchanged. A table with the controller itself as
// delegate keeps its cells.
TEST(ViewBasedTable, TheProxyFillsTheCellsWithControlsAndPassesTheOtherAnswersOn)
{
    Lines t;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            ASSERT_TRUE(t.field(row, column));
            EXPECT_EQ(t.field(row, column)->text(), QStringLiteral("r%1c%2").arg(row).arg(column));
        }
    t.model.appendRow({ new QStandardItem("new"), new QStandardItem(), new QStandardItem() });
    ASSERT_TRUE(t.field(3, 0)) << "an added line gets its controls";
    EXPECT_EQ(t.field(3, 0)->text(), "new");
    t.model.item(0, 1)->setText("changed");
    EXPECT_EQ(t.field(0, 1)->text(), "changed") << "a changed value shows in its control";

    EXPECT_FALSE(t.table.isRowControlEditable(t.model.index(0, 2))) << "the controller's answer, through the proxy";
    EXPECT_TRUE(t.table.isRowControlEditable(t.model.index(0, 1)));
    QTest::mouseClick(t.field(1, 0), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(t.controller.selectionChanges, 1);

    VELMViewBasedTableView cells;
    QStandardItemModel other(2, 2);
    cells.setTableDelegate(&t.controller);
    cells.setModel(&other);
    EXPECT_EQ(cells.indexWidget(other.index(0, 0)), nullptr) << "no proxy, no controls";
    VELMTableViewDelegateProxy empty;
    EXPECT_EQ(empty.tableViewShouldEditTableColumnRow(&t.table, 2, QModelIndex()), std::nullopt)
        << "a proxy without a target answers nothing";
}

// What is typed in a control is stored in its cell when editing moves on or the focus leaves, and in no other cell:
// lines taken away or a fresh model never receive a departing control's text.
TEST(ViewBasedTable, TypedTextIsStoredInItsOwnCell)
{
    Lines t;
    t.type(0, 0, "first");
    QTest::keyClick(t.field(0, 0), Qt::Key_Tab);
    EXPECT_EQ(t.model.item(0, 0)->text(), "first") << "Tab stores";
    ASSERT_TRUE(t.field(0, 1)->hasFocus()) << "and edits the next editable cell, its text selected";
    QTest::keyClicks(t.field(0, 1), "second");
    t.table.setFocus();
    EXPECT_EQ(t.model.item(0, 1)->text(), "second") << "the focus leaving stores";

    // The line being typed in is taken away: its text goes nowhere, the line that moves up keeps its own.
    t.type(1, 0, "gone");
    t.model.removeRow(1);
    QApplication::processEvents();
    EXPECT_EQ(t.model.item(1, 0)->text(), "r2c0");
    EXPECT_EQ(t.field(1, 0)->text(), "r2c0");

    t.type(1, 1, "stale");
    t.model.clear();
    QApplication::processEvents();
    EXPECT_EQ(t.model.rowCount(), 0);
}

// The row views draw each row's background by parity of two alternating colours, and the kit's selection: the
// active gradient while the window is active even when the focus is in another widget of it, flat grey once
// another window is active.
TEST(ViewBasedTable, RowViewsDrawBandsAndTheSelectionByTheWindowsState)
{
    Lines t;
    t.table.setUsesAlternatingRowBackgroundColors(true);
    t.table.setAlternatingRowBackgroundColors(QColor(250, 250, 250), QColor(200, 230, 200));
    const auto inkAt = [&t](int row) {
        const QImage picture = t.table.viewport()->grab().toImage();
        // Beside the text of the last column: the row's own background shows there.
        const QRect cell = t.table.visualRect(t.model.index(row, 2));
        return picture.pixelColor(cell.right() - 3, cell.center().y());
    };
    EXPECT_EQ(inkAt(1), QColor(200, 230, 200));
    EXPECT_EQ(inkAt(2), QColor(250, 250, 250));
    const QRect last = t.table.visualRect(t.model.index(2, 2));
    EXPECT_EQ(t.table.viewport()->grab().toImage().pixelColor(last.right() - 3, last.bottom() + 6), QColor(200, 230, 200))
        << "the bands go on below the last row";

    t.table.selectRow(1);
    const QColor active = inkAt(1);
    EXPECT_GT(active.blue(), active.red() + 40) << "the active selection is blue";
    QKTableRowView rowView(t.table.visualRect(t.model.index(1, 0)));
    rowView.setTableView(&t.table);
    EXPECT_EQ(rowView.row(), 1);
    EXPECT_TRUE(rowView.isSelected());
    EXPECT_TRUE(rowView.selectionShouldDrawActive());

    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(rowView.selectionShouldDrawActive());
    const QColor inactive = inkAt(1);
    EXPECT_LT(std::abs(inactive.blue() - inactive.red()), 20) << "grey once the window is in the back";
}
