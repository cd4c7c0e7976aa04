/*
 * Clicks and types in the print options view and follows each choice to the print view and to the
 * document's print settings. The fixture connects the options view to both and then loads its
 * starting values from the shared preferences. Those preferences outlive a single test, so they
 * are set to known values first and put back at the end.
 */
#include "support/QtPrinters.h"
#include "document/AccountsDocumentFixture.h"

#include "preferences/LGRPreferences.h"
#include "output/LGRAccountEntryPrintAccessoryView.h"
#include "output/LGRAccountEntryPrintView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace documenttest;

namespace {

using Accessory = LGRAccountEntryPrintAccessoryView;

class PrintAccessoryTest : public AccountsDocumentTest {
protected:
    void SetUp() override
    {
        AccountsDocumentTest::SetUp();
        LGRPreferences* preferences = LGRPreferences::sharedPreferences();
        // Saved before the lines below overwrite them, so that TearDown can restore what was
        // there.
        savedMode = preferences->entryPrintLayoutMode();
        savedSize = preferences->entryPrintFontSize();
        // Mode 0 fits the page width and mode 1 uses a fixed font size, as the two layout buttons
        // show in the tests. The size box can be used only in mode 1.
        preferences->setEntryPrintLayoutMode(0);
        preferences->setEntryPrintFontSize(10);
        package = makePackage(QStringLiteral("Household"));
        document = open(package);
        ASSERT_TRUE(document);
        accessory.setPrintView(&printView);
        accessory.setDocument(document.get());
        accessory.awakeFromPreferences();
        accessory.show();
    }

    void TearDown() override
    {
        LGRPreferences::sharedPreferences()->setEntryPrintLayoutMode(savedMode);
        LGRPreferences::sharedPreferences()->setEntryPrintFontSize(savedSize);
        document.reset();
        AccountsDocumentTest::TearDown();
    }

    // Leaves the text typed but not confirmed; a test presses Return itself or checks what happens
    // without it. Selecting everything first makes the typed text replace the size shown instead
    // of adding to it.
    void typeSize(const QString& text)
    {
        QLineEdit* field = accessory.fontSizeBox()->lineEdit();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    int savedMode = 0;
    int savedSize = 10;
    QString package;
    std::unique_ptr<LGRAccountsDocument> document;
    LGRAccountEntryPrintView printView;
    // Declared after printView, which it points to, so it is destroyed first.
    Accessory accessory;
};

// Every option change goes to the print view at once and into the document's print settings, which the document
// keeps on disk; the preferences stay as they were until a print completes.
TEST_F(PrintAccessoryTest, OptionsReachTheViewAndTheDocumentsPrintSettingsOnDisk)
{
    QSignalSpy previews(&accessory, &Accessory::previewNeedsUpdate);
    EXPECT_FALSE(accessory.fontSizeBox()->isEnabled());
    accessory.fixedFontSizeButton()->click();
    EXPECT_TRUE(accessory.fontSizeBox()->isEnabled());
    typeSize(QStringLiteral("12"));
    QTest::keyClick(accessory.fontSizeBox()->lineEdit(), Qt::Key_Return);
    accessory.useShortestDateFormatButton()->click();
    // The box is set to the opposite of the wanted state and then clicked, so the click always
    // makes a real change whatever the default was. Here checked becomes unchecked; the two grid
    // line boxes below go the other way.
    accessory.printSplitLineItemsButton()->setChecked(true);
    accessory.printSplitLineItemsButton()->click();
    accessory.printHorizontalGridLinesButton()->setChecked(false);
    accessory.printHorizontalGridLinesButton()->click();
    accessory.printVerticalGridLinesButton()->setChecked(false);
    accessory.printVerticalGridLinesButton()->click();
    // Six options change: layout, size, date format, split items and both kinds of grid line.
    // Setting a box before its click may ask for a preview too, so 6 is a lower bound.
    EXPECT_GE(previews.count(), 6);

    EXPECT_EQ(printView.layoutMode(), 1);
    EXPECT_EQ(printView.entryFontSize(), 12);
    EXPECT_TRUE(printView.useShortestDateFormat());
    EXPECT_FALSE(printView.printSplitLineItems());
    EXPECT_TRUE(printView.printHorizontalGridLines());
    EXPECT_TRUE(printView.printVerticalGridLines());
    // The print view is at mode 1 and size 12 by now, but the preferences must still hold the 0
    // and 10 from SetUp.
    EXPECT_EQ(LGRPreferences::sharedPreferences()->entryPrintLayoutMode(), 0);
    EXPECT_EQ(LGRPreferences::sharedPreferences()->entryPrintFontSize(), 10);

    // The document is written, destroyed and opened again, so the settings checked below come from
    // disk and not from memory.
    ASSERT_NO_FATAL_FAILURE(writeBack(*document));
    document.reset();
    auto reopened = open(package);
    ASSERT_TRUE(reopened);
    const QVariantMap settings = reopened->printInfo();
    EXPECT_EQ(settings.value(Accessory::layoutModeKey).toInt(), 1);
    EXPECT_EQ(settings.value(Accessory::fontSizeKey).toInt(), 12);
    EXPECT_EQ(settings.value(Accessory::useShortestDateFormatKey), QVariant(true));
    EXPECT_EQ(settings.value(Accessory::printSplitLineItemsKey), QVariant(false));
    EXPECT_EQ(settings.value(Accessory::printHorizontalGridLinesKey), QVariant(true));
    EXPECT_EQ(settings.value(Accessory::printVerticalGridLinesKey), QVariant(true));
    // This test never touches the update preview option; it is stored as on all the same.
    EXPECT_EQ(settings.value(Accessory::updatePreviewKey), QVariant(true));
}

// A size below one point or no number puts the size in force back; any whole size of one point or more is taken,
// also beyond the list's 16.
TEST_F(PrintAccessoryTest, OnlyWholeSizesOfOnePointOrMoreAreTaken)
{
    accessory.fixedFontSizeButton()->click();
    struct Case {
        QString typed;
        int size;
    };
    for (const Case& c : { Case { "0", 10 }, Case { "-3", 10 }, Case { "abc", 10 }, Case { "20", 20 } }) {
        // Each case starts from 10, so a rejected entry must show 10 again and can't pass on a
        // size left by the case before.
        accessory.setFontSize(10);
        typeSize(c.typed);
        QTest::keyClick(accessory.fontSizeBox()->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(printView.entryFontSize(), c.size) << c.typed.toStdString();
        EXPECT_EQ(accessory.fontSizeBox()->currentText(), QString::number(c.size)) << c.typed.toStdString();
        // The view, the box and the document have to agree: after "abc" all three say 10, after
        // "20" all three say 20.
        EXPECT_EQ(document->printInfo().value(Accessory::fontSizeKey).toInt(), c.size) << c.typed.toStdString();
    }
}

// Switching the layout while a size is being typed takes the typed size first.
TEST_F(PrintAccessoryTest, SwitchingTheLayoutTakesASizeBeingTyped)
{
    accessory.fixedFontSizeButton()->click();
    // Return is not pressed, so 14 is only text in the box when the layout button is clicked. It
    // must reach the print view before the box is disabled.
    typeSize(QStringLiteral("14"));
    accessory.fitToWidthButton()->click();
    EXPECT_EQ(printView.entryFontSize(), 14);
    EXPECT_EQ(printView.layoutMode(), 0);
    EXPECT_FALSE(accessory.fontSizeBox()->isEnabled());
}

} // namespace
