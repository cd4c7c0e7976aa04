// The schedule editing and reminder windows on a small fixture document: the four pattern editors, the two schedule
// questions, the schedules table, the reminder sheet and the debit and deposit schedule sheets with each tab.
#include "preferences/LGRAccountPreferences.h"
#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "interface/views/QKAlert.h"
#include "interface/views/gallery/GalleryShots.h"
#include "model/LGRAccount.h"
#include "model/LGRCategory.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "platform/LWClock.h"
#include "register/schedules/LGRCustomScheduleEditor.h"
#include "register/schedules/LGRScheduleQuestions.h"
#include "register/schedules/LGRScheduleReminderSheet.h"
#include "register/schedules/LGRScheduleSheets.h"
#include "register/schedules/LGRScheduleTableModel.h"
#include "register/schedules/LGRScheduleTableView.h"
#include "interface/controls/QKSegmentedControl.h"
#include "register/sheets/LGREntrySheetStandaloneHost.h"
#include "register/sheets/LGREntrySheetsController.h"
#include "register/sheets/LGRSheetImages.h"

#include <QHeaderView>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

// Holds a temporary document and also acts as the reminder sheet's host, answering from fixed
// values. The directory is declared first so that it is destroyed last, after the document whose
// package lies in it.
struct Fixture : LGRScheduleReminderHost {
    QTemporaryDir dir;
    std::unique_ptr<LGRAccountsDocument> document;
    std::shared_ptr<LGRAccount> checking;
    std::shared_ptr<LGRAccount> savings;

    LGRAccountsDocument* reminderDocument() override { return document.get(); }
    std::shared_ptr<LGRAccount> reminderCurrentAccount() override { return checking; }
    bool reminderWindowIsFree() override { return true; }
    bool reminderModalWindowIsUp() override { return false; }
    double reminderSecondsSinceLastInput() override { return 60.0; }
    // Nothing to do: main() opens the reminder sheet itself.
    void reminderOpenSheet() override { }

    // Relies on make() having read the document, which supplies the identity, the currency and the
    // database. The account joins the document before it is written.
    std::shared_ptr<LGRAccount> account(const QString& name)
    {
        auto made = std::make_shared<LGRAccount>();
        made->setName(name);
        made->setIdee(document->nextIdee());
        made->setCurrency(document->currency());
        document->addAccount(made);
        made->writeToSQLite3(document->database());
        return made;
    }

    // Adds a schedule to an account and writes it to the database. The sign of the amount picks
    // the kind: -64.9 makes a debit, 3120.0 a deposit, and zero would count as a deposit.
    void schedule(LGRAccount& in, int32_t date, double amount, const QString& description, const QString& category,
        LGRAccount* to = nullptr, int32_t rule = LGRRepeatInterval::Monthly)
    {
        auto made = LGRAccountSchedule::schedule();
        made->setIdee(document->nextIdee());
        made->setDate(date);
        made->setIsDebit(amount < 0);
        made->setIsDeposit(amount >= 0);
        made->setAmount(amount);
        made->setDescription(description);
        made->setRepeatIntervalType(rule);
        // An empty name leaves the category unset, as for the monthly transfer.
        if (!category.isEmpty())
            made->setCategory(document->addCategoryWithFullName(category)->idee());
        // With a target account the schedule is linked by identity and shows that account's name;
        // otherwise the To/From just repeats the description.
        if (to) {
            made->setIsLinked(true);
            made->setLinkedAccount(to->idee());
            made->setToFrom(to->name());
        } else {
            made->setToFrom(description);
        }
        in.addSchedule(made);
        made->writeToSQLite3(document->database());
    }

    // Answers false when the package can't be created or read, and then the accounts stay null;
    // nothing else may be used until it has answered true.
    bool make()
    {
        // The clock is fixed so that the pictures don't depend on the day they are taken. Against
        // 20 March 2024, three of the start dates below are past (15 January, 1 and 18 March) and
        // two are ahead (25 March and 2 April).
        LWClock::setFixedNow(QDateTime(QDate(2024, 3, 20), QTime(9, 30), QTimeZone::systemTimeZone()));
        const QString package = dir.filePath(QStringLiteral("Household.lwaccounts"));
        if (!LGRAccountsDocument::createAccountsPackageAtPath(package))
            return false;
        document = std::make_unique<LGRAccountsDocument>();
        // Only an answer of 1 counts as a successful read.
        if (document->readFromURL(package) != 1)
            return false;
        checking = account(QStringLiteral("Checking"));
        savings = account(QStringLiteral("Savings"));
        // main() picks schedules by position, so adding or reordering them here changes which ones
        // its sheets show.
        schedule(*checking, 20240115, -100.0, QStringLiteral("Monthly saving"), QString(), savings.get());
        schedule(*checking, 20240301, -1250.0, QStringLiteral("Rent"), QStringLiteral("Home:Rent"));
        schedule(*checking, 20240318, -64.9, QStringLiteral("Power"), QStringLiteral("Utilities:Power"));
        schedule(*checking, 20240325, 3120.0, QStringLiteral("Salary"), QStringLiteral("Income:Salary"));
        schedule(*checking, 20240402, -39.99, QStringLiteral("Internet"), QStringLiteral("Utilities:Internet"));
        // These go to the shared preferences, not to the fixture, so they stay set after it is
        // gone.
        LGRPreferences::sharedPreferences()->setScheduleLookAheadType(1);
        LGRPreferences::sharedPreferences()->setScheduleLookAhead(3);
        return true;
    }
};

// The editor is shared per rule and therefore hidden, not deleted. The months editor is used
// twice, its values replaced in between.
void shootEditor(int32_t rule, const LGRCustomSchedulePatterns::Values& values, const QString& name)
{
    LGRCustomScheduleEditor* editor = LGRCustomScheduleEditor::sharedEditorForIntervalType(rule);
    editor->setValues(values);
    editor->adjustSize();
    editor->move(80, 80);
    gallery::shoot(editor, name);
    editor->hide();
}

// Takes the alert over and destroys it on return. The alert is laid out by hand because it is
// photographed without being run modally.
void shootAlert(std::unique_ptr<QKAlert> alert, const QString& name)
{
    alert->layoutSubviews();
    gallery::shoot(alert->window(), name);
    alert->window()->hide();
}

} // namespace

int main(int argc, char** argv)
{
    return gallery::run(argc, argv, [] {
        LGRCustomSchedulePatterns::Values week;
        // Bits 1, 3 and 5 together, 0x2A.
        week.onDays = 0x2 | 0x8 | 0x20;
        shootEditor(LGRRepeatInterval::EveryNWeeks, week, QStringLiteral("schedules_editor_weeks"));
        LGRCustomSchedulePatterns::Values month;
        month.intervalType = 0;
        month.onDaysQualifier = 0x8000;
        month.onDays = 0x100;
        shootEditor(LGRRepeatInterval::EveryNMonths, month, QStringLiteral("schedules_editor_months_last_weekday"));
        // The same values are reused: only the interval type changes and eachDay is added, so the
        // qualifier and onDays from the previous picture are still set.
        month.intervalType = 10;
        // Bits 0 and 14, 0x4001.
        month.eachDay = (1 << 0) | (1 << 14);
        shootEditor(LGRRepeatInterval::EveryNMonths, month, QStringLiteral("schedules_editor_months_each_day"));
        LGRCustomSchedulePatterns::Values quarter;
        quarter.onDaysQualifier = 0x1 | 0x1000;
        quarter.onDays = 0x2;
        shootEditor(LGRRepeatInterval::EveryNQuarters, quarter, QStringLiteral("schedules_editor_quarters"));
        LGRCustomSchedulePatterns::Values year;
        year.inMonths = 0x401;
        year.intervalType = 0;
        year.onDaysQualifier = 0x8001;
        year.onDays = 0x80;
        shootEditor(LGRRepeatInterval::EveryNYears, year, QStringLiteral("schedules_editor_years"));

        shootAlert(LGRScheduleQuestions::pastStartDateAlert(), QStringLiteral("schedules_question_past_start_date"));
        auto monthly = LGRAccountSchedule::schedule();
        monthly->setRepeatIntervalType(LGRRepeatInterval::Monthly);
        // Set before the message is requested. The message is dereferenced directly, so the
        // monthly rule with day 31 has to go on producing one.
        LGRPreferences::sharedPreferences()->setDontShowScheduleMayNotRepeatAsExpected(false);
        shootAlert(LGRScheduleQuestions::mayNotRepeatAlert(*LGRScheduleQuestions::mayNotRepeatMessage(*monthly, 31)),
            QStringLiteral("schedules_question_may_not_repeat"));

        Fixture fixture;
        if (!fixture.make()) {
            std::fprintf(stderr, "the fixture document could not be made\n");
            // Counted as a failure of the run; the editor and question pictures above have already
            // been taken by then.
            ++gallery::failures();
            return;
        }
        // Declared after the fixture and before the table, so the table goes first and the model
        // still has its document and account.
        LGRScheduleTableModel model;
        LGRScheduleTableView table;
        model.setDocument(fixture.document.get());
        model.setAccount(fixture.checking.get());
        table.setScheduleModel(&model);
        model.setAccountPreferences(std::make_shared<LGRAccountPreferences>());
        model.setSchedules(fixture.checking->schedules());
        // Selecting needs rows, so this follows setSchedules().
        model.selectRow(1);
        table.horizontalHeader()->setStretchLastSection(true);
        table.resize(760, 220);
        // Widths can be set only once the model has given the table its columns. These two are the
        // date and the description; the last column stretches over any width left.
        table.setColumnWidth(0, 110);
        table.setColumnWidth(1, 150);
        gallery::shoot(&table, QStringLiteral("schedules_table"));
        table.hide();

        LGRScheduleReminderSheet sheet(&fixture);
        fixture.document->setCanSaveOrSync(false);
        sheet.open();
        gallery::shoot(&sheet, QStringLiteral("schedules_reminder_sheet"));
        sheet.cancel();

        // The schedule sheets: the monthly transfer on every tab of the debit sheet, the salary on the deposit sheet.
        LGREntrySheetStandaloneHost host;
        host.doc = fixture.document.get();
        host.current = fixture.checking;
        host.window.resize(900, 700);
        {
            // The inner scope destroys the controller while its host still exists and before the
            // clock is released.
            LGRScheduleSheetsController sheets(&host);
            // The register window gives the mode segments their pictures; the gallery does it here.
            for (LGRScheduleSheet* sheet : { sheets.debitSheet, sheets.depositSheet })
                LGRSheetImages::tintScheduleModeControl(sheet->Mode_Control, nullptr, sheet->isDebit());
            // Positions follow the order in make(): 0 is the monthly saving, 1 the rent, 3 the
            // salary.
            auto transfer = fixture.checking->schedules().value(0);
            auto rent = fixture.checking->schedules().value(1);
            auto salary = fixture.checking->schedules().value(3);
            // The two lines add up to the rent's own amount: -1100.0 and -150.0 make -1250.0. Both
            // categories already exist because make() created them with the rent and power
            // schedules; the lookups are dereferenced at once.
            rent->addSplitLineItemWithCategoryDescriptionToFromAmount(
                fixture.document->categoryWithFullName(QStringLiteral("Home:Rent"))->idee(), "Flat", "", -1100.0);
            rent->addSplitLineItemWithCategoryDescriptionToFromAmount(
                fixture.document->categoryWithFullName(QStringLiteral("Utilities:Power"))->idee(), "Heating", "",
                -150.0);
            // Edits one schedule, photographs each listed tab, then cancels. The sheet is asked
            // for after editing begins, since the schedule decides whether it is the debit or the
            // deposit one.
            const auto shootTabs = [&](const std::shared_ptr<LGRAccountSchedule>& schedule,
                                       const QList<std::pair<int, QString>>& tabs) {
                sheets.beginEditingSchedule(schedule, false);
                LGRScheduleSheet* shown = sheets.editSheet();
                for (const auto& [tag, name] : tabs) {
                    shown->Mode_Control->selectSegmentWithTag(tag);
                    // The matching handler is called directly after the segment is selected, so
                    // that the sheet switches its tab before the picture is taken.
                    shown->isDebit() ? sheets.schedule_DebitSheet_Mode_Control()
                                     : sheets.schedule_DepositSheet_Mode_Control();
                    gallery::shoot(shown, name);
                }
                // Cancelling ends the edit before the next one starts; the transfer and the rent
                // are both debits and use the same sheet.
                shown->isDebit() ? sheets.Schedule_DebitSheet_Cancel() : sheets.Schedule_DepositSheet_Cancel();
            };
            shootTabs(transfer,
                { { 0, QStringLiteral("schedules_sheet_debit_transfer") },
                    { 2, QStringLiteral("schedules_sheet_debit_notes") },
                    { 5, QStringLiteral("schedules_sheet_debit_schedule") } });
            shootTabs(rent,
                { { 0, QStringLiteral("schedules_sheet_debit_split_main") },
                    { 1, QStringLiteral("schedules_sheet_debit_split") } });
            shootTabs(salary,
                { { 0, QStringLiteral("schedules_sheet_deposit") },
                    { 5, QStringLiteral("schedules_sheet_deposit_schedule") } });
        }
        // Gives the clock back its real time, undoing what make() fixed, once the last picture is
        // done.
        LWClock::setFixedNow(std::nullopt);
    });
}
