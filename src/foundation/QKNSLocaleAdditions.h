#pragma once

#include <QLocale>
#include <QString>
#include <QVariantMap>

// The user's local currency as a new document and the preferences sheet show it. The user's region gives the
// currency and the country; the first preferred language decides how the currency is written (symbol, name, symbol
// position); separators the user set apart from the region's defaults win over the language's.
namespace QKNSLocaleAdditions {

// What the settings are computed from. The system's facts come from QLocale::system(): its language and territory,
// its currency code, its separators (on Linux those of LC_NUMERIC, which may differ from the region's), and the
// first of its user-interface languages (LANGUAGE).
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

// Whether a currency pattern puts the symbol before the amount: true when its last character is "0".
bool currencySymbolPrecedesAmountInFormat(const QString& format);

} // namespace QKNSLocaleAdditions
