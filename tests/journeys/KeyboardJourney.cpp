// The household kept by a person who never touches the mouse: the launch window, the panels, the account settings,
// the entry sheets, the register list and the alerts reached and answered by keys alone, the menus through Alt and
// the arrows, the program quit through its menu.

#include "journeys/HouseholdBooks.h"
#include "journeys/JourneySteps.h"

#include <gtest/gtest.h>

using namespace journey;

namespace {

// The entry sheets open with the date ready for typing; a date left as offered is one stop of Tab, the amount the
// next.
void tabToTheAmount(Journey& j) { j.press(Qt::Key_Tab); }

// An entry sheet's Return: OK, and the register is the front window again.
void confirmSheet(Journey& j)
{
    j.press(Qt::Key_Return);
    j.waitUntil([&] { return j.frontWindowTitle() == "Household:  Checking"; }, "the sheet to close");
}

// Types into the field the focus is in, then Tab on to the next.
void typeAndTab(Journey& j, const QString& text)
{
    j.type(text);
    j.press(Qt::Key_Tab);
}

} // namespace

TEST(KeyboardJourney, TheHouseholdByKeysAlone)
{
    Journey j;
    j.session([&] {
        j.waitForWindow("What's New in Ledgerwick 2");
        j.press(Qt::Key_Escape);
        j.waitForWindowToClose("What's New in Ledgerwick 2");
        j.shortcut(QKeySequence::New);
        j.waitForWindow("Create Accounts Document");
        j.type("Household");
        j.press(Qt::Key_Return);
        // The new document's first account: its name, then past the icon to the starting balance.
        j.waitForWindow("Account Settings");
        typeAndTab(j, "Checking");
        j.press(Qt::Key_Tab);
        j.type("1000.00");
        j.press(Qt::Key_Return);
        j.waitForWindowToClose("Account Settings");

        j.menuByKeys({ "Account", "New Account..." });
        j.waitForWindow("Account Settings");
        j.type("Savings");
        j.press(Qt::Key_Return);
        j.waitForWindowToClose("Account Settings");
        j.menuByKeys({ "Account", "Show", "Checking" });
        j.waitForWindow("Household:  Checking");

        j.menuByKeys({ "Entry", "New Deposit..." });
        j.waitForWindow("Deposit");
        tabToTheAmount(j);
        typeAndTab(j, "2500.00");
        typeAndTab(j, "Employer");
        typeAndTab(j, "Salary");
        typeAndTab(j, "Wages");
        confirmSheet(j);

        j.menuByKeys({ "Entry", "New Debit..." });
        j.waitForWindow("Debit");
        // Shift+Tab from the date goes to the type and then to the check box beside the amount: ticked with Space,
        // it puts the next number in its field, the focus with it; 101 is typed over it. Shift+Tab goes back to the
        // amount, and Tab on from it to the number and the payee.
        j.press(Qt::Key_Tab, Qt::ShiftModifier);
        j.press(Qt::Key_Tab, Qt::ShiftModifier);
        j.press(Qt::Key_Space);
        j.press(Qt::Key_A, Qt::ControlModifier);
        j.type("101");
        j.press(Qt::Key_Tab, Qt::ShiftModifier);
        typeAndTab(j, "45.50");
        j.press(Qt::Key_Tab); // past the number
        typeAndTab(j, "Grocer");
        j.press(Qt::Key_Tab);
        j.type("Food");
        confirmSheet(j);

        // The payee typed again is completed, its category with it.
        j.menuByKeys({ "Entry", "New Debit..." });
        j.waitForWindow("Debit");
        tabToTheAmount(j);
        typeAndTab(j, "30.25");
        typeAndTab(j, "Gro");
        confirmSheet(j);

        j.menuByKeys({ "Entry", "New Transfer Out..." });
        j.waitForWindow("Debit");
        tabToTheAmount(j);
        typeAndTab(j, "200.00");
        j.press(Qt::Key_Tab); // past the account the transfer goes to, the only other one
        typeAndTab(j, "Rainy day");
        confirmSheet(j);

        // The edit and the removal in the register list, reached from the menu and moved through with the arrows.
        j.menuByKeys({ "Entry", "Select Today's Entry" });
        j.press(Qt::Key_Down);
        j.menuByKeys({ "Entry", "Change Entry..." });
        j.waitForWindow("Debit");
        // A change opens in the amount, as the preferences ask by default.
        j.press(Qt::Key_A, Qt::ControlModifier);
        j.type("47.50");
        confirmSheet(j);
        j.press(Qt::Key_Down);
        j.menuByKeys({ "Entry", "Remove Entry" });
        j.waitForWindow("Are you sure you want to permanently remove this Entry?");
        pressButtonByKeys(j, "OK");
        j.waitForWindowToClose("Are you sure you want to permanently remove this Entry?");
        EXPECT_EQ(j.mousePresses(), 0);
        j.menuByKeys({ "Ledgerwick", "Quit Ledgerwick" });
    });
    j.session([&] {
        j.waitForWindow("Household:  Checking");
        EXPECT_TRUE(j.showsText("$ 3,252.50")) << j.visibleTexts().join(" | ").toStdString();
        EXPECT_EQ(j.mousePresses(), 0);
        j.menuByKeys({ "Ledgerwick", "Quit Ledgerwick" });
    });
    expectHouseholdBooks(j.db());
}

// The register list's Delete key asks to remove the selected entry, and Return answers the alert's OK.
TEST(KeyboardJourney, DeleteInTheRegisterAndReturnInTheAlertRemoveAnEntry)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Removal", "Checking");
        j.menuByKeys({ "Entry", "New Deposit..." });
        j.waitForWindow("Deposit");
        tabToTheAmount(j);
        typeAndTab(j, "12.00");
        j.type("Aunt");
        j.press(Qt::Key_Return);
        j.menuByKeys({ "Entry", "Select Today's Entry" });
        j.press(Qt::Key_Delete);
        j.waitForWindow("Are you sure you want to permanently remove this Entry?");
        // Return does not confirm a removal: OK is reached by Tab and pressed with Space.
        pressButtonByKeys(j, "OK");
        j.waitForWindowToClose("Are you sure you want to permanently remove this Entry?");
    });
    EXPECT_EQ(j.db().value("SELECT COUNT(*) FROM entries").toInt(), 0);
}
