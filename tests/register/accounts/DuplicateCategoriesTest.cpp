// The question put when categories differ only in letter case: its choices and "Set All to".

#include "register/LGRCategoryCollisions.h"
#include "register/accounts/LGRDuplicateCategoriesWindow.h"
#include "support/KitPopUps.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The two lists are parallel: nameArrays[i] holds the spellings found for fullNames[i]. The first
// full name carries its parent, "Auto:fuel", while its spellings are the last part alone.
QVariantMap request()
{
    return { { "fullNames", QVariantList { "Auto:fuel", "home repair", "TV" } },
        { "nameArrays",
            QVariantList { QStringList { "fuel", "FUEL", "fuEL" }, QStringList { "home repair", "Home Repair" },
                QStringList { "TV", "tv" } } } };
}

TEST(DuplicateCategories, RowsOfferStandardSpellingsThenTheOthersAfterASeparator)
{
    const QList<LGRDuplicateCategoryRow> rows = LGRDuplicateCategoryRows(request());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].choices, QStringList({ "Fuel", "fuel", "FUEL", "fuEL" }));
    // Capitalising every word or only the first gives "Fuel" both times, so the four standard
    // forms shrink to three: Fuel, fuel, FUEL. The remaining spelling, fuEL, follows as choice 3.
    EXPECT_EQ(rows[0].standardCount, 3) << "every word and first word coincide";
    EXPECT_EQ(rows[0].selected, "Fuel") << "each row starts on the every-word form";
    EXPECT_EQ(rows[1].choices, QStringList({ "Home Repair", "Home repair", "home repair", "HOME REPAIR" }));
    EXPECT_EQ(rows[1].standardCount, rows[1].choices.size()) << "no separator when every spelling is standard";
    // The pop-up steps over the separator both ways.
    EXPECT_EQ(LGRDuplicateCategoriesModel::popUpIndexOfChoice(rows[0], 3), 4);
    // With three standard spellings the separator takes pop-up item 3, so choice 3 moves to item
    // 4. Item 3 itself stands for no choice and gives -1. Row 1 has no separator, so there both
    // indexes agree.
    EXPECT_EQ(LGRDuplicateCategoriesModel::choiceOfPopUpIndex(rows[0], 4), 3);
    EXPECT_EQ(LGRDuplicateCategoriesModel::choiceOfPopUpIndex(rows[0], 3), -1);
    EXPECT_EQ(LGRDuplicateCategoriesModel::popUpIndexOfChoice(rows[1], 3), 3);

    LGRDuplicateCategoriesModel model;
    model.setRows(rows);
    // The model takes a pop-up index here, not a choice index: item 4 is choice 3.
    ASSERT_TRUE(model.setData(model.index(0, 1), 4));
    EXPECT_EQ(model.rows()[0].selected, "fuEL") << "the first item after the separator";
    EXPECT_FALSE(model.setData(model.index(0, 1), 3)) << "the separator picks nothing";
}

TEST(DuplicateCategories, SetAllToLowerCaseThroughTheWindowAnswersEachRowsLowerCaseSpelling)
{
    LGRResolveDuplicateCategoriesController window;
    QStringList answer;
    // Queued before runForCollisions, which blocks until the window is closed; the steps inside
    // run from the window's own event loop.
    QTimer::singleShot(0, &window, [&] {
        EXPECT_TRUE(window.isVisible());
        VELMPopUpButton* action = window.actionButton();
        EXPECT_TRUE(action->pullsDown());
        // The person clicks the pull-down and then the lower-case item in its menu.
        EXPECT_TRUE(lwtest::chooseTagFromKitPopUp(action, 13));
        EXPECT_EQ(action->text(), QStringLiteral("Set All to")) << "the pull-down's title stays";
        // The row pop-ups follow.
        auto* box = qobject_cast<QComboBox*>(window.tableView()->indexWidget(window.model()->index(2, 1)));
        EXPECT_TRUE(box && box->currentText() == "tv");
        window.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    answer = window.runForCollisions(request());
    // One spelling comes back for each row, in the order of the request and without the parent's
    // name.
    EXPECT_EQ(answer, QStringList({ "fuel", "home repair", "tv" }));

    QTimer::singleShot(0, &window, [&] { window.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click(); });
    EXPECT_TRUE(window.runForCollisions(request()).isEmpty()) << "Cancel answers nothing, so nothing is merged";
}

TEST(DuplicateCategories, SetAllKeepsARowWhoseStyledSpellingIsNotAChoice)
{
    QList<LGRDuplicateCategoryRow> rows = LGRDuplicateCategoryRows(request());
    // Starting from a spelling that is neither the default nor the upper-case one makes the change
    // to FUEL visible.
    rows[0].selected = "fuEL";
    LGRSetAllDuplicateCategories(rows, 12);
    EXPECT_EQ(rows[0].selected, "FUEL");
    EXPECT_EQ(rows[2].selected, "TV");
    LGRSetAllDuplicateCategories(rows, 99);
    EXPECT_EQ(rows[0].selected, "FUEL") << "other tags do nothing";
    // The question the merge after loading builds has the shape the window reads.
    auto a = std::make_shared<LGRCategory>();
    a->setName("Gas");
    auto b = std::make_shared<LGRCategory>();
    b->setName("GAS");
    // Only Gas and GAS exist, yet gas is offered too: the standard spellings are built from the
    // name, not picked from those found.
    const QList<LGRDuplicateCategoryRow> asked = LGRDuplicateCategoryRows(LGRCategoryCollisionQuestion({ { a, b } }));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].choices, QStringList({ "Gas", "gas", "GAS" }));
}

} // namespace
