#include "ScheduleFixture.h"

#include "app/prefs/LGRPreferences.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKErrorController.h"
#include "interface/controls/QKPopUpButton.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/controls/VELMTextDatePicker.h"
#include "model/LGRAccountDates.h"
#include "register/schedules/LGRScheduleSheets.h"
#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGREntrySheetStandaloneHost.h"
#include "register/sheets/LGREntrySheetsController.h"
#include "support/ConnectionFaults.h"
#include "support/SheetInput.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

namespace {

using namespace scheduletest;

class TestHost : public LGREntrySheetStandaloneHost {
public:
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
    void SetUp() override
    {
        ScheduleDocumentTest::SetUp();
        shownErrors().clear();
        QKErrors::removeAllErrors();
        QKErrorController::setDisplayHandler([](QKErrorController* controller, void*) {
            for (const auto& error : controller->actualErrors())
                shownErrors().append(error->name());
            controller->removeAllErrors();
        });
        host.doc = document.get();
        host.current = checking;
        host.window.resize(800, 600);
        host.window.show();
        sheets = std::make_unique<LGRScheduleSheetsController>(&host);
    }
    void TearDown() override
    {
        sheets.reset();
        QKErrorController::setDisplayHandler(nullptr);
        ScheduleDocumentTest::TearDown();
    }
    static QStringList& shownErrors()
    {
        static QStringList errors;
        return errors;
    }

    std::shared_ptr<LGRAccountSchedule> newDebitSchedule()
    {
        auto schedule = LGRAccountSchedule::schedule();
        schedule->setIdee(document->nextIdee());
        schedule->setAccount(checking.get());
        schedule->setIsDebit(true);
        schedule->setDate(LGRAccountDates::todayDateNumber());
        return schedule;
    }

    void answerNextAlert(const QString& title) { lwtest::answerNextModal(title, &alertTexts); }

    TestHost host;
    std::unique_ptr<LGRScheduleSheetsController> sheets;
    QStringList alertTexts;
};

} // namespace

// A scheduled monthly transfer typed into the debit sheet: stored negative with its interval and linked account,
// put in its account, the gate open again.
TEST_F(ScheduleSheetsTest, TypedMonthlyTransferIsStored)
{
    sheets->beginEditingSchedule(newDebitSchedule(), true);
    LGRScheduleSheet* sheet = sheets->debitSheet;
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible(); }, 3000));
    QTest::qWait(50);
    EXPECT_EQ(document->canSaveOrSyncCount(), 1);
    EXPECT_FALSE(sheets->autofillDisabled);
    ASSERT_EQ(QApplication::focusWidget(), sheet->controls->DatePicker->datePicker());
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

    sheet->Mode_Control->selectSegmentWithTag(5);
    sheets->schedule_DebitSheet_Mode_Control();
    ASSERT_EQ(sheet->TabView->currentWidget(), sheet->Schedule_Tab);
    QTest::mouseClick(sheet->RepeatInterval_Preset_Button, Qt::LeftButton);
    sheet->RepeatInterval_Preset_PopUp->setCurrentIndex(sheet->RepeatInterval_Preset_PopUp->indexOfItemWithTag(4));
    Q_EMIT sheet->RepeatInterval_Preset_PopUp->activated(sheet->RepeatInterval_Preset_PopUp->currentIndex());
    QTest::mouseClick(sheet->OK_Button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 2000));

    ASSERT_EQ(host.stored.size(), 1);
    const auto schedule = host.stored.first();
    EXPECT_TRUE(checking->schedules().contains(schedule));
    const QByteArray where = " FROM schedules WHERE number = " + QByteArray::number(schedule->idee().number);
    EXPECT_DOUBLE_EQ(storedNumber("SELECT amount" + where), -100.0);
    EXPECT_EQ(storedNumber("SELECT repeatIntervalType" + where), 4);
    EXPECT_EQ(storedNumber("SELECT date" + where), 20240115);
    EXPECT_EQ(storedNumber("SELECT linkedAccountNumber" + where), savings->idee().number);
    EXPECT_DOUBLE_EQ(storedNumber("SELECT linkedExchangedAmount" + where), -100.0);
    EXPECT_TRUE(schedule->isLinked());
    EXPECT_EQ(schedule->toFrom(), QStringLiteral("Savings"));
    EXPECT_EQ(schedule->nextEntryDate(), 20240115);
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);
}

// Split lines adding up to +20.00 on the debit sheet refuse OK with the alert; the sheet stays, usable.
TEST_F(ScheduleSheetsTest, DebitSplitAboveZeroIsRefused)
{
    sheets->beginEditingSchedule(newDebitSchedule(), true);
    LGRScheduleSheet* sheet = sheets->debitSheet;
    sheet->Mode_Control->selectSegmentWithTag(1);
    sheets->schedule_DebitSheet_Mode_Control();
    ASSERT_EQ(sheet->TabView->currentWidget(), sheet->controls->Split_Tab);
    auto& lines = sheets->entrySheets().editEntryDictionary->splitLineItems;
    lines.append({ { "category", "" }, { "amount", -10.0 }, { "exchangedAmount", -10.0 } });
    lines.append({ { "category", "" }, { "amount", 30.0 }, { "exchangedAmount", 30.0 } });
    sheets->entrySheets().Split_UpdateTotal(*sheet->controls);
    EXPECT_TRUE(sheets->Schedule_DebitSheet_IsSplit());

    answerNextAlert(QStringLiteral("OK"));
    EXPECT_FALSE(sheets->Schedule_DebitSheet_OK());
    EXPECT_TRUE(alertTexts.contains(QStringLiteral("Unable to proceed because the Split Total is less than zero.")))
        << alertTexts.join(" | ").toStdString();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheets->autofillDisabled);
    EXPECT_EQ(storedNumber("SELECT COUNT(*) FROM schedules"), 0);

    // Lines of -30.00 and +10.00 total -20.00 and pass.
    lines[0].insert("amount", -30.0);
    lines[1].insert("amount", 10.0);
    sheets->entrySheets().Split_UpdateTotal(*sheet->controls);
    EXPECT_TRUE(sheets->Schedule_DebitSheet_OK());
    EXPECT_DOUBLE_EQ(storedNumber("SELECT amount FROM schedules"), -20.0);
    EXPECT_EQ(storedNumber("SELECT COUNT(*) FROM schedulesplitlineitems"), 2);
}

// OK sent back by either question leaves the sheet open, nothing written, and the payee fill-in working again.
TEST_F(ScheduleSheetsTest, QuestionsSendingTheUserBackKeepTheSheet)
{
    LGRPreferences::sharedPreferences()->setDontShowScheduleMayNotRepeatAsExpected(false);
    auto stored = addMonthlySchedule(*document, *checking, 20240115, -50.0, QStringLiteral("Gym"));
    bool committed = false;
    stored->commitOccurrencesThroughDate(20240215, document.get(), document->database(), &committed);
    ASSERT_TRUE(committed);
    const double modified = storedNumber("SELECT modifiedDate FROM schedules");
    sheets->beginEditingSchedule(stored, false);
    LGRScheduleSheet* sheet = sheets->debitSheet;
    struct Case {
        QDate start;
        const char* button;
        const char* statement;
    };
    for (const Case& c : { Case { QDate(2024, 1, 10), "Go Back", "Start Date to a date in the past" },
             Case { QDate(2024, 5, 31), "Cancel", "may not repeat the way you expect" } }) {
        alertTexts.clear();
        sheet->controls->DatePicker->setDateValue(c.start);
        answerNextAlert(QString::fromLatin1(c.button));
        EXPECT_FALSE(sheets->Schedule_DebitSheet_OK()) << c.button;
        EXPECT_TRUE(alertTexts.join(' ').contains(QString::fromLatin1(c.statement))) << c.button;
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_FALSE(sheets->autofillDisabled) << c.button;
    }
    EXPECT_DOUBLE_EQ(storedNumber("SELECT modifiedDate FROM schedules"), modified);
    EXPECT_EQ(stored->date(), 20240115);
    sheets->Schedule_DebitSheet_Cancel();
}

// The rate Populate remembers for a linked schedule: the amounts' ratio as it is, none where no rate is implied.
TEST_F(ScheduleSheetsTest, PopulateRememberingTheImpliedRate)
{
    auto euros = addAccount(*document, QStringLiteral("Euros"));
    euros->setCurrency(document->currencyWithCode(QStringLiteral("EUR")));
    ASSERT_TRUE(euros->currency());
    struct Case {
        double amount;
        double exchanged;
        std::optional<double> rate;
    };
    for (const Case& c : { Case { -150.0, -1.0, -1.0 / -150.0 }, Case { 0.0, -5.0, std::nullopt },
             Case { -10.0, 8.0, std::nullopt }, Case { -10.0, -8.0, 0.8 } }) {
        auto schedule = addMonthlySchedule(*document, *checking, 20240115, c.amount, "Rent", euros.get());
        schedule->setLinkedExchangedAmount(c.exchanged);
        schedule->setIsDebit(true);
        sheets->beginEditingSchedule(schedule, false);
        const auto rate = sheets->entrySheets().editEntryDictionary->currencyExchangeRate;
        EXPECT_EQ(rate.has_value(), c.rate.has_value()) << c.amount << " " << c.exchanged;
        if (rate && c.rate) {
            EXPECT_DOUBLE_EQ(*rate, *c.rate);
        }
        EXPECT_TRUE(sheets->debitSheet->controls->Account_Exchanged_Field->isVisibleTo(sheets->debitSheet));
        sheets->Schedule_DebitSheet_Cancel();
    }
}

class ScheduleSheetsRefusedTest : public ScheduleSheetsTest {
protected:
    void beforeOpening() override
    {
        trigger = std::make_unique<lwtest::TemporaryTriggerOnOpenedConnections>(QStringLiteral(
            "CREATE TEMP TRIGGER refuseLines BEFORE INSERT ON main.schedulesplitlineitems WHEN NEW.amount = -7 "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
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
    ASSERT_TRUE(stored->writeToSQLite3(document->database()));
    sheets->beginEditingSchedule(stored, false);
    LGRScheduleSheet* sheet = sheets->debitSheet;
    sheets->entrySheets().editEntryDictionary->splitLineItems.append(
        { { "category", "" }, { "description", "Bags" }, { "amount", -7.0 }, { "exchangedAmount", -7.0 } });
    sheets->entrySheets().Split_UpdateTotal(*sheet->controls);

    EXPECT_FALSE(sheets->Schedule_DebitSheet_OK());
    EXPECT_FALSE(shownErrors().isEmpty());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheets->autofillDisabled);
    EXPECT_EQ(document->canSaveOrSyncCount(), 1) << "the open sheet still holds the gate";
    EXPECT_DOUBLE_EQ(storedNumber("SELECT amount FROM schedules"), -50.0);
    EXPECT_EQ(storedNumber("SELECT COUNT(*) FROM schedulesplitlineitems"), 2);
    EXPECT_EQ(checking->schedules(), QList { stored });
    EXPECT_DOUBLE_EQ(stored->amount(), -50.0);
    EXPECT_EQ(stored->splitLineItems().size(), 2);
    ASSERT_TRUE(sheets->editSchedule);
    EXPECT_DOUBLE_EQ(sheets->editSchedule->amount(), -50.0) << "the working copy is put back";
    EXPECT_EQ(sheets->editSchedule->splitLineItems().size(), 2);
    EXPECT_TRUE(host.stored.isEmpty());

    // Without the refusal the same sheet stores, replacing the stored schedule in its account.
    trigger.reset();
    ASSERT_TRUE(document->closeDatabase());
    ASSERT_TRUE(sheets->Schedule_DebitSheet_OK());
    EXPECT_DOUBLE_EQ(storedNumber("SELECT amount FROM schedules"), -57.0);
    EXPECT_EQ(storedNumber("SELECT COUNT(*) FROM schedulesplitlineitems"), 3);
    ASSERT_EQ(checking->schedules().size(), 1);
    EXPECT_NE(checking->schedules().first(), stored);
    EXPECT_DOUBLE_EQ(checking->schedules().first()->amount(), -57.0);
}
