/*
 * Converts identities to and from text, bytes, boxed values and database columns. The text readers
 * give an identity for any text, falling back to a fresh one when there is no hyphen, while the
 * byte and boxed readers answer empty when the input does not fit. Numbers are stored in a fixed
 * byte order, so the data does not depend on the machine.
 */
#include "foundation/QKUIIDAdditions.h"

#include "foundation/QKNSStringAdditions.h"

#include <QList>
#include <QUuid>
#include <QtEndian>
#include <cstring>

namespace {

int32_t intValueOfPart(const QString& text)
{
    return QKNSStringAdditions::intValue(text);
}

} // namespace

namespace QKNSStringAdditions {

QString stringFromUIID(const UIID& idee)
{
    return QString::number(idee.creator) + QLatin1Char('-') + QString::number(idee.number);
}

UIID asUIID(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() < 2)
        return LGRNewRandomIdee();
    // "12-34-56" gives {12, 34}. A leading minus makes the first part empty, so "-3-5" gives {0,
    // 3}.
    return LGRMakeIdee(intValueOfPart(parts.at(0)), intValueOfPart(parts.at(1)));
}

QKEncodedUIID asEncodedUIID(const QString& text)
{
    QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() < 2)
        return LGRNewRandomIdeeData();
    // The number must be taken off first: a UUID text has hyphens of its own, and joining the
    // remaining parts restores it.
    const int32_t number = intValueOfPart(parts.takeLast());
    const QUuid uuid = QUuid::fromString(parts.join(QLatin1Char('-')));
    QKEncodedUIID result;
    result.number = number;
    // A UUID that does not parse leaves the creator at its initial value; the number is kept
    // either way.
    if (!uuid.isNull()) {
        if (const auto bytes = QKUUIDBytes::fromData(uuid.toRfc4122()))
            result.creator = *bytes;
    }
    return result;
}

} // namespace QKNSStringAdditions

namespace QKNSDataAdditions {

namespace {
constexpr qsizetype UIIDDataLength = 8;
constexpr qsizetype EncodedUIIDDataLength = 20;
} // namespace

QByteArray dataWithUIID(const UIID& idee)
{
    QByteArray data(UIIDDataLength, '\0');
    // Creator 1 and number 258 become the bytes 01 00 00 00 02 01 00 00.
    qToLittleEndian<qint32>(idee.creator, data.data());
    qToLittleEndian<qint32>(idee.number, data.data() + 4);
    return data;
}

std::optional<UIID> asUIID(const QByteArray& data)
{
    // The reads below do not check bounds, so the length must be checked first.
    if (data.size() < UIIDDataLength)
        return std::nullopt;
    return LGRMakeIdee(qFromLittleEndian<qint32>(data.constData()), qFromLittleEndian<qint32>(data.constData() + 4));
}

QByteArray dataWithEncodedUIID(const QKEncodedUIID& idee)
{
    QByteArray data(EncodedUIIDDataLength, '\0');
    std::memcpy(data.data(), idee.creator.bytes.data(), idee.creator.bytes.size());
    // The number starts right after the 16 UUID bytes, which are copied unchanged.
    qToLittleEndian<qint32>(idee.number, data.data() + 16);
    return data;
}

std::optional<QKEncodedUIID> asEncodedUIID(const QByteArray& data)
{
    if (data.size() < EncodedUIIDDataLength)
        return std::nullopt;
    QKEncodedUIID result;
    std::memcpy(result.creator.bytes.data(), data.constData(), result.creator.bytes.size());
    result.number = qFromLittleEndian<qint32>(data.constData() + 16);
    return result;
}

} // namespace QKNSDataAdditions

namespace QKNSValueAdditions {

namespace {
template <typename T> std::optional<T> valueOf(const QVariant& value)
{
    // The type must match exactly. Without this test QVariant could convert another type, or hand
    // back a default value that looks like a stored identity.
    if (value.metaType() != QMetaType::fromType<T>())
        return std::nullopt;
    return value.value<T>();
}
} // namespace

QVariant valueWithUIID(const UIID& idee)
{
    return QVariant::fromValue(idee);
}

std::optional<UIID> UIIDValue(const QVariant& value)
{
    return valueOf<UIID>(value);
}

QVariant valueWithEncodedUIID(const QKEncodedUIID& idee)
{
    return QVariant::fromValue(idee);
}

std::optional<QKEncodedUIID> encodedUIIDValue(const QVariant& value)
{
    return valueOf<QKEncodedUIID>(value);
}

QVariant valueWithCFUUIDBytes(const QKUUIDBytes& bytes)
{
    return QVariant::fromValue(bytes);
}

std::optional<QKUUIDBytes> CFUUIDBytesValue(const QVariant& value)
{
    return valueOf<QKUUIDBytes>(value);
}

} // namespace QKNSValueAdditions

// The statement must stand on a row. A stored 4294967295 reads as -1, and an SQL NULL reads as 0.
UIID QKsqlite3_columnUIID(sqlite3_stmt* stmt, int i)
{
    // Cut to the low 32 bits through the unsigned type, so values beyond 32 bits wrap the way the stored files expect.
    const auto creator = static_cast<uint32_t>(static_cast<uint64_t>(sqlite3_column_int64(stmt, i)));
    const auto number = static_cast<uint32_t>(static_cast<uint64_t>(sqlite3_column_int64(stmt, i + 1)));
    return LGRMakeIdee(static_cast<int32_t>(creator), static_cast<int32_t>(number));
}
