#include "foundation/QKSeparatedValues.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace QKNSStringAdditions;

namespace {

using Rows = QList<QStringList>;

TEST(SeparatedValuesTest, QuotingRules)
{
    const struct {
        const char* text;
        char separator;
        Rows rows;
    } cases[] = {
        { "a,\"b,c\",d", ',', { { "a", "b,c", "d" } } },
        // Two marks inside quotes give one; the value goes on after the closing mark.
        { "\"say \"\"hi\"\"\",x", ',', { { "say \"hi\"", "x" } } },
        { "\"ab\"cd,e", ',', { { "abcd", "e" } } },
        // A stray mark inside an unquoted value starts a quoted stretch and is dropped.
        { "ab\"c,d\"e,f", ',', { { "abc,de", "f" } } },
        // An unclosed quote runs to the end of the text, line breaks and separators included.
        { "a,\"b\nc,d", ',', { { "a", "b\nc,d" } } },
        // A mark that is the text's last character, inside quotes, is simply used up.
        { "a,\"b\"", ',', { { "a", "b" } } },
        { "a,\"b", ',', { { "a", "b" } } },
        { "\"line\nbreak\",x", ',', { { "line\nbreak", "x" } } },
        { "a\tb c,d\t", '\t', { { "a", "b c,d", "" } } },
        { "a,b,", ',', { { "a", "b", "" } } },
        { "\xe2\x80\x9cx,y\xe2\x80\x9d", ',', { { "x,y" } } },
        { "\xe2\x80\x9cq\xe2\x80\x9d\xe2\x80\x9dx\"", ',', { { "q\xe2\x80\x9dx" } } },
        { "a\n\nb", ',', { { "a" }, { "" }, { "b" } } },
        { "a\r\nb", ',', { { "a" }, { "" }, { "b" } } },
        { "\r\n\n a,b\n", ',', { { " a", "b" } } },
        { "\n\r\n", ',', {} },
        { "", ',', {} },
        { ",", ',', { { "", "" } } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(separatedValuesWithValueSeparator(QString::fromUtf8(c.text), QChar(c.separator)), c.rows) << c.text;
    }
}

TEST(SeparatedValuesTest, QuotesOpenOnlyAtAFieldsStartWhenAsked)
{
    const struct {
        const char* text;
        Rows rows;
    } cases[] = {
        // A mark inside a value is a character of it and opens nothing, so the next rows stay rows.
        { "1,12\" pipe,3\n2,x,4", { { "1", "12\" pipe", "3" }, { "2", "x", "4" } } },
        { "\"a,b\",c", { { "a,b", "c" } } },
        { "\"say \"\"hi\"\"\",x", { { "say \"hi\"", "x" } } },
        { "\"ab\"cd\"e,f", { { "abcd\"e", "f" } } },
        { " \"a,b\"", { { " \"a", "b\"" } } },
        { "\"line\nbreak\",x", { { "line\nbreak", "x" } } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(separatedValuesWithValueSeparator(QString::fromUtf8(c.text), u',', QKQuoteRule::AtFieldStart), c.rows)
            << c.text;
    }
}

TEST(SeparatedValuesTest, RowRangesAndOneRowInARange)
{
    const QString text = "\n\na,\"x\ny\"\r\nb,c";
    const QList<QKTextRange> ranges = separatedValuesLineRangesWithValueSeparator(text, ',');
    ASSERT_EQ(ranges.size(), 3);
    EXPECT_EQ(text.mid(ranges[0].location, ranges[0].length), "a,\"x\ny\"\r");
    EXPECT_EQ(text.mid(ranges[1].location, ranges[1].length), "\n");
    EXPECT_EQ(text.mid(ranges[2].location, ranges[2].length), "b,c");

    EXPECT_EQ(separatedValuesLineComponentsInRangeValueSeparator(text, ranges[0], ','), (QStringList { "a", "x\ny" }));
    EXPECT_EQ(separatedValuesLineComponentsInRangeValueSeparator(text, ranges[2], ','), (QStringList { "b", "c" }));
    // Line breaks at the range's start are skipped, and the range ends the row even where the text goes on.
    EXPECT_EQ(
        separatedValuesLineComponentsInRangeValueSeparator(text, QKTextRange { 9, 4 }, ','), (QStringList { "b", "" }));
    EXPECT_TRUE(separatedValuesLineComponentsInRangeValueSeparator(text, QKTextRange { 10, 100 }, ',').isEmpty());
    EXPECT_EQ(separatedValuesLineComponentsWithValueSeparator(text, ','), (QStringList { "a", "x\ny" }));
}

TEST(SeparatedValuesTest, NamedValues)
{
    const QString text = "Date,Amount,Payee\r\n2024-01-05,12.50,\"Corner, Shop\"\r\n2024-01-06,-3,Bakery\r\n";
    const QList<QVariantMap> rows = separatedValuesWithValueSeparatorValueNames(text, ',', std::nullopt);
    // The header row maps to itself; the LF halves of the CR LF pairs are no rows.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].value("Payee"), "Payee");
    EXPECT_EQ(rows[1].value("Payee"), "Corner, Shop");
    EXPECT_EQ(rows[2].value("Amount"), "-3");

    const auto named = separatedValuesWithValueSeparatorValueNames("1,2\n3,4", ',', QStringList { "a", "b" });
    ASSERT_EQ(named.size(), 2);
    EXPECT_EQ(named[1].value("b"), "4");

    EXPECT_TRUE(separatedValuesWithValueSeparatorValueNames("1,2\n3", ',', QStringList { "a", "b" }).isEmpty());
    EXPECT_TRUE(separatedValuesWithValueSeparatorValueNames("1,2", ',', QStringList {}).isEmpty());
    EXPECT_TRUE(separatedValuesWithValueSeparatorValueNames("", ',', std::nullopt).isEmpty());
}

TEST(SeparatedValuesTest, WritingFields)
{
    EXPECT_EQ(stringByFormattingAsDataFieldWithDelimiter("say \"hi\"", ","), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(stringByFormattingAsDataFieldWithDelimiter("a,b", ","), "\"a,b\"");
    EXPECT_EQ(stringByFormattingAsDataFieldWithDelimiter("a,b", "\t"), "a,b");
    EXPECT_EQ(stringByFormattingAsDataFieldWithDelimiter("two\nlines", "\t"), "\"two\nlines\"");
    EXPECT_EQ(stringByFormattingAsDataFieldWithDelimiter(" padded ", ","), " padded ");

    EXPECT_EQ(stringWithLinesWithComponentsFieldDelimiterLineDelimiter(
                  QList<QStringList> { { "a", "b" }, { "c" } }, "\t", "\n"),
        "a\tb\nc");
    EXPECT_EQ(stringWithLineComponentsFieldDelimiter(QVariantList { "x", 5, QString("y,z") }, ","), "x,,\"y,z\"");
    EXPECT_EQ(stringWithLineComponentsFieldDelimiter(QVariantList {}, ","), "");
    EXPECT_EQ(stringWithLinesWithComponentsFieldDelimiterLineDelimiter(QList<QVariantList> {}, ",", "\n"), "");
    // A delimiter of more than one character is removed whole after the last field.
    EXPECT_EQ(stringWithLineComponentsFieldDelimiter(QStringList { "a", "b" }, "; "), "a; b");

    // What is written reads back as it was.
    const QList<QStringList> rows { { "plain", "with,comma", "with \"quotes\"" }, { "multi\nline", "", "end" } };
    const QString written = stringWithLinesWithComponentsFieldDelimiterLineDelimiter(rows, ",", "\n");
    EXPECT_EQ(separatedValuesWithValueSeparator(written, ','), rows);
}

TEST(SeparatedValuesTest, LineRanges)
{
    const QString text = QString("a\nbb\r\nc\rd") + QChar(0x2028) + "e" + QChar(0x85) + "f\n";
    QStringList with;
    for (const QKTextRange& r : lineRanges(text))
        with << text.mid(r.location, r.length);
    EXPECT_EQ(with,
        (QStringList { "a\n", "bb\r\n", "c\r", QString("d") + QChar(0x2028), QString("e") + QChar(0x85), "f\n" }));
    QStringList without;
    for (const QKTextRange& r : lineRangesWithoutLineTerminators(text))
        without << text.mid(r.location, r.length);
    EXPECT_EQ(without, (QStringList { "a", "bb", "c", "d", "e", "f" }));
    EXPECT_TRUE(lineRanges("").isEmpty());
    EXPECT_EQ(lineRanges("\n\n").size(), 2);
}

} // namespace
