// Three statements of one bank account, in the three formats a bank offers (a UTF-8 QIF, an OFX statement and a CSV
// with a header row), imported through File ▸ Import and the preview; then, after the program is started again, the
// same three files imported again: the entries the document already holds are known and nothing is added twice.

#include "journeys/JourneySteps.h"

#include <gtest/gtest.h>

using namespace journey;

namespace {

const QByteArray januaryQIF = "!Type:Bank\n"
                              "D01/13/2023\nPB\xC3\xA4\x63kerei Sch\xC3\xB6n\nT-8.40\nLLebensmittel\n^\n"
                              "D01/15/2023\nPCr\xC3\xA8me & Co\nT-23.10\n^\n"
                              "D01/16/2023\nPPayroll\nT1,200.00\n^\n";

const QByteArray februaryOFX = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\n"
                               "CHARSET:1252\nCOMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n"
                               "<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>"
                               "<STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>555<ACCTTYPE>CHECKING</BANKACCTFROM>\n"
                               "<BANKTRANLIST><DTSTART>20230201<DTEND>20230228\n"
                               "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20230202<TRNAMT>-61.25<FITID>F1<NAME>Power Company\n"
                               "</STMTTRN>\n"
                               "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20230203<TRNAMT>1200.00<FITID>F2<NAME>Payroll\n"
                               "</STMTTRN>\n"
                               "</BANKTRANLIST><LEDGERBAL><BALAMT>1138.75<DTASOF>20230228</LEDGERBAL>"
                               "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";

// The columns in the order a new account's options window gives its fields, so only the header row is to be skipped.
const QByteArray marchCSV = "Amount,Check #,Date,Description\n"
                            "-45.00,301,03/14/23,Water\n"
                            "-12.99,,03/19/23,Paperback\n"
                            "250.00,,03/21/23,Birthday\n";

void importStatements(Journey& j, const QString& qif, const QString& ofx, const QString& csv, bool anyNew)
{
    chooseImport(j, "QIF File...", qif, "QIF Import Options");
    commitImportPreview(j, "january.qif", anyNew);
    chooseImport(j, "OFX File...", ofx, "OFX Import Options");
    commitImportPreview(j, "february.ofx", anyNew);

    openImport(j, "Delimited Text File...", csv, "Text Import Options");
    j.field("Rows to skip:");
    j.type("1");
    j.button("OK");
    commitImportPreview(j, "march.csv", anyNew);
}

// Every stored entry of the account as date, payee or description, and amount.
QList<QVariantList> storedEntries(const Journey& j)
{
    return j.db().query("SELECT date, COALESCE(NULLIF(toFrom, ''), description), amount FROM entries "
                        "ORDER BY date, amount");
}

} // namespace

TEST(ImportAgainJourney, QifOfxAndCsvImportedAgainAfterReopeningAddNothing)
{
    Journey j;
    const QString qif = writeDownload(j, QStringLiteral("january.qif"), januaryQIF);
    const QString ofx = writeDownload(j, QStringLiteral("february.ofx"), februaryOFX);
    const QString csv = writeDownload(j, QStringLiteral("march.csv"), marchCSV);

    j.session([&] {
        makeDocument(j, "Statements", "Checking");
        j.click("Checking");
        importStatements(j, qif, ofx, csv, true);
    });
    const QList<QVariantList> first = storedEntries(j);
    const QList<QVariantList> expected {
        { 20230113, QStringLiteral("Bäckerei Schön"), -8.4 },
        { 20230115, QStringLiteral("Crème & Co"), -23.1 },
        { 20230116, QStringLiteral("Payroll"), 1200.0 },
        { 20230202, QStringLiteral("Power Company"), -61.25 },
        { 20230203, QStringLiteral("Payroll"), 1200.0 },
        { 20230314, QStringLiteral("Water"), -45.0 },
        { 20230319, QStringLiteral("Paperback"), -12.99 },
        { 20230321, QStringLiteral("Birthday"), 250.0 },
    };
    ASSERT_EQ(first.size(), expected.size());
    for (qsizetype row = 0; row < expected.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(first[row][0].toLongLong(), expected[row][0].toLongLong());
        EXPECT_EQ(first[row][1].toString(), expected[row][1].toString());
        EXPECT_DOUBLE_EQ(first[row][2].toDouble(), expected[row][2].toDouble());
    }
    {
        const Database db = j.db();
        EXPECT_EQ(db.value("SELECT checkNumber FROM entries WHERE amount = -45").toLongLong(), 301);
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM categories WHERE name = 'Lebensmittel'").toInt(), 1);
    }

    // Started again: the same three files find every one of their entries in the document already.
    j.session([&] {
        j.waitForWindow("Statements");
        importStatements(j, qif, ofx, csv, false);
    });
    EXPECT_EQ(storedEntries(j), first);
}

// A household's history brought from another program as QIF into a new document, then the bank's statement of the same
// month: the entries the history already holds (same day and amount, and no check number that differs) are known, and
// only what is new is added, however differently the two files describe them.
TEST(ImportAgainJourney, TheBanksStatementOverHistoryFromAnotherProgramAddsOnlyWhatIsNew)
{
    Journey j;
    const QString history = writeDownload(j, QStringLiteral("history.qif"),
        "!Type:Bank\n"
        "D03/01/2024\nPOwner draw\nT-9,000.00\nLDraws\n^\n"
        "D03/05/2024\nPAcme Payroll\nT12,500.00\nLSalary\n^\n"
        "D03/10/2024\nPHarrow Homes\nT-2,400.00\nLRent\n^\n"
        "D03/15/2024\nN1041\nPThames Water\nT-185.20\nLUtilities\n^\n"
        "D03/18/2024\nN0\nPCouncil Tax\nT-212.00\nLTaxes\n^\n"
        "D03/20/2024\nN1042\nPBritish Gas\nT-96.40\nLUtilities\n^\n"
        "D03/22/2024\nPHalifax Insurance\nT-48.15\nLInsurance\n^\n");
    const QString statement = writeDownload(j, QStringLiteral("march.ofx"),
        "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
        "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n"
        "<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>"
        "<STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>7731<ACCTTYPE>CHECKING</BANKACCTFROM>\n"
        "<BANKTRANLIST><DTSTART>20240301<DTEND>20240331\n"
        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240301<TRNAMT>-9000.00<FITID>M1<NAME>TRANSFER TO OWNER\n</STMTTRN>\n"
        "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240305<TRNAMT>12500.00<FITID>M2<NAME>ACME PAYROLL DIR DEP\n</STMTTRN>\n"
        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240310<TRNAMT>-2400.00<FITID>M3<NAME>HARROW HOMES LTD\n</STMTTRN>\n"
        "<STMTTRN><TRNTYPE>CHECK<DTPOSTED>20240315<TRNAMT>-185.20<FITID>M4<CHECKNUM>1041<NAME>CHECK 1041\n</STMTTRN>\n"
        "<STMTTRN><TRNTYPE>CHECK<DTPOSTED>20240318<TRNAMT>-212.00<FITID>M6<CHECKNUM>0<NAME>COUNCIL TAX\n</STMTTRN>\n"
        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240320<TRNAMT>-96.40<FITID>M7<NAME>BRITISH GAS\n</STMTTRN>\n"
        "<STMTTRN><TRNTYPE>CHECK<DTPOSTED>20240322<TRNAMT>-48.15<FITID>M8<CHECKNUM>1043<NAME>CHECK 1043\n</STMTTRN>\n"
        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240328<TRNAMT>-61.25<FITID>M5<NAME>POWER COMPANY\n</STMTTRN>\n"
        "</BANKTRANLIST><LEDGERBAL><BALAMT>497.00<DTASOF>20240331</LEDGERBAL>"
        "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n");

    j.session([&] {
        j.close("What's New in Ledgerwick 2");
        makeDocumentFromQIF(j, history, "history");
        chooseImport(j, "OFX File...", statement, "OFX Import Options");
        commitImportPreview(j, "march.ofx", true);
    });
    const Database db = j.db();
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM entries").toInt(), 8) << "the history's seven and the new bill";
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM entries WHERE amount = -9000").toInt(), 1) << "the owner draw once";
    // A check number on one side only, or a QIF's "N0" the statement leaves out, is no disagreement.
    for (const double amount : { -212.0, -96.4, -48.15 })
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM entries WHERE amount = ?", { amount }).toInt(), 1) << amount;
    EXPECT_DOUBLE_EQ(db.value("SELECT ROUND(SUM(amount), 2) FROM entries").toDouble(), 497.00);
}
