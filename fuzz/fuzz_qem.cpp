// Links: lw_import_readers
#include "ImportResultCheck.h"

#include "import/readers/LGRQEMImport.h"

#include <cstddef>
#include <cstdint>

// Runs the fuzzer's bytes through the shared store-image check, instantiated here for
// LGRQEMImport.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return importfuzz::fuzzStoreImage<LGRQEMImport>(data, size);
}
