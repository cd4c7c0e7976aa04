// The writers of an account's view preferences record, one after the other through the register window, then the
// document closed and opened again: what each writer stored is still there, whatever the other wrote after it.

#include "RegisterWindowFixture.h"

#include "preferences/LGRAccountPreferences.h"
#include "interface/views/VELMOutlineView.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsListModel.h"
#include "register/LGRRegisterEntrySheets.h"
#include "registerwindow/LGRRegisterWindow.h"
#include "register/schedules/LGRScheduleReminderSheet.h"
#include "register/schedules/LGRScheduleTableModel.h"
#include "register/schedules/LGRScheduleTableView.h"
#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGREntrySheetsController.h"
#include "support/SheetInput.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>

namespace windowtest {
namespace {

// Every pair of writers starts from a fresh package with these two accounts. Checking is the one
// whose record is checked; Savings is there to be switched to. Checking's entries run 100.00 then
// -30.00 by date, so sorting by amount is a different order from the one by ascending date.
const QList<FixtureAccount> writerAccounts = {
    { "Checking", false, { { 20240301, 100.0, "Employer" }, { 20240305, -30.0, "Grocer" } } },
    { "Savings", false, { { 20240302, 500.0, "Bank" } } },
};

// The helpers drive the open register window through clicks, keys and commands, and each asserts
// that its step took effect, so a value missing after reopening is not blamed on an action that
// never happened. They need `window` set and Checking present in the open document.
class AccountPreferenceWriters : public RegisterWindowTest {
protected:
    // One writer: what it does through the window, and (for a writer that stores a value) the check that the value is
    // in Checking's record once the document was opened again.
    struct Writer {
        const char* name;
        std::function<void()> act;
        // Left null for an action that only disturbs the other writer's value; the test skips a
        // null check.
        std::function<void()> kept;
    };

    // Points to the window of the document now open. Closing the document makes it stale, so the
    // test sets it again after each opening; the writers' lambdas capture `this` and therefore use
    // the current one.
    LGRRegisterWindow* window = nullptr;

    // The trailing underscore is needed because `register` is a reserved word in C++.
    LGRAccountsDocumentController* register_() const { return window->controller(); }
    // Looks the record up anew in the open document by the account's id, so after reopening it
    // shows what came back from the package and not a copy some view still holds.
    LGRAccountPreferences checkingRecord() const
    {
        return LGRAccountPreferences(document()->_accountPreferencesForAccountWithIdee(account("Checking")->idee()));
    }

    // The rectangle is in viewport coordinates, which is why the clicks go to the outline's
    // viewport. It is asked for again before each click, since a redraw may move rows.
    QRect drawerRow(const QString& name) const
    {
        LGRAccountsListModel* model = register_()->accountsListModel();
        return register_()->controls()->accountsDrawer_Accounts_Outline()->visualRect(
            model->index(model->rowOfAccount(account(name).get()), 0));
    }

    // A debit written as check 1234 on 18 March through Entry > New Debit.
    void enterCheck()
    {
        LGREntrySheet* sheet = window->entrySheets()->sheets()->debitSheet;
        window->performCommand(QStringLiteral("debitEntry_MenuItem"));
        ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible(); }, 3000));
        lwtest::typeDate(sheet->DatePicker->datePicker(), QDate(2024, 3, 18));
        // Clicking a button that is already checked could switch it off, so it is clicked only
        // when unchecked.
        if (!sheet->CheckNumber_Button->isChecked())
            QTest::mouseClick(sheet->CheckNumber_Button, Qt::LeftButton);
        sheet->CheckNumber_Field->setFocus();
        // Selecting everything makes the typed number replace whatever the field already holds
        // instead of being added to it.
        sheet->CheckNumber_Field->selectAll();
        QTest::keyClicks(sheet->CheckNumber_Field, QStringLiteral("1234"));
        sheet->Amount_Field->setFocus();
        sheet->Amount_Field->selectAll();
        QTest::keyClicks(sheet->Amount_Field, QStringLiteral("12.00"));
        QTest::mouseClick(sheet->OK_Button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 3000));
        // The row is read from the working copy on a separate connection. Dates are stored as year
        // * 10000 + month * 100 + day, so 18 March 2024 is 20240318.
        ASSERT_EQ(workingNumber("SELECT count(*) FROM entries WHERE checkNumber=1234 AND date=20240318"), 1);
    }

    // The entry list sorted by its amount column, by a click on the column's header.
    void sortByAmount()
    {
        LGRAccountEntryOutlineView* list = register_()->controls()->entryList_Outline();
        // An identifier that is not in the list gives -1, which the next assertion stops before it
        // is used as a section.
        const int column = register_()->entryOutlineViewController()->columnIdentifiers().indexOf("amount");
        ASSERT_GE(column, 0);
        QHeaderView* header = list->header();
        ASSERT_FALSE(header->isSectionHidden(column));
        // The click goes to the middle of the section, away from the edges where a header starts
        // resizing. A section at 200 that is 80 wide is clicked at x = 240.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
        // This reads the preferences held by the outline's controller; whether the value reached
        // the document's record is checked only after reopening.
        ASSERT_EQ(register_()->entryOutlineViewController()->accountPreferences()->selectedColumnIdentifierForTableIdentifier(
                      QStringLiteral("entry")),
            QStringLiteral("amount"));
    }

    // The schedules table sorted by its amount column, by two clicks on the column's header (the second reverses the
    // order), and the entries shown again.
    void sortSchedulesByAmount()
    {
        register_()->accountModeControlSelected(2);
        QHeaderView* header = window->scheduleTable()->horizontalHeader();
        const int column = LGRScheduleTableModel::columnOfIdentifier(QStringLiteral("amount"));
        const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
        ASSERT_EQ(header->sortIndicatorSection(), column);
        // The first direction is remembered rather than assumed; the test only requires that the
        // second click changes it.
        const Qt::SortOrder first = header->sortIndicatorOrder();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
        EXPECT_NE(header->sortIndicatorOrder(), first) << "a second click reverses the order";
        // Back to the entries, so that the writer that follows starts from the same view as after
        // any other writer.
        register_()->accountModeControlSelected(0);
    }

    // The reminder sheet opened from the drawer's badge, "Remind me again: Never" chosen from the keyboard, Later.
    void remindNever()
    {
        // The fixture accounts have no schedules, so one that is due must be added before the row
        // has a badge to click.
        addDueSchedule("Checking");
        const QRect row = drawerRow("Checking");
        // The badge is hit 6 pixels in from the row's left edge; the double click has to land
        // there to open the sheet.
        QTest::mouseDClick(register_()->controls()->accountsDrawer_Accounts_Outline()->viewport(), Qt::LeftButton, {},
            QPoint(row.left() + 6, row.center().y()));
        ASSERT_TRUE(window->reminderSheet());
        LGRScheduleReminderSheet* sheet = window->reminderSheet();
        ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible(); }, 3000));
        sheet->intervalPopUp()->setFocus();
        // End moves to the last choice, whose data must be 100, the same value the record is later
        // expected to hold.
        QTest::keyClick(sheet->intervalPopUp(), Qt::Key_End);
        ASSERT_EQ(sheet->intervalPopUp()->currentData().toInt(), 100);
        // The sheet is left through its cancel button, and the chosen interval must be kept all
        // the same.
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 3000));
    }

    // Savings chosen in the drawer, then Checking again.
    void switchAccount()
    {
        // Checking comes last so that it is the current account again for whatever follows.
        for (const char* name : { "Savings", "Checking" }) {
            const QRect row = drawerRow(name);
            QTest::mouseClick(register_()->controls()->accountsDrawer_Accounts_Outline()->viewport(), Qt::LeftButton, {},
                row.center());
            ASSERT_EQ(register_()->currentAccount(), account(name));
        }
    }

    // The all-accounts register shown and left for Checking again.
    void allAccountsAndBack()
    {
        register_()->selectAllAccountsWithSubAccount(nullptr);
        // Confirms that the other outline really took over; otherwise the click back to Checking
        // would prove nothing.
        ASSERT_EQ(register_()->currentOutlineViewController(), register_()->allAccountsOutlineViewController());
        QTest::mouseClick(register_()->controls()->accountsDrawer_Accounts_Outline()->viewport(), Qt::LeftButton, {},
            drawerRow("Checking").center());
        ASSERT_EQ(register_()->currentAccount(), account("Checking"));
    }

    void saveNow() { ASSERT_TRUE(documentController().saving()->save()); }
};

TEST_F(AccountPreferenceWriters, EachWritersValuesSurviveTheOthersAndReopening)
{
    const Writer check { "check 1234 entered",
        [this] { enterCheck(); },
        [this] {
            // The check number is looked for both in the reopened account object and in its
            // preferences record.
            const auto checking = account("Checking");
            EXPECT_EQ(checking->lastCheckNumber(), 1234);
            EXPECT_EQ(checking->lastEntryDate(), 20240318);
            EXPECT_EQ(checkingRecord().objectForKey("lastCheckNumber").toInt(), 1234);
        } };
    const Writer sort { "entry list sorted by amount",
        [this] { sortByAmount(); },
        [this] {
            EXPECT_EQ(checkingRecord().selectedColumnIdentifierForTableIdentifier("entry"), QStringLiteral("amount"));
        } };
    // The entry list and the schedules table keep their sort column under separate identifiers in
    // one record, so neither may replace the other's.
    const Writer scheduleSort { "schedules sorted by amount",
        [this] { sortSchedulesByAmount(); },
        [this] {
            EXPECT_EQ(checkingRecord().selectedColumnIdentifierForTableIdentifier("schedule"), QStringLiteral("amount"));
        } };
    const Writer never { "reminder set to Never",
        [this] { remindNever(); },
        [this] { EXPECT_EQ(checkingRecord().scheduleReminderIntervalStyle(), 100); } };
    const Writer switched { "another account chosen and back", [this] { switchAccount(); },
        nullptr };
    const Writer allAccounts { "all-accounts register shown and left",
        [this] { allAccountsAndBack(); }, nullptr };
    const Writer saved { "document saved", [this] { saveNow(); }, nullptr };

    // The second writer is the one that could overwrite the first one's value, so order matters:
    // check and sort, check and never, and check and scheduleSort are run both ways round.
    const std::pair<Writer, Writer> orders[] = {
        { check, sort },
        { sort, check },
        { check, switched },
        { never, switched },
        { never, check },
        { check, never },
        { check, allAccounts },
        { never, allAccounts },
        { check, saved },
        { scheduleSort, check },
        { check, scheduleSort },
        { scheduleSort, switched },
        { sort, scheduleSort },
    };
    // Numbers the packages, Writers0 to Writers12 for the thirteen pairs, so no run meets values
    // left by an earlier one.
    int run = 0;
    for (const auto& [first, second] : orders) {
        SCOPED_TRACE(std::string(first.name) + ", then " + second.name);
        const QString package = makeFixture(QStringLiteral("Writers%1").arg(run++), writerAccounts, "Checking");
        window = openWindow(package);
        ASSERT_TRUE(window);
        first.act();
        // A failed ASSERT returns only from the helper it stands in, so the test has to ask for it
        // here and stop itself.
        if (HasFatalFailure())
            return;
        second.act();
        if (HasFatalFailure())
            return;
        // Apart from the pair with `saved`, the test calls no save itself, so the values must
        // reach the package by the time the document is closed.
        ASSERT_TRUE(documentController().closeDocument());
        settle();
        window = openWindow(package);
        ASSERT_TRUE(window);
        // Both checks run against the reopened document, the first writer's included, since its
        // value is the one the second may have lost.
        for (const Writer* writer : { &first, &second })
            if (writer->kept)
                writer->kept();
        ASSERT_TRUE(documentController().closeDocument());
        settle();
    }
}

} // namespace
} // namespace windowtest
