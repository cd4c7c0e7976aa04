#pragma once

#include "model/LGRAccountEntry.h"

#include <QVariantMap>
#include <memory>

// An entry (or schedule) as it was before a write that may fail, so that memory can be put back when the write is
// rolled back. The other half of a transfer takes more than its amounts from its entry, so the whole record is kept.
struct LGRKeptEntry {
    explicit LGRKeptEntry(const std::shared_ptr<LGRAccountEntry>& entry)
        : entry(entry)
        , dictionary(entry->asDictionary())
    {
    }
    void putBack() const
    {
        entry->removeAllSplitLineItems();
        entry->initWithDictionary(dictionary);
    }
    std::shared_ptr<LGRAccountEntry> entry;
    QVariantMap dictionary;
};
