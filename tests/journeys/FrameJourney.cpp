// The register window keeps the frame the person gave it, inside the screen, through what a household does in it:
// accounts with long names, entries typed in, a schedule, every view and back, the all-accounts register, an import
// preview and a relaunch. The names of the selected row read whole where the room allows, the description keeps a
// readable width, and a name the drawer cannot hold shows whole in its tooltip.

#include "journeys/JourneySteps.h"

#include "interface/views/QKDrawer.h"
#include "interface/views/VELMOutlineView.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountsDocumentController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMainWindow>
#include <QScreen>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace journey;

namespace {

const QStringList namesWritten { "Northumbrian Water", "Utilities:Water Rates", "Child Benefit Office",
    "Income:Child Benefit", "Nationwide Building Society" };

QString shown(const QRect& r)
{
    return QStringLiteral("%1 x %2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The register window's frame and the usable area of its screen.
std::pair<QRect, QRect> registerFrame(Journey& j)
{
    return j.gui([] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(window) && window->isVisible() && window->findChild<QKDrawer*>())
                return std::pair(window->frameGeometry(), window->screen()->availableGeometry());
        return std::pair(QRect(), QRect());
    });
}

// The frame once the window has settled (the lists size their columns over a few turns of the event loop).
QRect settledFrame(Journey& j, const QString& when)
{
    QRect last;
    j.waitUntil(
        [&] {
            const QRect now = registerFrame(j).first;
            const bool same = now.isValid() && now == last;
            last = now;
            return same;
        },
        QStringLiteral("the register's frame settled (%1)").arg(when));
    return last;
}

// The frame is the one the person left and lies inside the screen's usable area.
void expectFrame(Journey& j, const QRect& given, const QString& when)
{
    const QRect frame = settledFrame(j, when);
    const QRect screen = registerFrame(j).second;
    EXPECT_EQ(frame, given) << when.toStdString() << ": the window is " << shown(frame).toStdString() << ", was "
                            << shown(given).toStdString();
    EXPECT_TRUE(screen.contains(frame)) << when.toStdString() << ": the window " << shown(frame).toStdString()
                                        << " on a screen of " << shown(screen).toStdString();
}

// The register's list on screen.
LGRAccountEntryOutlineView* registerList()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->findChild<QKDrawer*>())
            for (auto* list : window->findChildren<LGRAccountEntryOutlineView*>())
                if (list->isVisible())
                    return list;
    return nullptr;
}

// The row of the payee chosen by a click; its names whole in bold, and the description at a readable width.
void expectSelectedRowReadable(Journey& j, const QString& payee, const QString& when)
{
    j.click(payee);
    const QStringList cut = j.gui([] {
        return cutWithRoomToSpare(registerList(), namesWritten, LGRAccountsDocumentController::regularTableFont());
    });
    EXPECT_TRUE(cut.isEmpty()) << when.toStdString() << ": " << cut.join("; ").toStdString();
}

QByteArray waterStatement()
{
    QByteArray qif = "!Type:Bank\n";
    for (int month = 1; month <= 6; ++month)
        qif += "D0" + QByteArray::number(month) + "/15/2026\nPNorthumbrian Water\nT-38.40\nLUtilities:Water Rates\n^\n"
            + "D0" + QByteArray::number(month) + "/20/2026\nPChild Benefit Office\nT102.40\nLIncome:Child Benefit\n^\n";
    return qif;
}

void keepTheFrame(const QSize& screenSize)
{
    Journey j;
    const QString statement = writeDownload(j, QStringLiteral("water.qif"), waterStatement());
    Launch launch;
    launch.screen = screenSize;
    QRect given;
    j.session(
        [&] {
            makeDocument(j, "Household", "Joint Current Account");
            addAccount(j, "Nationwide Building Society");
            showAccount(j, "Household", "Joint Current Account");
            showDrawer(j);
            j.waitUntil([&] { return j.showsText("Nationwide Building Society"); }, "the accounts drawer");
            given = settledFrame(j, "the drawer open");
            // Kept for the next start, which runs in a process of its own.
            QFile kept(j.home() + "/frame.txt");
            if (kept.open(QIODevice::WriteOnly))
                kept.write(QStringLiteral("%1 %2 %3 %4")
                               .arg(given.x())
                               .arg(given.y())
                               .arg(given.width())
                               .arg(given.height())
                               .toLatin1());
            expectFrame(j, given, "two accounts and the drawer");

            // A debit typed field after field, then entries with their categories.
            j.menuByKeys({ "Entry", "New Debit..." });
            j.waitForWindow("Debit");
            j.press(Qt::Key_Tab);
            j.type("38.40");
            j.press(Qt::Key_Tab);
            j.type("Northumbrian Water");
            j.press(Qt::Key_Tab);
            j.type("Water rates for March");
            j.press(Qt::Key_Return);
            waitForSheetToClose(j, "Debit");
            expectFrame(j, given, "a debit typed in");
            enterEntry(j, "New Debit...",
                { { "Amount:", "41.10" }, { "To:", "Northumbrian Water" }, { "Description:", "Water rates for April" },
                    { "Category:", "Utilities:Water Rates" } });
            enterEntry(j, "New Deposit...",
                { { "Amount:", "102.40" }, { "From:", "Child Benefit Office" }, { "Description:", "Child Benefit" },
                    { "Category:", "Income:Child Benefit" } });
            j.waitUntil([&] { return j.showsText("Child Benefit Office"); }, "the deposit in the register");
            expectFrame(j, given, "entries with their categories");
            expectSelectedRowReadable(j, "Child Benefit Office", "the deposit selected");
            expectSelectedRowReadable(j, "Water rates for April", "the water rates selected");

            j.menu({ "Schedule", "New Scheduled Debit..." });
            j.waitForWindow("Scheduled Debit");
            j.field("Amount:");
            j.type("38.40");
            j.field("To:");
            j.type("Northumbrian Water");
            j.button("OK");
            waitForSheetToClose(j, "Scheduled Debit");
            for (const char* view : { "Schedules", "Reconcile", "Account Summary", "Entries" }) {
                j.menu({ "View", view });
                expectFrame(j, given, QStringLiteral("the %1 view").arg(view));
            }
            showAccount(j, "Household", "Nationwide Building Society");
            expectFrame(j, given, "the other account");
            j.menu({ "Account", "All Accounts" });
            j.waitUntil([&] { return j.showsText("Child Benefit Office"); }, "the all-accounts register");
            expectFrame(j, given, "the all-accounts register");
            expectSelectedRowReadable(j, "Child Benefit Office", "the all-accounts register");
            showAccount(j, "Household", "Joint Current Account");
            expectFrame(j, given, "back to the first account");

            // A name the drawer cannot hold whole shows whole when the pointer rests on it.
            const bool drawerCuts = !j.gui([] {
                                          return cutNames(drawerList(), { "Nationwide Building Society" },
                                              LGRAccountsDocumentController::accountsListFont(), false);
                                      }).isEmpty();
            EXPECT_EQ(drawerTip(j, "Nationwide Building Society").toStdString(),
                drawerCuts ? std::string("Nationwide Building Society") : std::string());

            // The preview of a statement fits the screen, its OK within reach.
            openImport(j, "QIF File...", statement, "QIF Import Options");
            j.button("OK");
            j.waitForWindow("Importing From:  water.qif");
            const auto [preview, ok, screen] = j.gui([] {
                QWidget* front = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                                   : QApplication::activeWindow();
                QRect button;
                for (auto* each : front->findChildren<QAbstractButton*>())
                    if (each->isVisible() && each->text() == "OK")
                        button = QRect(each->mapToGlobal(QPoint()), each->size());
                return std::tuple(front->frameGeometry(), button, front->screen()->availableGeometry());
            });
            EXPECT_TRUE(screen.contains(preview)) << "the preview " << shown(preview).toStdString();
            EXPECT_TRUE(screen.contains(ok)) << "the preview's OK " << shown(ok).toStdString();
            const QStringList previewCut = j.gui([] {
                QWidget* front = QApplication::activeModalWidget();
                auto* list = front ? front->findChild<QTreeView*>() : nullptr;
                return cutNames(list, namesWritten, LGRAccountsDocumentController::regularTableFont(), false);
            });
            EXPECT_TRUE(previewCut.isEmpty()) << "the preview: " << previewCut.join("; ").toStdString();
            commitImportPreview(j, "water.qif", true);
            expectFrame(j, given, "the statement imported");
        },
        launch);

    j.session(
        [&] {
            j.waitForWindow("Household:  Joint Current Account");
            j.waitUntil([&] { return j.showsText("Child Benefit Office"); }, "the register after a relaunch");
            QFile kept(j.home() + "/frame.txt");
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            const QList<QByteArray> numbers = kept.readAll().split(' ');
            ASSERT_EQ(numbers.size(), 4);
            given = QRect(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt());
            expectFrame(j, given, "a relaunch");
            j.menu({ "View", "Schedules" });
            expectFrame(j, given, "the schedules after a relaunch");
            j.menu({ "View", "Entries" });
            expectFrame(j, given, "the entries after a relaunch");
            expectSelectedRowReadable(j, "Child Benefit Office", "after a relaunch");
        },
        launch);
    EXPECT_EQ(j.db().value("SELECT COUNT(*) FROM entries WHERE toFrom = 'Northumbrian Water'").toInt(), 8);
}

} // namespace

TEST(FrameJourney, TheRegisterKeepsItsFrameOnALaptopScreen)
{
    keepTheFrame(QSize(1280, 800));
}

TEST(FrameJourney, TheRegisterKeepsItsFrameOnALargeScreen)
{
    keepTheFrame(QSize(1920, 1080));
}

// A type chosen in Entry > Types shows whole on the selected row, as the same type chosen in the entry's sheet does.
TEST(FrameJourney, TheTypeColumnFitsATypeChosenFromTheEntryMenu)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Joint Current Account");
        enterEntry(j, "New Debit...", { { "Amount:", "38.40" }, { "To:", "Northumbrian Water" } });
        j.waitUntil([&] { return j.showsText("Northumbrian Water"); }, "the debit in the register");
        for (const char* type : { "ATM", "Cashier's Check" }) {
            j.click("Northumbrian Water");
            j.menu({ "Entry", "Types", type });
            j.waitUntil([&] { return j.showsText(type); }, QStringLiteral("the type %1 in the register").arg(type));
            const QStringList cut = j.gui([type] {
                return cutNames(registerList(), { type }, LGRAccountsDocumentController::regularTableFont(), true);
            });
            EXPECT_TRUE(cut.isEmpty()) << type << ": " << cut.join("; ").toStdString();
        }
    });
}
