/*
 * Draws titled capsules inside a QTextDocument and reads them from and writes them to clipboard
 * data. A capsule is a single object replacement character whose char format carries the object
 * type, title and tag, so no separate list has to be kept in step with the text. Qt's layout looks
 * up the handler by object type and asks it for a size and a drawing, so the handler must be
 * registered with a document before its capsules can show. The text view does that, turns pasted
 * data into capsules or plain text, and finds the capsules again by walking the text.
 */
#include "interface/controls/QKPopUpButtonTextAttachmentCell.h"

#include "platform/LWPropertyList.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>
#include <limits>

void QKPopUpButtonTextAttachmentCell::registerWithDocument(QTextDocument* document)
{
    auto* layout = document->documentLayout();
    // A handler already in place is kept, so repeated calls cost little and create nothing. The
    // document is the new handler's parent and deletes it.
    if (layout->handlerForObject(objectType))
        return;
    layout->registerHandler(objectType, new QKPopUpButtonTextAttachmentCell(document));
}

QTextCharFormat QKPopUpButtonTextAttachmentCell::capsuleFormat(
    const QString& title, int tag, const QString& pasteboardString)
{
    QTextCharFormat format;
    format.setObjectType(objectType);
    format.setProperty(TitleProperty, title);
    format.setProperty(TagProperty, tag);
    // Without this property mimeDataForCapsule falls back to the title, as it also does for an
    // empty string.
    if (!pasteboardString.isNull())
        format.setProperty(PasteboardStringProperty, pasteboardString);
    return format;
}

QSizeF QKPopUpButtonTextAttachmentCell::cellSize(const QString& title, const QFont& font)
{
    const QFontMetricsF metrics(font);
    const QSizeF t(metrics.horizontalAdvance(title), metrics.height());
    // The extra width makes room for the round ends and the inset of drawObject: a title 60 wide
    // and 16 high gives 60 + 16 + 4 = 80 by 16.
    return QSizeF(t.width() + t.height() + 4, t.height());
}

QMimeData* QKPopUpButtonTextAttachmentCell::mimeDataForCapsule(const QTextFormat& format)
{
    // The caller owns the returned object.
    auto* data = new QMimeData;
    const QString pasteboard = format.property(PasteboardStringProperty).toString();
    data->setText(pasteboard.isEmpty() ? format.property(TitleProperty).toString() : pasteboard);
    return data;
}

std::optional<std::pair<QString, int>> QKPopUpButtonTextAttachmentCell::capsuleFromMimeData(const QMimeData* data)
{
    if (!data || !data->hasFormat(QKPopUpButtonTextAttachmentCellPasteboardType))
        return std::nullopt;
    // Clipboard data comes from any program: only the documented shape makes a capsule.
    const std::optional<QVariantMap> dictionary = LWPropertyList::dictionaryFromData(
        data->data(QKPopUpButtonTextAttachmentCellPasteboardType), LWPropertyList::Strict);
    if (!dictionary)
        return std::nullopt;
    const QVariant title = dictionary->value(QStringLiteral("title"));
    const QVariant tag = dictionary->value(QStringLiteral("tag"));
    // Types are checked before any conversion, because QVariant would also turn a number into a
    // title or the text "5" into a tag.
    if (title.typeId() != QMetaType::QString)
        return std::nullopt;
    if (tag.typeId() != QMetaType::LongLong && tag.typeId() != QMetaType::Int && tag.typeId() != QMetaType::ULongLong)
        return std::nullopt;
    bool ok = false;
    const qint64 value = tag.toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return std::make_pair(title.toString(), static_cast<int>(value));
}

QSizeF QKPopUpButtonTextAttachmentCell::intrinsicSize(QTextDocument* doc, int, const QTextFormat& format)
{
    // Attributes the format leaves unset come from the document's default font. drawObject
    // resolves the font the same way; if the two differed, the title would no longer fit the
    // measured width.
    const QFont font = format.toCharFormat().font().resolve(doc->defaultFont());
    return cellSize(format.property(TitleProperty).toString(), font);
}

void QKPopUpButtonTextAttachmentCell::drawObject(
    QPainter* painter, const QRectF& rect, QTextDocument* doc, int, const QTextFormat& format)
{
    const QFont font = format.toCharFormat().font().resolve(doc->defaultFont());
    // The half-unit insets put a one-unit outline on pixel centres, which keeps it sharp. A rect
    // from 10 to 90 across and 0 to 16 down becomes 12.5 to 87.5 and 0.5 to 15.5.
    const QRectF f = QRectF(rect.toAlignedRect()).adjusted(2.5, 0.5, -2.5, -0.5);
    const QColor fill = QApplication::palette().color(QPalette::Inactive, QPalette::Highlight);
    QColor stroke = fill.toHsv();
    stroke.setHsvF(stroke.hsvHueF(), stroke.hsvSaturationF(), stroke.valueF() * 0.7f, stroke.alphaF());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half the height rounded up gives fully round ends: 15 high gives 7.5, so 8, and Qt caps the
    // radius at half the side.
    const double radius = std::ceil(f.height() * 0.5);
    path.addRoundedRect(f, radius, radius);
    painter->fillPath(path, fill);
    painter->setPen(stroke);
    painter->drawPath(path);
    painter->setFont(font);
    painter->setPen(QApplication::palette().color(QPalette::Text));
    painter->drawText(f, Qt::AlignCenter, format.property(TitleProperty).toString());
    painter->restore();
}

QKPopUpButtonTextAttachmentAwareTextView::QKPopUpButtonTextAttachmentAwareTextView(QWidget* parent)
    : QTextEdit(parent)
{
    QKPopUpButtonTextAttachmentCell::registerWithDocument(document());
}

bool QKPopUpButtonTextAttachmentAwareTextView::canInsertFromMimeData(const QMimeData* source) const
{
    // Only the presence of the format is checked here. Malformed capsule data is sorted out in
    // insertFromMimeData, which then uses the text, if there is one.
    return source->hasFormat(QKPopUpButtonTextAttachmentCellPasteboardType) || source->hasText();
}

void QKPopUpButtonTextAttachmentAwareTextView::insertFromMimeData(const QMimeData* source)
{
    // The view may have been given another document since its constructor ran, and that one needs
    // the handler too.
    QKPopUpButtonTextAttachmentCell::registerWithDocument(document());
    std::optional<std::pair<QString, int>> capsule = QKPopUpButtonTextAttachmentCell::capsuleFromMimeData(source);
    if (!capsule && source->hasText() && attachmentForString)
        capsule = attachmentForString(source->text());
    // The cursor is a copy, but edits through it change the document and replace the selected
    // text. The plain-text insertion below passes an empty format so that the text does not take
    // on the formatting at the cursor, such as a neighbouring capsule's font.
    QTextCursor cursor = textCursor();
    if (capsule) {
        QTextCharFormat format = QKPopUpButtonTextAttachmentCell::capsuleFormat(capsule->first, capsule->second);
        QFont font = QApplication::font();
        font.setPointSize(13);
        format.setFont(font);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
        return;
    }
    // Anything else arrives as its plain characters only.
    if (source->hasText())
        cursor.insertText(source->text(), QTextCharFormat());
}

QList<std::pair<QString, int>> QKPopUpButtonTextAttachmentAwareTextView::capsules() const
{
    QList<std::pair<QString, int>> found;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.objectType() != QKPopUpButtonTextAttachmentCell::objectType)
                continue;
            // Neighbouring characters with equal formats share one fragment, so three identical
            // capsules in a row arrive as one fragment of length 3 and must be counted by
            // character.
            for (int i = 0; i < it.fragment().length(); ++i) {
                found.append({format.property(QKPopUpButtonTextAttachmentCell::TitleProperty).toString(),
                    format.property(QKPopUpButtonTextAttachmentCell::TagProperty).toInt()});
            }
        }
    }
    return found;
}
