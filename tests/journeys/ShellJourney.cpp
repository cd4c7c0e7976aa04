// The shell as a person meets it without and with a document: the Preferences reached from the launch window, the
// document's category outline refusing names that hold ":", the folder the New panel offers, and a start whose own
// folders cannot be made.

#include "journeys/JourneySteps.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <memory>

#include <gtest/gtest.h>

using namespace journey;

// The launch window carries the application's menus, so with no document open Preferences, Quit and New are reached
// (once it had no menu bar).
TEST(ShellJourney, PreferencesOpenFromTheLaunchWindowWithNoDocument)
{
    Journey j;
    j.session([&] {
        j.close("What's New in Ledgerwick 2");
        j.waitForWindow("New Accounts Document");
        j.menu({ "Ledgerwick", "Preferences…" });
        j.waitForWindow("Preferences");
        j.close("Preferences");
        j.waitForWindowToClose("Preferences");
    });
    EXPECT_TRUE(j.packages().isEmpty());
}

// The category outline refuses ":" once and takes the keys after it (once the alert ended the name's edit, so the
// keys after it were lost and the name could never be finished).
TEST(ShellJourney, CategoryNamesWithAColonAreRefusedWithoutACrash)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Categories", "Checking");
        j.menu({ "Account", "Document Options..." });
        j.waitForWindow("Options");
        j.button("Categories");
        for (const QString name : { "Zeta:Rent", ":Lead", "Trail:" }) {
            j.button("Add");
            // The ":" key is refused with an alert as it is typed; the person answers it and types on.
            for (const QChar key : name) {
                j.type(QString(key));
                if (j.frontWindowTitle() != "Options") {
                    EXPECT_EQ(key, QChar(':'));
                    EXPECT_TRUE(j.showsText("The ':' character is reserved and can't be used in Category names."));
                    j.button("OK");
                    j.waitForWindowToClose("The ':' character is reserved and can't be used in Category names.");
                }
            }
            j.press(Qt::Key_Return);
        }
        j.button("OK");
        j.waitForWindowToClose("Options");
    });
    const QVariantList names = j.db().column("SELECT name FROM categories");
    for (const QVariant& name : names)
        EXPECT_FALSE(name.toString().contains(':')) << name.toString().toStdString();
}

// With no Documents folder a new document is offered the home folder, not whatever folder the program was started
// from (once the panel stood in the working folder and the document went there).
TEST(ShellJourney, WithoutADocumentsFolderTheNewPanelOffersTheHomeFolder)
{
    Journey j;
    QDir(j.documents()).removeRecursively();
    const QString startedIn = QDir(j.home()).filePath(QStringLiteral("started-here"));
    ASSERT_TRUE(QDir().mkpath(startedIn));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(startedIn));
    j.session([&] { makeDocument(j, "Household", "Checking"); });
    QDir::setCurrent(before);
    ASSERT_EQ(j.packages().size(), 1);
    EXPECT_EQ(j.packages().first().toStdString(),
        QDir(j.home()).filePath(QStringLiteral("Household.lwaccounts")).toStdString());
}

// Ctrl+O closes the document (saving it) before its panel; a bank's file chosen there is named in an alert that says
// it is no document and where it is read, then the launch window comes (once nothing was said at all).
TEST(ShellJourney, OpeningABanksFileSaysItIsNoDocumentAndWhereItIsRead)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "100");
        enterEntry(j, "New Debit...", { { "Amount:", "48.20" }, { "To:", "Severn Trent Water" } });
        const QString statement
            = writeDownload(j, "Statement.qif", "!Type:Bank\nD01/24/2024\nT-48.20\nPSevern Trent Water\n^\n");
        j.shortcut(QKeySequence::Open);
        choosePath(j, "Open", statement);
        j.waitForWindow("\"Statement.qif\" can't be opened because it isn't a Ledgerwick 2 document.");
        EXPECT_TRUE(j.visibleTexts().join(" | ").contains("File > Import"))
            << j.visibleTexts().join(" | ").toStdString();
        j.button("OK");
        j.waitForWindow("New Accounts Document");
    });
    EXPECT_EQ(j.db().value("SELECT toFrom FROM entries WHERE amount = -48.2").toString(),
        QStringLiteral("Severn Trent Water"));
}

// The maker's folder cannot take the program's temporary folder (here a file stands in its place): the program says
// why before it ends, instead of ending without a word.
TEST(ShellJourney, AStartWithoutItsTemporaryFolderSaysWhyAndEnds)
{
    Journey j;
    const QString maker = j.home() + QStringLiteral("/.local/share/Orlix Software, Inc.");
    writeFile(maker, "not a folder");
    j.session([&] {
        j.waitForWindow("Ledgerwick 2 can't be opened because its temporary folder can't be created.");
        const QString shown = j.visibleTexts().join(" | ");
        EXPECT_TRUE(shown.contains(maker)) << shown.toStdString();
        EXPECT_TRUE(shown.contains("A file stands where a folder belongs")) << shown.toStdString();
        j.button("Quit");
        j.waitForQuit();
    });
}

// A file named Backups where the backups' folder belongs: the alert names it, and "Go to Backups" opens the folder
// that holds it in the file manager before the program ends; the file is left as it is.
TEST(ShellJourney, AFileInThePlaceOfTheBackupsFolderIsNamedAndGoToOpensItsFolder)
{
    Journey j;
    const QString application = j.home() + QStringLiteral("/.local/share/Orlix Software, Inc./Ledgerwick 2");
    writeFile(application + QStringLiteral("/Backups"), "not a folder");
    j.session([&] {
        const auto urls = catchOpenedFolders(j);
        j.waitForWindow("The \"Backups\" folder can't be created.");
        const QString shown = j.visibleTexts().join(" | ");
        EXPECT_TRUE(shown.contains(application + QStringLiteral("/Backups"))) << shown.toStdString();
        j.button("Go to Backups");
        j.waitForQuit();
        EXPECT_EQ(*urls, QList<QUrl> { QUrl::fromLocalFile(application) });
    });
    EXPECT_TRUE(QFileInfo(application + QStringLiteral("/Backups")).isFile());
}
