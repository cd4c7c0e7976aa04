// The shell as a person meets it without and with a document: the Preferences reached from the launch window, the
// document's category outline refusing names that hold ":", and the folder the New panel offers.

#include "journeys/JourneySteps.h"

#include <QDir>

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
                    EXPECT_TRUE(j.showsText("The ':' character is reserved and cannot be used in Category names."));
                    j.button("OK");
                    j.waitForWindowToClose("The ':' character is reserved and cannot be used in Category names.");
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
