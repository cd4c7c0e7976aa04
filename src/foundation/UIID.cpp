/*
 * Builds, tests and orders record identities in two forms: creator index with number, and creator
 * UUID with number. Placeholders are told by the creator alone, so two of them made with different
 * random numbers are both null and yet unequal.
 */
#include "foundation/UIID.h"

#include <cstdlib>
#include <cstring>

UIID LGRMakeIdee(int32_t creator, int32_t number)
{
    return UIID { creator, number };
}

UIID LGRNewRandomIdee()
{
    // random() gives 0 to 2147483647, so the cast loses nothing and the number is not negative.
    return UIID { QKNullCreator, static_cast<int32_t>(random()) };
}

UIID LGRNewRandomReservedIdee()
{
    return UIID { QKReservedCreator, static_cast<int32_t>(random()) };
}

bool QKIdeeIsNull(const UIID& idee)
{
    return idee.creator == QKNullCreator;
}

bool QKIdeeIsReserved(const UIID& idee)
{
    return idee.creator == QKReservedCreator;
}

bool LGREqualIdees(const UIID& a, const UIID& b)
{
    return a.creator == b.creator && a.number == b.number;
}

int LGRCompareIdees(const UIID& a, const UIID& b)
{
    // A greater creator decides before the numbers are looked at: {2, 5} against {1, 9} gives -1.
    if (a.creator != b.creator)
        return a.creator > b.creator ? -1 : 1;
    if (a.number != b.number)
        return a.number > b.number ? -1 : 1;
    return 0;
}

bool QKUUIDBytes::isNull() const
{
    for (const uint8_t byte : bytes)
        if (byte != 0)
            return false;
    return true;
}

QByteArray QKUUIDBytes::toData() const
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

std::optional<QKUUIDBytes> QKUUIDBytes::fromData(const QByteArray& data)
{
    QKUUIDBytes result;
    // The copy below takes a fixed sixteen bytes, so a shorter array must be turned away first or
    // it would be read past its end.
    if (data.size() != static_cast<qsizetype>(result.bytes.size()))
        return std::nullopt;
    std::memcpy(result.bytes.data(), data.constData(), result.bytes.size());
    return result;
}

QKEncodedUIID LGRMakeIdeeData(const QKUUIDBytes& creator, int32_t number)
{
    return QKEncodedUIID { creator, number };
}

QKEncodedUIID LGRNewRandomIdeeData()
{
    return QKEncodedUIID { QKUUIDBytes {}, static_cast<int32_t>(random()) };
}

bool QKIdeeDataIsNull(const QKEncodedUIID& idee)
{
    return idee.creator.isNull();
}

bool LGRCompareIdeeData(const QKEncodedUIID& a, const QKEncodedUIID& b)
{
    return a.creator == b.creator && a.number == b.number;
}
