// Households whose names a person must read under a window manager, as the window opens and as accounts, entries,
// renamings, fonts and relaunches come: the register window's room is decided from what its lists show now, so a name
// is never cut beside a column with room past its text (an empty Check or Type, a drawer wider than its names), names
// alike keep the letters that tell them apart, and a drag of the divider is the person's for the window width and
// fonts it was made at, and given back by a double-click. Widths are read from the accessibility tree in the bold of a
// selected row.

#include "journeys/JourneySteps.h"

#include "interface/views/QKDrawer.h"
#include "interface/views/VELMOutlineView.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRAccountsListModel.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMainWindow>
#include <QStyle>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cmath>

using namespace journey;

namespace householdNames {

int pictureBeside(const QTreeView* list)
{
    const auto* cell = dynamic_cast<const LGRAccountsListDelegate*>(list->itemDelegate());
    return cell ? static_cast<int>(std::ceil(cell->imageSize().width())) + cell->imagetoTextPadding() : 0;
}

// What a person reads of each text of the column titled so, as the accessibility tree gives the cell's text and its
// room on screen, in the bold of a selected row (after the account's picture in the drawer): the text, or where the
// room is short of it, "text: reads as <what fits>".
QStringList readOf(QTreeView* list, const QString& title)
{
    QStringList read;
    QAccessibleInterface* view = list ? QAccessible::queryAccessibleInterface(list) : nullptr;
    QAccessibleTableInterface* table = view ? view->tableInterface() : nullptr;
    if (!table)
        return { "no list" };
    const bool drawer = list == drawerList();
    int column = drawer ? 0 : -1;
    for (int c = 0; !drawer && c < table->columnCount(); ++c)
        if (list->model()->headerData(c, Qt::Horizontal).toString() == title)
            column = c;
    if (column < 0)
        return { "no column " + title };
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const int beside = drawer ? pictureBeside(list) : 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        QAccessibleInterface* cell = table->cellAt(row, column);
        const QString text = cell ? cell->text(QAccessible::Name).trimmed() : QString();
        // The drawer's row that shows or hides the hidden accounts spans the list and has no balance.
        if (text.isEmpty() || (drawer && table->cellAt(row, 1)->text(QAccessible::Name).trimmed().isEmpty()))
            continue;
        QFont bold = list->font();
        if (const QVariant own = list->model()->index(row, column).data(Qt::FontRole); own.canConvert<QFont>())
            bold = own.value<QFont>().resolve(list->font());
        bold.setBold(true);
        const int room = cell->rect().width() - margins - beside;
        const QString shown = QFontMetrics(bold).elidedText(text, Qt::ElideRight, room);
        read << (shown == text ? text : text + ": reads as " + shown);
    }
    return read;
}

// The names of these columns a person cannot read whole, once the room has stood still.
QString cutNames(Journey& j, const QStringList& registerColumns)
{
    const auto look = [registerColumns] {
        QStringList cut = readOf(drawerList(), "Accounts").filter(": reads as ");
        for (const QString& title : registerColumns)
            cut << readOf(shownRegisterList(), title).filter(": reads as ");
        return cut;
    };
    return settledLook(j, "the room settled", look, [](const QStringList&) { return true; }).join("; ");
}

// Room kept beside a cut name, as the window stands: a column empty in every row whose title shows whole (Check, Type),
// or a drawer's name column wider than its widest name, while a name of either list is cut.
QString roomBesideCutNames()
{
    QTreeView* list = shownRegisterList();
    VELMOutlineView* drawer = drawerList();
    if (!list || !drawer)
        return "no register and drawer";
    const bool cut = !readOf(drawer, "Accounts").filter(": reads as ").isEmpty()
        || !readOf(list, "To/From").filter(": reads as ").isEmpty()
        || !readOf(list, "Category").filter(": reads as ").isEmpty();
    if (!cut)
        return QString();
    QStringList roomy;
    const QHeaderView* header = list->header();
    QFont bold = header->font();
    bold.setBold(true);
    const int margins = 2 * list->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int c = 0; c < header->count(); ++c) {
        const QString title = list->model()->headerData(c, Qt::Horizontal).toString();
        if (header->isSectionHidden(c) || (title != "Check" && title != "Type"))
            continue;
        bool empty = true;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            empty = empty && list->model()->index(row, c).data().toString().trimmed().isEmpty();
        if (empty && header->sectionSize(c) >= QFontMetrics(bold).horizontalAdvance(title) + margins)
            roomy << QStringLiteral("%1 %2 wide, empty in every row").arg(title).arg(header->sectionSize(c));
    }
    int widest = 0;
    for (int row = 0; row < drawer->model()->rowCount(); ++row) {
        const QModelIndex index = drawer->model()->index(row, 0);
        if (drawer->model()->index(row, 1).data().toString().isEmpty())
            continue;
        QFont name = drawer->font();
        if (const QVariant own = index.data(Qt::FontRole); own.canConvert<QFont>())
            name = own.value<QFont>().resolve(drawer->font());
        name.setBold(true);
        widest = std::max(widest, QFontMetrics(name).horizontalAdvance(index.data().toString()));
    }
    const int drawerNames = drawer->header()->sectionSize(0);
    if (drawerNames > widest + pictureBeside(drawer) + 12)
        roomy << QStringLiteral("the drawer's names %1 wide for %2").arg(drawerNames).arg(widest + pictureBeside(drawer));
    return roomy.join("; ");
}

// What the drawer shows of the name: its text as a person reads it.
QString drawerReads(Journey& j, const QString& name)
{
    const QStringList read = settledLook(
        j, "the drawer settled", [] { return readOf(drawerList(), "Accounts"); },
        [](const QStringList& read) { return !read.isEmpty(); });
    for (const QString& one : read)
        if (one == name || one.startsWith(name + ": reads as "))
            return one == name ? name : one.mid(name.size() + 11);
    return QString();
}

void enterBills(Journey& j)
{
    const struct {
        const char* sheet;
        const char* amount;
        const char* toFrom;
        const char* description;
        const char* category;
    } bills[] = {
        { "New Debit...", "64.20", "Northumbrian Water", "Quarterly water charge", "Utilities:Water Rates" },
        { "New Debit...", "88.15", "Bord Gais Energy", "Gas bill", "Utilities:Gas" },
        { "New Deposit...", "2150.00", "Acme Ltd", "Salary", "Income:Salary" },
        { "New Debit...", "112.40", "Tesco", "Weekly shop", "Groceries" },
        { "New Debit...", "145.00", "Council", "Council tax", "Housing" },
    };
    for (const auto& bill : bills)
        enterEntry(j, bill.sheet,
            { { "Amount:", bill.amount },
                { bill.sheet[4] == 'D' && bill.sheet[6] == 'b' ? "To:" : "From:", bill.toFrom },
                { "Description:", bill.description }, { "Category:", bill.category } });
    j.waitUntil([&] { return j.showsText("Council tax"); }, "the bills in the register");
}

// Where the divider is: the drawer's width.
int drawerWidth(Journey& j)
{
    return settledLook(
        j, "the divider settled",
        [] {
            const QKDrawer* drawer = shownRegisterWindow()->findChild<QKDrawer*>();
            return drawer && drawer->isVisible() ? drawer->width() : 0;
        },
        [](const int& width) { return width > 0; });
}

bool dragStands(Journey& j)
{
    return j.menuItemEnabled({ "View", "Columns", "Fit Columns to Window" });
}

QPointer<QWidget> registerWindow(Journey& j)
{
    return QPointer<QWidget>(j.gui([] { return static_cast<QWidget*>(shownRegisterWindow()); }));
}

// A household on a 1280x800 laptop, the window as the program opens it: with the water bill selected, where its payee
// and category are cut, Check and Type (empty in every row) have given their room down to their titles' first letters
// and the drawer keeps no room past its names; so too once "Joint Current" is renamed "Joint Current Account" and a
// building society's account is added.
TEST(HouseholdNamesJourney, NoColumnKeepsRoomBesideAHouseholdsCutNames)
{
    if (!underWindowManager())
        GTEST_SKIP() << "frames are the window manager's: run under scripts/with-window-manager";
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Joint Current", "2450.00");
        addAccount(j, "Savings", "8200.00");
        showAccount(j, "Household", "Joint Current");
        enterBills(j);
        showDrawer(j);
        j.waitUntil([&] { return j.showsText("Savings"); }, "the accounts drawer");
        j.click("Northumbrian Water");
        keepRoomPicture(j, "household-names-water-selected");
        cutNames(j, { "To/From", "Category" });
        EXPECT_EQ(j.gui([] { return roomBesideCutNames(); }).toStdString(), "") << "the water bill selected";

        j.menu({ "Account", "Edit Account..." });
        j.waitForWindow("Account Settings");
        j.field("Name:");
        j.type("Joint Current Account");
        j.button("OK");
        waitForSheetToClose(j, "Account Settings");
        j.waitUntil([&] { return j.showsText("Joint Current Account"); }, "the account renamed");
        addAccount(j, "Nationwide Building Society", "18400.00");
        showAccount(j, "Household", "Joint Current Account");
        j.click("Northumbrian Water");
        keepRoomPicture(j, "household-names-renamed");
        cutNames(j, { "To/From", "Category" });
        EXPECT_EQ(j.gui([] { return roomBesideCutNames(); }).toStdString(), "") << "renamed, a third account";

    });
}

// A landlord on a 1366x768 laptop begins with "Cash", then two accounts at one bank whose names begin alike: each
// reads at least "Nationwide Fl…" / "Nationwide Bu…" in the drawer as they come, with entries, and after a relaunch.
// Maximised at Fonts 14 the person drags the divider: the drag stands there, and there only; at Fonts 12 and in the
// window restored the program's own layout stands; a double-click on the divider gives the layout back to the program.
TEST(HouseholdNamesJourney, NamesAlikeStayApartAsAccountsComeAndADragStaysWhereItWasMade)
{
    if (!underWindowManager())
        GTEST_SKIP() << "frames are the window manager's: run under scripts/with-window-manager";
    const QString current = QStringLiteral("Nationwide FlexDirect Current Account");
    const QString mortgage = QStringLiteral("Nationwide Buy To Let Mortgage");
    Journey j;
    const auto expectApart = [&](const QString& where) {
        const QString a = drawerReads(j, current);
        const QString b = drawerReads(j, mortgage);
        EXPECT_TRUE(a.startsWith("Nationwide Fl")) << where.toStdString() << ": \"" << a.toStdString() << "\"";
        EXPECT_TRUE(b.startsWith("Nationwide Bu")) << where.toStdString() << ": \"" << b.toStdString() << "\"";
    };
    j.session([&] {
        makeDocument(j, "Lettings", "Cash", "120.00");
        showDrawer(j);
        j.waitUntil([&] { return j.showsText("Cash"); }, "the accounts drawer");
        addAccount(j, current, "1850.00");
        addAccount(j, mortgage, "-184500.00");
        j.waitUntil([&] { return j.showsText(mortgage); }, "the second account at the bank in the drawer");
        expectApart("the accounts come");
        showAccount(j, "Lettings", "Cash");
        enterEntry(j, "New Debit...",
            { { "Amount:", "45.00" }, { "To:", "Harbour View Window Cleaning" }, { "Description:", "Flat 2 windows" },
                { "Category:", "Property:Maintenance" } });
        j.waitUntil([&] { return j.showsText("Harbour View Window Cleaning"); }, "the entry in the register");
        keepRoomPicture(j, "names-alike-entries");
        expectApart("an entry");
    });
    j.session([&] {
        j.waitForWindow("Lettings:  Cash");
        if (!j.gui([] { return drawerList() != nullptr && drawerList()->isVisible(); }))
            showDrawer(j);
        j.waitUntil([&] { return j.showsText(mortgage); }, "the accounts drawer after a relaunch");
        keepRoomPicture(j, "names-alike-relaunched");
        expectApart("a relaunch");

        // The program's own layout at Fonts 12 and 14, maximised.
        const int restored = drawerWidth(j);
        j.gui([] { shownRegisterWindow()->showMaximized(); });
        j.waitUntil([&] { return j.gui([] { return shownRegisterWindow()->isMaximized(); }); }, "maximised");
        const int ownAt12 = drawerWidth(j);
        chooseFontSize(j, 14);
        const int ownAt14 = drawerWidth(j);
        EXPECT_FALSE(dragStands(j)) << "a drag standing before the person made one";

        // Dragged 120 towards the drawer's edge: the drag stands at Fonts 14 in the maximised window.
        const auto [from, right] = j.gui([] {
            QKDrawer* drawer = shownRegisterWindow()->findChild<QKDrawer*>();
            return std::pair(dividerGrip(), drawer->geometry().left() > shownRegisterWindow()->width() / 2);
        });
        j.dragControl(registerWindow(j), "the drawer's divider", from, from + QPoint(right ? 120 : -120, 0));
        const int dragged = drawerWidth(j);
        EXPECT_LT(dragged, ownAt14) << "the divider dragged";
        EXPECT_TRUE(dragStands(j)) << "the drag";

        // Fonts 12: the program's own layout; Fonts 14 again: the drag.
        chooseFontSize(j, 12, 14);
        EXPECT_EQ(drawerWidth(j), ownAt12) << "Fonts 12 after a drag at Fonts 14";
        EXPECT_FALSE(dragStands(j)) << "a drag carried to another font";
        chooseFontSize(j, 14);
        EXPECT_EQ(drawerWidth(j), dragged) << "Fonts 14 again";
        // The window restored (another width): the program's own.
        j.gui([] { shownRegisterWindow()->showNormal(); });
        j.waitUntil([&] { return j.gui([] { return !shownRegisterWindow()->isMaximized(); }); }, "restored");
        EXPECT_FALSE(dragStands(j)) << "a drag carried to another window width";
        j.gui([] { shownRegisterWindow()->showMaximized(); });
        j.waitUntil([&] { return j.gui([] { return shownRegisterWindow()->isMaximized(); }); }, "maximised again");
        EXPECT_EQ(drawerWidth(j), dragged) << "maximised again at Fonts 14";

        // A double-click on the divider: the program's own layout, and nothing for Fit Columns to give back.
        const QPoint grip = j.gui([] { return dividerGrip(); });
        j.doubleClickControl(registerWindow(j), "the drawer's divider", grip);
        EXPECT_EQ(drawerWidth(j), ownAt14) << "the divider double-clicked";
        EXPECT_FALSE(dragStands(j)) << "the divider double-clicked";
        chooseFontSize(j, 12, 14);
        j.gui([] { shownRegisterWindow()->showNormal(); });
        EXPECT_EQ(drawerWidth(j), restored) << "the window restored at Fonts 12";
    });
}

} // namespace householdNames
