#include "platform/LWProcessHeap.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

bool LWReserveLargePageHeap(std::size_t bytes)
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    // The main heap grows by this much beyond each request, and a trim keeps as much: the room stays one stretch.
    if (bytes == 0 || bytes > std::size_t(INT32_MAX) || mallopt(M_TOP_PAD, int(bytes)) != 1)
        return false;
    const auto pageSize = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto before = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    // Small blocks come from the main heap until what is left of it runs out; the next one makes it grow by the room.
    std::vector<void*> blocks;
    constexpr std::size_t blockSize = 64 * 1024;
    for (int i = 0; i < 64 && reinterpret_cast<std::uintptr_t>(::sbrk(0)) == before; ++i) {
        void* block = std::malloc(blockSize);
        if (!block)
            break;
        blocks.push_back(block);
    }
    for (void* block : blocks)
        std::free(block);
    const auto after = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    if (after <= before)
        return false;
    const std::uintptr_t start = (before + pageSize - 1) & ~(pageSize - 1);
    return ::madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE) == 0;
#else
    (void)bytes;
    return false;
#endif
}
