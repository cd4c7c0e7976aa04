/*
 * Builds rich-text documents from amounts and categories, and turns a styled amount back into
 * editing text. Both builders let their formatter produce the string, then share one helper that
 * applies a single character format and hands the new document to the caller.
 */
#include "interface/controls/QKAttributedFormatting.h"

#include "foundation/LGRNumberFormatter.h"
#include "model/LGRCategoryFormatter.h"

#include <QTextCursor>
#include <QTextDocument>

namespace QKAttributedFormatting {

namespace {

std::unique_ptr<QTextDocument> styled(const QString& text, const QTextCharFormat& attributes)
{
    // Only a null string gives no document; an empty, non-null one still gives an empty document.
    if (text.isNull())
        return nullptr;
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    cursor.insertText(text, attributes);
    return document;
}

// Styled text stands for its plain text.
QVariant plainValue(const QVariant& value)
{
    if (value.canConvert<QTextDocument*>()) {
        // A null document pointer falls through, and the variant is returned unchanged.
        if (const QTextDocument* document = value.value<QTextDocument*>())
            return document->toPlainText();
    }
    return value;
}

} // namespace

std::unique_ptr<QTextDocument> attributedStringForAmount(
    LGRNumberFormatter& formatter, const QVariant& value, const QTextCharFormat& attributes)
{
    if (!value.isValid())
        return nullptr;
    QVariant plain = plainValue(value);
    if (plain.typeId() == QMetaType::QString) {
        QVariant number;
        // The result and error text are ignored: if nothing is stored, number stays invalid and is
        // formatted as such.
        formatter.getObjectValueForStringErrorDescription(&number, plain.toString(), nullptr);
        plain = number;
    }
    return styled(formatter.stringForObjectValue(plain), attributes);
}

QString editingStringForAttributedAmount(LGRNumberFormatter& formatter, const QTextDocument& text)
{
    return formatter.editingStringForObjectValue(text.toPlainText());
}

std::unique_ptr<QTextDocument> attributedStringForCategory(
    const LGRCategoryFormatter& formatter, const QVariant& value, const QTextCharFormat& attributes)
{
    return styled(formatter.stringForObjectValue(value), attributes);
}

} // namespace QKAttributedFormatting
