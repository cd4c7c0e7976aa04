/*
 * Tests the reminder list through its real table view and, where no typing is needed, directly
 * through its data source. The occurrences due up to a given date go into the source, which hands
 * out rows, keeps the marks for committing and adds up two totals. Edits change the occurrence
 * objects themselves, so the tests keep pointers to them and check those after each edit. The view
 * must be on screen first, since typing relies on the cell's editor taking the keyboard focus.
 */
#include "ScheduleFixture.h"

#include "interface/views/VELMTableView.h"
#include "register/schedules/LGRScheduleReminderDataSource.h"
#include "register/schedules/LGRScheduledOccurrences.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

class ReminderListTest : public scheduletest::ScheduleDocumentTest {
protected:
    void SetUp() override
    {
        ScheduleDocumentTest::SetUp();
        // Both start on the same day, and the tests expect Rent, a debit, in row 0 and Pay, a
        // deposit, in row 1.
        rent = addMonthlySchedule(*document, *checking, 20240315, -100.0, QStringLiteral("Rent"));
        pay = addMonthlySchedule(*document, *checking, 20240315, 900.0, QStringLiteral("Pay"));
        list.setModel(&source);
        list.resize(800, 300);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    // Types into a cell through the list's own editor and ends the edit with Return.
    void typeInto(int row, int column, const QString& text)
    {
        // The last edit's field goes first, so the one found below is this edit's own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QModelIndex index = source.index(row, column);
        list.setCurrentIndex(index);
        list.edit(index);
        // Opening the editor gives it the focus, which is how the right field is found. A cell
        // that does not open for editing fails here.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor) << "no text editor for the cell";
        editor->selectAll();
        // Typing an empty string would send no key at all, so the selected text is deleted to
        // leave the field really empty.
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }

    std::shared_ptr<LGRAccountSchedule> rent;
    std::shared_ptr<LGRAccountSchedule> pay;
    // Declared before the view, so it is destroyed after it and the view does not outlive its
    // model.
    LGRScheduleReminderDataSource source;
    VELMTableView list;
};

} // namespace

// Each case types one text into a debit or a deposit and checks the amount, the edit signal and
// whether the text was refused.
TEST_F(ReminderListTest, TypedAmountsTakeTheSignOfTheirSideAndUnreadableTextKeepsTheValue)
{
    struct Case {
        bool debit;
        const char* typed;
        double expected;
        bool refused = false; // kept in the cell as typed, with the reason
    };
    // The side decides the sign: -7 typed on a deposit becomes 7, and 12.50 on a debit becomes
    // -12.50. Amounts are rounded to cents, so 3.456 is stored as -3.46. Empty text keeps the old
    // amount but is not refused.
    const Case cases[] = {
        { true, "12.50", -12.50 },
        { true, "-12.50", -12.50 },
        { false, "12.50", 12.50 },
        { false, "-7", 7.0 },
        { true, "abc", -100.0, true },
        // Read by no second reading: neither as an exponent nor as a lone sign.
        { true, "1e3", -100.0, true },
        { true, "-", -100.0, true },
        { true, "", -100.0 },
        { true, "3.456", -3.46 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The list is filled anew for each case, so every one begins from -100 or 900 whatever the
        // case before it typed.
        source.setEntries(LGRScheduledOccurrences(*document, checking.get(), 20240320));
        const int row = c.debit ? 0 : 1;
        const auto entry = source.rowToEntry(row);
        ASSERT_EQ(entry->isDebit(), c.debit);
        int edits = 0;
        const auto connection
            = QObject::connect(&source, &LGRScheduleReminderDataSource::amountEdited, [&] { ++edits; });
        typeInto(row, LGRScheduleReminderDataSource::AmountColumn, QString::fromUtf8(c.typed));
        QObject::disconnect(connection);
        EXPECT_DOUBLE_EQ(entry->amount(), c.expected);
        // The signal comes once when the amount has changed and not at all when the old value
        // stays, refused or not.
        EXPECT_EQ(edits, entry->amount() == (c.debit ? -100.0 : 900.0) ? 0 : 1);
        const QModelIndex cell = source.index(row, LGRScheduleReminderDataSource::AmountColumn);
        EXPECT_EQ(source.firstRefusedRow(), c.refused ? row : -1);
        if (c.refused) {
            EXPECT_EQ(cell.data().toString(), QString::fromUtf8(c.typed));
            EXPECT_TRUE(cell.data(Qt::ToolTipRole).toString().contains(QStringLiteral("is not an amount")));
        }
    }
}

TEST_F(ReminderListTest, CellEditsMarksAndTotals)
{
    addMonthlySchedule(*document, *checking, 20240401, -50.0, QStringLiteral("Later"));
    source.setEntries(LGRScheduledOccurrences(*document, checking.get(), 20240410));
    ASSERT_EQ(source.rowCount(), 3);
    // The objects are held rather than their rows, because removing an entry below shifts the
    // rows.
    const auto rentOccurrence = source.rowToEntry(0);
    const auto later = source.rowToEntry(2);
    EXPECT_TRUE(source.isEntryCommitted(rentOccurrence));
    EXPECT_FALSE(source.isEntryCommitted(later)) << "only inside the look-ahead window";
    // The marked rows give -100 + 900 = 800. The total of all rows also takes in the unmarked -50,
    // which makes 750.
    EXPECT_DOUBLE_EQ(source.entriesToCommitTotal(), 800.0);
    EXPECT_DOUBLE_EQ(source.entriesTotal(), 750.0);

    const QModelIndex check = source.index(0, LGRScheduleReminderDataSource::CheckColumn);
    EXPECT_TRUE(source.setData(check, QStringLiteral("123")));
    EXPECT_TRUE(rentOccurrence->isCheck());
    EXPECT_EQ(rentOccurrence->checkNumber(), 123);
    // An empty value takes the check number away again, and the entry stops being a check.
    EXPECT_TRUE(source.setData(check, QString()));
    EXPECT_FALSE(rentOccurrence->isCheck());
    typeInto(0, LGRScheduleReminderDataSource::DescriptionColumn, QStringLiteral("Rent March"));
    EXPECT_EQ(rentOccurrence->description(), QStringLiteral("Rent March"));
    // The date column accepts no edit, so the occurrence keeps its date.
    EXPECT_FALSE(source.setValueForColumnRow(QStringLiteral("4/1/24"), LGRScheduleReminderDataSource::DateColumn, 0));
    EXPECT_EQ(rentOccurrence->date(), 20240315);
    EXPECT_FALSE(source.flags(source.index(1, LGRScheduleReminderDataSource::CheckColumn)) & Qt::ItemIsEditable)
        << "a deposit has no check number";

    // A skipped occurrence leaves the list and both totals but stays among the marks, last.
    source.removeEntry(rentOccurrence);
    EXPECT_EQ(source.rowCount(), 2);
    EXPECT_EQ(source.entriesToCommit().last(), rentOccurrence);
    // Without Rent the marks add up to 900, and all rows to 900 - 50 = 850.
    EXPECT_DOUBLE_EQ(source.entriesToCommitTotal(), 900.0);
    EXPECT_DOUBLE_EQ(source.entriesTotal(), 850.0);
    // The check box toggles the mark.
    EXPECT_TRUE(source.setData(source.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(source.isEntryCommitted(later));
    EXPECT_DOUBLE_EQ(source.entriesToCommitTotal(), 850.0);
}
