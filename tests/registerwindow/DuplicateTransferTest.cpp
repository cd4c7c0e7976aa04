/*
 * Makes two transfers out of Checking through the debit sheet, duplicates the first one and checks
 * which accounts the copy uses. The helper opens, fills and confirms the sheet, then waits until
 * it is hidden, because both transfers and the duplicate share that one sheet object. The test
 * then finds the entry in the register's list, selects it for the duplicate action and accepts the
 * sheet with Return. The results are read back from the working database with SQL.
 */
#include "RegisterWindowFixture.h"

#include "interface/controls/QKPopUpButton.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRRegisterEntrySheets.h"
#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGREntrySheetsController.h"

#include <QLineEdit>
#include <QPushButton>

namespace windowtest {
namespace {

// A transfer out of Checking made through the debit sheet, to the account named, by mouse and keys.
void transferThroughTheSheet(
    LGRAccountsDocumentController& register_, LGREntrySheet* sheet, const QString& to, const QString& amount)
{
    register_.Entry_Debit(true);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible(); }, 3000));
    QKPopUpButton* accounts = sheet->Account_Accounts_Button;
    const int item = accounts->findText(to);
    // findText gives -1 for a name that is not listed; index 0 is refused as well, so the account
    // has to come after the first item.
    ASSERT_GT(item, 0);
    accounts->setCurrentIndex(item);
    // Setting the index in code does not send activated, which a combo box keeps for a choice by
    // the user, so it is emitted here for the handlers that wait for it.
    Q_EMIT accounts->activated(item);
    sheet->Amount_Field->setFocus(Qt::TabFocusReason);
    // With the old text selected, the typed amount replaces it instead of being added to it.
    sheet->Amount_Field->selectAll();
    QTest::keyClicks(sheet->Amount_Field, amount);
    QTest::mouseClick(sheet->OK_Button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 3000));
}

} // namespace

// The duplicate of "To Savings 250.00" goes to Savings too, though the last transfer went to Brokerage: it keeps the
// original's accounts.
TEST_F(RegisterWindowTest, TheDuplicateOfATransferKeepsItsAccounts)
{
    const QList<FixtureAccount> accounts = {
        { "Checking", false, { { 20240301, 1000.0, "Employer" } } },
        { "Savings", false, {} },
        { "Brokerage", false, {} },
    };
    LGRRegisterWindow* window = openWindow(makeFixture("Duplicate", accounts, "Checking"));
    ASSERT_TRUE(window);
    LGRAccountsDocumentController* register_ = window->controller();
    LGREntrySheet* sheet = window->entrySheets()->sheets()->debitSheet;
    transferThroughTheSheet(*register_, sheet, QStringLiteral("Savings"), QStringLiteral("250.00"));
    transferThroughTheSheet(*register_, sheet, QStringLiteral("Brokerage"), QStringLiteral("10.00"));

    std::shared_ptr<LGRAccountEntry> toSavings;
    for (const auto& entry : register_->entryOutlineViewController()->entries())
        if (entry->toFrom() == QLatin1String("Savings"))
            toSavings = entry;
    ASSERT_TRUE(toSavings);
    register_->entryOutlineViewController()->selectEntries({ toSavings });
    activate();
    QAction* duplicate = window->action(QStringLiteral("duplicateEntry_MenuItem"));
    ASSERT_TRUE(duplicate);
    duplicate->trigger();
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible(); }, 3000));
    EXPECT_EQ(sheet->Account_Accounts_Button->currentText(), QStringLiteral("Savings"));
    // The key press below goes to whichever widget has the focus, so the sheet must be the active
    // window first.
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isActiveWindow(); }, 3000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 3000));

    const auto amountsIn = [this](const char* name) {
        // An account is matched by creator and number together; the numeric order makes the joined
        // text predictable.
        return texts(document()->workingDatabasePath(),
            QStringLiteral("SELECT e.amount FROM entries e JOIN accounts a ON e.accountCreator=a.creator AND "
                           "e.accountNumber=a.number WHERE a.name='%1' ORDER BY e.amount")
                .arg(QLatin1String(name))
                .toUtf8()
                .constData())
            .join(' ');
    };
    // One 250.0 comes from the original and one from the duplicate; Checking holds the same
    // amounts negated.
    EXPECT_EQ(amountsIn("Savings"), QStringLiteral("250.0 250.0"));
    EXPECT_EQ(amountsIn("Brokerage"), QStringLiteral("10.0"));
    EXPECT_EQ(amountsIn("Checking"), QStringLiteral("-250.0 -250.0 -10.0 1000.0"));
}

} // namespace windowtest
