#pragma once

#include "foundation/QKError.h"

#include <QString>
#include <functional>

// Coordinated reads and writes of a document package. Every program that honours the coordination (this one, a
// second copy of it, the backup code) takes an advisory lock on a lock file beside the package before it reads or
// replaces anything inside: readers share the lock, a writer holds it alone. The lock file lives beside the package,
// never inside it, so the package holds only the document's own files.
//
// The accessor runs on the calling thread while the lock is held. A coordination nested inside another of the same
// item on the same thread runs its accessor at once (the outer one already holds the lock). A lock that cannot be
// had within the time-out is a refused coordination: the accessor does not run and the error place says why.
namespace LGRFileCoordination {

// "<folder>/.<package name>.lock" for the package (or any item) at path.
QString lockFilePathForItemAtPath(const QString& path);

bool coordinateReadingItemAtPath(const QString& path, const std::function<void()>& accessor, QKError* error = nullptr);
bool coordinateWritingItemAtPath(const QString& path, const std::function<void()>& accessor, QKError* error = nullptr);

// Collects the error of a coordination of the package that was refused (the error place's reason logged): on a
// read-only volume that the volume is read-only ("volumeIsReadOnly"), otherwise that another program may be using
// the document ("unableToPerformCoordinatedFileOperation"); the details name the package and the system's reason.
void addRefusedCoordinationError(const QString& packagePath, const QKError& error);

// How long a coordination waits for another holder before it is refused (10 s; tests shorten it).
void setLockTimeoutMilliseconds(int milliseconds);

// Called after every write this process coordinated, with the item written, so that the item's presenters in this
// process can tell their own writes from those of others. Presenters install the observer (see LGRPackagePresenter).
using WriteObserver = std::function<void(const QString& path)>;
int addOwnWriteObserver(WriteObserver observer);
void removeOwnWriteObserver(int token);

} // namespace LGRFileCoordination
