/*
 * Works out where one centred line of text goes in a control, then makes a QLineEdit put it there
 * through its text margins. QKSetFieldTitleRect keeps the field's frame setting and Base brush in
 * dynamic properties, so a later call with an empty rectangle can undo the change.
 * QKPaintEditedColumn reads the same stored brush, so it draws nothing until a title rectangle has
 * been set.
 */
#include "interface/controls/QKTableModeText.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cmath>

namespace {
// A valid value also marks the field as being in table layout; clearing it ends that state.
constexpr const char* baseProperty = "qkTableModeBase";
constexpr const char* frameProperty = "qkTableModeFrame";
}

bool QKIsInTableMode(const QWidget* view, int viewMode)
{
    if (viewMode == 2)
        return true;
    if (viewMode != 0 || !view)
        return false;
    for (const QWidget* ancestor = view->parentWidget(); ancestor; ancestor = ancestor->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(ancestor))
            return true;
    return false;
}

int QKTableModeLineHeight(const QFont& font)
{
    return int(std::ceil(QFontMetricsF(font).height()));
}

QRect QKComboBoxTableTitleRect(const QRect& bounds, int lineHeight)
{
    // Rounded up: height 25 and line height 16 give 4.5, so y is 5 below the top. A row of height
    // 10 gives -3, and the height is cut to 13.
    const int y = bounds.y() + int(std::ceil((bounds.height() - lineHeight) * 0.5));
    const int height = std::min(lineHeight, bounds.y() + bounds.height() - y);
    return QRect(2, y, bounds.width() - 20, height);
}

QRect QKTextFieldTableTitleRect(const QRect& fieldTitle, const QRect& bounds, int lineHeight, int baselineAdjustment)
{
    const int y = bounds.y() + int(std::ceil((bounds.height() - lineHeight) * 0.5)) - baselineAdjustment;
    const int height = std::min(lineHeight, bounds.y() + bounds.height() - y);
    return QRect(fieldTitle.x(), y, fieldTitle.width(), height);
}

QRect QKFieldContentsRect(const QLineEdit* field)
{
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    return field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
}

void QKSetFieldTitleRect(QLineEdit* field, const QRect& title)
{
    QPalette palette = field->palette();
    if (title.isEmpty()) {
        const QVariant base = field->property(baseProperty);
        if (base.isValid()) {
            palette.setBrush(QPalette::Base, base.value<QBrush>());
            field->setPalette(palette);
            field->setProperty(baseProperty, QVariant());
            field->setFrame(field->property(frameProperty).toBool());
        }
        return;
    }
    // A field in a row draws no frame of its own.
    if (!field->property(baseProperty).isValid()) {
        field->setProperty(frameProperty, field->hasFrame());
        // Must precede the measuring below, because QKFieldContentsRect counts the frame's width
        // while hasFrame() is true.
        field->setFrame(false);
    }
    const QRect contents = QKFieldContentsRect(field);
    // For contents from 0 to 24 and a title from 5 to 20, the top margin is 5 and the bottom
    // margin 4.
    const QMargins margins(title.left() - contents.left(), title.top() - contents.top(), contents.right() - title.right(),
        contents.bottom() - title.bottom());
    if (field->textMargins() != margins)
        field->setTextMargins(margins);
    // The field's own background is drawn only over the text's column, while it is edited.
    if (!field->property(baseProperty).isValid())
        field->setProperty(baseProperty, QVariant::fromValue(palette.brush(QPalette::Base)));
    if (palette.brush(QPalette::Base) != QBrush(Qt::transparent)) {
        palette.setBrush(QPalette::Base, Qt::transparent);
        field->setPalette(palette);
    }
}

void QKPaintEditedColumn(QLineEdit* field, const QRect& title)
{
    const QVariant base = field->property(baseProperty);
    if (!field->hasFocus() || title.isEmpty() || !base.isValid())
        return;
    QPainter painter(field);
    // The palette's Base is transparent by now, so the colour comes from the stored brush.
    painter.fillRect(QRect(title.x(), 0, title.width(), field->height()), base.value<QBrush>());
}
