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
    importfuzz::checkDate(values.dateStringToDateNumber(text));
    importfuzz::checkDate(LGROFXImport::dateStringToDateNumber(text));
    const QString cleaned = values.tweakAmountString(text);
    for (QChar c : cleaned)
        if (!(c.isDigit() || c == u'.' || c == u'-'))
            importfuzz::fail("a cleaned amount with another character");
    if (!std::isfinite(LGRImportTextValues::amountValue(cleaned)) || !std::isfinite(LGROFXImport::amountValue(text)))
        importfuzz::fail("an amount that is not finite");
    return 0;
}
