#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Starts the real program with its own data folder and lets it quit at once; answers the exit code.
int runApplication(const QString& dataFolder, QString* errorOutput = nullptr)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LEDGERWICK_QUIT_AFTER_MS"), QStringLiteral("0"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(LW_APPLICATION_EXECUTABLE), QStringList());
    EXPECT_TRUE(process.waitForFinished(60000));
    if (errorOutput)
        *errorOutput = QString::fromLocal8Bit(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QStringList processFolders(const QString& dataFolder)
{
    return QDir(dataFolder + QStringLiteral("/Orlix Software, Inc./Temporary Items"))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(StartUpTest, EachLaunchMakesItsTemporaryFolderAndSweepsThoseOfEndedRuns)
{
    QTemporaryDir data(QDir::homePath() + QStringLiteral("/data-XXXXXX"));
    ASSERT_EQ(runApplication(data.path()), 0);
    const QStringList first = processFolders(data.path());
    ASSERT_EQ(first.size(), 1);
    EXPECT_TRUE(first.first().startsWith(QStringLiteral("com.orlix.ledgerwick-")));

    // The ended run's folder stays until the next launch, which removes it and leaves its own.
    ASSERT_EQ(runApplication(data.path()), 0);
    const QStringList second = processFolders(data.path());
    ASSERT_EQ(second.size(), 1);
    EXPECT_NE(second.first(), first.first());
}

TEST(StartUpTest, ALaunchThatCannotMakeItsTemporaryFolderEndsWithAFailureStatus)
{
    QTemporaryDir data(QDir::homePath() + QStringLiteral("/data-XXXXXX"));
    QFile blocker(data.path() + QStringLiteral("/Orlix Software, Inc."));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the maker's folder must go
    blocker.close();
    QString errorOutput;
    EXPECT_NE(runApplication(data.path(), &errorOutput), 0);
    EXPECT_TRUE(errorOutput.contains(QStringLiteral("Orlix Software, Inc."))) << errorOutput.toStdString();
}

} // namespace
