// Links: lw_import_readers
#include "ImportResultCheck.h"

#include "import/readers/LGRImportTextValues.h"
#include "import/readers/LGROFXImport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    LGRImportTextValues values;
    values.setDateFormat(data[0] % 16);
    if (data[0] & 0x10) {
        values.setDecimalSeparator(QStringLiteral(","));
        values.setThousandsSeparator(QStringLiteral("."));
    }
    if (data[0] & 0x20)
        values.setThousandsSeparator(QStringLiteral(""));
    else if (data[0] & 0x40)
        values.setThousandsSeparator(QStringLiteral("\u2019"));
    importfuzz::checkDate(values.dateStringToDateNumber(text));
    importfuzz::checkDate(LGROFXImport::dateStringToDateNumber(text));
    // An amount written as meant with some separators is an amount text with them, and the separators chosen for a
    // file's amounts are the given ones or a pair that reads every one of them.
    if (LGRImportTextValues::isAmountWrittenWithSeparators(text, values.decimalSeparator(), values.thousandsSeparator())
        && !values.isAmountText(text))
        importfuzz::fail("written as meant but no amount text");
    const QStringList amounts = text.split(u'\n');
    const auto [decimal, thousands]
        = LGRImportTextValues::separatorsForAmounts(amounts, values.decimalSeparator(), values.thousandsSeparator());
    if (decimal != values.decimalSeparator() || thousands != values.thousandsSeparator())
        for (const QString& amount : amounts)
            if (!LGRImportTextValues::isAmountWrittenWithSeparators(amount, decimal, thousands))
                importfuzz::fail("separators chosen that do not read every amount");
    // Where an apostrophe groups thousands, any apostrophe is it: the text reads the same with the keyboard's.
    if (values.thousandsSeparator() == QStringLiteral("\u2019")) {
        QString typed = text;
        typed.replace(QChar(0x2019), QLatin1Char('\''));
        if (values.isAmountText(typed) != values.isAmountText(text)
            || values.tweakAmountString(typed) != values.tweakAmountString(text))
            importfuzz::fail("the keyboard's apostrophe read otherwise than the region's");
    }
    const QString cleaned = values.tweakAmountString(text);
    for (QChar c : cleaned)
        if (!(c.isDigit() || c == u'.' || c == u'-'))
            importfuzz::fail("a cleaned amount with another character");
    if (!std::isfinite(LGRImportTextValues::amountValue(cleaned)) || !std::isfinite(LGROFXImport::amountValue(text)))
        importfuzz::fail("an amount that is not finite");
    return 0;
}
