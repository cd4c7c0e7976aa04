/*
 * Builds and adjusts the parts of a sheet, and holds controls and menus disabled while one is up.
 * The layout helpers limit a day field, make radio groups and the closing row, and shift
 * hand-placed views when one of them changes height. Controls and menus both follow the order
 * save, disable, restore: control states travel through the caller as a list, while menu states
 * stay in one process-wide table keyed by title. The menu functions act on the bar last given to
 * LGRSetMainMenu.
 */
#include "interface/controls/LGRSheetControls.h"

#include "foundation/LGRSheetFunctions.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <functional>

void LGRClampDayFieldToMonth(QSpinBox* field, int month, int year)
{
    if (!field)
        return;
    const int days = LGRSheetFunctions::daysInMonthForDayField(month, year);
    if (field->value() > days)
        field->setValue(days);
    // Set even when the day already fits, so the limit rises again after a short month: 31 in a
    // 30-day month becomes 30 with maximum 30, and a 31-day month then allows 31 while the value
    // stays 30.
    field->setMaximum(days);
}

QButtonGroup* LGRRadioGroup(QWidget* owner, QBoxLayout* into, const QList<std::pair<int, QString>>& cells)
{
    auto* group = new QButtonGroup(owner);
    for (const auto& [tag, title] : cells) {
        auto* button = new QRadioButton(title);
        // The tag becomes the id that LGRSelectRadioTag looks up. It must not be -1, which makes
        // Qt assign an id of its own. The group belongs to the owner, the buttons to the widget
        // that carries the layout.
        group->addButton(button, tag);
        into->addWidget(button);
    }
    return group;
}

void LGRSelectRadioTag(QButtonGroup* group, int tag)
{
    if (QAbstractButton* button = group->button(tag))
        button->setChecked(true);
}

// Both pointers are outputs and are overwritten. The row and its buttons have no parent until the
// caller adds the row to a widget's layout.
QHBoxLayout* LGROKCancelRow(QPushButton*& ok, QPushButton*& cancel)
{
    auto* buttons = new QHBoxLayout;
    cancel = new QPushButton(QCoreApplication::translate("OrlixKit", "Cancel"));
    ok = new QPushButton(QCoreApplication::translate("OrlixKit", "OK"));
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    return buttons;
}

namespace {

// Moves every visible view of the page that starts at or below `bottom` by `delta`, and grows the page and the
// window holding it by `delta` with their top edges in place.
void moveViewsBelowAndGrow(QWidget* page, const QWidget* except, int bottom, int delta)
{
    if (delta == 0)
        return;
    for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Visibility is asked relative to the page, so this also works before the page is on
        // screen. For an old view at y 40, 60 high, replaced by one 100 high, bottom is 100 and
        // delta 40: a view at y 100 goes to 140, one at y 90 stays.
        if (child != except && !child->isWindow() && child->isVisibleTo(page) && child->y() >= bottom)
            child->move(child->x(), child->y() + delta);
    }
    QWidget* window = page->window();
    // Children of a page are placed by hand; the page grows itself unless it is the window.
    if (window != page)
        page->resize(page->width(), page->height() + delta);
    window->resize(window->width(), window->height() + delta);
}

} // namespace

void LGRResizeSheetView(QWidget* oldView, QWidget* newView, QWidget* page, QWidget* newFirstKeyView,
    QWidget* newLastKeyView, QWidget* previousKeyView, QWidget* nextKeyView)
{
    if (!oldView || !newView || !page || oldView == newView)
        return;
    const QRect old = oldView->geometry();
    // Hidden before the shift, so the old view is passed over and keeps its place for a later swap
    // back. Its geometry is read first because the new view needs it.
    oldView->hide();
    moveViewsBelowAndGrow(page, newView, old.y() + old.height(), newView->height() - old.height());
    // Parent first: reparenting resets the position and hides the view, so move and show have to
    // follow, and the tab order below needs both views in one window.
    newView->setParent(page);
    newView->move(old.topLeft());
    newView->show();
    if (previousKeyView && newFirstKeyView)
        QWidget::setTabOrder(previousKeyView, newFirstKeyView);
    if (newLastKeyView && nextKeyView)
        QWidget::setTabOrder(newLastKeyView, nextKeyView);
}

void LGRSetSheetViewHeight(QWidget* view, QWidget* page, int height)
{
    if (!view || !page)
        return;
    const QRect old = view->geometry();
    const int delta = height - old.height();
    // The view itself is excluded, since one of zero height has its top at bottom and would be
    // moved along with those below it.
    moveViewsBelowAndGrow(page, view, old.y() + old.height(), delta);
    view->resize(old.width(), height);
}

void LGRSheetWillBegin(QWidget*) { }

void LGRSheetDidEnd(QWidget*) { }

namespace {

// What a user can operate: buttons, pop-ups and combo boxes, text fields, steppers and sliders.
bool isControl(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget)
        || qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const QAbstractSlider*>(widget);
}

// Compares meta-objects, so a subclass fails here although qobject_cast accepts it. A subclass
// without Q_OBJECT shares its base's meta-object and still counts as exact.
bool isExactly(const QWidget* widget, const QMetaObject& meta)
{
    return widget->metaObject() == &meta;
}

// The view's own children that are widgets, in order, then theirs: depth first as the states are kept.
void walkControls(QWidget* view, const std::function<void(QWidget*)>& visit)
{
    for (QObject* child : view->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // A child window, such as a dialog, is skipped with everything below it.
        if (!widget || widget->isWindow())
            continue;
        if (isControl(widget))
            visit(widget);
        // A control's own children are walked too, so the line edit inside a spin box gets an
        // entry of its own. The visitor must not add or remove children, as the child list is
        // being iterated.
        walkControls(widget, visit);
    }
}

} // namespace

// Call it before LGRDisableControls; afterwards every control would be recorded as disabled.
std::optional<QList<LGRControlState>> LGRSaveControlStates(QWidget* view)
{
    QList<LGRControlState> states;
    if (view) {
        walkControls(view, [&states](QWidget* control) {
            LGRControlState state;
            state.object = control;
            state.isEnabled = control->isEnabled();
            if (auto* button = qobject_cast<QAbstractButton*>(control))
                state.isHighlighted = button->isDown();
            if (isExactly(control, QComboBox::staticMetaObject)) {
                state.className = QStringLiteral("NSPopUpButton");
                state.selectedItem = static_cast<QComboBox*>(control)->currentIndex();
            } else if (isExactly(control, QPushButton::staticMetaObject) || isExactly(control, QCheckBox::staticMetaObject)
                || isExactly(control, QRadioButton::staticMetaObject)) {
                state.className = QStringLiteral("NSButton");
                auto* button = static_cast<QAbstractButton*>(control);
                const auto* box = qobject_cast<QCheckBox*>(control);
                // A check box can also be partially checked (1), so its full state is kept; other
                // buttons store 2 for checked or 0 for unchecked.
                state.state = box ? int(box->checkState()) : int(button->isChecked() ? Qt::Checked : Qt::Unchecked);
            } else if (isExactly(control, QLineEdit::staticMetaObject)) {
                state.className = QStringLiteral("NSTextField");
                state.state = static_cast<QLineEdit*>(control)->text();
            }
            states.append(state);
        });
    }
    if (states.isEmpty())
        return std::nullopt;
    return states;
}

void LGRDisableControls(QWidget* view)
{
    if (view)
        walkControls(view, [](QWidget* control) { control->setEnabled(false); });
}

// Works from the saved list alone; the view is not consulted.
void LGRRestoreControlStates(QWidget*, const QList<LGRControlState>& states)
{
    for (const LGRControlState& state : states) {
        QWidget* control = state.object;
        if (!control)
            continue;
        control->setEnabled(state.isEnabled);
        auto* button = qobject_cast<QAbstractButton*>(control);
        if (button && state.isHighlighted)
            button->setDown(true);
        // The class name was given only to exact types when saving, so button is not null in this
        // branch and the line edit cast below holds.
        if (state.className == QLatin1String("NSButton")) {
            if (auto* box = qobject_cast<QCheckBox*>(control))
                box->setCheckState(static_cast<Qt::CheckState>(state.state.toInt()));
            else
                button->setChecked(state.state.toInt() != Qt::Unchecked);
        } else if (state.className == QLatin1String("NSTextField")) {
            static_cast<QLineEdit*>(control)->setText(state.state.toString());
        }
    }
}

// ---- The main menu ----------------------------------------------------------------------------------------------

namespace {

// Becomes null by itself when the menu bar is destroyed, and the functions below test for that.
QPointer<QMenuBar> theMainMenu;

// What a top-level menu and the menu bar's self-enabling were before a save; kept for the whole process.
struct MenuRecord {
    bool autoenablesItems = false;
    bool isEnabled = false;
};
// Created by the first disable or save. While it is null no menu has been held, and the enable and
// restore functions do nothing.
QHash<QString, MenuRecord>* menuStates = nullptr;

void makeMenuStates()
{
    if (!menuStates)
        menuStates = new QHash<QString, MenuRecord>;
}

QAction* topLevelItem(const QString& title)
{
    if (!theMainMenu || title.isNull())
        return nullptr;
    for (QAction* action : theMainMenu->actions()) {
        QString plain = action->text();
        // With the mnemonic mark removed, "&Edit" is found as "Edit"; the raw text is accepted as
        // well.
        plain.remove(QLatin1Char('&'));
        if (plain == title || action->text() == title)
            return action;
    }
    return nullptr;
}

void setAutoenables(bool on)
{
    if (theMainMenu)
        theMainMenu->setProperty("autoenablesItems", on);
}

QStringList titlesFromTheThird()
{
    QStringList titles;
    if (!theMainMenu)
        return titles;
    const QList<QAction*> actions = theMainMenu->actions();
    for (qsizetype i = 2; i < actions.size(); ++i)
        titles.append(actions.at(i)->text().remove(QLatin1Char('&')));
    return titles;
}

} // namespace

void LGRSetMainMenu(QMenuBar* menu)
{
    theMainMenu = menu;
}

QMenuBar* LGRMainMenu()
{
    return theMainMenu;
}

bool LGRMainMenuAutoenablesItems()
{
    if (!theMainMenu)
        return true;
    const QVariant value = theMainMenu->property("autoenablesItems");
    return !value.isValid() || value.toBool();
}

// Keeps no record of the earlier state. The self-enabling flag goes off as well, so that the
// validator does not enable the menu again.
void LGRDisableMainMenuItem(const QString& title)
{
    QAction* item = topLevelItem(title);
    if (!item)
        return;
    makeMenuStates();
    item->setEnabled(false);
    setAutoenables(false);
}

// Turns the menu and the self-enabling flag on whatever they were before; LGRRestoreMainMenuItem
// is the one that goes by the record.
void LGREnableMainMenuItem(const QString& title)
{
    QAction* item = topLevelItem(title);
    if (!item || !menuStates)
        return;
    item->setEnabled(true);
    setAutoenables(true);
}

void LGRSaveAndDisableMainMenuItem(const QString& title)
{
    QAction* item = topLevelItem(title);
    if (!item)
        return;
    makeMenuStates();
    // Recorded before anything is switched off. With the flag on at first, saving menus A and then
    // B records true for A but false for B. A second save of one title replaces its record, so
    // restore in between.
    menuStates->insert(title, MenuRecord { LGRMainMenuAutoenablesItems(), item->isEnabled() });
    item->setEnabled(false);
    setAutoenables(false);
}

void LGRRestoreMainMenuItem(const QString& title)
{
    QAction* item = topLevelItem(title);
    if (!item || !menuStates)
        return;
    const MenuRecord record = menuStates->value(title);
    item->setEnabled(record.isEnabled);
    setAutoenables(record.autoenablesItems);
}

void LGRSaveAndDisableMainMenuItems()
{
    for (const QString& title : titlesFromTheThird())
        LGRSaveAndDisableMainMenuItem(title);
}

void LGRRestoreMainMenuItems()
{
    // In reverse, so that the self-enabling flag ends as it was before the whole pass: the first record holds it.
    QStringList titles = titlesFromTheThird();
    std::reverse(titles.begin(), titles.end());
    // Following that example, B puts the flag to false and A, coming last, puts it back to true.
    for (const QString& title : titles)
        LGRRestoreMainMenuItem(title);
}
