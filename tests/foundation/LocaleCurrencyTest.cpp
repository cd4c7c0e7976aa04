#include "foundation/QKLog.h"
#include "foundation/QKNSLocaleAdditions.h"
#include "support/LocaleEnvironment.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace QKNSLocaleAdditions;

namespace {

struct CurrencyLogCapture {
    QStringList lines;
    CurrencyLogCapture()
    {
        QKLogSetSink([this](const QString& line) { lines << line; });
    }
    ~CurrencyLogCapture() { QKLogSetSink(nullptr); }
};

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
    EXPECT_EQ(english.value("currencySymbolPrecedesAmounts"), false);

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

    const QVariantMap french = preferredLocaleCurrencySettingsForFacts(facts("en_US", "USD", "fr"));
    EXPECT_EQ(french.value("currencyDescription"), QString::fromUtf8("dollar des États-Unis"));
    EXPECT_EQ(french.value("currencyDecimalSeparator"), ",");
    EXPECT_EQ(french.value("currencySymbolPrecedesAmounts"), false);
}

TEST(LocaleCurrencyTest, SeparatorsTheUserChangedWin)
{
    LocaleFacts changed = facts("de_DE", "EUR", "en");
    changed.groupingSeparator = "'";
    const QVariantMap settings = preferredLocaleCurrencySettingsForFacts(changed);
    EXPECT_EQ(settings.value("currencyGroupingSeparator"), "'");
    EXPECT_EQ(settings.value("currencyDecimalSeparator"), ",");
}

TEST(LocaleCurrencyTest, FallsBackToTheCurrentLocaleAndSaysSo)
{
    CurrencyLogCapture log;
    const QVariantMap settings = preferredLocaleCurrencySettingsForFacts(facts("C", "", ""));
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

    EXPECT_EQ(preferredLocaleCurrencySettings().size(), 9);
}

// The region and its currency come from the locale LC_MONETARY names (LC_ALL before it, LANG after it); the
// separators from that locale, unless LC_NUMERIC is set apart.
TEST(LocaleCurrencyTest, TheSystemFactsFollowTheMonetaryLocale)
{
    struct Case {
        const char* name;
        std::initializer_list<QPair<const char*, const char*>> environment;
        const char* currency;
        const char* country;
        const char* grouping;
    };
    const Case cases[] = {
        { "LANG alone", { { "LANG", "en_GB.UTF-8" } }, "GBP", "GB", "," },
        { "LC_MONETARY apart from LANG", { { "LANG", "en_US.UTF-8" }, { "LC_MONETARY", "de_DE.UTF-8" } }, "EUR", "DE",
            "." },
        { "LC_ALL over LC_MONETARY", { { "LC_ALL", "de_CH.UTF-8" }, { "LC_MONETARY", "en_GB.UTF-8" } }, "CHF", "CH",
            "’" },
        { "LC_NUMERIC set apart", { { "LANG", "de_DE.UTF-8" }, { "LC_NUMERIC", "en_US.UTF-8" } }, "EUR", "DE", "," },
        { "C", { { "LANG", "C.UTF-8" } }, "", "", nullptr },
        { "POSIX", { { "LC_ALL", "POSIX" }, { "LANG", "de_DE.UTF-8" } }, "", "", nullptr },
        { "a language without a region's currency", { { "LANG", "eo.UTF-8" } }, "", "", nullptr },
    };
    for (const Case& c : cases) {
        const lwtest::LocaleEnvironment environment(c.environment);
        const LocaleFacts facts = systemLocaleFacts();
        EXPECT_EQ(facts.currencyCode, QString::fromLatin1(c.currency)) << c.name;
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
        const QSize millimetres = paper.isEmpty() ? QSize() : (paper * 25.4 / 72.0).toSize();
        EXPECT_EQ(millimetres, c.millimetres) << qEnvironmentVariable("LANG").toStdString() << " "
                                              << qEnvironmentVariable("LC_PAPER").toStdString();
    }
}

TEST(LocaleCurrencyTest, SymbolPositionOfAPattern)
{
    EXPECT_TRUE(currencySymbolPrecedesAmountInFormat(QString::fromUtf8("¤#,##0.00")));
    EXPECT_TRUE(currencySymbolPrecedesAmountInFormat(QString::fromUtf8("¤ #,##0")));
    EXPECT_FALSE(currencySymbolPrecedesAmountInFormat(QString::fromUtf8("#,##0.00 ¤")));
    EXPECT_FALSE(currencySymbolPrecedesAmountInFormat(""));
}

} // namespace
