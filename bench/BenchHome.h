#pragma once

// Benchmarks that run the application's own code read and write its folders and settings: those of a home of their
// own, offscreen unless a display is asked for. Call before the application object is made; then, with it made,
// makeApplicationFolders.

#include "app/LGRApplicationServices.h"
#include "preferences/LGRApplicationFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace benchhome {

inline void useHome(const QTemporaryDir& home)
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
