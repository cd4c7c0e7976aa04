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
    EXPECT_EQ(at(entries, 1).value(K::notes).toString(), QStringLiteral("two\rlines"));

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
    const QVariantMap entry
        = reader.entryComponentsToEntryDictionary(row({ "10/5/2020", "Grocery", "99999999999", "-45.10", " no ", "Y",
            "maybe", "Shop", "Food:Fruit", "ignored" }));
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
    EXPECT_FALSE(LGRTextImport::importWithContentsOfFileEncoding(QStringLiteral("/nonexistent/a.csv"), QKUTF8StringEncoding));
    EXPECT_EQ(takeErrorDetails(), QStringList { QStringLiteral("unableToImport:/nonexistent/a.csv") });
}

} // namespace
