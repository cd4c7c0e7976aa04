#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

// The desktop's Trash, as the freedesktop trash folders keep it: the user's own trash in the data folder
// ("$XDG_DATA_HOME/Trash") and, on other volumes, a trash at the top of the volume (".Trash/<uid>" or ".Trash-<uid>").
// Each trash holds the trashed items in "files" and, for each, a record of where it came from in "info"
// ("<name>.trashinfo").
namespace QKTrash {

// The trash folders (each with "files" and "info") that an item at the path can be moved into: the user's own trash
// and the trashes at the top of the item's volume.
QStringList trashFoldersForItemAtPath(const QString& path);

// Whether the path lies in a trash: a ".Trash" folder of a volume, or the user's own trash.
bool isPathInTrash(const QString& path);

// Where the item that was at originalPath lies now that it has gone into a trash: found by its device and file
// number (a file manager renames an item into a trash of its own volume), else by the trash's record of where an
// item came from (a trash on another volume receives a copy). Empty when it is in no trash.
QString trashedLocationOfItem(const QString& originalPath, dev_t device, ino_t fileNumber);

} // namespace QKTrash
