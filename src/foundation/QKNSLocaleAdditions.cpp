#include "foundation/QKNSLocaleAdditions.h"

#include "foundation/LGRNumberFormatter.h"
#include "foundation/QKLog.h"

#include <QStringList>
#include <unicode/ucurr.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>

namespace QKNSLocaleAdditions {

namespace {

// An ICU call that did not succeed; the settings then fall back to the current locale alone.
struct LocaleFailure {
    QString description;
};

QString fromUChars(const UChar* text, int32_t length)
{
    return QString(reinterpret_cast<const QChar*>(text), length);
}

void check(UErrorCode status, const char* what)
{
    if (U_FAILURE(status))
        throw LocaleFailure {
            QStringLiteral("%1 failed: %2").arg(QLatin1String(what), QLatin1String(u_errorName(status)))
        };
}

// What ICU knows of writing a currency in a locale.
struct CurrencyWriting {
    QString symbol;
    QString description;
    QString groupingSeparator;
    QString decimalSeparator;
    QString positivePattern;
};

CurrencyWriting currencyWriting(const QByteArray& localeIdentifier, const QString& currencyCode)
{
    CurrencyWriting writing;
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat* formatter = unum_open(UNUM_CURRENCY, nullptr, 0, localeIdentifier.constData(), nullptr, &status);
    check(status, "unum_open");
    struct Closer {
        UNumberFormat* f;
        ~Closer() { unum_close(f); }
    } closer { formatter };

    UChar buffer[256];
    auto symbol = [&](UNumberFormatSymbol which, const char* what) {
        UErrorCode s = U_ZERO_ERROR;
        const int32_t length = unum_getSymbol(formatter, which, buffer, 256, &s);
        check(s, what);
        return fromUChars(buffer, length);
    };
    writing.symbol = symbol(UNUM_CURRENCY_SYMBOL, "unum_getSymbol");
    writing.groupingSeparator = symbol(UNUM_MONETARY_GROUPING_SEPARATOR_SYMBOL, "unum_getSymbol");
    writing.decimalSeparator = symbol(UNUM_MONETARY_SEPARATOR_SYMBOL, "unum_getSymbol");
    status = U_ZERO_ERROR;
    const int32_t patternLength = unum_toPattern(formatter, false, buffer, 256, &status);
    check(status, "unum_toPattern");
    writing.positivePattern = fromUChars(buffer, patternLength).section(QLatin1Char(';'), 0, 0);

    UChar code[4] = {};
    if (currencyCode.size() == 3) {
        for (int i = 0; i < 3; ++i)
            code[i] = currencyCode.at(i).unicode();
        UBool isChoiceFormat = false;
        int32_t nameLength = 0;
        status = U_ZERO_ERROR;
        const UChar* name
            = ucurr_getName(code, localeIdentifier.constData(), UCURR_LONG_NAME, &isChoiceFormat, &nameLength, &status);
        check(status, "ucurr_getName");
        writing.description = fromUChars(name, nameLength);
    }
    return writing;
}

// The language and script the user named ("en", "en-GB", "zh-Hant-TW"): the country is the region's.
QStringList languageAndScript(const QString& preferred)
{
    const QStringList parts = QString(preferred)
                                  .replace(QLatin1Char('-'), QLatin1Char('_'))
                                  .section(QLatin1Char('.'), 0, 0)
                                  .split(QLatin1Char('_'));
    QStringList result { parts.value(0).toLower() };
    if (parts.size() > 1 && parts.at(1).size() == 4 && parts.at(1).at(0).isLetter())
        result << parts.at(1).left(1).toUpper() + parts.at(1).mid(1).toLower();
    return result;
}

QVariantMap fallbackSettings(const LocaleFacts& facts)
{
    const QLocale& current = facts.current;
    const bool known = current.language() != QLocale::C && current.language() != QLocale::AnyLanguage;
    auto orDefault = [](const QString& value, const char* fallback) {
        return value.isEmpty() ? QString::fromLatin1(fallback) : value;
    };
    const QString language = known ? QLocale::languageToCode(current.language()) : QString();
    const QString country = known && current.territory() != QLocale::AnyTerritory
        ? QLocale::territoryToCode(current.territory())
        : QString();
    const QString code = known ? orDefault(facts.currencyCode, "") : QString();
    QString symbol = known ? current.currencySymbol(QLocale::CurrencySymbol) : QString();
    QString description = known ? current.currencySymbol(QLocale::CurrencyDisplayName) : QString();
    QString grouping = known ? current.groupSeparator() : QString();
    QString decimal = known ? current.decimalPoint() : QString();
    bool precedes = true;
    if (known) {
        LGRNumberFormatter formatter;
        formatter.setLocale(current);
        formatter.setNumberStyle(LGRNumberFormatter::CurrencyStyle);
        precedes = currencySymbolPrecedesAmountInFormat(formatter.positiveFormat());
    }
    return QVariantMap {
        { QStringLiteral("language"), orDefault(language, "en") },
        { QStringLiteral("country"), orDefault(country, "US") },
        { QStringLiteral("localeIdentifier"), orDefault(known ? current.name() : QString(), "en_US") },
        { QStringLiteral("currency"), orDefault(code, "USD") },
        { QStringLiteral("currencySymbol"), orDefault(symbol, "$") },
        { QStringLiteral("currencyDescription"), orDefault(description, "US Dollar") },
        { QStringLiteral("currencyGroupingSeparator"), orDefault(grouping, ",") },
        { QStringLiteral("currencyDecimalSeparator"), orDefault(decimal, ".") },
        { QStringLiteral("currencySymbolPrecedesAmounts"), precedes },
    };
}

QString describe(const QVariantMap& map)
{
    QStringList lines;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        lines << QStringLiteral("    %1 = \"%2\";").arg(it.key(), it.value().toString());
    return QStringLiteral("{\n%1\n}").arg(lines.join(QLatin1Char('\n')));
}

} // namespace

LocaleFacts systemLocaleFacts()
{
    const QLocale system = QLocale::system();
    LocaleFacts facts;
    facts.current = system;
    facts.currencyCode = system.currencySymbol(QLocale::CurrencyIsoCode);
    facts.groupingSeparator = system.groupSeparator();
    facts.decimalSeparator = system.decimalPoint();
    facts.firstPreferredLanguage = system.uiLanguages().value(0);
    return facts;
}

QVariantMap preferredLocaleCurrencySettings()
{
    return preferredLocaleCurrencySettingsForFacts(systemLocaleFacts());
}

QVariantMap preferredLocaleCurrencySettingsForFacts(const LocaleFacts& facts)
{
    try {
        const QLocale& current = facts.current;
        if (current.language() == QLocale::C || current.language() == QLocale::AnyLanguage
            || current.territory() == QLocale::AnyTerritory)
            throw LocaleFailure { QStringLiteral("the current locale names no language and region") };
        if (facts.currencyCode.isEmpty())
            throw LocaleFailure { QStringLiteral("the current locale names no currency") };
        const QStringList preferred = languageAndScript(facts.firstPreferredLanguage);
        if (preferred.value(0).isEmpty() || preferred.value(0) == QLatin1String("c"))
            throw LocaleFailure { QStringLiteral("there is no preferred language") };

        const QString language = QLocale::languageToCode(current.language());
        const QString country = QLocale::territoryToCode(current.territory());
        // The region's own defaults, without what the user changed.
        const QLocale region(language + QLatin1Char('_') + country);

        const QString preferredLanguage = preferred.at(0);
        const QString localeName = preferredLanguage
            + (preferred.size() > 1 ? QLatin1Char('_') + preferred.at(1) : QString()) + QLatin1Char('_') + country;
        const QString localeIdentifier = localeName + QStringLiteral("@currency=") + facts.currencyCode;
        const CurrencyWriting writing = currencyWriting(localeIdentifier.toLatin1(), facts.currencyCode);

        const QString grouping
            = facts.groupingSeparator == region.groupSeparator() ? writing.groupingSeparator : facts.groupingSeparator;
        const QString decimal
            = facts.decimalSeparator == region.decimalPoint() ? writing.decimalSeparator : facts.decimalSeparator;
        return QVariantMap {
            { QStringLiteral("language"), preferredLanguage },
            { QStringLiteral("country"), country },
            { QStringLiteral("localeIdentifier"), localeIdentifier },
            { QStringLiteral("currency"), facts.currencyCode },
            { QStringLiteral("currencySymbol"), writing.symbol },
            { QStringLiteral("currencyDescription"), writing.description },
            { QStringLiteral("currencyGroupingSeparator"), grouping },
            { QStringLiteral("currencyDecimalSeparator"), decimal },
            { QStringLiteral("currencySymbolPrecedesAmounts"),
                currencySymbolPrecedesAmountInFormat(writing.positivePattern) },
        };
    } catch (const LocaleFailure& failure) {
        QKLog(QStringLiteral("Exception in %1:  %2")
                  .arg(QLatin1String("preferredLocaleCurrencySettings"), failure.description));
        const QVariantMap settings = fallbackSettings(facts);
        QKLog(QStringLiteral("Returning %1").arg(describe(settings)));
        return settings;
    }
}

bool currencySymbolPrecedesAmountInFormat(const QString& format)
{
    return format.endsWith(QLatin1Char('0'));
}

} // namespace QKNSLocaleAdditions
