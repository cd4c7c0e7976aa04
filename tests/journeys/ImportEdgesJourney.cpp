// Importing the files a broken download or a mistaken name leaves, as a person does through File ▸ Import: a QIF
// statement cut inside its last amount, the whole statement after it, and an OFX file that is not well-formed; what
// the program said and what it stored, read afterwards.

#include "journeys/JourneySteps.h"

#include <gtest/gtest.h>

using namespace journey;

namespace {

const QByteArray downloadQIF = "!Type:Bank\n"
                                "D01/03/2023\nPBakery\nT-8.40\n^\n"
                                "D01/05/2023\nPPayroll\nT1,200.00\n^\n"
                                "D01/06/2023\nPHardware\nT-357.61\n^\n";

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

        // The whole statement: the two entries stored already are known, the third is new.
        chooseImport(j, "QIF File...", whole, "QIF Import Options");
        commitImportPreview(j, "whole.qif", true);

        // A file that is not understood is said to be so, not to hold no accounts.
        const QString shown = chooseRefusedImport(j, "OFX File...", broken,
            QStringLiteral("The file \"broken.ofx\" isn't a well-formed OFX file, so its statements can't be read."));
        EXPECT_FALSE(shown.contains(QStringLiteral("doesn't contain any accounts")));
    });

    const Database db = j.db();
    EXPECT_EQ(db.query("SELECT toFrom, amount FROM entries ORDER BY date"),
        (QList<QVariantList> { { QStringLiteral("Bakery"), -8.4 }, { QStringLiteral("Payroll"), 1200.0 },
            { QStringLiteral("Hardware"), -357.61 } }));
}
