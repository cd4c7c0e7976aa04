/*
 * Checks text comparison under option flags and the sorting of string lists, which also drops
 * entries that compare equal. Results are -1, 0 or 1. The default QLocale is process-wide and
 * steers the localised comparison, so the tests that change it set one again before they end.
 */
#include "foundation/QKStringSorting.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(StringSorting, SortKeepsOneSpellingOfNamesDifferingInCase)
{
    QStringList list { "b", "A", "a", "c" };
    // The list is sorted in place, so the returned value can be ignored here.
    QKSortStringArray(list);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0).toLower(), "a");
    EXPECT_EQ(list.mid(1), QStringList({ "b", "c" }));

    // Of equal neighbours the last one in sorted (stable) order stays.
    QStringList names { "Grocer", "bank", "GROCER", "Bank", "grocer" };
    // Sorted, the names run bank, Bank, Grocer, GROCER, grocer; the last of each equal run is
    // kept.
    EXPECT_EQ(QKSortStringArray(names), QStringList({ "Bank", "grocer" }));

    QStringList empty;
    EXPECT_TRUE(QKSortStringArray(empty).isEmpty());
}

TEST(StringSorting, ComparisonOptions)
{
    struct Case {
        const char* a;
        const char* b;
        QKStringCompareOptions options;
        int expected;
    };
    // Without the numeric flag "file9" is above "file10" because "9" is above "1"; with it, 9 is
    // below 10. "é" has a higher code than "z", so plain order puts "éclair" last.
    const Case cases[] = {
        { "a", "B", 0, 1 }, // code units: upper case first
        { "a", "B", QKCompareCaseInsensitive, -1 },
        { "Straße", "STRASSE", QKCompareCaseInsensitive, 1 }, // simple folding keeps ß
        { "file9", "file10", 0, 1 },
        { "file9", "file10", QKCompareNumerically, -1 },
        { "file010", "file10", QKCompareNumerically, 0 },
        { "résumé", "resume", QKCompareDiacriticInsensitive, 0 },
        { "Résumé", "resume", QKCompareDiacriticInsensitive | QKCompareCaseInsensitive, 0 },
        { "éclair", "zebra", 0, 1 },
        { "item 2", "Item 10", QKCompareNumerically | QKCompareCaseInsensitive, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(QKCFStringCompare(QString::fromUtf8(c.a), QString::fromUtf8(c.b), c.options), c.expected);
        // Swapping the texts must flip the sign, or a sort using this order would be unreliable.
        EXPECT_EQ(QKCFStringCompare(QString::fromUtf8(c.b), QString::fromUtf8(c.a), c.options), -c.expected);
    }
    // Localised comparison follows the user's locale; in the C locale, which has no collation, English rules.
    for (const QLocale& locale : { QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c() }) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        EXPECT_EQ(QKCFStringCompare(
                      "item 2", "Item 10", QKCompareLocalized | QKCompareNumerically | QKCompareCaseInsensitive),
            -1);
        EXPECT_EQ(QKCFStringCompare("apple", "APPLE", QKCompareLocalized | QKCompareCaseInsensitive), 0);
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(QKCFStringCompare("éclair", "zebra", QKCompareLocalized), -1);
    QLocale::setDefault(QLocale::c());

    QStringList files { "file10", "File9", "file9", "file1" };
    // "File9" and "file9" are equal under these flags, so only the later one remains.
    EXPECT_EQ(QKSortStringArrayWithOptions(files, QKCompareNumerically | QKCompareCaseInsensitive),
        QStringList({ "file1", "file9", "file10" }));
}

TEST(StringSorting, BaseLocaleComparisonIgnoresCaseAndTheUsersLocale)
{
    EXPECT_EQ(QKCFStringCompareLocalized("apple", "APPLE"), 0);
    EXPECT_EQ(QKCFStringCompareLocalized("Apple", "banana"), -1);
    EXPECT_EQ(QKCFStringCompareLocalized("éclair", "Zebra"), -1);
    // A default-built QLocale takes the default of this moment, so it must be made before the
    // change below.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Swedish));
    EXPECT_EQ(QKCFStringCompareLocalized("ö", "z"), -1); // Swedish would sort ö after z
    QLocale::setDefault(before);
}
