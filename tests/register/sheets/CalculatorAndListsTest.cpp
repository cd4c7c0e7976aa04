/*
 * Checks the currency exchange pop-up and the candidate lists behind text completion in entry
 * sheets. The exchange helper is one shared object that keeps its mode, rate and amounts between
 * calls, so each of its tests sets all three before relying on a result. Its arithmetic is tested
 * first without showing it, then its blocking run is ended from timers. The completion functions
 * work on lists passed to them: candidates are sorted once, then grouped or completed against
 * typed text.
 */
#include "register/sheets/LGRCurrencyExchangeHelper.h"
#include "register/sheets/LGREntrySheetCompletion.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <cmath>
#include <numeric>

using namespace LGREntrySheetCompletion;

// The exchanged lines always add up to the exchanged total; the remainder of the roundings goes to the largest lines
// and never turns a line's sign.
TEST(CurrencyExchangeHelper, ExchangedLinesAddUpWithoutFlippingSigns)
{
    struct Case {
        QList<double> amounts;
        double rate;
        int mode;
        QList<double> expected;
    };
    // Mode 0 divides by the rate and mode 1 multiplies. In the first case 30.00 / 3 is 10.00, but
    // three lines of 3.33 make 9.99, so the missing cent goes to the first of the equal lines. In
    // the fourth, each 0.004 rounds to 0.00 while their sum of 0.012 rounds to 0.01, and again the
    // first line takes the cent.
    const QList<Case> cases {
        { { 10.0, 10.0, 10.0 }, 3.0, 0, { 3.34, 3.33, 3.33 } },
        { { 0.01, 100.0 }, 3.0, 0, { 0.0, 33.34 } }, // the large line takes the cent, not the first one
        { { -10.0, -10.0, -10.0 }, 3.0, 0, { -3.34, -3.33, -3.33 } },
        { { 0.004, 0.004, 0.004 }, 1.0, 1, { 0.01, 0.0, 0.0 } },
        { {}, 2.0, 1, {} },
    };
    LGRCurrencyExchangeHelper* helper = LGRCurrencyExchangeHelper::sharedCurrencyExchangeHelper();
    for (const Case& c : cases) {
        // The mode must come before the rate, since changing the mode inverts the rate already
        // set.
        helper->setRateMode(c.mode);
        helper->setRate(c.rate);
        helper->setAmounts(c.amounts);
        const QList<double> lines = helper->exchangedAmounts();
        ASSERT_EQ(lines.size(), c.expected.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            EXPECT_NEAR(lines[i], c.expected[i], 1e-9) << "line " << i;
            EXPECT_FALSE(lines[i] * c.amounts[i] < 0) << "line " << i << " changed its sign";
        }
        EXPECT_NEAR(std::accumulate(lines.begin(), lines.end(), 0.0), c.amounts.isEmpty() ? 0.0 : helper->exchangedAmount(), 1e-9);
    }
}

TEST(CurrencyExchangeHelper, ModeChangeInvertsTheRateAndBadRatesCountAsOne)
{
    LGRCurrencyExchangeHelper* helper = LGRCurrencyExchangeHelper::sharedCurrencyExchangeHelper();
    helper->setRateMode(0);
    helper->setRate(2.0);
    helper->setAmounts({ 10.0 });
    EXPECT_DOUBLE_EQ(helper->exchangedAmount(), 5.0);
    // Dividing by 2.0 equals multiplying by 0.5, so the inverted rate leaves the exchanged 5.00
    // unchanged.
    helper->setRateMode(1);
    EXPECT_DOUBLE_EQ(helper->rate(), 0.5);
    EXPECT_DOUBLE_EQ(helper->exchangedAmount(), 5.0);
    for (double bad : { 0.0, -3.0, std::nan(""), double(INFINITY) }) {
        helper->setRate(bad);
        EXPECT_DOUBLE_EQ(helper->rate(), 1.0);
    }
    // Half a cent rounds away from zero, for negative amounts too.
    helper->setAmounts({ -0.005 });
    EXPECT_DOUBLE_EQ(helper->amount(), -0.01);
}

// OK answers 1 with the typed rate; a click outside the pop-up cancels it.
TEST(CurrencyExchangeHelper, RunEndsByOKOrByAClickOutside)
{
    QWidget outside;
    outside.resize(400, 300);
    outside.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outside));
    LGRCurrencyExchangeHelper* helper = LGRCurrencyExchangeHelper::sharedCurrencyExchangeHelper();
    helper->setRateMode(1);
    helper->setRate(1.0);
    helper->setAmounts({ 100.0 });
    const QPoint point = outside.mapToGlobal(QPoint(10, 10));
    // runAtPoint does not return until the pop-up ends, so the input is scheduled beforehand and
    // arrives inside its event loop. setText does not emit textEdited, which Qt keeps for typing,
    // so the signal is emitted by hand.
    QTimer::singleShot(50, helper, [helper] {
        helper->rateField->setText(LGRCurrencyExchangeHelper::rateString(1.25));
        Q_EMIT helper->rateField->textEdited(helper->rateField->text());
        QTest::keyClick(helper->rateField, Qt::Key_Return);
    });
    EXPECT_EQ(helper->runAtPoint(point), 1);
    EXPECT_DOUBLE_EQ(helper->rate(), 1.25);
    EXPECT_DOUBLE_EQ(helper->exchangedAmount(), 125.0);

    QTimer::singleShot(50, helper, [&outside] {
        // What the window system does with a press outside a pop-up: the pop-up closes and the press goes nowhere.
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_TRUE(popup);
        popup->close();
        Q_UNUSED(outside);
    });
    EXPECT_EQ(helper->runAtPoint(point), 0);
    // Cancelling keeps the rate of the previous run.
    EXPECT_DOUBLE_EQ(helper->rate(), 1.25);
    EXPECT_FALSE(helper->isVisible());
}

TEST(EntrySheetCompletion, GroupedListsAndCompletion)
{
    // Names equal but for case are merged, and the check on grouped[1] ignores case so as not to
    // depend on which spelling survives.
    const QStringList sorted = sortedCandidates(ToFrom, { "Zed", "Crab", "Abbot", "abbot" });
    EXPECT_EQ(sorted.size(), 3) << "one spelling of names equal but for case";
    const QStringList grouped = listForText(ToFrom, sorted, QStringLiteral("ab"));
    // Two headers and two names: "Abbot" starts with the text, "Crab" contains it further on, and
    // "Zed" is left out.
    ASSERT_EQ(grouped.size(), 4);
    EXPECT_TRUE(isHeader(grouped[0]));
    EXPECT_TRUE(grouped[0].startsWith(QStringLiteral("Items starting with \"ab\"")));
    EXPECT_EQ(grouped[1].toLower(), QStringLiteral("abbot"));
    EXPECT_TRUE(grouped[2].startsWith(QStringLiteral("Items containing \"ab\"")));
    EXPECT_EQ(grouped[3], QStringLiteral("Crab"));
    const QStringList none = listForText(ToFrom, sorted, QStringLiteral("xyz"));
    ASSERT_EQ(none.size(), 1);
    EXPECT_TRUE(none[0].startsWith(QStringLiteral("No items matching")));
    EXPECT_EQ(indexOfItemWithStringValue(grouped, grouped[0]), -1) << "headers are never found";

    // Categories, unlike names, stay apart when they differ in case; just the exact repeat of
    // "Food" is removed.
    const QStringList categories = sortedCandidates(Category, { "Food", "food", "Auto", "Auto:Fuel", "Food" });
    EXPECT_EQ(categories, (QStringList { "Auto", "Auto:Fuel", "Food", "food" }));
    // A double colon lists the categories whole, without headers.
    EXPECT_EQ(listForText(Category, categories, QStringLiteral("::")), categories);
    // Completion takes the candidate's capitals and stops at the typed colon; one letter more
    // reaches the subcategory.
    EXPECT_EQ(completedString(Category, categories, QStringLiteral("auto:"), false), QStringLiteral("Auto:"));
    EXPECT_EQ(completedString(Category, categories, QStringLiteral("auto:f"), false), QStringLiteral("Auto:Fuel"));
    EXPECT_EQ(completedString(Category, categories, QStringLiteral("Auto::"), false), QStringLiteral("Auto:"));
    // Completion matches the beginning of a candidate, so "Big Grocer" is passed over although it
    // contains the text.
    EXPECT_EQ(completedString(Description, { "Groceries", "Big Grocer" }, QStringLiteral("gro"), false),
        QStringLiteral("Groceries"));
    EXPECT_EQ(completedString(Description, { "Groceries" }, QStringLiteral("xyz"), false), QString(""));
    // With true as the last argument, text that matches nothing comes back as typed.
    EXPECT_EQ(completedString(Description, { "Groceries" }, QStringLiteral("xyz"), true), QStringLiteral("xyz"));
}
