#include "ShellFixture.h"

#include "app/LGRLaunchWindow.h"
#include "app/sheets/LGRHelpOffer.h"
#include "document/AccountsDocumentFixture.h"
#include "foundation/QKFileSystemQueries.h"
#include "interface/views/QKAlert.h"
#include "interface/views/VELMImageAndTextCell.h"
#include "interface/views/VELMNSImageAdditions.h"

#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

namespace shelltest {
namespace {

// Every step of copying or writing a file fails, the page writes into the package included.
constexpr uint32_t everyCopyStep = ~0u;

class DocumentCommands : public Shell {
protected:
    void SetUp() override
    {
        Shell::SetUp();
        makeController().applicationDidFinishLaunching();
    }
    LGRAccountsDocument* open(const QString& package)
    {
        LGRAccountsDocument* opened = documentController().openDocumentAtPath(package);
        settle();
        return opened;
    }
    // An edit in the working copy, so the next save has something to bring into the package.
    void edit(const QString& accountName)
    {
        documenttest::addAccount(*document(), accountName);
        documentController().saving()->updateLastModifiedDate();
    }
};

TEST_F(DocumentCommands, NewWithANameTypedInTheSavePanelMakesAPackageThatAnotherConnectionReads)
{
    answerFileDialog(QStringLiteral("Household"), documents);
    controller->newAccountsFile();
    const QString expected = documents + QStringLiteral("/Household.lwaccounts");
    ASSERT_NE(document(), nullptr);
    EXPECT_EQ(document()->fileURLPath(), expected);
    EXPECT_EQ(ui.savePanels.size(), 1);
    EXPECT_EQ(ui.savePanels[0].title, QStringLiteral("Create Accounts Document"));
    EXPECT_EQ(ui.savePanels[0].suggestedName, QStringLiteral("Accounts.lwaccounts"));
    EXPECT_FALSE(packageTexts(expected, "SELECT code FROM currencies").isEmpty());
    EXPECT_FALSE(packageTexts(expected, "SELECT name FROM categories").isEmpty());
    EXPECT_FALSE(launchWindowShown());
}

TEST_F(DocumentCommands, CancelledNewAndOpenBringBackTheLaunchWindow)
{
    for (const bool isNew : { true, false }) {
        SCOPED_TRACE(isNew ? "New" : "Open");
        controller->launchWindow_Close();
        answerFileDialog(QString());
        if (isNew)
            controller->newAccountsFile();
        else
            controller->openAccountsFile();
        EXPECT_EQ(document(), nullptr);
        EXPECT_TRUE(QTest::qWaitFor([this] { return launchWindowShown(); }, 5000));
    }
}

// The New panel, from the launch window's button and from File > New, starts in the person's Documents folder, or
// in their home folder when there is none; never in the folder the application happened to be started from.
TEST_F(DocumentCommands, TheNewPanelStartsInDocumentsOrElseInTheHomeFolder)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    struct Case {
        const char* name;
        bool documentsExist;
        bool fromLaunchWindow;
        QString expected;
    };
    const QList<Case> cases = {
        { "launch window, Documents there", true, true, documents },
        { "launch window, no Documents", false, true, QDir::homePath() },
        { "File > New, Documents there", true, false, documents },
        { "File > New, no Documents", false, false, QDir::homePath() },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        if (each.documentsExist)
            ASSERT_TRUE(QDir().mkpath(documents));
        else
            ASSERT_TRUE(QDir(documents).removeRecursively());
        // As in a fresh start, where the panel has shown no folder yet and would stand in the working folder.
        QFileDialog().setDirectory(elsewhere.path());
        QString shown;
        std::function<void()> read = [&shown, &read] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(50, read);
                return;
            }
            shown = QDir(dialog->directory().absolutePath()).canonicalPath();
            dialog->reject();
        };
        QTimer::singleShot(50, read);
        if (each.fromLaunchWindow) {
            ASSERT_TRUE(QTest::qWaitFor([this] { return launchWindowShown(); }, 5000));
            QTest::mouseClick(controller->launchWindow()->newButton(), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&shown] { return !shown.isEmpty(); }, 5000));
        } else {
            controller->newAccountsFile();
        }
        EXPECT_EQ(shown, QDir(each.expected).canonicalPath());
        settle();
    }
    QDir::setCurrent(before);
    ASSERT_TRUE(QDir().mkpath(documents));
}

TEST_F(DocumentCommands, OpenChoosesAPackageInThePanelAsAFile)
{
    const QString package = makePackage(QStringLiteral("Household"));
    answerFileDialog(QStringLiteral("Household.lwaccounts"), documents);
    controller->openAccountsFile();
    ASSERT_TRUE(QTest::qWaitFor([this] { return document() != nullptr; }, 3000));
    EXPECT_EQ(document()->fileURLPath(), package);
    settle(300); // the launch window may not come meanwhile
    EXPECT_FALSE(launchWindowShown());
}

TEST_F(DocumentCommands, AHandedInPathWaitsForTheSheetAndTheOpenPackageOnlyComesToTheFront)
{
    const QString first = makePackage(QStringLiteral("First"));
    const QString second = makePackage(QStringLiteral("Second"));
    LGRAccountsDocument* opened = open(first);
    ASSERT_NE(opened, nullptr);

    // The same package again: nothing is reopened.
    controller->applicationOpenFile(first);
    settle(300); // nothing may be reopened meanwhile
    EXPECT_EQ(document(), opened);

    auto* sheet = new QDialog(documentController().window());
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    controller->applicationOpenFile(second);
    settle(500); // the handed-in path may not open while the sheet is up
    EXPECT_EQ(document()->fileURLPath(), first);
    sheet->close();
    delete sheet;
    ASSERT_TRUE(QTest::qWaitFor([&] { return document() && document()->fileURLPath() == second; }, 3000));
}

TEST_F(DocumentCommands, AFailingSaveCancelsNewOpenAndQuitWithItsErrorsShown)
{
    const QString package = makePackage(QStringLiteral("Household"));
    ASSERT_NE(open(package), nullptr);
    LGRAccountsDocument* opened = document();
    edit(QStringLiteral("Checking"));
    // Nothing can be copied into the package any more.
    QKFileCopyFaults::setFailingSteps(everyCopyStep);
    const QList<std::pair<const char*, std::function<void()>>> commands {
        { "New", [this] { controller->newAccountsFile(); } },
        { "Open", [this] { controller->openAccountsFile(); } },
        { "Quit", [this] { EXPECT_FALSE(controller->applicationShouldTerminate()); } },
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        shownErrors.clear();
        ui.savePanels.clear();
        command();
        settle();
        EXPECT_EQ(document(), opened);
        EXPECT_FALSE(shownErrors.isEmpty());
        EXPECT_TRUE(ui.savePanels.isEmpty());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    QKFileCopyFaults::setFailingSteps(QKFileCopyFaults::None);
    EXPECT_TRUE(controller->applicationShouldTerminate());
    EXPECT_EQ(packageTexts(package, "SELECT name FROM accounts"), QStringList { QStringLiteral("Checking") });
}

TEST_F(DocumentCommands, MoveToReplacesWhatIsThereOnlyOnceTheMoveSucceeded)
{
    const QString package = makePackage(QStringLiteral("Household"));
    ASSERT_NE(open(package), nullptr);
    edit(QStringLiteral("Checking"));
    const QString elsewhere = documents + QStringLiteral("/Elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString target = elsewhere + QStringLiteral("/Household.lwaccounts");
    ASSERT_TRUE(QDir().mkpath(target));
    QFile marker(target + QStringLiteral("/marker"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();

    // A move that fails leaves the document and the existing item where they were.
    QKFileCopyFaults::setFailingSteps(everyCopyStep);
    ASSERT_FALSE(documentController().moveDocumentToPath(target));
    QKFileCopyFaults::setFailingSteps(QKFileCopyFaults::None);
    EXPECT_TRUE(shownErrors.contains(QStringLiteral("unableToMoveFile")));
    EXPECT_EQ(document()->fileURLPath(), package);
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/marker")));
    EXPECT_TRUE(QFileInfo::exists(LGRAccountsDocument::packageDatabasePath(package)));

    // Its own place, by its path or through a link to its folder, leaves the document there with nothing to report
    // (once the panel's answer went on to a move onto itself, and its errors were listed).
    shownErrors.clear();
    const QString link = documents + QStringLiteral("/Link to Documents");
    ASSERT_TRUE(QFile::link(QFileInfo(package).absolutePath(), link));
    for (const QString& same : { package, link + QStringLiteral("/Household.lwaccounts") }) {
        EXPECT_TRUE(documentController().moveDocumentToPath(same)) << same.toStdString();
        EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(", ").toStdString();
        EXPECT_EQ(document()->fileURLPath(), package);
        EXPECT_TRUE(QFileInfo::exists(LGRAccountsDocument::packageDatabasePath(package)));
    }

    // Move To... saves first, then moves over the existing item.
    ui.saveAnswers = { target };
    ASSERT_TRUE(documentController().moveDocument());
    EXPECT_EQ(document()->fileURLPath(), target);
    EXPECT_FALSE(QFileInfo::exists(package));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/marker")));
    EXPECT_EQ(packageTexts(target, "SELECT name FROM accounts"), QStringList { QStringLiteral("Checking") });
    EXPECT_EQ(documentController().window()->windowTitle(), QStringLiteral("Household"));
    EXPECT_EQ(controller->recentDocuments().records().first().path, target);
}

TEST_F(DocumentCommands, RenameKeepsThePackageInItsFolderAndRefusesAPath)
{
    const QString package = makePackage(QStringLiteral("Household"));
    ASSERT_NE(open(package), nullptr);
    edit(QStringLiteral("Checking"));
    for (const QString& name : { QStringLiteral("../Household"), QStringLiteral("Sub/Family"), QStringLiteral(" ") }) {
        SCOPED_TRACE(name.toStdString());
        shownErrors.clear();
        EXPECT_FALSE(documentController().renameDocumentTo(name));
        EXPECT_TRUE(shownErrors.contains(QStringLiteral("unableToMoveFile")));
        EXPECT_EQ(document()->fileURLPath(), package);
    }
    ASSERT_TRUE(documentController().renameDocumentTo(QStringLiteral("Family")));
    const QString renamed = documents + QStringLiteral("/Family.lwaccounts");
    EXPECT_EQ(document()->fileURLPath(), renamed);
    EXPECT_FALSE(QFileInfo::exists(package));
    EXPECT_EQ(documentController().window()->windowTitle(), QStringLiteral("Family"));
    EXPECT_EQ(packageTexts(renamed, "SELECT name FROM accounts"), QStringList { QStringLiteral("Checking") });
}

TEST_F(DocumentCommands, AMoveWhoseSaveFailsShowsTheErrorsAndNoPanel)
{
    ASSERT_NE(open(makePackage(QStringLiteral("Household"))), nullptr);
    edit(QStringLiteral("Checking"));
    QKFileCopyFaults::setFailingSteps(everyCopyStep);
    EXPECT_FALSE(documentController().moveDocument());
    EXPECT_TRUE(ui.savePanels.isEmpty());
    EXPECT_FALSE(shownErrors.isEmpty());
}

// The Trash alert is said once each time it is asked for (once OK brought it back at once, over and over, and the
// document could not be used until it was moved): OK and a cancelled move panel end it with the package still in the
// Trash, for the next save to say it again; Move Document... or a drag out of the Trash ends it with the package out.
// It offers no way to close the document where it lies (once its Close saved the document into the Trash and closed
// it, for the next emptying to take).
TEST_F(DocumentCommands, TheTrashAlertIsSaidOnceEachTimeAndMoveDocumentTakesThePackageOut)
{
    const QString trash = QDir::homePath() + QStringLiteral("/.local/share/Trash/files");
    ASSERT_TRUE(QDir().mkpath(trash));
    const QString package = makePackage(QStringLiteral("Household"));
    ASSERT_NE(open(package), nullptr);
    edit(QStringLiteral("Checking"));
    const QString trashed = trash + QStringLiteral("/Household.lwaccounts");
    const auto putInTrash = [&] {
        QDir(trashed).removeRecursively();
        ASSERT_TRUE(QDir().rename(package, trashed));
        document()->setFileURLPath(trashed);
    };
    putInTrash();

    // OK; then a Move Document... whose panel is cancelled; then Move Document... into the Documents folder. Each
    // answer ends its alert.
    struct Round {
        int answer;
        std::optional<QString> place;
        int panels;
        QString where;
    };
    const QList<Round> rounds
        = { { 0, std::nullopt, 0, trashed }, { 1, std::nullopt, 1, trashed }, { 1, package, 1, package } };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.answer);
        ui.alerts.clear();
        ui.savePanels.clear();
        ui.onAlert = [&](const LGRDocumentAlert&) { return round.answer; };
        ui.saveAnswers = { round.place };
        documentController().presentItemIsInTrash();
        ASSERT_EQ(ui.alerts.size(), 1);
        EXPECT_EQ(ui.alerts[0].statement, QStringLiteral("The document \"Household\" is now in the Trash."));
        EXPECT_EQ(ui.alerts[0].buttons, (QStringList { QStringLiteral("OK"), QStringLiteral("Move Document...") }));
        EXPECT_EQ(ui.savePanels.size(), round.panels);
        ASSERT_NE(document(), nullptr);
        EXPECT_EQ(document()->fileURLPath(), round.where);
    }
    EXPECT_EQ(packageTexts(package, "SELECT name FROM accounts"), QStringList { QStringLiteral("Checking") });

    // Dragged out of the Trash while the alert is up: its OK ends it, and nothing more is asked.
    putInTrash();
    edit(QStringLiteral("Savings"));
    ui.alerts.clear();
    ui.onAlert = [&](const LGRDocumentAlert&) {
        EXPECT_TRUE(QDir().rename(trashed, package));
        document()->setFileURLPath(package);
        return 0;
    };
    documentController().presentItemIsInTrash();
    documentController().presentItemIsInTrash();
    EXPECT_EQ(ui.alerts.size(), 1);
    ASSERT_NE(document(), nullptr);
    EXPECT_EQ(document()->fileURLPath(), package);

    // Emptied from the Trash: there is nothing to ask about.
    document()->setFileURLPath(trash + QStringLiteral("/Removed.lwaccounts"));
    ui.alerts.clear();
    documentController().presentItemIsInTrash();
    EXPECT_TRUE(ui.alerts.isEmpty());
}

TEST_F(DocumentCommands, ResetAccountPreferencesActsOnlyOnceTheDocumentHasClosed)
{
    const QString package = makePackage(QStringLiteral("Household"));
    // View settings another computer stored in the package.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(LGRAccountsDocument::packageDatabasePath(package).toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                  "INSERT INTO accountpreferences (accountCreator, accountNumber, uniqueID, preferences, "
                  "modifiedDate) VALUES (0, 0, 'another-computer', x'00', 0)",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    const auto rows = [&] { return packageTexts(package, "SELECT COUNT(*) FROM accountPreferences").value(0).toInt(); };
    // Quitting when the document closes is put back after the reset, which itself never quits.
    LGRPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(true);

    // A document that cannot be saved stays open, and the rows stay.
    ASSERT_NE(open(package), nullptr);
    edit(QStringLiteral("Checking"));
    QKFileCopyFaults::setFailingSteps(everyCopyStep);
    controller->helpMenuItem(11);
    QKFileCopyFaults::setFailingSteps(QKFileCopyFaults::None);
    ASSERT_NE(document(), nullptr);
    EXPECT_EQ(rows(), 1);

    controller->helpMenuItem(11);
    EXPECT_EQ(rows(), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return document() != nullptr; }, 3000));
    EXPECT_EQ(document()->fileURLPath(), package);
    EXPECT_EQ(packageTexts(package, "SELECT name FROM accounts"), QStringList { QStringLiteral("Checking") });
    EXPECT_TRUE(LGRPreferences::sharedPreferences()->quitWhenDocumentIsClosed());
}

using RecentDocuments = DocumentCommands;

TEST_F(RecentDocuments, ReopeningKeepsOneRecordAndARenamedPackageShowsItsNewPath)
{
    const QString first = makePackage(QStringLiteral("First"));
    const QString second = makePackage(QStringLiteral("Second"));
    ASSERT_NE(open(first), nullptr);
    ASSERT_NE(open(second), nullptr);
    ASSERT_NE(open(first), nullptr);
    LGRRecentDocuments& recent = controller->recentDocuments();
    ASSERT_EQ(recent.count(), 2);
    EXPECT_EQ(recent.records()[0].path, first);
    EXPECT_EQ(recent.records()[1].path, second);

    const QString renamed = documents + QStringLiteral("/Renamed.lwaccounts");
    ASSERT_TRUE(QDir().rename(second, renamed));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recent.records()[1].path == renamed; }, 3000));
    // The launch window shows it, and so does the stored list.
    ASSERT_TRUE(documentController().closeDocument());
    controller->launchWindow_Open();
    QListWidget* table = controller->launchWindow()->recentDocumentsTable();
    ASSERT_EQ(table->count(), 2);
    EXPECT_TRUE(table->item(1)->text().startsWith(QStringLiteral("Renamed.lwaccounts\n~/Documents\n")));
    LGRRecentDocuments reloaded;
    reloaded.refresh();
    EXPECT_EQ(reloaded.records()[1].path, renamed);
}

// Move To... and Rename... list the document once, at its new place, in the list and in the stored one read at the
// next start (once the old record followed the package there too, and both stayed across restarts).
TEST_F(RecentDocuments, AMovedOrRenamedDocumentIsListedOnce)
{
    const QString household = makePackage(QStringLiteral("Household"));
    ASSERT_NE(open(makePackage(QStringLiteral("Other"))), nullptr);
    ASSERT_NE(open(household), nullptr);
    LGRRecentDocuments& recent = controller->recentDocuments();
    ASSERT_TRUE(documentController().renameDocumentTo(QStringLiteral("Family")));
    const QString elsewhere = documents + QStringLiteral("/Elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString moved = elsewhere + QStringLiteral("/Family.lwaccounts");
    ASSERT_TRUE(documentController().moveDocumentToPath(moved));
    // The presenters that follow the package have had their say.
    QTest::qWait(1500);
    const auto paths = [](const LGRRecentDocuments& list) {
        QStringList shown;
        for (const auto& record : list.records())
            shown << record.path;
        return shown;
    };
    const QStringList expected { moved, documents + QStringLiteral("/Other.lwaccounts") };
    EXPECT_EQ(paths(recent), expected);
    LGRRecentDocuments reloaded;
    reloaded.refresh();
    EXPECT_EQ(paths(reloaded), expected);
}

TEST_F(RecentDocuments, ReturnInTheLaunchWindowOpensTheSelectedRowAndAMissingOneGivesItsAlert)
{
    const QString first = makePackage(QStringLiteral("First"));
    const QString second = makePackage(QStringLiteral("Second"));
    ASSERT_NE(open(first), nullptr);
    ASSERT_NE(open(second), nullptr);
    ASSERT_TRUE(documentController().closeDocument());
    controller->launchWindow_Open();
    LGRLaunchWindow* window = controller->launchWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QListWidget* table = window->recentDocumentsTable();
    table->setCurrentRow(1);
    QTest::keyClick(table, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return document() != nullptr; }, 3000));
    EXPECT_EQ(document()->fileURLPath(), first);
    EXPECT_FALSE(window->isVisible());

    ASSERT_TRUE(documentController().closeDocument());
    QDir(second).removeRecursively();
    controller->launchWindow_Open();
    table->setCurrentRow(1); // "First" is now the newest
    ASSERT_EQ(controller->recentDocuments().records()[1].path, second);
    QTest::keyClick(table, Qt::Key_Return);
    settle();
    EXPECT_EQ(document(), nullptr);
    EXPECT_EQ(ui.alerts.last().statement,
        QStringLiteral("The document \"Second.lwaccounts\" can't be opened because it can't be found."));
    EXPECT_TRUE(window->isVisible());
}

// Each recent document shows its picture in a 48 x 48 box at the row's left with its lines beside it, and a
// selected row is selected under the picture too, not only under the text.
TEST_F(RecentDocuments, EachRowShowsItsPictureInItsBoxWithTheSelectionUnderIt)
{
    ASSERT_NE(open(makePackage(QStringLiteral("First"))), nullptr);
    ASSERT_TRUE(documentController().closeDocument());
    controller->launchWindow_Open();
    LGRLaunchWindow* window = controller->launchWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QListWidget* table = window->recentDocumentsTable();
    ASSERT_EQ(table->count(), 1);
    auto* cell = qobject_cast<VELMImageAndTextCell*>(table->itemDelegate());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->imageSize(), QSizeF(48, 48));
    ASSERT_TRUE(table->item(0)->isSelected());

    const QRect row = table->visualItemRect(table->item(0));
    // The row fits the list: nothing of it is scrolled out of view.
    EXPECT_LE(row.right(), table->viewport()->rect().right());
    EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
    const QImage shot = table->viewport()->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    const auto pixel = [&](int x, int y) { return shot.pixelColor(QPoint(qRound(x * ratio), qRound(y * ratio))); };
    const QColor highlight
        = table->palette().color(table->isActiveWindow() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    // The band reaches the row's left edge, beside the picture's box.
    EXPECT_EQ(pixel(row.left() + 1, row.center().y()), highlight);
    // The picture is drawn inside its box, and the text starts right of it.
    const QRect box(row.left() + 2, row.top() + (row.height() - 48 + 1) / 2, 48, 48);
    int pictureRight = -1;
    int textLeft = -1;
    for (int x = row.left() + 1; x < row.right(); ++x)
        for (int y = row.top() + 1; y < row.bottom(); ++y) {
            if (pixel(x, y) == highlight)
                continue;
            if (box.contains(x, y))
                pictureRight = x;
            else if (textLeft < 0)
                textLeft = x;
        }
    EXPECT_GT(pictureRight, box.left());
    EXPECT_GT(textLeft, box.right());
}

// A row reads as the document's name in bold above two smaller grey lines, beside the picture the desktop gives an
// accounts document; a folder too long for the row loses its beginning, so the folder the document is in stays.
TEST_F(RecentDocuments, ARowShowsTheNameInBoldAboveItsFolderAndDateBesideTheDocumentsPicture)
{
    const QString deep = documents
        + QStringLiteral("/Household/Nationwide Building Society/Statements and Letters/"
                         "Two Thousand and Twenty-Six/Quarterly Accounts");
    ASSERT_TRUE(QDir().mkpath(deep));
    ASSERT_NE(open(makePackage(QStringLiteral("Murphy Family"), deep)), nullptr);
    ASSERT_TRUE(documentController().closeDocument());
    controller->launchWindow_Open();
    LGRLaunchWindow* window = controller->launchWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QListWidget* table = window->recentDocumentsTable();
    ASSERT_EQ(table->count(), 1);
    auto* cell = qobject_cast<LGRRecentDocumentCell*>(table->itemDelegate());
    ASSERT_NE(cell, nullptr);
    const QModelIndex index = table->model()->index(0, 0);
    EXPECT_EQ(VELMImageAndTextCell::pictureOf(index), VELMNSImageAdditions::imageNamed(QStringLiteral("documentIcon")));

    QStyleOptionViewItem option;
    option.initFrom(table);
    option.rect = table->visualItemRect(table->item(0));
    option.font = table->font();
    const QList<LGRRecentDocumentCell::Line> lines = cell->lines(option, index);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].text, QStringLiteral("Murphy Family.lwaccounts"));
    EXPECT_TRUE(lines[0].font.bold());
    EXPECT_EQ(lines[0].color, QColor(Qt::black));
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(lines[i].font.bold());
        EXPECT_LT(lines[i].font.pointSizeF(), lines[0].font.pointSizeF());
        EXPECT_LT(lines[i].color.lightness(), 200);
        EXPECT_GT(lines[i].color.lightness(), 40);
        EXPECT_GE(lines[i].rect.top(), lines[i - 1].rect.bottom()) << "each line below the one before";
    }
    EXPECT_TRUE(lines[1].text.startsWith(QStringLiteral("…"))) << lines[1].text.toStdString();
    EXPECT_TRUE(lines[1].text.endsWith(QStringLiteral("Quarterly Accounts"))) << lines[1].text.toStdString();
    EXPECT_TRUE(lines[2].text.startsWith(QStringLiteral("Last Opened:  "))) << lines[2].text.toStdString();
    // Every line fits the row beside the picture's box, the three within the row's height.
    const QRect row = option.rect;
    for (const auto& line : lines) {
        EXPECT_GE(line.rect.left(), row.left() + 48) << line.text.toStdString();
        EXPECT_LE(line.rect.right(), row.right()) << line.text.toStdString();
        EXPECT_LE(QFontMetrics(line.font).horizontalAdvance(line.text), line.rect.width()) << line.text.toStdString();
        EXPECT_GE(line.rect.top(), row.top());
        EXPECT_LE(line.rect.bottom(), row.bottom());
    }
}

using Menus = DocumentCommands;

TEST_F(Menus, TheHiddenHelpItemsComeWithAlt)
{
    QMenu* help = controller->menuNamed(QStringLiteral("helpMenu"));
    ASSERT_NE(help, nullptr);
    const auto count = help->actions().size();
    controller->populateHelpMenu(Qt::NoModifier);
    EXPECT_EQ(help->actions().size(), count);
    LWUserDefaults::standardUserDefaults().setIntegerForKey(2, QStringLiteral("loggingMode"));
    controller->populateHelpMenu(Qt::AltModifier);
    EXPECT_TRUE(controller->helpMenuShowsHiddenItems());
    QAction* reset = controller->actionNamed(QStringLiteral("help_ResetAccountPreferences"));
    ASSERT_NE(reset, nullptr);
    EXPECT_TRUE(help->actions().contains(reset));
    QAction* logging = controller->actionNamed(QStringLiteral("help_LoggingMode"));
    ASSERT_NE(logging, nullptr);
    ASSERT_NE(logging->menu(), nullptr);
    for (QAction* choice : logging->menu()->actions())
        EXPECT_EQ(choice->isChecked(), choice->objectName() == QLatin1String("loggingMode_2"));
    controller->populateHelpMenu(Qt::AltModifier); // not twice
    EXPECT_EQ(help->actions().count(reset), 1);
    controller->populateHelpMenu(Qt::NoModifier);
    EXPECT_EQ(help->actions().size(), count);
}

TEST_F(Menus, ItemsAreDisabledWhileASheetIsUp)
{
    ASSERT_NE(open(makePackage(QStringLiteral("Household"))), nullptr);
    QAction* openItem = controller->actionNamed(QStringLiteral("openAccountsFile"));
    QAction* move = controller->actionNamed(QStringLiteral("moveDocument"));
    QAction* newItem = controller->actionNamed(QStringLiteral("newAccountsFile"));
    ASSERT_TRUE(openItem && move && newItem);
    EXPECT_TRUE(controller->validateMenuItem(openItem));
    EXPECT_TRUE(controller->validateMenuItem(move));
    EXPECT_TRUE(controller->validateMenuItem(newItem));
    QDialog sheet(documentController().window());
    sheet.setWindowModality(Qt::WindowModal);
    sheet.open();
    EXPECT_FALSE(controller->validateMenuItem(openItem));
    EXPECT_FALSE(controller->validateMenuItem(move));
    EXPECT_FALSE(controller->validateMenuItem(newItem));
    sheet.close();
    // A document still opening disables everything.
    document()->setOpeningState(LGROpeningState::Opening);
    EXPECT_FALSE(controller->validateMenuItem(controller->actionNamed(QStringLiteral("about"))));
    document()->setOpeningState(LGROpeningState::Open);
}

} // namespace
} // namespace shelltest

namespace shelltest {
namespace {

using OpeningChecks = DocumentCommands;

// A document that cannot be changed where it lies is not opened: the user is told why and the launch window
// comes back.
TEST_F(OpeningChecks, ADocumentThatCannotBeChangedIsExplainedAndNotOpened)
{
    struct Case {
        const char* folder;
        QString statement;
        QStringList buttons;
    };
    const QList<Case> cases {
        { "Backups.backupdb/Latest",
            QStringLiteral(
                "The document \"Household.lwaccounts\" can't be opened because it's in a backup, where changes "
                "can't be made."),
            { QStringLiteral("Close") } },
        { "Shared",
            QStringLiteral("The document \"Household.lwaccounts\" can't be opened because you don't have permission to "
                           "make changes to it."),
            { QStringLiteral("OK"), QStringLiteral("Go to Household.lwaccounts") } },
        // On a volume mounted read-only no permission helps: the volume is named instead.
        { "Card",
            QStringLiteral(
                "The document \"Household.lwaccounts\" can't be opened because the disk or volume holding it "
                "is read-only."),
            { QStringLiteral("OK"), QStringLiteral("Go to Household.lwaccounts") } },
    };
    documentController().pathIsWritable = [](const QString&) { return false; };
    // The volume's answer for the card's folder alone, as statvfs gives it for a volume mounted read-only.
    QKNSFileManagerAdditions::setReadOnlyVolumeHook(
        [](const QString& path) -> std::optional<bool> { return path.contains(QStringLiteral("/Card/")); });
    const auto unhook = qScopeGuard([] { QKNSFileManagerAdditions::setReadOnlyVolumeHook(nullptr); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = documents + QLatin1Char('/') + QLatin1String(c.folder);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString package = makePackage(QStringLiteral("Household"), folder);
        ui.alerts.clear();
        controller->launchWindow_Close();
        EXPECT_EQ(documentController().openDocumentAtPath(package), nullptr);
        ASSERT_EQ(ui.alerts.size(), 1);
        EXPECT_EQ(ui.alerts[0].statement, c.statement);
        EXPECT_EQ(ui.alerts[0].buttons, c.buttons);
        EXPECT_TRUE(QTest::qWaitFor([this] { return launchWindowShown(); }, 5000));
    }
}

// Where a text tells the person what to do, it names what this desktop has: the menu bar of each window (there is no
// menu bar above all windows), and the file manager for a document inside a backup folder (there is no backup
// browser to enter).
TEST_F(OpeningChecks, TextsNameWhatThisDesktopOffers)
{
    documentController().pathIsWritable = [](const QString&) { return false; };
    const QString folder = documents + QStringLiteral("/Backups.backupdb/Latest");
    ASSERT_TRUE(QDir().mkpath(folder));
    ui.alerts.clear();
    EXPECT_EQ(documentController().openDocumentAtPath(makePackage(QStringLiteral("Household"), folder)), nullptr);
    ASSERT_EQ(ui.alerts.size(), 1);
    const auto offer = LGRHelpOffer::helpOfferAlert();

    struct Case {
        const char* what;
        QString text;
        QString says;
        QString never;
    };
    const QList<Case> cases {
        { "help offer", QTextDocumentFragment::fromHtml(offer->message()).toPlainText(),
            QStringLiteral("Help menu in the menu bar at the top of each Ledgerwick 2 window"),
            QStringLiteral("above all your windows") },
        { "backup statement", ui.alerts[0].statement,
            QStringLiteral("The document \"Household.lwaccounts\" can't be opened because it's in a backup, where "
                           "changes can't be made."),
            QStringLiteral("Time Machine") },
        { "backup message", ui.alerts[0].message,
            QStringLiteral("Copy the document out of the backup folder with your file manager"),
            QStringLiteral("Time Machine") },
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.text.contains(c.says)) << c.what << ": " << c.text.toStdString();
        EXPECT_FALSE(c.text.contains(c.never)) << c.what << ": " << c.text.toStdString();
    }
}

} // namespace
} // namespace shelltest
