// The reconcile view's Statement Balance shows the selected account's stored statement in that account's currency,
// after a change of account, of its currency and a new start of the program, and only a figure the person typed is
// stored: a click into the field and Tab away stores nothing (once the previous account's figure, or a figure rounded
// by another currency, was written over the stored one).

#include "journeys/JourneySteps.h"

#include <gtest/gtest.h>

using namespace journey;

namespace {

// A click into the field and Tab away, typing nothing.
void passThroughStatement(Journey& j)
{
    j.field("Statement Balance:");
    j.press(Qt::Key_Tab);
}

} // namespace

TEST(StatementBalanceJourney, TheFieldShowsTheSelectedAccountsStoredStatementAndStoresOnlyWhatIsTyped)
{
    Journey j;
    Launch launch;
    launch.environment = { { "LC_ALL", "en_US.UTF-8" }, { "LANG", "en_US.UTF-8" } };
    const auto stored = [&](const char* account) {
        return j.db().value("SELECT statementBalance FROM accounts WHERE name = ?", { account }).toDouble();
    };
    j.session([&] {
        makeDocument(j, "Statements", "Checking");
        addAccount(j, "Savings");
        showAccount(j, "Statements", "Checking");
        j.menu({ "View", "Reconcile" });
        j.field("Statement Balance:");
        j.type("123.45");
        j.press(Qt::Key_Tab);
        EXPECT_EQ(statementShown(j), "$ 123.45");

        showAccount(j, "Statements", "Savings");
        EXPECT_EQ(statementShown(j), "$ 0.00") << "the statement of the account shown before";
        passThroughStatement(j);
        showAccount(j, "Statements", "Checking");
        EXPECT_EQ(statementShown(j), "$ 123.45");

        // In yen the figure shows with the yen's sign; passing through the field keeps the stored cents.
        j.menu({ "Account", "Edit Account..." });
        j.waitForWindow("Account Settings");
        j.choose("Currency:", "JPY (Japanese Yen)");
        j.button("OK");
        // The amounts keep their figures (both rates are 1).
        const QString scaleQuestion = "The selected Account's Currency has changed.  Would you like to apply the new "
                                      "Currency rate to your existing Entries and Schedules?";
        j.waitForWindow(scaleQuestion);
        j.button("Cancel");
        j.waitForWindowToClose(scaleQuestion);
        EXPECT_TRUE(statementShown(j).startsWith(QStringLiteral("¥"))) << statementShown(j).toStdString();
        passThroughStatement(j);
    }, launch);
    EXPECT_DOUBLE_EQ(stored("Checking"), 123.45);
    EXPECT_DOUBLE_EQ(stored("Savings"), 0.0);

    j.session([&] {
        j.waitForWindow("Statements:  Checking");
        j.menu({ "View", "Reconcile" });
        EXPECT_EQ(statementShown(j), QStringLiteral("¥ 123.45")) << "the stored statement after a new start";
        passThroughStatement(j);
        // Typed, it is stored.
        showAccount(j, "Statements", "Savings");
        j.field("Statement Balance:");
        j.type("50.00");
        j.press(Qt::Key_Tab);
        EXPECT_EQ(statementShown(j), "$ 50.00");
    }, launch);
    EXPECT_DOUBLE_EQ(stored("Checking"), 123.45);
    EXPECT_DOUBLE_EQ(stored("Savings"), 50.0);
}
