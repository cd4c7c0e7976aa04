/*
 * Compares the answered paths with literals built on an isolated home, so nesting, spelling and
 * separators are pinned exactly. The closing check needs a home in which nothing has yet created
 * the application's folders.
 */
#include "platform/LWApplicationFolders.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(ApplicationFolders, LieInTheUsersXDGFoldersUnderTheMakersName)
{
    const QString home = lwtest::isolatedHome();
    ASSERT_FALSE(home.isEmpty());
    using namespace LWApplicationFolders;
    // Both sides are clean paths here. The lines below append to home as it stands, so a trailing
    // slash in it would double the separator.
    EXPECT_EQ(homeFolder(), QDir::cleanPath(home));
    EXPECT_EQ(applicationSupportFolder(), home + "/.local/share");
    EXPECT_EQ(makerApplicationSupportFolder(), home + "/.local/share/Orlix Software, Inc.");
    EXPECT_EQ(applicationApplicationSupportFolder(), home + "/.local/share/Orlix Software, Inc./Ledgerwick 2");
    EXPECT_EQ(temporaryItemsFolder(), home + "/.local/share/Orlix Software, Inc./Temporary Items");
    EXPECT_EQ(backupsFolder(), home + "/.local/share/Orlix Software, Inc./Ledgerwick 2/Backups");
    EXPECT_EQ(preferencesFilePath(), home + "/.local/share/Orlix Software, Inc./Ledgerwick 2/Ledgerwick 2 Preferences");
    EXPECT_EQ(cachesFolder(), home + "/.cache/Orlix Software, Inc./Ledgerwick 2");
    EXPECT_EQ(runtimeFolder(), home + "/runtime");
    // Answering paths makes nothing.
    EXPECT_FALSE(QDir(makerApplicationSupportFolder()).exists());
}
