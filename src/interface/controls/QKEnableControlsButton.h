#pragma once

#include "interface/controls/VELMButton.h"

#include <QList>
#include <QPointer>

// A check box that governs a group of controls: whenever its state is set, by a click, a key or code, the listed
// controls are enabled while it is on and disabled while it is off, the button can move just below a sibling view
// while it is on, and it can hand the keyboard focus to a view when it turns on.
class QKEnableControlsButton : public VELMButton {
    Q_OBJECT
public:
    explicit QKEnableControlsButton(QWidget* parent = nullptr);
    QKEnableControlsButton(const QString& title, QWidget* parent = nullptr);

    // Replaces the list and at once enables each listed control when the button is on, else disables it.
    void setControlsToEnableWhenOn(const QList<QWidget*>& controls);
    QList<QWidget*> controlsToEnableWhenOn() const;
    // Stores the sibling; when the button is on it goes just below that view among its siblings at once.
    void setViewToMoveBehindWhenOn(QWidget* view);
    QWidget* viewToMoveBehindWhenOn() const { return moveBehind; }
    void setViewToSetAsFirstResponderWhenOn(QWidget* view) { focusWhenOn = view; }
    QWidget* viewToSetAsFirstResponderWhenOn() const { return focusWhenOn; }

    // The state as a check box has it: 1 on, 0 off.
    int state() const { return isChecked() ? 1 : 0; }
    void setState(int state);
    // Brings the controls, the stacking and the focus in line with the state.
    void sync();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QList<QPointer<QWidget>> controls;
    QPointer<QWidget> moveBehind;
    QPointer<QWidget> focusWhenOn;
};
