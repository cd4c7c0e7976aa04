// A household's accounts drawer under a window manager, as the person reads it: at the width it opens with, each
// account's name keeps its first words beside its picture (less only where the register's own names, its buttons'
// pictures or its bar of buttons take the room), every balance and the Total show whole (sign, currency and every
// digit), in the region's own grouping and at the font size the person chose, and the register beside it keeps its
// Amount and Balance whole in its list (or, where they and its names' first letters do not fit, scrolls sideways to
// them). The drawer takes no more than about a third of the window and never widens it; a width the person dragged
// stands through a window made narrow and Quit (the narrow window's width is never stored over it).

#include "journeys/JourneySteps.h"

#include "interface/views/LGRColumnNeeds.h"
#include "interface/views/LGRColumnWidths.h"
#include "interface/views/QKDrawer.h"
#include "interface/views/VELMOutlineView.h"
#include "preferences/LGRPreferences.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRAccountsListModel.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace journey;

namespace readabledrawer {

struct Household {
    const char* name;
    const char* locale;
    int fontSize; // Preferences > Fonts, for the entries and the accounts; 12 is the size a new person has
    const char* cents; // typed after the whole amounts, with the region's decimal separator
};

class ReadableDrawerJourney : public ::testing::TestWithParam<Household> { };

std::string householdName(const ::testing::TestParamInfo<Household>& info)
{
    return info.param.name;
}
void PrintTo(const Household& household, std::ostream* out)
{
    *out << household.name;
}

const QStringList accounts { "Bank of Ireland Current Account", "Credit Union Savings", "Visa Credit Card",
    "Home Mortgage" };

QKDrawer* openDrawer()
{
    QMainWindow* window = shownRegisterWindow();
    QKDrawer* drawer = window ? window->findChild<QKDrawer*>() : nullptr;
    return drawer && drawer->isVisible() ? drawer : nullptr;
}

// A text as the accessibility tree shows it, with the room its widget gives it on screen: cut when the room is
// narrower than the text drawn in the font, or when it reaches past what is shown of its list or window.
struct Shown {
    QString text;
    QRect rect; // on screen
    QRect within; // what shows of the list or window holding it, on screen
};

// The cells of the drawer's list, by row and column.
QList<QList<Shown>> drawerCells()
{
    QList<QList<Shown>> rows;
    VELMOutlineView* list = drawerList();
    QAccessibleInterface* view = list ? QAccessible::queryAccessibleInterface(list) : nullptr;
    QAccessibleTableInterface* table = view ? view->tableInterface() : nullptr;
    if (!table)
        return rows;
    const QRect shownPart(list->viewport()->mapToGlobal(QPoint()), list->viewport()->size());
    for (int row = 0; row < table->rowCount(); ++row) {
        QList<Shown> cells;
        for (int column = 0; column < table->columnCount(); ++column) {
            QAccessibleInterface* cell = table->cellAt(row, column);
            cells.append({ cell ? cell->text(QAccessible::Name).trimmed() : QString(), cell ? cell->rect() : QRect(),
                shownPart });
        }
        rows.append(cells);
    }
    return rows;
}

// What a row of the drawer draws beside a name: the picture's box and the cell's margins.
int besideName(const VELMOutlineView* list)
{
    const int margins = 2 * (list->QWidget::style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const auto* cell = dynamic_cast<const LGRAccountsListDelegate*>(list->itemDelegate());
    return margins + (cell ? static_cast<int>(std::ceil(cell->imageSize().width())) + cell->imagetoTextPadding() : 0);
}

// The least width a name needs to be read by: its first word with an ellipsis, or that many of its letters when that
// is less, as a selected row draws it beside its picture; the whole name when shorter.

int nameNeed(const VELMOutlineView* list, const QString& name, int nameLetters)
{
    QFont bold = LGRAccountsDocumentController::accountsListFont();
    bold.setBold(true); // as the selected row draws it
    const QFontMetrics metrics(bold);
    const QString firstWord = name.section(' ', 0, 0, QString::SectionSkipEmpty);
    const int kept = std::min(metrics.horizontalAdvance(" " + firstWord + QChar(0x2026)),
        metrics.horizontalAdvance(" " + name.left(nameLetters) + QChar(0x2026)));
    return besideName(list) + std::min(metrics.horizontalAdvance(" " + name), kept);
}

// What of the drawer a person cannot read: a balance or the Total not whole, a name showing less than its first
// letters (its first word, or as many as that many average letters take when that is less; all of them past eight).
// Each named with the room it has and the room it needs. In a drawer squeezed below its names' first letters the list
// scrolls sideways: a cell is judged by its own width, and a balance out of view must be within reach of the scroll
// bar.
QStringList unreadable(int nameLetters, bool squeezed = false)
{
    QStringList faults;
    VELMOutlineView* list = drawerList();
    if (!list)
        return { "no drawer is open" };
    QFont bold = LGRAccountsDocumentController::accountsListFont();
    bold.setBold(true); // as the selected row draws it
    const QFontMetrics metrics(bold);
    const int margins = 2 * (list->QWidget::style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    for (const QList<Shown>& row : drawerCells()) {
        if (row.size() < 2 || !accounts.contains(row[0].text))
            continue;
        const Shown& name = row[0];
        const Shown& balance = row[1];
        const int need = nameNeed(list, name.text, nameLetters);
        const int nameRoom = squeezed ? name.rect.width() : name.rect.intersected(name.within).width();
        if (nameRoom < need)
            faults << QStringLiteral("the name \"%1\" shows %2 of %3").arg(name.text).arg(nameRoom).arg(need);
        const int balanceNeed = metrics.horizontalAdvance(balance.text) + margins;
        const bool reachable = balance.within.contains(balance.rect)
            || (squeezed && list->horizontalScrollBar()->maximum() >= balance.rect.right() - balance.within.right());
        if (balance.rect.width() < balanceNeed || !reachable)
            faults << QStringLiteral("the balance \"%1\" has %2 of %3 (%4 of it shown)")
                          .arg(balance.text)
                          .arg(balance.rect.width())
                          .arg(balanceNeed)
                          .arg(balance.rect.intersected(balance.within).width());
    }
    // The Total: the figure after its label, whole inside the drawer.
    QKDrawer* drawer = openDrawer();
    for (QLabel* label : drawer->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || label->text().startsWith("Total")
            || !label->text().contains(QRegularExpression("\\d")))
            continue;
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(label);
        const QString text = shown ? shown->text(QAccessible::Name) : label->text();
        const QRect rect = shown ? shown->rect() : QRect();
        const QRect room = label->contentsRect().translated(label->mapToGlobal(QPoint()));
        const QRect drawerRect(drawer->mapToGlobal(QPoint()), drawer->size());
        const int need = QFontMetrics(label->font()).horizontalAdvance(text);
        if (room.width() < need || !drawerRect.contains(rect))
            faults << QStringLiteral("the Total \"%1\" has %2 of %3").arg(text).arg(room.width()).arg(need);
    }
    return faults;
}

bool registerAtItsLeast();

// The register's Amount and Balance columns that do not show whole inside its list, each with where it lies.
QString registerFiguresOutOfView()
{
    LGRAccountEntryOutlineView* list = nullptr;
    if (QMainWindow* window = shownRegisterWindow())
        for (auto* shown : window->findChildren<LGRAccountEntryOutlineView*>())
            if (shown->isVisible())
                list = shown;
    // Where the register's figures and its names' first words do not fit beside the drawer, the register scrolls
    // sideways to them.
    if (list && list->horizontalScrollBar()->maximum() > 0 && registerAtItsLeast())
        return QString();
    return figuresOutOfView(list);
}

// The width the drawer asks for its names at first: the longest whole, as a selected row draws it, beside the balances
// whole.
int wholeNameDrawerWidth()
{
    VELMOutlineView* list = drawerList();
    QKDrawer* drawer = openDrawer();
    if (!list || !drawer)
        return 0;
    QFont bold = LGRAccountsDocumentController::accountsListFont();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int names = 0;
    for (const QString& account : accounts)
        names = std::max(names, metrics.horizontalAdvance(" " + account));
    return besideName(list) + names + list->header()->sectionSize(1) + drawer->width() - list->viewport()->width();
}

// Whether the register beside the drawer is as narrow as its own parts (its bar of buttons) let it be: only there do
// the drawer's names give way below their first words when the person has not dragged the divider past them.
bool registerAtItsParts()
{
    QMainWindow* window = shownRegisterWindow();
    return window && window->centralWidget()
        && window->centralWidget()->width() <= window->centralWidget()->minimumSizeHint().width() + 4;
}

// Whether the register beside the drawer is as narrow as its bar of buttons with their pictures: the drawer's names
// give way below their first words to keep the pictures.
bool registerAtItsPictures()
{
    QMainWindow* window = shownRegisterWindow();
    QLayout* parts = window && window->centralWidget() ? window->centralWidget()->layout() : nullptr;
    return parts && parts->count() > 0
        && window->centralWidget()->width() <= parts->itemAt(0)->sizeHint().width() + parts->contentsMargins().left()
            + parts->contentsMargins().right() + 4;
}

// Whether the register beside the drawer is as narrow as it goes: its own parts at their least, or its list's names
// at the width they keep beside its figures whole. The drawer's list then scrolls sideways rather than cut a figure.
bool registerAtItsLeast()
{
    QMainWindow* window = shownRegisterWindow();
    if (!window || !window->centralWidget())
        return false;
    if (registerAtItsParts())
        return true;
    // The register's list scrolls sideways only with its names at their least; or its names are at their least
    // (their first words, about eight letters at most) beside its figures.
    for (auto* list : window->findChildren<LGRAccountEntryOutlineView*>()) {
        if (!list->isVisible())
            continue;
        if (list->horizontalScrollBar()->maximum() > 0)
            return true;
        const LGRColumnNeeds* needs = LGRColumnNeeds::of(list);
        QFont bold = LGRAccountsDocumentController::regularTableFont();
        bold.setBold(true);
        const int eightLetters = 8 * QFontMetrics(bold).averageCharWidth() + 10;
        bool atLeast = needs != nullptr;
        for (int c = 0; needs && c < list->header()->count(); ++c) {
            const LGRColumnNeed need = needs->need(c);
            if (!list->header()->isSectionHidden(c)
                && (need.holds == LGRColumnWidths::Holds::name || need.holds == LGRColumnWidths::Holds::rest)
                && list->header()->sectionSize(c) > std::max(std::min(need.firstWord, eightLetters), 48) + 2)
                atLeast = false;
        }
        if (atLeast)
            return true;
    }
    return false;
}

// Whether a name column of the register shown is narrower than what its need says (less 2): the drawer's names then
// share the room with it alike.
bool registerNameUnder(const std::function<int(const LGRColumnNeed&)>& width)
{
    QMainWindow* window = shownRegisterWindow();
    for (auto* list :
        window ? window->findChildren<LGRAccountEntryOutlineView*>() : QList<LGRAccountEntryOutlineView*>())
        if (const LGRColumnNeeds* needs = list->isVisible() ? LGRColumnNeeds::of(list) : nullptr)
            for (int c = 0; c < list->header()->count(); ++c) {
                const LGRColumnNeed need = needs->need(c);
                if (!list->header()->isSectionHidden(c)
                    && (need.holds == LGRColumnWidths::Holds::name || need.holds == LGRColumnWidths::Holds::rest)
                    && list->header()->sectionSize(c) < width(need) - 2)
                    return true;
            }
    return false;
}

// Whether a name column of the register is narrower than its widest name: the drawer's names then are cut alike
// rather than show whole.
bool registerNamesCut()
{
    return registerNameUnder([](const LGRColumnNeed& need) { return need.widest; });
}

// Whether a name column of the register is narrower than its first word (about eight letters at most): the drawer's
// names then give way below theirs alike.
bool registerNamesUnderFirstWords()
{
    QFont bold = LGRAccountsDocumentController::regularTableFont();
    bold.setBold(true);
    const int eightLetters = 8 * QFontMetrics(bold).averageCharWidth() + 10;
    return registerNameUnder(
        [eightLetters](const LGRColumnNeed& need) { return std::min(need.firstWord, eightLetters); });
}

// Whether the drawer's names may show less than their first words as the room stands: beside a register at its own
// parts or its buttons' pictures, or whose own names show less than theirs.
bool namesGiveWayAlike()
{
    return registerAtItsParts() || registerAtItsPictures() || registerNamesUnderFirstWords();
}

// The drawer's width at which the names keep their first letters (as unreadable counts them) beside the balances.
int drawerWidthForFirstLetters()
{
    VELMOutlineView* list = drawerList();
    QKDrawer* drawer = openDrawer();
    if (!list || !drawer)
        return 0;
    int names = 0;
    for (const QString& account : accounts)
        names = std::max(names, nameNeed(list, account, 8));
    return names + list->header()->sectionSize(1) + drawer->width() - list->viewport()->width();
}

// Whether the drawer is narrower than its names' first words beside its balances: at a width the person gave it, or
// beside a register as narrow as it goes.
bool squeezedBelowFirstWords()
{
    return registerAtItsLeast() || (openDrawer() && openDrawer()->width() < drawerWidthForFirstLetters());
}

// What of the drawer a person cannot read as it stands: its names keep their first letters unless the register's own
// parts leave no room for them; squeezed below them, its list scrolls sideways to its balances.
QString unreadableAsShown()
{
    return unreadable(namesGiveWayAlike() ? 0 : 8, squeezedBelowFirstWords() || namesGiveWayAlike()).join("; ");
}

float storedDrawerWidth(Journey& j)
{
    return j.gui([] { return LGRPreferences::sharedPreferences()->accountsDrawerWidth(); });
}

int drawerWidth(Journey& j)
{
    return j.gui([] { return openDrawer() ? openDrawer()->width() : 0; });
}

QRect windowFrame(Journey& j)
{
    return j.gui([] { return shownRegisterWindow() ? shownRegisterWindow()->frameGeometry() : QRect(); });
}


void settle(Journey& j, const QString& what)
{
    int last = -1;
    QRect lastFrame;
    int same = 0;
    j.waitUntil(
        [&] {
            const int width = drawerWidth(j);
            const QRect frame = windowFrame(j);
            same = width > 0 && width == last && frame == lastFrame ? same + 1 : 0;
            last = width;
            lastFrame = frame;
            return same >= 3;
        },
        what);
}

TEST_P(ReadableDrawerJourney, TheDrawerShowsEveryNameAndFigureOfTheHousehold)
{
    if (!underWindowManager())
        GTEST_SKIP() << "frames are the window manager's: run under scripts/with-window-manager";
    const Household household = GetParam();
    Journey j;
    Launch launch;
    launch.environment = regionEnvironment(j, QString::fromLatin1(household.locale), { household.locale });
    int dragged = 0;
    j.session(
        [&] {
            const QString cents = QString::fromLatin1(household.cents);
            makeDocument(j, "Household", accounts[0], "12450" + cents);
            // The divider is placed as the first account comes and stays there as the others and the entries come,
            // for as long as the window, the fonts, the date form and the shown columns are the same.
            settle(j, "the first account");
            const int placedAtFirstAccount = household.fontSize == 12 ? drawerWidth(j) : 0;
            addAccount(j, accounts[1], "38200" + cents);
            addAccount(j, accounts[2], "-2870" + cents);
            addAccount(j, accounts[3], "-412650" + cents);
            enterEntry(j, "New Debit...",
                { { "Amount:", "1845" + cents }, { "To:", "AIB Mortgages" }, { "Description:", "Monthly repayment" } });
            j.waitUntil([&] { return j.showsText("AIB Mortgages"); }, "the repayment in the register");
            // The size chosen once the drawer shows the household: its names, balances and Total are measured in it.
            if (household.fontSize != 12)
                chooseFontSize(j, household.fontSize);
            // The window as the window manager placed it, before the drawer opens.
            const QRect before = windowFrame(j);
            showDrawer(j);
            j.waitUntil([&] { return j.showsText("Home Mortgage"); }, "the accounts drawer");
            settle(j, "the drawer opened");
            // Opened wide enough for the names' first words beside the balances, unless the register's own parts
            // leave no room for them (where the register scrolls sideways to its figures, the drawer keeps them).
            const bool squeezed = j.gui([] { return registerAtItsLeast() || namesGiveWayAlike(); });
            const int letters = j.gui([] { return namesGiveWayAlike(); }) ? 0 : 8;
            EXPECT_EQ(j.gui([=] { return unreadable(letters, squeezed); }).join("; ").toStdString(), "")
                << "as the drawer opens";
            EXPECT_EQ(j.gui([] { return registerFiguresOutOfView(); }).toStdString(), "") << "as the drawer opens";
            EXPECT_LT(storedDrawerWidth(j), 0.0f) << "a width stored with no drag";
            EXPECT_EQ(windowFrame(j), before) << "the drawer widened the window";
            // As wide as its names ask whole, unless a third of the window holds it back, the register beside it is
            // as narrow as its figures or its buttons' pictures let it be, or the register's names are cut as well.
            if (!j.gui([] { return registerAtItsLeast() || registerNamesCut() || registerAtItsPictures(); }))
                EXPECT_GE(
                    drawerWidth(j), std::min(j.gui([] { return wholeNameDrawerWidth(); }), before.width() / 3) - 4)
                    << "the drawer narrower than its names ask";
            EXPECT_LE(drawerWidth(j),
                std::max({ before.width() / 3 + 4, j.gui([] { return openDrawer()->minimumWidth(); }),
                    placedAtFirstAccount }))
                << "more than a third of the window, and wider than where it was placed";

            // Maximised by the window manager, and back.
            j.gui([] { shownRegisterWindow()->showMaximized(); });
            j.waitUntil([&] { return j.gui([] { return shownRegisterWindow()->isMaximized(); }); }, "maximised");
            settle(j, "the window maximised");
            EXPECT_EQ(j.gui([] { return unreadableAsShown(); }).toStdString(), "") << "maximised";
            EXPECT_EQ(j.gui([] { return registerFiguresOutOfView(); }).toStdString(), "") << "maximised";
            j.gui([] { shownRegisterWindow()->showNormal(); });
            j.waitUntil([&] { return windowFrame(j) == before; }, "the window back from maximised");
            settle(j, "the window back from maximised");

            // The person drags the drawer up to 40 narrower (as far as its names keep their first letters; wider
            // where it opened at that), then makes the window as narrow as it goes and quits.
            const QPoint from = j.gui([] { return dividerGrip(); });
            const bool right = from.x() > windowFrame(j).width() / 2;
            const int opened = drawerWidth(j);
            const int narrower = std::min(40, opened - j.gui([] { return drawerWidthForFirstLetters(); }) - 2);
            const int by = narrower >= 8 ? -narrower : 30;
            j.dragControl(QPointer<QWidget>(j.gui([] { return static_cast<QWidget*>(shownRegisterWindow()); })),
                "the drawer's divider", from, from + QPoint(right ? -by : by, 0));
            if (by < 0)
                j.waitUntil([&] { return drawerWidth(j) < opened; }, "the drawer dragged narrower");
            settle(j, "the drawer dragged");
            dragged = drawerWidth(j);
            EXPECT_EQ(j.gui([] { return unreadableAsShown(); }).toStdString(), "") << "dragged narrower";
            EXPECT_EQ(j.gui([] { return registerFiguresOutOfView(); }).toStdString(), "") << "dragged narrower";
            EXPECT_EQ(storedDrawerWidth(j), static_cast<float>(dragged)) << "the dragged width kept";
            QFile kept(j.home() + "/drawer.txt");
            if (kept.open(QIODevice::WriteOnly))
                kept.write(QByteArray::number(dragged));
            j.gui([] { shownRegisterWindow()->resize(0, shownRegisterWindow()->height()); });
            settle(j, "the window made narrow");
            // As narrow as it goes, the drawer keeps its balances and Total; its names give way to an ellipsis.
            EXPECT_EQ(j.gui([] { return unreadable(0, true); }).join("; ").toStdString(), "") << "in a narrow window";
            EXPECT_EQ(storedDrawerWidth(j), static_cast<float>(dragged))
                << "the squeezed width stored over the dragged";
        },
        launch);
    j.session(
        [&] {
            j.waitForWindow("Household:  Home Mortgage");
            j.waitUntil([&] { return j.showsText("Home Mortgage"); }, "the accounts drawer after a relaunch");
            QFile kept(j.home() + "/drawer.txt");
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            dragged = kept.readAll().toInt();
            // The window wide again: the drawer has the width the person dragged, not the one it was squeezed to.
            j.gui([] {
                QMainWindow* window = shownRegisterWindow();
                window->resize(
                    window->screen()->availableGeometry().width() - (window->frameGeometry().width() - window->width()),
                    window->height());
            });
            settle(j, "the window wide again");
            EXPECT_EQ(storedDrawerWidth(j), static_cast<float>(dragged)) << "the squeezed width stored at Quit";
            EXPECT_EQ(drawerWidth(j), dragged);
            // At the person's width; narrower than its names' first words, its list scrolls sideways to its balances.
            EXPECT_EQ(j.gui([] { return unreadableAsShown(); }).toStdString(), "") << "after a relaunch";
            EXPECT_EQ(j.gui([] { return registerFiguresOutOfView(); }).toStdString(), "") << "after a relaunch";
        },
        launch);
}

INSTANTIATE_TEST_SUITE_P(Households, ReadableDrawerJourney,
    ::testing::Values(Household { "Dublin", "en_IE.UTF-8", 12, ".00" },
        Household { "LondonAtFourteen", "en_GB.UTF-8", 14, ".00" },
        Household { "MontrealAtFourteen", "fr_CA.UTF-8", 14, ",00" }),
    householdName);

} // namespace readabledrawer
