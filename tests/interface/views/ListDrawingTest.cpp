/*
 * Renders list views into images and compares chosen pixels, or the bounds of drawn ink, with the
 * colours expected for selections, row bands, empty text, pop-up cells and drop highlights. A test
 * fills a model, shows a view over it, puts the view in the state it needs and passes it to the
 * rendering helper. Positions come from visualRect, so they follow the real row heights. The
 * selection colours depend on which window is active, so the tests that compare the active and
 * inactive looks wait for activation before they render. Drawing checked at ratios 1 and 2 uses
 * the same point coordinates for both.
 */
#include "interface/views/VELMOutlineView.h"
#include "interface/views/VELMTableView.h"
#include "support/ImagePixels.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace {

// The viewport drawn at a pixel ratio.
QImage rendered(QAbstractItemView& view, double ratio)
{
    // The image is sized in device pixels: a viewport of 300 by 200 points gives 600 by 400 pixels
    // at ratio 2. Setting the ratio on the image lets the view go on painting in points.
    QImage image(view.viewport()->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // The ground is a colour none of the tests expect, so a spot the view leaves unpainted fails
    // its comparison instead of passing by chance.
    image.fill(Qt::magenta);
    view.viewport()->render(&image);
    return image;
}

// Compares channel by channel and ignores alpha, so the largest single difference decides. With a
// tolerance of 12, (100, 100, 100) matches (112, 100, 88) but not (113, 100, 100).
bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Rows are named from "Entry 0" on, with an amount in the second column. The model owns the items
// once they are appended.
void fillDrawingRows(QStandardItemModel& model, int rows)
{
    for (int r = 0; r < rows; ++r)
        model.appendRow({ new QStandardItem(QStringLiteral("Entry %1").arg(r)), new QStandardItem("12.00") });
}

} // namespace

TEST(ListDrawing, TableSelectionStylesAndBands)
{
    QStandardItemModel model;
    fillDrawingRows(model, 5);
    VELMTableView table;
    table.setModel(&model);
    // The last column has to reach the right edge of the viewport, because the samples below are
    // taken just inside that edge and must fall on a cell.
    table.horizontalHeader()->setStretchLastSection(true);
    table.verticalHeader()->hide();
    table.setShowGrid(false);
    table.resize(300, 260);
    // This window stays hidden until the second part of the test, where it takes the activation
    // away from the table.
    QWidget other;
    table.show();
    table.activateWindow();
    // The gradient belongs to the active look. Rendering before the window system has activated
    // the table could catch the inactive grey instead.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
    table.setFocus();
    table.selectRow(1);
    const QRect row = table.visualRect(model.index(1, 0));
    // Four points in from the edge keeps these samples off the right side of the outline, which
    // has its own check below.
    const int right = table.viewport()->width() - 4;
    const auto [top, bottom] = VELMListViewSupport::selectionGradientColors();
    for (double ratio : { 1.0, 2.0 }) {
        const QImage image = rendered(table, ratio);
        // Style 81: the gradient's end colours inside a 1-point outline.
        EXPECT_TRUE(near(lwtest::pixelAt(image, right, row.top() + 1), top, 12)) << ratio;
        // QRect::bottom() is the last line inside the rectangle, so one less is the line just
        // above the lower outline. The gradient has already moved a little from its end colour
        // there, hence the tolerance of 12.
        EXPECT_TRUE(near(lwtest::pixelAt(image, right, row.bottom() - 1), bottom, 12)) << ratio;
        EXPECT_TRUE(near(lwtest::pixelAt(image, right, row.top()), VELMListViewSupport::selectionOutlineColor(true), 2))
            << ratio;
        // A quarter point into the last column of points: in a viewport 298 wide this is 297.25,
        // between 297 and 298. The outline has to be found there at both ratios.
        EXPECT_TRUE(near(lwtest::pixelAt(image, table.viewport()->width() - 1 + 0.25, row.center().y()),
            VELMListViewSupport::selectionOutlineColor(true), 2))
            << ratio;
    }

    // Inactive: flat grey 0.7 with its darker outline.
    other.show();
    // The table keeps its selected row. Nothing but the active window changes, so any difference
    // in the drawing comes from that.
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    for (double ratio : { 1.0, 2.0 }) {
        const QImage image = rendered(table, ratio);
        // A tolerance of 1 covers rounding, since 0.7 of 255 is 178.5 and may end up as 178 or
        // 179.
        EXPECT_TRUE(near(lwtest::pixelAt(image, right, row.center().y()), QColor::fromRgbF(0.7f, 0.7f, 0.7f), 1))
            << ratio;
        EXPECT_TRUE(
            near(lwtest::pixelAt(image, right, row.top()), VELMListViewSupport::selectionOutlineColor(false), 2))
            << ratio;
    }

    // A capsule leaves its corners to the row bands; alternating bands continue below the last row.
    table.setHighlightStyle(0x42);
    table.setUsesAlternatingRowBackgroundColors(true);
    // The first colour goes to rows 0, 2 and 4, the second to rows 1 and 3. The other window is
    // still in front, so the selection stays grey in the checks below.
    table.setAlternatingRowBackgroundColors(QColor(250, 240, 200), QColor(200, 220, 250));
    for (double ratio : { 1.0, 2.0 }) {
        const QImage image = rendered(table, ratio);
        // The leftmost point of the row's top line lies in the corner that the rounded shape
        // leaves free, so the band's exact colour must show.
        EXPECT_EQ(lwtest::pixelAt(image, 0, row.top()), QColor(200, 220, 250)) << "row 1 is an odd band";
        EXPECT_TRUE(near(lwtest::pixelAt(image, right - 40, row.center().y()), QColor::fromRgbF(0.7f, 0.7f, 0.7f), 1));
        const QRect third = table.visualRect(model.index(2, 0));
        EXPECT_EQ(lwtest::pixelAt(image, right, third.center().y()), QColor(250, 240, 200));
        const QRect last = table.visualRect(model.index(4, 0));
        // Bands below the rows go on counting with the row height. With rows 20 points high, row 4
        // ends at 99: the sample at 101 falls in band 5, which is odd, and the one at 121 in band
        // 6, which is even.
        EXPECT_EQ(lwtest::pixelAt(image, right, last.bottom() + 2), QColor(200, 220, 250))
            << "bands go on past the last row";
        EXPECT_EQ(lwtest::pixelAt(image, right, last.bottom() + last.height() + 2), QColor(250, 240, 200));
    }
}

TEST(ListDrawing, OutlineSelectionFollowsIndentation)
{
    QStandardItemModel model;
    // Once expanded, the tree shows Groceries as row 0, Bread as row 1, Household as row 2 and
    // Soap as row 3. Household can be expanded because it has a child, while Bread is a leaf on
    // the same level.
    auto* parent = new QStandardItem("Groceries");
    parent->appendRow({ new QStandardItem("Bread"), new QStandardItem("3.20") });
    auto* folder = new QStandardItem("Household");
    folder->appendRow(new QStandardItem("Soap"));
    parent->appendRow({ folder, new QStandardItem("") });
    model.appendRow({ parent, new QStandardItem("25.00") });
    VELMOutlineView outline;
    outline.setIndentation(16);
    outline.setModel(&model);
    // This has to follow the filling of the model, since expandAll opens the items that exist when
    // it is called.
    outline.expandAll();
    outline.resize(320, 200);
    outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&outline));
    outline.setFocus();
    // The argument is a row as shown, not a row within its parent. With an indentation of 16, the
    // expandable rows start at their level times 16, so 0 and 16. The leaf also leaves out the
    // width of the missing triangle: 16 + 16 = 32.
    EXPECT_EQ(outline.selectionIndentOfRow(0), 0);
    EXPECT_EQ(outline.selectionIndentOfRow(1), 32) << "a leaf at level 1";
    EXPECT_EQ(outline.selectionIndentOfRow(2), 16) << "an expandable row at level 1";

    // The flag Rows extends the selection from the first cell over the amount column as well.
    outline.selectionModel()->select(parent->child(0)->index(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QRect row = outline.visualRect(parent->child(0)->index());
    const auto [top, bottom] = VELMListViewSupport::selectionGradientColors();
    for (double ratio : { 1.0, 2.0 }) {
        const QImage image = rendered(outline, ratio);
        // The selection of this leaf starts at 32, so 34 lies just inside it and 30 just before
        // it.
        const QColor inside = lwtest::pixelAt(image, 34, row.center().y());
        const QColor before = lwtest::pixelAt(image, 30, row.center().y());
        EXPECT_FALSE(near(before, top, 20) || near(before, bottom, 20)) << ratio;
        // The outline takes up the points from 32 to 33, and 32.25 lies within it at both ratios.
        EXPECT_TRUE(
            near(lwtest::pixelAt(image, 32.25, row.center().y()), VELMListViewSupport::selectionOutlineColor(true), 2))
            << ratio;
        // Halfway down the row the gradient lies between its two end colours, so closeness to
        // either one is accepted with a wide tolerance of 40.
        EXPECT_TRUE(near(inside, top, 40) || near(inside, bottom, 40)) << ratio;
    }
}

// A striped outline draws every selected row on the selection band, odd rows (whose stripe the rows draw themselves)
// as well as even ones, active and inactive: the white text of a selected row never lies on the pale stripe.
TEST(ListDrawing, StripedOutlineRowsKeepTheirSelectionBand)
{
    QStandardItemModel model;
    fillDrawingRows(model, 5);
    VELMOutlineView outline;
    outline.setModel(&model);
    // Without decoration the top-level rows have no triangle column, so the selection is not
    // shifted by an indent.
    outline.setRootIsDecorated(false);
    outline.setUsesAlternatingRowBackgroundColors(true);
    // Changes are made on a copy of the palette and take effect when it is set back. The stripe
    // colour is an exact value, so the unselected row can be compared without a tolerance.
    QPalette stripes = outline.palette();
    stripes.setColor(QPalette::AlternateBase, QColor(235, 235, 235));
    outline.setPalette(stripes);
    outline.resize(300, 200);
    QWidget other;
    outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&outline));
    outline.setFocus();
    // The ranges name both columns themselves, which is why the select call below does without the
    // Rows flag. Row 1 is odd and row 2 even, so both kinds of stripe lie under a selection.
    QItemSelection rows;
    for (int r : { 1, 2 })
        rows.select(model.index(r, 0), model.index(r, 1));
    outline.selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    // The lambda below captures these colours by name, and a lambda could not capture structured
    // bindings before C++20. The pair is therefore taken apart by hand.
    const auto gradient = VELMListViewSupport::selectionGradientColors();
    const QColor top = gradient.first;
    const QColor bottom = gradient.second;
    const int x = outline.viewport()->width() - 40;
    // Answers whether the middle of a row shows the selection. Active rows may match either end of
    // the gradient within 40, inactive ones must be the flat grey within 2, which the stripe of
    // 235 is far from.
    const auto onBand = [&](const QImage& image, int row, bool active) {
        const QColor colour = lwtest::pixelAt(image, x, outline.visualRect(model.index(row, 0)).center().y());
        return active ? near(colour, top, 40) || near(colour, bottom, 40)
                      : near(colour, QColor::fromRgbF(0.7f, 0.7f, 0.7f), 2);
    };
    for (double ratio : { 1.0, 2.0 }) {
        const QImage image = rendered(outline, ratio);
        EXPECT_TRUE(onBand(image, 1, true)) << "the odd row, at " << ratio;
        EXPECT_TRUE(onBand(image, 2, true)) << "the even row, at " << ratio;
        EXPECT_EQ(lwtest::pixelAt(image, x, outline.visualRect(model.index(3, 0)).center().y()), QColor(235, 235, 235))
            << "an unselected odd row keeps its stripe";
    }
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    const QImage inactive = rendered(outline, 1.0);
    EXPECT_TRUE(onBand(inactive, 1, false));
    EXPECT_TRUE(onBand(inactive, 2, false));
}

TEST(ListDrawing, EmptyTextIsCentredOrNotDrawn)
{
    // Two columns and no rows, the state in which the table shows its empty text.
    QStandardItemModel model(0, 2);
    VELMTableView table;
    table.setModel(&model);
    table.setEmptyString("No Entries");
    table.resize(300, 200);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    for (double ratio : { 1.0, 2.0 }) {
        const QImage image = rendered(table, ratio);
        // The corner serves as the ground colour. The search below counts whatever differs from it
        // as text, including the soft edges of the letters.
        const QColor base = lwtest::pixelAt(image, 2, 2);
        int left = -1, rightmost = -1, topmost = -1, lowest = -1;
        // The search runs over device pixels, while the viewport is measured in points. The
        // centres are divided by this ratio before the two are compared.
        const double k = image.devicePixelRatio();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (QColor(image.pixel(x, y)) != base) {
                    left = left < 0 ? x : std::min(left, x);
                    rightmost = std::max(rightmost, x);
                    // Lines are visited from top to bottom, so the first hit fixes the top and the
                    // latest hit is the bottom. Left and right need a minimum and a maximum,
                    // because each line starts and ends elsewhere.
                    topmost = topmost < 0 ? y : topmost;
                    lowest = y;
                }
            }
        }
        ASSERT_GE(left, 0) << "the text is drawn";
        // The bounds include their last pixel, so one is added before halving. Ink from 100 to 199
        // gives (100 + 199 + 1) / 2 = 150 pixels, which is 75 points at ratio 2.
        const double centreX = (left + rightmost + 1) / 2.0 / k, centreY = (topmost + lowest + 1) / 2.0 / k;
        // The ink of the letters need not fill the box the text is laid out in, so its centre may
        // be off by a few points.
        EXPECT_NEAR(centreX, table.viewport()->width() / 2.0, 3) << ratio;
        EXPECT_NEAR(centreY, table.viewport()->height() / 2.0, 4) << ratio;
    }
    // Taller than the visible area: nothing.
    table.setEmptyString(QString("A much longer explanation that wraps. ").repeated(30));
    const QImage image = rendered(table, 1.0);
    const QColor base = lwtest::pixelAt(image, 2, 2);
    bool drawn = false;
    // Both loops stop at the first pixel that differs, since one is enough to show that something
    // was drawn.
    for (int y = 0; y < image.height() && !drawn; ++y)
        for (int x = 0; x < image.width() && !drawn; ++x)
            drawn = QColor(image.pixel(x, y)) != base;
    EXPECT_FALSE(drawn);
}

// A selected row whose model gives its own font (and an icon) draws its white text once, on its dark shadow: both in
// that font and in the same place, one point apart. Before, the text took the view's font and the shadow lost the
// icon's room, so the row showed two texts beside each other.
TEST(ListDrawing, SelectedBoldTextLiesOnItsShadow)
{
    QStandardItemModel model;
    auto* item = new QStandardItem(QStringLiteral("Checking"));
    // The model's font has 22 points and the view's 7, far enough apart for the height of the
    // drawn text to tell which one was used.
    QFont large = QApplication::font();
    large.setPointSize(22);
    item->setData(large, Qt::FontRole);
    // A transparent icon takes up room before the text without adding pixels of its own to the
    // bounds measured below.
    QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    item->setData(icon, Qt::DecorationRole);
    model.appendRow(item);
    VELMOutlineView outline;
    QFont small = QApplication::font();
    small.setPointSize(7);
    outline.setFont(small);
    outline.setRootIsDecorated(false);
    // The icon area is wider than the icon, so a shadow placed without that room would lie well to
    // the left of the text.
    outline.setIconSize(QSize(40, 20));
    outline.setHighlightStyle(VELMHighlightKitSelection | VELMHighlightBoldText);
    outline.setModel(&model);
    outline.resize(320, 120);
    outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outline));
    outline.selectionModel()->select(item->index(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QRect row = outline.visualRect(item->index());
    const QImage image = rendered(outline, 1.0);
    // The bounds of the white text and of the dark shadow within the row.
    QRect white;
    // A default QRect is null, and uniting it with another gives that other one. The first
    // matching pixel therefore starts the bounds and later ones widen them.
    QRect dark;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x <= row.right(); ++x) {
            const QColor colour(image.pixel(x, y));
            // Tones between 70 and 235 count for neither rectangle, which leaves out the blended
            // edges of letters.
            if (colour.red() > 235 && colour.green() > 235 && colour.blue() > 235)
                white |= QRect(x, y, 1, 1);
            else if (colour.red() < 70 && colour.green() < 70 && colour.blue() < 70)
                dark |= QRect(x, y, 1, 1);
        }
    }
    // Both kinds of ink must be present, or the size and position checks below would compare empty
    // rectangles.
    ASSERT_FALSE(white.isEmpty());
    ASSERT_FALSE(dark.isEmpty());
    // The text in the model's large font, and what shows of its shadow just around it.
    QFont bold = large;
    bold.setBold(true);
    // Four fifths of the measured height is enough, because the faint edges fall below the
    // threshold for white. A word 20 points high must show at least 16. In the 7-point font it
    // would stay far below that.
    EXPECT_GE(white.height(), QFontMetrics(bold).tightBoundingRect(QStringLiteral("Checking")).height() * 8 / 10);
    // A shadow one point off the text fits within the text's bounds widened by two on each side.
    // One shifted by the icon's width would stick out.
    EXPECT_TRUE(white.adjusted(-2, -2, 2, 2).contains(dark)) << "white " << white.left() << "," << white.top() << " "
                                                            << white.width() << "x" << white.height() << ", dark "
                                                            << dark.left() << "," << dark.top() << " " << dark.width()
                                                            << "x" << dark.height();
}

namespace {

// Sends a drag of the model's own row data to a point of the list's viewport; answers whether the list accepted it.
bool dragOver(QAbstractItemView& view, QMimeData* data, const QPoint& point, bool enter)
{
    // A drag starts with one enter event, and the moves after it belong to the same drag. Callers
    // pass true for the first point and false from then on.
    if (enter) {
        QDragEnterEvent entered(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &entered);
    }
    // sendEvent returns after the view has handled the event, so an event on the stack will do and
    // its accepted flag can be read at once.
    QDragMoveEvent moved(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &moved);
    return moved.isAccepted();
}

// Lays a colour of the given opacity over an opaque ground. With alpha 0.15, a channel of 0 over a
// ground of 1 becomes 0 * 0.15 + 1 * 0.85 = 0.85.
QColor over(const QColor& colour, double alpha, const QColor& ground)
{
    return QColor::fromRgbF(float(colour.redF() * alpha + ground.redF() * (1 - alpha)),
        float(colour.greenF() * alpha + ground.greenF() * (1 - alpha)), float(colour.blueF() * alpha + ground.blueF() * (1 - alpha)));
}

} // namespace

TEST(ListDrawing, DropHighlightsFollowTheDrag)
{
    using VELMListViewSupport::DropHighlight;
    QStandardItemModel model;
    fillDrawingRows(model, 4);
    VELMTableView table;
    table.setModel(&model);
    table.setDragDropMode(QAbstractItemView::DropOnly);
    table.verticalHeader()->hide();
    table.setShowGrid(false);
    table.horizontalHeader()->setStretchLastSection(true);
    table.resize(300, 200);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    // Row 0 is selected so that the highlight can be checked over a selection as well as over
    // plain rows.
    table.selectRow(0);
    // mimeData hands over a new object that the caller has to delete. It must live through the
    // whole series of events, which just point to it.
    std::unique_ptr<QMimeData> data(model.mimeData({ model.index(3, 0) }));
    const QColor outline = VELMListViewSupport::selectionOutlineColor(true);
    const QColor ground = table.palette().color(QPalette::Base);
    const QRect row1 = table.visualRect(model.index(1, 0));
    const QRect row3 = table.visualRect(model.index(3, 0));
    const int middle = table.viewport()->width() / 2;

    struct Case {
        QPoint point;
        DropHighlight expected;
    };
    // The middle of a row means a drop on it, and a point close to its edge a drop between two
    // rows. Near the top of row 1 the neighbours are 0 and 1. Near the bottom of row 3 they are 3
    // and 4, although the model ends at 3. Further down, the whole list is the target.
    const Case cases[] = {
        { row1.center(), { DropHighlight::OnRow, 1 } },
        { QPoint(middle, row1.top() + 1), { DropHighlight::BetweenRows, -1, 0, 1, 8 } },
        { QPoint(middle, row3.bottom() - 1), { DropHighlight::BetweenRows, -1, 3, 4, 8 } },
        { QPoint(middle, row3.bottom() + 30), { DropHighlight::OnList } },
    };
    bool first = true;
    for (const Case& c : cases) {
        // exchange answers true once and false afterwards, so the first case enters the table and
        // the others move on within the same drag.
        ASSERT_TRUE(dragOver(table, data.get(), c.point, std::exchange(first, false)));
        EXPECT_EQ(table.dropHighlight(), c.expected) << c.point.x() << "," << c.point.y();
    }

    // On an unselected row: a faint fill inside a 0.9-alpha frame; on the selected row the frame at full strength
    // over the selection.
    dragOver(table, data.get(), row1.center(), false);
    QImage image = rendered(table, 1);
    // One point from the left edge lies in the frame, while the sample in the middle of the row
    // lies in the fill.
    EXPECT_TRUE(near(lwtest::pixelAt(image, 1, row1.center().y()), over(outline, 0.9, ground), 24));
    QColor faint = VELMListViewSupport::selectionActiveColor();
    EXPECT_TRUE(near(lwtest::pixelAt(image, middle, row1.center().y()), over(faint, 0.15, ground), 6));
    const QRect row0 = table.visualRect(model.index(0, 0));
    // Moving to another row replaces the highlight, so the drag needs no leave event in between.
    dragOver(table, data.get(), row0.center(), false);
    image = rendered(table, 1);
    EXPECT_TRUE(near(lwtest::pixelAt(image, 1, row0.center().y()), outline, 24));

    // Between rows 0 and 1: the line lies on the boundary, white around it; after the last row on its bottom edge.
    dragOver(table, data.get(), QPoint(middle, row1.top() + 1), false);
    image = rendered(table, 1);
    EXPECT_TRUE(near(lwtest::pixelAt(image, middle, row1.top()), outline, 30));
    dragOver(table, data.get(), QPoint(middle, row3.bottom() - 1), false);
    image = rendered(table, 1);
    EXPECT_TRUE(near(lwtest::pixelAt(image, middle, row3.bottom() - 1), outline, 30));
    // Four points below the top of the last row is well clear of the line at its bottom. The
    // ground there must be unchanged, which rules out a fill like the one for a drop on the row.
    EXPECT_TRUE(near(lwtest::pixelAt(image, table.viewport()->width() - 6, row3.top() + 4), ground, 2))
        << "nothing on the row itself";

    // Leaving takes it away.
    QDragLeaveEvent left;
    // The highlight must return to its default value, the same as before a drag.
    QApplication::sendEvent(table.viewport(), &left);
    EXPECT_EQ(table.dropHighlight(), DropHighlight {});
}

TEST(ListDrawing, PopUpCellTitleTurnsWhiteOnTheSelection)
{
    QStandardItemModel model;
    fillDrawingRows(model, 3);
    for (int r = 0; r < 3; ++r) {
        // The amounts are replaced with a word, and the role turns the cells of the second column
        // into pop-up cells.
        model.item(r, 1)->setText("Groceries");
        model.item(r, 1)->setData(true, VELMPopUpCellRole);
    }
    VELMTableView table;
    table.setModel(&model);
    table.verticalHeader()->hide();
    table.setShowGrid(false);
    table.horizontalHeader()->setStretchLastSection(true);
    table.resize(320, 160);
    table.show();
    table.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
    table.setFocus();
    table.selectRow(1);
    const QImage image = rendered(table, 1);
    // Counts the light and the dark pixels of a cell's title.
    const auto ink = [&image](const QRect& cell) {
        int white = 0, dark = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x < cell.left() + cell.width() / 2; ++x) {
                const QColor c(image.pixel(x, y));
                white += c.red() > 245 && c.green() > 245 && c.blue() > 245;
                dark += c.lightness() < 90;
            }
        }
        return std::make_pair(white, dark);
    };
    // Rows 1 and 2 hold the same title, so the difference in ink comes from the selection.
    const auto [selectedWhite, selectedDark] = ink(table.visualRect(model.index(1, 1)));
    const auto [plainWhite, plainDark] = ink(table.visualRect(model.index(2, 1)));
    EXPECT_GT(selectedWhite, 10) << "white title on the selection";
    EXPECT_GT(selectedDark, 5) << "over its shadow";
    EXPECT_GT(plainDark, 10) << "the unselected title reads in the text colour";
    // The opening arrows at the right edge of the cell.
    const QRect cell = table.visualRect(model.index(2, 1));
    int arrow = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        // Covers the last 15 columns of the cell, from right() - 14 up to and including right(),
        // in the unselected row where dark arrows stand out from the ground.
        for (int x = cell.right() - 14; x <= cell.right(); ++x)
            arrow += QColor(image.pixel(x, y)).lightness() < 150;
    }
    EXPECT_GT(arrow, 4);
    // The structured binding has to name both counts, although the white one says nothing on a
    // light ground.
    Q_UNUSED(plainWhite);
}

TEST(ListDrawing, ARowWithASelectedCellIsSelectedAndReadsPlainWhenInactive)
{
    QStandardItemModel model;
    fillDrawingRows(model, 3);
    VELMTableView table;
    table.setModel(&model);
    table.verticalHeader()->hide();
    table.setShowGrid(false);
    table.resize(360, 160);
    QWidget other;
    table.show();
    table.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
    table.setFocus();
    // Rows spreads the selection over the columns that exist now, 0 and 1. The column appended
    // next is not part of it.
    table.selectionModel()->select(model.index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // A column comes after the row was selected: the row is still drawn selected across it.
    model.appendColumn({ new QStandardItem("a"), new QStandardItem("Rent share"), new QStandardItem("c") });
    // A wide column leaves free ground to the right of its text, where the gradient can be
    // sampled.
    table.setColumnWidth(2, 150);
    const QRect added = table.visualRect(model.index(1, 2));
    const auto [top, bottom] = VELMListViewSupport::selectionGradientColors();
    QImage image = rendered(table, 1);
    EXPECT_TRUE(near(lwtest::pixelAt(image, added.right() - 4, added.top() + 1), top, 12));
    // Its text white like the rest of the row's.
    const auto brightest = [&image](const QRect& cell) {
        int value = 0;
        for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y) {
            for (int x = cell.left() + 2; x < cell.left() + 60; ++x) {
                const QColor c(image.pixel(x, y));
                value = std::max(value, std::min({ c.red(), c.green(), c.blue() }));
            }
        }
        return value;
    };
    EXPECT_GT(brightest(added), 245);

    // Another window in front: the flat grey selection, every text of the row in its own colour.
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    image = rendered(table, 1);
    EXPECT_TRUE(
        near(lwtest::pixelAt(image, added.right() - 4, added.center().y()), QColor::fromRgbF(0.7f, 0.7f, 0.7f), 1));
    // The grey ground itself scores about 178, below the limit of 200, while white letters would
    // go above it. All three columns are checked, including the one added later.
    for (int column = 0; column < 3; ++column)
        EXPECT_LT(brightest(table.visualRect(model.index(1, column))), 200) << "column " << column;
}
