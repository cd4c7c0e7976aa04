#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "foundation/LGRGroupingMarks.h"
#include "foundation/QKNSLocaleAdditions.h"
#include "support/QtPrinters.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <optional>

namespace {

// The local currency a new document of the region gets: its symbol, its place and the region's marks.
// `grouping`, where given, is the grouping mark the person set apart from the region's.
LGRCurrency regionCurrency(const char* locale, const char* code, const char* language, const char* grouping = nullptr)
{
    QKNSLocaleAdditions::LocaleFacts facts;
    facts.current = QLocale(QString::fromLatin1(locale));
    facts.currencyCode = QString::fromLatin1(code);
    facts.groupingSeparator = grouping ? QString::fromUtf8(grouping) : facts.current.groupSeparator();
    facts.decimalSeparator = facts.current.decimalPoint();
    facts.firstPreferredLanguage = QString::fromLatin1(language);
    const QVariantMap settings = QKNSLocaleAdditions::preferredLocaleCurrencySettingsForFacts(facts);
    LGRCurrency currency;
    currency.setCode(facts.currencyCode);
    currency.setSymbol(settings.value("currencySymbol").toString());
    currency.setSymbolPrecedesAmounts(settings.value("currencySymbolPrecedesAmounts").toBool());
    currency.setThousandsSeparator(settings.value("currencyGroupingSeparator").toString());
    currency.setDecimalSeparator(settings.value("currencyDecimalSeparator").toString());
    currency.ensureSeparatorsAreUnique();
    return currency;
}

// What an amount field reads: the shown form, else the plain editing form.
std::optional<double> typed(const LGRCurrency& currency, const QString& text)
{
    const auto formatter = currency.formatter();
    if (const auto read = formatter->numberFromString(text))
        return read;
    return formatter->editingFormatter()->numberFromString(text);
}

} // namespace

// A grouping mark groups only a whole group of three digits; a space groups only where the region groups with one,
// whichever space was typed, and elsewhere between digits makes no amount; an apostrophe likewise, whichever was
// typed, only where the region groups with one. Spaces at the ends and beside a sign or a symbol are read past. In the
// texts "_" stands for the region's own grouping mark.
TEST(GroupingMarksTest, AGroupingMarkGroupsOnlyAWholeGroup)
{
    struct Region {
        const char* locale;
        const char* code;
        const char* language;
        const char* grouping = nullptr;
    };
    const Region us { "en_US", "USD", "en-US" };
    const Region ireland { "en_IE", "EUR", "en-IE" };
    const Region germany { "de_DE", "EUR", "de-DE" };
    const Region switzerland { "de_CH", "CHF", "de-CH" };
    const Region quebec { "fr_CA", "CAD", "fr-CA" };
    // Groups set apart with the keyboard's apostrophe, as older systems wrote the Swiss mark.
    const Region typewriter { "de_CH", "CHF", "de-CH", "'" };
    struct Case {
        const Region* region;
        const char* text;
        std::optional<double> read; // none: no amount
    };
    const Case cases[] = {
        { &us, "$ 184,250.75", 184250.75 },
        { &us, "12,345,678.90", 12345678.90 },
        { &us, " 1650.00 ", 1650.00 },
        { &us, "- 12.00", -12.00 },
        { &us, "16,50", std::nullopt },
        { &us, "1,6500.00", std::nullopt },
        { &us, "1 650.00", std::nullopt },
        { &us, "1\u00A0650.00", std::nullopt },
        { &us, "1'650.00", std::nullopt },
        { &ireland, "\u20AC1,650.00", 1650.00 },
        { &ireland, "16,50", std::nullopt },
        { &ireland, "16 50.00", std::nullopt },
        { &germany, "1.650,00 \u20AC", 1650.00 },
        { &germany, "- 12,00", -12.00 },
        { &germany, "1650.00", std::nullopt },
        { &germany, "16 50,00", std::nullopt },
        { &germany, "1 650,00", std::nullopt },
        { &germany, "12,50.5", std::nullopt },
        { &germany, "1'650,00", std::nullopt },
        { &switzerland, "1_650.00", 1650.00 },
        { &switzerland, "1650.00", 1650.00 },
        { &switzerland, "16_50.00", std::nullopt },
        { &switzerland, "16 50.00", std::nullopt },
        { &switzerland, "1'250.00", 1250.00 },
        { &switzerland, "CHF 184'250.75", 184250.75 },
        { &switzerland, "-1'234.56", -1234.56 },
        { &switzerland, "12'345'678.90", 12345678.90 },
        { &switzerland, "1\u2018250.00", 1250.00 },
        { &switzerland, "1\u00B4250.00", 1250.00 },
        { &switzerland, "1\u02BC250.00", 1250.00 },
        { &switzerland, "1_250'000.00", 1250000.00 },
        { &switzerland, "12'50.00", std::nullopt },
        { &switzerland, "1'2500.00", std::nullopt },
        { &switzerland, "1''250.00", std::nullopt },
        { &switzerland, "'1250.00", std::nullopt },
        { &switzerland, "1250'.00", std::nullopt },
        { &switzerland, "1250.0'0", std::nullopt },
        { &typewriter, "1'250.00", 1250.00 },
        { &typewriter, "1\u2019250.00", 1250.00 },
        { &typewriter, "12\u201950.00", std::nullopt },
        { &quebec, "26_733,47 $", 26733.47 },
        { &quebec, "26 733,47 $", 26733.47 },
        { &quebec, "26\u00A0733,47\u00A0$", 26733.47 },
        { &quebec, "26\u202F733,47 $", 26733.47 },
        { &quebec, "1 650 000,00", 1650000.00 },
        { &quebec, "- 12,00", -12.00 },
        { &quebec, "-26 733,47 $", -26733.47 },
        { &quebec, "1650,00", 1650.00 },
        { &quebec, "16 50,00", std::nullopt },
        { &quebec, "16\u00A050,00", std::nullopt },
        { &quebec, "16\u202F50,00", std::nullopt },
        { &quebec, "16_50,00", std::nullopt },
        { &quebec, "1 6500,00", std::nullopt },
        { &quebec, "12,50 00", std::nullopt },
    };
    for (const Case& c : cases) {
        const LGRCurrency currency
            = regionCurrency(c.region->locale, c.region->code, c.region->language, c.region->grouping);
        QString text = QString::fromUtf8(c.text);
        text.replace(QLatin1Char('_'), currency.thousandsSeparator());
        SCOPED_TRACE(std::string(c.region->locale) + " \"" + text.toStdString() + "\"");
        const std::optional<double> read = typed(currency, text);
        EXPECT_EQ(read.has_value(), c.read.has_value()) << (read ? *read : 0.0);
        if (read && c.read) {
            EXPECT_DOUBLE_EQ(*read, *c.read);
        }
        // The formatter's lenient reading (a cell's value) takes a typed apostrophe as the mark too, not as the end.
        if (c.read && LGRGroupingMarks::isApostropheMark(currency.thousandsSeparator())) {
            QVariant value;
            currency.formatter()->getObjectValueForStringErrorDescription(&value, text, nullptr);
            EXPECT_DOUBLE_EQ(value.toDouble(), *c.read);
        }
    }
}

// The rule itself, as the readers of bank files ask it with the separators an import chose.
TEST(GroupingMarksTest, MarksBeforeTheDecimalMarkEachOpenAWholeGroup)
{
    struct Case {
        const char* text;
        const char* decimal;
        const char* grouping;
        bool groups;
    };
    const Case cases[] = {
        { "1,650.00", ".", ",", true },
        { "(1,234,567.89) USD", ".", ",", true },
        { "1,00,000.00", ".", ",", true },
        { "1,650", ".", ",", true },
        { "12.5", ",", ".", false },
        { "-61.25", ",", ".", false },
        { "1.650,00", ",", ".", true },
        { "1,65,0.00", ".", ",", false },
        { ",650.00", ".", ",", false },
        { "1,,650.00", ".", ",", false },
        { "1,650.000,5", ".", ",", false },
        { "- 1 650,00 kr", ",", "\u00A0", true },
        { "16 50,00", ",", "\u202F", false },
        { "1\u00A0650,00", ",", " ", true },
        { "12,00 EUR", ",", " ", true },
        { "1650", ",", "", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LGRGroupingMarks::groupWholeGroups(QString::fromUtf8(c.text), QString::fromUtf8(c.decimal),
                      QString::fromUtf8(c.grouping), 3, 2),
            c.groups);
    }
}
