/*
 * Runs the print and page setup commands with the print panel, print dialog and page setup dialog
 * answered in code. A completed print goes to a PDF file in a temporary folder, and its text is
 * read back to check rows and footer. Tests call answerPanels before printing, and its flag
 * decides between going on and cancelling. What is kept afterwards is checked in the preferences
 * and in the document's print settings.
 */
#include "FileMenuFixture.h"

#include "preferences/LGRPreferences.h"
#include "model/recurring/LGRFilter.h"
#include "output/LGRAccountEntryPrintAccessoryView.h"
#include "output/LGRPrintPanel.h"
#include "interface/print/LGRPrintInfo.h"

#include <QPageSetupDialog>

#include <QComboBox>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace filemenutest;

namespace {

class PrintCommandTest : public FileMenuTest {
protected:
    void SetUp() override
    {
        FileMenuTest::SetUp();
        preferences = LGRPreferences::sharedPreferences();
        preferences->setEntryPrintLayoutMode(0);
        preferences->setEntryPrintFontSize(10);
        showRegister(checking->allEntries());
    }

    // The panel answered: `change` runs on it, then it goes on (or is cancelled); the print dialog sends the pages
    // to a PDF file.
    void answerPanels(bool goOn, std::function<void(LGRPrintPanel&)> change = {})
    {
        // goOn and change are copied into the handler because it runs later, after answerPanels
        // has returned.
        commands->panels().runPrintPanel = [this, goOn, change](LGRPrintPanel& panel) {
            ++panelsShown;
            // The preview is updated here so that its pages can be counted before change alters
            // any option.
            panel.preview()->updatePreview();
            previewPages = panel.previewPageCount();
            if (change)
                change(panel);
            return goOn;
        };
        commands->panels().runPrintDialog = [this](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out.filePath(QStringLiteral("printed.pdf")));
            return true;
        };
    }

    LGRPreferences* preferences = nullptr;
    QTemporaryDir out;
    int panelsShown = 0;
    // Stays -1 until a panel has been shown, so a count above 0 proves that the preview was laid
    // out.
    int previewPages = -1;
};

TEST_F(PrintCommandTest, CompletedPrintKeepsItsOptionsAndPrintsTheListInFront)
{
    auto bills = std::make_shared<LGRFilter>();
    bills->setName(QStringLiteral("Bills"));
    listInFront->smartFolder = bills;
    // The same 47.5 as the sum of the three entries, so the footer must show it twice, as total
    // and as balance.
    listInFront->filteredBalance = 47.5;
    checking->cacheRunningBalances();
    answerPanels(true, [](LGRPrintPanel& panel) {
        panel.accessory()->fixedFontSizeButton()->click();
        panel.setOrientation(QPageLayout::Landscape);
    });
    EXPECT_TRUE(commands->print());
    EXPECT_EQ(gate(), 0);
    EXPECT_EQ(panelsShown, 1);
    EXPECT_EQ(preferences->entryPrintLayoutMode(), 1);
    // The closing "-" makes pdftotext write to standard output, which run returns. If the tool is
    // not installed the text is empty and the row checks fail.
    const QString text = run(
        QStringLiteral("pdftotext"), { QStringLiteral("-layout"), out.filePath(QStringLiteral("printed.pdf")), "-" });
    for (const char* row : { "Opening pay", "Café au lait", "Ωmega books" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(row))) << row;
    // The footer names the account and its smart folder, the list's total and the account's balance.
    EXPECT_TRUE(text.contains(
        QRegularExpression(QStringLiteral(R"(Checking:\s+Bills • Total:\s+\S*\s*47\.50 • Balance:\s+\S*\s*47\.50)"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1")));
    // The paper and orientation chosen stay with the document.
    EXPECT_EQ(document()->printInfo().value(QStringLiteral("NSOrientation")).toInt(), 1);
}

TEST_F(PrintCommandTest, CancelSummaryAndNothingInFrontLeaveEverythingAsItWas)
{
    // The whole set of preferences is compared, so a change to any of them is noticed, not just to
    // layout and size.
    const QVariantMap before = preferences->asDictionary();
    // Cancelled after switching to a fixed font size: the preferences keep their values.
    answerPanels(false, [](LGRPrintPanel& panel) { panel.accessory()->fixedFontSizeButton()->click(); });
    EXPECT_FALSE(commands->print());
    EXPECT_EQ(gate(), 0);
    EXPECT_GT(previewPages, 0);
    EXPECT_EQ(preferences->asDictionary(), before);
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("printed.pdf"))));

    // The summary tab in front: its report prints, no panel of ours.
    int summaries = 0;
    // The register list is still set at this point, so this also shows that a summary in front
    // takes precedence over it.
    commands->hooks().summaryInFront = [] { return true; };
    commands->hooks().printSummary = [&] {
        EXPECT_EQ(gate(), 1); // held while the report prints
        ++summaries;
    };
    // The cancelled print above already counted one panel.
    panelsShown = 0;
    commands->print();
    EXPECT_EQ(summaries, 1);
    EXPECT_EQ(panelsShown, 0);
    EXPECT_EQ(gate(), 0);

    // Neither a summary nor an entry list: nothing.
    commands->hooks().summaryInFront = [] { return false; };
    listInFront.reset();
    EXPECT_FALSE(commands->print());
    EXPECT_EQ(panelsShown, 0);
    EXPECT_EQ(gate(), 0);
    EXPECT_EQ(preferences->asDictionary(), before);
}

TEST_F(PrintCommandTest, PageSetupStoresTheChosenPaperInTheDocument)
{
    commands->panels().runPageSetup = [](QPageSetupDialog& dialog) {
        // The choice is made on the dialog's printer, and the command takes the paper from there
        // once the handler returns true.
        dialog.printer()->setPageSize(QPageSize(QPageSize::A4));
        dialog.printer()->setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    commands->fileMenu(LGRFileMenuCommands::PageSetup);
    const LGRPrintInfo info = LGRPrintInfo::fromDictionary(document()->printInfo());
    // A4 is 595 by 842 points, so landscape gives 842 by 595.
    EXPECT_EQ(info.paperSize().toSize(), QSize(842, 595));
    // Cancelled: nothing changes.
    const QVariantMap kept = document()->printInfo();
    // The printer is changed to portrait before the handler returns false, so the document keeps
    // its settings only if the command ignores the printer after a cancel.
    commands->panels().runPageSetup = [](QPageSetupDialog& dialog) {
        dialog.printer()->setPageOrientation(QPageLayout::Portrait);
        return false;
    };
    commands->pageSetup();
    EXPECT_EQ(document()->printInfo(), kept);
}

} // namespace
