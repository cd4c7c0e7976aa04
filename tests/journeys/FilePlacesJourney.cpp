// Where a document goes and where it may not: Move To... into the folder it is already in, a name typed through
// another document's package in a save panel, and a document on a volume mounted read-only.

#include "journeys/JourneySteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <sys/mount.h>

using namespace journey;

// Move To... answered with the document's own folder and name: the panel says it is there already and stays for
// another choice (once it asked to replace the document with itself, then listed a move onto itself as an error).
// Rename... to the name it has does nothing either. The document stays whole and takes the next entry.
TEST(FilePlacesJourney, MovingTheDocumentWhereItIsSaysItIsAlreadyThere)
{
    Journey j;
    const QString household = j.documents() + QStringLiteral("/Household.lwaccounts");
    const QString already
        = QStringLiteral("The document \"Household\" is already in the folder \"%1\".").arg(j.documents());
    j.session([&] {
        makeDocument(j, "Household", "Nationwide FlexAccount", "124500.00");
        j.menu({ "File", "Move To..." });
        j.waitForWindow("Move To...");
        j.press(Qt::Key_A, Qt::ControlModifier);
        choosePath(j, "Move To...", household);
        j.waitForWindow(already);
        EXPECT_FALSE(j.showsText("Do you want to replace it?")) << j.visibleTexts().join(" | ").toStdString();
        j.press(Qt::Key_Return);
        j.waitForWindow("Move To...");
        j.press(Qt::Key_Escape);
        j.waitForWindowToClose("Move To...");

        j.menu({ "File", "Rename..." });
        j.waitForWindow("Name:");
        j.field("Name:");
        j.press(Qt::Key_A, Qt::ControlModifier);
        j.type("Household");
        j.press(Qt::Key_Return);
        j.waitForWindowToClose("Name:");
        enterEntry(j, "New Debit...", { { "Amount:", "1250.00" }, { "To:", "Nationwide Building Society" } });
        const QString shown = j.visibleTexts().join(" | ");
        EXPECT_FALSE(shown.contains("moved onto itself")) << shown.toStdString();
        EXPECT_FALSE(shown.contains("Unable to move")) << shown.toStdString();
    });
    EXPECT_EQ(j.packages(), QStringList { household });
    EXPECT_EQ(j.db(household).value("SELECT toFrom FROM entries WHERE amount = -1250").toString(),
        QStringLiteral("Nationwide Building Society"));
}

// A name typed as a path through another document's package ("Spare.lwaccounts/Inner Backup") is refused in every
// save panel that can be given one, saying whose package it is, and the panel stays (once Backup... wrote a backup
// inside that package, where it became part of the other document).
TEST(FilePlacesJourney, ANameThroughAnotherDocumentIsRefusedInEverySavePanel)
{
    Journey j;
    const QString household = j.documents() + QStringLiteral("/Household.lwaccounts");
    const QString spare = j.documents() + QStringLiteral("/Spare.lwaccounts");
    j.session([&] {
        makeDocument(j, "Household", "Nationwide FlexAccount", "124500.00");
        ASSERT_TRUE(QDir().mkpath(spare));
        ASSERT_TRUE(QFile::copy(household + QStringLiteral("/Accounts.db"), spare + QStringLiteral("/Accounts.db")));
        const struct {
            QStringList menu;
            QString panel;
            QString typed;
            QString refused;
        } panels[] = {
            { { "File", "Backup..." }, "Backup...", "Spare.lwaccounts/Inner Backup", "Inner Backup.lwaccounts" },
            { { "File", "Export", "QIF File..." }, "Export QIF", spare + "/Inner Export", "Inner Export.qif" },
            { { "File", "Move To..." }, "Move To...", spare + "/Inner Household", "Inner Household.lwaccounts" },
            { { "File", "New", "New Accounts Document..." }, "Create Accounts Document", spare + "/Inner New",
                "Inner New.lwaccounts" },
        };
        for (const auto& panel : panels) {
            const QString refusal
                = QStringLiteral("\"%1\" can't be saved inside the document \"Spare\".").arg(panel.refused);
            j.menu(panel.menu);
            j.waitForWindow(panel.panel);
            j.press(Qt::Key_A, Qt::ControlModifier);
            choosePath(j, panel.panel, panel.typed);
            j.waitForWindow(refusal);
            j.press(Qt::Key_Return);
            j.waitForWindowToClose(refusal);
            j.waitForWindow(panel.panel);
            j.press(Qt::Key_Escape);
            j.waitForWindowToClose(panel.panel);
        }
    });
    EXPECT_EQ(QDir(spare).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { QStringLiteral("Accounts.db") });
    EXPECT_EQ(j.db(household).value("SELECT name FROM accounts").toString(), QStringLiteral("Nationwide FlexAccount"));
}

// A document on a volume mounted read-only (a card locked against writing, a share offered read-only), opened: the
// alert says the volume is read-only and how to work on the document, not to change permissions, which no one can
// there. The document the program had open is still whole afterwards.
TEST(FilePlacesJourney, ADocumentOnAReadOnlyVolumeIsSaidToBeThere)
{
    Journey j;
    if (!mayMountVolumes(j.home() + QStringLiteral("/Probe")))
        GTEST_SKIP() << "this machine lets the tests mount no volume";
    const QString volume = j.home() + QStringLiteral("/Card");
    const QString household = j.documents() + QStringLiteral("/Household.lwaccounts");
    const QString archive = volume + QStringLiteral("/Household 2025.lwaccounts");
    const auto unmount = qScopeGuard([&] {
        while (::umount2(QFile::encodeName(volume).constData(), MNT_DETACH) == 0) { }
    });
    j.session([&] {
        makeDocument(j, "Household", "Nationwide FlexAccount", "124500.00");
        enterEntry(j, "New Debit...", { { "Amount:", "86.40" }, { "To:", "Thames Water" } });
        ASSERT_TRUE(mountVolume(volume));
        ASSERT_TRUE(QDir().mkpath(archive));
        ASSERT_TRUE(QFile::copy(household + QStringLiteral("/Accounts.db"), archive + QStringLiteral("/Accounts.db")));
        ASSERT_TRUE(makeVolumeReadOnly(volume, true));

        j.menu({ "File", "Open..." });
        choosePath(j, "Open", archive);
        const QString statement = QStringLiteral(
            "The document \"Household 2025.lwaccounts\" can't be opened because the disk or volume holding it is "
            "read-only.");
        j.waitForWindow(statement);
        const QString shown = j.visibleTexts().join(" | ");
        EXPECT_TRUE(shown.contains("Copy the document to a folder you can change")) << shown.toStdString();
        EXPECT_FALSE(shown.contains("permission")) << shown.toStdString();
        j.press(Qt::Key_Return);
        j.waitForWindowToClose(statement);
    });
    EXPECT_EQ(j.db(household).value("SELECT toFrom FROM entries WHERE amount = -86.4").toString(),
        QStringLiteral("Thames Water"));
}
