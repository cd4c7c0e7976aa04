#pragma once

#include "document/LGRDocumentSchema.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <sqlite3.h>

class LGRDocumentUserInterface;

// What the opening does with a damaged document: offer repair or restore, repair the working copy, or restore the
// most recent usable automatic backup. These work on paths; the document hands in what it knows of itself.
//
// Results: 1 the document can be opened (repaired or restored), 0 it cannot (the errors say why), -1 the user chose
// to stop or no backup could be offered.
struct LGRDamagedDocument {
    QString workingCopyPath; // the private working copy of the database
    QString packagePath; // the package ("*.lwaccounts"); its "Accounts.db" is the document on disk
    QString displayName; // the name the user knows the document by
    QString documentID; // the document's identity (finds its backups)
    QString backupsFolderPath; // the application's "Backups" folder
    LGRDocumentUserInterface* userInterface = nullptr;
    // The most a backup may unpack to; a backup that would unpack to more is passed over.
    qint64 maximumDatabaseSize = LGRDocumentSchema::maximumDocumentSize;
};

namespace LGRDocumentRepair {

// The tables every document of its data version keeps that the database at path lacks (see
// LGRDocumentSchema::missingTables); empty when there are none or the file cannot be read.
QStringList missingTablesOfDatabaseAtPath(const QString& path);

// The alert the opening shows when the working copy fails its integrity test.
int32_t presentDocumentIsDamaged(const LGRDamagedDocument& document);

// Salvages the working copy, tells what could not be kept and, once the user agrees, writes the repaired database
// into the package (the damaged one is kept in the document's backup folder first).
int32_t repairDocument(const LGRDamagedDocument& document);

// Tries the document's backups newest first; the first that unpacks, checks (or is salvaged) and upgrades is offered.
// Before anything is replaced, the package's damaged database is kept in the document's backup folder. The file work
// runs on a worker thread while the interface shows its progress; the alerts stay on the calling (main) thread.
int32_t restoreRecentAutomaticBackup(const LGRDamagedDocument& document);

// The package's database is copied to "<name>_<month>_<day>_<year>_Damaged.db" (made unique) in the document's
// backup folder. Answers the copy's path, or empty on failure (the errors are collected).
QString keepDamagedDatabase(const LGRDamagedDocument& document);

// The alert of a package whose volume went away before a save. As the save's note it has one "OK". As the close
// check's question (closing true) it offers "Cancel", which keeps the document open so that it is saved once the
// volume is back, and "Close", which closes it without saving; true when the user chose Close. With no interface
// nothing is asked and the document stays open.
bool presentDocumentVolumeNoLongerAvailable(LGRDocumentUserInterface* userInterface, const QString& documentPath,
    const QString& volumePath, bool closing = false);

// One line about the document for support: counts of accounts and entries and the latest dates.
std::optional<QString> diagnosticsStringForSupport(sqlite3* db);

} // namespace LGRDocumentRepair
