#include "ImportTestSupport.h"

#include "foundation/QKNSStringAdditions.h"
#include "foundation/QKStringEncodings.h"
#include "import/readers/LGRTextImport.h"

#include <gtest/gtest.h>

using namespace importtest;
namespace K = LGRImportKeys;

namespace {

QStringList row(std::initializer_list<const char*> fields)
{
    QStringList list;
    for (const char* field : fields)
        list << QString::fromUtf8(field);
    return list;
}

QVariantList readBankExport(const QByteArray& bytes)
{
    QTemporaryDir dir;
    auto reader = LGRTextImport::importWithContentsOfFileEncoding(
        writeFile(dir, QStringLiteral("bank.csv"), bytes), QKUTF8StringEncoding);
    if (!reader)
        return {};
    reader->setSkipFirstRows(1);
    reader->setDataLayout({ LGRTextImport::Date, LGRTextImport::Description, LGRTextImport::CheckNumber,
        LGRTextImport::NegativeAmount, LGRTextImport::PositiveAmount, LGRTextImport::Notes });
    reader->setDateFormat(15);
    const QVariantMap result = reader->parse();
    EXPECT_TRUE(result.contains(K::types));
    EXPECT_EQ(reader->importAccount(), -1);
    return result.value(K::entries).toList();
}

TEST(TextImportTest, BankExportWithQuotesHeaderAndEmptyRows)
{
    const QByteArray bytes = fixtureBytes(QStringLiteral("text/bank-export.csv"));
    const QVariantList entries = readBankExport(bytes);
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(at(entries, 0).value(K::date).toInt(), 20151231);
    EXPECT_EQ(at(entries, 0).value(K::description).toString(), QStringLiteral("Airplanes R Us"));
    EXPECT_EQ(at(entries, 0).value(K::number).toInt(), 0);
    EXPECT_DOUBLE_EQ(at(entries, 0).value(K::amount).toDouble(), -1000);
    EXPECT_FALSE(at(entries, 0).value(K::isDeposit).toBool());
    EXPECT_EQ(at(entries, 0).value(K::version).toInt(), 4001);
    EXPECT_EQ(at(entries, 0).value(K::digest).toByteArray(),
        QKNSStringAdditions::SHA1(QStringLiteral("2015-12-31,Airplanes R Us,,1,000.00,,")));

    EXPECT_EQ(at(entries, 1).value(K::description).toString(), QStringLiteral("AUTOPAY, PYMT"));
    EXPECT_DOUBLE_EQ(at(entries, 1).value(K::amount).toDouble(), 1500);
    EXPECT_TRUE(at(entries, 1).value(K::isDeposit).toBool());
    EXPECT_EQ(at(entries, 1).value(K::notes).toString(), QStringLiteral("two\nlines")) << "the line break is kept";

    // A quote inside a value is a character of it; the rows after it are still rows.
    EXPECT_EQ(at(entries, 2).value(K::notes).toString(), QStringLiteral("12\" pipe"));
    EXPECT_DOUBLE_EQ(at(entries, 2).value(K::amount).toDouble(), -12.5);
    EXPECT_EQ(at(entries, 3).value(K::description).toString(), QStringLiteral("Say \"hi\""));
    EXPECT_EQ(at(entries, 3).value(K::number).toInt(), 1001);

    // Carriage returns alone, or with line feeds, end lines the same way.
    QByteArray cr = bytes, crlf = bytes;
    cr.replace('\n', '\r');
    crlf.replace("\n", "\r\n");
    EXPECT_EQ(readBankExport(cr), entries);
    EXPECT_EQ(readBankExport(crlf), entries);
}

TEST(TextImportTest, AmountColumnsAndTheKindRule)
{
    struct Case {
        QList<int32_t> layout;
        QStringList row;
        double amount;
        bool isDeposit;
    };
    const Case cases[] = {
        { { 80, 90 }, row({ "12.00", "" }), -12, false },
        { { 80, 90 }, row({ "", "12.00" }), 12, true },
        { { 80, 90 }, row({ "0.00", "5.00" }), 5, true },
        { { 80, 90 }, row({ "5.00", "0.00" }), -5, false },
        { { 80, 90 }, row({ "", "" }), 0, false },
        { { 120 }, row({ "-20.00" }), 20, true },
        { { 0, 120 }, row({ "3", "4" }), -4, false }, // the column further right wins
        { { 30, 60, 0 }, row({ "only" }), 0, false },
        { { 0, 30, 70 }, row({ "30", "x", "debit" }), -30, false }, // the rule column matches ignoring case
        { { 0, 30, 70 }, row({ "-30", "x", "CREDIT" }), -30, false },
        { { 0, 30, 70 }, row({ "30", "x", "CREDIT" }), 30, true },
    };
    for (const Case& c : cases) {
        LGRTextImport reader;
        reader.setImportZeroAmountsAsDeposits(false);
        reader.setDataLayout(c.layout);
        reader.setEntryKindRuleEnabled(true);
        reader.setEntryKindRuleFieldIndex(2);
        reader.setEntryKindRuleValue(QStringLiteral("DEBIT"));
        const QVariantMap entry = reader.entryComponentsToEntryDictionary(c.row);
        EXPECT_DOUBLE_EQ(entry.value(K::amount).toDouble(), c.amount) << c.row.join(u',').toStdString();
        EXPECT_EQ(entry.value(K::isDeposit).toBool(), c.isDeposit) << c.row.join(u',').toStdString();
    }

    LGRTextImport reader;
    reader.setDataLayout({ 20, 30, 10, 0, 40, 50, 130, 60, 100 });
    const QVariantMap entry = reader.entryComponentsToEntryDictionary(row(
        { "10/5/2020", "Grocery", "99999999999", "-45.10", " no ", "Y", "maybe", "Shop", "Food:Fruit", "ignored" }));
    EXPECT_EQ(entry.value(K::date).toInt(), 20201005);
    EXPECT_FALSE(entry.contains(K::number)) << "an overflowing check number gives none";
    EXPECT_DOUBLE_EQ(entry.value(K::amount).toDouble(), -45.1);
    EXPECT_FALSE(entry.value(K::cleared).toBool());
    EXPECT_TRUE(entry.value(K::taxDeductible).toBool());
    EXPECT_FALSE(entry.contains(K::voidKey));
    EXPECT_EQ(entry.value(K::toFrom).toString(), QStringLiteral("Shop"));
    EXPECT_EQ(entry.value(K::category).toString(), QStringLiteral("Food:Fruit"));
}

TEST(TextImportTest, SplitRowsFoldIntoTheirParent)
{
    LGRTextImport reader(QStringLiteral("7,0,P\n7,-10,C1\n7,-5,C2\n,3,Q\nA,1,R\na,2,S\n"));
    reader.setDataLayout({ LGRTextImport::SplitEntryParentID, LGRTextImport::Amount, LGRTextImport::Description });
    const QVariantList entries = reader.parse().value(K::entries).toList();
    ASSERT_EQ(entries.size(), 4);
    const QVariantMap parent = at(entries, 0);
    EXPECT_DOUBLE_EQ(parent.value(K::amount).toDouble(), -15);
    EXPECT_FALSE(parent.value(K::isDeposit).toBool());
    const QVariantList splits = parent.value(K::splits).toList();
    ASSERT_EQ(splits.size(), 2);
    EXPECT_EQ(at(splits, 1).value(K::description).toString(), QStringLiteral("C2"));
    EXPECT_EQ(at(entries, 1).value(K::description).toString(), QStringLiteral("Q"));
    EXPECT_FALSE(at(entries, 2).contains(K::splits)) << "ids A and a do not group";

    LGRTextImport apart(QStringLiteral("7,1,P\n,2,X\n7,3,C\n"));
    apart.setDataLayout({ LGRTextImport::SplitEntryParentID, LGRTextImport::Amount, LGRTextImport::Description });
    EXPECT_EQ(apart.parse().value(K::entries).toList().size(), 3);
}

TEST(TextImportTest, TypesFormatsAndUnreadableFiles)
{
    LGRTextImport reader(QStringLiteral("Fee,-1\nFee,-2\nFee,3\n"));
    reader.setDataLayout({ LGRTextImport::Type, LGRTextImport::Amount });
    EXPECT_EQ(reader.parse().value(K::types).toList().size(), 2);

    LGRTextImport tabs(QStringLiteral("a\tb\tc\n"));
    EXPECT_EQ(tabs.lines(), (QList<QStringList> { row({ "a\tb\tc" }) }));
    LGRTextImport tabsRead(QStringLiteral("a\tb\tc\n"));
    tabsRead.setDataFormat(10);
    EXPECT_EQ(tabsRead.lines(), (QList<QStringList> { row({ "a", "b", "c" }) }));

    takeErrorDetails();
    EXPECT_FALSE(
        LGRTextImport::importWithContentsOfFileEncoding(QStringLiteral("/nonexistent/a.csv"), QKUTF8StringEncoding));
    EXPECT_EQ(takeErrorDetails(), QStringList { QStringLiteral("unableToImport:/nonexistent/a.csv") });
}

TEST(TextImportTest, RowsAndFieldsAreReadOneAtATimeFromWhereTheRowsStart)
{
    // Quoted separators, doubled quotes and a line break inside quotes; a quote inside a value is a character; rows
    // holding nothing are no rows.
    LGRTextImport reader(
        QStringLiteral("\r\n\"Payee, Inc.\",\"say \"\"hi\"\"\r\nthere\",-1\r\n\r\n,,\r\n12\" pipe,3\n"));
    EXPECT_EQ(reader.rowCount(), 2);
    EXPECT_EQ(reader.widestRowFieldCount(), 3);
    EXPECT_EQ(reader.lines(),
        (QList<QStringList> { row({ "Payee, Inc.", "say \"hi\"\rthere", "-1" }), row({ "12\" pipe", "3" }) }));
    const struct {
        qsizetype row, column;
        const char* field;
    } cases[] = { { 0, 0, "Payee, Inc." }, { 0, 1, "say \"hi\"\rthere" }, { 0, 2, "-1" }, { 1, 0, "12\" pipe" },
        { 1, 2, "" }, { 2, 0, "" }, { 0, -1, "" } };
    for (const auto& c : cases)
        EXPECT_EQ(reader.field(c.row, c.column), QString::fromUtf8(c.field)) << c.row << "," << c.column;
}

TEST(TextImportTest, FieldsThatAreNoAmountAreNamedNotRead)
{
    // An IBAN and a date in the amount columns would otherwise read as 8.9 × 10^20 and 42009.
    LGRTextImport reader(QStringLiteral("DE89 3704 0044 0532 0130 00,\n4/20/09,\n,3.1.2\n\"1,234.50\",\n"));
    reader.setDataLayout({ LGRTextImport::NegativeAmount, LGRTextImport::PositiveAmount });
    const QVariantList entries = reader.parse().value(K::entries).toList();
    ASSERT_EQ(entries.size(), 4);
    const char* const named[] = { "DE89 3704 0044 0532 0130 00", "4/20/09", "3.1.2" };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(at(entries, i).value(K::amount).toDouble(), 0) << named[i];
        EXPECT_EQ(at(entries, i).value(K::unreadable).toStringList(),
            QStringList { QStringLiteral("The amount \"%1\" is not a number.").arg(QString::fromUtf8(named[i])) });
    }
    EXPECT_DOUBLE_EQ(at(entries, 3).value(K::amount).toDouble(), -1234.5);
    EXPECT_FALSE(at(entries, 3).contains(K::unreadable));

    // A split child that cannot be read spoils its parent too.
    LGRTextImport splits(QStringLiteral("7,0\n7,-10\n7,ten\n"));
    splits.setDataLayout({ LGRTextImport::SplitEntryParentID, LGRTextImport::Amount });
    const QVariantList folded = splits.parse().value(K::entries).toList();
    ASSERT_EQ(folded.size(), 1);
    EXPECT_EQ(at(folded, 0).value(K::unreadable).toStringList().size(), 1);

    // Read with "." grouping thousands, "12.5" groups no whole group: named, not read as 125.
    LGRTextImport german(QStringLiteral("12.5\n\"-1.650,00\"\n"));
    german.setDecimalSeparator(QStringLiteral(","));
    german.setThousandsSeparator(QStringLiteral("."));
    german.setDataLayout({ LGRTextImport::Amount });
    const QVariantList read = german.parse().value(K::entries).toList();
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(at(read, 0).value(K::unreadable).toStringList(),
        QStringList { QStringLiteral("The amount \"12.5\" is not a number.") });
    EXPECT_DOUBLE_EQ(at(read, 1).value(K::amount).toDouble(), -1650.0);
    EXPECT_FALSE(at(read, 1).contains(K::unreadable));

    // Read with the Swiss "’" grouping thousands, the keyboard's apostrophe groups them too; a group cut short is
    // still named.
    LGRTextImport swiss(QString::fromUtf8("-1'250.00\n1\u2019000.00\n12'50.00\n"));
    swiss.setDecimalSeparator(QStringLiteral("."));
    swiss.setThousandsSeparator(QString::fromUtf8("\u2019"));
    swiss.setDataLayout({ LGRTextImport::Amount });
    const QVariantList francs = swiss.parse().value(K::entries).toList();
    ASSERT_EQ(francs.size(), 3);
    EXPECT_DOUBLE_EQ(at(francs, 0).value(K::amount).toDouble(), -1250.0);
    EXPECT_FALSE(at(francs, 0).contains(K::unreadable));
    EXPECT_DOUBLE_EQ(at(francs, 1).value(K::amount).toDouble(), 1000.0);
    EXPECT_EQ(at(francs, 2).value(K::unreadable).toStringList(),
        QStringList { QStringLiteral("The amount \"12'50.00\" is not a number.") });
}

// A download broken off inside its last row: the row is named when it stops short of the rows before it.
TEST(TextImportTest, ARowCutByTheEndOfTheFileIsNamed)
{
    const QByteArray whole = fixtureBytes(QStringLiteral("text/bank-export.csv"));
    ASSERT_TRUE(whole.endsWith("1001,5.00,,\n"));
    struct Case {
        const char* name;
        QByteArray bytes;
        bool cut;
    };
    const Case cases[] = {
        { "whole", whole, false },
        { "without its last line break", whole.chopped(1), false },
        { "inside the debit", whole.left(whole.size() - 5), true }, // «…,1001,5.»
        { "before the debit", whole.left(whole.indexOf("1001,5.00") + 4), true },
        { "inside a quoted value", whole.left(whole.indexOf("hi\"\"\"") + 1), true },
    };
    for (const Case& c : cases) {
        const QVariantList entries = readBankExport(c.bytes);
        ASSERT_EQ(entries.size(), 4) << c.name;
        const QStringList named = at(entries, 3).value(K::unreadable).toStringList();
        EXPECT_EQ(!named.isEmpty(), c.cut) << c.name;
        if (c.cut) {
            EXPECT_TRUE(named.first().startsWith(QStringLiteral("The entry \"2016-01-04,Say")))
                << named.first().toStdString();
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(at(entries, i).contains(K::unreadable)) << c.name;
    }
}

// Fields separated by semicolons, which the reader does not take, are said as the reason nothing can be read, and
// in place of any question about the dates: the column read as dates holds whole rows ("02.01.2023;Miete;-500"), which
// a format may well read, but as no row's date alone.
TEST(TextImportTest, SemicolonsBetweenFieldsAreSaid)
{
    struct Case {
        const char* text;
        bool said;
        const char* mark = "semicolons";
    };
    const Case cases[] = {
        { "Datum;Empf\xC3\xA4nger;Betrag\n02.01.2023;Miete;-500,00\n03.01.2023;Lohn;1.200,00\n", true },
        // Days of the 12th or before read month first and day first: still no date question.
        { "01/11/2026;PADARIA REAL;-12,50\n03/11/2026;SALARIO;3.500,00\n05/11/2026;CONTA DE LUZ;-189,90\n", true },
        { "Date,Payee,Amount\n1/20/2023,\"Rent; flat\",-500\n1/23/2023,Pay,1200\n", false },
        // Vertical bars are said as semicolons are, each named by its own mark.
        { "Date|Payee|Amount\n01/11/2026|PADARIA REAL|-12.50\n03/11/2026|SALARIO|3500.00\n", true, "vertical bars" },
        { "Date,Payee,Amount\n1/20/2023,Rent | flat,-500\n1/23/2023,Pay,1200\n", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LGRTextImport reader(QString::fromUtf8(c.text));
        reader.setDataLayout({ LGRTextImport::Date, LGRTextImport::Description, LGRTextImport::Amount });
        const QVariantMap result = reader.parse();
        const QString reason = result.value(K::fieldsNotRead).toString();
        EXPECT_EQ(!reason.isEmpty(), c.said);
        EXPECT_FALSE(result.contains(K::readingNotes));
        if (c.said) {
            EXPECT_TRUE(reason.contains(QString::fromUtf8(c.mark))) << reason.toStdString();
            EXPECT_FALSE(result.contains(K::dateFormatDoubts));
            EXPECT_FALSE(result.contains(K::dateFormatReadingEveryDate));
            EXPECT_FALSE(result.contains(K::dateFormatsReadingEveryDate));
        }
    }
}

// A bank's statement written day first closes with its opening balance, whose words stand in the dates' column. Read
// month first, the dates read as other days: the words, which no format reads, do not hide that the dates read two
// ways, so both orders are asked. The balance row has no amount and is named, not imported.
TEST(TextImportTest, AStatementsClosingBalanceRowDoesNotHideDatesThatReadTwoWays)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    LGRTextImport reader(QStringLiteral("Date,Description,Amount,Balance\n01/04/20,TESCO STORES,-23.10,976.90\n"
                                        "01/04/20,SALARY,1500.00,2476.90\n02/04/20,BOOTS,-8.99,2467.91\n"
                                        "02/04/20,TFL TRAVEL,-4.50,2463.41\nBalance at start of period,,,1000.00\n"));
    reader.setSkipFirstRows(1);
    reader.setDataLayout({ LGRTextImport::Date, LGRTextImport::Description, LGRTextImport::Amount });
    reader.setDateFormat(0);
    const QVariantMap result = reader.parse();
    QLocale::setDefault(before);
    const QVariantMap twoWays = result.value(K::dateFormatsReadingEveryDate).toMap();
    EXPECT_EQ(twoWays.value(K::codes).toList(), (QVariantList { 0, 2 }));
    EXPECT_EQ(twoWays.value(K::example).toString(), QStringLiteral("01/04/20"));
    EXPECT_FALSE(result.contains(K::dateFormatReadingEveryDate));
    const QVariantList entries = result.value(K::entries).toList();
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(at(entries, 4).value(K::unreadable).toStringList().size(), 2) << "its date and its missing amount";
    for (qsizetype i = 0; i < 4; ++i)
        EXPECT_FALSE(at(entries, i).contains(K::unreadable)) << i;
}

TEST(TextImportTest, AnUnclosedQuoteIsFoundByItsLine)
{
    struct Case {
        const char* text;
        int32_t format;
        std::optional<qsizetype> line;
    };
    const Case cases[] = {
        { "Date,Payee,Amount\n1/2/2020,\"Shop, Inc\",-5\n1/3/2020,\"Caf\xC3\xA9,-6\n1/4/2020,Bar,-7\n", 0, 3 },
        { "a,\"two\nlines\",1\nb,12\" pipe,2\n", 0, std::nullopt }, // a quote inside a value is a character
        { "a,\"say \"\"hi\"\"\",1\n", 0, std::nullopt },
        { "a\t\"b\n\nc\n", 10, 1 },
        { "a\r\n\r\nb,\"c\r\n", 0, 3 },
        { "\"ends\"", 0, std::nullopt },
    };
    for (const Case& c : cases) {
        LGRTextImport reader(QString::fromUtf8(c.text));
        reader.setDataFormat(c.format);
        EXPECT_EQ(reader.unclosedQuoteLine(), c.line) << c.text;
    }
}

TEST(TextImportTest, EncodingIsDetectedUnlessChosenForTheFile)
{
    QTemporaryDir dir;
    const QByteArray utf8 = "Caf\xC3\xA9 M\xC3\xBCller,-5\n";
    const QByteArray latin = "Caf\xE9 M\xFCller,-5\n";
    const QString utf8Path = writeFile(dir, QStringLiteral("utf8.csv"), utf8);
    const QString latinPath = writeFile(dir, QStringLiteral("latin.csv"), latin);
    const QString asciiPath = writeFile(dir, QStringLiteral("ascii.csv"), "Cafe,-5\n");
    struct Case {
        QString path;
        uint64_t encoding;
        bool chosen;
        const char* text;
        uint64_t used;
    };
    const Case cases[] = {
        // The stored and default encodings give way to text that is valid UTF-8 beyond ASCII.
        { utf8Path, QKMacOSRomanStringEncoding, false, "Café Müller", QKUTF8StringEncoding },
        { utf8Path, QKWindowsCP1252StringEncoding, false, "Café Müller", QKUTF8StringEncoding },
        { utf8Path, QKUTF8StringEncoding, false, "Café Müller", QKUTF8StringEncoding },
        // Text that is not UTF-8 falls back to Windows Latin 1, or keeps a one-byte encoding it was given.
        { latinPath, QKUTF8StringEncoding, false, "Café Müller", QKWindowsCP1252StringEncoding },
        { latinPath, QKISOLatin1StringEncoding, false, "Café Müller", QKISOLatin1StringEncoding },
        // An encoding the person chose for this file holds.
        { utf8Path, QKISOLatin1StringEncoding, true, "CafÃ© MÃ¼ller", QKISOLatin1StringEncoding },
        { asciiPath, QKMacOSRomanStringEncoding, false, "Cafe", QKMacOSRomanStringEncoding },
    };
    for (const Case& c : cases) {
        auto reader = LGRTextImport::importWithContentsOfFileEncoding(c.path, c.encoding, c.chosen);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->lines().value(0).value(0), QString::fromUtf8(c.text)) << c.text;
        EXPECT_EQ(reader->usedEncoding(), c.used) << c.text;
    }
}

// A bank's opening and closing balance rows carry their only figure in the balance column, which is not imported:
// they have no amount and are held back, named, as a row with a NUL (bytes the file lost there) is; the other rows
// are read as they stand.
TEST(TextImportTest, RowsWithoutAnAmountAndDamagedRowsAreHeldBackAndNamed)
{
    QByteArray bytes = "Date,Payee,Amount,Balance\n"
                       "2023-01-01T00:00:00,Opening balance,,1000.00\n"
                       "2023-01-02T09:15:00Z,Nationwide Building Society,-250.00,750.00\n"
                       "2023-01-03T00:00:00,Thames Water,-40.00,710.00\n"
                       ",Carried forward,,710.00\n"
                       "2023-01-31T00:00:00,Closing balance,,710.00\n";
    bytes.replace("Thames", QByteArray("Tha\0mes", 8));
    LGRTextImport reader(LGRImportSupport::decodeImportData(bytes, QKUTF8StringEncoding));
    EXPECT_TRUE(reader.readsAsText());
    reader.setSkipFirstRows(1);
    reader.setDateFormat(15);
    reader.setDataLayout(
        { LGRTextImport::Date, LGRTextImport::ToFrom, LGRTextImport::Amount, LGRTextImport::SkipField });
    const QVariantList entries = reader.parse().value(K::entries).toList();
    ASSERT_EQ(entries.size(), 5);
    const QStringList named[] = {
        { QStringLiteral("The entry \"2023-01-01T00:00:00,Opening balance,,1000.00\" has no amount.") },
        {},
        { QStringLiteral("The entry \"2023-01-03T00:00:00,Thames Water,-40.00,710.00\" holds a character that no text "
                         "holds: the file may be damaged there.") },
        { QStringLiteral("The entry \",Carried forward,,710.00\" has no date and no amount.") },
        { QStringLiteral("The entry \"2023-01-31T00:00:00,Closing balance,,710.00\" has no amount.") },
    };
    for (qsizetype i = 0; i < entries.size(); ++i)
        EXPECT_EQ(at(entries, i).value(K::unreadable).toStringList(), named[i]) << i;
    EXPECT_EQ(at(entries, 1).value(K::date).toInt(), 20230102);
    EXPECT_DOUBLE_EQ(at(entries, 1).value(K::amount).toDouble(), -250);
    EXPECT_EQ(at(entries, 2).value(K::toFrom).toString(), QStringLiteral("Thames Water"));
    EXPECT_DOUBLE_EQ(at(entries, 2).value(K::amount).toDouble(), -40);
    EXPECT_EQ(at(entries, 4).value(K::date).toInt(), 20230131);

    // A split parent without an amount of its own takes its lines' sum and lacks none; a line without one is named.
    LGRTextImport splits(QStringLiteral("7,,Council Tax\n7,-90,Band C\n7,-10,Water\n8,,Gas\n8,,Standing charge\n"));
    splits.setDataLayout({ LGRTextImport::SplitEntryParentID, LGRTextImport::Amount, LGRTextImport::Description });
    const QVariantList folded = splits.parse().value(K::entries).toList();
    ASSERT_EQ(folded.size(), 2);
    EXPECT_DOUBLE_EQ(at(folded, 0).value(K::amount).toDouble(), -100);
    EXPECT_FALSE(at(folded, 0).contains(K::unreadable));
    EXPECT_EQ(at(folded, 1).value(K::unreadable).toStringList(),
        QStringList { QStringLiteral("The entry \"8,,Standing charge\" has no amount.") });
    for (const QVariant& entry : folded)
        for (const QString& key : entry.toMap().keys())
            EXPECT_NE(key, QStringLiteral("amountless")) << "a working key is handed on";
}

// Bytes that no text holds on most lines are no text (a picture, a spreadsheet's own file, text of two bytes a
// character read one byte a character); a NUL on one line of many is a file damaged there.
TEST(TextImportTest, AFileOfNoTextIsToldFromOneDamagedInPlaces)
{
    const QByteArray rows = "Date,Payee,Amount\n01/02/2023,Tesco Stores,-21.40\n01/03/2023,Salary,1500.00\n";
    QByteArray damaged = rows;
    damaged.insert(damaged.indexOf("Tesco"), QByteArray(4, '\0'));
    const QString utf16 = QString::fromUtf8(rows);
    const QByteArray wide(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2);
    const struct {
        const char* name;
        QByteArray bytes;
        bool text;
    } cases[] = {
        { "whole", rows, true },
        { "damaged in one row", damaged, true },
        { "two bytes a character", wide, false },
        { "a picture", QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000010000000100806000000"), false },
        { "one line holding a NUL", QByteArray("01/02/2023,Tesco\0,-21.40", 25), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LGRTextImport(QString::fromLatin1(c.bytes)).readsAsText(), c.text) << c.name;
}

// Every line end becomes one carriage return, as replacing "\n\r", then "\r\n", then "\n" would make them: a file of
// mixed line ends gives the rows it gave before.
TEST(TextImportTest, LineEndsOfEveryKindBecomeCarriageReturns)
{
    const struct {
        const char16_t* text;
        const char16_t* cleaned;
    } cases[] = {
        { u"a\n\rb\r\nc\nd\re", u"a\rb\rc\rd\re" },
        { u"a\r\n\rb", u"a\r\rb" },
        { u"a\n\r\nb", u"a\rb" },
        { u"a\r\r\nb\n\n", u"a\r\rb\r\r" },
        { u"\r\n", u"\r" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LGRTextImport(QString::fromUtf16(c.text)).dataString(), QString::fromUtf16(c.cleaned))
            << QString::fromUtf16(c.text).toUtf8().toPercentEncoding().constData();
}

} // namespace
