#include "interface/views/VELMAttributedString.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <algorithm>

namespace {

QTextDocument& sharedDocument()
{
    static QTextDocument* document = [] {
        auto* made = new QTextDocument;
        made->setDocumentMargin(0);
        made->setPageSize(QSizeF(1, 1));
        return made;
    }();
    return *document;
}

} // namespace

QAbstractTextDocumentLayout* VELMAttributedString::sharedLayoutManager() { return sharedDocument().documentLayout(); }

QRectF VELMAttributedString::boundingRectForSize(const QSizeF& size) const
{
    // Measured on the shared layout so that asking does not lay this text out again at another width.
    QTextDocument& shared = sharedDocument();
    shared.clear();
    shared.setDefaultFont(defaultFont());
    shared.setDefaultTextOption(defaultTextOption());
    QTextCursor(&shared).insertFragment(QTextDocumentFragment(this));
    shared.setTextWidth(size.width());
    const QSizeF used = sharedLayoutManager()->documentSize();
    shared.clear();
    shared.setPageSize(QSizeF(1, 1));
    return QRectF(QPointF(0, 0), QSizeF(std::min(used.width(), size.width()), std::min(used.height(), size.height())));
}

void VELMAttributedString::drawInRect(QPainter& painter, const QRectF& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0 || isEmpty())
        return;
    const QRectF bounds = boundingRectForSize(rect.size());
    setDocumentMargin(0);
    setTextWidth(rect.width());
    beginDrawingWithHeight(painter, rect.height());
    painter.translate(rect.topLeft() + bounds.topLeft());
    painter.setClipRect(QRectF(QPointF(0, 0), bounds.size()), Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(QPointF(0, 0), bounds.size());
    context.palette.setColor(QPalette::Text, painter.pen().color());
    layoutManager()->draw(&painter, context);
    endDrawing(painter);
}

void VELMAttributedString::beginDrawingWithHeight(QPainter& painter, double height)
{
    // The painter's y already runs downwards, as the text lays out, so nothing needs turning over within the height.
    Q_UNUSED(height);
    painter.save();
    ++drawingDepth;
}

void VELMAttributedString::endDrawing(QPainter& painter)
{
    // An end without a beginning would give back a state someone else saved.
    if (drawingDepth == 0)
        return;
    --drawingDepth;
    painter.restore();
}
