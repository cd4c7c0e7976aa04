/*
 * Covers pop-up buttons set into table rows beside text fields: opening and choosing with mouse
 * and keys, being passed over by Tab, and the title colour on selected rows. PopUpRows shows and
 * activates the table in its constructor, so a test can begin with events right away. Colours are
 * judged from the table's viewport, as the title is drawn over a background that the table paints.
 */
#include "interface/controls/QKTableRowControls.h"
#include "interface/controls/QKTableRowViewPopUpButton.h"

#include <QAbstractItemView>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Two rows of memo (text field), category (pop-up) and amount (text field).
struct PopUpRows {
    QStandardItemModel model { 2, 3 };
    VELMViewBasedTableView table;
    // A second top-level window, shown by one test to take the activation away from the table.
    QWidget other;

    PopUpRows()
    {
        table.setModel(&model);
        table.setSelectionBehavior(QAbstractItemView::SelectRows);
        table.setColumnWidth(1, 160);
        table.resize(460, 160);
        for (int row = 0; row < 2; ++row) {
            table.setIndexWidget(model.index(row, 0), new QKTableRowViewTextField);
            auto* popUp = new QKTableRowViewPopUpButton;
            popUp->addItems({ "Groceries", "Household", "Rent" });
            table.setIndexWidget(model.index(row, 1), popUp);
            table.setIndexWidget(model.index(row, 2), new QKTableRowViewTextField);
        }
        table.show();
        table.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&table));
    }
    QKTableRowViewPopUpButton* popUp(int row) const
    {
        // The unchecked cast relies on the constructor having put a pop-up into column 1 of both
        // rows.
        return static_cast<QKTableRowViewPopUpButton*>(table.indexWidget(model.index(row, 1)));
    }
    QLineEdit* field(int column, int row) const { return qobject_cast<QLineEdit*>(table.indexWidget(model.index(row, column))); }
    // The brightest and darkest pixels of the pop-up's title, over the row as the table draws it.
    std::pair<int, int> titleInk(int row) const
    {
        const QImage image = table.viewport()->grab(popUp(row)->geometry()).toImage();
        int brightest = 0, darkest = 255;
        for (int y = 2; y < image.height() - 2; ++y) {
            // Leaves out the edges and the right half, so that the row's borders and whatever the
            // button draws at its far end do not count as title.
            for (int x = 4; x < image.width() / 2; ++x) {
                const QColor c = image.pixelColor(x, y);
                // Taking the weakest channel makes this a test for white: pure blue (0, 0, 255)
                // scores 0, and a score near 255 needs all three channels high.
                brightest = std::max(brightest, std::min({ c.red(), c.green(), c.blue() }));
                darkest = std::min(darkest, c.lightness());
            }
        }
        return { brightest, darkest };
    }
};

} // namespace

TEST(TableRowPopUp, AClickOpensTheMenuAndSelectsItsRow)
{
    PopUpRows t;
    QKTableRowViewPopUpButton* popUp = t.popUp(1);
    QTest::mouseClick(popUp, Qt::LeftButton, {}, popUp->rect().center());
    EXPECT_TRUE(t.table.selectionModel()->isRowSelected(1, QModelIndex()));
    EXPECT_TRUE(popUp->view()->isVisible());
    // The keys go to the open list, not the button. Down moves from the first item, "Groceries",
    // to "Household", and Return chooses it and closes the list.
    QTest::keyClick(popUp->view(), Qt::Key_Down);
    QTest::keyClick(popUp->view(), Qt::Key_Return);
    EXPECT_EQ(popUp->currentText(), "Household");
    EXPECT_FALSE(popUp->view()->isVisible());
}

TEST(TableRowPopUp, TabPassesThePopUpBy)
{
    PopUpRows t;
    t.table.selectionModel()->select(t.model.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(t.table.editRowControl(t.model.index(0, 0)));
    // The pop-up does not count as an editable cell, so Tab goes from column 0 straight to column
    // 2, and Backtab takes the same way back.
    EXPECT_FALSE(t.table.isRowControlEditable(t.model.index(0, 1)));
    QTest::keyClick(t.field(0, 0), Qt::Key_Tab);
    EXPECT_TRUE(t.field(2, 0)->hasFocus());
    QTest::keyClick(t.field(2, 0), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(t.field(0, 0)->hasFocus());
}

TEST(TableRowPopUp, TitleIsWhiteOnlyOnTheActiveSelection)
{
    PopUpRows t;
    // The white title belongs to a selection in the active window, so the table gets the focus
    // before anything is measured.
    t.table.setFocus();
    t.table.selectionModel()->select(t.model.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_TRUE(t.popUp(0)->drawsSelectedRowTitle());
    EXPECT_FALSE(t.popUp(1)->drawsSelectedRowTitle());
    const auto [selectedBright, selectedDark] = t.titleInk(0);
    EXPECT_GT(selectedBright, 245) << "white title";
    EXPECT_LT(selectedDark, 120) << "over its shadow";
    // Row 1 is the control sample: its title must come out dark while row 0's is white.
    EXPECT_LT(t.titleInk(1).second, 90) << "an unselected row's title in the text colour";

    // Another window active: the flat grey selection, the title in its own colour, never white on grey.
    t.other.show();
    t.other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t.other));
    // The button may learn of the lost activation a little after the other window has gained it,
    // hence the wait before the pixels are read.
    EXPECT_TRUE(QTest::qWaitFor([&t] { return !t.popUp(0)->drawsSelectedRowTitle(); }, 2000));
    const auto [inactiveBright, inactiveDark] = t.titleInk(0);
    EXPECT_LT(inactiveDark, 90);
    EXPECT_LT(inactiveBright, 245);
}
