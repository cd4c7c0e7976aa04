/*
 * Runs the OFX and Quicken options windows over real controllers and small files written to a
 * temporary folder. An OFX file is read either before the window exists or in the background while
 * it is open; in the second case the tests must let the event loop run before the statements can
 * be chosen. OK hands the statement's position to the controller's import. The other OFX choices
 * go to the account, while the Quicken test sets no account and reads its choices back from the
 * import.
 */
#include "foundation/QKErrorController.h"
#include "import/controllers/LGRImportOptionsController.h"
#include "import/readers/LGROFXImport.h"
#include "import/windows/LGRImportDuplicateOptionsBox.h"
#include "import/windows/LGRStatementImportOptionsWindows.h"
#include "import/readers/ImportTestSupport.h"
#include "model/LGRAccount.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Two statements in one bank message, without transactions. Their order matters: the tests pick
// index 1 and expect the 222 account, whose long identifier also serves to check the width of the
// pop-up.
const QByteArray twoStatements = "OFXHEADER:100\r\nENCODING:USASCII\r\n\r\n<OFX><BANKMSGSRSV1>"
                                 "<STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>111</BANKACCTFROM></STMTRS></STMTTRNRS>"
                                 "<STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>222 EVERYDAY CHECKING SAVER</BANKACCTFROM></STMTRS></STMTTRNRS>"
                                 "</BANKMSGSRSV1></OFX>";

using importtest::writeFile;

TEST(StatementImportOptionsWindowsTest, OFXFieldsStayDistinctAndOKStoresThem)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("two.ofx"), twoStatements);
    LGRAccount account;
    LGROFXImportController controller;
    controller.setAccount(&account);
    // This call reads the whole file before it returns, so populate() can offer both statements
    // without any waiting.
    ASSERT_TRUE(controller.ImportOptions_InitWithFile(path));
    LGROFXImportOptionsWindow window(controller);
    window.populate();
    EXPECT_EQ(window.accountButton()->count(), 2);
    EXPECT_TRUE(window.notOfferedText()->isHidden()) << "every statement is offered";
    EXPECT_EQ(window.fieldButton(0)->currentData().toInt(), 2) << "the name goes to the description";

    // The payee takes the description: the name moves to the first free field, the category.
    window.fieldButton(1)->setCurrentIndex(window.fieldButton(1)->findData(2));
    // A combo box emits activated() for a person's choice but not for setCurrentIndex(), so the
    // test emits it itself. Field 0 then gives up destination 2 to field 1 and ends at 0.
    Q_EMIT window.fieldButton(1)->activated(window.fieldButton(1)->currentIndex());
    EXPECT_EQ(window.fieldButton(0)->currentData().toInt(), 0);
    // Not importing a field moves nothing else.
    window.fieldButton(2)->setCurrentIndex(window.fieldButton(2)->findData(LGROFXImport::NotImported));
    // Destinations are exclusive, but NotImported is not a destination, so choosing it takes
    // nothing from another field: field 3 keeps 3.
    Q_EMIT window.fieldButton(2)->activated(window.fieldButton(2)->currentIndex());
    EXPECT_EQ(window.fieldButton(3)->currentData().toInt(), 3);

    window.accountButton()->setCurrentIndex(1);
    window.zeroAmountsAsDepositsButton()->setChecked(true);
    QTimer::singleShot(0, &window, &LGROFXImportOptionsWindow::ok);
    EXPECT_EQ(window.runModal(), 1);
    EXPECT_EQ(controller.import()->importAccount(), 1);
    EXPECT_EQ(account.OFXImport_SwapOptions_Payee(), 2);
    EXPECT_EQ(account.OFXImport_SwapOptions_Name(), 0);
    EXPECT_EQ(account.OFXImport_SwapOptions_Memo(), LGROFXImport::NotImported);
    EXPECT_TRUE(account.OFXImportZeroAmountsAsDeposits());

    // The same window is run again after an accepted run: the earlier answer of 1 must not carry
    // over to a cancelled one.
    QTimer::singleShot(0, &window, &QDialog::reject);
    EXPECT_EQ(window.runModal(), 0);
}

// A second message after the first's end is not read: the window says so under the statements it offers.
TEST(StatementImportOptionsWindowsTest, WhatTheFileHoldsBeyondTheStatementsOfferedIsSaid)
{
    QTemporaryDir dir;
    // A changed copy of the message: account 111 becomes 333 and gains one transaction, while 222
    // stays without any. Appended to the original it gives the 2 statements and 1 transaction the
    // notice counts. The text searched for includes the closing BANKACCTFROM tag, so the
    // replacement puts it back before the transaction list.
    QByteArray secondMessage = twoStatements;
    secondMessage.replace("<ACCTID>111</BANKACCTFROM>",
        "<ACCTID>333</BANKACCTFROM><BANKTRANLIST><STMTTRN><TRNAMT>-5"
        "<DTPOSTED>20261103</STMTTRN></BANKTRANLIST>");
    LGRAccount account;
    LGROFXImportController controller;
    controller.setAccount(&account);
    // With the default threshold a file this small would be read before the window opens, and the
    // notice could not be checked while reading is under way.
    controller.setBackgroundReadingBytes(0);
    ASSERT_EQ(controller.ImportOptions_StartWithFile(
                  writeFile(dir, QStringLiteral("twice.ofx"), twoStatements + "\r\n" + secondMessage)),
        LGROFXImportController::Start::Reading);
    LGROFXImportOptionsWindow window(controller);
    window.populate();
    window.show();
    EXPECT_TRUE(window.notOfferedText()->isHidden()) << "nothing is said while the file is read";
    // qWaitFor() processes events between its checks, so the window can go on working while the
    // test waits; it gives up after 5 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isReadingStatements(); }, 5000));
    EXPECT_EQ(window.accountButton()->count(), 2);
    EXPECT_FALSE(window.notOfferedText()->isHidden());
    EXPECT_EQ(window.notOfferedText()->text(),
        QStringLiteral("The file holds 2 more statements, with 1 transaction, after the end of its first OFX message. "
                       "Only that first message is read, so the rest isn't offered for import."));
}

// A file read in the background (every file here, the threshold set to nothing): the window takes the person's
// choices while the statement pop-up says the file is being read and OK waits; then the statements are offered and
// the choices made meanwhile are kept.
TEST(StatementImportOptionsWindowsTest, AStatementReadInTheBackgroundKeepsTheChoicesMadeWhileItWasRead)
{
    QTemporaryDir dir;
    LGRAccount account;
    LGROFXImportController controller;
    controller.setAccount(&account);
    controller.setBackgroundReadingBytes(0);
    ASSERT_EQ(controller.ImportOptions_StartWithFile(writeFile(dir, QStringLiteral("two.ofx"), twoStatements)),
        LGROFXImportController::Start::Reading);
    LGROFXImportOptionsWindow window(controller);
    window.populate();
    window.show();
    // No events have been processed by the test since show(), so these checks see the window as it
    // stands before the statements are offered.
    ASSERT_TRUE(window.isReadingStatements());
    QComboBox* statements = window.accountButton();
    EXPECT_EQ(statements->count(), 1);
    EXPECT_EQ(statements->currentText(), QStringLiteral("Reading the file…"));
    EXPECT_FALSE(statements->isEnabled());
    EXPECT_FALSE(window.okButton()->isEnabled());
    // OK asked for by other means than the button does nothing yet.
    window.ok();
    // The import exists only once the file has been read, so code that runs during the reading
    // must expect a null pointer here.
    EXPECT_EQ(controller.import(), nullptr);
    window.fieldButton(1)->setCurrentIndex(window.fieldButton(1)->findData(2));
    Q_EMIT window.fieldButton(1)->activated(window.fieldButton(1)->currentIndex());
    window.zeroAmountsAsDepositsButton()->setChecked(true);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isReadingStatements(); }, 10000));
    // A reading that succeeds leaves the window open for the person to answer; only one that can't
    // be imported closes it.
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.accountButton()->count(), 2);
    EXPECT_EQ(window.accountButton()->itemText(1), QStringLiteral("222 EVERYDAY CHECKING SAVER"));
    // The pop-up was sized for its word while the file was read: it widens to the statements.
    const int named = statements->fontMetrics().horizontalAdvance(statements->itemText(1));
    // The name's width leaves out the pop-up's frame and arrow, so a pop-up that shows it whole
    // must be strictly wider. A new layout may take effect only after further events, hence the
    // wait rather than a single check.
    EXPECT_TRUE(QTest::qWaitFor([&] { return statements->width() > named; }, 2000))
        << statements->width() << " for a name " << named << " wide";
    EXPECT_TRUE(window.accountButton()->isEnabled());
    EXPECT_TRUE(window.okButton()->isEnabled());
    EXPECT_EQ(window.fieldButton(1)->currentData().toInt(), 2) << "the choice made while reading is kept";
    EXPECT_EQ(window.fieldButton(0)->currentData().toInt(), 0);
    EXPECT_TRUE(window.zeroAmountsAsDepositsButton()->isChecked());

    window.accountButton()->setCurrentIndex(1);
    QTimer::singleShot(0, &window, &LGROFXImportOptionsWindow::ok);
    EXPECT_EQ(window.runModal(), 1);
    ASSERT_NE(controller.import(), nullptr);
    EXPECT_EQ(controller.import()->importAccount(), 1);
    EXPECT_EQ(account.OFXImport_SwapOptions_Payee(), 2);
    EXPECT_TRUE(account.OFXImportZeroAmountsAsDeposits());
    EXPECT_FALSE(controller.readingFailed());
}

// A file read in the background that holds nothing to import closes the window as Cancel does, with what a file
// read before the window would have said; a window cancelled while the file is read lets the reading go.
TEST(StatementImportOptionsWindowsTest, AStatementReadInTheBackgroundThatCantBeImportedClosesTheWindow)
{
    // Three ways to have nothing to import: tags left open, a sign-on whose status is an error,
    // and a well-formed file without bank statements. Only the first two report an error, and the
    // expected text is matched as a part of the message.
    const struct {
        // Both the name of the file written and the label in a failure's trace; the first case
        // also expects it inside the error message.
        const char* name;
        QByteArray bytes;
        QString error; // empty: no error, the caller says the file holds no accounts
    } cases[] = {
        { "broken.ofx", "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>\n",
            QStringLiteral("The file \"broken.ofx\" isn't a well-formed OFX file, so its statements can't be read.") },
        { "refused.ofx",
            "OFXHEADER:100\r\nENCODING:USASCII\r\n\r\n<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>15500"
            "<SEVERITY>ERROR</STATUS></SONRS></SIGNONMSGSRSV1></OFX>",
            QStringLiteral("OFX.SIGNONMSGSRSV1.SONRS.STATUS") },
        { "empty.ofx", "OFXHEADER:100\r\n\r\n<OFX><SIGNONMSGSRSV1></SIGNONMSGSRSV1></OFX>", QString() },
    };
    QTemporaryDir dir;
    LGRAccount account;
    LGROFXImportController controller;
    controller.setAccount(&account);
    controller.setBackgroundReadingBytes(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The error list outlives each case, so it is emptied first; otherwise the count of
        // exactly one below could include an error left by earlier work.
        QKErrors::removeAllErrors();
        // The controller is shared by all the cases, so from the second on this also checks that a
        // failed reading doesn't prevent a new one from starting.
        ASSERT_EQ(controller.ImportOptions_StartWithFile(writeFile(dir, QString::fromLatin1(c.name), c.bytes)),
            LGROFXImportController::Start::Reading);
        LGROFXImportOptionsWindow window(controller);
        window.populate();
        // No answer is queued here: runModal() returns only because the failed reading closes the
        // window. If it stopped doing so, the test would hang instead of failing.
        EXPECT_EQ(window.runModal(), 0);
        EXPECT_TRUE(controller.readingFailed());
        EXPECT_FALSE(controller.isReading());
        EXPECT_EQ(controller.import(), nullptr);
        const QStringList errors = importtest::takeErrorDetails();
        if (c.error.isEmpty()) {
            EXPECT_TRUE(errors.isEmpty());
        } else {
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors.first().contains(c.error)) << errors.first().toStdString();
        }
    }
    QKErrors::removeAllErrors();

    // Cancelled while reading: the reading is let go of and a new file starts afresh.
    ASSERT_EQ(controller.ImportOptions_StartWithFile(writeFile(dir, QStringLiteral("two.ofx"), twoStatements)),
        LGROFXImportController::Start::Reading);
    {
        // The inner scope destroys this window before UnRun() lets the controller's reading go.
        LGROFXImportOptionsWindow window(controller);
        window.populate();
        QTimer::singleShot(0, &window, &QDialog::reject);
        EXPECT_EQ(window.runModal(), 0);
    }
    controller.UnRun();
    EXPECT_FALSE(controller.isReading());
    // A reading that was cancelled doesn't count as failed, so a caller can tell it from a file
    // that couldn't be imported.
    EXPECT_FALSE(controller.readingFailed());
    // Below the threshold the file is read before the window, as InitWithFile reads it.
    controller.setBackgroundReadingBytes(LGROFXImportController::defaultBackgroundReadingBytes);
    // The file written for the cancelled run is read again, this time at once: Read instead of
    // Reading, and the account names are there with no window and no event loop.
    EXPECT_EQ(controller.ImportOptions_StartWithFile(dir.filePath(QStringLiteral("two.ofx"))),
        LGROFXImportController::Start::Read);
    EXPECT_EQ(controller.accountItems(),
        (QStringList { QStringLiteral("111"), QStringLiteral("222 EVERYDAY CHECKING SAVER") }));
}

TEST(StatementImportOptionsWindowsTest, QuickenWindowStartsWithDebitsAndHandsTheChoicesOver)
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("Home.quicken"));
    sqlite3* db = nullptr;
    // sqlite3_open() creates the missing file. The store gets just two tables, with the metadata
    // one left empty, and is closed before the controller opens it by path.
    ASSERT_EQ(sqlite3_open(store.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                  "CREATE TABLE Z_METADATA (Z_PLIST BLOB); CREATE TABLE ZACCOUNT (Z_PK INTEGER PRIMARY KEY, ZNAME VARCHAR);"
                  "INSERT INTO ZACCOUNT VALUES (1,'Checking'),(2,'Savings');",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    LGRQuickenImportController controller;
    ASSERT_TRUE(controller.importOptions_InitWithFile(store));
    LGRQuickenImportOptionsWindow window(controller);
    window.populate();
    EXPECT_EQ(window.accountButton()->count(), 2);
    EXPECT_FALSE(window.zeroAmountsAsDepositsButton()->isChecked());
    EXPECT_TRUE(window.importAllCategoriesButton()->isChecked());
    window.accountButton()->setCurrentIndex(1);
    window.zeroAmountsAsDepositsButton()->setChecked(true);
    QTimer::singleShot(0, &window, &LGRQuickenImportOptionsWindow::ok);
    EXPECT_EQ(window.runModal(), 1);
    // This is the position in the pop-up, not the row's key: Savings has Z_PK 2 but is the second
    // item, so 1 is expected.
    EXPECT_EQ(controller.import()->importAccount(), 1);
    EXPECT_TRUE(controller.import()->importZeroAmountsAsDeposits());
}

} // namespace
