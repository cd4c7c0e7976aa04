#include "foundation/LGRCurrency.h"
#include "foundation/QKNSStringAdditions.h"
#include "foundation/QKStringSorting.h"

#include <QLocale>

#include <gtest/gtest.h>

using QKNSStringAdditions::localizedStandardCompare;

namespace {

// Sets the user's locale for one test and puts the previous one back.
class UserLocale {
public:
    explicit UserLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~UserLocale() { QLocale::setDefault(m_before); }

private:
    QLocale m_before;
};

} // namespace

TEST(LocalizedStandardCompare, PeoplesOrderUnderTheCLocaleAndAnEnglishOne)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        { "Check 2", "Check 10", -1 },
        { "item 2", "Item 10", -1 },
        { "Item 1", "item 2", -1 },
        { "apple", "APPLE", 0 },
        { "Account 007", "account 7", 0 },
        { "éclair", "eclair", 1 }, // diacritics count, after the plain letter
        { "éclair", "Zebra", -1 }, // and not by code unit
        { "", "a", -1 },
        { "", "", 0 },
    };
    for (const QLocale& locale : { QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates) }) {
        const UserLocale user(locale);
        for (const Case& c : cases) {
            SCOPED_TRACE(locale.name().toStdString() + ": " + c.a + " / " + c.b);
            EXPECT_EQ(localizedStandardCompare(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected);
            EXPECT_EQ(localizedStandardCompare(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), -c.expected);
        }
    }
}

TEST(LocalizedStandardCompare, FollowsTheUsersLocaleWhenItChanges)
{
    {
        const UserLocale user(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(localizedStandardCompare("ö", "z"), -1);
    }
    {
        // Swedish puts ö after z; a collator kept from the first call must not hide the change.
        const UserLocale user(QLocale(QLocale::Swedish, QLocale::Sweden));
        EXPECT_EQ(localizedStandardCompare("ö", "z"), 1);
        EXPECT_EQ(QKCFStringCompare("ö", "z", QKCompareLocalized | QKCompareCaseInsensitive), 1);
        // The base-locale comparison stays with the English rules whatever the user chose.
        EXPECT_EQ(QKCFStringCompareLocalized("ö", "z"), -1);
    }
}

TEST(LocalizedStandardCompare, CurrencyCodesUseIt)
{
    const UserLocale user(QLocale::c());
    const LGRCurrency x9(QVariantMap { { "code", "x9" } });
    const LGRCurrency x10(QVariantMap { { "code", "X10" } });
    EXPECT_EQ(x9.codeIsGreaterThan(x10), -1);
    EXPECT_EQ(x10.codeIsGreaterThan(x9), 1);
}
