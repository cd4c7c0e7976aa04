// Links: lw_import_readers
#include "ImportResultCheck.h"

#include "import/readers/LGRQuickenImport.h"

#include <cstddef>
#include <cstdint>

// Runs the fuzzer's bytes through the same store-image check, instantiated here for
// LGRQuickenImport.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return importfuzz::fuzzStoreImage<LGRQuickenImport>(data, size);
}
