// The register at the size it opens on the screens people have: the window inside the screen's usable area, drawer and
// all; its figures as wide as the figures it shows, and the names a person wrote whole beside them; started again on a
// smaller screen, the remembered frame brought onto it.

#include "journeys/JourneySteps.h"

#include "interface/views/QKDrawer.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountEntryOutlineViewController.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <cstdio>

using journey::Journey;
using namespace journey;

namespace {

const QSize smallScreen(1280, 800);
const QSize largeScreen(1440, 900);

// What the register shows, read off the window on screen.
struct RegisterLook {
    QString problem; // why the register could not be read
    QRect screen; // the usable area of the window's screen
    QRect frame; // the window's frame, title bar included
    QRect drawer; // the open accounts drawer on screen (empty when closed)
    int viewport = 0; // the entry list's width for its columns
    QHash<QString, int> columns; // each shown column's width by identifier
    QHash<QString, int> texts; // the width of each text looked for, in the register's font and in bold, as drawn
};

// The texts looked for: the names a person wrote and the figures the register shows for them.
const QStringList writtenNames { "City Apartments", "Rent for May", "Home:Rent" };
const QStringList shownFigures { "-$ 1,200.00", "$ 2,500.00", "$ 1,300.00", "-$ 1,234,567.89" };

RegisterLook lookAtRegister(Journey& j)
{
    return j.gui([] {
        RegisterLook look;
        LGRAccountEntryOutlineView* list = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            for (auto* each : window->findChildren<LGRAccountEntryOutlineView*>())
                if (each->isVisible())
                    list = each;
        const auto* entries = list ? qobject_cast<LGRAccountEntryOutlineViewController*>(list->model()) : nullptr;
        if (!entries || entries->rowCount() == 0) {
            look.problem = "no register list with entries is on screen";
            return look;
        }
        QWidget* window = list->window();
        look.screen = window->screen()->availableGeometry();
        look.frame = window->frameGeometry();
        for (auto* drawer : window->findChildren<QKDrawer*>())
            if (drawer->isVisible())
                look.drawer = QRect(drawer->mapToGlobal(QPoint()), drawer->size());
        look.viewport = list->viewport()->width();
        const QStringList identifiers = entries->columnIdentifiers();
        for (int c = 0; c < identifiers.size(); ++c)
            if (!list->header()->isSectionHidden(c))
                look.columns.insert(identifiers.at(c), list->header()->sectionSize(c));
        QFont font = list->font();
        if (const QVariant own = entries->index(0, 0).data(Qt::FontRole); own.canConvert<QFont>())
            font = own.value<QFont>();
        QFont bold = font;
        bold.setBold(true);
        for (const QString& text : writtenNames + shownFigures)
            look.texts.insert(text,
                std::max(QFontMetrics(font).horizontalAdvance(text), QFontMetrics(bold).horizontalAdvance(text)));
        return look;
    });
}

// The window and its drawer inside the screen; each name whole in its column; each figure column as wide as the
// figures it shows (not as a fixed worst case); every column in view without scrolling sideways.
void expectReadable(const RegisterLook& look, const char* when)
{
    SCOPED_TRACE(when);
    ASSERT_TRUE(look.problem.isEmpty()) << look.problem.toStdString();
    const auto show = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    };
    // For a person reading the output: what the register gave each column.
    QStringList widths;
    for (auto it = look.columns.begin(); it != look.columns.end(); ++it)
        widths << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    widths.sort();
    std::printf("%s: window %s, drawer %s, list %d: %s\n", when, show(look.frame).c_str(), show(look.drawer).c_str(),
        look.viewport, qPrintable(widths.join(", ")));
    EXPECT_TRUE(look.screen.contains(look.frame)) << "the window at " << show(look.frame) << " on " << show(look.screen);
    if (!look.drawer.isEmpty())
        EXPECT_TRUE(look.screen.contains(look.drawer)) << "the drawer at " << show(look.drawer);
    // A cell draws its text a few points in from each edge.
    constexpr int padding = 8;
    const QList<QPair<QString, QString>> named
        = { { "toFrom", "City Apartments" }, { "description", "Rent for May" }, { "category", "Home:Rent" } };
    for (const auto& [column, text] : named)
        EXPECT_GE(look.columns.value(column), look.texts.value(text) + padding)
            << column.toStdString() << " for \"" << text.toStdString() << "\"";
    const int amount = std::max(look.texts.value("-$ 1,200.00"), look.texts.value("$ 2,500.00"));
    const int balance = std::max(look.texts.value("$ 2,500.00"), look.texts.value("$ 1,300.00"));
    EXPECT_GE(look.columns.value("amount"), amount + padding);
    EXPECT_GE(look.columns.value("balance"), balance + padding);
    EXPECT_LT(look.columns.value("amount"), look.texts.value("-$ 1,234,567.89") + padding) << "room for a worst case";
    EXPECT_LT(look.columns.value("balance"), look.texts.value("-$ 1,234,567.89") + padding) << "room for a worst case";
    int total = 0;
    for (const int width : look.columns)
        total += width;
    EXPECT_LE(total, look.viewport) << "the columns run past the list's " << look.viewport << " points";
}

// The register once its window has settled on the screen (the drawer and the lists size themselves over a few turns
// of the event loop after the rows come in): inside the screen, and the same at two looks in a row.
RegisterLook settledLook(Journey& j)
{
    RegisterLook last;
    j.waitUntil(
        [&] {
            RegisterLook look = lookAtRegister(j);
            const bool settled = look.problem.isEmpty() && look.screen.contains(look.frame) && look.frame == last.frame
                && look.drawer == last.drawer && look.columns == last.columns;
            last = std::move(look);
            return settled;
        },
        "the register's window settled inside its screen");
    return last;
}

// The household's rent and salary in Checking, a second account beside it.
void enterHousehold(Journey& j)
{
    makeDocument(j, "Household", "Checking");
    addAccount(j, "Savings");
    j.click("Checking");
    enterEntry(j, "New Deposit...",
        { { "Amount:", "2500.00" }, { "From:", "Employer" }, { "Description:", "Salary" }, { "Category:", "Income" } });
    enterEntry(j, "New Debit...",
        { { "Amount:", "1200.00" }, { "To:", "City Apartments" }, { "Description:", "Rent for May" },
            { "Category:", "Home:Rent" } });
    j.waitUntil([&] { return j.showsText("City Apartments"); }, "the rent in the register");
}

} // namespace

TEST(SizesJourney, TheRegisterFitsTheScreenAndShowsNamesAndFiguresWhole)
{
    Journey j;
    Launch large;
    large.screen = largeScreen;
    Launch small;
    small.screen = smallScreen;
    j.session(
        [&] {
            enterHousehold(j);
            j.waitUntil([&] { return lookAtRegister(j).problem.isEmpty(); }, "the register");
            expectReadable(settledLook(j), "a new document on 1440 x 900");
            showDrawer(j);
            j.waitUntil([&] { return j.showsText("Savings"); }, "the accounts drawer");
            expectReadable(settledLook(j), "with the drawer on 1440 x 900");
        },
        large);
    // The frame kept on the larger screen is brought onto the smaller one, and back.
    const auto startAgain = [&j](const Launch& launch, const char* when) {
        j.session(
            [&] {
                j.waitForWindow("Household:  Checking");
                j.waitUntil([&] { return j.showsText("City Apartments"); }, "the rent in the register");
                expectReadable(settledLook(j), when);
            },
            launch);
    };
    startAgain(small, "started again on 1280 x 800");
    startAgain(large, "started again on 1440 x 900");
}
