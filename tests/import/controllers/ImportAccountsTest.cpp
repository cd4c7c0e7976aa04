/*
 * Runs the import controllers from a file on disk to the finished document, and checks the model
 * in memory, the SQLite tables, the errors shown and the questions asked. The usual order is to
 * write and close the file, set the shell's file and answers, build the controller on that shell,
 * choose the encoding and call Run. The options callback plays the person at the options window
 * and can run more than once in an import. Preferences and the default locale are shared by the
 * whole process, so a date format stored by one import is what a later one may start from.
 */
#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKStringEncodings.h"
#include "import/controllers/LGRImportAccountsController.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "support/TestEnvironment.h"
#include "import/ImportAccountsTestShell.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Returns the first column of the first row, or -1 when there is no row. SQL that does not compile
// also gives -1, because the statement stays null and stepping it is an error, so a misspelt table
// cannot pass for a count of zero.
int64_t count(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    const int64_t value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return value;
}

QString fixture()
{
    return lwtest::testDataPath(QStringLiteral("import/qif/bank-export.qif"));
}

TEST(ImportAccountsTest, QIFFileBecomesANewDocumentWithOnlyItsCategories)
{
    lwtest::ImportAccountsTestShell shell;
    shell.file = fixture();
    shell.options = [](LGRQIFImportAccountsController& controller) {
        controller.options().decimalSeparator = QStringLiteral(".");
        controller.options().thousandsSeparator = QStringLiteral(",");
        controller.options().zeroAmountsAsDeposits = true;
    };
    LGRQIFImportAccountsController controller(&shell);
    controller.setEncoding(QKUTF8StringEncoding);
    EXPECT_EQ(controller.Run(), 0);
    EXPECT_EQ(shell.messages, QStringList { QStringLiteral("Choose a QIF or QMTF file") });
    EXPECT_EQ(shell.offeredName, QStringLiteral("bank-export"));
    ASSERT_TRUE(shell.document);
    // The one note: split lines that miss their entry's total, kept with a line for the difference.
    EXPECT_EQ(shell.shownErrors, QStringList { QStringLiteral("importReadingNotes") });
    EXPECT_EQ(shell.modifications, 1);
    LGRAccountsDocument& document = *shell.document;
    EXPECT_EQ(document.canSaveOrSyncCount(), 0) << "the gate is open again";

    const LGRAccountList accounts = document.accounts();
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_EQ(accounts.at(0)->name(), QStringLiteral("Checking"));
    EXPECT_EQ(accounts.at(1)->name(), QStringLiteral("savings"));
    EXPECT_EQ(document.accounts_Visible().size(), 2);

    QStringList topLevel;
    for (const auto& category : document.categories())
        topLevel << category->name();
    // Only the roots are listed here. The nine rows counted below also include children such as
    // Water under Utilities.
    EXPECT_EQ(topLevel, (QStringList { QStringLiteral("[Checking]"), QStringLiteral("Food"), QStringLiteral("Gas"),
                            QStringLiteral("Interest"), QStringLiteral("Salary"), QStringLiteral("Utilities") }));

    sqlite3* db = document.database();
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM accounts"), 2);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM entries"), 7);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM splitlineitems"), 7);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM categories"), 9);
    // sqlite_master lists tables, indexes, views and triggers alike, so a helper object of any of
    // these kinds left in the main schema under this prefix would be counted.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'importAccounts%'"), 0)
        << "the import leaves the document's schema as it was";

    // The idee found through the account's list must lead to the entry through the document as
    // well.
    const auto water = document.entryWithIdee(accounts.at(0)->allEntries().first()->idee());
    ASSERT_TRUE(water);
    EXPECT_DOUBLE_EQ(water->amount(), -45);
    EXPECT_TRUE(water->isCheck()) << "a debit with a number";
    EXPECT_EQ(water->checkNumber(), 1024);
    // Dates are integers of the form year * 10000 + month * 100 + day, so 2 January 2003 is
    // 20030102.
    EXPECT_EQ(water->date(), 20030102);
    EXPECT_TRUE(water->isImported());
    ASSERT_TRUE(water->importIdentificationData());
    EXPECT_EQ(water->importIdentificationData()->version(), 1001);
    EXPECT_EQ(document.categoryWithIdee(water->category())->fullName(), QStringLiteral("Utilities:Water"));
}

// A UTF-8 file reads as UTF-8 whatever one-byte encoding the preference holds; an entry whose amount is no number is
// left out of the new document and named, not made up.
TEST(ImportAccountsTest, AccentsReadAndAmountsThatAreNoNumberAreNamed)
{
    lwtest::ImportAccountsTestShell shell;
    shell.file = shell.dir.filePath(QStringLiteral("accents.qif"));
    QFile file(*shell.file);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // C3 A9 is é and C3 BC is ü in UTF-8. A hex escape swallows every hex digit that follows it,
    // so the character after each pair must not be one; the space, l and p here are not. Both
    // dates name the same day whether the day or the month comes first, so the stored date format
    // has no say.
    file.write("!Type:Bank\nD1/1/2020\nPCaf\xC3\xA9 M\xC3\xBCller\nT-5.00\nLD\xC3\xA9penses\n^\n"
               "D2/2/2020\nPBank\nTDE89 3704 0044 0532 0130 00\n^\n");
    file.close();
    shell.options = [](LGRQIFImportAccountsController& controller) {
        controller.options().decimalSeparator = QStringLiteral(".");
        controller.options().thousandsSeparator = QStringLiteral(",");
    };
    LGRQIFImportAccountsController controller(&shell);
    // Deliberately the wrong encoding: in Mac OS Roman the two bytes of é are two characters, and
    // the payee would begin with "Caf√©".
    controller.setEncoding(QKMacOSRomanStringEncoding);
    EXPECT_EQ(controller.Run(), 0);
    ASSERT_TRUE(shell.document);
    const LGRAccountList accounts = shell.document->accounts();
    ASSERT_EQ(accounts.size(), 1);
    // The bank entry is missing although the one before it was kept: a bad amount costs only its
    // own record.
    ASSERT_EQ(accounts.first()->allEntries().size(), 1);
    const auto entry = accounts.first()->allEntries().first(); // a copy: the list is a temporary
    EXPECT_EQ(entry->toFrom(), QStringLiteral("Café Müller"));
    EXPECT_EQ(shell.document->categoryWithIdee(entry->category())->fullName(), QStringLiteral("Dépenses"));
    EXPECT_EQ(count(shell.document->database(), "SELECT COUNT(*) FROM entries"), 1);
    EXPECT_EQ(shell.shownErrors, QStringList { QStringLiteral("unableToImport") });
    ASSERT_EQ(shell.shownDetails.size(), 1);
    EXPECT_TRUE(shell.shownDetails.first().contains(QStringLiteral("The amount \"DE89 3704 0044 0532 0130 00\" is not a number.")))
        << shell.shownDetails.first().toStdString();
}

TEST(ImportAccountsTest, AWriterFailingMidwayLeavesTheNewDocumentEmpty)
{
    lwtest::ImportAccountsTestShell shell;
    shell.file = fixture();
    // Called once the new document is open and before the import writes to it, so the failure
    // strikes in the middle of the writing.
    shell.prepareDocument = [](LGRAccountsDocument& document) {
        sqlite3* db = document.database();
        // Makes sure triggers fire on this connection; with them switched off the import would
        // succeed and the test would prove nothing.
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr);
        // A temporary trigger belongs to this connection alone and is not stored in the document's
        // file. ABORT undoes only the failing insert and leaves an open transaction open, so the
        // empty tables checked below must come from the import undoing its own earlier rows. A
        // failing ASSERT here leaves just the lambda, and Run would go on.
        ASSERT_EQ(sqlite3_exec(db,
                      "CREATE TEMP TRIGGER full_disk BEFORE INSERT ON splitlineitems "
                      "BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                      nullptr, nullptr, nullptr),
            SQLITE_OK);
    };
    LGRQIFImportAccountsController controller(&shell);
    controller.setEncoding(QKUTF8StringEncoding);
    controller.Run();
    ASSERT_TRUE(shell.document);
    LGRAccountsDocument& document = *shell.document;
    EXPECT_FALSE(shell.shownErrors.isEmpty());
    // A failed import must not mark the document as modified.
    EXPECT_EQ(shell.modifications, 0);
    EXPECT_TRUE(document.accounts().isEmpty());
    EXPECT_TRUE(document.accounts_Visible().isEmpty());
    EXPECT_EQ(document.canSaveOrSyncCount(), 0);
    sqlite3* db = document.database();
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM accounts"), 0);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM entries"), 0);
    // Compared with the list in memory and not with zero, so the check holds whatever categories a
    // new document starts with.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM categories"), int64_t(document.allCategories().size()))
        << "memory and database agree again";
}

TEST(ImportAccountsTest, UnreadableFilesMakeNoDocumentAndSaySo)
{
    lwtest::ImportAccountsTestShell shell;
    shell.file = QStringLiteral("/nonexistent/gone.qif");
    LGRQIFImportAccountsController controller(&shell);
    controller.Run();
    // The file is read before a document is requested, so a failure leaves no empty document
    // behind.
    EXPECT_FALSE(shell.document);
    EXPECT_EQ(shell.shownErrors, QStringList { QStringLiteral("unableToImport") });

    lwtest::ImportAccountsTestShell quickenShell;
    quickenShell.file = QStringLiteral("/nonexistent/Home.quicken");
    LGRQuickenImportAccountsController quicken(&quickenShell);
    quicken.Run();
    EXPECT_FALSE(quickenShell.document);
    EXPECT_FALSE(quickenShell.shownErrors.isEmpty());

    // No file is set, which the shell reports as a cancelled panel: that ends the import quietly,
    // unlike a file that cannot be read.
    lwtest::ImportAccountsTestShell cancelled;
    LGRQEMImportAccountsController essentials(&cancelled);
    essentials.Run();
    EXPECT_FALSE(cancelled.document);
    EXPECT_TRUE(cancelled.shownErrors.isEmpty());
}

TEST(ImportAccountsTest, QIFOptionsRefuseEqualSeparatorsAndKeepDestinationsDistinct)
{
    lwtest::ImportAccountsTestShell shell;
    LGRQIFImportAccountsController controller(&shell);
    // With a comma for both, "1,250" could be 1250 or 1.25, so the options are refused.
    controller.options().decimalSeparator = QStringLiteral(",");
    controller.options().thousandsSeparator = QStringLiteral(",");
    EXPECT_FALSE(controller.ImportOptions_OK());
    controller.options().thousandsSeparator = QStringLiteral(".");
    controller.options().dateFormat = 12;
    EXPECT_TRUE(controller.ImportOptions_OK());
    // Accepting the options also stores them, which the next import relies on.
    EXPECT_EQ(LGRPreferences::sharedPreferences()->QIFImportDateFormat(), 12);
    // Wiping the options first proves that the 12 below comes from the preferences and not from
    // what was set above.
    controller.options() = {};
    controller.ImportOptions_Populate();
    EXPECT_EQ(controller.options().dateFormat, 12);

    // The memo field takes to/from, which the payee field had: the payee field takes the free description.
    controller.options().swapOptions_Description = 1;
    controller.ImportOptions_SwapOptions(2);
    // The three settings end as 0, 2 and 1, so no value is used twice.
    EXPECT_EQ(controller.options().swapOptions_Category, 0);
    EXPECT_EQ(controller.options().swapOptions_ToFrom, 2);
    EXPECT_EQ(controller.options().swapOptions_Description, 1);
}

TEST(ImportAccountsTest, EntriesWithoutAccountsBecomeAccountOne)
{
    lwtest::ImportAccountsTestShell shell;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain.qif"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // No account is named in the file. Both records carry the number 101 and differ in sign, which
    // alone decides whether the entry is a check. Each date reads the same in either order.
    file.write("!Type:Bank\nD1/1/2020\nT-5\nLNew:Sub\nN101\n^\nD2/2/2020\nT7\nN101\n^\n");
    file.close();
    shell.file = path;
    LGRQIFImportAccountsController controller(&shell);
    controller.setEncoding(QKUTF8StringEncoding);
    controller.Run();
    ASSERT_TRUE(shell.document);
    const LGRAccountList accounts = shell.document->accounts();
    ASSERT_EQ(accounts.size(), 1);
    EXPECT_EQ(accounts.first()->name(), QStringLiteral("Account 1"));
    const LGREntryList entries = accounts.first()->allEntries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries.at(0)->isCheck());
    EXPECT_FALSE(entries.at(1)->isCheck()) << "a deposit keeps its number but is no check";
    EXPECT_EQ(entries.at(1)->checkNumber(), 101);
    // The colon separates parent and child, so this one line has to produce "New" with "Sub" below
    // it.
    EXPECT_TRUE(shell.document->categoryWithFullName(QStringLiteral("New:Sub")));
}

// A file written day first, read with the month first: some of its dates name no day, and those that do would be read
// on the wrong days ("1/11/2026" as 11 January). Nothing is made; the format that reads every date is offered, and
// going back to the options with it makes the document with every entry on its day. A file that declares its order
// is offered in that order.
TEST(ImportAccountsTest, DatesThatFitAnotherFormatMakeNothingUntilReadInIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.qif"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only 25/11 gives the mistake away when the month is read first, as there is no month 25;
    // 3/12 would pass as 12 March.
    file.write("!Type:Bank\nD1/11/2026\nPRent\nT-1,250.00\n^\nD25/11/2026\nPSalary\nT3,100.00\n^\n"
               "D3/12/2026\nPWater\nT-61.20\n^\n");
    file.close();
    for (const int goBack : { 0, 1 }) {
        SCOPED_TRACE(goBack);
        lwtest::ImportAccountsTestShell shell;
        shell.file = path;
        shell.goBackToOfferedDateFormat = goBack;
        // The options as offered at first (M/d/yy), then as the offer leaves them.
        int shown = 0;
        // The format is set only at the first showing. Setting it again at the second would undo
        // the format that the offer chose, and the same offer would return.
        shell.options = [&shown](LGRQIFImportAccountsController& controller) {
            if (shown++ == 0)
                controller.options().dateFormat = 0;
        };
        LGRQIFImportAccountsController controller(&shell);
        controller.setEncoding(QKUTF8StringEncoding);
        controller.Run();
        // One offer in both passes: after going back, the file read in the offered format raises
        // no further doubt.
        EXPECT_EQ(shell.offeredDateFormats, QStringList { QStringLiteral("d/M/yyyy") });
        ASSERT_EQ(shell.offeredDoubts.size(), 1);
        EXPECT_TRUE(shell.offeredDoubts.first().contains(QStringLiteral("\"25/11/2026\""))) << shell.offeredDoubts.first().toStdString();
        EXPECT_TRUE(shell.shownErrors.isEmpty()) << shell.shownErrors.join(' ').toStdString();
        // Declining the offer must end the import before a document is even requested.
        if (!goBack) {
            EXPECT_FALSE(shell.document) << "no document for a file read on the wrong days";
            EXPECT_TRUE(shell.offeredName.isEmpty());
            continue;
        }
        ASSERT_TRUE(shell.document);
        EXPECT_EQ(LGRPreferences::sharedPreferences()->QIFImportDateFormat(), 12) << "the format the file was read in";
        QList<int32_t> dates;
        for (const auto& entry : shell.document->accounts().first()->allEntries())
            dates << entry->date();
        // Entries come in file order with the day read first, so 1/11 is 1 November and 3/12 is 3
        // December.
        EXPECT_EQ(dates, (QList<int32_t> { 20261101, 20261125, 20261203 }));
    }

    // Declared month first: offered so, whatever was chosen last.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("!Option:MDY\n!Type:Bank\nD11/1/2026\nPRent\nT-1,250.00\n^\nD11/25/2026\nPSalary\nT3,100.00\n^\n");
    file.close();
    lwtest::ImportAccountsTestShell shell;
    shell.file = path;
    // No options callback is set, and the pass before left 12 in the preferences. The declared
    // order must therefore win over the stored format, and 10 is stored in its place.
    LGRQIFImportAccountsController controller(&shell);
    controller.setEncoding(QKUTF8StringEncoding);
    controller.Run();
    EXPECT_TRUE(shell.offeredDateFormats.isEmpty());
    ASSERT_TRUE(shell.document);
    EXPECT_EQ(LGRPreferences::sharedPreferences()->QIFImportDateFormat(), 10);
    // The 25 can only be a day, so this date confirms that the month was read first.
    EXPECT_EQ(shell.document->accounts().first()->allEntries().last()->date(), 20261125);
}

// A file whose days are all the 12th or before, read with M/d/yy, reads day first as well: nothing is made until the
// person says which, the region's order offered first. Cancel makes nothing; the other format goes back to the
// options with it chosen, and the file read in it is not asked about again; the chosen one makes the document as read.
TEST(ImportAccountsTest, DatesThatReadTwoWaysMakeNothingUntilThePersonSays)
{
    // Keeps the current default locale for the end of the test. British English puts the day
    // first, which decides the order of the two formats in the question.
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("barclays.qif"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Both dates work either way: 01/05 is 1 May or 5 January, 03/05 is 3 May or 5 March.
    file.write("!Type:Bank\nD01/05/2026\nPTesco\nT-23.10\n^\nD03/05/2026\nPBoots\nT-8.99\n^\n");
    file.close();
    struct Case {
        QList<int> answers; // indexes of the formats offered: 0 day first (the region's), 1 month first
        int options; // how often the options window shows
        QList<int32_t> dates; // none: no document
    };
    // No answer counts as cancel: one showing and no document. Answer 0 picks the format the file
    // was not read in, so the options show a second time and the dates fall in May. Answer 1
    // confirms the reading as it stands, without another showing, and gives 5 January and 5 March.
    const Case cases[] = {
        { {}, 1, {} },
        { { 0 }, 2, { 20260501, 20260503 } },
        { { 1 }, 1, { 20260105, 20260305 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.size() ? c.answers.first() : -1);
        lwtest::ImportAccountsTestShell shell;
        shell.file = path;
        shell.dateFormatChoiceAnswers = c.answers;
        int shown = 0;
        // As the first reading is to be month first, the format is set at the first showing only;
        // a second showing must keep the one picked in the question.
        shell.options = [&shown](LGRQIFImportAccountsController& controller) {
            if (shown++ == 0)
                controller.options().dateFormat = 0;
        };
        LGRQIFImportAccountsController controller(&shell);
        controller.setEncoding(QKUTF8StringEncoding);
        controller.Run();
        EXPECT_EQ(shown, c.options);
        // This matters most for answer 0: its list is used up by then, so a second question would
        // get -1 and cancel the import.
        ASSERT_EQ(shell.dateFormatChoices.size(), 1) << "asked once";
        // In order: the example date, the code the file was read with, and the two codes on offer.
        // Code 2, day first, precedes code 0 because of the region, although 0 was the one chosen.
        EXPECT_EQ(shell.dateFormatChoices.first(),
            (QStringList {
                QStringLiteral("01/05/2026"), QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("0") }));
        // That offer is for files that only another format reads in full; here both formats do, so
        // the question takes its place.
        EXPECT_TRUE(shell.offeredDateFormats.isEmpty());
        if (c.dates.isEmpty()) {
            EXPECT_FALSE(shell.document);
            continue;
        }
        ASSERT_TRUE(shell.document);
        QList<int32_t> dates;
        for (const auto& entry : shell.document->accounts().first()->allEntries())
            dates << entry->date();
        // Sorted, so the check does not depend on the order in which the account keeps its
        // entries.
        std::sort(dates.begin(), dates.end());
        EXPECT_EQ(dates, c.dates);
    }
    // The default locale belongs to the whole process, so later tests would otherwise inherit the
    // British one.
    QLocale::setDefault(before);
}

} // namespace

namespace {

// A QIF export of every account read back into a new document: each account's opening record is an entry with its
// date and the starting balance, beside the account's own entries.
TEST(ImportAccountsTest, AQIFExportReadBackKeepsEachAccountsOpeningRecord)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Source.lwaccounts"));
    ASSERT_TRUE(LGRAccountsDocument::createAccountsPackageAtPath(package));
    LGRAccountsDocument source;
    ASSERT_EQ(source.readFromURL(package), 1);
    QString qif;
    // The zero balance is there on purpose: an account that starts at nothing must still export an
    // opening record.
    const std::pair<const char*, double> balances[] = { { "Checking", 250 }, { "Savings", 0 } };
    for (const auto& [name, balance] : balances) {
        auto account = std::make_shared<LGRAccount>();
        account->setName(QString::fromUtf8(name));
        account->setIdee(source.nextIdee());
        account->setCurrency(source.currency());
        account->setStartingBalance(balance);
        source.addAccount(account);
        auto entry = std::make_shared<LGRAccountEntry>();
        entry->setIdee(source.nextIdee());
        entry->setIsDebit(true);
        entry->setAmount(-12.5);
        entry->setDate(20240315);
        entry->setToFrom(QStringLiteral("Grocer"));
        account->addNewEntry(entry);
        if (balance != 0) {
            // An entry without a date, as imports once committed: it must not take the opening record's date away.
            auto undated = std::make_shared<LGRAccountEntry>();
            undated->setIdee(source.nextIdee());
            undated->setIsDebit(true);
            undated->setAmount(-1);
            undated->setToFrom(QStringLiteral("Undated"));
            account->addNewEntry(undated);
        }
        // The exports are simply joined, so one file carries both accounts and the import has to
        // tell them apart again.
        qif += account->asQIFStringWithOptions({ { QStringLiteral("dateFormat"), QStringLiteral("M/d/yy") } });
    }
    EXPECT_FALSE(qif.contains(QStringLiteral("\nD\n"))) << "no empty date line";

    lwtest::ImportAccountsTestShell shell;
    shell.file = dir.filePath(QStringLiteral("export.qif"));
    QFile file(*shell.file);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(qif.toUtf8());
    file.close();
    shell.options = [](LGRQIFImportAccountsController& controller) {
        // Must match the format given to the export: 15 March 2024 is written month first, and
        // read day first its 15 would be no month.
        controller.options().dateFormat = 0; // as exported
        controller.options().decimalSeparator = QStringLiteral(".");
        controller.options().thousandsSeparator = QStringLiteral(",");
    };
    LGRQIFImportAccountsController controller(&shell);
    controller.setEncoding(QKUTF8StringEncoding);
    controller.Run();
    ASSERT_TRUE(shell.document);
    // The undated entry is named and left out; every other record arrives with its date.
    EXPECT_EQ(shell.shownErrors, QStringList { QStringLiteral("unableToImport") });
    // The message quotes the record with its lines joined by spaces. M and L stand alone because
    // memo and category are empty, and there is no D line at all.
    EXPECT_TRUE(shell.shownDetails.join(QString()).contains(QStringLiteral("\"PUndated M T-1.00 L\" has no date")))
        << shell.shownDetails.join(u'\n').toStdString();
    const LGRAccountList accounts = shell.document->accounts();
    ASSERT_EQ(accounts.size(), 2);
    for (qsizetype i = 0; i < 2; ++i) {
        SCOPED_TRACE(accounts.at(i)->name().toStdString());
        LGREntryList entries = accounts.at(i)->allEntries();
        // The opening record and the grocer's entry; in Checking the undated one is already gone.
        ASSERT_EQ(entries.size(), 2);
        // The largest amount first puts the opening record at index 0 in both accounts, since 250
        // and 0 are both above -12.5.
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a->amount() > b->amount(); });
        EXPECT_EQ(entries.at(0)->description(), QStringLiteral("Starting Balance"));
        // Indexing by i relies on the accounts arriving in the order they were exported, Checking
        // before Savings.
        EXPECT_DOUBLE_EQ(entries.at(0)->amount(), balances[i].second);
        // The opening record has the date of the account's only dated entry, also in Checking,
        // where an undated one stands beside it.
        EXPECT_EQ(entries.at(0)->date(), 20240315);
        EXPECT_EQ(entries.at(1)->date(), 20240315);
    }
}

} // namespace
