#pragma once

#include <QString>

// Puts an item (a file or a whole package folder) at a path where another item may already stand, without ever
// losing the one that stands there: the old item is first moved aside beside the destination, the new one is moved
// or copied into place, and only then is the old one deleted. When the move or copy fails, whatever part of the new
// item arrived is removed and the old item is moved back. Source and destination naming the same file is refused.
// Used where a document is moved to a chosen place and where a backup is restored over a database.
enum class LGRItemReplacementMethod {
    Move, // the source is gone afterwards (renamed; copied and then removed when it lies on another file system)
    Copy, // the source stays
};

// true when the source now stands at the destination. false with "unableToMoveFile" or "unableToCopyFile" (and, when
// the old item could not be put back, where it was left) added to the calling thread's error collector.
bool LGRReplaceItemAtPathWithItemAtPath(const QString& destination, const QString& source,
    LGRItemReplacementMethod method = LGRItemReplacementMethod::Move);
