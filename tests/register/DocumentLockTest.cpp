/*
 * Locks and unlocks a document through its password sheet, and resets forgotten passwords. The
 * fixture builds a document with a password, opens it again locked and attaches a lock to the
 * register's controller. While the sheet is up, the accounts list is empty and a counter on the
 * document holds back saving and syncing. Leaving the sheet lowers that counter, and an unlock
 * then announces itself later from the event loop, so tests wait for that signal. Reset tests work
 * out the right response from the document's identity, a date and a key set for the deployment.
 */
#include "RegisterFixture.h"

#include "preferences/sheets/LGRDeploymentSettings.h"
#include "app/sheets/LGRDockBadge.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "preferences/sheets/LGRPasswordResetController.h"
#include "foundation/QKNSDateAdditions.h"
#include "model/LGRAccountDates.h"
#include "register/LGRAccountsListModel.h"
#include "register/LGRDocumentLock.h"
#include "support/ConnectionFaults.h"

#include <QDialog>
#include <QTimer>
#include <functional>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using lwtest::RegisterFixture;

// A package whose document and one account carry passwords, opened again as the user opens it: locked.
class DocumentLockTest : public RegisterFixture {
protected:
    // The document is built while open, given its passwords last, and then reopened from its
    // package. The lock is made after that, so it meets a document that is already locked.
    void SetUp() override
    {
        RegisterFixture::SetUp();
        auto checking = addAccount(*document, "Checking");
        addEntry(*checking, today, 25.0);
        auto due = LGRAccountSchedule::schedule();
        due->setIdee(document->nextID());
        due->setAccount(checking.get());
        due->setIsDebit(true);
        due->setAmount(-5.0);
        // A monthly schedule starting on 1 March 2026 gives the badge something to count once the
        // document is unlocked.
        due->setDate(20260301);
        due->setRepeatIntervalType(LGRRepeatInterval::Monthly);
        due->setRepeatInterval(1);
        checking->addSchedule(due);
        ASSERT_TRUE(due->writeToSQLite3(document->database()));
        auto savings = addAccount(*document, "Savings");
        // Accounts and documents have separate digest functions, so each password is made with its
        // own.
        savings->setPassword(LGRAccount::passwordDigestOfText("account secret"));
        ASSERT_TRUE(savings->writeToSQLite3(document->database()));
        document->setPassword(LGRAccountsDocument::passwordDigest("secret"));
        // Setting the password changes memory only. It must be in the general row before the file
        // is copied, or the reopened document would not be locked.
        ASSERT_TRUE(document->general_Save());

        // The working copy becomes the package's database, and the package is opened again.
        const QString package = document->fileURLPath();
        const QString working = document->workingDatabasePath();
        // The connection is closed before its file is copied, so the copy is not taken from a
        // database in use.
        ASSERT_TRUE(document->closeDatabase());
        const QString stored = LGRAccountsDocument::packageDatabasePath(package);
        // QFile::copy does not overwrite an existing file, so the old database has to go first.
        QFile::remove(stored);
        ASSERT_TRUE(QFile::copy(working, stored));
        ASSERT_TRUE(openDocument(package, document));
        ASSERT_FALSE(document->authenticated());

        showRegister(nullptr);
        // The last argument takes the place of the reset window. It records what it was asked and
        // returns the response the test prepared, so no window has to be operated.
        lock = std::make_unique<LGRDocumentLock>(
            *controller, nullptr, [this](const QString& documentID, int32_t date) {
                challenges.append({ documentID, date });
                return resetResponse;
            });
        QObject::connect(lock.get(), &LGRDocumentLock::willLock, [this] { ++preferencesSaved; });
        QObject::connect(lock.get(), &LGRDocumentLock::didUnlock, [this] { ++postLoads; });
        QObject::connect(lock.get(), &LGRDocumentLock::cancelled, [this] { ++closedToLaunchWindow; });
    }

    void TearDown() override
    {
        // The lock refers to the register's controller, so it goes before the base class takes the
        // register down. The deployment settings are shared by all tests and are put back for the
        // next one.
        lock.reset();
        LGRDeploymentSettings::setOverrides({});
        RegisterFixture::TearDown();
    }

    int listRows() const { return controller->accountsListModel()->rowCount(); }
    // isHidden() tells whether the field itself was hidden, whereas isVisible() would also be
    // false if a parent window were not showing.
    bool totalShown() const { return !controller->controls()->accountsDrawer_Accounts_Balance_Field()->isHidden(); }
    // Keys are added to whatever the field already holds, so a test has to clear the field after a
    // wrong attempt.
    void typePassword(const QString& text)
    {
        QLineEdit* field = lock->authenticationSheet_Password_Field();
        field->setFocus();
        QTest::keyClicks(field, text);
        QTest::mouseClick(lock->authenticationSheet_OK_Button(), Qt::LeftButton);
    }
    // A separate read-only connection is used, so the result is what was stored and not what the
    // document holds in memory. Without a row the result is empty.
    QByteArray storedDocumentPassword()
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(document->workingDatabasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        QByteArray value;
        sqlite3_prepare_v2(db, "SELECT password FROM general", -1, &statement, nullptr);
        // SQLite owns the blob's memory only until the statement is finalized, so the bytes are
        // copied into the array before that.
        if (sqlite3_step(statement) == SQLITE_ROW)
            value = QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, 0)), sqlite3_column_bytes(statement, 0));
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return value;
    }

    std::unique_ptr<LGRDocumentLock> lock;
    int preferencesSaved = 0;
    int postLoads = 0;
    int closedToLaunchWindow = 0;
    QString resetResponse;
    // One item for each reset that was asked for: the document's identity and the date the
    // challenge was made for.
    QList<std::pair<QString, int32_t>> challenges;
};

TEST_F(DocumentLockTest, WhileLockedTheListShowsNothingAndOnlyTheRightPasswordUnlocks)
{
    lock->authentication_Begin();
    ASSERT_TRUE(lock->sheetIsOpen());
    EXPECT_TRUE(lock->authenticationSheet()->isVisible());
    EXPECT_EQ(listRows(), 0);
    EXPECT_FALSE(totalShown());
    EXPECT_EQ(LGRDockBadge::pendingScheduledEntries({ document.get() }), 0) << "the launcher's badge tells nothing either";
    // The counter stands at 1 for as long as the sheet is up. Wrong attempts neither raise it
    // further nor lower it.
    EXPECT_EQ(document->canSaveOrSyncCount(), 1);

    // Wrong, and empty: the message, the sheet and the gate stay.
    for (const QString& wrong : { QString("Secret"), QString() }) {
        // "Secret" differs from the right password only in its first letter's case, so this also
        // shows that case counts.
        typePassword(wrong);
        EXPECT_EQ(lock->authenticationSheet_Alert_Field()->text(), "The entered password is incorrect.");
        EXPECT_TRUE(lock->sheetIsOpen());
        EXPECT_EQ(document->canSaveOrSyncCount(), 1);
        EXPECT_EQ(listRows(), 0);
        lock->authenticationSheet_Password_Field()->clear();
    }
    // Typing again clears the message.
    QTest::keyClicks(lock->authenticationSheet_Password_Field(), "s");
    EXPECT_TRUE(lock->authenticationSheet_Alert_Field()->text().isEmpty());
    // Without this the leftover letter would make the next attempt "ssecret".
    lock->authenticationSheet_Password_Field()->clear();

    typePassword("secret");
    EXPECT_FALSE(lock->sheetIsOpen());
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);
    EXPECT_EQ(postLoads, 0) << "post-load is queued, not run inside the button's click";
    QTRY_COMPARE(postLoads, 1);
    // Checking and Savings appear. Savings is listed although it has a password of its own.
    EXPECT_EQ(listRows(), 2);
    EXPECT_TRUE(totalShown());
    EXPECT_GT(LGRDockBadge::pendingScheduledEntries({ document.get() }), 0);
    EXPECT_EQ(closedToLaunchWindow, 0);
}

TEST_F(DocumentLockTest, CancelClosesToTheLaunchWindowAndLowersTheGate)
{
    lock->authentication_Begin();
    QTest::mouseClick(lock->authenticationSheet_Cancel_Button(), Qt::LeftButton);
    EXPECT_EQ(closedToLaunchWindow, 1);
    EXPECT_FALSE(lock->sheetIsOpen());
    // Cancelling must lower the counter as well, even though the document was never unlocked.
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);
    QTest::qWait(20); // no post-load step may follow
    EXPECT_EQ(postLoads, 0);
}

TEST_F(DocumentLockTest, LockingAnOpenDocumentHidesItsAccountsBehindTheSheet)
{
    // This unlocks the document directly and not through the sheet, so the list has to be brought
    // into line by hand before it shows its accounts.
    ASSERT_TRUE(document->authenticate("secret"));
    lock->syncAccountsListWithLock();
    // An account is selected on purpose: locking has to drop the selection too, or its entries
    // would stay in view behind the sheet.
    controller->selectAccount(document->accountWithName("Checking"));
    ASSERT_EQ(listRows(), 2);

    lock->lock();
    EXPECT_EQ(preferencesSaved, 1);
    EXPECT_EQ(controller->currentAccount(), nullptr);
    EXPECT_FALSE(document->authenticated());
    EXPECT_EQ(listRows(), 0);
    EXPECT_FALSE(totalShown());
    EXPECT_TRUE(lock->sheetIsOpen());
    typePassword("secret");
    QTRY_COMPARE(postLoads, 1);
}

// The reset is called directly here, without sheet or window, so the challenge date has to be set
// first. The response depends on that date, the document's identity and the deployment's key, and
// a change in any of them makes it wrong.
TEST_F(DocumentLockTest, ResetAnswersTrueOnlyForTheResponseMadeWithTheDeploymentKey)
{
    LGRDeploymentSettings::setOverrides({ { "passwordResetResponseKey", "support key" } });
    const int32_t day = LGRAccountDates::todayDateNumber();
    lock->setPasswordResetChallengeDate(day);
    const QString right = LGRPasswordResetController::expectedResponse(
        LGRPasswordResetController::challengeString(document->documentID(), day));
    ASSERT_FALSE(right.isEmpty());
    // The stored digest is kept so that a refused reset can be shown to have written nothing.
    const QByteArray lockedDigest = storedDocumentPassword();

    // The last wrong response is the right one with its first character changed. It becomes "b" if
    // it was "a" and "a" otherwise, so it differs whatever the response is.
    for (const QString& wrong : { QString(), QString("0123"), QString(right).replace(0, 1, right.at(0) == 'a' ? "b" : "a") })
        EXPECT_FALSE(lock->resetPasswords(wrong));
    EXPECT_FALSE(document->authenticated());
    EXPECT_EQ(storedDocumentPassword(), lockedDigest);

    // The key belongs to the deployment: another key's response is wrong.
    LGRDeploymentSettings::setOverrides({ { "passwordResetResponseKey", "other key" } });
    EXPECT_FALSE(lock->resetPasswords(right));
    LGRDeploymentSettings::setOverrides({ { "passwordResetResponseKey", "support key" } });

    // Upper case is accepted, so a response may be typed in either case.
    EXPECT_TRUE(lock->resetPasswords(right.toUpper()));
    EXPECT_TRUE(document->authenticated());
    EXPECT_EQ(storedDocumentPassword(), LGRAccountsDocument::passwordDigest(""));
    EXPECT_FALSE(document->accountWithName("Savings")->hasPassword());
    // The account's old digest is searched for as a blob literal in hex. No row may still hold it,
    // which shows that the account was cleared in the database and not only in memory.
    EXPECT_EQ(storedNumber(*document, "SELECT count(*) FROM accounts WHERE password = x'"
                  + LGRAccount::passwordDigestOfText("account secret").toHex() + "'"),
        0);
}

// The button asks for a response and acts on it. A wrong one leads back to the sheet with the
// document still locked, and a right one unlocks as the password would.
TEST_F(DocumentLockTest, ForgottenPasswordButtonRunsTheResetAndReturnsToTheSheetWhenWrong)
{
    LGRDeploymentSettings::setOverrides({ { "passwordResetResponseKey", "support key" } });
    lock->authentication_Begin();
    resetResponse = "not the response";
    QTest::mouseClick(lock->authenticationSheet_Reset_Button(), Qt::LeftButton);
    ASSERT_EQ(challenges.size(), 1);
    EXPECT_EQ(challenges.first().first, document->documentID());
    EXPECT_EQ(challenges.first().second, LGRAccountDates::todayDateNumber());
    // The sheet may come back only after events are processed, so the test waits for it.
    QTRY_VERIFY(lock->sheetIsOpen());
    // The trip to the reset and back must leave exactly one hold on saving, neither dropped nor
    // doubled.
    EXPECT_EQ(document->canSaveOrSyncCount(), 1);
    EXPECT_FALSE(document->authenticated());

    resetResponse = LGRPasswordResetController::expectedResponse(
        LGRPasswordResetController::challengeString(document->documentID(), LGRAccountDates::todayDateNumber()));
    QTest::mouseClick(lock->authenticationSheet_Reset_Button(), Qt::LeftButton);
    // The document is unlocked as soon as the click returns. Only the signal that follows has to
    // be waited for.
    EXPECT_TRUE(document->authenticated());
    EXPECT_FALSE(lock->sheetIsOpen());
    QTRY_COMPARE(postLoads, 1);
    EXPECT_EQ(listRows(), 2);
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);
}

// The reset window accepts an answer made for any day of its run around the challenge's date; the reset it leads to
// takes the same answer (once it checked only the challenge's own day: the window showed the answer as right, then
// the document stayed locked with its old password).
TEST_F(DocumentLockTest, AnAnswerTheResetWindowTakesForAnotherDayOfItsRunClearsThePasswords)
{
    LGRDeploymentSettings::setOverrides({ { "passwordResetResponseKey", "support key" } });
    // The shell's own reset window, as the program runs it.
    LGRDocumentLock real(*controller, nullptr);
    int unlocked = 0;
    QObject::connect(&real, &LGRDocumentLock::didUnlock, [&] { ++unlocked; });
    // This is the one shared window that the lock will show, so the test can type into it
    // directly.
    LGRPasswordResetController* panel = LGRPasswordResetController::sharedPasswordResetController();
    const QDateTime today = QKNSDateAdditions::dateWithDateNumber(LGRAccountDates::todayDateNumber());

    // The first day of the run, the day before the challenge, and the last day of the run. If a
    // run had 7 days with 3 before the date, these would be -3, -1 and 3.
    for (const int offset : { -LGRPasswordResetController::daysBefore, -1,
             LGRPasswordResetController::numberOfDays - LGRPasswordResetController::daysBefore - 1 }) {
        SCOPED_TRACE(offset);
        const QString response = LGRPasswordResetController::expectedResponse(LGRPasswordResetController::challengeString(
            document->documentID(), QKNSDateAdditions::dateNumber(today.addDays(offset))));
        // The first round finds the document locked and only opens the sheet. Later rounds find it
        // unlocked by the round before and have to lock it again.
        if (document->authenticated())
            real.lock();
        else
            real.authentication_Begin();
        ASSERT_TRUE(real.sheetIsOpen());
        ASSERT_FALSE(document->authenticated());
        bool answered = false;
        // The function tries again every 10 ms until the window is up. It refers to itself and to
        // the response by reference, which works because both outlive the click below.
        std::function<void()> answer = [&] {
            if (!panel->isVisible()) {
                QTimer::singleShot(10, answer);
                return;
            }
            panel->responseField()->setFocus();
            QTest::keyClicks(panel->responseField(), response);
            EXPECT_FALSE(panel->statusIcon()->pixmap().isNull()) << "the window shows it as right";
            QTest::mouseClick(panel->okButton(), Qt::LeftButton);
            answered = true;
        };
        // The timer is set before the click, because the click does not return until the reset
        // window has closed and the typing has to happen meanwhile.
        QTimer::singleShot(0, answer);
        const int before = unlocked;
        QTest::mouseClick(real.authenticationSheet_Reset_Button(), Qt::LeftButton);
        EXPECT_TRUE(answered);
        EXPECT_TRUE(document->authenticated());
        EXPECT_FALSE(real.sheetIsOpen());
        // The unlock signal must come exactly once per round, counted from the value taken before
        // the click.
        QTRY_COMPARE(unlocked, before + 1);
        EXPECT_EQ(storedDocumentPassword(), LGRAccountsDocument::passwordDigest(""));
        EXPECT_FALSE(document->accountWithName("Savings")->hasPassword());
        // Locked again with a password for the next day's answer.
        document->setPassword(LGRAccountsDocument::passwordDigest("secret"));
        ASSERT_TRUE(document->general_Save());
    }
}

// Even a right response must change nothing if one of the writes fails. Here the account's row
// cannot be updated, and the document's own password has to survive as well.
TEST_F(DocumentLockTest, AResetThatCannotBeStoredKeepsEveryPassword)
{
    LGRDeploymentSettings::setOverrides({ { "passwordResetResponseKey", "support key" } });
    const int32_t day = LGRAccountDates::todayDateNumber();
    lock->setPasswordResetChallengeDate(day);
    const QString right = LGRPasswordResetController::expectedResponse(
        LGRPasswordResetController::challengeString(document->documentID(), day));
    // Statements are refused only on connections opened while the helper exists, so the present
    // one is closed and a new one is opened after it is made.
    ASSERT_TRUE(document->closeDatabase());
    lwtest::RefuseStatementsOnOpenedConnections refuse(SQLITE_UPDATE, "accounts");
    ASSERT_NE(document->database(), nullptr);
    EXPECT_FALSE(lock->resetPasswords(right));
    EXPECT_FALSE(document->authenticated());
    // Memory and database must agree after the failure: both still hold the old password, so the
    // person can unlock with it as before.
    EXPECT_EQ(document->password(), LGRAccountsDocument::passwordDigest("secret"));
    EXPECT_TRUE(document->accountWithName("Savings")->hasPassword());
    EXPECT_EQ(storedDocumentPassword(), LGRAccountsDocument::passwordDigest("secret"));
}

} // namespace
