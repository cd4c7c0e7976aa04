// The key walk over the program's lists, in a household's document: in each window a row of every list is chosen by a
// click, then each key the window gives that list (Return, Delete, Ctrl+Delete) is pressed, and it must show
// something: a sheet or alert, a changed window, a changed stored file. The walk fails naming the list and the key
// that did nothing. Then the keys a person moves with: Ctrl+End reaches the newest entry and Delete names it before
// it goes, and Return in a split line's cell moves down the column and leaves the sheet's OK to Return outside the lines.

#include "journeys/HouseholdBooks.h"
#include "journeys/JourneySteps.h"
#include "journeys/Walks.h"

#include "interface/views/VELMListKeys.h"
#include "interface/views/VELMSheetService.h"

#include <QAbstractItemView>
#include <QApplication>
#include <gtest/gtest.h>

#include <iostream>

using namespace journey;

namespace {

// A key a window gives one of its lists.
struct ListKey {
    QString list;
    VELMListKeys::Key key;
    Qt::KeyboardModifiers modifiers;
};

QString keyName(const ListKey& key)
{
    const QString name = key.key == VELMListKeys::Key::Return ? QStringLiteral("Return") : QStringLiteral("Delete");
    return key.modifiers & Qt::ControlModifier ? QStringLiteral("Ctrl+") + name : name;
}

// The front window: an alert or sheet with its own loop, else the active window.
QWidget* frontOfTheWalk()
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    const QList<QWidget*> sheets = VELMSheetService::sheets();
    for (auto it = sheets.rbegin(); it != sheets.rend(); ++it)
        if ((*it)->isVisible())
            return *it;
    return QApplication::activeWindow();
}

// The visible list that its window's table of keys calls by this name, in the front window first.
QAbstractItemView* listNamed(const QString& name)
{
    QList<QWidget*> windows { frontOfTheWalk() };
    windows += QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        for (auto* view : window ? window->findChildren<QAbstractItemView*>() : QList<QAbstractItemView*>()) {
            const VELMListKeys* keys = VELMListKeys::tableOf(view);
            if (!view->isVisible() || !keys)
                continue;
            for (const VELMListKeys::Row& row : keys->rows())
                if (row.list == view && row.name == name)
                    return view;
        }
    }
    return nullptr;
}

// The visible lists of the front window, for a failure to name: each list's kind and whether a table answers it.
QString listsOfFront(Journey& j)
{
    const QPointer<QWidget> front = j.frontWindowWidget();
    return j.gui([front] {
        QStringList lists;
        QWidget* window = front.data();
        for (auto* view : window ? window->findChildren<QAbstractItemView*>() : QList<QAbstractItemView*>())
            if (view->isVisible())
                lists << QStringLiteral("%1 %2%3").arg(QString::fromLatin1(view->metaObject()->className()),
                    view->objectName(), VELMListKeys::tableOf(view) ? QStringLiteral(" (answered)") : QString());
        return QStringLiteral("%1: %2").arg(
            window ? window->windowTitle() : QStringLiteral("no window"), lists.join(", "));
    });
}

// The keys the front window gives its visible lists, in the order its table lists them.
QList<ListKey> keysOfFrontLists(Journey& j)
{
    const QPointer<QWidget> front = j.frontWindowWidget();
    return j.gui([front] {
        QList<ListKey> found;
        QWidget* window = front.data();
        for (auto* view : window ? window->findChildren<QAbstractItemView*>() : QList<QAbstractItemView*>()) {
            const VELMListKeys* keys = VELMListKeys::tableOf(view);
            if (!view->isVisible() || !keys)
                continue;
            for (const VELMListKeys::Row& row : keys->rows())
                if (row.list == view)
                    found.append({ row.name, row.key, row.modifiers });
        }
        return found;
    });
}

// Clicks the first row of the list, on a cell that shows text and is not a check box (a click there would tick it).
void clickFirstRow(Journey& j, const QString& list)
{
    QPointer<QWidget> viewport;
    QPoint at;
    // A sheet lays its list out a moment after it shows.
    j.waitUntil(
        [&] {
            QAbstractItemView* view = listNamed(list);
            QAbstractItemModel* model = view ? view->model() : nullptr;
            if (!model || model->rowCount(view->rootIndex()) == 0)
                return false;
            for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
                const QModelIndex cell = model->index(0, column, view->rootIndex());
                const QRect rect = view->visualRect(cell);
                if (rect.isEmpty() || cell.data(Qt::CheckStateRole).isValid() || cell.data().toString().isEmpty())
                    continue;
                viewport = view->viewport();
                at = rect.center();
                return true;
            }
            return false;
        },
        QStringLiteral("a row to click in %1").arg(list));
    j.clickControl(viewport, QStringLiteral("the first row of %1").arg(list), at);
}

// Walks the keys of the lists of the window a state shows: for each key, the state entered afresh, a row chosen by a
// click, the key pressed, what it opened answered Cancel. Fails naming the list and key that showed nothing.
void walkListKeys(Journey& j, const QString& state, const std::function<void()>& enter)
{
    enter();
    const QList<ListKey> keys = keysOfFrontLists(j);
    EXPECT_FALSE(keys.isEmpty()) << state.toStdString() << ": no list answers a key; " << listsOfFront(j).toStdString();
    walks::Answers answers;
    for (const ListKey& key : keys) {
        enter();
        const QString home = j.frontWindowKey();
        clickFirstRow(j, key.list);
        const walks::Seen before = walks::look(j);
        const QString storedBefore = walks::stored(j);
        j.press(key.key == VELMListKeys::Key::Return ? Qt::Key_Return : Qt::Key_Delete, key.modifiers);
        const bool did = walks::changesSoon(j, [&] {
            return j.frontWindowKey() != home || !(walks::look(j) == before) || walks::stored(j) != storedBefore;
        });
        const QString what = QStringLiteral("%1: %2 in %3").arg(state, keyName(key), key.list);
        std::cout << what.toStdString() << (did ? " opened " + j.frontWindowTitle().toStdString() : " did nothing")
                  << "\n";
        EXPECT_TRUE(did) << what.toStdString() << " did nothing";
        // What the key opened is answered Cancel; a key that closed the window (a sheet's OK) leaves nothing to answer.
        for (int round = 0; round < 8 && j.frontWindowKey() != home && walks::frontIsAnswerable(j); ++round) {
            if (!walks::answerFront(j, answers, what))
                break;
            walks::settle(j);
        }
    }
}

// Answers what is in front until a window of the program's own is.
void answerUntilTheRegister(Journey& j)
{
    walks::Answers answers;
    for (int round = 0; round < 8 && walks::frontIsAnswerable(j); ++round) {
        walks::settle(j);
        if (!walks::answerFront(j, answers, "leaving"))
            return;
    }
}

// Checking's register in the mode given, its drawer open or closed (closed, the drawer's keys are walked once only).
void showCheckingIn(Journey& j, const QString& mode, bool drawer = false)
{
    answerUntilTheRegister(j);
    j.menu({ "Account", "Show", "Checking" });
    if (drawer)
        showDrawer(j);
    else if (j.showsText("Total:"))
        j.menu({ "Window", "Hide Accounts" });
    j.menu({ "View", mode });
    // The summary's report is built behind a panel that stands in front for a moment.
    j.waitUntil([&] { return j.frontWindowTitle() == "Household:  Checking"; }, "the register in front");
}

void showAllAccountsIn(Journey& j, const QString& mode)
{
    answerUntilTheRegister(j);
    if (j.menuItemEnabled({ "Account", "All Accounts" }))
        j.menu({ "Account", "All Accounts" });
    j.waitForWindow("Household");
    j.click(mode);
    j.waitUntil([&] { return j.frontWindowTitle().startsWith("Household"); }, "the all-accounts register in front");
}

// The rent to the landlord, due today, so that the schedules list and the due list have a row.
void scheduleRentDueToday(Journey& j)
{
    showCheckingIn(j, "Schedules");
    walks::scheduleRent(j, [&j] { answerUntilTheRegister(j); });
}

} // namespace

TEST(KeyWalkJourney, TheRegistersLists)
{
    Journey j;
    j.session(
        [&] {
            makeHouseholdBooks(j);
            scheduleRentDueToday(j);
            walkListKeys(j, "the register's entries and drawer", [&] { showCheckingIn(j, "Entries", true); });
            walkListKeys(j, "the register's reconcile view", [&] { showCheckingIn(j, "Reconcile"); });
            walkListKeys(j, "the register's schedules", [&] { showCheckingIn(j, "Schedules"); });
            walkListKeys(j, "the register's summary", [&] { showCheckingIn(j, "Account Summary"); });
            walkListKeys(j, "the all-accounts register", [&] { showAllAccountsIn(j, "Entries"); });
            walkListKeys(j, "the all-accounts summary", [&] { showAllAccountsIn(j, "Summary"); });
            // The due list: its Return commits (OK), so the rent is scheduled again when a key before took it.
            walkListKeys(j, "the due list", [&] {
                walks::showDueRent(
                    j, [&] { showCheckingIn(j, "Schedules"); }, [&] { answerUntilTheRegister(j); });
            });
            answerUntilTheRegister(j);

            // Ctrl+End goes to the last entry from the first, and Delete asks naming that entry, then removes it.
            showCheckingIn(j, "Entries");
            clickFirstRow(j, "the entries list");
            j.press(Qt::Key_End, Qt::ControlModifier);
            struct Last {
                int shown = -1;
                bool selected = false;
                QString payee, amount;
            };
            const Last last = j.gui([] {
                Last found;
                QAbstractItemView* view = listNamed("the entries list");
                QAbstractItemModel* model = view ? view->model() : nullptr;
                if (!model)
                    return found;
                found.shown = model->rowCount();
                const QModelIndex row = model->index(found.shown - 1, 0);
                found.selected = view->selectionModel()->isRowSelected(row.row(), row.parent());
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QString header = model->headerData(column, Qt::Horizontal).toString();
                    if (header == "To/From")
                        found.payee = row.siblingAtColumn(column).data().toString();
                    else if (header == "Amount")
                        found.amount = row.siblingAtColumn(column).data().toString();
                }
                return found;
            });
            ASSERT_GT(last.shown, 1);
            EXPECT_TRUE(last.selected) << "Ctrl+End left the selection where it was";
            j.press(Qt::Key_Delete);
            j.waitForWindow("Are you sure you want to permanently remove this Entry?");
            const QString question = j.visibleTexts().join(" | ");
            EXPECT_TRUE(question.contains(last.payee) && question.contains(last.amount))
                << "the question does not name the entry " << last.payee.toStdString() << " "
                << last.amount.toStdString() << ": " << question.toStdString();
            // Return does not confirm a removal: OK is reached by Tab and pressed with Space.
            pressButtonByKeys(j, "OK");
            // A transfer asks about its other half too: both go.
            walks::settle(j);
            if (j.showsText("Yes"))
                j.button("Yes");
            j.waitUntil([&] { return j.frontWindowTitle() == "Household:  Checking"; }, "the register in front again");
            EXPECT_EQ(j.gui([] {
                QAbstractItemView* view = listNamed("the entries list");
                return view && view->model() ? view->model()->rowCount() : -1;
            }),
                last.shown - 1);
        },
        walks::laptopScreen());
    // Checking's entries: the household's three and the rent the due list's Return committed, less the one removed.
    const Database db = j.db();
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM entries WHERE accountNumber = (SELECT number FROM accounts WHERE name = "
                       "'Checking')")
                  .toInt(),
        3);
}

TEST(KeyWalkJourney, TheSheetsLists)
{
    Journey j;
    j.session(
        [&] {
            makeHouseholdBooks(j);
            walkListKeys(j, "the account settings' types", [&] {
                answerUntilTheRegister(j);
                j.menu({ "Account", "Edit Account..." });
                j.waitForWindow("Account Settings");
                j.click("Types");
            });
            for (const QString tab : { "Categories", "Currencies" }) {
                walkListKeys(j, "the document options' " + tab, [&] {
                    answerUntilTheRegister(j);
                    j.menu({ "Account", "Document Options..." });
                    j.waitForWindow("Options");
                    j.click(tab);
                });
                walkListKeys(j, "the preferences' " + tab, [&] {
                    answerUntilTheRegister(j);
                    j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
                    j.waitForWindow("Preferences");
                    j.click(tab);
                });
            }
            answerUntilTheRegister(j);

            // A split line typed and stored by Return: Return in a cell, typed in or not, goes down the column and
            // never answers the sheet; Return outside the lines is the sheet's OK.
            j.menu({ "Entry", "New Debit..." });
            j.waitForWindow("Debit");
            j.field("To:");
            j.type("Hardware");
            j.click("Split");
            j.button("+");
            for (int cell = 0; cell < 3; ++cell)
                j.press(Qt::Key_Tab);
            j.type("30.00");
            j.press(Qt::Key_Return);
            EXPECT_EQ(j.frontWindowTitle(), "Debit") << "Return after a typed amount closed the sheet";
            j.press(Qt::Key_Return);
            EXPECT_EQ(j.frontWindowTitle(), "Debit") << "Return in a cell not typed in closed the sheet";
            j.click("Debit");
            j.field("To:");
            j.press(Qt::Key_Return);
            waitForSheetToClose(j, "Debit");
        },
        walks::laptopScreen());
    const Database db = j.db();
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM entries WHERE toFrom = 'Hardware' AND amount = -30").toInt(), 1);
}
