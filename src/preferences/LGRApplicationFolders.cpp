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
            const QFileInfo parent(info.absolutePath());
            out.kind = LGRFileStructureProblem::CannotCreateFolder;
            out.folderPath = path;
            out.errorDescription = reason;
            out.statement = trFolders("The \"%1\" folder can't be created.").arg(name);
            out.message
                = trFolders(
                      "1. Click the \"Go to\" button below.\n\n2. Go to the File menu and click the Get Info menu "
                      "item.\n\n3. Expand the Sharing & Permissions section at the bottom of the window and be "
                      "sure you have read & write permission.")
                + QStringLiteral("\n\n");
            out.learnMoreText = trFolders("Learn more about %1").arg(trFolders("permissions"));
            out.quitButtonTitle = trFolders("Quit");
            out.goToButtonTitle = trFolders("Go to %1").arg(parent.fileName());
            out.goToPath = parent.absoluteFilePath();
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
        out.goToPath = path;
        QKLog(QStringLiteral("%1 is a file instead of a folder.").arg(path));
        return false;
    }
    return true;
}
