#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QTextFormat>
#include <QTextObjectInterface>

class QTextDocument;

// An image drawn inside text (a menu's picture in a message, say), moved from the baseline by its baseline offset
// (a positive y raises it) unless it is centred, which leaves it on the baseline whatever offset it holds.
class VELMTextAttachmentCell : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    static constexpr int objectType = QTextFormat::UserObject + 106;
    // The image is kept as the lock's attachment keeps it.
    enum Property { BaselineOffsetProperty = QTextFormat::UserProperty + 30, CenterBaselineOffsetProperty };

    explicit VELMTextAttachmentCell(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    // Lets the document draw such attachments (once per document; the document owns the drawing object).
    static void registerWithDocument(QTextDocument* document);
    // The format of one attachment, with the offset (0, 0) and the centre flag false as a new cell has them; insert
    // it with QTextCursor::insertText(QChar::ObjectReplacementCharacter, format).
    static QTextCharFormat attachmentFormat(const QImage& image);
    static void velmSetCellBaselineOffset(QTextFormat& format, const QPointF& offset);
    static void velmSetCenterCellBaselineOffset(QTextFormat& format, bool flag);
    static QImage image(const QTextFormat& format);
    // (0, 0) for a centred cell, else the stored offset.
    static QPointF cellBaselineOffset(const QTextFormat& format);

    // The image's size in points; it stands on the baseline before the offset moves it.
    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
        const QTextFormat& format) override;
};
