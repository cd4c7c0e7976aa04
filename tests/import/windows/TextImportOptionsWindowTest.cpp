#include "foundation/QKStringEncodings.h"
#include "import/controllers/LGRImportOptionsController.h"
#include "import/windows/LGRImportOptionsControls.h"
#include "import/windows/LGRTextImportOptionsWindow.h"
#include "model/LGRAccount.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

TEST(TextImportOptionsWindowTest, ColumnsSkipRuleAndOK)
{
    QTemporaryDir dir;
    const QString path = writeFile(
        dir, QStringLiteral("bank.csv"), "Date,Memo,Kind,Amount\n1/2/2020,Rent,DEBIT,500\n1/3/2020,Pay,credit,900\n");
    LGRAccount account;
    LGRTextImportController controller;
    controller.setAccount(&account);
    ASSERT_TRUE(controller.ImportOptions_InitWithFileDataFormatEncoding(path, 0, QKUTF8StringEncoding));
    LGRTextImportOptionsWindow window(controller);
    window.populate();
    ASSERT_TRUE(window.columnButton(3));
    EXPECT_EQ(window.previewTable()->rowCount(), 3);
    window.skipFirstRowsField()->setValue(1);
    EXPECT_EQ(window.previewTable()->rowCount(), 2) << "the preview follows the skip count";
    EXPECT_EQ(window.previewTable()->item(0, 0)->text(), QStringLiteral("2"));

    const QList<int32_t> layout = { 20, 30, -10, 0 };
    for (int i = 0; i < 4; ++i)
        window.columnButton(i)->setCurrentIndex(window.columnButton(i)->findData(layout.at(i)));
    window.entryKindRuleButton()->setChecked(true);
    window.entryKindRuleFieldButton()->setCurrentIndex(2);
    Q_EMIT window.entryKindRuleFieldButton()->activated(2);
    EXPECT_EQ(window.entryKindRuleValueButton()->count(), 2);
    window.entryKindRuleValueButton()->setCurrentIndex(window.entryKindRuleValueButton()->findText(QStringLiteral("DEBIT")));
    window.decimalSeparatorComboBox()->setCurrentText(QStringLiteral("."));
    window.thousandsSeparatorComboBox()->setCurrentText(QStringLiteral("."));
    window.ok();
    EXPECT_NE(window.result(), QDialog::Accepted) << "equal separators are refused";
    window.thousandsSeparatorComboBox()->setCurrentText(QStringLiteral(","));
    window.ok();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(account.textImportDataLayout(), layout);
    EXPECT_EQ(account.textImportSkipFirstRows(), 1);
    EXPECT_TRUE(account.textImportEntryKindRuleEnabled());
    EXPECT_EQ(account.textImportEntryKindRuleValue(), QStringLiteral("DEBIT"));
    EXPECT_EQ(account.textImportEntryKindRuleFieldName(), QStringLiteral("Kind"));
}

// A UTF-8 file read for an account that still holds the old one-byte default shows its accents, and the window says
// which encoding it used; typing another encoding's name there reads the file again in it, keeping the columns.
TEST(TextImportOptionsWindowTest, TheEncodingUsedIsShownAndCanBeChanged)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("utf8.csv"), "1/2/2020,Caf\xC3\xA9 M\xC3\xBCller,-5\n");
    LGRAccount account;
    account.setTextImportEncoding(QKMacOSRomanStringEncoding);
    LGRTextImportController controller;
    controller.setAccount(&account);
    ASSERT_TRUE(controller.ImportOptions_InitWithFileDataFormatEncoding(path, 0, account.textImportEncoding()));
    LGRTextImportOptionsWindow window(controller);
    window.populate();
    window.show();
    EXPECT_EQ(LGRImportOptionsControls::selectedEncoding(window.encodingButton()), uint64_t(QKUTF8StringEncoding));
    EXPECT_EQ(window.previewTable()->item(0, 2)->text(), QStringLiteral("Café Müller"));
    window.columnButton(1)->setCurrentIndex(window.columnButton(1)->findData(60));

    const int latin = window.encodingButton()->findData(QVariant::fromValue<qulonglong>(QKISOLatin1StringEncoding));
    window.encodingButton()->setCurrentIndex(latin);
    Q_EMIT window.encodingButton()->activated(latin);
    ASSERT_EQ(LGRImportOptionsControls::selectedEncoding(window.encodingButton()), uint64_t(QKISOLatin1StringEncoding));
    EXPECT_EQ(window.previewTable()->item(0, 2)->text(), QStringLiteral("CafÃ© MÃ¼ller"));
    EXPECT_EQ(window.columnButton(1)->currentData().toInt(), 60) << "the column's field stays";
    window.thousandsSeparatorComboBox()->setCurrentText(QStringLiteral(","));
    window.decimalSeparatorComboBox()->setCurrentText(QStringLiteral("."));
    window.ok();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(account.textImportEncoding(), uint64_t(QKISOLatin1StringEncoding));
}

} // namespace
