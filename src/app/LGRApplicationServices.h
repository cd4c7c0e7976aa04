#pragma once

#include <QString>

// Connects the data libraries to one another and to the application's preferences at start-up: the document's
// services (merging, backups, installation identity, view preferences) and the foundation's preference hooks.
// Each library only declares what it needs; this is the one place that fills it in.
namespace LGRApplicationServices {

void install();

// Records where the last document is (`updateLastAccountsFileBookmark`): its path and a bookmark of it in the
// preferences, which the next launch reads to reopen it, and the same in the group's user defaults under
// "<bundle identifier>-lastAccountsFileLocation" and "<bundle identifier>-lastAccountsFileBookmark", for the
// group's other programs. A location that gives no bookmark (none at all) changes no record and is logged.
void updateLastAccountsFileBookmark(const QString& packagePath);

} // namespace LGRApplicationServices
