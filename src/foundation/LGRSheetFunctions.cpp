/*
 * Works out the length of a month and gathers query rows into lists of variants, both row
 * callbacks sharing one appender that answers 0 for every row.
 */
#include "foundation/LGRSheetFunctions.h"

#include <cstdlib>

namespace LGRSheetFunctions {

int daysInMonthForDayField(int month, int year)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 4: case 6: case 9: case 11:
        return 30;
    default:
        // Gregorian leap years: a century year is one only when divisible by 400 (2100 has 28 days in February).
        return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 29 : 28;
    }
}

namespace {

int appendRow(void* context, int columnCount, char** values, int lists)
{
    auto* targets = static_cast<QList<QList<QVariant>*>*>(context);
    // A nonzero answer would make sqlite3_exec abort the query, so a row without enough target
    // lists is passed over with 0.
    if (!targets || targets->size() < lists)
        return 0;
    for (int i = 0; i < lists; ++i) {
        // A column the row lacks still appends a zero, so the lists stay equally long and one
        // index means one row.
        const char* text = i < columnCount && values ? values[i] : nullptr;
        if (i < 2)
            (*targets)[i]->append(QVariant(static_cast<qint32>(text ? std::atoi(text) : 0)));
        else
            (*targets)[i]->append(QVariant(text ? std::atof(text) : 0.0));
    }
    return 0;
}

} // namespace

int appendNumberPairRow(void* context, int columnCount, char** values, char**)
{
    return appendRow(context, columnCount, values, 2);
}

int appendNumberTripleRow(void* context, int columnCount, char** values, char**)
{
    return appendRow(context, columnCount, values, 3);
}

} // namespace LGRSheetFunctions
