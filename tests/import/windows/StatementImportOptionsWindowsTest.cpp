#include "import/controllers/LGRImportOptionsController.h"
#include "import/readers/LGROFXImport.h"
#include "import/windows/LGRImportDuplicateOptionsBox.h"
#include "import/windows/LGRStatementImportOptionsWindows.h"
#include "model/LGRAccount.h"

#include <QComboBox>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QCheckBox>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

TEST(StatementImportOptionsWindowsTest, OFXFieldsStayDistinctAndOKStoresThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two.ofx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("OFXHEADER:100\r\nENCODING:USASCII\r\n\r\n<OFX><BANKMSGSRSV1>"
               "<STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>111</BANKACCTFROM></STMTRS></STMTTRNRS>"
               "<STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>222</BANKACCTFROM></STMTRS></STMTTRNRS>"
               "</BANKMSGSRSV1></OFX>");
    file.close();
    LGRAccount account;
    LGROFXImportController controller;
    controller.setAccount(&account);
    ASSERT_TRUE(controller.ImportOptions_InitWithFile(path));
    LGROFXImportOptionsWindow window(controller);
    window.populate();
    EXPECT_EQ(window.accountButton()->count(), 2);
    EXPECT_EQ(window.fieldButton(0)->currentData().toInt(), 2) << "the name goes to the description";

    // The payee takes the description: the name moves to the first free field, the category.
    window.fieldButton(1)->setCurrentIndex(window.fieldButton(1)->findData(2));
    Q_EMIT window.fieldButton(1)->activated(window.fieldButton(1)->currentIndex());
    EXPECT_EQ(window.fieldButton(0)->currentData().toInt(), 0);
    // Not importing a field moves nothing else.
    window.fieldButton(2)->setCurrentIndex(window.fieldButton(2)->findData(LGROFXImport::NotImported));
    Q_EMIT window.fieldButton(2)->activated(window.fieldButton(2)->currentIndex());
    EXPECT_EQ(window.fieldButton(3)->currentData().toInt(), 3);

    window.accountButton()->setCurrentIndex(1);
    window.zeroAmountsAsDepositsButton()->setChecked(true);
    QTimer::singleShot(0, &window, &LGROFXImportOptionsWindow::ok);
    EXPECT_EQ(window.runModal(), 1);
    EXPECT_EQ(controller.import()->importAccount(), 1);
    EXPECT_EQ(account.OFXImport_SwapOptions_Payee(), 2);
    EXPECT_EQ(account.OFXImport_SwapOptions_Name(), 0);
    EXPECT_EQ(account.OFXImport_SwapOptions_Memo(), LGROFXImport::NotImported);
    EXPECT_TRUE(account.OFXImportZeroAmountsAsDeposits());

    QTimer::singleShot(0, &window, &QDialog::reject);
    EXPECT_EQ(window.runModal(), 0);
}

TEST(StatementImportOptionsWindowsTest, QuickenWindowStartsWithDebitsAndHandsTheChoicesOver)
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("Home.quicken"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                  "CREATE TABLE Z_METADATA (Z_PLIST BLOB); CREATE TABLE ZACCOUNT (Z_PK INTEGER PRIMARY KEY, ZNAME VARCHAR);"
                  "INSERT INTO ZACCOUNT VALUES (1,'Checking'),(2,'Savings');",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    LGRQuickenImportController controller;
    ASSERT_TRUE(controller.importOptions_InitWithFile(store));
    LGRQuickenImportOptionsWindow window(controller);
    window.populate();
    EXPECT_EQ(window.accountButton()->count(), 2);
    EXPECT_FALSE(window.zeroAmountsAsDepositsButton()->isChecked());
    EXPECT_TRUE(window.importAllCategoriesButton()->isChecked());
    window.accountButton()->setCurrentIndex(1);
    window.zeroAmountsAsDepositsButton()->setChecked(true);
    QTimer::singleShot(0, &window, &LGRQuickenImportOptionsWindow::ok);
    EXPECT_EQ(window.runModal(), 1);
    EXPECT_EQ(controller.import()->importAccount(), 1);
    EXPECT_TRUE(controller.import()->importZeroAmountsAsDeposits());
}

} // namespace
