// The button walk over the program's windows and sheets, in a household's document: every enabled push button, tool
// button, segment and alert answer does something a person can see or the stored file shows (see ButtonWalk.h). Each
// test walks the windows of one part of the program and prints what it pressed and what each press did. The file
// panels of the platform are answered, not walked.

#include "journeys/ButtonWalk.h"
#include "journeys/HouseholdBooks.h"
#include "journeys/JourneySteps.h"

#include "register/LGRAccountEntryOutlineView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>

#include <algorithm>

using namespace journey;

namespace {

// What pressing these would end, or reach outside the program: the walks leave them alone.
const QMap<QString, QString> endsOrLeaves {
    { "Quit", "ends the program" },
    { "Get Help", "opens the help pages in the web browser, outside the program" },
    { "Visit the Web Site", "opens the maker's web site in the web browser, outside the program" },
};

// Answers what is in front (alerts, panels, sheets) until a window of the program's own is (the document's, or the
// launch window): the walks' states are entered from there.
void backToTheRegister(Journey& j)
{
    walks::Answers answers;
    for (int round = 0; round < 8; ++round) {
        walks::settle(j);
        if (!walks::frontIsAnswerable(j) || !walks::answerFront(j, answers, "leaving"))
            return;
    }
}

// Clicks the first row of the register's list on screen, whatever the walk has left in it.
void selectFirstRow(Journey& j)
{
    QPointer<QWidget> viewport;
    QPoint at;
    j.gui([&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            for (auto* list : window->findChildren<LGRAccountEntryOutlineView*>())
                if (list->isVisible() && list->model() && list->model()->rowCount() > 0) {
                    viewport = list->viewport();
                    at = list->visualRect(list->model()->index(0, 0)).center();
                    return;
                }
    });
    if (viewport)
        j.clickControl(viewport, "the register's first row", at);
}

// The register of Checking (of the first account once Checking has gone), in the mode given, with its first row chosen
// and the drawer open or closed.
void showChecking(Journey& j, const QString& mode, bool drawer = false)
{
    backToTheRegister(j);
    const QList<Journey::MenuEntry> accounts = j.menuEntries({ "Account", "Show" });
    const bool checking
        = std::any_of(accounts.begin(), accounts.end(), [](const auto& item) { return item.title == "Checking"; });
    if (!checking && accounts.isEmpty())
        return;
    j.menu({ "Account", "Show", checking ? QStringLiteral("Checking") : accounts.first().title });
    if (drawer)
        showDrawer(j);
    else if (j.showsText("Total:"))
        j.menu({ "Window", "Hide Accounts" });
    j.menu({ "View", mode });
    // The summary's report is built behind a panel that stands in front for a moment; a reminder may come up meanwhile.
    j.waitUntil(
        [&] {
            const QString front = j.frontWindowTitle();
            return front.startsWith("Household") || front == "Scheduled Entries";
        },
        "the register in front");
    backToTheRegister(j);
    selectFirstRow(j);
}

// Chooses the item of the menu a press opened.
void chooseFromOpenMenu(Journey& j, const QString& item)
{
    QPointer<QWidget> menu;
    QPoint at;
    j.waitUntil(
        [&] {
            auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!open)
                return false;
            for (QAction* action : open->actions())
                if (action->text() == item) {
                    menu = open;
                    at = open->actionGeometry(action).center();
                }
            return menu != nullptr;
        },
        QStringLiteral("a menu with \"%1\"").arg(item));
    j.clickControl(menu, item, at);
}

// A sheet over Checking's register by its menu item, on the tab of the segment given (none: the tab it opens on).
void openSheetOnTab(Journey& j, const QStringList& item, const QString& sheet, const QString& tab)
{
    showChecking(j, "Entries");
    j.menu(item);
    j.waitForWindow(sheet);
    if (!tab.isEmpty())
        j.click(tab);
}

// Presses the button with this title and chooses the item of the menu it opens.
void chooseFromButtonMenu(Journey& j, const QString& button, const QString& item)
{
    j.button(button);
    chooseFromOpenMenu(j, item);
}

// Presses the icon of the register's search field, which opens its menu.
void pressSearchIcon(Journey& j)
{
    const QPointer<QWidget> icon = j.gui([] {
        QWidget* front = QApplication::activeWindow();
        for (auto* field : front ? front->findChildren<QLineEdit*>() : QList<QLineEdit*>())
            if (field->isVisible() && field->placeholderText() == "Search")
                for (auto* button : field->findChildren<QAbstractButton*>())
                    if (button->isVisible())
                        return QPointer<QWidget>(button);
        return QPointer<QWidget>();
    });
    j.clickControl(icon, "the search field's icon");
}

// Walks the front window a state shows: entered by the steps given, and entered again the same way after a press
// changed it. Gives the buttons it found.
QStringList walkState(Journey& j, const QString& window, const std::function<void()>& enter,
    const QMap<QString, QString>& leftAlone = endsOrLeaves)
{
    enter();
    ButtonWalk walk { window, enter, leftAlone, {}, {}, {}, {} };
    walkButtons(j, walk);
    backToTheRegister(j);
    return walk.buttons;
}

// Walks a sheet or window tab by tab, entered on each by the steps given: on the first tab every button; on the others
// the buttons of that tab, the sheet's own (its tab segments, OK and Cancel) having been pressed on the first.
void walkTabs(Journey& j, const QString& window, const QStringList& tabs,
    const std::function<void(const QString&)>& enter, const QMap<QString, QString>& alsoLeftAlone = {})
{
    QMap<QString, QString> leftAlone = endsOrLeaves;
    leftAlone.insert(alsoLeftAlone);
    const QStringList own = QStringList(tabs) << "OK"
                                              << "Cancel";
    for (const QString& tab : tabs) {
        const QStringList found = walkState(
            j, QStringLiteral("the %1, %2").arg(window, tab.isEmpty() ? QStringLiteral("as it opens") : tab),
            [&enter, tab] { enter(tab); }, leftAlone);
        for (const QString& button : own)
            if (found.contains(button))
                leftAlone.insert(button, QStringLiteral("the %1's own, pressed on its first tab").arg(window));
    }
}

// An entry sheet over the register, on the tab of the segment given.
std::function<void()> entrySheet(Journey& j, const QString& item, const QString& title, const QString& tab = QString())
{
    return [&j, item, title, tab] { openSheetOnTab(j, { "Entry", item }, title, tab); };
}

// A schedule that falls due today, so the schedules tab and the due list have an occurrence.
void scheduleRent(Journey& j)
{
    walks::scheduleRent(j, [&j] { backToTheRegister(j); });
}

} // namespace

TEST(ButtonWalkJourney, TheWindowsWithNoDocument)
{
    Journey j;
    j.session(
        [&] {
            j.waitForWindow("What's New in Ledgerwick 2");
            walkState(j, "the What's New window", [&] {
                if (j.frontWindowTitle() != "What's New in Ledgerwick 2") {
                    backToTheRegister(j);
                    j.menu({ "Help", "What's New" });
                }
                j.waitForWindow("What's New in Ledgerwick 2");
            });
            if (j.frontWindowTitle() == "What's New in Ledgerwick 2")
                j.close("What's New in Ledgerwick 2");
            walkState(j, "the launch window", [&] {
                backToTheRegister(j);
                j.waitForWindow("New Accounts Document");
            });
            walkState(j, "the About window", [&] {
                j.menu({ "Ledgerwick", "About Ledgerwick" });
                walks::settle(j);
            });
            // Closed by its close box, unless the walk's way back closed it: the launch window is in front again.
            if (j.showsText("Visit the Web Site")) {
                const QPointer<QWidget> about = j.frontWindowWidget();
                j.gui([about] {
                    if (about)
                        about->close();
                });
            }
            j.waitUntil([&] { return j.showsText("New Accounts Document"); }, "the launch window in front again");
        },
        walks::laptopScreen());
}

TEST(ButtonWalkJourney, TheRegistersSchedulesSummaryAndAllAccounts)
{
    Journey j;
    j.session(
        [&] {
            makeHouseholdBooks(j);
            scheduleRent(j);
            walkState(j, "the register's schedules", [&] { showChecking(j, "Schedules"); });
            walkState(j, "the register's summary", [&] { showChecking(j, "Account Summary"); });
            walkState(j, "the all-accounts register", [&] {
                backToTheRegister(j);
                if (j.menuItemEnabled({ "Account", "All Accounts" }))
                    j.menu({ "Account", "All Accounts" });
                j.waitForWindow("Household");
                j.click("Entries");
                selectFirstRow(j);
            });
        },
        walks::laptopScreen());
}

TEST(ButtonWalkJourney, TheRegistersReconcileView)
{
    Journey j;
    j.session(
        [&] {
            makeHouseholdBooks(j);
            QMap<QString, QString> leftAlone = endsOrLeaves;
            leftAlone.insert("Search field's icon", "the search menu the register's entries show too, walked there");
            walkState(
                j, "the register's reconcile view", [&] { showChecking(j, "Reconcile"); }, leftAlone);
        },
        walks::laptopScreen());
}

TEST(ButtonWalkJourney, TheRegistersEntriesAndDrawer)
{
    Journey j;
    j.session(
        [&] {
            makeHouseholdBooks(j);
            walkState(j, "the register's entries and drawer", [&] { showChecking(j, "Entries", true); });
        },
        walks::laptopScreen());
}

TEST(ButtonWalkJourney, TheEntrySheets)
{
    Journey j;
    j.session(
        [&] {
            makeHouseholdBooks(j);
            // The rapid button of the sheet's own side, on the empty sheet the walk starts from, keeps nothing and
            // opens the same empty sheet again: there is nothing to see.
            const QString sameSheet
                = QStringLiteral("on the untouched sheet it stores nothing and opens the same empty "
                                 "sheet again; EntriesJourney presses the rapid buttons");
            QMap<QString, QString> deposit = endsOrLeaves;
            deposit.insert("Deposit", sameSheet);
            walkState(j, "the deposit sheet", entrySheet(j, "New Deposit...", "Deposit"), deposit);
            walkTabs(j, "debit sheet", { "", "Split", "Notes" },
                [&](const QString& tab) { entrySheet(j, "New Debit...", "Debit", tab)(); }, { { "Debit", sameSheet } });
            walkState(j, "the transfer sheet", entrySheet(j, "New Transfer Out...", "Debit"));
        },
        walks::laptopScreen());
}

TEST(ButtonWalkJourney, TheSchedulesAndTheDueList)
{
    Journey j;
    j.session(
        [&] {
            makeHouseholdBooks(j);
            walkTabs(j, "scheduled debit sheet", { "", "Split", "Notes", "Schedule" }, [&](const QString& tab) {
                showChecking(j, "Schedules");
                j.menu({ "Schedule", "New Scheduled Debit..." });
                j.waitForWindow("Scheduled Debit");
                if (!tab.isEmpty())
                    j.click(tab);
            });
            scheduleRent(j);
            // The due list with the rent due: after a press took it (OK commits it), the rent is scheduled again.
            walkState(j, "the due list", [&] {
                walks::showDueRent(
                    j, [&] { showChecking(j, "Schedules"); }, [&] { backToTheRegister(j); });
                j.click("Landlord");
            });
        },
        walks::laptopScreen());
}

TEST(ButtonWalkJourney, TheAccountSheets)
{
    Journey j;
    j.session(
        [&] {
            makeHouseholdBooks(j);
            walkTabs(j, "account settings", { "General", "Descriptions", "To/From", "Types", "Security" },
                [&](const QString& tab) {
                    openSheetOnTab(j, { "Account", "Edit Account..." }, "Account Settings", tab);
                });
            walkState(j, "the entry type window", [&] {
                openSheetOnTab(j, { "Account", "Edit Account..." }, "Account Settings", "Types");
                j.button("Add");
                j.waitForWindow("New Type");
            });
            walkState(j, "the folder sheet", [&] {
                showChecking(j, "Entries", true);
                chooseFromButtonMenu(j, "+", "New Folder...");
                j.waitForWindow("Folder Name:");
            });
            walkState(j, "the smart folder sheet", [&] {
                showChecking(j, "Entries", true);
                chooseFromButtonMenu(j, "+", "New Smart Folder...");
                j.waitForWindow("Smart Folder");
            });
        },
        walks::laptopScreen());
}

TEST(ButtonWalkJourney, TheDocumentOptions)
{
    Journey j;
    j.session(
        [&] {
            makeHouseholdBooks(j);
            walkTabs(j, "document options", { "", "Currencies" }, [&](const QString& page) {
                openSheetOnTab(j, { "Account", "Document Options..." }, "Options", page);
            });
            walkState(j, "the currency window", [&] {
                openSheetOnTab(j, { "Account", "Document Options..." }, "Options", "Currencies");
                j.click("USD");
                j.button("Edit");
                j.waitForWindow("Edit Currency");
            });
        },
        walks::laptopScreen());
}

TEST(ButtonWalkJourney, ThePreferences)
{
    Journey j;
    j.session(
        [&] {
            makeHouseholdBooks(j);
            walkTabs(j, "preferences", { "", "Date", "Entry", "Security", "Categories", "Currencies" },
                [&](const QString& tab) {
                    backToTheRegister(j);
                    j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
                    j.waitForWindow("Preferences");
                    if (!tab.isEmpty())
                        j.click(tab);
                });
        },
        walks::laptopScreen());
}

TEST(ButtonWalkJourney, ThePrintSyncSummaryAndLockWindows)
{
    Journey j;
    j.session(
        [&] {
            makeHouseholdBooks(j);
            walkState(j, "the print panel", [&] {
                showChecking(j, "Entries");
                j.menu({ "File", "Print..." });
                j.waitForWindow("Print");
            });
            walkState(j, "the sync window", [&] {
                backToTheRegister(j);
                j.menu({ "File", "Sync..." });
                j.waitForWindow("Sync");
            });
            walkState(j, "the summary options", [&] {
                showChecking(j, "Account Summary");
                j.menu({ "Summary", "Summary Options..." });
                j.waitForWindow("Account Summary Options");
            });
            walkState(j, "the date range panel", [&] {
                showChecking(j, "Entries");
                pressSearchIcon(j);
                chooseFromOpenMenu(j, "Custom Range…");
                j.waitForWindow("Enter Date Range");
            });
            // The lock's Cancel closes the document, the lock's way out: the lock's own journey takes it.
            QMap<QString, QString> lock = endsOrLeaves;
            lock.insert("Cancel", "closes the locked document, its way out (the backup and lock journey takes it)");
            walkState(
                j, "the lock sheet",
                [&] {
                    backToTheRegister(j);
                    if (!j.showsText("This document is locked.")) {
                        j.menu({ "Account", "Lock Document" });
                        j.waitForWindow("This document is locked.");
                    }
                },
                lock);
        },
        walks::laptopScreen());
}

TEST(ButtonWalkJourney, TheImportWindows)
{
    Journey j;
    const QString statement = writeDownload(j, "statement.qif",
        "!Type:Bank\nD01/20/2023\nPHardware Store\nT-60.00\n^\nD02/21/2023\nPLandlord\nT-500.00\nLRent\n^\n");
    const QString text = writeDownload(j, "statement.csv", "Date,Payee,Amount\n01/20/2023,Hardware Store,-60.00\n");
    j.session(
        [&] {
            makeHouseholdBooks(j);
            walkState(j, "the QIF import options", [&] {
                showChecking(j, "Entries");
                openImport(j, "QIF File...", statement, "QIF Import Options");
            });
            walkState(j, "the text import options", [&] {
                showChecking(j, "Entries");
                openImport(j, "Delimited Text File...", text, "Text Import Options");
            });
            walkState(j, "the import preview", [&] {
                showChecking(j, "Entries");
                chooseImport(j, "QIF File...", statement, "QIF Import Options");
                j.waitForWindow("Importing From:  statement.qif");
            });
        },
        walks::laptopScreen());
}
