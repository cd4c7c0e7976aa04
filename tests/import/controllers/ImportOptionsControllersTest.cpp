/*
 * Drives the import options controllers for QIF, OFX, text and Quicken files without a real
 * window, and checks what they read, refuse and store. A test opens a file through an init call,
 * edits options() the way a user would, and confirms with ImportOptions_OK, mostly inside the
 * callback given to setOptionsWindow. Run then moves between that callback and the preview hook,
 * whose scripted code decides whether the options come back or the run ends. Stored choices are
 * read back through storedSetting or the account, refusals through the thread's error controller,
 * which has to be emptied before errors are counted.
 */
#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "import/ImportTargetAccount.h"
#include "foundation/QKStringEncodings.h"
#include "import/controllers/LGRImportOptionsController.h"
#include "import/readers/LGROFXImport.h"
#include "import/readers/LGRQIFImport.h"
#include "model/LGRAccount.h"
#include "support/TestEnvironment.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Answers each preview with the next code of its script after a parse, and keeps what it saw.
class ScriptedPreview : public LGRImportPreviewHook {
public:
    // Parses anew at each call, so a preview that follows Go Back shows the effect of the options
    // as they stand by then. The document and account stay unnamed because nothing here needs
    // them.
    int32_t runPreview(LGRImport& reader, LGRAccountsDocument*, LGRAccount*) override
    {
        // One result and one account index are added per call, so the same position in both lists
        // belongs to the same preview.
        results << reader.parse();
        importAccounts << reader.importAccount();
        // takeFirst uses the script up. With nothing left the answer is 1, which ends the run, so
        // a test without a script gets exactly one preview.
        return answers.isEmpty() ? 1 : answers.takeFirst();
    }
    // 2 sends the run back to the options window; 1 and 0 both end it.
    QList<int32_t> answers;
    QList<QVariantMap> results;
    // Position in the controller's accountItems, or -1 when a file without accounts imports all
    // its entries.
    QList<int32_t> importAccounts;
};

// The base supplies the document and account that the controllers are pointed at, and the helpers
// that write files and read stored settings.
class OptionsTest : public lwtest::ImportTargetAccount {
protected:
    // GoogleTest builds a new fixture for each test, so the script and the records start empty. As
    // a member it also outlives the controllers, which are local to the test bodies and are handed
    // its address.
    ScriptedPreview preview;
};

// One controller goes through two rounds: a run that returns to the options once, then a fresh
// load of the same file that is cancelled.
TEST_F(OptionsTest, QIFOptionsAreStoredGoBackReparsesAndCancelEnds)
{
    LGRQIFImportController controller;
    controller.setDocument(document.get());
    controller.setAccount(account.get());
    controller.setPreview(&preview);
    ASSERT_TRUE(controller.ImportOptions_InitWithFileEncoding(
        lwtest::testDataPath(QStringLiteral("import/qif/bank-export.qif")), QKUTF8StringEncoding));
    // The names keep the file's own spelling and order. Positions in this list are what
    // options().account holds.
    EXPECT_EQ(controller.accountItems(), (QStringList { QStringLiteral("Checking"), QStringLiteral("savings") }));
    EXPECT_EQ(controller.import()->sourceName(), QStringLiteral("bank-export.qif"));

    // Counts the openings, so the callback can make different choices the first and the second
    // time.
    int windows = 0;
    // Stands in for the window: 1 means OK was accepted, 0 that the window was cancelled. It
    // captures locals by reference, so it must not be called after they are gone.
    controller.setOptionsWindow([&] {
        ++windows;
        if (windows == 1) {
            // Second item of the list, "savings".
            controller.options().account = 1;
            controller.options().dateFormat = 12;
            controller.options().decimalSeparator = QStringLiteral(".");
            controller.options().thousandsSeparator = QStringLiteral(",");
            controller.options().duplicates.findDuplicates = false;
            controller.options().duplicates.onlyDateAndAmount = true;
        } else {
            // Only the date format changes on the second opening. The account chosen the first
            // time must survive Go Back, which the two equal indexes in importAccounts show.
            controller.options().dateFormat = 0;
        }
        return controller.ImportOptions_OK() ? 1 : 0;
    });
    preview.answers = { 2, 1 }; // Go Back once, then import
    EXPECT_EQ(controller.Run(), 0);
    // The sequence is window, preview answering 2, window, preview answering 1, end: two openings
    // and two parses.
    EXPECT_EQ(windows, 2);
    ASSERT_EQ(preview.results.size(), 2);
    EXPECT_EQ(preview.importAccounts, (QList<int32_t> { 1, 1 }));
    // The second parse read the same file again with the new date format.
    const auto firstDate = [](const QVariantMap& result) {
        // Walks to the first entry of the first account, although the run imports the second one:
        // the parse result holds the accounts of the whole file, and the chosen index travels
        // apart from it. at(0) needs both lists to be non-empty.
        return result.value(LGRImportKeys::accounts).toList().at(0).toMap().value(LGRImportKeys::entries).toList()
            .at(0).toMap().value(LGRImportKeys::date).toInt();
    };
    // The same text in the file gives 1 February under format 12 and 2 January under format 0, so
    // day and month trade places.
    EXPECT_EQ(firstDate(preview.results.at(0)), 20030201);
    EXPECT_EQ(firstDate(preview.results.at(1)), 20030102);
    EXPECT_FALSE(controller.import()) << "the reader is released after the run";

    // OK ran twice, with 12 and then with 0, and the later choice is the one that stays stored.
    EXPECT_EQ(storedSetting("QIFImportDateFormat"), 0);
    EXPECT_EQ(storedSetting("QIFImport_FindDuplicates"), 0);
    EXPECT_EQ(storedSetting("QIFImport_FindDuplicatesStyle"), 1) << "a disabled box still counts";

    // Cancel in the options window ends the run without a preview.
    ASSERT_TRUE(controller.ImportOptions_InitWithFileEncoding(
        lwtest::testDataPath(QStringLiteral("import/qif/bank-export.qif")), QKUTF8StringEncoding));
    // Answers 0 without calling ImportOptions_OK. The reader was released by the first run, which
    // is why the file had to be loaded again before this one.
    controller.setOptionsWindow([] { return 0; });
    controller.Run();
    // Still the two results of the first run.
    EXPECT_EQ(preview.results.size(), 2);
}

// Refusals come at two moments: a file that can't be read fails at init, while equal separators
// fail only at OK and can be put right there.
TEST_F(OptionsTest, QIFOptionsRefuseEqualSeparatorsAndUnreadableFiles)
{
    LGRQIFImportController controller;
    controller.setDocument(document.get());
    controller.setAccount(account.get());
    // The error controller belongs to the thread, not to the test. An older error of the same name
    // would otherwise satisfy the check below.
    QKErrorController::errorControllerForCurrentThread()->removeAllErrors();
    EXPECT_FALSE(controller.ImportOptions_InitWithFileEncoding(QStringLiteral("/nonexistent/x.qif"), QKUTF8StringEncoding));
    EXPECT_TRUE(QKErrorController::errorControllerForCurrentThread()->containsErrorNamed(QStringLiteral("unableToImport")));
    QKErrorController::errorControllerForCurrentThread()->removeAllErrors();

    // A bank section with one amount and the end-of-record mark, but no account record.
    ASSERT_TRUE(controller.ImportOptions_InitWithFileEncoding(writeFile(QStringLiteral("plain.qif"), "!Type:Bank\nT5\n^\n"),
        QKUTF8StringEncoding));
    // Without accounts the pop-up still offers one item, which stands for the whole file.
    EXPECT_EQ(controller.accountItems(), QStringList { QStringLiteral("All Entries") });
    // With a dot in both roles a text such as 1.000 could be one or one thousand, so OK has to
    // answer false.
    controller.options().decimalSeparator = QStringLiteral(".");
    controller.options().thousandsSeparator = QStringLiteral(".");
    EXPECT_FALSE(controller.ImportOptions_OK());
    // A null thousands separator means none is used; it no longer equals the dot, and OK passes
    // with the decimal separator unchanged.
    controller.options().thousandsSeparator = QString();
    EXPECT_TRUE(controller.ImportOptions_OK());
    EXPECT_EQ(controller.import()->importAccount(), -1) << "a file without accounts imports all its entries";

    controller.options().swapOptions_Category = 2; // the memo field's destination
    // Has to follow the assignment, because it settles the clash that the new choice made: two
    // fields can't share destination 2, so the description gives way and ends at 0.
    controller.ImportOptions_SwapOptions(0);
    EXPECT_EQ(controller.options().swapOptions_Description, 0);
}

// Statements of one account number (a checking and a savings statement of one bank number, or two alike) are told
// apart in the Account pop-up by their kind, currency and days, and where all of that is alike by their place.
TEST_F(OptionsTest, OFXStatementsOfOneAccountNumberAreToldApart)
{
    LGROFXImportController controller;
    controller.setDocument(document.get());
    controller.setAccount(account.get());
    controller.setPreview(&preview);
    // Dates, amount and payee are fixed here, so two statements can differ only in account number,
    // kind and currency.
    const auto statement = [](const char* id, const char* type, const char* currency) {
        return QByteArray("<STMTTRNRS><STMTRS><CURDEF>") + currency + "<BANKACCTFROM><ACCTID>" + id + "<ACCTTYPE>"
            + type
            + "</BANKACCTFROM><BANKTRANLIST><DTSTART>20240101<DTEND>20240131<STMTTRN><TRNAMT>-5.00<NAME>Cafe"
              "</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS>";
    };
    // The first and third statements are alike in everything, the second differs from them by
    // kind, and the fourth has an account number of its own.
    const QByteArray body = "OFXHEADER:100\r\nENCODING:USASCII\r\n\r\n<OFX><BANKMSGSRSV1>"
        + statement("AcctNum", "CHECKING", "USD") + statement("AcctNum", "SAVINGS", "USD")
        + statement("AcctNum", "CHECKING", "USD") + statement("4411", "CHECKING", "USD") + "</BANKMSGSRSV1></OFX>";
    ASSERT_TRUE(controller.ImportOptions_InitWithFile(writeFile(QStringLiteral("same.ofx"), body)));
    // The dates are written with the default locale, as the controller's labels are, so the
    // expected text holds whatever locale the test runs under.
    const QString days = QStringLiteral("%1 to %2")
                             .arg(QLocale().toString(QDate(2024, 1, 1), QLocale::ShortFormat),
                                 QLocale().toString(QDate(2024, 1, 31), QLocale::ShortFormat));
    // Details are added only as far as needed: 4411 is unique and stays bare, and Savings is
    // settled by its kind. The place counts all statements of the file, so the twins are 1 and 3,
    // not 1 and 2.
    EXPECT_EQ(controller.accountItems(),
        (QStringList { QStringLiteral("AcctNum (Checking, USD, %1), statement 1 of the file").arg(days),
            QStringLiteral("AcctNum (Savings, USD, %1)").arg(days),
            QStringLiteral("AcctNum (Checking, USD, %1), statement 3 of the file").arg(days),
            QStringLiteral("4411") }));
}

// Follows an OFX file from field choices through a run to the stored settings, then checks that a
// file reporting an error status and one that isn't OFX are refused.
TEST_F(OptionsTest, OFXStatementsFieldsAndStatusErrors)
{
    LGROFXImportController controller;
    controller.setDocument(document.get());
    controller.setAccount(account.get());
    controller.setPreview(&preview);
    // The first statement holds a single transaction of amount zero, the second no transaction
    // list at all. Neither keeps its account from being offered.
    const QByteArray body = "OFXHEADER:100\r\nENCODING:USASCII\r\n\r\n<OFX><BANKMSGSRSV1>"
                            "<STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>111</BANKACCTFROM><BANKTRANLIST><STMTTRN>"
                            "<TRNAMT>0.00<NAME>Zero</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS>"
                            "<STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>222</BANKACCTFROM></STMTRS></STMTTRNRS>"
                            "</BANKMSGSRSV1></OFX>";
    ASSERT_TRUE(controller.ImportOptions_InitWithFile(writeFile(QStringLiteral("two.ofx"), body)));
    EXPECT_EQ(controller.accountItems(), (QStringList { QStringLiteral("111"), QStringLiteral("222") }));

    // Payee to description, where the name goes: the name takes the first free code of 0, 5, 2, 4, 1, 3.
    controller.options().fields[1] = 2;
    // The argument is the index of the field just changed, here payee, which keeps its new 2. The
    // name had that destination and moves to 0, the first code in the order above.
    controller.ImportOptions_SwapOptions(1);
    EXPECT_EQ(controller.options().fields[0], 0);
    // NotImported is no destination, so several fields may hold it at once. Settling field 3 must
    // therefore leave field 2 alone.
    controller.options().fields[2] = LGROFXImport::NotImported;
    controller.options().fields[3] = LGROFXImport::NotImported;
    controller.ImportOptions_SwapOptions(3);
    EXPECT_EQ(controller.options().fields[2], LGROFXImport::NotImported);

    // The fields were changed before the window opens; only the account is picked in it, and OK
    // stores both.
    controller.setOptionsWindow([&] {
        controller.options().account = 1;
        return controller.ImportOptions_OK() ? 1 : 0;
    });
    controller.Run();
    // No script was set, so the one preview answers 1 and leaves a single index, that of account
    // 222.
    EXPECT_EQ(preview.importAccounts, QList<int32_t> { 1 });
    EXPECT_EQ(storedSetting("OFXImport_SwapOptions_Payee"), 2);
    EXPECT_EQ(storedSetting("OFXImport_SwapOptions_Name"), 0);

    // Emptied first, since exactly one error is expected from the next file.
    QKErrorController::errorControllerForCurrentThread()->removeAllErrors();
    // Only a sign-on answer with an error status, and no statement that could be offered.
    const QByteArray failed = "OFXHEADER:100\r\nENCODING:USASCII\r\n\r\n<OFX><SIGNONMSGSRSV1><SONRS><STATUS>"
                              "<CODE>15500<SEVERITY>ERROR</STATUS></SONRS></SIGNONMSGSRSV1></OFX>";
    EXPECT_FALSE(controller.ImportOptions_InitWithFile(writeFile(QStringLiteral("refused.ofx"), failed)));
    const QKErrorItems errors = QKErrorController::errorControllerForCurrentThread()->actualErrors();
    ASSERT_EQ(errors.size(), 1);
    // The detail gives the path of the STATUS element, which tells the reader of the error which
    // part of the file reported it.
    EXPECT_TRUE(errors.first()->details().contains(QStringLiteral("OFX.SIGNONMSGSRSV1.SONRS.STATUS")));
    // The file has no message of its own, and a dash fills that place.
    EXPECT_TRUE(errors.first()->details().contains(QStringLiteral("Message:  -")));
    QKErrorController::errorControllerForCurrentThread()->removeAllErrors();
    EXPECT_FALSE(controller.ImportOptions_InitWithFile(writeFile(QStringLiteral("none.ofx"), "not ofx at all")));
}

// Shows how columns and rows are presented, how a rule on one column turns unsigned amounts into
// debits, and that the choices come back with the account's next file.
TEST_F(OptionsTest, TextColumnsRuleAndStoredLayout)
{
    LGRTextImportController controller;
    controller.setDocument(document.get());
    controller.setAccount(account.get());
    controller.setPreview(&preview);
    // The title line has four cells and the last line five, and the kinds are spelled DEBIT,
    // credit and debit. The checks below rest on these differences.
    const QByteArray csv = "Date,Memo,Kind,Amount\n1/2/2020,Rent,DEBIT,500\n1/3/2020,Pay,credit,900\n1/4/2020,Fee,debit,5,x\n";
    ASSERT_TRUE(controller.ImportOptions_InitWithFileDataFormatEncoding(
        writeFile(QStringLiteral("bank.csv"), csv), 0, QKUTF8StringEncoding));
    // The widest line decides, not the title line.
    EXPECT_EQ(controller.columnCount(), 5);
    EXPECT_EQ(controller.options().layout, (QList<int32_t> { 0, 10, 20, 30, 40 })) << "a new account's stored layout";
    // Titles come from the first line; a column beyond its end is named by its place.
    EXPECT_EQ(controller.entryKindRuleColumnTitles(),
        (QStringList { QStringLiteral("Date"), QStringLiteral("Memo"), QStringLiteral("Kind"), QStringLiteral("Amount"),
            QStringLiteral("5th") }));
    // Values that differ only in case appear once, in the spelling met first, so debit is folded
    // into DEBIT. The order ignores case, and the title itself is listed because no rows are
    // skipped yet.
    EXPECT_EQ(controller.entryKindRuleValues(2),
        (QStringList { QStringLiteral("credit"), QStringLiteral("DEBIT"), QStringLiteral("Kind") }));
    // The title line counts as a row until it is skipped.
    EXPECT_EQ(controller.numberOfRows(), 4);
    // Arguments are column, then row from zero. Column 0 shows the line number counted from one,
    // so the file's own cells are shifted: its second cell, Rent, is found in column 2.
    EXPECT_EQ(controller.objectValue(0, 1), QStringLiteral("2"));
    EXPECT_EQ(controller.objectValue(2, 1), QStringLiteral("Rent"));

    controller.setOptionsWindow([&] {
        // One code per column, in file order. The Kind column shares its code with the empty fifth
        // one, yet the rule can still read it by index.
        controller.options().layout = { 20, 30, -10, 0, -10 };
        // Leaves three of the four rows, hence three entries.
        controller.options().skipFirstRows = 1;
        controller.options().decimalSeparator = QStringLiteral(".");
        controller.options().thousandsSeparator = QStringLiteral(",");
        controller.options().entryKindRuleEnabled = true;
        controller.options().entryKindRuleFieldIndex = 2;
        // Matched without regard to case: 500 with DEBIT becomes -500, 5 with debit becomes -5,
        // and 900 with credit stays positive.
        controller.options().entryKindRuleValue = QStringLiteral("DEBIT");
        return controller.ImportOptions_OK() ? 1 : 0;
    });
    controller.Run();
    ASSERT_EQ(preview.results.size(), 1);
    const QVariantList entries = preview.results.first().value(LGRImportKeys::entries).toList();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_DOUBLE_EQ(entries.at(0).toMap().value(LGRImportKeys::amount).toDouble(), -500);
    EXPECT_DOUBLE_EQ(entries.at(1).toMap().value(LGRImportKeys::amount).toDouble(), 900);
    EXPECT_DOUBLE_EQ(entries.at(2).toMap().value(LGRImportKeys::amount).toDouble(), -5);
    EXPECT_EQ(storedSetting("textImportSkipFirstRows"), 1);
    EXPECT_EQ(storedSetting("textImportEntryKindRuleEnabled"), 1);
    // The account keeps the title of the rule's column, taken from the first line even though that
    // line is skipped as an entry.
    EXPECT_EQ(account->textImportEntryKindRuleFieldName(), QStringLiteral("Kind"));

    // The next file of this account starts from the stored layout.
    ASSERT_TRUE(controller.ImportOptions_InitWithFileDataFormatEncoding(
        writeFile(QStringLiteral("again.csv"), csv), 0, QKUTF8StringEncoding));
    // The file has another name, so the layout comes from the account and not from the file.
    EXPECT_EQ(controller.options().layout, (QList<int32_t> { 20, 30, -10, 0, -10 }));
    EXPECT_EQ(controller.options().entryKindRuleValue, QStringLiteral("DEBIT"));
    // The decimal separator is still the dot stored by the run, so this one change makes the two
    // equal.
    controller.options().thousandsSeparator = QStringLiteral(".");
    EXPECT_FALSE(controller.ImportOptions_OK()) << "equal separators would read every amount a hundredfold";
}

// A statement that would open emptier than the file is refused with words: transactions outside their list, or only
// investment transactions.
TEST_F(OptionsTest, OFXStatementsThatCannotBeShownAsWrittenSayWhy)
{
    // Neither a preview nor a window is set, because both files are turned down at init and Run is
    // never called.
    LGROFXImportController controller;
    controller.setDocument(document.get());
    controller.setAccount(account.get());
    const QByteArray head = "OFXHEADER:100\r\nENCODING:USASCII\r\n\r\n<OFX>";
    // Each case pairs a file with the start of its expected detail. In the first the list is
    // closed before the transaction comes; in the second the only transaction is a stock purchase.
    const std::pair<QByteArray, const char*> cases[] = {
        { head + "<BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>111</BANKACCTFROM>"
                 "<BANKTRANLIST><DTSTART>20230101</BANKTRANLIST><STMTTRN><TRNAMT>-1<FITID>1</STMTTRN>"
                 "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>",
            "The statement of the account \"111\" in the file \"cut.ofx\" holds 1 transaction outside its list" },
        { head + "<INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><INVACCTFROM><ACCTID>9</INVACCTFROM><INVTRANLIST>"
                 "<BUYSTOCK><INVBUY><INVTRAN><FITID>1</INVTRAN><TOTAL>-100</INVBUY></BUYSTOCK></INVTRANLIST>"
                 "</INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>",
            "The file \"cut.ofx\" holds only investment transactions" },
    };
    // The same controller takes both files, so a refusal must leave it able to open the next one.
    for (const auto& [body, message] : cases) {
        QKErrorController::errorControllerForCurrentThread()->removeAllErrors();
        EXPECT_FALSE(controller.ImportOptions_InitWithFile(writeFile(QStringLiteral("cut.ofx"), body)));
        const QKErrorItems errors = QKErrorController::errorControllerForCurrentThread()->actualErrors();
        // Ends the test when the count is wrong, which also keeps first() from being called on an
        // empty list.
        ASSERT_EQ(errors.size(), 1) << message;
        EXPECT_EQ(errors.first()->name(), QStringLiteral("unableToImport"));
        EXPECT_TRUE(errors.first()->details().startsWith(QString::fromUtf8(message))) << errors.first()->details().toStdString();
    }
    QKErrorController::errorControllerForCurrentThread()->removeAllErrors();
}

// First a quote that never closes, then the three ways an encoding can come about: detected,
// stored with the account, or chosen for this file.
TEST_F(OptionsTest, TextFilesWithAnUnclosedQuoteOrInAnotherEncoding)
{
    LGRTextImportController controller;
    controller.setDocument(document.get());
    controller.setAccount(account.get());
    controller.setPreview(&preview);
    QKErrorController::errorControllerForCurrentThread()->removeAllErrors();
    EXPECT_FALSE(controller.ImportOptions_InitWithFileDataFormatEncoding(
        writeFile(QStringLiteral("quote.csv"), "1/2/2020,Rent,-5\n1/3/2020,\"Shop,-6\n1/4/2020,Pay,9\n"), 0,
        QKUTF8StringEncoding));
    const QKErrorItems errors = QKErrorController::errorControllerForCurrentThread()->actualErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first()->details().startsWith(
        QStringLiteral("The quote that opens on line 2 of the file \"quote.csv\" is never closed")));
    QKErrorController::errorControllerForCurrentThread()->removeAllErrors();

    // Valid UTF-8 reads as UTF-8 over the account's stored one-byte encoding, and that is not stored; a choice made
    // for the file reads it again, keeps the window's other choices and is stored on OK.
    account->setTextImportEncoding(QKMacOSRomanStringEncoding);
    ASSERT_TRUE(controller.ImportOptions_InitWithFileDataFormatEncoding(
        writeFile(QStringLiteral("utf8.csv"), "1/2/2020,Caf\xC3\xA9,-5\n"), 0, QKMacOSRomanStringEncoding));
    // The Mac OS Roman argument gives way because the bytes C3 A9 are valid UTF-8 and read as é.
    EXPECT_EQ(controller.usedEncoding(), uint64_t(QKUTF8StringEncoding));
    EXPECT_EQ(controller.objectValue(2, 0), QStringLiteral("Café"));
    // Set before the encoding changes, to prove that reading the file again doesn't reset the
    // layout.
    controller.options().layout = { 20, 30, 0 };
    ASSERT_TRUE(controller.ImportOptions_ChangeEncoding(QKISOLatin1StringEncoding));
    EXPECT_EQ(controller.usedEncoding(), uint64_t(QKISOLatin1StringEncoding));
    // Under Latin-1 each byte is a character of its own, so C3 and A9 show as Ã and ©.
    EXPECT_EQ(controller.objectValue(2, 0), QStringLiteral("CafÃ©"));
    EXPECT_EQ(controller.options().layout, (QList<int32_t> { 20, 30, 0 }));
    // Called without Run: OK alone stores the choice.
    EXPECT_TRUE(controller.ImportOptions_OK());
    EXPECT_EQ(account->textImportEncoding(), uint64_t(QKISOLatin1StringEncoding));
    EXPECT_EQ(storedSetting("textImportEncoding"), int64_t(QKISOLatin1StringEncoding));

    // The account now holds Latin-1 and the file is valid UTF-8 again, so detection wins for this
    // file while OK must leave the stored value as it is.
    ASSERT_TRUE(controller.ImportOptions_InitWithFileDataFormatEncoding(
        writeFile(QStringLiteral("again.csv"), "1/2/2020,Caf\xC3\xA9,-5\n"), 0, QKISOLatin1StringEncoding));
    EXPECT_TRUE(controller.ImportOptions_OK());
    EXPECT_EQ(account->textImportEncoding(), uint64_t(QKISOLatin1StringEncoding)) << "a detected encoding is not stored";
}

// A path that doesn't exist is refused by name; then a small SQLite store built here goes through
// a whole run.
TEST_F(OptionsTest, QuickenStoresOfferTheirAccountsAndUnopenableOnesSayWhy)
{
    QKErrorController::errorControllerForCurrentThread()->removeAllErrors();
    LGRQuickenImportController controller;
    controller.setDocument(document.get());
    controller.setAccount(account.get());
    controller.setPreview(&preview);
    EXPECT_FALSE(controller.importOptions_InitWithFile(QStringLiteral("/nonexistent/Home.quicken")));
    const QKErrorItems errors = QKErrorController::errorControllerForCurrentThread()->actualErrors();
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.first()->details().contains(QStringLiteral("/nonexistent/Home.quicken")));
    QKErrorController::errorControllerForCurrentThread()->removeAllErrors();

    // Three accounts and one transaction. That transaction has amount 0 and belongs to the account
    // with key 2, Savings; the category and payee tables get no rows.
    const QString store = dir.filePath(QStringLiteral("Home.quickendata"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                  "CREATE TABLE ZACCOUNT (Z_PK INTEGER PRIMARY KEY, ZNAME VARCHAR);"
                  "INSERT INTO ZACCOUNT VALUES (1,'Checking'),(2,'Savings'),(3,'Visa');"
                  "CREATE TABLE ZTAG (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, ZNAME VARCHAR, ZPARENTCATEGORY INTEGER,"
                  " ZTAXRELATED INTEGER);"
                  "CREATE TABLE ZUSERPAYEE (Z_PK INTEGER PRIMARY KEY, ZNAME VARCHAR);"
                  "CREATE TABLE ZFIPAYEE (Z_PK INTEGER PRIMARY KEY, ZALIAS INTEGER, ZNAME VARCHAR);"
                  "CREATE TABLE ZCASHFLOWTRANSACTIONENTRY (Z_PK INTEGER PRIMARY KEY, ZPARENT INTEGER, ZCATEGORYTAG INTEGER,"
                  " ZNOTE VARCHAR, ZAMOUNT DECIMAL, ZSEQUENCENUMBER INTEGER);"
                  "CREATE TABLE ZTRANSACTION (Z_PK INTEGER PRIMARY KEY, ZACCOUNT INTEGER, ZENTEREDDATE TIMESTAMP,"
                  " ZAMOUNT DECIMAL, ZUSERPAYEE INTEGER, ZFIPAYEE INTEGER, ZACTION INTEGER, ZNOTE VARCHAR,"
                  " ZRECONCILESTATUS INTEGER, ZCHECKNUMBER INTEGER, ZCREATIONDATE TIMESTAMP);"
                  "INSERT INTO ZTRANSACTION VALUES (1, 2, 0, 0, 0, 0, 0, NULL, 0, 0, 1);",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    // Closed before the import, so the importer opens a finished file that this connection no
    // longer holds.
    sqlite3_close(db);
    // Built for the other kind of store and given only a preview; the run below works without a
    // document or an account.
    LGRQuickenImportController essentials(LGRQuickenImportController::QuickenEssentials);
    essentials.setPreview(&preview);
    ASSERT_TRUE(essentials.importOptions_InitWithFile(store));
    EXPECT_EQ(essentials.accountItems(),
        (QStringList { QStringLiteral("Checking"), QStringLiteral("Savings"), QStringLiteral("Visa") }));
    EXPECT_FALSE(essentials.options().zeroAmountsAsDeposits) << "the window starts with zero amounts as debits";
    essentials.setOptionsWindow([&] {
        // A position in the list, not a key of the table: 1 is Savings, whose key is 2.
        essentials.options().account = 1;
        return essentials.ImportOptions_OK() ? 1 : 0;
    });
    preview.answers = { 2, 0 };
    essentials.Run();
    EXPECT_EQ(preview.importAccounts, (QList<int32_t> { 1, 1 })) << "Go Back, then the preview ends the run";
    // Position 1 is Savings again. A zero has no sign to tell debit from deposit, so the option
    // decides, and left off it makes the entry a debit.
    const QVariantMap zero = preview.results.last().value(LGRImportKeys::accounts).toList().at(1).toMap()
                                 .value(LGRImportKeys::entries).toList().value(0).toMap();
    EXPECT_FALSE(zero.value(LGRImportKeys::isDeposit).toBool());
}

} // namespace
