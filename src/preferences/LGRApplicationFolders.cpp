/*
 * Works out where the application keeps its files outside its documents, and makes sure that those
 * folders are there and can be written into. The path functions pass on what LWApplicationFolders
 * answers; the legacy paths are put together here. LGRConstructNecessaryFileStructure hands three
 * folders, parent first, to LGRConstructFolders, which stops at the first one it can't use. Two
 * helpers then turn the failure into the wording of an alert, chosen by whether a launch or a
 * backup is waiting. LGRPreferences builds on the paths, the build number and the version text.
 */
#include "preferences/LGRApplicationFolders.h"

#include "foundation/QKFileSystemQueries.h"
#include "foundation/QKLog.h"
#include "platform/LWApplicationFolders.h"
#include "platform/LWBundle.h"
#include "platform/LWUserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString trFolders(const char* text)
{
    return QCoreApplication::translate("VELMController", text);
}

QString legacyPreferencesFolder()
{
    return QDir::cleanPath(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Orlix"));
}

} // namespace

QString LGRCompanyFolderPath()
{
    return LWApplicationFolders::makerApplicationSupportFolder();
}

QString LGRApplicationSupportPath()
{
    return LWApplicationFolders::applicationApplicationSupportFolder();
}

QString LGRBackupsFolderPath()
{
    return LWApplicationFolders::backupsFolder();
}

QString LGRPreferencesFilePath()
{
    return LWApplicationFolders::preferencesFilePath();
}

// Preferences_Init tries these in list order after the current file, so the newer name has to stay
// in front of the older one.
QStringList LGRLegacyPreferencesFilePaths()
{
    const QString folder = legacyPreferencesFolder();
    return { folder + QStringLiteral("/Ledgerwick 2 Preferences"), folder + QStringLiteral("/Ledgerwick Preferences") };
}

// A build such as "12.1" doesn't parse as an integer and gives 0, which doesn't exceed the default
// highest build of 0 in Preferences_Save.
int LGRApplicationBuildNumber()
{
    bool ok = false;
    const int build = LWBundle::buildVersion().trimmed().toInt(&ok);
    return ok ? build : 0;
}

QString LGRApplicationVersionString()
{
    return QStringLiteral("%1 (%2)").arg(LWBundle::shortVersionString()).arg(LGRApplicationBuildNumber());
}

LWUserDefaults& LGRGroupUserDefaults()
{
    // LWUserDefaults makes each suite's object once, safely from any thread.
    return LWUserDefaults::withSuiteName(QString::fromLatin1(LGRGroupUserDefaultsSuiteName));
}

namespace {

// The nearest folder at or above the path that exists ("/" at the end); a file on the way counts as what is there.
QString nearestExisting(const QString& path)
{
    QString shown = path;
    // The second test ends the climb at the root, whose absolutePath is itself. With /a there and
    // /a/b missing, /a/b/c leads to /a.
    while (!QFileInfo::exists(shown) && QFileInfo(shown).absolutePath() != shown)
        shown = QFileInfo(shown).absolutePath();
    return shown;
}

void fileInTheWay(LGRFileStructureProblem& out, const QString& path, LGRFolderCheck moment)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    out.kind = LGRFileStructureProblem::FileInTheWay;
    // The path of the file found, which may lie above the folder that was asked for: the user has
    // to remove that file.
    out.folderPath = path;
    out.statement = trFolders("The \"%1\" folder can't be created.").arg(name);
    out.message
        = trFolders("\"%1\" already exists but it's a file instead of a folder.  Remove the file and try again.")
              .arg(path);
    out.dismissButtonTitle = moment == LGRFolderCheck::AtLaunch ? trFolders("Quit") : trFolders("OK");
    out.goToButtonTitle = trFolders("Go to %1").arg(name);
    // A file manager opens folders: the one that holds the file.
    out.goToPath = info.absolutePath();
    QKLog(QStringLiteral("%1 is a file instead of a folder.").arg(path));
}

// A folder that cannot be made, or is there but refuses this user's files: the steps that give the permission back.
void folderRefused(
    LGRFileStructureProblem& out, const QString& path, const QString& reason, bool exists, LGRFolderCheck moment)
{
    QKLog(reason);
    const QFileInfo info(path);
    const QString name = info.fileName();
    // "Go to" opens the folder it lies in (for one that cannot be made, the nearest one that is there).
    QString shown = info.absolutePath();
    // Starts at the parent and climbs until a folder is there. For /a/b/c with just /a present it
    // shows /a, the folder whose permissions decide whether b can be made.
    while (!QFileInfo(shown).isDir() && QFileInfo(shown).absolutePath() != shown)
        shown = QFileInfo(shown).absolutePath();
    out.kind = exists ? LGRFileStructureProblem::CannotWriteFolder : LGRFileStructureProblem::CannotCreateFolder;
    out.folderPath = path;
    out.errorDescription = reason;
    if (exists) {
        out.statement = trFolders("The \"%1\" folder can't be written to.").arg(name);
        // The three values go in with one arg call, so a percent sign and digit inside a path
        // isn't taken for a place marker.
        out.message = trFolders("%1 keeps its preferences and backups in the folder \"%2\", which can't be written "
                                "to (%3).")
                          .arg(LWBundle::bundleName(), path, reason);
    } else {
        out.statement = trFolders("The \"%1\" folder can't be created.").arg(name);
        out.message = trFolders("%1 keeps its preferences and backups in the folder \"%2\", which can't be made "
                                "(%3).")
                          .arg(LWBundle::bundleName(), path, reason);
    }
    // The steps name the folder whose permissions matter: the refused folder itself when it
    // exists, otherwise the nearest existing one above it.
    out.message += QStringLiteral("\n\n")
        + trFolders("1. Click the \"Go to\" button below to open \"%1\" in the file manager.\n\n"
                    "2. Open the Properties of \"%2\", and on its Permissions tab make sure that you are its "
                    "owner and may create and delete files in it. (In a terminal:  chmod u+rwx \"%3\")")
              .arg(shown, exists ? name : QFileInfo(shown).fileName(), exists ? path : shown);
    if (moment == LGRFolderCheck::AtLaunch)
        out.message += QStringLiteral("\n\n") + trFolders("3. Open %1 again.").arg(LWBundle::bundleName());
    out.dismissButtonTitle = moment == LGRFolderCheck::AtLaunch ? trFolders("Quit") : trFolders("OK");
    out.goToButtonTitle = trFolders("Go to %1").arg(shown == QStringLiteral("/") ? shown : QFileInfo(shown).fileName());
    out.goToPath = shown;
}

} // namespace

bool LGRConstructFolders(const QStringList& paths, LGRFileStructureProblem* problem, LGRFolderCheck moment)
{
    LGRFileStructureProblem scratch;
    LGRFileStructureProblem& out = problem ? *problem : scratch;
    // Cleared first so that a caller who reuses one struct doesn't see an earlier failure; kind
    // None is what success leaves behind.
    out = LGRFileStructureProblem();

    for (const QString& path : paths) {
        const QFileInfo info(path);
        // A link whose target is gone doesn't exist for QFileInfo but still takes up the name. It
        // skips the creation and is reported below as something in the way.
        if (!info.exists() && !info.isSymLink()) {
            // A file where a folder on the way belongs is named as such, not as a want of permission.
            const QString there = nearestExisting(info.absolutePath());
            if (!QFileInfo(there).isDir()) {
                fileInTheWay(out, there, moment);
                return false;
            }
            QString reason;
            if (QKNSFileManagerAdditions::createPrivateDirectoryAtPath(path, &reason))
                continue;
            folderRefused(out, path, reason, false, moment);
            return false;
        }
        if (!info.isDir()) {
            fileInTheWay(out, path, moment);
            return false;
        }
        // A folder whose permissions were taken away keeps nothing that is put into it.
        const QByteArray native = QFile::encodeName(path);
        // Making or deleting entries in a folder takes both write and search permission, so either
        // one missing counts as refused.
        if (::access(native.constData(), W_OK | X_OK) != 0) {
            folderRefused(
                out, path, QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + path, true, moment);
            return false;
        }
    }
    return true;
}

bool LGRConstructNecessaryFileStructure(LGRFileStructureProblem* problem, LGRFolderCheck moment)
{
    return LGRConstructFolders(
        { LGRCompanyFolderPath(), LGRApplicationSupportPath(), LGRBackupsFolderPath() }, problem, moment);
}
