#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "foundation/QKStringEncodings.h"
#include "import/ImportAccountsTestShell.h"
#include "import/ImportTargetAccount.h"
#include "import/controllers/LGRImportOptionsController.h"
#include "import/readers/LGRImport.h"
#include "import/windows/LGRImportOptionsControls.h"
#include "import/windows/LGRQIFImportFileChooser.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class QIFImportFileChooserTest : public lwtest::ImportTargetAccount {
protected:
    void SetUp() override
    {
        lwtest::ImportTargetAccount::SetUp();
        account->setQIFImportEncoding(QKUTF8StringEncoding);
        ASSERT_TRUE(account->writeToSQLite3(document->database()));
        controller.setDocument(document.get());
        controller.setAccount(account.get());

        // A bank's export in Windows-1252: é, ü and the euro sign are single bytes that are not UTF-8.
        qifPath = writeFile(QStringLiteral("cp1252.qif"),
            "!Type:Bank\r\nD01/01/2003\r\nT-12.50\r\nPCaf\xE9 M\xFCller \x80\r\n^\r\n");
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

    QString qifPath;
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
    EXPECT_EQ(storedSetting("QIFImportEncoding"), int64_t(QKUTF8StringEncoding));

    answerPanel(QKWindowsCP1252StringEncoding, true);
    const auto chosen = LGRQIFImportFileChooser::chooseAndReadFile(controller);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(QFileInfo(*chosen).fileName(), QStringLiteral("cp1252.qif"));
    EXPECT_EQ(account->QIFImportEncoding(), uint64_t(QKWindowsCP1252StringEncoding));
    EXPECT_EQ(storedSetting("QIFImportEncoding"), int64_t(QKWindowsCP1252StringEncoding)) << "stored before the options window";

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

// Text valid as UTF-8 is read as UTF-8 when the panel's encoding was only offered (a stored choice of another file), and
// in the encoding the person picked when they changed the pop-up for this file.
TEST_F(QIFImportFileChooserTest, AnEncodingChangedForThisFileHoldsOverUTF8)
{
    qifPath = writeFile(QStringLiteral("utf8.qif"), "!Type:Bank\r\nD01/01/2003\r\nT-12.50\r\nPCaf\xC3\xA9\r\n^\r\n");
    const struct {
        uint64_t stored;
        uint64_t picked;
        QString payee;
    } cases[] = {
        { QKWindowsCP1252StringEncoding, QKWindowsCP1252StringEncoding, QStringLiteral("Caf\u00E9") },
        { QKUTF8StringEncoding, QKWindowsCP1252StringEncoding, QStringLiteral("Caf\u00C3\u00A9") },
    };
    for (const auto& c : cases) {
        account->setQIFImportEncoding(c.stored);
        answerPanel(c.picked, true);
        ASSERT_TRUE(LGRQIFImportFileChooser::chooseAndReadFile(controller));
        ASSERT_TRUE(controller.import());
        ASSERT_TRUE(controller.ImportOptions_OK());
        const QVariantMap entry =
            controller.import()->parse().value(LGRImportKeys::entries).toList().value(0).toMap();
        EXPECT_EQ(entry.value(LGRImportKeys::toFrom).toString(), c.payee) << "stored " << c.stored;
    }
}

} // namespace

namespace {

// A new document from a QIF file: the pop-up starts at the preference's encoding, the file is read in the one
// chosen, and only a confirmed choice becomes the preference.
TEST(QIFNewDocumentFileChooserTest, ChosenEncodingReadsTheFileAndBecomesThePreference)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("cp1252.qif"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("!Type:Bank\r\nD01/01/2003\r\nT-12.50\r\nPCaf\xE9 M\xFCller \x80\r\n^\r\n");
    }
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    preferences->setQIFImportEncoding(QKUTF8StringEncoding);

    // Shows the panel with the chooser a shell lends, picks `encoding` and then the file, or cancels.
    struct Shell : lwtest::ImportAccountsTestShell {
        std::optional<QString> chooseQIFFile(const QString&, LGRQIFImportAccountsController& controller) override
        {
            QTimer::singleShot(0, [this] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                auto* accessory = dialog ? dialog->findChild<LGRQIFImportEncodingAccessory*>() : nullptr;
                if (!accessory)
                    return;
                shown = LGRImportOptionsControls::selectedEncoding(accessory->encodingButton());
                QComboBox* box = accessory->encodingButton();
                box->setCurrentIndex(box->findData(QVariant::fromValue<qulonglong>(QKWindowsCP1252StringEncoding)));
                if (!file)
                    return dialog->reject();
                dialog->selectFile(*file);
                static_cast<QDialog*>(dialog)->accept();
            });
            return LGRQIFImportFileChooser::chooseFileForNewDocument(controller);
        }
        uint64_t shown = 0;
    };

    Shell cancelled;
    LGRQIFImportAccountsController first(&cancelled);
    first.Run();
    EXPECT_EQ(cancelled.shown, uint64_t(QKUTF8StringEncoding));
    EXPECT_FALSE(cancelled.document);
    EXPECT_EQ(preferences->QIFImportEncoding(), uint64_t(QKUTF8StringEncoding)) << "a cancelled choice is not kept";

    Shell shell;
    shell.file = path;
    LGRQIFImportAccountsController controller(&shell);
    controller.Run();
    EXPECT_EQ(shell.shown, uint64_t(QKUTF8StringEncoding));
    ASSERT_TRUE(shell.document);
    EXPECT_EQ(preferences->QIFImportEncoding(), uint64_t(QKWindowsCP1252StringEncoding));
    const LGRAccountList accounts = shell.document->accounts();
    ASSERT_EQ(accounts.size(), 1);
    ASSERT_EQ(accounts.first()->allEntries().size(), 1);
    EXPECT_EQ(accounts.first()->allEntries().first()->toFrom(), QStringLiteral("Caf\u00E9 M\u00FCller \u20AC"));
}

} // namespace
