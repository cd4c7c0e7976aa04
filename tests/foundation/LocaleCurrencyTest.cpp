/*
 * Checks how a region's currency and the reader's language become the settings for writing money,
 * and how those settings follow the environment variables. Some cases hand made-up facts straight
 * to preferredLocaleCurrencySettingsForFacts, so the variables of the machine play no part in
 * them. Others set variables through lwtest::LocaleEnvironment and then ask systemLocaleFacts,
 * regionPaperSize or preferredLocaleCurrencySettings; there the environment object must be built
 * before the call and stay in scope until it returns. The log sink is shared by the whole process,
 * so the case that captures it gives it up in a destructor.
 */
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKLog.h"
#include "foundation/QKNSLocaleAdditions.h"
#include "support/LocaleEnvironment.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace QKNSLocaleAdditions;

namespace {

// Collects log lines while it lives. The sink holds this object's address, so the object must stay
// where it was built, and the destructor removes the sink before the list goes away.
struct CurrencyLogCapture {
    QStringList lines;
    CurrencyLogCapture()
    {
        QKLogSetSink([this](const QString& line) { lines << line; });
    }
    ~CurrencyLogCapture() { QKLogSetSink(nullptr); }
};

// Builds the facts of a user who has changed nothing: both separators are the locale's own. The
// preferred language is separate from the locale, so a test can pair the region of one with the
// language of another, as in "de_DE" with "en".
LocaleFacts facts(const char* locale, const char* currency, const char* preferred)
{
    LocaleFacts f;
    f.current = QLocale(locale);
    f.currencyCode = currency;
    f.groupingSeparator = f.current.groupSeparator();
    f.decimalSeparator = f.current.decimalPoint();
    f.firstPreferredLanguage = preferred;
    return f;
}

TEST(LocaleCurrencyTest, TheRegionGivesTheCurrencyAndTheLanguageHowItIsWritten)
{
    // A user in Germany who reads English: the euro, named and placed as English speakers in Germany write it.
    const QVariantMap english = preferredLocaleCurrencySettingsForFacts(facts("de_DE", "EUR", "en"));
    EXPECT_EQ(english.value("language"), "en");
    EXPECT_EQ(english.value("country"), "DE");
    EXPECT_EQ(english.value("localeIdentifier"), "en_DE@currency=EUR");
    EXPECT_EQ(english.value("currency"), "EUR");
    EXPECT_EQ(english.value("currencyDescription"), "Euro");
    EXPECT_EQ(english.value("currencySymbol"), QString::fromUtf8("€"));
    EXPECT_EQ(english.value("currencyGroupingSeparator"), ".");
    EXPECT_EQ(english.value("currencyDecimalSeparator"), ",");
    EXPECT_EQ(english.value("currencySymbolPrecedesAmounts"), true);

    // Same region and currency as above, another language: the symbol now follows the amount, so
    // the region alone does not settle its place.
    const QVariantMap german = preferredLocaleCurrencySettingsForFacts(facts("de_DE", "EUR", "de-DE"));
    EXPECT_EQ(german.value("currencyDescription"), "Euro");
    EXPECT_EQ(german.value("currencySymbolPrecedesAmounts"), false);

    const QVariantMap american = preferredLocaleCurrencySettingsForFacts(facts("en_US", "USD", "en-US"));
    EXPECT_EQ(american.value("localeIdentifier"), "en_US@currency=USD");
    EXPECT_EQ(american.value("currencySymbol"), "$");
    EXPECT_EQ(american.value("currencyDescription"), "US Dollar");
    EXPECT_EQ(american.value("currencyGroupingSeparator"), ",");
    EXPECT_EQ(american.value("currencyDecimalSeparator"), ".");
    EXPECT_EQ(american.value("currencySymbolPrecedesAmounts"), true);

    // The facts carry the "." of en_US as decimal separator, yet the answer is the comma of
    // French. A separator that is just the region's default gives way to the language; one the
    // user changed does not, as SeparatorsTheUserChangedWin shows.
    const QVariantMap french = preferredLocaleCurrencySettingsForFacts(facts("en_US", "USD", "fr"));
    EXPECT_EQ(french.value("currencyDescription"), QString::fromUtf8("dollar des États-Unis"));
    EXPECT_EQ(french.value("currencyDecimalSeparator"), ",");
    EXPECT_EQ(french.value("currencySymbolPrecedesAmounts"), false);
}

// The symbol stands where the region's data puts it for the language, the data the C library's locales hold too:
// Swiss and Austrian francs and euros lead the amount ("CHF 1’234.56"), German euros follow it.
TEST(LocaleCurrencyTest, TheSymbolStandsWhereTheRegionsDataPutsIt)
{
    struct Case {
        const char* locale;
        const char* currency;
        const char* preferred;
        bool precedes;
    };
    // The first three rows keep region and currency and vary the language: "de-CH", "de" without a
    // region, and "en" all put CHF first. A preferred language without a region must therefore
    // still be read together with the locale's region.
    const Case cases[] = {
        { "de_CH", "CHF", "de-CH", true },
        { "de_CH", "CHF", "de", true },
        { "de_CH", "CHF", "en", true },
        { "it_CH", "CHF", "it-CH", true },
        { "de_AT", "EUR", "de-AT", true },
        { "de_DE", "EUR", "de-DE", false },
        { "fr_CA", "CAD", "fr-CA", false },
        { "en_GB", "GBP", "en-GB", true },
        { "nl_NL", "EUR", "nl-NL", true },
    };
    for (const Case& c : cases) {
        const QVariantMap settings = preferredLocaleCurrencySettingsForFacts(facts(c.locale, c.currency, c.preferred));
        EXPECT_EQ(settings.value("currencySymbolPrecedesAmounts").toBool(), c.precedes)
            << c.locale << " read in " << c.preferred;
    }
}

// Whichever variable names the region, LANG alone or LC_ALL alone, the local currency writes money alike.
TEST(LocaleCurrencyTest, TheRegionWritesMoneyAlikeWhicheverVariableNamesIt)
{
    for (const char* variable : { "LANG", "LC_ALL" }) {
        const lwtest::LocaleEnvironment environment({ { variable, "de_CH.UTF-8" } });
        const QVariantMap settings = preferredLocaleCurrencySettings();
        // The settings are carried into a currency by hand, key by key, so the two texts below
        // check the map and the formatter together.
        LGRCurrency local;
        local.setCode(settings.value("currency").toString());
        local.setSymbol(settings.value("currencySymbol").toString());
        local.setSymbolPrecedesAmounts(settings.value("currencySymbolPrecedesAmounts").toBool());
        local.setThousandsSeparator(settings.value("currencyGroupingSeparator").toString());
        local.setDecimalSeparator(settings.value("currencyDecimalSeparator").toString());
        EXPECT_EQ(local.formatter()->stringFromNumber(1234.56), QString::fromUtf8("CHF 1’234.56")) << variable;
        // The minus sign goes before the symbol, not between symbol and digits.
        EXPECT_EQ(local.formatter()->stringFromNumber(-1234.56), QString::fromUtf8("-CHF 1’234.56")) << variable;
    }
}

TEST(LocaleCurrencyTest, SeparatorsTheUserChangedWin)
{
    LocaleFacts changed = facts("de_DE", "EUR", "en");
    // German already groups with ".", so the apostrophe counts as the user's choice and reaches
    // the result. The decimal separator was left alone and stays ",": each of the two is decided
    // by itself.
    changed.groupingSeparator = "'";
    const QVariantMap settings = preferredLocaleCurrencySettingsForFacts(changed);
    EXPECT_EQ(settings.value("currencyGroupingSeparator"), "'");
    EXPECT_EQ(settings.value("currencyDecimalSeparator"), ",");
}

TEST(LocaleCurrencyTest, FallsBackToTheCurrentLocaleAndSaysSo)
{
    CurrencyLogCapture log;
    const QVariantMap settings = preferredLocaleCurrencySettingsForFacts(facts("C", "", ""));
    // Without a region, a currency or a language the answer is a complete en_US set, and its
    // identifier has no "@currency=" part. Comparing whole maps also catches a missing or an extra
    // key.
    EXPECT_EQ(settings,
        (QVariantMap { { "language", "en" }, { "country", "US" }, { "localeIdentifier", "en_US" },
            { "currency", "USD" }, { "currencySymbol", "$" }, { "currencyDescription", "US Dollar" },
            { "currencyGroupingSeparator", "," }, { "currencyDecimalSeparator", "." },
            { "currencySymbolPrecedesAmounts", true } }));
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_TRUE(log.lines[0].startsWith("Exception in preferredLocaleCurrencySettings:  "));
    EXPECT_TRUE(log.lines[1].startsWith("Returning {"));

    // A known region without a preferred language keeps the region's own values.
    const QVariantMap german = preferredLocaleCurrencySettingsForFacts(facts("de_DE", "EUR", ""));
    EXPECT_EQ(german.value("currency"), "EUR");
    EXPECT_EQ(german.value("currencySymbol"), QString::fromUtf8("€"));
    EXPECT_EQ(german.value("currencyDecimalSeparator"), ",");
    EXPECT_EQ(german.value("currencySymbolPrecedesAmounts"), false);

    // Whatever the machine's own locale is, the map has the same nine keys as the one spelled out
    // above.
    EXPECT_EQ(preferredLocaleCurrencySettings().size(), 9);
}

// The region and its currency come from the locale LC_MONETARY names (LC_ALL before it, LANG after it); the
// separators from that locale, unless LC_NUMERIC is set apart; the language from LANGUAGE, else the locale LC_MESSAGES
// names.
TEST(LocaleCurrencyTest, TheSystemFactsFollowTheMonetaryLocale)
{
    struct Case {
        const char* name;
        // The list does not own its pairs. Their array lives as long as the table below because
        // both are made in one braced initialisation; a Case copied out of the table must not
        // outlive it.
        std::initializer_list<QPair<const char*, const char*>> environment;
        const char* currency;
        const char* country;
        const char* grouping;
        const char* language; // the first preferred language
    };
    // Variables in one row compete, and the expected values show which wins. In ":it_CH:de_CH" the
    // empty entry before the first colon is passed over, so "it_CH" is the first language, while
    // currency and country still come from LC_ALL. Rows with an empty currency leave the grouping
    // null because it is not looked at.
    const Case cases[] = {
        { "LANG alone", { { "LANG", "en_GB.UTF-8" } }, "GBP", "GB", ",", "en_GB.UTF-8" },
        { "LC_MONETARY apart from LANG", { { "LANG", "en_US.UTF-8" }, { "LC_MONETARY", "de_DE.UTF-8" } }, "EUR", "DE",
            ".", "en_US.UTF-8" },
        { "LC_ALL over LC_MONETARY", { { "LC_ALL", "de_CH.UTF-8" }, { "LC_MONETARY", "en_GB.UTF-8" } }, "CHF", "CH",
            "’", "de_CH.UTF-8" },
        { "LC_NUMERIC set apart", { { "LANG", "de_DE.UTF-8" }, { "LC_NUMERIC", "en_US.UTF-8" } }, "EUR", "DE", ",",
            "de_DE.UTF-8" },
        { "LC_MESSAGES apart from LANG", { { "LANG", "de_CH.UTF-8" }, { "LC_MESSAGES", "en_GB.UTF-8" } }, "CHF", "CH",
            "’", "en_GB.UTF-8" },
        { "LANGUAGE before the rest", { { "LC_ALL", "de_CH.UTF-8" }, { "LANGUAGE", ":it_CH:de_CH" } }, "CHF", "CH",
            "’", "it_CH" },
        { "C", { { "LANG", "C.UTF-8" } }, "", "", nullptr, "C.UTF-8" },
        { "POSIX", { { "LC_ALL", "POSIX" }, { "LANG", "de_DE.UTF-8" } }, "", "", nullptr, "POSIX" },
        { "a language without a region's currency", { { "LANG", "eo.UTF-8" } }, "", "", nullptr, "eo.UTF-8" },
    };
    for (const Case& c : cases) {
        const lwtest::LocaleEnvironment environment(c.environment);
        const LocaleFacts facts = systemLocaleFacts();
        EXPECT_EQ(facts.currencyCode, QString::fromLatin1(c.currency)) << c.name;
        EXPECT_EQ(facts.firstPreferredLanguage, QString::fromLatin1(c.language)) << c.name;
        // A row without a currency has no region to compare, so its country and grouping are
        // skipped.
        if (!*c.currency)
            continue;
        EXPECT_EQ(QLocale::territoryToCode(facts.current.territory()), QString::fromLatin1(c.country)) << c.name;
        EXPECT_EQ(facts.groupingSeparator, QString::fromUtf8(c.grouping)) << c.name;
    }
}

// The paper of the region the environment names for printing (LC_ALL, LC_PAPER, LANG), in whole millimetres; none
// where it names no region.
TEST(LocaleCurrencyTest, RegionPaperFollowsThePaperLocale)
{
    struct Case {
        std::initializer_list<QPair<const char*, const char*>> environment;
        QSize millimetres;
    };
    const Case cases[] = {
        { { { "LANG", "en_GB.UTF-8" } }, QSize(210, 297) },
        { { { "LANG", "de_DE.UTF-8" } }, QSize(210, 297) },
        { { { "LANG", "en_US.UTF-8" } }, QSize(216, 279) },
        { { { "LANG", "fr_CA.UTF-8" } }, QSize(216, 279) },
        { { { "LANG", "en_US.UTF-8" }, { "LC_PAPER", "de_DE.UTF-8" } }, QSize(210, 297) },
        { { { "LC_ALL", "en_US.UTF-8" }, { "LC_PAPER", "de_DE.UTF-8" } }, QSize(216, 279) },
        { { { "LANG", "C.UTF-8" } }, QSize() },
        { { { "LANG", "POSIX" } }, QSize() },
        { {}, QSize() },
    };
    for (const Case& c : cases) {
        const lwtest::LocaleEnvironment environment(c.environment);
        const QSizeF paper = regionPaperSize();
        // The size comes in points, 72 to the inch: a Letter sheet of 612 by 792 becomes 215.9 by
        // 279.4 and rounds to 216 by 279. An empty size is replaced first, because QSize() is -1
        // by -1, whereas scaling an invalid QSizeF would round to 0 by 0 and fail the comparison.
        const QSize millimetres = paper.isEmpty() ? QSize() : (paper * 25.4 / 72.0).toSize();
        EXPECT_EQ(millimetres, c.millimetres) << qEnvironmentVariable("LANG").toStdString() << " "
                                              << qEnvironmentVariable("LC_PAPER").toStdString();
    }
}

TEST(LocaleCurrencyTest, SymbolPositionOfAPattern)
{
    // In such patterns "¤" marks the place of the currency symbol, and the answer is whether it
    // stands before the digits, with or without a space between. An empty pattern has no symbol
    // and counts as not preceding.
    EXPECT_TRUE(currencySymbolPrecedesAmountInFormat(QString::fromUtf8("¤#,##0.00")));
    EXPECT_TRUE(currencySymbolPrecedesAmountInFormat(QString::fromUtf8("¤ #,##0")));
    EXPECT_FALSE(currencySymbolPrecedesAmountInFormat(QString::fromUtf8("#,##0.00 ¤")));
    EXPECT_FALSE(currencySymbolPrecedesAmountInFormat(""));
}

} // namespace
