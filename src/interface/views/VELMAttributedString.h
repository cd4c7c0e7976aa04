#pragma once

#include "interface/views/QKNSAttributedStringAdditions.h"

#include <QRectF>

class QAbstractTextDocumentLayout;
class QPainter;

// Formatted text that draws itself into a rectangle: wrapped to the rectangle's width, from its top left, cut at
// its edges. The layout that measures is one for the whole class (kept between drawings); each text draws with its
// own layout, laid out to the same width.
class VELMAttributedString : public QKLocalTextDocument {
public:
    using QKLocalTextDocument::QKLocalTextDocument;

    // The class's measuring layout, made on first use over a 1×1 page.
    static QAbstractTextDocumentLayout* sharedLayoutManager();
    // The layout this text draws with.
    QAbstractTextDocumentLayout* layoutManager() const { return documentLayout(); }

    // The rectangle the text takes when laid out in a rectangle of the size, from its top left.
    QRectF boundingRectForSize(const QSizeF& size) const;
    void drawInRect(QPainter& painter, const QRectF& rect);
    // Drawing inside a rectangle's height: the painter's state is saved, and given back by endDrawing.
    void beginDrawingWithHeight(QPainter& painter, double height);
    void endDrawing(QPainter& painter);

private:
    int drawingDepth = 0;
};
