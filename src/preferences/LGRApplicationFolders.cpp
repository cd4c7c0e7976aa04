#include "preferences/LGRApplicationFolders.h"

#include "foundation/QKFileSystemQueries.h"
#include "foundation/QKLog.h"
#include "platform/LWApplicationFolders.h"
#include "platform/LWBundle.h"
#include "platform/LWUserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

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

QStringList LGRLegacyPreferencesFilePaths()
{
    const QString folder = legacyPreferencesFolder();
    return { folder + QStringLiteral("/Ledgerwick 2 Preferences"), folder + QStringLiteral("/Ledgerwick Preferences") };
}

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

bool LGRConstructNecessaryFileStructure(LGRFileStructureProblem* problem)
{
    LGRFileStructureProblem scratch;
    LGRFileStructureProblem& out = problem ? *problem : scratch;
    out = LGRFileStructureProblem();

    for (const QString& path : { LGRCompanyFolderPath(), LGRApplicationSupportPath(), LGRBackupsFolderPath() }) {
        const QFileInfo info(path);
        const QString name = info.fileName();
        if (!info.exists() && !info.isSymLink()) {
            QString reason;
            if (QKNSFileManagerAdditions::createPrivateDirectoryAtPath(path, &reason))
                continue;
            QKLog(reason);
            // The folder it would be made in; "Go to" opens the nearest one that is there.
            const QString parent = info.absolutePath();
            QString shown = parent;
            while (!QFileInfo(shown).isDir() && QFileInfo(shown).absolutePath() != shown)
                shown = QFileInfo(shown).absolutePath();
            out.kind = LGRFileStructureProblem::CannotCreateFolder;
            out.folderPath = path;
            out.errorDescription = reason;
            out.statement = trFolders("The \"%1\" folder can't be created.").arg(name);
            out.message = trFolders("%1 keeps its preferences and backups in the folder \"%2\", which can't be made "
                                    "(%3).")
                              .arg(LWBundle::bundleName(), path, reason)
                + QStringLiteral("\n\n")
                + trFolders("1. Click the \"Go to\" button below to open \"%1\" in the file manager.\n\n"
                            "2. Open the folder's Properties, and on its Permissions tab make sure that you are its "
                            "owner and may create and delete files in it. (In a terminal:  chmod u+rwx \"%1\")\n\n"
                            "3. Open %2 again.")
                      .arg(shown, LWBundle::bundleName());
            out.quitButtonTitle = trFolders("Quit");
            out.goToButtonTitle
                = trFolders("Go to %1").arg(shown == QStringLiteral("/") ? shown : QFileInfo(shown).fileName());
            out.goToPath = shown;
            return false;
        }
        if (info.isDir())
            continue;
        out.kind = LGRFileStructureProblem::FileInTheWay;
        out.folderPath = path;
        out.statement = trFolders("The \"%1\" folder can't be created.").arg(name);
        out.message
            = trFolders("\"%1\" already exists but it's a file instead of a folder.  Remove the file and try again.")
                  .arg(path);
        out.quitButtonTitle = trFolders("Quit");
        out.goToButtonTitle = trFolders("Go to %1").arg(name);
        // A file manager opens folders: the one that holds the file.
        out.goToPath = info.absolutePath();
        QKLog(QStringLiteral("%1 is a file instead of a folder.").arg(path));
        return false;
    }
    return true;
}
