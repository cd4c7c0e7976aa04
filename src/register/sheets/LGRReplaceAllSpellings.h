#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

class LGRAccount;
class LGRAccountsDocument;

// Spreading one spelling of a to/from or a description over one account: its entries, schedules, their split lines
// and the account's stored preferred lists. The entry-detail boxes offer it when the account holds the typed text in
// two spellings or more that differ only in letter case.
namespace LGRReplaceAllSpellings {

enum class Kind { None, ToFrom, Description };

// Whether the account holds at least two spellings of the text (itself included) that are equal ignoring case, in
// its entries, schedules, their split lines or its stored lists of this kind. Each distinct text is compared once,
// the split lines of a record whose own text was already met are skipped, and the scan stops at the second spelling.
bool accountHoldsOtherSpellings(LGRAccount& account, Kind kind, const QString& text);

// The button's title and tool tip: only the text's first line, then "...", when it holds a line break.
QString buttonTitle(const QString& text);
QString buttonToolTip(const QString& text);
// The confirmation's statement: the replacement lower-cased in the user's locale, then as typed.
QString confirmationStatement(Kind kind, const QString& replacement);

struct Outcome {
    bool stored = true; // false: nothing changed, in memory or on disk (the errors stay with the collector)
    int entriesChanged = 0;
    int schedulesChanged = 0;
    bool listsChanged = false; // a stored list held the text in some spelling and was written again
};

// The replacement on the account: every text equal to it ignoring case (locale-aware) becomes exactly it, in the
// open sheet's split lines (given, may be none), the account's entries, schedules and their split lines, and its
// stored lists of the kind (the variants dropped, the replacement kept once, sorted). The records, their split lines
// and the account's row with its lists are written in one savepoint; when that fails every text, list and time stamp
// is put back, so that memory says what the disk holds.
Outcome replace(LGRAccountsDocument& document, LGRAccount& account, Kind kind, const QString& replacement,
    QList<QVariantMap>* openSplitLines);

} // namespace LGRReplaceAllSpellings
