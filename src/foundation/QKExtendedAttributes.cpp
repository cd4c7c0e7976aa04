/*
 * Wraps the Linux xattr system calls for paths given as QString. Paths go through the file name
 * encoding and attribute names through kernelName, so a name from the listing can be handed
 * straight to the getter, setter or remover. The whole-item operations are built from these:
 * removing and copying walk the listing, and replacing removes first and then copies.
 */
#include "foundation/QKExtendedAttributes.h"

#include <QFile>
#include <cerrno>
#include <sys/xattr.h>

namespace QKNSFileManagerAdditions {

namespace {

const QByteArray userNamespace("user.");

QByteArray kernelName(const QString& name)
{
    // A name that already starts with a known namespace passes unchanged, so "user.a" stays
    // "user.a" while "a" becomes "user.a".
    const QByteArray utf8 = name.toUtf8();
    for (const char* space : { "user.", "trusted.", "security.", "system." }) {
        if (utf8.startsWith(space))
            return utf8;
    }
    return userNamespace + utf8;
}

} // namespace

QStringList extendedAttributeNamesOfItemAtPath(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // With a null buffer the call only reports the size needed. An error and an item without
    // attributes both give an empty list.
    const ssize_t size = ::listxattr(native.constData(), nullptr, 0);
    if (size <= 0)
        return {};
    QByteArray buffer(size, '\0');
    // The list may change between the two calls: a longer one makes this call fail, a shorter one
    // returns another size.
    if (::listxattr(native.constData(), buffer.data(), size_t(buffer.size())) != size)
        return {};
    QStringList names;
    // The kernel ends each name with a zero byte, so the split leaves an empty last piece, which
    // the prefix test drops.
    for (const QByteArray& name : buffer.split('\0')) {
        if (name.startsWith(userNamespace) && name.size() > userNamespace.size())
            names.append(QString::fromUtf8(name.mid(userNamespace.size())));
    }
    return names;
}

std::optional<QByteArray> extendedAttributeOfItemAtPath(const QString& name, const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const QByteArray attribute = kernelName(name);
    const ssize_t size = ::getxattr(native.constData(), attribute.constData(), nullptr, 0);
    if (size <= 0)
        return std::nullopt;
    QByteArray value(size, '\0');
    if (::getxattr(native.constData(), attribute.constData(), value.data(), size_t(value.size())) != size)
        return std::nullopt;
    return value;
}

bool setExtendedAttributeNameOfItemAtPath(const QByteArray& value, const QString& name, const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const QByteArray attribute = kernelName(name);
    // XATTR_CREATE refuses a name that is already present, so changing a value takes a removal
    // first.
    return ::setxattr(native.constData(), attribute.constData(), value.constData(), size_t(value.size()), XATTR_CREATE)
        == 0;
}

bool removeExtendedAttributeFromItemAtPath(const QString& name, const QString& path)
{
    return ::removexattr(QFile::encodeName(path).constData(), kernelName(name).constData()) == 0;
}

bool removeExtendedAttributesFromItemAtPath(const QString& path)
{
    // The names are listed once, before the first removal. The walk stops at the first failure,
    // with the earlier attributes already gone.
    for (const QString& name : extendedAttributeNamesOfItemAtPath(path)) {
        if (!removeExtendedAttributeFromItemAtPath(name, path))
            return false;
    }
    return true;
}

bool copyExtendedAttributesFromItemAtPathToItemAtPath(const QString& source, const QString& destination)
{
    const QByteArray nativeSource = QFile::encodeName(source);
    for (const QString& name : extendedAttributeNamesOfItemAtPath(source)) {
        const QByteArray attribute = kernelName(name);
        // An empty value is a value here (the getter's "nothing" would lose it).
        const ssize_t size = ::getxattr(nativeSource.constData(), attribute.constData(), nullptr, 0);
        if (size < 0)
            return false;
        QByteArray value(size, '\0');
        if (size > 0 && ::getxattr(nativeSource.constData(), attribute.constData(), value.data(), size_t(size)) != size)
            return false;
        if (!setExtendedAttributeNameOfItemAtPath(value, name, destination))
            return false;
    }
    return true;
}

bool replaceExtendedAttributesOfItemAtPathWithExtendedAttributesOfItemAtPath(
    const QString& target, const QString& source)
{
    // The order matters: the copy creates attributes and would fail on a name the target still
    // has.
    return removeExtendedAttributesFromItemAtPath(target)
        && copyExtendedAttributesFromItemAtPathToItemAtPath(source, target);
}

} // namespace QKNSFileManagerAdditions
