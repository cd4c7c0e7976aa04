#pragma once

#include <QList>

// How the register window's width is shared between the register's list and the accounts drawer beside it, and
// among the columns of both, in one pass. The answer depends on the inputs alone: the same window, fonts, columns and
// dragged widths give the same widths whatever came before.
//
// The order in which room is given:
// 1. every figure and value of both lists whole (amounts, balances, the drawer's balances and Total, dates);
// 2. each name its least readable width (its widest name's first word);
// 3. what is left to the names by what each still lacks of its widest name, the most lacking cut first, so that no name
//    has room while another is cut (the register's rest column, the description, gives way first down to a readable
//    width, and takes what is left once every name is whole);
// 4. only when 1 and 2 do not fit does a list scroll sideways: the register does, its names at their least; the drawer
//    keeps its balances and its names' first words (its names give way to an ellipsis only where the register's own
//    parts, its bar of buttons, leave no room for their first words);
// 5. a width the person dragged (the drawer's divider, a column) stands within those bounds: the divider takes from
//    names, never from figures (the drawer's names below their first words only where 1 and 2 do not fit, so that the
//    register scrolls less); a dragged name has its width before the other names have theirs, and gives way to its
//    least only after them; a figure or value is dragged no narrower than what it shows.
namespace LGRRegisterRoom {

enum class Kind {
    other, // a mark or check box: keeps its width
    value, // a date, a number, a type: its widest text, never cut
    figure, // money: its widest text, never cut
    name, // a payee, a category, an account's name, a description
};

struct Column {
    Kind kind = Kind::other;
    // A figure's or value's widest text, with the texts it keeps room for; a name's widest (the drawer's as far as it
    // asks); a mark's width.
    int whole = 0;
    // A name's least readable width (its widest first word); what a figure or value shows now, the least it is dragged
    // to (0: its whole).
    int least = 0;
    // The width the person dragged it to; -1 when none.
    int dragged = -1;
    bool hidden = false;
    // Gives way first, and takes what is left once every name is whole (the description).
    bool rest = false;
    // The rest column's width before the other names are whole: it gives way first, down to this (0: its whole).
    int readable = 0;
};

struct List {
    QList<Column> columns;
    // What the list's page takes beside its columns: margins, frame, scroll bar.
    int around = 0;
};

struct Inputs {
    // The width the register and the open drawer share (the window's inside).
    int window = 0;
    // The divider between them.
    int separator = 0;
    bool drawerOpen = false;
    // The width the person dragged the drawer to; -1 when none.
    int drawerDragged = -1;
    // The least the drawer's own parts take: its Total whole beside the first letter of its label, its buttons.
    int drawerParts = 0;
    // The least a name of the drawer gives way to (an ellipsis) when the person drags the drawer narrower.
    int drawerNameFloor = 0;
    // The least the register's own parts take (its bar of buttons).
    int registerParts = 0;
    List register_;
    List drawer;
};

struct Answer {
    int drawer = 0; // 0 when closed
    QList<int> registerColumns; // per column, 0 for a hidden one
    QList<int> drawerColumns;
    // The least and the most the drawer's divider can be dragged to: from its names' first words (its balances and an
    // ellipsis of each name where every first word does not fit) to the register's names at their least (no wider
    // than the drawer's own width where the register scrolls already), never into the register's own parts.
    int drawerLeast = 0;
    int drawerMost = 0;
    // The narrowest the drawer goes in any window: its balances, its Total and an ellipsis of each name. Its
    // least in the window's minimum, so that the drawer never makes the window wider.
    int drawerNarrowest = 0;
    bool operator==(const Answer&) const = default;
};

Answer decide(const Inputs& inputs);

} // namespace LGRRegisterRoom
