/*
 * Runs a table of candidate names through the category name check, with Travel as the category
 * being named and Travel and Food as the siblings. Each row states the expected problem and the
 * sibling name that the verdict must carry.
 */
#include "register/sheets/LGRCategoryNameCheck.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<LGRCategory> named(const QString& name)
{
    auto category = LGRCategory::category();
    category->setName(name);
    return category;
}

TEST(CategoryNameCheckTest, RefusesBlankNamesTheSeparatorAnywhereAndSiblingsNames)
{
    const auto travel = named("Travel");
    const auto food = named("Food");
    // Travel is listed here and also passed as the category being named, so "TRAVEL" passes only
    // if the check leaves that category out of the comparison.
    const LGRCategoryList siblings { travel, food };
    struct Case {
        QString name;
        LGRCategoryNameProblem problem;
        // The sibling's own spelling, not the typed one: "FOOD" must report "Food". It stays empty
        // for every other outcome.
        QString sibling;
    };
    const QList<Case> cases {
        { "", LGRCategoryNameProblem::Blank, {} },
        { "   ", LGRCategoryNameProblem::Blank, {} },
        { "\t", LGRCategoryNameProblem::Blank, {} },
        { "Car:Fuel", LGRCategoryNameProblem::ReservedCharacter, {} },
        { ":Car", LGRCategoryNameProblem::ReservedCharacter, {} },
        { "Car:", LGRCategoryNameProblem::ReservedCharacter, {} },
        { "food", LGRCategoryNameProblem::SameAsSibling, "Food" },
        { "FOOD", LGRCategoryNameProblem::SameAsSibling, "Food" },
        { "TRAVEL", LGRCategoryNameProblem::None, {} }, // its own name in other letters
        { "Travel", LGRCategoryNameProblem::None, {} }, // the category itself
        { "Food and Drink", LGRCategoryNameProblem::None, {} },
    };
    for (const Case& c : cases) {
        const LGRCategoryNameVerdict verdict = LGRCheckCategoryName(c.name, siblings, travel.get());
        EXPECT_EQ(verdict.problem, c.problem) << c.name.toStdString();
        EXPECT_EQ(verdict.siblingName, c.sibling) << c.name.toStdString();
    }
    // Equal names under different parents are allowed: only the siblings given count.
    EXPECT_EQ(LGRCheckCategoryName("Food", { named("Lunch") }, nullptr).problem, LGRCategoryNameProblem::None);
    // Each separator is dropped, the trailing one too, and nothing takes its place.
    EXPECT_EQ(LGRCategoryNameWithoutReservedCharacter("a:b:"), "ab");
}

} // namespace
