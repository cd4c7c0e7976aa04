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
#include <functional>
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
    EXPECT_LT(list.width(category), list.room("Income:Salary") + 40)
        << "a name takes its room, not a share of the rest";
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

// In a long list only the longest texts of a column are measured: one read last, after hundreds of shorter ones, still
// widens its column, and one that is pushed out by longer texts no longer counts.
TEST(ColumnSharing, TheLongestTextOfALongListIsFoundWhereverItIs)
{
    QList<QStringList> rows;
    for (int i = 0; i < 300; ++i)
        rows.append({ "1 May 2026", QString("Thames Water %1").arg(1000 + i), "Water rates", "Utilities:Water Rates",
            "-$ 31.00", "$ 1,300.00" });
    List list(rows, 1400);
    const int names = list.width(toFrom);
    EXPECT_LT(names, list.room("Nationwide Building Society"));
    list.model.item(299, toFrom)->setText("Nationwide Building Society");
    list.settle();
    EXPECT_GE(list.width(toFrom), list.room("Nationwide Building Society"));
    list.model.item(299, toFrom)->setText("Thames Water 1299");
    list.settle();
    EXPECT_EQ(list.width(toFrom), names);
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

    // Tighter, the longer of the two short names gives way before the shorter, and the description keeps a readable
    // width.
    list.resize(whole - 40);
    EXPECT_LT(list.width(category), list.room("Income:Salary"));
    EXPECT_GE(list.width(toFrom), list.width(category));
    EXPECT_GE(list.width(description), QFontMetrics(list.table.font()).averageCharWidth() * 14);
    EXPECT_GE(list.total(), list.table.viewport()->width());

    list.resize(200);
    EXPECT_EQ(list.width(amount) + list.width(balance), figures);
    EXPECT_GT(list.total(), list.table.viewport()->width());
    EXPECT_GT(list.table.horizontalScrollBar()->maximum(), 0) << "the columns are reached by scrolling";
    EXPECT_EQ(list.table.minimumWidth(), 0);
    for (int name : { toFrom, description, category })
        EXPECT_GE(list.width(name), QFontMetrics(list.table.font()).averageCharWidth() * 4) << name;
}

// Short of room, the names give way to a readable width before the description does, which keeps as much; room to
// spare goes to a long name first (one pasted into a single row of many too), then to the description.
TEST(ColumnSharing, NamesGiveWayToAReadableWidthBeforeTheDescription)
{
    QList<QStringList> rows;
    for (int i = 0; i < 40; ++i)
        rows.append(
            { "3 May 2026", "Northumbrian Water", "Water rates", "Utilities:Water Rates", "-$ 38.40", "$ 900.00" });
    rows[7][toFrom] = "Nationwide Building Society Mortgage Department";
    List list(rows, 1400);
    const int readable = QFontMetrics(list.table.font()).averageCharWidth() * 14;
    EXPECT_GE(list.width(toFrom), list.room(rows[7][toFrom])) << "a long name whole while there is room";
    EXPECT_GE(list.width(category), list.room("Utilities:Water Rates"));
    EXPECT_GE(list.width(description), readable);
    EXPECT_EQ(list.total(), list.table.viewport()->width());

    const int figures = list.width(date) + list.width(amount) + list.width(balance);
    const struct {
        int names; // the room the three names share
        bool categoryWhole;
    } widths[] = { { list.room("Utilities:Water Rates") + list.room("Northumbrian Water") + readable + 20, true },
        { 3 * readable + 10, false }, { 2 * readable, false } };
    for (const auto& room : widths) {
        list.resize(figures + room.names + list.table.width() - list.table.viewport()->width());
        SCOPED_TRACE(room.names);
        EXPECT_GE(list.width(description), readable) << "the description keeps its readable width";
        EXPECT_GE(list.width(toFrom), readable);
        EXPECT_GE(list.width(category), std::min(readable, list.room("Utilities:Water Rates")));
        EXPECT_EQ(list.width(category) >= list.room("Utilities:Water Rates"), room.categoryWhole);
        EXPECT_LT(list.width(toFrom), list.room(rows[7][toFrom])) << "the long name gives way first";
    }
    EXPECT_GT(list.table.horizontalScrollBar()->maximum(), 0) << "below the readable widths the list scrolls";
}

// A title the header draws in bold over a selected row's columns keeps room for its bold letters.
TEST(ColumnSharing, ATitleKeepsRoomForItsBoldLetters)
{
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({ "Description", "In Use" });
    model.setItem(0, 0, new QStandardItem("Australian Dollar"));
    model.setItem(0, 1, new QStandardItem(QString(QChar(0x2713))));
    QTableView table;
    table.setModel(&model);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.horizontalHeader()->setHighlightSections(true);
    LGRColumnWidths::Rule rule;
    rule.holds = [](int column) { return column == 0 ? Holds::rest : Holds::value; };
    LGRColumnWidths::share(&table, table.horizontalHeader(), rule);
    table.resize(400, 200);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    table.selectRow(0);
    QTest::qWait(20); // the next turns of the event loop share the columns
    QFont bold = table.horizontalHeader()->font();
    bold.setBold(true);
    const int margin = table.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, table.horizontalHeader());
    EXPECT_GE(table.horizontalHeader()->sectionSize(1), QFontMetrics(bold).horizontalAdvance("In Use") + 2 * margin);
}

// A width the person drags a name to stands: the description gives or takes the difference; when the list is too
// narrow for it, it gives way after the other names (down to a readable width) rather than pushing the figures out,
// and comes back to its width when there is room; the list reports it as the width to keep; fitting to the window
// lets it go.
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

    const int readable = QFontMetrics(list.table.font()).averageCharWidth() * 14;
    list.resize(300);
    EXPECT_LT(list.width(toFrom), dragged) << "a list too narrow for it";
    EXPECT_GE(list.width(toFrom), std::min(dragged, readable));
    EXPECT_GT(list.table.horizontalScrollBar()->maximum(), 0) << "below the readable widths the list scrolls";
    list.resize(900);
    EXPECT_EQ(list.width(toFrom), dragged);
    list.model.item(1, toFrom)->setText("Acme");
    list.settle();
    EXPECT_EQ(list.width(toFrom), dragged);

    // A name dragged wider takes the room of the names on its right: the edge held is the edge under the hand, the
    // columns on its left stand and the figures keep theirs.
    const int amount_ = list.width(amount), balance_ = list.width(balance);
    const int date_ = list.width(date), toFrom_ = list.width(toFrom), category_ = list.width(category);
    drag(toFrom, 50);
    EXPECT_EQ(list.width(date), date_) << "the column left of the edge";
    EXPECT_EQ(list.width(toFrom), toFrom_ + 50) << "the edge under the hand";
    EXPECT_EQ(list.width(category), category_);
    EXPECT_EQ(list.width(amount), amount_);
    EXPECT_EQ(list.width(balance), balance_);
    EXPECT_EQ(list.total(), list.table.viewport()->width());

    // In a list too narrow for its names whole, a name dragged wider takes the room of the other names; the figures
    // keep theirs.
    const int whole = list.width(date) + list.width(toFrom) + list.room("Income:Salary") + amount_ + balance_ + readable;
    list.resize(whole - 60);
    const int categoryFull = list.width(category);
    drag(category, 50);
    EXPECT_GT(list.width(category), categoryFull) << "the drag in a full list";
    EXPECT_EQ(list.width(amount), amount_);
    EXPECT_EQ(list.width(balance), balance_);
    EXPECT_LE(list.total(), list.table.viewport()->width()) << "the figures pushed out of the list";

    // The description dragged narrower stays narrower; the room it gave up is left empty rather than taken back.
    list.resize(900);
    const int wide = list.width(description);
    drag(description, -60);
    const int narrowed = list.width(description);
    EXPECT_LE(narrowed, wide - 40) << "the drag narrowed the description";
    list.resize(1000);
    EXPECT_EQ(list.width(description), narrowed);
    EXPECT_LT(list.total(), list.table.viewport()->width());

    LGRColumnWidths::forgetPersonWidths(header);
    list.resize(900);
    EXPECT_EQ(LGRColumnWidths::personWidth(header, toFrom), -1);
    EXPECT_LT(list.width(toFrom), dragged);
    LGRColumnWidths::setPersonWidth(header, toFrom, 150);
    EXPECT_EQ(list.width(toFrom), 150);
}

// A kit list measures a name as its selected row draws it: in the row's own font (a transfer's slant) made bold, with
// the picture's box before it; a drawer's list asks its window for no room.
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
    rule.readableLetters = 0;
    LGRColumnWidths::share(&outline, outline.header(), rule);
    outline.resize(400, 200);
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
    EXPECT_EQ(outline.minimumWidth(), 0);

    // Narrower than its names, the drawer cuts them and keeps its balances whole, without scrolling.
    const int balance = outline.header()->sectionSize(1);
    outline.resize(140, 200);
    QTest::qWait(20);
    EXPECT_EQ(outline.header()->sectionSize(1), balance);
    EXPECT_LE(outline.header()->sectionSize(0) + balance, outline.viewport()->width());
    EXPECT_EQ(outline.minimumWidth(), 0);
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
    EXPECT_GE(table.minimumWidth(),
        table.horizontalHeader()->sectionSize(2) + 2 * 4 * table.fontMetrics().averageCharWidth());
    EXPECT_LE(table.minimumWidth(), table.screen()->availableGeometry().width());
    // At the width it asked for, its names (long ones) keep their readable width and every column is in view.
    model.setItem(0, 0, new QStandardItem(QStringLiteral("Nationwide Building Society")));
    model.setItem(0, 1, new QStandardItem(QStringLiteral("Utilities:Water Rates")));
    QTest::qWait(20);
    table.resize(table.minimumWidth(), 200);
    QTest::qWait(20);
    QHeaderView* header = table.horizontalHeader();
    EXPECT_LE(header->sectionViewportPosition(2) + header->sectionSize(2), table.viewport()->width())
        << "the table asked for " << table.minimumWidth();
    EXPECT_FALSE(table.horizontalScrollBar()->isVisible());

    // Many columns of large figures: the table asks for no more than the screen has and scrolls.
    model.setColumnCount(40);
    QTest::qWait(20); // the next turns of the event loop share the columns
    EXPECT_LE(table.minimumWidth(), table.screen()->availableGeometry().width());
    table.hide();
    EXPECT_EQ(table.minimumWidth(), 0) << "a hidden table asks nothing";
}

namespace {

// A register's rows that count how often their texts are read.
class CountedRows : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    mutable qint64 reads = 0;
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            ++reads;
        return QStandardItemModel::data(index, role);
    }
};

} // namespace

// A list of 10,000 rows keeps its columns' needs as rows come, change and go: what the layout asks, a selection and
// a change read only the rows that changed, and a column still follows its widest text, growing and narrowing.
TEST(ColumnSharing, AChangeReadsOnlyTheRowsThatChanged)
{
    constexpr int rowCount = 10000;
    constexpr int columns = 6;
    CountedRows model;
    model.setHorizontalHeaderLabels({ "Date", "To/From", "Description", "Category", "Amount", "Balance" });
    for (int row = 0; row < rowCount; ++row)
        model.appendRow({ new QStandardItem("1 May 2026"), new QStandardItem(QString("Thames Water %1").arg(row)),
            new QStandardItem("Water rates"), new QStandardItem("Utilities:Water Rates"),
            new QStandardItem("-£ 31.00"), new QStandardItem(QString("£ %L1.00").arg(row)) });
    // Not shown, so that nothing is read for drawing: every read counted is the columns' measuring.
    QTableView table;
    table.setModel(&model);
    LGRColumnWidths::Rule rule;
    rule.holds = [](int column) {
        return column == date ? Holds::value
            : column == description ? Holds::rest
            : column >= amount      ? Holds::figure
                                    : Holds::name;
    };
    LGRColumnWidths::share(&table, table.horizontalHeader(), rule);
    table.resize(1200, 400);
    QTest::qWait(20);
    QHeaderView* header = table.horizontalHeader();
    const auto readsDuring = [&](const std::function<void()>& step) {
        const qint64 before = model.reads;
        step();
        QTest::qWait(20);
        // What a window asks of its list on every redraw.
        LGRColumnWidths::wholeWidth(header);
        LGRColumnWidths::leastWidth(header);
        return model.reads - before;
    };
    EXPECT_EQ(readsDuring([&] { table.viewport()->update(); }), 0) << "a redraw";
    EXPECT_EQ(readsDuring([&] { table.selectRow(5000); }), 0) << "a selection";

    QFont bold = table.font();
    bold.setBold(true);
    const auto room = [&](const QString& text) { return QFontMetrics(bold).horizontalAdvance(text); };
    const int toFromBefore = header->sectionSize(toFrom);
    const QString longName = "Nationwide Building Society FlexDirect";
    EXPECT_LE(readsDuring([&] { model.item(7000, toFrom)->setText(longName); }), columns) << "one row changed";
    EXPECT_GE(header->sectionSize(toFrom), room(longName));
    const QString largest = "-£ 12,345,678.00";
    EXPECT_LE(readsDuring([&] {
        model.appendRow({ new QStandardItem("2 May 2026"), new QStandardItem("Salary"), new QStandardItem("May"),
            new QStandardItem("Income:Salary"), new QStandardItem(largest), new QStandardItem("£ 1.00") });
    }),
        columns)
        << "one row added";
    EXPECT_GE(header->sectionSize(amount), room(largest));
    const int amountWithLargest = header->sectionSize(amount);
    // The widest rows gone, their columns narrow again, with nothing read.
    EXPECT_EQ(readsDuring([&] {
        model.removeRow(rowCount);
        model.removeRow(7000);
    }),
        0) << "two rows removed";
    EXPECT_LT(header->sectionSize(amount), amountWithLargest);
    EXPECT_LE(header->sectionSize(toFrom), toFromBefore);
}
