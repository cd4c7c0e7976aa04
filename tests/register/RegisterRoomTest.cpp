#include "register/LGRRegisterRoom.h"

#include <gtest/gtest.h>

#include <numeric>

using LGRRegisterRoom::Answer;
using LGRRegisterRoom::Column;
using LGRRegisterRoom::Inputs;
using LGRRegisterRoom::Kind;

namespace {

// The register's columns in their order, as a household's account shows them.
namespace reg {
enum { date, cleared, check, type, toFrom, description, category, amount, balance };
}
// The drawer's.
namespace drw {
enum { account, accountBalance };
}

Inputs household()
{
    Inputs in;
    in.separator = 6;
    in.drawerOpen = true;
    in.drawerParts = 150; // the Total whole beside "T…", the buttons
    in.drawerNameFloor = 24;
    in.registerParts = 400;
    in.register_.around = 30;
    in.register_.columns = {
        { Kind::value, 90 },
        { Kind::other, 24 },
        { Kind::value, 50 },
        { Kind::value, 60 },
        { Kind::name, 150, 70 }, // "Northumbrian Water"
        { Kind::name, 200, 80, -1, false, true }, // the description takes what is left
        { Kind::name, 160, 75 }, // "Utilities:Water Rates"
        { Kind::figure, 100 },
        { Kind::figure, 110 },
    };
    in.drawer.around = 20;
    in.drawer.columns = { { Kind::name, 180, 90, -1, false, true }, { Kind::figure, 120 } };
    return in;
}

int sum(const QList<int>& widths)
{
    return std::accumulate(widths.begin(), widths.end(), 0);
}

// What of the answer breaks the order of priority: a figure cut; a name under its least while the lists have room for
// every least; a register's name under its least (it scrolls instead); a drawer's name under its least while the
// register's own parts leave room for it and the divider was not dragged; a name with room past its whole beside one
// cut (the rest column excepted); the lists not filling the window while a name is cut (one the person dragged
// narrower is not).
std::string faults(const Inputs& in, const Answer& out)
{
    std::string found;
    const int drawerLeast = [&] {
        int total = in.drawer.around;
        for (const Column& column : in.drawer.columns)
            if (!column.hidden)
                total += column.kind == Kind::name ? column.least : column.whole;
        return std::max(total, in.drawerParts);
    }();
    const bool drawerLeastFits = in.drawerDragged <= 0 && in.window - in.separator - in.registerParts >= drawerLeast;
    const int fixedAndLeast = [&] {
        int total = in.register_.around + in.drawer.around + in.separator;
        for (const auto* list : { &in.register_, &in.drawer })
            for (const Column& column : list->columns)
                if (!column.hidden)
                    total += column.kind == Kind::name ? column.least : column.whole;
        return total;
    }();
    const bool leastFits = fixedAndLeast <= in.window && in.window - in.separator - in.registerParts >= in.drawerParts;
    bool cut = false;
    bool roomy = false;
    for (const auto& [list, widths, name] : { std::tuple { &in.register_, &out.registerColumns, "register" },
             std::tuple { &in.drawer, &out.drawerColumns, "drawer" } }) {
        for (qsizetype c = 0; c < list->columns.size(); ++c) {
            const Column& column = list->columns.at(c);
            const int width = widths->at(c);
            const std::string where = std::string(name) + " column " + std::to_string(c);
            if (column.hidden && width != 0)
                found += where + " hidden but " + std::to_string(width) + " wide; ";
            if (column.hidden)
                continue;
            // Dragged narrower, a figure or value keeps what it shows.
            const int figure = column.dragged > 0 && column.least > 0 ? column.least : column.whole;
            if (column.kind != Kind::name && width < figure)
                found += where + " cut: " + std::to_string(width) + " of " + std::to_string(figure) + "; ";
            const bool keepsLeast = leastFits || (list == &in.register_ && column.dragged <= 0)
                || (list == &in.drawer && drawerLeastFits);
            if (column.kind == Kind::name && keepsLeast && width < column.least)
                found += where + " under its least: " + std::to_string(width) + "; ";
            if (column.kind == Kind::name && column.dragged <= 0 && width < column.whole)
                cut = true;
            if (column.kind == Kind::name && !column.rest && column.dragged <= 0 && width > column.whole)
                roomy = true;
        }
    }
    if (cut && roomy)
        found += "a name has room to spare beside a cut one; ";
    if (cut && leastFits && sum(out.registerColumns) + in.register_.around + out.drawer + in.separator != in.window)
        found += "the register leaves room unused beside a cut name; ";
    if (out.drawer < out.drawerLeast || out.drawer > out.drawerMost)
        found += "the drawer outside its bounds; ";
    if (out.drawer > std::max(out.drawerLeast, in.window - in.separator - in.registerParts))
        found += "the drawer takes the room of the register's own parts; ";
    return found;
}

} // namespace

// Every window width from a netbook's to a large screen's, at both sizes of the household's figures: the figures whole,
// the names at their least before anything scrolls, and no name keeps room beside a cut one.
TEST(RegisterRoom, EveryWidthKeepsTheOrderOfPriority)
{
    for (const int figures : { 100, 160 })
        for (int window = 500; window <= 2400; window += 7) {
            Inputs in = household();
            in.window = window;
            in.register_.columns[reg::amount].whole = figures;
            in.register_.columns[reg::balance].whole = figures + 10;
            in.drawer.columns[drw::accountBalance].whole = figures + 20;
            EXPECT_EQ(faults(in, LGRRegisterRoom::decide(in)), "") << "window " << window << ", figures " << figures;
        }
}

TEST(RegisterRoom, RoomIsGivenInItsOrder)
{
    // A large window: every name whole, the drawer as wide as its names ask, the description takes the rest.
    Inputs in = household();
    in.window = 1600;
    Answer out = LGRRegisterRoom::decide(in);
    EXPECT_EQ(out.drawer, 20 + 180 + 120);
    EXPECT_EQ(out.drawerColumns, QList<int>({ 180, 120 }));
    EXPECT_EQ(out.registerColumns.mid(0, 5), QList<int>({ 90, 24, 50, 60, 150 }));
    EXPECT_EQ(out.registerColumns.mid(6), QList<int>({ 160, 100, 110 }));
    EXPECT_EQ(out.registerColumns[reg::description], 1600 - 6 - 320 - 464 - 150 - 160);

    // Short of room for every name: the shortest lacks are met, the longest cut to a common share (the drawer's name
    // among them), and nothing is left over.
    in.window = 1251;
    out = LGRRegisterRoom::decide(in);
    // The names' least (315) and the fixed columns (434 + 140, with 50 around and 6 of divider) leave 326 for lacks of
    // 90, 80, 120 and 85: the To/From's 80 is met, the others are cut to 82 each.
    EXPECT_EQ(out.drawerColumns, QList<int>({ 90 + 82, 120 }));
    EXPECT_EQ(out.registerColumns[reg::toFrom], 150);
    EXPECT_EQ(out.registerColumns[reg::description], 80 + 82);
    EXPECT_EQ(out.registerColumns[reg::category], 75 + 82);
    EXPECT_EQ(out.drawer + 6 + 30 + sum(out.registerColumns), 1251);

    // Too narrow for every name's first word beside every figure, by a little or by much: the register keeps its names
    // at their least and scrolls sideways; the drawer keeps its balances and its names' first words.
    for (const int window : { 900, 850 }) {
        in.window = window;
        out = LGRRegisterRoom::decide(in);
        EXPECT_EQ(out.drawer, 20 + 90 + 120) << window;
        EXPECT_EQ(out.drawerColumns, QList<int>({ 90, 120 })) << window;
        EXPECT_EQ(out.registerColumns.mid(reg::toFrom, 3), QList<int>({ 70, 80, 75 })) << window;
        EXPECT_EQ(out.registerColumns.mid(reg::amount), QList<int>({ 100, 110 })) << window;
        EXPECT_GT(30 + sum(out.registerColumns), window - 6 - out.drawer) << window;
    }

    // Narrower than the register's own parts beside that: the drawer's names give way, never its balances.
    in.window = 600;
    out = LGRRegisterRoom::decide(in);
    EXPECT_EQ(out.drawer, 600 - 6 - 400);
    EXPECT_EQ(out.drawerColumns[drw::accountBalance], 120);
    EXPECT_EQ(out.drawerColumns[drw::account], 600 - 6 - 400 - 20 - 120);
    in.window = 300;
    out = LGRRegisterRoom::decide(in);
    EXPECT_EQ(out.drawer, 20 + 24 + 120) << "the balances and an ellipsis of a name";
    EXPECT_EQ(out.drawerColumns[drw::accountBalance], 120);

    // The drawer closed: the register has the whole window.
    in.window = 1200;
    in.drawerOpen = false;
    out = LGRRegisterRoom::decide(in);
    EXPECT_EQ(out.drawer, 0);
    EXPECT_EQ(30 + sum(out.registerColumns), 1200);
    EXPECT_EQ(out.registerColumns[reg::toFrom], 150);
}

TEST(RegisterRoom, TheDividerTakesFromNamesNeverFromFigures)
{
    const struct {
        int window;
        int dragged;
        int drawer; // as it stands after the drag
    } cases[] = {
        { 1600, 250, 250 }, // narrower: the drawer's names give way
        { 1600, 40, 20 + 90 + 120 }, // as far as the names' first words
        { 1600, 500, 500 }, // wider: the register's names give way
        { 1600, 1400, 1600 - 6 - 464 - 225 }, // as far as the register's names keep their least
        { 900, 500, 20 + 90 + 120 }, // the register scrolls already: no wider than the first words
        { 900, 180, 180 }, // narrower than the first words: the register scrolls less
        { 900, 40, 20 + 24 + 120 }, // down to the balances and an ellipsis of a name
        { 600, 180, 180 }, // the register's own parts leave no room for the first words: down to the balances
        { 600, 40, 20 + 24 + 120 },
    };
    for (const auto& c : cases) {
        Inputs in = household();
        in.window = c.window;
        in.drawerDragged = c.dragged;
        const Answer out = LGRRegisterRoom::decide(in);
        EXPECT_EQ(out.drawer, c.drawer) << c.window << " dragged to " << c.dragged;
        EXPECT_EQ(out.drawerColumns[drw::accountBalance], 120) << c.window << " dragged to " << c.dragged;
        EXPECT_EQ(out.drawerColumns[drw::account], out.drawer - 20 - 120) << c.window << " dragged to " << c.dragged;
        EXPECT_EQ(out.registerColumns[reg::amount], 100) << c.window << " dragged to " << c.dragged;
        EXPECT_GE(out.registerColumns[reg::toFrom], 70) << c.window << " dragged to " << c.dragged;
    }
}

TEST(RegisterRoom, DraggedAndHiddenColumnsTakeTheRoomTheyShow)
{
    Inputs in = household();
    in.window = 1200;
    const Answer before = LGRRegisterRoom::decide(in);

    // Hidden: the check number's and the category's room goes to the names still cut.
    in.register_.columns[reg::check].hidden = true;
    in.register_.columns[reg::category].hidden = true;
    Answer out = LGRRegisterRoom::decide(in);
    EXPECT_EQ(out.registerColumns[reg::check], 0);
    EXPECT_EQ(out.registerColumns[reg::category], 0);
    EXPECT_GT(out.registerColumns[reg::toFrom], before.registerColumns[reg::toFrom]);
    EXPECT_EQ(faults(in, out), "");

    // A name dragged narrower stands, and the others take its room; a figure dragged narrower than its text is not cut.
    in = household();
    in.window = 1200;
    in.register_.columns[reg::description].dragged = 90;
    in.register_.columns[reg::amount].dragged = 40;
    out = LGRRegisterRoom::decide(in);
    EXPECT_EQ(out.registerColumns[reg::description], 90);
    EXPECT_EQ(out.registerColumns[reg::amount], 100);
    EXPECT_EQ(out.registerColumns[reg::toFrom], 150);
    EXPECT_EQ(out.registerColumns[reg::category], 160);
    EXPECT_EQ(faults(in, out), "");

    // A name dragged wider than the list has room for takes from the other names down to their least, never from the
    // figures; the date dragged narrower keeps what it shows.
    in = household();
    in.window = 1200;
    in.register_.columns[reg::toFrom].dragged = 600;
    in.register_.columns[reg::date].dragged = 40;
    in.register_.columns[reg::date].least = 75;
    out = LGRRegisterRoom::decide(in);
    EXPECT_EQ(out.registerColumns[reg::date], 75);
    EXPECT_EQ(out.registerColumns[reg::description], 80);
    EXPECT_EQ(out.registerColumns[reg::category], 75);
    EXPECT_EQ(out.registerColumns[reg::amount], 100);
    EXPECT_EQ(out.drawer + 6 + 30 + sum(out.registerColumns), 1200) << "the list scrolls";
    EXPECT_EQ(faults(in, out), "");
}

// The description gives way first, down to its readable width, before the other names are cut; it takes what is left
// once they are whole.
TEST(RegisterRoom, TheDescriptionGivesWayFirst)
{
    Inputs in = household();
    in.register_.columns[reg::description].readable = 120;
    in.window = 1251;
    Answer out = LGRRegisterRoom::decide(in);
    EXPECT_EQ(out.registerColumns[reg::toFrom], 150);
    EXPECT_EQ(out.registerColumns[reg::category], 160);
    EXPECT_EQ(out.drawerColumns[drw::account], 180);
    EXPECT_EQ(out.registerColumns[reg::description], 120 + 31);
    in.window = 1200;
    out = LGRRegisterRoom::decide(in);
    EXPECT_EQ(out.registerColumns[reg::description], 120);
    EXPECT_LT(out.registerColumns[reg::category], 160);
    EXPECT_EQ(faults(in, out), "");
}
