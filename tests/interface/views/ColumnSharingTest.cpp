#include "interface/views/LGRColumnWidths.h"
#include "interface/views/VELMImageAndTextCell.h"
#include "interface/views/VELMOutlineView.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using LGRColumnWidths::Holds;

namespace {

// A register's columns: a date, three names (the description taking what is left) and two figures.
enum Column { date, toFrom, description, category, amount, balance };

struct List {
    QStandardItemModel model;
    QTableView table;

    explicit List(const QList<QStringList>& rows, int width = 900)
    {
        model.setHorizontalHeaderLabels({ "Date", "To/From", "Description", "Category", "Amount", "Balance" });
        for (const QStringList& row : rows) {
            QList<QStandardItem*> items;
            for (const QString& text : row)
                items.append(new QStandardItem(text));
            model.appendRow(items);
        }
        table.setModel(&model);
        table.horizontalHeader()->setSortIndicatorShown(true);
        LGRColumnWidths::Rule rule;
        rule.holds = [](int column) {
            switch (column) {
            case date:
                return Holds::value;
            case description:
                return Holds::rest;
            case amount:
            case balance:
                return Holds::figure;
            default:
                return Holds::name;
            }
        };
        LGRColumnWidths::share(&table, table.horizontalHeader(), rule);
        table.resize(width, 300);
        table.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&table));
        settle();
    }

    // The columns are shared on the next turn of the event loop after a change, by timers of no delay: a short wait
    // runs them however loaded the machine is, as nothing outside the program is waited for.
    void settle() { QTest::qWait(20); }
    int width(int column) const { return table.horizontalHeader()->sectionSize(column); }
    int total() const { return table.horizontalHeader()->length(); }
    // The text's width as a selected row draws it (in bold), with the few points a cell keeps at its edges.
    int room(const QString& text) const
    {
        QFont bold = table.font();
        bold.setBold(true);
        return QFontMetrics(bold).horizontalAdvance(text) + 8;
    }
    void resize(int width)
    {
        table.resize(width, 300);
        settle();
    }
};

const QList<QStringList> household {
    { "1 May 2026", "City Apartments", "Rent for May", "Home:Rent", "-$ 1,200.00", "$ 1,300.00" },
    { "2 May 2026", "Employer", "Salary", "Income:Salary", "$ 2,500.00", "$ 2,500.00" },
};

} // namespace

// A figure is as wide as the figures shown, not a worst case; each name is whole, and the description takes what the
// others leave, to the list's edge; the list asks its window for nothing.
TEST(ColumnSharing, FiguresFitWhatTheyShowAndNamesShareTheRest)
{
    List list(household);
    const int worstCase = list.room("-$ 1,234,567.89");
    EXPECT_GE(list.width(amount), list.room("-$ 1,200.00"));
    EXPECT_LT(list.width(amount), worstCase);
    EXPECT_GE(list.width(balance), list.room("$ 2,500.00"));
    EXPECT_LT(list.width(balance), worstCase);
    EXPECT_GE(list.width(date), list.room("1 May 2026"));
    EXPECT_GE(list.width(toFrom), list.room("City Apartments"));
    EXPECT_GE(list.width(category), list.room("Income:Salary"));
    EXPECT_LT(list.width(category), list.room("Income:Salary") + 40) << "a name takes its room, not a share of the rest";
    EXPECT_GT(list.width(description), list.room("Rent for May") + 100);
    EXPECT_EQ(list.total(), list.table.viewport()->width());
    EXPECT_EQ(list.table.minimumWidth(), 0);

    // A larger figure widens its column; when it goes the column narrows to the widest left.
    const int first = list.width(amount);
    list.model.item(0, amount)->setText("-$ 12,345,678.00");
    list.settle();
    EXPECT_GE(list.width(amount), list.room("-$ 12,345,678.00"));
    list.model.item(0, amount)->setText("-$ 1.00");
    list.settle();
    EXPECT_LT(list.width(amount), first);
    EXPECT_GE(list.width(amount), list.room("$ 2,500.00"));
    EXPECT_EQ(list.total(), list.table.viewport()->width());
}

// Narrowed, the widest names give way first and the short ones stay whole; the figures never give way, and below the
// names' least the list scrolls sideways rather than growing its window.
TEST(ColumnSharing, TheWidestNamesGiveWayFirstThenTheListScrolls)
{
    QList<QStringList> rows = household;
    rows[0][description] = "Rent for May, the flat over the bakery on the high street";
    List list(rows);
    const int figures = list.width(amount) + list.width(balance);
    const int whole = list.width(date) + list.room("City Apartments") + list.room("Income:Salary") + figures;
    list.resize(whole + 150);
    EXPECT_GE(list.width(toFrom), list.room("City Apartments"));
    EXPECT_GE(list.width(category), list.room("Income:Salary"));
    EXPECT_LT(list.width(description), list.room(rows[0][description]));
    EXPECT_EQ(list.total(), list.table.viewport()->width());
    EXPECT_EQ(list.width(amount) + list.width(balance), figures);

    // Tighter, the longer of the two short names gives way before the shorter.
    list.resize(whole - 40);
    EXPECT_LT(list.width(category), list.room("Income:Salary"));
    EXPECT_GE(list.width(toFrom), list.width(category));
    EXPECT_EQ(list.total(), list.table.viewport()->width());

    list.resize(200);
    EXPECT_EQ(list.width(amount) + list.width(balance), figures);
    EXPECT_GT(list.total(), list.table.viewport()->width());
    EXPECT_GT(list.table.horizontalScrollBar()->maximum(), 0) << "the columns are reached by scrolling";
    EXPECT_EQ(list.table.minimumWidth(), 0);
    for (int name : { toFrom, description, category })
        EXPECT_GE(list.width(name), QFontMetrics(list.table.font()).averageCharWidth() * 4) << name;
}

// In a long list a few long texts do not set a name's width; the one the most rows share does.
TEST(ColumnSharing, AFewLongTextsDoNotWidenTheirName)
{
    QList<QStringList> rows;
    for (int i = 0; i < 40; ++i)
        rows.append({ "3 May 2026", "Grocer", "Food", "Food:Groceries", "-$ 45.00", "$ 900.00" });
    rows[7][toFrom] = "The Very Long Name Of A Payee Pasted From A Statement";
    List list(rows);
    EXPECT_GE(list.width(toFrom), list.room("Grocer"));
    EXPECT_LT(list.width(toFrom), list.room("The Very Long Name Of A Payee"));
}

// A width the person drags a name to stands: the description gives or takes the difference, and when the list is
// too narrow for it the list scrolls sideways rather than the column snapping back; the list reports it as the width
// to keep; fitting to the window lets it go.
TEST(ColumnSharing, ThePersonsWidthIsKept)
{
    List list(household);
    QHeaderView* header = list.table.horizontalHeader();
    EXPECT_EQ(LGRColumnWidths::personWidth(header, toFrom), -1) << "the list chose it";
    const auto drag = [&](int column, int by) {
        const int divider = header->sectionViewportPosition(column) + list.width(column) - 1;
        const int y = header->height() / 2;
        QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(divider, y));
        for (int step = 1; step <= 6; ++step)
            QTest::mouseMove(header->viewport(), QPoint(divider + step * by / 6, y));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(divider + by, y));
        list.settle();
    };
    const int before = list.width(toFrom);
    drag(toFrom, 60);
    const int dragged = list.width(toFrom);
    ASSERT_GT(dragged, before + 30) << "the drag did not reach the divider";
    EXPECT_EQ(LGRColumnWidths::personWidth(header, toFrom), dragged);
    EXPECT_EQ(list.total(), list.table.viewport()->width());

    list.resize(300);
    EXPECT_EQ(list.width(toFrom), dragged);
    EXPECT_GT(list.table.horizontalScrollBar()->maximum(), 0) << "the columns are reached by scrolling";
    list.resize(900);
    EXPECT_EQ(list.width(toFrom), dragged);
    list.model.item(1, toFrom)->setText("Acme");
    list.settle();
    EXPECT_EQ(list.width(toFrom), dragged);

    // In a list too narrow for its names whole, a name dragged wider takes the room of the others or scrolls.
    const int whole
        = list.width(date) + dragged + list.room("Income:Salary") + list.width(amount) + list.width(balance);
    list.resize(whole - 60);
    const int category_ = list.width(category);
    drag(category, 50);
    EXPECT_GE(list.width(category), category_ + 40) << "the drag in a full list";
    EXPECT_EQ(list.width(toFrom), dragged);

    LGRColumnWidths::forgetPersonWidths(header);
    list.resize(900);
    EXPECT_EQ(LGRColumnWidths::personWidth(header, toFrom), -1);
    EXPECT_LT(list.width(toFrom), dragged);
    LGRColumnWidths::setPersonWidth(header, toFrom, 150);
    EXPECT_EQ(list.width(toFrom), 150);
}

// A kit list measures a name as its selected row draws it: in the row's own font (a transfer's slant) made bold, with
// the picture's box before it; a drawer's list asks for its names whole beside its figures, within the room its window
// can spare.
TEST(ColumnSharing, AKitListMeasuresNamesAsTheSelectedRowDrawsThem)
{
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({ "Account", "Balance" });
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QFont slanted = QApplication::font();
    slanted.setItalic(true);
    const QList<std::tuple<QString, QString, bool>> rows { { " Current Account", "$ 1,234.00", false },
        { " Savings Account", "$ 12.00", true } };
    for (const auto& [name, balance, slant] : rows) {
        auto* cell = new QStandardItem(name);
        cell->setData(picture, Qt::DecorationRole);
        if (slant)
            cell->setData(slanted, Qt::FontRole);
        model.appendRow({ cell, new QStandardItem(balance) });
    }
    VELMOutlineView outline;
    outline.setRootIsDecorated(false);
    auto* cells = new VELMImageAndTextCell(&outline);
    cells->setImageSize(QSizeF(40, 20));
    outline.setItemDelegate(cells);
    outline.setModel(&model);
    LGRColumnWidths::Rule rule;
    rule.holds = [](int column) { return column == 0 ? Holds::rest : Holds::figure; };
    rule.asksWindowForRoom = true;
    rule.asksRoomForWholeNames = true;
    rule.roomAtMost = [] { return 400; };
    LGRColumnWidths::share(&outline, outline.header(), rule);
    outline.resize(120, 200);
    outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outline));
    QTest::qWait(20); // the next turns of the event loop share the columns

    const int margins
        = 2 * (outline.QWidget::style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &outline) + 1);
    for (const auto& [name, balance, slant] : rows) {
        QFont bold = slant ? slanted : outline.font();
        bold.setBold(true);
        EXPECT_GE(outline.header()->sectionSize(0),
            40 + cells->imagetoTextPadding() + QFontMetrics(bold).horizontalAdvance(name) + margins)
            << name.toStdString();
    }
    const int columns = outline.header()->sectionSize(0) + outline.header()->sectionSize(1);
    EXPECT_GE(outline.minimumWidth(), columns) << "the names whole and the balances beside them";
    EXPECT_LT(outline.minimumWidth(), 400);

    // A balance too large for the room the window can spare scrolls the list rather than asking for more.
    model.item(0, 1)->setText("$ 9,999,999,999,999.99 9,999,999,999,999.99 9,999,999,999,999.99 9,999,999,999,999.99");
    QTest::qWait(20);
    EXPECT_EQ(outline.minimumWidth(), 400);
}

// A table a sheet is sized around asks its window for its columns at their least, never for more than the screen
// has; a figure typed into it keeps room for a large one.
TEST(ColumnSharing, ASheetsTableAsksForRoomWithinTheScreen)
{
    QStandardItemModel model(1, 3);
    model.setHorizontalHeaderLabels({ "Description", "Category", "Amount" });
    QTableView table;
    table.setModel(&model);
    LGRColumnWidths::Rule rule;
    rule.holds = [](int column) { return column == 2 ? Holds::figure : column == 1 ? Holds::rest : Holds::name; };
    rule.samples = [](int) { return QStringList { QStringLiteral("-$ 1,234,567.89") }; };
    rule.asksWindowForRoom = true;
    LGRColumnWidths::share(&table, table.horizontalHeader(), rule);
    table.resize(300, 200);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    QTest::qWait(20); // the next turns of the event loop share the columns
    QFont bold = table.font();
    bold.setBold(true);
    EXPECT_GE(table.horizontalHeader()->sectionSize(2), QFontMetrics(bold).horizontalAdvance("-$ 1,234,567.89") + 8);
    EXPECT_GE(table.minimumWidth(), table.horizontalHeader()->sectionSize(2) + 2 * 4 * table.fontMetrics().averageCharWidth());
    EXPECT_LE(table.minimumWidth(), table.screen()->availableGeometry().width());

    // Many columns of large figures: the table asks for no more than the screen has and scrolls.
    model.setColumnCount(40);
    QTest::qWait(20); // the next turns of the event loop share the columns
    EXPECT_LE(table.minimumWidth(), table.screen()->availableGeometry().width());
    table.hide();
    EXPECT_EQ(table.minimumWidth(), 0) << "a hidden table asks nothing";
}
