// Folders and smart folders: naming, the sheets' OK and Cancel, and removal with what a later merge must keep removed.

#include "SubAccountsFixture.h"

#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRModelSupport.h"
#include "model/recurring/LGRFilter.h"
#include "register/accounts/LGRFolderSheets.h"
#include "sync/LGRDatabaseMergeEngine.h"

#include <QDialog>
#include <QLineEdit>

namespace {

// The bare name counts as the first, so numbering goes on with 2 and fills gaps: with "Folder" and
// "folder 3" taken, "Folder 2" is still free. "folder 2" alone does not block the bare name, but
// "FOLDER" does.
TEST(SubAccountNames, FirstNameNoOtherCarriesIgnoringCase)
{
    const struct {
        QStringList existing;
        const char* expected;
    } cases[] = {
        { {}, "Folder" },
        { { "folder 2" }, "Folder" },
        { { "Folder", "folder 3" }, "Folder 2" },
        { { "FOLDER", "Folder 2" }, "Folder 3" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LGRNewSubAccountName(QStringLiteral("Folder"), c.existing), QString::fromLatin1(c.expected))
            << c.existing.join(", ").toStdString();
}

// Two accounts, with one entry of -5.0 in Checking that lies in no folder. That entry is what must
// be left in the register and in the balance once a folder and its entries are removed.
class FolderSheetsTest : public lwtest::SubAccountsFixture {
protected:
    void SetUp() override
    {
        SubAccountsFixture::SetUp();
        checking = addAccount(*document, QStringLiteral("Checking"));
        savings = addAccount(*document, QStringLiteral("Savings"));
        addEntry(*checking, 20260301, -5.0, QStringLiteral("Outside"));
    }

    // A folder of Checking holding a plain entry, a split entry and one half of a transfer to Savings, all last
    // modified long before the clock's now.
    void makeFolderOfThree()
    {
        // The helper returns void because the ASSERT macros need it. A failed ASSERT leaves only
        // this helper, not the test that called it.
        folder = std::make_shared<LGRAccountFolder>();
        ASSERT_TRUE(LGRStoreFolder(*document, *checking, folder, true, QStringLiteral("Bills")));
        // Each entry goes into both the folder's list and the account's; the folder's entries are
        // also entries of the account, so a removal has to clear them from both.
        auto make = [&](double amount) {
            auto entry = LGRAccountEntry::entry();
            entry->setIdee(document->nextIdee());
            entry->setAccount(checking.get());
            entry->setDate(20260201);
            entry->setAmount(amount);
            // The sign picks the flag: below zero is a debit, and anything else, 0.0 included, a
            // deposit.
            amount < 0 ? entry->setIsDebit(true) : entry->setIsDeposit(true);
            folder->entries().append(entry);
            checking->entries().append(entry);
            return entry;
        };
        plain = make(-10.0);
        split = make(-30.0);
        // The two lines, -10.0 and -20.0, add up to the entry's -30.0.
        split->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "one", "A", -10.0);
        split->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "two", "B", -20.0);
        transfer = make(-50.0);
        // The other half of the transfer has the opposite amount and lies outside the folder, so
        // it must outlive the folder's removal and only lose its link.
        partner = addEntry(*savings, 20260201, 50.0);
        link(transfer, partner);
        for (const auto& entry : { plain, split, transfer }) {
            // The old time is set before the entry is written, so the stored row carries it. It
            // lets a test tell a removal stamped with the current time from one stamped with the
            // entry's own.
            entry->setModifiedDates(1000.0);
            ASSERT_TRUE(entry->writeToSQLite3(document->database()));
        }
        // Without these checks the zero counts after a removal would prove nothing, as the rows
        // might never have been stored.
        ASSERT_EQ(entryRows(plain->idee()) + entryRows(split->idee()) + entryRows(transfer->idee()), 3);
        ASSERT_EQ(storedNumber(*document, "SELECT count(*) FROM splitlineitems WHERE entryCreator=? AND entryNumber=?",
                      split->idee()),
            2);
    }
    // Counts the folder's three entries in the database file at the given path, by identity and
    // not by folder. One creator serves for all three because the same document numbered them. The
    // transfer's partner in Savings is not counted.
    int64_t folderEntriesIn(const QString& path)
    {
        const QString sql = QStringLiteral("SELECT count(*) FROM entries WHERE (creator=%1 AND number IN (%2,%3,%4))")
                                .arg(plain->idee().creator)
                                .arg(plain->idee().number)
                                .arg(split->idee().number)
                                .arg(transfer->idee().number);
        return numberIn(path, sql.toUtf8().constData());
    }

    std::shared_ptr<LGRAccount> checking, savings;
    std::shared_ptr<LGRAccountFolder> folder;
    // These stay null until makeFolderOfThree has run, and folderEntriesIn reads plain, split and
    // transfer without a check.
    std::shared_ptr<LGRAccountEntry> plain, split, transfer, partner;
};

TEST_F(FolderSheetsTest, NewFolderTypedIntoTheSheetIsStoredAndShown)
{
    auto& window = showRegister(checking);
    LGRFolderSheets sheets(&window);
    sheets.folder_Add();
    ASSERT_TRUE(sheets.folderEditSheet()->isVisible());
    EXPECT_EQ(sheets.folderEditSheet_Name_Field()->text(), "Folder");
    EXPECT_EQ(document->canSaveOrSyncCount(), 1) << "the gate is held while the sheet is up";
    // Clearing the field serves two steps: it brings about the refused OK, and it makes the typed
    // "Bills" the whole name and not an addition to "Folder".
    sheets.folderEditSheet_Name_Field()->clear();
    EXPECT_FALSE(sheets.folderEditSheet_OK()) << "an empty name keeps the sheet open";
    EXPECT_TRUE(sheets.folderEditSheet()->isVisible());
    QTest::keyClicks(sheets.folderEditSheet_Name_Field(), "Bills");
    // Return has to accept the sheet by itself; folderEditSheet_OK is not called again.
    QTest::keyClick(sheets.folderEditSheet_Name_Field(), Qt::Key_Return);

    ASSERT_EQ(checking->folders().size(), 1);
    const auto made = checking->folders().first();
    EXPECT_FALSE(sheets.folderEditSheet()->isVisible());
    EXPECT_EQ(storedNumber(*document, "SELECT count(*) FROM folders WHERE creator=? AND number=?", made->idee()), 1);
    // The account keeps the order of its folders as creator-number pairs, so with a single folder
    // the column holds exactly one pair.
    EXPECT_EQ(textIn(document->workingDatabasePath(), "SELECT foldersOrder FROM accounts WHERE name='Checking'"),
        QStringLiteral("%1-%2").arg(made->idee().creator).arg(made->idee().number));
    EXPECT_EQ(window.currentAccount(), checking);
    EXPECT_EQ(checking->folder(), made) << "the register shows the new folder";
    EXPECT_TRUE(window.entryOutlineViewController()->entries().isEmpty()) << "and only its entries";
}

// While the register shows a folder or a smart folder instead of the whole account, its name follows the account's
// in the window's title; the whole account shown again drops it.
TEST_F(FolderSheetsTest, TheTitleNamesTheFolderShown)
{
    auto& window = showRegister(checking);
    LGRFolderSheets sheets(&window);
    // Taken while the whole account is shown, this title is the prefix for the first two cases and
    // the full title expected in the last.
    const QString account = window.window()->windowTitle();
    ASSERT_TRUE(account.endsWith(QStringLiteral(":  Checking")));
    makeFolderOfThree();
    // Checking is shown at this point, so the new smart folder goes into the account's list and
    // not the document's.
    sheets.smartFolder_Add();
    ASSERT_TRUE(sheets.smartFolderEditSheet_OK());
    const auto smartFolder = checking->smartFolders().last();

    const struct {
        const char* name;
        std::shared_ptr<LGRAccountFolder> folder;
        std::shared_ptr<LGRFilter> smartFolder;
        QString title;
    } cases[] = {
        { "a folder", folder, nullptr, account + QStringLiteral(":  Bills") },
        { "a smart folder", nullptr, smartFolder, account + QStringLiteral(":  ") + smartFolder->name() },
        { "the whole account", nullptr, nullptr, account },
    };
    // The order of the cases matters: the whole account comes last, after two titles with a
    // suffix, so it shows that the suffix is dropped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LGRSelectAccountSubAccount(window, checking, c.folder, c.smartFolder);
        EXPECT_EQ(window.window()->windowTitle().toStdString(), c.title.toStdString());
    }
}

TEST_F(FolderSheetsTest, EscapeCancelsEitherSheetAndGivesTheGateBack)
{
    auto& window = showRegister(checking);
    LGRFolderSheets sheets(&window);
    // Taken before either sheet opens, so the comparison further down covers both cancelled sheets
    // at once.
    const QByteArray stored = databaseBytes();
    sheets.folder_Add();
    ASSERT_TRUE(sheets.folderEditSheet()->isVisible());
    QTest::keyClick(sheets.folderEditSheet_Name_Field(), Qt::Key_Escape);
    EXPECT_FALSE(sheets.folderEditSheet()->isVisible());
    EXPECT_EQ(document->canSaveOrSyncCount(), 0) << "Escape gives the gate back like Cancel";
    EXPECT_TRUE(checking->folders().isEmpty());

    sheets.smartFolder_Add();
    ASSERT_TRUE(sheets.smartFolderEditSheet()->isVisible());
    QTest::keyClick(sheets.smartFolderEditSheet(), Qt::Key_Escape);
    EXPECT_FALSE(sheets.smartFolderEditSheet()->isVisible());
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);
    EXPECT_EQ(databaseBytes(), stored) << "nothing was written";

    sheets.folder_Add();
    EXPECT_TRUE(sheets.folderEditSheet()->isVisible()) << "a later edit is not refused";
    sheets.folderEditSheet_Cancel();
}

TEST_F(FolderSheetsTest, AFailedFolderOkKeepsTheSheetAndLeavesNothingBehind)
{
    auto& window = showRegister(checking);
    LGRFolderSheets sheets(&window);
    // The trigger refuses only the update of the account's folder order, not the folder's own row,
    // so unchanged content shows that the two writes succeed or fail together. RAISE(ABORT) undoes
    // just the failing statement, which leaves earlier ones for the code to roll back. A TEMP
    // trigger lives in the connection and is not stored in the document's file.
    ASSERT_TRUE(refuse("CREATE TEMP TRIGGER refuseOrder BEFORE UPDATE OF foldersOrder ON main.accounts "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QByteArray before = contentBytes();
    sheets.folder_Add();
    EXPECT_FALSE(sheets.folderEditSheet_OK());
    EXPECT_TRUE(sheets.folderEditSheet()->isVisible());
    // The model in memory has to match the database: a folder left in the list here would be shown
    // though no row exists for it.
    EXPECT_TRUE(checking->folders().isEmpty());
    EXPECT_EQ(contentBytes(), before) << "the folder row went back with the order";
    EXPECT_EQ(shownErrors().size(), 1);
    sheets.folderEditSheet_Cancel();
}

TEST_F(FolderSheetsTest, SmartFoldersOfTheDocumentAndCancelledEdits)
{
    auto& window = showRegister(checking);
    // With no account shown, smartFolder_Add puts the new smart folder into the document's list
    // and leaves its account null.
    window.Account_Deselect();
    LGRFolderSheets sheets(&window);
    std::shared_ptr<LGRFilter> selected;
    QObject::connect(&sheets, &LGRFolderSheets::documentSmartFolderChosen,
        [&](const std::shared_ptr<LGRFilter>& smartFolder) { selected = smartFolder; });
    const qsizetype before = document->smartFolders().size();
    sheets.smartFolder_Add();
    ASSERT_TRUE(sheets.smartFolderEditSheet()->isVisible());
    const auto made = sheets.editSmartFolder();
    ASSERT_EQ(made->conditionGroups().size(), 1);
    ASSERT_EQ(made->conditionGroups().first()->conditions().size(), 1);
    // A new smart folder starts with one group holding one condition, whose data is today's date
    // written as plain digits, year first, in the form of 20260301.
    EXPECT_EQ(made->conditionGroups().first()->conditions().first()->data(), QStringLiteral("%1").arg(today));
    ASSERT_TRUE(sheets.smartFolderEditSheet_OK());

    EXPECT_EQ(made->account(), nullptr) << "it belongs to the document";
    ASSERT_EQ(document->smartFolders().size(), before + 1);
    EXPECT_EQ(document->smartFolders().last(), made);
    EXPECT_EQ(selected, made);
    // Only the end of the order is compared, since the document may already have smart folders; a
    // new one is appended after them.
    EXPECT_TRUE(textIn(document->workingDatabasePath(), "SELECT smartFoldersOrder FROM general")
                    .endsWith(QStringLiteral("%1-%2").arg(made->idee().creator).arg(made->idee().number)));

    // An edit works on a copy: Cancel leaves the stored smart folder and the one in memory as they were.
    const QByteArray stored = databaseBytes();
    sheets.smartFolder_Edit();
    ASSERT_NE(sheets.editSmartFolder(), nullptr);
    ASSERT_NE(sheets.editSmartFolder(), made);
    // Both the name and the condition groups are changed, so a copy that shared either with the
    // original would show up in the checks on made below.
    sheets.editSmartFolder()->setName(QStringLiteral("Changed"));
    sheets.editSmartFolder()->removeAllConditionGroups();
    sheets.smartFolderEditSheet_Cancel();
    EXPECT_EQ(made->conditionGroups().size(), 1);
    EXPECT_NE(made->name(), QStringLiteral("Changed"));
    EXPECT_EQ(databaseBytes(), stored);
}

// Takes a copy of the database, removes the folder, then merges the two states in both directions.
// The older copy still holds the entries, so they would come back if the removal left no record of
// itself.
TEST_F(FolderSheetsTest, RemovedFolderEntriesStayGoneAfterMergingWithAnOlderCopy)
{
    makeFolderOfThree();
    auto& window = showRegister(checking);
    // subAccount_Remove is given no folder; it acts on the one the register shows, so the folder
    // has to be selected first.
    LGRSelectAccountSubAccount(window, checking, folder, nullptr);
    const QString untouched = snapshot("untouched.db");
    LWClock::setFixedNow(QDateTime(QDate(2026, 3, 14), QTime(12, 5))); // the removal comes a little later
    LGRFolderSheets sheets(&window);
    int asked = 0;
    // The hook answers in place of the alert: 1 is Cancel and 0 is OK. The gate must already be
    // held while the question is up, and the final count of 2 shows that each removal asks once.
    sheets.runAlert = [&](QKAlert&) {
        ++asked;
        EXPECT_EQ(document->canSaveOrSyncCount(), 1);
        return asked == 1 ? 1 : 0; // first Cancel, then OK
    };
    const QByteArray before = databaseBytes();
    sheets.subAccount_Remove();
    EXPECT_EQ(databaseBytes(), before) << "Cancel writes nothing";
    sheets.subAccount_Remove();
    ASSERT_EQ(asked, 2);

    // The clock is fixed, so this is the same moment the removal was stamped with. It is cut to a
    // whole number below because numberIn gives an integer.
    const double now = LGRModelSupport::now();
    for (const auto& entry : { plain, split, transfer }) {
        const QString sql = QStringLiteral("SELECT removedDate FROM removedentries WHERE creator=%1 AND number=%2")
                                .arg(entry->idee().creator)
                                .arg(entry->idee().number);
        EXPECT_EQ(entryRows(entry->idee()), 0);
        EXPECT_EQ(numberIn(document->workingDatabasePath(), sql.toUtf8().constData()), static_cast<int64_t>(now))
            << "dated now, not with the entry's own time";
    }
    // The split lines are rows of their own in another table, keyed by the entry's identity, so
    // they have to be removed along with the entry.
    EXPECT_EQ(storedNumber(*document, "SELECT count(*) FROM splitlineitems WHERE entryCreator=? AND entryNumber=?",
                  split->idee()),
        0);
    EXPECT_EQ(storedNumber(*document, "SELECT count(*) FROM folders WHERE creator=? AND number=?", folder->idee()), 0);
    EXPECT_EQ(storedNumber(*document, "SELECT count(*) FROM removedfolders WHERE creator=? AND number=?", folder->idee()), 1);
    // The unlinking has to reach both the object in memory and the row on disk. The partner
    // belongs to Savings, an account the removal otherwise leaves alone.
    EXPECT_FALSE(partner->isLinked());
    EXPECT_EQ(storedFlags(partner->idee()), partner->entryFlags()) << "the partner in Savings is unlinked on disk";
    EXPECT_TRUE(checking->folders().isEmpty());
    EXPECT_EQ(checking->folder(), nullptr) << "the register shows the whole account again";
    EXPECT_EQ(window.entryOutlineViewController()->entries().size(), 1);
    // Checking's four entries add up to -95.0; taking away the folder's -10.0, -30.0 and -50.0
    // leaves the -5.0 of the entry outside it.
    EXPECT_DOUBLE_EQ(checking->balance(), -5.0);
    EXPECT_EQ(textIn(document->workingDatabasePath(), "SELECT balance FROM accounts WHERE name='Checking'"),
        QStringLiteral("-5.0"))
        << "the stored balance leaves the removed entries out too";

    // Merged both ways with the copy made before the removal, the entries stay removed.
    const QString removed = snapshot("removed.db");
    const QString intoRemoved = dir.filePath("intoRemoved.db");
    const QString intoUntouched = dir.filePath("intoUntouched.db");
    // Both working copies are made before either merge, so the second merge starts from unmerged
    // files whatever the first one wrote.
    ASSERT_TRUE(QFile::copy(removed, intoRemoved));
    ASSERT_TRUE(QFile::copy(untouched, intoUntouched));
    // The older copy still has all three entries, so the zero found after the merge is the merge's
    // doing.
    ASSERT_EQ(folderEntriesIn(intoUntouched), 3);
    ASSERT_EQ(LGRDatabaseMergeEngine::syncDatabaseAtPathWithDatabaseAtPathOptions(intoRemoved, untouched),
        LGRMergeResult::Completed);
    ASSERT_EQ(LGRDatabaseMergeEngine::syncDatabaseAtPathWithDatabaseAtPathOptions(intoUntouched, removed),
        LGRMergeResult::Completed);
    EXPECT_EQ(folderEntriesIn(intoRemoved), 0);
    EXPECT_EQ(folderEntriesIn(intoUntouched), 0);
    EXPECT_EQ(numberIn(intoUntouched, "SELECT count(*) FROM folders WHERE name='Bills'"), 0);
}

// The failure counterpart of the removal: the question is answered with OK, but the database
// refuses one of the writes.
TEST_F(FolderSheetsTest, AFailedFolderRemovalKeepsEverythingAndShowsTheErrors)
{
    makeFolderOfThree();
    auto& window = showRegister(checking);
    LGRSelectAccountSubAccount(window, checking, folder, nullptr);
    LGRFolderSheets sheets(&window);
    sheets.runAlert = [](QKAlert&) { return 0; };
    // Only the folder's own removal record is refused. What was already written for its entries
    // must not stay behind, or they would be gone while the folder remained.
    ASSERT_TRUE(refuse("CREATE TEMP TRIGGER refuseFolder BEFORE INSERT ON main.removedfolders "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QByteArray before = contentBytes();
    sheets.subAccount_Remove();
    EXPECT_EQ(contentBytes(), before) << "entries, lines, tombstones and the partner's link went back together";
    // The lists and the link in memory must survive as well; changed ahead of a refused write,
    // they would no longer match what is stored.
    EXPECT_EQ(checking->folders().size(), 1);
    EXPECT_EQ(folder->entries().size(), 3);
    EXPECT_TRUE(partner->isLinked());
    EXPECT_EQ(shownErrors().size(), 1);
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);
}

} // namespace
