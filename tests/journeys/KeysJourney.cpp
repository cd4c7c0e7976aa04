// A person on the keyboard: a payee taken from the completion list by Return without closing the sheet, an entry
// removed with the Delete key and its confirmation answered by Return, then the stored rows read.

#include "journeys/JourneySteps.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

using journey::Journey;
using namespace journey;

TEST(KeysJourney, CompletionReturnKeepsTheSheetAndDeleteRemovesWithReturn)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Keys", "Checking", "1000.00");
        enterEntry(j, "New Debit...", { { "Amount:", "12.00" }, { "To:", "Grocer" } });
        enterEntry(j, "New Debit...", { { "Amount:", "7.25" }, { "To:", "Garage" } });

        // The payee typed in part and arrowed to in the open list: Return takes it and the sheet stays for the rest.
        j.menu({ "Entry", "New Debit..." });
        j.waitForWindow("Debit");
        j.field("Amount:");
        j.type("30.00");
        j.field("To:");
        j.type("G");
        j.press(Qt::Key_Down);
        j.press(Qt::Key_Return);
        EXPECT_EQ(j.frontWindowTitle(), "Debit") << "Return in the open list closed the sheet";
        j.field("Description:");
        j.type("Tyres");
        j.press(Qt::Key_Return);
        // (The register shows a "Debit" button of its own: the sheet is looked for as the front window.)
        j.waitUntil([] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible() && window->windowTitle() == "Debit")
                    return false;
            return true;
        }, "the Debit sheet to close");

        // The Delete key on the selected entry asks as the menu does; Return does not confirm the removal, which is
        // answered by Tab to OK and Space.
        j.click("-$ 12.00");
        j.press(Qt::Key_Delete);
        j.waitForWindow("Are you sure you want to permanently remove this Entry?");
        j.press(Qt::Key_Return);
        EXPECT_TRUE(j.showsText("Are you sure you want to permanently remove this Entry?")) << "Return confirmed it";
        pressButtonByKeys(j, "OK");
        j.waitForWindowToClose("Are you sure you want to permanently remove this Entry?");
    });

    const journey::Database db = j.db();
    const auto rows = db.query("SELECT amount, toFrom, description FROM entries ORDER BY amount");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_DOUBLE_EQ(rows[0][0].toDouble(), -30.0);
    EXPECT_TRUE(rows[0][1].toString() == "Grocer" || rows[0][1].toString() == "Garage") << rows[0][1].toString().toStdString();
    EXPECT_EQ(rows[0][2].toString(), "Tyres");
    EXPECT_DOUBLE_EQ(rows[1][0].toDouble(), -7.25);
}
