/*
 * Builds the map of currency settings from the environment's locale and applies such a map to a
 * currency. The facts are gathered first and then combined: ICU gives the currency's names, Qt the
 * region's separators, and the number formatter the pattern of the preferred language. A step that
 * cannot go on throws LocaleFailure, which the combining function catches itself to return the
 * fallback map, so that failure does not reach its caller. The paper size and the currency's
 * display name are separate lookups that answer with an empty value when they find nothing.
 */
#include "foundation/QKNSLocaleAdditions.h"

#include "foundation/LGRCurrency.h"
#include "foundation/LGRNumberFormatter.h"
#include "foundation/QKLog.h"

#include <QStringList>
#include <langinfo.h>
#include <locale.h>
#include <unicode/ucurr.h>
#include <unicode/ulocdata.h>
#include <unicode/ustring.h>

namespace QKNSLocaleAdditions {

namespace {

// An ICU call that did not succeed; the settings then fall back to the current locale alone.
struct LocaleFailure {
    QString description;
};

// ICU and Qt both hold text as 16-bit UTF-16 units, so the pointer can be reinterpreted. The
// QString copies the units and does not depend on ICU's buffer afterwards.
QString fromUChars(const UChar* text, int32_t length)
{
    return QString(reinterpret_cast<const QChar*>(text), length);
}

// ICU's warnings, such as a name found through a parent or default locale, are not failures and
// pass; only real errors throw.
void check(UErrorCode status, const char* what)
{
    if (U_FAILURE(status))
        throw LocaleFailure {
            QStringLiteral("%1 failed: %2").arg(QLatin1String(what), QLatin1String(u_errorName(status)))
        };
}

// The currency's symbol and name in a locale, for any currency code (the locale's own currency may be another).
struct CurrencyNames {
    QString symbol;
    QString description;
};

// Throws LocaleFailure when the code is not three units long or ICU reports an error, so a
// returned pair comes from two successful lookups.
CurrencyNames currencyNames(const QByteArray& localeIdentifier, const QString& currencyCode)
{
    if (currencyCode.size() != 3)
        throw LocaleFailure { QStringLiteral("no currency code") };
    // The fourth unit stays zero because ICU reads the code as a null-terminated text.
    UChar code[4] = {};
    for (int i = 0; i < 3; ++i)
        code[i] = currencyCode.at(i).unicode();
    auto name = [&](UCurrNameStyle style) {
        UBool isChoiceFormat = false;
        int32_t length = 0;
        // Each lookup starts with a fresh status: ICU functions do nothing when they are handed
        // one that already holds an error.
        UErrorCode status = U_ZERO_ERROR;
        const UChar* text = ucurr_getName(code, localeIdentifier.constData(), style, &isChoiceFormat, &length, &status);
        check(status, "ucurr_getName");
        return fromUChars(text, length);
    };
    return CurrencyNames { name(UCURR_SYMBOL_NAME), name(UCURR_LONG_NAME) };
}

// The language and script the user named ("en", "en-GB", "zh-Hant-TW"): the country is the region's.
QStringList languageAndScript(const QString& preferred)
{
    // The encoding is cut off before the split: "en_GB.UTF-8" gives "en" and "GB", "zh-Hant-TW"
    // gives "zh", "Hant" and "TW".
    const QStringList parts = QString(preferred)
                                  .replace(QLatin1Char('-'), QLatin1Char('_'))
                                  .section(QLatin1Char('.'), 0, 0)
                                  .split(QLatin1Char('_'));
    QStringList result { parts.value(0).toLower() };
    // A script is told by its four units and a leading letter, and is written in title case:
    // "zh_HANT" gives "zh", "Hant". A country such as "GB" is too short, and a variant such as
    // "1996" starts with a digit, so both are dropped.
    if (parts.size() > 1 && parts.at(1).size() == 4 && parts.at(1).at(0).isLetter())
        result << parts.at(1).left(1).toUpper() + parts.at(1).mid(1).toLower();
    return result;
}

// Each text falls back on its own when it is empty, so one map can mix values of the current
// locale with the US English defaults. Only the current locale and the currency code are read from
// the facts; the preferred language and the separators set apart play no part here.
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
    // The starting value suits the default "$"; a known locale replaces it with what its own
    // currency pattern says.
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

// QVariantMap iterates in key order, so the logged lines come sorted by key and not in the order
// the map was filled.
QString describe(const QVariantMap& map)
{
    QStringList lines;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        lines << QStringLiteral("    %1 = \"%2\";").arg(it.key(), it.value().toString());
    return QStringLiteral("{\n%1\n}").arg(lines.join(QLatin1Char('\n')));
}

} // namespace

QString environmentLocaleName(const char* category)
{
    // A variable that is set but empty counts as unset: with LC_ALL="" the category's own variable
    // decides.
    for (const char* variable : { "LC_ALL", category, "LANG" }) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    return QString();
}

// Nothing is cached, so a change in the environment shows at the next call.
LocaleFacts systemLocaleFacts()
{
    LocaleFacts facts;
    // A name that gives no language ("C", "POSIX", none) is the C locale, which names no currency.
    facts.current = QLocale(environmentLocaleName("LC_MONETARY"));
    facts.currencyCode = facts.current.currencySymbol(QLocale::CurrencyIsoCode);
    // LC_NUMERIC counts as the user's own separators only where it is set apart from the others.
    const QString numericName = qEnvironmentVariable("LC_NUMERIC");
    // LC_ALL overrides LC_NUMERIC in the C library, so LC_NUMERIC is considered only while LC_ALL
    // is empty. With LC_MONETARY=fr_FR and LC_NUMERIC=de_CH the currency is French and the
    // separators are Swiss.
    const bool numericApart = qEnvironmentVariable("LC_ALL").isEmpty() && !numericName.isEmpty();
    const QLocale separators = numericApart ? QLocale(numericName) : facts.current;
    facts.groupingSeparator = separators.groupSeparator();
    facts.decimalSeparator = separators.decimalPoint();
    // Read as the rest from the environment as it stands: the system locale keeps the languages it first read.
    const QStringList languages = qEnvironmentVariable("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // LANGUAGE is a list in order of preference: "de:en" gives "de". Empty entries are skipped, so
    // a lone ":" counts as no list.
    facts.firstPreferredLanguage = languages.isEmpty() ? environmentLocaleName("LC_MESSAGES") : languages.first();
    return facts;
}

// Tries the C library first and ICU second; both measure in millimetres and go through the same
// conversion to points.
QSizeF regionPaperSize()
{
    const QString name = environmentLocaleName("LC_PAPER");
    const QLocale named(name);
    // QLocale turns a name it cannot read into the C locale, so such names stop here too, before
    // either source is asked.
    if (named.language() == QLocale::C || named.language() == QLocale::AnyLanguage)
        return QSizeF();
    // An inch is 72 points and 25.4 mm, so a width of 210 mm becomes about 595.3 points.
    constexpr double pointsPerMillimetre = 72.0 / 25.4;
    const auto points
        = [&](int width, int height) { return QSizeF(width * pointsPerMillimetre, height * pointsPerMillimetre); };
    // The C library's paper for the locale, where the locale is installed (LOCPATH as the library reads it).
    if (locale_t paper = newlocale(LC_PAPER_MASK, name.toLocal8Bit().constData(), locale_t(nullptr))) {
        // The paper's measures come as numbers in the place of the text pointer.
        const auto measure = [paper](nl_item item) {
            // The union takes the number out of the pointer's storage. The pointer is not a real
            // address for these items and must not be dereferenced.
            union {
                const char* text;
                unsigned int number;
            } value {};
            value.text = nl_langinfo_l(item, paper);
            return static_cast<int>(value.number);
        };
        // Both measures are read before freelocale, because the lambda uses the locale handle.
        const int width = measure(_NL_PAPER_WIDTH);
        const int height = measure(_NL_PAPER_HEIGHT);
        freelocale(paper);
        // Measures out of range are not used; control then goes on to ICU's data as if the locale
        // were not installed.
        if (width > 0 && height > 0 && width < 10000 && height < 10000)
            return points(width, height);
    }
    // Otherwise the region's usual paper (the region is the language's own where the name gives none).
    const QByteArray identifier = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0).toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    int32_t height = 0;
    int32_t width = 0;
    // ICU takes the height before the width, the reverse of the order used by points().
    ulocdata_getPaperSize(identifier.constData(), &height, &width, &status);
    if (U_FAILURE(status) || width <= 0 || height <= 0)
        return QSizeF();
    return points(width, height);
}

QVariantMap preferredLocaleCurrencySettings()
{
    return preferredLocaleCurrencySettingsForFacts(systemLocaleFacts());
}

// The separators are made unique last, since that step has to see both of them in their final
// form.
void takePreferredLocaleCurrencySettings(LGRCurrency& currency, const QVariantMap& settings)
{
    if (settings.contains(QStringLiteral("currencySymbol")))
        currency.setSymbol(settings.value(QStringLiteral("currencySymbol")).toString());
    if (settings.contains(QStringLiteral("currencySymbolPrecedesAmounts")))
        currency.setSymbolPrecedesAmounts(settings.value(QStringLiteral("currencySymbolPrecedesAmounts")).toBool());
    if (settings.contains(QStringLiteral("currencyGroupingSeparator")))
        currency.setThousandsSeparator(settings.value(QStringLiteral("currencyGroupingSeparator")).toString());
    if (settings.contains(QStringLiteral("currencyDecimalSeparator")))
        currency.setDecimalSeparator(settings.value(QStringLiteral("currencyDecimalSeparator")).toString());
    currency.ensureSeparatorsAreUnique();
}

// Checks the facts first, then resolves names, then separators. The map is built only at the end,
// so a failure at any earlier step yields the fallback map as a whole and not a half-filled one.
QVariantMap preferredLocaleCurrencySettingsForFacts(const LocaleFacts& facts)
{
    try {
        const QLocale& current = facts.current;
        // The region is required as well as the language, since its code becomes part of the
        // locale names built below.
        if (current.language() == QLocale::C || current.language() == QLocale::AnyLanguage
            || current.territory() == QLocale::AnyTerritory)
            throw LocaleFailure { QStringLiteral("the current locale names no language and region") };
        if (facts.currencyCode.isEmpty())
            throw LocaleFailure { QStringLiteral("the current locale names no currency") };
        const QStringList preferred = languageAndScript(facts.firstPreferredLanguage);
        // The language arrives in lower case and without its encoding, so "C" and "C.UTF-8" both
        // show up as "c".
        if (preferred.value(0).isEmpty() || preferred.value(0) == QLatin1String("c"))
            throw LocaleFailure { QStringLiteral("there is no preferred language") };

        const QString language = QLocale::languageToCode(current.language());
        const QString country = QLocale::territoryToCode(current.territory());
        // The region's own defaults, without what the user changed.
        const QLocale region(language + QLatin1Char('_') + country);

        const QString preferredLanguage = preferred.at(0);
        // The language and script come from the user's preference and the country from the region:
        // "en-GB" preferred in France gives "en_FR", and "zh-Hant-TW" gives "zh_Hant_FR".
        const QString localeName = preferredLanguage
            + (preferred.size() > 1 ? QLatin1Char('_') + preferred.at(1) : QString()) + QLatin1Char('_') + country;
        // The "currency" keyword makes the identifier name the currency explicitly, as in
        // "en_FR@currency=EUR". QLocale is given the name without the keyword.
        const QString localeIdentifier = localeName + QStringLiteral("@currency=") + facts.currencyCode;
        const CurrencyNames names = currencyNames(localeIdentifier.toLatin1(), facts.currencyCode);
        // How numbers are written in the preferred locale. Where no locale of that language and region is known, the
        // language's own one stands in.
        const QLocale preferredLocale(localeName);
        // QLocale does not fail on an unknown name but settles on another locale, so the language
        // it resolved to is compared with the one asked for. Without this the number pattern could
        // belong to a different language.
        if (QLocale::languageToCode(preferredLocale.language()) != preferredLanguage)
            throw LocaleFailure { QStringLiteral("no locale for the language \"%1\"").arg(preferredLanguage) };
        LGRNumberFormatter formatter;
        formatter.setLocale(preferredLocale);
        formatter.setNumberStyle(LGRNumberFormatter::CurrencyStyle);

        // A separator equal to the region's default counts as not chosen by the user, and the
        // preferred language's one is used. In France the default decimal is a comma, so a point
        // taken from LC_NUMERIC=de_CH differs and is kept. The two separators are decided
        // independently.
        const QString grouping = facts.groupingSeparator == region.groupSeparator()
            ? formatter.currencyGroupingSeparator()
            : facts.groupingSeparator;
        const QString decimal = facts.decimalSeparator == region.decimalPoint() ? formatter.currencyDecimalSeparator()
                                                                                : facts.decimalSeparator;
        return QVariantMap {
            { QStringLiteral("language"), preferredLanguage },
            { QStringLiteral("country"), country },
            { QStringLiteral("localeIdentifier"), localeIdentifier },
            { QStringLiteral("currency"), facts.currencyCode },
            { QStringLiteral("currencySymbol"), names.symbol },
            { QStringLiteral("currencyDescription"), names.description },
            { QStringLiteral("currencyGroupingSeparator"), grouping },
            { QStringLiteral("currencyDecimalSeparator"), decimal },
            { QStringLiteral("currencySymbolPrecedesAmounts"),
                currencySymbolPrecedesAmountInFormat(formatter.positiveFormat()) },
        };
    } catch (const LocaleFailure& failure) {
        QKLog(QStringLiteral("Exception in %1:  %2")
                  .arg(QLatin1String("preferredLocaleCurrencySettings"), failure.description));
        // Both the reason and the values returned in its place are logged, as the caller cannot
        // tell a fallback map from a regular one by its keys.
        const QVariantMap settings = fallbackSettings(facts);
        QKLog(QStringLiteral("Returning %1").arg(describe(settings)));
        return settings;
    }
}

// The code may be in either case, as it is raised before the lookup; one that is not three units
// long gives an empty name.
QString currencyDisplayName(const QString& localeName, const QString& code)
{
    if (code.size() != 3)
        return QString();
    // The locale data's identifiers join their parts with "_" and carry no encoding («fr_FR.UTF-8»).
    const QByteArray identifier
        = QString(localeName).replace(QLatin1Char('-'), QLatin1Char('_')).section(QLatin1Char('.'), 0, 0).toLatin1();
    const QString upper = code.toUpper();
    UChar isoCode[4] = {};
    for (int i = 0; i < 3; ++i)
        isoCode[i] = upper.at(i).unicode();
    // ICU writes to this flag; the name is used as it comes, whatever the flag says.
    UBool isChoiceFormat = false;
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    const UChar* text
        = ucurr_getName(isoCode, identifier.constData(), UCURR_LONG_NAME, &isChoiceFormat, &length, &status);
    // Without a name the data answers the code itself.
    if (U_FAILURE(status) || !text || length <= 0)
        return QString();
    const QString name = fromUChars(text, length);
    // The comparison uses the raised code because that is what ICU echoes for a code it does not
    // know: "xyz" comes back as "XYZ" and gives an empty name.
    return name == upper ? QString() : name;
}

// "¤#,##0.00" ends in a digit place, so the symbol comes first; "#,##0.00 ¤" ends in the symbol
// and gives false, as does an empty pattern.
bool currencySymbolPrecedesAmountInFormat(const QString& format)
{
    return format.endsWith(QLatin1Char('0'));
}

} // namespace QKNSLocaleAdditions
