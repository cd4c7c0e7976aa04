// The menu walk: in each state a person meets, every menu item is either disabled or, chosen, does something the person
// can see (a window, sheet, alert or panel, or a change in the window); every window it opens is answered Cancel.

#include "journeys/JourneySteps.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace journey;

namespace {

// Items a walk leaves alone: ending the program or the document, making or opening another one (the open document is
// closed first), the help pages and updates (they reach outside the program), and speech (it is heard, not seen).
bool leftAlone(const QStringList& path)
{
    static const QStringList menus { "Ledgerwick", "Help" };
    static const QStringList items { "Close", "Open", "Speak Entry", "Speak Entries", "Speak All Entries" };
    static const QStringList submenus { "New", "Open Recent", "Speak" };
    return menus.contains(path.first()) || items.contains(path.last())
        || (path.size() > 1 && submenus.contains(path[1]));
}

struct Seen {
    QStringList windows;
    QStringList texts;
    bool operator==(const Seen&) const = default;
};

Seen look(Journey& j)
{
    Seen seen;
    seen.windows = j.gui([] {
        QStringList titles;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip)
                titles << window->windowTitle() + QLatin1Char('#') + QString::number(quintptr(window));
        titles.sort();
        return titles;
    });
    seen.texts = j.visibleTexts();
    return seen;
}

// Answers every window the item opened with Cancel (else Escape; an alert with one answer, with it) until the walk's
// window is the front one again.
void answerCancel(Journey& j, const QString& home, QStringList& answered)
{
    for (int round = 0; round < 8; ++round) {
        // A window may follow the answer a moment later (an alert after a cancelled question): looked for a while.
        QElapsedTimer clock;
        clock.start();
        while (j.frontWindowTitle() == home && clock.elapsed() < (round == 0 ? 100 : 800))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const QString front = j.frontWindowTitle();
        if (front == home)
            return;
        answered << front;
        if (j.showsText("Cancel")) {
            j.button("Cancel");
            continue;
        }
        j.press(Qt::Key_Escape);
        if (j.frontWindowTitle() != front)
            continue;
        for (const char* only : { "OK", "Close", "Done" })
            if (j.showsText(only)) {
                j.button(only);
                break;
            }
    }
}

// Walks the items of the menus, depth first; gives the items that did nothing a person can see.
QStringList walk(Journey& j, const QStringList& menu, const QString& home, QStringList& answered)
{
    QStringList idle;
    for (const Journey::MenuEntry& item : j.menuEntries(menu)) {
        const QStringList path = menu + QStringList { item.title };
        if (!item.enabled || leftAlone(path))
            continue;
        if (item.submenu) {
            idle << walk(j, path, home, answered);
            continue;
        }
        const Seen before = look(j);
        j.menu(path);
        // Some items answer a moment later (an alert after the document was asked): the walk looks again for a while.
        bool changed = false;
        for (QElapsedTimer clock; !changed && (!clock.isValid() || clock.elapsed() < 1500);) {
            if (!clock.isValid())
                clock.start();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            changed = !(look(j) == before);
        }
        if (!changed)
            idle << path.join(" > ");
        answerCancel(j, home, answered);
    }
    return idle;
}

} // namespace

// Not finished: after the Account menu's Remove Account... (answered Cancel, then its "Unable to remove the Account"
// alert answered OK) and File > Page Setup... the walk finds the launch window in front, with no menu bar, and stops.
// Whether the document really closes there is still to be told apart from the walk's own answering.
TEST(MenuWalkJourney, DISABLED_EveryEnabledItemOfADocumentDoesSomethingVisible)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Walk", "Checking", "100");
        enterEntry(j, "New Deposit...", { { "Amount:", "10.00" }, { "From:", "Walker" } });
        j.click("Walker");
        const QString home = j.frontWindowTitle();
        QStringList idle;
        QStringList answered;
        for (const QString menu : { "File", "Edit", "View", "Account", "Entry", "Schedule", "Summary", "Window" })
            idle << walk(j, { menu }, home, answered);
        SCOPED_TRACE(("windows answered: " + answered.join(" | ")).toStdString());
        EXPECT_TRUE(idle.isEmpty()) << "items that did nothing visible: " << idle.join(", ").toStdString();
    });
}
