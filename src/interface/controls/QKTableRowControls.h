#pragma once

#include "interface/controls/QKTextField.h"
#include "interface/views/VELMViewBasedTableView.h"

// What the text field and the combo box of a table row share: a click in an unselected row selects the row and
// does not edit, a second click edits; Return, Tab and Backtab hand the end of editing to the kit table around
// them; a row's text draws white and bold while the row is selected. Outside a kit table the control is an
// ordinary field that ends its own editing.
class QKTableRowControlBehavior {
public:
    explicit QKTableRowControlBehavior(QLineEdit* field, VELMRowControl* control);

    // True when the press was the row's (it selected the row); the field must then leave it alone.
    bool mousePress();
    // True when the key ended editing through the table.
    bool keyPress(QKeyEvent* event, bool listOpen);
    // True when the behaviour drew the field (not editing); otherwise the field draws itself.
    bool paint();

private:
    QLineEdit* field;
    VELMRowControl* control;
};

class QKTableRowViewTextField : public QKTextField, public VELMRowControl {
    Q_OBJECT
public:
    explicit QKTableRowViewTextField(QWidget* parent = nullptr);

    QWidget* rowControlWidget() override { return this; }
    bool rowControlAcceptsEditing() const override { return isEnabled() && !isReadOnly(); }
    void finishRowControlEditing() override { }

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QKTableRowControlBehavior behavior;
};

class QKTableRowViewComboBox : public QKComboBox, public VELMRowControl {
    Q_OBJECT
public:
    explicit QKTableRowViewComboBox(QWidget* parent = nullptr);

    QWidget* rowControlWidget() override { return this; }
    bool rowControlAcceptsEditing() const override { return isEnabled() && !isReadOnly(); }
    // Closes the list and takes the chosen item's spelling.
    void finishRowControlEditing() override { endEditing(); }

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QKTableRowControlBehavior behavior;
};
