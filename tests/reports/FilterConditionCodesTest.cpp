#include "support/QtPrinters.h"

#include "reports/LGRFilterConditionCodes.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace LGRFilterConditionCodes;

namespace {

QSet<int32_t> tagsOf(const Menu& menu)
{
    QSet<int32_t> tags;
    for (const MenuItem& item : menu)
        if (!item.isSeparator())
            tags.insert(item.tag);
    return tags;
}

// Every item of every comparison menu converts to codes that select that same item again, with every unit its
// unit menu offers: what the user picks is what the condition shows when it is opened next.
TEST(FilterConditionCodesTest, EveryMenuItemRoundTrips)
{
    int checked = 0;
    for (const MenuItem& field : categoryMenu()) {
        if (field.isSeparator())
            continue;
        SCOPED_TRACE(field.title.toStdString());
        const Menu comparisons = logicQualifierMenu(field.tag);
        const QSet<int32_t> offered = tagsOf(comparisons);
        for (const MenuItem& comparison : comparisons) {
            if (comparison.isSeparator())
                continue;
            SCOPED_TRACE(comparison.title.toStdString());
            const int32_t positive = comparison.tag % 100 + comparison.tag / 200 * 200;
            Menu units { { QString(), 600 } };
            if (positive == 203 || positive == 204)
                units = subQualifierMenuDate();
            else if (positive == 206)
                units = subQualifierMenuDuringCurrentUnit();
            else if (positive == 207)
                units = subQualifierMenuDuringLastUnit();
            for (const MenuItem& unit : units) {
                if (unit.isSeparator())
                    continue;
                const int32_t logic = logicForLogicQualifierUITag(comparison.tag);
                const int32_t qualifier = qualifierForLogicQualifierUITag(comparison.tag, unit.tag);
                EXPECT_EQ(logicQualifierUITag(field.tag, logic, qualifier), comparison.tag) << unit.tag;
                EXPECT_TRUE(offered.contains(logicQualifierUITag(field.tag, logic, qualifier)));
                if (units.size() > 1) {
                    EXPECT_EQ(subQualifierUITag(qualifier), unit.tag);
                }
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 100);
}

TEST(FilterConditionCodesTest, ConditionsSelectTheirItems)
{
    struct Case {
        int32_t field, logic, qualifier;
        int32_t tag, unitTag, categoryClass, qualifierClass;
    };
    const Case cases[] = {
        { 0, 1, 6, 1, 614, 0, 0 }, // a new condition: Description contains
        { 90, 0, 130, 700, 614, 300, 300 },
        { 90, 1, 999, 600, 614, 300, 300 },
        { 1, 1, 45, 206, 612, 100, 104 },
        { 70, 0, 45, 306, 612, 100, 104 },
        { 1, 1, 42, 205, 602, 100, 103 }, // no item carries 205
        { 80, 0, 0, 301, 614, 100, 101 },
        { 1, 1, 23, 209, 600, 100, 100 },
        { 1, 1, 21, 204, 600, 100, 102 },
        { 1, 0, 64, 307, 604, 100, 106 },
        { 1, 1, 70, 211, 614, 100, 105 },
        { 11, 1, 4, 802, 614, 400, 1 },
        { 11, 0, 6, 101, 614, 400, 0 },
        { 10, 1, 3, 1001, 614, 500, 2 },
        { 5, 1, 3, 1001, 614, 0, 0 }, // a text condition with a numeric qualifier: no item
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << "/" << c.logic << "/" << c.qualifier);
        EXPECT_EQ(logicQualifierUITag(c.field, c.logic, c.qualifier), c.tag);
        EXPECT_EQ(subQualifierUITag(c.qualifier), c.unitTag);
        EXPECT_EQ(categoryUIClass(c.field), c.categoryClass);
        EXPECT_EQ(qualifierUIClass(c.field, c.qualifier), c.qualifierClass);
    }
}

TEST(FilterConditionCodesTest, UnitChangesKeepTheKind)
{
    struct Case {
        int32_t tag, unit, qualifier;
    };
    // Chosen comparison and unit to qualifier.
    const Case chosen[] = {
        { 206, 600, 43 }, // carried over from "in the last" days: this month
        { 207, 600, 44 },
        { 203, 602, 40 },
        { 304, 604, 61 },
        // "in the last" or "in the next" while the unit shows a to-date item: the whole unit, never an attribute's code
        { 203, 612, 40 },
        { 204, 614, 61 },
        { 303, 611, 30 },
    };
    for (const Case& c : chosen) {
        SCOPED_TRACE(testing::Message() << c.tag << " " << c.unit);
        EXPECT_EQ(qualifierForLogicQualifierUITag(c.tag, c.unit), c.qualifier);
        if (c.tag % 100 == 3 || c.tag % 100 == 4) {
            EXPECT_EQ(qualifierUIClass(1, c.qualifier), 102);
        }
    }
    // A new unit for an existing condition.
    const Case modified[] = { { 35, 602, 43 }, { 33, 612, 45 }, { 21, 604, 61 }, { 44, 601, 34 }, { 62, 999, 62 } };
    for (const Case& c : modified)
        EXPECT_EQ(dateQualifierModifiedBySubQualifier(c.tag, c.unit), c.qualifier) << c.tag << " " << c.unit;
}

} // namespace
