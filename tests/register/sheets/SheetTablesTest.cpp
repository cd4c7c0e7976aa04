/*
 * Checks two table models without a view, asking each cell for its text, font or alignment. Both
 * models fetch their rows through callables passed to the constructor, so the tests supply plain
 * lists and need no document.
 */
#include "foundation/LGREditingCurrency.h"
#include "model/LGRAccountEntryType.h"
#include "register/sheets/LGRSheetTables.h"

#include <QFont>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<LGRAccountEntryType> typeNamed(const QString& name, bool check, bool deposit)
{
    auto type = std::make_shared<LGRAccountEntryType>();
    type->setName(name);
    type->setIsCheck(check);
    type->setIsDeposit(deposit);
    return type;
}

TEST(SheetTablesTest, TypesTableMarksEachTypesSide)
{
    const QList<std::shared_ptr<LGRAccountEntryType>> types { typeNamed("Check", true, false),
        typeNamed("Deposit", false, true) };
    LGRAccountTypesTableModel model([&] { return types; });
    ASSERT_EQ(model.rowCount(), 2);
    const QString bullet(QChar(0x2022));
    // Columns 1 and 2 mark a check and a deposit type. Column 3 is marked for the check type and
    // empty for the deposit type, the opposite of column 2.
    const QList<QStringList> expected { { "Check", bullet, "", bullet }, { "Deposit", "", bullet, "" } };
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(model.data(model.index(row, column)).toString(), expected.at(row).at(column)) << row << column;
    // Without a callable to ask, the model has to report no rows; calling an empty std::function
    // would throw.
    LGRAccountTypesTableModel none({});
    EXPECT_EQ(none.rowCount(), 0);
}

TEST(SheetTablesTest, CurrenciesTableSetsTheBaseRowInBoldAndMarksCurrenciesInUse)
{
    auto base = std::make_shared<LGREditingCurrency>();
    base->setCode("USD");
    base->setInUse(true);
    auto other = std::make_shared<LGREditingCurrency>();
    other->setCode("EUR");
    other->setRate(0.5);
    const QList<std::shared_ptr<LGREditingCurrency>> currencies { base, other };
    LGRCurrenciesTableModel model([&] { return currencies; }, [&] { return base; });
    for (int column = 0; column < model.columnCount(); ++column) {
        EXPECT_TRUE(model.data(model.index(0, column), Qt::FontRole).value<QFont>().bold()) << column;
        // An invalid value leaves the font to the view's default, so only the base currency's row
        // is set in bold.
        EXPECT_FALSE(model.data(model.index(1, column), Qt::FontRole).isValid()) << column;
    }
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), QString(QChar(0x2713)));
    // A currency not in use gives no value at all rather than an empty text.
    EXPECT_FALSE(model.data(model.index(1, 3)).isValid());
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), "EUR");
    EXPECT_EQ(model.data(model.index(1, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
}

} // namespace
