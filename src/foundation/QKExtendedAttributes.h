#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// Extended attributes of items. Names without a namespace live in the "user." namespace, where an ordinary process
// may keep them ("com.orlix.x" is stored as "user.com.orlix.x"); listings answer the names the same way, and the
// other namespaces (security, system, trusted) belong to the system and are left out.
namespace QKNSFileManagerAdditions {

QStringList extendedAttributeNamesOfItemAtPath(const QString& path);
// The value; nothing when it is missing, empty, or changes size while being read.
std::optional<QByteArray> extendedAttributeOfItemAtPath(const QString& name, const QString& path);
// Creates the attribute; fails when it exists already. A null value writes an empty one.
bool setExtendedAttributeNameOfItemAtPath(const QByteArray& value, const QString& name, const QString& path);
bool removeExtendedAttributeFromItemAtPath(const QString& name, const QString& path);
bool removeExtendedAttributesFromItemAtPath(const QString& path);
bool copyExtendedAttributesFromItemAtPathToItemAtPath(const QString& source, const QString& destination);
bool replaceExtendedAttributesOfItemAtPathWithExtendedAttributesOfItemAtPath(
    const QString& target, const QString& source);

// The same for file URLs.
inline QStringList extendedAttributeNamesOfItemAtURL(const QUrl& url)
{
    return extendedAttributeNamesOfItemAtPath(url.toLocalFile());
}
inline std::optional<QByteArray> extendedAttributeOfItemAtURL(const QString& name, const QUrl& url)
{
    return extendedAttributeOfItemAtPath(name, url.toLocalFile());
}
inline bool setExtendedAttributeNameOfItemAtURL(const QByteArray& value, const QString& name, const QUrl& url)
{
    return setExtendedAttributeNameOfItemAtPath(value, name, url.toLocalFile());
}
inline bool removeExtendedAttributeFromItemAtURL(const QString& name, const QUrl& url)
{
    return removeExtendedAttributeFromItemAtPath(name, url.toLocalFile());
}
inline bool removeExtendedAttributesFromItemAtURL(const QUrl& url)
{
    return removeExtendedAttributesFromItemAtPath(url.toLocalFile());
}
inline bool copyExtendedAttributesFromItemAtURLToItemAtURL(const QUrl& source, const QUrl& destination)
{
    return copyExtendedAttributesFromItemAtPathToItemAtPath(source.toLocalFile(), destination.toLocalFile());
}
inline bool replaceExtendedAttributesOfItemAtURLWithExtendedAttributesOfItemAtURL(
    const QUrl& target, const QUrl& source)
{
    return replaceExtendedAttributesOfItemAtPathWithExtendedAttributesOfItemAtPath(
        target.toLocalFile(), source.toLocalFile());
}

} // namespace QKNSFileManagerAdditions
