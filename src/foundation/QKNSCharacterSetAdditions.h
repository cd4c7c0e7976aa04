#pragma once

#include "foundation/QKCharacterSet.h"

// The character sets the whole program shares. Each is built on its first request and the same object is returned
// for every later one (compare addresses to see it), so parsing loops can ask for a set per character at no cost.
// A caller that wants to change a set copies it: the copy is its own, the shared set stays as it is.
//
// Membership follows the Unicode general categories:
//   alphanumeric: letters, marks and numbers (L*, M*, N*)     letter: L* and M*
//   decimalDigit: Nd                                          lowercaseLetter: Ll
//   uppercaseLetter: Lu and Lt                                capitalizedLetter: Lt
//   control: Cc and Cf                                        illegal: unassigned code points (Cn)
//   decomposable: characters with a canonical decomposition   nonBase: marks (M*)
//   punctuation: P*                                           symbol: S*
//   whitespace: Zs and tab                                    newline: U+000A to U+000D, U+0085, U+2028, U+2029
//   whitespaceAndNewline: Z*, U+0009 to U+000D and U+0085
namespace QKNSCharacterSetAdditions {

const QKCharacterSet& alphanumericCharacterSet();
const QKCharacterSet& capitalizedLetterCharacterSet();
const QKCharacterSet& controlCharacterSet();
const QKCharacterSet& decimalDigitCharacterSet();
const QKCharacterSet& decomposableCharacterSet();
const QKCharacterSet& illegalCharacterSet();
const QKCharacterSet& letterCharacterSet();
const QKCharacterSet& lowercaseLetterCharacterSet();
const QKCharacterSet& newlineCharacterSet();
const QKCharacterSet& nonBaseCharacterSet();
const QKCharacterSet& punctuationCharacterSet();
const QKCharacterSet& symbolCharacterSet();
const QKCharacterSet& uppercaseLetterCharacterSet();
const QKCharacterSet& whitespaceAndNewlineCharacterSet();
const QKCharacterSet& whitespaceCharacterSet();

// The characters that may separate the parts of a typed date: / \ - . , * + ^ ! @ # $ % & ( ) _ = [ ] { } | ; : ' "
// < > ` ~ and the space.
const QKCharacterSet& datePunctuationCharacterSet();
const QKCharacterSet& emptyCharacterSet();
const QKCharacterSet& nonDecimalDigitCharacterSet();
const QKCharacterSet& nonAlphanumericCharacterSet();

} // namespace QKNSCharacterSetAdditions
