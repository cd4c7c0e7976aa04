/*
 * Checks the filters behind smart folders from the single condition up to storage. A condition
 * picks entries or split lines by one field, a group joins conditions as all-of or any-of, and a
 * filter runs its groups in turn, each narrowing the result so far or adding to it. The fixture
 * supplies one account with six entries and fixes the time zone and the clock, since relative date
 * conditions depend on today. The last test takes the date windows alone, each with its own today.
 */
#include "RecurringTestSupport.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKRounding.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/recurring/LGRFilter.h"

using namespace recurringtest;

namespace {

// One account with six entries that between them carry every kind of value the conditions test.
class FilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QKErrors::removeAllErrors();
        account = document.addAccount(QStringLiteral("Checking"));
        const UIID checkType = document.addType(account, QStringLiteral("Check"), false, true);
        const UIID depositType = document.addType(account, QStringLiteral("Deposit"), true);

        // The entries are added in date order, and the expected lists below follow that order.
        // Each one carries some feature the others lack, such as the check number here, so a
        // condition that tests the wrong field shows up as a wrong name.
        rent = document.addEntry(account, 20240105, -150.00, "Rent January", "Landlord", "Home:Rent");
        rent->setType(checkType);
        rent->setIsCheck(true);
        rent->setCheckNumber(312);
        rent->setCleared(true);
        salary = document.addEntry(account, 20240110, 1234.50, "Salary", "Employer", "Income");
        salary->setType(depositType);
        salary->setNotes(QStringLiteral("monthly pay"));
        lunch = document.addEntry(account, 20240115, -12.50, "Lunch", "Cafe", "Food");
        lunch->setNotes(QStringLiteral("with the Rent agent"));
        lunch->setTaxDeductible(true);
        shopping = document.addEntry(account, 20240120, -100.00, "Shopping", "Market");
        // The lines add up to the entry's -100. The first has no description of its own, which the
        // tests of the fallback to the entry's text need, and the two categories differ so that
        // one entry can match by either line.
        shopping->addSplitLineItemWithCategoryDescriptionToFromAmount(
            document.addCategoryWithFullName(QStringLiteral("Home:Rent"))->idee(), QString(), QString(), -60);
        shopping->addSplitLineItemWithCategoryDescriptionToFromAmount(
            document.addCategoryWithFullName(QStringLiteral("Food"))->idee(), QStringLiteral("Groceries"), QString(),
            -40);
        power = document.addEntry(account, 20240201, -45.00, "Utility bill", "Power Co", "Home:Utilities");
        power->setVoid(true);
        bonus = document.addEntry(account, 20240215, 2000.00, "Bonus", "Employer");
        bonus->setIsImported(true);
        bonus->setReconciled(true);
        all = account->entries();
    }

    // Keeps the order of the entries, so comparing the names checks the order of a result as well
    // as its members.
    QStringList descriptionsOf(const LGRAccountEntryList& entries)
    {
        QStringList names;
        for (const auto& entry : entries)
            names.append(entry->description());
        return names;
    }

    TestDocument document;
    std::shared_ptr<LGRAccount> account;
    std::shared_ptr<LGRAccountEntry> rent, salary, lunch, shopping, power, bonus;
    LGRAccountEntryList all;
    datetest::ScopedTimeZone zone { "America/Chicago" };
    // On this day the last 30 days run from 10 February to 10 March, so they take in Bonus of 15
    // February but not the bill of 1 February.
    datetest::ScopedClock clock { datetest::local(2024, 3, 10, 8) };
};

// The logic comes before the qualifier here, but the constructor of the condition takes the
// qualifier first. Both are plain integers, so swapping them compiles without complaint.
struct ConditionCase {
    int32_t field;
    int32_t logic;
    int32_t qualifier;
    const char* data;
    QStringList expected;
};

const QStringList kAll { "Rent January", "Salary", "Lunch", "Shopping", "Utility bill", "Bonus" };

// Logic 1 keeps what matches and 0 what does not, but the two are not always complements. Shopping
// passes both "is Food" and "is not Food", since one of its two lines is enough either way.
// Entries without a check number fail the check number test under both logics. An empty text lets
// everything through even when negated, and so does a field number the condition does not know.
// Before, after, less and greater leave out the limit itself, while a date range includes both
// ends.
const ConditionCase kConditionCases[] = {
    { 0, 1, 6, "rent", { "Rent January" } },
    { 0, 0, 6, "rent", { "Salary", "Lunch", "Shopping", "Utility bill", "Bonus" } },
    { 0, 0, 6, "", kAll },
    { 0, 1, 1, "lunch", { "Lunch" } },
    { 0, 1, 9, "BILL", { "Utility bill" } },
    { 5, 1, 8, "land", { "Rent January" } },
    { 8, 1, 1, "Food", { "Lunch", "Shopping" } },
    { 8, 0, 1, "Food", { "Rent January", "Salary", "Shopping", "Utility bill", "Bonus" } },
    { 8, 1, 6, "home", { "Rent January", "Shopping", "Utility bill" } },
    { 3, 1, 1, "check", { "Rent January" } },
    { 30, 1, 6, "pay", { "Salary" } },
    { 50, 1, 6, "rent", { "Rent January", "Lunch", "Shopping" } },
    { 100, 1, 1, "checking", kAll },
    { 2, 1, 1, "-12.5", { "Lunch" } },
    { 2, 1, 3, "100", { "Salary", "Bonus" } },
    { 2, 1, 4, "-100", { "Rent January" } },
    { 2, 1, 5, "100", {} },
    { 2, 0, 5, "100", kAll },
    { 11, 1, 1, "1,234.50", { "Salary" } },
    { 11, 1, 1, "-40", { "Shopping" } },
    { 11, 1, 6, "50", { "Rent January", "Salary", "Lunch" } },
    { 10, 1, 6, "12", { "Rent January" } },
    { 10, 0, 6, "12", {} },
    { 10, 1, 4, "400", { "Rent January" } },
    { 90, 0, 100, "", { "Rent January", "Lunch", "Shopping", "Utility bill" } },
    { 90, 1, 130, "", { "Rent January" } },
    { 90, 1, 150, "", { "Utility bill" } },
    { 90, 1, 160, "", { "Lunch" } },
    { 90, 1, 170, "", { "Bonus" } },
    { 90, 1, 180, "", { "Shopping" } },
    { 90, 1, 140, "", { "Bonus" } },
    { 1, 1, 2, "20240115", { "Shopping", "Utility bill", "Bonus" } },
    { 1, 1, 0, "20240110", { "Rent January" } },
    { 1, 1, 0, "20240215", { "Rent January", "Salary", "Lunch", "Shopping", "Utility bill" } },
    { 1, 1, 70, "20240110,20240120", { "Salary", "Lunch", "Shopping" } },
    { 1, 1, 63, "", kAll },
    { 1, 1, 64, "", {} },
    { 1, 1, 20, "30", { "Bonus" } },
    { 1, 1, 44, "", { "Utility bill", "Bonus" } },
    { 1, 1, 22, "7,9", {} },
    { 6, 1, 1, "x", kAll },
    { 23, 1, 1, "x", kAll },
};

// The same table in two locales: stored conditions must read alike whatever the user's number format is.
TEST_F(FilterTest, ConditionTableUnderTwoLocales)
{
    for (const QLocale& locale :
        { QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany) }) {
        // Stored texts such as "-12.5" and "1,234.50" have to be read the same way under German
        // settings, where the comma is the decimal sign.
        datetest::ScopedLocale scoped(locale);
        for (const ConditionCase& c : kConditionCases) {
            const LGRFilterCondition condition(c.field, c.qualifier, c.logic, QString::fromUtf8(c.data));
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(locale.name(), condition.description()).toStdString());
            EXPECT_EQ(descriptionsOf(condition.filterEntries(all)), c.expected);
        }
    }
}

TEST_F(FilterTest, AmountTextAlsoAcceptsTheUsersOwnForm)
{
    // In German form this is 1234.5, the start of the salary's text. The same condition finds
    // nothing under the English locale, where the amount is written with the signs the other way
    // round.
    const LGRFilterCondition typed(11, 6, 1, QStringLiteral("1.234,5"));
    {
        datetest::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(descriptionsOf(typed.filterEntries(all)), QStringList { "Salary" });
    }
    datetest::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(typed.filterEntries(all).isEmpty());
    // Blanks before the number and letters after it are ignored, and a text without any number
    // counts as 0.0 rather than as an error.
    EXPECT_DOUBLE_EQ(LGRFilterCondition::amountOfData(QStringLiteral(" 1,234.56abc")), 1234.56);
    EXPECT_DOUBLE_EQ(LGRFilterCondition::amountOfData(QStringLiteral("abc")), 0.0);
}

// The amount text is the amount as the user reads it: under a comma-decimal locale "12,50" is twelve and a half,
// never the digits of -1250.00, and the locale's grouping separator may be typed.
TEST_F(FilterTest, AmountTextMatchesOnlyTheUsersRendering)
{
    document.addEntry(account, 20240220, -1250.00, "Tiles", "Builder");
    // The list is fetched again because the one taken in SetUp does not have Tiles in it.
    const LGRAccountEntryList entries = account->entries();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // Tiles is -1250.00 and Lunch -12.50, so they share the digits 1250 and only the decimal sign
    // tells them apart. In German "12,50" finds Lunch, as Tiles reads "-1.250,00" there. A dot is
    // merely grouping in German, so "12.50" stands for the digits 1250 and finds Tiles. English
    // mirrors this with the comma.
    struct Case {
        QLocale locale;
        int32_t qualifier;
        const char* data;
        QStringList expected;
    } cases[] = {
        { german, 6, "12,50", { "Lunch" } },
        { german, 8, "-12,5", { "Lunch" } },
        { german, 6, "1.250", { "Tiles" } },
        { german, 9, "0,00", { "Rent January", "Shopping", "Bonus", "Tiles" } },
        { german, 6, "12.50", { "Tiles" } },
        { english, 6, "12.50", { "Lunch" } },
        { english, 8, "-12.5", { "Lunch" } },
        { english, 6, "1,250", { "Tiles" } },
        { english, 6, "12,50", { "Tiles" } },
        { english, 9, ".50", { "Salary", "Lunch" } },
    };
    for (const Case& c : cases) {
        datetest::ScopedLocale scoped(c.locale);
        const LGRFilterCondition condition(11, c.qualifier, 1, QString::fromUtf8(c.data));
        SCOPED_TRACE(QStringLiteral("%1: %2").arg(c.locale.name(), condition.description()).toStdString());
        EXPECT_EQ(descriptionsOf(condition.filterEntries(entries)), c.expected);
    }
}

TEST_F(FilterTest, SplitLinesAreTestedWithTheirEntrysFallbacks)
{
    const LGRFilterCondition description(0, 6, 1, QStringLiteral("shop"));
    // The first line has no description of its own, so it is tested on the entry's.
    EXPECT_EQ(description.filterSplitLineItems(shopping->splitLineItems()).size(), 1);
    // The line found is the one that borrowed "Shopping" from its entry. The other has its own
    // "Groceries", which hides the entry's text.
    EXPECT_EQ(description.filterSplitLineItems(shopping->splitLineItems()).first(), shopping->splitLineItems().first());
    const LGRFilterCondition food(8, 1, 1, QStringLiteral("food"));
    EXPECT_EQ(food.filterSplitLineItems(shopping->splitLineItems()),
        LGRAccountEntrySplitLineItemList { shopping->splitLineItems().at(1) });
    const LGRFilterCondition notes(30, 6, 1, QStringLiteral("zzz"));
    EXPECT_EQ(notes.filterSplitLineItems(shopping->splitLineItems()).size(), 2); // no such field on lines
}

// A filter's split lines are those its groups let through, in the entry's order whichever group took them.
TEST_F(FilterTest, FilteredSplitLinesKeepTheEntrysOrder)
{
    const LGRAccountEntrySplitLineItemList lines = shopping->splitLineItems(); // Home:Rent, then Food
    // A new group narrows unless its logic is set to 1, so this one cuts the lines down to Food.
    auto food = LGRFilterConditionGroup::filterConditionGroup();
    food->addConditionWithCategoryLogicQualifierData(8, 1, 1, QStringLiteral("Food"));
    auto rent = LGRFilterConditionGroup::filterConditionGroup();
    rent->setLogic(1);
    rent->addConditionWithCategoryLogicQualifierData(8, 1, 6, QStringLiteral("Rent"));
    LGRFilter narrowed;
    narrowed.addConditionGroup(food);
    EXPECT_EQ(narrowed.filterSplitLineItems(lines), LGRAccountEntrySplitLineItemList { lines.at(1) });
    LGRFilter narrowedThenAdded;
    // Food takes the second line first and the rent group then adds the first one. Appending in
    // the order of the groups would give Food, Home:Rent; the result must follow the entry
    // instead.
    narrowedThenAdded.addConditionGroup(food);
    narrowedThenAdded.addConditionGroup(rent);
    EXPECT_EQ(narrowedThenAdded.filterSplitLineItems(lines), lines) << "the added line keeps its place before Food";
    EXPECT_EQ(LGRFilter().filterSplitLineItems(lines), lines);
}

TEST_F(FilterTest, GroupsCombineAllOfAnyOfNarrowAndAdd)
{
    // Food brings Lunch and Shopping, Check brings Rent January. The result is in account order,
    // not in the order of the conditions that let the entries in.
    auto anyOf = LGRFilterConditionGroup::filterConditionGroup();
    anyOf->setQualifier(0);
    anyOf->addConditionWithCategoryLogicQualifierData(8, 1, 1, QStringLiteral("Food"));
    anyOf->addConditionWithCategoryLogicQualifierData(3, 1, 1, QStringLiteral("Check"));
    EXPECT_EQ(descriptionsOf(anyOf->filterEntries(all)), (QStringList { "Rent January", "Lunch", "Shopping" }));

    // A new group demands all of its conditions: Food leaves Lunch and Shopping, and the date
    // after 16 January leaves Shopping alone.
    auto allOf = LGRFilterConditionGroup::filterConditionGroup();
    allOf->addConditionWithCategoryLogicQualifierData(8, 1, 1, QStringLiteral("Food"));
    allOf->addConditionWithCategoryLogicQualifierData(1, 1, 2, QStringLiteral("20240116"));
    EXPECT_EQ(descriptionsOf(allOf->filterEntries(all)), QStringList { "Shopping" });
    // A null text is refused and no condition is made. An empty but non-null text is accepted,
    // which the date conditions that need no data rely on.
    EXPECT_EQ(allOf->addConditionWithCategoryLogicQualifierData(0, 1, 6, QString()), nullptr);

    // With no conditions at all, any-of has nothing that could let an entry in, while all-of has
    // nothing that could keep one out.
    auto emptyAny = LGRFilterConditionGroup::filterConditionGroup();
    emptyAny->setQualifier(0);
    EXPECT_TRUE(emptyAny->filterEntries(all).isEmpty());
    EXPECT_EQ(LGRFilterConditionGroup::filterConditionGroup()->filterEntries(all), all);

    // Narrow by X, add Y, narrow by Z: the narrowed entries first, then the added one, each once.
    LGRFilter filter;
    EXPECT_EQ(filter.filterEntries(all), all);
    auto x = LGRFilterConditionGroup::filterConditionGroup();
    x->addConditionWithCategoryLogicQualifierData(1, 1, 0, QStringLiteral("20240201"));
    auto y = LGRFilterConditionGroup::filterConditionGroup();
    y->setLogic(1);
    y->addConditionWithCategoryLogicQualifierData(90, 1, 150, QStringLiteral(""));
    auto z = LGRFilterConditionGroup::filterConditionGroup();
    // The dates before 1 February give Rent January, Salary, Lunch and Shopping; the void group
    // adds Utility bill. Amounts below 0 then drop Salary. Bonus never gets in, as it is neither
    // early nor void.
    z->addConditionWithCategoryLogicQualifierData(2, 1, 4, QStringLiteral("0"));
    filter.addConditionGroup(x);
    filter.addConditionGroup(y);
    filter.addConditionGroup(y); // held once
    filter.addConditionGroup(z);
    EXPECT_EQ(filter.conditionGroups().size(), 3);
    EXPECT_EQ(descriptionsOf(filter.filterEntries(all)),
        (QStringList { "Rent January", "Lunch", "Shopping", "Utility bill" }));
}

TEST_F(FilterTest, TotalsSkipVoidEntriesAndCountOnlyPassingLines)
{
    LGRFilter filter;
    auto group = LGRFilterConditionGroup::filterConditionGroup();
    group->addConditionWithCategoryLogicQualifierData(8, 1, 6, QStringLiteral("Home"));
    filter.addConditionGroup(group);
    // Rent -150, the Rent line of Shopping -60; the void power bill is left out.
    EXPECT_DOUBLE_EQ(filter.filterAndTotalEntries(all), -210.0);
    auto euro = std::make_shared<LGRCurrency>(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"), false,
        QStringLiteral("."), QStringLiteral(","), 2.0, 20240101);
    // The rate is 2.0 and the total is divided by it: -210 / 2 = -105.
    EXPECT_DOUBLE_EQ(filter.filterAndTotalEntriesBaseCurrency(all, euro.get()), -105.0);
    LGRFilter everything;
    // The sum is 2972.00, again without the void -45. The clock stands at 10 March, after the
    // latest entry, so nothing here lies in the future.
    EXPECT_DOUBLE_EQ(everything.filterAndTodaysTotalEntries(all), QKRoundToCents(-150 + 1234.5 - 12.5 - 100 + 2000));
}

// A smart folder survives writing and reading with its groups and conditions; rewriting replaces them.
TEST_F(FilterTest, SmartFolderStorageRoundTrip)
{
    LGRFilter folder;
    folder.setName(QStringLiteral("Home costs"));
    folder.setIdee(LGRMakeIdee(1, 41));
    folder.setAccount(account.get());
    folder.setModifiedDate(123.5);
    auto g1 = LGRFilterConditionGroup::filterConditionGroup();
    g1->setIdee(LGRMakeIdee(1, 42));
    g1->addConditionWithCategoryLogicQualifierData(8, 1, 6, QStringLiteral("Home"));
    g1->addConditionWithCategoryLogicQualifierData(2, 1, 4, QStringLiteral("-10.25"));
    auto g2 = LGRFilterConditionGroup::filterConditionGroup();
    g2->setIdee(LGRMakeIdee(1, 43));
    g2->setLogic(1);
    g2->setQualifier(0);
    g2->addConditionWithCategoryLogicQualifierData(1, 1, 63, QStringLiteral(""));
    folder.addConditionGroup(g1);
    folder.addConditionGroup(g2);
    ASSERT_TRUE(folder.writeToSQLite3(document.database()));
    // Writing a second time must replace the groups and conditions. If it only inserted, the
    // counts below would come out as four groups and six conditions instead of two and three.
    ASSERT_TRUE(folder.writeToSQLite3(document.database()));
    EXPECT_EQ(document.count("SELECT count(*) FROM filters"), 1);
    EXPECT_EQ(document.count("SELECT count(*) FROM filterconditiongroups"), 2);
    EXPECT_EQ(document.count("SELECT count(*) FROM filterconditions"), 3);

    // Gives nullptr both when there is no row and when the row's groups or conditions cannot be
    // loaded. The error check further down tells the second case from the first.
    auto read = [&]() -> std::shared_ptr<LGRFilter> {
        QKStatement query(document.database(),
            (QByteArray("SELECT ") + LGRFilter::filterColumnList()
                + " FROM filters WHERE accountCreator=? AND "
                  "accountNumber=?")
                .constData());
        query.bindInt(1, account->idee().creator);
        query.bindInt(2, account->idee().number);
        return query.step() == SQLITE_ROW ? LGRFilter::filterWithSQLite3(query) : nullptr;
    };
    auto loaded = read();
    ASSERT_TRUE(loaded);
    // The account is set by hand after reading, as it was on the original, so both sides are
    // compared with the same one.
    loaded->setAccount(account.get());
    EXPECT_EQ(loaded->asDictionary(), folder.asDictionary());
    EXPECT_EQ(loaded->filterEntries(all), folder.filterEntries(all));

    // A group that is gone from memory has to lose its stored row as well with the next write.
    folder.removeConditionGroup(g2);
    ASSERT_TRUE(folder.writeToSQLite3(document.database()));
    EXPECT_EQ(document.count("SELECT count(*) FROM filterconditiongroups"), 1);

    // A condition table that cannot be read gives no smart folder rather than a wider one.
    document.exec("ALTER TABLE filterconditions RENAME TO hidden");
    EXPECT_EQ(read(), nullptr);
    EXPECT_TRUE(QKErrors::containsErrorNamed(QStringLiteral("unableToPrepareDatabaseStatement")));
    document.exec("ALTER TABLE hidden RENAME TO filterconditions");

    // The folder gets its second group back, so the removal below has conditions of two groups to
    // clear away.
    folder.addConditionGroup(g2);
    ASSERT_TRUE(folder.writeToSQLite3(document.database()));
    // With a last argument of 0 the folder goes without a tombstone. The plain removal further
    // down does leave one, under the folder's identity 1 and 41.
    ASSERT_TRUE(LGRFilter::removeFilterIdeeFromSQLite3TrackRemovesStyle(folder.idee(), document.database(), 0));
    EXPECT_EQ(document.count("SELECT count(*) FROM filterconditions"), 0);
    EXPECT_EQ(document.count("SELECT count(*) FROM removedfilters"), 0);
    ASSERT_TRUE(folder.writeToSQLite3(document.database()));
    ASSERT_TRUE(folder.removeFromSQLite3(document.database()));
    EXPECT_EQ(document.count("SELECT count(*) FROM removedfilters WHERE creator=1 AND number=41"), 1);
    EXPECT_EQ(document.count("SELECT count(*) FROM filters"), 0);

    // A filter without account is stored with the null creator.
    LGRFilter allAccounts;
    ASSERT_TRUE(allAccounts.writeToSQLite3(document.database()));
    EXPECT_EQ(document.count("SELECT count(*) FROM filters WHERE accountCreator=2147483647 AND accountNumber=0"), 1);
    // The copy keeps the identity but not the account, and its groups are objects of their own, so
    // changing one of them does not reach the original folder.
    auto copy = LGRFilter::filterWithFilter(&folder);
    EXPECT_EQ(copy->account(), nullptr);
    EXPECT_EQ(copy->idee(), folder.idee());
    EXPECT_NE(copy->conditionGroups().first(), folder.conditionGroups().first());
}

TEST_F(FilterTest, FailedFilterWriteRollsBack)
{
    LGRFilter folder;
    auto group = LGRFilterConditionGroup::filterConditionGroup();
    group->addConditionWithCategoryLogicQualifierData(0, 1, 6, QStringLiteral("a"));
    folder.addConditionGroup(group);
    // Conditions are the innermost of the three levels, below the filter and its groups. Refusing
    // them makes the write fail late, and the counts of 0 show that nothing of the outer levels
    // stays behind.
    document.exec("CREATE TRIGGER refuse BEFORE INSERT ON filterconditions BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_FALSE(folder.writeToSQLite3(document.database()));
    EXPECT_EQ(document.count("SELECT count(*) FROM filters"), 0);
    EXPECT_EQ(document.count("SELECT count(*) FROM filterconditiongroups"), 0);
    EXPECT_TRUE(sqlite3_get_autocommit(document.database()));
}

TEST_F(FilterTest, ConditionDescriptions)
{
    EXPECT_EQ(LGRFilterCondition(8, 1, 0, QStringLiteral("Food")).description(),
        QStringLiteral("Category is not equal to Food"));
    EXPECT_EQ(
        LGRFilterCondition(0, 6, 1, QStringLiteral("x")).description(), QStringLiteral("Description does contain x"));
    // A logic value other than 0 and 1 is described as unknown instead of being taken for one of
    // the two.
    EXPECT_EQ(LGRFilterCondition(0, 6, 2, QStringLiteral("x")).logicDescription(), QStringLiteral("Unknown"));
}

} // namespace

namespace {

// The windows of the relative date qualifiers, each a first and a last day, for a fixed today.
TEST(FilterDateWindowTest, RelativeWindows)
{
    // At nine in the morning in Auckland it is still the day before in UTC, so a window worked out
    // from the UTC date would be off by a day.
    datetest::ScopedTimeZone zone("Pacific/Auckland");
    // A count includes the current unit: seven days up to 10 March begin on 4 March. Weeks start
    // on Sunday, which 10 March 2024 is, so two weeks back to this one are 3 to 16 March. Where
    // two numbers are given, they say how many units back the window starts and ends. For weeks,
    // months, quarters and years the end is the first day of its unit: "3,1" in weeks runs from 18
    // February to 3 March.
    struct Case {
        int today, qualifier;
        const char* data;
        int32_t start, end;
    } cases[] = {
        { 20240310, 20, "1", 20240310, 20240310 },
        { 20240310, 20, "7", 20240304, 20240310 },
        { 20240310, 21, "1", 20240310, 20240310 },
        { 20240310, 22, "9,7", 20240301, 20240303 },
        { 20240310, 30, "2", 20240303, 20240316 },
        { 20240310, 31, "2", 20240310, 20240323 },
        { 20240310, 32, "3,1", 20240218, 20240303 },
        { 20240310, 41, "1", 20240301, 20240331 },
        { 20240310, 50, "2", 20231001, 20240331 },
        { 20240310, 51, "2", 20240101, 20240630 },
        { 20240310, 52, "1,1", 20231001, 20231001 },
        { 20240310, 60, "2", 20230101, 20241231 },
        { 20240310, 61, "2", 20240101, 20251231 },
        { 20240310, 62, "1,0", 20230101, 20240101 },
        { 20240310, 63, "", 20240101, 20241231 },
        { 20240310, 70, "20240105,20240107", 20240105, 20240107 },
        // Whole months and quarters even where the month's length would pin a day.
        { 20240331, 42, "1,0", 20240201, 20240301 },
        { 20240915, 51, "2", 20240701, 20241231 },
    };
    for (const Case& c : cases) {
        // Splits the number into its date parts: 20240331 gives 2024, then 20240331 / 100 % 100 =
        // 3 and 20240331 % 100 = 31. The clock is set anew for each case because the table uses
        // more than one today.
        datetest::ScopedClock clock(datetest::local(c.today / 10000, c.today / 100 % 100, c.today % 100, 9));
        const auto window = LGRFilterCondition::dateWindowForQualifier(c.qualifier, QString::fromLatin1(c.data));
        EXPECT_EQ(window, std::make_pair(c.start, c.end)) << c.qualifier << " " << c.data << " on " << c.today;
    }
}

} // namespace
