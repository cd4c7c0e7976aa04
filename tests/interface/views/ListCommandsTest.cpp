/*
 * Drives a table and an outline with keys, clicks, drags and font changes, then checks the
 * selection, clipboard, layout and pixels that result. Each test builds its own small model and
 * view. The hook delegates hold the answers a list is to receive and record what it reports, so a
 * test can set one side and read the other. In these hooks an empty optional means that the
 * delegate gives no answer, which is distinct from false. The tests that send mouse clicks show
 * their view and wait until it is exposed first.
 */
#include "interface/views/VELMOutlineView.h"
#include "interface/views/VELMTableView.h"
#include "interface/views/VELMWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// The row number is part of both texts (row 2 reads p2 and 2.00), so a copied line tells which row
// it came from. Rows are appended to whatever the model already holds.
void fillRows(QStandardItemModel& model, int rows)
{
    model.setHorizontalHeaderLabels({ "Payee", "Amount" });
    for (int r = 0; r < rows; ++r)
        model.appendRow({ new QStandardItem(QStringLiteral("p%1").arg(r)), new QStandardItem(QStringLiteral("%1.00").arg(r)) });
}

// A delegate that answers the copy and paste protocol as a test sets it, and notes what the list asked.
struct PasteboardHooks : VELMTableViewDelegate {
    // Three states: unset gives no answer, false declines, and true makes the hook below write its
    // own text before it answers.
    std::optional<bool> writesCopy;
    std::optional<bool> canPaste;
    QStringList pasted;
    std::optional<bool> addDataToPasteboardForSelectionInTableView(QMimeData* pasteboard, QAbstractItemView*) override
    {
        if (writesCopy.value_or(false))
            pasteboard->setText(QStringLiteral("from the delegate"));
        return writesCopy;
    }
    std::optional<bool> canAddDataFromPasteboardToDataForTableView(const QMimeData*, QAbstractItemView*) override
    {
        return canPaste;
    }
    void addDataFromPasteboardToDataForTableView(const QMimeData* pasteboard, QAbstractItemView*) override
    {
        // A null pasteboard is noted as an empty string, so the length of the list still equals
        // the number of calls.
        pasted.append(pasteboard ? pasteboard->text() : QString());
    }
};

} // namespace

TEST(ListCommands, CopyKeyCopiesTheSelectedRowsOrWhatTheDelegateWrites)
{
    QStandardItemModel model;
    fillRows(model, 3);
    VELMTableView table;
    table.setModel(&model);
    table.selectRow(0);
    // Adds row 2 to the selection without dropping row 0. Row 1 stays out, so the copy has to step
    // over a gap.
    table.selectionModel()->select(model.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table.setFocus();

    // The view's own copy would put the current cell alone on the clipboard.
    QTest::keySequence(&table, QKeySequence::Copy);
    // Cells are joined by a tab and rows by a newline, in row order, with no newline after the
    // last row.
    EXPECT_EQ(QApplication::clipboard()->text(), "p0\t0.00\np2\t2.00");

    PasteboardHooks hooks;
    table.setTableDelegate(&hooks);
    hooks.writesCopy = false;
    // Overwrites the result of the key press above; otherwise the next check would pass even if
    // copy() did nothing.
    QApplication::clipboard()->setText("stale");
    table.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "p0\t0.00\np2\t2.00") << "a delegate answering no leaves the copy to the list";
    hooks.writesCopy = true;
    table.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "from the delegate");
    // Once the delegate has written the copy, the list adds no tabular form of its rows beside the
    // delegate's text.
    EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasFormat("text/tab-separated-values"));
}

TEST(ListCommands, PasteAndTheMenuItemsFollowTheDelegate)
{
    QStandardItemModel model;
    fillRows(model, 2);
    VELMOutlineView outline;
    outline.setModel(&model);
    PasteboardHooks hooks;
    outline.setOutlineDelegate(&hooks);
    QApplication::clipboard()->setText("clip");

    // An explicit no stops the paste before the delegate is handed any data, and greys the menu
    // item by the same answer.
    hooks.canPaste = false;
    outline.paste();
    EXPECT_TRUE(hooks.pasted.isEmpty());
    EXPECT_FALSE(outline.validateMenuItem("paste:"));
    // Back to no answer. Since nothing was pasted so far, the single entry expected below must
    // come from the key press.
    hooks.canPaste.reset();
    outline.setFocus();
    QTest::keySequence(&outline, QKeySequence::Paste);
    EXPECT_EQ(hooks.pasted, QStringList { "clip" }) << "a delegate that does not answer allows the paste";
    EXPECT_TRUE(outline.validateMenuItem("paste:"));

    struct Case {
        int copyStyle;
        int rows;
        bool copy, selectAll;
    };
    // Style 1 with rows allows both commands, style 0 takes away copy alone, and an empty list
    // takes away both. The empty case stands last because setRowCount(0) drops the rows' contents,
    // and a later larger count would bring back blank rows.
    for (const Case& c : { Case { 1, 2, true, true }, Case { 0, 2, false, true }, Case { 1, 0, false, false } }) {
        model.setRowCount(c.rows);
        outline.setCopyToClipboardStyle(c.copyStyle);
        EXPECT_EQ(outline.validateMenuItem("copy:"), c.copy) << c.copyStyle << " " << c.rows;
        EXPECT_EQ(outline.validateMenuItem("selectAll:"), c.selectAll) << c.copyStyle << " " << c.rows;
        // Neither the copy style nor the number of rows affects delete, which stays enabled even
        // for the empty list.
        EXPECT_TRUE(outline.validateMenuItem("delete:"));
    }
}

namespace {

// Refuses the listed rows and gives no answer for the others, which leaves those to the list's own
// rule. The counter and the list of items record the reports that come back.
struct RightClickHooks : VELMTableViewDelegate {
    QList<int> refused;
    int userInput = 0;
    QList<QModelIndex> clicked;
    std::optional<bool> tableViewShouldSelectRow(QAbstractItemView*, int row) override
    {
        return refused.contains(row) ? std::optional<bool>(false) : std::nullopt;
    }
    void tableViewSelectionDidChangeInResponseToUserInput(QAbstractItemView*) override { ++userInput; }
    void outlineViewDidClickItem(QAbstractItemView*, const QModelIndex& item) override { clicked.append(item); }
};

// Sorted because the selection model promises no order for its rows, while the tests compare whole
// lists. A row counts when all its columns are selected.
QList<int> selectedRows(const QAbstractItemView& view)
{
    QList<int> rows;
    for (const QModelIndex& index : view.selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

TEST(ListCommands, RightClickAsksTheDelegateAndStaysOutWhileAnotherWindowIsModal)
{
    QStandardItemModel model;
    fillRows(model, 4);
    VELMTableView table;
    table.setModel(&model);
    // Keeps a right click from bringing up a context menu, so the press reaches the view as a
    // plain mouse event.
    table.setContextMenuPolicy(Qt::PreventContextMenu);
    RightClickHooks hooks;
    hooks.refused = { 2 };
    table.setTableDelegate(&hooks);
    table.resize(400, 200);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    table.selectRow(0);
    // Waits past the double-click interval after each click, so that two right clicks in a row are
    // not taken for one double-click.
    const auto rightClick = [&](int row) {
        QTest::mouseClick(table.viewport(), Qt::RightButton, {}, table.visualRect(model.index(row, 1)).center());
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    };

    rightClick(2);
    EXPECT_EQ(selectedRows(table), QList<int> { 0 }) << "the delegate refused row 2";
    // A refused click changes nothing, so it is not reported as user input either.
    EXPECT_EQ(hooks.userInput, 0);
    rightClick(3);
    // Row 3 takes the place of row 0 rather than joining it, and the delegate hears of that change
    // once.
    EXPECT_EQ(selectedRows(table), QList<int> { 3 });
    EXPECT_EQ(hooks.userInput, 1);

    QDialog other;
    // Modality has to be set before the dialog is shown; Qt does not apply a change to a window
    // already visible.
    other.setModal(true);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    rightClick(1);
    EXPECT_EQ(selectedRows(table), QList<int> { 3 }) << "another window runs modally";
    other.close();

    // A left click that changes the selection is user input too.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(model.index(1, 1)).center());
    // The count goes from 1 to 2 with this click, which also shows that the right click made under
    // the modal dialog was not reported.
    EXPECT_EQ(hooks.userInput, 2);
}

TEST(ListCommands, OutlineTellsTheDelegateWhichItemALeftPressHit)
{
    QStandardItemModel model;
    fillRows(model, 2);
    VELMOutlineView outline;
    outline.setModel(&model);
    RightClickHooks hooks;
    outline.setOutlineDelegate(&hooks);
    outline.resize(300, 200);
    outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outline));
    QTest::mouseClick(outline.viewport(), Qt::LeftButton, {}, outline.visualRect(model.index(1, 1)).center());
    // Separates the two left clicks, so the second arrives as a fresh press and not as part of a
    // double-click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // Five pixels above the bottom edge of the viewport, well below the two rows. The press hits
    // no item but must still be reported, with an invalid index.
    QTest::mouseClick(outline.viewport(), Qt::LeftButton, {}, QPoint(100, outline.viewport()->height() - 5));
    ASSERT_EQ(hooks.clicked.size(), 2);
    EXPECT_EQ(hooks.clicked[0], model.index(1, 1));
    EXPECT_FALSE(hooks.clicked[1].isValid()) << "below the last row";
}

TEST(ListCommands, EscapeLeavesFullScreenBeforeTheListSeesIt)
{
    QStandardItemModel model;
    fillRows(model, 2);
    VELMTableView table;
    table.setModel(&model);
    // The table has no parent and so is itself the window: the full-screen state and the key press
    // both belong to it.
    table.showFullScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    ASSERT_TRUE(table.isFullScreen());
    QTest::keyClick(&table, Qt::Key_Escape);
    EXPECT_FALSE(table.isFullScreen());
}

// A header given a height lower than a line of its titles' font grows to that line (the rows move down with it), at
// once and whenever the list's font grows later; a smaller font brings it back to the height it was given.
TEST(ListCommands, AHeaderIsNeverLowerThanItsTitles)
{
    QStandardItemModel model;
    fillRows(model, 3);
    model.setHorizontalHeaderLabels({ "Category", "Amount" });
    VELMOutlineView outline;
    outline.setModel(&model);
    outline.resize(300, 200);
    // At 9 pixels a line of titles fits within the 17 set below, so the given height can be seen
    // unaltered before the font grows.
    QFont small = outline.font();
    small.setPixelSize(9);
    outline.setFont(small);
    outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outline));
    outline.setHeaderViewHeight(17);
    QApplication::processEvents();
    EXPECT_EQ(outline.header()->height(), 17) << "a small font keeps the height given";
    // Two steps up, so the second growth starts from a header that has already been raised above
    // its given height.
    for (const int pixels : { 24, 40 }) {
        QFont large = outline.font();
        large.setPixelSize(pixels);
        outline.setFont(large);
        QApplication::processEvents();
        const int line = QFontMetrics(outline.header()->font()).height();
        EXPECT_GE(outline.header()->height(), line) << pixels << " px titles";
        // The viewport has to begin exactly one header height below the top of the contents; a
        // header that grew alone would cover the first row.
        EXPECT_EQ(outline.viewport()->geometry().top() - outline.contentsRect().top(), outline.header()->height());
    }
    // Returning to 17 requires the given height to be kept apart from the grown one. If growth
    // overwrote it, the header would stay tall.
    outline.setFont(small);
    QApplication::processEvents();
    EXPECT_EQ(outline.header()->height(), 17) << "the font made small again";
}

TEST(ListCommands, HeaderHeightAndCellInsetShapeTheRows)
{
    QStandardItemModel model;
    fillRows(model, 3);
    VELMTableView table;
    VELMOutlineView outline;
    // Both views share one model, so the same indexes serve for the table and the outline.
    for (QAbstractItemView* view : { static_cast<QAbstractItemView*>(&table), static_cast<QAbstractItemView*>(&outline) }) {
        view->setModel(&model);
        view->resize(300, 200);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    }
    table.setHeaderViewHeight(30);
    outline.setHeaderViewHeight(30);
    QApplication::processEvents();
    EXPECT_EQ(table.horizontalHeader()->height(), 30);
    EXPECT_EQ(outline.header()->height(), 30);
    // QRect::bottom() is the last pixel row inside the header, hence the + 1 for the first row of
    // the viewport.
    EXPECT_EQ(table.viewport()->geometry().top(), table.horizontalHeader()->geometry().bottom() + 1);

    // Opens the editor of row 1, column 0, measures it and takes it down again, so a later call
    // opens a new editor laid out with the inset then in force. With no editor it gives a null
    // rectangle, which the check after the first call catches.
    const auto editorFrame = [&table, &model] {
        table.edit(model.index(1, 0));
        QWidget* editor = table.indexWidget(model.index(1, 0));
        const QRect frame = editor ? editor->geometry() : QRect();
        table.closePersistentEditor(model.index(1, 0));
        table.reset();
        return frame;
    };
    const QRect plainEditor = editorFrame();
    ASSERT_FALSE(plainEditor.isNull());
    // Set after the plain editor was measured, since that frame is the base for the last
    // comparison. It applies to the table alone.
    table.setCellInset(QSizeF(3, 2));
    // The frame is asked for by column then row, the model index by row then column: (1, 2) and
    // index(2, 1) are the same cell. An inset of 3 by 2 on every side makes it 6 narrower and 4
    // lower.
    EXPECT_EQ(table.frameOfCellAtColumnRow(1, 2), table.visualRect(model.index(2, 1)).adjusted(3, 2, -3, -2));
    EXPECT_EQ(outline.frameOfCellAtColumnRow(1, 2), outline.visualRect(model.index(2, 1)));
    // The model has columns 0 and 1, so column 2 lies just past the end and gives a null
    // rectangle.
    EXPECT_TRUE(table.frameOfCellAtColumnRow(2, 0).isNull());
    EXPECT_EQ(editorFrame(), plainEditor.adjusted(3, 2, -3, -2)) << "the editor sits in the inset frame";
}

TEST(ListCommands, HiddenColumnIsFoundByIdentifier)
{
    QStandardItemModel model;
    fillRows(model, 1);
    VELMTableView table;
    table.setModel(&model);
    table.hideColumnWithIdentifier("Amount");
    // The identifier is matched to the header title, and the answer is the column's number in the
    // model, here 1 for the second column.
    EXPECT_EQ(table.hiddenTableColumnWithIdentifier("Amount"), 1);
    // Payee exists as column 0, but the search answers for hidden columns alone and gives -1 for
    // one that is shown.
    EXPECT_EQ(table.hiddenTableColumnWithIdentifier("Payee"), -1) << "shown";
    EXPECT_EQ(table.hiddenTableColumnWithIdentifier(""), -1);
}

TEST(ListCommands, StyledEmptyTextWinsOverThePlainOneAndTheDelegateHearsOfEachDrawing)
{
    QStandardItemModel model;
    // A header and no rows: the list counts as empty, which is what brings its empty text onto the
    // screen.
    model.setHorizontalHeaderLabels({ "Payee" });
    struct DrawHooks : VELMTableViewDelegate {
        int draws = 0;
        void tableViewWillDrawRect(QAbstractItemView*, const QRect&) override { ++draws; }
    } hooks;
    VELMTableView table;
    table.setModel(&model);
    table.setTableDelegate(&hooks);
    table.resize(300, 200);
    table.setEmptyString("No entries");
    auto styled = std::make_shared<QTextDocument>();
    QTextCharFormat red;
    red.setForeground(QColor(255, 0, 0));
    // Large letters have strokes thick enough to hold pixels of pure red; thin ones could be all
    // blended edge.
    QFont big;
    big.setPixelSize(30);
    red.setFont(big);
    QTextCursor(styled.get()).insertText("Nothing", red);
    // Counts exact red and leaves out the blended pixels at the edges of letters, so the count
    // stands for the styled text. Grabbing the viewport also makes it paint, which is what calls
    // the drawing hook.
    const auto redPixels = [&table] {
        const QImage picture = table.viewport()->grab().toImage();
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                count += picture.pixelColor(x, y) == QColor(255, 0, 0);
        return count;
    };
    // The plain text is in place but not in red, so the count starts from zero.
    EXPECT_EQ(redPixels(), 0);
    table.setEmptyAttributedString(styled);
    EXPECT_GT(redPixels(), 20);
    EXPECT_GT(hooks.draws, 0);
    // A null document takes the styled text away again, and no red is left behind.
    table.setEmptyAttributedString(nullptr);
    EXPECT_EQ(redPixels(), 0);
}

TEST(ListCommands, OutlineDrawsTheDelegatesDisclosureImagesAndCanStopDrawing)
{
    QStandardItemModel model;
    auto* open = new QStandardItem("Open");
    open->appendRow(new QStandardItem("child"));
    auto* closed = new QStandardItem("Closed");
    closed->appendRow(new QStandardItem("hidden child"));
    model.appendRow(open);
    model.appendRow(closed);
    struct IndicatorHooks : VELMTableViewDelegate {
        QStringList drawn;
        void outlineViewWillDrawItemInRect(QAbstractItemView*, const QModelIndex& item, const QRect&) override
        {
            drawn.append(item.data().toString());
        }
        // An image of 8 by 8 solid red pixels, so a complete drawing of it adds exactly 64 to the
        // count made below.
        std::optional<QImage> outlineViewExpandedIndicatorForItem(QAbstractItemView*, const QModelIndex&) override
        {
            QImage red(8, 8, QImage::Format_ARGB32_Premultiplied);
            red.fill(QColor(255, 0, 0));
            return red;
        }
        // This is an answer holding a null image, not an empty optional: it tells the outline to
        // draw nothing there, where no answer would leave the choice to the outline.
        std::optional<QImage> outlineViewCollapsedIndicatorForItem(QAbstractItemView*, const QModelIndex&) override
        {
            return QImage();
        }
    } hooks;
    VELMOutlineView outline;
    outline.setModel(&model);
    outline.setOutlineDelegate(&hooks);
    outline.setHeaderHidden(true);
    // Opens the first row alone, so one picture holds both an expanded and a collapsed row.
    outline.expand(model.index(0, 0));
    outline.resize(200, 120);
    outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outline));

    const QImage picture = outline.viewport()->grab().toImage();
    const auto redIn = [&picture](const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += picture.pixelColor(x, y) == QColor(255, 0, 0);
        return count;
    };
    const QRect openCell = outline.visualRect(model.index(0, 0));
    const QRect closedCell = outline.visualRect(model.index(1, 0));
    // The open row's image ends where its cell begins; the closed row draws none, nor any triangle.
    EXPECT_EQ(redIn(QRect(openCell.left() - 8, openCell.top(), 8, openCell.height())), 64);
    EXPECT_EQ(redIn(QRect(0, closedCell.top(), closedCell.left(), closedCell.height())), 0);
    // Takes one background pixel near the left edge of the closed row and compares the whole area
    // left of the cell with it. This finds a triangle of any colour, where the red count would
    // miss it.
    const QColor base = picture.pixelColor(1, closedCell.center().y());
    bool plain = true;
    for (int x = 0; x < closedCell.left(); ++x)
        for (int y = closedCell.top(); y <= closedCell.bottom(); ++y)
            plain = plain && picture.pixelColor(x, y) == base;
    EXPECT_TRUE(plain) << "no triangle beside the closed row";
    EXPECT_TRUE(hooks.drawn.contains("Open") && hooks.drawn.contains("child") && hooks.drawn.contains("Closed"));

    // Showing and grabbing the outline have filled the list already; it must be empty for the
    // check that the next grab draws no item.
    hooks.drawn.clear();
    outline.setDrawRectDisabled(true);
    outline.viewport()->grab();
    EXPECT_TRUE(hooks.drawn.isEmpty());
}

TEST(ListCommands, RowsADragOpenedCloseAgainAsTheFlagsSay)
{
    QStandardItemModel model;
    auto* folder = new QStandardItem("Folder");
    folder->appendRow(new QStandardItem("inside"));
    model.appendRow(folder);
    model.appendRow(new QStandardItem("Loose"));
    VELMOutlineView outline;
    outline.setModel(&model);
    outline.setDragDropMode(QAbstractItemView::DropOnly);
    outline.resize(300, 200);
    outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outline));
    // QAbstractItemModel::mimeData hands its object to the caller, so the test owns it and lends
    // the same one to each drag.
    std::unique_ptr<QMimeData> data(model.mimeData({ model.index(1, 0) }));
    // A drag comes in, opens the folder on its way (as the view's auto-expansion does), then leaves or drops.
    const auto dragOver = [&](bool drop) {
        // The enter event is sent before the folder is expanded, so that the opening falls within
        // the drag and can be told from rows that were open earlier. The result is whether the
        // drop was accepted, and false for a drag that left.
        const QPoint at = outline.visualRect(model.index(1, 0)).center();
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(outline.viewport(), &enter);
        outline.expand(model.index(0, 0));
        if (drop) {
            // The folder's place is read after the expansion, so the drop lands on its row as it
            // is then laid out.
            QDropEvent dropped(QPointF(outline.visualRect(model.index(0, 0)).center()), Qt::CopyAction, data.get(), Qt::LeftButton, {});
            QApplication::sendEvent(outline.viewport(), &dropped);
            return dropped.isAccepted();
        }
        QDragLeaveEvent leave;
        QApplication::sendEvent(outline.viewport(), &leave);
        return false;
    };

    EXPECT_FALSE(dragOver(false));
    EXPECT_FALSE(outline.isExpanded(model.index(0, 0))) << "a drag that dropped nothing closes what it opened";
    ASSERT_TRUE(dragOver(true));
    EXPECT_TRUE(outline.isExpanded(model.index(0, 0))) << "after a drop the rows stay open by default";
    // Closed by hand so that the next drag finds the folder shut and is the one to open it; a
    // folder already open would not count as opened by the drag.
    outline.collapse(model.index(0, 0));
    outline.setShouldCollapseAutoExpandedItemsForDeposits(true);
    ASSERT_TRUE(dragOver(true));
    // The same accepted drop as before, but with the flag set the folder closes again.
    EXPECT_FALSE(outline.isExpanded(model.index(0, 0)));
    // The drag is over by now, so this expansion must not be undone by anything the drag left
    // behind.
    outline.expand(model.index(0, 0));
    EXPECT_TRUE(outline.isExpanded(model.index(0, 0))) << "the user's own opening after the drag stays";
}
