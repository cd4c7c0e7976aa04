#pragma once

// Benchmarks that run the application's own code read and write its folders and settings: those of a home of their
// own, offscreen unless a display is asked for. Call before the application object is made; then, with it made,
// makeApplicationFolders.

#include "app/LGRApplicationServices.h"
#include "preferences/LGRApplicationFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>

namespace benchhome {

// With a screen, the offscreen platform shows windows on a screen of that size (its own is 800 x 600, smaller than
// any a person keeps a register on).
inline void useHome(const QTemporaryDir& home, QSize screen = {})
{
    for (const char* folder : { ".config", ".local/share", ".cache", "runtime" })
        QDir().mkpath(home.filePath(QLatin1String(folder)));
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(".config").toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(".local/share").toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(".cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.filePath("runtime").toUtf8());
    QFile::setPermissions(
        home.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    if (!screen.isValid()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return;
    }
    // The offscreen platform reads its screens from a file named in its options.
    const QString described = home.filePath(QStringLiteral("screen.json"));
    QFile file(described);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("the bench's screen could not be described");
    file.write(QStringLiteral("{ \"screens\": [ { \"name\": \"Bench\", \"x\": 0, \"y\": 0, \"width\": %1, "
                              "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }\n")
                   .arg(screen.width())
                   .arg(screen.height())
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", (QStringLiteral("offscreen:configfile=") + described).toUtf8());
}

inline void makeApplicationFolders()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Orlix Software, Inc."));
    QCoreApplication::setApplicationName(QStringLiteral("Ledgerwick 2"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.0.0"));
    LGRFileStructureProblem problem;
    if (!LGRConstructNecessaryFileStructure(&problem))
        qFatal("no application folders");
    LGRApplicationServices::install();
}

} // namespace benchhome
