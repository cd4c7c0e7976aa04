#pragma once

#include "interface/controls/QKTextField.h"
#include "interface/views/VELMViewBasedTableView.h"

#include <QKeyEvent>
#include <QMouseEvent>

// What the text field and the combo box of a table row share: a click in an unselected row selects the row and
// does not edit, a second click edits; Return, Tab and Backtab hand the end of editing to the kit table around
// them; a row's text draws white and bold while the row is selected. Outside a kit table the control is an
// ordinary field that ends its own editing.
class QKTableRowControlBehavior {
public:
    explicit QKTableRowControlBehavior(QLineEdit* field, VELMRowControl* control);

    // True when the press was the row's (it selected the row); the field must then leave it alone. A click in an
    // unselected row, in one of several selected rows, or with Shift or Ctrl held selects; a click in the row
    // selected alone edits.
    bool mousePress(const QMouseEvent* event);
    // True when the move or release belongs to a press that selected: the drag selects the rows it passes over.
    bool mouseMove(const QMouseEvent* event);
    bool mouseRelease();
    // True when the key ended editing through the table.
    bool keyPress(QKeyEvent* event, bool listOpen);
    // True when the behaviour drew the field (not editing); otherwise the field draws itself.
    bool paint();

private:
    QLineEdit* field;
    VELMRowControl* control;
    bool selecting = false;
};

// A field of the kit (text field or combo box) made a row control.
template <typename Field> class QKTableRowControl : public Field, public VELMRowControl {
public:
    explicit QKTableRowControl(QWidget* parent)
        : Field(parent)
        , behavior(this, this)
    {
        this->setViewMode(0);
    }

    QWidget* rowControlWidget() override { return this; }
    bool rowControlAcceptsEditing() const override { return this->isEnabled() && !this->isReadOnly(); }
    void finishRowControlEditing() override { }

protected:
    // Tab and Backtab reach a widget's focus chain before its key handler: the row control takes them first.
    bool event(QEvent* event) override
    {
        return (event->type() == QEvent::KeyPress && behavior.keyPress(static_cast<QKeyEvent*>(event), listIsOpen()))
            || Field::event(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (!behavior.mousePress(event))
            Field::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!behavior.mouseMove(event))
            Field::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!behavior.mouseRelease())
            Field::mouseReleaseEvent(event);
    }
    // A double click on a row not being edited is a click.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (this->hasFocus())
            Field::mouseDoubleClickEvent(event);
        else
            mousePressEvent(event);
    }
    void paintEvent(QPaintEvent* event) override
    {
        if (!behavior.paint())
            Field::paintEvent(event);
    }
    virtual bool listIsOpen() const { return false; }

private:
    QKTableRowControlBehavior behavior;
};

class QKTableRowViewTextField : public QKTableRowControl<QKTextField> {
    Q_OBJECT
public:
    explicit QKTableRowViewTextField(QWidget* parent = nullptr) : QKTableRowControl(parent) { }
};

// A combo box of the kit (or one made from it) made a row control.
template <typename Box> class QKTableRowComboControl : public QKTableRowControl<Box> {
public:
    explicit QKTableRowComboControl(QWidget* parent) : QKTableRowControl<Box>(parent) { }
    // Closes the list and takes the chosen item's spelling.
    void finishRowControlEditing() override { this->endEditing(); }

protected:
    // With its list open, Return chooses the item and editing stays.
    bool listIsOpen() const override { return this->editorListIsShowing(); }
};

class QKTableRowViewComboBox : public QKTableRowComboControl<QKComboBox> {
    Q_OBJECT
public:
    explicit QKTableRowViewComboBox(QWidget* parent = nullptr) : QKTableRowComboControl(parent) { }
};
