#include "foundation/QKNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}
} // namespace

TEST(Names, UUIDAndCheckMark)
{
    const QString uuid = QKUUIDString();
    EXPECT_TRUE(
        QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(uuid).hasMatch())
        << uuid.toStdString();
    EXPECT_NE(QKUUIDString(), uuid);
    EXPECT_EQ(QKCheckMarkString(), QString(QChar(0x2713)));
}

TEST(Names, NumberedNameSkipsNamesInUseIgnoringCase)
{
    struct Case {
        QString name;
        std::optional<QStringList> inUse;
        QString expected;
    };
    const Case cases[] = {
        { "Untitled", QStringList { "Untitled", "Untitled 1" }, "Untitled 2" },
        { "Untitled 3", QStringList { "Untitled" }, "Untitled 3" },
        { "Untitled 3", QStringList {}, "Untitled" },
        { "Untitled 3", std::nullopt, "Untitled" },
        { "Untitled", QStringList { "UNTITLED", "untitled 1" }, "Untitled 2" },
        { "Untitled 3", QStringList { "untitled", "Untitled 3", "Untitled 4" }, "Untitled 5" },
        { "My Folder 2", QStringList { "my folder" }, "My Folder 2" },
        { "Folder", QStringList { "Folder 1" }, "Folder" },
        { "2021", QStringList { "2021" }, "2021 1" }, // a lone number is the whole name
        { "Report 1a", QStringList { "Report 1a" }, "Report 1a 1" },
        { "", QStringList { "" }, " 1" },
        // A name that holds a placeholder of the text formatting keeps it as typed.
        { "Fund %1", QStringList { "fund %1" }, "Fund %1 1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(QKNumberedName(c.name, c.inUse), c.expected);
    }
}

TEST(Names, UniquePathFindsAFreeNameInTheSameFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString free = folder + "/Free.zip";
    EXPECT_EQ(QKUniquePath(free, true), free);

    touch(folder + "/Backup.zip");
    EXPECT_EQ(QKUniquePath(folder + "/Backup.zip", true), folder + "/Backup 1.zip");
    touch(folder + "/Backup 1.zip");
    EXPECT_EQ(QKUniquePath(folder + "/Backup.zip", true), folder + "/Backup 2.zip");
    EXPECT_EQ(QKUniquePath(folder + "/Backup.zip", false), folder + "/Backup.zip 1");

    // A package folder and a dangling link are both taken.
    QDir(folder).mkdir("Accounts.lwaccounts");
    EXPECT_EQ(QKUniquePath(folder + "/Accounts.lwaccounts", true), folder + "/Accounts 1.lwaccounts");
    ASSERT_TRUE(QFile::link(folder + "/nowhere", folder + "/link.txt"));
    EXPECT_EQ(QKUniquePath(folder + "/link.txt", true), folder + "/link 1.txt");

    // No extension, or a name that is all extension: numbers go at the end.
    touch(folder + "/README");
    EXPECT_EQ(QKUniquePath(folder + "/README", true), folder + "/README 1");
    touch(folder + "/.hidden");
    EXPECT_EQ(QKUniquePath(folder + "/.hidden", true), folder + "/.hidden 1");

    EXPECT_TRUE(QKUniquePath(QString(), true).isNull());
    EXPECT_TRUE(QKUniquePath("Backup.zip", true).isNull());
    EXPECT_TRUE(QKUniquePath("/", true).isNull());
    // A free path is answered as it is; a name that must change needs an existing folder.
    EXPECT_EQ(QKUniquePath(folder + "/missing/inside.txt", true), folder + "/missing/inside.txt");
    EXPECT_TRUE(QKUniquePath(folder + "/missing/" + QString(300, QChar('x')), true).isNull());
}

TEST(Names, UniquePathKeepsNamesWithinTheFileSystemsLimit)
{
    QTemporaryDir dir;
    // 100 two-byte characters: 200 bytes, so " 1.zip" still fits; 127 of them do not fit with the number.
    const QString shortBase = QString(100, QChar(0xE9));
    touch(dir.filePath(shortBase + ".zip"));
    EXPECT_EQ(QKUniquePath(dir.filePath(shortBase + ".zip"), true), dir.filePath(shortBase + " 1.zip"));

    const QString longBase = QString(125, QChar(0xE9)); // 250 bytes + ".zip" = 254
    touch(dir.filePath(longBase + ".zip"));
    const QString unique = QKUniquePath(dir.filePath(longBase + ".zip"), true);
    ASSERT_FALSE(unique.isNull());
    const QString name = QFileInfo(unique).fileName();
    EXPECT_LE(name.toUtf8().size(), 255);
    EXPECT_TRUE(name.endsWith(" 1.zip"));
    EXPECT_TRUE(longBase.startsWith(name.chopped(6)));
    // The cut name can really be made.
    touch(unique);
    EXPECT_TRUE(QFile::exists(unique));

    // A name already too long is never answered as it is.
    const QString tooLong = dir.filePath(QString(300, QChar('x')));
    const QString fitted = QKUniquePath(tooLong, false);
    ASSERT_FALSE(fitted.isNull());
    EXPECT_EQ(QFileInfo(fitted).fileName(), QString(253, QChar('x')) + " 1");
}
