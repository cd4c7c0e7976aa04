/*
 * Draws images as inline objects of a QTextDocument. An attachment's state lives in its text
 * format, so one handler per document can draw them all from the format it is handed. The image is
 * stored under LGRTextAttachmentCell's property and read back through that class, while the offset
 * and the centring flag have properties of their own.
 */
#include "interface/controls/VELMTextAttachmentCell.h"

#include "interface/controls/LGRTextAttachmentCell.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

void VELMTextAttachmentCell::registerWithDocument(QTextDocument* document)
{
    if (!document)
        return;
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    // Repeated calls keep the handler in place instead of adding another child to the document.
    if (layout->handlerForObject(objectType))
        return;
    layout->registerHandler(objectType, new VELMTextAttachmentCell(document));
}

QTextCharFormat VELMTextAttachmentCell::attachmentFormat(const QImage& image)
{
    QTextCharFormat format;
    format.setObjectType(objectType);
    format.setProperty(LGRTextAttachmentCell::ImageProperty, image);
    format.setProperty(BaselineOffsetProperty, QPointF());
    format.setProperty(CenterBaselineOffsetProperty, false);
    return format;
}

void VELMTextAttachmentCell::velmSetCellBaselineOffset(QTextFormat& format, const QPointF& offset)
{
    format.setProperty(BaselineOffsetProperty, offset);
}

void VELMTextAttachmentCell::velmSetCenterCellBaselineOffset(QTextFormat& format, bool flag)
{
    format.setProperty(CenterBaselineOffsetProperty, flag);
}

QImage VELMTextAttachmentCell::image(const QTextFormat& format)
{
    return LGRTextAttachmentCell::image(format);
}

QPointF VELMTextAttachmentCell::cellBaselineOffset(const QTextFormat& format)
{
    // The flag hides the stored offset without erasing it, so clearing the flag brings the offset
    // back.
    if (format.boolProperty(CenterBaselineOffsetProperty))
        return QPointF();
    return format.property(BaselineOffsetProperty).toPointF();
}

QSizeF VELMTextAttachmentCell::intrinsicSize(QTextDocument*, int, const QTextFormat& format)
{
    // The offset is left out, so moving an image does not change the space the line gives it.
    return LGRTextAttachmentCell::imageSize(format);
}

void VELMTextAttachmentCell::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format)
{
    const QImage picture = image(format);
    if (picture.isNull())
        return;
    const QPointF offset = cellBaselineOffset(format);
    // The offset is upward from the baseline; the painter's y grows downward.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // An offset of (2, 3) moves a rect at (10, 20) to (12, 17); the picture is scaled to fill it.
    painter->drawImage(rect.translated(offset.x(), -offset.y()), picture);
    painter->restore();
}
