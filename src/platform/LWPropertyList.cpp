/*
 * Tells binary property lists from XML ones by their first bytes, hands the data to the matching
 * half in LWPropertyListPrivate and turns whatever goes wrong into a message. The readers for
 * files and dictionaries are thin layers over readData, so the format is chosen in one place.
 * Writing encodes the value in memory before the target is opened, so a value that cannot be
 * stored leaves the disk alone.
 */
#include "platform/LWPropertyList.h"

#include "platform/LWPropertyListPrivate.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace LWPropertyList {

using LWPropertyListPrivate::tr;

namespace {

// T only fixes the type of the empty optional, so a reader can return the result as it is;
// writeXMLFile answers a bool and drops it.
template <typename T> std::optional<T> failure(QString* errorMessage, const QString& message)
{
    if (errorMessage)
        *errorMessage = message;
    return std::nullopt;
}

std::optional<QByteArray> readWholeFile(const QString& path, QString* errorMessage)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure<QByteArray>(
            errorMessage, tr("The file \"%1\" could not be opened: %2").arg(path, file.errorString()));
    QByteArray data = file.readAll();
    // readAll cannot report an error itself: what came before a failure looks like a whole file
    // until error() is asked.
    if (file.error() != QFileDevice::NoError)
        return failure<QByteArray>(
            errorMessage, tr("The file \"%1\" could not be read: %2").arg(path, file.errorString()));
    return data;
}

} // namespace

std::optional<QVariant> readData(const QByteArray& data, Options options, QString* errorMessage, Format* format)
{
    if (errorMessage)
        errorMessage->clear();
    // The version digits are left out of the test, so a list starting with "bplist15" goes to
    // readBinary and is refused there for its version instead of failing as broken XML.
    if (data.startsWith("bplist")) {
        if (format)
            *format = Format::Binary;
        return LWPropertyListPrivate::readBinary(data, options, errorMessage);
    }
    if (format)
        *format = Format::XML;
    if (data.trimmed().isEmpty())
        return failure<QVariant>(errorMessage, tr("The property list is empty."));
    return LWPropertyListPrivate::readXML(data, options, errorMessage);
}

std::optional<QVariant> readFile(const QString& path, Options options, QString* errorMessage, Format* format)
{
    std::optional<QByteArray> data = readWholeFile(path, errorMessage);
    if (!data)
        return std::nullopt;
    QString why;
    std::optional<QVariant> value = readData(*data, options, &why, format);
    if (!value)
        return failure<QVariant>(errorMessage, tr("The file \"%1\" is no readable property list: %2").arg(path, why));
    return value;
}

std::optional<QVariantMap> dictionaryFromData(const QByteArray& data, Options options, QString* errorMessage)
{
    std::optional<QVariant> value = readData(data, options, errorMessage);
    if (!value)
        return std::nullopt;
    // toMap answers an empty map for an array or a string, so the type has to be tested first.
    if (value->metaType().id() != QMetaType::QVariantMap)
        return failure<QVariantMap>(errorMessage, tr("The property list does not hold a dictionary."));
    return value->toMap();
}

std::optional<QVariantMap> dictionaryFromFile(const QString& path, Options options, QString* errorMessage)
{
    std::optional<QVariant> value = readFile(path, options, errorMessage);
    if (!value)
        return std::nullopt;
    if (value->metaType().id() != QMetaType::QVariantMap)
        return failure<QVariantMap>(errorMessage, tr("The file \"%1\" does not hold a dictionary.").arg(path));
    return value->toMap();
}

std::optional<QByteArray> toXMLData(const QVariant& value, Options options, QString* errorMessage)
{
    if (errorMessage)
        errorMessage->clear();
    return LWPropertyListPrivate::writeXML(value, options, errorMessage);
}

bool isPropertyListValue(const QVariant& value, Options options)
{
    // Builds the whole XML text and drops it, so the test costs as much as writing.
    return LWPropertyListPrivate::writeXML(value, options, nullptr).has_value();
}

bool isNumber(const QVariant& value)
{
    // Listed by type because a convertibility test would also let the string "5" through.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isNumberOrBoolean(const QVariant& value)
{
    return value.typeId() == QMetaType::Bool || isNumber(value);
}

bool writeXMLFile(const QVariant& value, const QString& path, Options options, QString* errorMessage)
{
    QString why;
    std::optional<QByteArray> data = toXMLData(value, options, &why);
    if (!data) {
        failure<bool>(errorMessage, tr("The property list for \"%1\" could not be made: %2").arg(path, why));
        return false;
    }
    // QSaveFile writes a temporary file in the same folder and renames it over the target only after it was flushed
    // to disk; until commit() succeeds, the old file is untouched.
    QSaveFile file(path);
    // With the fallback, QSaveFile would write straight into the target where no temporary file
    // can be made; without it, open fails and the old file stands.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        failure<bool>(errorMessage, tr("The file \"%1\" could not be written: %2").arg(path, file.errorString()));
        return false;
    }
    if (file.write(*data) != data->size() || !file.commit()) {
        // Taken first, since cancelWriting puts an error text of its own in its place.
        const QString reason = file.errorString();
        file.cancelWriting();
        failure<bool>(errorMessage, tr("The file \"%1\" could not be written: %2").arg(path, reason));
        return false;
    }
    if (errorMessage)
        errorMessage->clear();
    return true;
}

} // namespace LWPropertyList
