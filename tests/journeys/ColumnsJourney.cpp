// The names a household writes read whole on every row of the register, the selected one (drawn in bold) included,
// and in the accounts drawer beside it; a column the person drags wider stays wider after the next entry, a window
// resize and a relaunch; the window stays on its screen whatever its figures and buttons.

#include "journeys/JourneySteps.h"

#include "interface/views/LGRColumnWidths.h"
#include "interface/views/VELMOutlineView.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRAccountsListModel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cmath>

using journey::Journey;
using namespace journey;

namespace {

const QSize laptopScreen(1280, 800);
const QSize desktopScreen(1440, 900);
// How far the person narrows the window by its edge: as much as the drag widened To/From, the room the names can give
// back while each keeps a readable width (below that the list scrolls sideways, as the window may now be narrow enough
// for).
constexpr int narrowing = 80;

struct HouseholdEntry {
    const char* payee;
    const char* category;
    const char* amount;
    bool deposit;
};

const QList<HouseholdEntry> householdEntries { { "Leeds City Council", "Home:Council Tax", "112.00", false },
    { "Oakfield Lettings", "Home:Rent", "850.00", false }, { "Sainsbury's", "Groceries", "64.20", false },
    { "St Mary's School", "Children:School", "45.00", false }, { "HMRC", "Income:Other Income", "120.00", true } };

QStringList householdNames()
{
    QStringList names;
    for (const HouseholdEntry& entry : householdEntries)
        names << entry.payee << entry.category;
    return names;
}

// A month of 30 entries of the same household, as a bank's statement brings them.
QByteArray monthStatement()
{
    QByteArray qif = "!Type:Bank\n";
    for (int day = 1; day <= 30; ++day) {
        const HouseholdEntry& entry = householdEntries.at(day % householdEntries.size());
        qif += "D05/" + QByteArray::number(day).rightJustified(2, '0') + "/2026\nP" + entry.payee + "\nT"
            + (entry.deposit ? "" : "-") + entry.amount + "\nL" + entry.category + "\n^\n";
    }
    return qif;
}

// The register's entry list of the front window (the import preview is one too), else of any window.
LGRAccountEntryOutlineView* shownList()
{
    LGRAccountEntryOutlineView* found = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        for (auto* list : window->findChildren<LGRAccountEntryOutlineView*>())
            if (list->isVisible() && (!found || window == QApplication::activeWindow()))
                found = list;
    return found;
}

QStringList cutInRegister(Journey& j, const QStringList& names, bool selectedOnly)
{
    return j.gui(
        [&] { return cutNames(shownList(), names, LGRAccountsDocumentController::regularTableFont(), selectedOnly); });
}

// The width of the front register's column with this title.
int columnWidth(Journey& j, const QString& title)
{
    return j.gui([&] {
        LGRAccountEntryOutlineView* list = shownList();
        if (!list)
            return -1;
        for (int c = 0; c < list->header()->count(); ++c)
            if (list->model()->headerData(c, Qt::Horizontal).toString() == title && !list->header()->isSectionHidden(c))
                return list->header()->sectionSize(c);
        return -1;
    });
}

// The register window inside its screen's usable area.
void expectOnScreen(Journey& j, const char* when)
{
    // The drawer and the lists size themselves over a few turns of the event loop after a change.
    j.waitUntil(
        [&] {
            return j.gui([] {
                QWidget* window = shownList() ? shownList()->window() : nullptr;
                return window && window->screen()->availableGeometry().contains(window->frameGeometry());
            });
        },
        QStringLiteral("the window inside its screen (%1)").arg(when));
    const auto [frame, screen] = j.gui([] {
        QWidget* window = shownList() ? shownList()->window() : nullptr;
        return window ? std::pair(window->frameGeometry(), window->screen()->availableGeometry())
                      : std::pair(QRect(), QRect());
    });
    EXPECT_TRUE(screen.contains(frame)) << when << ": the window " << frame.width() << " x " << frame.height() << " at "
                                        << frame.x() << "," << frame.y() << " on a screen of " << screen.width();
}

// Each entry's row chosen in turn by a click on its payee; each name of the selected row whole.
void expectSelectedRowsWhole(Journey& j, const QList<HouseholdEntry>& entries, const char* when)
{
    for (const HouseholdEntry& entry : entries) {
        j.click(entry.payee);
        const QStringList cut = j.gui([] {
            return cutWithRoomToSpare(shownList(), householdNames(), LGRAccountsDocumentController::regularTableFont());
        });
        EXPECT_TRUE(cut.isEmpty()) << when << ", " << entry.payee << " selected: " << cut.join("; ").toStdString();
    }
}

} // namespace

namespace {

// The figure columns of the front register that do not show whole inside its list (scrolled out or past its right
// edge), each with where it lies; empty when every figure shows.
QString figuresOutOfView(Journey& j)
{
    return j.gui([] { return journey::figuresOutOfView(shownList()); });
}

// Drags the divider at the right of the column with this title by dx, and waits for the column to settle.
int dragDivider(Journey& j, const QString& title, int dx)
{
    const auto [header, divider] = j.gui([title] {
        QHeaderView* header = shownList()->header();
        for (int c = 0; c < header->count(); ++c)
            if (header->model()->headerData(c, Qt::Horizontal).toString() == title)
                return std::pair(QPointer<QWidget>(header->viewport()),
                    QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) - 1, header->height() / 2));
        return std::pair(QPointer<QWidget>(), QPoint());
    });
    j.dragControl(header, "the " + title + " divider", divider, divider + QPoint(dx, 0));
    int dragged = columnWidth(j, title);
    j.waitUntil(
        [&] {
            const int now = columnWidth(j, title);
            return std::exchange(dragged, now) == now;
        },
        "the dragged column settled");
    return dragged;
}

} // namespace

TEST(ColumnsJourney, NamesReadWholeOnTheSelectedRowAndADraggedColumnStaysWide)
{
    Journey j;
    const QString month = writeDownload(j, QStringLiteral("may.qif"), monthStatement());
    Launch small;
    small.screen = laptopScreen;
    Launch large;
    large.screen = desktopScreen;
    j.session(
        [&] {
            makeDocument(j, "Household", "Current Account");
            for (const HouseholdEntry& entry : householdEntries)
                enterEntry(j, entry.deposit ? "New Deposit..." : "New Debit...",
                    { { "Amount:", entry.amount }, { entry.deposit ? "From:" : "To:", entry.payee },
                        { "Category:", entry.category } });
            j.waitUntil([&] { return j.showsText("HMRC"); }, "the household in the register");
            addAccount(j, "Savings");
            showAccount(j, "Household", "Current Account");
            showDrawer(j);
            j.waitUntil([&] { return j.showsText("Savings"); }, "the accounts drawer");
            expectSelectedRowsWhole(j, householdEntries, "on 1280 x 800");
            // A name the drawer's width cuts shows whole in its tooltip.
            for (const QString& account : { QStringLiteral("Current Account"), QStringLiteral("Savings") }) {
                const bool cut = !j.gui([account] {
                                       return cutNames(drawerList(), { account },
                                           LGRAccountsDocumentController::accountsListFont(), false);
                                   }).isEmpty();
                EXPECT_EQ(drawerTip(j, account).toStdString(), cut ? account.toStdString() : std::string());
            }
            expectOnScreen(j, "the household with its drawer");

            // The person drags To/From's divider 80 points to the right.
            const int before = columnWidth(j, "To/From");
            const auto [header, divider] = j.gui([] {
                QHeaderView* header = shownList()->header();
                for (int c = 0; c < header->count(); ++c)
                    if (header->model()->headerData(c, Qt::Horizontal).toString() == "To/From")
                        return std::pair(QPointer<QWidget>(header->viewport()),
                            QPoint(
                                header->sectionViewportPosition(c) + header->sectionSize(c) - 1, header->height() / 2));
                return std::pair(QPointer<QWidget>(), QPoint());
            });
            j.dragControl(header, "the To/From divider", divider, divider + QPoint(80, 0));
            // The header takes the pointer's last place once the event loop has turned.
            int dragged = columnWidth(j, "To/From");
            j.waitUntil(
                [&] {
                    const int now = columnWidth(j, "To/From");
                    return std::exchange(dragged, now) == now;
                },
                "the dragged column settled");
            // Beside a drawer as wide as its names ask, the other names give way down to their readable width.
            EXPECT_GE(dragged, before + 40) << "the drag widened the column";

            // The next entry: the column stays.
            enterEntry(j, "New Debit...",
                { { "Amount:", "12.00" }, { "To:", "Oakfield Lettings" }, { "Category:", "Home:Rent" } });
            j.waitUntil([&] { return j.gui([] { return shownList()->model()->rowCount() == 6; }); },
                "the next entry in the register");
            EXPECT_EQ(columnWidth(j, "To/From"), dragged) << "after the next entry";

            // The person narrows the window by its edge (the window manager's part): the column gives way as far as
            // the figures need, and comes back when the window is wide again.
            j.gui([] {
                QWidget* window = shownList()->window();
                window->resize(window->width() - narrowing, window->height());
            });
            j.waitUntil([&] { return figuresOutOfView(j).isEmpty(); }, "the figures in view in the narrowed window");
            j.gui([] {
                QWidget* window = shownList()->window();
                window->resize(window->width() + narrowing, window->height());
            });
            j.waitUntil([&] { return columnWidth(j, "To/From") == dragged; }, "To/From at its dragged width again");
            j.gui([] {
                QWidget* window = shownList()->window();
                window->resize(window->width() - narrowing, window->height());
            });
            const int givenWidth = j.gui([] { return shownList()->window()->width(); });

            // Figures as large as the register takes, in the second account: the window stays on the screen.
            showAccount(j, "Household", "Savings");
            enterEntry(j, "New Debit...", { { "Amount:", "9999999999999.99" }, { "To:", "Oakfield Lettings" } });
            j.waitUntil([&] { return j.visibleTexts().join(' ').contains("9,999,999,999,999.99"); },
                "the large debit in the register");
            expectOnScreen(j, "with the large debit");

            // Savings removed: the other account shows (the title names no account while the document holds one), and
            // the window keeps the width it was given.
            j.menu({ "Account", "Remove Account..." });
            const QString question = "Are you sure you want to permanently remove the Account \"Savings\"?";
            j.waitForWindow(question);
            j.waitUntil(
                [&] {
                    return j.gui([] {
                        for (QWidget* window : QApplication::topLevelWidgets())
                            for (auto* button : window->findChildren<QAbstractButton*>())
                                if (button->isVisible() && button->text() == "OK")
                                    return button->isEnabled();
                        return false;
                    });
                },
                "the removal's OK after its countdown");
            j.button("OK");
            j.waitForWindow("Household");
            j.waitUntil([&] { return j.showsText("HMRC"); }, "Current Account in the register");
            j.waitUntil([&] { return j.gui([] { return shownList()->window()->width(); }) == givenWidth; },
                QStringLiteral("the window at its given width %1 (it is %2, its least %3)")
                    .arg(givenWidth)
                    .arg(j.gui([] { return shownList()->window()->width(); }))
                    .arg(j.gui([] { return shownList()->window()->minimumSizeHint().width(); })));
        },
        small);
    EXPECT_EQ(j.db().value("SELECT COUNT(*) FROM accounts WHERE name = 'Savings'").toInt(), 0);
    EXPECT_EQ(j.db().value("SELECT COUNT(*) FROM accounts WHERE name = 'Current Account'").toInt(), 1);

    j.session(
        [&] {
            j.waitForWindow("Household");
            j.waitUntil([&] { return j.showsText("HMRC"); }, "the household in the register");
            const int whole = j.gui([] {
                QFont bold = LGRAccountsDocumentController::regularTableFont();
                bold.setBold(true);
                return QFontMetrics(bold).horizontalAdvance("Leeds City Council");
            });
            // The window comes back at the narrowed frame it was left with; widened again, the dragged width stands.
            j.gui([] {
                QWidget* window = shownList()->window();
                window->resize(window->width() + narrowing, window->height());
            });
            j.waitUntil([&] { return columnWidth(j, "To/From") >= whole + 40; }, "the dragged width after a relaunch");
            // The window as wide as the screen (the window manager's part; the drawer holds the large balance), the
            // columns fitted to the window again, a month of the household's entries: the preview and then the
            // register show every name whole.
            j.gui([] {
                QWidget* window = shownList()->window();
                window->resize(window->screen()->availableGeometry().width(), window->height());
                window->move(window->screen()->availableGeometry().left(), window->y());
            });
            j.menu({ "View", "Columns", "Fit Columns to Window" });
            j.waitUntil([&] { return columnWidth(j, "To/From") < whole + 60; }, "To/From fitted to its names");
            openImport(j, "QIF File...", month, "QIF Import Options");
            j.button("OK");
            j.waitForWindow("Importing From:  may.qif");
            const QStringList preview = cutInRegister(j, householdNames(), false);
            EXPECT_TRUE(preview.isEmpty()) << "the import preview: " << preview.join("; ").toStdString();
            commitImportPreview(j, "may.qif", true);
            j.waitUntil([&] { return j.gui([] { return shownList()->model()->rowCount() >= 36; }); },
                "the month in the register");
            expectSelectedRowsWhole(
                j, { householdEntries.at(0), householdEntries.at(3), householdEntries.at(4) }, "a month on 1440 x 900");
            const QStringList monthCut = cutInRegister(j, householdNames(), false);
            EXPECT_TRUE(monthCut.isEmpty()) << "every row of the month: " << monthCut.join("; ").toStdString();
            expectOnScreen(j, "a month on 1440 x 900");
        },
        large);
}

// A name column dragged wide takes its room from the other names, never from the figures: Amount and Balance stay in
// the list, also when the window is made narrow and when the document opens on a smaller screen. The Date column
// stands at its dates.
TEST(ColumnsJourney, AWidenedNameTakesFromTheOtherNamesAndTheFiguresStayInView)
{
    Journey j;
    Launch large;
    large.screen = QSize(1920, 1080);
    Launch small;
    small.screen = laptopScreen;
    j.session(
        [&] {
            makeDocument(j, "Household", "Bank of Ireland Current Account", "123,456.78");
            for (const HouseholdEntry& entry : householdEntries)
                enterEntry(j, entry.deposit ? "New Deposit..." : "New Debit...",
                    { { "Amount:", entry.amount }, { entry.deposit ? "From:" : "To:", entry.payee },
                        { "Category:", entry.category } });
            j.waitUntil([&] { return j.showsText("HMRC"); }, "the household in the register");
            j.gui([] {
                QWidget* window = shownList()->window();
                window->resize(1400, window->height());
            });
            j.waitUntil([&] { return j.gui([] { return shownList()->window()->width() == 1400; }); }, "1400 wide");
            EXPECT_EQ(figuresOutOfView(j), QString()) << "as the register opens";

            // To/From dragged far to the right: it widens, the figures stay.
            const int before = columnWidth(j, "To/From");
            const int widened = dragDivider(j, "To/From", 500);
            EXPECT_GT(widened, before + 50) << "the drag widened To/From";
            EXPECT_EQ(figuresOutOfView(j), QString()) << "after To/From was dragged wide";
            // Description dragged wide as well.
            dragDivider(j, "Description", 400);
            EXPECT_EQ(figuresOutOfView(j), QString()) << "after Description was dragged wide";

            // Date at its dates, dragged narrower: no narrower than its widest date drawn bold.
            const int date = columnWidth(j, "Date");
            const int narrowed = dragDivider(j, "Date", -200);
            const int dates = j.gui([] {
                LGRAccountEntryOutlineView* list = shownList();
                QStringList texts;
                for (int c = 0; c < list->header()->count(); ++c)
                    if (list->model()->headerData(c, Qt::Horizontal).toString() == "Date")
                        for (int row = 0; row < list->shownRowCount(); ++row)
                            texts << list->rowIndex(row, c).data().toString();
                return LGRColumnWidths::widthForTexts(LGRAccountsDocumentController::regularTableFont(), texts);
            });
            EXPECT_LE(date, dates + 16) << "the Date column opens at the dates it shows, not the widest possible";
            EXPECT_LE(narrowed, date) << "the Date column dragged narrower";
            EXPECT_GE(narrowed, dates) << "a date cut";

            // The window narrowed by its edge: the widened names give way, the figures stay.
            j.gui([] {
                QWidget* window = shownList()->window();
                window->resize(window->width() - 100, window->height());
            });
            j.waitUntil([&] { return figuresOutOfView(j).isEmpty(); },
                "the figures in view in a narrow window: " + figuresOutOfView(j));
        },
        large);
    j.session(
        [&] {
            j.waitForWindow("Household");
            j.waitUntil([&] { return j.showsText("HMRC"); }, "the household in the register");
            j.waitUntil([&] { return figuresOutOfView(j).isEmpty(); },
                "the figures in view on a smaller screen: " + figuresOutOfView(j));
        },
        small);
}
