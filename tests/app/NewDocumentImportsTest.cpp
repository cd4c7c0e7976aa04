// New from another program's file, as the shell installs it: the file panel, the QIF options window and the save
// panel offering the file's name, ending in a document that holds the file's accounts.

#include "ShellFixture.h"

#include "app/LGRNewDocumentImports.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>

namespace shelltest {
namespace {

class NewDocumentImports : public Shell {
protected:
    void SetUp() override
    {
        Shell::SetUp();
        makeController().applicationDidFinishLaunching();
        settle();
        LGRNewDocumentImports::install(documentController());
        qif = documents + QStringLiteral("/Bank Export.qif");
        QFile file(qif);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("!Account\nNChecking\nTBank\n^\n!Type:Bank\nD01/20/2024\nT-12.50\nPGrocer\nLFood\n^\n"
                   "D01/23/2024\nT1,000.00\nPEmployer\nLSalary\n^\n");
    }
    // Answers the options window once it is up: first with equal separators (refused, the window stays), then as
    // it was filled.
    void answerOptionsWindow()
    {
        QTimer::singleShot(50, [this] {
            auto* window = qobject_cast<LGRQIFNewDocumentOptionsWindow*>(QApplication::activeModalWidget());
            if (!window) {
                answerOptionsWindow();
                return;
            }
            QComboBox* thousands = window->datesAndAmounts().thousands;
            const QString kept = thousands->currentText();
            thousands->setEditText(window->datesAndAmounts().decimal->currentText());
            window->ok();
            refusedWhileUp = window->isVisible() && window->refusalLabel()->isVisibleTo(window);
            thousands->setEditText(kept);
            window->ok();
        });
    }

    QString qif;
    bool refusedWhileUp = false;
};

TEST_F(NewDocumentImports, AQIFFileBecomesANewDocumentNamedAfterIt)
{
    answerFileDialog(qif, documents);
    answerOptionsWindow();
    const QString package = documents + QStringLiteral("/Bank Export.lwaccounts");
    ui.saveAnswers.append(package);
    controller->newAccountsFileFromImport(LGRDocumentController::ImportKind::QIF);
    settle();

    EXPECT_TRUE(refusedWhileUp) << "equal separators are refused and the window stays up";
    ASSERT_EQ(ui.savePanels.size(), 1);
    EXPECT_EQ(ui.savePanels[0].suggestedName, QStringLiteral("Bank Export.lwaccounts"));
    EXPECT_EQ(LGRDocumentController::defaultSavePanelFileName(), QStringLiteral("Accounts")) << "set back";
    ASSERT_NE(document(), nullptr);
    EXPECT_EQ(document()->fileURLPath(), package);
    const auto accounts = document()->accounts_All();
    ASSERT_EQ(accounts.size(), 1);
    EXPECT_EQ(accounts.first()->name(), QStringLiteral("Checking"));
    EXPECT_EQ(accounts.first()->allEntries().size(), 2);
    EXPECT_EQ(document()->currentAccountIdee(), accounts.first()->idee());
    EXPECT_FALSE(launchWindowShown());
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(", ").toStdString();
}

TEST_F(NewDocumentImports, ACancelledPanelOrAnUnreadableFileMakesNoDocument)
{
    for (const auto kind : { LGRDocumentController::ImportKind::Quicken, LGRDocumentController::ImportKind::QEM }) {
        answerFileDialog(QString());
        controller->newAccountsFileFromImport(kind);
        settle();
        EXPECT_EQ(document(), nullptr);
        EXPECT_TRUE(ui.savePanels.isEmpty());

        // A QIF file is no Quicken document: the reader says so, and no save panel is offered.
        answerFileDialog(qif, documents);
        controller->newAccountsFileFromImport(kind);
        settle();
        EXPECT_EQ(document(), nullptr);
        EXPECT_TRUE(ui.savePanels.isEmpty());
        EXPECT_FALSE(shownErrors.isEmpty());
        shownErrors.clear();
    }
    EXPECT_TRUE(launchWindowShown());
}

} // namespace
} // namespace shelltest
