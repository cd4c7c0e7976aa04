#pragma once

#include <QString>
#include <QStringList>

class LWUserDefaults;

// The folders and files the application keeps outside its documents. They live in the maker's folder under the
// user's data folder ($XDG_DATA_HOME, the stand-in for Application Support):
//   <data>/Orlix Software, Inc.                                 the maker's folder (also holds "Temporary Items")
//   <data>/Orlix Software, Inc./Ledgerwick 2                    the application's folder
//   <data>/Orlix Software, Inc./Ledgerwick 2/Backups            the automatic backups
//   <data>/Orlix Software, Inc./Ledgerwick 2/Ledgerwick 2 Preferences
// Paths are absolute, without a trailing slash.

// The maker's folder, the parent of the per-process temporary folders' "Temporary Items".
QString LGRCompanyFolderPath();
QString LGRApplicationSupportPath();
QString LGRBackupsFolderPath();
QString LGRPreferencesFilePath();

// Where earlier versions kept their preferences ($XDG_CONFIG_HOME/Orlix/...), newest first. Read when the current
// file is missing, never written.
QStringList LGRLegacyPreferencesFilePaths();

// "<short version> (<build number>)", as recorded with the preferences and the backups.
QString LGRApplicationVersionString();

// The build number as an integer (0 when the bundle's build is not a number).
int LGRApplicationBuildNumber();

// The user defaults shared by the programs of the application group; made on first use, kept for the process.
LWUserDefaults& LGRGroupUserDefaults();
inline constexpr const char* LGRGroupUserDefaultsSuiteName = "R7TQM2XW4J.com.orlix.ledgerwick";

// When the folders are checked: at launch (the alert's first button quits the program) or before a backup (the
// program goes on without the backup; the alert's first button is OK).
enum class LGRFolderCheck { AtLaunch, BeforeBackup };

// Why the folder structure could not be made, with the words of the alert that explains it. The shell shows the
// alert and quits with a failure status; a backup shows it and makes no backup.
struct LGRFileStructureProblem {
    enum Kind { None, CannotCreateFolder, CannotWriteFolder, FileInTheWay };
    Kind kind = None;
    QString folderPath; // the folder that could not be made or written to
    QString statement; // "The "Backups" folder can't be created."
    QString message; // names the path and, for a folder that cannot be made or written to, the steps that mend it
    QString dismissButtonTitle; // "Quit" at launch, "OK" before a backup
    QString goToButtonTitle; // "Go to <name>"
    QString goToPath; // the folder "Go to" opens in the file manager
    QString errorDescription; // the system's reason, for the log
};

// Makes the maker's folder, the application's folder and the Backups folder (each missing one with permissions
// 0700, intermediate folders included). true when all three are folders this user may write in afterwards; false
// with the problem filled in (and logged) otherwise. A file standing where a folder belongs is left as it is.
bool LGRConstructNecessaryFileStructure(
    LGRFileStructureProblem* problem = nullptr, LGRFolderCheck moment = LGRFolderCheck::AtLaunch);

// The same for the folders given, in order: a folder that backups are written into, checked before each backup.
bool LGRConstructFolders(const QStringList& paths, LGRFileStructureProblem* problem, LGRFolderCheck moment);
