/*
 * Draws images inline in a QTextDocument through Qt's text object interface. The image and its
 * offset travel as properties of the character format; once a handler is registered, the layout
 * asks it for the size, then has it draw with that same format. The handler keeps no state of its
 * own, so one serves all attachments of a document.
 */
#include "interface/controls/LGRTextAttachmentCell.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <cmath>

void LGRTextAttachmentCell::registerWithDocument(QTextDocument* document)
{
    if (!document)
        return;
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    // A second handler for the same type would only replace the first, so repeated calls stop
    // here.
    if (layout->handlerForObject(objectType))
        return;
    layout->registerHandler(objectType, new LGRTextAttachmentCell(document));
}

QTextCharFormat LGRTextAttachmentCell::attachmentFormat(const QImage& image, const QPointF& cellBaselineOffset)
{
    QTextCharFormat format;
    format.setObjectType(objectType);
    format.setProperty(ImageProperty, image);
    format.setProperty(BaselineOffsetProperty, cellBaselineOffset);
    return format;
}

QImage LGRTextAttachmentCell::image(const QTextFormat& format)
{
    return format.property(ImageProperty).value<QImage>();
}

QPointF LGRTextAttachmentCell::cellBaselineOffset(const QTextFormat& format)
{
    return format.property(BaselineOffsetProperty).toPointF();
}

QSizeF LGRTextAttachmentCell::intrinsicSize(QTextDocument*, int, const QTextFormat& format)
{
    const QImage picture = image(format);
    // An image of 40 by 40 pixels with a device pixel ratio of 2 takes 20 by 20; a null image
    // takes no room.
    return picture.isNull() ? QSizeF(0, 0) : picture.deviceIndependentSize();
}

void LGRTextAttachmentCell::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format)
{
    const QImage picture = image(format);
    if (picture.isNull())
        return;
    // With top 5.5, height 16 and y offset -3, the frame runs from 8.5 to 24.5 and the image fills
    // rows 8 to 24. The 1 is subtracted because QRect's corner points are inclusive.
    const QPointF offset = cellBaselineOffset(format);
    // The offset is upward from the baseline; the painter's y grows downward.
    const QRectF frame = rect.translated(offset.x(), -offset.y());
    // Rounded outward to whole pixels, so the image never lands between them.
    const QRect whole(QPoint(static_cast<int>(std::floor(frame.left())), static_cast<int>(std::floor(frame.top()))),
        QPoint(static_cast<int>(std::ceil(frame.right())) - 1, static_cast<int>(std::ceil(frame.bottom())) - 1));
    painter->save();
    // Rounding outward can stretch the image slightly, 16 rows to 17 in that case, so it is scaled
    // smoothly.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(whole, picture);
    painter->restore();
}
