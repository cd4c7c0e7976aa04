// What a person types is what is kept: a date typed as the field shows it and a calculation in an amount, put in
// through the Entry menu's sheet, the program quit and started again.

#include "journeys/JourneySteps.h"

#include <gtest/gtest.h>

using journey::Journey;
using journey::makeDocument;

TEST(TypedDataJourney, ATypedDateAndACalculationAreKeptAsTyped)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Typed", "Checking");

        // The sheet opens with the date field's first element selected; the date is typed as the field shows it
        // (day, month by name, year), then the amount as a calculation.
        j.menu({ "Entry", "New Deposit..." });
        j.waitForWindow("Deposit");
        j.type("9 Apr 2023");
        j.field("Amount:");
        j.type("=12.50*3+4");
        j.field("From:");
        j.type("Employer");
        j.button("OK");
    });
    j.session([&] { j.waitForWindow("Typed"); });

    const journey::Database db = j.db();
    const auto deposit = db.query("SELECT date, amount FROM entries WHERE amount > 0");
    ASSERT_EQ(deposit.size(), 1);
    EXPECT_EQ(deposit[0][0].toLongLong(), 20230409);
    EXPECT_DOUBLE_EQ(deposit[0][1].toDouble(), 41.50);
}
