#pragma once

#include "foundation/QKNSIndexSetAdditions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// Additions to lists. Lists of values (QVariantList, QStringList, ...) compare their elements by equality; lists of
// model records hold std::shared_ptr (or plain pointers), whose "same object" is the same address.
//
// Deep copies need no functions of their own here: QVariant, QVariantList and QVariantMap are values, so every copy
// is already independent of its source at every level.
namespace QKNSArrayAdditions {

// The array a property list (XML or binary) holds; nothing when the data is no property list or holds no array.
std::optional<QVariantList> initWithData(const QByteArray& data);

// The array as an XML property list; nothing when an element is no property-list value.
std::optional<QByteArray> data(const QVariantList& array);

// For each of `objects`, the index of the first element equal to it (objects that are no element are skipped).
template <typename T> QKIndexSet indexesOfObjects(const QList<T>& array, const QList<T>& objects)
{
    QKIndexSet indexes;
    for (const T& object : objects) {
        const qsizetype index = array.indexOf(object);
        if (index >= 0)
            indexes.insert(index);
    }
    return indexes;
}

// The elements at the indexes, in ascending index order; indexes outside the array are skipped.
template <typename T> QList<T> objectsAtIndexes(const QList<T>& array, const std::optional<QKIndexSet>& indexes)
{
    QList<T> result;
    if (!indexes)
        return result;
    for (qsizetype index : *indexes) {
        if (index >= 0 && index < array.size())
            result.append(array.at(index));
    }
    return result;
}

// The elements from the index to the end; empty from an index at or past the end (or below 0).
template <typename T> QList<T> subarrayFromIndex(const QList<T>& array, qsizetype index)
{
    if (index < 0 || index >= array.size())
        return QList<T>();
    return array.mid(index);
}

// The elements not equal to any element of `other`, in order, each at most once ([a, b, a, c] minus [c] is [a, b]).
template <typename T> QList<T> minusArray(const QList<T>& array, const QList<T>& other)
{
    QList<T> result;
    for (const T& element : array) {
        if (!other.contains(element) && !result.contains(element))
            result.append(element);
    }
    return result;
}

// Whether the very object is an element (never for a null pointer).
template <typename P, typename T> bool containsObjectIdenticalTo(const QList<P>& array, const T* object)
{
    if (!object)
        return false;
    for (const P& element : array) {
        if (std::to_address(element) == object)
            return true;
    }
    return false;
}

// Whether any element is equal to the object.
template <typename T> bool containsObjectTest(const QList<T>& array, const T& object)
{
    return array.contains(object);
}

// Each element's integer value as decimal text, joined with the separator ("12" and 12.7 give 12).
QString componentsJoinedAsIntegerNumbersSeparatedByString(
    const QVariantList& array, const QString& separator = QStringLiteral(","));

// Each element's value with six decimals ("%f", always with a point), joined with the separator.
QString componentsJoinedAsDoubleNumbersSeparatedByString(
    const QVariantList& array, const QString& separator = QStringLiteral(","));

template <typename T>
QString componentsWithBlockJoinedByString(const QList<T>& array, const std::function<QString(const T&)>& block,
    const QString& separator = QStringLiteral(","))
{
    QStringList texts;
    texts.reserve(array.size());
    for (const T& element : array)
        texts.append(block(element));
    return texts.join(separator);
}

// Of the elements that are paths (texts) or URLs of existing files, those whose MIME type is, or inherits from, one
// of the types (the Linux form of file types: "audio/x-wav", "text/plain", "inode/directory"); each once, in order.
QStringList pathsMatchingTypes(const QVariantList& paths, const QStringList& types);
QList<QUrl> URLsMatchingTypes(const QVariantList& urls, const QStringList& types);

} // namespace QKNSArrayAdditions
