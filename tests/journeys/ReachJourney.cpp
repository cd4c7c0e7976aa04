// The roads to the program's commands as a person takes them: the launch window's menus and keys with no document,
// File > New by its menu and by Ctrl+N, the all-accounts register, a folder left and reached again, and Resolve
// keeping the selection so that entries are marked in turn.

#include "journeys/JourneySteps.h"

#include "app/sheets/LGRPreferencesSheet.h"

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

using journey::Journey;
using journey::makeDocument;
using journey::nameNewDocument;
using journey::selectedRegisterRows;

namespace {

// Which tabs the preferences window offers, General to Currencies.
QList<bool> preferencesTabs(Journey& j)
{
    return j.gui([] {
        QList<bool> enabled;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* sheet = qobject_cast<LGRPreferencesSheet*>(window); sheet && sheet->isVisible())
                for (int tab = LGRPreferencesSheet::General; tab <= LGRPreferencesSheet::Currencies; ++tab)
                    enabled << sheet->tabIsEnabled(LGRPreferencesSheet::Tab(tab));
        return enabled;
    });
}

} // namespace

// With no document, the launch window carries the menus: Preferences by Ctrl+, in its no-document form, and New by
// its menu and, after the File menu was opened, by Ctrl+N.
TEST(ReachJourney, TheLaunchWindowsMenusAndKeysWithNoDocument)
{
    Journey j;
    j.session([&] {
        j.close("What's New in Ledgerwick 2");
        j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
        j.waitForWindow("Preferences");
        EXPECT_EQ(preferencesTabs(j), QList<bool>({ true, true, true, false, false, false }));
        j.button("Cancel");
        j.waitForWindowToClose("Preferences");

        EXPECT_TRUE(j.menuItemEnabled({ "File", "New", "New from QIF File..." }));
        j.menu({ "File", "New", "New Accounts Document..." });
        j.waitForWindow("Create Accounts Document");
        j.press(Qt::Key_Escape);
        j.waitForWindowToClose("Create Accounts Document");
        j.shortcut(QKeySequence::New);
        nameNewDocument(j, "Household", "Checking");
    });
    ASSERT_EQ(j.packages().size(), 1);
    EXPECT_EQ(j.db().value("SELECT name FROM accounts").toString(), "Checking");
}

// The all-accounts register from the Account menu; a folder made, left for the whole account and chosen again by
// name, with its Edit item back; and Resolve marking entries in turn, the selection kept.
TEST(ReachJourney, AllAccountsFoldersAndResolvingInTurn)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Checking");
        j.menu({ "Entry", "New Deposit..." });
        j.waitForWindow("Deposit");
        j.field("Amount:");
        j.type("250.00");
        j.field("From:");
        j.type("Employer");
        j.button("OK");

        j.menu({ "Account", "All Accounts" });
        j.waitUntil([&] { return j.showsText("Employer"); }, "the all-accounts register lists the deposit");
        // The all-accounts rows name their account too, so the account is chosen by its menu, not by its name.
        j.menu({ "Account", "Show", "Checking" });
        journey::makeFolder(j, "Bills");
        EXPECT_TRUE(j.menuItemEnabled({ "Account", "Edit Folder..." }));
        j.click("Checking");
        EXPECT_FALSE(j.menuItemEnabled({ "Account", "Edit Folder..." }));
        j.menu({ "Account", "Show Folder", "Bills" });
        EXPECT_TRUE(j.menuItemEnabled({ "Account", "Edit Folder..." }));
        j.menu({ "Account", "Show Folder", "All Entries" });

        j.menu({ "View", "Reconcile" });
        j.click("Employer");
        ASSERT_EQ(selectedRegisterRows(j), 1);
        j.button("Resolve");
        EXPECT_EQ(selectedRegisterRows(j), 1) << "Resolve kept the selection";
        j.button("Resolve");
        j.button("Resolve");
    });
    EXPECT_EQ(j.db().value("SELECT (entryFlags & 256) != 0 FROM entries").toInt(), 1) << "resolved three times";
    EXPECT_EQ(j.db().value("SELECT count(*) FROM folders").toInt(), 1);
}

namespace {

// The text of the field with the keyboard focus (its placeholder left out).
QString focusedFieldText(Journey& j)
{
    return j.gui([] {
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return field ? field->text() : QStringLiteral("(no field has the focus)");
    });
}

} // namespace

// The Edit menu carries out its commands where the keyboard focus is: the search field's text cut and pasted back,
// and an entry of the list copied and pasted as a second one.
TEST(ReachJourney, TheEditMenuActsWhereTheFocusIs)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Edit", "Checking", "100.00");
        journey::enterEntry(j, "New Deposit...", { { "Amount:", "10.00" }, { "From:", "Walker" } });
        j.click("Search");
        j.type("Walk");
        EXPECT_FALSE(j.menuItemEnabled({ "Edit", "Cut" })) << "nothing is selected to cut";
        j.menu({ "Edit", "Select All" });
        j.menu({ "Edit", "Cut" });
        EXPECT_EQ(focusedFieldText(j), QString());
        j.menu({ "Edit", "Paste" });
        EXPECT_EQ(focusedFieldText(j), QStringLiteral("Walk"));
        j.menu({ "Edit", "Undo" });
        EXPECT_EQ(focusedFieldText(j), QString());

        j.click("Walker");
        EXPECT_FALSE(j.menuItemEnabled({ "Edit", "Undo" })) << "the list has nothing to undo";
        j.menu({ "Edit", "Copy" });
        j.menu({ "Edit", "Paste" });
    });
    EXPECT_EQ(j.db().value("SELECT COUNT(*) FROM entries WHERE toFrom = 'Walker'").toInt(), 2);
}
