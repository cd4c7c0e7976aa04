// A field goes on with what the person typed: a stray click behind a sheet leaves its amount as it was being typed,
// a spelling corrected only in its letter case is kept, and the due list's amounts take the keys every other amount
// field takes.

#include "journeys/JourneySteps.h"

#include "interface/views/VELMOutlineView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <gtest/gtest.h>

using namespace journey;

namespace fieldediting {

struct Region {
    const char* name;
    const char* locale;
    bool automatic; // "Enter the decimal separator automatically"
};

class FieldEditingJourney : public ::testing::TestWithParam<Region> { };

std::string regionName(const ::testing::TestParamInfo<Region>& info)
{
    return info.param.name;
}
void PrintTo(const Region& region, std::ostream* out)
{
    *out << region.name;
}

Launch launchIn(const Region& region)
{
    Launch launch;
    launch.environment = { { "LC_ALL", region.locale }, { "LANG", region.locale } };
    return launch;
}

// The keys of an amount written with "." as its decimal mark: with automatic decimals the digits alone, typing by
// hand with the region's decimal mark.
QString keysFor(const Region& region, const QString& amount)
{
    QString keys = amount;
    if (region.automatic)
        keys.remove('.');
    else if (!QString::fromLatin1(region.locale).startsWith("en"))
        keys.replace('.', ',');
    return keys;
}

} // namespace fieldediting

using fieldediting::FieldEditingJourney;

// A click on the drawer's row behind the Debit sheet changes nothing in the sheet: the amount being typed goes on
// with the next key.
TEST_P(FieldEditingJourney, AClickBehindASheetLeavesTheAmountBeingTyped)
{
    using namespace fieldediting;
    const fieldediting::Region region = GetParam();
    Journey j;
    j.session(
        [&] {
            makeDocument(j, "Household", "Nationwide Building Society");
            addAccount(j, "Nationwide Savings");
            showAccount(j, "Household", "Nationwide Building Society");
            showDrawer(j);
            setEntryPreference(j, "Enter the decimal separator automatically", region.automatic);
            j.menu({ "Entry", "New Debit..." });
            j.waitForWindow("Debit");
            j.field("Amount:");
            j.type(keysFor(region, region.automatic ? "100.00" : "100"));
            const auto [drawer, row] = j.gui([] {
                VELMOutlineView* list = drawerList();
                QPoint at;
                for (int r = 0; list && r < list->model()->rowCount(); ++r)
                    if (list->model()->index(r, 0).data().toString().trimmed() == "Nationwide Savings")
                        at = list->visualRect(list->model()->index(r, 0)).center();
                return std::pair { QPointer<QWidget>(list ? list->viewport() : nullptr), at };
            });
            ASSERT_FALSE(row.isNull()) << "the drawer shows Nationwide Savings";
            j.clickControl(drawer, "Nationwide Savings in the drawer", row);
            j.type("5");
            j.field("To:");
            j.type("Octopus Energy");
            j.button("OK");
            waitForSheetToClose(j, "Debit");
        },
        launchIn(region));
    const Database db = j.db();
    const auto rows = db.query("SELECT e.amount, a.name FROM entries e JOIN accounts a ON a.number = e.accountNumber "
                               "WHERE e.toFrom = 'Octopus Energy'");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows[0][0].toDouble(), region.automatic ? -1000.05 : -1005.0);
    EXPECT_EQ(rows[0][1].toString().toStdString(), "Nationwide Building Society");
}

// The due list's Amount cell, double-clicked, takes the keys of an amount as the sheets' amount fields do.
TEST_P(FieldEditingJourney, TheDueListsAmountTakesTheKeysOfEveryAmountField)
{
    using namespace fieldediting;
    const fieldediting::Region region = GetParam();
    Journey j;
    j.session(
        [&] {
            makeDocument(j, "Household", "Nationwide Building Society", keysFor(region, "1000.00"));
            setEntryPreference(j, "Enter the decimal separator automatically", region.automatic);
            j.menu({ "Schedule", "New Scheduled Debit..." });
            j.waitForWindow("Scheduled Debit");
            j.field("Amount:");
            j.type(keysFor(region, "700.00"));
            j.field("To:");
            j.type("Landlord");
            j.button("OK");
            waitForSheetToClose(j, "Scheduled Debit");
            j.menu({ "Schedule", "Scheduled Entries..." });
            j.waitForWindow("Scheduled Entries");
            const auto [list, cell] = cellOf(j, "Amount", "Landlord");
            j.doubleClickControl(list, "the Amount cell of Landlord", cell);
            j.type(keysFor(region, "30.00"));
            j.press(Qt::Key_Return);
            j.press(Qt::Key_Return);
            waitForSheetToClose(j, "Scheduled Entries");
        },
        launchIn(region));
    EXPECT_DOUBLE_EQ(j.db().value("SELECT amount FROM entries WHERE toFrom = 'Landlord'").toDouble(), -30.0);
}

INSTANTIATE_TEST_SUITE_P(FieldEditing, FieldEditingJourney,
    ::testing::Values(fieldediting::Region { "AutomaticDecimals", "en_US.UTF-8", true },
        fieldediting::Region { "GermanTypedDecimals", "de_DE.UTF-8", false },
        fieldediting::Region { "CanadianFrenchAutomaticDecimals", "fr_CA.UTF-8", true }),
    fieldediting::regionName);

// A description corrected only in its letter case keeps the new spelling.
TEST(FieldEditingJourney, ACorrectionOfLetterCaseIsKept)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Foyer", "Desjardins");
        enterEntry(j, "New Debit...",
            { { "Amount:", "84.20" }, { "To:", "Hydro-Québec" }, { "Description:", "électricité sept.-oct." } });
        waitForSheetToClose(j, "Debit");
        j.doubleClick("électricité sept.-oct.");
        j.waitForWindow("Debit");
        j.press(Qt::Key_A, Qt::ControlModifier);
        j.type("Électricité sept.-oct.");
        EXPECT_EQ(j.focusedText().toStdString(), "Électricité sept.-oct.");
        // The list opened on the item as the letters were typed: Return takes its row, and the typed spelling
        // stays; the next Return is the sheet's.
        j.press(Qt::Key_Return);
        EXPECT_EQ(j.focusedText().toStdString(), "Électricité sept.-oct.");
        j.press(Qt::Key_Return);
        waitForSheetToClose(j, "Debit");
    });
    EXPECT_EQ(j.db().value("SELECT description FROM entries WHERE toFrom = 'Hydro-Québec'").toString().toStdString(),
        "Électricité sept.-oct.");
}
