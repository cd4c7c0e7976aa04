#include "register/LGRRegisterRoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <sstream>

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
    in.drawer.columns = { { Kind::name, 180, 90 }, { Kind::figure, 120 } };
    return in;
}

int sum(const QList<int>& widths)
{
    return std::accumulate(widths.begin(), widths.end(), 0);
}

// The widths a column is given in their order, told apart from the decision: its floor (a figure's or value's text with
// its title cut, a name's ellipsis), a name's first word, its title whole, its widest.
struct Marks {
    int floor = 0;
    int least = 0;
    int whole = 0;
};

Marks marksOf(const Column& column, int drawerFloor)
{
    const bool dragged = column.dragged > 0;
    switch (column.kind) {
    case Kind::other: {
        const int width = dragged ? column.dragged : column.whole;
        return { width, width, width };
    }
    case Kind::value:
    case Kind::figure: {
        const int shown = column.least > 0 ? std::min(column.least, column.whole) : column.whole;
        if (dragged) {
            const int width = std::max(column.dragged, shown);
            return { width, width, width };
        }
        return { shown, shown, column.whole };
    }
    case Kind::name: {
        const int least = dragged ? std::min(column.least, column.dragged) : column.least;
        const int floor = std::min(drawerFloor >= 0 ? drawerFloor : (column.floor > 0 ? column.floor : least), least);
        return { floor, least, dragged ? std::max(least, column.dragged) : std::max(least, column.whole) };
    }
    }
    return {};
}

// What of one list's widths breaks the order of priority: a figure cut, a name under its floor, a name under its first
// word while a figure's title or another name has more, a name cut while another (not the description, which gives way
// first down to its readable width) or a figure's title has room past its whole, the list not filling its page while a
// name is cut, or scrolling while its least fits.
std::string listFaults(
    const LGRRegisterRoom::List& list, const QList<int>& widths, int page, int drawerFloor, const std::string& name)
{
    std::string found;
    if (widths.size() != list.columns.size())
        return name + " has " + std::to_string(widths.size()) + " widths; ";
    bool underLeast = false;
    bool cut = false;
    bool fillsPage = false; // the list has a name that takes what is left
    int least = list.around;
    int scrolled = list.around; // scrolling, a name the person dragged wider has its width
    for (qsizetype c = 0; c < list.columns.size(); ++c) {
        const Column& column = list.columns.at(c);
        const int width = widths.at(c);
        const std::string where = name + " column " + std::to_string(c);
        if (column.hidden) {
            if (width != 0)
                found += where + " hidden but " + std::to_string(width) + " wide; ";
            continue;
        }
        const Marks marks = marksOf(column, drawerFloor);
        least += marks.floor;
        scrolled += column.kind == Kind::name ? std::max(marks.floor, column.dragged) : marks.floor;
        if (width < marks.floor)
            found += where + " under its floor: " + std::to_string(width) + " of " + std::to_string(marks.floor) + "; ";
        if (column.kind == Kind::name && width < marks.least)
            underLeast = true;
        if (column.kind == Kind::name && column.dragged <= 0 && !column.rest && width < marks.whole)
            cut = true;
        if (column.kind == Kind::name && column.dragged <= 0)
            fillsPage = true;
    }
    const int total = list.around + sum(widths);
    if (page >= least && fillsPage && total != page)
        found += name + " is " + std::to_string(total) + " wide in a page of " + std::to_string(page) + "; ";
    if (page < least && total != scrolled)
        found += name + " scrolls at " + std::to_string(total) + " rather than " + std::to_string(scrolled) + "; ";
    for (qsizetype c = 0; c < list.columns.size(); ++c) {
        const Column& column = list.columns.at(c);
        if (column.hidden || column.kind == Kind::other)
            continue;
        const Marks marks = marksOf(column, drawerFloor);
        const int width = widths.at(c);
        const std::string where = name + " column " + std::to_string(c);
        if (underLeast && width > marks.least && column.dragged <= 0 && marks.least < marks.whole)
            found += where + " has more than its least beside a name under its first word; ";
        if (underLeast && column.kind != Kind::name && width > marks.floor)
            found += where + " keeps its title whole beside a name under its first word; ";
        if (cut && column.kind != Kind::name && width > marks.whole)
            found += where + " has room past its whole beside a cut name; ";
        if (cut && column.kind == Kind::name && !column.rest && column.dragged <= 0 && width > marks.whole)
            found += where + " has room past its whole beside a cut name; ";
        if (cut && column.rest && column.dragged <= 0
            && width
                > std::max(marks.least, column.readable > 0 ? std::min(column.readable, marks.whole) : marks.whole))
            found += where + " (the description) has room past its readable width beside a cut name; ";
    }
    return found;
}

// What of the answer breaks the order of priority, in either list, or the divider's bounds.
std::string faults(const Inputs& in, const Answer& out)
{
    std::string found;
    const int room = in.window - in.separator;
    if (!in.drawerOpen)
        return listFaults(in.register_, out.registerColumns, in.window, -1, "register");
    found += listFaults(in.register_, out.registerColumns, room - out.drawer, -1, "register");
    found += listFaults(in.drawer, out.drawerColumns, out.drawer, std::max(0, in.drawerNameFloor), "drawer");
    if (out.drawer < out.drawerLeast || out.drawer > out.drawerMost)
        found += "the drawer outside its bounds; ";
    if (out.drawer < out.drawerNarrowest)
        found += "the drawer narrower than its narrowest; ";
    if (out.drawer > std::max(out.drawerNarrowest, room - in.registerParts))
        found += "the drawer takes the room of the register's own parts; ";
    // Where the window leaves the room beside the register's figures and its names' first letters, each name of the
    // drawer keeps its first letters, before the register's titles whole and its buttons' pictures.
    LGRRegisterRoom::List lettered = in.drawer;
    for (Column& column : lettered.columns)
        if (column.kind == Kind::name)
            column.floor = std::max(column.floor > 0 ? column.floor : in.drawerNameFloor, in.drawerNameFloor);
    const auto leastOf = [](const LGRRegisterRoom::List& list) {
        return std::accumulate(list.columns.begin(), list.columns.end(), list.around,
            [](int total, const Column& column) { return total + (column.hidden ? 0 : marksOf(column, -1).floor); });
    };
    // No name of either list is cut while a column of the other keeps room past its shown text: the drawer beside the
    // register as the divider's place is decided from, where the person dragged nothing and the register's own parts
    // (its buttons with their pictures) do not hold the divider.
    const LGRRegisterRoom::List& steady = in.steady.columns.isEmpty() ? in.register_ : in.steady;
    const auto anyDragged = [](const LGRRegisterRoom::List& list) {
        return std::any_of(list.columns.begin(), list.columns.end(),
            [](const Column& column) { return !column.hidden && column.dragged > 0; });
    };
    // The widest a list's columns go with nothing past its texts: each its whole, the description its readable width.
    const auto spareFrom = [](const LGRRegisterRoom::List& list) {
        return std::accumulate(list.columns.begin(), list.columns.end(), list.around, [](int total, const Column& c) {
            if (c.hidden)
                return total;
            const Marks marks = marksOf(c, -1);
            return total
                + (c.rest ? std::max(marks.least, c.readable > 0 ? std::min(c.readable, marks.whole) : marks.whole)
                          : marks.whole);
        });
    };
    // A name of the drawer cut (each is a name like the register's: none takes what is left).
    const auto cutName = [](const LGRRegisterRoom::List& list, const QList<int>& widths) {
        for (qsizetype c = 0; c < list.columns.size(); ++c)
            if (const Column& column = list.columns.at(c); column.kind == Kind::name && !column.hidden
                && widths.value(c) < marksOf(column, -1).whole)
                return true;
        return false;
    };
    const int registerPage = room - out.drawer;
    const int partsHold = std::max(in.registerParts, in.registerPartsWhole);
    const bool freeDivider
        = in.drawerDragged <= 0 && in.placed <= 0 && !anyDragged(steady) && !anyDragged(in.drawer);
    if (freeDivider && registerPage > partsHold && cutName(in.drawer, out.drawerColumns)
        && registerPage > spareFrom(steady))
        found += "a drawer's name cut beside a register of " + std::to_string(registerPage) + " with room past its texts ("
            + std::to_string(spareFrom(steady)) + "); ";
    if (freeDivider && out.drawer > std::max(out.drawerLeast, spareFrom(in.drawer)) && registerPage < spareFrom(steady))
        found += "the drawer of " + std::to_string(out.drawer) + " keeps room past its texts ("
            + std::to_string(spareFrom(in.drawer)) + ") beside a cut register; ";
    // A name short of the letters that tell it from the others of its list while another name of either list has more
    // than its own (where the register shown is the one the divider's place rests on).
    if (freeDivider && registerPage > partsHold && in.steady.columns.isEmpty() && !anyDragged(in.register_)) {
        // The description tells itself apart within its readable width.
        const auto apartOf = [](const Column& column) {
            const Marks marks = marksOf(column, -1);
            const int readable = column.rest && column.readable > 0
                ? std::clamp(column.readable, marks.least, marks.whole)
                : marks.whole;
            return std::clamp(column.apart, marks.least, readable);
        };
        bool short_ = false;
        bool more = false;
        for (const auto& [list, widths] : { std::pair { &in.drawer, &out.drawerColumns },
                 std::pair { &in.register_, &out.registerColumns } })
            for (qsizetype c = 0; c < list->columns.size(); ++c) {
                const Column& column = list->columns.at(c);
                if (column.kind != Kind::name || column.hidden)
                    continue;
                short_ = short_ || widths->value(c) < apartOf(column);
                // The drawer at its least (its Total whole) gives its names what it holds.
                const bool held = list == &in.drawer && out.drawer <= out.drawerLeast;
                more = more || (!column.rest && !held && widths->value(c) > apartOf(column));
            }
        if (short_ && more)
            found += "a name short of the letters that tell it apart beside a name with more; ";
    }
    // A drawer of bare ellipses only where the register scrolls sideways beside it already, or its own parts leave no
    // room for the letters.
    const int letteredLeast = leastOf(lettered);
    const int bareLeast = std::max(in.drawerParts,
        std::accumulate(in.drawer.columns.begin(), in.drawer.columns.end(), in.drawer.around,
            [&in](int total, const Column& column) {
                return total + (column.hidden ? 0 : marksOf(column, std::max(0, in.drawerNameFloor)).floor);
            }));
    const int registerLeast = leastOf(in.steady.columns.isEmpty() ? in.register_ : in.steady);
    if (room - registerLeast - bareLeast >= 0 && room - std::max(in.drawerParts, letteredLeast) >= in.registerParts)
        for (qsizetype c = 0; c < lettered.columns.size(); ++c)
            if (const Column& column = lettered.columns.at(c); column.kind == Kind::name && !column.hidden
                && out.drawerColumns.value(c) < marksOf(column, -1).floor)
                found += "the drawer's name " + std::to_string(c) + " under its first letters: "
                    + std::to_string(out.drawerColumns.value(c)) + " of " + std::to_string(marksOf(column, -1).floor)
                    + "; ";
    return found;
}

} // namespace

// The inputs and the answer, to read a fault by.
std::string described(const Inputs& in, const Answer& out)
{
    std::ostringstream text;
    const auto list = [&text](const char* name, const LGRRegisterRoom::List& columns, const QList<int>& widths) {
        text << "\n  " << name << " (around " << columns.around << "):";
        for (qsizetype c = 0; c < columns.columns.size(); ++c) {
            const Column& column = columns.columns.at(c);
            text << "\n    " << c << ": kind " << int(column.kind) << " whole " << column.whole << " least "
                 << column.least << " floor " << column.floor << " apart " << column.apart << " dragged "
                 << column.dragged << (column.hidden ? " hidden" : "") << (column.rest ? " rest" : "") << " readable "
                 << column.readable << " -> " << widths.value(c, -1);
        }
    };
    text << "window " << in.window << " separator " << in.separator << " drawer parts " << in.drawerParts
         << " name floor " << in.drawerNameFloor << " register parts " << in.registerParts << "/"
         << in.registerPartsWhole << " dragged " << in.drawerDragged << " -> drawer " << out.drawer << " ["
         << out.drawerLeast << ", " << out.drawerMost << "]";
    list("drawer", in.drawer, out.drawerColumns);
    list("register", in.register_, out.registerColumns);
    if (!in.steady.columns.isEmpty())
        list("steady", in.steady, {});
    return text.str();
}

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

    // Too narrow for every name's first word beside every figure: the names give way to their floors (the drawer's to
    // an ellipsis) before a figure leaves the view.
    in.window = 900;
    out = LGRRegisterRoom::decide(in);
    EXPECT_EQ(out.drawer, 20 + 24 + 41 + 120);
    EXPECT_EQ(out.registerColumns.mid(reg::toFrom, 3), QList<int>({ 70, 80, 75 }));
    EXPECT_EQ(30 + sum(out.registerColumns), 900 - 6 - out.drawer) << "no sideways scroll";
    // Short of room for the floors too: the register keeps its names at their floors and scrolls sideways; the drawer
    // keeps its balances and its names' first words.
    in.window = 850;
    out = LGRRegisterRoom::decide(in);
    EXPECT_EQ(out.drawer, 20 + 90 + 120);
    EXPECT_EQ(out.drawerColumns, QList<int>({ 90, 120 }));
    EXPECT_EQ(out.registerColumns.mid(reg::toFrom, 3), QList<int>({ 70, 80, 75 }));
    EXPECT_EQ(out.registerColumns.mid(reg::amount), QList<int>({ 100, 110 }));
    EXPECT_GT(30 + sum(out.registerColumns), 850 - 6 - out.drawer);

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
        { 1600, 40, 20 + 24 + 120 }, // as far as the balances and an ellipsis of a name
        { 1600, 500, 500 }, // wider: the register's names give way
        { 1600, 1400, 1600 - 6 - 464 - 225 }, // as far as the register's names keep their least
        { 900, 500, 20 + 24 + 41 + 120 }, // the register's names at their least already: no wider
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

    // A name dragged narrower stands, and the others take its room (the first of them what is left once all are
    // whole, rather than a strip beside Balance); a figure dragged narrower than its text is not cut.
    in = household();
    in.window = 1200;
    in.register_.columns[reg::description].dragged = 90;
    in.register_.columns[reg::amount].dragged = 40;
    out = LGRRegisterRoom::decide(in);
    EXPECT_EQ(out.registerColumns[reg::description], 90);
    EXPECT_EQ(out.registerColumns[reg::amount], 100);
    EXPECT_GT(out.registerColumns[reg::toFrom], 150);
    EXPECT_EQ(out.registerColumns[reg::category], 160);
    EXPECT_EQ(out.drawer + 6 + 30 + sum(out.registerColumns), 1200);
    EXPECT_EQ(faults(in, out), "");

    // A name dragged wider than the list has room for takes from the other names down to their first letters, never
    // from the figures, which stay in view; the date dragged narrower keeps what it shows.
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

// In a register that scrolls sideways, a name's edge dragged 80 either way moves 80: narrower to make room for the
// figures, wider to read it whole.
TEST(RegisterRoom, ADragInAScrollingRegisterDoesWhatTheHandDoes)
{
    Inputs in = household();
    in.window = 850;
    in.steady = in.register_; // the divider's place stands as the columns are dragged
    const Answer scrolling = LGRRegisterRoom::decide(in);
    ASSERT_GT(30 + sum(scrolling.registerColumns), 850 - 6 - scrolling.drawer);
    const int toFrom = scrolling.registerColumns[reg::toFrom];
    for (const int by : { -40, 80 }) {
        in.register_.columns[reg::toFrom].dragged = toFrom + by;
        const Answer out = LGRRegisterRoom::decide(in);
        EXPECT_EQ(out.registerColumns[reg::toFrom], toFrom + by) << by;
        EXPECT_EQ(out.drawer, scrolling.drawer) << by;
        EXPECT_EQ(faults(in, out), "") << by;
    }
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

namespace {

// A register of random columns, as accounts of every kind, fonts and data show them: values with titles wider or
// narrower than their texts (an empty check number's), names with long and short first words, hidden and dragged
// columns.
LGRRegisterRoom::List randomRegister(std::mt19937& random, int scale)
{
    const auto between = [&random](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
    const auto sometimes = [&random](int percent) { return std::uniform_int_distribution(0, 99)(random) < percent; };
    LGRRegisterRoom::List list;
    list.around = between(2, 40);
    const Kind kinds[] = { Kind::value, Kind::other, Kind::value, Kind::value, Kind::name, Kind::name, Kind::name,
        Kind::figure, Kind::figure };
    for (qsizetype c = 0; c < std::size(kinds); ++c) {
        Column column;
        column.kind = kinds[c];
        column.hidden = c != 0 && sometimes(15);
        switch (column.kind) {
        case Kind::other:
            column.whole = between(16, 30) * scale / 10;
            break;
        case Kind::value:
        case Kind::figure: {
            const int rows = sometimes(20) ? 0 : between(30, 160) * scale / 10;
            const int title = between(30, 70) * scale / 10;
            const int shortTitle = std::min(title, between(20, 30) * scale / 10);
            column.whole = std::max(rows, title);
            column.least = std::max(rows, shortTitle);
            break;
        }
        case Kind::name:
            column.whole = between(40, 400) * scale / 10;
            column.least = std::min(column.whole, between(30, 90) * scale / 10);
            column.floor = std::min(column.least, between(20, 40) * scale / 10);
            column.rest = c == 5;
            if (sometimes(20))
                column.apart = between(column.least, column.whole + 40);
            if (column.rest)
                column.readable = between(60, 140) * scale / 10;
            break;
        }
        if (sometimes(8))
            column.dragged = between(10, 500);
        list.columns.append(column);
    }
    return list;
}

Inputs randomInputs(std::mt19937& random)
{
    const auto between = [&random](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
    const auto sometimes = [&random](int percent) { return std::uniform_int_distribution(0, 99)(random) < percent; };
    const int scale = between(8, 16); // the fonts, from small to Fonts 14 and beyond
    Inputs in;
    in.window = between(450, 2600);
    in.separator = between(0, 8);
    in.drawerOpen = !sometimes(15);
    in.drawerDragged = sometimes(30) ? between(20, 1200) : -1;
    in.drawerParts = between(60, 260);
    in.drawerNameFloor = between(18, 40) * scale / 10;
    in.registerParts = between(250, 700);
    in.registerPartsWhole = in.registerParts + (sometimes(70) ? between(0, 250) : 0);
    in.register_ = randomRegister(random, scale);
    if (sometimes(50))
        in.steady = randomRegister(random, scale);
    in.drawer.around = between(8, 40);
    Column names { Kind::name, between(60, 420) * scale / 10 };
    names.least = std::min(names.whole, between(40, 110) * scale / 10);
    if (sometimes(40))
        names.apart = between(names.least, names.whole + 40);
    if (sometimes(70))
        names.floor = std::min(names.least, between(30, 60) * scale / 10);
    Column balances { Kind::figure, between(60, 160) * scale / 10 };
    balances.least = balances.whole - between(0, 20);
    in.drawer.columns = { names, balances };
    return in;
}

} // namespace

// Many windows, fonts, households and drags, seeded so that a fault found is found again: every answer keeps the order
// of priority in both lists; the same inputs give the same answer; with steady needs the divider stays whatever rows
// the register shows; a drawer the person did not drag leaves the register's buttons their pictures wherever it can
// with its names at their first letters.
TEST(RegisterRoom, RandomHouseholdsKeepTheOrderOfPriority)
{
    std::mt19937 random(83);
    int gaveWay = 0;
    for (int round = 0; round < 20000; ++round) {
        const Inputs in = randomInputs(random);
        const Answer out = LGRRegisterRoom::decide(in);
        ASSERT_EQ(faults(in, out), "") << "round " << round << ": " << described(in, out);
        ASSERT_EQ(LGRRegisterRoom::decide(in), out) << "round " << round;
        if (!in.drawerOpen)
            continue;
        if (!in.steady.columns.isEmpty()) {
            Inputs other = in;
            other.register_ = randomRegister(random, 10);
            ASSERT_EQ(LGRRegisterRoom::decide(other).drawer, out.drawer) << "round " << round;
        }
        const int besidePictures = in.window - in.separator - std::max(in.registerParts, in.registerPartsWhole);
        // Beyond it only for names that begin alike, each no wider than what tells it apart.
        if (in.drawerDragged <= 0 && in.placed <= 0 && besidePictures >= out.drawerLeast && out.drawer > besidePictures) {
            bool alike = false;
            for (qsizetype c = 0; c < in.drawer.columns.size(); ++c) {
                const Column& column = in.drawer.columns.at(c);
                if (column.kind != Kind::name || column.hidden)
                    continue;
                const Marks marks = marksOf(column, -1);
                const int apart = std::clamp(column.apart, marks.least, marks.whole);
                alike = alike || apart > marks.least;
                ASSERT_LE(out.drawerColumns.at(c), std::max(apart, marks.least))
                    << "round " << round << ": " << described(in, out);
            }
            ASSERT_TRUE(alike) << "round " << round << ": " << described(in, out);
        }
        // Placed, the divider stays as accounts and entries come: the drawer's names longer or shorter above their first
        // words, the register's rows other; it moves only where a figure or a register name's first word would be cut.
        if (in.drawerDragged <= 0) {
            Inputs placed = in;
            placed.placed = out.drawer;
            const Answer kept = LGRRegisterRoom::decide(placed);
            ASSERT_EQ(kept.drawer, out.drawer) << "round " << round;
            ASSERT_EQ(faults(placed, kept), "") << "round " << round << ": " << described(placed, kept);
            Column& name = placed.drawer.columns[0];
            if (name.whole >= name.least)
                name.whole = std::max(name.least, name.whole + std::uniform_int_distribution(-200, 300)(random));
            // Rows come to the register shown; the needs the place rests on stand.
            if (!placed.steady.columns.isEmpty())
                placed.register_ = randomRegister(random, 10);
            // Rows come to the document: the needs over every account widen (from the register's own where there
            // were none yet), each column to its widest text of the rows come.
            if (std::uniform_int_distribution(0, 1)(random) == 0) {
                LGRRegisterRoom::List widened = placed.steady.columns.isEmpty() ? placed.register_ : placed.steady;
                const LGRRegisterRoom::List rows = randomRegister(random, 10);
                for (qsizetype c = 0; c < widened.columns.size() && c < rows.columns.size(); ++c) {
                    Column& column = widened.columns[c];
                    column.whole = std::max(column.whole, rows.columns.at(c).whole);
                    column.least = std::max(column.least, rows.columns.at(c).least);
                    column.floor = std::max(column.floor, rows.columns.at(c).floor);
                }
                placed.steady = widened;
            }
            const Answer came = LGRRegisterRoom::decide(placed);
            ASSERT_EQ(faults(placed, came), "") << "round " << round << ": " << described(placed, came);
            // It gives way only to the register's names' first words (and its figures) where the rows come ask them
            // of its place, and then only as far as they ask.
            const LGRRegisterRoom::List& needs = placed.steady.columns.isEmpty() ? placed.register_ : placed.steady;
            int firstWords = 0;
            for (const Column& column : needs.columns)
                if (!column.hidden) {
                    // A name the person dragged keeps its width before the others their first words.
                    const Marks marks = marksOf(column, -1);
                    firstWords += column.kind == Kind::name && column.dragged > 0 ? marks.whole : marks.least;
                }
            const int beside = std::max(
                came.drawerLeast, in.window - in.separator - std::max(in.registerParts, firstWords + needs.around));
            // No narrower than a new start would place it (where the register scrolls sideways already, the drawer
            // keeps its names' first words).
            Inputs afresh = placed;
            afresh.placed = -1;
            const int fresh = LGRRegisterRoom::decide(afresh).drawer;
            ASSERT_LE(came.drawer, std::max(beside, fresh)) << "round " << round << ": " << described(placed, came);
            if (came.drawer != out.drawer) {
                ASSERT_LT(came.drawer, out.drawer) << "round " << round << ": " << described(placed, came);
                ASSERT_EQ(came.drawer, std::max(beside, fresh)) << "round " << round << ": " << described(placed, came);
                ++gaveWay;
            }
        }
    }
    // The rows come asked the placed divider to give way in some households.
    EXPECT_GT(gaveWay, 0);
}

// The cases people met, each by its own household.
TEST(RegisterRoom, RoomGoesToWhatIsCut)
{
    // A large screen, an account whose entries have no description: the drawer's long names whole, the description
    // takes what is left.
    Inputs in = household();
    in.window = 1900;
    in.register_.columns[reg::description] = { Kind::name, 95, 60, -1, false, true, 120, 30 };
    in.drawer.columns[drw::account].whole = 420; // "Nationwide Building Society FlexDirect" at Fonts 14
    Answer out = LGRRegisterRoom::decide(in);
    EXPECT_EQ(out.drawerColumns[drw::account], 420);
    EXPECT_GT(out.registerColumns[reg::description], 95);
    EXPECT_EQ(faults(in, out), "");

    // A laptop at large letters: short of room for every first word, the names keep their first letters and the
    // empty check number its title's first letters, and every figure stays in view rather than the list scrolling.
    in = household();
    in.window = 860;
    in.registerParts = 300;
    in.register_.columns[reg::check] = { Kind::value, 64, 30 };
    for (const int name : { reg::toFrom, reg::description, reg::category })
        in.register_.columns[name].floor = 40;
    out = LGRRegisterRoom::decide(in);
    EXPECT_EQ(faults(in, out), "");
    EXPECT_EQ(out.registerColumns[reg::check], 30);
    EXPECT_EQ(in.register_.around + sum(out.registerColumns), in.window - in.separator - out.drawer) << "no scroll";
    EXPECT_EQ(out.registerColumns[reg::amount], 100);
    EXPECT_EQ(out.registerColumns[reg::balance], 110);

    // A column hidden: its room goes to the names still cut at once, none of it left beside Balance.
    in = household();
    in.window = 1180;
    const Answer shown = LGRRegisterRoom::decide(in);
    in.register_.columns[reg::type].hidden = true;
    out = LGRRegisterRoom::decide(in);
    EXPECT_EQ(out.registerColumns[reg::type], 0);
    EXPECT_EQ(in.register_.around + sum(out.registerColumns) + out.drawer + in.separator, in.window);
    EXPECT_GT(out.registerColumns[reg::category] + out.drawerColumns[drw::account],
        shown.registerColumns[reg::category] + shown.drawerColumns[drw::account]);

    // A laptop at large letters with long dates: the drawer's names keep their first letters beside their pictures
    // before the register's buttons keep their pictures and its titles are whole; the dates and figures stay whole.
    in = household();
    in.window = 1237;
    in.registerParts = 700;
    in.registerPartsWhole = 960;
    in.drawerParts = 250;
    in.drawerNameFloor = 38; // a picture and a bare "…"
    in.register_.columns[reg::date] = { Kind::value, 218 };
    in.register_.columns[reg::type] = { Kind::value, 62, 48 }; // "Type" whole, "T…"
    for (const int name : { reg::toFrom, reg::description, reg::category })
        in.register_.columns[name] = { Kind::name, 300, 110, -1, false, name == reg::description, 0, 72 };
    in.register_.columns[reg::amount] = { Kind::figure, 161 };
    in.register_.columns[reg::balance] = { Kind::figure, 167 };
    in.drawer.columns[drw::account] = { Kind::name, 330, 150, -1, false, false, 0, 80 }; // a picture and "ZKB…"
    in.drawer.columns[drw::accountBalance] = { Kind::figure, 194 };
    out = LGRRegisterRoom::decide(in);
    EXPECT_EQ(faults(in, out), "");
    EXPECT_GE(out.drawerColumns[drw::account], 80);
    EXPECT_EQ(out.registerColumns[reg::type], 48) << "the title at its first letters before a drawer name goes";
    EXPECT_EQ(out.registerColumns[reg::date], 218);
    EXPECT_EQ(in.register_.around + sum(out.registerColumns), in.window - in.separator - out.drawer) << "no scroll";
}

// The divider follows the pointer between its stops, and the drawer's names give way from their ends: its balance
// keeps its own width, never the room the names lack.
TEST(RegisterRoom, TheDividerFollowsThePointer)
{
    Inputs in = household();
    in.window = 1366;
    in.drawerParts = 260; // a Total wider than the drawer's balance and an ellipsis of its names
    const Answer free = LGRRegisterRoom::decide(in);
    for (int dragged = free.drawerLeast; dragged + 80 <= free.drawerMost; dragged += 37) {
        in.drawerDragged = dragged;
        const Answer before = LGRRegisterRoom::decide(in);
        in.drawerDragged = dragged + 80;
        const Answer after = LGRRegisterRoom::decide(in);
        EXPECT_EQ(after.drawer - before.drawer, 80) << dragged;
        EXPECT_EQ(before.drawerColumns[drw::accountBalance], 120) << dragged;
        EXPECT_EQ(before.drawerColumns[drw::account], before.drawer - 20 - 120) << dragged;
        EXPECT_EQ(faults(in, before), "") << dragged;
    }
    // Its stops: the balances and an ellipsis of a name (or the Total), the register's names at their first letters.
    EXPECT_EQ(free.drawerLeast, 260);
    EXPECT_EQ(free.drawerMost, 1366 - 6 - (30 + 434 + 70 + 80 + 75));
}

// The divider's place rests on the register's steady needs: another account, a search, another view or a new entry
// give the register other rows, and the drawer keeps its width.
TEST(RegisterRoom, TheDividerStaysAsRowsComeAndGo)
{
    Inputs in = household();
    in.window = 1251;
    in.steady = household().register_;
    const Answer first = LGRRegisterRoom::decide(in);
    for (const int payees : { 90, 150, 400 }) {
        in.register_.columns[reg::toFrom].whole = payees;
        in.register_.columns[reg::amount].whole = payees / 2 + 60;
        const Answer out = LGRRegisterRoom::decide(in);
        EXPECT_EQ(out.drawer, first.drawer) << payees;
        EXPECT_EQ(out.drawerColumns, first.drawerColumns) << payees;
        EXPECT_EQ(faults(in, out), "") << payees;
    }
    // The buttons keep their pictures beside the drawer.
    in = household();
    in.window = 1600;
    in.registerPartsWhole = 1600 - 6 - 250;
    EXPECT_EQ(LGRRegisterRoom::decide(in).drawer, 250);
}

// Two accounts whose names begin alike keep the letters that tell them apart.
TEST(RegisterRoom, NamesThatBeginAlikeKeepWhatTellsThemApart)
{
    EXPECT_EQ(LGRRegisterRoom::apartOf({ "Nationwide FlexDirect", "Nationwide Buy To Let", "Zürcher Kantonalbank",
                  "nationwide", "ZKB" }),
        QStringList({ "Nationwide Fle", "Nationwide Buy", "Zürc", "nationwide", "ZKB" }));
    EXPECT_EQ(LGRRegisterRoom::apartOf({ "Joint Current", "Joint Current" }),
        QStringList({ "Joint Current", "Joint Current" }));
    EXPECT_EQ(LGRRegisterRoom::apartOf({ "Visa" }), QStringList({ "" }));

    // The drawer's name keeps its letters before a register name has more than its first word; past them, the names
    // share what is left by what each lacks.
    for (int window = 900; window <= 1400; window += 3) {
        Inputs in = household();
        in.window = window;
        in.drawer.columns[drw::account].apart = 150;
        const Answer out = LGRRegisterRoom::decide(in);
        EXPECT_EQ(faults(in, out), "") << window;
        const int account = out.drawerColumns[drw::account];
        const bool beyondFirstWords = out.registerColumns[reg::toFrom] > 70
            || out.registerColumns[reg::category] > 75;
        if (beyondFirstWords) {
            EXPECT_GE(account, 150) << window;
        }
        if (account > 90 && account < 150) {
            EXPECT_FALSE(beyondFirstWords) << window;
        }
    }
    // The register's buttons keep their pictures before the drawer's names have more than their first letters, but
    // not before what tells two accounts apart; with no names alike they keep them.
    for (const int apart : { 150, 0 }) {
        Inputs in = household();
        in.window = 1237;
        in.registerPartsWhole = 1237 - 6 - 250; // the pictures leave the drawer 250
        in.drawer.columns[drw::account].apart = apart;
        const Answer out = LGRRegisterRoom::decide(in);
        EXPECT_EQ(faults(in, out), "") << apart;
        if (apart > 0) {
            EXPECT_EQ(out.drawerColumns[drw::account], 150);
        } else {
            EXPECT_EQ(out.drawer, 250);
        }
    }
    // A register's To/From (or All Accounts' Account) keeps them alike, before the other names have more than their
    // first words, the description its readable width.
    for (int window = 900; window <= 1400; window += 3) {
        Inputs in = household();
        in.window = window;
        in.register_.columns[reg::toFrom].apart = 120;
        const Answer out = LGRRegisterRoom::decide(in);
        EXPECT_EQ(faults(in, out), "") << window;
        const int toFrom = out.registerColumns[reg::toFrom];
        if (out.registerColumns[reg::category] > 75 || out.registerColumns[reg::description] > 80) {
            EXPECT_GE(toFrom, 120) << window;
        }
    }
}

// A netbook's window a little short of both lists' names at their first letters: the drawer's names keep theirs (and
// more, as the register scrolls sideways already), never a bare ellipsis; the divider drags both ways between its
// stops, narrower down to the drawer's first letters and back.
TEST(RegisterRoom, ANetbookKeepsTheDrawersFirstLetters)
{
    Inputs in = household();
    in.drawer.columns[drw::account].floor = 60; // a picture and "Na…"
    // The register at its least (689) and the drawer of bare ellipses (164) leave 12; its names' letters ask 36.
    in.window = 6 + 689 + 164 + 12;
    const Answer out = LGRRegisterRoom::decide(in);
    EXPECT_EQ(faults(in, out), "");
    EXPECT_GE(out.drawerColumns[drw::account], 60);
    EXPECT_GT(30 + sum(out.registerColumns), in.window - 6 - out.drawer) << "the register scrolls sideways";
    EXPECT_EQ(out.drawerLeast, 20 + 60 + 120);
    EXPECT_LT(out.drawerLeast, out.drawer);
    for (const int to : { out.drawerLeast + 10, out.drawer }) {
        Inputs dragged = in;
        dragged.drawerDragged = to;
        EXPECT_EQ(LGRRegisterRoom::decide(dragged).drawer, to) << to;
    }
}
