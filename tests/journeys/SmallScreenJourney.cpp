// A household with six-figure sums on a small screen (a netbook's 1024 x 600) under a window manager: the register
// window with its accounts drawer open fits the screen, frame and all; every button of its rows keeps its whole title
// and answers the mouse and the keys; the Amount and Balance cells show their whole figures and the column titles
// their whole height, at the default font and with Preferences > Fonts at 14.

#include "journeys/JourneySteps.h"

#include "interface/views/QKDrawer.h"
#include "interface/views/VELMOutlineView.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRAccountsListModel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace journey;

namespace {

LGRAccountEntryOutlineView* entryList()
{
    return qobject_cast<LGRAccountEntryOutlineView*>(shownRegisterList());
}

// The entries the register's list shows (a name there may be cut to an ellipsis on a small screen).
int shownEntries(Journey& j)
{
    return j.gui([] { return entryList() ? entryList()->shownRowCount() : -1; });
}

QString shown(const QRect& r)
{
    return QStringLiteral("%1 x %2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// What does not fit: the window's frame outside the screen's usable area, a window whose least size (with the window
// manager's frame) is larger than the screen, the drawer closed. Empty when it all fits.
QString outOfScreen()
{
    QMainWindow* window = shownRegisterWindow();
    if (!window)
        return QStringLiteral("no register window");
    QStringList faults;
    const QRect screen = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QSize border = frame.size() - window->size();
    // Room left for a desktop's panel along one edge.
    constexpr int panel = 40;
    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint()) + border;
    if (!screen.contains(frame))
        faults << QStringLiteral("the window %1 on a screen of %2").arg(shown(frame), shown(screen));
    if (least.width() > screen.width() || least.height() > screen.height() - panel)
        faults << QStringLiteral("the window's least size %1 x %2").arg(least.width()).arg(least.height());
    auto* drawer = window->findChild<QKDrawer*>();
    if (!drawer || !drawer->isVisible())
        faults << QStringLiteral("the accounts drawer closed");
    return faults.join("; ");
}

// The buttons of the register's view whose title is cut (narrower than the title with the button's margins) or that
// lie outside the window.
QStringList cutButtons()
{
    QMainWindow* window = shownRegisterWindow();
    QStringList cut;
    for (QAbstractButton* button : window ? window->findChildren<QAbstractButton*>() : QList<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty() || button->window() != window)
            continue;
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const int need = button->fontMetrics().horizontalAdvance(button->text()) + margin;
        const QRect inWindow(button->mapTo(window, QPoint(0, 0)), button->size());
        if (button->width() < need || !window->rect().contains(inWindow))
            cut << QStringLiteral("\"%1\" %2 of %3 at %4").arg(button->text()).arg(button->width()).arg(need).arg(
                       inWindow.x());
    }
    return cut;
}

// The Amount and Balance cells of the register that do not show their whole text: narrower than it, or out of the
// list's reach (past its right edge with no scrolling to bring them in: where the names have given way as far as they
// read, the list scrolls sideways rather than cut a figure).
QStringList cutFigures()
{
    LGRAccountEntryOutlineView* list = entryList();
    if (!list)
        return { "no register list" };
    QStringList figures;
    QStringList out;
    QHeaderView* header = list->header();
    const int reach = list->viewport()->width() + list->horizontalScrollBar()->maximum();
    for (int c = 0; c < header->count(); ++c) {
        const QString title = list->model()->headerData(c, Qt::Horizontal).toString();
        if (title != "Amount" && title != "Balance")
            continue;
        const int left = header->sectionPosition(c);
        if (header->isSectionHidden(c) || left + header->sectionSize(c) > reach)
            out << QStringLiteral("%1 out of reach of a list %2 wide").arg(title).arg(list->viewport()->width());
        for (int row = 0; row < list->shownRowCount(); ++row)
            if (const QString text = list->rowIndex(row, c).data().toString().trimmed(); !text.isEmpty())
                figures << text;
    }
    return out + cutNames(list, figures, LGRAccountsDocumentController::regularTableFont(), false);
}

// The Amount and Balance cells of the rows in view that a screen reader finds anywhere but whole within the list's
// sight, with the list scrolled fully left and fully right (it is left where it was): where the list scrolls sideways
// the figures stay whole at its right edge.
QStringList figuresOutOfSight()
{
    LGRAccountEntryOutlineView* list = entryList();
    QAccessibleInterface* reader = list ? QAccessible::queryAccessibleInterface(list) : nullptr;
    QAccessibleTableInterface* table = reader ? reader->tableInterface() : nullptr;
    if (!table)
        return { "no register list a screen reader can read" };
    QScrollBar* bar = list->horizontalScrollBar();
    const int was = bar->value();
    const QRect sight(list->viewport()->mapToGlobal(QPoint(0, 0)), list->viewport()->size());
    QStringList out;
    for (const int place : { bar->minimum(), bar->maximum() }) {
        bar->setValue(place);
        for (int c = 0; c < table->columnCount(); ++c) {
            const QString title = list->model()->headerData(c, Qt::Horizontal).toString();
            if ((title != "Amount" && title != "Balance") || list->header()->isSectionHidden(c))
                continue;
            for (int row = 0; row < table->rowCount(); ++row) {
                QAccessibleInterface* cell = table->cellAt(row, c);
                if (!cell)
                    continue;
                const QRect rect = cell->rect();
                const QString text = cell->text(QAccessible::Name).trimmed();
                // Rows above or below the sight are not shown.
                if (text.isEmpty() || rect.bottom() < sight.top() || rect.top() > sight.bottom())
                    continue;
                if (!sight.contains(rect))
                    out << QStringLiteral("%1 \"%2\" at %3..%4 beside a list %5..%6 scrolled to %7")
                               .arg(title, text)
                               .arg(rect.left())
                               .arg(rect.right())
                               .arg(sight.left())
                               .arg(sight.right())
                               .arg(place);
            }
        }
    }
    bar->setValue(was);
    return out;
}

// The register's column titles cut at the top or the bottom: the header lower than a line of its font.
QString cutTitles()
{
    LGRAccountEntryOutlineView* list = entryList();
    if (!list)
        return QStringLiteral("no register list");
    const int line = QFontMetrics(list->header()->font()).height();
    return list->header()->height() < line
        ? QStringLiteral("titles %1 high under a header %2 high").arg(line).arg(list->header()->height())
        : QString();
}

void expectReadable(Journey& j, const char* when)
{
    j.waitUntil([&] { return j.gui([] { return outOfScreen(); }).isEmpty(); },
        QStringLiteral("the window with its drawer on the screen (%1): %2").arg(when, j.gui([] { return outOfScreen(); })));
    const QStringList buttons = j.gui([] { return cutButtons(); });
    EXPECT_TRUE(buttons.isEmpty()) << when << ": " << buttons.join("; ").toStdString();
    j.waitUntil([&] { return j.gui([] { return cutFigures(); }).isEmpty(); },
        QStringLiteral("whole figures (%1): %2").arg(when, j.gui([] { return cutFigures(); }).join("; ")));
    EXPECT_EQ(j.gui([] { return figuresOutOfSight(); }).join("; ").toStdString(), "") << when;
    EXPECT_EQ(j.gui([] { return cutTitles(); }).toStdString(), "") << when;
}

// Preferences > General > Fonts: the size beside each font (entries and accounts) clicked, typed over and OK.
void setFontSizes(Journey& j, const QString& size)
{
    j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    j.waitForWindow("Preferences");
    j.click("General");
    for (const QString& label : { QStringLiteral("Entries:"), QStringLiteral("Accounts:") }) {
        // The editable box in the label's row.
        const QPointer<QWidget> box = j.gui([label] {
            QWidget* found = nullptr;
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* title = qobject_cast<QLabel*>(widget); title && title->isVisible() && title->text() == label)
                    for (QWidget* other : QApplication::allWidgets())
                        if (auto* sizes = qobject_cast<QComboBox*>(other); sizes && sizes->isVisible()
                            && sizes->isEditable() && sizes->window() == title->window()
                            && std::abs(sizes->mapToGlobal(sizes->rect().center()).y()
                                   - title->mapToGlobal(title->rect().center()).y())
                                < title->height())
                            found = sizes->lineEdit();
            return QPointer<QWidget>(found);
        });
        j.clickControl(box, "the font size beside " + label);
        j.press(Qt::Key_A, Qt::ControlModifier);
        j.type(size);
        j.press(Qt::Key_Tab);
    }
    j.button("OK");
    j.waitForWindowToClose("Preferences");
}

} // namespace

TEST(SmallScreenJourney, TheRegisterWithItsDrawerFitsASmallScreenAtEveryFontSize)
{
    if (!underWindowManager())
        GTEST_SKIP() << "the window's frame is the window manager's: run under scripts/with-window-manager";
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Building Society", "123456.78");
        addAccount(j, "Barclaycard Platinum Visa", "-534567.89");
        addAccount(j, "Post Office Savings", "98765.43");
        showAccount(j, "Household", "Nationwide Building Society");
        enterEntry(j, "New Deposit...",
            { { "Amount:", "104250.00" }, { "From:", "Harrison & Cole Solicitors" }, { "Description:", "House sale" } });
        enterEntry(j, "New Debit...",
            { { "Amount:", "15400.00" }, { "To:", "Oakfield Builders" }, { "Description:", "Kitchen" } });
        j.waitUntil([&] { return shownEntries(j) == 2; }, "the kitchen in the register");
        showDrawer(j);
        j.waitUntil([&] { return j.showsText("Post Office Savings") || j.showsText("Total:"); }, "the accounts drawer");
        expectReadable(j, "at the default font");

        // The buttons answer on the small screen: a click, and Tab to a button and Space.
        j.button("Deposit");
        j.waitForWindow("Deposit");
        j.button("Cancel");
        waitForSheetToClose(j, "Deposit");
        pressButtonByKeys(j, "Debit");
        j.waitForWindow("Debit");
        j.field("Amount:");
        j.type("2500.00");
        j.field("To:");
        j.type("Halifax Mortgage");
        j.button("OK");
        waitForSheetToClose(j, "Debit");
        j.waitUntil([&] { return shownEntries(j) == 3; }, "the mortgage in the register");

        const auto listFont = [&] {
            return j.gui([] { return QFontMetrics(LGRAccountsDocumentController::regularTableFont()).height(); });
        };
        const int defaultSize = listFont();
        setFontSizes(j, "14");
        j.waitUntil([&] { return listFont() > defaultSize; }, "the register's rows in the larger font");
        expectReadable(j, "with the fonts at 14");
        // The other views of the register fit as well.
        for (const QString& view : { QStringLiteral("Reconcile"), QStringLiteral("Schedules"), QStringLiteral("Entries") }) {
            j.click(view);
            j.waitUntil([&] { return j.gui([] { return outOfScreen(); }).isEmpty(); },
                QStringLiteral("the window on the screen in %1: %2").arg(view, j.gui([] { return outOfScreen(); })));
            const QStringList buttons = j.gui([] { return cutButtons(); });
            EXPECT_TRUE(buttons.isEmpty()) << view.toStdString() << ": " << buttons.join("; ").toStdString();
        }
    });
    const Database db = j.db();
    EXPECT_DOUBLE_EQ(
        db.value("SELECT balance FROM accounts WHERE name = 'Nationwide Building Society'").toDouble(), 209806.78);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM entries WHERE toFrom = 'Halifax Mortgage' AND amount = -2500").toInt(), 1);
}

namespace smallScreen {

// The drawer's names as a person reads them on screen: each cut to what its cell's room leaves beside its picture
// (as a selected row draws it, in bold), with an ellipsis. Those that show fewer than two letters before their
// ellipsis, with what they show.
QStringList namesUnderTwoLetters()
{
    VELMOutlineView* drawer = drawerList();
    if (!drawer)
        return { "no drawer" };
    const auto* cell = dynamic_cast<const LGRAccountsListDelegate*>(drawer->itemDelegate());
    const int picture = cell ? static_cast<int>(std::ceil(cell->imageSize().width())) + cell->imagetoTextPadding() : 0;
    const int margins = 2 * (drawer->QWidget::style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, drawer) + 1);
    QFont bold = LGRAccountsDocumentController::accountsListFont();
    bold.setBold(true);
    QStringList short_;
    const QAbstractItemModel* model = drawer->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex name = model->index(row, 0);
        // The row that shows or hides the hidden accounts has no balance.
        if (model->index(row, 1).data().toString().isEmpty())
            continue;
        const QString text = name.data().toString().trimmed();
        const int room = drawer->visualRect(name).width() - margins - picture;
        const QString shown = QFontMetrics(bold).elidedText(text, Qt::ElideRight, room);
        const QString letters = shown.endsWith(QChar(0x2026)) ? shown.chopped(1).trimmed() : shown;
        if (letters.size() < std::min<qsizetype>(2, text.size()))
            short_ << QStringLiteral("\"%1\" shows \"%2\" in %3").arg(text, shown).arg(room);
    }
    return short_;
}

// The drawer's balances that do not show whole.
QStringList cutBalances()
{
    VELMOutlineView* drawer = drawerList();
    if (!drawer)
        return { "no drawer" };
    QStringList balances;
    for (int row = 0; row < drawer->model()->rowCount(); ++row)
        if (const QString text = drawer->model()->index(row, 1).data().toString().trimmed(); !text.isEmpty())
            balances << text;
    return cutNames(drawer, balances, LGRAccountsDocumentController::accountsListFont(), false);
}

int drawerWidth(Journey& j)
{
    return settledLook(
        j, "the drawer settled", [] { return shownRegisterWindow()->findChild<QKDrawer*>()->width(); },
        [](const int&) { return true; });
}

// The divider dragged `by` towards the register, the drawer wider (negative: towards the drawer's edge of the window,
// narrower): the drawer's width after it.
int dragDivider(Journey& j, int by)
{
    const auto [from, right] = j.gui([] {
        QKDrawer* drawer = shownRegisterWindow()->findChild<QKDrawer*>();
        return std::pair(dividerGrip(), drawer->geometry().left() > shownRegisterWindow()->width() / 2);
    });
    j.dragControl(QPointer<QWidget>(j.gui([] { return static_cast<QWidget*>(shownRegisterWindow()); })),
        "the drawer's divider", from, from + QPoint(right ? -by : by, 0));
    return drawerWidth(j);
}

// A household of five accounts on a netbook, one of them with a balance of seven digits, at the default font: the
// drawer's names each keep their first two letters at least beside whole balances and whole figures in the register,
// and the divider follows the hand both ways between its stops.
TEST(SmallScreenJourney, FiveAccountsKeepTheirFirstLettersAndTheDividerFollowsTheHand)
{
    if (!underWindowManager())
        GTEST_SKIP() << "the window's frame is the window manager's: run under scripts/with-window-manager";
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Building Society", "1250000.00");
        addAccount(j, "Barclaycard Platinum Visa", "-2870.00");
        addAccount(j, "Post Office Savings", "38200.00");
        addAccount(j, "Halifax Home Mortgage", "-412650.00");
        addAccount(j, "Premium Bonds", "50000.00");
        showAccount(j, "Household", "Nationwide Building Society");
        enterEntry(j, "New Debit...",
            { { "Amount:", "1845.00" }, { "To:", "Northumbrian Water" }, { "Description:", "Water rates" } });
        j.waitUntil([&] { return shownEntries(j) == 1; }, "the bill in the register");
        showDrawer(j);
        j.waitUntil([&] { return j.showsText("Premium Bonds") || j.showsText("Total:"); }, "the accounts drawer");
        expectReadable(j, "five accounts");
        const int opened = drawerWidth(j);
        keepRoomPicture(j, "five-accounts-opened");
        EXPECT_EQ(j.gui([] { return namesUnderTwoLetters(); }).join("; ").toStdString(), "") << "as the drawer opens";
        EXPECT_EQ(j.gui([] { return cutBalances(); }).join("; ").toStdString(), "") << "as the drawer opens";

        // Dragged 60 one way, the drawer narrower (to its stop, its names' first letters) or, where it stands at that
        // stop already, wider; then 60 back, the other way.
        int dragged = dragDivider(j, -60);
        bool wider = false;
        if (std::abs(dragged - opened) <= 1) {
            dragged = dragDivider(j, 60);
            wider = true;
        }
        keepRoomPicture(j, "five-accounts-dragged");
        EXPECT_GT(std::abs(dragged - opened), 1) << "the divider dragged 60 both ways from " << opened;
        EXPECT_EQ(j.gui([] { return namesUnderTwoLetters(); }).join("; ").toStdString(), "") << "dragged";
        EXPECT_EQ(j.gui([] { return cutBalances(); }).join("; ").toStdString(), "") << "dragged";
        const int back = dragDivider(j, wider ? -60 : 60);
        keepRoomPicture(j, "five-accounts-dragged-back");
        EXPECT_GT(std::abs(back - dragged), 1) << "the divider dragged back from " << dragged;
        EXPECT_EQ(j.gui([] { return namesUnderTwoLetters(); }).join("; ").toStdString(), "") << "dragged back";
        expectReadable(j, "the divider dragged back");
    });
}

// A French household on a netbook with the fonts at 14 and the long date form ("24 novembre 2026"): where the register
// and All Accounts scroll sideways, a screen reader finds every Amount and Balance whole within the list, scrolled
// fully left or right.
TEST(SmallScreenJourney, AFrenchHouseholdWithLargeLettersAndLongDatesSeesEveryFigureWhole)
{
    if (!underWindowManager())
        GTEST_SKIP() << "the window's frame is the window manager's: run under scripts/with-window-manager";
    Journey j;
    Launch launch;
    launch.environment = regionEnvironment(j, QStringLiteral("fr_FR.UTF-8"), { QStringLiteral("fr_FR.UTF-8") });
    j.session(
        [&] {
            j.close("What's New in Ledgerwick 2");
            chooseFontSize(j, 14);
            j.button("New Accounts Document");
            nameNewDocument(j, "Foyer", "Compte Joint Credit Agricole", "2500,00");
            addAccount(j, "Livret A Banque Postale", "38200,00");
            addAccount(j, "Carte Visa Premier", "-870,00");
            addAccount(j, "Pret Immobilier", "-162650,00");
            showAccount(j, "Foyer", "Compte Joint Credit Agricole");
            enterEntry(j, "New Debit...",
                { { "Amount:", "45,67" }, { "To:", "Eau de Paris Service Clients" },
                    { "Category:", "Logement:Eau" } });
            enterEntry(j, "New Debit...",
                { { "Amount:", "1250,50" }, { "To:", "Electricite de France" }, { "Category:", "Logement:Energie" } });
            enterEntry(j, "New Deposit...",
                { { "Amount:", "1500,00" }, { "From:", "Salaire Novembre" }, { "Description:", "Virement" } });
            j.waitUntil([&] { return shownEntries(j) == 3; }, "the three entries in the register");
            j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
            j.waitForWindow("Preferences");
            j.click("Date");
            j.click("Long");
            j.button("OK");
            j.waitForWindowToClose("Preferences");
            showDrawer(j);
            j.waitUntil([&] { return j.showsText("Livret A Banque Postale") || j.showsText("Total:"); },
                "the accounts drawer");
            expectReadable(j, "the French household with long dates");
            j.menu({ "Account", "All Accounts" });
            j.waitUntil([&] { return shownEntries(j) >= 3; }, "All Accounts");
            EXPECT_EQ(j.gui([] { return figuresOutOfSight(); }).join("; ").toStdString(), "") << "All Accounts";
        },
        launch);
}

} // namespace smallScreen
