// Importing the files a broken download or a mistaken name leaves, as a person does through File ▸ Import: a QIF
// statement cut inside its last amount, the whole statement after it, and an OFX file that is not well-formed; what
// the program said and what it stored, read afterwards; and a German bank's statement holding one amount written with
// a stray point, which groups no thousands.

#include "journeys/JourneySteps.h"

#include <gtest/gtest.h>

using namespace journey;

namespace {

const QByteArray downloadQIF = "!Type:Bank\n"
                                "D01/03/2023\nPBakery\nT-8.40\n^\n"
                                "D01/05/2023\nPPayroll\nT1,200.00\n^\n"
                                "D01/06/2023\nPHardware\nT-357.61\n^\n"
                                "D01/09/2023\nPBrokerage Fee\nT-197.122\n^\n";

} // namespace

TEST(ImportEdgesJourney, ACutStatementIsNamedAndNotStoredAndItsWholeFileAddsTheRest)
{
    Journey j;
    const QString cut = writeDownload(j, QStringLiteral("cut.qif"), downloadQIF.left(downloadQIF.indexOf("357.61") + 2));
    const QString whole = writeDownload(j, QStringLiteral("whole.qif"), downloadQIF);
    const QString broken = writeDownload(j, QStringLiteral("broken.ofx"),
        "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>\n");

    j.session([&] {
        makeDocument(j, "Household", "Checking");
        j.click("Checking");

        chooseImport(j, "QIF File...", cut, "QIF Import Options");
        j.waitForWindow("Some Entries hold values that can't be read as the file writes them.");
        EXPECT_TRUE(j.visibleTexts().join(u'\n').contains(
            QStringLiteral("The entry \"D01/06/2023 PHardware T-35\" doesn't end as the file's other entries do: "
                           "the file may have been cut short.")))
            << j.visibleTexts().join(" | ").toStdString();
        j.press(Qt::Key_Return);
        commitImportPreview(j, "cut.qif", true);

        // The whole statement: the two entries stored already are known, the others are new. The amount written
        // beyond the cent is named as the file writes it (once as "-197.12200000000001").
        chooseImport(j, "QIF File...", whole, "QIF Import Options");
        const QString note = QStringLiteral(
            "The amount -197.122 of the entry \"Brokerage Fee\" is written beyond the cent and is rounded to -197.12.");
        j.waitUntil([&] { return j.visibleTexts().join(u'\n').contains(QStringLiteral("beyond the cent")); },
            QStringLiteral("the note on the amount beyond the cent"));
        EXPECT_TRUE(j.visibleTexts().join(u'\n').contains(note)) << j.visibleTexts().join(" | ").toStdString();
        j.press(Qt::Key_Return);
        commitImportPreview(j, "whole.qif", true);

        // A file that is not understood is said to be so, not to hold no accounts.
        const QString shown = chooseRefusedImport(j, "OFX File...", broken,
            QStringLiteral("The file \"broken.ofx\" isn't a well-formed OFX file, so its statements can't be read."));
        EXPECT_FALSE(shown.contains(QStringLiteral("doesn't contain any accounts")));
    });

    const Database db = j.db();
    EXPECT_EQ(db.query("SELECT toFrom, amount FROM entries ORDER BY date"),
        (QList<QVariantList> { { QStringLiteral("Bakery"), -8.4 }, { QStringLiteral("Payroll"), 1200.0 },
            { QStringLiteral("Hardware"), -357.61 }, { QStringLiteral("Brokerage Fee"), -197.12 } }));
}

// Under a German region the import reads "." as the thousands separator: "-12.5" groups no whole group of three, so
// the preview names it and holds its entry back rather than storing a debit of 125,00.
TEST(ImportEdgesJourney, AnAmountWhosePointGroupsNoThousandsIsNamedNotReadLarger)
{
    Journey j;
    Launch launch;
    launch.environment = { { "LC_ALL", "de_DE.UTF-8" }, { "LANG", "de_DE.UTF-8" } };
    // Written in Windows Latin 1, as the bank writes it.
    const QString statement = writeDownload(j, QStringLiteral("kontoauszug.qif"),
        QByteArray("!Type:Bank\n"
                   "D10/01/2026\nPStadtwerke M\xFCnchen\nT-1.650,00\n^\n"
                   "D10/03/2026\nPB\xE4"
                   "ckerei Schmidt\nT-12.5\n^\n"
                   "D10/05/2026\nPGehalt Deutsche Bahn\nT2.480,00\n^\n"));
    j.session(
        [&] {
            makeDocument(j, "Haushalt", "Girokonto");
            // The options keep the region's separators: no other pair reads every amount of the file.
            chooseImport(j, "QIF File...", statement, "QIF Import Options");
            j.waitForWindow("Some Entries hold values that can't be read as the file writes them.");
            const QString named = j.visibleTexts().join(u'\n');
            EXPECT_TRUE(named.contains(QStringLiteral("The amount \"-12.5\" is not a number."))) << named.toStdString();
            j.press(Qt::Key_Return);
            commitImportPreview(j, "kontoauszug.qif", true);
        },
        launch);

    const Database db = j.db();
    EXPECT_EQ(db.query("SELECT toFrom, amount FROM entries ORDER BY date"),
        (QList<QVariantList> { { QStringLiteral("Stadtwerke München"), -1650.0 },
            { QStringLiteral("Gehalt Deutsche Bahn"), 2480.0 } }));
}
