/*
 * Builds small category trees in memory and checks how categories with equal names are grouped.
 * The finder takes a flat list and sorts its groups into two kinds: members spelled alike, which
 * can be merged without asking, and members that differ in case, which need a choice. The second
 * kind is then turned into a question with one full name and one list of spellings per group. No
 * document or database is involved.
 */
#include "register/LGRCategoryCollisions.h"

#include <gtest/gtest.h>

namespace {

// Without a parent the category is top-level. With one it is added as a child, which gives it a
// full name that includes the parent's.
std::shared_ptr<LGRCategory> category(const char* name, const std::shared_ptr<LGRCategory>& parent = nullptr)
{
    auto made = LGRCategory::category();
    made->setName(QString::fromUtf8(name));
    if (parent)
        parent->addChild(made);
    return made;
}

// The document's flat list: each top-level category followed by its descendants.
LGRCategoryList flat(const LGRCategoryList& topLevel)
{
    // Children have to be listed themselves, since the finder is given this list and the test
    // expects it to group categories below the top level too.
    LGRCategoryList all;
    for (const auto& top : topLevel) {
        all.append(top);
        all.append(top->allChildren());
    }
    return all;
}

QStringList fullNames(const LGRCategoryList& group)
{
    QStringList names;
    for (const auto& member : group)
        names.append(member->fullName());
    return names;
}

TEST(CategoryCollisionsTest, SameSpellingsMergeSilentlyAndCaseVariantsAreAskedOnce)
{
    const auto food = category("Food");
    const auto lunchOfFood = category("Lunch", food);
    const auto foodLower = category("food");
    const auto lunchOfFoodLower = category("Lunch", foodLower);
    const auto rent = category("Rent");
    const LGRCategoryList all = flat({ food, foodLower, rent });

    const LGRCategoryCollisions found = LGRFindCategoryCollisions(all);
    // Which case variant leads (and survives) is the sort's choice; the groups are what matters.
    ASSERT_EQ(found.oneSpelling.size(), 1);
    // The two Lunch categories sit under Food and food, so their full names differ in case. They
    // still count as one spelling because only their own names are compared for that, and the
    // parents' difference is asked about once, in the parents' group.
    const LGRCategoryList lunches = found.oneSpelling.first();
    EXPECT_EQ(lunches.size(), 2);
    EXPECT_TRUE(lunches.contains(lunchOfFood) && lunches.contains(lunchOfFoodLower))
        << fullNames(lunches).join(", ").toStdString();
    ASSERT_EQ(found.severalSpellings.size(), 1);
    const LGRCategoryList foods = found.severalSpellings.first();
    EXPECT_EQ(foods.size(), 2);
    EXPECT_TRUE(foods.contains(food) && foods.contains(foodLower));
    EXPECT_EQ(all.size(), 5) << "the document's list is left as it was";

    const QVariantMap question = LGRCategoryCollisionQuestion(found.severalSpellings);
    EXPECT_EQ(question.value("fullNames").toList(), QVariantList { foods.first()->fullName() });
    // The group's leading member supplies the full name and also the first spelling, so the
    // expected values are built from the group's own order.
    const QVariantList expectedSpellings { QStringList { foods.first()->name(), foods.last()->name() } };
    EXPECT_EQ(question.value("nameArrays").toList(), expectedSpellings);
}

// Three categories form one group but have only two spellings between them, so the question must
// list Travel once although two members carry it.
TEST(CategoryCollisionsTest, ThreeMembersOfTwoSpellingsOfferEachSpellingOnce)
{
    const auto first = category("Travel");
    const auto second = category("travel");
    const auto third = category("Travel");
    const LGRCategoryCollisions found = LGRFindCategoryCollisions({ first, category("Taxes"), second, third });
    EXPECT_TRUE(found.oneSpelling.isEmpty());
    ASSERT_EQ(found.severalSpellings.size(), 1);
    EXPECT_EQ(found.severalSpellings.first().size(), 3);
    QStringList spellings
        = LGRCategoryCollisionQuestion(found.severalSpellings).value("nameArrays").toList().first().toStringList();
    // The leader's spelling comes first. Which one that is depends on the sort, so the list is
    // sorted before the whole of it is compared.
    EXPECT_EQ(spellings.first(), found.severalSpellings.first().first()->name());
    spellings.sort();
    EXPECT_EQ(spellings, QStringList({ "Travel", "travel" }));
}

TEST(CategoryCollisionsTest, FewerThanTwoCategoriesOrDistinctNamesGiveNoGroups)
{
    EXPECT_TRUE(LGRFindCategoryCollisions({}).isEmpty());
    EXPECT_TRUE(LGRFindCategoryCollisions({ category("Food") }).isEmpty());
    // An extra letter or a space inside the name makes a different name. Only case is ignored.
    EXPECT_TRUE(LGRFindCategoryCollisions({ category("Food"), category("Foods"), category("Fo od") }).isEmpty());
}

} // namespace
