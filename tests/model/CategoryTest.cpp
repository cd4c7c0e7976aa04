/*
 * Checks categories as a tree in memory, as text through the formatter, and as rows in the
 * database. The storage tests share one tree of five categories, so a count of 5 means that the
 * whole tree is stored. They write or remove it through the fixture's connection and count from a
 * second one, so that what a failed call left behind would show. Triggers that refuse a chosen row
 * make a call fail partway.
 */
#include "RecordsTestDatabase.h"

#include "model/LGRCategory.h"
#include "model/LGRCategoryFormatter.h"

namespace {

using recordstest::RecordsDatabaseTest;
using CategoryStorage = RecordsDatabaseTest;

// The tests in memory leave the number at 0 and go by name. Trees that are written need distinct
// numbers, since rows refer to their parent by creator and number.
std::shared_ptr<LGRCategory> named(const QString& name, int32_t number = 0)
{
    auto category = LGRCategory::category();
    category->setName(name);
    category->setIdee(LGRMakeIdee(0, number));
    return category;
}

QStringList names(const LGRCategoryList& list)
{
    QStringList result;
    for (const auto& category : list)
        result << category->name();
    return result;
}

// Home > (Utilities > Water, Gas), Car
std::shared_ptr<LGRCategory> homeTree()
{
    // Children are added out of alphabetical order on purpose, so a test that expects them sorted
    // does not pass by accident.
    auto home = named("Home", 2001);
    auto utilities = named("Utilities", 2002);
    home->addChild(utilities);
    utilities->addChild(named("Water", 2003));
    home->addChild(named("Gas", 2004));
    home->addChild(named("Car", 2005));
    return home;
}

} // namespace

TEST(CategoryTree, FullNamesLookupsAndOrder)
{
    auto home = named("Home");
    auto utilities = named("Utilities");
    home->addChild(utilities);
    // The full name joins the names from the root down with colons. It follows a later change of
    // name, as the next check shows.
    EXPECT_EQ(utilities->fullName(), "Home:Utilities");
    utilities->setName("Water");
    EXPECT_EQ(utilities->fullName(), "Home:Water");
    home->addChild(named("Gas"));
    EXPECT_EQ(home->childWithName("gas")->name(), "Gas");
    // A full name starts with the category the search is called on, so "HOME" finds home itself.
    // Letter case does not count here, unlike in the formatter.
    EXPECT_EQ(home->childWithFullName("home:water"), utilities);
    EXPECT_EQ(home->childWithFullName("HOME"), home);
    EXPECT_FALSE(home->childWithName(QString()));

    auto items = named("Items");
    // Digits are ordered by their value and case is ignored, so "item 2" comes between "Item 1"
    // and "Item 10". Plain text order would put "Item 10" before it.
    for (const char* name : { "Item 10", "item 2", "Item 1" })
        items->addChild(named(name));
    EXPECT_EQ(names(items->children()), (QStringList { "Item 1", "item 2", "Item 10" }));

    // Moving leaves the category only with its new parent; adding it again changes nothing.
    items->addChild(utilities);
    EXPECT_EQ(names(home->children()), QStringList { "Gas" });
    items->addChild(utilities);
    EXPECT_EQ(names(items->children()), (QStringList { "Item 1", "item 2", "Item 10", "Water" }));
    EXPECT_EQ(utilities->parents(), LGRCategoryList { items });

    // Home has one child left, Gas, so index 2 is past the end and Zebra is not added. Index 1 is
    // accepted, yet Attic still ends up first because the children are kept in name order.
    home->insertChildAtIndex(named("Zebra"), 2);
    EXPECT_EQ(home->children().size(), 1);
    home->insertChildAtIndex(named("Attic"), 1);
    EXPECT_EQ(names(home->children()), (QStringList { "Attic", "Gas" }));

    const auto tree = homeTree();
    // The descendants of all levels are listed without the category itself: Water is a grandchild
    // and Home is absent.
    EXPECT_EQ(names(tree->allChildren()), (QStringList { "Car", "Gas", "Utilities", "Water" }));
    const auto copy = tree->copy();
    // Equal dictionaries show equal content, and the differing child pointers show that the copy
    // has children of its own, so editing it leaves the tree alone.
    EXPECT_EQ(copy->asDictionary(), tree->asDictionary());
    EXPECT_NE(copy->children().first(), tree->children().first());

    auto editing = LGREditingAccountEntryCategory::editingCategoryWithDictionary(tree->asDictionary());
    // The last descendant is Water, two levels down, so the editing class is used for
    // grandchildren as well and not just for the root.
    EXPECT_TRUE(std::dynamic_pointer_cast<LGREditingAccountEntryCategory>(editing->allChildren().last()));
}

TEST(CategoryFormatter, ShowsFullNamesAndFindsExactOwnNames)
{
    const auto tree = homeTree();
    const auto water = tree->childWithFullName("Home:Utilities:Water");
    LGRCategoryFormatter formatter;
    EXPECT_EQ(formatter.stringForObjectValue(QVariant::fromValue(water)), "Home:Utilities:Water");
    // A variant that holds something other than a category gives an empty text, even if it is a
    // string that names one.
    EXPECT_EQ(formatter.stringForObjectValue(QVariant(QStringLiteral("Water"))), "");
    EXPECT_EQ(formatter.stringForObjectValue(QVariant()), "");

    std::shared_ptr<LGRCategory> found;
    // Names are looked up among the categories set on the formatter, so before setCategories even
    // a correct name fails.
    EXPECT_FALSE(formatter.getObjectValueForStringErrorDescription(&found, "Water"));
    formatter.setCategories(tree->allChildren());
    EXPECT_TRUE(formatter.getObjectValueForStringErrorDescription(&found, "Water"));
    EXPECT_EQ(found, water);
    // Emptied so that the last check can show that failed lookups leave the result untouched.
    found.reset();
    // The way back from text is narrower than the way out: it takes a category's own name in exact
    // case, and no path, not even part of one.
    EXPECT_FALSE(formatter.getObjectValueForStringErrorDescription(&found, "water"));
    EXPECT_FALSE(formatter.getObjectValueForStringErrorDescription(&found, "Utilities:Water"));
    EXPECT_FALSE(found);
}

TEST_F(CategoryStorage, TreeRoundTripsThroughAFreshConnection)
{
    const auto tree = homeTree();
    ASSERT_TRUE(tree->writeToSQLite3(db));
    // Writing the renamed tree again must replace the rows already there; adding to them would
    // raise the count above five.
    tree->setName("House");
    ASSERT_TRUE(tree->writeToSQLite3(db));
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM categories"), 5);
    // A category without a parent is stored with parent creator 2147483647 and parent number 0.
    // The select below finds the root by that mark.
    EXPECT_EQ(countFromSecondConnection(
                  "SELECT count(*) FROM categories WHERE parentCreator=2147483647 AND parentNumber=0 AND number=2001"),
        1);

    sqlite3* other = openSecondConnection();
    std::shared_ptr<LGRCategory> read;
    {
        // The statement stands on the root row alone, and categoryWithSQLite3 fetches the
        // descendants itself. The block ends the statement before its connection is closed.
        QKStatement select(other,
            "SELECT name,creator,number,modifiedDate,parentCreator,parentNumber FROM categories WHERE "
            "parentCreator=2147483647");
        ASSERT_EQ(select.step(), SQLITE_ROW);
        read = LGRCategory::categoryWithSQLite3(select);
    }
    sqlite3_close(other);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->asDictionary(), tree->asDictionary());
    EXPECT_EQ(read->allChildren().last()->fullName(), "House:Utilities:Water");
}

// The root gets a new name and a new child, and the refused category lies one level deeper. None
// of these changes may remain after the failure, whichever of them had been written by then.
TEST_F(CategoryStorage, FailingGrandchildLeavesTheTableAsBefore)
{
    auto tree = homeTree();
    ASSERT_TRUE(tree->writeToSQLite3(db));
    exec("CREATE TRIGGER refuseCategory BEFORE INSERT ON categories WHEN NEW.name = 'bad' "
         "BEGIN SELECT RAISE(ABORT, 'refused category'); END;");

    tree->setName("Renamed");
    tree->addChild(named("New child", 2010));
    tree->childWithName("Utilities")->addChild(named("bad", 2011));
    EXPECT_FALSE(tree->writeToSQLite3(db));
    EXPECT_TRUE(QKErrors::containsErrorNamed("unableToStepDatabaseStatement"));
    // Autocommit is on again when no transaction is open, so the failed write ended the one it ran
    // in and later writes will not join it.
    EXPECT_EQ(sqlite3_get_autocommit(db), 1);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM categories"), 5);
    // The row still says Home, although the object in memory is now called Renamed.
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM categories WHERE name='Home'"), 1);
}

TEST_F(CategoryStorage, RemovalTakesTheSubtreeWithOneStampAndFailsWhole)
{
    auto tree = homeTree();
    ASSERT_TRUE(tree->writeToSQLite3(db));
    const auto utilities = tree->childWithName("Utilities");

    // Number 2002 is Utilities itself. Refusing its tombstone must keep its own row and that of
    // Water below it, and must leave no tombstone for either.
    exec("CREATE TRIGGER refuseTombstone BEFORE INSERT ON removedcategories WHEN NEW.number = 2002 "
         "BEGIN SELECT RAISE(ABORT, 'refused tombstone'); END;");
    EXPECT_FALSE(utilities->removeFromSQLite3(db));
    EXPECT_EQ(sqlite3_get_autocommit(db), 1);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM categories"), 5);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM removedcategories"), 0);

    exec("DROP TRIGGER refuseTombstone");
    // Removing from the root takes all five rows and leaves five tombstones. One distinct date
    // among them means that the stamp was taken once for the whole subtree.
    ASSERT_TRUE(tree->removeFromSQLite3(db));
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM categories"), 0);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM removedcategories"), 5);
    EXPECT_EQ(countFromSecondConnection("SELECT count(DISTINCT removedDate) FROM removedcategories"), 1);
}

TEST_F(CategoryStorage, TouchingWritesAMissingSubtreeAndDamagedParentLinksEndTheRead)
{
    auto tree = homeTree();
    // An old stamp, so that any present time is greater and the check below can see the change.
    tree->setModifiedDate(1.0);
    // Nothing of this tree is in the table yet. Touching the root then writes all five categories
    // instead of updating no row.
    ASSERT_TRUE(tree->updateModifiedDateWithSQLite3(db));
    EXPECT_GT(tree->modifiedDate(), 1.0);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM categories"), 5);

    // A row naming its own descendant as parent must not make the read endless.
    exec("INSERT INTO categories VALUES ('Loop',0,2001,0,2003,0)");
    sqlite3* other = openSecondConnection();
    std::shared_ptr<LGRCategory> read;
    {
        QKStatement select(other,
            "SELECT name,creator,number,modifiedDate,parentCreator,parentNumber FROM categories WHERE "
            "parentCreator=2147483647");
        ASSERT_EQ(select.step(), SQLITE_ROW);
        read = LGRCategory::categoryWithSQLite3(select);
    }
    sqlite3_close(other);
    ASSERT_TRUE(read);
    // The added row has the root's number, 2001, and hangs below Water, 2003, which closes a
    // circle. The read stops there: four descendants are the ones homeTree made, so Loop is not
    // taken in again.
    EXPECT_EQ(read->allChildren().size(), 4);
}
