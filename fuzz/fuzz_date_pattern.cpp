// Dates read by a pattern (imported files, typed dates). The input is "pattern NUL text" after a byte that picks the
// locale and the zone. A date that reads is a real date and can be written with the same pattern.

#include "FuzzSupport.h"

#include "foundation/QKDateFormatter.h"
#include "foundation/QKDateFormatterPatterns.h"

#include <QTimeZone>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lwfuzz::Input input { data, size };
    const uint8_t choice = input.takeByte();
    static const char* const locales[] = { "en_US", "de_DE", "fr_FR", "ja_JP", "ar_EG", "C" };
    const QLocale locale(QString::fromLatin1(locales[choice % 6]));
    const std::optional<QTimeZone> zone
        = (choice & 0x80) ? std::optional<QTimeZone>(QTimeZone(QByteArrayLiteral("America/New_York"))) : std::nullopt;
    const QString pattern = QString::fromUtf8(input.takeUntil('\0'));
    const QString text = QString::fromUtf8(input.rest());

    QKDateFormatterPatterns::patternFromTokens(QKDateFormatterPatterns::tokenize(pattern));
    QKDateFormatterPatterns::patternFromQtFormat(pattern);
    const QDateTime date = QKDateFormatterPatterns::parse(text, pattern, locale, zone);
    if (date.isValid())
        QKDateFormatterPatterns::format(date, pattern, locale, zone);

    QKDateFormatter formatter;
    formatter.setLocale(locale);
    formatter.setTimeZone(zone);
    formatter.setDateFormat(pattern);
    QVariant value;
    QString error;
    if (formatter.getObjectValueForStringErrorDescription(&value, text, &error)) {
        LW_FUZZ_CHECK(value.toDateTime().isValid());
        formatter.stringForObjectValue(value);
    } else {
        LW_FUZZ_CHECK(!error.isEmpty());
    }
    return 0;
}
