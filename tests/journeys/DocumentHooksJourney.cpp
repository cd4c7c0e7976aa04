// The document's storage reaches the windows only through hooks the assembled program installs: where a copy goes
// when the package can't take it, what the windows reload after a merge, the Trash alert, the recent documents. A
// hook left empty does nothing where a person expects something, so every one is asked for here.

#include "journeys/JourneySteps.h"

#include "app/VELMController.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRAccountsDocumentServices.h"
#include "document/LGRFileCoordination.h"
#include "document/LGRLegacyAccountsImport.h"
#include "foundation/QKErrorController.h"
#include "interface/controls/QKErrorWindow.h"
#include "platform/LWUserDefaults.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "support/PrivateSessionBus.h"
#include "sync/LGRDocumentSaving.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>
#include <sqlite3.h>

using namespace journey;

TEST(DocumentHooksJourney, EveryHookTheDocumentAndItsSavingCallIsInstalledByTheAssembledProgram)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Checking");
        const QStringList missing = j.gui([] {
            QStringList names;
            const auto add = [&names](const QString& holder, const QStringList& hooks) {
                for (const QString& hook : hooks)
                    names << holder + QStringLiteral(".") + hook;
            };
            add(QStringLiteral("LGRAccountsDocumentServices"), LGRAccountsDocumentServices::shared().missingHooks());
            add(QStringLiteral("LGRLegacyAccountsImportServices"),
                LGRLegacyAccountsImportServices::shared().missingHooks());
            if (!QKErrorController::hasDisplayHandler())
                names << QStringLiteral("QKErrorController.displayHandler");
            LGRDocumentController& controller = VELMController::sharedController()->documentController();
            LGRAccountsDocument* document = controller.document();
            if (!document || !controller.saving())
                return QStringList { QStringLiteral("no open document") };
            if (!document->hasSaveHandler())
                names << QStringLiteral("LGRAccountsDocument.saveHandler");
            if (!document->userInterface())
                names << QStringLiteral("LGRAccountsDocument.userInterface");
            add(QStringLiteral("LGRDocumentSaving"), controller.saving()->missingHooks());
            return names;
        });
        EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
    });
}

namespace {

// Another program's save of the package: its database copied, changed and put in place whole, as this program's
// saves put theirs.
void saveIntoPackageDatabase(const QString& package, const QByteArray& sql)
{
    const QString database = LGRAccountsDocument::packageDatabasePath(package);
    const QString beside = QFileInfo(package).absolutePath() + QStringLiteral("/.other-program-save.db");
    QFile::remove(beside);
    ASSERT_TRUE(QFile::copy(database, beside));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(beside).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(database).constData()), 0);
}

// A file manager's Move to Trash: the record of where the item came from, then the item renamed into the trash.
QString putInTrash(const QString& item, const QString& trash)
{
    const QString name = QFileInfo(item).fileName();
    EXPECT_TRUE(QDir().mkpath(trash + QStringLiteral("/files")) && QDir().mkpath(trash + QStringLiteral("/info")));
    QFile record(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
    EXPECT_TRUE(record.open(QIODevice::WriteOnly));
    record.write("[Trash Info]\nPath=" + QUrl::toPercentEncoding(item, "/")
        + "\nDeletionDate=" + QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + "\n");
    record.close();
    const QString trashed = trash + QStringLiteral("/files/") + name;
    EXPECT_TRUE(QDir().rename(item, trashed));
    return trashed;
}

// Counts the windows shown saying a statement: an alert that comes back is shown again, where one left up is not.
class ShownAlerts : public QObject {
public:
    QString statement;
    int shown = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
            return false;
        const QList<QLabel*> labels = watched->findChildren<QLabel*>();
        if (std::any_of(labels.begin(), labels.end(), [this](QLabel* label) { return label->text() == statement; }))
            ++shown;
        return false;
    }
};

ShownAlerts* shownAlerts()
{
    static ShownAlerts* counter = [] {
        auto* made = new ShownAlerts;
        qApp->installEventFilter(made);
        return made;
    }();
    return counter;
}

// Answers the alert saying the statement with the button, and waits until it has come back as a new alert.
void answerAndSeeItAgain(Journey& j, const QString& statement, const QString& button)
{
    const int before = j.gui([statement] {
        shownAlerts()->statement = statement;
        return shownAlerts()->shown;
    });
    j.button(button);
    j.waitUntil([&] { return j.gui([] { return shownAlerts()->shown; }) > before && j.showsText(statement); },
        QStringLiteral("\"%1\" to come back after %2").arg(statement, button));
}

// How many times a window saying the statement has been shown since the program started.
int timesShown(Journey& j, const QString& statement)
{
    return j.gui([statement] {
        shownAlerts()->statement = statement;
        return shownAlerts()->shown;
    });
}

// The texts of the register rows selected on screen.
QStringList selectedRowTexts(Journey& j)
{
    return j.gui([] {
        QStringList texts;
        for (QWidget* window : QApplication::topLevelWidgets())
            for (auto* list : window->findChildren<LGRAccountEntryOutlineView*>())
                if (list->isVisible() && list->selectionModel())
                    for (const QModelIndex& row : list->selectionModel()->selectedRows())
                        for (int column = 0; column < list->model()->columnCount(); ++column)
                            texts << row.siblingAtColumn(column).data().toString();
        return texts;
    });
}

void writeMark(const QString& path)
{
    QFile mark(path);
    EXPECT_TRUE(mark.open(QIODevice::WriteOnly));
}

// The error window as the program shows it: "up" or empty, how many requests wait behind it, the list it shows.
QStringList errorWindow(Journey& j)
{
    return j.gui([] {
        QKErrorWindow* shown = QKErrorWindow::instance();
        const QTextBrowser* list = shown->errorWindow() ? shown->errorList() : nullptr;
        return QStringList { shown->errorWindow() ? QStringLiteral("up") : QString(),
            QString::number(shown->pendingRequests()), list ? list->toPlainText() : QString() };
    });
}

} // namespace

// A newer version of the program saved the package meanwhile: the alert's Save As asks where, and the edits not yet
// saved are kept in a new package there (once it saved nothing: no panel, and the edits went with the working copy).
TEST(DocumentHooksJourney, TheNewerVersionAlertsSaveAsKeepsTheUnsavedEditsInANewPackage)
{
    Journey j;
    const QString package = j.documents() + QStringLiteral("/Household.lwaccounts");
    const QString copy = j.documents() + QStringLiteral("/Household Kept.lwaccounts");
    j.session([&] {
        makeDocument(j, "Household", "Checking");
        enterEntry(j, "New Deposit...", { { "Amount:", "75.25" }, { "From:", "Lodger" } });
        j.waitUntil([&] { return j.showsText("Lodger"); }, "the entry in the register");
        saveIntoPackageDatabase(package, "UPDATE general SET dataVersion = dataVersion + 1");
        // Whichever of the document's readers meets the newer database first asks, once.
        const QString asked[] = { QStringLiteral("A version of the document \"Household\" waiting to sync has been "
                                                 "modified by a newer version of Ledgerwick 2 and can't be synced.  "
                                                 "The document will be closed."),
            QStringLiteral("The document \"Household\" has been modified by a newer version of Ledgerwick 2 in the "
                           "background and can't be synced.  The document will be closed.") };
        j.waitUntil([&] { return j.showsText(asked[0]) || j.showsText(asked[1]); }, "the newer-version question");
        j.button("Save As...");
        j.waitForWindowToClose(asked[0]);
        j.waitForWindowToClose(asked[1]);
        // The panel's Return saves, and the document closes as the alert said; the program stays, with its launch
        // window, where the copy can be opened.
        j.waitForWindow("Save As...");
        j.type(copy);
        j.press(Qt::Key_Return);
        j.waitForWindow("New Accounts Document");
    });
    ASSERT_TRUE(QFileInfo::exists(copy));
    const Database kept = j.db(copy);
    EXPECT_EQ(kept.value("SELECT toFrom FROM entries").toString(), QStringLiteral("Lodger"));
    EXPECT_DOUBLE_EQ(kept.value("SELECT amount FROM entries").toDouble(), 75.25);
    // The newer version's package is left as it wrote it.
    EXPECT_EQ(j.db(package).value("SELECT COUNT(*) FROM entries").toInt(), 0);
}

// Moved into the Trash by a file manager, the document follows it there and says so, with nothing offered that closes
// it where it lies (once its Close saved the document into the Trash and ended the program, for the next emptying to
// take). OK lets the person work on (once the alert came back at once, over and over, and nothing could be done but
// move the document); the alert comes back, once, when a change is next saved into the Trash, and after a move panel
// left with Cancel waits for the next save again. Its Move Document... takes it out (once nothing was said, and closing
// made a second package at the old place beside the trashed one).
TEST(DocumentHooksJourney, ADocumentAFileManagerPutInTheTrashIsFollowedAndMovedOutAgain)
{
    Journey j;
    const QString package = j.documents() + QStringLiteral("/Household.lwaccounts");
    const QString trash = j.home() + QStringLiteral("/.local/share/Trash");
    const QString said = QStringLiteral("The document \"Household\" is now in the Trash.");
    QString trashed;
    j.session([&] {
        makeDocument(j, "Household", "Checking");
        const int before = timesShown(j, said);
        trashed = putInTrash(package, trash);
        j.waitForWindow(said);
        const QStringList offered = j.visibleTexts();
        EXPECT_TRUE(offered.contains("OK") && offered.contains("Move Document..."))
            << offered.join(" | ").toStdString();
        EXPECT_FALSE(offered.contains("Close")) << offered.join(" | ").toStdString();
        // OK by Return: the register is the person's again.
        j.press(Qt::Key_Return);
        j.waitUntil([&] { return !j.showsText(said) && j.frontWindowTitle() == "Household"; },
            "the register in front after OK");
        enterEntry(j, "New Deposit...", { { "Amount:", "3.00" }, { "From:", "Corner Shop" } });
        j.waitUntil([&] { return j.showsText("Corner Shop"); }, "the entry in the register");
        EXPECT_EQ(timesShown(j, said), before + 1) << "the alert came back before anything was saved";
        // The change saved into the Trash: said again, once.
        leaveForAnotherProgram(j);
        j.waitForWindow(said);
        EXPECT_EQ(timesShown(j, said), before + 2);
        j.button("Move Document...");
        j.waitForWindow("Move To...");
        j.press(Qt::Key_Escape);
        j.waitUntil([&] { return !j.showsText(said) && j.frontWindowTitle() == "Household"; },
            "the register in front after the move was cancelled");
        EXPECT_EQ(timesShown(j, said), before + 2) << "the alert came back before anything was saved";
        enterEntry(j, "New Debit...", { { "Amount:", "4.00" }, { "To:", "Bakery" } });
        leaveForAnotherProgram(j);
        j.waitForWindow(said);
        j.button("Move Document...");
        choosePath(j, "Move To...", package);
        j.waitForWindowToClose("Move To...");
        j.waitForWindowToClose(said);
        EXPECT_EQ(timesShown(j, said), before + 3);
        enterEntry(j, "New Deposit...", { { "Amount:", "12.50" }, { "From:", "Refund" } });
        j.waitUntil([&] { return j.showsText("Refund"); }, "the entry in the register");
    });
    EXPECT_EQ(j.packages(), QStringList { package });
    EXPECT_FALSE(QFileInfo::exists(trash + QStringLiteral("/files/Household.lwaccounts")));
    EXPECT_EQ(
        j.db(package).value("SELECT toFrom FROM entries WHERE amount = 12.5").toString(), QStringLiteral("Refund"));
    EXPECT_EQ(j.db(package).value("SELECT COUNT(*) FROM entries").toInt(), 3);
}

// Moved into the Trash by its own Move To..., the document is not closed there: the window's close box asks until it
// is out, with no Cancel that would leave it there, and the question's Move Document... takes it out; then the window
// closes and the program ends as it does after every close. The next start opens it from where it went.
TEST(DocumentHooksJourney, ADocumentInTheTrashIsNotClosedThere)
{
    Journey j;
    const QString package = j.documents() + QStringLiteral("/Household.lwaccounts");
    const QString trashed = j.home() + QStringLiteral("/.local/share/Trash/files/Household.lwaccounts");
    const QString rescued = j.home() + QStringLiteral("/Safe Keeping/Household.lwaccounts");
    const QString asked = QStringLiteral("The document \"Household\" can't be closed because it's in the Trash.");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(trashed).absolutePath()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(rescued).absolutePath()));
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "100");
        j.menu({ "File", "Move To..." });
        choosePath(j, "Move To...", trashed);
        j.waitForWindowToClose("Move To...");
        enterEntry(j, "New Deposit...", { { "Amount:", "640.00" }, { "From:", "Council Tax Refund" } });
        j.close("Household");
        j.waitForWindow(asked);
        const QStringList offered = j.visibleTexts();
        EXPECT_TRUE(offered.contains("OK") && offered.contains("Move Document..."))
            << offered.join(" | ").toStdString();
        EXPECT_FALSE(offered.contains("Cancel")) << offered.join(" | ").toStdString();
        answerAndSeeItAgain(j, asked, "OK");
        j.button("Move Document...");
        // Moved out, the document closes as asked and the program ends with it.
        j.waitForWindow("Move To...");
        j.type(rescued);
        // Nothing in that folder completes the name, so the first Return takes the path.
        j.press(Qt::Key_Return);
        j.waitForQuit();
    });
    EXPECT_EQ(j.packages(), QStringList { rescued });
    EXPECT_FALSE(QFileInfo::exists(trashed));
    EXPECT_EQ(j.db(rescued).value("SELECT toFrom FROM entries WHERE amount = 640").toString(),
        QStringLiteral("Council Tax Refund"));
    j.session([&] {
        j.waitForWindow("Household");
        EXPECT_TRUE(j.showsText("Council Tax Refund")) << j.visibleTexts().join(" | ").toStdString();
    });
}

// The close check of a document in the Trash: its Move Document... left with Cancel writes nothing into the package
// where it lies (once the save before the move went in first, to be lost with the next emptying). The Trash emptied
// meanwhile, the check says the package is gone and that Move Document... puts it back (once it said to drag out of
// the Trash what was no longer there); Move Document... makes it again where it is put, with the entry typed, and
// the program ends as after every close.
TEST(DocumentHooksJourney, ADocumentInTheTrashTakesNoSaveThereAndAnEmptiedTrashIsSaidAtClose)
{
    Journey j;
    const QString trashed = j.home() + QStringLiteral("/.local/share/Trash/files/Household.lwaccounts");
    const QString rescued = j.home() + QStringLiteral("/Safe Keeping/Household.lwaccounts");
    const QString inTrash = QStringLiteral("The document \"Household\" can't be closed because it's in the Trash.");
    const QString gone
        = QStringLiteral("The document \"Household\" can't be closed because it was deleted from the Trash.");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(trashed).absolutePath()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(rescued).absolutePath()));
    const auto stored = [&] {
        QFile file(trashed + QStringLiteral("/Accounts.db"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "100");
        j.menu({ "File", "Move To..." });
        choosePath(j, "Move To...", trashed);
        j.waitForWindowToClose("Move To...");
        enterEntry(j, "New Deposit...", { { "Amount:", "640.00" }, { "From:", "Council Tax Refund" } });
        j.close("Household");
        j.waitForWindow(inTrash);
        const QByteArray before = stored();
        ASSERT_FALSE(before.isEmpty());
        j.button("Move Document...");
        j.waitForWindow("Move To...");
        j.press(Qt::Key_Escape);
        j.waitUntil([&] { return j.frontWindowTitle() != "Move To..." && j.showsText(inTrash); }, "the check again");
        EXPECT_TRUE(stored() == before) << "nothing is saved into the package in the Trash";

        // The Trash emptied while the question is up: the question says so by itself.
        ASSERT_TRUE(QDir(trashed).removeRecursively());
        j.waitForWindow(gone);
        const QString shown = j.visibleTexts().join(" | ");
        EXPECT_TRUE(shown.contains("Move Document...")) << shown.toStdString();
        EXPECT_FALSE(shown.contains("Drag the document out of the Trash")) << shown.toStdString();
        answerAndSeeItAgain(j, gone, "OK");
        j.button("Move Document...");
        j.waitForWindow("Move To...");
        j.type(rescued);
        j.press(Qt::Key_Return);
        j.waitForQuit();
    });
    EXPECT_EQ(j.packages(), QStringList { rescued });
    EXPECT_FALSE(QFileInfo::exists(trashed));
    EXPECT_EQ(j.db(rescued).value("SELECT toFrom FROM entries WHERE amount = 640").toString(),
        QStringLiteral("Council Tax Refund"));
}

// Two logins open one document in a shared folder: the second is told it is open elsewhere. Each shows the folder
// Groceries; what the second files there appears in the first one's register after the merge, in the folder it
// showed, with its selected entry still selected (once the list kept the old rows while the balance counted the new
// one, and the reload dropped the folder for the whole account).
TEST(DocumentHooksJourney, TwoLoginsOnOneDocumentAreWarnedAndSeeEachOthersEntriesInTheFolderTheyShow)
{
    Journey first;
    Journey second;
    const QString shared = first.documents() + QStringLiteral("/Household.lwaccounts");
    const QString firstIsShowingIt = first.home() + QStringLiteral("/showing");
    first.session([&] {
        makeDocument(first, "Household", "Checking", "1000.00");
        enterEntry(first, "New Deposit...", { { "Amount:", "2500.00" }, { "From:", "Employer" } });
        makeFolder(first, "Groceries");
        enterEntry(first, "New Debit...", { { "Amount:", "20.00" }, { "To:", "Grocer" } });
    });

    first.sessionAlongside(
        [&] {
            first.waitForWindow("Household");
            first.menu({ "Account", "Show Folder", "Groceries" });
            first.waitUntil(
                [&] { return first.showsText("Grocer") && !first.showsText("Employer"); }, "the folder to show alone");
            first.click("Grocer");
            writeMark(firstIsShowingIt);
            first.waitUntil([&] { return first.showsText("Corner shop"); }, "the other login's entry in the folder");
            EXPECT_FALSE(first.showsText("Employer")) << "the folder is still the one shown";
            EXPECT_TRUE(first.showsText("$ 3,472.50")) << "the balance counts it as the list shows it";
            EXPECT_TRUE(selectedRowTexts(first).contains(QStringLiteral("Grocer")))
                << selectedRowTexts(first).join(" | ").toStdString();
        },
        Launch { { shared }, {}, {} });
    second.session([&] {
        second.close("What's New in Ledgerwick 2");
        second.waitForWindow("New Accounts Document");
        second.waitUntil([&] { return QFileInfo::exists(firstIsShowingIt); }, "the first login to show the document");
        second.menu({ "File", "Open..." });
        choosePath(second, "Open", shared);
        second.waitForWindow("The document \"Household\" is already open in another copy of Ledgerwick 2.");
        second.button("Open");
        second.waitForWindow("Household");
        second.menu({ "Account", "Show Folder", "Groceries" });
        enterEntry(second, "New Debit...", { { "Amount:", "7.50" }, { "To:", "Corner shop" } });
        second.waitUntil([&] { return second.showsText("Corner shop"); }, "the entry in the register");
        // Closing saves it into the package, where the first login's program finds it, and ends the program.
        second.menu({ "File", "Close" });
        second.waitForQuit();
    });
    first.waitForSessionAlongside();

    const Database db = first.db(shared);
    EXPECT_EQ(db.column("SELECT toFrom FROM entries ORDER BY amount"),
        QVariantList({ QString("Grocer"), QString("Corner shop"), QString("Employer") }));
}

// File > Backup... belongs to whichever document is open: after another one took its place in the same run, it
// backs up the new one (once it stayed greyed until the program was started again).
TEST(DocumentHooksJourney, BackupBacksUpTheDocumentOpenedAfterAnother)
{
    Journey j;
    const QString backup = j.documents() + QStringLiteral("/Savings Backup.lwaccounts");
    j.session([&] {
        makeDocument(j, "Household", "Checking");
        makeAnotherDocument(j, "Savings", "Rainy Day");
        j.waitForWindow("Savings");
        j.menu({ "File", "Backup..." });
        choosePath(j, "Backup...", backup);
        j.waitForWindowToClose("Backup...");
    });
    ASSERT_TRUE(QFileInfo::exists(backup));
    EXPECT_EQ(j.db(backup).column("SELECT name FROM accounts"), QVariantList({ QString("Rainy Day") }));
}

// Quit can't save while the package's folder can't be written: the errors are shown once, in a window that carries
// the program's picture, and the program stays. Once the folder can be written again, Quit saves and quits (once the
// errors came with a second, empty window, and the next Quit was refused the same way).
TEST(DocumentHooksJourney, AQuitTheSaveRefusedQuitsOnceTheFolderCanBeWrittenAgain)
{
    Journey j;
    const QString package = j.documents() + QStringLiteral("/Household.lwaccounts");
    // What a read-only volume refuses first: the lock file every save takes beside the package. Root may write
    // anywhere, so a folder in its place stands in for the refusal.
    const QString lock = LGRFileCoordination::lockFilePathForItemAtPath(package);
    j.session([&] {
        makeDocument(j, "Household", "Checking");
        enterEntry(j, "New Deposit...", { { "Amount:", "75.25" }, { "From:", "Lodger" } });
        j.waitUntil([&] { return j.showsText("Lodger"); }, "the entry in the register");
        QFile::remove(lock);
        ASSERT_TRUE(QDir().mkpath(lock + QStringLiteral("/in the way")));

        j.menu({ "Ledgerwick", "Quit Ledgerwick" });
        j.waitForWindow("Send to Orlix...");
        EXPECT_FALSE(errorWindow(j).at(2).contains(QStringLiteral("An unexpected error occurred")))
            << "the window names what failed";
        // The caution sign carries the program's picture over its lower-right quarter.
        const QColor picture = j.gui([] {
            QImage icon = QKErrorWindow::instance()->iconView()->pixmap().toImage();
            icon.setDevicePixelRatio(1);
            // Below the picture's page, in its blue tile.
            return icon.pixelColor(icon.width() * 3 / 4, icon.height() * 60 / 64);
        });
        EXPECT_EQ(picture, QColor(0x34, 0x5c, 0x8c));
        j.button("OK");
        j.waitUntil(
            [&] {
                const QStringList state = errorWindow(j);
                return state.at(0).isEmpty() && state.at(1) == QStringLiteral("0");
            },
            "the error window to be gone with nothing after it");
        EXPECT_TRUE(j.running());

        ASSERT_TRUE(QDir(lock).removeRecursively());
        j.quit();
    });
    EXPECT_EQ(j.db(package).value("SELECT toFrom FROM entries").toString(), QStringLiteral("Lodger"));
}

// While the person is in another program, another login's save reaches a package this program can't take it from:
// the error reaches the desktop's notifications, under the program's own picture, as well as its error window (once
// only the window said it, hidden behind the program in front).
TEST(DocumentHooksJourney, AnErrorWhileTheProgramIsInTheBackgroundReachesTheDesktopsNotifications)
{
    const lwtest::PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    lwtest::NotificationDesktop desktop;
    ASSERT_TRUE(desktop.listen(bus.address()));
    Journey j;
    const QString package = j.documents() + QStringLiteral("/Household.lwaccounts");
    const QString lock = LGRFileCoordination::lockFilePathForItemAtPath(package);
    Launch launch;
    launch.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    j.session(
        [&] {
            makeDocument(j, "Household", "Checking");
            // Another program is in front now.
            j.gui([] { QWindowSystemInterface::handleApplicationStateChanged(Qt::ApplicationInactive); });
            j.waitUntil(
                [&] { return j.gui([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }); },
                "the program to be in the background");
            // The package can't be read while the lock is in the way (as on a volume gone read-only meanwhile).
            QFile::remove(lock);
            ASSERT_TRUE(QDir().mkpath(lock + QStringLiteral("/in the way")));
            saveIntoPackageDatabase(package, "UPDATE accounts SET name = name");
            j.waitForWindow("Send to Orlix...");
            ASSERT_TRUE(QDir(lock).removeRecursively());
            // Each try of the merge while the lock was in the way said so; every window is answered.
            for (;;) {
                QStringList state;
                j.waitUntil(
                    [&] {
                        state = errorWindow(j);
                        return !state.at(0).isEmpty() || state.at(1) == QStringLiteral("0");
                    },
                    "an error window, or none waiting");
                if (state.at(0).isEmpty())
                    break;
                j.button("OK");
            }
        },
        launch);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.received().isEmpty(); }, 10000)) << "no notification";
    const QStringList said = desktop.received().constFirst();
    EXPECT_EQ(said.at(1), QStringLiteral("com.orlix.ledgerwick")) << "the program's own picture";
    EXPECT_FALSE(said.at(2).isEmpty()) << "a heading";
    EXPECT_TRUE(said.at(3).contains(QStringLiteral("Household"))) << said.at(3).toStdString();
}

namespace {

// A deposit typed by keys alone: the Entry menu by the keyboard, Tab to the amount, Tab to the payee, Return.
void depositByKeys(Journey& j, const QString& amount, const QString& from)
{
    j.menuByKeys({ "Entry", "New Deposit..." });
    j.waitForWindow("Deposit");
    typeWithTabs(j, QStringLiteral("\t%1\t%2").arg(amount, from));
    j.press(Qt::Key_Return);
    waitForSheetToClose(j, "Deposit");
    j.waitUntil([&] { return j.showsText(from); }, "the entry in the register");
}

} // namespace

// A file manager moves the open package into another folder under another name: the document follows it there, the
// entry typed next and the Quit's save go into the moved package, and no package is made again at the old place
// (once Quit made a new one there holding the entry, and the moved document lacked it, without a word). The next
// start opens the document where it now lies.
TEST(DocumentHooksJourney, APackageAFileManagerMovedToAnotherFolderIsFollowedThere)
{
    Journey j;
    const QString package = j.documents() + QStringLiteral("/Household.lwaccounts");
    const QString moved = j.home() + QStringLiteral("/Finances/2026/Household 2026.lwaccounts");
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "182450.75");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(moved).absolutePath()));
        ASSERT_TRUE(QDir().rename(package, moved));
        j.waitForWindow("Household 2026");
        depositByKeys(j, "3125.40", "Salary from Severn Trent");
        // The recent documents list it where it lies now.
        const auto recent = [&] {
            return j.gui([] {
                QStringList paths;
                for (const QVariant& record :
                    LWUserDefaults::standardUserDefaults().arrayForKey(QStringLiteral("LGRRecentDocuments")))
                    paths << record.toMap().value(QStringLiteral("LGRRecentDocumentPath")).toString();
                return paths;
            });
        };
        j.waitUntil(
            [&] { return recent() == QStringList { moved }; }, "the recent documents to list the moved package");
    });
    EXPECT_EQ(j.packages(), QStringList { moved });
    EXPECT_EQ(j.db(moved).value("SELECT toFrom FROM entries WHERE amount = 3125.4").toString(),
        QStringLiteral("Salary from Severn Trent"));
    j.session([&] { j.waitForWindow("Household 2026"); });
    EXPECT_EQ(j.packages(), QStringList { moved });
}

// Put in the Trash, the document says so until the person has dragged it out again as the alert asks. The document
// follows it out, and the alert goes as soon as it is out: the next entry goes into the rescued package, none is made
// again in the Trash, and the next start opens the rescued document (once the entry went into a package made again in
// the Trash, and the next start refused the rescued one as in the Trash).
TEST(DocumentHooksJourney, ADocumentDraggedOutOfTheTrashIsFollowedOut)
{
    Journey j;
    const QString package = j.documents() + QStringLiteral("/Household.lwaccounts");
    const QString rescued = j.home() + QStringLiteral("/Safe Keeping/Household.lwaccounts");
    const QString trash = j.home() + QStringLiteral("/.local/share/Trash");
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "182450.75");
        const QString trashed = putInTrash(package, trash);
        j.waitForWindow("The document \"Household\" is now in the Trash.");
        // Still in the Trash: OK lets the person work, and the next save of a change says it again.
        j.press(Qt::Key_Return);
        j.waitForWindowToClose("The document \"Household\" is now in the Trash.");
        depositByKeys(j, "12.00", "Corner Shop");
        leaveForAnotherProgram(j);
        j.waitForWindow("The document \"Household\" is now in the Trash.");
        j.waitUntil(
            [&] {
                return j.gui([] {
                    LGRDocumentSaving* saving = VELMController::sharedController()->documentController().saving();
                    return saving && !saving->savingOrSyncingInBackground();
                });
            },
            "the save to end");
        // The file manager's drag out of the Trash while the alert is up: the item renamed out and the Trash's record
        // of it gone. OK then ends the asking.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(rescued).absolutePath()));
        ASSERT_TRUE(QDir().rename(trashed, rescued));
        ASSERT_TRUE(QFile::remove(trash + QStringLiteral("/info/Household.lwaccounts.trashinfo")));
        j.waitUntil(
            [&] {
                return j.gui([] {
                    LGRAccountsDocument* document = VELMController::sharedController()->documentController().document();
                    return document ? document->fileURLPath() : QString();
                }) == rescued;
            },
            "the document to follow its package out of the Trash");
        // Out of the Trash, the alert goes by itself: it no longer says what is so (once it stayed up until OK).
        j.waitForWindowToClose("The document \"Household\" is now in the Trash.");
        depositByKeys(j, "640.00", "Council Tax Refund");
    });
    EXPECT_EQ(j.packages(), QStringList { rescued });
    EXPECT_FALSE(QFileInfo::exists(trash + QStringLiteral("/files/Household.lwaccounts")));
    EXPECT_EQ(j.db(rescued).value("SELECT toFrom FROM entries WHERE amount = 640").toString(),
        QStringLiteral("Council Tax Refund"));
    j.session([&] {
        j.waitForWindow("Household");
        EXPECT_TRUE(j.showsText("Council Tax Refund")) << j.visibleTexts().join(" | ").toStdString();
    });
}

// The package is deleted outright while the document is open: the program says so plainly, once (once a list of
// errors about databases that could not be opened), the entries stay open, and the Quit's save makes the package
// again where it was, as the alert said, with the entry typed since.
TEST(DocumentHooksJourney, APackageDeletedWhileOpenIsSaidOnceAndMadeAgainAsSaid)
{
    Journey j;
    const QString package = j.documents() + QStringLiteral("/Household.lwaccounts");
    const QString said
        = QStringLiteral("The document \"Household\" was deleted from the folder \"%1\".").arg(j.documents());
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "182450.75");
        ASSERT_TRUE(QDir(package).removeRecursively());
        j.waitForWindow(said);
        const QString shown = j.visibleTexts().join(" | ");
        EXPECT_TRUE(shown.contains("When Ledgerwick 2 saves them, it makes the document again in that folder"))
            << shown.toStdString();
        j.button("OK");
        j.waitForWindowToClose(said);
        depositByKeys(j, "640.00", "Council Tax Refund");
        // The autosave tick and the merges the deletion started say nothing more.
        QTest::qWait(1500);
        EXPECT_EQ(j.frontWindowTitle(), QStringLiteral("Household")) << j.visibleTexts().join(" | ").toStdString();
        EXPECT_TRUE(errorWindow(j).at(0).isEmpty()) << errorWindow(j).at(2).toStdString();
    });
    EXPECT_EQ(j.packages(), QStringList { package });
    EXPECT_EQ(j.db(package).value("SELECT toFrom FROM entries WHERE amount = 640").toString(),
        QStringLiteral("Council Tax Refund"));
}
