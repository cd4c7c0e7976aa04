// Links: lw_import_readers
#include "ImportResultCheck.h"

#include "foundation/QKStringEncodings.h"
#include "import/readers/LGRQIFImport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    importfuzz::quietLog();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first byte picks the options, so one input explores several readings of the same text.
    const uint8_t options = size > 0 ? data[0] : 0;
    LGRQIFImport reader(LGRImportSupport::decodeImportData(bytes, QKWindowsCP1252StringEncoding));
    reader.setDateFormat(options % 16);
    if (options & 0x10) {
        reader.setDecimalSeparator(QStringLiteral(","));
        reader.setThousandsSeparator(QStringLiteral("."));
    }
    reader.setImportSplitLineItems(!(options & 0x20));
    reader.setSwapOptions_Category(options & 0x40 ? 2 : 0);
    // The names the options window shows are found in the bytes before they are decoded: they must be the names of
    // the decoded text.
    const uint64_t encoding = options & 0x80 ? QKUTF8StringEncoding : QKWindowsCP1252StringEncoding;
    const bool chosen = options & 0x08;
    if (auto lean = LGRQIFImport::importWithDataEncoding(bytes, QStringLiteral("f.qif"), encoding, chosen);
        lean && lean->textIsPending()) {
        const QStringList names = lean->accountNames();
        const LGRQIFImport full(LGRImportSupport::decodeImportData(bytes, encoding, chosen));
        const QString text = lean->dataString(); // decodes the kept bytes
        if (names != full.accountNames() || names != lean->accountNames() || text != full.dataString())
            importfuzz::fail("the names found in the bytes differ from those of the text");
    }
    // The amounts the options window looks at are lines of the text.
    for (const QString& amount : reader.amountTexts(50))
        if (amount.isEmpty() || amount.contains(u'\r'))
            importfuzz::fail("an amount text that is no line's value");
    const QVariantMap result = reader.parse();
    importfuzz::checkResult(result);
    // A name in two letter cases is one account, so no entry may be read twice.
    qsizetype inAccounts = 0;
    for (const QVariant& account : result.value(LGRImportKeys::accounts).toList())
        inAccounts += account.toMap().value(LGRImportKeys::entries).toList().size();
    if (inAccounts > 0 && inAccounts != result.value(LGRImportKeys::entries).toList().size())
        importfuzz::fail("accounts and all entries disagree");
    return 0;
}
