#pragma once

// Shared by the fuzz programs: turning bytes into the inputs a reader takes, and checking a property of the result.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A property that fails is a finding like a crash: say which and stop, so libFuzzer keeps the input.
#define LW_FUZZ_CHECK(condition)                                                                                      \
    do {                                                                                                              \
        if (!(condition)) {                                                                                           \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition);                     \
            std::fflush(stderr);                                                                                      \
            std::abort();                                                                                             \
        }                                                                                                             \
    } while (false)

namespace lwfuzz {

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// One scratch folder for the whole run, made on first use and never destroyed, so no destructor of it runs at exit
// however the fuzzer ends the process.
inline const QString& scratchDirectory()
{
    static QTemporaryDir* folder = new QTemporaryDir;
    static const QString path = folder->path();
    return path;
}

// Reads one choice byte from the front of the input (0 once it is used up), so one input picks among options and
// still carries its text.
struct Input {
    const uint8_t* data;
    size_t size;

    uint8_t takeByte()
    {
        if (size == 0)
            return 0;
        const uint8_t b = *data;
        ++data;
        --size;
        return b;
    }

    // The bytes up to the first `separator` (or all of them), consuming the separator.
    QByteArray takeUntil(char separator)
    {
        size_t n = 0;
        while (n < size && data[n] != uint8_t(separator))
            ++n;
        const QByteArray part = bytes(data, n);
        const size_t used = n < size ? n + 1 : n;
        data += used;
        size -= used;
        return part;
    }

    QByteArray rest() const { return bytes(data, size); }
};

} // namespace lwfuzz
