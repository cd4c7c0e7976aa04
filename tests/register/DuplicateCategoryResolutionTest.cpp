/*
 * Checks that LGRResolveDuplicateCategories merges categories whose names match, and asks which
 * spelling to keep when names differ only in case. The fixture saves a small category tree and two
 * entries, then each test runs the resolver with a scripted answerer. Results are compared both in
 * the document's objects and in its database rows, since a merge has to change the two together.
 * The questions list and the row count taken at the end of set-up are the baselines the tests
 * measure against.
 */
#include "RegisterFixture.h"

#include "support/ConnectionFaults.h"
#include "register/LGRDuplicateCategoryResolution.h"

namespace {

using lwtest::RegisterFixture;

// "Lunch" under "Food" and under "food", each used by an entry; the document's own categories around them.
class DuplicateCategoryResolutionTest : public RegisterFixture {
protected:
    void SetUp() override
    {
        RegisterFixture::SetUp();
        account = addAccount(*document, "Checking");
        food = topLevel("Food");
        lunch = child(food, "Lunch");
        otherFood = topLevel("food");
        otherLunch = child(otherFood, "Lunch");
        snack = child(otherFood, "Snack");
        // Categories are stored and the cache rebuilt before the entries refer to them, so the
        // resolver starts with memory and disk in agreement.
        ASSERT_TRUE(document->categories_Save());
        document->recacheAllCategories();
        firstEntry = addEntry(*account, today, -10, "Deli");
        firstEntry->setCategory(lunch->idee());
        secondEntry = addEntry(*account, today, -12, "Cafe");
        secondEntry->setCategory(otherLunch->idee());
        ASSERT_TRUE(firstEntry->writeToSQLite3(document->database()));
        ASSERT_TRUE(secondEntry->writeToSQLite3(document->database()));
        // Taken last, so that it counts the whole saved tree and a merge shows up as a plain
        // difference from it.
        categoryRowsBefore = categoryRows();
    }

    std::shared_ptr<LGRCategory> topLevel(const QString& name)
    {
        auto category = LGRCategory::category();
        category->setName(name);
        category->setIdee(document->nextID());
        document->categories().append(category);
        return category;
    }
    // Unlike a top-level category, a child is reached only through its parent and is not appended
    // to the document's list.
    std::shared_ptr<LGRCategory> child(const std::shared_ptr<LGRCategory>& parent, const QString& name)
    {
        auto category = LGRCategory::category();
        category->setName(name);
        category->setIdee(document->nextID());
        parent->addChild(category);
        return category;
    }

    // The answerer that records each question and gives the scripted answer.
    LGRCategorySpellingAnswerer answering(const QStringList& answer)
    {
        // The answer is captured by value, so the returned callable does not depend on the
        // lifetime of the argument. The fixture is captured by pointer and must outlive the
        // callable.
        return [this, answer](const QVariantMap& question) {
            questions.append(question);
            return answer;
        };
    }

    UIID storedCategoryOf(const LGRAccountEntry& entry)
    {
        const int64_t creator = storedNumber(
            *document, "SELECT categoryCreator FROM entries WHERE creator=? AND number=?", entry.idee());
        const int64_t number
            = storedNumber(*document, "SELECT categoryNumber FROM entries WHERE creator=? AND number=?", entry.idee());
        return UIID { static_cast<int32_t>(creator), static_cast<int32_t>(number) };
    }
    int64_t categoryTombstones(const UIID& idee)
    {
        return storedNumber(*document, "SELECT count(*) FROM removedcategories WHERE creator=? AND number=?", idee);
    }
    // The cast drops the fraction of a second, so the result can be compared with a clock reading
    // truncated the same way.
    int64_t tombstoneTime(const UIID& idee)
    {
        return storedNumber(
            *document, "SELECT CAST(removedDate AS INTEGER) FROM removedcategories WHERE creator=? AND number=?", idee);
    }
    int64_t categoryRows() { return storedNumber(*document, "SELECT count(*) FROM categories"); }
    // The tests rely on this match telling case apart: before any merge "Food" and "food" count
    // one row each.
    int64_t storedRowsNamed(const QByteArray& name)
    {
        return storedNumber(*document, "SELECT count(*) FROM categories WHERE name = '" + name + "'");
    }

    std::shared_ptr<LGRAccount> account;
    std::shared_ptr<LGRCategory> food, lunch, otherFood, otherLunch, snack;
    std::shared_ptr<LGRAccountEntry> firstEntry, secondEntry;
    // Grows across resolver runs within a test, so it is cleared before a second run whose
    // questions are to be counted.
    QList<QVariantMap> questions;
    int64_t categoryRowsBefore = 0;
};

TEST_F(DuplicateCategoryResolutionTest, CancelMergesTheAlikeGroupSilentlyAndLeavesTheAskedPairAsItWas)
{
    const auto result = LGRResolveDuplicateCategories(*document, answering({}));
    EXPECT_TRUE(result.stored);
    // The two groups are the Food/food pair and the two Lunch; an empty answer cancels only the
    // pair, which leaves one merge.
    EXPECT_EQ(result.groupsFound, 2);
    EXPECT_EQ(result.categoriesMerged, 1);

    // Food/food asked once, with both spellings; the two Lunch never asked about.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first().value("fullNames").toList(), QVariantList { "Food" });
    EXPECT_EQ(questions.first().value("nameArrays").toList(), (QVariantList { QStringList { "Food", "food" } }));

    // The second Lunch merged into the first: its entry re-pointed on disk, its row gone, its tombstone written now.
    EXPECT_EQ(secondEntry->category(), lunch->idee());
    EXPECT_EQ(storedCategoryOf(*secondEntry), lunch->idee());
    EXPECT_EQ(storedCategoryOf(*firstEntry), lunch->idee());
    EXPECT_EQ(categoryTombstones(otherLunch->idee()), 1);
    EXPECT_EQ(tombstoneTime(otherLunch->idee()), static_cast<int64_t>(LWClock::timeIntervalSinceReferenceDate()));
    EXPECT_EQ(categoryRows(), categoryRowsBefore - 1);

    // The pair itself is as it was: both top-level categories, the unshared child still under "food".
    EXPECT_TRUE(document->categories().contains(food));
    EXPECT_TRUE(document->categories().contains(otherFood));
    EXPECT_EQ(storedRowsNamed("food"), 1);
    EXPECT_EQ(storedRowsNamed("Food"), 1);
    EXPECT_EQ(otherFood->children(), LGRCategoryList { snack });
    EXPECT_EQ(categoryTombstones(otherFood->idee()), 0);

    // Asked again next time, and only that pair.
    questions.clear();
    LGRResolveDuplicateCategories(*document, answering({}));
    EXPECT_EQ(questions.size(), 1);
}

TEST_F(DuplicateCategoryResolutionTest, ChosenSpellingKeepsOneCategoryWithEveryChild)
{
    const auto result = LGRResolveDuplicateCategories(*document, answering({ "food" }));
    ASSERT_TRUE(result.stored);
    // One merge is otherLunch into lunch, the other otherFood into food.
    EXPECT_EQ(result.categoriesMerged, 2);

    EXPECT_FALSE(document->categories().contains(otherFood));
    // The survivor is the first category, keeping its identity but taking the chosen spelling, so
    // "food" here is the renamed object and not the second one.
    EXPECT_EQ(food->name(), "food");
    // Children sorted by name under the survivor.
    EXPECT_EQ(food->children(), (LGRCategoryList { lunch, snack }));
    EXPECT_EQ(snack->fullName(), "food:Snack");
    EXPECT_EQ(storedRowsNamed("food"), 1);
    EXPECT_EQ(storedRowsNamed("Food"), 0);
    EXPECT_EQ(categoryTombstones(otherFood->idee()), 1);
    EXPECT_EQ(categoryTombstones(otherLunch->idee()), 1);
    // Snack had no counterpart under the survivor, so it moves with its idee and row kept instead
    // of being created anew.
    EXPECT_EQ(storedNumber(*document, "SELECT count(*) FROM categories WHERE creator=? AND number=?", snack->idee()), 1);
    EXPECT_EQ(document->categoryWithFullName("food:Snack"), snack);

    // Nothing left to ask.
    questions.clear();
    EXPECT_EQ(LGRResolveDuplicateCategories(*document, answering({})).groupsFound, 0);
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(DuplicateCategoryResolutionTest, AnAnswerThatNamesNoUsableCategoryCountsAsCancel)
{
    // A colon separates levels in a full name such as "food:Snack", so it cannot be part of one
    // name; the others are a blank name and two names where one is expected. The passes share one
    // document, so the Lunch merge happens in the first and later ones meet only the pair.
    for (const QStringList& answer : { QStringList { "Fo:od" }, QStringList { "  " }, QStringList { "a", "b" } }) {
        LGRResolveDuplicateCategories(*document, answering(answer));
        EXPECT_TRUE(document->categories().contains(otherFood)) << answer.join('|').toStdString();
        EXPECT_EQ(food->name(), "Food");
    }
}

TEST_F(DuplicateCategoryResolutionTest, AFailedWritePutsTheTreeAndTheEntriesBack)
{
    // The refusal applies to connections opened while it exists, so the database is closed first
    // and opened again by the database() call below. Refusing the tombstone insert makes the write
    // fail after the merge has begun.
    ASSERT_TRUE(document->closeDatabase());
    lwtest::RefuseStatementsOnOpenedConnections refuse(SQLITE_INSERT, "removedcategories");
    ASSERT_NE(document->database(), nullptr);

    const auto result = LGRResolveDuplicateCategories(*document, answering({ "food" }));
    EXPECT_FALSE(result.stored);

    // Memory as the disk: both pairs back where they were, entries pointing at their own categories.
    EXPECT_EQ(document->categories().count(food), 1);
    EXPECT_EQ(document->categories().count(otherFood), 1);
    EXPECT_EQ(food->name(), "Food");
    EXPECT_EQ(food->children(), LGRCategoryList { lunch });
    // List equality checks the order too, so otherLunch must return to its place ahead of snack.
    EXPECT_EQ(otherFood->children(), (LGRCategoryList { otherLunch, snack }));
    EXPECT_EQ(otherLunch->parent(), otherFood);
    EXPECT_EQ(secondEntry->category(), otherLunch->idee());
    EXPECT_EQ(document->allCategories().size(), document->recacheAllCategories().size());
    EXPECT_EQ(storedCategoryOf(*secondEntry), otherLunch->idee());
    EXPECT_EQ(categoryRows(), categoryRowsBefore);
    EXPECT_EQ(categoryTombstones(otherLunch->idee()), 0);
}

TEST_F(DuplicateCategoryResolutionTest, FewerThanTwoCategoriesAskNothingAndLeaveTheGateOpen)
{
    // Only the list in memory is emptied; the stored rows stay, and the cache is rebuilt to match
    // the empty list.
    document->categories().clear();
    document->recacheAllCategories();
    EXPECT_EQ(LGRResolveDuplicateCategories(*document, answering({})).groupsFound, 0);
    EXPECT_TRUE(questions.isEmpty());
    // A count of zero shows that the early way out leaves no hold on saving or syncing behind.
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);
}

} // namespace
