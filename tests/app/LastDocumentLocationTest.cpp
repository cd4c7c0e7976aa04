/*
 * Tests that opening a document records its path and a bookmark in two places, the preferences and
 * the group's user defaults, and that the bookmark resolves back to the same file. The fixture
 * installs the application's services before a document is opened, since the recording is part of
 * what they add. The second test checks which bookmark data and URLs are refused.
 */
#include "document/AccountsDocumentFixture.h"

#include "app/LGRApplicationServices.h"
#include "preferences/LGRApplicationFolders.h"
#include "preferences/LGRPreferences.h"
#include "foundation/QKNSURLAdditions.h"
#include "platform/LWUserDefaults.h"

#include <QUrl>

// Where the last document is: opening and saving record it in the preferences, which the next launch reads, and in
// the group's user defaults, for the group's other programs.
namespace documenttest {
namespace {

class LastDocumentLocationTest : public AccountsDocumentTest {
protected:
    void SetUp() override
    {
        AccountsDocumentTest::SetUp();
        LGRApplicationServices::install();
    }
    static QString groupString(const char* key)
    {
        // The group's defaults hold these values under a common prefix, so tests pass the bare
        // key. It must match the prefix the application writes with.
        return LGRGroupUserDefaults().stringForKey(QStringLiteral("com.orlix.ledgerwick-") + QLatin1String(key));
    }
    static QByteArray groupData(const char* key)
    {
        return LGRGroupUserDefaults().dataForKey(QStringLiteral("com.orlix.ledgerwick-") + QLatin1String(key));
    }
};

TEST_F(LastDocumentLocationTest, OpeningADocumentRecordsItsPathAndABookmarkThatFindsItAgain)
{
    const QString package = makePackage(QStringLiteral("Home"));
    int result = 0;
    auto document = open(package, &result);
    ASSERT_EQ(result, 1);

    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    EXPECT_EQ(preferences->accountsFileLocation(), package);
    EXPECT_EQ(groupString("lastAccountsFileLocation"), package);
    const QByteArray bookmark = preferences->lastAccountsFileBookmark();
    EXPECT_EQ(groupData("lastAccountsFileBookmark"), bookmark);
    // Resolving the stored bytes proves more than comparing them: both stores could agree on a
    // bookmark that leads nowhere.
    const std::optional<QUrl> found = QKNSURLAdditions::URLByResolvingBookmarkData(bookmark);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->toLocalFile(), package);

    // A second document takes its place; no location at all changes no record.
    const QString other = makePackage(QStringLiteral("Other Books #1"));
    auto second = open(other, &result);
    ASSERT_EQ(result, 1);
    const QByteArray otherBookmark = preferences->lastAccountsFileBookmark();
    EXPECT_EQ(QKNSURLAdditions::URLByResolvingBookmarkData(otherBookmark).value_or(QUrl()).toLocalFile(), other);
    // An empty path must be ignored. Were it recorded, the next launch would have lost track of
    // the last document.
    LGRApplicationServices::updateLastAccountsFileBookmark(QString());
    EXPECT_EQ(preferences->lastAccountsFileBookmark(), otherBookmark);
    EXPECT_EQ(groupData("lastAccountsFileBookmark"), otherBookmark);
    EXPECT_EQ(preferences->accountsFileLocation(), other);
    EXPECT_EQ(groupString("lastAccountsFileLocation"), other);
}

TEST_F(LastDocumentLocationTest, OnlyBookmarksOfAbsoluteLocalFilesResolve)
{
    // In turn: no data, text without a scheme, a URL that is not a file, and a file URL with a
    // relative path.
    for (const QByteArray& data : { QByteArray(), QByteArray("not a url"), QByteArray("https://example.com/a"),
             QByteArray("file:relative/Home.lwaccounts") })
        EXPECT_FALSE(QKNSURLAdditions::URLByResolvingBookmarkData(data).has_value()) << data.constData();
    EXPECT_FALSE(QKNSURLAdditions::bookmarkDataWithURL(QUrl(QStringLiteral("https://example.com/a"))).has_value());
}

} // namespace
} // namespace documenttest
