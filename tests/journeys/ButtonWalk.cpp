#include "journeys/ButtonWalk.h"

#include "interface/views/QKAlert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDockWidget>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>

namespace journey {

namespace {

using walks::Seen;

// Whether the layout holds the widget, however deep.
bool holds(QLayout* layout, const QWidget* widget)
{
    for (int at = 0; layout && at < layout->count(); ++at)
        if (QLayoutItem* item = layout->itemAt(at); item->widget() == widget || holds(item->layout(), widget))
            return true;
    return false;
}

// The text of the form label on the row that holds the widget, in any form of the window.
QString formLabelOf(const QWidget* window, const QWidget* widget)
{
    for (const QFormLayout* form : window->findChildren<QFormLayout*>())
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
            QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
            auto* text = label ? qobject_cast<QLabel*>(label->widget()) : nullptr;
            if (text && field && (field->widget() == widget || holds(field->layout(), widget)))
                return text->text().remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed();
        }
    return QString();
}

// A control as a person knows it: what it shows, else what it says to a screen reader or in its tip.
QString nameOf(const QAbstractButton* button)
{
    // An alert's answer held back by a countdown shows the seconds left, not its name.
    const auto* answer = qobject_cast<const QKAlertButton*>(button);
    QString name = answer && !answer->postCountdownTitle().isEmpty() ? answer->postCountdownTitle() : button->text();
    name.remove(QLatin1Char('&'));
    name = name.trimmed();
    if (name.endsWith(QStringLiteral("...")))
        name.chop(3);
    if (name.isEmpty())
        name = button->accessibleName();
    if (name.isEmpty())
        name = button->toolTip();
    // The icon of a field (a search field's menu) is known by the field.
    if (auto* field = qobject_cast<QLineEdit*>(button->parentWidget()); name.isEmpty() && field)
        name = (field->placeholderText().isEmpty() ? field->objectName() : field->placeholderText())
            + QStringLiteral(" field's icon");
    // A control a form's label names (a colour well on its row).
    if (name.isEmpty() && button->window())
        name = formLabelOf(button->window(), button);
    if (name.isEmpty())
        name = button->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(button->metaObject()->className());
    // A button of a drawer is known by the drawer it is in.
    for (const QWidget* above = button->parentWidget(); above; above = above->parentWidget())
        if (auto* drawer = qobject_cast<const QDockWidget*>(above))
            return drawer->windowTitle() + QStringLiteral(" drawer: ") + name;
    return name;
}

// A segment is a button of an exclusive group; one already chosen is in effect already.
bool chosenAlready(const QAbstractButton* button)
{
    return button->isCheckable() && button->isChecked()
        && (button->autoExclusive() || (button->group() && button->group()->exclusive()));
}

// The controls of the window a person can press, by name (two of one name told apart by their order): visible and
// enabled push buttons, tool buttons and segments. Check boxes and radio buttons choose, they do not command.
QList<QPair<QString, QPointer<QAbstractButton>>> pressable(Journey& j, const QPointer<QWidget>& window)
{
    return j.gui([window] {
        QList<QPair<QString, QPointer<QAbstractButton>>> controls;
        if (!window)
            return controls;
        QStringList names;
        for (auto* button : window->findChildren<QAbstractButton*>()) {
            if (button->window() != window || !button->isVisible() || !button->isEnabled()
                || qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button) || chosenAlready(button))
                continue;
            const QString shown = nameOf(button);
            QString name = shown;
            if (const qsizetype same = names.count(shown); same > 0)
                name += QStringLiteral(" (%1)").arg(same + 1);
            names << shown;
            controls.append({ name, QPointer<QAbstractButton>(button) });
        }
        return controls;
    });
}

QPointer<QAbstractButton> controlNamed(Journey& j, const QPointer<QWidget>& window, const QString& name)
{
    for (const auto& [found, button] : pressable(j, window))
        if (found == name)
            return button;
    return nullptr;
}

// The menu a press opened, and its enabled items by title.
QPointer<QMenu> openMenu(Journey& j)
{
    return j.gui([] { return QPointer<QMenu>(qobject_cast<QMenu*>(QApplication::activePopupWidget())); });
}

void closeMenus(Journey& j)
{
    for (int open = 0; open < 4 && openMenu(j); ++open)
        j.press(Qt::Key_Escape);
}

QStringList menuItems(Journey& j, const QPointer<QMenu>& menu)
{
    return j.gui([menu] {
        QStringList items;
        if (menu)
            for (QAction* item : menu->actions())
                if (!item->isSeparator() && item->isVisible() && item->isEnabled() && !item->menu()
                    && !(item->isCheckable() && item->isChecked()))
                    items << item->text().remove(QLatin1Char('&'));
        return items;
    });
}

// Whether the front window is an alert (a dialog of its own loop), and its answers.
struct Alert {
    QString title;
    QStringList answers;
};

Alert alertInFront(Journey& j)
{
    const QPointer<QWidget> front = j.frontWindowWidget();
    const QString title = j.frontWindowTitle();
    return j.gui([front, title] {
        Alert alert;
        if (!front || front->findChildren<QKAlertButton*>().isEmpty())
            return alert;
        alert.title = title;
        // An answer held back for a moment (a countdown before a removal) is walked once it can be pressed.
        for (auto* button : front->findChildren<QKAlertButton*>())
            if (button->isVisible())
                alert.answers << nameOf(button);
        return alert;
    });
}

// The answers of an alert that only decline: they close it and leave everything as it was.
bool declines(const QString& answer)
{
    static const QStringList declining { "Cancel", "No", "Later", "Don't Save", "Not Now", "Close" };
    return declining.contains(answer);
}

// The look after a press, less what any click does: a button a click gave the keyboard to has not thereby done
// anything.
Seen lookAfter(Journey& j, const Seen& before, const QPointer<QAbstractButton>& pressed)
{
    Seen after = walks::look(j);
    if (pressed && j.gui([pressed] { return QApplication::focusWidget() == pressed.data(); }))
        after.focus = before.focus;
    return after;
}

struct Walker {
    Journey& j;
    ButtonWalk& walk;
    QPointer<QWidget> home;
    QString homeKey;
    Seen homeLook;
    // The alerts the presses brought up: the control that raised each, its answers.
    QList<QPair<QString, Alert>> alerts;

    bool homeShown()
    {
        return j.gui([this] { return home && home->isVisible(); });
    }

    // After a press, waits for what it brings and tells whether anything changed against the look and the stored
    // state before it.
    bool changedSince(const Seen& before, const QString& storedBefore, const QPointer<QAbstractButton>& pressed = nullptr)
    {
        return walks::changesSoon(j, [&] {
            return openMenu(j) || !home || !(lookAfter(j, before, pressed) == before) || walks::stored(j) != storedBefore
                || !homeShown();
        });
    }

    // Answers what the press opened and brings the window back as it was.
    void comeBack(const QString& what)
    {
        for (int round = 0; round < 8 && j.frontWindowKey() != homeKey && walks::frontIsAnswerable(j); ++round) {
            if (!walks::answerFront(j, walk.answers, what))
                break;
            walks::settle(j);
        }
        if (walk.reset && (!homeShown() || !(walks::look(j) == homeLook))) {
            walk.reset();
            home = j.frontWindowWidget();
            homeKey = j.frontWindowKey();
            homeLook = walks::look(j);
        }
    }

    // Presses the control named and gives it, held from before the press (a press that closes its window may take
    // the button with it, and the pointer goes null); none when it is no longer there to press (a press before took
    // it away).
    std::optional<QPointer<QAbstractButton>> press(const QString& name)
    {
        const QPointer<QAbstractButton> control = controlNamed(j, home, name);
        if (!control)
            return std::nullopt;
        j.clickControl(QPointer<QWidget>(control.data()), name);
        return control;
    }

    // Whether the walk leaves this press alone; listed with its reason when it does.
    bool listedAsLeftAlone(const QString& what)
    {
        if (!walk.leftAlone.contains(what))
            return false;
        walk.pressed << QStringLiteral("%1: left alone (%2)").arg(what, walk.leftAlone.value(what));
        return true;
    }

    void judge(const QString& what, bool changed, const QString& outcome)
    {
        walk.pressed << QStringLiteral("%1: %2").arg(what, changed ? outcome : QStringLiteral("nothing"));
        if (!changed)
            walk.idle << what;
    }

    // What a press did, named for the list.
    QString outcomeOf(const Seen& before, const QString& storedBefore)
    {
        if (openMenu(j))
            return QStringLiteral("opens a menu");
        if (!homeShown())
            return QStringLiteral("closes the window");
        if (const Alert alert = alertInFront(j); !alert.answers.isEmpty())
            return QStringLiteral("asks \"%1\"").arg(j.frontWindowTitle());
        if (j.frontWindowKey() != homeKey)
            return QStringLiteral("opens \"%1\"").arg(j.frontWindowTitle());
        if (walks::stored(j) != storedBefore)
            return QStringLiteral("stores a change");
        return walks::look(j).windows == before.windows ? QStringLiteral("changes the window")
                                                        : QStringLiteral("changes the windows");
    }

    void pressControl(const QString& name)
    {
        if (listedAsLeftAlone(name))
            return;
        const Seen before = walks::look(j);
        const QString storedBefore = walks::stored(j);
        const std::optional<QPointer<QAbstractButton>> pressed = press(name);
        if (!pressed) {
            walk.pressed << QStringLiteral("%1: gone before its turn").arg(name);
            return;
        }
        const bool changed = changedSince(before, storedBefore, *pressed);
        const QString outcome = changed ? outcomeOf(before, storedBefore) : QString();
        judge(name, changed, outcome);
        if (const QPointer<QMenu> menu = openMenu(j)) {
            const QStringList items = menuItems(j, menu);
            closeMenus(j);
            for (const QString& item : items)
                pressMenuItem(name, item);
        } else if (const Alert alert = alertInFront(j); !alert.answers.isEmpty()) {
            alerts.append({ name, alert });
        }
        comeBack(name);
    }

    // The items of a button's menu are its commands: each is chosen in turn and held to the same rule.
    void pressMenuItem(const QString& name, const QString& item)
    {
        const QString what = name + QStringLiteral(" > ") + item;
        if (listedAsLeftAlone(what))
            return;
        comeBack(what);
        const Seen before = walks::look(j);
        const QString storedBefore = walks::stored(j);
        if (!press(name))
            return;
        const QPointer<QMenu> menu = openMenu(j);
        const QPoint at = j.gui([menu, item] {
            if (menu)
                for (QAction* action : menu->actions())
                    if (action->text().remove(QLatin1Char('&')) == item)
                        return menu->actionGeometry(action).center();
            return QPoint(-1, -1);
        });
        if (!menu || at.x() < 0) {
            closeMenus(j);
            walk.pressed << QStringLiteral("%1: gone before its turn").arg(what);
            return;
        }
        j.clickControl(QPointer<QWidget>(menu.data()), what, at);
        const bool changed = changedSince(before, storedBefore);
        judge(what, changed, changed ? outcomeOf(before, storedBefore) : QString());
        closeMenus(j);
        comeBack(what);
    }

    // Each answer of an alert a press brought up, but those that only decline, taken in turn: the answer has to do
    // more than close its alert.
    void walkAlert(const QString& opener, const Alert& alert)
    {
        for (const QString& answer : alert.answers) {
            const QString what = QStringLiteral("%1 > \"%2\" > %3").arg(opener, alert.title, answer);
            if (declines(answer)) {
                walk.pressed << QStringLiteral("%1: declines").arg(what);
                continue;
            }
            if (listedAsLeftAlone(what))
                continue;
            comeBack(what);
            const Seen before = walks::look(j);
            const QString storedBefore = walks::stored(j);
            if (!press(opener)) {
                walk.pressed << QStringLiteral("%1: gone before its turn").arg(what);
                continue;
            }
            walks::settle(j);
            j.waitUntil([&] {
                const QPointer<QWidget> front = j.frontWindowWidget();
                for (auto* button : front ? front->findChildren<QKAlertButton*>() : QList<QKAlertButton*>())
                    if (nameOf(button) == answer && !button->isEnabled())
                        return false;
                return true;
            }, QStringLiteral("the answer \"%1\" to be offered").arg(answer));
            if (alertInFront(j).answers != alert.answers) {
                walk.pressed << QStringLiteral("%1: the alert did not come again").arg(what);
                comeBack(what);
                continue;
            }
            j.button(answer);
            const bool changed = changedSince(before, storedBefore);
            judge(what, changed, changed ? outcomeOf(before, storedBefore) : QString());
            comeBack(what);
        }
    }
};

} // namespace

void walkButtons(Journey& j, ButtonWalk& walk)
{
    Walker walker { j, walk, j.frontWindowWidget(), j.frontWindowKey(), walks::look(j), {} };
    QStringList names;
    for (const auto& [name, button] : pressable(j, walker.home))
        names << name;
    walk.buttons = names;
    ASSERT_FALSE(names.isEmpty()) << "no button to press in " << walk.window.toStdString();
    for (const QString& name : names)
        walker.pressControl(name);
    for (const auto& [opener, alert] : walker.alerts)
        walker.walkAlert(opener, alert);
    std::printf("%s\n", ("The buttons of " + walk.window + ":\n  " + walk.pressed.join("\n  ")).toUtf8().constData());
    SCOPED_TRACE(("windows answered: " + walk.answers.answered.join(" | ")).toStdString());
    EXPECT_TRUE(walk.idle.isEmpty()) << "buttons of " << walk.window.toStdString()
                                     << " that did nothing: " << walk.idle.join(", ").toStdString();
    EXPECT_TRUE(walk.answers.speechless.isEmpty())
        << "buttons whose alert said nothing: " << walk.answers.speechless.join(", ").toStdString();
}

} // namespace journey
