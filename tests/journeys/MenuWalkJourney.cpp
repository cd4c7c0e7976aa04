// The menu walk: in each state a person meets, every menu item is either disabled or, chosen, does something the person
// can see (a window, sheet, alert or panel, or a change in the window); every window it opens is answered Cancel.

#include "journeys/JourneySteps.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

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
void answerCancel(Journey& j, const QString& home)
{
    for (int answered = 0; answered < 6 && j.frontWindowTitle() != home; ++answered) {
        const QString front = j.frontWindowTitle();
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
QStringList walk(Journey& j, const QStringList& menu, const QString& home)
{
    QStringList idle;
    for (const Journey::MenuEntry& item : j.menuEntries(menu)) {
        const QStringList path = menu + QStringList { item.title };
        if (!item.enabled || leftAlone(path))
            continue;
        if (item.submenu) {
            idle << walk(j, path, home);
            continue;
        }
        const Seen before = look(j);
        j.menu(path);
        const Seen after = look(j);
        if (before == after)
            idle << path.join(" > ");
        answerCancel(j, home);
    }
    return idle;
}

} // namespace

// Not finished: a window an item opens after a delay (Account > Remove Account...'s alert "Unable to remove the
// Account") comes up after the walk has moved on, and stands in front of the next menu. The walk through File, Edit
// and View passes.
TEST(MenuWalkJourney, DISABLED_EveryEnabledItemOfADocumentDoesSomethingVisible)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Walk", "Checking", "100");
        enterEntry(j, "New Deposit...", { { "Amount:", "10.00" }, { "From:", "Walker" } });
        j.click("Walker");
        const QString home = j.frontWindowTitle();
        QStringList idle;
        for (const QString menu : { "File", "Edit", "View", "Account", "Entry", "Schedule", "Summary", "Window" })
            idle << walk(j, { menu }, home);
        EXPECT_TRUE(idle.isEmpty()) << "items that did nothing visible: " << idle.join(", ").toStdString();
    });
}
