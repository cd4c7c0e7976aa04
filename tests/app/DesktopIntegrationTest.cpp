/*
 * Checks the Linux desktop integration by running the system's own tools on the project's resource
 * files and then examining what they leave behind. Each test hands a program to the run helper,
 * requires exit code 0 and adds the tool's output to the failure message. The desktop entry is
 * validated where it lies in the source tree, while the MIME database and the installation are
 * written to temporary directories that vanish with the test. The tools must be on the PATH, and
 * the build directory must already be built, since installing does not build it.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString resource(const char* name) { return QStringLiteral(LW_SOURCE_DIR "/resources/linux/") + QLatin1String(name); }

// Returns the program's exit code, or -1 when it cannot start, crashes or runs longer than 60
// seconds. After a failed start or a timeout, output stays as the caller passed it.
int run(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(DesktopIntegration, TheDesktopEntryIsValidAndOpensAFile)
{
    QString output;
    EXPECT_EQ(run(QStringLiteral("desktop-file-validate"), { resource("com.orlix.ledgerwick.desktop") }, &output), 0)
        << output.toStdString();
    // Warnings can come with exit code 0, so the validator must also print nothing.
    EXPECT_TRUE(output.trimmed().isEmpty()) << output.toStdString();
    QFile entry(resource("com.orlix.ledgerwick.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The newlines on both sides make this match a whole line, so an Exec line with further
    // arguments fails.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=ledgerwick %f\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nMimeType=application/x-ledgerwick-accounts;\n")));
}

TEST(DesktopIntegration, AMimeDatabaseBuiltWithTheTypeGivesThePackageItsType)
{
    QTemporaryDir data;
    // update-mime-database reads its sources from the packages folder below the directory it is
    // given, so the XML must be there before it runs.
    ASSERT_TRUE(QDir().mkpath(data.filePath(QStringLiteral("mime/packages"))));
    ASSERT_TRUE(QFile::copy(resource("com.orlix.ledgerwick.xml"), data.filePath(QStringLiteral("mime/packages/com.orlix.ledgerwick.xml"))));
    QString output;
    ASSERT_EQ(run(QStringLiteral("update-mime-database"), { data.filePath(QStringLiteral("mime")) }, &output), 0)
        << output.toStdString();
    QFile globs(data.filePath(QStringLiteral("mime/globs2")));
    ASSERT_TRUE(globs.open(QIODevice::ReadOnly));
    // A globs2 line starts with a weight, as in 50:type:glob; matching from the colon accepts any
    // weight.
    EXPECT_TRUE(QString::fromUtf8(globs.readAll()).contains(QStringLiteral(":application/x-ledgerwick-accounts:*.lwaccounts")));
    QFile icons(data.filePath(QStringLiteral("mime/generic-icons")));
    QFile types(data.filePath(QStringLiteral("mime/application/x-ledgerwick-accounts.xml")));
    EXPECT_TRUE(types.exists());
    QFile subclasses(data.filePath(QStringLiteral("mime/subclasses")));
    ASSERT_TRUE(subclasses.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(subclasses.readAll()).contains(QStringLiteral("application/x-ledgerwick-accounts inode/directory")));
    QFile iconList(data.filePath(QStringLiteral("mime/icons")));
    ASSERT_TRUE(iconList.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(iconList.readAll()).contains(QStringLiteral("application/x-ledgerwick-accounts:application-x-ledgerwick-accounts")));
    (void)icons;
}

TEST(DesktopIntegration, InstallPutsTheEntryTheTypeAndTheIconsIntoTheDataFolders)
{
    QTemporaryDir prefix;
    QString output;
    ASSERT_EQ(run(QStringLiteral("cmake"), { QStringLiteral("--install"), QStringLiteral(LW_BINARY_DIR),
                      QStringLiteral("--prefix"), prefix.path() },
                  &output),
        0)
        << output.toStdString();
    for (const char* path : { "bin/ledgerwick", "share/applications/com.orlix.ledgerwick.desktop",
             "share/mime/packages/com.orlix.ledgerwick.xml", "share/icons/hicolor/scalable/apps/com.orlix.ledgerwick.svg",
             "share/icons/hicolor/scalable/mimetypes/application-x-ledgerwick-accounts.svg",
             "share/ledgerwick/errors.plist" })
        EXPECT_TRUE(QFileInfo::exists(prefix.filePath(QLatin1String(path)))) << path;
}

} // namespace
