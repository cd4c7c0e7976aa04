#include "register/LGRRegisterRoom.h"

#include "interface/views/LGRColumnWidths.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace {

using LGRRegisterRoom::Column;
using LGRRegisterRoom::Kind;
using LGRRegisterRoom::List;

bool isName(const Column& column)
{
    return !column.hidden && column.kind == Kind::name;
}

bool isDragged(const Column& column)
{
    return column.dragged > 0;
}

// A name's least: its first word, or less where the person dragged it narrower.
int leastOf(const Column& column)
{
    const int least = std::clamp(column.least, 0, std::max(0, column.whole));
    return isDragged(column) ? std::min(least, column.dragged) : least;
}

// The width a column has whatever the room: a figure or value its widest text (where the person dragged it, no
// narrower than what it shows), a mark its width; 0 for a name, which shares.
int fixedWidth(const Column& column)
{
    if (column.hidden)
        return 0;
    switch (column.kind) {
    case Kind::other:
        return isDragged(column) ? column.dragged : column.whole;
    case Kind::value:
    case Kind::figure:
        if (isDragged(column))
            return std::max(column.dragged, column.least > 0 ? std::min(column.least, column.whole) : column.whole);
        return column.whole;
    case Kind::name:
        return 0;
    }
    return 0;
}

// What the list takes besides its names: its page's margins and every column of fixed width.
int fixedOf(const List& list)
{
    return std::accumulate(list.columns.begin(), list.columns.end(), list.around,
        [](int sum, const Column& column) { return sum + fixedWidth(column); });
}

int namesLeast(const List& list)
{
    int sum = 0;
    for (const Column& column : list.columns)
        if (isName(column))
            sum += leastOf(column);
    return sum;
}

// The room a name asks above its least, in the order it is given: first a dragged name's width; then every other
// name's widest, the rest column's only up to its readable width; last the rest column's widest.
constexpr int stages = 3;
std::array<int, stages> asks(const Column& column, bool restGivesWayFirst)
{
    const int least = leastOf(column);
    const int whole = std::max(0, column.whole);
    if (isDragged(column))
        return { std::max(0, column.dragged - least), 0, 0 };
    if (column.rest && restGivesWayFirst) {
        const int readable = column.readable > 0 ? std::clamp(column.readable, least, whole) : whole;
        return { 0, readable - least, whole - readable };
    }
    return { 0, whole - least, 0 };
}

// Each name's width above its least, sharing the budget stage by stage, the most lacking cut first in each.
QList<int> fill(const QList<std::array<int, stages>>& asked, int budget)
{
    QList<int> given(asked.size(), 0);
    for (int stage = 0; stage < stages && budget > 0; ++stage) {
        QList<int> extras;
        for (const auto& ask : asked)
            extras.append(ask.at(stage));
        const QList<int> shares = LGRColumnWidths::capWidest(extras, budget);
        for (qsizetype i = 0; i < shares.size(); ++i) {
            given[i] += shares.at(i);
            budget -= shares.at(i);
        }
    }
    return given;
}

// The widths of the list's columns with its names sharing `names`: each its least, then what it asks (fill); what is
// left to the rest column unless the person dragged it. Short of their least, the names give way down to `floor` when
// the list has one (the drawer), else keep their least and the list scrolls sideways.
QList<int> share(const List& list, int names, int floor)
{
    QList<int> widths;
    QList<qsizetype> shared;
    for (qsizetype c = 0; c < list.columns.size(); ++c) {
        widths.append(fixedWidth(list.columns.at(c)));
        if (isName(list.columns.at(c)))
            shared.append(c);
    }
    if (shared.isEmpty())
        return widths;
    const int least = namesLeast(list);
    if (names >= least) {
        QList<std::array<int, stages>> asked;
        for (const qsizetype c : shared)
            asked.append(asks(list.columns.at(c), true));
        const QList<int> given = fill(asked, names - least);
        int left = names - least;
        for (qsizetype i = 0; i < shared.size(); ++i) {
            widths[shared.at(i)] = leastOf(list.columns.at(shared.at(i))) + given.at(i);
            left -= given.at(i);
        }
        // Every name whole: the rest column takes what is left, unless the person gave it a width of its own.
        for (const qsizetype c : shared)
            if (list.columns.at(c).rest && !isDragged(list.columns.at(c))) {
                widths[c] += left;
                break;
            }
        return widths;
    }
    if (floor < 0) {
        for (const qsizetype c : shared)
            widths[c] = leastOf(list.columns.at(c));
        return widths;
    }
    int floors = 0;
    QList<int> extras;
    for (const qsizetype c : shared) {
        const int own = std::min(floor, leastOf(list.columns.at(c)));
        floors += own;
        extras.append(leastOf(list.columns.at(c)) - own);
    }
    const QList<int> shares = LGRColumnWidths::capWidest(extras, names - floors);
    for (qsizetype i = 0; i < shared.size(); ++i)
        widths[shared.at(i)] = leastOf(list.columns.at(shared.at(i))) - extras.at(i) + shares.at(i);
    return widths;
}

} // namespace

namespace LGRRegisterRoom {

Answer decide(const Inputs& inputs)
{
    Answer answer;
    const List& register_ = inputs.register_;
    const List& drawer = inputs.drawer;
    const int registerFixed = fixedOf(register_);
    const int registerLeast = std::max(inputs.registerParts, registerFixed + namesLeast(register_));
    if (!inputs.drawerOpen) {
        answer.registerColumns = share(register_, inputs.window - registerFixed, -1);
        answer.drawerColumns = QList<int>(drawer.columns.size(), 0);
        return answer;
    }
    const int room = inputs.window - inputs.separator;
    const int drawerFixed = fixedOf(drawer);
    // The drawer at its narrowest keeps its balances and Total, its names at an ellipsis; at its least readable, its
    // names' first words.
    int floors = 0;
    for (const Column& column : drawer.columns)
        if (isName(column))
            floors += std::min(inputs.drawerNameFloor, leastOf(column));
    const int drawerNarrowest = std::max(inputs.drawerParts, drawerFixed + floors);
    const int drawerLeast = std::max(inputs.drawerParts, drawerFixed + namesLeast(drawer));

    // Every figure of both lists and every name's first word fit, beside the register's own parts.
    const int left = room - registerFixed - drawerFixed - namesLeast(register_) - namesLeast(drawer);
    const bool leastFits = left >= 0 && room - drawerLeast >= inputs.registerParts;
    // The drawer's width of its own choice.
    int chosen = 0;
    if (leastFits) {
        // Every name of both lists at its least: the rest shared by what each asks, the most lacking cut first.
        QList<std::array<int, stages>> asked;
        for (const List* list : { &drawer, &register_ })
            for (const Column& column : list->columns)
                if (isName(column))
                    asked.append(asks(column, list == &register_));
        const QList<int> given = fill(asked, left);
        int drawerShare = 0;
        qsizetype i = 0;
        for (const Column& column : drawer.columns)
            if (isName(column))
                drawerShare += given.at(i++);
        chosen = std::max(drawerLeast, drawerFixed + namesLeast(drawer) + drawerShare);
    } else {
        // The register scrolls sideways with its names at their least; the drawer keeps its figures and its names'
        // first words, and gives way to an ellipsis only where the register's own parts leave no room for them.
        chosen = std::max(drawerNarrowest, std::min(drawerLeast, room - inputs.registerParts));
    }
    answer.drawerNarrowest = drawerNarrowest;
    // Dragged, the divider takes from the drawer's names: down to their first words while every first word fits; where
    // they do not, down to an ellipsis, the person's choice to see more of the register. It takes from the register's
    // names down to their least, and never the room of the register's own parts; where the register scrolls already,
    // the drawer goes no wider than it chose.
    answer.drawerLeast = leastFits ? drawerLeast : drawerNarrowest;
    answer.drawerMost
        = std::max(drawerNarrowest, std::min(room - inputs.registerParts, std::max(chosen, room - registerLeast)));
    answer.drawer = inputs.drawerDragged > 0 ? std::clamp(inputs.drawerDragged, answer.drawerLeast, answer.drawerMost)
                                             : std::clamp(chosen, answer.drawerLeast, answer.drawerMost);
    answer.registerColumns = share(register_, room - answer.drawer - registerFixed, -1);
    answer.drawerColumns = share(drawer, answer.drawer - drawerFixed, inputs.drawerNameFloor);
    return answer;
}

} // namespace LGRRegisterRoom
