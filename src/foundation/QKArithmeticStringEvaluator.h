#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

// Evaluates the arithmetic a user types into an amount field after "=" (as "=12.50*3+4"). It is our own small
// evaluator, not a script engine: numbers (with "." as decimal mark, or "," where amounts are written so, exponents, 0x hexadecimal), + - * / % **, unary
// signs, parentheses, the comma operator (its value is the last operand), the Math functions and constants, and
// variables that stay defined in the evaluator from one evaluation to the next (x=5, then x*2; also += and the
// like). Operators, precedence and the text form of results follow the script language these texts were written for,
// so "=7%3" gives "1" and "=10/4" gives "2.5"; what it cannot evaluate gives "undefined".
//
// The Math functions may be typed without "Math." and in any letter case (SQRT(16), Math.sqrt(16), MATH.SQRT(16)).
// Nothing here can loop: the grammar has no loops, nesting deeper than maximumNesting and texts longer than
// maximumLength are refused (giving "undefined"), and numbers too large for a double become Infinity. Leading zeros
// are decimal ("=010" is 10).
class QKArithmeticStringEvaluator {
public:
    static constexpr qsizetype maximumLength = 1024;
    static constexpr int maximumNesting = 64;

    QKArithmeticStringEvaluator();
    ~QKArithmeticStringEvaluator();
    QKArithmeticStringEvaluator(const QKArithmeticStringEvaluator&) = delete;
    QKArithmeticStringEvaluator& operator=(const QKArithmeticStringEvaluator&) = delete;

    // The process-wide evaluator of the amount fields, made on first use.
    static QKArithmeticStringEvaluator& sharedEvaluator();

    // How the numbers of a calculation are written: as the amounts typed where it is typed. The decimal mark is ","
    // or "." (any other reads as "."); the grouping mark, when there is one, groups the digits of a whole part in
    // groups of `groupingSize` (those before the last group may have `secondaryGroupingSize`, "1,00,000").
    struct NumberMarks {
        QChar decimal = QLatin1Char('.');
        QString grouping;
        int groupingSize = 3;
        int secondaryGroupingSize = 0;
    };

    // The result as text: "=" alone gives "0", a failed evaluation "undefined"; a null text for no or an empty text.
    // The text after a leading "=" is evaluated; a text without "=" is evaluated whole. With "," as the decimal mark
    // (where amounts are written "12,99"), numbers are read with it and ";" separates operands and arguments
    // ("=12,99+4,50", "=max(1,5; 2)"); any other mark reads numbers with ".". The result text keeps ".".
    QString evaluateArithmeticStringAsString(const QString& text, QChar decimalMark = QLatin1Char('.'));
    // The same with the numbers written with a grouping mark as well ("=1,250.00+5", "=1.250,00+5", "=1'250.00+5",
    // "=1 250,00+5"). A grouping mark standing between two digits belongs to the number, and must group a whole
    // group: "=1,25+5" where "," groups is "undefined", never the sequence "1, 25+5"; so is "=1,250.00+5" where ","
    // is neither mark (the sequence operator wants a space there: "=max(1, 5)"). Where the mark is a space, any white
    // space between two digits is one; where it is an apostrophe, any apostrophe is ("1'250" and "1’250").
    QString evaluateArithmeticStringAsString(const QString& text, const NumberMarks& marks);
    // The result as a signed 32-bit integer (modulo 2^32, NaN and infinities 0) or as a double (NaN when the text does
    // not evaluate); 0 for no text, an empty text or "=" alone. These take the text as it stands: the Math functions
    // must be written "Math.sqrt(…)".
    int32_t evaluateArithmeticStringAsInteger(const QString& text);
    double evaluateArithmeticStringAsDouble(const QString& text);

    // The text form of a number as results show it ("2.5", "1e+21", "NaN", "-Infinity").
    static QString stringFromNumber(double value);
    // Reads a result text back into a number: a number in the text form above, or "Infinity" and "NaN" with optional
    // sign; nothing for any other text ("undefined").
    static std::optional<double> numberFromResultString(const QString& text);

private:
    struct State;
    std::unique_ptr<State> m_state;
    std::mutex m_mutex; // one evaluation at a time
};
