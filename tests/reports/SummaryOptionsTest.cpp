/*
 * Drives the options sheet of an account summary by keys and clicks and checks what it refuses,
 * what it enables and what it writes back on OK. The fixture gives the sheet a summary, a delegate
 * that supplies the sibling summaries and counts OK and Cancel, and a clock held at 12 June 2024.
 * populate() loads the summary into the controls, and an accepted OK stores the controls in the
 * summary and tells the delegate. A refusal raises an alert, so its answer has to be arranged
 * before OK is clicked.
 */
#include "support/QtPrinters.h"
#include "AlertAnswering.h"
#include "../foundation/DateTestSupport.h"

#include "interface/controls/VELMTextDatePicker.h"
#include "interface/views/QKAlert.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/recurring/LGRAccountSummary.h"
#include "reports/LGRAccountSummaryOptionsController.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {


// The counters show whether the sheet finished: a refused OK must leave oks unchanged.
struct Siblings : LGRAccountSummaryOptionsControllerDelegate {
    QList<std::shared_ptr<LGRAccountSummary>> list;
    int oks = 0, cancels = 0;
    std::optional<QList<std::shared_ptr<LGRAccountSummary>>> siblingAccountSummaries(
        LGRAccountSummaryOptionsController*) override
    {
        return list;
    }
    void accountSummaryOptionsControllerDidOK(LGRAccountSummaryOptionsController*) override { ++oks; }
    void accountSummaryOptionsControllerDidCancel(LGRAccountSummaryOptionsController*) override { ++cancels; }
};

class SummaryOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        account.setName(QStringLiteral("Checking"));
        summary = LGRAccountSummary::accountSummary();
        summary->setIdee({ 0, 7 });
        summary->setName(QStringLiteral("Budget"));
        summary->setAccounts({ &account });
        auto other = LGRAccountSummary::accountSummary();
        other->setIdee({ 0, 8 });
        other->setName(QStringLiteral("Budget copy"));
        // The list includes the edited summary itself, so the check for taken names has to pass
        // over it; otherwise no summary could keep its own name.
        delegate.list = { summary, other };
        sheet.setAccountSummary(summary);
        sheet.setDelegate(&delegate);
        sheet.runModalForWindow(nullptr);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    }

    // Types a name into the name field by keys.
    void typeName(const QString& name)
    {
        sheet.nameField()->setFocus();
        sheet.nameField()->selectAll();
        QTest::keyClick(sheet.nameField(), Qt::Key_Backspace);
        QTest::keyClicks(sheet.nameField(), name);
    }

    // Declared first, so the fixed time holds while the other members are built and until they are
    // destroyed. Relative ranges such as "Last Week" depend on it.
    datetest::ScopedClock clock { datetest::local(2024, 6, 12, 10) };
    LGRAccount account;
    std::shared_ptr<LGRAccountSummary> summary;
    Siblings delegate;
    LGRAccountSummaryOptionsController sheet;
};

TEST_F(SummaryOptionsTest, RefusalsKeepTheSheetAndTheSummary)
{
    struct Case {
        const char* name;
        QDate start, end;
        const char* refusal; // empty: accepted
    };
    // The first three are refused and the last two accepted. Typing "budget COPY" is refused
    // because case is ignored, and the message quotes the sibling's own spelling, "Budget copy".
    const Case cases[] = {
        { "Budget", QDate(2024, 3, 2), QDate(2024, 3, 1), "The Start date can't be after the End date." },
        { "", QDate(2024, 3, 1), QDate(2024, 3, 1), "Account Summary names can't be blank." },
        { "budget COPY", QDate(2024, 3, 1), QDate(2024, 3, 1),
            "The name \"Budget copy\" is already taken by another Account Summary." },
        { "  ", QDate(2024, 3, 1), QDate(2024, 3, 1), "" }, // only spaces is a name
        { "BUDGET", QDate(2024, 3, 1), QDate(2024, 3, 1), "" }, // its own name, in other letters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loads the controls from the summary again, so nothing typed in the previous case carries
        // over.
        sheet.populate();
        const int index = sheet.dateRangeButton()->findData(20);
        sheet.dateRangeButton()->setCurrentIndex(index);
        // Setting the index from code does not emit activated, which Qt sends for a user's choice,
        // so it is emitted by hand. Item 20 is the custom range, which makes the date fields
        // editable.
        Q_EMIT sheet.dateRangeButton()->activated(index);
        sheet.startDateField()->setDateValue(c.start);
        sheet.endDateField()->setDateValue(c.end);
        typeName(QString::fromLatin1(c.name));
        const int oks = delegate.oks;
        if (*c.refusal)
            reportstest::answerNextAlert();
        QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
        if (*c.refusal) {
            EXPECT_EQ(LGRAccountSummaryOptionsController::lastRefusal().first, QString::fromLatin1(c.refusal));
            EXPECT_EQ(delegate.oks, oks);
            EXPECT_EQ(summary->name(), QStringLiteral("Budget"));
        } else {
            EXPECT_EQ(delegate.oks, oks + 1);
            EXPECT_EQ(summary->name(), QString::fromLatin1(c.name));
            // Dates are stored as one number, year * 10000 + month * 100 + day, so 1 March 2024 is
            // 20240301.
            EXPECT_EQ(summary->startDate(), 20240301);
            // Puts the name back, because the next case again relies on the summary being called
            // "Budget".
            summary->setName(QStringLiteral("Budget"));
        }
    }
}

TEST_F(SummaryOptionsTest, NamedRangesFillAndDisableTheDates)
{
    sheet.dateRangeButton()->setFocus();
    // Starts one item above the wanted one, so that the Down key makes the choice as a user would.
    sheet.dateRangeButton()->setCurrentIndex(sheet.dateRangeButton()->findData(4) - 1);
    QTest::keyClick(sheet.dateRangeButton(), Qt::Key_Down); // "Last Week"
    ASSERT_EQ(sheet.dateRangeButton()->currentData().toInt(), 4);
    // Today is Wednesday 12 June and weeks start on Sunday here: this week began on 9 June, so the
    // last one ran from 2 to 8 June.
    EXPECT_EQ(sheet.startDateField()->dateValue(), QDate(2024, 6, 2));
    EXPECT_EQ(sheet.endDateField()->dateValue(), QDate(2024, 6, 8));
    EXPECT_FALSE(sheet.startDateField()->isEnabled());
    // A click on a disabled field chooses a custom range with the dates shown.
    QTest::mouseClick(sheet.endDateField()->datePicker(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(sheet.dateRangeButton()->currentData().toInt(), 20);
    EXPECT_TRUE(sheet.startDateField()->isEnabled());
    EXPECT_EQ(sheet.startDateField()->dateValue(), QDate(2024, 6, 2));

    // Without entries "all dates" shows today in both fields.
    sheet.dateRangeButton()->setCurrentIndex(sheet.dateRangeButton()->findData(0));
    Q_EMIT sheet.dateRangeButton()->activated(sheet.dateRangeButton()->currentIndex());
    EXPECT_EQ(sheet.startDateField()->dateValue(), QDate(2024, 6, 12));
    EXPECT_EQ(sheet.endDateField()->dateValue(), QDate(2024, 6, 12));
}

TEST_F(SummaryOptionsTest, EnablingAndAStoredGroupingByAccount)
{
    summary->setShowStyle(0);
    // Grouping 1 is stored although the sheet does not offer it for a single account. The button
    // shows 0 instead, and OK must still keep the stored 1 because the user never chose another
    // grouping.
    summary->setGroupEntriesStyle(1);
    summary->setSubtotalCategories(false);
    summary->setFilter(true);
    summary->setFilterType(99); // no such item: shown as the first, filter off
    sheet.populate();
    EXPECT_FALSE(sheet.groupEntriesButton()->isEnabled());
    EXPECT_FALSE(sheet.includeSubcategoriesButton()->isEnabled());
    EXPECT_FALSE(sheet.filterButton()->isChecked());
    EXPECT_FALSE(sheet.filterDataField()->isEnabled());
    EXPECT_EQ(sheet.groupEntriesButton()->findData(1), -1); // one account: no "Account"
    EXPECT_EQ(sheet.groupEntriesButton()->currentData().toInt(), 0);
    // Show style 1 makes grouping available, which style 0 had disabled.
    QTest::mouseClick(sheet.showStyleGroup()->button(1), Qt::LeftButton);
    EXPECT_TRUE(sheet.groupEntriesButton()->isEnabled());
    QTest::mouseClick(sheet.subtotalButton(3), Qt::LeftButton);
    EXPECT_TRUE(sheet.includeSubcategoriesButton()->isEnabled());
    QTest::mouseClick(sheet.filterButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet.filterDataField()->isEnabled());
    QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
    EXPECT_EQ(summary->groupEntriesStyle(), 1);
    EXPECT_EQ(summary->showStyle(), 1);
    EXPECT_TRUE(summary->subtotalCategories());
    // The unknown type 99 was shown as the first item, and OK stores that item's value, 0.
    EXPECT_EQ(summary->filterType(), 0);

    sheet.populate();
    // Escape has to reach the delegate as a cancel.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(delegate.cancels, 1);
}

} // namespace

// A custom range whose date the field refused is said and keeps the sheet, in the start or in the end date.
TEST_F(SummaryOptionsTest, ARefusedDateInTheRangeKeepsTheSheet)
{
    for (const bool inEnd : { false, true }) {
        SCOPED_TRACE(inEnd ? "end" : "start");
        sheet.populate();
        const int index = sheet.dateRangeButton()->findData(20);
        sheet.dateRangeButton()->setCurrentIndex(index);
        Q_EMIT sheet.dateRangeButton()->activated(index);
        // The range is valid before anything is typed, so the refusal can only come from the typed
        // date.
        sheet.startDateField()->setDateValue(QDate(2024, 3, 1));
        sheet.endDateField()->setDateValue(QDate(2024, 3, 31));
        VELMTextDatePicker* field = inEnd ? sheet.endDateField() : sheet.startDateField();
        // A fixed locale and format make the keystrokes mean the same on any machine.
        field->datePicker()->setLocale(QLocale::c());
        field->datePicker()->setDisplayFormat("dd/MM/yyyy");
        field->datePicker()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(field->datePicker(), "05/1220/");
        const int oks = delegate.oks;
        // Both dates are noted before OK, so the checks below show that a refusal changes neither
        // of them, whichever field was at fault.
        const auto start = summary->startDate();
        const auto end = summary->endDate();
        reportstest::answerNextAlert();
        QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
        EXPECT_TRUE(LGRAccountSummaryOptionsController::lastRefusal().first.startsWith(
            "\"05/122\" is not a date this field can take."))
            << LGRAccountSummaryOptionsController::lastRefusal().first.toStdString();
        EXPECT_EQ(delegate.oks, oks);
        // The field still remembers the refused typing after the alert is answered.
        EXPECT_TRUE(field->hasRefusedTyping());
        EXPECT_EQ(summary->startDate(), start) << "nothing stored";
        EXPECT_EQ(summary->endDate(), end);
    }
}
