// The arithmetic typed into amount fields. Whatever the text, evaluation ends, and a number's text reads back as the
// same number.

#include "FuzzSupport.h"

#include "foundation/QKArithmeticStringEvaluator.h"

#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(lwfuzz::bytes(data, size));
    QKArithmeticStringEvaluator& evaluator = QKArithmeticStringEvaluator::sharedEvaluator();
    evaluator.evaluateArithmeticStringAsString(text);
    // Where "," is the decimal mark, a result reads back as a number or is "undefined".
    const QString commaResult = evaluator.evaluateArithmeticStringAsString(text, QLatin1Char(','));
    LW_FUZZ_CHECK(commaResult.isNull() || commaResult.startsWith(QLatin1String("function"))
        || commaResult == QLatin1String("[object Math]") || commaResult == QLatin1String("undefined")
        || QKArithmeticStringEvaluator::numberFromResultString(commaResult).has_value());
    // Numbers grouped as regions group them: a mark, a space, an apostrophe.
    for (const QString& grouping : { QStringLiteral(","), QStringLiteral("\u202F"), QStringLiteral("\u2019") }) {
        QKArithmeticStringEvaluator::NumberMarks marks;
        marks.decimal = grouping == QLatin1String(",") ? QLatin1Char('.') : QLatin1Char(',');
        marks.grouping = grouping;
        const QString result = evaluator.evaluateArithmeticStringAsString(text, marks);
        LW_FUZZ_CHECK(result.isNull() || result.startsWith(QLatin1String("function"))
            || result == QLatin1String("[object Math]") || result == QLatin1String("undefined")
            || QKArithmeticStringEvaluator::numberFromResultString(result).has_value());
    }
    evaluator.evaluateArithmeticStringAsInteger(text);
    const double value = evaluator.evaluateArithmeticStringAsDouble(text);
    const std::optional<double> back
        = QKArithmeticStringEvaluator::numberFromResultString(QKArithmeticStringEvaluator::stringFromNumber(value));
    LW_FUZZ_CHECK(back.has_value());
    LW_FUZZ_CHECK(std::isnan(value) ? std::isnan(*back) : *back == value);
    return 0;
}
