#include "interface/controls/VELMPopUpButton.h"

#include "interface/controls/QKPopUpButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

constexpr const char* tagProperty = "velmTag";

// The accessible face of the kit's pop-up buttons: a menu button whose value is the selected item's title.
class VELMPopUpButtonAccessible : public QAccessibleWidget {
public:
    explicit VELMPopUpButtonAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ButtonMenu) { }
    QString text(QAccessible::Text t) const override
    {
        auto* button = static_cast<VELMPopUpButton*>(widget());
        if (t == QAccessible::Value) {
            const QAction* item = button->selectedItem();
            return item ? item->text() : QString();
        }
        if (t == QAccessible::Name && button->accessibleName().isEmpty())
            return button->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("VELMPopUpButton") && object && object->isWidgetType())
        return new VELMPopUpButtonAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

VELMPopUpButton::VELMPopUpButton(QWidget* parent) : VELMButton(parent), items(new QMenu(this))
{
    static const bool installed = [] {
        QAccessible::installFactory(&accessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    items->setTitle(QStringLiteral("Untitled"));
}

int VELMPopUpButton::tagOfItem(const QAction* item)
{
    const QVariant tag = item ? item->property(tagProperty) : QVariant();
    return tag.isValid() ? tag.toInt() : 0;
}

void VELMPopUpButton::setTagOfItem(QAction* item, int tag)
{
    if (item)
        item->setProperty(tagProperty, tag);
}

void VELMPopUpButton::selectItemAtIndex(int index)
{
    const QList<QAction*> actions = items->actions();
    if (index >= actions.size())
        return;
    for (QAction* action : actions) {
        action->setCheckable(true);
        action->setChecked(false);
    }
    selectionIndex = index < 0 ? -1 : index;
    if (index >= 0) {
        actions.at(index)->setChecked(true);
        setText(actions.at(index)->text());
    }
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, text());
        QAccessible::updateAccessibility(&event);
    }
}

void VELMPopUpButton::selectItemWithTag(int tag)
{
    const QAction* item = itemWithTag(tag);
    selectItemAtIndex(item ? static_cast<int>(items->actions().indexOf(item)) : -1);
}

QAction* VELMPopUpButton::selectedItem() const
{
    const QList<QAction*> actions = items->actions();
    return selectionIndex >= 0 && selectionIndex < actions.size() ? actions.at(selectionIndex) : nullptr;
}

int VELMPopUpButton::selectedTag() const
{
    const QAction* item = selectedItem();
    return item ? tagOfItem(item) : -1;
}

QAction* VELMPopUpButton::itemWithTag(int tag) const
{
    for (QAction* action : items->actions()) {
        if (tagOfItem(action) == tag)
            return action;
    }
    return nullptr;
}

void VELMPopUpButton::removeAllItems()
{
    items->clear();
    selectionIndex = -1;
}

void VELMPopUpButton::addItem(QAction* item)
{
    if (item)
        items->addAction(item);
}

QAction* VELMPopUpButton::addItemWithTitle(const QString& title)
{
    return items->addAction(title.isNull() ? QStringLiteral("") : title);
}

QAction* VELMPopUpButton::lastItem() const
{
    return VELMNSMenuAdditions::lastItem(items);
}

QPoint VELMPopUpButton::menuPosition(QAction** under) const
{
    if (pullDown) {
        if (under)
            *under = nullptr;
        const QPointF below = QPointF(0, height() + 4) + offset;
        return mapToGlobal(below.toPoint());
    }
    if (under)
        *under = selectedItem();
    return mapToGlobal(QPoint(0, 0));
}

void VELMPopUpButton::showMenu()
{
    if (!isEnabled())
        return;
    if (delegate)
        delegate->popUpButtonWillDisplayMenu(this, items);
    Q_EMIT menuAboutToShow();
    setDown(true);
    QAction* under = nullptr;
    const QPoint at = menuPosition(&under);
    items->exec(at, under);
    setDown(false);
}

void VELMPopUpButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return; // a right click never shows the item menu
    showMenu();
}

void VELMPopUpButton::mouseReleaseEvent(QMouseEvent*)
{
    setDown(false);
}

void VELMPopUpButton::keyPressEvent(QKeyEvent* event)
{
    if (!isEnabled())
        return;
    const QString text = event->text();
    if ((!text.isEmpty() && text.at(0) == QLatin1Char(' ')) || event->key() == Qt::Key_Up
        || event->key() == Qt::Key_Down) {
        showMenu();
        return;
    }
    VELMButton::keyPressEvent(event);
}
