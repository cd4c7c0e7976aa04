#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QMetaType>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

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

// A creator's UUID as 16 bytes in the order of the hexadecimal digits of its text form (QUuid::toRfc4122()).
struct QKUUIDBytes {
    std::array<uint8_t, 16> bytes {};

    // All sixteen bytes zero: the null UUID, which stands for "no creator".
    bool isNull() const;
    QByteArray toData() const;
    // Refuses (empty result) data that is not exactly 16 bytes long.
    static std::optional<QKUUIDBytes> fromData(const QByteArray& data);
    friend bool operator==(const QKUUIDBytes& a, const QKUUIDBytes& b) = default;
};

// The form in which an identity leaves its document (pasteboard, sync): the creator's UUID itself and the number.
// The receiving document maps the UUID back to its own creator index.
struct QKEncodedUIID {
    QKUUIDBytes creator;
    int32_t number = 0;

    friend bool operator==(const QKEncodedUIID& a, const QKEncodedUIID& b) = default;
};

QKEncodedUIID LGRMakeIdeeData(const QKUUIDBytes& creator, int32_t number);
// {null UUID, a random number}: the encoded form of a placeholder.
QKEncodedUIID LGRNewRandomIdeeData();
// The number is not looked at.
bool QKIdeeDataIsNull(const QKEncodedUIID& idee);
// true when the UUIDs and the numbers are equal.
bool LGRCompareIdeeData(const QKEncodedUIID& a, const QKEncodedUIID& b);

inline size_t qHash(const UIID& idee, size_t seed = 0)
{
    return ::qHash(static_cast<quint64>(idee.packed()), seed);
}

template <> struct std::hash<UIID> {
    size_t operator()(const UIID& idee) const noexcept { return std::hash<uint64_t>()(idee.packed()); }
};

// Identities travel in QVariant (lists, dictionaries, user info of notifications).
Q_DECLARE_METATYPE(UIID)
Q_DECLARE_METATYPE(QKEncodedUIID)
Q_DECLARE_METATYPE(QKUUIDBytes)
