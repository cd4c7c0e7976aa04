/*
 * Exercises the table and outline models through the Qt model interface and through their own key
 * and item calls, so both routes must agree on the same stored values. The table test is one
 * running sequence: each check depends on the row count and arrays left by the steps before it.
 * The outline test builds items first, hands them to the model as a tree, then reads them back by
 * index.
 */
#include "interface/views/VELMTableViewDataSource.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <QTreeView>
#include <gtest/gtest.h>

TEST(TableModel, PadsNeverCutsAndReadsShortArraysAsEmpty)
{
    VELMTableViewDataSource model;
    // The tester rechecks the model's consistency as it changes; in Warning mode a breach is
    // logged and does not fail the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(model.rowCount(), 0);
    model.setNumberOfRows(3);
    model.setTableColumns({ "description", "amount" });
    EXPECT_EQ(model.objectForKey("description"), QVariantList({ "", "", "" }));
    EXPECT_EQ(model.columnCount(), 2);

    model.setNumberOfRows(5);
    model.setObjectForKeyRow("Rent", "description", 4);
    // Shrinking hides rows without trimming the arrays: "Rent" in row 4 survives a count of 2 and
    // is back once the count is 5 again.
    model.setNumberOfRows(2);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.objectForKey("description").size(), 5);
    model.setNumberOfRows(5);
    EXPECT_EQ(model.data(model.index(4, 0)), "Rent");

    // A column without an array gets one, padded, on its first store; an edit to nothing stores "".
    model.setObjectForKeyRow(12, "memo", 1);
    EXPECT_EQ(model.objectForKey("memo"), QVariantList({ "", 12, "", "", "" }));
    // An invalid variant counts as a successful edit and replaces "Rent" with an empty string.
    EXPECT_TRUE(model.setData(model.index(4, 0), QVariant()));
    EXPECT_EQ(model.objectForKeyRow("description", 4), "");

    // A short array stored whole by a caller: cells past its end read as empty, not past its memory.
    model.setObjectForKey({ "only" }, "amount");
    // The array now holds one value for five rows, so row 3 lies past its end yet within the row
    // count.
    EXPECT_EQ(model.data(model.index(3, 1)), "");
    EXPECT_EQ(model.objectForKeyRow("amount", 3), "");

    // Rows outside 0 ≤ row < count and unknown columns are refused, never read or written.
    EXPECT_FALSE(model.objectForKeyRow("description", 5).isValid());
    EXPECT_FALSE(model.objectForKeyRow("description", -1).isValid());
    EXPECT_FALSE(model.objectForKeyRow("nothing", 0).isValid());
    model.setObjectForKeyRow("x", "description", 5);
    model.setObjectForKeyRow("x", "description", -1);
    EXPECT_EQ(model.objectForKey("description").size(), 5);
    // A negative count is ignored and the previous 5 stays.
    model.setNumberOfRows(-1);
    EXPECT_EQ(model.numberOfRows(), 5);

    model.clearAllRows();
    // Clearing blanks the values, such as the 12 in row 1, but keeps the keys and the five rows.
    EXPECT_EQ(model.objectForKey("memo"), QVariantList({ "", "", "", "", "" }));
    // A second lay-out drops every array, also those of identifiers the new columns lack.
    model.setTableColumns({ "payee" });
    EXPECT_EQ(model.allKeys(), QStringList({ "payee" }));
}

TEST(OutlineModel, TreeQuestionsAndDefaultAttributes)
{
    VELMOutlineViewDataSource model({ "description" });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    // A null item stands for the root, which is expandable even while it has no children.
    EXPECT_TRUE(model.isItemExpandable(nullptr));
    EXPECT_EQ(model.rowCount(), 0);

    auto group = VELMOutlineViewItem::make();
    group->setIdentifier("Descriptions");
    auto first = VELMOutlineViewItem::make(), twin = VELMOutlineViewItem::make(), last = VELMOutlineViewItem::make();
    first->setIdentifier("same");
    twin->setIdentifier("same");
    first->setObjectForKey("Groceries", "description");
    twin->setObjectForKey(42, "description");
    group->AddChild(first);
    group->AddChild(twin);
    group->InsertChildAtIndex(last, 2);
    // Index 2 equalled the child count and appended; index 4 is beyond the count of 3, so this
    // call changes nothing.
    group->InsertChildAtIndex(last, 4);
    EXPECT_EQ(group->children().size(), 3u);
    // When identifiers repeat, the earliest child wins.
    EXPECT_EQ(group->childWithIdentifier("same"), first);
    // The last child has no identifier yet, and a null search must still not match it.
    EXPECT_EQ(group->childWithIdentifier(QString()), nullptr);
    last->setIdentifier(QString());
    EXPECT_EQ(last->identifier(), "");
    group->RemoveChildAtIndex(-1);
    EXPECT_EQ(group->children().size(), 3u);
    model.AddChild(group);
    model.reloadData();

    EXPECT_FALSE(model.isItemExpandable(last.get()));
    const QModelIndex groupIndex = model.index(0, 0);
    // Asserted, since the indexes below need these rows to exist.
    ASSERT_EQ(model.rowCount(groupIndex), 3);
    const QModelIndex firstIndex = model.index(0, 0, groupIndex);
    EXPECT_EQ(model.parent(firstIndex), groupIndex);
    EXPECT_EQ(model.data(firstIndex), "Groceries");

    QFont font("Liberation Sans", 11);
    model.setDefaultAttributes({ { Qt::FontRole, font }, { Qt::ForegroundRole, QColor(Qt::black) } });
    EXPECT_EQ(model.data(firstIndex, Qt::FontRole).value<QFont>(), font);
    // Row 1 holds the number 42, and default attributes reach only text values here.
    EXPECT_FALSE(model.data(model.index(1, 0, groupIndex), Qt::FontRole).isValid()) << "a number keeps its own look";

    first->setSelectable(false);
    EXPECT_FALSE(model.flags(firstIndex) & Qt::ItemIsSelectable);
    // The edit is written through to the item itself, so code holding the item sees "Gas".
    EXPECT_TRUE(model.setData(firstIndex, "Gas"));
    EXPECT_EQ(first->objectForKey("description"), "Gas");

    // A view walks the tree without a reload first.
    VELMOutlineViewDataSource fresh({ "description" });
    auto parent = VELMOutlineViewItem::make(), child = VELMOutlineViewItem::make();
    parent->AddChild(child);
    fresh.AddChild(parent);
    QTreeView view;
    view.setModel(&fresh);
    view.expandAll();
    const QModelIndex childIndex = fresh.index(0, 0, fresh.index(0, 0));
    EXPECT_EQ(fresh.parent(childIndex), fresh.index(0, 0));
    // Looking up an item by pointer must give the same index as walking down from the root.
    EXPECT_EQ(fresh.indexForItem(child.get()), childIndex);
}
