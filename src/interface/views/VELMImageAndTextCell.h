#pragma once

#include <QSizeF>
#include <QStyledItemDelegate>

// A list cell with a picture (the index's Qt::DecorationRole image) fitted into a box at its left and the text,
// its editing and selection in the rest. Without a picture it is a plain text cell, 4 points wider.
class VELMImageAndTextCell : public QStyledItemDelegate {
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

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QSizeF boxSize;
    int scalingValue = ProportionallyDown;
    int padding_ = 3;
};
