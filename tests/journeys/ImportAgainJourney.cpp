// Three statements of one bank account, in the three formats a bank offers (a UTF-8 QIF, an OFX statement and a CSV
// with a header row), imported through File ▸ Import and the preview; then, after the program is started again, the
// same three files imported again: the entries the document already holds are known and nothing is added twice.

#include "journeys/JourneySteps.h"

#include <gtest/gtest.h>

using namespace journey;

namespace {

const QByteArray januaryQIF = "!Type:Bank\n"
                              "D01/03/2023\nPB\xC3\xA4\x63kerei Sch\xC3\xB6n\nT-8.40\nLLebensmittel\n^\n"
                              "D01/05/2023\nPCr\xC3\xA8me & Co\nT-23.10\n^\n"
                              "D01/06/2023\nPPayroll\nT1,200.00\n^\n";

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
                            "-45.00,301,03/04/23,Water\n"
                            "-12.99,,03/09/23,Paperback\n"
                            "250.00,,03/11/23,Birthday\n";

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
        { 20230103, QStringLiteral("Bäckerei Schön"), -8.4 },
        { 20230105, QStringLiteral("Crème & Co"), -23.1 },
        { 20230106, QStringLiteral("Payroll"), 1200.0 },
        { 20230202, QStringLiteral("Power Company"), -61.25 },
        { 20230203, QStringLiteral("Payroll"), 1200.0 },
        { 20230304, QStringLiteral("Water"), -45.0 },
        { 20230309, QStringLiteral("Paperback"), -12.99 },
        { 20230311, QStringLiteral("Birthday"), 250.0 },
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
