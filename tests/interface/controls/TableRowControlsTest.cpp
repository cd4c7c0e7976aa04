/*
 * Puts editable controls into table cells and drives them with clicks and keys, to pin down how
 * selection, focus and editing pass between table and cells. RowTable builds the table and records
 * the end-of-editing notifications posted for it; its edit() starts a test from a known cell.
 * After a key, the tests look at which control has the focus, which row is selected and what the
 * notification carried. One test builds a plain window instead, to show the same controls working
 * without such a table.
 */
#include "interface/controls/QKTableRowControls.h"
#include "platform/LWNotificationCenter.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A split table of three rows: category (combo box), memo and amount (text fields); row 1's memo is disabled.
struct RowTable {
    QStandardItemModel model { 3, 3 };
    // Declared after the model and so destroyed before it; the cell controls belong to the table
    // and go with it.
    VELMViewBasedTableView table;
    LWNotificationToken token;
    QList<QVariantMap> endings;

    RowTable()
    {
        model.setHorizontalHeaderLabels({ "Category", "Memo", "Amount" });
        table.setModel(&model);
        table.setSelectionBehavior(QAbstractItemView::SelectRows);
        table.resize(460, 200);
        for (int row = 0; row < 3; ++row) {
            auto* combo = new QKTableRowViewComboBox;
            combo->setAutomaticallyPopsUp(true);
            combo->setStringItems({ "Groceries", "Gas", "Rent" });
            // "Gas 0" to "Gas 2" are not among the list's items, so a text that equals an item
            // later on must have been chosen from the list.
            combo->setText(QStringLiteral("Gas %1").arg(row));
            table.setIndexWidget(model.index(row, 0), combo);
            for (int column = 1; column < 3; ++column) {
                auto* field = new QKTableRowViewTextField;
                // Column first, then row: the memo of row 0 reads "MMMM 10". The wide letters also
                // give the drawing test enough ink to count.
                field->setText(QStringLiteral("MMMM %1%2").arg(column).arg(row));
                table.setIndexWidget(model.index(row, column), field);
            }
        }
        // This gap in the memo column is what the Tab and Return cases have to step over.
        control(1, 1)->setEnabled(false);
        token = LWNotificationCenter::defaultCenter().addObserver(static_cast<const void*>(nullptr),
            "NSControlTextDidEndEditingNotification", &table, [this](const LWNotification& n) { endings.append(n.userInfo); });
        table.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&table));
    }
    // The observer captures this, so it has to be removed before the members it appends to are
    // destroyed.
    ~RowTable() { LWNotificationCenter::defaultCenter().removeObserver(token); }

    // Takes the column first, the reverse of model.index(). The cast to QLineEdit fits text fields
    // and combo boxes alike.
    QLineEdit* control(int column, int row) const { return qobject_cast<QLineEdit*>(table.indexWidget(model.index(row, column))); }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex& index : table.selectionModel()->selectedRows())
            rows.append(index.row());
        return rows;
    }
    // Selects the whole row before editing starts, the state a first click would leave. The
    // assertions end this helper but not the test that called it.
    void edit(int column, int row)
    {
        table.selectionModel()->setCurrentIndex(model.index(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ASSERT_TRUE(table.editRowControl(model.index(row, column)));
        ASSERT_TRUE(control(column, row)->hasFocus());
    }
};

} // namespace

TEST(TableRowControls, AClickSelectsTheRowWithoutEditingAndASecondClickEdits)
{
    RowTable t;
    // A text field in row 2, then a combo box in row 1: both kinds must behave alike, and the
    // second round also shows the selection moving to another row.
    for (QLineEdit* clicked : { static_cast<QLineEdit*>(t.control(1, 2)), t.control(0, 1) }) {
        const int row = clicked == t.control(1, 2) ? 2 : 1;
        QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(10, clicked->height() / 2));
        EXPECT_EQ(t.selectedRows(), QList<int> { row });
        EXPECT_FALSE(clicked->hasFocus()) << "the first click only selects";
        EXPECT_TRUE(t.table.hasFocus());
        // Without this pause the second click could count as the second half of a double-click,
        // which is a different event for the control.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(10, clicked->height() / 2));
        EXPECT_TRUE(clicked->hasFocus()) << "the second click edits";
        EXPECT_EQ(t.selectedRows(), QList<int> { row });
    }
}

TEST(TableRowControls, ReturnTabAndBacktabMoveEditingFromControlToControl)
{
    struct Case {
        int column, row;
        Qt::Key key;
        int toColumn, toRow;
    };
    // Each case names the starting cell, the key and the cell expected to be edited next. From
    // column 1, row 0, Return would reach row 1, but that memo is disabled, so editing lands in
    // row 2.
    const Case cases[] = {
        { 1, 0, Qt::Key_Tab, 2, 0 },
        { 2, 0, Qt::Key_Tab, 0, 1 },
        { 0, 1, Qt::Key_Tab, 2, 1 }, // the disabled memo is skipped
        { 2, 2, Qt::Key_Tab, 0, 0 }, // wraps to the first row
        { 0, 0, Qt::Key_Backtab, 2, 2 }, // wraps to the last row
        { 2, 1, Qt::Key_Backtab, 0, 1 },
        { 1, 0, Qt::Key_Return, 1, 2 }, // down the column, past the disabled memo
        { 1, 2, Qt::Key_Return, 1, 0 }, // wraps to the top
        { 0, 0, Qt::Key_Return, 0, 1 }, // a combo box with its list closed moves on
    };
    RowTable t;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row << " key " << c.key);
        t.edit(c.column, c.row);
        // Starting this case's edit may itself have ended the previous cell's editing and left a
        // notification; after clearing, the single one expected below comes from the key.
        t.endings.clear();
        QTest::keyClick(t.control(c.column, c.row), c.key);
        EXPECT_TRUE(t.control(c.toColumn, c.toRow)->hasFocus());
        // Arriving by key selects the whole text, so typing would replace it.
        EXPECT_EQ(t.control(c.toColumn, c.toRow)->selectedText(), t.control(c.toColumn, c.toRow)->text());
        EXPECT_EQ(t.selectedRows(), QList<int> { c.toRow });
        ASSERT_EQ(t.endings.size(), 1);
        // When the table moves the editing itself, the usual movement entry is 0 and the key's
        // code is kept under the other name: 16 for Return, 17 for Tab, 18 for Backtab.
        EXPECT_EQ(t.endings[0].value("NSTextMovement"), 0);
        EXPECT_EQ(t.endings[0].value("OriginalNSTextMovement"), c.key == Qt::Key_Tab ? 17 : c.key == Qt::Key_Backtab ? 18 : 16);
    }
}

TEST(TableRowControls, EscapeAndAnUnmovingReturnGiveTheFocusBackToTheTable)
{
    RowTable t;
    t.edit(1, 0);
    QTest::keyClicks(t.control(1, 0), "changed");
    QTest::keyClick(t.control(1, 0), Qt::Key_Escape);
    EXPECT_EQ(t.control(1, 0)->text(), "MMMM 10") << "Escape puts the value back";
    EXPECT_TRUE(t.table.hasFocus());

    // With this setting Return ends editing and hands the focus to the table instead of moving
    // down, and the usual entry then carries 16 itself.
    t.table.setReturnKeyBehavior(0);
    t.edit(2, 2);
    QTest::keyClicks(t.control(2, 2), "9");
    t.endings.clear();
    QTest::keyClick(t.control(2, 2), Qt::Key_Return);
    EXPECT_TRUE(t.table.hasFocus());
    // Holds whether the 9 was added to the old text or replaced it as a selection.
    EXPECT_TRUE(t.control(2, 2)->text().endsWith("9")) << "Return keeps what was typed";
    ASSERT_EQ(t.endings.size(), 1);
    EXPECT_EQ(t.endings[0].value("NSTextMovement"), 16);
}

TEST(TableRowControls, ReturnInAComboBoxWithItsListOpenChoosesAndKeepsEditing)
{
    RowTable t;
    auto* combo = static_cast<QKTableRowViewComboBox*>(t.control(0, 1));
    t.edit(0, 1);
    // Typing must replace "Gas 1"; otherwise the text would not begin with "Gr" and could not lead
    // to "Groceries".
    combo->selectAll();
    QTest::keyClicks(combo, "Gr");
    ASSERT_TRUE(combo->listWindow()->isVisible());
    t.endings.clear();
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_TRUE(combo->hasFocus()) << "still editing the same cell";
    EXPECT_EQ(combo->text(), "Groceries");
    // The first Return is used up by the list: it ends no editing, so no notification may arrive.
    // The second one finds the list closed and moves to row 2.
    EXPECT_TRUE(t.endings.isEmpty());
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_TRUE(t.control(0, 2)->hasFocus()) << "with the list closed Return moves down";
}

TEST(TableRowControls, ASelectedRowDrawsItsTextWhiteAndDeselectingRedrawsIt)
{
    RowTable t;
    t.table.setHighlightStyle(VELMHighlightDefault);
    // Grabs the table's viewport rather than the field, so that the row's background is in the
    // picture along with the text. White means all three channels at 255; dark means a lightness
    // below 60.
    auto whiteTextPixels = [&t] {
        QLineEdit* field = t.control(1, 0);
        const QImage image = t.table.viewport()->grab(field->geometry()).toImage();
        int white = 0, dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                white += c.red() == 255 && c.green() == 255 && c.blue() == 255;
                dark += c.lightness() < 60;
            }
        }
        return std::pair { white, dark };
    };
    t.table.setFocus();
    t.table.selectRow(0);
    auto [whiteSelected, darkSelected] = whiteTextPixels();
    EXPECT_GT(whiteSelected, 20) << "white text over the selection";
    EXPECT_GT(darkSelected, 0) << "its shadow";
    t.table.clearSelection();
    auto [whiteAfter, darkAfter] = whiteTextPixels();
    EXPECT_GT(darkAfter, 20) << "dark text again";
    // The white count changes its meaning here: on the selected row it came from the letters, now
    // it comes from the much larger background.
    EXPECT_GT(whiteAfter, whiteSelected) << "the background is the table's white again";
}

TEST(TableRowControls, ARowControlOutsideAKitTableEndsItsOwnEditing)
{
    // In a plain window and in a plain list, the control is an ordinary field: a click edits, Return finishes,
    // Tab moves along the window's focus chain.
    QWidget window;
    auto* field = new QKTableRowViewTextField(&window);
    auto* next = new QLineEdit(&window);
    field->setGeometry(10, 10, 150, 24);
    next->setGeometry(10, 50, 150, 24);
    // On the stack, though a child of the window: being declared later it is destroyed first and
    // drops out of the window's children, so it is not deleted twice.
    QTableView plain(&window);
    plain.setGeometry(10, 90, 300, 100);
    QStandardItemModel model(1, 1);
    plain.setModel(&model);
    auto* inList = new QKTableRowViewComboBox;
    plain.setIndexWidget(model.index(0, 0), inList);
    window.resize(340, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    for (QLineEdit* control : { static_cast<QLineEdit*>(field), static_cast<QLineEdit*>(inList) }) {
        // Made anew for each control before the click, so the count of 1 covers the whole edit and
        // Return must not finish it twice.
        QSignalSpy finished(control, &QLineEdit::editingFinished);
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(10, control->height() / 2));
        EXPECT_TRUE(control->hasFocus()) << "one click edits";
        QTest::keyClicks(control, "Rent");
        QTest::keyClick(control, Qt::Key_Return);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_TRUE(control->text().endsWith("Rent"));
    }
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
}

// Return in a cell moves down the column whether the cell was typed in or not, and wraps after the last row; it never
// goes on past the table to its window (a sheet's OK).
TEST(TableRowControls, ReturnInACellMovesDownTheColumnTypedInOrNot)
{
    RowTable t;
    // An item view emits activated when it handles Return itself, so a count of 0 shows that the
    // cells kept the key from it.
    QSignalSpy wentOn(&t.table, &QAbstractItemView::activated);
    t.edit(2, 0);
    QTest::keyClick(t.control(2, 0), Qt::Key_Return);
    EXPECT_TRUE(t.control(2, 1)->hasFocus()) << "a cell not typed in moves down";
    QTest::keyClicks(t.control(2, 1), "5");
    QTest::keyClick(t.control(2, 1), Qt::Key_Return);
    EXPECT_TRUE(t.control(2, 2)->hasFocus()) << "a typed cell moves down";
    // The cell editing arrived at, left as it was: Return there goes round to the first row.
    QTest::keyClick(t.control(2, 2), Qt::Key_Return);
    // Row 2 is the last row, and this cell was reached by Return and left untouched, so wrapping
    // does not depend on typing.
    EXPECT_TRUE(t.control(2, 0)->hasFocus()) << "wraps to the first row";
    EXPECT_EQ(wentOn.count(), 0) << "Return went on to the window";
}
