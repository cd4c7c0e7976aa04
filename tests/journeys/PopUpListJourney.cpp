// A pop-up list under a window manager, as a person uses it with the mouse: a click on the pop-up opens its list, a
// click on an item chooses it and closes the list, and the sheet stores what was chosen.

#include "journeys/JourneyHarness.h"
#include "journeys/JourneySteps.h"

#include <QComboBox>
#include <QList>
#include <QWidget>

#include <gtest/gtest.h>

using namespace journey;

// A transfer out of Checking made with the mouse: its account chosen by a click in the "To Account:" pop-up (not the
// one it offers first) and the sheet answered by a click on OK. Both halves are stored, each in its own account and
// linked to the other, and the account not chosen is left alone.
TEST(PopUpListJourney, ATransferIsMadeByMouseWithItsAccountChosenFromThePopUp)
{
    if (!journeyUnderWindowManager())
        GTEST_SKIP() << "the screen's own pointer: run under scripts/with-window-manager";
    Journey j;
    j.session([&] {
        makeDocument(j, "Transfers", "Checking", "500.00");
        addAccount(j, "Savings");
        addAccount(j, "Holiday");
        j.click("Checking");
        j.menu({ "Entry", "New Transfer Out..." });
        j.waitForWindow("Debit");
        const QString offered = j.gui([&j] {
            QWidget* sheet = j.frontWindowWidget();
            for (QComboBox* popUp : sheet ? sheet->findChildren<QComboBox*>() : QList<QComboBox*>())
                if (popUp->isVisible() && popUp->findText(QStringLiteral("Savings")) >= 0)
                    return popUp->currentText();
            return QString();
        });
        EXPECT_EQ(offered, "Holiday") << "the account offered first";
        j.choose("To Account:", "Savings");
        j.field("Amount:");
        j.type("120.00");
        j.field("Description:");
        j.type("Summer fund");
        j.buttonOnScreen("OK");
        waitForSheetToClose(j, "Debit");
    });
    const Database db = j.db();
    const auto account = [&](const char* name) {
        return db.value("SELECT number FROM accounts WHERE name = ?", { name }).toLongLong();
    };
    const auto rows
        = db.query("SELECT accountNumber, amount, linkedAccountNumber, linkedEntryNumber, number FROM entries "
                   "WHERE description = 'Summer fund' ORDER BY amount");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toLongLong(), account("Checking"));
    EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), -120.00);
    EXPECT_EQ(rows[0][2].toLongLong(), account("Savings"));
    EXPECT_EQ(rows[1][0].toLongLong(), account("Savings"));
    EXPECT_DOUBLE_EQ(rows[1][1].toDouble(), 120.00);
    EXPECT_EQ(rows[1][2].toLongLong(), account("Checking"));
    // Each half links to the other.
    EXPECT_EQ(rows[0][3].toLongLong(), rows[1][4].toLongLong());
    EXPECT_EQ(rows[1][3].toLongLong(), rows[0][4].toLongLong());
    EXPECT_DOUBLE_EQ(db.value("SELECT balance FROM accounts WHERE name = 'Checking'").toDouble(), 380.00);
    EXPECT_DOUBLE_EQ(db.value("SELECT balance FROM accounts WHERE name = 'Savings'").toDouble(), 120.00);
    EXPECT_DOUBLE_EQ(db.value("SELECT balance FROM accounts WHERE name = 'Holiday'").toDouble(), 0.00);
}
