// A British household's November exported as QIF with its dates day first, as the region writes them, and read back
// through File > Import into the household's other account with the date format set month first, as a file from an
// American bank is read: "12/11/2026" would be stored as 11 December and "13/11/2026" names no day. Nothing is shown or
// stored until the file is read day first, which the alert offers: Escape ends the import, Return goes back to the
// options with that format chosen, and the entries (the export's opening balance among them) are stored on their days.

#include "journeys/JourneySteps.h"

#include <gtest/gtest.h>

using namespace journey;

TEST(ImportDatesJourney, TheProgramsOwnExportIsReadBackOnItsDays)
{
    const QString offer = QStringLiteral("The dates of \u201Cnationwide-november.qif\u201D don't fit the date format "
                                         "you chose, so nothing was imported.");
    Journey j;
    Launch launch;
    launch.environment = { { "LC_ALL", "en_GB.UTF-8" }, { "LANG", "en_GB.UTF-8" } };
    const QString exported = j.documents() + QStringLiteral("/nationwide-november.qif");
    j.session(
        [&] {
            makeDocument(j, "Household", "Nationwide FlexAccount", "18450.75");
            enterEntries(j,
                { { "New Debit...", "01/11/2026", "1250.00", "Nationwide Building Society" },
                    { "New Deposit...", "12/11/2026", "3100.00", "Northern Rail Payroll" },
                    { "New Debit...", "13/11/2026", "61.20", "Thames Water" },
                    { "New Debit...", "27/11/2026", "143.75", "British Gas" } });
            exportQIF(j, exported, "d/M/yyyy");

            addAccount(j, "Nationwide Savings");
            j.click("Nationwide Savings");
            // Read month first: the alert, and Escape ends the import with nothing stored.
            openImport(j, "QIF File...", exported, "QIF Import Options");
            j.choose("Date format:", "M/d/yy");
            j.button("OK");
            j.waitForWindow(offer);
            const QString said = j.visibleTexts().join(u'\n');
            EXPECT_TRUE(said.contains(QStringLiteral(
                "The date format d/M/yyyy reads every date of the file. Go back to the options with it chosen?")))
                << said.toStdString();
            EXPECT_FALSE(j.showsText(QStringLiteral("Are you sure you've selected the right date format?")));
            j.press(Qt::Key_Escape);
            j.waitForWindowToClose(offer);

            // Again, and Return goes back to the options with the day-first format chosen; OK imports.
            openImport(j, "QIF File...", exported, "QIF Import Options");
            j.choose("Date format:", "M/d/yy");
            j.button("OK");
            j.waitForWindow(offer);
            j.press(Qt::Key_Return);
            j.waitForWindow("QIF Import Options");
            EXPECT_TRUE(j.showsText(QStringLiteral("d/M/yyyy"))) << j.visibleTexts().join(" | ").toStdString();
            j.button("OK");
            commitImportPreview(j, "nationwide-november.qif", true);
        },
        launch);

    const Database db = j.db();
    EXPECT_EQ(db.query("SELECT e.date, e.toFrom, e.amount FROM entries e JOIN accounts a ON a.number = e.accountNumber "
                       "WHERE a.name = 'Nationwide Savings' ORDER BY e.date, e.amount"),
        (QList<QVariantList> { { 20261101, QStringLiteral("Nationwide Building Society"), -1250.0 },
            { 20261101, QString(), 18450.75 }, { 20261112, QStringLiteral("Northern Rail Payroll"), 3100.0 },
            { 20261113, QStringLiteral("Thames Water"), -61.2 },
            { 20261127, QStringLiteral("British Gas"), -143.75 } }));
}
