// Importing the files a broken download or a mistaken name leaves, as a person does through File ▸ Import: a QIF
// statement cut inside its last amount, the whole statement after it, and an OFX file that is not well-formed; what
// the program said and what it stored, read afterwards; and a German bank's statement holding one amount written with
// a stray point, which groups no thousands.

#include "journeys/JourneySteps.h"

#include <gtest/gtest.h>

using namespace journey;

namespace {

const QByteArray downloadQIF = "!Type:Bank\n"
                                "D01/13/2023\nPBakery\nT-8.40\n^\n"
                                "D01/15/2023\nPPayroll\nT1,200.00\n^\n"
                                "D01/16/2023\nPHardware\nT-357.61\n^\n"
                                "D01/19/2023\nPBrokerage Fee\nT-197.122\n^\n";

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
            QStringLiteral("The entry \"D01/16/2023 PHardware T-35\" doesn't end as the file's other entries do: "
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
                   "D10/14/2026\nPStadtwerke M\xFCnchen\nT-1.650,00\n^\n"
                   "D10/15/2026\nPB\xE4"
                   "ckerei Schmidt\nT-12.5\n^\n"
                   "D10/16/2026\nPGehalt Deutsche Bahn\nT2.480,00\n^\n"));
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

// A Swiss household's bank writes its thousands with the keyboard's apostrophe ("T-1'250.00"), where the region groups
// them with "’", which the options offer: the QIF and the delimited-text statement are read as the amount field reads
// what is typed, each amount the one it says, with nothing named as "not a number".
TEST(ImportEdgesJourney, SwissAmountsWrittenWithTheKeyboardsApostropheAreTheirAmounts)
{
    Journey j;
    Launch launch;
    launch.environment = regionEnvironment(j, QStringLiteral("de_CH.UTF-8"), { QStringLiteral("de_CH.UTF-8") });
    const QString qif = writeDownload(j, QStringLiteral("zkb-november.qif"),
        "!Type:Bank\nD25.11.2026\nPWohnbaugenossenschaft Z\xC3\xBCrich\nT-1'250.00\n^\n"
        "D26.11.2026\nPMigros Lohn\nT6'480.35\n^\nD27.11.2026\nPCoop\nT-84.60\n^\n");
    const QString csv = writeDownload(j, QStringLiteral("zkb-dezember.csv"),
        "Datum,Betrag,Empf\xC3\xA4nger\n14.12.2026,-2'150.00,Steueramt Z\xC3\xBCrich\n"
        "15.12.2026,1\xE2\x80\x99"
        "000.00,R\xC3\xBC"
        "ckzahlung Krankenkasse\n");
    j.session(
        [&] {
            makeDocument(j, "Haushalt", "Privatkonto");
            openImport(j, "QIF File...", qif, "QIF Import Options");
            EXPECT_TRUE(j.showsText(QString::fromUtf8("’"))) << j.visibleTexts().join(" | ").toStdString();
            j.choose("Date format:", "d/M/yyyy");
            j.button("OK");
            commitImportPreview(j, "zkb-november.qif", true);

            openImport(j, "Delimited Text File...", csv, "Text Import Options");
            for (const char* field : { "Date", "Amount", "To/From" }) {
                choosePopUpItem(j, QString::fromLatin1(field));
                j.press(Qt::Key_Tab);
            }
            j.field("Rows to skip:");
            j.type("1");
            j.choose("Date format:", "d/M/yyyy");
            j.button("OK");
            commitImportPreview(j, "zkb-dezember.csv", true);
        },
        launch);

    const Database db = j.db();
    const QList<QVariantList> stored
        = db.query("SELECT date, toFrom, amount FROM entries WHERE toFrom <> '' ORDER BY date");
    const QList<QVariantList> expected { { 20261125, QString::fromUtf8("Wohnbaugenossenschaft Zürich"), -1250.0 },
        { 20261126, QStringLiteral("Migros Lohn"), 6480.35 }, { 20261127, QStringLiteral("Coop"), -84.6 },
        { 20261214, QString::fromUtf8("Steueramt Zürich"), -2150.0 },
        { 20261215, QString::fromUtf8("Rückzahlung Krankenkasse"), 1000.0 } };
    ASSERT_EQ(stored.size(), expected.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i][0].toInt(), expected[i][0].toInt());
        EXPECT_EQ(stored[i][1].toString(), expected[i][1].toString());
        EXPECT_NEAR(stored[i][2].toDouble(), expected[i][2].toDouble(), 0.001) << expected[i][1].toString().toStdString();
    }
}
