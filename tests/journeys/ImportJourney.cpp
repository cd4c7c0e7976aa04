// Importing as a person does, through File ▸ Import: a UTF-8 QIF with accents, the same statement saved with CR LF
// after it, and a card statement whose transaction list never closes; the stored rows read afterwards.

#include "foundation/QKLog.h"
#include "import/controllers/LGRImportOptionsController.h"
#include "journeys/JourneySteps.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using journey::Journey;
using namespace journey;

namespace {

const QByteArray statementQIF = "!Type:Bank\n"
                                "D11/20/2009\nPCaf\xC3\xA9 M\xC3\xBCller\nT-12.50\nLD\xC3\xA9penses\n^\n"
                                "D11/23/2009\nPSala\xC3\xAFre\nT1,500.00\n^\n";

QByteArray cardStatement()
{
    QByteArray ofx = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
                     "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX><CREDITCARDMSGSRSV1><CCSTMTTRNRS>"
                     "<TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><CCSTMTRS><CURDEF>USD<CCACCTFROM><ACCTID>4111"
                     "</CCACCTFROM>\n<BANKTRANLIST><DTSTART>20230101<DTEND>20230131\n";
    for (int n = 1; n <= 6; ++n)
        ofx += "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>2023011" + QByteArray::number(n) + "<TRNAMT>-" + QByteArray::number(n)
            + ".00<FITID>C" + QByteArray::number(n) + "<NAME>Shop " + QByteArray::number(n) + "\n</STMTTRN>\n";
    ofx += "<LEDGERBAL><BALAMT>-21.00<DTASOF>20230131</LEDGERBAL></CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>\n";
    return ofx;
}

// A year of card purchases, large enough to be read while its options window shows: 12,000 transactions of a cent
// more each (their sum -720,060.00).
QByteArray largeCardStatement(bool closed)
{
    QByteArray ofx = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
                     "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX><CREDITCARDMSGSRSV1><CCSTMTTRNRS>"
                     "<TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><CCSTMTRS><CURDEF>USD<CCACCTFROM><ACCTID>4111"
                     "</CCACCTFROM>\n<BANKTRANLIST><DTSTART>20230101<DTEND>20231231\n";
    for (int n = 1; n <= 12000; ++n) {
        const QByteArray number = QByteArray::number(n);
        ofx += "<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>2023" + QDate(2023, 1, 1).addDays(n % 365).toString(u"MMdd").toLatin1()
            + "120000[0:GMT]\n<TRNAMT>-" + QByteArray::number(n / 100) + "." + QByteArray::number(n % 100).rightJustified(2, '0')
            + "\n<FITID>2023C" + number + "\n<NAME>Shop " + number + "\n<MEMO>CARD PURCHASE REFERENCE 0000" + number
            + " TERMINAL 4455\n</STMTTRN>\n";
    }
    ofx += "</BANKTRANLIST><LEDGERBAL><BALAMT>-720060.00<DTASOF>20231231</LEDGERBAL></CCSTMTRS></CCSTMTTRNRS>"
           "</CREDITCARDMSGSRSV1>";
    if (closed)
        ofx += "</OFX>\n";
    return ofx;
}

} // namespace

TEST(ImportJourney, AccentsStayTheSameStatementAddsNothingAndAnUnclosedListKeepsItsEntries)
{
    Journey j;
    const QString lf = writeDownload(j, QStringLiteral("statement.qif"), statementQIF);
    QByteArray crlfBytes = statementQIF;
    crlfBytes.replace("\n", "\r\n");
    const QString crlf = writeDownload(j, QStringLiteral("statement-copy.qif"), crlfBytes);
    const QString card = writeDownload(j, QStringLiteral("card.ofx"), cardStatement());

    j.session([&] {
        makeDocument(j, "Household", "Checking");
        j.click("Checking");
        chooseImport(j, "QIF File...", lf, "QIF Import Options");
        commitImportPreview(j, "statement.qif", true);
        // The same statement saved with other line ends: every entry is known already.
        chooseImport(j, "QIF File...", crlf, "QIF Import Options");
        commitImportPreview(j, "statement-copy.qif", false);
        chooseImport(j, "OFX File...", card, "OFX Import Options");
        commitImportPreview(j, "card.ofx", true);
    });

    const journey::Database db = j.db();
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM entries WHERE toFrom LIKE 'Caf%'").toInt(), 1);
    EXPECT_EQ(db.value("SELECT toFrom FROM entries WHERE amount = -12.5").toString(), QStringLiteral("Café Müller"));
    EXPECT_EQ(db.value("SELECT toFrom FROM entries WHERE amount = 1500").toString(), QStringLiteral("Salaïre"));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM categories WHERE name = 'Dépenses'").toInt(), 1);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM categories WHERE name LIKE 'D%penses' AND name <> 'Dépenses'").toInt(), 0)
        << "no garbled copy of the category";
    // Two entries from the QIF, none from its copy, six from the card statement.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM entries").toInt(), 8);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM entries WHERE date BETWEEN 20230111 AND 20230116").toInt(), 6);
    EXPECT_DOUBLE_EQ(db.value("SELECT SUM(amount) FROM entries WHERE date BETWEEN 20230111 AND 20230116").toDouble(), -21.0);
    // The account's stored balance counts what the imports brought (once it stayed 0.00 until the next opening).
    EXPECT_DOUBLE_EQ(db.value("SELECT balance FROM accounts WHERE name = 'Checking'").toDouble(), 1466.50);
}

// Ctrl+Q while the import's question is up: the program stays with the question in front and nothing imported (it
// once ended and dropped the import); answered, the question imports the marked entries as before.
TEST(ImportJourney, QuitWaitsForTheImportsQuestion)
{
    Journey j;
    const QString statement = writeDownload(j, QStringLiteral("statement.qif"), statementQIF);
    const QString question = QStringLiteral("Import the marked Entries?");
    j.session([&] {
        makeDocument(j, "Household", "Checking");
        chooseImport(j, "QIF File...", statement, "QIF Import Options");
        j.waitForWindow("Importing From:  statement.qif");
        j.button("OK");
        j.waitForWindow(question);
        j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        QTest::qWait(500);
        ASSERT_TRUE(j.running()) << "the program ended under the import's question";
        EXPECT_EQ(j.frontWindowTitle(), question);
        EXPECT_TRUE(j.gui([] {
            for (const QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible() && window->windowTitle() == QStringLiteral("Importing From:  statement.qif"))
                    return true;
            return false;
        })) << "the preview is still there behind it";
        j.press(Qt::Key_Return);
        j.waitForWindowToClose("Importing From:  statement.qif");
        j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        j.waitForQuit();
    });
    const journey::Database db = j.db();
    EXPECT_EQ(db.column("SELECT amount FROM entries ORDER BY amount"), (QVariantList { -12.5, 1500.0 }));
}

// The session ends while the import's question is up: nothing is imported, no one having answered, and the log names
// the question the end met (it once named an untitled sheet, "").
TEST(ImportJourney, TheSessionsEndUnderTheImportsQuestionImportsNothingAndNamesIt)
{
    Journey j;
    const QString statement = writeDownload(j, QStringLiteral("statement.qif"), statementQIF);
    const QString question = QStringLiteral("Import the marked Entries?");
    const QString logged = j.home() + QStringLiteral("/end.log");
    j.session([&] {
        makeDocument(j, "Household", "Checking");
        chooseImport(j, "QIF File...", statement, "QIF Import Options");
        j.waitForWindow("Importing From:  statement.qif");
        j.button("OK");
        j.waitForWindow(question);
        QKLogSetSink([logged](const QString& line) {
            QFile file(logged);
            if (file.open(QIODevice::Append))
                file.write(line.toUtf8() + '\n');
            QKLogWriteToStandardError(line, QKLogPriorityWarning);
        });
        ::kill(::getpid(), SIGTERM);
        j.waitForQuit();
    });
    EXPECT_EQ(j.db().value("SELECT COUNT(*) FROM entries").toInt(), 0);
    QFile file(logged);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(log.contains(QStringLiteral("sheet \"%1\"").arg(question))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("sheet \"\""))) << log.toStdString();
}

// A new document made from a QIF file: the accounts it makes carry the picture every new account starts with, as one
// added by hand does.
TEST(ImportJourney, TheAccountsOfANewDocumentFromAFileHaveTheirPicture)
{
    Journey j;
    const QString file = writeDownload(j, "bank.qif", "!Type:Bank\nD01/20/2023\nPGrocer\nT-5.00\n^\n");
    j.session([&] {
        j.close("What's New in Ledgerwick 2");
        // The new document is offered the file's name.
        makeDocumentFromQIF(j, file, "bank");
        addAccount(j, "By Hand");
    });
    const Database db = j.db();
    const auto icons = db.query("SELECT name, icon, highResolutionIcon FROM accounts ORDER BY name = 'By Hand'");
    ASSERT_EQ(icons.size(), 2);
    EXPECT_FALSE(icons[0][1].toByteArray().isEmpty()) << icons[0][0].toString().toStdString() << " has no icon";
    EXPECT_EQ(icons[0][1], icons[1][1]);
    EXPECT_EQ(icons[0][2], icons[1][2]);
}

// A statement of a year's card purchases is read while its options window shows: the window comes at once, offers
// the statement once it is read, and Return imports every transaction. The same file cut before its end closes the
// window and says it can't be read.
TEST(ImportJourney, ALargeStatementIsReadWhileItsWindowShowsAndImportsWhole)
{
    Journey j;
    const QByteArray statement = largeCardStatement(true);
    ASSERT_GE(statement.size(), LGROFXImportController::defaultBackgroundReadingBytes);
    const QString whole = writeDownload(j, QStringLiteral("year.ofx"), statement);
    const QString cut = writeDownload(j, QStringLiteral("year-cut.ofx"), largeCardStatement(false));

    j.session([&] {
        makeDocument(j, "Household", "Card");
        j.click("Card");

        chooseRefusedImport(j, "OFX File...", cut,
            QStringLiteral("The file \"year-cut.ofx\" isn't a well-formed OFX file, so its statements can't be read."));
        EXPECT_NE(j.frontWindowTitle(), QStringLiteral("OFX Import Options"));

        openImport(j, "OFX File...", whole, "OFX Import Options");
        j.waitUntil([&] { return j.showsText(QStringLiteral("4111")); }, QStringLiteral("the statement offered"));
        j.press(Qt::Key_Return);
        commitImportPreview(j, "year.ofx", true);
    });

    const Database db = j.db();
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM entries").toInt(), 12000);
    EXPECT_DOUBLE_EQ(db.value("SELECT ROUND(SUM(amount), 2) FROM entries").toDouble(), -720060.0);
    EXPECT_DOUBLE_EQ(db.value("SELECT amount FROM entries WHERE description = 'Shop 12000'").toDouble(), -120.0);
}

// A Lithuanian bank's statement in Windows Baltic, its encoding chosen in the import panel's pop-up: the payee is
// stored as the bank wrote it.
TEST(ImportJourney, AStatementInABalticEncodingIsReadAsWritten)
{
    Journey j;
    const QString file = writeDownload(
        j, "israsas.qif", "!Type:Bank\nD03/21/2024\nPMokestis u\xFE elektr\xE0\nT-45.20\n^\n");
    j.session([&] {
        makeDocument(j, "Namai", "Swedbank");
        j.menu({ "File", "Import", "QIF File..." });
        j.waitForWindow("Import");
        j.type(file);
        j.choose("Encoding:", "Baltic (Windows)");
        j.press(Qt::Key_Return);
        j.waitForWindow("QIF Import Options");
        j.button("OK");
        commitImportPreview(j, "israsas.qif", true);
    });
    EXPECT_EQ(j.db().value("SELECT toFrom FROM entries WHERE amount = -45.2").toString(),
        QStringLiteral("Mokestis už elektrą"));
}

// An Irish household's account exported as QIF with its dates day first, read back into a new document with the
// options as offered (month first): the file's dates past the 12th name no day that way, and "1/11/2026" would be read
// as 11 January. Nothing is made until the file is read day first, which the alert offers; Go Back reopens the options
// with it chosen. Then a card statement that says its dates are month first ("!Option:MDY") is imported into an
// account last read day first: the options offer the file's order, and its entries are stored on their days without
// a warning.
TEST(ImportJourney, AFileIsReadOnTheDaysItSaysOrNotAtAll)
{
    const QString offer = QStringLiteral("The dates of \u201Cbank-of-ireland.qif\u201D don't fit the date format you "
                                         "chose, so no document was made.");
    Journey j;
    Launch launch;
    launch.environment = { { "LC_ALL", "en_IE.UTF-8" }, { "LANG", "en_IE.UTF-8" } };
    const QString exported = j.documents() + QStringLiteral("/bank-of-ireland.qif");
    const QString irish = writeDownload(j, QStringLiteral("current-account.qif"),
        "!Type:Bank\nD2/12/2026\nPTesco Ireland\nT-86.40\n^\nD14/12/2026\nPESB Networks\nT-143.75\n^\n");
    const QString card = writeDownload(j, QStringLiteral("card.qif"),
        "!Option:MDY\n!Type:CCard\nD12/1/2026\nPAer Lingus\nT-412.00\n^\nD12/15/2026\nPBrown Thomas\nT-95.50\n^\n");
    // Typed as an Irish person writes a day.
    const auto typedDay = [](int year, int month, int day) {
        return QLocale(QStringLiteral("en_IE")).toString(QDate(year, month, day), QLocale::ShortFormat);
    };
    j.session(
        [&] {
            makeDocument(j, "Household", "Bank of Ireland Current", "18450.75");
            enterEntries(j,
                { { "New Debit...", typedDay(2026, 11, 1), "1250.00", "Dublin City Council" },
                    { "New Deposit...", typedDay(2026, 11, 25), "3100.00", "Acme Payroll" },
                    { "New Debit...", typedDay(2026, 12, 3), "61.20", "Electric Ireland" } });
            exportQIF(j, exported, "d/M/yyyy");

            // Read month first, as offered: no document, and Escape ends it.
            j.menu({ "File", "New", "New from QIF File..." });
            choosePath(j, "Choose a QIF or QMTF file", exported);
            j.waitForWindow("QIF Import Options");
            j.button("OK");
            j.waitForWindow(offer);
            EXPECT_TRUE(j.visibleTexts().join(u'\n').contains(QStringLiteral(
                "The date format d/M/yyyy reads every date of the file. Go back to the options with it chosen?")))
                << j.visibleTexts().join(" | ").toStdString();
            j.press(Qt::Key_Escape);
            j.waitForWindowToClose(offer);
            EXPECT_FALSE(j.packages().join(' ').contains(QStringLiteral("bank-of-ireland")));

            // Again, going back with the offered format: the options show it, OK makes the document.
            j.menu({ "File", "New", "New from QIF File..." });
            choosePath(j, "Choose a QIF or QMTF file", exported);
            j.waitForWindow("QIF Import Options");
            j.button("OK");
            j.waitForWindow(offer);
            j.press(Qt::Key_Return);
            j.waitForWindow("QIF Import Options");
            EXPECT_TRUE(j.showsText(QStringLiteral("d/M/yyyy"))) << j.visibleTexts().join(" | ").toStdString();
            j.button("OK");
            j.waitForWindow("Create Accounts Document");
            j.press(Qt::Key_Return);
            j.waitForWindow("bank-of-ireland");

            // The bank's own download, read day first by choice; then the card statement that says it is month first.
            j.click("Bank of Ireland Current");
            openImport(j, "QIF File...", irish, "QIF Import Options");
            j.choose("Date format:", "d/M/yyyy");
            j.button("OK");
            commitImportPreview(j, "current-account.qif", true);
            openImport(j, "QIF File...", card, "QIF Import Options");
            EXPECT_TRUE(j.showsText(QStringLiteral("M/d/yyyy"))) << j.visibleTexts().join(" | ").toStdString();
            j.button("OK");
            commitImportPreview(j, "card.qif", true);
        },
        launch);

    const Database db = j.db(QStringLiteral("bank-of-ireland"));
    EXPECT_EQ(db.query("SELECT date, toFrom, amount FROM entries WHERE toFrom <> '' ORDER BY date"),
        (QList<QVariantList> { { 20261101, QStringLiteral("Dublin City Council"), -1250.0 },
            { 20261125, QStringLiteral("Acme Payroll"), 3100.0 }, { 20261201, QStringLiteral("Aer Lingus"), -412.0 },
            { 20261202, QStringLiteral("Tesco Ireland"), -86.4 }, { 20261203, QStringLiteral("Electric Ireland"), -61.2 },
            { 20261214, QStringLiteral("ESB Networks"), -143.75 }, { 20261215, QStringLiteral("Brown Thomas"), -95.5 } }));
}

// A household's books from another program with a transfer between two accounts, written on both sides: each side is
// kept in its own account under the other account's name in brackets, so both balances are the bank's.
TEST(ImportJourney, BothSidesOfAQIFTransferKeepEachAccountsBalance)
{
    Journey j;
    const QString books = writeDownload(j, QStringLiteral("books.qif"),
        "!Account\nNCurrent Account\nTBank\n^\n!Type:Bank\n"
        "D03/01/2025\nPAcme Payroll\nT4,250.00\nLSalary\n^\n"
        "D03/03/2025\nPTransfer to savings\nT-1,000.00\nL[Rainy Day Saver]\n^\n"
        "!Account\nNRainy Day Saver\nTBank\n^\n!Type:Bank\n"
        "D02/14/2025\nPOpening deposit\nT125,000.00\nLGifts\n^\n"
        "D03/03/2025\nPTransfer from current\nT1,000.00\nL[Current Account]\n^\n");
    j.session([&] {
        j.close("What's New in Ledgerwick 2");
        makeDocumentFromQIF(j, books, "books:  Current Account");
    });
    const Database db = j.db(QStringLiteral("books"));
    EXPECT_EQ(db.query("SELECT name, balance FROM accounts ORDER BY name"),
        (QList<QVariantList> { { QStringLiteral("Current Account"), 3250.0 },
            { QStringLiteral("Rainy Day Saver"), 126000.0 } }));
    EXPECT_EQ(db.column("SELECT name FROM categories WHERE name LIKE '[%' ORDER BY name"),
        (QVariantList { QStringLiteral("[Current Account]"), QStringLiteral("[Rainy Day Saver]") }));
}
