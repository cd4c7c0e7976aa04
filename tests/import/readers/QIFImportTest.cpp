#include "ImportTestSupport.h"

#include "foundation/QKLog.h"
#include "foundation/QKNSStringAdditions.h"
#include "foundation/QKStringEncodings.h"
#include "import/readers/LGRQIFImport.h"

#include <gtest/gtest.h>

using namespace importtest;
namespace K = LGRImportKeys;

namespace {

QStringList names(const QVariantList& accounts)
{
    QStringList list;
    for (const QVariant& account : accounts)
        list << account.toMap().value(K::name).toString();
    return list;
}

QVariantMap split(const char* category, const char* description, double amount)
{
    return { { K::category, QString::fromUtf8(category) }, { K::description, QString::fromUtf8(description) },
        { K::amount, amount } };
}

TEST(QIFImportTest, BankExportGivesItsAccountsEntriesSplitsAndCategories)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("bank.qif"), fixtureBytes(QStringLiteral("qif/bank-export.qif")));
    auto reader = LGRQIFImport::importWithContentsOfFileEncoding(path, QKUTF8StringEncoding);
    ASSERT_TRUE(reader);
    QString logged;
    QKLogSetSink([&](const QString& line) { logged += line; });
    const QVariantMap result = reader->parse();
    QKLogSetSink({});
    EXPECT_TRUE(logged.contains(QStringLiteral("Time to parse:  ")));

    // The AutoSwitch list and the investment-only account give no accounts; two spellings of Savings are one.
    const QVariantList accounts = result.value(K::accounts).toList();
    EXPECT_EQ(names(accounts), (QStringList { QStringLiteral("Checking"), QStringLiteral("savings") }));

    const QVariantList checking = at(accounts, 0).value(K::entries).toList();
    ASSERT_EQ(checking.size(), 5);
    const QVariantMap water = at(checking, 0);
    EXPECT_EQ(water.value(K::date).toInt(), 20030102);
    EXPECT_DOUBLE_EQ(water.value(K::amount).toDouble(), -45.0);
    EXPECT_FALSE(water.value(K::isDeposit).toBool());
    EXPECT_EQ(water.value(K::toFrom).toString(), QStringLiteral("City Water"));
    EXPECT_EQ(water.value(K::description).toString(), QStringLiteral("January bill"));
    EXPECT_EQ(water.value(K::category).toString(), QStringLiteral("Utilities:Water"));
    EXPECT_TRUE(water.value(K::cleared).toBool());
    EXPECT_FALSE(water.contains(K::reconciled));
    EXPECT_EQ(water.value(K::number).toInt(), 1024);
    EXPECT_EQ(water.value(K::version).toInt(), 1001);
    EXPECT_EQ(water.value(K::digest).toByteArray().size(), 20);

    const QVariantMap salary = at(checking, 1);
    EXPECT_DOUBLE_EQ(salary.value(K::amount).toDouble(), 1500.0);
    EXPECT_TRUE(salary.value(K::isDeposit).toBool());
    EXPECT_EQ(salary.value(K::type).toString(), QStringLiteral("Deposit"));
    EXPECT_FALSE(salary.contains(K::number));
    EXPECT_TRUE(salary.value(K::reconciled).toBool());

    // Splits that match are kept, splits whose negation matches are negated; splits that miss keep the sign of the
    // total, and a line without a category holds the difference, which a note tells.
    EXPECT_EQ(at(checking, 2).value(K::splits).toList(),
        (QVariantList { split("Food", "lunch", -60), split("Gas", "", -40) }));
    EXPECT_EQ(at(checking, 3).value(K::splits).toList(),
        (QVariantList { split("Food", "", -60), split("Gas", "", -40) }));
    EXPECT_EQ(at(checking, 4).value(K::splits).toList(),
        (QVariantList { split("Food", "", -60), split("Gas", "", -30), split("", "Difference from the entry's total", -10) }));
    EXPECT_DOUBLE_EQ(at(checking, 4).value(K::amount).toDouble(), -100);
    EXPECT_EQ(at(checking, 4).value(K::readingNotes).toStringList(),
        QStringList { QStringLiteral("The split lines of the entry \"D1/22'03 PMarket T-100.00 LFood SFood $60.00 SGas "
                                     "$30.00\" add up to -90.00, not to its total -100.00: a line without a category "
                                     "holds the difference of -10.00.") });
    EXPECT_FALSE(at(checking, 4).contains(K::unreadable));

    // Both blocks of the account, each read once.
    const QVariantList savings = at(accounts, 1).value(K::entries).toList();
    ASSERT_EQ(savings.size(), 2);
    EXPECT_EQ(at(savings, 0).value(K::category).toString(), QStringLiteral("[Checking]"));
    EXPECT_DOUBLE_EQ(at(savings, 1).value(K::amount).toDouble(), 0.0);
    EXPECT_TRUE(at(savings, 1).value(K::isDeposit).toBool());

    EXPECT_EQ(result.value(K::entries).toList().size(), 7);
    EXPECT_EQ(result.value(K::categories).toStringList(),
        (QStringList { QStringLiteral("Food"), QStringLiteral("Food:Dining"), QStringLiteral("Salary"),
            QStringLiteral("Utilities:Water"), QStringLiteral("[Checking]"), QStringLiteral("Interest:Bank") }));
    EXPECT_FALSE(result.contains(K::types));
}

TEST(QIFImportTest, LineEndsDoNotChangeTheEntriesNorTheirDigest)
{
    // The same statement saved with LF, with CR LF and with an empty line between records is one statement: a copy
    // with other line ends must match the entries of the first import, not be imported again in full.
    const QString lf = QString::fromUtf8(fixtureBytes(QStringLiteral("qif/bank-export.qif")));
    QString crlf = lf;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QString spaced = lf;
    spaced.replace(QStringLiteral("^\n"), QStringLiteral("^\n\n"));
    LGRQIFImport a(lf), b(crlf), c(spaced);
    const QVariantList entriesA = a.parse().value(K::entries).toList();
    const QVariantList entriesB = b.parse().value(K::entries).toList();
    const QVariantList entriesC = c.parse().value(K::entries).toList();
    ASSERT_EQ(entriesA.size(), 7);
    ASSERT_EQ(entriesB.size(), 7);
    ASSERT_EQ(entriesC.size(), 7);
    for (qsizetype i = 0; i < entriesA.size(); ++i) {
        QVariantMap ea = at(entriesA, i), eb = at(entriesB, i), ec = at(entriesC, i);
        EXPECT_FALSE(ea.contains(K::formerDigest)) << "an LF file's record text was already plain";
        // What earlier releases stored for the CR LF copy stays matchable through the former digest.
        EXPECT_NE(eb.take(K::formerDigest).toByteArray(), QByteArray());
        ec.remove(K::formerDigest);
        EXPECT_EQ(ea, eb);
        EXPECT_EQ(ea, ec);
    }
    const QStringView record(u"\r\rD1/5/2020\r\rT-5.00\r\r");
    EXPECT_EQ(LGRQIFImport::entryStringToImportIdentificationDatav1(record),
        QKNSStringAdditions::SHA1(record.toString()));
    EXPECT_EQ(LGRQIFImport::entryStringToImportIdentificationData(record),
        QKNSStringAdditions::SHA1(QStringLiteral("\rD1/5/2020\rT-5.00\r")));
}

TEST(QIFImportTest, OptionsChangeASecondParse)
{
    LGRQIFImport reader(QString::fromUtf8(fixtureBytes(QStringLiteral("qif/bank-export.qif"))));
    reader.setSwapOptions_ToFrom(2);
    reader.setSwapOptions_Description(1);
    reader.setSwapOptions_Category(0);
    reader.setImportSplitLineItems(false);
    reader.setImportZeroAmountsAsDeposits(false);
    reader.setDateFormat(2);
    const QVariantList entries = reader.parse().value(K::entries).toList();
    EXPECT_EQ(at(entries, 0).value(K::description).toString(), QStringLiteral("City Water"));
    EXPECT_EQ(at(entries, 0).value(K::toFrom).toString(), QStringLiteral("January bill"));
    EXPECT_EQ(at(entries, 0).value(K::date).toInt(), 20030201);
    EXPECT_EQ(at(entries, 1).value(K::date).toInt(), 0) << "day 1, month 15";
    EXPECT_FALSE(at(entries, 2).contains(K::splits));
    EXPECT_FALSE(at(entries, 6).value(K::isDeposit).toBool());
}

// A file that says in which order it writes its dates: the order, with the year's digits of the format offered.
TEST(QIFImportTest, TheDateOrderTheFileDeclares)
{
    struct Case {
        const char* text;
        int32_t offered;
        std::optional<int32_t> declared;
    };
    const Case cases[] = {
        { "!Option:MDY\n!Type:Bank\nD12/31/2025\nT-5.00\n^\n", 12, 10 },
        { "!option:dmy \r\n!Account\nNChecking\nTBank\n^\n!Type:Bank\nD31/12/25\nT-5.00\n^\n", 0, 2 },
        { "!Option:YMD\n!Type:Bank\nD2025/12/31\nT-5.00\n^\n", 0, 5 },
        { "!Option:AutoSwitch\n!Account\nNChecking\n^\n!Clear:AutoSwitch\n!Type:Bank\nD1/2/25\nT5\n^\n", 2, {} },
        { "!Type:Bank\nD1/2/25\nM!Option:DMY\nT5\n^\n", 0, {} },
    };
    for (const Case& c : cases) {
        LGRQIFImport reader(QString::fromUtf8(c.text));
        EXPECT_EQ(reader.declaredDateFormat(c.offered), c.declared) << c.text;
    }
}

// Dates written with full stops are doubted when read month first, unless the file says they are month first.
TEST(QIFImportTest, ADeclaredMonthFirstOrderIsNotDoubtedForItsFullStops)
{
    const QString body = QStringLiteral("!Type:Bank\nD3.3.25\nT-8.40\n^\nD10.18.23\nT-2.00\n^\n");
    for (const bool declared : { true, false }) {
        LGRQIFImport reader(declared ? QStringLiteral("!Option:MDY\n") + body : body);
        reader.setDateFormat(0);
        const QVariantMap result = reader.parse();
        EXPECT_EQ(result.contains(K::dateFormatDoubts), !declared) << declared;
        EXPECT_FALSE(result.contains(K::dateFormatReadingEveryDate));
        const QVariantList entries = result.value(K::entries).toList();
        ASSERT_EQ(entries.size(), 2);
        EXPECT_EQ(entries.at(0).toMap().value(K::date).toInt(), 20250303);
        EXPECT_EQ(entries.at(1).toMap().value(K::date).toInt(), 20231018);
    }
}

// A file that says its order is read in it without asking, even where its days read two ways; without the word, the
// same file is asked about, month first and day first both named.
TEST(QIFImportTest, ADeclaredOrderIsNotAskedAboutWhereItsDaysReadTwoWays)
{
    const QString body = QStringLiteral("!Type:Bank\nD01/05/2026\nT-8.40\n^\nD03/05/2026\nT-2.00\n^\n");
    for (const bool declared : { true, false }) {
        LGRQIFImport reader(declared ? QStringLiteral("!Option:DMY\n") + body : body);
        reader.setDateFormat(2);
        const QVariantMap result = reader.parse();
        EXPECT_EQ(result.contains(K::dateFormatsReadingEveryDate), !declared) << declared;
        const QVariantList entries = result.value(K::entries).toList();
        ASSERT_EQ(entries.size(), 2);
        EXPECT_EQ(entries.at(0).toMap().value(K::date).toInt(), 20260501);
    }
}

// Swiss amounts written with the keyboard's apostrophe, read with the region's "’" grouping thousands (and with the
// keyboard's one chosen, the region's apostrophe): each is the amount it says, none named as no number.
TEST(QIFImportTest, AnyApostropheGroupsWhereTheChosenMarkIsOne)
{
    const QString text = QString::fromUtf8("!Type:Bank\nD11/25/2026\nPMiete\nT-1'250.00\n^\n"
                                           "D11/26/2026\nPLohn\nT6\u2019480.35\nSLohn\n$6'480.35\n^\n");
    for (const char* mark : { "\u2019", "'" }) {
        SCOPED_TRACE(mark);
        LGRQIFImport reader(text);
        reader.setDecimalSeparator(QStringLiteral("."));
        reader.setThousandsSeparator(QString::fromUtf8(mark));
        const QVariantList entries = reader.parse().value(K::entries).toList();
        ASSERT_EQ(entries.size(), 2);
        EXPECT_DOUBLE_EQ(entries.at(0).toMap().value(K::amount).toDouble(), -1250.0);
        EXPECT_DOUBLE_EQ(entries.at(1).toMap().value(K::amount).toDouble(), 6480.35);
        EXPECT_DOUBLE_EQ(
            entries.at(1).toMap().value(K::splits).toList().value(0).toMap().value(K::amount).toDouble(), 6480.35);
        for (const QVariant& entry : entries)
            EXPECT_FALSE(entry.toMap().contains(K::unreadable))
                << entry.toMap().value(K::unreadable).toString().toStdString();
    }
}

TEST(QIFImportTest, ListsWithoutAccounts)
{
    struct Case {
        const char* text;
        int entries;
    };
    const Case cases[] = {
        { "!Type:Bank\nD1/1/2020\nT5\n^\nD1/2/2020\nT6\n^\n", 2 },
        { "!type:CCARD  \nD1/1/2020\nT-5\n^\n!Type:Invst\nD1/1/2020\nT9\n^\n", 1 },
        { "D1/1/2020\nT5\n^\nD1/2/2020\nT6\n^", 2 },
        { "", 0 },
        { "!Type:Memorized\nPx\nT5\n^\n", 0 },
        // A caret inside a memo cuts the record in two.
        { "!Type:Cash\nD1/1/2020\nMa^b\nT5\n^\n", 2 },
    };
    for (const Case& c : cases) {
        LGRQIFImport reader(QString::fromUtf8(c.text));
        const QVariantMap result = reader.parse();
        EXPECT_TRUE(result.value(K::accounts).toList().isEmpty()) << c.text;
        EXPECT_EQ(result.value(K::entries).toList().size(), c.entries) << c.text;
    }
}

TEST(QIFImportTest, RecordFields)
{
    LGRQIFImport reader;
    reader.setDecimalSeparator(QStringLiteral(","));
    reader.setThousandsSeparator(QStringLiteral("."));
    QVariantMap e = reader.entryStringToEntry(u"\rT-1.234,56\rCc\rNDEP");
    EXPECT_DOUBLE_EQ(e.value(K::amount).toDouble(), -1234.56);
    EXPECT_FALSE(e.value(K::isDeposit).toBool());
    EXPECT_TRUE(e.value(K::reconciled).toBool());
    EXPECT_EQ(e.value(K::number).toInt(), 0);
    e = reader.entryStringToEntry(u"\rNatm\rC*\rN5");
    EXPECT_EQ(e.value(K::type).toString(), QStringLiteral("atm"));
    EXPECT_TRUE(e.value(K::cleared).toBool());
    EXPECT_FALSE(e.contains(K::reconciled));
    e = reader.entryStringToEntry(u"\rN2147483647\rC");
    EXPECT_FALSE(e.contains(K::number));
    EXPECT_FALSE(e.value(K::cleared).toBool());
    e = reader.entryStringToEntry(u"\rSFood\rElunch\rSGas");
    EXPECT_EQ(e.value(K::splits).toList(), (QVariantList { split("Food", "lunch", 0), split("Gas", "", 0) }));
}

TEST(QIFImportTest, EncodingsAndByteOrderMarks)
{
    QTemporaryDir dir;
    const QByteArray body = "!Type:Bank\r\nD1/2/2020\r\nPCaf\xE9 Noir\r\nT-3.50\r\n^\r\n";
    const QString latin = writeFile(dir, QStringLiteral("latin.qif"), body);
    auto reader = LGRQIFImport::importWithContentsOfFileEncoding(latin, QKWindowsCP1252StringEncoding);
    ASSERT_TRUE(reader);
    EXPECT_EQ(at(reader->entries(), 0).value(K::toFrom).toString(), QStringLiteral("Café Noir"));

    // A UTF-8 file with its mark reads right even when Windows Latin 1 was chosen.
    QByteArray utf8 = "\xEF\xBB\xBF" + QString::fromLatin1(body).toUtf8();
    const QString marked = writeFile(dir, QStringLiteral("marked.qif"), utf8);
    reader = LGRQIFImport::importWithContentsOfFileEncoding(marked, QKWindowsCP1252StringEncoding);
    ASSERT_TRUE(reader);
    EXPECT_EQ(at(reader->entries(), 0).value(K::toFrom).toString(), QStringLiteral("Café Noir"));

    // Bytes that are not valid in the chosen encoding fall back to what the contents suggest.
    reader = LGRQIFImport::importWithContentsOfFileEncoding(latin, QKUTF8StringEncoding);
    ASSERT_TRUE(reader);
    EXPECT_EQ(at(reader->entries(), 0).value(K::toFrom).toString(), QStringLiteral("Café Noir"));
}

TEST(QIFImportTest, AmountsThatAreNoNumberAreNamed)
{
    LGRQIFImport reader(QStringLiteral("!Type:Bank\nD1/2/2020\nTDE89 3704 0044 0532 0130 00\n^\n"
                                       "D1/3/2020\nT-10.00\nSFood\n$-6.00\nSGas\n$four\n^\nD1/4/2020\nT-1,234.50\n^\n"));
    const QVariantList entries = reader.parse().value(K::entries).toList();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(at(entries, 0).value(K::amount).toDouble(), 0);
    EXPECT_EQ(at(entries, 0).value(K::unreadable).toStringList(),
        QStringList { QStringLiteral("The amount \"DE89 3704 0044 0532 0130 00\" is not a number.") });
    EXPECT_EQ(at(entries, 1).value(K::unreadable).toStringList(),
        QStringList { QStringLiteral("The amount \"four\" is not a number.") });
    EXPECT_FALSE(at(entries, 2).contains(K::unreadable));
    EXPECT_DOUBLE_EQ(at(entries, 2).value(K::amount).toDouble(), -1234.5);
}

// Read with a German bank's separators, an amount whose "." groups no whole group of three is named, not read as a
// larger amount: «12.5» is not 125, and a split of «-6.5» spoils its entry.
TEST(QIFImportTest, AThousandsSeparatorThatGroupsNoWholeGroupIsNamed)
{
    LGRQIFImport reader(QStringLiteral("!Type:Bank\nD1/2/2020\nT12.5\n^\nD1/3/2020\nT-1.650,00\n^\n"
                                       "D1/4/2020\nT-10,00\nSFood\n$-3,50\nSGas\n$-6.5\n^\n"));
    reader.setDecimalSeparator(QStringLiteral(","));
    reader.setThousandsSeparator(QStringLiteral("."));
    const QVariantList entries = reader.parse().value(K::entries).toList();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(at(entries, 0).value(K::amount).toDouble(), 0);
    EXPECT_EQ(at(entries, 0).value(K::unreadable).toStringList(),
        QStringList { QStringLiteral("The amount \"12.5\" is not a number.") });
    EXPECT_DOUBLE_EQ(at(entries, 1).value(K::amount).toDouble(), -1650.0);
    EXPECT_FALSE(at(entries, 1).contains(K::unreadable));
    EXPECT_EQ(at(entries, 2).value(K::unreadable).toStringList().size(), 1);
}

// A French bank's export writes an amount below a thousand with a grouping mark before its digits: read as cleaning
// reads it, the mark dropped, not named as no number; and its separators are the ones that read every amount.
TEST(QIFImportTest, AGroupingMarkBeforeTheDigitsIsDropped)
{
    const QString text
        = QStringLiteral("!Type:Bank\nD05/03/2024\nPCARREFOUR\nT-,104.50\n^\nD06/03/2024\nPLOYER\nT-1,250.00\n^\n"
                         "D07/03/2024\nPVIREMENT\nT,250.00\n^\n");
    LGRQIFImport reader(text);
    const QVariantList entries = reader.parse().value(K::entries).toList();
    ASSERT_EQ(entries.size(), 3);
    const double amounts[] = { -104.5, -1250, 250 };
    for (qsizetype i = 0; i < entries.size(); ++i) {
        EXPECT_DOUBLE_EQ(at(entries, i).value(K::amount).toDouble(), amounts[i]) << i;
        EXPECT_FALSE(at(entries, i).contains(K::unreadable)) << i;
    }
    EXPECT_EQ(LGRImportTextValues::separatorsForAmounts({ QStringLiteral("-,104.50"), QStringLiteral("-1,250.00") },
                  QStringLiteral(","), QStringLiteral("\u202F")),
        (std::pair { QStringLiteral("."), QStringLiteral(",") }));
}

// A download broken off: the record after the last "^" is named, whatever line it was cut in.
TEST(QIFImportTest, ARecordCutByTheEndOfTheFileIsNamed)
{
    const QByteArray whole = fixtureBytes(QStringLiteral("qif/bank-export.qif"));
    ASSERT_TRUE(whole.endsWith("T0.00\nLInterest:Bank\n^\n"));
    const auto savings = [](const QByteArray& bytes) {
        LGRQIFImport reader(QString::fromUtf8(bytes));
        return at(reader.parse().value(K::accounts).toList(), 1).value(K::entries).toList();
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* named; // the record as the sentence shows it; none: read whole
    };
    const Case cases[] = {
        { "whole", whole, nullptr },
        { "without its last line break", whole.chopped(1), nullptr },
        { "before the last ^", whole.chopped(2), "D2/2'03 PInterest T0.00 LInterest:Bank" },
        { "inside the amount", whole.left(whole.lastIndexOf("0.00") + 1), "D2/2'03 PInterest T0" },
    };
    for (const Case& c : cases) {
        const QVariantList entries = savings(c.bytes);
        ASSERT_EQ(entries.size(), 2) << c.name;
        EXPECT_FALSE(at(entries, 0).contains(K::unreadable)) << c.name;
        const QStringList named = at(entries, 1).value(K::unreadable).toStringList();
        if (!c.named) {
            EXPECT_TRUE(named.isEmpty()) << c.name;
            continue;
        }
        EXPECT_EQ(named, QStringList { QStringLiteral("The entry \"%1\" doesn't end as the file's other entries do: "
                                                      "the file may have been cut short.")
                                           .arg(QString::fromUtf8(c.named)) })
            << c.name;
    }
}

TEST(QIFImportTest, RecordsWithoutDateOrAmountAreNamed)
{
    LGRQIFImport reader(QStringLiteral("!Type:Bank\nPNo date\nT-5.00\n^\nD1/2/2020\nPNo amount\n^\n"
                                       "D1/3/2020\nD9/9/2020\nT-5.00\n^\nD1/4/2020\nSFood\n$-7.00\nSGas\n$-3.00\n^\n"));
    const QVariantList entries = reader.parse().value(K::entries).toList();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(at(entries, 0).value(K::unreadable).toStringList(),
        QStringList { QStringLiteral("The entry \"PNo date T-5.00\" has no date.") });
    EXPECT_EQ(at(entries, 1).value(K::unreadable).toStringList(),
        QStringList { QStringLiteral("The entry \"D1/2/2020 PNo amount\" has no amount.") });
    EXPECT_FALSE(at(entries, 2).contains(K::unreadable)) << "the first D line counts";
    // Without a total, the split lines are the amount.
    EXPECT_FALSE(at(entries, 3).contains(K::unreadable));
    EXPECT_DOUBLE_EQ(at(entries, 3).value(K::amount).toDouble(), -10);
    EXPECT_EQ(at(entries, 3).value(K::splits).toList().size(), 2);
}

// Files of other kinds given a QIF name: refused when nothing in them is QIF, otherwise read with nothing made up.
TEST(QIFImportTest, FilesThatAreNotQIF)
{
    QTemporaryDir dir;
    takeErrorDetails();
    const QString noText = QStringLiteral("it holds characters that no text holds.");
    const QString noQIF = QStringLiteral("it holds no QIF header, no end of a QIF record (\"^\") and no QIF field.");
    const std::pair<QByteArray, QString> refused[] = {
        // A picture's bytes hold a "^" and lines that start like fields, but also NULs.
        { QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10^\nD\x08\x06", 24), noText },
        { QByteArray(64, '\0'), noText },
        { "<html>\n<body>\n<p>Statement</p>\n</body>\n</html>\n", noQIF },
    };
    for (const auto& [bytes, why] : refused) {
        EXPECT_FALSE(LGRQIFImport::importWithContentsOfFileEncoding(
            writeFile(dir, QStringLiteral("statement.qif"), bytes), QKUTF8StringEncoding));
        EXPECT_EQ(takeErrorDetails(),
            QStringList { QStringLiteral("unableToImport:The file \"statement.qif\" isn't a QIF file: ") + why });
    }
    // An OFX download named ".qif" has lines that start like fields («DATA:OFXSGML»): read, but nothing in it is
    // a date or an amount, so its one entry is named.
    auto reader = LGRQIFImport::importWithContentsOfFileEncoding(
        writeFile(dir, QStringLiteral("bank.qif"), fixtureBytes(QStringLiteral("ofx/bank-and-card-one-line.ofx"))),
        QKUTF8StringEncoding);
    ASSERT_TRUE(reader);
    const QVariantList entries = reader->parse().value(K::entries).toList();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_FALSE(at(entries, 0).value(K::unreadable).toStringList().isEmpty());
    EXPECT_TRUE(LGRQIFImport::importWithContentsOfFileEncoding(writeFile(dir, QStringLiteral("empty.qif"), ""),
        QKUTF8StringEncoding)) << "an empty file holds nothing to import, and nothing wrong";
}

// One NUL in a QIF file (bytes a download or a disk lost) holds back only the record that holds it, as a cut record
// is held back; the records around it are read as ever.
TEST(QIFImportTest, ANULHoldsBackOnlyTheRecordThatHoldsIt)
{
    QTemporaryDir dir;
    takeErrorDetails();
    const QByteArray bytes("!Type:Bank\nD01/03/2023\nPBakery\nT-8.40\n^\n"
                           "D01/05/2023\nPPay\0roll\nT1,200.00\n^\n"
                           "D01/06/2023\nPHardware\nT-357.61\n^\n",
        107);
    ASSERT_EQ(bytes.count('\0'), 1);
    auto reader = LGRQIFImport::importWithContentsOfFileEncoding(
        writeFile(dir, QStringLiteral("statement.qif"), bytes), QKUTF8StringEncoding);
    ASSERT_TRUE(reader) << takeErrorDetails().join(u'\n').toStdString();
    const QVariantList entries = reader->parse().value(K::entries).toList();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_FALSE(at(entries, 0).contains(K::unreadable));
    EXPECT_FALSE(at(entries, 2).contains(K::unreadable));
    EXPECT_DOUBLE_EQ(at(entries, 2).value(K::amount).toDouble(), -357.61);
    EXPECT_EQ(at(entries, 1).value(K::unreadable).toStringList(),
        QStringList { QStringLiteral("The entry \"D01/05/2023 PPayroll T1,200.00\" holds a character that no text "
                                     "holds: the file may be damaged there.") });
    for (const QVariant& value : at(entries, 1))
        if (value.typeId() == QMetaType::QString)
            EXPECT_FALSE(value.toString().contains(QChar(0))) << "nothing of the NUL is kept";
}

TEST(QIFImportTest, UnreadableFileIsAnErrorNamingIt)
{
    takeErrorDetails();
    const QString path = QStringLiteral("/nonexistent/folder/missing.qif");
    EXPECT_FALSE(LGRQIFImport::importWithContentsOfFileEncoding(path, QKUTF8StringEncoding));
    EXPECT_EQ(takeErrorDetails(), QStringList { QStringLiteral("unableToImport:") + path });
}

TEST(QIFImportTest, AutoSwitchWithoutItsEndIsReadAnyway)
{
    LGRQIFImport reader(QStringLiteral("!Option:AutoSwitch\n!Account\nNChecking\nTBank\n^\n"
                                       "!Account\nNChecking\nTBank\n^\n!Type:Bank\nD1/1/2020\nT5\n^\n"));
    EXPECT_EQ(reader.error(), 10);
    const QVariantList accounts = reader.parse().value(K::accounts).toList();
    ASSERT_EQ(accounts.size(), 1);
    EXPECT_EQ(at(accounts, 0).value(K::entries).toList().size(), 1);
}

// The options window's account names are found in the file's bytes before the text is decoded; they must be the
// names the decoded text gives, through the same account rules.
TEST(QIFImportTest, AccountNamesFoundInTheBytesAreThoseOfTheText)
{
    const struct {
        const char* about;
        QByteArray bytes;
        uint64_t encoding;
        bool chosen;
        bool lean;
        QStringList names;
    } cases[] = {
        { "two accounts, line feeds, a name in two cases",
            "!Account\nNChecking\nTBank\n^\n!Type:Bank\nT1\n^\n!Account\nNchecking\n^\n!Type:Bank\nT2\n^\n"
            "!Account\nNSavings\n^\n!type:bank\nT3\n^\n",
            QKUTF8StringEncoding, false, true, { "Checking", "Savings" } },
        { "the AutoSwitch list and a block naming no entry list are left out",
            "!Option:AutoSwitch\r\n!Account\r\nNListed\r\n^\r\n!Clear:AutoSwitch\r\n!Account\r\nNMemorized\r\n^\r\n"
            "!Type:Memorized\r\nT1\r\n^\r\n!Account\r\nNCard\r\n^\r\n!Type:CCard\r\nT1\r\n^\r\n",
            QKWindowsCP1252StringEncoding, false, true, { "Card" } },
        { "a bare account header keeps every block",
            "!Account\n!Account\nNOne\n^\n!Type:Memorized\n^\n", QKUTF8StringEncoding, false, true, { "One" } },
        { "a list type and a name beyond ASCII, in UTF-8",
            "!Account\nNCaf\xC3\xA9\n^\n!Type:C. DE CR\xC3\x89" "DIT\nT1\n^\n", QKWindowsCP1252StringEncoding, false,
            true, { QStringLiteral("Caf\u00E9") } },
        { "a long s folds to an ASCII letter: read whole",
            "!Account\nNA\n^\n!Type:Ca\xC5\xBFh\nT1\n^\n", QKUTF8StringEncoding, false, false, { "A" } },
        { "Windows Latin 1 chosen for the file: read whole",
            "!Account\nNCaf\xE9\n^\n!Type:Bank\nT1\n^\n", QKWindowsCP1252StringEncoding, true, false,
            { QStringLiteral("Caf\u00E9") } },
        { "no end of a record: read whole", "!Type:Bank\nT1\n", QKUTF8StringEncoding, false, false, {} },
    };
    for (const auto& c : cases) {
        auto reader = LGRQIFImport::importWithDataEncoding(c.bytes, QStringLiteral("f.qif"), c.encoding, c.chosen);
        ASSERT_TRUE(reader) << c.about;
        EXPECT_EQ(reader->textIsPending(), c.lean) << c.about;
        EXPECT_EQ(reader->accountNames(), c.names) << c.about;
        const LGRQIFImport full(LGRImportSupport::decodeImportData(c.bytes, c.encoding, c.chosen));
        EXPECT_EQ(full.accountNames(), c.names) << c.about;
        // The first question about the entries decodes the bytes: the same text and accounts as the full read.
        EXPECT_EQ(names(reader->accounts()), c.names) << c.about;
        EXPECT_FALSE(reader->textIsPending()) << c.about;
        EXPECT_EQ(reader->dataString(), full.dataString()) << c.about;
    }
}

} // namespace
