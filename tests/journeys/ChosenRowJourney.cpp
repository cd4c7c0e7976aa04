// The row a person chose is the row acted on: a category named just after Add stays chosen for Remove, a pasted
// schedule is the one Delete takes, a description typed into the due list is the one stored, the drawer's keys work
// whatever view the register shows, a toolbar button's sheet gives the keys back to the register's list, and the
// all-accounts register's search narrows its list and is kept in the file.

#include "journeys/JourneySteps.h"
#include "journeys/Walks.h"

#include "register/LGRAccountEntryOutlineView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// A schedule typed into its sheet: amount, payee and description, then OK.
void scheduleDebit(Journey& j, const QString& amount, const QString& to, const QString& description)
{
    j.menu({ "Schedule", "New Scheduled Debit..." });
    j.waitForWindow("Scheduled Debit");
    // The sheet is filled by the labels of its fields, so the order of the steps is free up to OK;
    // a date is never typed, and the sheet keeps whichever one it opened with.
    j.field("Amount:");
    j.type(amount);
    j.field("To:");
    j.type(to);
    j.field("Description:");
    j.type(description);
    j.button("OK");
    // Callers click or choose from the register straight after this, so the sheet has to be gone
    // before the function returns.
    waitForSheetToClose(j, "Scheduled Debit");
}

// The texts of every row of the register's entry list on screen, one row a line.
QStringList registerRows(Journey& j)
{
    // The widgets are read inside the call to gui and only plain text comes out, so the caller
    // holds no pointer into a view or model that may change later.
    return j.gui([] {
        QStringList rows;
        for (QWidget* window : QApplication::topLevelWidgets())
            for (auto* view : window->findChildren<LGRAccountEntryOutlineView*>()) {
                // Registers that are hidden or have no model yet are passed over; every visible
                // one, in whichever window, adds to the same list, so a caller counting rows
                // counts across windows.
                if (!view->isVisible() || !view->model())
                    continue;
                QAbstractItemModel* model = view->model();
                // Only the rows directly under the view's root are read: the children of a row
                // that can be opened out are not listed.
                for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                    QStringList cells;
                    for (int column = 0; column < model->columnCount(view->rootIndex()); ++column)
                        cells << model->index(row, column, view->rootIndex()).data().toString();
                    rows << cells.join(" | ");
                }
            }
        return rows;
    });
}

} // namespace

// Add is followed by typing, Return and Remove with no click between, so the test passes only if
// the new row takes the typing and is still the chosen one when Remove is pressed.
TEST(ChosenRowJourney, ACategoryNamedAfterAddStaysChosenAndRemoveTakesIt)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Checking", "1000.00");
        j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
        j.waitForWindow("Preferences");
        j.click("Categories");
        // Clothing is chosen first as the row a lost choice could fall back to: had Remove taken
        // it instead, the check for Clothing below would fail.
        j.click("Clothing");
        j.button("Add");
        j.type("Zoo Trips");
        j.press(Qt::Key_Return);
        j.button("Remove");
        j.button("OK");
        j.waitForWindowToClose("Preferences");
    });
    const QStringList names = QVariant(j.db().column("SELECT name FROM categories")).toStringList();
    EXPECT_FALSE(names.contains("Zoo Trips")) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains("Clothing")) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains("Dining Out")) << names.join(", ").toStdString();
    // The filter matches part of a name, so a leftover row called, say, "New Category" would fail
    // here even though "Zoo Trips" itself is absent.
    EXPECT_TRUE(names.filter("Category").isEmpty()) << names.join(", ").toStdString();
}

// Copy and paste leave two schedules with the same payee, so counting them cannot tell which one
// Delete took; the record number is compared for that.
TEST(ChosenRowJourney, DeleteAfterPasteTakesThePastedSchedule)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "1000.00");
        j.menu({ "View", "Schedules" });
        scheduleDebit(j, "700.00", "Landlord", "Monthly rent");
        scheduleDebit(j, "120.00", "Borough Council", "Council Tax");
        j.click("Landlord");
        j.shortcut(QKeySequence::Copy);
        // The choice is moved off the copied row before pasting. If the paste left the choice
        // where it was, Delete would take the council's schedule and its count would drop to 0.
        j.click("Borough Council");
        j.shortcut(QKeySequence::Paste);
        walks::settle(j);
        j.press(Qt::Key_Delete);
        j.waitForWindow("Are you sure you want to permanently remove this Schedule?");
        j.button("OK");
        walks::settle(j);
    });
    const Database db = j.db();
    // The first Landlord schedule stays; the pasted copy (the newer record) went, and the council's is untouched.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM schedules WHERE toFrom = 'Borough Council'").toInt(), 1);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM schedules WHERE toFrom = 'Landlord'").toInt(), 1);
    // With numbers 1 for the rent, 2 for the council and 3 for the copy, the Landlord left must be
    // 1, the lowest. Had the original been deleted, 3 would be compared with 2 and fail.
    EXPECT_EQ(db.value("SELECT number FROM schedules WHERE toFrom = 'Landlord'").toLongLong(),
        db.value("SELECT MIN(number) FROM schedules").toLongLong());
}

TEST(ChosenRowJourney, ReturnEndsADueListEditAndGivesTheKeysBackToTheList)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "1000.00");
        j.menu({ "View", "Schedules" });
        scheduleDebit(j, "700.00", "Landlord", "Monthly rent");
        scheduleDebit(j, "38.50", "Severn Trent", "Water rates");
        j.menu({ "Schedule", "Scheduled Entries..." });
        j.waitForWindow("Scheduled Entries");
        // The double click puts the description into editing, and the text typed next replaces it
        // whole: the entry is later looked up by exactly "March rent".
        j.doubleClick("Monthly rent");
        j.type("March rent");
        j.press(Qt::Key_Return);
        // Delete now asks to skip the chosen occurrence; it erases no text.
        j.press(Qt::Key_Delete);
        j.waitForWindow("Are you sure you want to skip this Scheduled Entry?");
        // Cancel keeps the occurrence in the list, so OK still has both the rent and the water
        // rates to store as entries.
        j.button("Cancel");
        walks::settle(j);
        // Return is the sheet's OK.
        j.press(Qt::Key_Return);
        waitForSheetToClose(j, "Scheduled Entries");
    });
    const Database db = j.db();
    EXPECT_EQ(
        db.value("SELECT COUNT(*) FROM entries WHERE toFrom = 'Landlord' AND description = 'March rent'").toInt(), 1);
    // The second schedule was never edited; its description must reach its entry unchanged, which
    // shows that the typing and the Delete key touched only the chosen row.
    EXPECT_EQ(
        db.value("SELECT COUNT(*) FROM entries WHERE toFrom = 'Severn Trent' AND description = 'Water rates'").toInt(),
        1);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM entries WHERE description = ''").toInt(), 0);
}

// Each pass clicks one account and edits it by Return, then clicks the other and asks for its
// removal by Ctrl+Delete. Both sheets are cancelled, so every view starts from the same two
// accounts.
TEST(ChosenRowJourney, TheDrawersKeysWorkInEveryView)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "1000.00");
        addAccount(j, "Nationwide Savings", "250.00");
        showAccount(j, "Household", "Nationwide Current Account");
        showDrawer(j);
        for (const QString view : { "Entries", "Reconcile", "Schedules", "Account Summary" }) {
            // Names the view in any failure of this pass, since the same lines run four times.
            SCOPED_TRACE(view.toStdString());
            j.menu({ "View", view });
            j.click("Nationwide Savings");
            // The title is awaited before the key is pressed, so that Return meets the account
            // just clicked and not the one shown before.
            j.waitUntil([&] { return j.frontWindowTitle() == "Household:  Nationwide Savings"; }, "Savings shown");
            j.press(Qt::Key_Return);
            j.waitForWindow("Account Settings");
            j.button("Cancel");
            waitForSheetToClose(j, "Account Settings");
            j.click("Nationwide Current Account");
            j.waitUntil([&] { return j.frontWindowTitle() == "Household:  Nationwide Current Account"; },
                "the current account shown");
            j.press(Qt::Key_Delete, Qt::ControlModifier);
            walks::settle(j);
            // Any other front window counts as an answer to the key. The check does not stop the
            // test, so Cancel is still pressed and the remaining views are still tried.
            EXPECT_NE(j.frontWindowTitle(), "Household:  Nationwide Current Account") << "Ctrl+Delete did nothing";
            j.button("Cancel");
            walks::settle(j);
        }
        // Return after a click in the Schedules view edits the account clicked: its new name is stored.
        j.menu({ "View", "Schedules" });
        j.click("Nationwide Savings");
        j.waitUntil([&] { return j.frontWindowTitle() == "Household:  Nationwide Savings"; }, "Savings shown");
        j.press(Qt::Key_Return);
        j.waitForWindow("Account Settings");
        j.field("Name:");
        j.type("Nationwide Rainy Day Saver");
        j.button("OK");
        waitForSheetToClose(j, "Account Settings");
    });
    const Database db = j.db();
    // Four removals were asked for and cancelled, so both accounts must still be there; the rename
    // below must have changed one of them rather than added a third.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM accounts").toInt(), 2);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM accounts WHERE name = 'Nationwide Rainy Day Saver'").toInt(), 1);
}

TEST(ChosenRowJourney, AToolbarSheetCancelledGivesTheKeysBackToTheRegister)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "1000.00");
        enterEntry(j, "New Debit...", { { "Amount:", "38.50" }, { "To:", "Severn Trent" } });
        enterEntry(j, "New Debit...", { { "Amount:", "64.20" }, { "To:", "British Gas" } });
        // This row is chosen before the sheet opens and is not clicked again: Delete further down
        // has to find both the keyboard focus and the choice as they were left here.
        j.click("Severn Trent");
        j.button("Debit");
        j.waitForWindow("Debit");
        j.button("Cancel");
        waitForSheetToClose(j, "Debit");
        j.press(Qt::Key_Delete);
        j.waitForWindow("Are you sure you want to permanently remove this Entry?");
        pressButtonByKeys(j, "OK");
        walks::settle(j);
    });
    const Database db = j.db();
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM entries WHERE toFrom = 'Severn Trent'").toInt(), 0);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM entries WHERE toFrom = 'British Gas'").toInt(), 1);
}

TEST(ChosenRowJourney, TheAllAccountsSearchNarrowsItsListAndIsKept)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "1000.00");
        addAccount(j, "Nationwide Savings", "250.00");
        showAccount(j, "Household", "Nationwide Current Account");
        enterEntry(j, "New Debit...", { { "Amount:", "38.50" }, { "To:", "Severn Trent" } });
        enterEntry(j, "New Debit...", { { "Amount:", "64.20" }, { "To:", "British Gas" } });
        j.menu({ "Account", "All Accounts" });
        // Both account names contain "Nationwide", so a title without it can belong to neither
        // account's own register.
        j.waitUntil([&] { return !j.frontWindowTitle().contains("Nationwide"); }, "the all-accounts register");
        j.shortcut(QKeySequence::Find);
        j.type("Severn");
        const QStringList shown = registerRows(j);
        // In a lambda, ASSERT leaves only the lambda: the rest of the session is skipped, first()
        // is never called on an empty list, and the database checks below still run.
        ASSERT_EQ(shown.size(), 1) << shown.join("\n").toStdString();
        EXPECT_TRUE(shown.first().contains("Severn Trent")) << shown.first().toStdString();
        // The option is chosen while the search text stands, so the checks below also show that
        // setting one does not clear the other.
        j.menu({ "View", "Search Options", "Unresolved" });
        walks::settle(j);
    });
    const Database db = j.db();
    EXPECT_EQ(db.value("SELECT allAccountsFilterData FROM general").toString().toStdString(), "Severn");
    EXPECT_EQ(db.value("SELECT allAccountsResolvedFilterType FROM general").toInt(), 81);
}
