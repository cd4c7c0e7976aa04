#pragma once

#include <QString>
#include <QStringView>

// Where a grouping mark groups the digits of a number's whole part. A mark groups only a whole group: "16,50" or,
// where "." groups thousands, "1650.00" is no number rather than 1650 or 165000. The amount fields and the readers of
// bank files both hold to it.
namespace LGRGroupingMarks {

// Whether the mark is a space: any of the white space characters people type or regions group with (U+0020,
// U+00A0, U+202F and the like).
bool isSpaceMark(QStringView mark);

// Whether the mark is an apostrophe: the one a keyboard types (U+0027) or any of the marks that stand for it (U+2019,
// which regions group with, U+2018, U+02BC, U+2032, U+00B4 and the like).
bool isApostropheMark(QStringView mark);

// The text as the region writes it: where the grouping mark is an apostrophe, every apostrophe typed ("1'250.00") is
// that mark, as any space is the mark where a space groups. Whether each groups a whole group is still
// groupWholeGroups' to say. Elsewhere, and where the decimal mark is an apostrophe too, the text stands as it is.
QString withApostrophesAsMark(const QString& text, QStringView decimal, QStringView grouping);

// Whether every grouping mark in the text groups a whole group: it follows a digit, stands before the decimal mark,
// and the digits after it up to the next mark, the decimal mark or the end of the digits number `size` (the group
// before the decimal mark) or `size` or `secondary` (a group before another mark; "1,00,000" with a secondary size of
// 2). Where the mark is a space, any run of white space between two digits is one, and white space elsewhere (beside
// a sign or a currency) is none. An empty mark groups nothing and every text passes.
bool groupWholeGroups(QStringView text, QStringView decimal, QStringView grouping, int size = 3, int secondary = 0);

} // namespace LGRGroupingMarks
