#include "document/LGRAccountsDocument.h"
#include "foundation/QKStringEncodings.h"
#include "import/controllers/LGRImportOptionsController.h"
#include "import/readers/LGRImport.h"
#include "import/windows/LGRImportOptionsControls.h"
#include "import/windows/LGRQIFImportFileChooser.h"
#include "model/LGRAccount.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class QIFImportFileChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString package = dir.filePath(QStringLiteral("Chooser.lwaccounts"));
        ASSERT_TRUE(LGRAccountsDocument::createAccountsPackageAtPath(package));
        document = std::make_unique<LGRAccountsDocument>();
        ASSERT_EQ(document->readFromURL(package), 1);
        account = std::make_shared<LGRAccount>();
        account->setName(QStringLiteral("Checking"));
        account->setIdee(document->nextIdee());
        account->setCurrency(document->currency());
        account->setQIFImportEncoding(QKUTF8StringEncoding);
        document->addAccount(account);
        ASSERT_TRUE(account->writeToSQLite3(document->database()));
        controller.setDocument(document.get());
        controller.setAccount(account.get());

        // A bank's export in Windows-1252: é, ü and the euro sign are single bytes that are not UTF-8.
        qifPath = dir.filePath(QStringLiteral("cp1252.qif"));
        QFile file(qifPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("!Type:Bank\r\nD01/02/2003\r\nT-12.50\r\nPCaf\xE9 M\xFCller \x80\r\n^\r\n");
    }

    // The account's encoding as a fresh connection reads it from the working database.
    int64_t storedEncoding()
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(document->workingDatabasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT QIFImportEncoding FROM accounts WHERE creator=? AND number=?", -1, &stmt, nullptr);
        sqlite3_bind_int(stmt, 1, account->idee().creator);
        sqlite3_bind_int(stmt, 2, account->idee().number);
        const int64_t value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return value;
    }

    // Drives the open panel once it is up: picks `encoding` in its pop-up, then the file (or Cancel).
    void answerPanel(uint64_t encoding, bool confirm)
    {
        QTimer::singleShot(0, [this, encoding, confirm] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            auto* accessory = dialog->findChild<LGRQIFImportEncodingAccessory*>();
            ASSERT_TRUE(accessory);
            shownEncoding = LGRImportOptionsControls::selectedEncoding(accessory->encodingButton());
            QComboBox* box = accessory->encodingButton();
            box->setCurrentIndex(box->findData(QVariant::fromValue<qulonglong>(encoding)));
            if (!confirm)
                return dialog->reject();
            dialog->selectFile(qifPath);
            static_cast<QDialog*>(dialog)->accept(); // as the Open button does
        });
    }

    QTemporaryDir dir;
    QString qifPath;
    std::unique_ptr<LGRAccountsDocument> document;
    std::shared_ptr<LGRAccount> account;
    LGRQIFImportController controller;
    uint64_t shownEncoding = 0;
};

TEST_F(QIFImportFileChooserTest, ChosenEncodingIsStoredInTheAccountAndReadsTheFile)
{
    // Cancel: the pop-up showed the account's encoding, and a choice made before cancelling is not kept.
    answerPanel(QKWindowsCP1252StringEncoding, false);
    EXPECT_FALSE(LGRQIFImportFileChooser::chooseAndReadFile(controller));
    EXPECT_EQ(shownEncoding, uint64_t(QKUTF8StringEncoding));
    EXPECT_EQ(account->QIFImportEncoding(), uint64_t(QKUTF8StringEncoding));
    EXPECT_EQ(storedEncoding(), int64_t(QKUTF8StringEncoding));

    answerPanel(QKWindowsCP1252StringEncoding, true);
    const auto chosen = LGRQIFImportFileChooser::chooseAndReadFile(controller);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(QFileInfo(*chosen).fileName(), QStringLiteral("cp1252.qif"));
    EXPECT_EQ(account->QIFImportEncoding(), uint64_t(QKWindowsCP1252StringEncoding));
    EXPECT_EQ(storedEncoding(), int64_t(QKWindowsCP1252StringEncoding)) << "stored before the options window";

    ASSERT_TRUE(controller.import());
    ASSERT_TRUE(controller.ImportOptions_OK());
    const QVariantMap result = controller.import()->parse();
    // A file without an account block gives its entries at the top.
    const QVariantMap entry = result.value(LGRImportKeys::entries).toList().value(0).toMap();
    EXPECT_EQ(entry.value(LGRImportKeys::toFrom).toString(), QStringLiteral("Caf\u00E9 M\u00FCller \u20AC"));

    // The next import offers the encoding the account now keeps.
    answerPanel(QKWindowsCP1252StringEncoding, false);
    LGRQIFImportFileChooser::chooseAndReadFile(controller);
    EXPECT_EQ(shownEncoding, uint64_t(QKWindowsCP1252StringEncoding));
}

} // namespace
