#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <unistd.h>

namespace lwtest {

namespace {
QTemporaryDir* homeDir = nullptr;
pid_t homeOwner = 0;

// Every test program makes its own home; without this each run of the suite left a
// thousand folders behind and filled the disk. A forked child leaves with _exit, and
// the owner check keeps any child that does return normally from removing its parent's home.
void removeHome()
{
    if (homeDir && ::getpid() == homeOwner)
        delete homeDir;
    homeDir = nullptr;
}
}

void isolateUserFolders()
{
    if (homeDir)
        return;
    homeDir = new QTemporaryDir(QDir::tempPath() + "/lwtest-home-XXXXXX");
    homeOwner = ::getpid();
    std::atexit(removeHome);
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
