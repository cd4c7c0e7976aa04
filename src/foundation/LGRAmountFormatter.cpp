/*
 * Formats amounts and rewrites what is typed into an amount field. The keystroke filter first
 * drops disallowed characters, then checks the minus sign, then either places a typed decimal
 * separator or reads the digits as cents. m_userEnteredDecimalSeparator chooses between the last
 * two: beginEditing or a typed separator sets it, and the filter clears it once the separator has
 * left the text. The editing formatter supplies the separator, the lower limit and the plain text,
 * and without one the filter accepts everything.
 */
#include "foundation/LGRAmountFormatter.h"
#include "foundation/QKRounding.h"

#include "foundation/QKNSStringAdditions.h"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace {

// Held just long enough to replace or copy the provider, not while the provider runs.
std::mutex providerMutex;
std::function<bool()> automaticDecimalProvider;

// More digits than a double holds to the cent: such a run is worked out on the digits themselves, since a double would
// give it other digits than the ones typed.
constexpr qsizetype exactDigits = 15;

// The plain run of digits (an optional leading minus, leading zeros dropped) when it is longer than a double holds.
std::optional<std::pair<QString, QString>> longDigitRun(const QString& text)
{
    // For example "-0012345678901234567" gives "-" and "12345678901234567". Anything but digits
    // after the sign gives no result, and the callers then take their number route.
    const bool negative = text.startsWith(QLatin1Char('-'));
    QString digits = text.mid(negative ? 1 : 0);
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    // Zeros go before the count, so twenty zeros and a 5 count as one digit.
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (digits.size() <= exactDigits)
        return std::nullopt;
    // The sign stays apart so that callers can count digits from the right.
    return std::pair { negative ? QStringLiteral("-") : QString(), digits };
}

} // namespace

LGRAmountFormatter::LGRAmountFormatter() = default;
LGRAmountFormatter::~LGRAmountFormatter() = default;

// The editing formatter is cloned, so later changes to one object's editing formatter do not reach
// the other. The character set is const and can be shared. The new object has its own mutex.
LGRAmountFormatter::LGRAmountFormatter(const LGRAmountFormatter& other)
    : LGRNumberFormatter(other)
{
    std::lock_guard lock(other.m_fieldsMutex);
    m_editingFormatter
        = other.m_editingFormatter ? std::make_shared<LGRNumberFormatter>(*other.m_editingFormatter) : nullptr;
    m_disallowedCharacterSet = other.m_disallowedCharacterSet;
    m_userEnteredDecimalSeparator = other.m_userEnteredDecimalSeparator;
}

LGRAmountFormatter& LGRAmountFormatter::operator=(const LGRAmountFormatter& other)
{
    if (this == &other)
        return *this;
    LGRNumberFormatter::operator=(other);
    std::shared_ptr<LGRNumberFormatter> editing;
    std::shared_ptr<const QKCharacterSet> disallowed;
    {
        // The two mutexes are taken one after the other, not together, so two threads assigning a
        // to b and b to a cannot block each other.
        std::lock_guard lock(other.m_fieldsMutex);
        editing = other.m_editingFormatter ? std::make_shared<LGRNumberFormatter>(*other.m_editingFormatter) : nullptr;
        disallowed = other.m_disallowedCharacterSet;
    }
    std::lock_guard lock(m_fieldsMutex);
    m_editingFormatter = editing;
    m_disallowedCharacterSet = disallowed;
    m_userEnteredDecimalSeparator = other.m_userEnteredDecimalSeparator;
    return *this;
}

void LGRAmountFormatter::setAutomaticallyEnterDecimalSeparatorProvider(std::function<bool()> provider)
{
    std::lock_guard lock(providerMutex);
    automaticDecimalProvider = std::move(provider);
}

bool LGRAmountFormatter::automaticallyEnterDecimalSeparator()
{
    // Calling a copy outside the lock lets the provider itself install another provider without a
    // deadlock.
    std::function<bool()> provider;
    {
        std::lock_guard lock(providerMutex);
        provider = automaticDecimalProvider;
    }
    return provider ? provider() : true;
}

// The caller gets its own shared pointer, which keeps the formatter alive if another thread
// replaces it meanwhile.
std::shared_ptr<LGRNumberFormatter> LGRAmountFormatter::editingFormatter() const
{
    std::lock_guard lock(m_fieldsMutex);
    return m_editingFormatter;
}

void LGRAmountFormatter::setEditingFormatter(std::shared_ptr<LGRNumberFormatter> formatter)
{
    std::lock_guard lock(m_fieldsMutex);
    m_editingFormatter = std::move(formatter);
}

std::shared_ptr<const QKCharacterSet> LGRAmountFormatter::disallowedCharacterSet() const
{
    std::lock_guard lock(m_fieldsMutex);
    return m_disallowedCharacterSet;
}

void LGRAmountFormatter::setDisallowedCharacterSet(std::shared_ptr<const QKCharacterSet> set)
{
    std::lock_guard lock(m_fieldsMutex);
    m_disallowedCharacterSet = std::move(set);
}

void LGRAmountFormatter::setDisallowedCharacterSet(const QKCharacterSet& set)
{
    setDisallowedCharacterSet(std::make_shared<const QKCharacterSet>(set));
}

// With the flag set, typing 5 after "12.34" gives "12.345"; without it the digits would be read as
// cents and give "123.45".
void LGRAmountFormatter::beginEditing()
{
    if (editingFormatter())
        m_userEnteredDecimalSeparator = true;
}

QString LGRAmountFormatter::editingStringForObjectValue(const QVariant& object)
{
    const auto editing = editingFormatter();
    if (automaticallyEnterDecimalSeparator() && editing)
        return editing->stringForObjectValue(object);
    return LGRNumberFormatter::editingStringForObjectValue(object);
}

bool LGRAmountFormatter::isPartialStringValidProposedSelectedRangeOriginalStringOriginalSelectedRangeErrorDescription(
    QString* partialString, QKTextRange* proposedSelectedRange, const QString& originalString,
    QKTextRange originalSelectedRange, QString* errorDescription)
{
    if (errorDescription)
        errorDescription->clear();
    // Without both pointers there is nothing to read or write back, so the keystroke is accepted.
    if (!partialString || !proposedSelectedRange)
        return true;
    if (!automaticallyEnterDecimalSeparator())
        return true;
    const auto editing = editingFormatter();
    QString proposed = *partialString;
    // Text that starts with "=" skips every check below.
    if (proposed.startsWith(QLatin1Char('=')) || !editing)
        return true;

    // p is the end of the new text and o the place where it began, both kept inside the proposed
    // text. Typing 4 after "1.23" gives o = 4, p = 5 and the insertion "4". A deletion leaves p at
    // or before o, so the insertion is empty.
    qsizetype p = qBound<qsizetype>(0, proposedSelectedRange->location, proposed.size());
    const qsizetype q = proposedSelectedRange->length;
    const qsizetype o = qBound<qsizetype>(0, originalSelectedRange.location, proposed.size());

    // What was just typed or pasted.
    QString insertion = p > o ? proposed.mid(o, p - o) : QString();
    bool changed = false;
    if (const auto disallowed = disallowedCharacterSet(); disallowed && !insertion.isEmpty()) {
        const QString filtered = QKNSStringAdditions::withoutCharactersInSet(insertion, *disallowed);
        if (filtered.size() != insertion.size()) {
            proposed = proposed.left(o) + filtered + proposed.mid(p);
            // The caret moves back by the number of characters dropped: pasting "1a2" inserts "12"
            // and moves it back by one.
            p -= insertion.size() - filtered.size();
            insertion = filtered;
            changed = true;
        }
    }

    const QString decimal = editing->decimalSeparator();
    // Puts back the text and selection from before the keystroke. The false tells the caller to
    // take both from the pointers.
    auto refuse = [&] {
        *partialString = originalString;
        *proposedSelectedRange = originalSelectedRange;
        return false;
    };
    // Keys that were all dropped are refused whole: a letter typed over the selected amount leaves it selected, not
    // deleted (an empty field would read as 0).
    if (changed && insertion.isEmpty())
        return refuse();

    // A minus must be the first character of the insertion, stand at the start of the field, occur
    // once, and be allowed by the minimum. A minimum of 0 therefore refuses it.
    if (insertion.contains(QLatin1Char('-'))) {
        const bool atStart = o == 0;
        const bool onlyFirst = !insertion.mid(1).contains(QLatin1Char('-'));
        const bool negativesAllowed = !editing->minimum() || *editing->minimum() < 0;
        if (!atStart || !onlyFirst || !negativesAllowed)
            return refuse();
    }

    // A lone minus and an empty field are left as they are, because reading them as cents would
    // turn them into an amount too early.
    if (proposed != QLatin1String("-") && !proposed.isEmpty()) {
        // The separator just typed wins over one already there. Typing "." after the 1 of "12.34"
        // proposes "1.2.34"; the old separator is removed and "1.234" remains.
        if (!decimal.isEmpty() && insertion.contains(decimal)) {
            m_userEnteredDecimalSeparator = true;
            const QString before = proposed.left(o);
            const QString after = proposed.mid(p + q);
            const qsizetype firstDecimal = insertion.indexOf(decimal);
            if (firstDecimal + decimal.size() < insertion.size()) {
                // If the insertion itself holds several separators, its first one stays: a pasted
                // "1.2.3" becomes "1.23", and the caret moves back by one.
                const QString tail = insertion.mid(firstDecimal + decimal.size());
                QString cleanedTail = tail;
                cleanedTail.remove(decimal);
                p -= tail.size() - cleanedTail.size();
                insertion = insertion.left(firstDecimal + decimal.size()) + cleanedTail;
            }
            QString beforeWithout = before;
            beforeWithout.remove(decimal);
            QString afterWithout = after;
            afterWithout.remove(decimal);
            const QString joined = beforeWithout + insertion + afterWithout;
            const qsizetype at = joined.indexOf(decimal);
            const QString wholeText = joined.left(at);
            // Rewriting the whole part as a number drops leading zeros, while long runs keep their
            // typed digits. The caret shifts by what disappeared before it: "0012." becomes "12."
            // and the caret goes from 5 to 3.
            const auto longWhole = longDigitRun(wholeText);
            const QString whole = longWhole ? longWhole->first + longWhole->second
                                            : QString::number(QKNSStringAdditions::integerValue(wholeText));
            *partialString = whole + joined.mid(at);
            *proposedSelectedRange
                = QKTextRange { p - before.size() + beforeWithout.size() + whole.size() - wholeText.size(), q };
            return false;
        }
        // Once the separator has been deleted, typing fills the amount from the cents again.
        if (m_userEnteredDecimalSeparator && (decimal.isEmpty() || !proposed.contains(decimal)))
            m_userEnteredDecimalSeparator = false;
        // Cents are worked out only with the caret at the end, so an edit in the middle does not
        // shift the digits. Typing 4 after "1.23" gives "1.234", then the digits 1234, then
        // "12.34". Deleting the last digit of "12.34" gives "12.3", then 123, then "1.23".
        if (p == proposed.size() && !m_userEnteredDecimalSeparator) {
            QString digits = proposed;
            if (!decimal.isEmpty())
                digits.remove(decimal);
            QString text;
            if (const auto longCents = longDigitRun(digits)) {
                // The separator goes before the last two digits, without arithmetic:
                // "1234567890123456" becomes "12345678901234.56".
                text = longCents->first + longCents->second.chopped(2) + decimal + longCents->second.right(2);
            } else {
                const std::optional<double> number = editing->numberFromString(digits);
                // Digits that the editing formatter cannot read count as 0 cents.
                const int64_t cents = number ? QKSaturatedInt64(*number) : 0;
                text = editing->stringFromNumber(double(cents) / 100.0);
            }
            *partialString = text;
            *proposedSelectedRange = QKTextRange { text.size(), q };
            return false;
        }
    }

    // No branch above rewrote the text, but characters were dropped, so the filtered text still
    // has to be handed back.
    if (changed) {
        *partialString = proposed;
        *proposedSelectedRange = QKTextRange { p, q };
        return false;
    }
    return true;
}
