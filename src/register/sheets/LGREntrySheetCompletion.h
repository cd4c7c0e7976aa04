#pragma once

#include <QString>
#include <QStringList>

// The completion lists of the entry sheets' to/from, description and category boxes and of their split lines'
// cells: candidates sorted and, for a typed text, grouped under headers. A header is an item whose text ends in the
// kit's four zero-width spaces, so the combo box lists it but never lets it be chosen.
namespace LGREntrySheetCompletion {

// The tags of the boxes and cells.
enum Kind { NoKind = 0, ToFrom = 100, Description = 101, Category = 102 };

// A category text as it is matched: every trailing ":" removed.
QString categoryMatchText(const QString& text);

// The sorted list of the candidates: to/from and description case-insensitively with one spelling of names equal
// but for case; categories by character codes with only exact duplicates removed.
QStringList sortedCandidates(Kind kind, QStringList candidates);

// The list for a typed text: the sorted list itself for no or an empty text; otherwise the items starting with the
// text under "Items starting with", then those containing it further in under "Items containing", or only the header
// "No items matching" (categories match the text without its trailing colons).
QStringList listForText(Kind kind, const QStringList& sorted, const QString& text);

// Whether a cached list serves a request: no text always does; otherwise the text the cache was built for must equal
// it (categories: ignoring case and trailing colons).
bool cacheServes(Kind kind, const QString& lastText, const QString& text, bool hasText);

// The completion of a typed text: the first plain item starting with it, ignoring case (categories: without the
// trailing colons, the found item followed by ":" when the text ended with one). A box answers an empty text when
// nothing matches, a split line's cell the typed text.
QString completedString(Kind kind, const QStringList& list, const QString& typed, bool cell);

// The index of the plain item equal to the text ignoring case; -1 for none (headers never match).
int indexOfItemWithStringValue(const QStringList& list, const QString& text);

bool isHeader(const QString& item);

} // namespace LGREntrySheetCompletion
