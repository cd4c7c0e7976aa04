/*
 * Checks the phrases built from lists, bit masks and amounts, and that writing a file badge leaves
 * files alone. Month names, weekday names and number words follow QLocale's default, which is
 * shared by the whole process, so the fixture sets en_US before each test and restores the earlier
 * locale afterwards. The stored style for amounts in words is shared state too, and its test
 * removes the setting before and after use.
 */
#include "foundation/LGRFileBadge.h"
#include "foundation/LGRPhrases.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A test may switch the default locale midway without undoing it; TearDown runs even when an
// assertion ends the test early.
class PhrasesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = QLocale();
        QLocale::setDefault(QLocale("en_US"));
    }
    void TearDown() override { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

TEST_F(PhrasesTest, JoinedLists)
{
    EXPECT_EQ(LGRJoinedListString({}), "");
    EXPECT_EQ(LGRJoinedListString({ "Debits" }), "Debits");
    EXPECT_EQ(LGRJoinedListString({ "Debits", "Checks" }), "Debits, and Checks");
    EXPECT_EQ(LGRJoinedListString({ "A", "B", "C" }), "A, B, and C");
}

TEST_F(PhrasesTest, OrdinalsWeekdaysAndMonths)
{
    // Bit n stands for day n + 1: 0b111 is days 1 to 3, and bit 30 is the 31st.
    EXPECT_EQ(LGRDayOrdinalsString(0b111), "1st, 2nd and 3rd");
    EXPECT_EQ(LGRDayOrdinalsString(1u << 30), "31st");
    EXPECT_EQ(LGRDayOrdinalsString((1u << 0) | (1u << 14) | (1u << 20) | (1u << 21) | (1u << 22)),
        "1st, 15th, 21st, 22nd and 23rd");
    EXPECT_EQ(LGRDayOrdinalsString(0), "");

    EXPECT_EQ(LGROrdinalWeekdaysString(1u << 15, 1u << 9), "last weekend day");
    // Bit 15 means "last". Bits 13 and 14 set beside it add no words, while bit 12 alone gives
    // "13th" below.
    EXPECT_EQ(LGROrdinalWeekdaysString((1u << 15) | (1u << 13) | (1u << 14), 1u << 9), "last weekend day");
    EXPECT_EQ(LGROrdinalWeekdaysString((1u << 0) | (1u << 2), (1u << 1) | (1u << 5)), "1st and 3rd Monday and Friday");
    EXPECT_EQ(LGROrdinalWeekdaysString((1u << 1) | (1u << 15), (1u << 0) | (1u << 6) | (1u << 8)),
        "2nd and last Sunday, Saturday and weekday");
    EXPECT_EQ(LGROrdinalWeekdaysString(1u << 12, 1u << 7), "13th day");

    EXPECT_EQ(LGRMonthNamesString((1u << 0) | (1u << 2) | (1u << 11)), "January, March and December");
    EXPECT_EQ(LGRMonthNamesString(1u << 4), "May");
    // Names change with the locale, but "and" and "1st" stay English.
    QLocale::setDefault(QLocale("de_DE"));
    EXPECT_EQ(LGRMonthNamesString((1u << 2) | (1u << 11)), QString::fromUtf8("März and Dezember"));
    EXPECT_EQ(LGROrdinalWeekdaysString(1u, 1u), "1st Sonntag");
}

TEST_F(PhrasesTest, AmountsInWords)
{
    // Style 0 writes cents as a fraction of 100, style 1 spells out pounds and pence. The sign is
    // kept when the whole part is zero, as in -0.5, and three billion exceeds a signed 32-bit
    // integer.
    const struct {
        double amount;
        int style;
        const char* words;
    } cases[] = {
        { 100.05, 0, "One Hundred & 05/100" },
        { 0.99, 0, "Zero & 99/100" },
        { 1.005, 0, "One & 00/100" }, // rounded to cents first: 1.005 lies just below
        { 1234.5, 0, "One Thousand Two Hundred Thirty-Four & 50/100" },
        { 12.5, 1, "Twelve Pounds and Fifty Pence Only" },
        { 3000000000.25, 0, "Three Billion & 25/100" },
        { -5.25, 0, "Minus Five & 25/100" },
        { -0.5, 1, "Minus Zero Pounds and Fifty Pence Only" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LGRAmountInWords(c.amount, c.style), QString::fromUtf8(c.words)) << c.amount;

    QSettings defaults(QSettings::IniFormat, QSettings::UserScope, "Orlix Software, Inc.", "Ledgerwick 2");
    defaults.remove("expandedAmountsStyleTest");
    // Each change is synced so that it is written out before LGRAmountInWords, called without a
    // style, looks the setting up.
    defaults.sync();
    EXPECT_EQ(LGRAmountInWords(7), "Seven & 00/100");
    defaults.setValue("expandedAmountsStyleTest", 1);
    defaults.sync();
    EXPECT_EQ(LGRAmountInWords(7), "Seven Pounds and Zero Pence Only");
    defaults.remove("expandedAmountsStyleTest");
    defaults.sync();

    QLocale::setDefault(QLocale("de_DE"));
    EXPECT_EQ(LGRAmountInWords(21.03, 0), QString::fromUtf8("Einundzwanzig & 03/100"));
}

TEST_F(PhrasesTest, FileBadgeLeavesTheFileAsItWas)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("Accounts.plist");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<plist/>");
    file.close();
    LGRWriteResourceFork(path, QByteArray("icns-data"));
    LGRWriteResourceFork(folder.path(), QByteArray("icns-data"));
    // Neither a missing path nor empty data may create or change anything; the listing below
    // includes hidden entries, so a stray side file would show.
    LGRWriteResourceFork(folder.filePath("missing"), QByteArray("icns-data"));
    LGRWriteResourceFork(path, QByteArray());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "<plist/>");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
        QStringList { "Accounts.plist" });
}

} // namespace
