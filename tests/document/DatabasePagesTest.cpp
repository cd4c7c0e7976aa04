// Writing only the changed pages of a database into an older copy of it: the result is the newer file byte for byte,
// and a write cut short or failing leaves the older file, either as it is or through a journal SQLite plays back.

#include "DocumentTestSupport.h"
#include "document/LGRDatabasePages.h"
#include "foundation/QKFileCopy.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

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
        TestDatabase db(older);
        db.exec("PRAGMA journal_mode=DELETE");
        db.exec("CREATE TABLE entries (number INTEGER, amount REAL, notes TEXT)");
        db.exec("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<40000) "
                "INSERT INTO entries SELECT x, x/100.0, 'entry ' || x FROM n");
    }
    void TearDown() override
    {
        LGRDatabasePages::setMomentObserverForTesting(nullptr);
        QKFileCopyFaults::setFailingSteps(QKFileCopyFaults::None);
    }

    // The newer file: a copy of the older one with the change made to it.
    void makeNewer(const QString& change)
    {
        QFile::remove(newer);
        ASSERT_TRUE(QFile::copy(older, newer));
        TestDatabase(newer).exec(change);
    }
    QStringList rows(const QString& path) const
    {
        return TestDatabase(path).rows("SELECT count(*), total(amount), max(length(notes)) FROM entries");
    }

    QTemporaryDir dir;
    QString older;
    QString newer;
};

TEST_F(DatabasePages, TheOlderFileBecomesTheNewerByteForByteWhetherItGrowsOrShrinks)
{
    const QString original = dir.filePath("original.db");
    ASSERT_TRUE(QFile::copy(older, original));
    const QString changes[] = {
        "UPDATE entries SET amount=amount-0.01 WHERE number=2500",
        "INSERT INTO entries VALUES (50000, 1.0, printf('%.60000c', 'x'))", // fifteen pages more
        "DELETE FROM entries WHERE number>39000; PRAGMA user_version=7",
    };
    const auto expectWritten = [&](const QString& source) {
        const QByteArray expected = bytesOf(source);
        ASSERT_NE(bytesOf(older), expected);
        QKError error;
        ASSERT_EQ(LGRDatabasePages::writeChangedPages(source, older, &error), LGRDatabasePages::Outcome::Written)
            << error.description().toStdString();
        EXPECT_EQ(bytesOf(older), expected);
        EXPECT_FALSE(QFile::exists(older + "-journal"));
        EXPECT_EQ(rows(older), rows(source));
    };
    for (const QString& change : changes) {
        SCOPED_TRACE(change.toStdString());
        makeNewer(change);
        expectWritten(newer);
    }
    // Back to the first state: a shorter file written into a longer one.
    ASSERT_LT(bytesOf(original).size(), bytesOf(older).size());
    expectWritten(original);
    EXPECT_EQ(rows(older), QStringList { "40000|8000200.0|11" });

    makeNewer("UPDATE entries SET notes=notes || '.'");
    const QByteArray before = bytesOf(older);
    EXPECT_EQ(LGRDatabasePages::writeChangedPages(newer, older), LGRDatabasePages::Outcome::NotApplicable)
        << "a file changed nearly everywhere is cheaper to copy whole";
    EXPECT_EQ(bytesOf(older), before);
}

TEST_F(DatabasePages, AWriteCutShortIsRolledBackBySQLiteToTheOlderFile)
{
    for (const LGRDatabasePages::Moment moment :
        { LGRDatabasePages::Moment::JournalFlushed, LGRDatabasePages::Moment::PagesWritten }) {
        SCOPED_TRACE(int(moment));
        makeNewer("UPDATE entries SET amount=0, notes='changed' WHERE number BETWEEN 100 AND 300; "
                  "INSERT INTO entries VALUES (5000, 1.0, printf('%.20000c', 'x'))");
        const QByteArray before = bytesOf(older);
        const QStringList rowsBefore = rows(older);
        LGRDatabasePages::setMomentObserverForTesting([moment](LGRDatabasePages::Moment reached) {
            if (reached == moment)
                throw std::runtime_error("killed");
        });
        EXPECT_THROW(LGRDatabasePages::writeChangedPages(newer, older), std::runtime_error);
        LGRDatabasePages::setMomentObserverForTesting(nullptr);
        ASSERT_TRUE(QFile::exists(older + "-journal")) << "the journal is what brings the older file back";

        // The next connection finds the journal hot and plays it back.
        EXPECT_EQ(rows(older), rowsBefore);
        EXPECT_FALSE(QFile::exists(older + "-journal"));
        EXPECT_EQ(bytesOf(older), before);
        EXPECT_TRUE(QKsqlite3_integrityCheckFile(older));
    }
}

TEST_F(DatabasePages, AFailedPageWriteLeavesTheOlderFileAndNoJournal)
{
    makeNewer("UPDATE entries SET notes='changed' WHERE number IN (10, 2000, 3990)");
    const QByteArray before = bytesOf(older);
    QKFileCopyFaults::setFailingSteps(QKFileCopyFaults::PageWrite);
    QKError error;
    EXPECT_EQ(LGRDatabasePages::writeChangedPages(newer, older, &error), LGRDatabasePages::Outcome::Failed);
    EXPECT_FALSE(error.isNull());
    EXPECT_EQ(bytesOf(older), before);
    EXPECT_FALSE(QFile::exists(older + "-journal"));
}

TEST_F(DatabasePages, AFileInUseOrNotInRollbackJournalModeIsLeftToTheWholeCopy)
{
    makeNewer("UPDATE entries SET amount=1 WHERE number=1");
    {
        // A reader of another connection holds its lock for the whole of its transaction.
        TestDatabase reader(older);
        reader.exec("BEGIN");
        EXPECT_EQ(reader.rows("SELECT count(*) FROM entries"), QStringList { "40000" });
        EXPECT_EQ(LGRDatabasePages::writeChangedPages(newer, older), LGRDatabasePages::Outcome::NotApplicable);
        reader.exec("COMMIT");
    }
    TestDatabase(older).exec("PRAGMA journal_mode=WAL");
    EXPECT_EQ(LGRDatabasePages::writeChangedPages(newer, older), LGRDatabasePages::Outcome::NotApplicable);
    TestDatabase(older).exec("PRAGMA journal_mode=DELETE");
    QFile journal(older + "-journal");
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.close();
    EXPECT_EQ(LGRDatabasePages::writeChangedPages(newer, older), LGRDatabasePages::Outcome::NotApplicable);
    QFile::remove(older + "-journal");
    EXPECT_EQ(rows(older), QStringList { "40000|8000200.0|11" });
}

} // namespace
