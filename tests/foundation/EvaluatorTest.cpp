/*
 * Checks the evaluator behind calculations typed as text, such as "=2+3*4". Most tests feed a text
 * in and compare the resulting text, where "undefined" stands for anything refused. Results follow
 * JavaScript's number rules, while the optional marks taken from a number formatter decide how
 * grouped and decimal numbers are read first. Variables live in the evaluator object, so tests use
 * a new one wherever leftovers would matter.
 */
#include "foundation/LGRNumberFormatter.h"
#include "foundation/QKArithmeticStringEvaluator.h"
#include "support/QtPrinters.h"

#include <QElapsedTimer>
#include <cmath>
#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    const char* result;
};

TEST(EvaluatorTest, EvaluatesArithmeticAsTheAmountFieldsExpect)
{
    // Several rows follow JavaScript where a reader may expect otherwise: % takes the sign of the
    // left side, ** groups from the right (2**3**2 is 2**9 = 512), round takes halves upward so
    // -2.5 gives -2, and -2**2 is refused without brackets. With no marks given, "1,5" is a
    // sequence whose value is its last part, 5.
    const Case cases[] = {
        { "=sqrt(16)", "4" },
        { "=SQRT(16)", "4" },
        { "=Math.sqrt(16)", "4" },
        { "=MATH.SQRT(16)", "4" },
        { "=max(1, 5, 3)", "5" },
        { "=acos(1)", "0" },
        { "=cosh(0)", "1" },
        { "=asinh(0)+atan2(0, 1)", "0" },
        { "=10/4", "2.5" },
        { "=7%3", "1" },
        { "=-7%3", "-1" },
        { "=1,5", "5" },
        { "=12.50*3+4", "41.5" },
        { "=2+3*4", "14" },
        { "=(2+3)*4", "20" },
        { "=2**10", "1024" },
        { "=2**3**2", "512" },
        { "=-(2**2)", "-4" },
        { "=1/0", "Infinity" },
        { "=-1/0", "-Infinity" },
        { "=0/0", "NaN" },
        { "=0.1+0.2", "0.30000000000000004" },
        { "=1e21", "1e+21" },
        { "=123456789012345680000", "123456789012345680000" },
        { "=0.000001", "0.000001" },
        { "=1e-7", "1e-7" },
        { "=.5+5.", "5.5" },
        { "=0x1F", "31" },
        { "=010", "10" },
        { "=round(2.5)", "3" },
        { "=round(-2.5)", "-2" },
        { "=min()", "Infinity" },
        { "=sqrt()", "NaN" },
        { "=Math.PI > 3", "undefined" }, // comparisons are no arithmetic
        { "=", "0" },
        { "5*5", "25" },
        { "=2+", "undefined" },
        { "=-2**2", "undefined" },
        { "=3in", "undefined" },
        { "=1.5.3", "undefined" },
        { "=foo(1)", "undefined" },
        { "=unknownName", "undefined" },
        { "=Math.nothing", "undefined" },
        { "=Math.nothing(1)", "undefined" },
        { "=5(2)", "undefined" },
        { "=(1", "undefined" },
        { "=alert('x')", "undefined" },
    };
    for (const Case& c : cases) {
        // A new evaluator for each row, so no row can lean on a name defined by an earlier one.
        QKArithmeticStringEvaluator evaluator;
        EXPECT_EQ(evaluator.evaluateArithmeticStringAsString(QString::fromUtf8(c.text)), QString::fromUtf8(c.result))
            << c.text;
    }
}

// A number in a calculation is read as the region writes amounts: its grouping mark groups whole groups, and a number
// the region would not write is refused, never read as another sum ("," as the sequence operator, "." as a member).
TEST(EvaluatorTest, NumbersAreReadAsTheRegionWritesThem)
{
    // The region is a locale name; the marks used to read the text are derived from it below.
    struct RegionCase {
        const char* region;
        const char* text;
        const char* result;
    };
    // The same text can be valid in one region and refused in the next: "1.250,00" is 1250 in
    // de_DE but undefined in en_US. Where the comma is the decimal mark, the semicolon parts
    // operands, so "max(1,5; 2)" compares 1.5 with 2. A group of the wrong length, as in "1,25",
    // is refused rather than read as 125.
    const RegionCase cases[] = {
        { "en_US", "=1,250.00+5", "1255" },
        { "en_US", "=1,250,000.50*2", "2500001" },
        { "en_US", "=-1,250+5", "-1245" },
        { "en_US", "=12.50*3+4", "41.5" },
        { "en_US", "=max(1, 5)", "5" }, // a comma and a space still part operands
        { "en_US", "=1,25+5", "undefined" },
        { "en_US", "=1,2500+5", "undefined" },
        { "en_US", "=max(1,5)", "undefined" },
        { "en_US", "=1.250,00+5", "undefined" },
        { "en_US", "=1,250.00,5", "undefined" },
        { "en_US", "=1'250.00+5", "undefined" },
        { "de_DE", "=1.250,00+5", "1255" },
        { "de_DE", "=12,5+4,25", "16.75" },
        { "de_DE", "=max(1,5; 2)", "2" },
        { "de_DE", "=1.25+5", "undefined" },
        { "de_DE", "=1,250.00+5", "undefined" },
        { "fr_FR", "=1\u202F250,00+5", "1255" }, // the region's own narrow no-break space
        { "fr_FR", "=1 250,00+5", "1255" }, // the space bar's
        { "fr_FR", "=1\u00A0250,00 + 5", "1255" },
        { "fr_FR", "=12,5 + 2", "14.5" },
        { "fr_FR", "=1 25+5", "undefined" },
        { "fr_FR", "=1.250,00+5", "undefined" },
        { "de_CH", "=1\u2019250.00+5", "1255" }, // the region's own apostrophe
        { "de_CH", "=1'250.00+5", "1255" }, // the keyboard's
        { "de_CH", "=1'25+5", "undefined" },
        { "de_CH", "=1,250.00+5", "undefined" }, // not the sequence "1, 250.00+5"
        { "de_CH", "=max(1,5)", "undefined" },
        { "de_CH", "=max(1, 5)", "5" },
    };
    for (const RegionCase& c : cases) {
        // Locale and style are both set before the marks are asked for, so the marks belong to the
        // region's decimal style.
        LGRNumberFormatter formatter;
        formatter.setLocale(QLocale(QString::fromLatin1(c.region)));
        formatter.setNumberStyle(LGRNumberFormatter::DecimalStyle);
        QKArithmeticStringEvaluator evaluator;
        EXPECT_EQ(evaluator.evaluateArithmeticStringAsString(QString::fromUtf8(c.text), formatter.calculationMarks()),
            QString::fromUtf8(c.result))
            << c.region << " " << c.text;
    }
    // Groups of two before the last group of three, as some regions write lakhs.
    QKArithmeticStringEvaluator::NumberMarks lakhs;
    // Only the grouping mark and the size of the inner groups are set. The results rely on the
    // defaults for the rest: a point as decimal mark and three digits in the last group, so
    // "1,00,000.00" reads as 100000.
    lakhs.grouping = QStringLiteral(",");
    lakhs.secondaryGroupingSize = 2;
    QKArithmeticStringEvaluator evaluator;
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString("=1,00,000.00+5", lakhs), "100005");
    // The inner group has one digit where two are required, so the whole text is refused.
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString("=1,0,000+5", lakhs), "undefined");
}

// Null and empty text both give a null string, which a caller can tell from "undefined" for bad
// input and from "0" for a lone equals sign.
TEST(EvaluatorTest, NoTextGivesNone)
{
    QKArithmeticStringEvaluator evaluator;
    EXPECT_TRUE(evaluator.evaluateArithmeticStringAsString(QString()).isNull());
    EXPECT_TRUE(evaluator.evaluateArithmeticStringAsString(QStringLiteral("")).isNull());
}

TEST(EvaluatorTest, VariablesStayDefinedInTheirEvaluatorOnly)
{
    QKArithmeticStringEvaluator evaluator;
    // An assignment has the assigned value as its result. From here on the lines build on each
    // other: x is 5, then 6 after x+=1, total is 6*3 = 18, and total - x is 12.
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString("=x=5"), "5");
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString("=x*2"), "10");
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString("=x+=1, x"), "6");
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString("=total = x * 3"), "18");
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString("=total - x"), "12");

    // A text with a syntax error changes nothing, even where its start would assign.
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString("=x=100, 2+"), "undefined");
    // Still 6 and not 100: the assignment at the start of the refused text must not have taken
    // effect.
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString("=x"), "6");
    // Built-in names cannot be overwritten.
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString("=NaN=1"), "1");
    // The assignment above answers with 1 like any other, but the name keeps its built-in value.
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString("=NaN"), "NaN");

    // A second evaluator does not know x, so the variables belong to the object and not to the
    // class.
    QKArithmeticStringEvaluator other;
    EXPECT_EQ(other.evaluateArithmeticStringAsString("=x*2"), "undefined");

    // The shared evaluator keeps its variables from one call to the next, so this name remains
    // defined for whatever uses it later in the process.
    QKArithmeticStringEvaluator::sharedEvaluator().evaluateArithmeticStringAsString("=sharedValue=7");
    EXPECT_EQ(QKArithmeticStringEvaluator::sharedEvaluator().evaluateArithmeticStringAsString("=sharedValue*2"), "14");
}

TEST(EvaluatorTest, IntegerAndDoubleFormsTakeTheTextAsItStands)
{
    QKArithmeticStringEvaluator evaluator;
    // Fractions are cut toward zero, 3.5 to 3 and -3.5 to -3. Large values keep their low 32 bits,
    // as JavaScript's integer conversion does: 2**32+5 leaves 5. Infinity gives 0.
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsInteger("=7/2"), 3);
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsInteger("=-7/2"), -3);
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsInteger("=2**32+5"), 5);
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsInteger("=1/0"), 0);
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsInteger("="), 0);
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsInteger(QString()), 0);
    // The function has to be written with its Math prefix here; only the string form also accepts
    // the short name.
    EXPECT_DOUBLE_EQ(evaluator.evaluateArithmeticStringAsDouble("=Math.sqrt(2.25)"), 1.5);
    EXPECT_DOUBLE_EQ(evaluator.evaluateArithmeticStringAsDouble("="), 0.0);
    EXPECT_DOUBLE_EQ(evaluator.evaluateArithmeticStringAsDouble(""), 0.0);
    // No rewriting here: the unqualified name is unknown.
    EXPECT_TRUE(std::isnan(evaluator.evaluateArithmeticStringAsDouble("=sqrt(4)")));
}

TEST(EvaluatorTest, HostileInputIsAnsweredAtOnce)
{
    QKArithmeticStringEvaluator evaluator;
    QElapsedTimer timer;
    timer.start();

    // A parser that recursed once per bracket without a bound would run out of stack on a text
    // like this.
    const QString deepParentheses = "=" + QString(100000, '(') + "1" + QString(100000, ')');
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString(deepParentheses), "undefined");
    // 40 levels must work and 200 must not, so the nesting limit may move only between those two.
    const QString justDeepEnough = "=" + QString(40, '(') + "1" + QString(40, ')');
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString(justDeepEnough), "1");
    const QString tooDeep = "=" + QString(200, '(') + "1" + QString(200, ')');
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString(tooDeep), "undefined");
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString("=" + QString(500, '-') + "1"), "undefined");
    // A long chain of assignments is bounded by the length limit and still evaluates.
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString("=x=" + QString("y=").repeated(300) + "1"), "1");

    // Numbers beyond the range of a double go to Infinity and tiny ones to 0, also when the
    // exponent itself has too many digits for an integer type. The hexadecimal row is about
    // 2**1200, above the double limit of roughly 2**1024.
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString("=" + QString(1000, '9')), "Infinity");
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString("=1e999999999999999999999"), "Infinity");
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString("=1e-999999999999999999999"), "0");
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString("=0." + QString(500, '0') + "1"), "0");
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString("=0x" + QString(300, 'F')), "Infinity");

    // Well formed but 100002 characters long, so it is refused for its length alone; the double
    // form reports the same refusal as NaN.
    const QString hundredKilobytes = "=" + QString("1+").repeated(50000) + "1";
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString(hundredKilobytes), "undefined");
    EXPECT_TRUE(std::isnan(evaluator.evaluateArithmeticStringAsDouble(hundredKilobytes)));
    // Within the limit, a long sum still works, also where the rewriting makes the text longer.
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString("=" + QString("abs(1)+").repeated(140) + "0"), "140");

    // 400 ones and the last one give 401. The operators stand side by side, not nested, so the
    // nesting limit must not count them.
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString("=" + QString("1+").repeated(400) + "1"), "401");

    // One bound for everything above, in milliseconds: a step whose time grew steeply with the
    // length of the text would show up here.
    EXPECT_LT(timer.elapsed(), 2000);
}

TEST(EvaluatorTest, ResultTextsReadBack)
{
    // The result is an optional: "undefined" and a number followed by other text hold no value,
    // whereas "-Infinity" is a number.
    EXPECT_EQ(QKArithmeticStringEvaluator::numberFromResultString("2.5"), 2.5);
    EXPECT_EQ(QKArithmeticStringEvaluator::numberFromResultString("-1e+21"), -1e21);
    EXPECT_EQ(QKArithmeticStringEvaluator::numberFromResultString("-Infinity"), -INFINITY);
    EXPECT_FALSE(QKArithmeticStringEvaluator::numberFromResultString("undefined"));
    EXPECT_FALSE(QKArithmeticStringEvaluator::numberFromResultString("2.5abc"));
    // The values include the smallest and largest positive doubles and two that are written with
    // an exponent. The comparison is exact, so the text must carry enough digits to give back the
    // same double.
    for (double value : { 0.1, 1.0 / 3.0, 5e-324, 1.7976931348623157e308, 123456.789, 1e21, 1e-7 }) {
        EXPECT_EQ(
            QKArithmeticStringEvaluator::numberFromResultString(QKArithmeticStringEvaluator::stringFromNumber(value)),
            value);
    }
}

} // namespace
