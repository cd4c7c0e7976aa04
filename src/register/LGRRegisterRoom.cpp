#include "register/LGRRegisterRoom.h"

#include <algorithm>
#include <numeric>

namespace {

using LGRRegisterRoom::Column;
using LGRRegisterRoom::Kind;
using LGRRegisterRoom::List;

// A name the list shares room with: shown and not dragged by the person.
bool isLoose(const Column& column)
{
    return !column.hidden && column.kind == Kind::name && column.dragged <= 0;
}

int leastOf(const Column& column)
{
    return std::clamp(column.least, 0, std::max(0, column.whole));
}

// The width a column has whatever the room: a figure or value its widest text (wider where the person dragged it), a
// mark its width, a dragged name the width the person gave it; 0 for a name that shares.
int fixedWidth(const Column& column)
{
    if (column.hidden)
        return 0;
    switch (column.kind) {
    case Kind::other:
        return column.dragged > 0 ? column.dragged : column.whole;
    case Kind::value:
    case Kind::figure:
        return std::max(column.whole, column.dragged);
    case Kind::name:
        return column.dragged > 0 ? column.dragged : 0;
    }
    return 0;
}

// What the list takes besides its sharing names: its page's margins and every column of fixed width.
int fixedOf(const List& list)
{
    return std::accumulate(list.columns.begin(), list.columns.end(), list.around,
        [](int sum, const Column& column) { return sum + fixedWidth(column); });
}

int namesLeast(const List& list)
{
    int sum = 0;
    for (const Column& column : list.columns)
        if (isLoose(column))
            sum += leastOf(column);
    return sum;
}

// Shares the budget among the extras, the widest brought down first: each above a common width is cut to it. No share
// is above its extra; what the extras do not take is left over.
QList<int> capWidest(const QList<int>& extras, int budget)
{
    budget = std::max(0, budget);
    QList<int> sorted = extras;
    std::sort(sorted.begin(), sorted.end());
    int cap = sorted.isEmpty() ? 0 : sorted.last();
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const auto others = static_cast<int>(sorted.size() - i);
        if (sorted.at(i) * others > budget) {
            cap = budget / others;
            int leftOver = budget % others;
            QList<int> shares;
            for (const int extra : extras) {
                int share = std::min(extra, cap);
                if (extra > cap && leftOver > 0) {
                    ++share;
                    --leftOver;
                }
                shares.append(share);
            }
            return shares;
        }
        budget -= sorted.at(i);
    }
    return extras;
}

// The widths of the list's columns with its names sharing `names`: each its least and what it lacks of its whole,
// the most lacking cut first; what is left to the rest column. Short of their least, the names give
// way down to `floor` when the list has one (the drawer), else keep their least and the list scrolls sideways.
QList<int> share(const List& list, int names, int floor)
{
    QList<int> widths;
    QList<qsizetype> loose;
    for (qsizetype c = 0; c < list.columns.size(); ++c) {
        widths.append(fixedWidth(list.columns.at(c)));
        if (isLoose(list.columns.at(c)))
            loose.append(c);
    }
    if (loose.isEmpty())
        return widths;
    const int least = namesLeast(list);
    QList<int> extras;
    if (names >= least) {
        for (const qsizetype c : loose)
            extras.append(std::max(0, list.columns.at(c).whole) - leastOf(list.columns.at(c)));
        const QList<int> shares = capWidest(extras, names - least);
        int left = names - least;
        for (qsizetype i = 0; i < loose.size(); ++i) {
            widths[loose.at(i)] = leastOf(list.columns.at(loose.at(i))) + shares.at(i);
            left -= shares.at(i);
        }
        // Every name whole: the rest column takes what is left, unless the person gave it a width of its own.
        for (const qsizetype c : loose)
            if (list.columns.at(c).rest) {
                widths[c] += left;
                break;
            }
        return widths;
    }
    if (floor < 0) {
        for (const qsizetype c : loose)
            widths[c] = leastOf(list.columns.at(c));
        return widths;
    }
    int floors = 0;
    for (const qsizetype c : loose) {
        const int own = std::min(floor, leastOf(list.columns.at(c)));
        floors += own;
        extras.append(leastOf(list.columns.at(c)) - own);
    }
    const QList<int> shares = capWidest(extras, names - floors);
    for (qsizetype i = 0; i < loose.size(); ++i)
        widths[loose.at(i)] = leastOf(list.columns.at(loose.at(i))) - extras.at(i) + shares.at(i);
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
        if (isLoose(column))
            floors += std::min(inputs.drawerNameFloor, leastOf(column));
    const int drawerNarrowest = std::max(inputs.drawerParts, drawerFixed + floors);
    const int drawerLeast = std::max(inputs.drawerParts, drawerFixed + namesLeast(drawer));

    // The drawer's width of its own choice.
    int chosen = 0;
    const int left = room - registerFixed - drawerFixed - namesLeast(register_) - namesLeast(drawer);
    if (left >= 0 && room - drawerLeast >= inputs.registerParts) {
        // Every name of both lists at its least: the rest shared by what each lacks, the most lacking cut first.
        QList<int> lacks;
        for (const List* list : { &drawer, &register_ })
            for (const Column& column : list->columns)
                if (isLoose(column))
                    lacks.append(std::max(0, column.whole) - leastOf(column));
        const QList<int> shares = capWidest(lacks, left);
        int drawerShare = 0;
        qsizetype i = 0;
        for (const Column& column : drawer.columns)
            if (isLoose(column))
                drawerShare += shares.at(i++);
        chosen = std::max(drawerLeast, drawerFixed + namesLeast(drawer) + drawerShare);
    } else {
        // The register scrolls sideways; the drawer keeps its figures and, where the register's own parts leave room,
        // its names' first words.
        chosen = std::max(drawerNarrowest, std::min(drawerLeast, room - inputs.registerParts));
    }
    // The register's own parts (its bar of buttons) always keep their room beside the drawer.
    answer.drawerLeast = drawerNarrowest;
    answer.drawerMost
        = std::max(drawerNarrowest, std::min(room - inputs.registerParts, std::max(chosen, room - registerLeast)));
    answer.drawer = inputs.drawerDragged > 0
        ? std::clamp(inputs.drawerDragged, answer.drawerLeast, answer.drawerMost)
        : std::clamp(chosen, answer.drawerLeast, answer.drawerMost);
    answer.registerColumns = share(register_, room - answer.drawer - registerFixed, -1);
    answer.drawerColumns = share(drawer, answer.drawer - drawerFixed, inputs.drawerNameFloor);
    return answer;
}

} // namespace LGRRegisterRoom
