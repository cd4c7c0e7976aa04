/*
 * Draws a list row as a picture box at the left with the text after it, and gives the row's size
 * and its editor's place to match. Painting goes from the back forwards: the selection panel where
 * this cell must draw it, then the text through the base class in a narrowed rectangle, then the
 * picture. Each step asks the index for its picture again, so nothing about a row is kept between
 * calls. The box size, scaling and padding are shared by all rows the delegate draws.
 */
#include "interface/views/VELMImageAndTextCell.h"

#include "interface/views/VELMGeometry.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QWidget>
#include <cmath>

QImage VELMImageAndTextCell::pictureOf(const QModelIndex& index)
{
    // Only a QImage or QPixmap counts. A QIcon or a colour under the same role gives a null
    // picture, and such a row is handled as one without a picture.
    const QVariant value = index.data(Qt::DecorationRole);
    if (value.typeId() == QMetaType::QImage)
        return value.value<QImage>();
    if (value.typeId() == QMetaType::QPixmap)
        return value.value<QPixmap>().toImage();
    return QImage();
}

VELMImageAndTextCell::VELMImageAndTextCell(QObject* parent)
    : VELMListItemDelegate(parent)
{
    // The box starts 4 points less than a text line is tall.
    const int h = QFontMetrics(QApplication::font()).height() + 4;
    // With a font 16 high, h is 20 and the box 16 × 16. The font is read once here, so a later
    // font change leaves the box as it is until setImageSize.
    boxSize = QSizeF(h - 4, h - 4);
}

QRectF VELMImageAndTextCell::imageRectForBounds(const QRectF& bounds, bool hasImage) const
{
    if (!hasImage)
        return QRectF();
    // Rounding the offset up keeps it whole: a 16-point box in a 21-point row has 5 to spare, and
    // 2.5 becomes 3.
    return QRectF(bounds.x() + 2.0, bounds.y() + std::ceil((bounds.height() - boxSize.height()) * 0.5), boxSize.width(),
        boxSize.height());
}

QRectF VELMImageAndTextCell::imageDestination(const QRectF& box, const QSizeF& own) const
{
    QRectF destination;
    switch (scalingValue) {
    case None:
        destination = box;
        break;
    case AxesIndependently:
        destination = box;
        break;
    default:
        // A 32 × 16 picture in a 16 × 16 box is halved to 16 × 8 and centred 4 points down.
        // Scaling values not named above end here too.
        destination = VELMCenterRectInRect(VELMSizeToFitRect(QRectF(QPointF(), own), box), box);
        break;
    }
    // Only the corner is rounded; the size may stay fractional.
    destination.moveTopLeft(VELMIntegralPoint(destination.topLeft()));
    return destination;
}

void VELMImageAndTextCell::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base class fills the option first, since it would otherwise put back what is cleared
    // below.
    VELMListItemDelegate::initStyleOption(option, index);
    if (pictureOf(index).isNull())
        return;
    option->features &= ~QStyleOptionViewItem::HasDecoration;
    option->icon = QIcon();
    option->decorationSize = QSize();
}

QRect VELMImageAndTextCell::textRect(const QRect& frame, bool hasImage) const
{
    QRect text = frame;
    // Only the left edge moves; the right one stays. With a 16-point box and padding 3 the text
    // starts 19 points in, while the box, itself 2 points in, ends at 18.
    if (hasImage)
        text.setLeft(frame.left() + static_cast<int>(boxSize.width()) + padding_);
    return text;
}

void VELMImageAndTextCell::drawImage(QPainter* painter, const QRectF& frame, const QImage& picture) const
{
    if (picture.isNull())
        return;
    const QRectF box = imageRectForBounds(frame, true);
    const QSizeF own = picture.deviceIndependentSize();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The box-sized middle of the picture is taken as source: for 32 × 32 points and a 16 × 16 box
    // it starts at 8, 8.
    if (scalingValue == None) {
        // Shown at its own size, centred and cut to the box.
        const QRectF source = VELMCenterRectInRect(QRectF(QPointF(), box.size()), QRectF(QPointF(), own));
        // Source rectangles count the image's pixels, while the sizes above are in points. At
        // ratio 2 the source 8, 8, 16, 16 becomes 16, 16, 32, 32.
        const double k = picture.devicePixelRatio();
        painter->drawImage(imageDestination(box, own), picture,
            QRectF(source.x() * k, source.y() * k, source.width() * k, source.height() * k));
    } else {
        painter->drawImage(imageDestination(box, own), picture);
    }
    painter->restore();
}

void VELMImageAndTextCell::drawText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem text = option;
    text.rect = textRect(option.rect, !pictureOf(index).isNull());
    VELMListItemDelegate::paint(painter, text, index);
}

void VELMImageAndTextCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A list that leaves the selection to its cells gets it under the picture as well, not only under the text.
    const QWidget* view = option.widget;
    // A view without the property reads as 0, and no view at all as false, so in both cases the
    // panel is drawn here.
    const bool kitSelection = view && (view->property("VELMHighlightStyle").toUInt() & VELMHighlightKitSelection);
    if (!kitSelection && !pictureOf(index).isNull()) {
        QStyleOptionViewItem row = option;
        row.features &= ~QStyleOptionViewItem::HasDecoration;
        QStyle* style = view ? view->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &row, painter, view);
    }
    drawText(painter, option, index);
    drawImage(painter, option.rect, pictureOf(index));
}

QSize VELMImageAndTextCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A row given its size keeps it: the picture is drawn inside it, not beside it.
    if (const QVariant given = index.data(Qt::SizeHintRole); given.isValid())
        return given.toSize();
    // The text alone (initStyleOption leaves the picture out), widened by the picture's box and the padding after it,
    // where the text starts.
    QSize size = VELMListItemDelegate::sizeHint(option, index);
    // A 16-point box with padding 3 adds 19, and 4 more are added with or without a picture.
    // Rounding up keeps the hint from falling short of the shift textRect makes.
    const int picture = pictureOf(index).isNull() ? 0 : static_cast<int>(std::ceil(boxSize.width())) + padding_;
    size.setWidth(size.width() + picture + 4);
    return size;
}

void VELMImageAndTextCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem shifted = option;
    const QImage picture = pictureOf(index);
    const int slice = static_cast<int>(picture.isNull() ? 0 : picture.deviceIndependentSize().width()) + padding_;
    shifted.rect.setLeft(option.rect.left() + slice);
    shifted.features &= ~QStyleOptionViewItem::HasDecoration;
    // The base class places the editor first so that the geometry set below has the last word: the
    // row's full height, with the width cut by as much as the left edge moved, which keeps the
    // right edge in place.
    VELMListItemDelegate::updateEditorGeometry(editor, shifted, index);
    if (editor)
        editor->setGeometry(QRect(option.rect.left() + slice, option.rect.top(), option.rect.width() - slice, option.rect.height()));
}
