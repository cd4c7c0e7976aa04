// Work kept from a program that ended without saving is offered to its document: where the document was, or where
// it went since, known by its identity; and the working copies of a program that ended well are not left behind.

#include "AccountsDocumentFixture.h"

#include "document/LGRUnsavedWork.h"
#include "foundation/QKTemporaryDirectoryManager.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

using documenttest::AccountsDocumentTest;

namespace {

class UnsavedWorkTest : public AccountsDocumentTest {
protected:
    void TearDown() override
    {
        QDir(LGRUnsavedWork::keptFolderPath()).removeRecursively();
        AccountsDocumentTest::TearDown();
    }

    // A package whose database carries the identity.
    QString packageOf(const QString& name, const char* identity, const QString& folder = QString())
    {
        const QString package = makePackage(name, folder);
        exec(LGRAccountsDocument::packageDatabasePath(package),
            QByteArray("UPDATE general SET documentID='").append(identity).append("'").constData());
        return package;
    }

    // Work kept for the package, as from a working copy of it.
    QString keepWorkFor(const QString& package)
    {
        const QString working = dir.filePath(QStringLiteral("working.db"));
        QFile::remove(working);
        EXPECT_TRUE(QFile::copy(LGRAccountsDocument::packageDatabasePath(package), working));
        return LGRUnsavedWork::keep(working, package);
    }

    static QStringList offered(const QString& package)
    {
        QStringList found;
        for (const LGRUnsavedWork::Kept& kept : LGRUnsavedWork::keptWorkForPackage(package))
            found << QFileInfo(kept.keptForPath).fileName();
        return found;
    }
};

} // namespace

// Kept for a package that then moved: offered where the same document is now, saying where it was; not to another
// document put at the new place, nor to a copy while the document is still where the work was kept for.
TEST_F(UnsavedWorkTest, KeptWorkIsOfferedToItsDocumentWhereverItWent)
{
    const QString household = packageOf(QStringLiteral("Household"), "HOUSEHOLD-1");
    const QString kept = keepWorkFor(household);
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_EQ(offered(household), QStringList { QStringLiteral("Household.lwaccounts") });

    // A copy of the document elsewhere while the document itself stays: the work waits for the document.
    const QString copies = dir.filePath(QStringLiteral("Copies"));
    ASSERT_TRUE(QDir().mkpath(copies));
    const QString copy = copies + QStringLiteral("/Household copy.lwaccounts");
    ASSERT_TRUE(QDir().mkpath(copy));
    ASSERT_TRUE(QFile::copy(
        LGRAccountsDocument::packageDatabasePath(household), LGRAccountsDocument::packageDatabasePath(copy)));
    EXPECT_EQ(offered(copy), QStringList());

    // Moved and renamed: offered there, the package it is offered to being the new one.
    const QString moved = dir.filePath(QStringLiteral("Finances/Household 2026.lwaccounts"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(moved).absolutePath()));
    ASSERT_TRUE(QDir().rename(household, moved));
    const QList<LGRUnsavedWork::Kept> found = LGRUnsavedWork::keptWorkForPackage(moved);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().databasePath, kept);
    EXPECT_EQ(found.first().packagePath, QDir::cleanPath(moved));
    EXPECT_EQ(found.first().keptForPath, QDir::cleanPath(household));

    // Another document at a new place, or at the old one, is offered nothing.
    EXPECT_EQ(offered(packageOf(QStringLiteral("Business"), "BUSINESS-2", copies)), QStringList());
    EXPECT_EQ(offered(packageOf(QStringLiteral("Household"), "BUSINESS-3")), QStringList());
}

// At the end of the program the working copies go with their side files; one whose note says it holds work a failed
// save could not store stays, with the note, for the next start.
TEST_F(UnsavedWorkTest, TheEndRemovesTheWorkingCopiesButNotUnsavedWork)
{
    const QString folder = QKTemporaryDirectory();
    ASSERT_FALSE(folder.isEmpty());
    const auto make = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("SQLite format 3");
    };
    const QString saved = folder + QStringLiteral("/workingDatabase.SAVED");
    const QString unsaved = folder + QStringLiteral("/workingDatabase.UNSAVED");
    const QString other = folder + QStringLiteral("/staged-backup.zip");
    for (const QString& path : { saved, saved + QStringLiteral("-journal"), unsaved, other })
        make(path);
    LGRUnsavedWork::noteWorkingCopyIsUnsaved(unsaved, dir.filePath(QStringLiteral("Household.lwaccounts")));

    LGRUnsavedWork::removeWorkingCopiesOfThisProcess();
    EXPECT_FALSE(QFileInfo::exists(saved));
    EXPECT_FALSE(QFileInfo::exists(saved + QStringLiteral("-journal")));
    EXPECT_TRUE(QFileInfo::exists(unsaved));
    EXPECT_TRUE(QFileInfo::exists(LGRUnsavedWork::notePathOfWorkingCopy(unsaved)));
    EXPECT_TRUE(QFileInfo::exists(other)) << "only working copies are the end's to remove";
    for (const QString& path : { unsaved, LGRUnsavedWork::notePathOfWorkingCopy(unsaved), other })
        QFile::remove(path);
}

// What the person did changes the digest of a working copy's work; what the windows keep of their views and the
// stamps of a save do not (once a copy that differed only in those was kept as unsaved work of its own).
TEST_F(UnsavedWorkTest, OnlyThePersonsWorkChangesTheDigestOfAWorkingCopy)
{
    const QString package = makePackageWithAccount(QStringLiteral("Household"), QStringLiteral("Checking"));
    const QString base = LGRAccountsDocument::packageDatabasePath(package);
    exec(base,
        "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,toFrom,modifiedDate) "
        "SELECT creator,number,0,20000,20261218,-12.5,'Bakery',100 FROM accounts");
    const QByteArray before = LGRAccountsDocument::typedWorkOfDatabaseAtPath(base);
    ASSERT_FALSE(before.isEmpty());

    struct Case {
        const char* name;
        const char* sql;
        bool isWork;
    };
    const Case cases[] = {
        { "an account's filter", "UPDATE accounts SET entryFilterType=3,reconcileDateFilterType=2", false },
        { "the chosen account and the save's date", "UPDATE general SET selectedAccountNumber=7,modifiedDate=5", false },
        { "a view's settings", "INSERT INTO accountpreferences (accountCreator,accountNumber,uniqueID,preferences,"
                               "modifiedDate) VALUES (0,1,'this computer',x'00',200)", false },
        { "a save's stamp", "INSERT INTO modifications (clientID,modifiedDate) VALUES ('this computer',300)", false },
        { "an entry added", "INSERT INTO entries (creator,number,amount,modifiedDate) VALUES (0,20001,3,400)", true },
        { "an entry edited", "UPDATE entries SET toFrom='Baker',modifiedDate=400", true },
        { "an entry removed",
            "DELETE FROM entries; INSERT INTO removedentries (creator,number,removedDate) VALUES (0,20000,400)",
            true },
        { "a statement balance typed", "UPDATE accounts SET statementBalance=125.5", true },
        { "an account hidden", "UPDATE accounts SET hidden=1", true },
        { "the document's currency", "UPDATE general SET currency='EUR'", true },
    };
    const QString working = dir.filePath(QStringLiteral("working.db"));
    for (const Case& each : cases) {
        QFile::remove(working);
        ASSERT_TRUE(QFile::copy(base, working));
        exec(working, each.sql);
        const QByteArray after = LGRAccountsDocument::typedWorkOfDatabaseAtPath(working);
        EXPECT_FALSE(after.isEmpty()) << each.name;
        EXPECT_EQ(after != before, each.isWork) << each.name;
    }

    // A file that is no document database has no digest, so it is never taken for one without work.
    QFile::remove(working);
    QFile damaged(working);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("This is not a database.");
    damaged.close();
    EXPECT_TRUE(LGRAccountsDocument::typedWorkOfDatabaseAtPath(working).isEmpty());
}

// Each sheet keeps and takes back its own part of the record beside the working copy: one sheet taking its part back
// leaves the other's, the last taken removes the record, and a record that is not as written reads as nothing.
TEST_F(UnsavedWorkTest, EachSheetTakesBackItsOwnPartOfTheKeptWork)
{
    const QString working = dir.filePath(QStringLiteral("working.db"));
    const QString record = LGRUnsavedWork::sheetWorkPathOfWorkingCopy(working);
    ASSERT_TRUE(LGRUnsavedWork::keepSheetWork(working, QStringLiteral("entrySheet"), QJsonObject { { "amount", "12.3.4" } }));
    ASSERT_TRUE(LGRUnsavedWork::keepSheetWork(working, QStringLiteral("scheduledEntries"), QJsonArray { 1, 2 }));
    EXPECT_EQ(LGRUnsavedWork::sheetWork(working, QStringLiteral("entrySheet")).toObject().value("amount").toString(),
        QStringLiteral("12.3.4"));

    LGRUnsavedWork::forgetSheetWork(working, QStringLiteral("scheduledEntries"));
    EXPECT_TRUE(LGRUnsavedWork::sheetWork(working, QStringLiteral("scheduledEntries")).isUndefined());
    EXPECT_TRUE(LGRUnsavedWork::sheetWork(working, QStringLiteral("entrySheet")).isObject()) << "the other's part went";
    LGRUnsavedWork::forgetSheetWork(working, QStringLiteral("entrySheet"));
    EXPECT_FALSE(QFileInfo::exists(record));

    QFile damaged(record);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"entrySheet\": [1, 2");
    damaged.close();
    EXPECT_TRUE(LGRUnsavedWork::sheetWork(working, QStringLiteral("entrySheet")).isUndefined());
}

// What a sheet held goes with the work set aside: the set-aside document's opening takes it beside its working copy,
// once; neither the document it was kept for nor the offer of kept work sees it (once Set Aside deleted it).
TEST_F(UnsavedWorkTest, SetAsideTakesTheSheetsWorkToTheSetAsideDocument)
{
    const QString household = packageOf(QStringLiteral("Household"), "HOUSEHOLD-1");
    const QString working = dir.filePath(QStringLiteral("working.db"));
    ASSERT_TRUE(QFile::copy(LGRAccountsDocument::packageDatabasePath(household), working));
    ASSERT_TRUE(
        LGRUnsavedWork::keepSheetWork(working, QStringLiteral("entrySheet"), QJsonObject { { "toFrom", "Tesco" } }));
    ASSERT_FALSE(LGRUnsavedWork::keep(working, household).isEmpty());
    const QList<LGRUnsavedWork::Kept> kept = LGRUnsavedWork::keptWorkForPackage(household);
    ASSERT_EQ(kept.size(), 1);

    const QString beside = LGRUnsavedWork::setAside(kept.first());
    ASSERT_FALSE(beside.isEmpty());
    EXPECT_TRUE(LGRUnsavedWork::keptWorkForPackage(household).isEmpty());
    EXPECT_TRUE(LGRUnsavedWork::keptWorkForPackage(beside).isEmpty()) << "the sheet's record is no unsaved work";

    const QString opened = dir.filePath(QStringLiteral("opened.db"));
    EXPECT_FALSE(LGRUnsavedWork::takeSheetWorkKeptForPackage(household, opened));
    ASSERT_TRUE(LGRUnsavedWork::takeSheetWorkKeptForPackage(beside, opened));
    EXPECT_EQ(LGRUnsavedWork::sheetWork(opened, QStringLiteral("entrySheet")).toObject().value("toFrom").toString(),
        QStringLiteral("Tesco"));
    LGRUnsavedWork::forgetSheetWork(opened, QStringLiteral("entrySheet"));
    EXPECT_FALSE(LGRUnsavedWork::takeSheetWorkKeptForPackage(beside, opened)) << "taken once";
}

// The program ends with every document saved, but a sheet's record not yet taken back (its account still locked)
// keeps its working copy as unsaved work for the next start; a working copy without one is let go.
TEST_F(UnsavedWorkTest, ASheetsRecordNotTakenBackStaysUnsavedWorkAtTheEnd)
{
    const QString folder = QKTemporaryDirectory();
    ASSERT_FALSE(folder.isEmpty());
    const QString package = dir.filePath(QStringLiteral("Household.lwaccounts"));
    const QString waiting = folder + QStringLiteral("/workingDatabase.WAITING");
    const QString done = folder + QStringLiteral("/workingDatabase.DONE");
    for (const QString& path : { waiting, done }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("SQLite format 3");
        file.close();
        LGRUnsavedWork::noteWorkingCopy(path, package);
    }
    ASSERT_TRUE(
        LGRUnsavedWork::keepSheetWork(waiting, QStringLiteral("entrySheet"), QJsonObject { { "amount", "4" } }));

    LGRUnsavedWork::forgetWorkOfThisProcess();
    LGRUnsavedWork::removeWorkingCopiesOfThisProcess();
    EXPECT_FALSE(QFileInfo::exists(done));
    EXPECT_TRUE(QFileInfo::exists(waiting));
    EXPECT_TRUE(QFileInfo::exists(LGRUnsavedWork::sheetWorkPathOfWorkingCopy(waiting)));
    QFile note(LGRUnsavedWork::notePathOfWorkingCopy(waiting));
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    EXPECT_EQ(note.readAll(), (QDir::cleanPath(package) + QStringLiteral("\n-1\n")).toUtf8()) << "noted as unsaved";
    note.close();
    for (const QString& path : { waiting, LGRUnsavedWork::notePathOfWorkingCopy(waiting),
             LGRUnsavedWork::sheetWorkPathOfWorkingCopy(waiting) })
        QFile::remove(path);
}
