#include "RegisterFixture.h"

#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRRegisterEntrySheets.h"
#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGREntrySheetsController.h"

#include <QApplication>
#include <QLineEdit>

namespace {

class RegisterEntrySheetsTest : public lwtest::RegisterFixture { };

// Waits for the sheet to come up and makes it the active window, as the user's keys then reach it.
void waitAndActivate(QWidget* sheet)
{
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible(); }, 3000));
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isActiveWindow(); }, 3000));
}

// The register's New Debit opens the debit sheet on a new entry; OK stores it signed as a debit, the list shows it
// selected with the balance, and the gate that the command and the sheet each raised is down again. Cancel on a
// second one stores nothing.
TEST_F(RegisterEntrySheetsTest, NewDebitThroughTheRegisterIsStoredAndSelected)
{
    const auto checking = addAccount(*document, QStringLiteral("Checking"));
    addEntry(*checking, 20260301, 100.0);
    LGRAccountsDocumentController& register_ = showRegister(checking);
    auto* bridge = new LGRRegisterEntrySheets(register_);
    LGREntrySheet* sheet = bridge->sheets()->debitSheet;

    register_.Entry_Debit(false);
    waitAndActivate(sheet);
    EXPECT_EQ(document->canSaveOrSyncCount(), 2) << "the command's and the sheet's holds";
    sheet->Amount_Field->setFocus();
    sheet->Amount_Field->selectAll();
    QTest::keyClicks(sheet->Amount_Field, QStringLiteral("12.34"));
    QTest::keyClick(sheet->Amount_Field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 3000));

    EXPECT_EQ(document->canSaveOrSyncCount(), 0);
    EXPECT_EQ(storedNumber(*document, "SELECT count(*) FROM entries WHERE amount=-12.34"), 1);
    const auto selected = register_.entryOutlineViewController()->selectedEntry();
    ASSERT_TRUE(selected);
    EXPECT_DOUBLE_EQ(selected->amount(), -12.34);
    EXPECT_DOUBLE_EQ(checking->balance(), 87.66);
    EXPECT_FALSE(register_.editEntry());

    register_.Entry_Deposit(false);
    LGREntrySheet* deposit = bridge->sheets()->depositSheet;
    waitAndActivate(deposit);
    deposit->Amount_Field->setText(QStringLiteral("5.00"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([deposit] { return !deposit->isVisible(); }, 3000));
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);
    EXPECT_EQ(storedNumber(*document, "SELECT count(*) FROM entries"), 2);
}

} // namespace
