// A document on a volume that does not keep this system's own file metadata (a FAT stick, a network share) is not
// opened or placed there without a warning. The folders "Stick" and "Share" of the test's Documents folder report a
// FAT and an SMB file system.
#include "ShellFixture.h"

#include "foundation/QKFileSystemQueries.h"
#include "interface/views/QKAlert.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>

namespace shelltest {
namespace {

class VolumeChecks : public Shell {
protected:
    void SetUp() override
    {
        Shell::SetUp();
        stick = documents + QStringLiteral("/Stick");
        share = documents + QStringLiteral("/Share");
        ASSERT_TRUE(QDir().mkpath(stick));
        ASSERT_TRUE(QDir().mkpath(share));
        QKNSFileManagerAdditions::setFileSystemTypeHook([this](const QString& path) -> std::optional<QString> {
            if (path.startsWith(stick))
                return QStringLiteral("vfat");
            if (path.startsWith(share))
                return QStringLiteral("cifs");
            return std::nullopt;
        });
        for (const char* key : { "recommendedAppleFilesystems", "recommendedAppleSMBFlavors" })
            LWUserDefaults::standardUserDefaults().removeObjectForKey(QLatin1String(key));
    }
    void TearDown() override
    {
        QKNSFileManagerAdditions::setFileSystemTypeHook(nullptr);
        Shell::TearDown();
    }
    // Answers the next warnings as they show, in order: the button's title, or "Return" for the key; a leading "x"
    // ticks the box first.
    void answerWarnings(QStringList answers)
    {
        if (answers.isEmpty())
            return;
        // Tied to the fixture: a warning never shown leaves no answer waiting after the test.
        QTimer::singleShot(50, &answering, [this, answers]() mutable {
            auto* panel = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!panel || panel->findChildren<QKAlertButton*>().isEmpty()) {
                answerWarnings(answers);
                return;
            }
            QString answer = answers.takeFirst();
            // The texts the warning shows: its statement, its message and the box's label.
            QStringList shown;
            for (QLabel* label : panel->findChildren<QLabel*>())
                if (label->isVisible() && !label->text().isEmpty())
                    shown << label->text();
            QCheckBox* box = panel->findChild<QCheckBox*>();
            if (box && box->isVisible() && !box->text().isEmpty())
                shown << box->text();
            warnings << shown;
            if (answer.startsWith(QLatin1Char('x'))) {
                answer = answer.mid(1);
                if (box)
                    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            }
            if (answer == QLatin1String("Return")) {
                QTest::keyClick(panel, Qt::Key_Return);
            } else {
                for (QKAlertButton* button : panel->findChildren<QKAlertButton*>())
                    if (button->text() == answer && button->isVisible())
                        QTest::mouseClick(button, Qt::LeftButton);
            }
            answerWarnings(answers);
        });
    }
    QString packageIn(const QString& folder, const QString& name = QStringLiteral("Household"))
    {
        return QDir(folder).filePath(name + QStringLiteral(".lwaccounts"));
    }

    QString stick;
    QString share;
    QList<QStringList> warnings;
    QObject answering;
};

// Opening from a FAT stick or a share warns; "Open Anyway" opens it there, Return moves it to where the user says,
// and the ticked box silences that kind of warning (and only that kind).
TEST_F(VolumeChecks, OpeningFromAForeignVolumeWarnsAndMovesOrOpensAsAnswered)
{
    makeController();
    const QString onStick = makePackage(QStringLiteral("Household"), stick);
    answerWarnings({ QStringLiteral("Open Anyway") });
    ASSERT_NE(documentController().openDocumentAtPath(onStick), nullptr);
    EXPECT_EQ(document()->fileURLPath(), onStick);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(
        QStringLiteral("We strongly recommend moving \"Household.lwaccounts\" to a different location.")));
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("Don't show this again"))) << "the box has no label";
    EXPECT_EQ(LWUserDefaults::standardUserDefaults().integerForKey(QStringLiteral("recommendedAppleFilesystems")), 1);
    ASSERT_TRUE(documentController().closeDocument());

    // Return is "Move Document": the panel's place takes the package, which opens from there.
    const QString onShare = makePackage(QStringLiteral("Shared"), share);
    const QString moved = packageIn(documents, QStringLiteral("Shared"));
    ui.saveAnswers = { moved };
    answerWarnings({ QStringLiteral("Return") });
    ASSERT_NE(documentController().openDocumentAtPath(onShare), nullptr);
    EXPECT_EQ(document()->fileURLPath(), moved);
    EXPECT_FALSE(QFileInfo::exists(onShare));
    ASSERT_EQ(ui.savePanels.size(), 1);
    EXPECT_EQ(ui.savePanels[0].title, QStringLiteral("Move Document"));
    ASSERT_TRUE(documentController().closeDocument());

    // A cancelled move panel asks again; the ticked box then keeps the share's warning away for good.
    const QString again = makePackage(QStringLiteral("Again"), share);
    ui.saveAnswers = { std::nullopt };
    ui.savePanels.clear();
    warnings.clear();
    answerWarnings({ QStringLiteral("Move Document"), QStringLiteral("xOpen Anyway") });
    ASSERT_NE(documentController().openDocumentAtPath(again), nullptr);
    EXPECT_EQ(document()->fileURLPath(), again);
    EXPECT_EQ(warnings.size(), 2);
    EXPECT_EQ(LWUserDefaults::standardUserDefaults().integerForKey(QStringLiteral("recommendedAppleSMBFlavors")), -1);
    ASSERT_TRUE(documentController().closeDocument());
    warnings.clear();
    ASSERT_NE(documentController().openDocumentAtPath(again), nullptr);
    EXPECT_TRUE(warnings.isEmpty());
}

// The New and Move To... panels check the chosen place: "Go Back" runs the panel again, "Continue" keeps the place.
TEST_F(VolumeChecks, TheNewAndMovePanelsWarnAboutAForeignVolume)
{
    makeController().applicationDidFinishLaunching();
    QWidget* launch = controller->launchWindow();
    launch->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(launch));
    const QString native = packageIn(documents, QStringLiteral("Accounts"));
    ui.saveAnswers = { packageIn(stick, QStringLiteral("Accounts")), native };
    answerWarnings({ QStringLiteral("Go Back") });
    QTest::keyClick(launch, Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return document() != nullptr; }, 5000));
    EXPECT_EQ(document()->fileURLPath(), native);
    EXPECT_EQ(ui.savePanels.size(), 2);
    ASSERT_EQ(warnings.size(), 1) << "the made document is not warned about again";
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("We strongly recommend selecting a different location.")));
    EXPECT_FALSE(QFileInfo::exists(packageIn(stick, QStringLiteral("Accounts"))));

    // File > Move To... onto the share, continued there.
    QWidget* window = documentController().window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const QString target = packageIn(share, QStringLiteral("Accounts"));
    ui.saveAnswers = { target };
    warnings.clear();
    answerWarnings({ QStringLiteral("Continue") });
    QMenu* file = controller->menuNamed(QStringLiteral("file_Menu"));
    QAction* move = controller->actionNamed(QStringLiteral("moveDocument"));
    ASSERT_TRUE(file && move);
    QTimer::singleShot(0, file, [file, move] {
        QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(move).center());
    });
    file->exec(window->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitFor([this, target] { return document()->fileURLPath() == target; }, 5000));
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(target));
}

} // namespace
} // namespace shelltest
