// A building society's delimited-text statement imported through File ▸ Import as a person does (the open panel, the
// options window, the preview, OK), in two regions: dates written with a time after "T", the opening and closing
// balance rows whose only figure stands in the skipped balance column, and one row a damaged download left a NUL byte
// in. The preview names the rows it holds back; the file reads what the rest stored.

#include "journeys/JourneySteps.h"

#include <gtest/gtest.h>

using namespace journey;

namespace {

struct Region {
    const char* name;
    const char* locale;
};

class BankFileImportJourney : public ::testing::TestWithParam<Region> { };

QByteArray statement()
{
    QByteArray csv = "Date,Description,Amount,Balance\n"
                     "2020-01-01T00:00:00,Opening balance,,1000.00\n"
                     "2020-01-04T04:00:00,Nationwide Building Society,-250.00,750.00\n"
                     "2020-01-05T10:30:00,Thames Water,-40.00,710.00\n"
                     "2020-01-07T00:00:00Z,Salary from Northern Rail,1500.00,2210.00\n"
                     "2020-01-31T00:00:00,Closing balance,,2210.00\n";
    csv.replace("Thames", QByteArray("Tha\0mes", 8));
    return csv;
}

} // namespace

TEST_P(BankFileImportJourney, BalanceRowsAndTheDamagedRowAreHeldBackAndTheRestKeepTheFilesDates)
{
    Journey j;
    Launch launch;
    launch.environment = { { "LC_ALL", GetParam().locale }, { "LANG", GetParam().locale } };
    const QString path = writeDownload(j, QStringLiteral("nationwide-statement.csv"), statement());
    j.session(
        [&] {
            makeDocument(j, "Household", "Nationwide FlexAccount");
            openImport(j, "Delimited Text File...", path, "Text Import Options");
            for (const QString field : { "Date", "To/From", "Amount", "Skip Field" }) {
                choosePopUpItem(j, field);
                j.press(Qt::Key_Tab);
            }
            j.field("Rows to skip:");
            j.type("1");
            // The file's figures are written with a decimal point, whatever the region's own form.
            j.choose("Decimal separator:", ".");
            j.choose("Thousands separator:", ",");
            j.button("OK");
            // The dates name no day in the format offered: nothing is shown, and the alert offers the one that reads
            // them; Go Back shows the options with it chosen.
            j.waitForWindow(
                QStringLiteral("The dates of \u201Cnationwide-statement.csv\u201D don't fit the date format "
                               "you chose, so nothing was imported."));
            const QString offered = j.visibleTexts().join(" | ");
            EXPECT_TRUE(offered.contains("which yyyy/M/d reads")) << offered.toStdString();
            EXPECT_TRUE(offered.contains("The date format yyyy/M/d reads every date of the file."))
                << offered.toStdString();
            j.button("Go Back");
            j.waitForWindow("Text Import Options");
            EXPECT_TRUE(j.showsText(QStringLiteral("yyyy/M/d"))) << j.visibleTexts().join(" | ").toStdString();
            j.button("OK");
            // The rows without an amount and the damaged row are named before the preview, and left out of it.
            j.waitForWindow("Some Entries hold values that can't be read as the file writes them.");
            const QString named = j.visibleTexts().join(u'\n');
            // The window lets long rows break after each comma with a space no one sees.
            const QString plain = QString(named).remove(QChar(0x200B));
            for (const char* sentence : { "The entry \"2020-01-01T00:00:00,Opening balance,,1000.00\" has no amount.",
                     "The entry \"2020-01-05T10:30:00,Thames Water,-40.00,710.00\" holds a character that no text "
                     "holds: "
                     "the file may be damaged there.",
                     "The entry \"2020-01-31T00:00:00,Closing balance,,2210.00\" has no amount." })
                EXPECT_TRUE(plain.contains(QString::fromUtf8(sentence))) << sentence << "\n" << named.toStdString();
            EXPECT_FALSE(plain.contains(QStringLiteral("Nationwide Building Society"))) << named.toStdString();
            j.press(Qt::Key_Return);
            commitImportPreview(j, "nationwide-statement.csv", true);
        },
        launch);

    const Database db = j.db();
    EXPECT_EQ(db.query("SELECT date, toFrom, amount FROM entries ORDER BY date"),
        (QList<QVariantList> { { 20200104, QStringLiteral("Nationwide Building Society"), -250.0 },
            { 20200107, QStringLiteral("Salary from Northern Rail"), 1500.0 } }));
}

INSTANTIATE_TEST_SUITE_P(Regions, BankFileImportJourney,
    ::testing::Values(Region { "British", "en_GB.UTF-8" }, Region { "German", "de_DE.UTF-8" }),
    [](const ::testing::TestParamInfo<Region>& info) { return std::string(info.param.name); });
