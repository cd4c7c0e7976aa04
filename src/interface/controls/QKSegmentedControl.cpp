/*
 * Builds two groups of buttons that can be worked from the keyboard, both resting on a
 * QButtonGroup that holds the tags and the checked state. In the segmented control, labels and
 * images run parallel to the segments by index, while selection and key bindings go by tag; a
 * click and a bound key both end in the action signal, and selecting from code stays silent. The
 * matrix holds the keyboard focus itself and moves a key cell among buttons that cannot take
 * focus. Being the key cell is separate from being checked: arrows, Tab and clicks move it, and
 * Space clicks it.
 */
#include "interface/controls/QKSegmentedControl.h"

#include <QGridLayout>
#include <QIcon>
#include <QStyleOptionToolButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QShortcut>
#include <QToolButton>

// A segment that draws its picture itself: the style would draw an icon from the window's pixel ratio, while the
// picture must be drawn at the ratio of whatever it is painted on (a screen of either ratio, or an image).
class QKSegment : public QToolButton {
public:
    using QToolButton::QToolButton;

    void setPicture(const QImage& image)
    {
        picture = image;
        // An image of 32 by 32 pixels at ratio 2 measures 16 by 16 points. Ratios below 1 count as
        // 1.
        const qreal ratio = std::max<qreal>(1.0, image.devicePixelRatio());
        points = (QSizeF(image.size()) / ratio).toSize();
        // Scaled down once, smoothly, for screens of ratio 1.
        single = ratio > 1.0 && !image.isNull()
            ? image.scaled(points, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            : image;
        // The copy's pixels now equal its points. Changing it leaves the full picture's own ratio
        // alone, since QImage detaches on write.
        single.setDevicePixelRatio(1.0);
        // The button paints no icon, but its size hint uses the icon size, so this reserves room
        // for the picture.
        if (!image.isNull())
            setIconSize(points);
        updateGeometry();
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (picture.isNull()) {
            QToolButton::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // With icon and text removed, the style draws just the button itself, including its
        // pressed and checked look, and the picture goes on top.
        option.icon = QIcon();
        option.text.clear();
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
        // Whole points, so that each pixel of the picture lands on one pixel of the device.
        const QPoint at((width() - points.width()) / 2, (height() - points.height()) / 2);
        // The horizontal scale from logical to device units picks the source: 2 takes the full
        // picture, 1 the reduced copy. The small margin absorbs rounding in the transform.
        const bool fine = painter.deviceTransform().m11() > 1.01;
        painter.drawImage(QRect(at, points), fine ? picture : single);
    }

private:
    QImage picture;
    QImage single;
    QSize points;
};

QKSegmentedControl::QKSegmentedControl(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    group.setExclusive(true);
    // idClicked follows clicks but not setChecked, so selectSegmentWithTag does not send the
    // action.
    connect(&group, &QButtonGroup::idClicked, this, &QKSegmentedControl::action);
}

int QKSegmentedControl::addSegment(const QString& label, int tag)
{
    auto* segment = new QKSegment(this);
    segment->setText(label);
    segment->setCheckable(true);
    group.addButton(segment, tag);
    // The position in this list is the index used by labels and images, so all three must grow
    // together.
    ordered.append(segment);
    labels.append(label);
    images.append(QImage());
    layout()->addWidget(segment);
    return static_cast<int>(ordered.size() - 1);
}

int QKSegmentedControl::selectedSegmentTag() const
{
    QAbstractButton* checked = group.checkedButton();
    return checked ? group.id(checked) : -1;
}

int QKSegmentedControl::segmentWithTag(int tag) const
{
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        if (group.id(ordered.at(i)) == tag)
            return static_cast<int>(i);
    }
    return -1;
}

void QKSegmentedControl::selectSegmentWithTag(int tag)
{
    // An unknown tag leaves the selection as it is.
    if (QAbstractButton* segment = group.button(tag))
        segment->setChecked(true);
}

QAbstractButton* QKSegmentedControl::segmentAt(int index) const
{
    return index >= 0 && index < ordered.size() ? ordered.at(index) : nullptr;
}

QString QKSegmentedControl::labelForSegment(int index) const
{
    return labels.value(index);
}

void QKSegmentedControl::setImageForSegment(int index, const QImage& image)
{
    // segmentAt answers null for an index out of range, and the cast passes that on, so the list
    // accesses below need no check of their own. QKSegment has no Q_OBJECT macro, hence
    // dynamic_cast.
    auto* segment = dynamic_cast<QKSegment*>(segmentAt(index));
    if (!segment)
        return;
    images[index] = image;
    segment->setPicture(image);
    const QString& label = labels.at(index);
    segment->setToolButtonStyle(image.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    segment->setToolTip(image.isNull() ? QString() : label);
    segment->setAccessibleName(image.isNull() ? QString() : label);
}

QImage QKSegmentedControl::imageForSegment(int index) const
{
    return images.value(index);
}

void QKSegmentedControl::setKeyEquivalentForSegmentWithTag(const QString& key, Qt::KeyboardModifiers modifiers, int tag)
{
    // A key and modifier pair has at most one binding, so the new one replaces the old. Two live
    // shortcuts with the same sequence would be ambiguous to Qt, and neither would send activated.
    for (qsizetype i = 0; i < bindings.size(); ++i) {
        if (bindings.at(i).key.compare(key, Qt::CaseInsensitive) == 0 && bindings.at(i).modifiers == modifiers) {
            delete bindings.at(i).shortcut;
            bindings.removeAt(i);
            break;
        }
    }
    // The key sequence carries the exact modifiers, so Ctrl-Shift-2 never answers a Ctrl-2 binding.
    auto* shortcut = new QShortcut(QKeySequence(QKeySequence(key)[0].key() | modifiers.toInt()), this);
    // The key works anywhere in the active window, without the focus being in this control.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, tag] { performBinding(tag); });
    bindings.append({key, modifiers, tag, shortcut});
}

int QKSegmentedControl::segmentTagForKeyEquivalent(const QString& key, Qt::KeyboardModifiers modifiers) const
{
    for (const Binding& binding : bindings) {
        if (binding.key.compare(key, Qt::CaseInsensitive) == 0 && binding.modifiers == modifiers)
            return binding.tag;
    }
    return -1;
}

void QKSegmentedControl::performBinding(int tag)
{
    // The tag is looked up when the key is pressed, so a key may be bound before its segment is
    // added.
    if (selectedSegmentTag() == tag || !group.button(tag))
        return;
    // Checking the segment from code emits no idClicked, so the action has to be sent by hand.
    selectSegmentWithTag(tag);
    Q_EMIT action(tag);
}

namespace {
constexpr const char* transparentProperty = "qkTransparentCell";
constexpr const char* refusesProperty = "qkRefusesFirstResponder";
}

// At least one column is kept, because addCell divides by the column count.
QKMatrix::QKMatrix(int columns, QWidget* parent) : QWidget(parent), grid(new QGridLayout(this)), columnCount(std::max(1, columns))
{
    grid->setContentsMargins(3, 3, 3, 3);
    setFocusPolicy(Qt::StrongFocus);
    // The cell a person clicks becomes the key cell, so the keys go on from there (Tab to the next, Space on it).
    connect(&group, &QButtonGroup::buttonPressed, this, [this](QAbstractButton* cell) { setKeyCell(cell); });
}

void QKMatrix::addCell(QAbstractButton* cell, int tag)
{
    if (!cell)
        return;
    // Taken before the append, the count is the new cell's index. With 2 columns, index 3 lands in
    // row 3 / 2 = 1, column 3 % 2 = 1.
    const int index = cellCount();
    cells.append(cell);
    group.addButton(cell, tag == -1 ? index : tag);
    // The matrix holds the focus and shows it around its key cell.
    cell->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(cell, index / columnCount, index % columnCount);
    if (isCellTransparent(cell))
        cell->hide();
}

void QKMatrix::setIntercellSpacing(const QSize& spacing)
{
    grid->setHorizontalSpacing(spacing.width());
    grid->setVerticalSpacing(spacing.height());
}

void QKMatrix::setCellTransparent(QAbstractButton* cell, bool flag)
{
    if (!cell)
        return;
    // The flag lives on the button as a dynamic property, so a cell can be marked before it joins
    // a matrix; addCell then hides it.
    cell->setProperty(transparentProperty, flag);
    cell->setVisible(!flag);
}

bool QKMatrix::isCellTransparent(const QAbstractButton* cell)
{
    return cell && cell->property(transparentProperty).toBool();
}

void QKMatrix::setCellRefusesFirstResponder(QAbstractButton* cell, bool flag)
{
    if (cell)
        cell->setProperty(refusesProperty, flag);
}

bool QKMatrix::isEligibleKeyCell(const QAbstractButton* cell) const
{
    return cell && cell->isEnabled() && !isCellTransparent(cell) && !cell->property(refusesProperty).toBool();
}

void QKMatrix::setKeyCell(QAbstractButton* cell)
{
    // Foreign, null and ineligible cells leave the current key cell in place.
    if (!cells.contains(cell) || !isEligibleKeyCell(cell))
        return;
    key = cell;
    update();
}

QAbstractButton* QKMatrix::selectPreviousKeyCell()
{
    // The search starts just before the key cell, or at the last cell when there is none. From
    // index 2 with cell 1 disabled, it settles on 0. It does not wrap: with nothing eligible left
    // it returns null and the key cell stays.
    const int from = key ? static_cast<int>(cells.indexOf(key)) - 1 : cellCount() - 1;
    for (int index = from; index >= 0; --index) {
        if (isEligibleKeyCell(cells.at(index))) {
            setKeyCell(cells.at(index));
            return key;
        }
    }
    return nullptr;
}

QAbstractButton* QKMatrix::selectNextKeyCell()
{
    // The mirror of selectPreviousKeyCell: it starts just after the key cell, or at 0 without one,
    // and stops at the end. The null result is what lets focusNextPrevChild leave the matrix.
    const int from = key ? static_cast<int>(cells.indexOf(key)) + 1 : 0;
    for (int index = from; index < cellCount(); ++index) {
        if (isEligibleKeyCell(cells.at(index))) {
            setKeyCell(cells.at(index));
            return key;
        }
    }
    return nullptr;
}

bool QKMatrix::focusNextPrevChild(bool next)
{
    // Tab first walks the cells; past the last (or before the first) it goes on to the window's next key view.
    if (hasFocus() && tabTraverses && (next ? selectNextKeyCell() : selectPreviousKeyCell()))
        return true;
    // Qt also passes this call up from child widgets, which is why the cells are walked only while
    // the matrix itself has the focus.
    return QWidget::focusNextPrevChild(next);
}

void QKMatrix::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The first focus starts at the first cell; an empty matrix keeps a null key. If the key cell
    // is ineligible and sits at either end, the search goes the one way where other cells lie.
    if (!key)
        key = cells.value(0);
    if (key && !isEligibleKeyCell(key)) {
        if (key == cells.last())
            selectPreviousKeyCell();
        else if (key == cells.first())
            selectNextKeyCell();
    }
    update();
}

void QKMatrix::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void QKMatrix::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        // Eligibility is tested again because a cell may have been disabled or hidden after it
        // became the key cell. click() acts like a mouse click, so the group's signals follow.
        if (key && isEligibleKeyCell(key))
            key->click();
        return;
    case Qt::Key_Up:
    case Qt::Key_Left:
        selectPreviousKeyCell();
        return;
    case Qt::Key_Down:
    case Qt::Key_Right:
        selectNextKeyCell();
        return;
    default:
        // The base class ignores keys it does not use, so they travel on to the parent widget.
        QWidget::keyPressEvent(event);
    }
}

void QKMatrix::paintEvent(QPaintEvent*)
{
    if (!hasFocus() || !key || !key->isVisible())
        return;
    // The focus ring alone, around the key cell.
    QStylePainter painter(this);
    // initFrom sets the rect to the whole matrix, so the key cell's rect must be assigned after
    // it. The ring lies 2 pixels outside the cell, within the grid's margin of 3.
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // Kept inside the matrix: a matrix laid out without margins still shows the ring whole.
    option.rect = key->geometry().adjusted(-2, -2, 2, 2).intersected(rect().adjusted(0, 0, -1, -1));
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}
