#pragma once

#include <QTextCharFormat>
#include <QVariant>

#include <memory>

class QTextDocument;
class LGRNumberFormatter;
class LGRCategoryFormatter;

// The styled forms of the amount and category formatters, as cells and styled fields ask for them: the formatter's
// text carrying the given character format. Styled text given as the value (a QTextDocument*) counts as its plain
// text.
namespace QKAttributedFormatting {

// Null for no value, and when the formatter has no text for it.
std::unique_ptr<QTextDocument> attributedStringForAmount(
    LGRNumberFormatter& formatter, const QVariant& value, const QTextCharFormat& attributes);
// The editing text of styled text: first read into a number, then shown by the formatter.
QString editingStringForAttributedAmount(LGRNumberFormatter& formatter, const QTextDocument& text);
std::unique_ptr<QTextDocument> attributedStringForCategory(
    const LGRCategoryFormatter& formatter, const QVariant& value, const QTextCharFormat& attributes);

} // namespace QKAttributedFormatting
