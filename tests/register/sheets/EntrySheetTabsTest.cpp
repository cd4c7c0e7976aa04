// The entry sheets' tabs as a person meets them: the sheet takes each tab's size, keeps the size the person gives the
// split and notes sections, and the split lines show every column whole.

#include "SheetsFixture.h"

#include "preferences/LGRPreferences.h"
#include "interface/views/LGRColumnWidths.h"
#include "interface/controls/VELMTextDatePicker.h"
#include "platform/LWUserDefaults.h"
#include "register/sheets/LGRSheetImages.h"
#include "register/sheets/LGRSplitTableModel.h"
#include "support/SheetInput.h"
#include "support/SheetTabs.h"

#include <QPushButton>

using namespace sheetstest;

namespace {

// Keeps the section sizes the preferences held before the case.
class SectionSizesKept {
public:
    SectionSizesKept()
        : split(LGRPreferences::sharedPreferences()->entrySplitSectionSize())
        , notes(LGRPreferences::sharedPreferences()->entryNotesSectionSize())
    {
    }
    ~SectionSizesKept()
    {
        LGRPreferences::sharedPreferences()->setEntrySplitSectionSize(split);
        LGRPreferences::sharedPreferences()->setEntryNotesSectionSize(notes);
    }

private:
    QSizeF split;
    QSizeF notes;
};

LGREntrySheet* openSheet(sheetstest::TestHost& host, LGREntrySheet* sheet, bool deposit)
{
    host.startNewEntry(deposit);
    lwtest::waitForSheet(sheet);
    sheet->activateWindow();
    return sheet;
}

} // namespace

TEST_F(SheetsTest, TabsSizeTheSheetAroundEachTabAndKeepThePersonsSectionSizes)
{
    const SectionSizesKept kept;
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    preferences->setEntrySplitSectionSize(QSizeF(520, 260));
    preferences->setEntryNotesSectionSize(QSizeF(500, 230));
    // The mode control's pictures, as the register window gives them, change the sheet's layout before it first shows.
    LGRSheetImages::tintEntryModeControl(sheets->debitSheet->Mode_Control, true);
    LGRSheetImages::tintEntryModeControl(sheets->depositSheet->Mode_Control, false);
    LGREntrySheet* sheet = openSheet(host, sheets->debitSheet, false);
    VELMTabView* tabs = sheet->TabView;

    // The first tab: the sheet is as large as the tab's controls ask, and fixed there.
    const QSize mainSize = sheet->size();
    EXPECT_EQ(sheet->Main_View->size(), tabs->currentWidget()->size());
    EXPECT_EQ(sheet->Main_View->size(), sheet->Main_View->size().expandedTo(sheet->Main_View->minimumSizeHint()))
        << "no control cut";
    EXPECT_LE(sheet->Main_View->height(), sheet->Main_View->sizeHint().height() + 4) << "no room left empty";
    EXPECT_FALSE(sheet->isSizeGripEnabled());
    const int top = sheet->geometry().top();
    EXPECT_LE(std::abs(sheet->geometry().center().x() - host.window.geometry().center().x()), 20)
        << "shown over the middle of the register window";

    // The split tab: the section at its stored size, the top edge kept, the lines taking the keys.
    lwtest::clickSegment(sheet->Mode_Control, 1);
    ASSERT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(sheet->Split_View->size(), QSize(520, 260));
    EXPECT_EQ(sheet->Split_View->geometry(), tabs->currentWidget()->rect());
    EXPECT_EQ(sheet->geometry().top(), top);
    EXPECT_TRUE(sheet->isSizeGripEnabled());
    EXPECT_EQ(QApplication::focusWidget(), sheet->Split_Table);

    // The person makes the sheet larger; the section follows.
    const QSize personsSplit(600, 320);
    sheet->resize(sheet->size() + (personsSplit - sheet->Split_View->size()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->Split_View->size() == personsSplit; }, 2000))
        << sheet->Split_View->width() << "x" << sheet->Split_View->height();
    const QSize personsSheet = sheet->size();

    // Back on the first tab: its own size again, which the person cannot change.
    lwtest::clickSegment(sheet->Mode_Control, 0);
    ASSERT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(sheet->size(), mainSize);
    EXPECT_EQ(sheet->geometry().top(), top);
    EXPECT_EQ(sheet->minimumSize(), mainSize);
    EXPECT_EQ(sheet->maximumSize(), mainSize);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(QApplication::focusWidget()->isVisible()) << "the keys never go to a hidden tab";
    sheet->resize(mainSize + QSize(100, 80));
    QTest::qWait(20); // nothing may give it the new size meanwhile
    EXPECT_EQ(sheet->size(), mainSize);
    EXPECT_EQ(preferences->entrySplitSectionSize().toSize(), personsSplit) << "kept as the tab was left";

    // The split tab comes back at the person's size; the notes at theirs, with the text taking the keys.
    lwtest::clickSegment(sheet->Mode_Control, 1);
    EXPECT_EQ(sheet->Split_View->size(), personsSplit);
    EXPECT_EQ(sheet->size(), personsSheet);
    lwtest::clickSegment(sheet->Mode_Control, 2);
    ASSERT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(sheet->Notes_View->size(), QSize(500, 230));
    EXPECT_EQ(QApplication::focusWidget(), sheet->Notes_TextView);
    QTest::mouseClick(sheet->Cancel_Button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 2000));

    // A later sheet, of either side, opens its split tab at the size the person left.
    for (const bool deposit : { false, true }) {
        SCOPED_TRACE(deposit ? "deposit" : "debit");
        LGREntrySheet* next = openSheet(host, deposit ? sheets->depositSheet : sheets->debitSheet, deposit);
        EXPECT_EQ(next->size(), next->minimumSize()) << "the first tab, fixed";
        lwtest::clickSegment(next->Mode_Control, 1);
        EXPECT_EQ(next->Split_View->size(), personsSplit);
        deposit ? sheets->DepositSheet_Cancel() : sheets->DebitSheet_Cancel();
        ASSERT_TRUE(QTest::qWaitFor([next] { return !next->isVisible(); }, 2000));
    }
}

// The split lines at the section's first size and at the sheet's least size: every column in view with no sideways
// scroll, the amounts (and exchanged amounts) whole, the names narrower.
TEST_F(SheetsTest, SplitLinesShowEveryColumnWholeAtTheFirstAndLeastSizes)
{
    const SectionSizesKept kept;
    LWUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("entrySplitSectionSize"));
    LGREntrySheet* sheet = openNewSplit(false);
    ASSERT_EQ(sheet->TabView->currentIndex(), 1);
    LGRSplitTableModel* model = sheets->splitModel(*sheet);
    model->setData(model->index(0, model->columnOfIdentifier(QStringLiteral("amount"))), QStringLiteral("1234567.89"),
        Qt::EditRole);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(sheet->Split_View->size(), LGRPreferences::sharedPreferences()->entrySplitSectionSize().toSize())
        << "the first size the preferences give";
    EXPECT_LE(sheet->Split_View->width(), 500);
    {
        SCOPED_TRACE("first size");
        lwtest::expectSplitColumnsWhole(sheet->Split_Table, 3);
    }
    sheet->resize(1, 1);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->size() == sheet->minimumSize(); }, 2000));
    EXPECT_EQ(sheet->minimumSize(), QSize(400, 300));
    {
        SCOPED_TRACE("least size");
        lwtest::expectSplitColumnsWhole(sheet->Split_Table, 3);
    }
    model->setShowsExchangedColumn(true);
    {
        SCOPED_TRACE("least size with the exchanged amounts");
        lwtest::expectSplitColumnsWhole(sheet->Split_Table, 3);
    }
    model->setShowsExchangedColumn(false);
    sheets->DebitSheet_Cancel();
}

// A transfer between currencies brings the split lines their exchanged amounts: the split section widens by that
// column and narrows again without it, the other columns keep their widths, the column comes back at the width it
// was left, and the split size stored when the sheet closes never counts it.
TEST_F(SheetsTest, TheExchangedColumnWidensTheSplitSectionButNotItsStoredSize)
{
    const SectionSizesKept kept;
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    preferences->setEntrySplitSectionSize(QSizeF(520, 260));
    preferences->setEntrySplitExchangedColumnWidth(140);
    LGREntrySheet* sheet = sheets->debitSheet;
    sheets->beginEditingEntry(host.newEntry(false), true, -1, QString(), true);
    lwtest::waitForSheet(sheet);
    LGRSplitTableModel* model = sheets->splitModel(*sheet);
    QHeaderView* header = sheet->Split_Table->horizontalHeader();
    const auto chooseAccount = [sheet](const QString& name) {
        const int item = sheet->Account_Accounts_Button->findText(name);
        ASSERT_GE(item, 0) << name.toStdString();
        sheet->Account_Accounts_Button->setCurrentIndex(item);
        Q_EMIT sheet->Account_Accounts_Button->activated(item);
    };
    chooseAccount(QStringLiteral("Savings"));
    ASSERT_FALSE(model->showsExchangedColumn());
    ASSERT_EQ(sheet->Split_View->size(), QSize(520, 260));

    chooseAccount(QStringLiteral("Euro Account"));
    ASSERT_TRUE(model->showsExchangedColumn());
    EXPECT_EQ(header->sectionSize(4), 140) << "the width it was left at";
    EXPECT_EQ(sheet->Split_View->size(), QSize(520 + 140 + 3, 260));
    lwtest::clickSegment(sheet->Mode_Control, 1);
    ASSERT_EQ(sheet->TabView->currentIndex(), 1);
    EXPECT_EQ(sheet->Split_View->size(), QSize(663, 260)) << "the sheet takes the wider section";
    const auto givenWidths = [header] {
        QList<int> widths;
        for (const int column : { 0, 1, 3 })
            widths.append(LGRColumnWidths::givenSectionSize(header, column));
        return widths;
    };
    const QList<int> widths = givenWidths();

    // The person narrows the column; back on the first tab, a party in the same currency takes it away.
    header->resizeSection(4, 130);
    lwtest::clickSegment(sheet->Mode_Control, 0);
    chooseAccount(QStringLiteral("Savings"));
    EXPECT_FALSE(model->showsExchangedColumn());
    EXPECT_EQ(preferences->entrySplitExchangedColumnWidth(), 130);
    EXPECT_EQ(sheet->Split_View->size(), QSize(663 - 133, 260));
    EXPECT_EQ(givenWidths(), widths);

    // Back to the euro account, then the sheet closed on its split tab, made wider by the person.
    chooseAccount(QStringLiteral("Euro Account"));
    EXPECT_EQ(sheet->Split_View->width(), 530 + 133);
    lwtest::clickSegment(sheet->Mode_Control, 1);
    sheet->resize(sheet->width() + 40, sheet->height());
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->Split_View->width() == 703; }, 2000));
    sheets->DebitSheet_Cancel();
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 2000));
    EXPECT_EQ(preferences->entrySplitSectionSize().toSize(), QSize(570, 260)) << "the section without the column";
    EXPECT_EQ(sheet->Split_View->width(), 570) << "and without it once the sheet is closed";
}
