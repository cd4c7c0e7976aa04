// Amounts typed or imported as text, read by a currency's formatters. The first byte picks the currency and which of
// its formatters reads, the next two a selection for the keystroke filter. A read amount is finite, inside the
// formatter's bounds, and its display text reads back as the amount rounded to the cent.

#include "FuzzSupport.h"

#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"

#include <cmath>
#include <limits>

namespace {

const std::shared_ptr<LGRCurrency>& currency(int index)
{
    static const std::shared_ptr<LGRCurrency> currencies[] = {
        std::make_shared<LGRCurrency>("USD", "Dollar", "$", true, ",", ".", 1.0, 0),
        std::make_shared<LGRCurrency>("EUR", "Euro", QString::fromUtf8("€"), false, ".", ",", 1.0, 0),
        std::make_shared<LGRCurrency>("CHF", "Franc", "CHF", true, "'", ".", 1.0, 0),
        std::make_shared<LGRCurrency>("XXX", "Clash", "", false, ",", ",", 1.0, 0),
    };
    return currencies[index % 4];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lwfuzz::Input input { data, size };
    const uint8_t choice = input.takeByte();
    const uint8_t selectionStart = input.takeByte();
    const uint8_t selectionLength = input.takeByte();
    const QString text = QString::fromUtf8(input.rest());

    const LGRCurrency& money = *currency(choice & 3);
    std::shared_ptr<LGRAmountFormatter> formatter;
    switch ((choice >> 2) % 3) {
    case 0:
        formatter = money.formatter();
        break;
    case 1:
        formatter = money.negativeFormatter();
        break;
    default:
        formatter = money.positiveFormatter();
        break;
    }

    if (const std::optional<double> number = formatter->numberFromString(text))
        LW_FUZZ_CHECK(std::isfinite(*number));

    QVariant value;
    QString error;
    if (formatter->getObjectValueForStringErrorDescription(&value, text, &error) && value.isValid()) {
        const double amount = value.toDouble();
        LW_FUZZ_CHECK(std::isfinite(amount));
        if (formatter->minimum())
            LW_FUZZ_CHECK(amount >= *formatter->minimum());
        if (formatter->maximum())
            LW_FUZZ_CHECK(amount <= *formatter->maximum());
        // Below a trillion, cents are exact in a double and the display keeps them.
        if (std::fabs(amount) < 1e12) {
            QVariant shown;
            QString shownError;
            const QString display = formatter->stringForObjectValue(value);
            LW_FUZZ_CHECK(formatter->getObjectValueForStringErrorDescription(&shown, display, &shownError));
            // The display rounds to the cent; half a cent either way is a tie the rounding may settle up or down,
            // give or take the last bits of a double that large.
            const double ulps = std::fabs(amount) * 4 * std::numeric_limits<double>::epsilon();
            LW_FUZZ_CHECK(std::fabs(shown.toDouble() - amount) <= 0.005 + ulps + 1e-12);
        }
    }

    // The keystroke filter over a field holding the text, with a selection that may reach past its end.
    formatter->beginEditing();
    const qsizetype start = std::min<qsizetype>(selectionStart, text.size());
    const qsizetype length = std::min<qsizetype>(selectionLength, text.size() - start);
    QString proposed = text.left(start) + text.mid(start + length);
    QKTextRange proposedSelection { start, 0 };
    QString filterError;
    formatter->isPartialStringValidProposedSelectedRangeOriginalStringOriginalSelectedRangeErrorDescription(
        &proposed, &proposedSelection, text, QKTextRange { selectionStart, selectionLength }, &filterError);
    LW_FUZZ_CHECK(proposedSelection.location >= 0 && proposedSelection.length >= 0);
    LW_FUZZ_CHECK(proposedSelection.end() <= proposed.size());
    return 0;
}
