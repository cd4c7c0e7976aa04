/*
 * Checks how amounts are read from text, rendered, rounded and corrected while they are typed.
 * Most tests build a formatter with makeCurrencyFormatter, then read text through it or send
 * keystrokes to a Field with type, which carries text and selection from one key to the next. The
 * formatter also remembers how the typing went, so a new scenario often takes a new formatter. The
 * default locale and the provider for automatic decimals are shared by the whole process, so a
 * test that changes them puts them back.
 */
#include "foundation/LGRAmountFormatter.h"
#include "foundation/QKNSCharacterSetAdditions.h"
#include "support/QtPrinters.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A formatter set up the way a currency sets up its own: symbol "$", "," grouping, "." decimals, the symbol before
// the amount, and a plain editing formatter.
std::unique_ptr<LGRAmountFormatter> makeCurrencyFormatter(
    std::optional<double> minimum = std::nullopt, std::optional<double> maximum = std::nullopt)
{
    // The C locale and the explicit separators keep the results the same on a machine with another
    // language.
    auto formatter = std::make_unique<LGRAmountFormatter>();
    formatter->setLocale(QLocale::c());
    formatter->setNumberStyle(LGRNumberFormatter::CurrencyStyle);
    formatter->setCurrencyDecimalSeparator(".");
    formatter->setCurrencyGroupingSeparator(",");
    formatter->setCurrencySymbol("$");
    // U+00A4 marks where the currency symbol goes, so 1234.5 comes out as "$ 1,234.50". Zero does
    // not use these formats but the complete text set as the zero symbol.
    formatter->setPositiveFormat("\u00A4 #,##0.00");
    formatter->setNegativeFormat("-\u00A4 #,##0.00");
    formatter->setZeroSymbol("$ 0.00");
    formatter->setMinimum(minimum);
    formatter->setMaximum(maximum);

    // The editing form has neither symbol nor grouping, so 1234.5 is edited as "1234.50". It gets
    // the same limits as the display formatter, so that both agree on what is allowed.
    auto editing = std::make_shared<LGRNumberFormatter>();
    editing->setLocale(QLocale::c());
    editing->setNumberStyle(LGRNumberFormatter::DecimalStyle);
    editing->setPositiveFormat("###0.00");
    editing->setNegativeFormat("-###0.00");
    editing->setZeroSymbol("0.00");
    editing->setDecimalSeparator(".");
    editing->setGroupingSeparator("");
    editing->setMinimum(minimum);
    editing->setMaximum(maximum);
    formatter->setEditingFormatter(editing);

    // Inverting turns the allowed characters (digits, minus and point) into the refused ones.
    // White space is joined after that; joined before, the inversion would make it allowed.
    QKCharacterSet refused = QKNSCharacterSetAdditions::decimalDigitCharacterSet();
    refused.addCharactersInString("-.");
    refused.invert();
    refused.formUnionWithCharacterSet(QKNSCharacterSetAdditions::whitespaceAndNewlineCharacterSet());
    formatter->setDisallowedCharacterSet(refused);
    return formatter;
}

// Returns NaN when the formatter gives no value, which keeps "nothing" apart from an amount of 0.
// The error text starts filled, so finding it empty shows that the formatter cleared it.
double read(LGRNumberFormatter& formatter, const QString& text, bool* accepted = nullptr)
{
    QVariant value;
    QString error = "untouched";
    const bool ok = formatter.getObjectValueForStringErrorDescription(&value, text, &error);
    EXPECT_TRUE(error.isEmpty());
    if (accepted)
        *accepted = ok;
    return value.isValid() ? value.toDouble() : std::nan("");
}

// A field being typed into: the text and the caret or selection.
struct Field {
    QString text;
    // A length of 0 is a caret.
    QKTextRange selection;
};

// Types (or pastes) `typed` over the field's selection, runs the keystroke filter, and leaves the field as the text
// system would: the proposal when accepted, else what the filter wrote back.
void type(LGRAmountFormatter& formatter, Field& field, const QString& typed)
{
    // The typed text replaces the selection and the caret lands behind it: "5" typed over all of
    // "12.50" proposes "5" with the caret at 1. An empty `typed` deletes the selection.
    QString proposed = field.text.left(field.selection.location) + typed + field.text.mid(field.selection.end());
    QKTextRange proposedSelection { field.selection.location + typed.size(), 0 };
    QString error;
    // The answer is not needed, since the proposal and its selection hold the outcome whether the
    // filter accepted them or wrote something else back.
    formatter.isPartialStringValidProposedSelectedRangeOriginalStringOriginalSelectedRangeErrorDescription(
        &proposed, &proposedSelection, field.text, field.selection, &error);
    EXPECT_TRUE(error.isEmpty());
    field.text = proposed;
    field.selection = proposedSelection;
}

// Changes the default locale for one scope, and puts it back even when a failed ASSERT leaves the
// test early.
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(m_saved); }

private:
    // Members are initialised before the constructor's body runs, so this holds the default locale
    // from before the change.
    QLocale m_saved;
};

// Reading is lenient: symbol, grouping and spaces are passed over, a minus counts only in front,
// parentheses do not negate, and reading stops at a second point or a letter after the digits.
// Text without a number gives 0 and is still accepted. Text after "=" is calculated, and a result
// such as 1e21 is held at the largest 64-bit integer.
TEST(AmountFormatterTest, ReadsTypedAmountsInTheCurrencyStyle)
{
    auto formatter = makeCurrencyFormatter();
    const struct {
        const char* text;
        double value;
    } cases[] = {
        { "$1,234.56", 1234.56 },
        { "- 12 . 5", -12.5 },
        { ".5", 0.5 },
        { "-.05", -0.05 },
        { "(5.00)", 5.0 },
        { "12-", 12 },
        { "1.234.567", 1.234 },
        { "12abc", 12 },
        { "abc", 0 },
        { "", 0 },
        { "-", 0 },
        { "$ 0.07", 0.07 },
        { "=2*3", 6 },
        { "=", 0 },
        { "=2+", 0 },
        { "=10/4", 2.5 },
        { "=-1.5*3", -4.5 },
        { "=1e21", 9223372036854775807.0 },
        { "=x=5", 5 },
        // A long run of digits saturates instead of wrapping around into another amount.
        { "99999999999999999999999999999999", 9223372036854775807.0 },
        { "-99999999999999999999999999999999", -9223372036854775807.0 },
    };
    for (const auto& c : cases) {
        bool accepted = false;
        EXPECT_DOUBLE_EQ(read(*formatter, QString::fromUtf8(c.text), &accepted), c.value) << c.text;
        EXPECT_TRUE(accepted) << c.text;
    }
    // A null string reads like an empty one.
    EXPECT_DOUBLE_EQ(read(*formatter, QString()), 0.0);
    // A fraction of hundreds of digits is still a number, not NaN.
    const double longFraction = read(*formatter, "0." + QString(400, '3'));
    // Taking all 400 digits as one number and dividing by 10 to the 400th would be infinity by
    // infinity, as a double ends near 1.8e308. In the next case the final 5 is far below a
    // double's precision, so exactly 1 remains.
    EXPECT_NEAR(longFraction, 1.0 / 3.0, 1e-15);
    EXPECT_DOUBLE_EQ(read(*formatter, "1." + QString(400, '0') + "5"), 1.0);
}

TEST(AmountFormatterTest, LimitsAndDefaultValues)
{
    // An amount beyond the limit reads as 0 here, while one inside it, such as -5 with a maximum
    // of 0, is kept.
    auto noNegatives = makeCurrencyFormatter(0.0);
    EXPECT_DOUBLE_EQ(read(*noNegatives, "-5"), 0.0);
    auto noPositives = makeCurrencyFormatter(std::nullopt, 0.0);
    EXPECT_DOUBLE_EQ(read(*noPositives, "5"), 0.0);
    EXPECT_DOUBLE_EQ(read(*noPositives, "-5"), -5.0);

    LGRNumberFormatter decimal;
    decimal.setLocale(QLocale::c());
    decimal.setNumberStyle(LGRNumberFormatter::DecimalStyle);
    bool accepted = false;
    QVariant value;
    // Without a default or a minimum, unreadable text is accepted but leaves the value invalid.
    // The error pointer may be null.
    EXPECT_TRUE(decimal.getObjectValueForStringErrorDescription(&value, "letters", nullptr));
    EXPECT_FALSE(value.isValid());
    // With a minimum and no default, the minimum stands in for unreadable text.
    decimal.setMinimum(0.00001);
    EXPECT_DOUBLE_EQ(read(decimal, "letters", &accepted), 0.00001);
    EXPECT_TRUE(accepted);
    decimal.setDefaultObjectValue(0.0);
    // Setting an empty QVariant does not take the default of 0 away. The default is also returned
    // as it is, though it lies below the minimum of 0.00001.
    decimal.setDefaultObjectValue(QVariant());
    EXPECT_DOUBLE_EQ(read(decimal, "letters", &accepted), 0.0);
    EXPECT_DOUBLE_EQ(read(decimal, "1,234.5"), 1234.5);
    // In a calculation "%" is the remainder, not a percentage.
    EXPECT_DOUBLE_EQ(read(decimal, "=7%4"), 3.0);
    // Below the minimum, the platform reading gives nothing, and the default value stands in.
    EXPECT_DOUBLE_EQ(read(decimal, "-3"), 0.0);

    // A formatter that reads "." as decimal mark where the locale groups with ".".
    const QLocale localeBefore;
    // German groups with "." and uses "," for decimals, so the formatter must keep to the marks of
    // its own format to read "2.5" as two and a half. Only EXPECTs follow, which do not leave the
    // test, so the locale is put back at the end.
    QLocale::setDefault(QLocale("de_DE"));
    LGRNumberFormatter plainDecimals;
    plainDecimals.setNumberStyle(LGRNumberFormatter::DecimalStyle);
    plainDecimals.setLocalizesFormat(false);
    plainDecimals.setPositiveFormat("#,##0.00");
    EXPECT_DOUBLE_EQ(read(plainDecimals, "2.5"), 2.5);
    EXPECT_EQ(plainDecimals.stringFromNumber(1234.5), "1,234.50");
    QLocale::setDefault(localeBefore);
}

TEST(AmountFormatterTest, RendersAmounts)
{
    auto formatter = makeCurrencyFormatter();
    EXPECT_EQ(formatter->stringForObjectValue(0.0), "$ 0.00");
    // Negative zero shows no minus, and neither does -0.001 below, which rounds to zero.
    EXPECT_EQ(formatter->stringForObjectValue(-0.0), "$ 0.00");
    EXPECT_EQ(formatter->stringForObjectValue(1234.5), "$ 1,234.50");
    EXPECT_EQ(formatter->stringForObjectValue(-1234.5), "-$ 1,234.50");
    // This is more than a 64-bit integer holds, so the digits must not pass through one.
    EXPECT_EQ(formatter->stringForObjectValue(1e20), "$ 100,000,000,000,000,000,000.00");
    EXPECT_EQ(formatter->stringForObjectValue(9.999), "$ 10.00");
    EXPECT_EQ(formatter->stringForObjectValue(-0.001), "$ 0.00");
    EXPECT_EQ(formatter->stringForObjectValue(42), "$ 42.00");
    // For display a text is not converted, even when it looks like a number: the result is a null
    // string.
    EXPECT_TRUE(formatter->stringForObjectValue(QString("12")).isNull());
    EXPECT_TRUE(formatter->stringForObjectValue(QVariant()).isNull());
    // A text given as the value is read first.
    EXPECT_EQ(formatter->LGRNumberFormatter::editingStringForObjectValue(QString("1,234.5")), "$ 1,234.50");

    auto editing = formatter->editingFormatter();
    EXPECT_EQ(editing->stringFromNumber(1234.5), "1234.50");
    EXPECT_EQ(editing->stringFromNumber(-0.07), "-0.07");
    EXPECT_EQ(editing->numberFromString("-12.34"), -12.34);
    // numberFromString wants the whole text to be a number, whereas the field reading takes
    // "12abc" as 12.
    EXPECT_FALSE(editing->numberFromString("12.34x"));

    // The provider is static and so applies to every formatter. While it answers false, editing
    // shows the currency form; nullptr brings back the default, in which the editing formatter
    // supplies the text. Left in place, it would change the tests that run later.
    LGRAmountFormatter::setAutomaticallyEnterDecimalSeparatorProvider([] { return false; });
    EXPECT_EQ(formatter->editingStringForObjectValue(1234.5), "$ 1,234.50");
    LGRAmountFormatter::setAutomaticallyEnterDecimalSeparatorProvider(nullptr);
    EXPECT_EQ(formatter->editingStringForObjectValue(1234.5), "1234.50");

    // Three-part formats: positive, zero, negative.
    LGRNumberFormatter rate;
    // The space in the middle part is output, so zero becomes " 0,00000". The format is written
    // with ".", but the separator set below is what is shown and read.
    rate.setFormat("0.00000; 0.00000;-0.00000");
    rate.setLocalizesFormat(false);
    rate.setDecimalSeparator(",");
    rate.setGroupingSeparator(".");
    EXPECT_EQ(rate.stringFromNumber(1.5), "1,50000");
    EXPECT_EQ(rate.stringFromNumber(0), " 0,00000");
    EXPECT_EQ(rate.stringFromNumber(-0.25), "-0,25000");
    EXPECT_EQ(rate.numberFromString("1,25"), 1.25);
}

// Ties are judged on the decimal value, although a double cannot hold 2.345 exactly: half-even
// gives 2.34, but 2.36 for 2.355. Half-up moves -2.345 away from zero to -2.35, ceiling takes
// -2.349 up to -2.34, and floor takes -2.341 down to -2.35. RoundUp makes even 0.0001 a whole
// cent, and 999.995 carries into a new digit.
TEST(AmountFormatterTest, RoundingModes)
{
    LGRNumberFormatter formatter;
    formatter.setLocale(QLocale::c());
    formatter.setPositiveFormat("0.00");
    const struct {
        LGRNumberFormatter::RoundingMode mode;
        double value;
        const char* text;
    } cases[] = {
        { LGRNumberFormatter::RoundHalfEven, 2.345, "2.34" },
        { LGRNumberFormatter::RoundHalfEven, 2.355, "2.36" },
        { LGRNumberFormatter::RoundHalfEven, 0.125, "0.12" },
        { LGRNumberFormatter::RoundHalfUp, 2.345, "2.35" },
        { LGRNumberFormatter::RoundHalfUp, -2.345, "-2.35" },
        { LGRNumberFormatter::RoundHalfDown, 2.345, "2.34" },
        { LGRNumberFormatter::RoundDown, 2.349, "2.34" },
        { LGRNumberFormatter::RoundUp, 2.341, "2.35" },
        { LGRNumberFormatter::RoundCeiling, -2.349, "-2.34" },
        { LGRNumberFormatter::RoundFloor, -2.341, "-2.35" },
        { LGRNumberFormatter::RoundUp, 0.0001, "0.01" },
        { LGRNumberFormatter::RoundHalfUp, 0.004, "0.00" },
        { LGRNumberFormatter::RoundHalfUp, 999.995, "1000.00" },
    };
    for (const auto& c : cases) {
        // One formatter serves all cases, so a new mode must take effect after earlier amounts
        // were rendered.
        formatter.setRoundingMode(c.mode);
        EXPECT_EQ(formatter.stringFromNumber(c.value), c.text) << c.value << " mode " << c.mode;
    }
    // Infinity and NaN have no digits to put into the format, so they come out as a sign or word
    // of their own.
    EXPECT_EQ(formatter.stringFromNumber(std::numeric_limits<double>::infinity()), QString::fromUtf8("∞"));
    EXPECT_EQ(formatter.stringFromNumber(std::nan("")), "NaN");
}

TEST(AmountFormatterTest, DigitsBeyondWhatADoubleHoldsReadAsNothing)
{
    LGRNumberFormatter decimal;
    decimal.setLocale(QLocale::c());
    decimal.setNumberStyle(LGRNumberFormatter::DecimalStyle);
    // No default is left to stand in, so an unreadable number shows up as no value.
    decimal.setDefaultObjectValue(QVariant());
    const QString huge = QStringLiteral("1") + QString(400, QLatin1Char('0'));
    EXPECT_EQ(decimal.numberFromString(huge), std::nullopt);
    EXPECT_EQ(decimal.numberFromString("-" + huge), std::nullopt);
    EXPECT_TRUE(std::isnan(read(decimal, huge)));
    // A fraction too small for a double is zero, not a failure.
    EXPECT_EQ(decimal.numberFromString("0." + QString(400, QLatin1Char('0')) + "1"), 0.0);
}

TEST(AmountFormatterTest, DisplayFollowsTheLocale)
{
    // Compared at the end to show that the guards restored the default.
    const QString localeBefore = QLocale().name();
    // The German amounts have a no-break space before the euro sign; an ordinary space would not
    // match.
    const struct {
        const char* locale;
        const char* decimal;
        const char* currency;
        const char* negativeCurrency;
        const char* typed;
    } cases[] = {
        { "en_US", "1,234,567.891", "$1,234,567.89", "-$1,234,567.89", "1,234.5" },
        { "de_DE", "1.234.567,891", "1.234.567,89\u00A0€", "-1.234.567,89\u00A0€", "1.234,5" },
    };
    for (const auto& c : cases) {
        // Must come before the formatters are made, as they are given no locale and follow the
        // default one.
        LocaleGuard guard { QLocale(c.locale) };
        LGRNumberFormatter decimal;
        decimal.setNumberStyle(LGRNumberFormatter::DecimalStyle);
        EXPECT_EQ(decimal.stringFromNumber(1234567.891), QString::fromUtf8(c.decimal)) << c.locale;
        EXPECT_DOUBLE_EQ(read(decimal, QString::fromUtf8(c.typed)), 1234.5) << c.locale;

        LGRNumberFormatter currency;
        currency.setNumberStyle(LGRNumberFormatter::CurrencyStyle);
        EXPECT_EQ(currency.stringFromNumber(1234567.891), QString::fromUtf8(c.currency)) << c.locale;
        EXPECT_EQ(currency.stringFromNumber(-1234567.891), QString::fromUtf8(c.negativeCurrency)) << c.locale;
        // Text the formatter rendered, with its symbol, grouping and minus, must read back as the
        // same amount.
        EXPECT_DOUBLE_EQ(read(currency, currency.stringFromNumber(-1234.5)), -1234.5) << c.locale;
        // Arithmetic results are read with the formatter's own decimal separator: 10/4 is 2.5 even where "."
        // groups thousands.
        EXPECT_DOUBLE_EQ(read(currency, "=10/4"), 2.5) << c.locale;
        EXPECT_DOUBLE_EQ(read(decimal, "=10/4"), 2.5) << c.locale;
    }
    EXPECT_EQ(QLocale().name(), localeBefore);
}

TEST(AmountFormatterTest, AutomaticDecimalEntry)
{
    auto formatter = makeCurrencyFormatter();
    Field field;
    // Digits enter from the right as cents: "1" is 0.01, "2" moves it to 0.12 and "3" to 1.23.
    type(*formatter, field, "1");
    EXPECT_EQ(field.text, "0.01");
    type(*formatter, field, "2");
    EXPECT_EQ(field.text, "0.12");
    type(*formatter, field, "3");
    EXPECT_EQ(field.text, "1.23");
    EXPECT_EQ(field.selection, (QKTextRange { 4, 0 }));
    // A typed point ends the counting in cents: the digits of 1.23 become whole units, "123.", and
    // later digits follow as typed.
    type(*formatter, field, ".");
    EXPECT_EQ(field.text, "123.");
    EXPECT_EQ(field.selection, (QKTextRange { 4, 0 }));
    type(*formatter, field, "4");
    EXPECT_EQ(field.text, "123.4");

    // Editing an amount already in the field.
    auto editing = makeCurrencyFormatter();
    // After beginEditing the shown amount counts as already entered, so a digit is added at the
    // end, giving "12.500" and not "125.00". Emptying the field starts the counting in cents
    // again, so "7" is 0.07.
    editing->beginEditing();
    Field shown { "12.50", { 5, 0 } };
    type(*editing, shown, "0");
    EXPECT_EQ(shown.text, "12.500");
    shown.selection = { 0, 6 };
    type(*editing, shown, "");
    EXPECT_EQ(shown.text, "");
    type(*editing, shown, "7");
    EXPECT_EQ(shown.text, "0.07");

    auto replacing = makeCurrencyFormatter();
    replacing->beginEditing();
    // Replacing the whole amount starts afresh, just as emptying the field does.
    Field selected { "12.50", { 0, 5 } };
    type(*replacing, selected, "5");
    EXPECT_EQ(selected.text, "0.05");

    // A run of digits longer than a double holds keeps its digits, typed one by one or pasted, whole or with its
    // cents: it is shown as typed, never as another amount (the field refuses it when it is left).
    auto typing = makeCurrencyFormatter();
    // Seventeen nines are past 2 to the 53rd, about 9.007e15, so passing them through a double
    // would round them to another amount. Splitting at the empty string gives empty pieces at both
    // ends, which SkipEmptyParts drops.
    Field typed;
    for (const QString& key : QString(17, '9').split(QString(), Qt::SkipEmptyParts) + QStringList { ".", "9", "9" })
        type(*typing, typed, key);
    EXPECT_EQ(typed.text, "99999999999999999.99");
    auto pasting = makeCurrencyFormatter();
    Field huge;
    // The last two of the thirty digits become the cents, leaving 28 before the point.
    type(*pasting, huge, QString(30, '9'));
    EXPECT_EQ(huge.text, QString(28, '9') + ".99");

    // With automatic decimals off, the digit stays a whole unit.
    LGRAmountFormatter::setAutomaticallyEnterDecimalSeparatorProvider([] { return false; });
    Field manual;
    type(*formatter, manual, "1");
    EXPECT_EQ(manual.text, "1");
    LGRAmountFormatter::setAutomaticallyEnterDecimalSeparatorProvider(nullptr);
}

TEST(AmountFormatterTest, KeystrokeFilter)
{
    // With a minimum of 0 a minus is refused even at the front, and the caret stays where it was.
    auto positiveOnly = makeCurrencyFormatter(0.0);
    Field field { "12", { 0, 0 } };
    type(*positiveOnly, field, "-");
    EXPECT_EQ(field.text, "12");
    EXPECT_EQ(field.selection, (QKTextRange { 0, 0 }));

    auto formatter = makeCurrencyFormatter();
    // A lone minus must be let through, though it is no amount yet, so that digits can follow it.
    Field negative;
    type(*formatter, negative, "-");
    EXPECT_EQ(negative.text, "-");
    type(*formatter, negative, "5");
    EXPECT_EQ(negative.text, "-0.05");
    // A minus anywhere but in front is refused, pasted or typed, although reading "12-" would give
    // 12.
    Field pasted;
    type(*formatter, pasted, "5-");
    EXPECT_EQ(pasted.text, "");
    Field inside { "12", { 1, 0 } };
    type(*formatter, inside, "-");
    EXPECT_EQ(inside.text, "12");

    // A refused letter restores the caret as well as the text, both at the end and in the middle.
    Field letterAtEnd { "1.23", { 4, 0 } };
    type(*formatter, letterAtEnd, "a");
    EXPECT_EQ(letterAtEnd.text, "1.23");
    EXPECT_EQ(letterAtEnd.selection, (QKTextRange { 4, 0 }));
    Field letterInside { "1.23", { 1, 0 } };
    type(*formatter, letterInside, "a");
    EXPECT_EQ(letterInside.text, "1.23");
    EXPECT_EQ(letterInside.selection, (QKTextRange { 1, 0 }));
    // Over a selected amount, a refused key deletes nothing: an empty field would be read as 0.
    Field letterOverSelection { "123.45", { 0, 6 } };
    type(*formatter, letterOverSelection, "x");
    EXPECT_EQ(letterOverSelection.text, "123.45");
    EXPECT_EQ(letterOverSelection.selection, (QKTextRange { 0, 6 }));

    Field pasteDots;
    type(*formatter, pasteDots, "1.2.3");
    EXPECT_EQ(pasteDots.text, "1.23");
    EXPECT_EQ(pasteDots.selection, (QKTextRange { 4, 0 }));
    // The comma is in the refused set, yet pasting a grouped amount works: the grouping is dropped
    // and the rest kept.
    auto other = makeCurrencyFormatter();
    Field pasteGrouped;
    type(*other, pasteGrouped, "1,234.56");
    EXPECT_EQ(pasteGrouped.text, "1234.56");
    auto leadingZeros = makeCurrencyFormatter();
    // The flag is set as if a point had been typed, so the digits are not counted as cents. The
    // leading zeros go, and the caret moves from 4 to 2 to stay behind the point.
    Field zeros { "007", { 3, 0 } };
    leadingZeros->setUserEnteredDecimalSeparator(true);
    type(*leadingZeros, zeros, ".");
    EXPECT_EQ(zeros.text, "7.");
    EXPECT_EQ(zeros.selection, (QKTextRange { 2, 0 }));

    // Text that starts with "=" is a calculation and is left as typed, even with the "x" that
    // would be refused in an amount.
    Field arithmetic { "=", { 1, 0 } };
    type(*formatter, arithmetic, "2*x");
    EXPECT_EQ(arithmetic.text, "=2*x");

    // With no refused characters and no currency setup, the filter lets the text through
    // unchanged.
    LGRAmountFormatter plain;
    Field anything;
    type(plain, anything, "abc");
    EXPECT_EQ(anything.text, "abc");
}

} // namespace
