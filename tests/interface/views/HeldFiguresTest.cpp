// A kit outline too narrow for its columns scrolls sideways with its figures held whole at its right edge: drawn,
// hit, edited, titled and told to a screen reader there, whatever the sideways place, reading only the rows in view.

#include "interface/views/LGRColumnWidths.h"
#include "interface/views/VELMNSTableHeaderView.h"
#include "interface/views/VELMOutlineView.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

using LGRColumnWidths::Holds;

namespace heldfigures {

enum Column { dateColumn, toFromColumn, descriptionColumn, categoryColumn, amountColumn, balanceColumn };

// A model that counts the cells it is asked for.
class CountingModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    mutable QSet<int> rowsRead;
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            rowsRead.insert(index.row());
        return QStandardItemModel::data(index, role);
    }
};

struct Narrow {
    CountingModel model;
    VELMOutlineView list;

    explicit Narrow(int rows = 12)
    {
        model.setHorizontalHeaderLabels({ "Date", "To/From", "Description", "Category", "Amount", "Balance" });
        for (int row = 0; row < rows; ++row) {
            QList<QStandardItem*> items;
            for (const QString& text :
                { QStringLiteral("24 novembre 2026"), QStringLiteral("Northumbrian Water Limited"),
                    QStringLiteral("Quarterly water and sewerage charges"), QStringLiteral("Utilities:Water Rates"),
                    QStringLiteral("-1 250,57"), QStringLiteral("-45 678,67") })
                items.append(new QStandardItem(text));
            // The figures in a colour of their own, to be found on the screen.
            items[amountColumn]->setForeground(Qt::red);
            items[balanceColumn]->setForeground(Qt::red);
            model.appendRow(items);
        }
        list.setRootIsDecorated(false);
        list.setModel(&model);
        LGRColumnWidths::Rule rule;
        rule.holds = [](int column) {
            switch (column) {
            case dateColumn:
                return Holds::value;
            case descriptionColumn:
                return Holds::rest;
            case amountColumn:
            case balanceColumn:
                return Holds::figure;
            default:
                return Holds::name;
            }
        };
        LGRColumnWidths::share(&list, list.header(), rule);
        list.resize(420, 260);
        list.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
        QTest::qWait(20);
    }

    QScrollBar* sideways() { return list.horizontalScrollBar(); }
    void scrollTo(int value)
    {
        sideways()->setValue(value);
        QApplication::processEvents();
    }
    QRect cell(int row, int column) { return list.visualRect(model.index(row, column)); }
    // Whether the figure colour shows in the viewport's strip x0..x1 of the row.
    bool redBetween(int row, int x0, int x1)
    {
        const QImage shot = list.viewport()->grab().toImage();
        const QRect rect = cell(row, dateColumn);
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = std::max(0, x0); x < std::min(shot.width(), x1); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                    return true;
            }
        return false;
    }
};

} // namespace heldfigures

using namespace heldfigures;

// Scrolled fully left, midway and fully right: both figures lie whole within the viewport at its right edge, are drawn
// there, and a point on them finds them; a point left of them finds the names scrolled beneath.
TEST(HeldFigures, TheFiguresStayWholeAtTheRightEdgeWhereverTheListScrolls)
{
    Narrow n;
    ASSERT_GT(n.sideways()->maximum(), 0) << "the list scrolls sideways";
    const QRect sight = n.list.viewport()->rect();
    for (const int place : { 0, n.sideways()->maximum() / 2, n.sideways()->maximum() }) {
        SCOPED_TRACE(place);
        n.scrollTo(place);
        const QRect money = n.cell(3, amountColumn);
        const QRect total = n.cell(3, balanceColumn);
        EXPECT_TRUE(sight.contains(money)) << "Amount at " << money.x() << "+" << money.width();
        EXPECT_TRUE(sight.contains(total)) << "Balance at " << total.x() << "+" << total.width();
        EXPECT_EQ(total.right(), sight.right()) << "held at the right edge";
        EXPECT_EQ(money.right() + 1, total.left());
        EXPECT_EQ(n.list.indexAt(money.center()), n.model.index(3, amountColumn));
        EXPECT_EQ(n.list.indexAt(total.center()), n.model.index(3, balanceColumn));
        EXPECT_NE(n.list.indexAt(QPoint(money.left() - 3, money.center().y())).column(), amountColumn);
        EXPECT_TRUE(n.redBetween(3, money.left(), total.right() + 1)) << "the figures drawn where they are held";
        EXPECT_FALSE(n.redBetween(3, 0, money.left())) << "no figure drawn elsewhere";
        // The header's titles are held there too: a click on the title of Amount is a click on Amount.
        auto* header = static_cast<VELMNSTableHeaderView*>(n.list.header());
        QSignalSpy clicked(header, &QHeaderView::sectionClicked);
        header->setSectionsClickable(true);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(money.center().x(), header->height() / 2));
        ASSERT_EQ(clicked.size(), 1);
        EXPECT_EQ(clicked.first().first().toInt(), int(amountColumn));
        // A screen reader finds the cell where it shows, once.
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&n.list);
        ASSERT_TRUE(reader && reader->tableInterface());
        QAccessibleInterface* told = reader->tableInterface()->cellAt(3, amountColumn);
        ASSERT_TRUE(told);
        EXPECT_EQ(told->rect(), QRect(n.list.viewport()->mapToGlobal(money.topLeft()), money.size()));
        EXPECT_EQ(reader->tableInterface()->columnCount(), 6);
    }
}

// The amount cell reached by the keys or a double-click while the names are scrolled to their start: the names stay
// where they are and the editor opens over the held cell, whole in view.
TEST(HeldFigures, AHeldCellIsReachedAndEditedWhereItShows)
{
    Narrow n;
    n.list.setEditTriggers(QAbstractItemView::DoubleClicked);
    n.list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&n.list));
    n.scrollTo(0);
    n.list.setCurrentIndex(n.model.index(5, amountColumn));
    QApplication::processEvents();
    EXPECT_EQ(n.sideways()->value(), 0) << "reaching a held cell scrolls no names away";

    const QRect money = n.cell(5, amountColumn);
    // A person's double-click: a click, and a second press within the double-click time.
    QTest::mouseClick(n.list.viewport(), Qt::LeftButton, {}, money.center());
    QTest::mouseDClick(n.list.viewport(), Qt::LeftButton, {}, money.center());

    auto* editor = n.list.viewport()->findChild<QLineEdit*>();

    ASSERT_TRUE(editor && editor->isVisible()) << "the double-click opened the amount's editor";
    EXPECT_EQ(editor->text(), QStringLiteral("-1 250,57"));
    EXPECT_TRUE(n.list.viewport()->rect().contains(editor->geometry()));
    EXPECT_TRUE(editor->geometry().intersects(money));
    EXPECT_EQ(n.sideways()->value(), 0);
    // The names scrolled beneath the open editor: it stays over its cell.
    const QRect editing = editor->geometry();
    n.scrollTo(n.sideways()->maximum() / 2);
    EXPECT_EQ(editor->geometry(), editing) << "the editor moved with the names";
}

// A redraw of a list scrolled sideways, its figures held, reads the rows in view and no others.
TEST(HeldFigures, DrawingTheHeldFiguresReadsOnlyTheRowsInView)
{
    Narrow n(3000);
    n.scrollTo(n.sideways()->maximum() / 3);
    n.model.rowsRead.clear();
    n.list.viewport()->repaint();
    EXPECT_FALSE(n.model.rowsRead.isEmpty());
    EXPECT_LT(n.model.rowsRead.size(), 40) << "a redraw read " << n.model.rowsRead.size() << " rows";
}
