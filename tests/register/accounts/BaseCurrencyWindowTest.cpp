/*
 * Runs the base-currency window without a person: the pop-up is filled from a currency list and a
 * set of indexes to leave out, and the window is then ended three ways to compare what run
 * answers.
 */
#include "foundation/LGRCurrency.h"
#include "register/accounts/LGRBaseCurrencyWindow.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<LGRCurrency> currency(const QString& code)
{
    return std::make_shared<LGRCurrency>(code, QString(), code, true, QStringLiteral(","), QStringLiteral("."), 1.0, 0);
}

// The pop-up offers the currencies that stay, in table order; only the accepting button answers 1.
TEST(BaseCurrencyWindowTest, OffersTheRemainingCurrenciesAndAnswersOneOnlyForOK)
{
    LGRBaseCurrencyWindow window;
    const QList<std::shared_ptr<LGRCurrency>> currencies = { currency("USD"), currency("EUR"), currency("GBP") };
    // Index 0 leaves USD out, so pop-up item 0 is EUR, which is index 1 of the list;
    // chosenCurrency has to allow for that shift.
    window.populate(currencies, { 0 });
    ASSERT_EQ(window.Currencies_Button->count(), 2);
    EXPECT_EQ(window.Currencies_Button->itemText(0), QStringLiteral("EUR"));
    EXPECT_EQ(window.chosenCurrency(), currencies.at(1));
    window.populate(currencies, {});
    EXPECT_EQ(window.Currencies_Button->count(), 2) << "no selection changes nothing";

    const auto answerWith = [&](const std::function<void()>& end) {
        // run() returns only once the window ends, so the ending has to be queued before it
        // starts.
        QTimer::singleShot(50, &window, end);
        return window.run();
    };
    EXPECT_EQ(answerWith([&] { window.OK_Button->click(); }), 1);
    EXPECT_EQ(answerWith([&] { window.Cancel_Button->click(); }), 0);
    EXPECT_EQ(answerWith([&] { window.reject(); }), 0);
}

} // namespace
