/*
 * Feeds small OFX statements, written inline or taken from fixtures, to LGROFXImport and checks
 * the accounts, entries and errors it gives back. Tests that read a statement get a reader from
 * bytes or a path, assert that it is not null, then walk the map from parse() with the K keys.
 * SGML bodies written here usually get their header lines from sgml(), while XML bodies carry
 * their own declaration or none. Swap options are set on the reader before parse(), which can be
 * called again after they change. Amount, date and repair rules are also checked directly through
 * static methods of LGROFXImport.
 */
#include "ImportTestSupport.h"

#include "foundation/QKNSStringAdditions.h"
#include "import/readers/LGROFXImport.h"

#include <gtest/gtest.h>

using namespace importtest;
namespace K = LGRImportKeys;

namespace {

// The account is chosen by its position in the result, not by its ID. A map without the entries
// key gives an empty list here, so tests assert the size where they rely on a certain number of
// entries.
QVariantList entriesOf(const QVariantMap& result, qsizetype account)
{
    return at(result.value(K::accounts).toList(), account).value(K::entries).toList();
}

// The empty line after the header lines ends the header. A caller passing several header lines
// must separate them with \r\n itself, as in "ENCODING:USASCII\r\nCHARSET:1252", and must leave
// off the last line break, which is added here.
QByteArray sgml(const QByteArray& header, const QByteArray& body)
{
    return "OFXHEADER:100\r\nDATA:OFXSGML\r\n" + header + "\r\n\r\n" + body;
}

// The leaves have no end tags while the aggregates do, as SGML allows. The single byte E9 is "é"
// in both Windows-1252 and ISO-8859-1, and followed by "<" it is not valid UTF-8, so a wrong
// choice of encoding shows in the name. The hex escape ends at the "<"; a letter from a to f right
// after it would be taken into the escape.
const QByteArray oneTransaction = "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>1</BANKACCTFROM>"
                                  "<BANKTRANLIST><STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20230104<TRNAMT>-5.00<FITID>77"
                                  "<NAME>Caf\xE9</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";

TEST(OFXImportTest, SGMLOnOneLineWithBareAmpersandsAndTwoStatements)
{
    // The directory is deleted when this object goes out of scope, so it has to live at least
    // until the reader has been made from the path.
    QTemporaryDir dir;
    const QString path
        = writeFile(dir, QStringLiteral("bank.ofx"), fixtureBytes(QStringLiteral("ofx/bank-and-card-one-line.ofx")));
    auto reader = LGROFXImport::importWithContentsOfFile(path);
    // ASSERT rather than EXPECT: the next line dereferences the reader, and only ASSERT leaves the
    // test when it is null. The same holds for the size checks that come before indexed access.
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->parseErrors().isEmpty());
    const QVariantMap result = reader->parse();
    const QVariantList accounts = result.value(K::accounts).toList();
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_EQ(at(accounts, 0).value(K::accountID).toString(), QStringLiteral("5550001"));
    EXPECT_EQ(at(accounts, 0).value(K::currency).toString(), QStringLiteral("USD"));
    EXPECT_EQ(at(accounts, 1).value(K::accountID).toString(), QStringLiteral("4111"));

    const QVariantList bank = entriesOf(result, 0);
    ASSERT_EQ(bank.size(), 3);
    const QVariantMap att = at(bank, 0);
    EXPECT_EQ(att.value(K::date).toInt(), 20230102) << "the user's date before the posting date";
    EXPECT_TRUE(att.value(K::cleared).toBool());
    EXPECT_DOUBLE_EQ(att.value(K::amount).toDouble(), -1234.56);
    EXPECT_FALSE(att.value(K::isDeposit).toBool());
    EXPECT_FALSE(att.contains(K::number)) << "check number 0 is no number";
    EXPECT_EQ(att.value(K::description).toString(), QStringLiteral("AT&T"));
    EXPECT_EQ(att.value(K::notes).toString(), QStringLiteral("A < B")) << "entities are the characters they stand for";
    EXPECT_EQ(att.value(K::type).toString(), QStringLiteral("DEBIT"));
    EXPECT_EQ(att.value(K::fitID).toString(), QStringLiteral("A1"));
    EXPECT_EQ(att.value(K::version).toInt(), 3001);
    // Leaves with an entity reference give nothing to the digest; the last leaf is followed by no comma.
    EXPECT_EQ(att.value(K::digest).toByteArray(),
        QKNSStringAdditions::SHA1(QStringLiteral("DEBIT,20230104120000.000[-5:EST],20230102,-1,234.56,A1,0,")));

    // Here the check number is not 0, so it appears as K::number and also in the description,
    // "Check 1001", while the payee's name goes to K::toFrom.
    const QVariantMap check = at(bank, 1);
    EXPECT_EQ(check.value(K::number).toInt(), 1001);
    EXPECT_EQ(check.value(K::toFrom).toString(), QStringLiteral("Café Rouge")) << "CHARSET 1252";
    EXPECT_EQ(check.value(K::description).toString(), QStringLiteral("Check 1001"));

    // An empty user date counts as absent rather than as unreadable, which is why the fallback to
    // the posting date leaves no K::unreadable behind.
    const QVariantMap zero = at(bank, 2);
    EXPECT_EQ(zero.value(K::date).toInt(), 20230104) << "an empty user date leaves the posting date";
    EXPECT_FALSE(zero.contains(K::unreadable));
    EXPECT_TRUE(zero.value(K::isDeposit).toBool());
    // Two bare ampersands in a row must each survive; taking the pair for the start of one entity
    // would lose a character.
    EXPECT_EQ(zero.value(K::description).toString(), QStringLiteral("&& Co"));

    EXPECT_EQ(result.value(K::types).toList().size(), 3); // DEBIT, CHECK (debits), CREDIT (deposit)
}

// Passes fixture bytes straight to importWithData, with no file in between. It covers two
// statement kinds whose entries are built from other elements than a bank's: loan payments with
// splits, and investment income.
TEST(OFXImportTest, LoanWithEscrowAndReinvestmentInLowerCaseTags)
{
    auto reader = LGROFXImport::importWithData(fixtureBytes(QStringLiteral("ofx/loan-and-investment.ofx")));
    ASSERT_TRUE(reader);
    const QVariantMap result = reader->parse();
    const QVariantList accounts = result.value(K::accounts).toList();
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_EQ(at(accounts, 0).value(K::accountID).toString(), QStringLiteral("MORT-1"));
    EXPECT_EQ(at(accounts, 1).value(K::accountID).toString(), QStringLiteral("INV-9"));

    const QVariantMap payment = at(entriesOf(result, 0), 0);
    EXPECT_DOUBLE_EQ(payment.value(K::amount).toDouble(), -1500);
    EXPECT_EQ(payment.value(K::type).toString(), QStringLiteral("PAYMENT"));
    // Each split is flattened to "description=amount", so that one comparison checks names, order,
    // signs and the absence of extra lines. The parts 900 + 300 + 100 + 50 + 150 make 1500, which
    // matches the payment of -1500 once the sign is turned. QString::number writes whole values
    // without decimals, hence "-900".
    QStringList lines;
    for (const QVariant& split : payment.value(K::splits).toList())
        lines << split.toMap().value(K::description).toString() + QLatin1Char('=')
                + QString::number(split.toMap().value(K::amount).toDouble());
    // The lines add up to the payment once negated, so they take the payment's sign.
    EXPECT_EQ(lines,
        (QStringList { QStringLiteral("Principal=-900"), QStringLiteral("Interest=-300"),
            QStringLiteral("Escrow Tax=-100"), QStringLiteral("Escrow Insurance=-50"),
            QStringLiteral("Escrow Other=-150") }));

    // Entries follow the order of the file with the purchase left out, so index 0 is the
    // reinvested dividend and index 1 the cash interest.
    const QVariantList investment = entriesOf(result, 1);
    ASSERT_EQ(investment.size(), 2) << "the purchase gives no entry";
    const QVariantMap reinvest = at(investment, 0);
    EXPECT_DOUBLE_EQ(reinvest.value(K::amount).toDouble(), 100);
    EXPECT_TRUE(reinvest.value(K::isDeposit).toBool());
    EXPECT_TRUE(reinvest.value(K::cleared).toBool());
    EXPECT_TRUE(reinvest.value(K::taxDeductible).toBool());
    EXPECT_EQ(reinvest.value(K::date).toInt(), 20230117);
    EXPECT_EQ(reinvest.value(K::type).toString(), QStringLiteral("Dividend"));
    EXPECT_EQ(reinvest.value(K::notes).toString(), QStringLiteral("Dividend reinvested"));
    EXPECT_EQ(reinvest.value(K::fitID).toString(), QStringLiteral("R1"));
    EXPECT_EQ(at(investment, 1).value(K::toFrom).toString().isEmpty(), true);
    EXPECT_EQ(at(investment, 1).value(K::description).toString(), QStringLiteral("Cash interest"));
}

// Principal 700 and interest 200 make 900, not the 1000 that was paid. Splits that do not add up
// to their entry are dropped altogether, without a line for the remaining 100.
TEST(OFXImportTest, LoanLinesThatMissThePaymentAreLeftOut)
{
    const QByteArray body = "<OFX><LOANMSGSRSV1><LOANSTMTTRNRS><LOANSTMTRS><LOANTRANLIST><LOANSTMTTRN>"
                            "<LOANTRNTYPE>PAYMENT<TRNAMT>-1000.00<LOANTRNAMT><PRINAMT>700<INTAMT>200</LOANTRNAMT>"
                            "</LOANSTMTTRN></LOANTRANLIST></LOANSTMTRS></LOANSTMTTRNRS></LOANMSGSRSV1></OFX>";
    auto reader = LGROFXImport::importWithData(sgml("ENCODING:USASCII", body));
    ASSERT_TRUE(reader);
    const QVariantMap payment = at(entriesOf(reader->parse(), 0), 0);
    // The key itself has to be missing; an empty list of splits under it would fail here.
    EXPECT_FALSE(payment.contains(K::splits));
    // The body has no element naming the account, so the placeholder name is used as its ID.
    EXPECT_EQ(at(reader->accounts(), 0).value(K::accountID).toString(), QStringLiteral("Unnamed Account"));
}

TEST(OFXImportTest, HeaderEncodings)
{
    struct Case {
        QByteArray header;
        QByteArray prefix;
        const char* name;
    };
    // replace() changes the array it is called on, so it works on a copy and leaves the shared
    // constant as it was. "é" becomes the two bytes C3 A9, which a one-byte code page such as 1252
    // would read as "Ã©".
    const QByteArray utf8Body = QByteArray(oneTransaction).replace("Caf\xE9", "Caf\xC3\xA9");
    const Case cases[] = {
        { "ENCODING:USASCII\r\nCHARSET:1252", "", "Café" },
        { "ENCODING:USASCII\r\nCHARSET:NONE", "", "Café" },
        { "ENCODING:USASCII\r\nCHARSET:8859-1", "", "Café" },
        { "VERSION:102", "", "Café" },
        { "VERSION:102", "\xEF\xBB\xBF", "Café" }, // no ENCODING line: the byte-order mark decides
        { "ENCODING:UTF-8\r\nCHARSET:NONE", "", "Café" },
        { "ENCODING:UNICODE", "", "Café" },
        // A body written in UTF-8 under a code page's header: one-byte code pages read any bytes, so UTF-8 wins.
        { "ENCODING:USASCII\r\nCHARSET:1252\r\nX-UTF8:1", "", "Café" },
    };
    // Every row expects the same name, so a row differs from the others only in how the reader has
    // to find the encoding.
    for (const Case& c : cases) {
        // Decides which body the row gets, from marks in its header or from its prefix. X-UTF8
        // serves as such a mark: it selects the UTF-8 body while the ENCODING and CHARSET lines go
        // on naming a code page. A new row with a UTF-8 body needs one of these marks, or it is
        // given the E9 byte.
        const bool utf8 = c.header.contains("UTF-8") || c.header.contains("UNICODE") || c.header.contains("X-UTF8")
            || !c.prefix.isEmpty();
        // The prefix goes before the whole header because a byte-order mark counts as one only at
        // the very start of the data.
        auto reader = LGROFXImport::importWithData(c.prefix + sgml(c.header, utf8 ? utf8Body : oneTransaction));
        ASSERT_TRUE(reader) << c.header.constData();
        EXPECT_EQ(at(entriesOf(reader->parse(), 0), 0).value(K::description).toString(), QString::fromUtf8(c.name))
            << c.header.constData();
    }
}

TEST(OFXImportTest, XMLWithAndWithoutDeclarationAndFilesThatAreNotOFX)
{
    const QByteArray xmlBody = "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>9</ACCTID>"
                               "</BANKACCTFROM><BANKTRANLIST><STMTTRN><TRNTYPE>DEBIT</TRNTYPE>"
                               "<DTPOSTED>20230104</DTPOSTED><TRNAMT>-5.00</TRNAMT><FITID>77</FITID>"
                               "<NAME>R&amp;D<!-- a note --> </NAME></STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS>"
                               "</BANKMSGSRSV1></OFX>";
    // The second input has no declaration and starts with white space, so the reader must
    // recognise XML without "<?xml" at the first byte. Both inputs must give the same entry and
    // the same digest.
    for (const QByteArray& data :
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\"?>\n" + xmlBody,
            QByteArray("   \n") + xmlBody }) {
        auto reader = LGROFXImport::importWithData(data);
        ASSERT_TRUE(reader);
        const QVariantMap entry = at(entriesOf(reader->parse(), 0), 0);
        // The comment splits the content of NAME into "R&D" and a single space. Were the space
        // kept as text, the description would be "R&D " or just the space.
        EXPECT_EQ(entry.value(K::description).toString(), QStringLiteral("R&D")) << "white space alone is no text";
        // NAME holds an entity reference, so it adds nothing to the digest. The comma after 77 is
        // there because FITID is not the last leaf.
        EXPECT_EQ(entry.value(K::digest).toByteArray(),
            QKNSStringAdditions::SHA1(QStringLiteral("DEBIT,20230104,-5.00,77,")));
    }

    // A declaration over an SGML body goes the SGML road, which also reads a bare "&" as itself.
    auto declared = LGROFXImport::importWithData("<?xml version=\"1.0\"?>\n" + oneTransaction);
    ASSERT_TRUE(declared);
    EXPECT_DOUBLE_EQ(at(entriesOf(declared->parse(), 0), 0).value(K::amount).toDouble(), -5.0);
    // An undefined entity without its semicolon is not well-formed XML, yet a reader has to come
    // back, with the ampersand read as text.
    EXPECT_TRUE(LGROFXImport::importWithData("<?xml version=\"1.0\"?><OFX><A>&undefined</A></OFX>"));

    // A refused input gives a null reader, not a reader with an empty result. The OFX element
    // itself must be closed, even though aggregates inside it may lack their end tags, as
    // UnclosedAggregatesKeepWhatTheyHold shows. The last row has an end tag that matches no open
    // element.
    const QByteArray notOFX[] = {
        "<?xml version=\"1.0\"?><statement><amount>5</amount></statement>", // well-formed, but no OFX
        sgml("ENCODING:USASCII", "<OFX><BANKMSGSRSV1>no end"),
        sgml("ENCODING:USASCII", "no body at all"),
        "<OFX>",
        "<?xml version=\"1.0\"?><OFX><A></B></OFX>",
    };
    for (const QByteArray& data : notOFX)
        EXPECT_FALSE(LGROFXImport::importWithData(data)) << data.toStdString();

    // Empties the collected details first, so that the refused inputs above cannot add to the list
    // compared below. The missing file must then leave exactly one detail, which carries its path.
    takeErrorDetails();
    EXPECT_FALSE(LGROFXImport::importWithContentsOfFile(QStringLiteral("/nonexistent/x.ofx")));
    EXPECT_EQ(takeErrorDetails(), QStringList { QStringLiteral("unableToImport:/nonexistent/x.ofx") });
}

TEST(OFXImportTest, SignOnAndStatementErrorsAreListed)
{
    const QByteArray body = "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>15500<SEVERITY>ERROR<MESSAGE>Signon invalid"
                            "</STATUS></SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1>"
                            "<STMTTRNRS><STATUS><CODE>0</STATUS></STMTTRNRS>"
                            "<STMTTRNRS><STATUS><CODE>2000<SEVERITY>ERROR</STATUS></STMTTRNRS></BANKMSGSRSV1></OFX>";
    auto reader = LGROFXImport::importWithData(sgml("ENCODING:USASCII", body));
    ASSERT_TRUE(reader);
    // A status with CODE 0 is a success and is not listed, so three STATUS elements give two
    // errors. Sign-on comes first, in file order.
    const QVariantList errors = reader->parseErrors();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(at(errors, 0).value(QStringLiteral("parseErrorKeyPath")).toString(),
        QStringLiteral("OFX.SIGNONMSGSRSV1.SONRS.STATUS"));
    EXPECT_EQ(at(errors, 0).value(QStringLiteral("CODE")).toString(), QStringLiteral("15500"));
    EXPECT_EQ(at(errors, 0).value(QStringLiteral("MESSAGE")).toString(), QStringLiteral("Signon invalid"));
    // STMTTRNRS occurs twice, so its path carries an index, counted from 0: [1] is the second
    // response. SONRS occurs once and has none.
    EXPECT_EQ(at(errors, 1).value(QStringLiteral("parseErrorKeyPath")).toString(),
        QStringLiteral("OFX.BANKMSGSRSV1.STMTTRNRS[1]"));
    // Errors do not stop parse(). Neither response holds a statement, so there is no account, and
    // no placeholder account is made up for them.
    const QVariantMap result = reader->parse();
    EXPECT_TRUE(result.value(K::accounts).toList().isEmpty());
    EXPECT_TRUE(result.value(K::types).toList().isEmpty());
}

TEST(OFXImportTest, SwapOptionsAndNumbers)
{
    // NAME occurs twice in the first transaction, directly and inside PAYEE, with different text,
    // so the test can tell which one wins. The second transaction has a check number beyond 32
    // bits and a readable reference.
    const QByteArray body = "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTTYPE>CHECKING</BANKACCTFROM>"
                            "<BANKTRANLIST><STMTTRN><TRNTYPE>CHECK<TRNAMT>-5<CHECKNUM>12<REFNUM>A12<NAME>Shop"
                            "<PAYEE><NAME>Shop Inc</PAYEE><MEMO>m</STMTTRN>"
                            "<STMTTRN><TRNTYPE>CHECK<TRNAMT>-5<CHECKNUM>99999999999<REFNUM>44</STMTTRN>"
                            "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
    auto reader = LGROFXImport::importWithData(sgml("ENCODING:USASCII", body));
    ASSERT_TRUE(reader);
    // Without an ACCTID the account type stands in as the ID. accounts() already answers here,
    // before parse() has been called.
    EXPECT_EQ(at(reader->accounts(), 0).value(K::accountID).toString(), QStringLiteral("CHECKING"));
    // Name and payee are given the same target, the description, so they compete for it. As the
    // expectations below show, 0 sends the transaction type to the category and 5 sends the
    // reference to the check number.
    reader->setSwapOptions_Name(2);
    reader->setSwapOptions_Payee(2);
    reader->setSwapOptions_Memo(LGROFXImport::NotImported);
    reader->setSwapOptions_TransactionType(0);
    reader->setSwapOptions_ReferenceNumber(5);
    QVariantList entries = entriesOf(reader->parse(), 0);
    const QVariantMap first = at(entries, 0);
    EXPECT_EQ(first.value(K::description).toString(), QStringLiteral("Shop")) << "the name overwrites the payee";
    EXPECT_FALSE(first.contains(K::notes));
    EXPECT_EQ(first.value(K::category).toString(), QStringLiteral("CHECK"));
    // A12 is not a number, so choosing the reference does not wipe out the 12 that CHECKNUM gave.
    EXPECT_EQ(first.value(K::number).toInt(), 12) << "an unreadable reference keeps the check number";
    EXPECT_FALSE(first.contains(K::date)) << "no date element, no date";
    EXPECT_FALSE(first.value(K::cleared).toBool());
    EXPECT_EQ(at(entries, 1).value(K::number).toInt(), 44) << "an overflowing check number gives none";
    // The same reader is parsed again with a changed option, so options must take effect at
    // parse() and not when the reader is made. With the reference out of play, nothing replaces
    // 99999999999 and the key is absent.
    reader->setSwapOptions_ReferenceNumber(LGROFXImport::NotImported);
    entries = entriesOf(reader->parse(), 0);
    EXPECT_FALSE(at(entries, 1).contains(K::number));
}

// A register keeps check numbers below 2147483647: a check number the bank writes longer is left out, and said in the
// entry's notes on its reading; one that fits, ten digits or leading zeros, is kept. A reference chosen as the check
// number that gives one takes its place, and then nothing is left out.
TEST(OFXImportTest, ACheckNumberTooLargeToKeepIsSaid)
{
    // The check number is kept as text because some rows are too long for an integer type. The
    // last field has a default, so only the row that uses the reference has to name it.
    struct Case {
        const char* checkNumber;
        int32_t kept; // -1: none
        bool said;
        bool referenceAsNumber = false;
    };
    // 2147483647 is the largest 32-bit signed value and is itself refused, so 2147483646 is the
    // last one kept. The 24-digit row would overflow 64 bits as well, so the size cannot be judged
    // by converting to a wider integer alone. "X12" is no number at all: it is dropped without a
    // note, since the note speaks of size.
    const Case cases[] = {
        { "1234567890", 1234567890, false },
        { "0000004711", 4711, false },
        { "2147483646", 2147483646, false },
        { "2147483647", -1, true },
        { "9876543210", -1, true },
        { "123456789012345678901234", -1, true },
        { "9876543210", 44, false, true },
        { "X12", -1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checkNumber);
        const QByteArray body
            = "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>1</BANKACCTFROM>"
              "<BANKTRANLIST><STMTTRN><TRNTYPE>CHECK<DTPOSTED>20230104<TRNAMT>-50.00<FITID>9<CHECKNUM>"
            + QByteArray(c.checkNumber)
            + "<REFNUM>44<NAME>Landlord</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
        auto reader = LGROFXImport::importWithData(sgml("ENCODING:USASCII", body));
        ASSERT_TRUE(reader);
        reader->setSwapOptions_ReferenceNumber(c.referenceAsNumber ? 5 : LGROFXImport::NotImported);
        const QVariantMap entry = at(entriesOf(reader->parse(), 0), 0);
        // The default of -1 tells a missing number from a number of 0, which toInt() alone would
        // not.
        EXPECT_EQ(entry.value(K::number, -1).toInt(), c.kept);
        const QStringList notes = entry.value(K::readingNotes).toStringList();
        // The note quotes the digits as the bank wrote them. Comparing whole lists also proves
        // that rows with nothing left out have no note of any kind.
        EXPECT_EQ(notes,
            c.said
                ? QStringList { QStringLiteral("The check number %1 of the entry \"Landlord\" is larger than a check "
                                               "number can be, so the entry is imported without it.")
                                    .arg(QLatin1String(c.checkNumber)) }
                : QStringList());
        EXPECT_FALSE(entry.contains(K::unreadable)) << "the entry itself is read";
    }
}

TEST(OFXImportTest, AmountsAndDates)
{
    // In the rows with two kinds of mark the later one is the decimal mark, so "1,234.56" and
    // "1.234,56" give the same value. Parentheses make an amount negative, two leading signs
    // cancel out, and a trailing sign after a leading one does not flip it back. Empty text and
    // "x" both give 0, so this method alone cannot tell an unreadable amount from zero; the
    // entry's K::unreadable does that.
    const std::pair<const char*, double> amounts[] = { { "1,50", 1.5 }, { "(12.00)", -12 }, { "--5", 5 }, { "-5-", -5 },
        { "1,234.56", 1234.56 }, { "1.234,56", 1234.56 }, { "-1,234.56", -1234.56 }, { "", 0 }, { "x", 0 } };
    for (const auto& [text, value] : amounts)
        EXPECT_DOUBLE_EQ(LGROFXImport::amountValue(QString::fromUtf8(text)), value) << text;
    // A result of 0 means no date. The first eight digits are taken as they stand: the time and
    // the zone in brackets do not move the day. They must name a real day, so month 13, 30
    // February and year 0 are refused, as is a text with fewer digits.
    const std::pair<const char*, int32_t> dates[]
        = { { "20230102", 20230102 }, { "20090401122017.000[-5:EST]", 20090401 }, { "20231301", 0 }, { "20230230", 0 },
              { "2023", 0 }, { "", 0 }, { "00000101", 0 } };
    for (const auto& [text, value] : dates)
        EXPECT_EQ(LGROFXImport::dateStringToDateNumber(QString::fromUtf8(text)), value) << text;
}

TEST(OFXImportTest, RepairsOfTheSGMLForm)
{
    // The line break after a leaf's value is dropped, so that it does not become part of the
    // value.
    EXPECT_EQ(LGROFXImport::addMissingEndTagsToElementsInString(
                  QStringLiteral("<STMTTRN><TRNAMT>-5.00\n<FITID>7\n</STMTTRN>")),
        QStringLiteral("<STMTTRN><TRNAMT>-5.00</TRNAMT><FITID>7</FITID></STMTTRN>"));
    // B is already closed and stays as it was, line break included. C has neither value nor end
    // tag and is closed before its parent's end tag, which keeps the nesting right.
    EXPECT_EQ(LGROFXImport::addMissingEndTagsToElementsInString(QStringLiteral("<A><B>x</B>\n<C></A>")),
        QStringLiteral("<A><B>x</B>\n<C></C></A>"));
    // Named entities are left alone whatever their letter case, as &LT; shows, so they are not
    // escaped twice. A numeric reference is treated as plain text: &#38; becomes &amp;#38;.
    EXPECT_EQ(LGROFXImport::escapePhysicalEntitiesInElementsInString(QStringLiteral("AT&T &amp;&LT; &#38; &")),
        QStringLiteral("AT&amp;T &amp;&LT; &amp;#38; &amp;"));
}

TEST(OFXImportTest, UnclosedAggregatesKeepWhatTheyHold)
{
    // A card statement whose transaction list never closes, one whose transactions never close, and empty leaves
    // without end tags (which must not swallow their siblings).
    const QByteArray tail = "<LEDGERBAL><BALAMT>-20.00<DTASOF>20230131</LEDGERBAL></CCSTMTRS></CCSTMTTRNRS>"
                            "</CREDITCARDMSGSRSV1></OFX>";
    // BRANCHID is empty and unclosed right before ACCTID. If it took in its sibling, the account
    // would lose its ID, which is why the loop below checks for 4111.
    const QByteArray head = "<OFX><CREDITCARDMSGSRSV1><CCSTMTTRNRS><TRNUID>0<CCSTMTRS><CURDEF>USD\n"
                            "<CCACCTFROM><BANKID>1<BRANCHID>\n<ACCTID>4111</CCACCTFROM>\n";
    // Date, amount and ID all come from n: 3 gives 20230103, -3.00 and 3. The date has room for
    // one digit, so n must stay between 1 and 9. NAME is left empty and without an end tag on
    // purpose.
    const auto transaction = [](int n, bool closed) {
        return QByteArray("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>2023010") + QByteArray::number(n) + "<TRNAMT>-"
            + QByteArray::number(n) + ".00<FITID>" + QByteArray::number(n) + "<NAME>\n"
            + (closed ? "</STMTTRN>\n" : "\n");
    };
    QByteArray listUnclosed = head + "<BANKTRANLIST><DTSTART>20230101<DTEND>20230131\n";
    QByteArray transactionsUnclosed = head + "<BANKTRANLIST><DTSTART>20230101\n";
    for (int n = 1; n <= 6; ++n) {
        listUnclosed += transaction(n, true);
        transactionsUnclosed += transaction(n, false);
    }
    transactionsUnclosed += "</BANKTRANLIST>";
    // Only the outer structure differs between the two bodies, so the same expectations must hold
    // for both.
    for (const QByteArray& body : { listUnclosed + tail, transactionsUnclosed + tail }) {
        auto reader = LGROFXImport::importWithData(sgml("ENCODING:USASCII\r\nCHARSET:1252", body));
        ASSERT_TRUE(reader) << body.constData();
        const QVariantMap account = at(reader->parse().value(K::accounts).toList(), 0);
        EXPECT_EQ(account.value(K::accountID).toString(), QStringLiteral("4111")) << "an empty BRANCHID stays empty";
        const QVariantList entries = account.value(K::entries).toList();
        ASSERT_EQ(entries.size(), 6) << body.constData();
        double sum = 0;
        for (const QVariant& entry : entries)
            sum += entry.toMap().value(K::amount).toDouble();
        // The amounts -1 to -6 add up to -21. The sum catches an entry that is counted but took
        // its amount from a neighbour.
        EXPECT_DOUBLE_EQ(sum, -21);
        EXPECT_EQ(at(entries, 5).value(K::fitID).toString(), QStringLiteral("6"));
        EXPECT_EQ(at(entries, 0).value(K::description).toString(), QString()) << "an empty NAME stays empty";
        // Entries found inside an unclosed list count as placed; the counter is for those that end
        // up outside a list.
        EXPECT_EQ(account.value(K::unplacedTransactions).toInt(), 0);
    }

    // A list closed before its transactions leaves them outside it: counted, for the controller to say so.
    QByteArray early = head + "<BANKTRANLIST><DTSTART>20230101</BANKTRANLIST>\n" + transaction(1, true)
        + transaction(2, true) + tail;
    auto reader = LGROFXImport::importWithData(sgml("ENCODING:USASCII", early));
    ASSERT_TRUE(reader);
    const QVariantMap account = at(reader->parse().value(K::accounts).toList(), 0);
    EXPECT_TRUE(account.value(K::entries).toList().isEmpty());
    // The two transactions are not moved into the list that was closed before them. Only their
    // number is reported.
    EXPECT_EQ(account.value(K::unplacedTransactions).toInt(), 2);
}

TEST(OFXImportTest, ValuesThatCannotBeReadAreNamed)
{
    // The first transaction has month 20 in its date, the second an account number where the
    // amount belongs, and the third is sound, so the complaints can be seen to stay with their own
    // entry.
    const QByteArray body = "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>1</BANKACCTFROM>"
                            "<BANKTRANLIST><STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20232001<TRNAMT>-5.00<FITID>1</STMTTRN>"
                            "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20230105<TRNAMT>DE89370400440532013000<FITID>2</STMTTRN>"
                            "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20230106<TRNAMT>-1,234.50<FITID>3</STMTTRN>"
                            "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
    auto reader = LGROFXImport::importWithData(sgml("ENCODING:USASCII", body));
    ASSERT_TRUE(reader);
    const QVariantList entries = entriesOf(reader->parse(), 0);
    ASSERT_EQ(entries.size(), 3);
    // An entry with an unreadable value is still listed, with 0 in place of the value and a
    // sentence that quotes the original text. Nothing is dropped silently.
    EXPECT_EQ(at(entries, 0).value(K::date).toInt(), 0);
    EXPECT_EQ(at(entries, 0).value(K::unreadable).toStringList(),
        QStringList { QStringLiteral("The date \"20232001\" names no day.") });
    EXPECT_EQ(at(entries, 1).value(K::amount).toDouble(), 0) << "no amount is made up";
    EXPECT_EQ(at(entries, 1).value(K::unreadable).toStringList(),
        QStringList { QStringLiteral("The amount \"DE89370400440532013000\" is not a number.") });
    EXPECT_FALSE(at(entries, 2).contains(K::unreadable));
    EXPECT_DOUBLE_EQ(at(entries, 2).value(K::amount).toDouble(), -1234.5);
}

TEST(OFXImportTest, TransactionsWithoutDateOrAmountAreNamed)
{
    const auto statement = [](const QByteArray& transactions) {
        return sgml("ENCODING:USASCII",
            "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>1</BANKACCTFROM>"
            "<BANKTRANLIST>"
                + transactions
                + "</BANKTRANLIST></STMTRS></STMTTRNRS>"
                  "</BANKMSGSRSV1></OFX>");
    };
    // One row is the inside of a single STMTTRN. The amount is checked in every row, since a
    // missing date must not cost the entry its amount.
    struct Case {
        const char* transaction;
        const char* sentence; // none: read whole
        double amount;
    };
    // An entry is named by its leaf values joined with commas, and empty leaves are skipped: with
    // an empty DTPOSTED, N2 reads "DEBIT,-5.00,N2". An empty date counts as missing, while text
    // that is present but unreadable gets the "is not a number" sentence instead. "-.5" has digits
    // after its mark and is read as -0.5.
    const Case cases[] = {
        { "<TRNTYPE>DEBIT<TRNAMT>-5.00<FITID>N1<NAME>No date", "The entry \"DEBIT,-5.00,N1,No date\" has no date.",
            -5 },
        { "<TRNTYPE>DEBIT<DTPOSTED><TRNAMT>-5.00<FITID>N2", "The entry \"DEBIT,-5.00,N2\" has no date.", -5 },
        { "<TRNTYPE>DEBIT<DTPOSTED>20230104<FITID>N3", "The entry \"DEBIT,20230104,N3\" has no amount.", 0 },
        { "<NAME>Text only", "The entry \"Text only\" has no date and no amount.", 0 },
        // A mark or a sign alone is no amount, as letters are not.
        { "<DTPOSTED>20230104<TRNAMT>.<FITID>N5", "The amount \".\" is not a number.", 0 },
        { "<DTPOSTED>20230104<TRNAMT>-<FITID>N6", "The amount \"-\" is not a number.", 0 },
        { "<DTPOSTED>20230104<TRNAMT>abc<FITID>N7", "The amount \"abc\" is not a number.", 0 },
        { "<DTPOSTED>20230104<TRNAMT>-.5<FITID>N8", nullptr, -0.5 },
        { "<DTUSER></DTUSER><DTPOSTED>20230104<TRNAMT>1303.7355652284177<FITID>N4", nullptr, 1303.7355652284177 },
    };
    for (const Case& c : cases) {
        auto reader = LGROFXImport::importWithData(statement(QByteArray("<STMTTRN>") + c.transaction + "</STMTTRN>"));
        ASSERT_TRUE(reader) << c.transaction;
        const QVariantMap entry = at(entriesOf(reader->parse(), 0), 0);
        // A missing key converts to an empty list, so rows without a sentence pass only if nothing
        // was reported.
        EXPECT_EQ(entry.value(K::unreadable).toStringList(),
            c.sentence ? QStringList { QString::fromUtf8(c.sentence) } : QStringList())
            << c.transaction;
        EXPECT_DOUBLE_EQ(entry.value(K::amount).toDouble(), c.amount) << c.transaction;
        if (!c.sentence) {
            EXPECT_EQ(entry.value(K::date).toInt(), 20230104) << "an empty DTUSER leaves DTPOSTED";
        }
    }

    // A dividend's reinvestment without its settlement date or total is named the same way.
    const QByteArray reinvest = sgml("ENCODING:USASCII",
        "<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><INVACCTFROM><ACCTID>9</INVACCTFROM><INVTRANLIST>"
        "<REINVEST><INVTRAN><FITID>R1</INVTRAN><INCOMETYPE>DIV</REINVEST>"
        "</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>");
    auto reader = LGROFXImport::importWithData(reinvest);
    ASSERT_TRUE(reader);
    // The name is made from "DIV" alone: the FITID sits one level deeper, inside INVTRAN, and is
    // not part of it.
    EXPECT_EQ(at(entriesOf(reader->parse(), 0), 0).value(K::unreadable).toStringList(),
        QStringList { QStringLiteral("The entry \"DIV\" has no date and no amount.") });
}

TEST(OFXImportTest, InvestmentOnlyStatementsAndASCIIDeclarations)
{
    const QByteArray investments = "<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><INVACCTFROM><ACCTID>9"
                                   "</INVACCTFROM><INVTRANLIST><DTSTART>20230101<DTEND>20230131"
                                   "<BUYSTOCK><INVBUY><INVTRAN><FITID>1</INVTRAN><TOTAL>-100</INVBUY></BUYSTOCK>"
                                   "<SELLSTOCK><INVSELL><INVTRAN><FITID>2</INVTRAN><TOTAL>50</INVSELL></SELLSTOCK>"
                                   "</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>";
    auto reader = LGROFXImport::importWithData(sgml("ENCODING:USASCII", investments));
    ASSERT_TRUE(reader);
    const QVariantMap account = at(reader->parse().value(K::accounts).toList(), 0);
    EXPECT_TRUE(account.value(K::entries).toList().isEmpty());
    // A purchase and a sale give no entries but are counted, so an empty account can be told from
    // one whose transactions were passed over.
    EXPECT_EQ(account.value(K::unreadTransactions).toInt(), 2);

    // OFX 2 files name ASCII "USASCII"; a stray byte beyond ASCII in one must not cost the statement.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"USASCII\" standalone=\"no\"?>\n"
                           "<?OFX OFXHEADER=\"200\" VERSION=\"211\"?>\n"
                           "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>7</ACCTID></BANKACCTFROM>"
                           "<BANKTRANLIST><STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>20230104</DTPOSTED>"
                           "<TRNAMT>-5.00</TRNAMT><FITID>1</FITID><NAME>Caf\xE9</NAME></STMTTRN></BANKTRANLIST>"
                           "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
    // Runs once with the stray byte and once in plain ASCII. Only the first three letters are
    // compared, because the fourth differs between the two inputs.
    for (const QByteArray& data : { xml, QByteArray(xml).replace("Caf\xE9", "Cafe") }) {
        reader = LGROFXImport::importWithData(data);
        ASSERT_TRUE(reader);
        EXPECT_EQ(at(entriesOf(reader->parse(), 0), 0).value(K::description).toString().left(3), QStringLiteral("Caf"));
    }
    // The stray E9 is read as the one-byte "é", not dropped or replaced. The reader is used here
    // without a null check because the loop above has already asserted it for the same bytes.
    EXPECT_EQ(at(entriesOf(LGROFXImport::importWithData(xml)->parse(), 0), 0).value(K::description).toString(),
        QStringLiteral("Café"));
}

} // namespace
