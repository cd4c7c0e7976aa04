/*
 * Drives the schedule reminder sheet against a real document in a temporary folder and checks the
 * listed dates, their commit marks, the balance and the rows that reach the database. One window
 * object hosts both the sheet and the timing: a due check opens the sheet through it, and a
 * successful OK is counted on it. The clock is fixed, so a check runs when a test moves the time
 * and calls runDueCalls. The document's save/sync gate stays closed while the sheet is up and must
 * be open again before the base TearDown reads its count.
 */
#include "ScheduleFixture.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"

#include "preferences/LGRAccountPreferences.h"
#include "preferences/LGRPreferences.h"
#include "foundation/QKErrorController.h"
#include "interface/views/VELMTableView.h"
#include "register/schedules/LGRReminderTiming.h"
#include "register/schedules/LGRScheduleReminderDataSource.h"
#include "register/schedules/LGRScheduleReminderSheet.h"
#include "support/ConnectionFaults.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace {

// Lives outside the fixture because the display handler is registered as a plain function; SetUp
// sets it back to 0 for each test.
int errorWindowsShown = 0;
void countErrorWindow(QKErrorController* controller, void*)
{
    ++errorWindowsShown;
    controller->removeAllErrors();
}

// The register window as the reminder sheet and timing see it.
class Window : public LGRScheduleReminderHost {
public:
    LGRAccountsDocument* document = nullptr;
    std::shared_ptr<LGRAccount> account;
    LGRScheduleReminderSheet* sheet = nullptr;
    // Sixty seconds without input is enough for the timing to treat the user as idle, so the check
    // is not put off.
    double idle = 60.0;
    bool modal = false;
    int commits = 0;
    int dayChanges = 0;

    LGRAccountsDocument* reminderDocument() override { return document; }
    std::shared_ptr<LGRAccount> reminderCurrentAccount() override { return account; }
    void reminderDidCommit() override { ++commits; }
    // The sheet pointer is null until SetUp has built the sheet, which itself needs this window
    // first. Once set, a visible sheet makes the window busy.
    bool reminderWindowIsFree() override { return !sheet || !sheet->isVisible(); }
    bool reminderModalWindowIsUp() override { return modal; }
    double reminderSecondsSinceLastInput() override { return idle; }
    void reminderOpenSheet() override { sheet->open(); }
    void reminderDayDidChange() override { ++dayChanges; }
};

class ReminderSheetTest : public scheduletest::ScheduleDocumentTest {
protected:
    void SetUp() override
    {
        ScheduleDocumentTest::SetUp();
        LGRPreferences* preferences = LGRPreferences::sharedPreferences();
        // Type 2 with an amount of 1 looks one month ahead: from 20 March to 20 April 2024. The 15
        // April occurrence is therefore listed and the 15 May one is not.
        preferences->setScheduleLookAheadType(2);
        preferences->setScheduleLookAhead(1);
        preferences->setEntryRemoveConfirm(false);
        // With this mode the tests see the balance follow the ticked rows: three of -100 give
        // -300, and skipping one of them gives -200.
        preferences->setScheduleReminderBalanceMode(2);
        QKErrorController::setDisplayHandler(&countErrorWindow);
        errorWindowsShown = 0;
        schedule
            = addMonthlySchedule(*document, *checking, 20240115, -100.0, QStringLiteral("Transfer"), savings.get());
        window.document = document.get();
        window.account = checking;
        // Window, sheet and timing refer to each other, so the links are closed in steps: the
        // sheet is built on the window, the window then learns of the sheet, and the timing is
        // handed to the sheet last.
        sheet = std::make_unique<LGRScheduleReminderSheet>(&window);
        window.sheet = sheet.get();
        timing = std::make_unique<LGRReminderTiming>(&window);
        sheet->setTiming(timing.get());
    }
    void TearDown() override
    {
        QKErrorController::setDisplayHandler(nullptr);
        // The sheet goes before the base TearDown, which checks the gate count while the document
        // is still alive.
        sheet.reset();
        ScheduleDocumentTest::TearDown();
    }

    // Starts from the stored dictionary and writes the whole of it back, so the account's other
    // view settings survive the change of these two.
    void setViewState(int style, const QDateTime& last)
    {
        LGRAccountPreferences state(document->accountPreferencesForAccountWithIdee(checking->idee()));
        state.setScheduleReminderIntervalStyle(style);
        state.setScheduleReminderLastReminderDate(last);
        document->setAccountPreferencesForAccountWithIdee(checking->idee(), state.asDictionary());
    }

    QList<int32_t> listedDates() const
    {
        QList<int32_t> dates;
        for (const auto& entry : sheet->dataSource()->entries())
            dates.append(entry->date());
        return dates;
    }
    // Runs in the same order as listedDates(), so position n in both lists means the same row.
    QList<bool> marks() const
    {
        QList<bool> marked;
        for (const auto& entry : sheet->dataSource()->entries())
            marked.append(sheet->dataSource()->isEntryCommitted(entry));
        return marked;
    }

    // Opens the sheet the way the reminder does: style 15 minutes, last reminder 09:00, the clock past 09:15 and the
    // user idle.
    void openByReminder()
    {
        setViewState(1, LWClock::now());
        timing->scheduleScheduleReminderTimer();
        ASSERT_TRUE(timing->reminderDue());
        EXPECT_EQ(timing->reminderDue()->time(), QTime(9, 15));
        // One minute past the due time of 09:15. This minute matters later: the next reminder is
        // counted from the closing at 09:16, not from 09:15.
        setNow(9, 16);
        timing->runDueCalls();
        ASSERT_TRUE(sheet->isVisible());
        // The check has closed the gate for the time the sheet is open; ok() or cancel() has to
        // release it.
        EXPECT_EQ(document->canSaveOrSyncCount(), 1);
    }

    // The row is a position in the current list, and a skip removes it, so the rows below move up
    // by one.
    void skipRow(int row)
    {
        sheet->list()->selectRow(row);
        sheet->skipSelected();
    }

    std::shared_ptr<LGRAccountSchedule> schedule;
    Window window;
    std::unique_ptr<LGRScheduleReminderSheet> sheet;
    std::unique_ptr<LGRReminderTiming> timing;
};

} // namespace

TEST_F(ReminderSheetTest, SkipAndCommitATransferWritesEntriesBothSidesAndEveryDate)
{
    openByReminder();
    EXPECT_EQ(listedDates(), (QList<int32_t> { 20240115, 20240215, 20240315, 20240415 }));
    // Occurrences up to today, 20 March, start ticked; 15 April is listed by the look-ahead but
    // left unticked.
    EXPECT_EQ(marks(), (QList<bool> { true, true, true, false }));
    EXPECT_DOUBLE_EQ(sheet->balanceValue(), -300.0);

    // Row 1 is 15 February.
    skipRow(1);
    EXPECT_EQ(listedDates(), (QList<int32_t> { 20240115, 20240315, 20240415 }));
    EXPECT_DOUBLE_EQ(sheet->balanceValue(), -200.0);
    ASSERT_TRUE(sheet->ok());
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(window.commits, 1);
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);

    const QByteArray inChecking = QByteArray("SELECT COUNT(*) FROM entries WHERE amount = -100 AND accountNumber = ")
        + QByteArray::number(checking->idee().number)
        + " AND linkedAccountNumber = " + QByteArray::number(savings->idee().number);
    EXPECT_EQ(storedNumber(inChecking), 2);
    // The savings side must mirror the transfer with the opposite sign, and the subquery demands
    // that the link holds both ways: the entry names its partner and the partner names it back.
    const QByteArray inSavings = QByteArray("SELECT COUNT(*) FROM entries e WHERE amount = 100 AND accountNumber = ")
        + QByteArray::number(savings->idee().number) + " AND typeNumber = 100 AND (entryFlags & 6) = 6"
        + " AND EXISTS (SELECT 1 FROM entries o WHERE o.creator = e.linkedEntryCreator AND o.number = "
          "e.linkedEntryNumber AND o.linkedEntryNumber = e.number)";
    EXPECT_EQ(storedNumber(inSavings), 2);
    // Two committed dates and the skipped one. Recording the skip keeps 15 February from being
    // offered again.
    EXPECT_EQ(storedNumber("SELECT COUNT(*) FROM schedulecommittedentries"), 3);
    // The skipped date names no stored entry.
    EXPECT_EQ(storedNumber("SELECT COUNT(*) FROM schedulecommittedentries c WHERE committedDate = 20240215 AND NOT "
                           "EXISTS (SELECT 1 FROM entries e WHERE e.creator = c.entryCreator AND e.number = "
                           "c.entryNumber)"),
        1);
    EXPECT_EQ(checking->entries().size(), 2);
    EXPECT_EQ(savings->entries().size(), 2);
    EXPECT_DOUBLE_EQ(checking->balance(), -200.0);

    // Closing re-armed the reminder from the chosen style and the closing time; nothing is due any more.
    ASSERT_TRUE(timing->reminderDue());
    // The closing time 09:16 plus the 15 minutes of style 1.
    EXPECT_EQ(timing->reminderDue()->time(), QTime(9, 31));
    EXPECT_FALSE(checking->hasPendingScheduledEntries());
    EXPECT_EQ(schedule->nextEntryDate(), 20240415);
    // Opening the sheet directly bypasses the timing check that closes the gate, so the test
    // closes it itself; otherwise cancel() would release a gate that nobody had closed.
    document->setCanSaveOrSync(false);
    sheet->open();
    EXPECT_EQ(listedDates(), (QList<int32_t> { 20240415 }));
    EXPECT_EQ(marks(), (QList<bool> { false }));
    sheet->cancel();
}

// The Commit buttons say what a press does to the rows it takes: a press unticks rows that are all ticked, so the button
// offers Uncommit for it, as the list's menu does; the marks are what OK commits.
TEST_F(ReminderSheetTest, TheCommitButtonsSayWhatAPressDoes)
{
    openByReminder();
    ASSERT_EQ(marks(), (QList<bool> { true, true, true, false }));
    const auto press = [](QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); };
    struct Step {
        QList<int> rows;
        const char* commit;
        QList<bool> after;
    };
    // Each step starts from the marks the previous one left. Rows 2 and 3 are mixed at the third
    // step (ticked, unticked), so the button offers Commit and ticks both; by the fourth step rows
    // 1 and 3 are both ticked, so it offers Uncommit and clears both.
    const Step steps[] = {
        { { 0 }, "Uncommit", { false, true, true, false } },
        { { 0 }, "Commit", { true, true, true, false } },
        { { 2, 3 }, "Commit", { true, true, true, true } },
        { { 1, 3 }, "Uncommit", { true, false, true, false } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.commit);
        // The rows below are added to the selection one by one, so the rows of the previous step
        // have to be dropped first.
        sheet->list()->clearSelection();
        for (int row : step.rows)
            sheet->list()->selectionModel()->select(sheet->dataSource()->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        EXPECT_EQ(sheet->commitButton()->text(), QString::fromLatin1(step.commit));
        press(sheet->commitButton());
        EXPECT_EQ(marks(), step.after);
    }
    EXPECT_EQ(sheet->commitAllButton()->text(), "Commit All");
    press(sheet->commitAllButton());
    EXPECT_EQ(marks(), (QList<bool> { true, true, true, true }));
    EXPECT_EQ(sheet->commitAllButton()->text(), "Uncommit All");
    // Rows 1 and 3 were the last ones selected and Commit All has ticked them, so the single
    // button changes its text as well.
    EXPECT_EQ(sheet->commitButton()->text(), "Uncommit");
    press(sheet->commitAllButton());
    EXPECT_EQ(marks(), (QList<bool> { false, false, false, false }));
    EXPECT_EQ(sheet->commitAllButton()->text(), "Commit All");
    sheet->cancel();
}

// Runs the sheet on a database that refuses every new entry with an amount of -100. Entries with
// other amounts are let through, so a commit can fail after part of it was written.
class ReminderSheetRefusedTest : public ReminderSheetTest {
protected:
    void beforeOpening() override
    {
        // A temporary trigger belongs to one SQLite connection, so the helper has to exist before
        // the document opens its own.
        trigger = std::make_unique<lwtest::TemporaryTriggerOnOpenedConnections>(QStringLiteral(
            "CREATE TEMP TRIGGER refuseEntries BEFORE INSERT ON main.entries WHEN NEW.amount = -100 BEGIN "
            "SELECT RAISE(ABORT, 'refused'); END"));
    }
    void TearDown() override
    {
        ReminderSheetTest::TearDown();
        // The trigger is a member of the derived class and would by default be destroyed before
        // the document in the base. Resetting by hand turns that order round.
        document.reset();
        trigger.reset();
    }
    std::unique_ptr<lwtest::TemporaryTriggerOnOpenedConnections> trigger;
};

TEST_F(ReminderSheetRefusedTest, AFailedWriteChangesNothingAndKeepsTheSheetWithItsMarks)
{
    auto split = addMonthlySchedule(*document, *checking, 20240320, -30.0, QStringLiteral("Groceries"));
    split->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRMakeIdee(0, 0), "Food", "", -20.0);
    split->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRMakeIdee(0, 0), "Soap", "", -10.0);
    // addMonthlySchedule stored the schedule before it had split lines, so it is written again
    // with them.
    ASSERT_TRUE(split->writeToSQLite3(document->database()));
    openByReminder();
    // Four dates of the transfer plus 20 March and 20 April of the groceries; the look-ahead
    // includes its last day.
    ASSERT_EQ(sheet->dataSource()->entries().size(), 6);
    skipRow(1);
    const UIID scheduleIdee = schedule->idee();
    const auto listedBefore = sheet->dataSource()->entries();

    EXPECT_FALSE(sheet->ok());
    EXPECT_EQ(errorWindowsShown, 1);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->dataSource()->entries(), listedBefore);
    EXPECT_EQ(marks(), (QList<bool> { true, true, true, false, false }));
    // Three ticked rows and the skipped 15 February, which also has to be recorded as handled.
    EXPECT_EQ(sheet->dataSource()->entriesToCommit().size(), 4);
    for (const auto& occurrence : sheet->dataSource()->entriesToCommit())
        EXPECT_EQ(occurrence->idee(), occurrence->description() == "Groceries" ? split->idee() : scheduleIdee)
            << "the occurrence keeps its schedule's identity";
    EXPECT_TRUE(schedule->committedEntries().isEmpty());
    EXPECT_TRUE(split->committedEntries().isEmpty());
    EXPECT_EQ(split->splitLineItems().size(), 2);
    EXPECT_EQ(schedule->nextEntryDate(), 20240115);
    EXPECT_TRUE(checking->entries().isEmpty());
    EXPECT_TRUE(savings->entries().isEmpty());
    // RAISE(ABORT) undoes just the refused statement. An empty table shows that anything written
    // before it was rolled back too.
    EXPECT_EQ(storedNumber("SELECT COUNT(*) FROM entries"), 0);
    EXPECT_EQ(storedNumber("SELECT COUNT(*) FROM schedulecommittedentries"), 0);
    // The sheet is still open after the failure, so the gate has to stay closed until cancel().
    EXPECT_EQ(document->canSaveOrSyncCount(), 1);

    sheet->cancel();
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(ReminderSheetTest, BalanceWithoutACurrentAccountIsInTheDocumentsCurrency)
{
    window.account = nullptr;
    document->setCanSaveOrSync(false);
    sheet->open();
    EXPECT_EQ(listedDates().size(), 4);
    ASSERT_TRUE(sheet->dataSource()->baseCurrency());
    EXPECT_EQ(sheet->dataSource()->baseCurrency(), document->currency());
    EXPECT_DOUBLE_EQ(sheet->balanceValue(), -300.0);
    EXPECT_EQ(sheet->balanceText(), document->currency()->formatter()->stringForObjectValue(-300.0));
    sheet->cancel();
}

// A click on the selected row only chooses it: no editor opens over its description, so the Delete or Return that
// follows is the list's (skip, OK), not an emptied field. A double click still edits the cell.
TEST_F(ReminderSheetTest, AClickOnTheSelectedRowChoosesItAndADoubleClickEditsIt)
{
    openByReminder();
    VELMTableView* list = sheet->list();
    ASSERT_GT(list->model()->rowCount(), 0);
    const QModelIndex description = list->model()->index(0, LGRScheduleReminderDataSource::DescriptionColumn);
    const QPoint at = list->visualRect(description).center();
    // Used as the delay before each click, so two clicks on the same spot are not taken for a
    // double click.
    const int pause = QApplication::doubleClickInterval() + 50;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at, pause);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at, pause);
    const auto editing = [list] {
        const QList<QLineEdit*> editors = list->viewport()->findChildren<QLineEdit*>();
        return std::any_of(editors.begin(), editors.end(), [](QLineEdit* editor) { return editor->isVisible(); });
    };
    // Qt opens an editor for a click on a selected item after the double-click interval, so the
    // test waits that long before it can say that none appeared.
    QTest::qWait(pause);
    EXPECT_TRUE(list->selectionModel()->isRowSelected(0, QModelIndex()));
    EXPECT_FALSE(editing());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at, pause);
    EXPECT_TRUE(QTest::qWaitFor(editing, 1000));
    sheet->cancel();
}
