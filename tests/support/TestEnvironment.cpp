#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace lwtest {

namespace {
QTemporaryDir* homeDir = nullptr;
}

void isolateUserFolders()
{
    if (homeDir)
        return;
    homeDir = new QTemporaryDir(QDir::tempPath() + "/lwtest-home-XXXXXX");
    const QString home = homeDir->path();
    QDir(home).mkpath(".config");
    QDir(home).mkpath(".local/share");
    QDir(home).mkpath(".cache");
    QDir(home).mkpath("runtime");
    QFile::setPermissions(home + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8());
    qputenv("XDG_CACHE_HOME", (home + "/.cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home + "/runtime").toUtf8());
}

void configureApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Orlix Software, Inc."));
    QCoreApplication::setApplicationName(QStringLiteral("Ledgerwick 2"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.0.0"));
}

QString isolatedHome()
{
    return homeDir ? homeDir->path() : QString();
}

QString testDataPath(const QString& relative)
{
    return QStringLiteral(LW_TEST_DATA_DIR) + QLatin1Char('/') + relative;
}

} // namespace lwtest
