// The accounts drawer beside the register: an account chosen in it with the mouse is shown, and the keyboard stays
// with the register's list, so the arrow keys go on moving along the entries. The drawer has the width its screen
// gives it at first and the one the person drags it to after that, kept for the next start.

#include "journeys/JourneySteps.h"

#include "interface/views/QKDrawer.h"
#include "interface/views/VELMOutlineView.h"
#include "platform/LWPropertyList.h"
#include "preferences/LGRApplicationFolders.h"
#include "preferences/LGRPreferences.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountsDocumentController.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QMainWindow>
#include <QScreen>
#include <QStyle>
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

struct DrawerPlace {
    int width = 0; // the drawer's
    QRect window; // the register window's frame
    QRect screen; // the screen's usable area
    QPoint divider; // the middle of the divider between the register and the drawer, in the window
};

DrawerPlace drawerPlace(Journey& j)
{
    return j.gui([] {
        DrawerPlace place;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<QMainWindow*>(window); main && main->isVisible())
                if (auto* drawer = main->findChild<QKDrawer*>(); drawer && drawer->isVisible()) {
                    place.width = drawer->width();
                    place.window = main->frameGeometry();
                    place.screen = main->screen()->availableGeometry();
                    const int divider = main->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, main);
                    const bool left = main->dockWidgetArea(drawer) == Qt::LeftDockWidgetArea;
                    place.divider = QPoint(left ? drawer->geometry().right() + 1 + divider / 2
                                                : drawer->geometry().left() - divider + divider / 2,
                        drawer->geometry().center().y());
                }
        return place;
    });
}

QPointer<QWidget> registerWindow(Journey& j)
{
    return j.gui([] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(window) && window->isVisible() && window->findChild<QKDrawer*>())
                return QPointer<QWidget>(window);
        return QPointer<QWidget>();
    });
}

} // namespace

// The drawer's balances, each cut one named with its width; empty when all show whole.
QStringList cutBalances(Journey& j)
{
    return j.gui([] {
        VELMOutlineView* drawer = drawerList();
        QStringList balances;
        for (int row = 0; drawer && row < drawer->model()->rowCount(); ++row)
            balances << drawer->model()->index(row, 1).data().toString().trimmed();
        return cutNames(drawer, balances, LGRAccountsDocumentController::accountsListFont(), false);
    });
}

// How much wider the drawer's Balance column is than its widest balance as a selected row draws it (bold, in the
// highlight the drawer has here) with a cell's margins, while it cuts a name.
int balanceRoomToSpare(Journey& j)
{
    return j.gui([] {
        VELMOutlineView* drawer = drawerList();
        if (!drawer
            || cutNames(
                drawer, { "Nationwide Building Society" }, LGRAccountsDocumentController::accountsListFont(), false)
                   .isEmpty())
            return 0;
        QFont bold = LGRAccountsDocumentController::accountsListFont();
        bold.setBold(true);
        const int margins
            = 2 * (drawer->QWidget::style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, drawer) + 1);
        int widest = 0;
        for (int row = 0; row < drawer->model()->rowCount(); ++row)
            widest = std::max(
                widest, QFontMetrics(bold).horizontalAdvance(drawer->model()->index(row, 1).data().toString()));
        return drawer->header()->sectionSize(1) - widest - margins;
    });
}

// First opened on a small screen, the drawer is no wider than about a third of its window, its long names cut and whole
// in their tooltips, its balances whole (the drawer no narrower than they are), and no width is stored for it: on a
// laptop's screen it opens as wide as its names ask there, until the person drags the divider; the dragged width is
// stored and comes back at the next start. The window stays where it was through it all.
TEST(DrawerJourney, TheDrawerKeepsTheWidthItWasGivenUntilThePersonDragsIt)
{
    Journey j;
    Launch small;
    small.screen = QSize(800, 600);
    Launch laptop;
    laptop.screen = QSize(1280, 800);
    // Each start runs in a process of its own: what one start saw is kept on disk for the next.
    const auto keep = [&j](const QString& name, int width) {
        QFile kept(j.home() + "/" + name);
        if (kept.open(QIODevice::WriteOnly))
            kept.write(QByteArray::number(width));
    };
    const auto kept = [&j](const QString& name) {
        QFile file(j.home() + "/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toInt() : 0;
    };
    j.session(
        [&] {
            makeDocument(j, "Household", "Joint Current Account", "1250.00");
            addAccount(j, "Nationwide Building Society", "18400.00");
            showDrawer(j);
            j.waitUntil([&] { return drawerPlace(j).width > 0; }, "the accounts drawer");
            EXPECT_LT(j.gui([] { return LGRPreferences::sharedPreferences()->accountsDrawerWidth(); }), 0.0f)
                << "no width stored before the person drags one";
            const DrawerPlace opened = drawerPlace(j);
            EXPECT_LE(opened.width, opened.window.width() / 3 + 1);
            EXPECT_EQ(cutBalances(j).join("; ").toStdString(), "");
            EXPECT_EQ(drawerTip(j, "Nationwide Building Society").toStdString(), "Nationwide Building Society");
            keep("small.txt", opened.width);
            j.menu({ "Window", "Hide Accounts" });
        },
        small);
    j.session(
        [&] {
            j.waitForWindow("Household:  Nationwide Building Society");
            showDrawer(j);
            j.waitUntil([&] { return drawerPlace(j).width > 0; }, "the accounts drawer on a larger screen");
            EXPECT_TRUE(drawerPlace(j).screen.contains(drawerPlace(j).window));

            // The person gives the window the screen's width (the window manager's part), then drags the divider.
            j.gui([] {
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (window->isVisible() && window->findChild<QKDrawer*>())
                        window->setGeometry(window->screen()->availableGeometry().adjusted(0, 0, 0, -40));
            });
            j.waitUntil([&] { return drawerPlace(j).window.width() == 1280; }, "the window widened");
            // Not sized by the person yet, the drawer is as wide as its names ask in the wider window.
            j.waitUntil([&] { return drawerPlace(j).width > kept("small.txt"); }, "the drawer widened with the window");
            const DrawerPlace opened = drawerPlace(j);

            // Dragged 30 wider: towards the register, whichever side the drawer is on.
            const bool right = opened.divider.x() > opened.window.width() / 2;
            j.dragControl(registerWindow(j), "the drawer's divider", opened.divider,
                opened.divider + QPoint(right ? -30 : 30, 0));
            j.waitUntil([&] { return drawerPlace(j).width == opened.width + 30; }, "the drawer dragged 30 wider");
            const DrawerPlace wider = drawerPlace(j);
            EXPECT_EQ(wider.window, opened.window);
            // The name is cut: the balances leave it all the room they do not need.
            EXPECT_LE(balanceRoomToSpare(j), 4);

            // Made as narrow as the register allows, the drawer gives way; made wide again, it has its width back.
            const auto resizeWindow = [&j](int width) {
                j.gui([width] {
                    for (QWidget* window : QApplication::topLevelWidgets())
                        if (window->isVisible() && window->findChild<QKDrawer*>())
                            window->resize(width, window->height());
                });
            };
            resizeWindow(0);
            j.waitUntil([&] { return drawerPlace(j).width < wider.width; }, "the drawer pressed by a narrow window");
            resizeWindow(wider.window.width());
            j.waitUntil([&] { return drawerPlace(j).window.width() == wider.window.width(); }, "the window wide again");
            j.waitUntil([&] { return drawerPlace(j).width == wider.width; }, "the drawer at its width again");
            keep("drawer.txt", wider.width);
            // The person quits with the window narrow again: the width the drawer was pressed to is not theirs.
            resizeWindow(0);
            j.waitUntil([&] { return drawerPlace(j).width < wider.width; }, "the drawer pressed before Quit");
            // A press on the divider that the narrow window lets go nowhere is no new width either.
            const DrawerPlace pressed = drawerPlace(j);
            j.dragControl(registerWindow(j), "the drawer's divider", pressed.divider, pressed.divider);
        },
        laptop);
    j.session(
        [&] {
            j.waitForWindow("Household:  Nationwide Building Society");
            const int dragged = kept("drawer.txt");
            const QVariantMap stored = j.gui(
                [] { return LWPropertyList::dictionaryFromFile(LGRPreferencesFilePath()).value_or(QVariantMap()); });
            EXPECT_EQ(stored.value("accountsDrawerWidth").toInt(), dragged)
                << "the width a narrow window pressed it to";
            // The window given the screen's width again: the drawer has the width the person dragged.
            j.gui([] {
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (window->isVisible() && window->findChild<QKDrawer*>())
                        window->setGeometry(window->screen()->availableGeometry().adjusted(0, 0, 0, -40));
            });
            showDrawer(j);
            j.waitUntil([&] { return drawerPlace(j).width > 0; }, "the accounts drawer after a relaunch");
            j.waitUntil([&] { return drawerPlace(j).width == dragged; },
                QStringLiteral("the dragged width after a relaunch (it is %1)").arg(drawerPlace(j).width));
        },
        laptop);
}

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

namespace {

// The side the accounts drawer shows on ("left" or "right"), or "closed".
QString drawerSide(Journey& j)
{
    return j.gui([] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<QMainWindow*>(window); main && main->isVisible())
                if (auto* drawer = main->findChild<QKDrawer*>(); drawer && drawer->isVisible())
                    return QString(main->dockWidgetArea(drawer) == Qt::LeftDockWidgetArea ? "left" : "right");
        return QString("closed");
    });
}

void waitForDrawerSide(Journey& j, const QString& side)
{
    j.waitUntil([&] { return drawerSide(j) == side; }, "the drawer " + side);
}

} // namespace

// Shift-click on Accounts puts the drawer on the other side where the window manager takes an Alt-click for moving
// the window (the click is the screen's own, with Shift held on its keyboard); an Alt-click the window manager leaves
// to the program does it too, and a plain click only shows or hides the drawer. The side is kept for the next start.
TEST(DrawerJourney, ShiftClickOnAccountsPutsTheDrawerOnTheOtherSide)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Drawer", "Checking", "100.00");
        showDrawer(j);
        waitForDrawerSide(j, "right");
        j.clickOnScreen("Accounts", Qt::ShiftModifier);
        waitForDrawerSide(j, "left");
        j.click("Accounts", Qt::AltModifier);
        waitForDrawerSide(j, "right");
        j.clickOnScreen("Accounts", Qt::ShiftModifier);
        waitForDrawerSide(j, "left");
        j.clickOnScreen("Accounts");
        waitForDrawerSide(j, "closed");
        j.clickOnScreen("Accounts");
        waitForDrawerSide(j, "left");
    });
    j.session([&] {
        // The title names no account while the document holds one.
        j.waitForWindow("Drawer");
        waitForDrawerSide(j, "left");
    });
}
