#pragma once

#include <QList>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// In-place additions to lists.
namespace QKNSMutableArrayAdditions {

// Inserts the objects, in order, from the index on; an index equal to the count appends, a larger (or negative) one
// changes nothing.
template <typename T> void insertObjectsAtIndex(QList<T>& array, const QList<T>& objects, qsizetype index)
{
    if (index < 0 || index > array.size() || objects.isEmpty())
        return;
    QList<T> result;
    result.reserve(array.size() + objects.size());
    result.append(array.mid(0, index));
    result.append(objects);
    result.append(array.mid(index));
    array = std::move(result);
}

// Replaces the first element equal to `object` by `replacement`; nothing when none is equal.
template <typename T> void replaceObjectWithObject(QList<T>& array, const T& object, const T& replacement)
{
    const qsizetype index = array.indexOf(object);
    if (index >= 0)
        array[index] = replacement;
}

// Removes every element that is the same object as one in `objects` (same address), keeping the order of the rest.
// Filters remove many records from long lists with it: looked up in a sorted table of addresses, never pairwise.
template <typename P> void removeObjectsInArray_Optimized(QList<P>& array, const QList<P>& objects)
{
    if (objects.isEmpty() || array.isEmpty())
        return;
    std::vector<const void*> table;
    table.reserve(size_t(objects.size()));
    for (const P& object : objects)
        table.push_back(static_cast<const void*>(std::to_address(object)));
    std::sort(table.begin(), table.end(), std::less<const void*>());
    QList<P> kept;
    kept.reserve(array.size());
    for (const P& element : array) {
        const void* address = static_cast<const void*>(std::to_address(element));
        if (!std::binary_search(table.begin(), table.end(), address, std::less<const void*>()))
            kept.append(element);
    }
    if (kept.size() != array.size())
        array = std::move(kept);
}

// Lists of values have no "same object": their elements equal to one of `objects` go.
void removeObjectsInArray_Optimized(QVariantList& array, const QVariantList& objects);

} // namespace QKNSMutableArrayAdditions
