#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QTextFormat>
#include <QTextObjectInterface>

class QTextDocument;

// An image drawn inside text (the lock beside a locked account's name, say), moved from the baseline by the cell's
// baseline offset (a positive y raises it, a negative one lowers it below the baseline) and drawn on whole pixels.
class LGRTextAttachmentCell : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    static constexpr int objectType = QTextFormat::UserObject + 105;
    enum Property { ImageProperty = QTextFormat::UserProperty + 20, BaselineOffsetProperty };

    explicit LGRTextAttachmentCell(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    // Lets the document draw such attachments (once per document; the document owns the drawing object).
    static void registerWithDocument(QTextDocument* document);
    // The format of one attachment; insert it with QTextCursor::insertText(QChar::ObjectReplacementCharacter, format).
    static QTextCharFormat attachmentFormat(const QImage& image, const QPointF& cellBaselineOffset = QPointF());
    static QImage image(const QTextFormat& format);
    static QPointF cellBaselineOffset(const QTextFormat& format);

    // The image's size in points; it stands on the baseline before the offset moves it.
    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
        const QTextFormat& format) override;
};
