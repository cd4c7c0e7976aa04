#pragma once

#include <QList>

// Lists of plain pointers that are compared by address only.
namespace QKNSPointerArrayAdditions {

// The index of the first slot holding exactly `pointer`, or -1.
template <typename T> qsizetype QK_indexOfPointer(const QList<T*>& slots, const void* pointer)
{
    for (qsizetype i = 0; i < slots.size(); ++i) {
        if (static_cast<const void*>(slots.at(i)) == pointer)
            return i;
    }
    return -1;
}

template <typename T> bool QK_containsPointer(const QList<T*>& slots, const void* pointer)
{
    return QK_indexOfPointer(slots, pointer) >= 0;
}

} // namespace QKNSPointerArrayAdditions
