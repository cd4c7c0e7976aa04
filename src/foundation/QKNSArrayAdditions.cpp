/*
 * Converts lists of QVariant to and from property-list bytes, joins them as number text, and
 * filters them down to existing files of wanted MIME types. The joins and filters walk their list
 * once and hand elements to file-local helpers, which pick a conversion from the variant's stored
 * type or test one path on disk. Input lists are only read, and nothing is kept between calls.
 */
#include "foundation/QKNSArrayAdditions.h"

#include "foundation/QKNSStringAdditions.h"
#include "foundation/QKRounding.h"

#include "platform/LWPropertyList.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <limits>

namespace QKNSArrayAdditions {

namespace {

// The platform's integer value of an object: numbers truncated toward zero, texts by their leading integer.
qlonglong integerValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // A float widens to double exactly, so both floating types can share this path.
        return QKSaturatedInt64(value.toDouble());
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return QKNSStringAdditions::integerValue(value.toString());
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default:
        // Integers and types without a case of their own use QVariant's conversion, which gives 0
        // when it cannot convert.
        return value.toLongLong();
    }
}

double doubleValue(const QVariant& value)
{
    // QVariant's own conversion gives 0 for text that is not a number from end to end, such as "12
    // km", so text goes to the string helper.
    if (value.metaType().id() == QMetaType::QString || value.metaType().id() == QMetaType::QByteArray)
        return QKNSStringAdditions::doubleValue(value.toString());
    return value.toDouble();
}

bool matches(const QString& path, const QStringList& types)
{
    const QFileInfo info(path);
    // The MIME lookup can judge by name alone, so a missing song.wav has to be turned away before
    // it. A symbolic link whose target is gone counts as missing too.
    if (path.isEmpty() || !info.exists())
        return false;
    const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(info);
    if (!type.isValid())
        return false;
    for (const QString& wanted : types) {
        if (type.inherits(wanted))
            return true;
    }
    return false;
}

} // namespace

std::optional<QVariantList> initWithData(const QByteArray& data)
{
    std::optional<QVariant> value = LWPropertyList::readData(data, LWPropertyList::Strict);
    // A valid property list may have a dictionary, text or number at its root; those are rejected
    // here instead of being converted to a list.
    if (!value || value->metaType().id() != QMetaType::QVariantList)
        return std::nullopt;
    return value->toList();
}

std::optional<QByteArray> data(const QVariantList& array)
{
    return LWPropertyList::toXMLData(array, LWPropertyList::Strict);
}

QString componentsJoinedAsIntegerNumbersSeparatedByString(const QVariantList& array, const QString& separator)
{
    QStringList texts;
    texts.reserve(array.size());
    for (const QVariant& element : array)
        texts.append(QString::number(integerValue(element)));
    return texts.join(separator);
}

QString componentsJoinedAsDoubleNumbersSeparatedByString(const QVariantList& array, const QString& separator)
{
    QStringList texts;
    texts.reserve(array.size());
    for (const QVariant& element : array)
        texts.append(QString::number(doubleValue(element), 'f', 6));
    return texts.join(separator);
}

QStringList pathsMatchingTypes(const QVariantList& paths, const QStringList& types)
{
    QStringList result;
    for (const QVariant& element : paths) {
        if (element.metaType().id() != QMetaType::QString)
            continue;
        const QString path = element.toString();
        // The duplicate test comes first, so a path already accepted costs no second disk and MIME
        // lookup.
        if (!result.contains(path) && matches(path, types))
            result.append(path);
    }
    return result;
}

QList<QUrl> URLsMatchingTypes(const QVariantList& urls, const QStringList& types)
{
    QList<QUrl> result;
    for (const QVariant& element : urls) {
        if (element.metaType().id() != QMetaType::QUrl)
            continue;
        const QUrl url = element.toUrl();
        // toLocalFile gives an empty text for URLs that are not files, hence the scheme test
        // before it.
        if (url.isLocalFile() && !result.contains(url) && matches(url.toLocalFile(), types))
            result.append(url);
    }
    return result;
}

} // namespace QKNSArrayAdditions
