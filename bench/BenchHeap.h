#pragma once

// Counts the process's heap: every malloc, calloc, realloc, aligned allocation and free of the program and of the
// libraries it loads (Qt's strings and lists, the C++ runtime's new, SQLite's pages) passes through the functions
// below, which hand the work to the C library and keep the bytes in use and their highest mark. Include it in one
// benchmark program only: it replaces the C library's allocator entry points for the whole process.

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <malloc.h>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace benchheap {

inline std::atomic<int64_t> g_inUse { 0 };
inline std::atomic<int64_t> g_peak { 0 };

inline void added(void* pointer)
{
    if (!pointer)
        return;
    const int64_t size = int64_t(malloc_usable_size(pointer));
    const int64_t now = g_inUse.fetch_add(size, std::memory_order_relaxed) + size;
    int64_t peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

inline void removed(void* pointer)
{
    if (pointer)
        g_inUse.fetch_sub(int64_t(malloc_usable_size(pointer)), std::memory_order_relaxed);
}

// The bytes in use now; the highest mark is moved down to it, so that the next peak is that of what follows.
inline int64_t startPeak()
{
    const int64_t now = g_inUse.load();
    g_peak.store(now);
    return now;
}

inline int64_t peak()
{
    return g_peak.load();
}

} // namespace benchheap

extern "C" {

void* malloc(size_t size)
{
    void* pointer = __libc_malloc(size);
    benchheap::added(pointer);
    return pointer;
}

void* calloc(size_t count, size_t size)
{
    void* pointer = __libc_calloc(count, size);
    benchheap::added(pointer);
    return pointer;
}

void* realloc(void* old, size_t size)
{
    benchheap::removed(old);
    void* pointer = __libc_realloc(old, size);
    // A failed reallocation leaves the old block as it was.
    benchheap::added(pointer ? pointer : (size ? old : nullptr));
    return pointer;
}

void* reallocarray(void* old, size_t count, size_t size)
{
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(old, bytes);
}

void free(void* pointer)
{
    benchheap::removed(pointer);
    __libc_free(pointer);
}

void* memalign(size_t alignment, size_t size)
{
    void* pointer = __libc_memalign(alignment, size);
    benchheap::added(pointer);
    return pointer;
}

void* aligned_alloc(size_t alignment, size_t size)
{
    return memalign(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size)
{
    void* pointer = memalign(alignment, size);
    if (!pointer)
        return ENOMEM;
    *result = pointer;
    return 0;
}

void* valloc(size_t size)
{
    return memalign(4096, size);
}

void* pvalloc(size_t size)
{
    return memalign(4096, (size + 4095) & ~size_t(4095));
}

} // extern "C"
