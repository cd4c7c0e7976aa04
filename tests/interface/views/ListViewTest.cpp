/*
 * Drives table and outline views with keys, clicks and drags and checks how editing moves between
 * cells, how columns hide and return, what is copied, which rows open or become selected, and what
 * a dragged row looks like. Delegates and models defined here answer the views' hooks and record
 * what they were given. One list of moves serves both the table and the outline. A move opens an
 * editor, sends a key, lets queued calls run and then reads the focus and the current cell, so the
 * window must be active first.
 */
#include "interface/views/VELMOutlineView.h"
#include "interface/views/VELMTableView.h"
#include "platform/LWNotificationCenter.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QHeaderView>
#include <QScrollBar>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Columns 0 and 1 editable, column 2 read-only except the cell the hook opens; Tab into row 3 goes to row 0.
struct Hooks : VELMTableViewDelegate {
    // Counts the Returns that reach the list itself. The table test uses it to show that a Return
    // typed in an editor doesn't get here.
    int returns = 0;
    std::optional<bool> tableViewShouldEditTableColumnRow(QAbstractItemView* view, int column, const QModelIndex& index) override
    {
        // In a tree, index.row() counts within the parent. The outline is therefore asked for the
        // row as shown, so that the hook means the same cell in both kinds of list.
        auto* outline = qobject_cast<VELMOutlineView*>(view);
        const int row = outline ? outline->rowOfIndex(index) : index.row();
        if (column == 2 && row == 2)
            return true;
        // No answer leaves the decision to the view, which then goes by the item's editable flag.
        return std::nullopt;
    }
    void tableViewWillTabToColumnToRow(QAbstractItemView*, int&, int& row, int, int) override
    {
        // The row is passed by reference, so changing it redirects the move. Tab from column 2 of
        // row 2 would go on to row 3 and now lands on row 0.
        if (row == 3)
            row = 0;
    }
    std::optional<bool> tableViewReturnKey(QAbstractItemView*) override
    {
        // Answering true marks the Return as handled by the delegate.
        ++returns;
        return true;
    }
};

// Adds rows below the parent, or at the top level when it is null. The text names the place, such
// as "r1c2" for row 1 and column 2, and the flag makes columns 0 and 1 editable.
void fill(QStandardItemModel& model, QStandardItem* parent, int rows)
{
    for (int r = 0; r < rows; ++r) {
        QList<QStandardItem*> cells;
        for (int c = 0; c < 3; ++c) {
            auto* item = new QStandardItem(QStringLiteral("r%1c%2").arg(r).arg(c));
            item->setEditable(c < 2);
            cells.append(item);
        }
        if (parent)
            parent->appendRow(cells);
        else
            model.appendRow(cells);
    }
}

struct Move {
    int column, row;
    Qt::Key key;
    int toColumn, toRow;
};

// Edits (column, row), types the key in the editor, and answers the cell edited afterwards (−1, −1 for none).
template <typename View> std::pair<int, int> moveFrom(View& view, int column, int row, Qt::Key key, std::function<QModelIndex(int, int)> at)
{
    // The order changes here: moveFrom takes the column first, but `at` takes the row first.
    const QModelIndex start = at(row, column);
    view.selectionModel()->setCurrentIndex(start, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // A fatal gtest assertion can stand only in a function returning void, so a failure is noted
    // here and the function goes on.
    EXPECT_TRUE(view.edit(start, QAbstractItemView::AllEditTriggers, nullptr)) << column << "," << row;
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // The pair of −2 tells an edit that never opened from one that ended without a next cell.
    if (!editor)
        return { -2, -2 };
    // Shift goes with Backtab because a keyboard produces that key as Shift and Tab.
    QTest::keyClick(editor, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    // Return ends an edit through a queued call.
    QCoreApplication::processEvents();
    // After a move the focus lies in a new editor. No line edit, or still the same one, means that
    // editing has not gone on in another cell.
    auto* now = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!now || now == editor)
        return { -1, -1 };
    const QModelIndex current = view.currentIndex();
    return { current.column(), current.row() };
}

// Rows are counted as shown, from 0 to 4, so the list fits both views. Backtab from (0, 2) first
// meets the read-only column 2 of row 1, passes it and stops at (1, 1).
const Move moves[] = {
    { 0, 0, Qt::Key_Tab, 1, 0 },
    { 1, 0, Qt::Key_Tab, 0, 1 }, // the read-only column is skipped
    { 1, 2, Qt::Key_Tab, 2, 2 }, // the hook made this read-only cell editable
    { 2, 2, Qt::Key_Tab, 0, 0 }, // row 3 rewritten to 0 by the Tab hook
    { 1, 4, Qt::Key_Tab, 0, 0 }, // wraps to the first editable cell
    { 0, 0, Qt::Key_Backtab, 1, 4 }, // wraps back to the last
    { 0, 2, Qt::Key_Backtab, 1, 1 },
    { 0, 1, Qt::Key_Return, 0, 2 },
    { 0, 4, Qt::Key_Return, 0, 0 }, // wraps to the top of the column
    { 2, 2, Qt::Key_Return, 2, 2 }, // the only editable cell of its column edits again
    { 0, 1, Qt::Key_Escape, -1, -1 },
};

// Collects the user info of two notifications while it lives: the end of an edit, and a key press
// under the name given by the test.
struct Notifications {
    QList<QVariantMap> endings, keys;
    LWNotificationToken a, b;
    explicit Notifications(const QString& keyName)
    {
        a = LWNotificationCenter::defaultCenter().addObserver(static_cast<const void*>(nullptr), "NSControlTextDidEndEditingNotification", nullptr,
            [this](const LWNotification& n) { endings.append(n.userInfo); });
        b = LWNotificationCenter::defaultCenter().addObserver(static_cast<const void*>(nullptr), keyName, nullptr,
            [this](const LWNotification& n) { keys.append(n.userInfo); });
    }
    // The observers write to the lists of this object through `this`, so they have to be removed
    // before it goes away.
    ~Notifications()
    {
        LWNotificationCenter::defaultCenter().removeObserver(a);
        LWNotificationCenter::defaultCenter().removeObserver(b);
    }
};

// Any key other than Tab and Backtab gives 16, even Escape. The tests call it just for moves that
// reach another cell, which leaves Return.
int movementOf(Qt::Key key)
{
    return key == Qt::Key_Tab ? 17 : key == Qt::Key_Backtab ? 18 : 16;
}

} // namespace

TEST(ListNavigation, TableMovesEditingByTheKitsRules)
{
    QStandardItemModel model;
    fill(model, nullptr, 5);
    VELMTableView table;
    Hooks hooks;
    table.setTableDelegate(&hooks);
    table.setModel(&model);
    table.resize(500, 300);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
    Notifications seen("VELMTableViewKeyDownNotification");
    for (const Move& move : moves) {
        // Clearing before the move drops the ending caused by the Escape that closed the editor of
        // the round before.
        seen.endings.clear();
        const auto at = [&model](int r, int c) { return model.index(r, c); };
        EXPECT_EQ(moveFrom(table, move.column, move.row, move.key, at), std::make_pair(move.toColumn, move.toRow))
            << move.column << "," << move.row << " key " << move.key;
        // Escape, with its expected row of −1, is left out: the ending is counted only where the
        // edit moves on.
        if (move.toRow >= 0) {
            ASSERT_EQ(seen.endings.size(), 1) << move.column << "," << move.row << " key " << move.key;
            // The notification carries two movements: the plain one must be 0, while the key that
            // was really typed is kept under the other name.
            EXPECT_EQ(seen.endings[0].value("NSTextMovement").toInt(), 0);
            EXPECT_EQ(seen.endings[0].value("OriginalNSTextMovement").toInt(), movementOf(move.key));
        }
        // The move leaves an editor open in its target cell. It is closed here so that the next
        // round starts from a list without one.
        if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            QTest::keyClick(editor, Qt::Key_Escape);
    }

    // One key-down notification per key, a consumed Return and an arrow included; a key without text too.
    table.setFocus();
    seen.keys.clear();
    QTest::keyClick(&table, Qt::Key_Return);
    QTest::keyClick(&table, Qt::Key_Down);
    QTest::keyClick(&table, Qt::Key_F5);
    ASSERT_EQ(seen.keys.size(), 3);
    // The moves above typed Return in an editor three times. The count is still 1, so the hook ran
    // for the Return typed in the list alone.
    EXPECT_EQ(hooks.returns, 1);
    EXPECT_EQ(seen.keys[0].value("characters").toString(), "\r");
    // Down has no text of its own and is reported as the character 0xF701, while F5 is reported
    // with an empty string.
    EXPECT_EQ(seen.keys[1].value("characters").toString(), QString(QChar(0xF701)));
    EXPECT_EQ(seen.keys[2].value("characters").toString(), "");
}

TEST(ListNavigation, OutlineMovesEditingOverItsVisibleRows)
{
    // Row 0 a parent with two children (rows 1, 2), then rows 3 and 4: the same five visible rows.
    QStandardItemModel model;
    fill(model, nullptr, 3);
    // The children go below the first of three top-level rows. Expanding it gives 1 + 2 + 2 = 5
    // rows.
    fill(model, model.item(0), 2);
    VELMOutlineView outline;
    Hooks hooks;
    outline.setOutlineDelegate(&hooks);
    outline.setModel(&model);
    outline.expandAll();
    outline.resize(500, 300);
    outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&outline));
    ASSERT_EQ(outline.numberOfRows(), 5);
    Notifications seen("VELMOutlineViewKeyDownNotification");
    for (const Move& move : moves) {
        seen.endings.clear();
        // Looks cells up by the row as shown, so the shared moves can reach the children.
        const auto at = [&outline](int r, int c) { return outline.indexOfRow(r, c); };
        const auto [column, row] = moveFrom(outline, move.column, move.row, move.key, at);
        // moveFrom answers the row within the parent, so the second child would be 1. It is turned
        // into the row as shown, here 2, while the negative answers are kept as they are.
        const int shownRow = row >= 0 ? outline.rowOfIndex(outline.currentIndex()) : row;
        EXPECT_EQ(std::make_pair(column, shownRow), std::make_pair(move.toColumn, move.toRow))
            << move.column << "," << move.row << " key " << move.key;
        if (move.toRow >= 0) {
            ASSERT_EQ(seen.endings.size(), 1) << move.column << "," << move.row << " key " << move.key;
            EXPECT_EQ(seen.endings[0].value("OriginalNSTextMovement").toInt(), movementOf(move.key));
        }
        if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            QTest::keyClick(editor, Qt::Key_Escape);
    }
    outline.setFocus();
    seen.keys.clear();
    QTest::keyClick(&outline, Qt::Key_Return);
    QTest::keyClick(&outline, Qt::Key_Down);
    ASSERT_EQ(seen.keys.size(), 2);
    EXPECT_EQ(seen.keys[1].value("characters").toString(), QString(QChar(0xF701)));
}

TEST(Outline, BatchExpandColumnsAndCopy)
{
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({ "Payee", "Amount", "Memo" });
    auto* parent = new QStandardItem("P");
    parent->appendRow({ new QStandardItem("C"), new QStandardItem("B"), new QStandardItem("m") });
    model.appendRow({ parent, new QStandardItem("A"), new QStandardItem("n") });
    auto* other = new QStandardItem("Q");
    other->appendRow(new QStandardItem("D"));
    model.appendRow({ other, new QStandardItem("E"), new QStandardItem("o") });
    VELMOutlineView outline;
    outline.setModel(&model);
    // Columns are named by their header text. Memo stays out of the copied text below because it
    // is hidden.
    outline.hideColumnWithIdentifier("Memo");

    // A batch expand keeps the selection as it was.
    outline.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    outline.batchExpandOrCollapse(true, { 0 });
    EXPECT_TRUE(outline.isExpanded(model.index(0, 0)));
    EXPECT_EQ(outline.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(outline.selectionModel()->selectedRows().first(), model.index(1, 0));

    // A parent and child copy with the child's first field indented.
    outline.selectionModel()->clearSelection();
    // The selections are added one after the other with Select, so the child joins the parent
    // instead of replacing it.
    outline.selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    outline.selectionModel()->select(parent->child(0)->index(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Cells are joined by tabs and rows by line breaks, and a child row starts with four spaces
    // for its level.
    EXPECT_EQ(outline.stringFromSelection(), "P\tA\n    C\tB");
    outline.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "P\tA\n    C\tB");
    // With style 2 a line with the titles of the shown columns comes before the rows.
    outline.setCopyToClipboardStyle(2);
    EXPECT_EQ(outline.stringFromSelection(), "Payee\tAmount\nP\tA\n    C\tB");

    // Restoring without saved defaults changes nothing; after saving, hiding the outline column is undone.
    outline.restoreDefaultTableColumns();
    EXPECT_TRUE(outline.isColumnHidden(2));
    // The saved state holds a width of 140 for Payee and a hidden Memo. The two lines after saving
    // turn the visibility of both columns round, so the restore has something to undo.
    outline.header()->resizeSection(0, 140);
    outline.saveDefaultTableColumns();
    outline.hideColumnWithIdentifier("Payee");
    outline.showColumnWithIdentifier("Memo");
    outline.restoreDefaultTableColumns();
    EXPECT_FALSE(outline.isColumnHidden(0));
    EXPECT_EQ(outline.header()->visualIndex(0), 0);
    EXPECT_EQ(outline.header()->sectionSize(0), 140);
    EXPECT_TRUE(outline.isColumnHidden(2));
    outline.showColumnWithIdentifier("Memo");
    EXPECT_FALSE(outline.isColumnHidden(2)) << "a column hidden by the restore can be shown again";
}

TEST(Table, HiddenColumnsComeBackAtTheEndAndCopyAsText)
{
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({ "Date", "Payee", "Amount" });
    model.appendRow({ new QStandardItem("01/03"), new QStandardItem("Rent"), new QStandardItem("-1,250.00") });
    model.appendRow({ new QStandardItem("02/03"), new QStandardItem("Say \"hi\""), new QStandardItem("3.00") });
    VELMTableView table;
    table.setModel(&model);
    // Hiding and showing a column again moves it to the end of the header. Its index in the model
    // is still 0, but its visual position becomes 2.
    table.hideColumnWithIdentifier("Date");
    EXPECT_TRUE(table.isColumnHidden(0));
    EXPECT_EQ(table.hiddenTableColumns(), QStringList({ "Date" }));
    table.showColumnWithIdentifier("Date");
    EXPECT_FALSE(table.isColumnHidden(0));
    EXPECT_EQ(table.horizontalHeader()->visualIndex(0), 2);
    table.selectAll();
    // The copy follows the order on screen, so the date comes last. A field with quotes is wrapped
    // in quotes and its own are doubled. The comma in the amount needs none, since tabs separate
    // the fields.
    EXPECT_EQ(table.stringFromSelection(), "Rent\t-1,250.00\t01/03\n\"Say \"\"hi\"\"\"\t3.00\t02/03");
    table.setCopyToClipboardStyle(2);
    table.clearSelection();
    // With nothing selected, style 2 still gives the line of titles, in the order on screen.
    EXPECT_EQ(table.stringFromSelection(), "Payee\tAmount\tDate");
}

namespace {

// An editor with a list window of its own, as the completing combo box has: typing "g" opens the list, Return with
// the list up takes its item and closes it, Escape closes it.
class ListEditor : public QLineEdit {
public:
    // The list is a window of its own but a child of the editor, so it goes away with it. It
    // doesn't accept the focus, which lets typing continue in the editor while the list is up.
    explicit ListEditor(QWidget* parent)
        : QLineEdit(parent)
        , list(new QFrame(this, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus))
    {
        list->resize(80, 60);
        // textEdited is sent for typing but not for setText, so taking an item with Return doesn't
        // open the list again.
        connect(this, &QLineEdit::textEdited, this, [this] { list->show(); });
    }
    QFrame* list;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // The view's delegate filters the keys of an editor before the editor gets them. This
        // branch is reached only if the delegate lets Return through while the list is up.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && list->isVisible()) {
            setText(QStringLiteral("Groceries"));
            list->hide();
            return;
        }
        if (event->key() == Qt::Key_Escape && list->isVisible()) {
            list->hide();
            return;
        }
        // With the list closed, Return and Escape are handled as in a plain line edit.
        QLineEdit::keyPressEvent(event);
    }
};

struct ListEditorDelegate : VELMListItemDelegate {
    using VELMListItemDelegate::VELMListItemDelegate;
    // Replaces nothing but the kind of editor. The inherited delegate still decides which keys end
    // the edit.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return new ListEditor(parent);
    }
};

} // namespace

TEST(ListNavigation, ReturnOrEscapeWithTheEditorsListUpKeepEditing)
{
    QStandardItemModel model;
    fill(model, nullptr, 3);
    VELMTableView table;
    // A view doesn't take ownership of its delegate, so the table is made its parent.
    table.setItemDelegate(new ListEditorDelegate(&table));
    table.setModel(&model);
    table.resize(500, 300);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
    Notifications seen("VELMTableViewKeyDownNotification");
    table.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(table.edit(model.index(0, 0), QAbstractItemView::AllEditTriggers, nullptr));
    // ListEditor has no Q_OBJECT macro, so qobject_cast can't tell it from its base and
    // dynamic_cast is used.
    auto* editor = dynamic_cast<ListEditor*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "g");
    ASSERT_TRUE(editor->list->isVisible());
    // Escape closes the list and keeps what was typed (it once put the cell's value back and ended the edit).
    QTest::keyClick(editor, Qt::Key_Escape);
    // Ending an edit may be queued. Running the events first means the focus check would notice an
    // edit that ends late.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), editor) << "Escape with the list up stays in the cell";
    EXPECT_EQ(editor->text(), "g");
    EXPECT_FALSE(editor->list->isVisible());
    // Typing once more opens the list again, which gives Return the same starting state as Escape
    // had.
    QTest::keyClicks(editor, "r");
    ASSERT_TRUE(editor->list->isVisible());

    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), editor) << "Return with the list up stays in the cell";
    EXPECT_EQ(editor->text(), "Groceries");
    EXPECT_FALSE(editor->list->isVisible());
    // Neither key may have announced the end of the edit up to this point.
    EXPECT_TRUE(seen.endings.isEmpty());

    // With the list closed, Return ends the edit as ever and moves down the column.
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The text reached the model, and the edit went on from row 0 to row 1 of the same column.
    EXPECT_EQ(model.index(0, 0).data().toString(), "Groceries");
    EXPECT_EQ(table.currentIndex(), model.index(1, 0));
    ASSERT_EQ(seen.endings.size(), 1);
    EXPECT_EQ(seen.endings[0].value("OriginalNSTextMovement").toInt(), 16);
}

TEST(Outline, AltClickOnATriangleOpensOrClosesEverySelectedRow)
{
    QStandardItemModel model;
    for (int p = 0; p < 3; ++p) {
        auto* parent = new QStandardItem(QStringLiteral("Parent %1").arg(p));
        parent->appendRow(new QStandardItem("child a"));
        parent->appendRow(new QStandardItem("child b"));
        model.appendRow(parent);
    }
    VELMOutlineView outline;
    outline.setModel(&model);
    outline.resize(300, 300);
    outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outline));
    const auto parent = [&model](int p) { return model.index(p, 0); };
    // The triangle of a top-level row lies in the first indentation step. With a step of 20 the
    // click goes to x = 10, and a point one step further, at 30, is outside the zone.
    const auto triangle = [&outline](const QModelIndex& index) {
        const QRect row = outline.visualRect(index);
        return QPoint(outline.columnViewportPosition(0) + outline.indentation() / 2, row.center().y());
    };
    // Parent 1 stays unselected between two selected rows, which shows that the click goes by the
    // selection and not by a range.
    for (int p : { 0, 2 })
        outline.selectionModel()->select(parent(p), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(outline.isInDisclosureZone(triangle(parent(0))));
    EXPECT_FALSE(outline.isInDisclosureZone(triangle(parent(0)) + QPoint(outline.indentation(), 0)));

    // On a closed selected row: every selected row opens, the selection stays.
    QTest::mouseClick(outline.viewport(), Qt::LeftButton, Qt::AltModifier, triangle(parent(2)));
    EXPECT_TRUE(outline.isExpanded(parent(0)));
    EXPECT_FALSE(outline.isExpanded(parent(1)));
    EXPECT_TRUE(outline.isExpanded(parent(2)));
    EXPECT_EQ(outline.selectionModel()->selectedRows(), (QModelIndexList { parent(0), parent(2) }));

    // On an open selected row: every selected row closes.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(outline.viewport(), Qt::LeftButton, Qt::AltModifier, triangle(parent(0)));
    EXPECT_FALSE(outline.isExpanded(parent(0)));
    EXPECT_FALSE(outline.isExpanded(parent(2)));

    // On an unselected row, or without Alt, the click opens that row alone.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // Both selected rows are closed at this point, so a click that wrongly acted on the selection
    // would show by opening them.
    QTest::mouseClick(outline.viewport(), Qt::LeftButton, Qt::AltModifier, triangle(parent(1)));
    EXPECT_TRUE(outline.isExpanded(parent(1)));
    EXPECT_FALSE(outline.isExpanded(parent(0)) || outline.isExpanded(parent(2)));
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // This row is selected but Alt is not held, so parent 2 must stay closed although it is
    // selected too.
    QTest::mouseClick(outline.viewport(), Qt::LeftButton, {}, triangle(parent(0)));
    EXPECT_TRUE(outline.isExpanded(parent(0)));
    EXPECT_FALSE(outline.isExpanded(parent(2)));
}

TEST(Outline, DisabledLookGreysTheRowsAndKeepsAScrollBarDisabledOnItsOwn)
{
    QStandardItemModel model;
    for (int r = 0; r < 40; ++r)
        model.appendRow(new QStandardItem(QStringLiteral("Payee number %1 with a long name").arg(r)));
    VELMOutlineView outline;
    outline.setModel(&model);
    outline.header()->setStretchLastSection(false);
    // A column of 600 points in a view 240 wide, together with 40 rows, gives both scroll bars
    // something to scroll.
    outline.header()->resizeSection(0, 600);
    outline.resize(240, 200);
    outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outline));
    // Disabled by itself before the whole view is. The last check needs this to see that enabling
    // the view doesn't switch on a bar that was off already.
    outline.horizontalScrollBar()->setEnabled(false);
    // The darkest pixel of the first row's text and a pixel of the ground beside it.
    const auto look = [&outline, &model] {
        QImage image(outline.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        outline.viewport()->render(&image);
        const QRect row = outline.visualRect(model.index(0, 0));
        int darkest = 255;
        for (int y = row.top(); y <= row.bottom(); ++y) {
            for (int x = row.left(); x < row.left() + 120; ++x)
                darkest = std::min(darkest, QColor(image.pixel(x, y)).lightness());
        }
        return std::make_pair(darkest, QColor(image.pixel(image.width() - 3, row.top() + 1)));
    };
    const auto [enabledInk, enabledGround] = look();
    EXPECT_LT(enabledInk, 70);

    outline.setEnabled(false);
    const auto [disabledInk, disabledGround] = look();
    // Grey 0.5 is about 128 of 255. The darkest pixel of thin letters may miss that value, hence
    // the tolerance of 24.
    EXPECT_NEAR(disabledInk, 128, 24) << "text in grey 0.5";
    EXPECT_EQ(disabledGround.rgb(), QColor::fromRgbF(0.94f, 0.94f, 0.94f).rgb());
    EXPECT_FALSE(outline.verticalScrollBar()->isEnabled());
    EXPECT_FALSE(outline.hasFocus());

    outline.setEnabled(true);
    const auto [againInk, againGround] = look();
    // Both values must come back exactly, which shows that the disabled look left nothing behind
    // in the palette or the rows.
    EXPECT_EQ(againInk, enabledInk);
    EXPECT_EQ(againGround.rgb(), enabledGround.rgb());
    EXPECT_TRUE(outline.verticalScrollBar()->isEnabled());
    EXPECT_FALSE(outline.horizontalScrollBar()->isEnabled()) << "disabled before, disabled after";
}

namespace {

// Makes the protected startDrag callable, so a test can begin a drag without moving the mouse.
struct DraggingTable : VELMTableView {
    using VELMTableView::startDrag;
};

} // namespace

TEST(Table, DraggedRowsArePicturedAsTheyRead)
{
    QStandardItemModel model;
    fill(model, nullptr, 4);
    DraggingTable table;
    table.setModel(&model);
    table.setDragEnabled(true);
    table.resize(400, 200);
    table.show();
    table.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
    table.setFocus();
    // The row is selected in an active table, where its text is drawn white. The picture must not
    // take over that look.
    table.selectRow(1);
    table.startDrag(Qt::CopyAction);
    // The drag can be found this way because it is a child of the table and still exists when
    // startDrag returns.
    auto* drag = table.findChild<QDrag*>();
    ASSERT_NE(drag, nullptr);
    const QImage picture = drag->pixmap().toImage();
    ASSERT_FALSE(picture.isNull());
    int white = 0, dark = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Pixels with an alpha of 200 or less are left out, so the transparent parts of the
            // picture count neither as white nor as dark.
            white += c.alpha() > 200 && c.lightness() > 240;
            dark += c.alpha() > 200 && c.lightness() < 90;
        }
    }
    EXPECT_EQ(white, 0) << "no white selected-row text on a picture without the selection";
    EXPECT_GT(dark, 10);
    // The preparation state has to be over after the drag, or the table would go on drawing its
    // selected rows as unselected.
    EXPECT_FALSE(table.inDragPrep());
}

TEST(Table, RightClickSelectsAnUnselectedRowAndKeepsAMultipleSelection)
{
    QStandardItemModel model;
    fill(model, nullptr, 4);
    VELMTableView table;
    table.setModel(&model);
    // No context menu may come up, since it could get in the way of the clicks. The right button
    // then arrives as an ordinary mouse press.
    table.setContextMenuPolicy(Qt::PreventContextMenu);
    table.resize(400, 200);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    // selectedRows gives no promised order, so the rows are sorted before they are compared.
    const auto selected = [&table] {
        QList<int> rows;
        for (const QModelIndex& index : table.selectionModel()->selectedRows())
            rows.append(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    table.selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The click falls on a row of the selection, so both rows stay. The one on row 3 below is
    // outside it and replaces both.
    QTest::mouseClick(table.viewport(), Qt::RightButton, {}, table.visualRect(model.index(1, 1)).center());
    EXPECT_EQ(selected(), (QList<int> { 0, 1 }));
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(table.viewport(), Qt::RightButton, {}, table.visualRect(model.index(3, 1)).center());
    EXPECT_EQ(selected(), QList<int> { 3 });
}

namespace {

// A model that draws the picture of its dragged rows the way a test asks, and notes what it was given.
struct PicturingModel : QStandardItemModel, VELMListDragImageSource {
    // Stands for the three answers a model can give: a picture, an empty pixmap for a drag without
    // one, and no value, which leaves the drawing to the list.
    enum Answer { Picture, NoPicture, LeaveToList } answer = Picture;
    QModelIndexList rows;
    QList<int> columns;
    bool prepWhenAsked = false;
    std::optional<QPixmap> listViewDragImageForRows(QAbstractItemView* view, const QModelIndexList& dragged, const QList<int>& shownColumns, QPoint& hotSpot) override
    {
        rows = dragged;
        columns = shownColumns;
        // The cast is unchecked, so this model may be used with a VELMTableView only. The state is
        // noted during the call because it has changed again by the time the test looks.
        prepWhenAsked = static_cast<VELMTableView*>(view)->inDragPrep();
        if (answer == LeaveToList)
            return std::nullopt;
        if (answer == NoPicture)
            return QPixmap();
        QPixmap picture(30, 12);
        picture.fill(Qt::red);
        // The hot spot is handed back through the reference, and the test expects it on the drag
        // unchanged.
        hotSpot = QPoint(3, 4);
        return picture;
    }
};

struct DragHooks : VELMTableViewDelegate {
    // Has to be set before a drag starts, since both hooks use it without a null check.
    VELMTableView* table = nullptr;
    QStringList calls;
    void tableViewBeganDragAt(QAbstractItemView*, const QPoint&) override
    {
        // Notes the state of the table at the moment of the call, so the list of calls shows both
        // the order and whether the preparation was over.
        calls.append(table->inDragPrep() ? QStringLiteral("began in prep") : QStringLiteral("began"));
    }
    void tableViewEndedDragAt(QAbstractItemView*, const QPoint&, Qt::DropAction) override
    {
        calls.append(table->inDragPrep() ? QStringLiteral("ended in prep") : QStringLiteral("ended"));
    }
};

// Shows the table over the model (a column hidden when one is named) and drags a row; the drag it made.
QDrag* dragRow(DraggingTable& table, QStandardItemModel& model, int row, int hiddenColumn = -1)
{
    table.setModel(&model);
    table.setDragEnabled(true);
    // The default of −1 hides nothing. Column 0 can be hidden, as the test is for a value of at
    // least 0.
    if (hiddenColumn >= 0)
        table.hideColumn(hiddenColumn);
    table.resize(400, 200);
    table.show();
    // Null means that the window never appeared or that no drag was made, so callers have to check
    // it first.
    if (!QTest::qWaitForWindowExposed(&table))
        return nullptr;
    table.selectRow(row);
    table.startDrag(Qt::CopyAction);
    return table.findChild<QDrag*>();
}

} // namespace

TEST(Table, TheModelDrawsTheDraggedRowsWhenItAnswers)
{
    struct Case {
        PicturingModel::Answer answer;
        QSize size; // of the drag's picture; empty for none
        QRgb centre;
    };
    // A null pixmap has the size 0 by 0, so the second case compares equal without a picture. Its
    // colour is never read.
    const Case cases[] = {
        { PicturingModel::Picture, QSize(30, 12), qRgb(255, 0, 0) },
        { PicturingModel::NoPicture, QSize(0, 0), 0 },
    };
    for (const Case& c : cases) {
        // The model is declared before the table and so outlives it within each round.
        PicturingModel model;
        model.answer = c.answer;
        fill(model, nullptr, 4);
        DraggingTable table;
        DragHooks hooks;
        hooks.table = &table;
        table.setTableDelegate(&hooks);
        // Drags row 2 with column 1 hidden, which the checks on the rows and columns below rely
        // on.
        QDrag* drag = dragRow(table, model, 2, 1);
        ASSERT_NE(drag, nullptr);
        EXPECT_EQ(drag->pixmap().size(), c.size);
        if (!c.size.isEmpty()) {
            // The point (15, 6) is the middle of the 30 by 12 picture, and its red shows that the
            // model's own drawing was used.
            EXPECT_EQ(drag->pixmap().toImage().pixel(15, 6), c.centre);
            EXPECT_EQ(drag->hotSpot(), QPoint(3, 4)) << "the model places the pointer on its picture";
        }
        // The model gets one index for the dragged row, the one in column 0, and not one for each
        // cell.
        ASSERT_EQ(model.rows.size(), 1);
        EXPECT_EQ(model.rows[0].row(), 2);
        EXPECT_EQ(model.rows[0].column(), 0);
        EXPECT_FALSE(model.columns.contains(1)) << "a hidden column is not dragged";
        EXPECT_TRUE(model.prepWhenAsked) << "the picture is asked for while the rows draw unselected";
        // Neither call says "in prep": the state that draws rows unselected covers the making of
        // the picture and has ended when the drag begins.
        EXPECT_EQ(hooks.calls, (QStringList { "began", "ended" }));
        EXPECT_FALSE(table.inDragPrep());
    }
}

TEST(Table, AModelThatLeavesThePictureGetsTheListsOwn)
{
    PicturingModel model;
    model.answer = PicturingModel::LeaveToList;
    fill(model, nullptr, 4);
    DraggingTable table;
    QDrag* drag = dragRow(table, model, 1);
    ASSERT_NE(drag, nullptr);
    // visualRect gives the rectangle of a single cell, here the first. The picture must be as high
    // as that cell but wider.
    const QRect row = table.visualRect(model.index(1, 0));
    // The size is taken in points, because a pixmap on a screen with a higher pixel ratio has more
    // pixels than the row has points.
    EXPECT_EQ(drag->pixmap().deviceIndependentSize().height(), row.height());
    EXPECT_GT(drag->pixmap().deviceIndependentSize().width(), row.width()) << "every shown cell of the row";
}
