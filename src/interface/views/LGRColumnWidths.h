#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractItemView;
class QFont;
class QHeaderView;

// How every list of the application shares its width among its columns, by what each column holds:
// - a figure (money) or a value (a date, a number, a type) is as wide as the widest text it shows now, with its title,
//   and never narrower: it is never cut;
// - the names share what is left: each is as wide as its widest value as a selected row draws it (in the cell's font,
//   bold, with the cell's margins and picture) while the rest (the description) keeps a readable width; when the list
//   is narrower than that, the widest names give way first, down to that same readable width, before the rest does;
//   below that the list scrolls sideways; the rest takes what the others leave;
// - a width the person gave a column (by its divider, or kept from an earlier look at the same list) stands, narrower
//   as well as wider: the other names give way to it, or the list scrolls sideways.
// A list asks its window for no room, unless it is told to (a sheet sized around its table), and then for its columns
// at a readable width each, never for more than the screen has.
namespace LGRColumnWidths {

// The fewest average letters a name gives way to.
constexpr int fewestLetters = 6;

enum class Holds {
    other, // keeps the width it has (check boxes, marks)
    value, // a date, a number, a type
    figure, // money
    name, // a payee, a description, a category, an account
    rest, // a name that also takes what the others leave
};

struct Rule {
    // What the column (a logical index of the view's model) holds; asked afresh each time, as a list's columns change.
    std::function<Holds(int column)> holds;
    // Texts a value or figure column keeps room for besides its own (the widest date of the person's format, the
    // largest figure a person may type into an editable table); none when it only shows what it holds.
    std::function<QStringList(int column)> samples;
    // Whether the list asks its window for the room its columns need at their least (names at a readable width), as far
    // as its screen has room.
    bool asksWindowForRoom = false;
    // How many average letters a name keeps before the list scrolls sideways; none for a list that cuts its names with
    // an ellipsis rather than scrolling (a drawer of the width the person gave it).
    int readableLetters = 14;
    // The width a name keeps before the list scrolls sideways, in place of readableLetters, for a list whose names
    // stand beside a picture or draw in a font of their own (asked afresh at each lay-out, as fonts change).
    std::function<int()> readableWidth;
    // Whether a width the program gives a column stands as the person's: a list that keeps and gives back its
    // columns' widths itself (a sheet's table).
    bool programWidthsAreGiven = false;
};

// The rule of the lists whose columns carry the register's identifiers (the entry lists, the schedules, the due
// entries, the import preview): dates, check numbers and types are values, amounts and balances figures, the payee,
// category, account and notes names, the description the rest; a date keeps room for the widest in the person's
// format.
Rule byIdentifier(std::function<QString(int column)> identifierOf);

// Sizes the view's columns by the rule, now and whenever its rows, its width, its columns or the person's widths
// change. The columns are the header's: every section becomes one the person can size.
void share(QAbstractItemView* view, QHeaderView* header, Rule rule);

// The width the person gave the column, -1 when the list chose it: what a list keeps as the person's layout.
int personWidth(const QHeaderView* header, int column);
// The width the column shows, or the one the person gave it when that is wider (a name giving way comes back to it).
int givenSectionSize(const QHeaderView* header, int column);
// A width the person gave the column earlier (a kept layout), or none (-1): the list's own choice again.
void setPersonWidth(QHeaderView* header, int column, int width);
// The width the shown columns take with every name whole (the person's widths as given), read from the rows as they
// are now; 0 for a list the rule does not size.
int wholeWidth(const QHeaderView* header);
// The least width the shown columns take before the list scrolls sideways, read from the rows as they are now: the
// values and figures whole, the names at the width they keep; 0 for a list the rule does not size.
int leastWidth(const QHeaderView* header);
// Whether the person gave any of the shown columns a width of their own.
bool hasPersonWidths(const QHeaderView* header);
// Every column back to the list's own choice (fitting the columns to the window, resetting them).
void forgetPersonWidths(QHeaderView* header);

// A list whose widths one owner decides for it with other lists (the register window's): whenever its columns are to
// be laid out again (its rows, its width, its columns or the person's widths changed) it calls `decide`, which gives
// it their widths by giveWidths. The person's widths are still kept (personWidth).
void setDecider(QHeaderView* header, std::function<void()> decide);
void giveWidths(QHeaderView* header, const QList<int>& widths);

// Shares the budget among the extras, the widest brought down first: each above a common width is cut to it. No share
// is above its extra; what the extras do not take is left over.
QList<int> capWidest(const QList<int>& extras, int budget);

// The widest of the texts in the font and in bold (a selected row may draw in bold), with a cell's margins.
int widthForTexts(const QFont& font, const QStringList& texts);

} // namespace LGRColumnWidths
