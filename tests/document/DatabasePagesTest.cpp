// Journals an earlier version's page write left beside a database: played back into the file they were written for,
// which then is the older file byte for byte, and left alone beside any other file.

#include "DocumentTestSupport.h"
#include "document/LGRDatabasePages.h"
#include "support/PageJournals.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using lwtest::TestDatabase;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DatabasePages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        older = dir.filePath("Accounts.db");
        newer = dir.filePath("working.db");
        {
            TestDatabase db(older);
            db.exec("PRAGMA journal_mode=DELETE");
            db.exec("CREATE TABLE entries (number INTEGER, amount REAL, notes TEXT)");
            db.exec("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<40000) "
                    "INSERT INTO entries SELECT x, x/100.0, 'entry ' || x FROM n");
        }
        ASSERT_TRUE(QFile::copy(older, newer));
        // Changed in several places, and grown by some pages.
        TestDatabase(newer).exec("UPDATE entries SET amount=0, notes='changed' WHERE number BETWEEN 100 AND 300; "
                                 "INSERT INTO entries VALUES (50000, 1.0, printf('%.20000c', 'x'))");
    }

    QTemporaryDir dir;
    QString older;
    QString newer;
};

// Cut short with no page written, after some, or with all of them in: played back, the file is the older one again.
TEST_F(DatabasePages, AJournalIsPlayedBackIntoItsOwnFile)
{
    const QByteArray before = bytesOf(older);
    ASSERT_GT(lwtest::pagesThatDiffer(newer, older).size(), 3);
    for (const int written : { 0, 1, 3, -1 }) {
        SCOPED_TRACE(written);
        ASSERT_TRUE(lwtest::leaveCutShortPageWrite(newer, older, written));
        if (written != 0) {
            EXPECT_FALSE(bytesOf(older) == before);
            EXPECT_EQ(LGRDatabasePages::firstPageIsTheOneJournalWrote(older + "-journal", older), written != 0);
        }
        QKError error;
        EXPECT_TRUE(LGRDatabasePages::playBackOwnJournalBeside(older, &error)) << error.description().toStdString();
        EXPECT_FALSE(QFile::exists(older + "-journal"));
        EXPECT_TRUE(bytesOf(older) == before);
    }
    EXPECT_TRUE(LGRDatabasePages::playBackOwnJournalBeside(older)) << "nothing to play back";
}

// The same journal beside a file it was not written for (another database put in the place of the torn one) is not
// played into it: the file stays as it is, and the journal is reported as still there.
TEST_F(DatabasePages, AJournalBesideAnotherFileIsLeftAlone)
{
    ASSERT_TRUE(lwtest::leaveCutShortPageWrite(newer, older, 2));
    const QString journal = older + "-journal";
    const QByteArray kept = bytesOf(journal);
    // Made elsewhere and moved in: a connection opened beside the journal would play it into the new file.
    const QString elsewhere = dir.filePath("other.db");
    TestDatabase(elsewhere).exec("CREATE TABLE other (x INTEGER); INSERT INTO other VALUES (1)");
    QFile::remove(older);
    ASSERT_TRUE(QFile::rename(elsewhere, older));
    const QByteArray other = bytesOf(older);

    EXPECT_FALSE(LGRDatabasePages::firstPageIsTheOneJournalWrote(journal, older));
    QKError error;
    EXPECT_FALSE(LGRDatabasePages::playBackOwnJournalBeside(older, &error));
    EXPECT_FALSE(error.isNull());
    EXPECT_TRUE(bytesOf(older) == other);
    EXPECT_TRUE(bytesOf(journal) == kept);
}

} // namespace
