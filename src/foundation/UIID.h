#pragma once

#include <QHashFunctions>
#include <cstdint>
#include <functional>

// The identity of every stored record: the index of its creator's UUID in the document's creator list, and its
// number under that creator. As one 64-bit value the creator is the low half.
struct UIID {
    int32_t creator = 0;
    int32_t number = 0;

    uint64_t packed() const
    {
        return static_cast<uint64_t>(static_cast<uint32_t>(creator))
            | (static_cast<uint64_t>(static_cast<uint32_t>(number)) << 32);
    }
    friend bool operator==(const UIID& a, const UIID& b) = default;
};

// The creator of "no record"; placeholders pair it with a random number.
constexpr int32_t QKNullCreator = 2147483647;
// A second placeholder kind; no record is ever given it.
constexpr int32_t QKReservedCreator = 2147483646;

UIID LGRMakeIdee(int32_t creator, int32_t number);
UIID LGRNewRandomIdee();
UIID LGRNewRandomReservedIdee();
bool QKIdeeIsNull(const UIID& idee);
bool QKIdeeIsReserved(const UIID& idee);
bool LGREqualIdees(const UIID& a, const UIID& b);
// -1 when a is the greater identity, 1 when it is the smaller, 0 when equal; creator first, then number.
int LGRCompareIdees(const UIID& a, const UIID& b);

inline size_t qHash(const UIID& idee, size_t seed = 0)
{
    return ::qHash(static_cast<quint64>(idee.packed()), seed);
}

template <>
struct std::hash<UIID> {
    size_t operator()(const UIID& idee) const noexcept { return std::hash<uint64_t>()(idee.packed()); }
};
