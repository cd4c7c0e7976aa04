/*
 * Drives the debit and deposit schedule sheets over a fixture document and checks three results:
 * what the widgets show, which rows reach the schedule tables, and which schedules the host is
 * handed. A typical test opens a sheet with beginEditingSchedule, changes it through real key
 * presses and clicks or through the controller's edit dictionary, and closes it with OK or Cancel.
 * The controller edits a working copy, so a refused OK has to leave the database, the stored
 * schedule and the open sheet as they were. While a sheet is open it holds one count on the
 * document's save gate. Preferences, the default locale, the speech engine and the error handler
 * are shared by the whole process, which is why tests note a value, change it and put it back.
 */
#include "ScheduleFixture.h"

#include "foundation/LGRCurrency.h"
#include "foundation/QKErrorController.h"
#include "interface/controls/QKPopUpButton.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/controls/VELMSpeechSynthesizer.h"
#include "interface/controls/VELMTextDatePicker.h"
#include "interface/views/QKNSAttributedStringAdditions.h"
#include "interface/views/VELMNumberFieldLimit.h"
#include "interface/views/VELMTableView.h"
#include "model/LGRAccountDates.h"
#include "preferences/LGRPreferences.h"
#include "register/schedules/LGRScheduleSheets.h"
#include "register/schedules/LGRSplitTotalScoop.h"
#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGREntrySheetStandaloneHost.h"
#include "register/sheets/LGREntrySheetsController.h"
#include "register/sheets/LGRSheetSupport.h"
#include "support/ConnectionFaults.h"
#include "support/SheetInput.h"
#include "support/SheetTabs.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

using namespace scheduletest;

// Stands in for the register window: the controller works through it, and it keeps the schedules
// it is told were stored. SetUp fills in the document, the current account and the window it
// inherits.
class TestHost : public LGREntrySheetStandaloneHost {
public:
    // In the order of the calls. An OK that is refused or whose write fails must add nothing here,
    // so the size tells a real store from an attempt.
    QList<std::shared_ptr<LGRAccountSchedule>> stored;
    void scheduleSheetDidStoreSchedule(const std::shared_ptr<LGRAccountSchedule>& schedule) override
    {
        stored.append(schedule);
    }
};

// The schedule sheets over the fixture document (Checking and Savings, today 2024-03-20), with the errors a failed
// write shows and the statements of the alerts answered collected.
class ScheduleSheetsTest : public ScheduleDocumentTest {
protected:
    // The base fixture goes first because the document and the Checking account used below belong
    // to it.
    void SetUp() override
    {
        ScheduleDocumentTest::SetUp();
        // The list is static and outlives a test, so names left by an earlier one would otherwise
        // count as errors of this one.
        shownErrors().clear();
        QKErrors::removeAllErrors();
        // The lambda captures nothing and so reaches the list through a static function instead of
        // a fixture pointer. With it in place, error names are collected where tests can read
        // them.
        QKErrorController::setDisplayHandler([](QKErrorController* controller, void*) {
            for (const auto& error : controller->actualErrors())
                shownErrors().append(error->name());
            // Emptying the controller once its names are noted keeps a second display from adding
            // the same errors again.
            controller->removeAllErrors();
        });
        host.doc = document.get();
        host.current = checking;
        host.window.resize(800, 600);
        host.window.show();
        // Made last, over a plain pointer to the host, which therefore has to outlive it.
        sheets = std::make_unique<LGRScheduleSheetsController>(&host);
    }
    void TearDown() override
    {
        // The controller goes first, while its host and document still exist and the handler can
        // still collect an error. The base fixture is taken down last.
        sheets.reset();
        QKErrorController::setDisplayHandler(nullptr);
        ScheduleDocumentTest::TearDown();
    }
    static QStringList& shownErrors()
    {
        // One list for the process, created at first use, so that the handler can reach it without
        // an instance.
        static QStringList errors;
        return errors;
    }

    // Makes a schedule on Checking dated today, with an identifier from the document but no
    // amount; it is neither put in the account nor written, which is left to the sheet's OK.
    // Passing false only clears the debit flag, and that is enough to open the deposit sheet in
    // the tab size test.
    std::shared_ptr<LGRAccountSchedule> newDebitSchedule(bool debit = true)
    {
        auto schedule = LGRAccountSchedule::schedule();
        schedule->setIdee(document->nextIdee());
        schedule->setAccount(checking.get());
        schedule->setIsDebit(debit);
        schedule->setDate(LGRAccountDates::todayDateNumber());
        return schedule;
    }

    // Has to be called before the OK that raises the alert, since the alert is raised and answered
    // inside that call. The title names the button to press, and the alert's statement is added to
    // alertTexts.
    void answerNextAlert(const QString& title) { lwtest::answerNextModal(title, &alertTexts); }

    TestHost host;
    // Declared after the host, so even without TearDown it would be destroyed before the host it
    // points to.
    std::unique_ptr<LGRScheduleSheetsController> sheets;
    QStringList alertTexts;
};

} // namespace

// A scheduled monthly transfer typed into the debit sheet: stored negative with its interval and linked account,
// put in its account, the gate open again.
TEST_F(ScheduleSheetsTest, TypedMonthlyTransferIsStored)
{
    // The second argument is true for a schedule that is not stored yet; tests that edit an
    // existing one pass false.
    sheets->beginEditingSchedule(newDebitSchedule(), true);
    LGRScheduleSheet* sheet = sheets->debitSheet;
    ASSERT_NO_FATAL_FAILURE(lwtest::waitForSheet(sheet));
    EXPECT_EQ(document->canSaveOrSyncCount(), 1);
    EXPECT_FALSE(sheets->autofillDisabled);
    ASSERT_EQ(QApplication::focusWidget(), sheet->controls->DatePicker->datePicker());
    // The date lies before the fixture's today, 2024-03-20. For a new schedule that raises no
    // question, so no alert is prepared before OK.
    lwtest::typeDate(sheet->controls->DatePicker->datePicker(), QDate(2024, 1, 15));
    EXPECT_EQ(sheet->controls->DatePicker->dateValue(), QDate(2024, 1, 15));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), sheet->controls->Amount_Field);
    QTest::keyClicks(sheet->controls->Amount_Field, QStringLiteral("100.00"));

    // The transfer: the account area takes the To box's place, Savings chosen as the only other account.
    sheets->schedule_DebitSheet_ToLabel_Button(1);
    EXPECT_TRUE(sheet->controls->Account_View->isVisibleTo(sheet));
    EXPECT_FALSE(sheet->controls->Party_Box->isVisibleTo(sheet));
    EXPECT_EQ(sheet->controls->Account_Accounts_Button->currentText(), QStringLiteral("Savings"));

    // Segment tags are not page positions: 5 selects the schedule page, which is the fourth tab,
    // at index 3. The handler is then called by hand to turn the page from the selected segment.
    sheet->Mode_Control->selectSegmentWithTag(5);
    sheets->schedule_DebitSheet_Mode_Control();
    ASSERT_EQ(sheet->TabView->currentWidget(), sheet->Schedule_Tab);
    QTest::mouseClick(sheet->RepeatInterval_Preset_Button, Qt::LeftButton);
    sheet->RepeatInterval_Preset_PopUp->setCurrentIndex(sheet->RepeatInterval_Preset_PopUp->indexOfItemWithTag(4));
    // Qt emits activated only when a person chooses an item, not on setCurrentIndex, so the signal
    // is sent by hand to let the sheet see the choice. The chosen tag 4 is the repeatIntervalType
    // read back below.
    Q_EMIT sheet->RepeatInterval_Preset_PopUp->activated(sheet->RepeatInterval_Preset_PopUp->currentIndex());
    QTest::mouseClick(sheet->OK_Button, Qt::LeftButton);
    // The sheet gets up to two seconds to go; the host and the database are looked at only once it
    // is hidden.
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 2000));

    ASSERT_EQ(host.stored.size(), 1);
    const auto schedule = host.stored.first();
    EXPECT_TRUE(checking->schedules().contains(schedule));
    // Begins with FROM so that each query below only puts its column in front, and picks the row
    // by the schedule's own number.
    const QByteArray where = " FROM schedules WHERE number = " + QByteArray::number(schedule->idee().number);
    // The amount was typed without a sign as 100.00; the debit sheet supplies the minus.
    EXPECT_DOUBLE_EQ(storedNumber("SELECT amount" + where), -100.0);
    EXPECT_EQ(storedNumber("SELECT repeatIntervalType" + where), 4);
    EXPECT_EQ(storedNumber("SELECT date" + where), 20240115);
    EXPECT_EQ(storedNumber("SELECT linkedAccountNumber" + where), savings->idee().number);
    // The linked amount carries the same sign as the schedule's own amount, not the opposite one.
    EXPECT_DOUBLE_EQ(storedNumber("SELECT linkedExchangedAmount" + where), -100.0);
    EXPECT_TRUE(schedule->isLinked());
    EXPECT_EQ(schedule->toFrom(), QStringLiteral("Savings"));
    // No occurrence has been committed yet, so the next entry falls on the start date itself.
    EXPECT_EQ(schedule->nextEntryDate(), 20240115);
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);
}

// A number pasted into the "Every" field that the field cannot take whole is refused in its words and nothing else is
// read from it: "12,5" is never stored as an interval of 125 days. A number it takes is stored as pasted.
TEST_F(ScheduleSheetsTest, APastedIntervalIsTakenWholeOrRefused)
{
    // A default-constructed QLocale copies the current default, which makes this the value to go
    // back to.
    const QLocale kept;
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    // The controller from SetUp was made under the previous default locale. A new one is built
    // after the change so that its number fields follow en_GB, where the comma groups thousands
    // and the point marks decimals.
    sheets = std::make_unique<LGRScheduleSheetsController>(&host);
    sheets->beginEditingSchedule(newDebitSchedule(), true);
    LGRScheduleSheet* sheet = sheets->debitSheet;
    ASSERT_NO_FATAL_FAILURE(lwtest::waitForSheet(sheet));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), sheet->controls->Amount_Field);
    QTest::keyClicks(sheet->controls->Amount_Field, QStringLiteral("40.00"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_4, Qt::ControlModifier);
    ASSERT_EQ(sheet->TabView->currentWidget(), sheet->Schedule_Tab);
    // Choosing the custom interval is what enables the field; a disabled one could take neither
    // focus nor paste.
    QTest::mouseClick(sheet->RepeatInterval_Custom_Button, Qt::LeftButton);
    QLineEdit* every = sheet->RepeatInterval_Custom_Field;
    ASSERT_TRUE(every->isEnabled());

    struct Paste {
        const char* pasted;
        const char* shown; // once Tab has left the field
        // Whether the field's refusal must quote the pasted text. For a number that is taken, the
        // text must not appear there.
        bool refused;
    };
    // The order matters: the refused pastes come while the field still shows 1, so 1 is what must
    // remain. For "12,5" that rules out both a shortened 12 and a squeezed 125. The 12 comes last
    // because it replaces the 1 and is the value OK stores.
    const Paste pastes[]
        = { { "12,5", "1", true }, { "1,234", "1", true }, { "1.5", "1", true }, { "12", "12", false } };
    for (const Paste& p : pastes) {
        SCOPED_TRACE(p.pasted);
        every->setFocus(Qt::TabFocusReason);
        // With everything selected, the paste stands for the whole content; otherwise 12 would be
        // joined to the 1 already there.
        every->selectAll();
        QGuiApplication::clipboard()->setText(QString::fromLatin1(p.pasted));
        QTest::keyClick(every, Qt::Key_V, Qt::ControlModifier);
        // Read before Tab, while the field still has the focus and the paste was the last thing
        // done to it.
        const QString said = VELMNumberFieldLimit::refusal(every);
        EXPECT_EQ(said.contains(QString::fromLatin1(p.pasted)), p.refused) << said.toStdString();
        QTest::keyClick(every, Qt::Key_Tab);
        EXPECT_EQ(every->text(), QString::fromLatin1(p.shown));
        // Leaving the field carries its number into the working copy, so after a refusal the copy
        // must still hold 1, in step with what is shown.
        EXPECT_EQ(sheets->editSchedule->repeatInterval(), every->text().toInt());
    }
    QTest::mouseClick(sheet->OK_Button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 2000));
    // The default locale belongs to the process, so it goes back before the closing assertions,
    // which may end the test early.
    QLocale::setDefault(kept);
    ASSERT_EQ(host.stored.size(), 1);
    const QByteArray where = " FROM schedules WHERE number = " + QByteArray::number(host.stored.first()->idee().number);
    EXPECT_EQ(storedNumber("SELECT repeatInterval" + where), 12);
}

// The scheduled debit sheet shows its start and until dates whole, whatever the month: the fields are as wide as the
// widest date, not only as their first and last dates ("1 Jan 1900").
TEST_F(ScheduleSheetsTest, DateFieldsShowTheWidestDateWhole)
{
    sheets->beginEditingSchedule(newDebitSchedule(), true);
    LGRScheduleSheet* sheet = sheets->debitSheet;
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible(); }, 3000));
    // Start date and until date are measured in the same way, each with its own font, locale and
    // display format.
    for (VELMDatePicker* field : { sheet->controls->DatePicker->datePicker(), sheet->RepeatUntil_DatePicker->datePicker() }) {
        const QFontMetrics metrics(field->font());
        // Day 28 and year 2088 keep two digits in the day and four in the year throughout, so the
        // month's name makes the difference between the twelve widths.
        int widest = 0;
        for (int month = 1; month <= 12; ++month)
            widest = std::max(widest,
                metrics.horizontalAdvance(field->locale().toString(QDate(2088, month, 28), field->displayFormat())));
        // The text's room: the field less its frame and arrows.
        EXPECT_GE(field->width(), widest + field->minimumSizeHint().width() - metrics.horizontalAdvance(
                      field->locale().toString(field->minimumDate(), field->displayFormat())))
            << field->width() << " for " << widest;
    }
    // Cancel must give back the count the open sheet held on the save gate, as the next line
    // checks.
    sheets->Schedule_DebitSheet_Cancel();
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);
}

// Split lines adding up to +20.00 on the debit sheet refuse OK with the alert; the sheet stays, usable.
TEST_F(ScheduleSheetsTest, DebitSplitAboveZeroIsRefused)
{
    sheets->beginEditingSchedule(newDebitSchedule(), true);
    LGRScheduleSheet* sheet = sheets->debitSheet;
    sheet->Mode_Control->selectSegmentWithTag(1);
    sheets->schedule_DebitSheet_Mode_Control();
    ASSERT_EQ(sheet->TabView->currentWidget(), sheet->Split_Tab);
    // A reference into the controller's own edit state, used again after the refused OK, so that
    // refusal must leave the dictionary in place.
    auto& lines = sheets->entrySheets().editEntryDictionary->splitLineItems;
    lines.append({ { "category", "" }, { "amount", -10.0 }, { "exchangedAmount", -10.0 } });
    lines.append({ { "category", "" }, { "amount", 30.0 }, { "exchangedAmount", 30.0 } });
    // Lines put straight into the dictionary bypass the split table, so the total has to be
    // brought up to date by hand before OK looks at it.
    sheets->entrySheets().Split_UpdateTotal(*sheet->controls);
    EXPECT_TRUE(sheets->Schedule_DebitSheet_IsSplit());

    // Prepared before OK, which does not return until its alert has been answered.
    answerNextAlert(QStringLiteral("OK"));
    EXPECT_FALSE(sheets->Schedule_DebitSheet_OK());
    EXPECT_TRUE(alertTexts.contains(QStringLiteral("Unable to proceed because the Split Total is less than zero.")))
        << alertTexts.join(" | ").toStdString();
    EXPECT_TRUE(sheet->isVisible());
    // The payee fill-in must be switched on again after a refusal, or typing in the still open
    // sheet would go without it.
    EXPECT_FALSE(sheets->autofillDisabled);
    EXPECT_EQ(storedNumber("SELECT COUNT(*) FROM schedules"), 0);

    // Lines of -30.00 and +10.00 total -20.00 and pass.
    lines[0].insert("amount", -30.0);
    // Inserting under an existing key replaces the value. Only "amount" changes here: the
    // exchanged amounts still add up to +20.00, so the -20.00 stored below shows that the
    // schedule's amount comes from the "amount" values.
    lines[1].insert("amount", 10.0);
    sheets->entrySheets().Split_UpdateTotal(*sheet->controls);
    EXPECT_TRUE(sheets->Schedule_DebitSheet_OK());
    EXPECT_DOUBLE_EQ(storedNumber("SELECT amount FROM schedules"), -20.0);
    EXPECT_EQ(storedNumber("SELECT COUNT(*) FROM schedulesplitlineitems"), 2);
}

// OK sent back by either question leaves the sheet open, nothing written, and the payee fill-in working again.
TEST_F(ScheduleSheetsTest, QuestionsSendingTheUserBackKeepTheSheet)
{
    // The question about irregular repeats can be switched off by the user; it has to be on for
    // the second case to meet it.
    LGRPreferences::sharedPreferences()->setDontShowScheduleMayNotRepeatAsExpected(false);
    auto stored = addMonthlySchedule(*document, *checking, 20240115, -50.0, QStringLiteral("Gym"));
    bool committed = false;
    // The sheet is then opened on a schedule with committed occurrences, not on a fresh one. The
    // call reports success through its last argument, which is asserted before going on.
    stored->commitOccurrencesThroughDate(20240215, document.get(), document->database(), &committed);
    ASSERT_TRUE(committed);
    // The table holds a single schedule, so no WHERE is needed. Comparing this stamp afterwards
    // also catches a write that put back equal values.
    const double modified = storedNumber("SELECT modifiedDate FROM schedules");
    sheets->beginEditingSchedule(stored, false);
    LGRScheduleSheet* sheet = sheets->debitSheet;
    struct Case {
        QDate start;
        const char* button;
        const char* statement;
    };
    // 10 January lies before the fixture's today and brings up the first question. 31 May lies
    // after it, so the first question stays away, but June has no 31st, which gives a monthly
    // schedule something to ask about.
    for (const Case& c : { Case { QDate(2024, 1, 10), "Go Back", "Start Date to a date in the past" },
             Case { QDate(2024, 5, 31), "Cancel", "may not repeat the way you expect" } }) {
        // Without this the statement from the first case would still be in the list and could hide
        // a missing second alert.
        alertTexts.clear();
        // Both cases use the same open sheet, so the second one depends on the first answer having
        // left it usable.
        sheet->controls->DatePicker->setDateValue(c.start);
        answerNextAlert(QString::fromLatin1(c.button));
        EXPECT_FALSE(sheets->Schedule_DebitSheet_OK()) << c.button;
        EXPECT_TRUE(alertTexts.join(' ').contains(QString::fromLatin1(c.statement))) << c.button;
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_FALSE(sheets->autofillDisabled) << c.button;
    }
    EXPECT_DOUBLE_EQ(storedNumber("SELECT modifiedDate FROM schedules"), modified);
    // The stored schedule keeps its own date although the sheet's date was changed twice, because
    // edits go to the working copy.
    EXPECT_EQ(stored->date(), 20240115);
    sheets->Schedule_DebitSheet_Cancel();
}

// The rate Populate remembers for a linked schedule: the amounts' ratio as it is, none where no rate is implied.
TEST_F(ScheduleSheetsTest, PopulateRememberingTheImpliedRate)
{
    auto euros = addAccount(*document, QStringLiteral("Euros"));
    // The linked account is given euros so that an exchange rate between the schedule's two
    // amounts comes into play and the exchanged amount field is shown.
    euros->setCurrency(document->currencyWithCode(QStringLiteral("EUR")));
    ASSERT_TRUE(euros->currency());
    struct Case {
        double amount;
        double exchanged;
        // Empty where the two amounts imply no rate.
        std::optional<double> rate;
    };
    // The rate is exchanged divided by amount. -1 over -150 gives 0.00666..., kept unrounded; -8
    // over -10 gives 0.8. An amount of 0 cannot be divided by, and 8 over -10 would be negative,
    // so both leave the rate empty.
    for (const Case& c : { Case { -150.0, -1.0, -1.0 / -150.0 }, Case { 0.0, -5.0, std::nullopt },
             Case { -10.0, 8.0, std::nullopt }, Case { -10.0, -8.0, 0.8 } }) {
        auto schedule = addMonthlySchedule(*document, *checking, 20240115, c.amount, "Rent", euros.get());
        // Set on the object after it was added, so Populate has to take the pair from the schedule
        // handed to it.
        schedule->setLinkedExchangedAmount(c.exchanged);
        schedule->setIsDebit(true);
        sheets->beginEditingSchedule(schedule, false);
        // A copy, so it does not depend on the edit dictionary once the sheet is cancelled.
        const auto rate = sheets->entrySheets().editEntryDictionary->currencyExchangeRate;
        EXPECT_EQ(rate.has_value(), c.rate.has_value()) << c.amount << " " << c.exchanged;
        // A mismatch has already been reported by the line above; this guard keeps an empty
        // optional from being read.
        if (rate && c.rate) {
            EXPECT_DOUBLE_EQ(*rate, *c.rate);
        }
        EXPECT_TRUE(sheets->debitSheet->controls->Account_Exchanged_Field->isVisibleTo(sheets->debitSheet));
        sheets->Schedule_DebitSheet_Cancel();
    }
}

// Adds a database that refuses one particular split line, the one with an amount of exactly -7,
// and takes others as usual. That makes a write fail halfway, after the schedule row and before
// its lines are complete.
class ScheduleSheetsRefusedTest : public ScheduleSheetsTest {
protected:
    // The trigger is put on connections as they are opened, so it has to exist before the fixture
    // opens the document's database.
    void beforeOpening() override
    {
        // In SQLite, RAISE(ABORT) undoes just the failing INSERT and leaves earlier statements of
        // the transaction standing. The schedule row written before the line therefore disappears
        // only if the writing code rolls back, which is what the test looks for.
        trigger = std::make_unique<lwtest::TemporaryTriggerOnOpenedConnections>(QStringLiteral(
            "CREATE TEMP TRIGGER refuseLines BEFORE INSERT ON main.schedulesplitlineitems WHEN NEW.amount = -7 "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    // The document is let go before the trigger object, so the trigger is not withdrawn while a
    // connection of the document may still be open. If the test has already reset the trigger, the
    // last line does nothing.
    void TearDown() override
    {
        ScheduleSheetsTest::TearDown();
        document.reset();
        trigger.reset();
    }
    std::unique_ptr<lwtest::TemporaryTriggerOnOpenedConnections> trigger;
};

// The schedule row is written before its split lines; a refused line takes the row back with it, the stored schedule
// stays in its account as it was, the errors show and the sheet stays open for another try.
TEST_F(ScheduleSheetsRefusedTest, FailedWriteKeepsRowsMemoryAndSheet)
{
    auto stored = addMonthlySchedule(*document, *checking, 20240115, -50.0, QStringLiteral("Groceries"));
    stored->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRMakeIdee(0, 0), "Food", "", -30.0);
    stored->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRMakeIdee(0, 0), "Soap", "", -20.0);
    // The two lines were added after the schedule had been created, so it is written again to give
    // the test its known start: -50.00 made of -30.00 and -20.00.
    ASSERT_TRUE(stored->writeToSQLite3(document->database()));
    sheets->beginEditingSchedule(stored, false);
    LGRScheduleSheet* sheet = sheets->debitSheet;
    // The third line brings the total to -57.00 and is the one the trigger refuses.
    sheets->entrySheets().editEntryDictionary->splitLineItems.append(
        { { "category", "" }, { "description", "Bags" }, { "amount", -7.0 }, { "exchangedAmount", -7.0 } });
    sheets->entrySheets().Split_UpdateTotal(*sheet->controls);

    EXPECT_FALSE(sheets->Schedule_DebitSheet_OK());
    EXPECT_FALSE(shownErrors().isEmpty());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheets->autofillDisabled);
    EXPECT_EQ(document->canSaveOrSyncCount(), 1) << "the open sheet still holds the gate";
    // The refused attempt was to store -57.00; reading -50.00 shows that the row was rolled back
    // and not only the line.
    EXPECT_DOUBLE_EQ(storedNumber("SELECT amount FROM schedules"), -50.0);
    EXPECT_EQ(storedNumber("SELECT COUNT(*) FROM schedulesplitlineitems"), 2);
    // Compares shared pointers, so the account must hold the very same object and not an equal
    // copy.
    EXPECT_EQ(checking->schedules(), QList { stored });
    EXPECT_DOUBLE_EQ(stored->amount(), -50.0);
    EXPECT_EQ(stored->splitLineItems().size(), 2);
    ASSERT_TRUE(sheets->editSchedule);
    EXPECT_DOUBLE_EQ(sheets->editSchedule->amount(), -50.0) << "the working copy is put back";
    EXPECT_EQ(sheets->editSchedule->splitLineItems().size(), 2);
    EXPECT_TRUE(host.stored.isEmpty());

    // Without the refusal the same sheet stores, replacing the stored schedule in its account.
    trigger.reset();
    // A temporary trigger lives as long as its connection. Closing the database ends it, and the
    // connection opened for the next write comes without it.
    ASSERT_TRUE(document->closeDatabase());
    ASSERT_TRUE(sheets->Schedule_DebitSheet_OK());
    EXPECT_DOUBLE_EQ(storedNumber("SELECT amount FROM schedules"), -57.0);
    EXPECT_EQ(storedNumber("SELECT COUNT(*) FROM schedulesplitlineitems"), 3);
    ASSERT_EQ(checking->schedules().size(), 1);
    // A successful OK puts a new object in the account in place of the old one, so a pointer to
    // the former schedule no longer leads to the account's current one.
    EXPECT_NE(checking->schedules().first(), stored);
    EXPECT_DOUBLE_EQ(checking->schedules().first()->amount(), -57.0);
}

// What the window sets up on both schedule sheets, checked on each: the page keys, the label pop-up, the split table's
// look and its empty-table promise, the spoken amount characters, the date fields' range, font, calendar button and
// keyboard order, and the four pages.
TEST_F(ScheduleSheetsTest, BothSheetsAreWiredAlike)
{
    // Speaks nothing and notes each text in order; it reports that it is not speaking, so callers
    // see no utterance in progress.
    struct Voice : QKSpeechEngine {
        QStringList spoken;
        void speak(const QString& text) override { spoken.append(text); }
        void stop() override { }
        bool isSpeaking() const override { return false; }
    };
    const auto voice = std::make_shared<Voice>();
    // The engine is set for the class, not for one field, so this covers the amount fields of both
    // sheets until it is taken out at the end.
    VELMSpeakingTextField::setEngine(voice);
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    const bool spokeAmounts = preferences->speakEntryAmounts();
    preferences->setSpeakEntryAmounts(true);
    const QList<LGRRGBAColor> rowColours = LGRPreferences::alternatingRowColorList(preferences->alternatingRowColors());
    // The row colour check reads entries 0 and 1, so a shorter list has to stop the test here.
    ASSERT_GE(rowColours.size(), 2);
    const auto qcolour = [](const LGRRGBAColor& c) {
        return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
    };

    using Check = std::function<void(LGRScheduleSheetsController&, LGRScheduleSheet&)>;
    // Each entry pairs a name for the failure message with a check that is run on a newly opened
    // sheet. An ASSERT inside a check returns from that check alone, so the loop below still
    // cancels the sheet and goes on.
    const std::pair<const char*, Check> checks[] = {
        { "Ctrl+1 to Ctrl+4 choose the pages",
            [](LGRScheduleSheetsController&, LGRScheduleSheet& sheet) {
                // Begins with page 4 and ends with page 1: the sheet opens on page 1, so pressing
                // Ctrl+1 first would prove nothing.
                const std::pair<Qt::Key, QWidget*> pages[] = { { Qt::Key_4, sheet.Schedule_Tab },
                    { Qt::Key_2, sheet.Split_Tab }, { Qt::Key_3, sheet.Notes_Tab },
                    { Qt::Key_1, sheet.Main_Tab } };
                for (const auto& [key, page] : pages) {
                    QTest::keyClick(QApplication::focusWidget(), key, Qt::ControlModifier);
                    EXPECT_EQ(sheet.TabView->currentWidget(), page) << key;
                }
            } },
        { "the label pop-up: 13-point system font, first item",
            [](LGRScheduleSheetsController&, LGRScheduleSheet& sheet) {
                EXPECT_EQ(sheet.controls->Label_Button->titleField().font(), QKNSFontAdditions::systemFontOfSize(13));
                EXPECT_EQ(sheet.controls->Label_Button->selectedTag(), 0);
            } },
        { "the split table: grid lines and alternating rows in the user's colours",
            [&](LGRScheduleSheetsController&, LGRScheduleSheet& sheet) {
                VELMTableView* table = sheet.controls->Split_Table;
                EXPECT_TRUE(table->showGrid());
                EXPECT_TRUE(table->styleSheet().contains(
                    qcolour(preferences->entryListsGridColor()).name(QColor::HexArgb)));
                EXPECT_TRUE(table->usesAlternatingRowBackgroundColors());
                EXPECT_EQ(table->alternatingRowBackgroundColors(),
                    std::make_pair(qcolour(rowColours.at(0)), qcolour(rowColours.at(1))));
            } },
        { "an empty split table promises a line, and a double click below the rows adds one",
            [](LGRScheduleSheetsController& sheets, LGRScheduleSheet& sheet) {
                VELMTableView* table = sheet.controls->Split_Table;
                EXPECT_EQ(table->emptyString(), QStringLiteral("Double-click to add a line item"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_2, Qt::ControlModifier);
                ASSERT_EQ(sheet.TabView->currentWidget(), sheet.Split_Tab);
                // Five pixels above the bottom edge of the viewport; with no lines in the table,
                // that point is below the rows.
                const QPoint below(10, table->viewport()->height() - 5);
                QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, below);
                EXPECT_EQ(sheets.entrySheets().editEntryDictionary->splitLineItems.size(), 1);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::ControlModifier);
            } },
        { "the amount speaks its figures, point and comma, and nothing else",
            [&](LGRScheduleSheetsController&, LGRScheduleSheet& sheet) {
                // The recorder is shared by the checks on both sheets, so earlier texts are
                // dropped. Clearing the field afterwards must itself stay silent.
                voice->spoken.clear();
                sheet.controls->Amount_Field->clear();
                QTest::keyClicks(sheet.controls->Amount_Field, QStringLiteral("1x2.5"));
                // One text for each accepted key, in order. The x is skipped without a word and
                // the point is spoken by name.
                EXPECT_EQ(voice->spoken, (QStringList { "1", "2", "point", "5" }));
            } },
        { "both date fields: 1900 to 2100, digits of one width at 12 points, a calendar button",
            [](LGRScheduleSheetsController&, LGRScheduleSheet& sheet) {
                for (VELMTextDatePicker* field : { sheet.controls->DatePicker, sheet.RepeatUntil_DatePicker }) {
                    EXPECT_EQ(field->datePicker()->minimumDate(), QDate(1900, 1, 1));
                    EXPECT_EQ(field->datePicker()->maximumDate(), QDate(2100, 1, 1));
                    EXPECT_TRUE(QKNSFontAdditions::hasTabularDigits(field->datePicker()->font()));
                    EXPECT_EQ(field->datePicker()->font().pointSizeF(),
                        QKNSFontAdditions::systemFontOfSize(12).pointSizeF());
                    EXPECT_FALSE(field->datePicker()->font().bold());
                    EXPECT_TRUE(field->showsDatePickerButton());
                }
            } },
        { "Tab leaves the start date for the amount, Shift+Tab for the type",
            [](LGRScheduleSheetsController&, LGRScheduleSheet& sheet) {
                // A date not typed into is one stop; the fields come first, the pop-ups beside them by Shift+Tab.
                VELMDatePicker* start = sheet.controls->DatePicker->datePicker();
                start->setFocus(Qt::TabFocusReason);
                QTest::keyClick(start, Qt::Key_Tab);
                EXPECT_EQ(QApplication::focusWidget(), sheet.controls->Amount_Field);
                // The focus is put back on the start date so that Shift+Tab is tried from the same
                // place as Tab.
                start->setFocus(Qt::TabFocusReason);
                QTest::keyClick(start, Qt::Key_Backtab);
                EXPECT_EQ(QApplication::focusWidget(), sheet.controls->Type_Button);
            } },
        { "the repeat choices are matrices: arrows and the space bar choose, Tab walks the cells and then leaves",
            [](LGRScheduleSheetsController&, LGRScheduleSheet& sheet) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_4, Qt::ControlModifier);
                ASSERT_EQ(sheet.TabView->currentWidget(), sheet.Schedule_Tab);
                ASSERT_TRUE(sheet.RepeatUntil_Forever_Button->isChecked());
                // The interval: the first cell takes the keys; the arrow moves to the other, the space bar chooses it
                // and Tab leaves for the field it enabled.
                sheet.RepeatInterval_Matrix->setFocus(Qt::TabFocusReason);
                ASSERT_EQ(QApplication::focusWidget(), sheet.RepeatInterval_Matrix);
                EXPECT_EQ(sheet.RepeatInterval_Matrix->keyCell(), sheet.RepeatInterval_Preset_Button);
                QTest::keyClick(sheet.RepeatInterval_Matrix, Qt::Key_Down);
                QTest::keyClick(sheet.RepeatInterval_Matrix, Qt::Key_Space);
                EXPECT_TRUE(sheet.RepeatInterval_Custom_Button->isChecked());
                EXPECT_FALSE(sheet.RepeatInterval_Preset_Button->isChecked());
                EXPECT_TRUE(sheet.RepeatInterval_Custom_Field->isEnabled());
                EXPECT_FALSE(sheet.RepeatInterval_Preset_PopUp->isEnabled());
                // The key cell is the second of two, so Tab has no further cell to go to and
                // leaves the matrix.
                QTest::keyClick(sheet.RepeatInterval_Matrix, Qt::Key_Tab);
                EXPECT_EQ(QApplication::focusWidget(), sheet.RepeatInterval_Custom_Field);

                // Repeat until: Tab walks the cells, then leaves for the count field the space bar enabled.
                sheet.RepeatUntil_Matrix->setFocus(Qt::TabFocusReason);
                ASSERT_EQ(QApplication::focusWidget(), sheet.RepeatUntil_Matrix);
                EXPECT_EQ(sheet.RepeatUntil_Matrix->keyCell(), sheet.RepeatUntil_Forever_Button);
                QTest::keyClick(sheet.RepeatUntil_Matrix, Qt::Key_Tab);
                EXPECT_EQ(sheet.RepeatUntil_Matrix->keyCell(), sheet.RepeatUntil_Count_Button);
                QTest::keyClick(sheet.RepeatUntil_Matrix, Qt::Key_Space);
                EXPECT_TRUE(sheet.RepeatUntil_Count_Button->isChecked());
                EXPECT_TRUE(sheet.RepeatUntil_Count_Field->isEnabled());
                EXPECT_FALSE(sheet.RepeatUntil_DatePicker->isEnabled());
                // Choosing the count does not end the walk: the date cell is still to come, so the
                // focus stays in the matrix for one more Tab.
                QTest::keyClick(sheet.RepeatUntil_Matrix, Qt::Key_Tab);
                EXPECT_EQ(QApplication::focusWidget(), sheet.RepeatUntil_Matrix);
                EXPECT_EQ(sheet.RepeatUntil_Matrix->keyCell(), sheet.RepeatUntil_Date_Button);
                QTest::keyClick(sheet.RepeatUntil_Matrix, Qt::Key_Tab);
                // The date picker is disabled while the count is chosen and so takes no focus; the
                // enabled count field gets it.
                EXPECT_EQ(QApplication::focusWidget(), sheet.RepeatUntil_Count_Field);
                // Shift-Tab from the field goes back into the matrix.
                QTest::keyClick(sheet.RepeatUntil_Count_Field, Qt::Key_Backtab);
                EXPECT_EQ(QApplication::focusWidget(), sheet.RepeatUntil_Matrix);

                // Each cell stands level with the controls of its row.
                const auto middle = [&sheet](QWidget* widget) {
                    // The centre's height in the coordinates of the page, so that widgets with
                    // different parents can be compared. The checks allow one pixel for rounding.
                    return widget->mapTo(sheet.Schedule_Tab, widget->rect().center()).y();
                };
                EXPECT_NEAR(middle(sheet.RepeatInterval_Custom_Button), middle(sheet.RepeatInterval_Custom_Field), 1);
                EXPECT_NEAR(middle(sheet.RepeatUntil_Date_Button), middle(sheet.RepeatUntil_DatePicker), 1);
                EXPECT_NEAR(middle(sheet.RepeatUntil_Count_Button), middle(sheet.RepeatUntil_Count_Field), 1);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::ControlModifier);
            } },
        { "four pages, the first shown",
            [](LGRScheduleSheetsController&, LGRScheduleSheet& sheet) {
                ASSERT_EQ(sheet.TabView->count(), 4);
                EXPECT_EQ(sheet.TabView->widget(0), sheet.Main_Tab);
                EXPECT_EQ(sheet.TabView->widget(1), sheet.Split_Tab);
                EXPECT_EQ(sheet.TabView->widget(2), sheet.Notes_Tab);
                EXPECT_EQ(sheet.TabView->widget(3), sheet.Schedule_Tab);
                // Each tab holds its content: the entry sheet's three and the recurrence.
                EXPECT_EQ(sheet.TabView->customViewOfTab(0), sheet.controls->Main_View);
                EXPECT_EQ(sheet.TabView->customViewOfTab(1), sheet.controls->Split_View);
                EXPECT_EQ(sheet.TabView->customViewOfTab(2), sheet.controls->Notes_View);
                EXPECT_EQ(sheet.TabView->customViewOfTab(3), sheet.Schedule_View);
                EXPECT_EQ(sheet.TabView->currentIndex(), 0);
                EXPECT_EQ(sheet.Mode_Control->selectedSegmentTag(), 0);
            } },
    };
    // Nine checks on two sheets make eighteen openings, so what one check changes in its schedule
    // is cancelled before the next begins.
    for (const bool debit : { true, false }) {
        for (const auto& [what, check] : checks) {
            SCOPED_TRACE(std::string(debit ? "debit: " : "deposit: ") + what);
            auto schedule = newDebitSchedule();
            // Both flags are set so that exactly one is true, and that decides which of the two
            // sheets opens.
            schedule->setIsDebit(debit);
            schedule->setIsDeposit(!debit);
            sheets->beginEditingSchedule(schedule, true);
            LGRScheduleSheet* sheet = debit ? sheets->debitSheet : sheets->depositSheet;
            // Being visible is not enough: the checks send keys to the application's focus widget,
            // which is null until a window is active.
            ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible() && sheet->isActiveWindow(); }, 3000));
            check(*sheets, *sheet);
            // Each sheet has its own Cancel, and it must have hidden the sheet by the time it
            // returns, as there is no waiting here.
            debit ? sheets->Schedule_DebitSheet_Cancel() : sheets->Schedule_DepositSheet_Cancel();
            ASSERT_FALSE(sheet->isVisible());
        }
    }
    preferences->setSpeakEntryAmounts(spokeAmounts);
    // The recorder is a local object of this test, so the fields are made to let go of it.
    VELMSpeakingTextField::setEngine(nullptr);
}

// The split and notes pages can be resized from 400 x 300 up; the main and schedule pages hold the sheet at its size.
// The tabs as a person clicks through them: the sheet takes each tab's size with its top edge kept, the debit and
// schedule tabs share one width, and the split tab comes back at the size the person gave it, also in a later sheet.
TEST_F(ScheduleSheetsTest, TabsSizeTheSheetAroundEachTabAndKeepThePersonsSplitSize)
{
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    const QSizeF kept = preferences->entrySplitSectionSize();
    // A known starting size, set before the sheet opens, so that the split tab's first size can be
    // checked exactly. The user's own value is kept for the end.
    preferences->setEntrySplitSectionSize(QSizeF(520, 260));
    sheets->beginEditingSchedule(newDebitSchedule(), true);
    LGRScheduleSheet* sheet = sheets->debitSheet;
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible() && sheet->isActiveWindow(); }, 3000));
    const QSize mainSize = sheet->size();
    const int top = sheet->geometry().top();
    EXPECT_EQ(sheet->controls->Main_View->size(), sheet->TabView->currentWidget()->size());

    lwtest::clickSegment(sheet->Mode_Control, 5);
    ASSERT_EQ(sheet->TabView->currentWidget(), sheet->Schedule_Tab);
    EXPECT_EQ(sheet->width(), mainSize.width()) << "the two fixed tabs share their width";
    EXPECT_EQ(sheet->Schedule_View->size(), sheet->TabView->currentWidget()->size());
    // expandedTo takes the larger of each dimension, so the size equals itself only if neither
    // falls short of the hint. A view of 500 x 300 with a hint of 480 x 320 would become 500 x 320
    // and fail.
    EXPECT_EQ(sheet->Schedule_View->size(), sheet->Schedule_View->size().expandedTo(sheet->Schedule_View->minimumSizeHint()))
        << "no control cut";
    EXPECT_EQ(sheet->geometry().top(), top);
    // Equal bounds mean that the sheet cannot be resized on this tab.
    EXPECT_EQ(sheet->minimumSize(), sheet->maximumSize());

    lwtest::clickSegment(sheet->Mode_Control, 1);
    ASSERT_EQ(sheet->TabView->currentWidget(), sheet->Split_Tab);
    // The preference holds the size of the split section, not of the whole sheet around it.
    EXPECT_EQ(sheet->controls->Split_View->size(), QSize(520, 260));
    EXPECT_EQ(sheet->geometry().top(), top);
    EXPECT_EQ(QApplication::focusWidget(), sheet->controls->Split_Table);
    const QSize persons(600, 320);
    // The sheet is resized by what the section lacks: from 520 x 260 to 600 x 320 is 80 x 60,
    // added to the sheet's present size. The section follows through its layout, hence the wait.
    sheet->resize(sheet->size() + (persons - sheet->controls->Split_View->size()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->controls->Split_View->size() == persons; }, 2000));

    // Going to the main tab and back shows that the size is remembered within one sheet; the main
    // tab itself must not inherit it.
    lwtest::clickSegment(sheet->Mode_Control, 0);
    EXPECT_EQ(sheet->size(), mainSize);
    lwtest::clickSegment(sheet->Mode_Control, 1);
    EXPECT_EQ(sheet->controls->Split_View->size(), persons);
    QTest::mouseClick(sheet->Cancel_Button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 2000));
    // Even a cancelled sheet keeps the new size: cancelling drops the schedule's changes, not the
    // way the person arranged the window.
    EXPECT_EQ(preferences->entrySplitSectionSize().toSize(), persons);

    // The next schedule, and the other side's sheet, open their split tab at the person's size.
    for (const bool deposit : { false, true }) {
        SCOPED_TRACE(deposit ? "deposit" : "debit");
        sheets->beginEditingSchedule(newDebitSchedule(!deposit), true);
        LGRScheduleSheet* next = deposit ? sheets->depositSheet : sheets->debitSheet;
        ASSERT_TRUE(QTest::qWaitFor([next] { return next->isVisible() && next->isActiveWindow(); }, 3000));
        lwtest::clickSegment(next->Mode_Control, 1);
        EXPECT_EQ(next->controls->Split_View->size(), persons);
        deposit ? sheets->Schedule_DepositSheet_Cancel() : sheets->Schedule_DebitSheet_Cancel();
        ASSERT_TRUE(QTest::qWaitFor([next] { return !next->isVisible(); }, 2000));
    }
    preferences->setEntrySplitSectionSize(kept);
}

// Fixed pages pin the minimum and maximum to the present size, while resizable ones open the
// bounds and show the size grip. The pages are visited by keyboard to see that the bounds change
// over at each switch.
TEST_F(ScheduleSheetsTest, SplitAndNotesPagesResizeWithinTheirBounds)
{
    sheets->beginEditingSchedule(newDebitSchedule(), true);
    LGRScheduleSheet* sheet = sheets->debitSheet;
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible() && sheet->isActiveWindow(); }, 3000));
    const auto expectFixed = [sheet] {
        EXPECT_FALSE(sheet->isSizeGripEnabled());
        EXPECT_EQ(sheet->minimumSize(), sheet->size());
        EXPECT_EQ(sheet->maximumSize(), sheet->size());
    };
    expectFixed();
    // Resizable and fixed pages alternate, so each fixed page is reached from one that has just
    // been stretched to 900 x 640 and has to pull the sheet back to its own bounds.
    const struct {
        Qt::Key key;
        bool resizable;
    } pages[] = { { Qt::Key_2, true }, { Qt::Key_4, false }, { Qt::Key_3, true }, { Qt::Key_1, false } };
    // Taken before the first switch, while the main page is shown; the last entry in the table
    // returns there for the comparison.
    const QSize mainSize = sheet->size();
    for (const auto& page : pages) {
        SCOPED_TRACE(page.key);
        QTest::keyClick(QApplication::focusWidget(), page.key, Qt::ControlModifier);
        if (!page.resizable) {
            expectFixed();
            continue;
        }
        EXPECT_TRUE(sheet->isSizeGripEnabled());
        // 400 x 300 at the least, and never so small that the page's controls are cut.
        QWidget* section = sheet->TabView->customViewOfTab(sheet->TabView->currentIndex());
        // The sheet less its section is the border around it, and adding the section's minimum
        // hint gives the smallest sheet that cuts nothing. A sheet of 560 x 400 around a section
        // of 520 x 260 has a border of 40 x 140; with a hint of 380 x 180 it needs 420 x 320,
        // which wins over 400 x 300.
        const QSize least = QSize(400, 300).expandedTo(sheet->size() - section->size() + section->minimumSizeHint());
        EXPECT_EQ(sheet->minimumSize(), least);
        EXPECT_LE(sheet->minimumWidth(), 460) << "near the resizable bounds";
        EXPECT_EQ(sheet->maximumSize(), QSize(10000, 10000));
        // Qt holds a resize to the widget's minimum, so asking for less than the bounds ends at
        // the least size instead of failing.
        sheet->resize(300, 200);
        EXPECT_EQ(sheet->size(), least);
        sheet->resize(900, 640);
        EXPECT_EQ(sheet->size(), QSize(900, 640));
    }
    // The main page comes back at its own fixed size, not at the size the person gave the notes.
    EXPECT_EQ(sheet->size(), mainSize);
    sheets->Schedule_DebitSheet_Cancel();
}

// Behind the split total: with coloured totals the scoop takes the debits colour for lines below zero and the deposits
// colour otherwise, the figure bold and white over it; without, the plain scoop and a black figure.
TEST_F(ScheduleSheetsTest, SplitTotalScoopFollowsTheLines)
{
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    // The user's setting, kept because each case below writes its own.
    const bool coloured = preferences->useColorsForAccountBalancesAndTotals();
    preferences->setUseColorsForAccountBalancesAndTotals(true);
    sheets->beginEditingSchedule(newDebitSchedule(), true);
    LGRScheduleSheet* sheet = sheets->debitSheet;
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible() && sheet->isActiveWindow(); }, 3000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2, Qt::ControlModifier);
    LGRSplitTotalScoop* scoop = sheet->Split_Total_Scoop;
    ASSERT_TRUE(scoop);
    ASSERT_TRUE(scoop->isVisible());
    EXPECT_TRUE(scoop->isAncestorOf(sheet->controls->Split_Total_Field));

    auto& lines = sheets->entrySheets().editEntryDictionary->splitLineItems;
    // Functions, not stored colours, so that the expected tint is worked out in each case after
    // its preference has been set.
    const auto debits = [] { return LGRAmountColour(true, 0.95f); };
    const auto deposits = [] { return LGRAmountColour(false, 0.95f); };
    // -30 and 10 make -20, and -10 and 30 make +20; both must show 20.00, so the tint is what
    // tells them apart. The third case repeats the first pair with colours off, which leaves the
    // preference as the only difference, and expects an invalid QColor for no tint.
    const struct {
        double first, second;
        bool colours;
        QString shown;
        std::function<QColor()> tint;
    } cases[] = {
        { -30.0, 10.0, true, QStringLiteral("20.00"), debits },
        { -10.0, 30.0, true, QStringLiteral("20.00"), deposits },
        { -30.0, 10.0, false, QStringLiteral("20.00"), [] { return QColor(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first + c.second) + (c.colours ? " coloured" : " plain"));
        // Set before the total is updated, since that update is what has to bring scoop and figure
        // in line with the preference.
        preferences->setUseColorsForAccountBalancesAndTotals(c.colours);
        lines.clear();
        lines.append({ { "category", "" }, { "amount", c.first }, { "exchangedAmount", c.first } });
        lines.append({ { "category", "" }, { "amount", c.second }, { "exchangedAmount", c.second } });
        sheets->entrySheets().Split_UpdateTotal(*sheet->controls);
        QLabel* total = sheet->controls->Split_Total_Field;
        // The figure may appear a little later than the call, so it is given time; the scoop and
        // the label's look are checked after it has arrived.
        EXPECT_TRUE(QTest::qWaitFor([&] { return total->text().contains(c.shown); }, 2000))
            << total->text().toStdString();
        EXPECT_EQ(scoop->tint(), c.tint());
        EXPECT_EQ(total->palette().color(QPalette::WindowText), c.colours ? QColor(Qt::white) : QColor(Qt::black));
        EXPECT_EQ(total->font().bold(), c.colours);
        // The middle of the scoop, left of the figure, shows the colour (shaded a little) or the plain grey well.
        const QImage drawn = scoop->grab().toImage();
        const QColor middle = drawn.pixelColor(drawn.width() / 6, drawn.height() / 2);
        if (c.colours) {
            const QColor wanted = c.tint();
            // Shading shifts the drawn colour, so each channel may differ from the tint by up to
            // 0.2.
            EXPECT_NEAR(middle.redF(), wanted.redF(), 0.2);
            EXPECT_NEAR(middle.greenF(), wanted.greenF(), 0.2);
            EXPECT_NEAR(middle.blueF(), wanted.blueF(), 0.2);
        } else {
            // Nearly equal red and blue stand for the absence of a tint, and the lightness above
            // 0.8 asks for a pale well rather than a dark one.
            EXPECT_NEAR(middle.redF(), middle.blueF(), 0.02);
            EXPECT_GT(middle.lightnessF(), 0.8);
        }
    }
    preferences->setUseColorsForAccountBalancesAndTotals(coloured);
    sheets->Schedule_DebitSheet_Cancel();
}
