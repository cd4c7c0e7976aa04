#include "foundation/QKNSArrayAdditions.h"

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
    case QMetaType::Float: {
        const double real = value.toDouble();
        if (!(real > -9.2e18 && real < 9.2e18))
            return real > 0 ? std::numeric_limits<qlonglong>::max() : std::numeric_limits<qlonglong>::min();
        return static_cast<qlonglong>(real);
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = value.toString().trimmed();
        qsizetype end = 0;
        if (end < text.size() && (text.at(end) == u'-' || text.at(end) == u'+'))
            ++end;
        while (end < text.size() && text.at(end).unicode() >= u'0' && text.at(end).unicode() <= u'9')
            ++end;
        bool ok = false;
        const qlonglong integer = text.left(end).toLongLong(&ok);
        return ok ? integer : 0;
    }
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return value.toLongLong();
    }
}

double doubleValue(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QString || value.metaType().id() == QMetaType::QByteArray) {
        bool ok = false;
        const double real = value.toString().trimmed().toDouble(&ok);
        return ok ? real : 0.0;
    }
    return value.toDouble();
}

bool matches(const QString& path, const QStringList& types)
{
    const QFileInfo info(path);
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
        if (url.isLocalFile() && !result.contains(url) && matches(url.toLocalFile(), types))
            result.append(url);
    }
    return result;
}

} // namespace QKNSArrayAdditions
