/*
 * Keeps a menu of actions with one current item, and draws an image in a framed well that opens
 * the menu on a mouse press or on Space, Up or Down. The current item is a guarded pointer that
 * selectItem sets and the removal methods clear. Choosing from the menu does not move it, so the
 * owner has to call selectItem when an action is triggered. The image is separate state: selecting
 * an item does not change what is drawn.
 */
#include "interface/controls/VELMImageViewPopUpButton.h"

#include "interface/controls/QKPopUpButton.h"
#include "interface/controls/VELMPopUpButton.h"

#include <QKeyEvent>
#include <QPainter>

VELMImageViewPopUpButton::VELMImageViewPopUpButton(QWidget* parent) : QWidget(parent), items(new QMenu(this))
{
    setFocusPolicy(Qt::StrongFocus);
}

void VELMImageViewPopUpButton::selectItem(QAction* item)
{
    const QList<QAction*> actions = items->actions();
    // All marks are cleared first because a checkable action toggles its own mark when chosen,
    // which would otherwise leave two items checked.
    for (QAction* action : actions) {
        action->setCheckable(true);
        action->setChecked(false);
    }
    if (item && actions.contains(item)) {
        item->setChecked(true);
        selected = item;
        return;
    }
    selected = actions.isEmpty() ? nullptr : actions.first();
}

void VELMImageViewPopUpButton::selectItemAtIndex(int index)
{
    const QList<QAction*> actions = items->actions();
    if (index >= 0 && index < actions.size())
        selectItem(actions.at(index));
}

void VELMImageViewPopUpButton::selectItemWithTag(int tag)
{
    // An item that was never tagged counts as tag 0, and the first match wins.
    for (QAction* action : items->actions()) {
        if (VELMPopUpButton::tagOfItem(action) == tag) {
            selectItem(action);
            return;
        }
    }
    selectItem(nullptr);
}

int VELMImageViewPopUpButton::selectedItemIndex() const
{
    return selected ? static_cast<int>(items->actions().indexOf(selected.data())) : -1;
}

void VELMImageViewPopUpButton::removeAllItems()
{
    items->clear();
    // QMenu::clear deletes only actions the menu owns; one owned elsewhere lives on, and the
    // guarded pointer would still hold it.
    selected = nullptr;
}

void VELMImageViewPopUpButton::removeItem(QAction* item)
{
    if (!item)
        return;
    items->removeAction(item);
    // removeAction does not delete the item, so the guarded pointer does not reset by itself.
    if (selected == item)
        selected = nullptr;
}

void VELMImageViewPopUpButton::addItem(QAction* item)
{
    if (!item)
        return;
    items->addAction(item);
    // The first item of an empty menu becomes current at once. Later additions leave the selection
    // alone, even after removeItem has left none.
    if (items->actions().size() == 1)
        selectItem(item);
}

QAction* VELMImageViewPopUpButton::addItemWithTitle(const QString& title)
{
    auto* item = new QAction(title.isNull() ? QStringLiteral("") : title, items);
    addItem(item);
    return item;
}

void VELMImageViewPopUpButton::insertItem(QAction* item, int index)
{
    if (!item)
        return;
    const QList<QAction*> actions = items->actions();
    // An index outside the menu appends: with three items, both -1 and 3 put the new one last.
    items->insertAction(index >= 0 && index < actions.size() ? actions.at(index) : nullptr, item);
    if (items->actions().size() == 1)
        selectItem(item);
}

QAction* VELMImageViewPopUpButton::lastItem() const
{
    return VELMNSMenuAdditions::lastItem(items);
}

void VELMImageViewPopUpButton::setImage2(const QImage& image)
{
    if (image.isNull() || image.size() == preferred) {
        setImage(image);
        return;
    }
    // Scaled once, to the preferred size of this moment; changing that size later does not rescale
    // the stored image.
    setImage(image.scaled(preferred, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void VELMImageViewPopUpButton::showMenu()
{
    if (!isEnabled() || items->actions().isEmpty())
        return;
    items->exec(mapToGlobal(QPoint(0, 0)), selected);
}

void VELMImageViewPopUpButton::mousePressEvent(QMouseEvent*)
{
    showMenu();
}

void VELMImageViewPopUpButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        showMenu();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VELMImageViewPopUpButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width(), h = height();
    painter.fillRect(rect(), Qt::white);
    if (!shown.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The proportions are kept here: an 80×20 image in a preferred 40×20 is drawn at 40×10,
        // and in a 60×30 widget it starts at (10, 10). The origin is rounded so that the image
        // starts on a whole pixel.
        const QSizeF fitted = QSizeF(shown.size()).scaled(QSizeF(preferred), Qt::KeepAspectRatio);
        const QPointF origin((w - fitted.width()) / 2, (h - fitted.height()) / 2);
        painter.drawImage(QRectF(QPointF(qRound(origin.x()), qRound(origin.y())), fitted), shown);
    }
    // A sunken field: darkest along the top, light inner sides, a pale bottom line.
    auto line = [&](double level, int x1, int y1, int x2, int y2) {
        painter.setPen(QColor::fromRgbF(float(level), float(level), float(level)));
        painter.drawLine(x1, y1, x2, y2);
    };
    // Later lines paint over earlier ones, so the bottom and top edges own the corners. They are
    // drawn before antialiasing is turned on, which keeps them one pixel sharp.
    line(0.764706, 0, 1, 0, h - 1);
    line(0.764706, w - 1, 1, w - 1, h - 1);
    line(0.941176, 1, 2, 1, h - 2);
    line(0.941176, w - 2, 2, w - 2, h - 2);
    line(0.866667, 0, h - 1, w - 1, h - 1);
    line(0.764706, 0, 1, w - 1, 1);
    line(0.486275, 0, 0, w - 1, 0);
    // The down arrow in the bottom-right corner.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(60, 60, 60));
    // In a 50×30 widget the corner is (39, 19) and the triangle runs (40, 22), (47, 22), (43.5,
    // 26), pointing down.
    const QPointF corner(w - 11, h - 11);
    const QPointF arrow[3] = {corner + QPointF(1, 3), corner + QPointF(8, 3), corner + QPointF(4.5, 7)};
    painter.drawPolygon(arrow, 3);
}
