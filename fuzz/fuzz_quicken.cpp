// Links: lw_import_readers
#include "ImportResultCheck.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "import/readers/LGRQuickenImport.h"

#include <cstddef>
#include <cstdint>

// The input is a store image, opened read-only in memory: a damaged or hostile store must give either a whole
// result or a failed parse with its reason collected.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        QKLogSetSink([](const QString&) {});
        return true;
    }();
    (void)quiet;
    auto reader = LGRQuickenImport::importWithStoreImage(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (reader) {
        const QVariantMap result = reader->parse();
        if (reader->parseFailed() != result.isEmpty())
            importfuzz::fail("a failed parse with a result, or an empty result without a failure");
        if (reader->parseFailed() && !QKErrorController::errorControllerForCurrentThread()->hasActualErrors())
            importfuzz::fail("a failed parse without a collected error");
        importfuzz::checkResult(result);
    }
    QKErrorController::errorControllerForCurrentThread()->removeAllErrors();
    return 0;
}
