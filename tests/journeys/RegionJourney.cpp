// A new document follows the person's region as LANG names it: its own currency and its accounts', read from the
// stored file; the drawer's Total and an empty Statement Balance as the window shows them; the paper printing starts
// on; a QIF file made into a new document. A document made in one region keeps its currency when opened in another.
// The program's own QIF export reads back into a new document in every region, and a QIF of which nothing can be
// read makes no document.

#include "journeys/JourneySteps.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

using namespace journey;

namespace {

struct Region {
    const char* locale;
    const char* code;
    const char* symbol;
    const char* typedBalance; // 1234.56 typed as the region writes it
    const char* total;        // the drawer's Total over that balance
    const char* zero;         // an empty Statement Balance
    const char* qifAmount;    // a debit of 5 as the region's bank writes it in a QIF file
    const char* qifTotal;     // the drawer's Total of the document made from that file
    const char* paper;        // as pdfinfo names the printed page's size
    const char* reopenedIn;   // the region the program is started in again, or none
};

class RegionJourney : public ::testing::TestWithParam<Region> { };

std::string regionName(const ::testing::TestParamInfo<Region>& info)
{
    const std::string name = info.param.locale;
    return name.substr(0, name.find('.'));
}
void PrintTo(const Region& region, std::ostream* out)
{
    *out << region.locale;
}

// The figure the drawer shows after its Total label, once worked out.
QString drawerTotal(Journey& j)
{
    showDrawer(j);
    QString total;
    j.waitUntil([&] {
        const QStringList texts = j.visibleTexts();
        const qsizetype label = texts.lastIndexOf(QStringLiteral("Total:"));
        total = label >= 0 ? texts.value(label + 1) : QString();
        return !total.trimmed().isEmpty();
    }, QStringLiteral("the drawer's Total"));
    return total;
}

// File > Print... with the options as they come, printed to the PDF file.
void printRegister(Journey& j, const QString& pdf)
{
    j.menu({ "File", "Print..." });
    j.waitForWindow("Orientation:");
    j.button("Print...");
    printToFile(j, pdf);
}

QString pdfPaper(const QString& pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), { pdf });
    if (!info.waitForFinished(30000))
        return {};
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral(R"(Page size:.*\((\w+)\))")).match(text);
    return size.hasMatch() ? size.captured(1) : text;
}

} // namespace

TEST_P(RegionJourney, ANewDocumentFollowsTheRegion)
{
    const Region r = GetParam();
    const QString code = QString::fromLatin1(r.code);
    Journey j;
    QStringList needed { QString::fromLatin1(r.locale) };
    if (r.reopenedIn)
        needed << QString::fromLatin1(r.reopenedIn);
    Launch launch;
    launch.environment = regionEnvironment(j, QString::fromLatin1(r.locale), needed);
    const QString qif = writeDownload(j, QStringLiteral("bank.qif"),
        QByteArray("!Type:Bank\nD01/20/2023\nPGrocer\nT") + r.qifAmount + QByteArray("\n^\n"));
    const QString pdf = j.documents() + QStringLiteral("/register.pdf");
    const bool printable = !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();

    j.session([&] {
        makeDocument(j, "Region", "Current", QString::fromUtf8(r.typedBalance));
        addAccount(j, "Savings");
        EXPECT_EQ(drawerTotal(j), QString::fromUtf8(r.total));
        j.menu({ "View", "Reconcile" });
        EXPECT_EQ(statementShown(j), QString::fromUtf8(r.zero)) << "the empty Statement Balance of Savings";
        j.menu({ "View", "Entries" });

        makeDocumentFromQIF(j, qif, "bank");
        EXPECT_EQ(drawerTotal(j), QString::fromUtf8(r.qifTotal));

        // Printing starts on the region's paper.
        if (printable)
            printRegister(j, pdf);
    }, launch);

    if (r.reopenedIn) {
        // Started again in another region, the document opens as it was made and its new accounts take its currency.
        Launch elsewhere;
        elsewhere.environment = regionEnvironment(j, QString::fromLatin1(r.reopenedIn), needed);
        j.session([&] {
            j.waitForWindow("bank");
            EXPECT_EQ(drawerTotal(j), QString::fromUtf8(r.qifTotal));
            addAccount(j, "Later");
        }, elsewhere);
    }

    const Database made = j.db(QStringLiteral("Region"));
    EXPECT_EQ(made.value("SELECT currency FROM general").toString(), code);
    EXPECT_EQ(made.column("SELECT DISTINCT currency FROM accounts"), QVariantList { code });
    EXPECT_EQ(made.value("SELECT COUNT(*) FROM accounts").toInt(), 2);
    EXPECT_EQ(made.value("SELECT symbol FROM currencies WHERE code = ?", { code }).toString(), QString::fromUtf8(r.symbol));
    EXPECT_DOUBLE_EQ(made.value("SELECT startingBalance FROM accounts WHERE name = 'Current'").toDouble(), 1234.56);

    const Database imported = j.db(QStringLiteral("bank"));
    EXPECT_EQ(imported.value("SELECT currency FROM general").toString(), code);
    EXPECT_EQ(imported.column("SELECT DISTINCT currency FROM accounts"), QVariantList { code });
    EXPECT_EQ(imported.value("SELECT COUNT(*) FROM accounts").toInt(), r.reopenedIn ? 2 : 1);

    if (printable) {
        ASSERT_TRUE(QFileInfo::exists(pdf)) << "the register was not printed to " << pdf.toStdString();
        EXPECT_EQ(pdfPaper(pdf), QString::fromLatin1(r.paper));
    }
}

INSTANTIATE_TEST_SUITE_P(Regions, RegionJourney,
    ::testing::Values(
        Region { "en_GB.UTF-8", "GBP", "£", "1234.56", "£ 1,234.56", "£ 0.00", "-5.00", "-£ 5.00", "A4", "en_US.UTF-8" },
        Region { "de_DE.UTF-8", "EUR", "€", "1234,56", "1.234,56 €", "0,00 €", "-5,00", "-5,00 €", "A4", nullptr },
        Region { "en_US.UTF-8", "USD", "$", "1234.56", "$ 1,234.56", "$ 0.00", "-5.00", "-$ 5.00", "letter", nullptr }),
    regionName);

// The first entry sheet after launch already writes a euro amount as the region does, as every later sheet does: the
// import preview's sheet, then the register's, each opened on its amount, typing by hand.
TEST(RegionAmountsJourney, TheFirstSheetAfterLaunchShowsAEuroAmountInTheRegionsForm)
{
    Journey j;
    const Launch launch { {}, regionEnvironment(j, QStringLiteral("de_DE.UTF-8"), { QStringLiteral("de_DE.UTF-8") }),
        {} };
    const QString statement = writeDownload(
        j, QStringLiteral("kontoauszug.qif"), QByteArray("!Type:Bank\nD10/25/2026\nPBackhaus Schmidt\nT-5,00\n^\n"));
    j.session(
        [&] {
            makeDocument(j, "Haushalt", "Girokonto");
            enterEntry(j, "New Debit...", { { "Amount:", "5,00" }, { "To:", "Stadtwerke München" } });
            waitForSheetToClose(j, "Debit");
            j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
            j.waitForWindow("Preferences");
            j.click("Entry");
            j.click("Enter the decimal separator automatically");
            j.button("OK");
            j.waitForWindowToClose("Preferences");
        },
        launch);
    j.session(
        [&] {
            j.waitForWindow("Haushalt");
            chooseImport(j, "QIF File...", statement, "QIF Import Options");
            j.waitForWindow("Importing From:  kontoauszug.qif");
            for (const char* opening : { "first preview sheet", "second preview sheet" }) {
                SCOPED_TRACE(opening);
                j.click("Backhaus Schmidt");
                j.button("Change");
                j.waitForWindow("Debit");
                EXPECT_EQ(j.focusedText(), "5,00");
                j.button("Cancel");
                waitForSheetToClose(j, "Debit");
            }
            j.button("Cancel");
            for (const char* opening : { "first register sheet", "second register sheet" }) {
                SCOPED_TRACE(opening);
                // Change opens the sheet on its amount, in the form it is typed in.
                j.click("Stadtwerke München");
                j.menu({ "Entry", "Change Entry..." });
                j.waitForWindow("Debit");
                EXPECT_EQ(j.focusedText(), "5,00") << j.visibleTexts().join(" | ").toStdString();
                j.button("Cancel");
                waitForSheetToClose(j, "Debit");
            }
        },
        launch);
    EXPECT_DOUBLE_EQ(j.db().value("SELECT amount FROM entries WHERE toFrom = 'Stadtwerke München'").toDouble(), -5.0);
}

// A household in Switzerland, whichever variable names the region (LANG alone, or LC_ALL alone): francs are written as
// the region writes them, the code before the amount, in the drawer, the register and on paper; and amounts typed
// with the keyboard's apostrophe for the region's grouping mark ("1'250.00") are stored as the amounts they say.
class SwissFrancsJourney : public ::testing::TestWithParam<const char*> { };

TEST_P(SwissFrancsJourney, FrancsAreWrittenAndTypedAsTheRegionWritesThem)
{
    const QString variable = QString::fromLatin1(GetParam());
    const QString locale = QStringLiteral("de_CH.UTF-8");
    Journey j;
    Launch launch;
    launch.environment = regionEnvironment(j, locale, { locale });
    launch.environment.insert(QStringLiteral("LANG"), QString());
    launch.environment.insert(variable, locale);
    const QString pdf = j.documents() + QStringLiteral("/konto.pdf");
    const bool readable = !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
    j.session(
        [&] {
            makeDocument(j, "Haushalt", "Zürcher Kantonalbank", "184250.75");
            setEntryPreference(j, "Enter the decimal separator automatically", false);
            j.menu({ "Entry", "New Deposit..." });
            j.waitForWindow("Deposit");
            j.press(Qt::Key_Tab);
            j.type("1'250.00");
            j.press(Qt::Key_Tab);
            j.type("Migros Lohn");
            j.press(Qt::Key_Return);
            waitForSheetToClose(j, "Deposit");
            EXPECT_EQ(drawerTotal(j), QString::fromUtf8("CHF 185’500.75"));

            enterEntry(j, "New Debit...", { { "Amount:", "190'000.00" }, { "To:", "Wohnbaugenossenschaft Zürich" } });
            waitForSheetToClose(j, "Debit");
            j.waitUntil([&] { return j.showsText(QStringLiteral("Wohnbaugenossenschaft Zürich")); },
                QStringLiteral("the debit's row in the register"));
            EXPECT_EQ(drawerTotal(j), QString::fromUtf8("-CHF 4’499.25"));
            const QStringList shown = j.visibleTexts();
            for (const char* amount : { "CHF 1’250.00", "-CHF 190’000.00", "-CHF 4’499.25" })
                EXPECT_TRUE(shown.contains(QString::fromUtf8(amount)))
                    << amount << ": " << shown.join(" | ").toStdString();

            if (readable)
                printRegister(j, pdf);
        },
        launch);

    const Database db = j.db();
    EXPECT_DOUBLE_EQ(db.value("SELECT amount FROM entries WHERE toFrom = 'Migros Lohn'").toDouble(), 1250.00);
    EXPECT_DOUBLE_EQ(
        db.value("SELECT amount FROM entries WHERE toFrom = 'Wohnbaugenossenschaft Zürich'").toDouble(), -190000.00);
    EXPECT_EQ(db.value("SELECT currency FROM general").toString(), QStringLiteral("CHF"));
    EXPECT_EQ(db.value("SELECT symbolPrecedesAmounts FROM currencies WHERE code = 'CHF'").toInt(), 1);
    EXPECT_EQ(
        db.value("SELECT thousandsSeparator FROM currencies WHERE code = 'CHF'").toString(), QString::fromUtf8("’"));
    if (readable) {
        const QString printed = pdfText(pdf);
        for (const char* amount : { "CHF 1’250.00", "-CHF 190’000.00", "Balance: -CHF 4’499.25" })
            EXPECT_TRUE(printed.contains(QString::fromUtf8(amount))) << amount << ": " << printed.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Environments, SwissFrancsJourney, ::testing::Values("LANG", "LC_ALL"),
    [](const ::testing::TestParamInfo<const char*>& info) {
        return std::string(info.param) == "LANG" ? std::string("LangAlone") : std::string("LcAllAlone");
    });

// Export a household's account as QIF, then make a new document of that file: its amounts are read as the program
// wrote them whatever the region, so the new document's balance is the old one's. A file none of whose amounts can be
// read (a spreadsheet's error values) is refused with the reason and leaves no document behind.
class QIFRoundTripJourney : public ::testing::TestWithParam<const char*> { };

TEST_P(QIFRoundTripJourney, TheProgramsOwnQIFExportReadsBack)
{
    const QString locale = QString::fromLatin1(GetParam());
    const bool commaDecimals = !locale.startsWith(QStringLiteral("en"));
    const auto typed = [&](QString amount) { return commaDecimals ? amount.replace('.', ',') : amount; };
    Journey j;
    Launch launch;
    launch.environment = regionEnvironment(j, locale, { locale });
    const QString exported = j.documents() + QStringLiteral("/nationwide.qif");
    const QString garbled = writeDownload(j, QStringLiteral("garbled.qif"),
        "!Type:Bank\nD03/01/2024\nPCouncil Tax\nT#VALUE!\n^\nD03/02/2024\nPRent\nT#REF!\n^\n");
    j.session(
        [&] {
            makeDocument(j, "Household", "Nationwide Building Society", typed("184250.75"));
            // Dated past the 12th, as the region writes a day: a day that reads as a month too would be asked about.
            const QString day = QLocale(locale.section(u'.', 0, 0)).toString(QDate(2026, 11, 25), QLocale::ShortFormat);
            enterEntry(j, "New Debit...",
                { { "Date:", day }, { "Amount:", typed("1650.00") }, { "To:", "Severn Trent Water" } });
            enterEntry(
                j, "New Debit...", { { "Date:", day }, { "Amount:", typed("212345.67") }, { "To:", "Harrow Homes" } });
            enterEntry(j, "New Deposit...",
                { { "Date:", day }, { "Amount:", typed("3100.10") }, { "From:", "Acme Payroll" } });
            j.menu({ "File", "Export", "QIF File..." });
            choosePath(j, "Export QIF", exported);
            j.waitUntil([&] { return QFileInfo::exists(exported); }, QStringLiteral("the exported file"));

            makeDocumentFromQIF(j, exported, "nationwide");

            j.menu({ "File", "New", "New from QIF File..." });
            choosePath(j, "Choose a QIF or QMTF file", garbled);
            j.waitForWindow("QIF Import Options");
            j.button("OK");
            const auto saysIt = [&] { return j.visibleTexts().join(u'\n').contains(QStringLiteral("#REF!")); };
            j.waitUntil(saysIt, QStringLiteral("the error naming the amounts that can't be read"));
            EXPECT_TRUE(j.visibleTexts().join(u'\n').contains(QStringLiteral("no document was made")))
                << j.visibleTexts().join(" | ").toStdString();
            j.button("OK");
            j.waitUntil([&] { return !saysIt(); }, QStringLiteral("the error window to close"));
        },
        launch);

    const double balance = 184250.75 - 1650.00 - 212345.67 + 3100.10;
    const Database household = j.db(QStringLiteral("Household"));
    EXPECT_NEAR(household.value("SELECT startingBalance FROM accounts").toDouble()
            + household.value("SELECT SUM(amount) FROM entries").toDouble(),
        balance, 0.001);
    const Database readBack = j.db(QStringLiteral("nationwide"));
    EXPECT_NEAR(readBack.value("SELECT SUM(startingBalance) FROM accounts").toDouble()
            + readBack.value("SELECT SUM(amount) FROM entries").toDouble(),
        balance, 0.001);
    EXPECT_NEAR(readBack.value("SELECT amount FROM entries WHERE toFrom = 'Harrow Homes'").toDouble(), -212345.67, 0.001);
    EXPECT_EQ(readBack.value("SELECT COUNT(*) FROM entries").toInt(), 4) << "the opening balance and three entries";
    for (const QString& package : j.packages())
        EXPECT_FALSE(package.contains(QStringLiteral("garbled"))) << package.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Regions, QIFRoundTripJourney,
    ::testing::Values("en_US.UTF-8", "de_DE.UTF-8", "fr_CA.UTF-8"),
    [](const ::testing::TestParamInfo<const char*>& info) {
        const std::string name = info.param;
        return name.substr(0, name.find('.'));
    });
