#pragma once

#include <QLocale>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

class LGRCurrency;

// The user's local currency as a new document and the preferences sheet show it. The user's region gives the
// currency and the country; the first preferred language decides how the currency is written (symbol, name, symbol
// position); separators the user set apart from the region's defaults win over the language's.
namespace QKNSLocaleAdditions {

// The locale the environment names for a category, by the C library's precedence: LC_ALL, else the category's own
// variable ("LC_MONETARY", "LC_PAPER"...), else LANG. Empty when none of them is set.
QString environmentLocaleName(const char* category);

// What the settings are computed from. The system's facts: the region, language and currency of the locale that
// LC_MONETARY names (through environmentLocaleName, so LANG where it is not set apart); the separators of that locale,
// or those of LC_NUMERIC where the user set LC_NUMERIC apart (the separators the user changed); and the first of the
// user-interface languages (the first of LANGUAGE's, else the locale LC_MESSAGES names through environmentLocaleName).
// A locale naming no language ("C", "POSIX") is the C locale, which names no currency.
struct LocaleFacts {
    QLocale current;
    QString currencyCode;
    QString groupingSeparator; // the separators the user works with
    QString decimalSeparator;
    QString firstPreferredLanguage; // a locale name such as "en", "en_GB" or "en-GB"; empty when there is none
};
LocaleFacts systemLocaleFacts();

// The settings dictionary: "language", "country", "localeIdentifier", "currency", "currencySymbol",
// "currencyDescription", "currencyGroupingSeparator", "currencyDecimalSeparator", "currencySymbolPrecedesAmounts".
QVariantMap preferredLocaleCurrencySettings();
QVariantMap preferredLocaleCurrencySettingsForFacts(const LocaleFacts& facts);
// Gives the currency the symbol, its place and the two separators of the settings (a key missing leaves its value),
// then makes its separators unique: money written as the user's region writes it.
void takePreferredLocaleCurrencySettings(LGRCurrency& currency, const QVariantMap& settings);

// The paper the user's region prints on, in points, upright: the C library's paper (LC_PAPER) of the locale the
// environment names for it, or, where that locale is not installed, the paper the region's data names. Empty where
// the environment names no region ("C", "POSIX" or nothing).
QSizeF regionPaperSize();

// The name of a currency code in a language ("fr", "fr_FR", "fr-FR", "zh_Hant_TW"), as the locale data names it
// («euro», «dollar des États-Unis»); empty when the data has no name for the code.
QString currencyDisplayName(const QString& localeName, const QString& code);

// Whether a currency pattern puts the symbol before the amount: true when its last character is "0".
bool currencySymbolPrecedesAmountInFormat(const QString& format);

} // namespace QKNSLocaleAdditions
