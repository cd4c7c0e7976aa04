// Links: lw_import_readers
#include "ImportResultCheck.h"

#include "import/readers/LGROFXImport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    importfuzz::quietLog();
    auto reader = LGROFXImport::importWithData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!reader)
        return 0;
    reader->setSwapOptions_ReferenceNumber(LGROFXImport::ToNumber);
    // No statement chosen, the first, or the second: what the file does not offer, and a chosen statement's
    // emptiness, are said in the result's notes.
    reader->setImportAccount(int32_t(size % 3) - 1);
    const QVariantMap result = reader->parse();
    // Investment and bank lines carry no split lines; loan lines are fitted to the payment.
    importfuzz::checkResult(result);
    return 0;
}
