// The menu walk: in each state a person meets (no document; a document; a sheet open; the all-accounts register; a
// locked document) every menu item is either disabled or, chosen, does something the person can see (a window, sheet,
// alert or panel, or a change in the window); every window it opens is answered Cancel. The walk fails on an enabled
// item that does nothing, on an alert that says nothing, and (through the harness) on a crash.

#include "journeys/JourneySteps.h"
#include "journeys/Walks.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>

using namespace journey;
using walks::look;
using walks::Seen;
using walks::settle;

namespace {

// Items a walk leaves alone: ending the program or the document, making or opening another one, what reaches outside
// the program (the help pages, updates, the file manager), speech (it is heard, not seen), and locking the document
// (its lock sheet answered Cancel closes the document by design: the locked state is walked on its own), and copying
// (it is seen once pasted; the Edit menu's own journey pastes).
bool leftAlone(const QStringList& path)
{
    static const QStringList menus { "Help" };
    static const QStringList items { "Quit Ledgerwick", "Check for Updates", "Close", "Open", "Show in File Manager",
        "Speak Entry", "Speak Entries", "Speak All Entries", "Lock Document", "Copy" };
    static const QStringList submenus { "New", "Open Recent", "Speak" };
    return menus.contains(path.first()) || (items.contains(path.last()) && path.value(1) != "Search Options")
        || (path.size() > 1 && submenus.contains(path[1]));
}

struct Walk {
    QString home; // the front window of the state (its title and identity)
    Seen homeLook; // what the state shows
    std::function<void()> reset; // brings the state back after an item changed what it shows
    QStringList idle; // items that did nothing a person can see
    walks::Answers answers; // the windows answered, and the items whose alert said nothing
    QStringList walked; // the items chosen
    QStringList disabledMenus; // the menus of the bar shown disabled, none of their items reachable
};

// Whether the item at the end of the path shows a check mark once its menu is opened.
bool itemChecked(Journey& j, const QStringList& path)
{
    for (const Journey::MenuEntry& item : j.menuEntries(path.mid(0, path.size() - 1)))
        if (item.title == path.last())
            return item.checked;
    return false;
}

// Walks the items of a menu, depth first.
void walkMenu(Journey& j, Walk& walk, const QStringList& menu)
{
    const QList<Journey::MenuEntry> entries = j.menuEntries(menu);
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const Journey::MenuEntry& item = entries[index];
        const QStringList path = menu + QStringList { item.title };
        // A checked item is in effect already: choosing it again leaves everything as it is.
        if (!item.enabled || item.checked || leftAlone(path))
            continue;
        if (item.submenu) {
            walkMenu(j, walk, path);
            continue;
        }
        // A window that came up late from the item before is answered first.
        if (j.frontWindowKey() != walk.home)
            answerCancel(j, walk.home, walk.answers, path.join(" > "));
        walk.walked << path.join(" > ");
        const Seen before = look(j);
        j.menu(path);
        // Some items answer a moment later (an alert after the document was asked): the walk looks once the windows
        // have settled, and again for a while.
        bool changed = walks::changesSoon(j, [&] { return !(look(j) == before); });
        // A check mark the item put on or took off, or a title that now offers the opposite ("As Taxable"), is seen the
        // next time its menu opens.
        if (!changed && j.frontWindowKey() == walk.home) {
            const Journey::MenuEntry now = j.menuEntries(menu).value(index);
            changed = now.title != item.title || now.checked != item.checked;
        }
        if (!changed)
            walk.idle << path.join(" > ");
        answerCancel(j, walk.home, walk.answers, path.join(" > "), true);
        if (changed && walk.reset && !(look(j) == walk.homeLook)) {
            if (j.frontWindowKey() != walk.home)
                answerCancel(j, walk.home, walk.answers, path.join(" > "));
            walk.reset();
            walk.homeLook = look(j);
        }
    }
}

// Walks every menu of the front window's menu bar from the state the steps made.
void walkAll(Journey& j, Walk& walk)
{
    walk.home = j.frontWindowKey();
    walk.homeLook = look(j);
    const QList<Journey::MenuEntry> menus = j.menuBarEntries();
    ASSERT_FALSE(menus.isEmpty()) << "no menu bar is reached from " << j.frontWindowTitle().toStdString();
    for (const Journey::MenuEntry& menu : menus) {
        if (!menu.enabled)
            walk.disabledMenus << menu.title;
        else if (!leftAlone({ menu.title }))
            walkMenu(j, walk, { menu.title });
    }
    SCOPED_TRACE(("windows answered: " + walk.answers.answered.join(" | ")).toStdString());
    SCOPED_TRACE(("items chosen: " + walk.walked.join(" | ")).toStdString());
    EXPECT_TRUE(walk.idle.isEmpty()) << "items that did nothing visible: " << walk.idle.join(", ").toStdString();
    EXPECT_TRUE(walk.answers.speechless.isEmpty())
        << "items whose alert said nothing: " << walk.answers.speechless.join(", ").toStdString();
    EXPECT_EQ(j.frontWindowKey(), walk.home) << "the walk did not end where it began";
}

// A statement with an entry of last year split in two, an entry of last year, and one far ahead: the items that expand
// splits, select today's entry, show today's balances or this year's entries each have something to change.
const QByteArray walkStatement = "!Type:Bank\n"
                                 "D01/10/2023\nPHardware Store\nT-60.00\nSTools\n$-45.00\nSPaint\n$-15.00\n^\n"
                                 "D02/11/2023\nPLandlord\nT-500.00\nLRent\n^\n"
                                 "D12/31/2099\nPFar Ahead\nT-1.00\n^\n";

// The document of the walks: an account with a starting balance, an entry of today, the statement above imported,
// and an entry of last year selected.
void makeWalkDocument(Journey& j)
{
    makeDocument(j, "Walk", "Checking", "100.00");
    enterEntry(j, "New Deposit...", { { "Amount:", "10.00" }, { "From:", "Walker" } });
    chooseImport(j, "QIF File...", writeDownload(j, "walk.qif", walkStatement), "QIF Import Options");
    commitImportPreview(j, "walk.qif", true);
    j.click("Landlord");
}

// The register of the account as the walk began: its entries, every entry of the account shown, one of last year
// selected.
void showRegister(Journey& j, const QString& home)
{
    if (!j.showsText("Checking"))
        j.menu({ "Window", "Show Accounts" });
    if (j.frontWindowKey() != home)
        j.click("Checking");
    j.click("Entries");
    if (!j.showsText("Landlord"))
        j.menu({ "Account", "Show Folder", "All Entries" });
    j.click("Landlord");
}

// The walk's document with the item chosen and its window up: the state a walk starts from.
void enterState(Journey& j, const QStringList& item, const QString& window)
{
    makeWalkDocument(j);
    j.menu(item);
    j.waitForWindow(window);
}

} // namespace

TEST(MenuWalkJourney, EveryEnabledItemWithNoDocumentDoesSomethingVisible)
{
    Journey j;
    j.session(
        [&] {
            j.close("What's New in Ledgerwick 2");
            j.waitForWindow("New Accounts Document");
            Walk walk;
            walkAll(j, walk);
        },
        walks::laptopScreen());
}

TEST(MenuWalkJourney, EveryEnabledItemOfADocumentDoesSomethingVisible)
{
    Journey j;
    j.session(
        [&] {
            makeWalkDocument(j);
            Walk walk;
            walk.reset = [&] { showRegister(j, walk.home); };
            walkAll(j, walk);
        },
        walks::laptopScreen());
}

// A sheet is modal to its window: the window's menu bar shows disabled while it is up, and Quit is reached from the
// sheet by its key. With typing in it the sheet stays for its answer; Cancel drops the typing, and Quit then quits.
TEST(MenuWalkJourney, EveryEnabledItemWithASheetOpenDoesSomethingVisible)
{
    Journey j;
    j.session(
        [&] {
            enterState(j, { "Entry", "New Debit..." }, "Debit");
            Walk walk;
            walkAll(j, walk);
            EXPECT_EQ(walk.disabledMenus, j.menuBarTitles()) << "a menu of the window under the sheet looks usable";
            j.field("To:");
            j.type("Typed Before Quitting");
            j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
            QTest::qWait(300);
            ASSERT_TRUE(j.running());
            EXPECT_EQ(j.frontWindowTitle(), QStringLiteral("Debit"));
            j.button("Cancel");
            waitForSheetToClose(j, "Debit");
            j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
            j.waitForQuit();
        },
        walks::laptopScreen());
    EXPECT_EQ(j.db().value("SELECT COUNT(*) FROM entries WHERE toFrom = 'Typed Before Quitting'").toInt(), 0);
    EXPECT_EQ(j.db().value("SELECT COUNT(*) FROM entries WHERE toFrom = 'Landlord'").toInt(), 1);
}

TEST(MenuWalkJourney, TheAllAccountsRegisterIsTitledForTheDocument)
{
    Journey j;
    j.session(
        [&] {
            makeDocument(j, "Walk", "Checking", "100.00");
            addAccount(j, "Savings", "50.00");
            j.menu({ "Account", "All Accounts" });
            // Every account is shown: the title names the document alone, never "No Account Selected".
            j.waitForWindow("Walk");
            EXPECT_EQ(j.frontWindowTitle(), QStringLiteral("Walk"));
        },
        walks::laptopScreen());
}

namespace {

// The text of the selected row's cell under the column with this title in the register's list, or nothing when the
// list shows no such column.
// A list of the front window showing a column of that title, and the column's index; run on the program's thread.
std::optional<std::pair<QTreeView*, int>> shownColumn(const QString& column)
{
    QWidget* front = QApplication::activeWindow();
    if (!front)
        return std::nullopt;
    for (auto* tree : front->findChildren<QTreeView*>()) {
        if (!tree->isVisible() || !tree->model())
            continue;
        for (int section = 0; section < tree->header()->count(); ++section)
            if (!tree->header()->isSectionHidden(section)
                && tree->model()->headerData(section, Qt::Horizontal).toString() == column)
                return std::make_pair(tree, section);
    }
    return std::nullopt;
}

std::optional<QString> selectedCell(Journey& j, const QString& column)
{
    return j.gui([column]() -> std::optional<QString> {
        const auto shown = shownColumn(column);
        if (!shown)
            return std::nullopt;
        const auto [tree, section] = *shown;
        if (!tree->selectionModel())
            return std::nullopt;
        const QModelIndexList rows = tree->selectionModel()->selectedRows();
        if (rows.isEmpty())
            return QString();
        return tree->model()->index(rows.first().row(), section, rows.first().parent()).data().toString();
    });
}

// A shown column's width against the widest text its top-level rows show in it (in each row's own font), or nothing
// when the front window shows no such column.
std::optional<std::pair<int, int>> columnWidthAndWidestText(Journey& j, const QString& column)
{
    return j.gui([column]() -> std::optional<std::pair<int, int>> {
        const auto shown = shownColumn(column);
        if (!shown)
            return std::nullopt;
        const auto [tree, section] = *shown;
        int widest = 0;
        for (int row = 0; row < tree->model()->rowCount(); ++row) {
            const QModelIndex cell = tree->model()->index(row, section);
            QFont font = tree->font();
            if (const QVariant own = cell.data(Qt::FontRole); own.canConvert<QFont>())
                font = own.value<QFont>().resolve(tree->font());
            widest = std::max(widest, QFontMetrics(font).horizontalAdvance(cell.data().toString()));
        }
        return std::make_pair(tree->header()->sectionSize(section), widest);
    });
}

} // namespace

// Marking an entry tax-deductible shows: the Mark menu offers the opposite for it, and its Tax column, once chosen,
// carries the mark.
TEST(MenuWalkJourney, MarkingAnEntryTaxDeductibleShowsTheMark)
{
    Journey j;
    j.session(
        [&] {
            makeWalkDocument(j);
            j.menu({ "Entry", "Mark", "As Tax-Deductible" });
            EXPECT_TRUE(j.menuItemEnabled({ "Entry", "Mark", "As Taxable" }));
            j.menu({ "View", "Columns", "Tax" });
            EXPECT_EQ(selectedCell(j, "Tax"), QStringLiteral("\u2713"));
            j.menu({ "Entry", "Mark", "As Taxable" });
            EXPECT_EQ(selectedCell(j, "Tax"), QString());
            EXPECT_TRUE(j.menuItemEnabled({ "Entry", "Mark", "As Tax-Deductible" }));
        },
        walks::laptopScreen());
}

TEST(MenuWalkJourney, TheNotesColumnComesWhenChosen)
{
    Journey j;
    j.session(
        [&] {
            makeWalkDocument(j);
            // A list sorts only by a column it shows.
            EXPECT_FALSE(j.menuItemEnabled({ "View", "Sort By", "Notes" }));
            j.menu({ "View", "Columns", "Notes" });
            EXPECT_TRUE(itemChecked(j, { "View", "Columns", "Notes" }));
            EXPECT_TRUE(selectedCell(j, "Notes").has_value()) << "no Notes column in the list";
            EXPECT_TRUE(j.menuItemEnabled({ "View", "Sort By", "Notes" }));
        },
        walks::laptopScreen());
}

// A column hidden until chosen, shown from the menu in All Accounts, is as wide as its texts: its rows are measured
// once it shows.
TEST(MenuWalkJourney, AColumnChosenInAllAccountsFitsItsTexts)
{
    Journey j;
    j.session(
        [&] {
            makeWalkDocument(j);
            addAccount(j, "Nationwide Building Society FlexDirect", "125000.00");
            j.menu({ "Account", "All Accounts" });
            j.waitForWindow("Walk");
            j.click("Landlord");
            EXPECT_FALSE(columnWidthAndWidestText(j, "Date Created").has_value()) << "shown before it was chosen";
            j.menu({ "View", "Columns", "Date Created" });
            const auto shown = columnWidthAndWidestText(j, "Date Created");
            ASSERT_TRUE(shown.has_value()) << "no Date Created column in the list";
            EXPECT_GT(shown->second, 0);
            EXPECT_GE(shown->first, shown->second) << "the dates of creation are cut";
        },
        walks::laptopScreen());
}

TEST(MenuWalkJourney, EveryEnabledItemOfTheAllAccountsRegisterDoesSomethingVisible)
{
    Journey j;
    j.session(
        [&] {
            makeWalkDocument(j);
            addAccount(j, "Savings", "50.00");
            j.menu({ "Account", "All Accounts" });
            j.waitForWindow("Walk");
            // An entry of last year selected, as in the account's walk: Select Today's Entry has somewhere to go.
            j.click("Landlord");
            Walk walk;
            walk.reset = [&] {
                // All Accounts is disabled while the window shows it already.
                if (j.menuItemEnabled({ "Account", "All Accounts" }))
                    j.menu({ "Account", "All Accounts" });
                j.click("Entries");
                // A quick filter the walk chose narrows the register until it is cancelled.
                if (!j.showsText("Landlord"))
                    j.menu({ "View", "Search Options", "Cancel Quick Filter" });
                j.click("Landlord");
            };
            walkAll(j, walk);
        },
        walks::laptopScreen());
}

// The lock is a sheet: the menu bar shows disabled under it, and Quit is reached from it by its key.
TEST(MenuWalkJourney, EveryEnabledItemOfALockedDocumentDoesSomethingVisible)
{
    Journey j;
    j.session(
        [&] {
            enterState(j, { "Account", "Lock Document" }, "This document is locked.");
            Walk walk;
            walkAll(j, walk);
            EXPECT_EQ(walk.disabledMenus, j.menuBarTitles()) << "a menu of the locked window looks usable";
            j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
            j.waitForQuit();
        },
        walks::laptopScreen());
}

// The all-accounts register's entries are marked and filed through the Entry menu's submenus as an account's are.
TEST(MenuWalkJourney, TheAllAccountsRegisterMarksAndFilesItsEntries)
{
    Journey j;
    j.session(
        [&] {
            makeDocument(j, "Walk", "Checking", "100.00");
            enterEntry(
                j, "New Deposit...", { { "Amount:", "10.00" }, { "From:", "Walker" }, { "Category:", "Wages" } });
            addAccount(j, "Savings", "50.00");
            enterEntry(j, "New Debit...", { { "Amount:", "4.00" }, { "To:", "Baker" }, { "Category:", "Food" } });
            j.menu({ "Account", "All Accounts" });
            j.waitForWindow("Walk");
            j.click("Walker");
            j.menu({ "Entry", "Mark", "As Tax-Deductible" });
            j.menu({ "Entry", "Mark", "As Resolved" });
            j.menu({ "Entry", "Categories", "Food" });
            EXPECT_TRUE(j.menuItemEnabled({ "Entry", "Speech", "Speak Entry" }));
        },
        walks::laptopScreen());
    const Database db = j.db();
    const auto walker = db.query("SELECT c.name, e.entryFlags FROM entries e LEFT JOIN categories c ON c.number = "
                                 "e.categoryNumber WHERE e.toFrom = 'Walker'");
    ASSERT_EQ(walker.size(), 1);
    EXPECT_EQ(walker[0][0].toString(), "Food");
    constexpr int taxDeductible = 0x40;
    constexpr int resolved = 0x100;
    EXPECT_EQ(walker[0][1].toInt() & (taxDeductible | resolved), taxDeductible | resolved);
}

// Leaving the all-accounts register for an account whose register was last on its summary: the account's views are all
// offered again, as they are for an account never left.
TEST(MenuWalkJourney, AnAccountLeftOnItsSummaryHasItsViewsAfterTheAllAccountsRegister)
{
    Journey j;
    j.session(
        [&] {
            makeDocument(j, "Walk", "Checking", "100.00");
            addAccount(j, "Savings", "50.00");
            j.menu({ "View", "Account Summary" });
            j.menu({ "Account", "All Accounts" });
            j.waitForWindow("Walk");
            j.menu({ "Account", "Show", "Savings" });
            j.waitUntil([&] { return j.frontWindowTitle() == "Walk:  Savings"; }, "Savings to be shown");
            EXPECT_TRUE(j.menuItemEnabled({ "View", "Reconcile" }));
            EXPECT_TRUE(j.menuItemEnabled({ "View", "Schedules" }));
            j.menu({ "View", "Reconcile" });
            EXPECT_TRUE(j.showsText("Statement Balance:"));
        },
        walks::laptopScreen());
}
