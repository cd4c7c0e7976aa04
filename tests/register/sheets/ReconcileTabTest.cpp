/*
 * Drives the reconcile tab through the widgets a user touches and checks each result in the field
 * text, the model objects and the SQLite rows. Text typed into the statement field becomes a
 * pending update; after a pause the rounded figure reaches the account and decides whether the
 * reconcile button is enabled. Reconciling then flags the cleared entries and stores a date and a
 * balance on the account. The tab finds its account through the shared host, so a test that
 * changes the account or the document must set the host first and sync the tab afterwards.
 */
#include "SheetsFixture.h"

#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRSharedDateFormatters.h"
#include "foundation/QKDateFormatter.h"
#include "foundation/QKRounding.h"
#include "register/sheets/LGRReconcileTabController.h"
#include "../../support/ConnectionFaults.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <sqlite3.h>

using namespace sheetstest;

namespace {

// The two cleared entries add up to 100.0 - 30.0 = 70.0, the statement figure that balances. The
// uncleared 5.0 stays outside that sum until a test toggles it, which gives 75.0.
class ReconcileTest : public SheetsTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it creates the document, the accounts and the host
        // used below. The entries are stored before the tab exists, so its first balances already
        // include them.
        SheetsTest::SetUp();
        deposit = addStoredEntry(checking, 100.0, QStringLiteral("Employer"), true);
        debit = addStoredEntry(checking, -30.0, QStringLiteral("Grocer"), true);
        open = addStoredEntry(checking, 5.0, QStringLiteral("Friend"), false);
        tab = std::make_unique<LGRReconcileTabController>(&host);
        tab->view()->setParent(host.window.centralWidget() ? host.window.centralWidget() : &host.window);
        host.window.setCentralWidget(tab->view());
        tab->Reconcile_SyncInterface();
        tab->Reconcile_UpdateBalances();
    }
    void TearDown() override
    {
        // The tab goes while the host and the document it works on still stand. The default locale
        // is process-wide, so it is put back for the tests that follow.
        tab.reset();
        QLocale::setDefault(QLocale::c());
        SheetsTest::TearDown();
    }

    // Types the statement balance as a user of the current locale would, then waits for the live update.
    void typeStatement(double value)
    {
        QLineEdit* field = tab->reconcile_Statement_StatementBalance_Field;
        field->setFocus();
        field->selectAll();
        const auto formatter = checking->currency()->formatter();
        QTest::keyClicks(field, formatter->editingFormatter()->stringFromNumber(value));
        EXPECT_TRUE(tab->statementUpdatePending());
        const double stored = QKRoundToCents(value);
        // The value must differ in cents from the balance already stored, or this check fails.
        // Typing 70.004, 70.02 and 70.0 in turn works, since the stored figure goes 70.00, 70.02,
        // 70.00.
        EXPECT_NE(checking->statementBalance(), stored) << "taken only after the pause";
        ASSERT_TRUE(QTest::qWaitFor([this, stored] { return checking->statementBalance() == stored; }, 2000));
    }

    // Runs the whole path: type, reconcile, close, reopen, read back. Expected texts come from the
    // currency and date formatters, so the same steps serve under more than one locale.
    void reconcileAndReopen()
    {
        typeStatement(70.0);
        const auto formatter = checking->currency()->formatter();
        // The statement of 70.0 less the cleared 70.0 leaves nothing unreconciled, which is what
        // enables the button.
        EXPECT_EQ(tab->reconcile_Statement_UnreconciledBalance_Field->text(), formatter->stringFromNumber(0.0));
        EXPECT_DOUBLE_EQ(real("SELECT statementBalance FROM accounts WHERE name='Checking'"), 70.0);
        ASSERT_TRUE(tab->reconcile_ReconcileAccount_Button->isEnabled());

        // The answer is arranged before the click because the alert comes up during it; the checks
        // that follow rely on the reconciliation being finished when click() returns.
        answerNextAlert(QStringLiteral("OK"));
        tab->reconcile_ReconcileAccount_Button->click();
        // Bit 16384 of entryFlags marks a reconciled entry: the two cleared entries gain it and
        // the uncleared one does not.
        EXPECT_EQ(integer("SELECT COUNT(*) FROM entries WHERE (entryFlags & 16384) != 0"), 2);
        EXPECT_EQ(integer("SELECT entryFlags & 16384 FROM entries" + entryWhere(*open)), 0);
        // Dates are stored as year, month and day in one number; this is the day of the clock
        // fixed in the base set-up.
        EXPECT_EQ(integer("SELECT reconciledDate FROM accounts WHERE name='Checking'"), 20260314);
        EXPECT_DOUBLE_EQ(real("SELECT reconciledBalance FROM accounts WHERE name='Checking'"), 70.0);
        EXPECT_EQ(tab->lastReconciledStatus(), QStringLiteral("succeeded"));
        EXPECT_EQ(document->canSaveOrSyncCount(), 0);

        // The working copy becomes the package's database; a new document reads the reconciliation back.
        const QString working = document->workingDatabasePath();
        tab.reset();
        ASSERT_TRUE(document->close());
        const QString packaged = LGRAccountsDocument::packageDatabasePath(package);
        // QFile::copy refuses to overwrite an existing file, so the packaged database has to be
        // removed first.
        QFile::remove(packaged);
        ASSERT_TRUE(QFile::copy(working, packaged));
        document = std::make_unique<LGRAccountsDocument>();
        ASSERT_EQ(document->readFromURL(package), 1);
        // The host still refers to the earlier document and its account, so both are set anew
        // before a tab is built on it. The fixture's checking and its entries remain objects of
        // the closed document, which is why the checks below go through host.current.
        host.doc = document.get();
        host.current = document->accountWithName(QStringLiteral("Checking"));
        ASSERT_TRUE(host.current);
        tab = std::make_unique<LGRReconcileTabController>(&host);
        tab->Reconcile_SyncInterface();
        QKDateFormatter dates;
        dates.setDateFormat(LGRShortDateFormat());
        const QString day = dates.stringFromDate(QDate(2026, 3, 14).startOfDay());
        EXPECT_EQ(tab->reconcile_LastReconciled_Field->text(),
            QStringLiteral("Reconciled %1 for %2").arg(day, host.current->currency()->formatter()->stringFromNumber(70.0)));
        EXPECT_EQ(tab->lastReconciledStatus(), QStringLiteral("succeeded"));
    }

    std::unique_ptr<LGRReconcileTabController> tab;
    std::shared_ptr<LGRAccountEntry> deposit;
    std::shared_ptr<LGRAccountEntry> debit;
    std::shared_ptr<LGRAccountEntry> open;
};

} // namespace

TEST_F(ReconcileTest, StatementTypedThenReconciledAndReadBack)
{
    reconcileAndReopen();
}

TEST_F(ReconcileTest, StatementTypedThenReconciledAndReadBackInGerman)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // A shared formatter may already have been made under the earlier locale. Releasing it after
    // the change lets the next use pick up German dates, such as 14.03. for 14 March.
    LGRReleaseSharedDateFormatter();
    reconcileAndReopen();
    EXPECT_TRUE(tab->reconcile_LastReconciled_Field->text().contains(QStringLiteral("14.03.")));
}

// The statement field shows the current account's stored statement in its currency whenever the account changes, and
// stores only what was typed: focus passing through writes nothing, and a figure still waiting for its pause when the
// account changes goes to the account it was typed for.
TEST_F(ReconcileTest, StatementFieldShowsTheCurrentAccountsFigureAndStoresOnlyTyping)
{
    QLineEdit* field = tab->reconcile_Statement_StatementBalance_Field;
    const auto shownIn = [](const std::shared_ptr<LGRAccount>& account, double value) {
        return account->currency()->formatter()->stringFromNumber(value);
    };
    // The host is switched before the tab is synced, so by the time the tab hears of the change
    // the host already names the new account.
    const auto select = [&](const std::shared_ptr<LGRAccount>& account) {
        host.current = account;
        tab->Reconcile_SyncInterface();
        tab->Reconcile_UpdateBalances();
    };
    ASSERT_TRUE(checking->setStatementBalance(123.45));
    ASSERT_TRUE(euro->setStatementBalance(9.99));
    // Keyboard focus is only granted in an active window, and the focus checks below depend on it.
    host.window.show();
    host.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));

    select(savings);
    EXPECT_EQ(field->text(), shownIn(savings, 0.0));
    select(euro);
    EXPECT_EQ(field->text(), shownIn(euro, 9.99));
    // Formats the same number in both currencies. Were the texts equal, the euro check above could
    // not tell which currency the field had used.
    EXPECT_NE(shownIn(euro, 9.99), shownIn(checking, 9.99)) << "shown in the account's own currency";
    select(checking);
    EXPECT_EQ(field->text(), shownIn(checking, 123.45));

    // Into the field and out again, and Return on it: nothing is written.
    const int writesBefore = sqlite3_total_changes(document->database());
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 1000));
    QTest::keyClick(field, Qt::Key_Return);
    field->clearFocus();
    // SQLite counts every row inserted, updated or deleted on the connection, so even writing back
    // the same 123.45 would show here.
    EXPECT_EQ(sqlite3_total_changes(document->database()), writesBefore);

    // Typed and the account changed before the pause ended: the figure is the typed-for account's.
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("77.00"));
    ASSERT_TRUE(tab->statementUpdatePending());
    // The host already names Savings when the sync stores the waiting 77.00, so the tab has to
    // know which account the text was typed for; taking the current one would put 77.00 in
    // Savings.
    select(savings);
    EXPECT_FALSE(tab->statementUpdatePending());
    EXPECT_DOUBLE_EQ(checking->statementBalance(), 77.0);
    EXPECT_DOUBLE_EQ(savings->statementBalance(), 0.0);
    EXPECT_EQ(field->text(), shownIn(savings, 0.0));
    EXPECT_DOUBLE_EQ(real("SELECT statementBalance FROM accounts WHERE name='Checking'"), 77.0);
}

// With automatic decimal entry the statement's digits fill it from the cents up, and the live update takes the amount
// the field shows, not the keys as typed.
TEST_F(ReconcileTest, StatementTypedFromTheCentsUp)
{
    // The provider is set for the class, not for one formatter, so it is cleared again at the end
    // of the test.
    LGRAmountFormatter::setAutomaticallyEnterDecimalSeparatorProvider([] { return true; });
    host.window.show();
    host.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
    QLineEdit* field = tab->reconcile_Statement_StatementBalance_Field;
    field->setFocus(Qt::TabFocusReason);
    // Arriving by Tab selects the whole text, so the first digit replaces it. The keys then build
    // 0.07, 0.70, 7.00 and 70.00, where a plain reading of them would be 7000.
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus() && field->selectedText() == field->text(); }, 1000));
    QTest::keyClicks(field, QStringLiteral("7000"));
    EXPECT_EQ(field->text(), QStringLiteral("70.00"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !tab->statementUpdatePending(); }, 2000));
    EXPECT_DOUBLE_EQ(checking->statementBalance(), 70.0);
    EXPECT_TRUE(tab->reconcile_ReconcileAccount_Button->isEnabled());
    LGRAmountFormatter::setAutomaticallyEnterDecimalSeparatorProvider(nullptr);
}

// A difference left after rounding to cents keeps the command disabled; a reconciliation whose write fails puts the
// flags back, shows its errors and lowers the gate.
TEST_F(ReconcileTest, DifferenceInCentsAndAFailedWrite)
{
    typeStatement(70.004);
    EXPECT_TRUE(tab->reconcile_ReconcileAccount_Button->isEnabled()) << "70.004 is 70.00 in cents";
    // 70.02 against the cleared 70.00 leaves two cents, enough to disable the button.
    typeStatement(70.02);
    EXPECT_FALSE(tab->reconcile_ReconcileAccount_Button->isEnabled());
    typeStatement(70.0);
    {
        lwtest::RefuseStatementsOnOpenedConnections refuse(SQLITE_UPDATE, "entries");
        // The refusal applies to connections opened while it is in place. Closing the database
        // makes the reconciliation open a new one, on which updates of entries fail.
        ASSERT_TRUE(document->closeDatabase());
        answerNextAlert(QStringLiteral("OK"));
        EXPECT_FALSE(tab->Reconcile_ReconcileAccount());
    }
    // Closing again drops the refusing connection, so later work runs on one that accepts updates.
    ASSERT_TRUE(document->closeDatabase());
    EXPECT_FALSE(shownErrors.isEmpty());
    // The deposit was cleared and due to be flagged, so a clear flag here shows that memory was
    // put back along with the disk.
    EXPECT_FALSE(deposit->reconciled());
    EXPECT_EQ(checking->reconciledDate(), 0);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM entries WHERE (entryFlags & 16384) != 0"), 0);
    EXPECT_EQ(tab->lastReconciledStatus(), QString());
    // Cancel changes nothing.
    answerNextAlert(QStringLiteral("Cancel"));
    EXPECT_FALSE(tab->Reconcile_ResetUnreconciled());
    EXPECT_TRUE(deposit->cleared());
}

// The statement popover counts what the next reconciliation takes in; detached it stays open and follows the
// changes the tab makes.
TEST_F(ReconcileTest, StatementPopoverDetachedFollowsChanges)
{
    auto* popover = tab->reconcile_Statement_Info_Popover;
    tab->reconcile_Statement_Info_Button->click();
    ASSERT_TRUE(QTest::qWaitFor([popover] { return popover->isVisible(); }, 1000));
    EXPECT_EQ(popover->EntriesCount_Field->text(), QStringLiteral("2"));
    EXPECT_EQ(popover->Total_Field->text(), checking->currency()->formatter()->stringFromNumber(70.0));
    popover->Detach_Button->click();
    ASSERT_TRUE(popover->isDetached());
    // The click lands in the main window, outside the popover, to check that this does not dismiss
    // it once detached.
    QTest::mouseClick(&host.window, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(popover->isVisible()) << "a detached popover stays open";

    // The toggle acts on the host's selection. Clearing the 5.0 entry sets bit 256 on disk and
    // takes the open popover from 2 entries and 70.0 to 3 entries and 75.0.
    host.selection = { open };
    tab->Entry_ReconcileToggle();
    EXPECT_TRUE(open->cleared());
    EXPECT_EQ(integer("SELECT entryFlags & 256 FROM entries" + entryWhere(*open)), 256);
    EXPECT_EQ(popover->EntriesCount_Field->text(), QStringLiteral("3"));
    EXPECT_EQ(popover->Total_Field->text(), checking->currency()->formatter()->stringFromNumber(75.0));
    popover->close();
}
