#include "interface/views/VELMImageAndTextCell.h"

#include "interface/views/VELMGeometry.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <cmath>

namespace {

QImage pictureOf(const QModelIndex& index)
{
    const QVariant value = index.data(Qt::DecorationRole);
    if (value.canConvert<QImage>() && value.typeId() == QMetaType::QImage)
        return value.value<QImage>();
    if (value.typeId() == QMetaType::QPixmap)
        return value.value<QPixmap>().toImage();
    return QImage();
}

} // namespace

VELMImageAndTextCell::VELMImageAndTextCell(QObject* parent)
    : QStyledItemDelegate(parent)
{
    // The box starts 4 points less than a text line is tall.
    const int h = QFontMetrics(QApplication::font()).height() + 4;
    boxSize = QSizeF(h - 4, h - 4);
}

QRectF VELMImageAndTextCell::imageRectForBounds(const QRectF& bounds, bool hasImage) const
{
    if (!hasImage)
        return QRectF();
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
        destination = VELMCenterRectInRect(VELMSizeToFitRect(QRectF(QPointF(), own), box), box);
        break;
    }
    destination.moveTopLeft(VELMIntegralPoint(destination.topLeft()));
    return destination;
}

void VELMImageAndTextCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QImage picture = pictureOf(index);
    if (picture.isNull()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QRectF box = imageRectForBounds(option.rect, true);
    const QSizeF own = picture.deviceIndependentSize();
    QStyleOptionViewItem text = option;
    text.rect.setLeft(option.rect.left() + static_cast<int>(box.width()) + padding_);
    // The picture is ours to draw: the text part must not draw it again.
    text.features &= ~QStyleOptionViewItem::HasDecoration;
    text.icon = QIcon();
    text.decorationSize = QSize();
    QStyledItemDelegate::paint(painter, text, index.sibling(index.row(), index.column()));
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (scalingValue == None) {
        // Shown at its own size, centred and cut to the box.
        const QRectF source = VELMCenterRectInRect(QRectF(QPointF(), box.size()), QRectF(QPointF(), own));
        const double k = picture.devicePixelRatio();
        painter->drawImage(imageDestination(box, own), picture,
            QRectF(source.x() * k, source.y() * k, source.width() * k, source.height() * k));
    } else {
        painter->drawImage(imageDestination(box, own), picture);
    }
    painter->restore();
}

QSize VELMImageAndTextCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem plain = option;
    QSize size = QStyledItemDelegate::sizeHint(plain, index);
    const QImage picture = pictureOf(index);
    if (!picture.isNull()) {
        // The base hint already counts a decoration of its own: measure the text alone and add the picture's width.
        QStyleOptionViewItem textOnly = option;
        initStyleOption(&textOnly, index);
        textOnly.features &= ~QStyleOptionViewItem::HasDecoration;
        textOnly.decorationSize = QSize();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        size.setWidth(style->sizeFromContents(QStyle::CT_ItemViewItem, &textOnly, QSize(), widget).width());
    }
    size.setWidth(size.width() + static_cast<int>(picture.isNull() ? 0 : picture.deviceIndependentSize().width()) + 4);
    return size;
}

void VELMImageAndTextCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem shifted = option;
    const QImage picture = pictureOf(index);
    const int slice = static_cast<int>(picture.isNull() ? 0 : picture.deviceIndependentSize().width()) + padding_;
    shifted.rect.setLeft(option.rect.left() + slice);
    shifted.features &= ~QStyleOptionViewItem::HasDecoration;
    QStyledItemDelegate::updateEditorGeometry(editor, shifted, index);
    if (editor)
        editor->setGeometry(QRect(option.rect.left() + slice, option.rect.top(), option.rect.width() - slice, option.rect.height()));
}
