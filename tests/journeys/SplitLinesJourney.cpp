// Split lines as a person types them: "+" in a schedule's Split tab starts a line ready for its first cell, and the
// completion lists of a line's cells show the items they offer, in the register's sheets as in the schedules'.

#include "journeys/JourneySteps.h"

#include <QApplication>
#include <QFrame>
#include <QTableView>
#include <gtest/gtest.h>

using namespace journey;

namespace splitlines {

// The rows the open completion list shows (none while no list is open), each as it reads.
QStringList shownListRows(Journey& j)
{
    return j.gui([] {
        QStringList rows;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() != QLatin1String("QKComboBoxListWindow") || !widget->isVisible())
                continue;
            auto* table = widget->findChild<QTableView*>();
            for (int row = 0; table && row < table->model()->rowCount(); ++row) {
                const QModelIndex index = table->model()->index(row, 0);
                // Only rows the list draws where a person sees them.
                if (table->visualRect(index).intersects(table->viewport()->rect()))
                    rows << index.data().toString();
            }
        }
        return rows;
    });
}

// A new document whose first debit, to "Severn Trent Water", made the category "Utilities:Water Rates".
void startWithWaterRates(Journey& j)
{
    makeDocument(j, "Household", "Nationwide Building Society");
    enterEntry(j, "New Debit...",
        { { "Amount:", "45.00" }, { "To:", "Severn Trent Water" }, { "Category:", "Utilities:Water Rates" } });
    waitForSheetToClose(j, "Debit");
}

} // namespace splitlines

TEST(SplitLinesJourney, PlusInAScheduleStartsALineThatTakesWhatIsTyped)
{
    Journey j;
    j.session([&] {
        splitlines::startWithWaterRates(j);

        // A schedule split by "+": the new line takes what is typed, cell after cell.
        j.menu({ "Schedule", "New Scheduled Debit..." });
        j.waitForWindow("Scheduled Debit");
        j.field("To:");
        j.type("Thames Water");
        j.click("Split");
        j.button("+");
        j.type("Utilities:Water Rates");
        j.press(Qt::Key_Tab);
        j.type("Thames Water");
        j.press(Qt::Key_Tab);
        j.type("Quarterly water rates");
        j.press(Qt::Key_Tab);
        j.type("61.20");
        j.press(Qt::Key_Tab);
        j.button("OK");
        waitForSheetToClose(j, "Scheduled Debit");
    });
    const Database db = j.db();
    const auto lines = db.query("SELECT toFrom, description, amount FROM schedulesplitlineitems");
    ASSERT_EQ(lines.size(), 1) << "one line, the one typed";
    EXPECT_EQ(lines[0][0].toString(), "Thames Water");
    EXPECT_EQ(lines[0][1].toString(), "Quarterly water rates");
    EXPECT_DOUBLE_EQ(lines[0][2].toDouble(), -61.20);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM schedules WHERE amount = -61.2").toInt(), 1);
}

// Typing into a split line's Category cell opens its list on the categories matching what is typed; Return takes the
// highlighted row and the line stores that category, in the register's entry sheet as in a schedule's. Return again
// keeps editing in the lines: the sheet is finished with the amount typed, never at 0.00 by a Return in a cell.
TEST(SplitLinesJourney, ALinesCategoryListShowsTheMatchingCategoriesAndReturnStoresTheOneShown)
{
    struct Sheet {
        QString menu;
        QString title;
        QString lineTable;
    };
    const QList<Sheet> sheets {
        { "New Debit...", "Debit", "splitlineitems" },
        { "New Scheduled Debit...", "Scheduled Debit", "schedulesplitlineitems" },
    };
    Journey j;
    j.session([&] {
        splitlines::startWithWaterRates(j);

        for (const Sheet& sheet : sheets) {
            SCOPED_TRACE(sheet.title.toStdString());
            j.menu({ sheet.menu.startsWith("New Scheduled") ? "Schedule" : "Entry", sheet.menu });
            j.waitForWindow(sheet.title);
            j.field("To:");
            j.type("Thames Water");
            j.click("Split");
            j.button("+");
            j.type("Utilities:W");
            const QStringList rows = splitlines::shownListRows(j);
            EXPECT_TRUE(rows.contains("Utilities:Water Rates")) << rows.join(" | ").toStdString();
            for (const QString& row : rows)
                EXPECT_TRUE(row.contains("Utilities:W", Qt::CaseInsensitive)) << row.toStdString() << " is no match";
            j.press(Qt::Key_Return);
            EXPECT_TRUE(splitlines::shownListRows(j).isEmpty()) << "Return closes the list";
            // A second Return, as a person moving on, goes down the column (round to the only line's category): the
            // sheet stays open with the line half filled.
            j.press(Qt::Key_Return);
            EXPECT_EQ(j.frontWindowTitle(), sheet.title) << "Return in a line's cell answered the sheet";
            EXPECT_EQ(j.focusedText(), "Utilities:Water Rates") << "editing stays in the line's category";
            j.press(Qt::Key_Tab);
            j.press(Qt::Key_Tab);
            j.press(Qt::Key_Tab);
            j.type("61.20");
            j.press(Qt::Key_Tab);
            j.button("OK");
            waitForSheetToClose(j, sheet.title);
        }
    });
    const Database db = j.db();
    const QVariant waterRates = db.value("SELECT categoryNumber FROM entries WHERE toFrom = 'Severn Trent Water'");
    ASSERT_TRUE(waterRates.isValid());
    for (const Sheet& sheet : sheets) {
        const auto lines = db.query(QStringLiteral("SELECT categoryNumber, amount FROM %1").arg(sheet.lineTable));
        ASSERT_EQ(lines.size(), 1) << sheet.lineTable.toStdString();
        EXPECT_EQ(lines[0][0], waterRates) << sheet.lineTable.toStdString();
        EXPECT_DOUBLE_EQ(lines[0][1].toDouble(), -61.20);
    }
}
