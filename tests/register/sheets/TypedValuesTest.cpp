// What a person types into the entry sheets is what the rows hold: dates typed as the field shows them, calculations
// in the amount fields and split cells, and the empty line a split table keeps at its bottom.
#include "SheetsFixture.h"

#include "preferences/LGRPreferences.h"
#include "foundation/LGRAmountFormatter.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/controls/VELMTextDatePicker.h"
#include "interface/views/VELMTableView.h"
#include "register/sheets/LGRSplitTableModel.h"
#include "support/SheetInput.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace sheetstest;

namespace {

// Each character as its own key, as a keyboard sends it (also those no ASCII key gives, such as 年).
void typeKeys(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

// A date typed with its separators, as the field shows it, in the shipped short formats and in formats with the
// month by name, with or without leading zeros and with two- or four-digit years; Return is OK.
TEST_F(SheetsTest, DatesTypedAsShownAreStored)
{
    struct Case {
        const char* locale;
        const char* format;
        const char* typed;
        int32_t stored;
    };
    const Case cases[] = {
        { "en_US", "M/d/yyyy", "4/9/2023", 20230409 },
        { "en_US", "M/d/yyyy", "04/09/2023", 20230409 },
        { "en_US", "M/d/yyyy", "4/9/23", 20230409 },
        { "en_US", "M/d/yyyy", "12/31/2024", 20241231 },
        { "en_US", "M/d/yyyy", "2/29/2024", 20240229 },
        { "en_US", "MMM d, yyyy", "Dec 9, 2023", 20231209 },
        { "en_US", "MMMM d, yyyy", "April 9, 2023", 20230409 },
        { "en_GB", "dd/MM/yyyy", "9/4/2023", 20230409 },
        { "en_GB", "dd/MM/yyyy", "09/04/98", 19980409 },
        { "en_GB", "d MMMM yyyy", "9 April 2023", 20230409 },
        { "de_DE", "dd.MM.yyyy", "9.4.2023", 20230409 },
        { "de_DE", "dd.MM.yyyy", "09.04.23", 20230409 },
        { "de_DE", "d. MMM yyyy", "9. Apr. 2023", 20230409 },
        { "de_DE", "d. MMMM yyyy", "1. November 2026", 20261101 },
        { "fr_FR", "dd/MM/yyyy", "09/04/2023", 20230409 },
        { "fr_FR", "d MMMM yyyy", "9 avril 2023", 20230409 },
        { "ja_JP", "yyyy/MM/dd", "2023/4/9", 20230409 },
        { "ja_JP", "yyyy/MM/dd", "23/04/09", 20230409 },
        { "ja_JP", "yyyy年M月d日", "2023年4月9日", 20230409 },
        { "C", "d MMM yyyy", "9 Apr 2023", 20230409 },
        { "C", "d MMM yyyy", "01 Nov 2026", 20261101 },
        { "C", "d MMM yyyy", "9 Dec 2023", 20231209 },
        { "C", "d MMMM yyyy", "31 March 2025", 20250331 },
    };
    LGREntrySheet* sheet = sheets->depositSheet;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.format + " typed " + c.typed);
        host.startNewEntry(true);
        lwtest::waitForSheet(sheet);
        VELMDatePicker* picker = sheet->DatePicker->datePicker();
        picker->setLocale(QLocale(QString::fromLatin1(c.locale)));
        picker->setDisplayFormat(QString::fromUtf8(c.format));
        sheet->DatePicker->setDateValue(QDate(2026, 3, 14));
        ASSERT_EQ(QApplication::focusWidget(), picker);
        picker->setCurrentSectionIndex(0);
        picker->setSelectedSection(picker->sectionAt(0));
        typeKeys(picker, QString::fromUtf8(c.typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 2000));
        EXPECT_EQ(integer("SELECT date FROM entries" + entryWhere(*host.stored.last())), c.stored);
    }
}

// "=" starts a calculation in every amount field and split cell: it is worked out when the field is left or read,
// and the result is what is shown and stored. One that cannot be worked out keeps the sheet open and says so.
TEST_F(SheetsTest, CalculationsInAmountsAreWorkedOut)
{
    LGRAmountFormatter::setAutomaticallyEnterDecimalSeparatorProvider([] { return true; });
    LGREntrySheet* sheet = sheets->depositSheet;
    const auto formatter = checking->currency()->positiveFormatter();

    // Typed and OK by Return, straight from the amount field.
    host.startNewEntry(true);
    lwtest::waitForSheet(sheet);
    sheet->Amount_Field->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(sheet->Amount_Field, QStringLiteral("=12.50*3+4"));
    QTest::keyClick(sheet->Amount_Field, Qt::Key_Tab);
    EXPECT_EQ(sheet->Amount_Field->text(), formatter->stringFromNumber(41.5)) << "Tab shows the result";
    sheet->Amount_Field->setFocus(Qt::TabFocusReason);
    sheet->Amount_Field->selectAll();
    QTest::keyClicks(sheet->Amount_Field, QStringLiteral("=10/4+(2*3)"));
    QTest::keyClick(sheet->Amount_Field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 2000));
    EXPECT_DOUBLE_EQ(real("SELECT amount FROM entries" + entryWhere(*host.stored.last())), 8.5);

    // One that cannot be worked out: OK refuses, an alert names it, and nothing is stored.
    const int64_t before = integer("SELECT COUNT(*) FROM entries");
    host.startNewEntry(true);
    lwtest::waitForSheet(sheet);
    sheet->Amount_Field->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(sheet->Amount_Field, QStringLiteral("=2+"));
    alertStatements.clear();
    answerNextAlert(QStringLiteral("OK"));
    QTest::mouseClick(sheet->OK_Button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !alertStatements.isEmpty(); }, 2000)) << "an alert says so";
    EXPECT_TRUE(alertStatements.join(' ').contains(QStringLiteral("=2+"))) << alertStatements.join('|').toStdString();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(integer("SELECT COUNT(*) FROM entries"), before);
    EXPECT_TRUE(QTest::qWaitFor([sheet] { return sheet->Amount_Field->hasFocus(); }, 1000)) << "back in the field";
    QTest::keyClicks(sheet->Amount_Field, QStringLiteral("3"));
    QTest::mouseClick(sheet->OK_Button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 2000));
    EXPECT_DOUBLE_EQ(real("SELECT amount FROM entries" + entryWhere(*host.stored.last())), 5.0);

    // In a split cell, the calculation is the line's amount.
    LGRPreferences::sharedPreferences()->setAutomaticallyPopUpEntryDetailMenus(false);
    openNewSplit(true);
    for (const QString& text : { QStringLiteral("Salary"), QString(), QString(), QStringLiteral("=100*3/4") }) {
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(qobject_cast<QLineEdit*>(editor));
        QTest::keyClicks(editor, text);
        if (!text.startsWith('=')) {
            QTest::keyClick(editor, Qt::Key_Tab);
            ASSERT_TRUE(QTest::qWaitFor([editor] { return QApplication::focusWidget() != editor; }, 1000));
            waitForNextCell(sheet, editor);
        }
    }
    QTest::mouseClick(sheet->OK_Button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 2000));
    LGRPreferences::sharedPreferences()->setAutomaticallyPopUpEntryDetailMenus(true);
    const auto entry = host.stored.last();
    EXPECT_DOUBLE_EQ(real("SELECT amount FROM entries" + entryWhere(*entry)), 75.0);
    EXPECT_EQ(splitAmounts(*entry), QStringLiteral("75.0"));
    LGRAmountFormatter::setAutomaticallyEnterDecimalSeparatorProvider(nullptr);
}

// The line a Tab from the last cell adds, left empty, is no split line; a line with only a description or only a
// category is one.
TEST_F(SheetsTest, TheEmptyLastSplitLineIsNotStored)
{
    LGRPreferences::sharedPreferences()->setAutomaticallyPopUpEntryDetailMenus(false);
    LGREntrySheet* sheet = openNewSplit(false);
    // Category, to, description and amount of each line, Tab after each; Tab from the last cell adds a line.
    const QStringList cells = { "Food", "", "", "12.00", "", "", "Deposit back", "", "Tips", "", "", "" };
    for (const QString& text : cells) {
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(qobject_cast<QLineEdit*>(editor));
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([editor] { return QApplication::focusWidget() != editor; }, 1000));
        waitForNextCell(sheet, editor);
    }
    ASSERT_EQ(sheets->splitModel(*sheet)->rowCount(), 4) << "three typed lines and the empty one Tab added";
    QTest::mouseClick(sheet->OK_Button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 2000));
    LGRPreferences::sharedPreferences()->setAutomaticallyPopUpEntryDetailMenus(true);
    const auto entry = host.stored.last();
    EXPECT_EQ(splitAmounts(*entry), QStringLiteral("-12.0 0.0 0.0"));
    EXPECT_EQ(entry->splitLineItems().size(), 3);

    // A split whose only line was left empty is no split at all.
    openNewSplit(false);
    QTest::mouseClick(sheet->OK_Button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 2000));
    EXPECT_EQ(splitAmounts(*host.stored.last()), QString());
    EXPECT_TRUE(host.stored.last()->splitLineItems().isEmpty());
}
