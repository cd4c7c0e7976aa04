/*
 * Translates between the stored codes of a filter condition and the tags of the pop-up items that
 * stand for them. Towards the screen, the field picks a menu, and field, logic and qualifier
 * together give the tag to select in it. On the way back, a chosen tag is split into a logic and a
 * qualifier, with the tag of a unit pop-up completing the date ranges. Both directions share one
 * numbering, in which a negated comparison is its positive tag plus 100, so a menu item and the
 * functions that map its tag have to change together.
 */
#include "reports/LGRFilterConditionCodes.h"

#include "model/recurring/LGRFilterCondition.h"

namespace LGRFilterConditionCodes {

namespace {

MenuItem item(const char* title, int32_t tag)
{
    return { QString::fromLatin1(title), tag };
}

// Relies on the default tag of -1, which no real item uses; the view recognises a separator by
// that tag.
const MenuItem separator {};

// The three date fields share one menu and one set of qualifiers, so a further date field would
// have to be added here to get them.
bool isDateField(int32_t field)
{
    return field == 1 || field == 70 || field == 80;
}

// A to-date unit (611-614) counts as its whole unit (601-604) where only whole units have a meaning: the count
// comparisons "in the last" and "in the next" take days to years.
int32_t wholeUnit(int32_t subQualifierTag)
{
    return subQualifierTag >= 611 && subQualifierTag <= 614 ? subQualifierTag - 10 : subQualifierTag;
}

} // namespace

Menu categoryMenu()
{
    return { item("Entry", 90), separator, item("Amount", 11), item("Check number", 10), separator,
        item("Category", 8), item("Description", 0), item("Notes", 30), item("To/From", 5), item("Type", 3), separator,
        item("Date", 1), item("Date Created", 70), item("Date Modified", 80), separator, item("Account Name", 100) };
}

// Fields without a case of their own, such as 0, 5, 8 or 100, are compared as text.
Menu logicQualifierMenu(int32_t field)
{
    if (isDateField(field))
        return logicQualifierMenuDate();
    switch (field) {
    case 10: return logicQualifierMenuCheckNumber();
    case 11: return logicQualifierMenuAmount();
    case 90: return logicQualifierMenuAttribute();
    default: return logicQualifierMenuText();
    }
}

Menu logicQualifierMenuText()
{
    return { item("contains", 1), item("starts with", 2), item("ends with", 3), item("is equal to", 0), separator,
        item("does not contain", 101), item("does not start with", 102), item("does not end with", 103),
        item("is not equal to", 100) };
}

namespace {

// Only the six comparisons by value depend on base. The text comparisons keep the tags 1 to 3 and
// 101 to 103 of the text menu, so they map to the same qualifiers for every field. With base 800,
// "is less than" is 802 and "is not less than" is 902.
Menu numericMenu(int32_t base)
{
    return { item("is equal to", base), item("is less than", base + 2), item("is greater than", base + 1), separator,
        item("is not equal to", base + 100), item("is not less than", base + 102),
        item("is not greater than", base + 101), separator, item("contains", 1), item("starts with", 2),
        item("ends with", 3), separator, item("does not contain", 101), item("does not start with", 102),
        item("does not end with", 103) };
}

} // namespace

Menu logicQualifierMenuAmount()
{
    return numericMenu(800);
}

Menu logicQualifierMenuCheckNumber()
{
    return numericMenu(1000);
}

// These tags overlap the unit tags of the date menus: 601 is "is Reconciled" here and "week(s)"
// there. They stay apart because a unit is passed as a separate argument and never as the
// comparison tag.
Menu logicQualifierMenuAttribute()
{
    return { item("is a Deposit", 604), item("is a Debit", 605), separator, item("is a Transfer", 606),
        item("is a Check", 608), item("is Split", 609), separator, item("is not a Transfer", 706),
        item("is not a Check", 708), item("is not Split", 709), separator, item("is Resolved", 600),
        item("is Reconciled", 601), item("is Tax-Deductible", 602), item("is Void", 603), item("is Imported", 607),
        separator, item("is Unresolved", 700), item("is Unreconciled", 701), item("is Taxable", 702),
        item("is Valid", 703), item("is not Imported", 707) };
}

Menu logicQualifierMenuDate()
{
    return { item("is exactly", 200), item("is not exactly", 300), item("is before", 201), item("is after", 202),
        separator, item("is today", 209), item("is yesterday", 210), separator, item("is not today", 309),
        item("is not yesterday", 310), separator, item("is in the last", 203), item("is in the next", 204),
        item("is between", 211), separator, item("is not in the last", 303), item("is not in the next", 304),
        item("is not between", 311), separator, item("is during this", 206), item("is during last", 207), separator,
        item("is not during this", 306), item("is not during last", 307) };
}

// Units run in steps of one from 600, which lets the qualifier be computed as ten times the step
// instead of being looked up.
Menu subQualifierMenuDate()
{
    return { item("day(s)", 600), item("week(s)", 601), item("month(s)", 602), item("quarter(s)", 603),
        item("year(s)", 604) };
}

Menu subQualifierMenuDuringCurrentUnit()
{
    return { item("week", 601), item("month", 602), item("quarter", 603), item("year", 604), separator,
        item("week to date", 611), item("month to date", 612), item("quarter to date", 613),
        item("year to date", 614) };
}

// There are no to-date items here, since a last unit is over; a to-date tag carried in from
// another comparison is reduced to its whole unit.
Menu subQualifierMenuDuringLastUnit()
{
    return { item("week", 601), item("month", 602), item("quarter", 603), item("year", 604) };
}

int32_t categoryUIClass(int32_t field)
{
    if (isDateField(field))
        return DateClass;
    switch (field) {
    case 10: return CheckClass;
    case 11: return AmountClass;
    case 90: return AttributeClass;
    default: return TextClass;
    }
}

// The same qualifier can need different controls, so the field's class is decided first: 1 asks
// for an amount, a check number, a date or free text. Date qualifiers from 20 to 65 are read as
// two digits, the tens for the unit and the last digit for the kind. For example, 41 is a count of
// months, 43 the current month, 44 the last month and 45 the month to date.
int32_t qualifierUIClass(int32_t field, int32_t q)
{
    switch (categoryUIClass(field)) {
    case AttributeClass: return NoAttributeValue;
    case CheckClass: return q == 1 || q == 3 || q == 4 ? CheckNumberText : FreeText;
    case AmountClass: return q == 1 || q == 3 || q == 4 ? AmountText : FreeText;
    case DateClass: {
        if (q >= 0 && q <= 2)
            return OneDate;
        // Today and yesterday fit the two-digit pattern by number only, as day units have no
        // current or last form; that is why the later tests for kinds 3 to 5 start at 30.
        if (q == 23 || q == 24)
            return NoValue;
        if (q == 70)
            return TwoDates;
        if (q >= 20 && q <= 65) {
            const int32_t kind = q % 10;
            if (kind == 0 || kind == 1)
                return CountAndUnit;
            if (kind == 2)
                return TwoCounts;
            if (q >= 30 && (kind == 3 || kind == 5))
                return CurrentUnit;
            if (q >= 30 && kind == 4)
                return LastUnit;
        }
        return FreeText;
    }
    default: return FreeText;
    }
}

// Gives the tag to select in the comparison menu. The positive tag is found first and the logic
// applied last: an attribute qualifier of 110 gives 606, "is a Transfer", and with logic 0 it
// gives 706, "is not a Transfer". The unit of a date range is dropped here, so 21, 41 and 61 all
// give 204, and subQualifierUITag supplies the unit separately.
int32_t logicQualifierUITag(int32_t field, int32_t logic, int32_t q)
{
    int32_t tag = 0;
    if (isDateField(field)) {
        const int32_t kind = q % 10;
        if (q == 0)
            tag = 201;
        else if (q == 1)
            tag = 200;
        else if (q == 2)
            tag = 202;
        else if (q == 23)
            tag = 209;
        else if (q == 24)
            tag = 210;
        else if (q == 70)
            tag = 211;
        else if (q >= 20 && q <= 62 && kind <= 2)
            tag = 203 + kind;
        else if (q >= 33 && q <= 65 && (kind == 3 || kind == 5))
            tag = 206;
        else if (q >= 34 && q <= 64 && kind == 4)
            tag = 207;
        else
            tag = 200;
    } else if (field == 90) {
        switch (q) {
        case 100: tag = 604; break;
        case 105: tag = 605; break;
        case 110: tag = 606; break;
        case 120: tag = 608; break;
        case 140: tag = 601; break;
        case 150: tag = 603; break;
        case 160: tag = 602; break;
        case 170: tag = 607; break;
        case 180: tag = 609; break;
        default: tag = 600; break;
        }
    } else {
        switch (q) {
        case 1: tag = field == 11 ? 800 : field == 10 ? 1000 : 0; break;
        case 3: tag = field == 11 ? 801 : 1001; break;
        case 4: tag = field == 11 ? 802 : 1002; break;
        case 8: tag = 2; break;
        case 9: tag = 3; break;
        default: tag = 1; break;
        }
    }
    return logic == 0 ? tag + 100 : tag;
}

int32_t subQualifierUITag(int32_t q)
{
    if (q >= 20 && q <= 24)
        return 600;
    if (q >= 30 && q <= 34)
        return 601;
    if (q == 35)
        return 611;
    if (q >= 40 && q <= 44)
        return 602;
    if (q == 45)
        return 612;
    if (q >= 50 && q <= 54)
        return 603;
    if (q == 55)
        return 613;
    if (q >= 60 && q <= 64)
        return 604;
    return 614;
}

// Undoes the plus 100 of a negated tag by its range. The ranges are tested in rising order, so
// each test only needs an upper bound: 309 passes the first three and is caught by the fourth,
// giving 0.
int32_t logicForLogicQualifierUITag(int32_t tag)
{
    if (tag < 100)
        return 1;
    if (tag < 200)
        return 0;
    if (tag < 300)
        return 1;
    if (tag < 600)
        return 0;
    if (tag < 700)
        return 1;
    if (tag < 800)
        return 0;
    if (tag < 900)
        return 1;
    if (tag < 1000)
        return 0;
    if (tag < 1100)
        return 1;
    return 0;
}

// Finds the qualifier for a chosen comparison, with s as the unit tag. Only 203, 204, 206 and 207
// and their negations look at s; for example 303 with 602 becomes 203, two steps from days, and so
// 20 + 20 = 40. An unknown tag falls back to 6, "contains".
int32_t qualifierForLogicQualifierUITag(int32_t tag, int32_t s)
{
    // The negative item of each block is its positive item plus 100.
    int32_t positive = tag;
    if ((tag >= 100 && tag < 200) || (tag >= 300 && tag < 400) || (tag >= 700 && tag < 800) || (tag >= 900 && tag < 1000)
        || tag >= 1100)
        positive = tag - 100;
    switch (positive) {
    case 0: return 1;
    case 1: return 6;
    case 2: return 8;
    case 3: return 9;
    case 800:
    case 1000: return 1;
    case 801:
    case 1001: return 3;
    case 802:
    case 1002: return 4;
    case 600: return 130;
    case 601: return 140;
    case 602: return 160;
    case 603: return 150;
    case 604: return 100;
    case 605: return 105;
    case 606: return 110;
    case 607: return 170;
    case 608: return 120;
    case 609: return 180;
    case 200: return 1;
    case 201: return 0;
    case 202: return 2;
    case 209: return 23;
    case 210: return 24;
    case 211: return 70;
    case 203:
    case 204: {
        const int32_t unit = wholeUnit(s);
        const int32_t steps = unit >= 600 && unit <= 604 ? unit - 600 : 0;
        return (positive == 203 ? 20 : 21) + 10 * steps;
    }
    case 206:
        // Days have no current-unit form, so 600 and unknown units become the month, 43.
        switch (s) {
        case 600: return 43;
        case 601: return 33;
        case 602: return 43;
        case 603: return 53;
        case 604: return 63;
        case 611: return 35;
        case 612: return 45;
        case 613: return 55;
        case 614: return 65;
        default: return 43;
        }
    // The last unit has the same fallback: 602 gives 34 + 10 = 44, and so does a day.
    case 207: {
        const int32_t unit = wholeUnit(s);
        return unit >= 601 && unit <= 604 ? 34 + 10 * (unit - 601) : 44;
    }
    default: return 6;
    }
}

// Swaps the unit of a date qualifier and keeps its kind, the last digit: 41 with 604 becomes 20 +
// 40 + 1 = 61. To-date qualifiers are the exception, as their 5 belongs to the unit choice: 45
// with 604 becomes 63, the whole year, and 43 with 613 becomes 55. Any other unit tag leaves q as
// it is.
int32_t dateQualifierModifiedBySubQualifier(int32_t q, int32_t s)
{
    if (s >= 600 && s <= 604) {
        if ((q == 35 || q == 45 || q == 55 || q == 65) && s >= 601)
            return 33 + 10 * (s - 601);
        return 20 + 10 * (s - 600) + q % 10;
    }
    if (s >= 611 && s <= 614)
        return 35 + 10 * (s - 611);
    return q;
}

int32_t categoryUIClass(const LGRFilterCondition& condition)
{
    return categoryUIClass(condition.category());
}

int32_t qualifierUIClass(const LGRFilterCondition& condition)
{
    return qualifierUIClass(condition.category(), condition.qualifier());
}

int32_t logicQualifierUITag(const LGRFilterCondition& condition)
{
    return logicQualifierUITag(condition.category(), condition.logic(), condition.qualifier());
}

} // namespace LGRFilterConditionCodes
