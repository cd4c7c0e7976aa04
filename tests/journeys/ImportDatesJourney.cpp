// A British household's November exported as QIF with its dates day first, as the region writes them, and read back
// through File > Import into the household's other account with the date format set month first, as a file from an
// American bank is read: "12/11/2026" would be stored as 11 December and "13/11/2026" names no day. Nothing is shown or
// stored until the file is read day first, which the alert offers: Escape ends the import, Return goes back to the
// options with that format chosen, and the entries (the export's opening balance among them) are stored on their days.

#include "journeys/JourneySteps.h"

#include <QApplication>
#include <QPushButton>
#include <algorithm>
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

namespace {

// The texts of the front alert's buttons, left to right, as a person sees them.
QStringList alertButtons(Journey& j)
{
    return j.gui([] {
        QStringList titles;
        QWidget* window = QApplication::activeModalWidget();
        if (!window)
            return titles;
        QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
        std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) {
            return a->mapToGlobal(QPoint(0, 0)).x() < b->mapToGlobal(QPoint(0, 0)).x();
        });
        for (QPushButton* button : buttons)
            if (button->isVisible())
                titles << button->text();
        return titles;
    });
}

QList<QVariantList> storedDates(const Database& db, const QString& account)
{
    return db.query("SELECT e.date, e.toFrom FROM entries e JOIN accounts a ON a.number = e.accountNumber "
                    "WHERE a.name = ? AND e.toFrom <> '' ORDER BY e.date",
        { account });
}

} // namespace

// An American household's statement written month first, every day of it the 12th or before, imported into an account
// whose date format is an ISO file's (yyyy/M/d): that format reads no date of it, and month first and day first both
// read every one, as different days. Neither is guessed: the stop names both, the region's order first, and Return
// takes it. A British bank's statement, day first, days all 12 or less, read with the account's M/d/yy: both read
// every date, and the stop says so before anything is stored; Escape ends it, and the day-first button clicked goes
// back to the options with it chosen. Each lands on its days.
TEST(ImportDatesJourney, DatesThatReadTwoWaysAreAskedTheRegionsOrderFirst)
{
    Journey j;
    Launch launch;
    launch.environment = regionEnvironment(j, QStringLiteral("en_US.UTF-8"), { QStringLiteral("en_US.UTF-8") });
    const QString american = writeDownload(j, QStringLiteral("chase-january.qif"),
        "!Type:Bank\nD01/05/2026\nPCon Edison\nT-84.20\n^\nD01/09/2026\nPAcme Payroll\nT2,400.00\n^\n"
        "D01/12/2026\nPVerizon\nT-65.00\n^\n");
    const QString british = writeDownload(j, QStringLiteral("barclays-may.qif"),
        "!Type:Bank\nD01/05/2026\nPTesco\nT-23.10\n^\nD03/05/2026\nPBoots\nT-8.99\n^\nD11/05/"
        "2026\nPSalary\nT1,800.00\n^\n");
    const QString misfit = QStringLiteral("The dates of \u201Cchase-january.qif\u201D don't fit the date format you "
                                          "chose, so nothing was imported.");
    const QString twoWays = QStringLiteral("The dates of \u201Cbarclays-may.qif\u201D read two ways, so nothing is "
                                           "imported until you say which.");
    j.session(
        [&] {
            makeDocument(j, "Household", "Chase Checking");
            addAccount(j, "Barclays Current");

            // The ISO format misreads the file: both orders are named, month first (the region's) first.
            j.click("Chase Checking");
            openImport(j, "QIF File...", american, "QIF Import Options");
            j.choose("Date format:", "yyyy/M/d");
            j.button("OK");
            j.waitForWindow(misfit);
            const QString said = j.visibleTexts().join(u'\n');
            EXPECT_TRUE(said.contains(QStringLiteral(
                "The date formats M/d/yyyy and d/M/yyyy both read every date of the file, but as different days: "
                "\"01/05/2026\" is January 5, 2026 in M/d/yyyy and May 1, 2026 in d/M/yyyy.")))
                << said.toStdString();
            EXPECT_EQ(alertButtons(j), (QStringList { "Cancel", "d/M/yyyy", "M/d/yyyy" }));
            EXPECT_FALSE(said.contains(QStringLiteral("reads every date of the file. Go back")));
            // Return takes the region's order: the options show it, and OK reads the file in it, asking no more.
            j.press(Qt::Key_Return);
            j.waitForWindow("QIF Import Options");
            EXPECT_TRUE(j.showsText(QStringLiteral("M/d/yyyy"))) << j.visibleTexts().join(" | ").toStdString();
            j.button("OK");
            commitImportPreview(j, "chase-january.qif", true);

            // Read with the account's own M/d/yy, the British file reads every date, and so does d/M/yy: asked.
            j.click("Barclays Current");
            chooseImport(j, "QIF File...", british, "QIF Import Options");
            j.waitForWindow(twoWays);
            const QString asked = j.visibleTexts().join(u'\n');
            EXPECT_TRUE(asked.contains(QStringLiteral(
                "The date formats M/d/yy and d/M/yy both read every date of the file, but as different days: "
                "\"01/05/2026\" is January 5, 2026 in M/d/yy and May 1, 2026 in d/M/yy.")))
                << asked.toStdString();
            EXPECT_EQ(alertButtons(j), (QStringList { "Cancel", "d/M/yy", "M/d/yy" }));
            j.press(Qt::Key_Escape);
            j.waitForWindowToClose(twoWays);
            EXPECT_EQ(j.db().value("SELECT COUNT(*) FROM entries WHERE toFrom = 'Tesco'").toInt(), 0)
                << "nothing is stored before the person says";

            // Again, and the day-first button clicked: the options show it chosen, OK imports.
            chooseImport(j, "QIF File...", british, "QIF Import Options");
            j.waitForWindow(twoWays);
            j.button("d/M/yy");
            j.waitForWindow("QIF Import Options");
            EXPECT_TRUE(j.showsText(QStringLiteral("d/M/yy"))) << j.visibleTexts().join(" | ").toStdString();
            j.button("OK");
            commitImportPreview(j, "barclays-may.qif", true);
        },
        launch);

    const Database db = j.db();
    EXPECT_EQ(storedDates(db, QStringLiteral("Chase Checking")),
        (QList<QVariantList> { { 20260105, QStringLiteral("Con Edison") }, { 20260109, QStringLiteral("Acme Payroll") },
            { 20260112, QStringLiteral("Verizon") } }));
    EXPECT_EQ(storedDates(db, QStringLiteral("Barclays Current")),
        (QList<QVariantList> { { 20260501, QStringLiteral("Tesco") }, { 20260503, QStringLiteral("Boots") },
            { 20260511, QStringLiteral("Salary") } }));
}

// A Brazilian bank's statement separates its fields with semicolons, which the delimited-text reader does not take:
// each row is read as one value, and its dates column holds whole rows. That is said first, with its reason, and
// nothing is stored: not a question about a date format, counting down, about a column that holds no dates.
TEST(ImportDatesJourney, FieldsSeparatedBySemicolonsAreSaidFirst)
{
    Journey j;
    Launch launch;
    launch.environment = regionEnvironment(j, QStringLiteral("pt_BR.UTF-8"), { QStringLiteral("pt_BR.UTF-8") });
    const QString statement = writeDownload(j, QStringLiteral("extrato-itau.csv"),
        QByteArray("Data;Lan\xC3\xA7"
                   "amento;Valor\n01/11/2026;PADARIA REAL;-12,50\n03/11/2026;SALARIO;3.500,00\n"
                   "05/11/2026;CONTA DE LUZ;-189,90\n"));
    const QString said = QStringLiteral("The fields of \u201C"
                                        "extrato-itau.csv\u201D can't be told apart, so nothing "
                                        "was imported.");
    j.session(
        [&] {
            makeDocument(j, "Casa", "Conta Corrente");
            openImport(j, "Delimited Text File...", statement, "Text Import Options");
            choosePopUpItem(j, "Date");
            j.field("Rows to skip:");
            j.type("1");
            j.button("OK");
            j.waitForWindow(said);
            const QString shown = j.visibleTexts().join(u'\n');
            EXPECT_TRUE(shown.contains(QStringLiteral(
                "The file seems to separate its fields with semicolons, where only commas and tabs are read. Save it "
                "with commas or tabs between its fields and import it again.")))
                << shown.toStdString();
            EXPECT_FALSE(shown.contains(QStringLiteral("date format"))) << shown.toStdString();
            j.press(Qt::Key_Return);
            j.waitForWindowToClose(said);
            EXPECT_FALSE(j.showsText(QStringLiteral("Are you sure you've selected the right date format?")));
            EXPECT_FALSE(j.showsText(QStringLiteral("Importing From:  extrato-itau.csv")));
        },
        launch);
    EXPECT_EQ(j.db().value("SELECT COUNT(*) FROM entries WHERE toFrom <> ''").toInt(), 0);
}

// A British bank's statement, its dates day first and every one the 12th or before, ends with a row whose only
// words, "Balance at start of period", stand where the dates do. Read with the M/d/yy the account offers, the dates
// read as other days (4 January for 1 April): the row of words, which no format reads, must not hide that. Both orders
// are asked, nothing is stored while the question is up or after Escape, and the day-first button stores the
// statement on 1 and 2 April; the balance row is named and left out.
TEST(ImportDatesJourney, AClosingBalanceRowDoesNotHideDatesThatReadTwoWays)
{
    Journey j;
    Launch launch;
    launch.environment = regionEnvironment(j, QStringLiteral("en_GB.UTF-8"), { QStringLiteral("en_GB.UTF-8") });
    const QString statement = writeDownload(j, QStringLiteral("lloyds-april.csv"),
        "Date,Description,Amount,Balance\n01/04/20,TESCO STORES,-23.10,976.90\n01/04/20,SALARY,1500.00,2476.90\n"
        "02/04/20,BOOTS,-8.99,2467.91\n02/04/20,TFL TRAVEL,-4.50,2463.41\nBalance at start of period,,,1000.00\n");
    const QString twoWays = QStringLiteral("The dates of \u201Clloyds-april.csv\u201D read two ways, so nothing is "
                                           "imported until you say which.");
    const auto readMonthFirst = [&] {
        openImport(j, "Delimited Text File...", statement, "Text Import Options");
        for (const QString field : { "Date", "To/From", "Amount", "Skip Field" }) {
            choosePopUpItem(j, field);
            j.press(Qt::Key_Tab);
        }
        j.field("Rows to skip:");
        j.type("1");
        j.choose("Date format:", "M/d/yy");
        j.button("OK");
        j.waitForWindow(twoWays);
    };
    j.session(
        [&] {
            makeDocument(j, "Household", "Lloyds Current");
            readMonthFirst();
            const QString asked = j.visibleTexts().join(u'\n');
            EXPECT_TRUE(asked.contains(QStringLiteral("The date formats d/M/yy and M/d/yy both read every date of the "
                                                      "file, but as different days: \"01/04/20\"")))
                << asked.toStdString();
            EXPECT_EQ(alertButtons(j), (QStringList { "Cancel", "M/d/yy", "d/M/yy" }));
            EXPECT_EQ(j.db().value("SELECT COUNT(*) FROM entries WHERE toFrom <> ''").toInt(), 0)
                << "nothing is stored while the question is up";
            j.press(Qt::Key_Escape);
            j.waitForWindowToClose(twoWays);
            EXPECT_FALSE(j.showsText(QStringLiteral("Importing From:  lloyds-april.csv")));
            EXPECT_EQ(j.db().value("SELECT COUNT(*) FROM entries WHERE toFrom <> ''").toInt(), 0)
                << "nothing is stored before the person says";

            // Again, and the day-first button clicked: the options show it chosen, OK reads the file in it; the
            // balance row is named before the preview, and the rest is imported.
            readMonthFirst();
            j.button("d/M/yy");
            j.waitForWindow("Text Import Options");
            EXPECT_TRUE(j.showsText(QStringLiteral("d/M/yy"))) << j.visibleTexts().join(" | ").toStdString();
            j.button("OK");
            j.waitForWindow("Some Entries hold values that can't be read as the file writes them.");
            EXPECT_TRUE(j.visibleTexts()
                            .join(u'\n')
                            .remove(QChar(0x200B))
                            .contains(QStringLiteral("Balance at start of period")))
                << j.visibleTexts().join(" | ").toStdString();
            j.press(Qt::Key_Return);
            commitImportPreview(j, "lloyds-april.csv", true);
        },
        launch);

    const Database db = j.db();
    EXPECT_EQ(db.query("SELECT e.date, e.toFrom, e.amount FROM entries e WHERE e.toFrom <> '' ORDER BY e.date, "
                       "e.amount"),
        (QList<QVariantList> { { 20200401, QStringLiteral("TESCO STORES"), -23.1 },
            { 20200401, QStringLiteral("SALARY"), 1500.0 }, { 20200402, QStringLiteral("BOOTS"), -8.99 },
            { 20200402, QStringLiteral("TFL TRAVEL"), -4.5 } }));
}
