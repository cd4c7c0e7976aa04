/*
 * Builds shared character sets from the Unicode categories that Qt reports. Most sets come from a
 * predicate on one code point, which the macro passes to a QKCharacterSet held in a function-local
 * static. The remaining ones start from a literal text, from nothing, or from the inverse of
 * another shared set, which is then built first if needed.
 */
#include "foundation/QKNSCharacterSetAdditions.h"

#include <QChar>

namespace QKNSCharacterSetAdditions {

namespace {

// The range tests here and below rely on the order of QChar::Category. Numbers, separators and the
// Other categories lie between marks and letters in that enum, so two ranges are needed.
bool isLetterOrMark(QChar::Category c)
{
    return (c >= QChar::Letter_Uppercase && c <= QChar::Letter_Other)
        || (c >= QChar::Mark_NonSpacing && c <= QChar::Mark_Enclosing);
}

// Covers more than digits: the fraction ½ and the Roman numeral Ⅷ are numbers here but are not
// decimal digits.
bool isNumber(QChar::Category c)
{
    return c >= QChar::Number_DecimalDigit && c <= QChar::Number_Other;
}

// Characters 0x0A to 0x0D and 0x85 have the general control category, so no category test could
// single them out as line ends.
bool isNewline(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

} // namespace

// Function-local statics: built once, on first use, safely from any thread.
#define QK_CACHED_SET(name, ...)                                                                                       \
    const QKCharacterSet& name()                                                                                       \
    {                                                                                                                  \
        static const QKCharacterSet set { __VA_ARGS__ };                                                               \
        return set;                                                                                                    \
    }

// The macro takes the lambda as variadic arguments, because a comma outside parentheses in its
// body would otherwise split it into several.
QK_CACHED_SET(alphanumericCharacterSet, [](char32_t c) {
    const auto cat = QChar::category(c);
    return isLetterOrMark(cat) || isNumber(cat);
})
QK_CACHED_SET(capitalizedLetterCharacterSet, [](char32_t c) { return QChar::category(c) == QChar::Letter_Titlecase; })
QK_CACHED_SET(controlCharacterSet, [](char32_t c) {
    // Format characters count as well, so the invisible soft hyphen U+00AD is a member alongside
    // tab and line feed.
    const auto cat = QChar::category(c);
    return cat == QChar::Other_Control || cat == QChar::Other_Format;
})
QK_CACHED_SET(decimalDigitCharacterSet, [](char32_t c) { return QChar::category(c) == QChar::Number_DecimalDigit; })
QK_CACHED_SET(decomposableCharacterSet, [](char32_t c) { return QChar::decompositionTag(c) == QChar::Canonical; })
QK_CACHED_SET(
    illegalCharacterSet, [](char32_t c) { return c > 0x10FFFF || QChar::category(c) == QChar::Other_NotAssigned; })
QK_CACHED_SET(letterCharacterSet, [](char32_t c) { return isLetterOrMark(QChar::category(c)); })
QK_CACHED_SET(lowercaseLetterCharacterSet, [](char32_t c) { return QChar::category(c) == QChar::Letter_Lowercase; })
QK_CACHED_SET(newlineCharacterSet, [](char32_t c) { return isNewline(c); })
QK_CACHED_SET(nonBaseCharacterSet, [](char32_t c) {
    // These same marks also belong to the letter set, so the two sets overlap.
    const auto cat = QChar::category(c);
    return cat >= QChar::Mark_NonSpacing && cat <= QChar::Mark_Enclosing;
})
QK_CACHED_SET(punctuationCharacterSet, [](char32_t c) {
    // The underscore falls in this range as a connector, while $ and + are symbols and do not.
    const auto cat = QChar::category(c);
    return cat >= QChar::Punctuation_Connector && cat <= QChar::Punctuation_Other;
})
QK_CACHED_SET(symbolCharacterSet, [](char32_t c) {
    const auto cat = QChar::category(c);
    return cat >= QChar::Symbol_Math && cat <= QChar::Symbol_Other;
})
QK_CACHED_SET(uppercaseLetterCharacterSet, [](char32_t c) {
    // Titlecase digraphs such as ǅ (U+01C5) are therefore in both this set and the capitalized
    // one.
    const auto cat = QChar::category(c);
    return cat == QChar::Letter_Uppercase || cat == QChar::Letter_Titlecase;
})
QK_CACHED_SET(whitespaceAndNewlineCharacterSet, [](char32_t c) {
    // Tab, the line ends and U+0085 are control characters to Unicode, not separators, so they are
    // added by value.
    const auto cat = QChar::category(c);
    return (cat >= QChar::Separator_Space && cat <= QChar::Separator_Paragraph) || (c >= 0x09 && c <= 0x0D)
        || c == 0x85;
})
QK_CACHED_SET(
    whitespaceCharacterSet, [](char32_t c) { return c == 0x09 || QChar::category(c) == QChar::Separator_Space; })

const QKCharacterSet& datePunctuationCharacterSet()
{
    static const QKCharacterSet set
        = QKCharacterSet::characterSetWithCharactersInString(QStringLiteral("/\\-.,*+^!@#$%&()_=[]{}|;:'\"<>`~ "));
    return set;
}

const QKCharacterSet& emptyCharacterSet()
{
    static const QKCharacterSet set;
    return set;
}

const QKCharacterSet& nonDecimalDigitCharacterSet()
{
    // The inverse is stored as a set of its own, so only the first call pays for the inversion.
    static const QKCharacterSet set = decimalDigitCharacterSet().invertedSet();
    return set;
}

const QKCharacterSet& nonAlphanumericCharacterSet()
{
    static const QKCharacterSet set = alphanumericCharacterSet().invertedSet();
    return set;
}

#undef QK_CACHED_SET

} // namespace QKNSCharacterSetAdditions
