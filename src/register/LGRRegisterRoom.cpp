#include "register/LGRRegisterRoom.h"

#include "interface/views/LGRColumnWidths.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>
#include <vector>

namespace {

// The letters a name keeps beyond those it shares with the name most like it: enough to read, not one alone.
constexpr qsizetype lettersBeyondAlike = 3;

using LGRRegisterRoom::Column;
using LGRRegisterRoom::Kind;
using LGRRegisterRoom::List;

// The register's names keep their own floors; the drawer's give way to the drawer's.
constexpr int ownFloors = -1;

bool isDragged(const Column& column)
{
    return column.dragged > 0;
}

bool isFigure(const Column& column)
{
    return column.kind == Kind::value || column.kind == Kind::figure;
}

// What a figure or value shows: its widest text with its title at its first letters.
int shownOf(const Column& column)
{
    return column.least > 0 ? std::min(column.least, column.whole) : column.whole;
}

// A name's least: its first word, or less where the person dragged it narrower.
int leastOf(const Column& column)
{
    const int least = std::clamp(column.least, 0, std::max(0, column.whole));
    return isDragged(column) ? std::min(least, column.dragged) : least;
}

// A name's floor: an ellipsis of its first letters (the drawer's floor for the drawer's names), never above its least.
int floorOf(const Column& column, int drawerFloor)
{
    const int own = drawerFloor >= 0 ? drawerFloor : (column.floor > 0 ? column.floor : column.least);
    return std::clamp(own, 0, leastOf(column));
}

// The width a column has at the least: a figure or value what it shows (where the person dragged it, that width, no
// narrower than what it shows), a mark its width, a name its floor.
int baseOf(const Column& column, int drawerFloor)
{
    if (column.hidden)
        return 0;
    switch (column.kind) {
    case Kind::other:
        return isDragged(column) ? column.dragged : column.whole;
    case Kind::value:
    case Kind::figure:
        return isDragged(column) ? std::max(column.dragged, shownOf(column)) : shownOf(column);
    case Kind::name:
        return floorOf(column, drawerFloor);
    }
    return 0;
}

int baseOf(const List& list, int drawerFloor)
{
    return std::accumulate(list.columns.begin(), list.columns.end(), list.around,
        [drawerFloor](int sum, const Column& column) { return sum + baseOf(column, drawerFloor); });
}

// The room a column asks above its base, in the order it is given.
enum Stage { draggedNames, firstWords, tellApart, titles, wholeNames, restWhole, stages };
using Asks = std::array<int, stages>;

Asks asksOf(const Column& column, int drawerFloor)
{
    Asks asks {};
    if (column.hidden)
        return asks;
    if (isFigure(column)) {
        if (!isDragged(column))
            asks[titles] = std::max(0, column.whole - shownOf(column));
        return asks;
    }
    if (column.kind != Kind::name)
        return asks;
    const int least = leastOf(column);
    const int whole = std::max(least, column.whole);
    // A name the person dragged has its width before the others their first words: they give way to the hand.
    if (isDragged(column)) {
        asks[draggedNames] = std::max(0, column.dragged - floorOf(column, drawerFloor));
        return asks;
    }
    asks[firstWords] = least - floorOf(column, drawerFloor);
    // The rest column gives way first, down to its readable width.
    const int readable = column.rest && column.readable > 0 ? std::clamp(column.readable, least, whole) : whole;
    // The letters that tell it from the other names of its list, before a name is given more than its first word.
    const int apart = std::clamp(column.apart, least, readable);
    asks[tellApart] = apart - least;
    asks[wholeNames] = readable - apart;
    asks[restWhole] = whole - readable;
    return asks;
}

// The width a list takes with each column given what it asks up to and with the stage `last`: through its first words,
// its names at their first words (a dragged name at its width); through telling apart, with the letters that tell
// names that begin alike apart as well.
int widthThrough(const List& list, int drawerFloor, Stage last)
{
    int width = baseOf(list, drawerFloor);
    for (const Column& column : list.columns) {
        const Asks asks = asksOf(column, drawerFloor);
        width += std::accumulate(asks.begin(), asks.begin() + last + 1, 0);
    }
    return width;
}

// Each part's width above its base, sharing the budget stage by stage, the most lacking cut first in each.
QList<int> fill(const QList<Asks>& asked, int budget)
{
    QList<int> given(asked.size(), 0);
    for (int stage = 0; stage < stages && budget > 0; ++stage) {
        QList<int> extras;
        for (const Asks& ask : asked)
            extras.append(ask.at(stage));
        const QList<int> shares = LGRColumnWidths::capWidest(extras, budget);
        for (qsizetype i = 0; i < shares.size(); ++i) {
            given[i] += shares.at(i);
            budget -= shares.at(i);
        }
    }
    return given;
}

// The widths of the list's columns in a page `width` wide: each its base, then what it asks, stage by stage; what is
// left goes to the rest column (or, in a list without one, its first name) unless the person dragged it. Short of
// its base, the columns keep it (a name the person dragged wider, that width) and the list scrolls sideways.
QList<int> share(const List& list, int width, int drawerFloor)
{
    QList<int> widths;
    QList<Asks> asked;
    for (const Column& column : list.columns) {
        widths.append(baseOf(column, drawerFloor));
        asked.append(asksOf(column, drawerFloor));
    }
    int budget = width - baseOf(list, drawerFloor);
    if (budget < 0) {
        // A list that scrolls already gives a name the person dragged wider its width: it scrolls further.
        for (qsizetype c = 0; c < list.columns.size(); ++c)
            if (const Column& column = list.columns.at(c); !column.hidden && column.kind == Kind::name)
                widths[c] = std::max(widths.at(c), column.dragged);
        return widths;
    }
    if (budget == 0)
        return widths;
    const QList<int> given = fill(asked, budget);
    for (qsizetype i = 0; i < given.size(); ++i) {
        widths[i] += given.at(i);
        budget -= given.at(i);
    }
    if (budget <= 0)
        return widths;
    qsizetype takes = -1;
    for (qsizetype c = 0; c < list.columns.size(); ++c) {
        const Column& column = list.columns.at(c);
        if (column.hidden || column.kind != Kind::name || isDragged(column))
            continue;
        if (column.rest) {
            takes = c;
            break;
        }
        if (takes < 0)
            takes = c;
    }
    if (takes >= 0)
        widths[takes] += budget;
    return widths;
}

// The drawer with each name at an ellipsis of its first letters (its own floor), never under the drawer's bare
// ellipsis; a name with no floor of its own keeps the drawer's.
List withFirstLetters(const List& drawer, int drawerFloor)
{
    List lettered = drawer;
    for (Column& column : lettered.columns)
        if (column.kind == Kind::name)
            column.floor = std::max(column.floor, drawerFloor);
    return lettered;
}

} // namespace

namespace LGRRegisterRoom {

Answer decide(const Inputs& inputs)
{
    Answer answer;
    const List& drawer = inputs.drawer;
    if (!inputs.drawerOpen) {
        answer.registerColumns = share(inputs.register_, inputs.window, ownFloors);
        answer.drawerColumns = QList<int>(drawer.columns.size(), 0);
        return answer;
    }
    const int bareFloor = std::max(0, inputs.drawerNameFloor);
    // The divider's place rests on the register's steady needs; its columns are shared by its own.
    const List& steady = inputs.steady.columns.isEmpty() ? inputs.register_ : inputs.steady;
    const int room = inputs.window - inputs.separator;
    // The drawer at its narrowest keeps its balances and Total, its names at a bare ellipsis: the least it takes of
    // any window.
    const int drawerNarrowest = std::max(inputs.drawerParts, baseOf(drawer, bareFloor));
    // The drawer's names keep their first letters with the register's figures and names' first letters, before the
    // register's titles whole and the buttons' pictures, and before the register is spared a sideways scroll: a drawer
    // of bare ellipses is left to a window where the register scrolls sideways beside it already, or whose register's
    // own parts leave no room for them.
    const List lettered = withFirstLetters(drawer, bareFloor);
    const int letteredBase = baseOf(lettered, ownFloors);
    const bool keepsLetters = room - baseOf(steady, ownFloors) - drawerNarrowest >= 0
        && room - std::max(inputs.drawerParts, letteredBase) >= inputs.registerParts;
    const List& kept = keepsLetters ? lettered : drawer;
    const int drawerFloor = keepsLetters ? ownFloors : bareFloor;
    const int drawerBase = baseOf(kept, drawerFloor);
    const int drawerLeast = std::max(inputs.drawerParts, drawerBase);
    // With its names' first words, what it keeps where the register's own parts leave room.
    int drawerFirstWords = drawerBase;
    for (const Column& column : kept.columns)
        drawerFirstWords += asksOf(column, drawerFloor)[firstWords];
    drawerFirstWords = std::max(inputs.drawerParts, drawerFirstWords);
    // The register at its least before it scrolls: its figures whole, its names at their first letters.
    const int registerLeast = std::max(inputs.registerParts, baseOf(steady, ownFloors));
    const int partsWhole = std::max(inputs.registerParts, inputs.registerPartsWhole);

    const int left = room - baseOf(steady, ownFloors) - drawerBase;
    const bool fits = left >= 0 && room - drawerLeast >= inputs.registerParts;
    // The drawer's width of its own choice.
    int chosen = 0;
    if (fits) {
        // Both lists share what is left above their least, stage by stage, the most lacking cut first.
        QList<Asks> asked;
        for (const Column& column : kept.columns)
            asked.append(asksOf(column, drawerFloor));
        for (const Column& column : steady.columns)
            asked.append(asksOf(column, ownFloors));
        const QList<int> given = fill(asked, left);
        const int drawerShare = std::accumulate(given.begin(), given.begin() + kept.columns.size(), 0);
        chosen = std::max(drawerLeast, drawerBase + drawerShare);
    } else {
        // The register scrolls sideways with its names at their first letters; the drawer keeps its figures and its
        // names' first words, and gives way to an ellipsis only where the register's own parts leave no room for them.
        chosen = std::max(drawerLeast, std::min(drawerFirstWords, room - inputs.registerParts));
    }
    // The register's buttons keep their pictures before the drawer's names have more than their first letters, where
    // the drawer at its least leaves them the room; but names that begin alike keep what tells them apart first, where
    // the register's names keep their first words beside them: a person tells accounts apart by them.
    if (room - partsWhole >= drawerLeast) {
        const bool alike = std::any_of(kept.columns.begin(), kept.columns.end(),
            [drawerFloor](const Column& column) { return asksOf(column, drawerFloor)[tellApart] > 0; });
        const int apartBeside = alike ? std::min(widthThrough(kept, drawerFloor, tellApart),
                                            room - std::max(inputs.registerParts, widthThrough(steady, ownFloors, firstWords)))
                                      : 0;
        chosen = std::min(chosen, std::max(room - partsWhole, apartBeside));
    }
    // Decided before for this window, it stands, within what keeps every figure whole, the register's own parts and
    // its names' first words: the entries that came since may ask more of the register than the place left it, and
    // first words are asked before anything else is given.
    if (inputs.placed > 0) {
        const int beside = room - std::max(inputs.registerParts, widthThrough(steady, ownFloors, firstWords));
        chosen = std::clamp(inputs.placed, drawerLeast, std::max({ drawerLeast, chosen, beside }));
    }
    answer.drawerNarrowest = drawerNarrowest;
    // Dragged, the divider takes from the drawer's names down to their first letters (to an ellipsis where the window
    // leaves no more), and from the register's names down to their first letters, never the room of the register's
    // own parts; where the register scrolls already, the drawer goes no wider than it chose.
    answer.drawerLeast = drawerLeast;
    answer.drawerMost
        = std::max(drawerLeast, std::min(room - inputs.registerParts, std::max(chosen, room - registerLeast)));
    answer.drawer
        = std::clamp(inputs.drawerDragged > 0 ? inputs.drawerDragged : chosen, answer.drawerLeast, answer.drawerMost);
    answer.registerColumns = share(inputs.register_, room - answer.drawer, ownFloors);
    answer.drawerColumns = share(kept, answer.drawer, drawerFloor);
    return answer;
}

} // namespace LGRRegisterRoom

namespace LGRRegisterRoom {

QStringList apartOf(const QStringList& names)
{
    // Compared letter by letter as a person reads them, whatever their case; the name most like each lies beside it
    // once they are in order.
    std::vector<QString> folded;
    folded.reserve(static_cast<size_t>(names.size()));
    for (const QString& name : names) {
        // Letter by letter, so that a letter of the folded name stands where it stands in the name.
        QString letters = name.trimmed();
        for (QChar& letter : letters)
            letter = letter.toCaseFolded();
        folded.push_back(std::move(letters));
    }
    std::vector<qsizetype> order(folded.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&folded](qsizetype a, qsizetype b) { return folded[a] < folded[b]; });
    const auto alike = [&folded](qsizetype a, qsizetype b) {
        const QString& first = folded[a];
        const QString& second = folded[b];
        qsizetype same = 0;
        while (same < first.size() && same < second.size() && first.at(same) == second.at(same))
            ++same;
        return same;
    };
    QStringList apart(names.size());
    for (size_t at = 0; at < order.size(); ++at) {
        const qsizetype name = order[at];
        qsizetype shared = 0;
        if (at > 0)
            shared = std::max(shared, alike(name, order[at - 1]));
        if (at + 1 < order.size())
            shared = std::max(shared, alike(name, order[at + 1]));
        if (shared == 0)
            continue;
        const QString trimmed = names.at(name).trimmed();
        // The letters shared, then a few more to read; the space after a shared word is no letter of its own.
        qsizetype kept = shared;
        while (kept < trimmed.size() && trimmed.at(kept).isSpace())
            ++kept;
        kept = std::min(trimmed.size(), kept + lettersBeyondAlike);
        apart[name] = trimmed.left(kept);
    }
    return apart;
}

} // namespace LGRRegisterRoom
