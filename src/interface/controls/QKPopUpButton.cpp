/*
 * A combo box that selects items by typed name, can show a text other than its current item's, and
 * finds items by tag or represented object; small menu helpers follow. Typed characters gather in
 * a buffer, and a single-shot timer restarted by each key runs the search once typing pauses. One
 * switch, shared by all buttons and kept current from the user defaults, turns this off and leaves
 * the keys to the plain combo box.
 */
#include "interface/controls/QKPopUpButton.h"

#include "interface/controls/QKKVOClassShim.h"
#include "interface/views/VELMKeyText.h"
#include "platform/LWUserDefaults.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QStylePainter>

namespace {

const QString switchKey = QStringLiteral("QKPopUpButtonUseCustomTypeSelectionDelay");
// Tags sit one role above Qt::UserRole, where the combo box keeps the represented object, so an
// item can carry both.
constexpr int tagRole = Qt::UserRole + 1;
bool customDelay = true;

// Read once at first use, then followed while the program runs: a removed value reads as off.
void loadSwitch()
{
    static QKKVOClassShim* shim = nullptr;
    if (shim)
        return;
    LWUserDefaults& defaults = LWUserDefaults::standardUserDefaults();
    // A key that is not set at this first read leaves the switch at its initial true.
    if (defaults.objectForKey(switchKey).isValid())
        customDelay = defaults.boolForKey(switchKey);
    shim = new QKKVOClassShim(defaults, switchKey, [] {
        customDelay = LWUserDefaults::standardUserDefaults().boolForKey(switchKey, false);
    }, qApp);
}

} // namespace

QKPopUpButton::QKPopUpButton(QWidget* parent) : QComboBox(parent)
{
    loadSwitch();
    pending.setSingleShot(true);
    connect(&pending, &QTimer::timeout, this, &QKPopUpButton::typeSelect);
}

bool QKPopUpButton::useCustomTypeSelectionDelay()
{
    loadSwitch();
    return customDelay;
}

void QKPopUpButton::forget()
{
    typed.clear();
}

bool QKPopUpButton::event(QEvent* event)
{
    // Tab first searches what was typed, then moves the focus as usual.
    if (event->type() == QEvent::KeyPress && useCustomTypeSelectionDelay()) {
        // Tab is caught here because QWidget::event may use it to move the focus before
        // keyPressEvent is called.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            // Stopping the timer keeps the same search from running again after the focus has
            // moved.
            pending.stop();
            typeSelect();
            forget();
        }
    }
    return QComboBox::event(event);
}

void QKPopUpButton::keyPressEvent(QKeyEvent* event)
{
    if (!useCustomTypeSelectionDelay()) {
        QComboBox::keyPressEvent(event);
        return;
    }
    // Shift or AltGr on the way to a capital or an accent is part of the name being typed, not its end.
    if (VELMKeyText::isModifierAlone(event)) {
        event->ignore();
        return;
    }
    pending.stop();
    // The buffer outlives a search, so a key within a second extends the name: "a" then "b" looks
    // for "ab", but after 1.2 seconds only for "b".
    if (lastKey.isValid() && lastKey.elapsed() > 1000)
        forget();
    const QString characters = event->text();
    if (characters.isEmpty()) {
        forget();
        QComboBox::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    const bool special = key == Qt::Key_Enter || key == Qt::Key_Return || key == Qt::Key_Tab
        || key == Qt::Key_Backtab || key == Qt::Key_Escape || key == Qt::Key_Space || key == Qt::Key_Up
        || key == Qt::Key_Down;
    // A space continues a name already begun, as in "New York"; with nothing typed it goes to the
    // combo box like the other special keys.
    if (special && !(key == Qt::Key_Space && !typed.isEmpty())) {
        forget();
        QComboBox::keyPressEvent(event);
        return;
    }
    typed += characters;
    // The delay is in seconds, the timer in milliseconds: 0.25 would give 250.
    pending.start(qRound(delay * 1000));
    lastKey.start();
    event->accept();
}

void QKPopUpButton::typeSelect()
{
    if (typed.isEmpty())
        return;
    // The first match in item order wins; a pull-down button's item 0 is passed over.
    for (int i = pullsDown_ ? 1 : 0; i < count(); ++i) {
        if (itemText(i).startsWith(typed, Qt::CaseInsensitive)) {
            setCurrentIndex(i);
            // setCurrentIndex does not emit activated, so it is sent here for listeners that wait
            // for a user's choice.
            Q_EMIT activated(i);
            return;
        }
    }
}

void QKPopUpButton::mousePressEvent(QMouseEvent* event)
{
    pending.stop();
    forget();
    QComboBox::mousePressEvent(event);
}

void QKPopUpButton::setDisplayString(const QString& text)
{
    display = text;
    update();
}

void QKPopUpButton::paintEvent(QPaintEvent* event)
{
    // Only a null string restores normal drawing; an empty, non-null one shows a blank label.
    if (display.isNull()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = display;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

int QKPopUpButton::indexOfItemWithTag(int tag) const
{
    return findData(tag, tagRole);
}

int QKPopUpButton::indexOfItemWithRepresentedObject(const QVariant& object) const
{
    // An invalid object matches the first item that has no represented object.
    for (int i = 0; i < count(); ++i) {
        if (itemData(i) == object)
            return i;
    }
    return -1;
}

void QKPopUpButton::selectItemWithRepresentedObject(const QVariant& object)
{
    const int index = indexOfItemWithRepresentedObject(object);
    if (index >= 0)
        setCurrentIndex(index);
}

QVariant QKPopUpButton::selectedRepresentedObject() const
{
    return currentIndex() >= 0 ? itemData(currentIndex()) : QVariant();
}

void QKPopUpButton::addItemWithTag(const QString& title, int tag, const QVariant& representedObject)
{
    addItem(title, representedObject);
    setItemData(count() - 1, tag, tagRole);
}

namespace VELMNSMenuAdditions {

void setItems(QMenu* menu, const QList<QAction*>& actions)
{
    // clear deletes actions the menu owns, so the new list must not contain any of those.
    menu->clear();
    addItems(menu, actions);
}

void addItems(QMenu* menu, const QList<QAction*>& actions)
{
    // addAction with an existing action does not take ownership; the actions stay with their
    // owners.
    for (QAction* action : actions)
        menu->addAction(action);
}

QAction* lastItem(const QMenu* menu)
{
    const QList<QAction*> actions = menu->actions();
    return actions.isEmpty() ? nullptr : actions.last();
}

} // namespace VELMNSMenuAdditions
