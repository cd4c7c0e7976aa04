#pragma once

#include "interface/views/VELMListViewSupport.h"

#include <QImage>
#include <QSizeF>

// A list cell with a picture (the index's Qt::DecorationRole image) fitted into a box at its left and the text,
// its editing and selection in the rest. Without a picture it is a plain text cell, 4 points wider.
class VELMImageAndTextCell : public VELMListItemDelegate {
    Q_OBJECT
public:
    enum Scaling { ProportionallyDown = 0, AxesIndependently = 1, None = 2, ProportionallyUpOrDown = 3 };

    explicit VELMImageAndTextCell(QObject* parent = nullptr);

    void setImageSize(const QSizeF& size) { boxSize = size; }
    QSizeF imageSize() const { return boxSize; }
    void setImageScaling(int scaling) { scalingValue = scaling; }
    int imageScaling() const { return scalingValue; }
    void setImageToTextPadding(int padding) { padding_ = padding; }
    int imagetoTextPadding() const { return padding_; }

    // The picture's box in a cell's bounds: 2 points in, centred vertically (rounded up); empty without picture.
    QRectF imageRectForBounds(const QRectF& bounds, bool hasImage) const;
    // Where the picture is drawn in its box for its own size.
    QRectF imageDestination(const QRectF& box, const QSizeF& pictureSize) const;

    // The picture a row shows: the index's Qt::DecorationRole image (or pixmap); null for none.
    static QImage pictureOf(const QModelIndex& index);
    // The cell's frame less the picture's box and the padding; the whole frame without a picture.
    QRect textRect(const QRect& frame, bool hasImage) const;
    // The picture fitted into its box at the frame's left, by the scaling.
    void drawImage(QPainter* painter, const QRectF& frame, const QImage& picture) const;
    // The text (and the selection the list leaves to its cells) in the text part of the cell, without the picture.
    void drawText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // The picture is the cell's own to draw: the text part never shows it as an icon as well.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QSizeF boxSize;
    int scalingValue = ProportionallyDown;
    int padding_ = 3;
};
