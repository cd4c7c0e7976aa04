#include "import/readers/LGRImportTextValues.h"
#include "import/readers/LGRImport.h"
#include "platform/LWClock.h"

#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

struct DateCase {
    int32_t code;
    const char* text;
    int32_t expected;
};

class ImportTextValuesTest : public ::testing::Test {
protected:
    // Dates never fall back to today; fixing the clock shows that no case depends on it.
    void SetUp() override { LWClock::setFixedNow(QDateTime(QDate(2020, 8, 1), QTime(12, 0))); }
    void TearDown() override { LWClock::setFixedNow(std::nullopt); }
};

TEST_F(ImportTextValuesTest, DatesInEveryNationalForm)
{
    const DateCase cases[] = {
        { 0, "12/31'99", 19991231 },
        { 0, "1/ 5/2005", 20050105 },
        { 0, "2/30/2020", 0 },
        { 0, "13/1/2020", 0 },
        { 0, "2/29/2020", 20200229 },
        { 0, "1/2'03", 20030102 },
        { 0, "12/31/1999", 19991231 },
        { 2, "31.12.2003", 20031231 },
        { 2, "31.12.1999", 19991231 },
        { 2, "05.01.49", 20490105 },
        { 2, "05.01.50", 19500105 },
        { 0, "8/31' 0", 20000831 },
        { 0, "03/25/099", 19990325 },
        { 0, "2024'01'02", 0 }, // a month of 2024 under month-day-year
        { 15, "2024'01'02", 20240102 },
        { 0, "123199", 19991231 },
        { 0, "12311999", 19991231 },
        { 15, "19991231", 19991231 },
        { 15, "991231", 19991231 },
        { 1, "12311999", 0 }, // year in the middle: 12/3119/99
        { 0, "5/1/2020 extra 99", 20200501 },
        { 10, "1/5/1920", 19200105 },
        { 10, "1/5/20", 20200105 },
        // A time of day after "T", with or without its zone, is no part of the date: its hours are not the day.
        { 15, "2020-01-04T04:00:00", 20200104 },
        { 5, "2020-01-07T00:00:00Z", 20200107 },
        { 15, "2020-01-07T23:30:00.000-05:00", 20200107 },
        { 15, "20200104T0400", 20200104 },
        { 12, "04/01/2020T16:00", 20200104 },
        { 0, "2020-01-04T04:00:00", 0 }, // a month of 2020 under month-day-year, whatever the time
        // Unreadable texts give no date, never today.
        { 0, "", 0 },
        { 0, "2020", 0 },
        { 0, "1/5", 0 },
        { 0, "1 5", 0 },
        { 0, "1231999", 0 },
        // A year beyond four digits is no date, however many digits it has.
        { 0, "1/5/10000", 0 },
        { 0, "1/5/99999999999999999999999", 0 },
        { 0, "99999999999/1/2020", 0 },
    };
    for (const DateCase& c : cases) {
        LGRImportTextValues values;
        values.setDateFormat(c.code);
        EXPECT_EQ(values.dateStringToDateNumber(QString::fromUtf8(c.text)), c.expected)
            << "code " << c.code << " text «" << c.text << "»";
    }
}

TEST_F(ImportTextValuesTest, MonthNamesInAnEnglishLocale)
{
    if (QLocale().language() != QLocale::English && QLocale().language() != QLocale::C)
        GTEST_SKIP() << "month names follow the user's locale";
    LGRImportTextValues values;
    EXPECT_EQ(values.dateStringToDateNumber(QStringLiteral("Jan 5, 2020")), 20200105);
    EXPECT_EQ(values.dateStringToDateNumber(QStringLiteral("january-05-2020")), 20200105);
    // A month written by name is the month in whatever place it stands; the two numbers keep the order the format
    // gives the day and the year.
    const DateCase named[] = {
        { 0, "04 Nov 2009", 20091104 },
        { 10, "04 Nov 2009", 20091104 },
        { 2, "04 Nov 2009", 20091104 },
        { 2, "Nov 04 2009", 20091104 },
        { 5, "2009 Nov 04", 20091104 },
        { 4, "2009-04-Nov", 20091104 },
        { 1, "Nov 2009 04", 20091104 },
        { 0, "31 Feb 2009", 0 },
        // A number with letters after it («4th») is no month's name: the name beside it is the month.
        { 0, "4th Jan 2020", 20200104 },
        { 2, "Jan 4th 2020", 20200104 },
    };
    for (const DateCase& c : named) {
        values.setDateFormat(c.code);
        EXPECT_EQ(values.dateStringToDateNumber(QString::fromUtf8(c.text)), c.expected)
            << "code " << c.code << " text «" << c.text << "»";
    }
}

TEST_F(ImportTextValuesTest, InvalidCodeKeepsThePreviousOne)
{
    LGRImportTextValues values;
    values.setDateFormat(12);
    values.setDateFormat(7);
    values.setDateFormat(-1);
    EXPECT_EQ(values.dateFormat(), QStringLiteral("d/M/yyyy"));
    EXPECT_EQ(values.dateFormatOrder(), 2);
}

struct AmountCase {
    const char* decimal;
    const char* thousands;
    const char* text;
    const char* cleaned;
    double value;
};

TEST_F(ImportTextValuesTest, AmountsCleanedAndRead)
{
    const AmountCase cases[] = {
        { ".", ",", "(1,234.56)", "-1234.56", -1234.56 },
        { ".", ",", "1,234.56", "1234.56", 1234.56 },
        { ".", ",", "$ 12.00", "12.00", 12 },
        { ".", ",", "--5", "5", 5 },
        { ".", ",", "- -5", "5", 5 },
        { ".", ",", "abc", "", 0 },
        { ".", ",", "+00000050.0000", "00000050.0000", 50 },
        { ".", ",", "1.2.3", "1.2.3", 1.2 },
        { ".", ",", "5-3", "5-3", 5 },
        { ",", ".", "1.234,56", "1234.56", 1234.56 },
        { ",", ".", "(1.234,56)", "-1234.56", -1234.56 },
        { ",", ".", "-1.000", "-1000", -1000 },
        // An empty separator does nothing (it would otherwise match between every two characters).
        { ".", "", "1,234.56", "1234.56", 1234.56 },
        { "", ",", "12.50", "12.50", 12.5 },
    };
    for (const AmountCase& c : cases) {
        LGRImportTextValues values;
        values.setDecimalSeparator(QString::fromUtf8(c.decimal));
        values.setThousandsSeparator(QString::fromUtf8(c.thousands));
        const QString cleaned = values.tweakAmountString(QString::fromUtf8(c.text));
        EXPECT_EQ(cleaned, QString::fromUtf8(c.cleaned)) << c.text;
        EXPECT_DOUBLE_EQ(LGRImportTextValues::amountValue(cleaned), c.value) << c.text;
    }
    LGRImportTextValues values;
    EXPECT_TRUE(values.tweakAmountString(QString()).isNull());
    EXPECT_EQ(LGRImportTextValues::amountValue(QString(400, u'9')), 0) << "an amount beyond any double reads 0";
}

TEST_F(ImportTextValuesTest, OnlyTextWrittenAsANumberIsAnAmount)
{
    // Cleaning keeps every digit of any text; these must not become amounts («DE89…» would read 8.9 × 10^20).
    const char* const notAmounts[] = { "DE89 3704 0044 0532 0130 00", "4/20/09", "2009-04-20", "1.2.3", "abc", "n/a",
        "12345678901234567", "12.00 CREDIT", "12:30", "#12",
        // Letters beside digits are a currency only when they name one: an invoice number, a QIF field letter.
        "INV-1", "T149000.00", "ABC 12", "EUR 12 EUR" };
    const char* const amounts[] = { "(1,234.56)", "$ 12.00", "EUR 12.00", "12.00 kr", "--5", "12.00-", "-", "",
        "+00000050.0000", "1234567890123.45",
        "\u2212"
        "7.5",
        "\u20AC"
        "3",
        "12 USD", "US$5", "R$ 3.50",
        // Digits beyond the cent are rounded away, so they do not make a text too long to be an amount.
        "1303.7355652284177" };
    LGRImportTextValues values;
    for (const char* text : notAmounts)
        EXPECT_FALSE(values.isAmountText(QString::fromUtf8(text))) << text;
    for (const char* text : amounts)
        EXPECT_TRUE(values.isAmountText(QString::fromUtf8(text))) << text;
    // The marks follow the separators: «1.234,56» is one amount with "," as the decimal mark, two with ".".
    values.setDecimalSeparator(QStringLiteral(","));
    values.setThousandsSeparator(QStringLiteral("."));
    EXPECT_TRUE(values.isAmountText(QStringLiteral("1.234,56")));
    EXPECT_TRUE(values.isAmountText(QStringLiteral("12,00 kr")));
    EXPECT_FALSE(values.isAmountText(QStringLiteral("1,234,56")));
}

// With the chosen separators a thousands separator groups only a whole group: «12.5» read with "." grouping is no
// amount rather than 125, and «12,00 kr» read with "," grouping none rather than 1200.
TEST_F(ImportTextValuesTest, AThousandsSeparatorGroupsOnlyAWholeGroup)
{
    struct Case {
        const char* decimal;
        const char* thousands;
        const char* text;
        bool amount;
    };
    const Case cases[] = {
        { ",", ".", "12.5", false },
        { ",", ".", "-61.25", false },
        { ",", ".", "1650.00", false },
        { ",", ".", "12,50.5", false },
        { ",", ".", "-1.650,00", true },
        { ",", ".", "184.250,75 EUR", true },
        { ".", ",", "12,00 kr", false },
        { ".", ",", "16,50", false },
        { ".", ",", "(1,234.56)", true },
        { ".", ",", "1,00,000.00", true },
        { ",", "\u00A0", "16 50,00", false },
        { ",", "\u00A0", "-26 733,47 $", true },
        { ",", "\u00A0", "26\u202F733,47", true },
        // A mark before the first digit that opens a whole group groups nothing and is dropped, as some banks write
        // an amount below a thousand; before fewer or more digits it is no amount's.
        { ".", ",", "-,104.50", true },
        { ".", ",", ",104.50", true },
        { ".", ",", "(,104.50)", true },
        { ",", ".", "-.104,50", true },
        { ".", ",", "-,10.50", false },
        { ".", ",", "-,1045.00", false },
        { ".", ",", "-,,104.50", false },
        { ".", ",", "-1,04.50", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LGRImportTextValues values;
        values.setDecimalSeparator(QString::fromUtf8(c.decimal));
        values.setThousandsSeparator(QString::fromUtf8(c.thousands));
        EXPECT_EQ(values.isAmountText(QString::fromUtf8(c.text)), c.amount);
    }
}

// A file's amounts choose the separators its options start from: the region's while they read every amount as
// written (a thousands separator ends a whole group), else the pair that does.
TEST_F(ImportTextValuesTest, TheAmountsOfAFileChooseItsSeparators)
{
    using Pair = std::pair<QString, QString>;
    const Pair german { QStringLiteral(","), QStringLiteral(".") };
    const Pair english { QStringLiteral("."), QStringLiteral(",") };
    const Pair frenchCanadian { QStringLiteral(","), QStringLiteral("\u00A0") };
    struct Case {
        QStringList amounts;
        Pair region;
        Pair chosen;
    };
    const Case cases[] = {
        // What this program writes, in each region.
        { { "-1650.00", "184250.75", "-61.25" }, german, english },
        { { "-1650.00", "184250.75", "-61.25" }, frenchCanadian, english },
        { { "-1650.00", "184250.75", "-61.25" }, english, english },
        // A bank of the region is read as it writes.
        { { "-1.650,00", "12.500,00", "-5,00" }, german, german },
        { { "12.000", "-5" }, german, german },
        { { "-5,00", "1 650,00" }, frenchCanadian, frenchCanadian },
        // A German bank's file opened in an English region.
        { { "-1.650,00", "-61,25" }, english, german },
        { { "1,00,000.00", "-61.25" }, english, english },
        // A point that groups no whole group is a decimal mark, where the other pair reads every amount.
        { { "12.5", "-1.650" }, german, english },
        // Nothing else reads them all: the region's stay.
        { { "-1.650,00", "-12.5" }, german, german },
        { { "#VALUE!", "-61.25" }, german, german },
        { {}, german, german },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amounts.join(QStringLiteral(" ")).toStdString());
        EXPECT_EQ(LGRImportTextValues::separatorsForAmounts(c.amounts, c.region.first, c.region.second), c.chosen);
    }
}

// Before the entries are shown: dates that name no day in the chosen format but do in another, dates written with
// full stops (day first) read month first, and numbers where the dates should be.
TEST_F(ImportTextValuesTest, TheDatesOfAFileDoubtTheChosenFormat)
{
    struct Case {
        int32_t code;
        QStringList dates;
        QStringList doubts;
        bool datesInAChosenColumn = true; // a delimited text's; a QIF file's dates are its D lines
    };
    const Case cases[] = {
        { 0, { QStringLiteral("11/03/25"), QStringLiteral("12/31/25") }, {} },
        { 0, { QStringLiteral("11/03/25"), QStringLiteral("25/11/03"), QStringLiteral("26/11/03") },
            { QStringLiteral("2 of the file's dates name no day in the date format M/d/yy, such as \"25/11/03\", "
                             "which d/M/yy reads.") } },
        { 0, { QStringLiteral("03.11.25") },
            { QStringLiteral("The file writes its dates with full stops, as in \"03.11.25\", the way dates are "
                             "written day first, but the date format M/d/yy reads the month first.") } },
        { 2, { QStringLiteral("03.11.25") }, {} },
        { 15, { QStringLiteral("2025.11.03") }, {} },
        { 0, { QStringLiteral("no date") }, {} }, // named as unreadable, but no format reads it either
        // A column of amounts taken for the dates: said to hold no dates, not dates written with full stops.
        { 0, { QStringLiteral("20.0"), QStringLiteral("-1,234.50") },
            { QStringLiteral("The values read as dates hold no dates: \"20.0\" is a number. Choose the field that "
                             "holds the dates.") } },
        { 0, { QStringLiteral("11/03/25"), QStringLiteral("20.0") }, {} }, // one date among them: the format fits
        { 0, { QStringLiteral("20.0") },
            { QStringLiteral("The values read as dates hold no dates: \"20.0\" is a number.") }, false },
        // ISO dates are dates in another format, not numbers, and are offered year, month, day, also where the day
        // could be read as a month (3 December, not 12 March).
        { 0, { QStringLiteral("2022-12-31"), QStringLiteral("2022-12-03") },
            { QStringLiteral("2 of the file's dates name no day in the date format M/d/yy, such as \"2022-12-31\", "
                             "which yyyy/M/d reads.") } },
        { 12, { QStringLiteral("2022-12-03") },
            { QStringLiteral("1 of the file's dates name no day in the date format d/M/yyyy, such as \"2022-12-03\", "
                             "which yyyy/M/d reads.") },
            false },
        { 0, { QStringLiteral("20240102"), QStringLiteral("20240131") },
            { QStringLiteral("2 of the file's dates name no day in the date format M/d/yy, such as \"20240102\", "
                             "which yyyy/M/d reads.") } },
        { 0, { QStringLiteral("31.12.2022") },
            { QStringLiteral("1 of the file's dates name no day in the date format M/d/yy, such as \"31.12.2022\", "
                             "which d/M/yyyy reads."),
                QStringLiteral("The file writes its dates with full stops, as in \"31.12.2022\", the way dates are "
                               "written day first, but the date format M/d/yy reads the month first.") } },
    };
    for (const Case& c : cases) {
        LGRImportTextValues values;
        values.setDateFormat(c.code);
        values.startDateCheck(c.datesInAChosenColumn);
        QVariantMap entry;
        for (const QString& date : c.dates)
            values.readDate(entry, date);
        EXPECT_EQ(values.dateFormatDoubts(), c.doubts) << c.dates.join(u' ').toStdString();
        EXPECT_TRUE(values.dateFormatDoubts().isEmpty()) << "the check ends with its doubts";
    }
}

// Where some dates name no day in the chosen format, the format that reads every one of them is named, so that nothing
// is read on the wrong days; where none reads them all, or the chosen one does, none is.
TEST_F(ImportTextValuesTest, TheFormatThatReadsEveryDateIsNamed)
{
    struct Case {
        int32_t code;
        QStringList dates;
        int32_t fitting; // -1: none named
    };
    const Case cases[] = {
        // An export written day first, read month first: "1/11/2026" alone would be read as 11 January.
        { 0, { QStringLiteral("1/11/2026"), QStringLiteral("25/11/2026"), QStringLiteral("3/12/2026") }, 12 },
        { 12, { QStringLiteral("12/31/25"), QStringLiteral("1/2/26") }, 0 },
        { 0, { QStringLiteral("2022-12-31"), QStringLiteral("2022-12-03") }, 15 },
        // Month first and day first mixed: no format reads them all.
        { 0, { QStringLiteral("25/11/2026"), QStringLiteral("11/30/2026") }, -1 },
        // A value no format reads (a closing balance row's words) decides nothing: the dates decide.
        { 0, { QStringLiteral("25/11/2026"), QStringLiteral("no date") }, 12 },
        { 0, { QStringLiteral("no date") }, -1 },
        { 0, { QStringLiteral("1/11/2026"), QStringLiteral("12/31/2026") }, -1 },
    };
    for (const Case& c : cases) {
        LGRImportTextValues values;
        values.setDateFormat(c.code);
        values.startDateCheck();
        QVariantMap entry;
        for (const QString& date : c.dates)
            values.readDate(entry, date);
        QVariantMap result;
        values.addDateFormatDoubts(result);
        EXPECT_EQ(result.value(LGRImportKeys::dateFormatReadingEveryDate, -1).toInt(), c.fitting)
            << c.dates.join(u' ').toStdString();
    }
}

// Where the region groups thousands with an apostrophe, the keyboard's apostrophe groups them too, and the other
// way about: «T-1'250.00» in a Swiss QIF read with «’» chosen, as the amount fields read it. A mark that is no
// apostrophe stays itself, and an apostrophe still groups only a whole group.
TEST_F(ImportTextValuesTest, AnyApostropheIsTheRegionsApostrophe)
{
    struct Case {
        const char* decimal;
        const char* thousands;
        const char* text;
        bool amount;
        double value;
    };
    const Case cases[] = {
        { ".", "\u2019", "-1'250.00", true, -1250 },
        { ".", "\u2019", "-1\u2019250.00", true, -1250 },
        { ".", "\u2019", "1'234'567.50", true, 1234567.5 },
        { ".", "\u2019", "12'50.00", false, 0 },
        { ".", "'", "-1\u2019250.00", true, -1250 },
        { ".", "'", "CHF 1\u2019250.00", true, 1250 },
        { ",", "\u2019", "1'250,75", true, 1250.75 },
        // Where no apostrophe groups, one is no part of an amount.
        { ".", ",", "-1'250.00", false, 0 },
        { ",", ".", "1\u2019250,00", false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 with %2 %3")
                         .arg(QString::fromUtf8(c.text), QString::fromUtf8(c.decimal), QString::fromUtf8(c.thousands))
                         .toStdString());
        LGRImportTextValues values;
        values.setDecimalSeparator(QString::fromUtf8(c.decimal));
        values.setThousandsSeparator(QString::fromUtf8(c.thousands));
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(values.isAmountText(text), c.amount);
        if (c.amount)
            EXPECT_DOUBLE_EQ(LGRImportTextValues::amountValue(values.tweakAmountString(text)), c.value);
    }
    // A Swiss file's amounts keep the region's separators, whichever apostrophe it writes.
    const std::pair<QString, QString> swiss { QStringLiteral("."), QStringLiteral("\u2019") };
    EXPECT_EQ(LGRImportTextValues::separatorsForAmounts(
                  { QStringLiteral("-1'250.00"), QStringLiteral("12.50") }, swiss.first, swiss.second),
        swiss);
}

// The region's order of day, month and year, from its short date pattern.
TEST_F(ImportTextValuesTest, TheOrderOfAPattern)
{
    EXPECT_EQ(LGRImportTextValues::orderOfPattern(QStringLiteral("M/d/yy")), 0);
    EXPECT_EQ(LGRImportTextValues::orderOfPattern(QStringLiteral("dd/MM/y")), 2);
    EXPECT_EQ(LGRImportTextValues::orderOfPattern(QStringLiteral("dd.MM.yy")), 2);
    EXPECT_EQ(LGRImportTextValues::orderOfPattern(QStringLiteral("y/MM/dd")), 5);
    EXPECT_EQ(LGRImportTextValues::orderOfPattern(QStringLiteral("yyyy. MM. dd.")), 5);
    EXPECT_EQ(LGRImportTextValues::orderOfPattern(QStringLiteral("d 'de' MMMM 'de' y")), 2);
    EXPECT_EQ(LGRImportTextValues::orderOfPattern(QStringLiteral("'d' M/d/yy")), 0) << "quoted letters are no field";
    EXPECT_EQ(LGRImportTextValues::orderOfPattern(QStringLiteral("HH:mm")), 0);
}

// Dates that two formats each read whole but as different days are asked about, never guessed: where the chosen
// format misreads the file and two read every date, or where the chosen one and the one with its day and month
// swapped both read every date. Both are named, the region's order first. A table of files and regions.
TEST_F(ImportTextValuesTest, DatesThatReadTwoWaysNameBothTheRegionsOrderFirst)
{
    struct Case {
        const char* region;
        int32_t code;
        QStringList dates;
        QList<int32_t> twoWays; // the codes named, in order; none where the file does not read two ways
        const char* example = "";
        int32_t single = -1; // the one format offered where only it reads every date
        int32_t settled = -1;
    };
    const QStringList monthFirst
        = { QStringLiteral("01/05/2026"), QStringLiteral("02/03/2026"), QStringLiteral("03/12/2026") };
    const QStringList dayFirstShort
        = { QStringLiteral("1/5/26"), QStringLiteral("3/11/26"), QStringLiteral("9/12/26") };
    const QStringList dayFirstBalance = { QStringLiteral("01/04/20"), QStringLiteral("01/04/20"),
        QStringLiteral("02/04/20"), QStringLiteral("02/04/20"), QStringLiteral("Balance at start of period") };
    const Case cases[] = {
        // The chosen format (an ISO file's, last time) misreads a file of slashes: both orders read every date.
        { "en_US", 15, monthFirst, { 10, 12 }, "01/05/2026" },
        { "en_GB", 15, monthFirst, { 12, 10 }, "01/05/2026" },
        { "de_DE", 15, { QStringLiteral("01.05.2026"), QStringLiteral("03.12.2026") }, { 12, 10 }, "01.05.2026" },
        { "ja_JP", 0, { QStringLiteral("2026/01/05"), QStringLiteral("2026/03/12") }, {}, "", 15 },
        // One date past the twelfth leaves one order: offered alone, as before.
        { "en_US", 15, { QStringLiteral("01/05/2026"), QStringLiteral("01/25/2026") }, {}, "", 10 },
        { "en_US", 15, { QStringLiteral("01/05/2026"), QStringLiteral("25/01/2026") }, {}, "", 12 },
        // Days and months that agree read one way.
        { "en_US", 15, { QStringLiteral("01/01/2026"), QStringLiteral("12/12/2026") }, {}, "", 10 },
        // The chosen format reads every date, and so does the one with day and month swapped.
        { "en_US", 0, dayFirstShort, { 0, 2 }, "1/5/26" },
        { "en_GB", 0, dayFirstShort, { 2, 0 }, "1/5/26" },
        { "en_GB", 12, monthFirst, { 12, 10 }, "01/05/2026" },
        { "en_US", 12, monthFirst, { 10, 12 }, "01/05/2026" },
        { "ja_JP", 0, dayFirstShort, { 0, 2 }, "1/5/26" }, // neither is the region's: the chosen first
        { "en_US", 0, { QStringLiteral("01/01/26"), QStringLiteral("02/02/26") }, {} },
        { "en_US", 0, { QStringLiteral("01/05/26"), QStringLiteral("01/25/26") }, {} },
        { "en_US", 15, { QStringLiteral("2026-01-05"), QStringLiteral("2026-03-12") }, {} }, // never 5 January as d/M
        { "en_US", 5, { QStringLiteral("26/01/05") }, {} },
        // A statement day first, its last row a balance whose words stand where the dates do: no format reads the
        // words, so they decide nothing, and the dates read both ways.
        { "en_US", 0, dayFirstBalance, { 0, 2 }, "01/04/20" },
        { "en_GB", 0, dayFirstBalance, { 2, 0 }, "01/04/20" },
        { "en_US", 12, { QStringLiteral("Opening balance"), QStringLiteral("13/01/2020") }, {} },
        // Day first with a two-digit year read month first: only day first reads it, never a year first
        // ("29/05/08" as 8 May 2029), with or without a row of words among the dates.
        { "en_US", 0, { QStringLiteral("29/05/08"), QStringLiteral("01/04/08") }, {}, "", 2 },
        { "en_US", 0, { QStringLiteral("29/05/08"), QStringLiteral("01/04/08"), QStringLiteral("Closing balance") },
            {}, "", 2 },
        { "en_US", 10, { QStringLiteral("29/05/2008"), QStringLiteral("01/04/2008") }, {}, "", 12 },
        // Once the person chose the chosen format over the other, it is not asked again.
        { "en_GB", 0, dayFirstShort, {}, "", -1, 0 },
        { "en_GB", 0, dayFirstShort, {}, "", -1, 10 },
        { "en_GB", 0, dayFirstShort, { 2, 0 }, "1/5/26", -1, 2 }, // a choice of another order settles nothing here
    };
    const QLocale before;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, code %2: %3")
                         .arg(QLatin1String(c.region))
                         .arg(c.code)
                         .arg(c.dates.join(u' '))
                         .toStdString());
        QLocale::setDefault(QLocale(QLatin1String(c.region)));
        LGRImportTextValues values;
        values.setDateFormat(c.code);
        values.settleDateFormat(c.settled);
        values.startDateCheck();
        QVariantMap entry;
        for (const QString& date : c.dates)
            values.readDate(entry, date);
        QVariantMap result;
        values.addDateFormatDoubts(result);
        const QVariantMap twoWays = result.value(LGRImportKeys::dateFormatsReadingEveryDate).toMap();
        QList<int32_t> named;
        for (const QVariant& code : twoWays.value(LGRImportKeys::codes).toList())
            named << code.toInt();
        EXPECT_EQ(named, c.twoWays);
        EXPECT_EQ(twoWays.value(LGRImportKeys::example).toString(), QString::fromUtf8(c.example));
        EXPECT_EQ(result.value(LGRImportKeys::dateFormatReadingEveryDate, -1).toInt(), c.single);
        EXPECT_FALSE(!c.twoWays.isEmpty() && result.contains(LGRImportKeys::dateFormatReadingEveryDate));
        LGRImportTextValues::removeDateFormatDoubts(result);
        EXPECT_TRUE(result.isEmpty());
    }
    QLocale::setDefault(before);
}

} // namespace
