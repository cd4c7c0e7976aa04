/*
 * Exercises column fitting in live Qt views: how wide a column must be for its data, what a double
 * click on a header divider does with that width, and where a cell with a picture puts its image
 * and its editor. A small shared fixture fills a model, attaches the header and shows the table.
 * The measuring tests hold dataWidth against the delegate's size hints or font metrics. The click
 * test takes dataWidth itself as the expected value, so it checks how the measure is used, not the
 * measure.
 */
#include "interface/views/VELMNSTableHeaderView.h"
#include "interface/views/VELMTableView.h"
#include "interface/views/VELMTableViewDataSource.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// The model is declared before the table so that it outlives it, as members are destroyed in
// reverse order. The header can be a plain pointer because the table takes ownership of it in
// setHorizontalHeader.
struct Register {
    VELMTableViewDataSource model;
    QTableView table;
    VELMNSTableHeaderView* header = new VELMNSTableHeaderView;

    Register()
    {
        model.setNumberOfRows(3);
        model.setTableColumns({ "description", "memo", "amount" });
        model.setObjectForKeyRow("A very long description of a payment", "description", 1);
        model.setObjectForKeyRow("Short", "memo", 0);
        model.setObjectForKeyRow("1,234.56 and a long tail", "amount", 2);
        table.setHorizontalHeader(header);
        table.setModel(&model);
        // Starts each column at a known 60, so that a test can tell a fitted column from an
        // untouched one.
        for (int c = 0; c < 3; ++c)
            header->resizeSection(c, 60);
        table.resize(400, 200);
        table.show();
    }

    // The last pixel still inside the section, in viewport coordinates: a first column of 60 that
    // starts at 0 gives 59.
    int dividerX(int column) const { return header->sectionViewportPosition(column) + header->sectionSize(column) - 1; }
};

} // namespace

TEST(ColumnSizing, DataWidthMeasuresTheWidestCell)
{
    Register r;
    const QFontMetricsF metrics(r.table.font());
    const float width = VELMNSTableColumnAdditions::dataWidth(&r.table, 0);
    EXPECT_GE(width, metrics.horizontalAdvance("A very long description of a payment"));
    EXPECT_EQ(width, std::ceil(width));
    // Row 1 holds the only text in column 0, so its hint alone decides the expected width.
    EXPECT_EQ(width, std::ceil(r.table.itemDelegate()->sizeHint(QStyleOptionViewItem(), r.model.index(1, 0)).width()) + 1)
        << "the fast measure agrees with the delegate, plus the grid line";
    // Never narrower than the delegate's own measure of any row (its layout may differ from the font metrics).
    VELMTableViewDataSource texts;
    const QStringList samples { "Dinner with friends", "Refund, online order", "City Power & Light", "Phone bill",
        "Transfer to Savings", "WWWWWWWW iiiiiiii", "Grocery Outlet, 14 March" };
    texts.setNumberOfRows(samples.size());
    texts.setTableColumns({ "d" });
    for (int i = 0; i < samples.size(); ++i)
        texts.setObjectForKeyRow(samples[i], "d", i);
    QTableView plain;
    plain.setModel(&texts);
    const float fitted = VELMNSTableColumnAdditions::dataWidth(&plain, 0);
    // initFrom copies the view's font into the option, so the hints are measured as the view would
    // draw the text. The grid is on by default, hence the extra 1 in the comparison.
    QStyleOptionViewItem option;
    option.initFrom(&plain);
    for (int i = 0; i < samples.size(); ++i)
        EXPECT_GE(fitted, plain.itemDelegate()->sizeHint(option, texts.index(i, 0)).width() + 1) << samples[i].toStdString();
    // The header's maximum section size wins over the data, although the description needs more
    // than 90.
    r.header->setMaximumSectionSize(90);
    EXPECT_EQ(VELMNSTableColumnAdditions::dataWidth(&r.table, 0), 90);

    VELMTableViewDataSource empty;
    empty.setTableColumns({ "x" });
    QTableView table;
    table.setModel(&empty);
    // With no rows, the width falls back to the header's minimum section size. The grid is off so
    // that nothing is added for its line.
    table.setShowGrid(false);
    EXPECT_EQ(VELMNSTableColumnAdditions::dataWidth(&table, 0), std::ceil(table.horizontalHeader()->minimumSectionSize()));

    VELMOutlineViewDataSource tree({ "name" });
    auto top = VELMOutlineViewItem::make(), middle = VELMOutlineViewItem::make(), deep = VELMOutlineViewItem::make();
    deep->setObjectForKey("Deep leaf with a long name", "name");
    middle->AddChild(deep);
    top->AddChild(middle);
    tree.AddChild(top);
    QTreeView outline;
    outline.setIndentation(16);
    outline.setModel(&tree);
    // The nested index calls walk down to the deepest item, the only one with a value. It sits two
    // levels down, which takes 2 × 16 = 32 of indentation, and the root level takes one more step
    // of 16. The outline is never expanded, so the measure has to reach rows under collapsed
    // parents.
    const double cell = outline.itemDelegate()->sizeHint(QStyleOptionViewItem(), tree.index(0, 0, tree.index(0, 0, tree.index(0, 0)))).width();
    EXPECT_GE(VELMNSTableColumnAdditions::dataWidth(&outline, 0), 32 + cell + 16);
    VELMOutlineViewDataSource none({ "name" });
    QTreeView emptyOutline;
    emptyOutline.setModel(&none);
    // Without rows, an outline still adds one step of indentation to the header's minimum.
    EXPECT_EQ(VELMNSTableColumnAdditions::dataWidth(&emptyOutline, 0), std::ceil(emptyOutline.header()->minimumSectionSize()) + emptyOutline.indentation());
}

TEST(ColumnSizing, AKitListFitsItsColumnsToTheirTextAsASelectedRowDrawsIt)
{
    VELMTableViewDataSource model;
    model.setNumberOfRows(2);
    model.setTableColumns({ "payee", "memo", "amount" });
    const QString longest = QStringLiteral("WWWWWWWWWWWW Market");
    model.setObjectForKeyRow(longest, "payee", 0);
    model.setObjectForKeyRow(longest, "amount", 1);
    VELMTableView table;
    table.setModel(&model);
    table.setShowGrid(false);
    QFont bold = table.font();
    bold.setBold(true);
    const double boldText = QFontMetricsF(bold).horizontalAdvance(longest);
    const double plainText = QFontMetricsF(table.font()).horizontalAdvance(longest);
    const int rowHeight = table.verticalHeader()->defaultSectionSize();
    struct Case {
        uint32_t style;
        double text;
        int pad;
    };
    // The first two styles differ in one bit, and with it set the text must fit in bold. The last
    // two add a quarter and an eighth of the row height, in whole numbers: a row of 30 would give
    // 7 and 3.
    for (const Case& c : { Case { 0x41, plainText, 0 }, Case { 0x51, boldText, 0 }, Case { 0x42, plainText, rowHeight / 4 },
             Case { 0x44, plainText, rowHeight / 8 } }) {
        table.setHighlightStyle(c.style);
        for (int column : { 0, 2 }) {
            const float width = VELMNSTableColumnAdditions::dataWidth(&table, column);
            EXPECT_GE(width, c.text + c.pad) << c.style << " column " << column;
            // The upper bound keeps the fit tight: less than 20 may be left over beyond text and
            // padding.
            EXPECT_LT(width, c.text + c.pad + 20) << c.style << " column " << column;
        }
    }
    EXPECT_FALSE(table.property("VELMMeasuringDataWidths").toBool()) << "measuring ends with the measure";
}

TEST(ColumnSizing, DividerDoubleClickFitsTheLeftColumn)
{
    Register r;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&r.table));
    r.header->setColumnAutoresizingStyle(VELMNSTableHeaderView::LastColumnOnlyAutoresizingStyle);
    // Gives the last column width to give up when column 0 grows. The total is read afterwards, so
    // it includes this change.
    r.header->resizeSection(2, 400);
    const int total = r.header->length();
    const int expected = static_cast<int>(VELMNSTableColumnAdditions::dataWidth(&r.table, 0));
    // Columns count from 0, so -1 means no signal yet. Only the first report is kept, and later
    // ones cannot overwrite it.
    int ended = -1;
    QObject::connect(r.header, &VELMNSTableHeaderView::columnResizeEnded, [&](int column) {
        if (ended < 0)
            ended = column;
    });
    QTest::mouseDClick(r.header->viewport(), Qt::LeftButton, {}, QPoint(r.dividerX(0), 5));
    EXPECT_EQ(r.header->sectionSize(0), expected);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(r.header->length(), total) << "the last column takes up the difference";
    EXPECT_EQ(r.header->sectionSize(1), 60);

    // Eleven points from every divider: not the kit's.
    for (int c = 0; c < 3; ++c)
        r.header->resizeSection(c, 60);
    // In a column of 60 the click lands at 59 - 11 = 48, well inside the section.
    QTest::mouseDClick(r.header->viewport(), Qt::LeftButton, {}, QPoint(r.dividerX(0) - 11, 5));
    EXPECT_EQ(r.header->sectionSize(0), 60);

    // With Alt, every column fits its data.
    r.header->setColumnAutoresizingStyle(VELMNSTableHeaderView::NoColumnAutoresizing);
    // One divider is clicked, yet all three columns must fit. With autoresizing off, no column
    // pays for another's change, so each can be held against its own measure.
    QTest::mouseDClick(r.header->viewport(), Qt::LeftButton, Qt::AltModifier, QPoint(r.dividerX(1), 5));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(r.header->sectionSize(c), static_cast<int>(VELMNSTableColumnAdditions::dataWidth(&r.table, c))) << c;
}

#include "interface/views/VELMImageAndTextCell.h"

#include <QLineEdit>
#include <QStandardItemModel>

TEST(ImageAndTextCell, PictureBoxTextAndEditor)
{
    QStandardItemModel model(1, 1);
    QImage picture(32, 32, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    model.setData(model.index(0, 0), "Checking");
    model.setData(model.index(0, 0), picture, Qt::DecorationRole);
    QTableView table;
    // setItemDelegate does not take ownership, so the table is made the parent and deletes the
    // cell.
    auto* cell = new VELMImageAndTextCell(&table);
    cell->setImageSize(QSizeF(40, 20));
    table.setItemDelegate(cell);
    table.setModel(&model);
    table.verticalHeader()->setDefaultSectionSize(24);
    table.horizontalHeader()->resizeSection(0, 200);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));

    const QRect bounds = table.visualRect(model.index(0, 0));
    const QRectF box = cell->imageRectForBounds(bounds, true);
    EXPECT_EQ(box, QRectF(bounds.x() + 2, bounds.y() + 2, 40, 20));
    // The picture keeps its proportions: 32 × 32 in a box of 40 × 20 scales by 20 / 32 to 20 × 20.
    // The spare width of 20 is split evenly, so it starts 10 past the box's left edge, at 2 + 10 =
    // 12.
    EXPECT_EQ(cell->imageDestination(box, QSizeF(32, 32)), QRectF(bounds.x() + 12, bounds.y() + 2, 20, 20));
    const QImage shot = table.viewport()->grab().toImage();
    const double k = shot.devicePixelRatio();
    // The grab is in device pixels, hence the factor k. Point 22 is the middle of the drawn
    // picture (12 to 32); point 8 is inside the box but left of the picture, so it must not be
    // red. The grab comes before editing starts, while no editor covers the cell.
    EXPECT_EQ(QColor(shot.pixel(int((bounds.x() + 22) * k), int((bounds.y() + 12) * k))), QColor(Qt::red));
    EXPECT_NE(QColor(shot.pixel(int((bounds.x() + 8) * k), int((bounds.y() + 12) * k))), QColor(Qt::red));

    // The editor starts past the picture's own width and the padding.
    table.edit(model.index(0, 0));
    auto* editor = table.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The offset uses the picture's full width of 32, not the 20 it is drawn at or the box's 40,
    // so the editor starts 35 from the cell's left edge.
    EXPECT_EQ(editor->geometry().left(), bounds.left() + 32 + 3);

    QStandardItemModel plain(1, 1);
    plain.setData(plain.index(0, 0), "Checking");
    QStyledItemDelegate base;
    // Without a picture the cell asks for just 4 more than the stock delegate.
    EXPECT_EQ(cell->sizeHint(QStyleOptionViewItem(), plain.index(0, 0)).width(),
        base.sizeHint(QStyleOptionViewItem(), plain.index(0, 0)).width() + 4);
}
