/*
 * Checks that a date format can be traced back to a locale through a table built from the system's
 * own locales. cacheDateFormatLocales() builds a map, tableForRunningSystem() picks this system's
 * part of it, and localeIdentifierForDateFormat() searches that part or returns the caller's
 * fallback. The shipped copy must equal a freshly built table, and a disabled test writes that
 * copy when it has to be renewed.
 */
#include "interface/controls/VELMDateFormatLocales.h"
#include "foundation/QKVersions.h"
#include "platform/LWPropertyList.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace VELMDateFormatLocales;

TEST(DateFormatLocales, TheTableMapsEachRenderingToALocaleAndTheUsersFormatFindsIt)
{
    const QVariantMap file = cacheDateFormatLocales();
    const std::optional<QVariantMap> table = tableForRunningSystem(file);
    ASSERT_TRUE(table);
    EXPECT_GT(table->size(), 5);
    // Every entry renders the reference day as its key.
    for (auto it = table->constBegin(); it != table->constEnd(); ++it) {
        const QVariantMap entry = it.value().toMap();
        EXPECT_EQ(QLocale(entry["localeIdentifier"].toString()).toString(referenceDay(), entry["dateFormat"].toString()),
            it.key());
    }

    struct Case {
        const char* format;
        const char* text; // what the matching locale renders
    };
    // The keys show 1 April 2023 with a four-digit year although the formats ask for two digits,
    // so the lookup has to match "dd.MM.yy" with "01.04.2023".
    for (const Case& c : {Case {"dd.MM.yy", "01.04.2023"}, Case {"M/d/yy", "4/1/2023"}, Case {"d.M.yy", "1.4.2023"}}) {
        SCOPED_TRACE(c.format);
        const QString expected = table->value(c.text).toMap().value("localeIdentifier").toString();
        if (expected.isEmpty())
            continue; // no locale of this system renders it so
        EXPECT_EQ(localeIdentifierForDateFormat(c.format, *table, "fallback"), expected);
    }
    EXPECT_EQ(localeIdentifierForDateFormat("yyyy|dd|MM", *table, "fallback"), "fallback");
    // The same entries filed under "3.1" alone yield no table at all, not the nearest one.
    EXPECT_FALSE(tableForRunningSystem(QVariantMap {{"3.1", *table}}));
}

TEST(DateFormatLocales, TheShippedTableServesThisSystem)
{
    const std::optional<QVariantMap> shipped = loadShippedTable();
    ASSERT_TRUE(shipped) << "resources/Date Format Locales.plist holds this system's version";
    const std::optional<QVariantMap> fresh = tableForRunningSystem(cacheDateFormatLocales());
    EXPECT_EQ(*shipped, *fresh) << "regenerate the shipped table with cacheDateFormatLocales()";
}

// Development only: writes the table of this system for shipping
// (LW_DATE_LOCALES_OUT=resources/Date\ Format\ Locales.plist test_controls --gtest_also_run_disabled_tests
//  --gtest_filter=*WriteShippedTable).
TEST(DateFormatLocales, DISABLED_WriteShippedTable)
{
    const QString path = qEnvironmentVariable("LW_DATE_LOCALES_OUT");
    // Without the variable the test stops before anything is written.
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(LWPropertyList::writeXMLFile(cacheDateFormatLocales(), path));
}
