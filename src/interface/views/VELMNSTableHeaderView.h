#pragma once

#include <QHeaderView>
#include <QList>
#include <QStyleOptionViewItem>

#include <functional>

class QAbstractItemView;

// What a kit list offers its column sizing: while measuring, it styles every cell as selected (so the widths hold
// for selected rows too), and it may adjust a cell before it is measured.
class VELMDataWidthMeasuring {
public:
    virtual ~VELMDataWidthMeasuring() = default;
    virtual void setMeasuringTableColumnDataWidths(bool measuring) = 0;
    virtual void prepareCellForDataWidthCalculation(QStyleOptionViewItem&, int /*column*/, const QModelIndex&) { }
};

// Column widths from the data of a table or outline.
namespace VELMNSTableColumnAdditions {

// The width of the column's widest cell (indented by its level in a tree's first column, plus the disclosure's
// indentation there), at least the header's minimum section size, rounded up, at most its maximum.
float dataWidth(QAbstractItemView* view, int column);
// Sets the column to its data width; the header then says the resize ended (columnResizeEnded).
void sizeToFitData(QAbstractItemView* view, int column);

} // namespace VELMNSTableColumnAdditions

// The header of the kit's lists: a double-click on a column divider sizes the column on its left to its data (with
// Alt, every column). With last-column-only resizing, the last column takes up the difference so the total stays.
class VELMNSTableHeaderView : public QHeaderView {
    Q_OBJECT
public:
    enum ColumnAutoresizingStyle { NoColumnAutoresizing = 0, LastColumnOnlyAutoresizingStyle = 4 };

    explicit VELMNSTableHeaderView(QWidget* parent = nullptr);

    void setResizeColumnsOnDoubleClick(bool flag) { resizeOnDoubleClick = flag; }
    bool resizeColumnsOnDoubleClick() const { return resizeOnDoubleClick; }
    void setColumnAutoresizingStyle(int style) { autoresizingStyle = style; }
    int columnAutoresizingStyle() const { return autoresizingStyle; }

    // The logical column whose right divider is nearest to x (viewport coordinates) and under 10 points away; −1
    // when none is.
    int columnAtDivider(int x) const;

    // A height set for the header (0: the style's own); the list lays its rows out below it. A font taller than that
    // height raises it to a line of the font, so the titles are never cut at the top or the bottom.
    void setHeaderHeight(int height);
    int headerHeight() const { return fixedHeight; }
    // The height the header has: the one set, or the one its font needs where that is taller.
    int heldHeight() const;
    QSize sizeHint() const override;

    // The columns a list holds at its right edge where it must scroll sideways (its figures): those of them at the
    // right end of the shown columns stay whole at the list's right edge while the others scroll beneath them. Only
    // a list that draws its cells there too asks it of its header (setHoldsColumns).
    void setHeldColumns(std::function<bool(int logicalIndex)> held);
    void setHoldsColumns(bool holds);
    // The held columns, left to right: the run of held columns at the right end of the shown ones; none where the
    // list does not hold columns or they would take its whole width.
    QList<int> heldColumns() const;
    // How far the held columns are drawn from their places in the scrolled row (negative: to the left); 0 where they
    // show whole where they are.
    int heldShift() const;
    bool isHeldColumn(int logicalIndex) const;
    // Where the held columns show, left edge and width in viewport coordinates; empty where they are not moved.
    std::pair<int, int> heldStrip() const;

Q_SIGNALS:
    // A column's width was set by the kit (its data width), as a user's drag would end.
    void columnResizeEnded(int logicalIndex);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
    void changeEvent(QEvent* event) override;

private:
    bool resizeOnDoubleClick = true;
    int autoresizingStyle = NoColumnAutoresizing;
    void holdHeight();

    int fixedHeight = 0;

    // The event as the header would have it at the place of what shows under the pointer: a press on a held title
    // (and the drag it starts) acts on that title.
    bool pressedOnHeld = false;
    bool placingHeld = false;
    bool isOverHeld(const QMouseEvent* event) const;
    QMouseEvent toHeldPlace(const QMouseEvent* event) const;

    std::function<bool(int)> held;
    bool holds = false;
};
