/*
 * Runs the QIF options window over a real controller and a bare account, with no database behind
 * them. The fixture has the controller read a sample export; each test then fills a window from
 * it, sets the controls as a person would and ends with ok() or runModal(). The chosen statement
 * account is read back from the controller's import, the other choices from the account.
 */
#include "foundation/QKStringEncodings.h"
#include "import/controllers/LGRImportOptionsController.h"
#include "import/windows/LGRImportDuplicateOptionsBox.h"
#include "import/windows/LGRQIFImportOptionsWindow.h"
#include "model/LGRAccount.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class QIFImportOptionsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        controller.setAccount(&account);
        ASSERT_TRUE(controller.ImportOptions_InitWithFileEncoding(
            lwtest::testDataPath(QStringLiteral("import/qif/bank-export.qif")), QKUTF8StringEncoding));
    }
    // Declared before the controller, which is given its address, so that it is destroyed after
    // it.
    LGRAccount account;
    LGRQIFImportController controller;
};

TEST_F(QIFImportOptionsWindowTest, OKStoresTheChoicesAndRefusesEqualSeparators)
{
    LGRQIFImportOptionsWindow window(controller);
    window.populate();
    EXPECT_EQ(window.accountButton()->count(), 2);
    EXPECT_EQ(window.accountButton()->itemText(1), QStringLiteral("savings"));

    window.accountButton()->setCurrentIndex(1);
    window.dateFormatButton()->setCurrentIndex(window.dateFormatButton()->findData(12));
    window.decimalSeparatorComboBox()->setCurrentText(QStringLiteral(","));
    window.thousandsSeparatorComboBox()->setCurrentText(QStringLiteral(","));
    window.duplicatesBox()->findDuplicatesButton()->setChecked(false);
    EXPECT_FALSE(window.duplicatesBox()->onlyDateAndAmountButton()->isEnabled());
    window.duplicatesBox()->onlyDateAndAmountButton()->setChecked(true);
    window.zeroAmountsAsDepositsButton()->setChecked(true);

    window.ok();
    // isHidden() reads the label's own state; isVisible() would be false here in any case, as the
    // window is never shown.
    EXPECT_FALSE(window.refusalLabel()->isHidden()) << "equal separators are refused";
    EXPECT_NE(window.result(), QDialog::Accepted);
    EXPECT_EQ(account.QIFImportDateFormat(), 0) << "nothing is stored while refused";

    window.thousandsSeparatorComboBox()->setCurrentText(QStringLiteral("."));
    window.ok();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(account.QIFImportDateFormat(), 12);
    EXPECT_EQ(account.QIFImportDecimalSeparator(), QStringLiteral(","));
    EXPECT_TRUE(account.QIFImportZeroAmountsAsDeposits());
    EXPECT_FALSE(account.QIFImport_FindDuplicates());
    EXPECT_EQ(account.QIFImport_FindDuplicatesStyle(), 1) << "a disabled box still counts";
    EXPECT_EQ(controller.import()->importAccount(), 1);
}

TEST_F(QIFImportOptionsWindowTest, DestinationsStayDistinctAndCancelAnswersZero)
{
    LGRQIFImportOptionsWindow window(controller);
    window.populate();
    // The memo field takes to/from, which the payee field had: the payee field takes the free description.
    window.destinationButton(2)->setCurrentIndex(window.destinationButton(2)->findData(1));
    // setCurrentIndex() doesn't emit activated(), which Qt keeps for a person's choice, so the
    // test emits it to set off the exchange: memo now holds 1, payee goes from 1 to 2 and the
    // first pop-up keeps 0.
    Q_EMIT window.destinationButton(2)->activated(window.destinationButton(2)->currentIndex());
    EXPECT_EQ(window.destinationButton(1)->currentData().toInt(), 2);
    EXPECT_EQ(window.destinationButton(0)->currentData().toInt(), 0);

    // runModal() blocks, so the answer is queued first and arrives inside the dialog's own event
    // loop.
    QTimer::singleShot(0, &window, &QDialog::reject);
    EXPECT_EQ(window.runModal(), 0);
    QTimer::singleShot(0, &window, &LGRQIFImportOptionsWindow::ok);
    EXPECT_EQ(window.runModal(), 1);
    EXPECT_EQ(account.QIFImport_SwapOptions_ToFrom(), 2);
}

} // namespace
