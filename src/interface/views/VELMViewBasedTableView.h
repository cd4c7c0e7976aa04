#pragma once

#include "interface/views/VELMTableView.h"

class QPainter;

// A control placed in a row of a view-based table (by setIndexWidget). The controls live with the other controls;
// the table reaches them only through this.
class VELMRowControl {
public:
    virtual ~VELMRowControl() = default;
    virtual QWidget* rowControlWidget() = 0;
    // Whether editing may move into the control (it is enabled and takes text).
    virtual bool rowControlAcceptsEditing() const = 0;
    // The control's own end of editing, run before the focus leaves it (a combo box closes its list).
    virtual void finishRowControlEditing() = 0;
};

// What a row control asks of the table around it.
class VELMRowControlHost {
public:
    virtual ~VELMRowControlHost() = default;
    virtual bool rowControlIsInSelectedRow(const VELMRowControl* control) const = 0;
    // Whether the control's row is selected together with others.
    virtual bool rowControlIsInSeveralSelectedRows(const VELMRowControl* control) const = 0;
    virtual bool rowControlShouldDrawActive() const = 0;
    // A click in the control's row that selects and does not edit, and gives the focus to the table: the row alone,
    // or with Ctrl the row joins or leaves the selection, with Shift the rows from the last one clicked to it are
    // selected (in a table that allows several).
    virtual void selectRowOfControl(VELMRowControl* control, Qt::KeyboardModifiers modifiers = Qt::NoModifier) = 0;
    // The button held down since a click that selected the control's row moved to a point (global): the rows from
    // that row to the one under the point are selected, as a drag over a list selects.
    virtual void dragRowSelection(VELMRowControl* control, const QPoint& globalPoint) = 0;
    // The control's editing ended with a movement (Return, Tab, Backtab, as the end-of-editing notification
    // numbers them); the table moves editing on, or lets the control end and takes the focus back.
    virtual void rowControlDidEndEditing(VELMRowControl* control, int movement) = 0;

    // The kit table the control lies in: the nearest enclosing list, when it is a host. A control outside a kit
    // table (none, or a plain list) ends its own editing.
    static VELMRowControlHost* enclosingHost(const QWidget* control);
    // Draws a selected row's text into a control of the row: white and bold with a shadow one pixel below while the
    // table draws its selection active, in the control's own text colour while it draws it inactive.
    static void drawSelectedRowText(QPainter& painter, const QRect& rect, const QString& text, QFont font, int alignment);
};

// The kit table whose cells are controls: a click in an unselected row selects it without editing, a second click
// edits; Return, Tab and Backtab move editing from control to control as in a table of cells.
class VELMViewBasedTableView : public VELMTableView, public VELMRowControlHost {
    Q_OBJECT
public:
    explicit VELMViewBasedTableView(QWidget* parent = nullptr);

    // The cell of a control placed in the table; invalid when the control is not one of its cells.
    QModelIndex indexOfRowControl(const VELMRowControl* control) const;
    VELMRowControl* rowControlAt(const QModelIndex& index) const;
    // Whether editing may move into a cell: the delegate's answer, else an enabled control there.
    bool isRowControlEditable(const QModelIndex& index) const;
    // Gives the cell's control the focus with its text selected; false when the cell cannot be edited.
    bool editRowControl(const QModelIndex& index);

    bool rowControlIsInSelectedRow(const VELMRowControl* control) const override;
    bool rowControlIsInSeveralSelectedRows(const VELMRowControl* control) const override;
    bool rowControlShouldDrawActive() const override;
    void selectRowOfControl(VELMRowControl* control, Qt::KeyboardModifiers modifiers = Qt::NoModifier) override;
    void dragRowSelection(VELMRowControl* control, const QPoint& globalPoint) override;
    void rowControlDidEndEditing(VELMRowControl* control, int movement) override;

    // A cell's control edits only when asked by the program or the keyboard: the current row changing (a click
    // selecting the row) never starts editing.
    using VELMTableView::edit;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

    // With a delegate that answers tableViewViewForTableColumnRow (a delegate proxy), the table fills every cell
    // with the control the delegate makes, as rows come and go; the item delegate shows each cell's value in its
    // control (setEditorData) and stores what the person typed (setModelData) when the control's editing ends: the
    // focus leaving it, or Return, Tab or Backtab moving on. Without such a delegate the controls are the caller's.
    void setModel(QAbstractItemModel* model) override;
    void reset() override;
    // Makes the controls of cells that have none yet.
    void placeRowControls();
    // Stores the control's text into its cell now; false when it lies in no cell of the table or the table did not
    // make it.
    bool storeRowControl(VELMRowControl* control);
    // Shows the cell's value in its control (its text colour too).
    void showValueInRowControl(const QModelIndex& index);

protected:
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles = QList<int>()) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The row views: each row's background and the kit's selection, under the controls.
    void drawRowsUnderCells(const QRect& area) override;
    void initViewItemOption(QStyleOptionViewItem* option) const override;

private:
    // While the model takes rows away or starts afresh, a control losing the focus stores nothing: its cell may
    // already hold another line.
    bool storingHeld = false;
    // Where a Shift-click or a drag selects from: the row last clicked without Shift.
    QPersistentModelIndex selectionAnchor;
    // Selects the rows from the anchor to the row, and makes the row current.
    void selectRowsFromAnchor(const QModelIndex& index);
    // Whether the list lets the mouse choose several rows at once.
    bool choosesSeveralRows() const;
};
