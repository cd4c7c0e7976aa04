#pragma once

#include <QList>
#include <QStringList>

// How the register window's width is shared between the register's list and the accounts drawer beside it, and
// among the columns of both, in one pass. The answer depends on the inputs alone: the same window, fonts, columns and
// dragged widths give the same widths whatever came before.
//
// The order in which room is given:
// 1. every figure and value of both lists whole (amounts, balances, the drawer's balances and Total, dates), their
//    titles at their first letters at least; each name an ellipsis of its first letters;
// 2. a width the person dragged a name to, the other names giving way to the hand down to their first letters (the
//    drag's stop: the figures stay in view);
// 3. each name its first word (the drawer's names and the register's alike);
// 4. each name the letters that tell it from the other names of its list ("Nationwide Fle…", "Nationwide Buy…");
// 5. the titles of the figures and values whole;
// 6. what is left to the names by what each still lacks of its widest name, the drawer's with the register's, the most
//    lacking cut first, so that no name has room while another is cut (the register's rest column, the description,
//    alone gives way first down to a readable width, and takes what is left once every name is whole);
// 7. only when 1 does not fit does the register scroll sideways, its names at their first letters;
// 8. the drawer's width (the divider's place) is decided from the register's steady needs, those that do not change as
//    the person moves between accounts, so that rows coming and going re-share the register's own columns only; once
//    decided it is kept (placed) as accounts and entries come; a width placed, or the person dragged the divider to,
//    stands between its stops: from the drawer's balances and an ellipsis of each name to the register's names at their
//    first letters, never into the room of the register's own parts.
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
    // A name's least readable width (its widest first word); what a figure or value shows with its title cut to its
    // first letters, the least it is given or dragged to (0: its whole).
    int least = 0;
    // The width the person dragged it to; -1 when none.
    int dragged = -1;
    bool hidden = false;
    // Gives way first, and takes what is left once every name is whole (the description).
    bool rest = false;
    // The rest column's width before the other names are whole: it gives way first, down to this (0: its whole).
    int readable = 0;
    // A name's ellipsis of its first letters, what it gives way to before its list scrolls (0: its least); the drawer's
    // names give way to the drawer's own floor.
    int floor = 0;
    // A name's widest with the letters that tell it from the other names of its list and an ellipsis, where that is
    // more than its first word (0: its first word tells them apart).
    int apart = 0;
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
    // The drawer's width as it was decided for this window, these fonts, date form and shown columns (kept as
    // accounts, entries and reopenings come), standing between the divider's stops; -1 when none: decided now.
    int placed = -1;
    // The least the drawer's own parts take: its Total whole beside the first letter of its label, its buttons.
    int drawerParts = 0;
    // The least a name of the drawer gives way to (an ellipsis) when the person drags the drawer narrower.
    int drawerNameFloor = 0;
    // The least the register's own parts take (its bar of buttons, their titles alone).
    int registerParts = 0;
    // What the register's own parts take with their buttons' pictures: a drawer the person did not drag leaves them
    // that room where it can at its narrowest (0: registerParts).
    int registerPartsWhole = 0;
    List register_;
    List drawer;
    // The register's columns as the divider's place is decided from: needs that do not change as the person moves
    // between accounts (none: the register's own).
    List steady;
};

struct Answer {
    int drawer = 0; // 0 when closed
    QList<int> registerColumns; // per column, 0 for a hidden one
    QList<int> drawerColumns;
    // The least and the most the drawer's divider can be dragged to: from its balances and an ellipsis of each name to
    // the register's names at their first letters (no wider than the drawer's own width where the register scrolls
    // already), never into the register's own parts.
    int drawerLeast = 0;
    int drawerMost = 0;
    // The narrowest the drawer goes in any window: its balances, its Total and an ellipsis of each name. Its
    // least in the window's minimum, so that the drawer never makes the window wider.
    int drawerNarrowest = 0;
    bool operator==(const Answer&) const = default;
};

Answer decide(const Inputs& inputs);

// What of each name tells it from the other names of its list: the letters it begins with alike with the name most
// like it and a few more ("Nationwide Fle", "Nationwide Buy"), or the whole name where that leaves nothing out (a
// name no other begins like keeps none: its first word tells it).
QStringList apartOf(const QStringList& names);

} // namespace LGRRegisterRoom
