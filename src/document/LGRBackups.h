#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

// Automatic backups of a document: zipped copies of its package in a folder of its own inside the application's
// backups folder. Backups are never removed. These functions work on paths and the few values they need, so the
// document (which knows its identity, its recorded version and whether it has finished opening) calls them.
namespace LGRBackups {

// "%@ (%@)": the document's file name without its extension and its identity.
QString documentBackupFolderName(const QString& packagePath, const QString& documentID);

// "%@_%i_%i_%i_%@" (name, month, day, year, version) or, for the backup made because another version wrote the
// database, "%@_%i_%i_%i_Before_%@".
QString backupName(const QString& packagePath, const QDate& day, const QString& shortVersion, bool before);

// The chosen name when no entry contains it, else "%@_%i" with the chosen name and 1, 2, 3, ...
QString uniqueName(const QString& chosen, const QStringList& entries);

// Whether a file name is one of the backups a restore can use (".zip", ".gz" or ".Z", not hidden).
bool isRestorableBackupName(const QString& name);

struct BackupRequest {
    QString packagePath; // the document's package
    QString documentID; // its identity
    QString recordedAppVersion; // the version that last wrote the database; null when it records none
    QString backupsFolderPath; // the application's "Backups" folder
    QString shortVersion; // this application's short version string
    int32_t backupIntervalDays = 7; // the preference backupInterval
    // Copies the package to a new path. The document copies inside a coordinated read once it has finished
    // opening; without one the package is copied directly.
    std::function<bool(const QString& package, const QString& destination)> copyPackage;
};

// The archives are deflated at this level: nearly as small as the smallest, in a fraction of its time.
constexpr int backupCompressionLevel = 6;

// A backup that is due, taken but not yet zipped: a copy of the package, made at once, under its backup name in a
// private scratch folder. Nothing writes it but the zip.
struct TakenBackup {
    QString copyPath; // <scratch folder>/<backup name>.lwaccounts
    QString folder; // the document's folder in the backups folder
};

// Makes the automatic backup when one is due. Answers the path of the backup made (the archive, or the unzipped
// package when it could not be zipped), or an empty text when none was made. Problems only go to the log.
QString backup(const BackupRequest& request);

// backup() in two halves. takeBackup decides whether one is due and copies the package (the backup holds the package
// as it is at this moment); none when none is due or the copy failed. finishBackup zips the copy into the document's
// folder (the archive appears there whole, under its name, or not at all), or moves the copy there when it cannot be
// zipped, and removes the scratch folder; it answers the backup's path.
std::optional<TakenBackup> takeBackup(const BackupRequest& request);
QString finishBackup(const TakenBackup& taken);

// Runs finishBackup on a worker thread of its own. waitForBackupsInProgress returns once every backup started so far
// is finished; takeBackup waits for them first, so that a backup still being zipped counts as made.
void finishBackupInBackground(const TakenBackup& taken);
void waitForBackupsInProgress();
// The program is ending: a backup still being zipped (or waiting to be) is not zipped on, its copy joins the others
// unzipped as it is, so that the end is not kept waiting for a zip and no backup is lost. Returns once every backup
// is in its place.
void endBackupsInProgress();

// While one is alive, backups handed to finishBackupInBackground wait to be zipped, and the last one to go starts
// them: a document's opening holds them, so that the zip takes nothing from the rest of the opening.
// waitForBackupsInProgress starts waiting ones at once.
class BackgroundHold {
public:
    BackgroundHold();
    ~BackgroundHold();
    BackgroundHold(const BackgroundHold&) = delete;
    BackgroundHold& operator=(const BackgroundHold&) = delete;
};

// Called on the worker before it zips (tests hold a backup there to change the document meanwhile).
void setWillZipHookForTesting(std::function<void()> hook);

// The document's folder in the backups folder: the first entry (by name) whose name contains the identity; empty
// when there is none or the identity is empty.
QString existingDocumentBackupFolder(const QString& backupsFolderPath, const QString& documentID);

// The document's folder in the backups folder: the existing one, else "%@ (%@)" made now. Empty (logged) when it
// cannot be made.
QString makeDocumentBackupFolder(
    const QString& backupsFolderPath, const QString& packagePath, const QString& documentID);

// A free path in a document's backup folder for a file kept there: "<base>_<month>_<day>_<year>_<label><suffix>",
// made unique the way backup names are.
QString keptFilePath(const QString& folder, const QString& base, const QString& label, const QString& suffix);

// Moves a file that must leave the package (an unreadable copy, a stray journal) into the document's backup folder
// under a kept-file name. Answers the new path, or empty when it could not be moved (logged; the file stays).
QString moveFileAside(const QString& path, const QString& folder, const QString& label);

// The restorable backups of the document, newest modification first.
QStringList backupFilePaths(const QString& backupsFolderPath, const QString& documentID);

} // namespace LGRBackups
