#include "import/readers/ImportTestSupport.h"
#include "foundation/QKStringEncodings.h"
#include "import/controllers/LGRImportOptionsController.h"
#include "import/windows/LGRImportOptionsControls.h"
#include "import/windows/LGRTextImportOptionsWindow.h"
#include "model/LGRAccount.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using importtest::writeFile;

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
    EXPECT_EQ(window.previewTable()->model()->rowCount(), 3);
    window.skipFirstRowsField()->setValue(1);
    EXPECT_EQ(window.previewTable()->model()->rowCount(), 2) << "the preview follows the skip count";
    EXPECT_EQ(window.previewTable()->model()->index(0, 0).data().toString(), QStringLiteral("2"));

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
    EXPECT_EQ(window.previewTable()->model()->index(0, 2).data().toString(), QStringLiteral("Café Müller"));
    window.columnButton(1)->setCurrentIndex(window.columnButton(1)->findData(60));

    const int latin = window.encodingButton()->findData(QVariant::fromValue<qulonglong>(QKISOLatin1StringEncoding));
    window.encodingButton()->setCurrentIndex(latin);
    Q_EMIT window.encodingButton()->activated(latin);
    ASSERT_EQ(LGRImportOptionsControls::selectedEncoding(window.encodingButton()), uint64_t(QKISOLatin1StringEncoding));
    EXPECT_EQ(window.previewTable()->model()->index(0, 2).data().toString(), QStringLiteral("CafÃ© MÃ¼ller"));
    EXPECT_EQ(window.columnButton(1)->currentData().toInt(), 60) << "the column's field stays";
    window.thousandsSeparatorComboBox()->setCurrentText(QStringLiteral(","));
    window.decimalSeparatorComboBox()->setCurrentText(QStringLiteral("."));
    window.ok();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(account.textImportEncoding(), uint64_t(QKISOLatin1StringEncoding));
}

// The window over a UTF-8 file read for the account, filled and shown as the import command shows it; no window when
// the file cannot be read or the window does not come up.
struct ShownWindow {
    LGRTextImportController controller;
    std::unique_ptr<LGRTextImportOptionsWindow> window;
    ShownWindow(LGRAccount& account, const QString& path)
    {
        controller.setAccount(&account);
        if (!controller.ImportOptions_InitWithFileDataFormatEncoding(path, 0, QKUTF8StringEncoding))
            return;
        window = std::make_unique<LGRTextImportOptionsWindow>(controller);
        window->populate();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            window.reset();
    }
};

// Where a widget stands in its window.
QRect inWindow(const QWidget* widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// Every field pop-up stands over its own column and is exactly as wide, wherever the table is scrolled.
void expectPopUpsOverTheirColumns(const LGRTextImportOptionsWindow& window)
{
    const QTableView* table = window.previewTable();
    const QRect viewport = inWindow(table->viewport());
    for (int i = 0; i < window.columnButtonCount(); ++i) {
        SCOPED_TRACE(i);
        const QRect button = inWindow(window.columnButton(i));
        EXPECT_EQ(button.left(), viewport.left() + table->columnViewportPosition(i + 1));
        EXPECT_EQ(button.width(), table->columnWidth(i + 1));
        EXPECT_LE(button.bottom(), viewport.top()) << "it stands above the rows";
    }
}

// A bank's export with sixteen columns: the window fits the screen, each field pop-up stands over its column at its
// width and goes with it as the table scrolls; a person tabbing along the pop-ups sees each one as it is reached,
// and what is typed there is the column's field.
TEST(TextImportOptionsWindowTest, EachFieldPopUpStandsOverItsColumnWithinTheScreen)
{
    QTemporaryDir dir;
    QByteArray csv = "Date,Payee,Amount,Memo,Category,Check,Type,Status,Balance,Reference,Account,Currency,Rate,"
                     "Fee,Tags,Notes\n";
    for (int row = 1; row <= 3; ++row)
        csv += "1/" + QByteArray::number(row) + "/2020,City Apartments,-1200.00,Rent for May,Home:Rent,10"
            + QByteArray::number(row) + ",DEBIT,cleared,3400.00,REF" + QByteArray::number(row)
            + ",Checking,USD,1.0,0.00,home,\n";
    LGRAccount account;
    ShownWindow shown(account, writeFile(dir, QStringLiteral("bank.csv"), csv));
    ASSERT_TRUE(shown.window);
    LGRTextImportOptionsWindow& window = *shown.window;
    ASSERT_EQ(window.columnButtonCount(), 16);

    const QRect screen = window.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window.frameGeometry())) << "the window fits the screen";
    const QPushButton* ok = window.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    EXPECT_TRUE(screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()))) << "OK is on screen";
    QTableView* table = window.previewTable();
    EXPECT_GT(table->horizontalScrollBar()->maximum(), 0) << "the columns the window has no room for scroll";
    EXPECT_TRUE(table->horizontalHeader()->model()->headerData(0, Qt::Horizontal).toString().isEmpty())
        << "the row numbers' column is not headed by a number";
    expectPopUpsOverTheirColumns(window);
    for (int i = 0; i < 16; ++i)
        EXPECT_GE(table->columnWidth(i + 1), LGRTextImportFieldHeader::buttonWidth(window.columnButton(i)))
            << "column " << i << " shows its field's name whole";
    EXPECT_GE(table->columnWidth(2), table->fontMetrics().horizontalAdvance(QStringLiteral("City Apartments")))
        << "a payee shows whole";

    // The keys go along the pop-ups from the first; each one reached is scrolled into sight.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.columnButton(0)->hasFocus(); }, 2000));
    for (int i = 1; i < 16; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(window.columnButton(15)->hasFocus());
    EXPECT_GT(table->horizontalScrollBar()->value(), 0);
    const QRect last = inWindow(window.columnButton(15));
    const QRect viewport = inWindow(table->viewport());
    EXPECT_GE(last.left(), viewport.left());
    EXPECT_LE(last.right(), viewport.right()) << "the last pop-up is in sight";
    expectPopUpsOverTheirColumns(window);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Skip"));
    table->horizontalScrollBar()->setValue(0);
    expectPopUpsOverTheirColumns(window);

    window.thousandsSeparatorComboBox()->setCurrentText(QStringLiteral(","));
    window.decimalSeparatorComboBox()->setCurrentText(QStringLiteral("."));
    window.ok();
    ASSERT_EQ(window.result(), QDialog::Accepted);
    ASSERT_EQ(account.textImportDataLayout().size(), 16);
    EXPECT_EQ(account.textImportDataLayout().at(15), -10) << "the field typed in the last column's pop-up";
}

// A file with no rows, or with bytes no text holds (a program or a picture chosen by mistake), says so in place of
// the table, offers no pop-ups, and leaves the account's column layout as it was for the next file.
TEST(TextImportOptionsWindowTest, AFileWithoutRowsOrNotTextSaysSo)
{
    const struct {
        const char* name;
        QByteArray bytes;
        const char* said;
    } cases[] = { { "empty.csv", "", "no rows" }, { "blank.csv", "\n\r\n\n", "no rows" },
        { "program.csv", QByteArray::fromHex("7f454c46020101000000002c22000a03003e0001000000102c"),
            "can't be read as text" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        LGRAccount account;
        account.setTextImportDataLayout(QList<int32_t>({ 20, 60, 0 }));
        ShownWindow shown(account, writeFile(dir, QString::fromLatin1(c.name), c.bytes));
        ASSERT_TRUE(shown.window);
        LGRTextImportOptionsWindow& window = *shown.window;
        EXPECT_EQ(window.columnButtonCount(), 0);
        EXPECT_FALSE(window.previewTable()->isVisible());
        ASSERT_TRUE(window.noDataField()->isVisible());
        EXPECT_TRUE(window.noDataField()->text().contains(QString::fromLatin1(c.name)));
        EXPECT_TRUE(window.noDataField()->text().contains(QString::fromLatin1(c.said)))
            << window.noDataField()->text().toStdString();
        window.thousandsSeparatorComboBox()->setCurrentText(QStringLiteral(","));
        window.decimalSeparatorComboBox()->setCurrentText(QStringLiteral("."));
        window.ok();
        EXPECT_EQ(window.result(), QDialog::Accepted);
        EXPECT_EQ(account.textImportDataLayout(), QList<int32_t>({ 20, 60, 0 }));
    }
}

// Text in an encoding not guessed reads as bytes no text holds until the person chooses its encoding; then its rows
// show.
TEST(TextImportOptionsWindowTest, TextNotReadInItsEncodingShowsOnceItIsChosen)
{
    QTemporaryDir dir;
    const QString text = QStringLiteral("1/2/2020,City Apartments,-1200\n");
    const QByteArray littleEndian(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    LGRAccount account;
    ShownWindow shown(account, writeFile(dir, QStringLiteral("wide.csv"), littleEndian));
    ASSERT_TRUE(shown.window);
    LGRTextImportOptionsWindow& window = *shown.window;
    ASSERT_TRUE(window.noDataField()->isVisible());
    EXPECT_TRUE(window.noDataField()->text().contains(QStringLiteral("another encoding")));

    const int wide = window.encodingButton()->findData(QVariant::fromValue<qulonglong>(QKUTF16LittleEndianStringEncoding));
    ASSERT_GE(wide, 0);
    window.encodingButton()->setCurrentIndex(wide);
    Q_EMIT window.encodingButton()->activated(wide);
    EXPECT_FALSE(window.noDataField()->isVisible());
    EXPECT_EQ(window.columnButtonCount(), 3);
    ASSERT_GT(window.previewTable()->model()->rowCount(), 0);
    EXPECT_EQ(window.previewTable()->model()->index(0, 2).data().toString(), QStringLiteral("City Apartments"));
}

} // namespace

// On a netbook's screen (1024 x 600) with large letters, the window is no wider than the screen: its choices stand one
// above the other, and each choice the keys reach comes whole into view, the window's buttons on it.
TEST(TextImportOptionsWindowTest, TheWindowFitsANetbooksScreenWithEveryChoiceInReach)
{
    QTemporaryDir dir;
    const QByteArray csv = "Date,Payee,Amount\n1/1/2020,City Apartments,-1200.00\n1/2/2020,Corner Grocer,-54.20\n";
    LGRAccount account;
    ShownWindow shown(account, writeFile(dir, QStringLiteral("small.csv"), csv));
    ASSERT_TRUE(shown.window);
    LGRTextImportOptionsWindow& window = *shown.window;
    QFont large = window.font();
    large.setPointSizeF(large.pointSizeF() * 1.8);
    window.setFont(large);
    QApplication::processEvents();
    const QSize netbook(1024 - 16, 600 - 48);
    EXPECT_LE(window.minimumSizeHint().width(), netbook.width()) << "the window's least width";
    EXPECT_LE(window.minimumSizeHint().height(), netbook.height()) << "the window's least height";
    window.resize(window.minimumSizeHint().expandedTo(QSize(netbook.width(), 0)).boundedTo(netbook));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QApplication::processEvents();
    for (const QDialogButtonBox::StandardButton which : { QDialogButtonBox::Ok, QDialogButtonBox::Cancel }) {
        const QPushButton* button = window.findChild<QDialogButtonBox*>()->button(which);
        EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect()) << button->text().toStdString();
    }
    QWidget* first = QApplication::focusWidget();
    ASSERT_TRUE(first);
    for (int step = 0; step < 60; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        QWidget* reached = QApplication::focusWidget();
        if (reached == first)
            break;
        if (window.previewTable()->isAncestorOf(reached) || reached == window.previewTable())
            continue;
        EXPECT_EQ(reached->visibleRegion().boundingRect(), reached->rect())
            << reached->metaObject()->className() << " " << reached->accessibleName().toStdString() << " at Tab "
            << step;
    }
}
