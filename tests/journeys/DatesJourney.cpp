// Dates typed into the entry sheet in each shipped format reach the stored file as the day the person meant.

#include "journeys/JourneySteps.h"

#include <QApplication>
#include <QDateEdit>
#include <gtest/gtest.h>

using namespace journey;

namespace {

struct TypedDate {
    const char* locale;
    const char* typed; // the 3rd of April 2026 as a person of the locale types it, in the order the field shows
};

class DatesJourney : public ::testing::TestWithParam<TypedDate> { };

std::string localeName(const ::testing::TestParamInfo<TypedDate>& info)
{
    const std::string name = info.param.locale;
    return name.substr(0, name.find('.'));
}

} // namespace

TEST_P(DatesJourney, TypedDateIsStoredAsThatDay)
{
    const TypedDate date = GetParam();
    Journey j;
    Launch launch;
    launch.environment = { { "LC_ALL", date.locale }, { "LANG", date.locale } };
    j.session([&] {
        makeDocument(j, "Dates", "Checking");
        j.menu({ "Entry", "New Deposit..." });
        j.waitForWindow("Deposit");
        // The sheet opens with the date's first element ready for typing.
        j.type(date.typed);
        j.field("Amount:");
        j.type("12.00");
        j.field("From:");
        j.type("Aunt");
        j.button("OK");
    }, launch);
    EXPECT_EQ(j.db().value("SELECT date FROM entries WHERE toFrom = 'Aunt'").toLongLong(), 20260403);
}

INSTANTIATE_TEST_SUITE_P(ShippedFormats, DatesJourney, ::testing::Values(TypedDate { "C", "3 Apr 2026" }), localeName);

// Numeric dates fill the field's elements in the locale's order, separators and all (once the day or the year was
// lost: "4/3/2026" in en_US gave 15 April, "03/04/2026" in en_GB and "03.04.2026" in de_DE gave 3 December 0000).
INSTANTIATE_TEST_SUITE_P(NumericFormats, DatesJourney,
    ::testing::Values(TypedDate { "en_US.UTF-8", "4/3/2026" }, TypedDate { "en_GB.UTF-8", "03/04/2026" },
        TypedDate { "de_DE.UTF-8", "03.04.2026" }),
    localeName);

namespace {

struct TabbedDate {
    const char* locale;
    const char* beforeYear; // the 3rd of April as a person of the locale types it, the year still to come
};

class DateTabJourney : public ::testing::TestWithParam<TabbedDate> { };

std::string tabbedLocaleName(const ::testing::TestParamInfo<TabbedDate>& info)
{
    const std::string name = info.param.locale;
    return name.substr(0, name.find('.'));
}

// Whether the keyboard focus is in a date field.
bool dateFieldHasFocus(Journey& j)
{
    return j.gui([] { return qobject_cast<QDateEdit*>(QApplication::focusWidget()) != nullptr; });
}

} // namespace

// In the entry sheet, Tab goes from the date's element to the next and leaves the field only after the last one (the
// year, in each of these orders), so a date typed in parts is finished before the keyboard moves on.
TEST_P(DateTabJourney, TabLeavesTheDateFieldAfterItsLastElement)
{
    const TabbedDate date = GetParam();
    Journey j;
    Launch launch;
    launch.environment = { { "LC_ALL", date.locale }, { "LANG", date.locale } };
    j.session([&] {
        makeDocument(j, "Dates", "Checking");
        j.menu({ "Entry", "New Deposit..." });
        j.waitForWindow("Deposit");
        j.type(date.beforeYear);
        j.press(Qt::Key_Tab);
        EXPECT_TRUE(dateFieldHasFocus(j)) << "Tab left the date before its year";
        j.type("2026");
        j.press(Qt::Key_Tab);
        EXPECT_FALSE(dateFieldHasFocus(j)) << "Tab stayed in the date after its year";
        j.field("Amount:");
        j.type("12.00");
        j.field("From:");
        j.type("Aunt");
        j.button("OK");
    }, launch);
    EXPECT_EQ(j.db().value("SELECT date FROM entries WHERE toFrom = 'Aunt'").toLongLong(), 20260403);
}

INSTANTIATE_TEST_SUITE_P(DayOrders, DateTabJourney,
    ::testing::Values(TabbedDate { "en_US.UTF-8", "4/3" }, TabbedDate { "en_GB.UTF-8", "03/04" }), tabbedLocaleName);
