#include "interface/views/LGRColumnNeeds.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// A list of payees and amounts whose rows tell a stamp of what they show, as a register's entries do: the same text
// keeps its stamp, another text takes a new one. The rows are told first to last, last to first (as a model tells
// them in the order its records lie in memory), or with one row told twice and another never; that, or a short
// count, stands for a model whose stamps do not match its rows.
class StampedRows : public QAbstractTableModel, public LGRRowStamps {
public:
    struct Row {
        QString payee;
        QString amount;
        quint64 stamp = 0;
    };

    void show(QList<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    void tellOneRowLess(bool less) { m_tellOneLess = less; }
    enum class Order { firstToLast, lastToFirst, oneTwice };
    void tellIn(Order order) { m_order = order; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const Row& row = m_rows.at(index.row());
        return index.column() == 0 ? row.payee : row.amount;
    }
    bool visitRowStamps(const std::function<void(int, quint64)>& visit) const override
    {
        const qsizetype told = m_rows.size() - (m_tellOneLess ? 1 : 0);
        for (qsizetype at = 0; at < told; ++at) {
            qsizetype row = m_order == Order::lastToFirst ? told - 1 - at : at;
            if (m_order == Order::oneTwice && row == told - 1)
                row = 0;
            visit(static_cast<int>(row), m_rows.at(row).stamp);
        }
        return true;
    }
    // Each text measured once by its hash, as a register measures its payees.
    bool measureRow(int row, LGRRowMeasure& measure) const override
    {
        const Row& shown = m_rows.at(row);
        measure.named(0, qHash(shown.payee), shown.payee, 0);
        measure.named(1, qHash(shown.amount), shown.amount, 0);
        return true;
    }

private:
    QList<Row> m_rows;
    bool m_tellOneLess = false;
    Order m_order = Order::firstToLast;
};

struct StampedList {
    StampedRows model;
    QTreeView view;
    LGRColumnNeeds* needs = nullptr;

    StampedList()
    {
        view.setModel(&model);
        view.setRootIsDecorated(false);
        needs = LGRColumnNeeds::keep(&view, view.header(),
            { [](int column) { return column == 0 ? LGRColumnWidths::Holds::name : LGRColumnWidths::Holds::figure; },
                {} });
    }

    // The rows read while the list takes these rows and its needs are asked.
    qint64 readsShowing(const QList<StampedRows::Row>& rows)
    {
        const qint64 before = needs->rowsRead();
        model.show(rows);
        (void)needs->needs();
        return needs->rowsRead() - before;
    }

    int textWidth(const QString& text) const { return QFontMetrics(view.font()).horizontalAdvance(text); }
};

// Rows of one generation: the same payees every time, each generation its own stamps, one payee longer than the rest.
QList<StampedRows::Row> generation(int generation, int count, const QString& longest)
{
    QList<StampedRows::Row> rows;
    for (int i = 0; i < count; ++i)
        rows.append({ i == count / 2 ? longest : QStringLiteral("Tesco Stores %1").arg(i % 40),
            QStringLiteral("-%1.45").arg(i % 900), quint64(generation) * 1000003 + quint64(i) + 1 });
    return rows;
}

} // namespace

// Rows whose stamps were met are not read again, a row whose text changed is read alone and its column follows it,
// and a model whose stamps do not match its rows is read by its texts, whole.
TEST(ColumnNeeds, RowsAreReadOncePerStampAndTheirColumnsFollowWhatTheyShow)
{
    StampedList list;
    const QString society = QStringLiteral("Nationwide Building Society");
    QList<StampedRows::Row> rows = generation(1, 500, society);
    EXPECT_EQ(list.readsShowing(rows), 500);
    const int payee = list.needs->need(0).rows;
    EXPECT_GE(payee, list.textWidth(society));
    EXPECT_EQ(list.readsShowing(rows), 0) << "the same rows again";

    rows[10] = { QStringLiteral("Nationwide Building Society FlexDirect Current Account"), QStringLiteral("-1.00"), 7 };
    EXPECT_EQ(list.readsShowing(rows), 1) << "one row changed";
    EXPECT_GT(list.needs->need(0).rows, payee);

    rows.remove(10);
    EXPECT_EQ(list.readsShowing(rows), 0) << "a row gone";
    EXPECT_EQ(list.needs->need(0).rows, payee) << "the column gives back what the row took";

    list.model.tellOneRowLess(true);
    EXPECT_EQ(list.readsShowing(rows), rows.size()) << "stamps short of the rows";
    EXPECT_EQ(list.needs->need(0).rows, payee);
}

// Rows met in earlier resets are kept for rows that come back, until a bound: past it only the rows shown stay, and
// the needs are those of the rows shown, whichever were kept.
TEST(ColumnNeeds, KeptRowsBeyondTheBoundLeaveOnlyThoseShown)
{
    StampedList list;
    constexpr int count = 2000;
    const QString longest = QStringLiteral("Nationwide Building Society");
    qint64 reads = 0;
    // More generations than the kept rows' bound (250,000 beyond those shown) holds.
    constexpr int generations = 130;
    for (int g = 1; g <= generations; ++g)
        reads += list.readsShowing(generation(g, count, g == generations ? longest : QStringLiteral("Sainsbury's")));
    EXPECT_EQ(reads, qint64(count) * generations);
    EXPECT_GE(list.needs->need(0).rows, list.textWidth(longest));

    EXPECT_EQ(list.readsShowing(generation(generations, count, longest)), 0) << "the rows shown are kept";
    EXPECT_EQ(list.readsShowing(generation(1, count, QStringLiteral("Sainsbury's"))), count)
        << "the first rows were let go";
    EXPECT_LT(list.needs->need(0).rows, list.textWidth(longest));
    EXPECT_EQ(list.readsShowing(generation(generations, count, longest)), 0)
        << "the rows shown before the first came back are still kept";
    EXPECT_GE(list.needs->need(0).rows, list.textWidth(longest));
}

// Rows told in any order are each met once and kept by their stamps; one row told twice (another never) leaves the
// rows to be read by their texts.
TEST(ColumnNeeds, RowsToldInAnyOrderAreMetOnceEach)
{
    StampedList list;
    const QString society = QStringLiteral("Nationwide Building Society");
    const QList<StampedRows::Row> rows = generation(1, 500, society);
    list.model.tellIn(StampedRows::Order::lastToFirst);
    EXPECT_EQ(list.readsShowing(rows), 500);
    const LGRColumnNeed payee = list.needs->need(0);
    EXPECT_GE(payee.rows, list.textWidth(society));
    EXPECT_EQ(list.readsShowing(rows), 0) << "the same rows again, last to first";
    list.model.tellIn(StampedRows::Order::firstToLast);
    EXPECT_EQ(list.readsShowing(rows), 0) << "the same rows again, first to last";
    EXPECT_EQ(list.needs->need(0), payee);

    list.model.tellIn(StampedRows::Order::oneTwice);
    EXPECT_EQ(list.readsShowing(rows), rows.size()) << "a row told twice";
    EXPECT_EQ(list.needs->need(0).rows, payee.rows);
}

// A hidden column's rows are not measured; once it is shown, the rows are read again and its need is whole.
TEST(ColumnNeeds, AHiddenColumnIsMeasuredWhenItIsShown)
{
    StampedList list;
    const QString society = QStringLiteral("Nationwide Building Society");
    const QList<StampedRows::Row> rows = generation(1, 500, society);
    list.view.setColumnHidden(0, true);
    EXPECT_EQ(list.readsShowing(rows), 500);
    EXPECT_EQ(list.needs->need(0).rows, 0);
    EXPECT_EQ(list.needs->need(0).widest, list.needs->need(0).title);
    const int amounts = list.needs->need(1).rows;
    EXPECT_GE(amounts, list.textWidth(QStringLiteral("-899.45")));

    QSignalSpy changed(list.needs, &LGRColumnNeeds::changed);
    list.view.setColumnHidden(0, false);
    QCoreApplication::processEvents();
    EXPECT_GE(changed.count(), 1) << "the list's owner hears of it";
    const qint64 before = list.needs->rowsRead();
    EXPECT_GE(list.needs->need(0).rows, list.textWidth(society));
    EXPECT_EQ(list.needs->rowsRead() - before, 500);
    EXPECT_EQ(list.needs->need(1).rows, amounts);

    // Hidden again, the column keeps what it knows until the rows change; nothing is read for the hiding.
    list.view.setColumnHidden(0, true);
    const qint64 hidden = list.needs->rowsRead();
    (void)list.needs->needs();
    EXPECT_EQ(list.needs->rowsRead(), hidden);
}

// Another model's rows (a register's entries over every account) are measured in the list's fonts and columns: each
// column as wide as the widest of those rows shows, a hidden column not at all, the list's own rows and needs left as
// they are, and nothing of those rows kept (each call reads them again). A model whose stamps do not match its rows is
// read by its texts; one with other columns is no measure.
TEST(ColumnNeeds, AnotherModelsRowsAreMeasuredInTheListsFontsAndKeptNowhere)
{
    StampedList list;
    const QString own = QStringLiteral("Tesco");
    const QString society = QStringLiteral("Nationwide Building Society");
    EXPECT_EQ(list.readsShowing({ { own, QStringLiteral("-1.00"), 1 } }), 1);
    const QList<LGRColumnNeed> shown = list.needs->needs();

    StampedRows every;
    every.show(generation(7, 300, society));
    for (const bool stampsMatch : { true, false }) {
        every.tellOneRowLess(!stampsMatch);
        const qint64 before = list.needs->rowsRead();
        const qint64 overBefore = list.needs->rowsReadOver();
        const QList<LGRColumnNeed> over = list.needs->needsOver(&every);
        ASSERT_EQ(over.size(), 2) << stampsMatch;
        EXPECT_GE(over[0].rows, list.textWidth(society)) << stampsMatch;
        EXPECT_LT(over[0].rows, list.textWidth(society) + 40) << stampsMatch;
        EXPECT_GE(over[0].firstWord, list.textWidth(QStringLiteral("Nationwi"))) << stampsMatch;
        EXPECT_LT(over[0].firstWord, over[0].rows) << stampsMatch;
        EXPECT_GE(over[1].rows, list.textWidth(QStringLiteral("-899.45"))) << stampsMatch;
        EXPECT_EQ(over[0].title, shown[0].title) << stampsMatch;
        EXPECT_EQ(over[0].widest, std::max(over[0].rows, over[0].title)) << stampsMatch;
        EXPECT_EQ(list.needs->rowsReadOver() - overBefore, 300) << stampsMatch;
        EXPECT_EQ(list.needs->rowsRead(), before) << "the list's own rows are not read again";
        EXPECT_EQ(list.needs->needs(), shown) << "the list's own needs stand";
    }
    every.tellOneRowLess(false);

    StampedList payeesHidden;
    payeesHidden.view.setColumnHidden(0, true);
    const QList<LGRColumnNeed> hidden = payeesHidden.needs->needsOver(&every);
    ASSERT_EQ(hidden.size(), 2);
    EXPECT_EQ(hidden[0].rows, 0) << "a hidden column is not measured";
    EXPECT_GE(hidden[1].rows, list.textWidth(QStringLiteral("-899.45")));

    QStandardItemModel otherColumns(3, 3);
    EXPECT_TRUE(list.needs->needsOver(&otherColumns).isEmpty());
}
