#pragma once

#include <QList>
#include <QVariant>

// The arithmetic behind the sheets' day fields and the row collectors of the account model's clean-up queries.
namespace LGRSheetFunctions {

// Days of a month in the Gregorian calendar; a month number outside 1–12 counts as February.
int daysInMonthForDayField(int month, int year);

// Row callbacks for sqlite3_exec: the context is a QList<QList<QVariant>*> of two (or three) lists. Columns 0 and 1
// are appended as 32-bit integers, column 2 (triple form) as a double; SQL NULL reads as 0.
int appendNumberPairRow(void* context, int columnCount, char** values, char** names);
int appendNumberTripleRow(void* context, int columnCount, char** values, char** names);

} // namespace LGRSheetFunctions
