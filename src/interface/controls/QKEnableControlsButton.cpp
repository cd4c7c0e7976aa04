/*
 * Draws a button as a check box and passes its state on to other widgets. A click, a key or
 * setState changes the checked state, toggled then runs sync, and sync restacks the button,
 * enables or disables the controls and moves the focus. The widgets are held by QPointer and not
 * owned, so one deleted elsewhere reads as null and is skipped.
 */
#include "interface/controls/QKEnableControlsButton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

QKEnableControlsButton::QKEnableControlsButton(QWidget* parent)
    : QKEnableControlsButton(QString(), parent)
{
}

QKEnableControlsButton::QKEnableControlsButton(const QString& title, QWidget* parent)
    : VELMButton(parent)
{
    setText(title);
    setCheckable(true);
    setFlat(true);
    // A check box is never the button Return presses: Return goes on to the window's default button.
    setAutoDefault(false);
    // A check box keeps its look in the background: only images fade.
    setDimsInBackground(false);
    connect(this, &QAbstractButton::toggled, this, [this] { sync(); });
}

void QKEnableControlsButton::setControlsToEnableWhenOn(const QList<QWidget*>& list)
{
    // Widgets left out of the new list keep the enabled state they last had.
    controls.clear();
    for (QWidget* control : list)
        if (control)
            controls.append(control);
    for (const QPointer<QWidget>& control : std::as_const(controls))
        control->setEnabled(state() == 1);
}

QList<QWidget*> QKEnableControlsButton::controlsToEnableWhenOn() const
{
    QList<QWidget*> list;
    for (const QPointer<QWidget>& control : controls)
        if (control)
            list.append(control);
    return list;
}

void QKEnableControlsButton::setViewToMoveBehindWhenOn(QWidget* view)
{
    moveBehind = view;
    if (view && state() == 1 && parentWidget())
        stackUnder(view);
}

void QKEnableControlsButton::setState(int value)
{
    // Any value but 1 means off, so 2 on a checked box turns it off. setChecked emits no toggled
    // when nothing changes, hence the direct sync.
    if ((value == 1) == isChecked()) {
        sync();
        return;
    }
    setChecked(value == 1); // toggled runs sync
}

void QKEnableControlsButton::sync()
{
    const bool on = state() == 1;
    if (moveBehind && parentWidget()) {
        if (on)
            stackUnder(moveBehind);
        else
            raise();
    }
    for (const QPointer<QWidget>& control : std::as_const(controls))
        if (control)
            control->setEnabled(on);
    // This comes after the enabling loop because the view may be one of those controls, and a
    // disabled one is passed over.
    if (on && focusWhenOn && focusWhenOn->focusPolicy() != Qt::NoFocus && focusWhenOn->isEnabled())
        focusWhenOn->setFocus(Qt::OtherFocusReason);
}

QSize QKEnableControlsButton::sizeHint() const
{
    QStyleOptionButton option;
    option.initFrom(this);
    option.text = text();
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, option.text);
    return style()->sizeFromContents(QStyle::CT_CheckBox, &option, text, this);
}

bool QKEnableControlsButton::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void QKEnableControlsButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    // initFrom knows nothing of a button's checked or pressed state, so both are added by hand.
    option.initFrom(this);
    option.text = text();
    option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
    if (isDown())
        option.state |= QStyle::State_Sunken;
    painter.drawControl(QStyle::CE_CheckBox, option);
}
