// The accounts drawer beside the register: an account chosen in it with the mouse is shown, and the keyboard stays
// with the register's list, so the arrow keys go on moving along the entries.

#include "journeys/JourneySteps.h"

#include "register/LGRAccountEntryOutlineView.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// Which of the two entries is selected in the register's list that has the keyboard; empty when no register list has
// it.
QString selectedPayeeWithTheKeys(Journey& j)
{
    return j.gui([] {
        auto* list = qobject_cast<LGRAccountEntryOutlineView*>(QApplication::focusWidget());
        if (!list || !list->selectionModel() || list->selectionModel()->selectedRows().isEmpty())
            return QString();
        const QModelIndex row = list->selectionModel()->selectedRows().first();
        for (int column = 0; column < list->model()->columnCount(row.parent()); ++column)
            if (const QString text = row.siblingAtColumn(column).data().toString(); text == "First" || text == "Second")
                return text;
        return QString();
    });
}

} // namespace

TEST(DrawerJourney, AClickInTheDrawerLeavesTheKeysWithTheRegister)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Drawer", "Checking", "100.00");
        addAccount(j, "Savings", "50.00");
        enterEntry(j, "New Deposit...", { { "Amount:", "1.00" }, { "From:", "First" } });
        enterEntry(j, "New Deposit...", { { "Amount:", "2.00" }, { "From:", "Second" } });
        showDrawer(j);
        j.click("Checking");
        j.waitUntil([&] { return j.frontWindowTitle() == "Drawer:  Checking"; }, "Checking to be shown");
        j.click("Savings");
        j.waitUntil([&] { return j.frontWindowTitle() == "Drawer:  Savings"; }, "Savings to be shown");
        j.click("Second");
        // Up in the drawer would show Checking, the account above; in the register it moves to the entry above.
        j.click("Checking");
        j.waitUntil([&] { return j.frontWindowTitle() == "Drawer:  Checking"; }, "Checking to be shown again");
        j.click("Savings");
        j.waitUntil([&] { return j.frontWindowTitle() == "Drawer:  Savings"; }, "Savings to be shown again");
        const QString before = selectedPayeeWithTheKeys(j);
        EXPECT_FALSE(before.isEmpty()) << "the register's list has not the keyboard after a click in the drawer";
        j.press(before == "First" ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(j.frontWindowTitle().toStdString(), "Drawer:  Savings") << "the arrow key chose another account";
        EXPECT_EQ(selectedPayeeWithTheKeys(j).toStdString(), before == "First" ? "Second" : "First");
    });
}
