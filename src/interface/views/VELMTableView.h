#pragma once

#include "interface/views/VELMListView.h"

#include <QTableView>

// The kit's flat list: editing moves with Return (down the column), Tab and Backtab (cell by cell), wrapping; the
// delegate decides which cells may be edited and may rewrite a Tab's target; Return and Delete go to the delegate
// first; every key press posts "VELMTableViewKeyDownNotification"; Page Up and Down scroll smoothly; columns can be
// hidden and shown again; a text shows while the list is empty; the selection is drawn the kit's way.
class VELMTableView : public VELMListView<QTableView> {
    Q_OBJECT
public:
    explicit VELMTableView(QWidget* parent = nullptr);

    static void setDefaultHighlightStyle(uint32_t style);
    static uint32_t defaultHighlightStyle();

    void setUsesAlternatingRowBackgroundColors(bool uses);
    bool usesAlternatingRowBackgroundColors() const { return alternating; }
    void setAlternatingRowBackgroundColors(const QColor& even, const QColor& odd);
    std::pair<QColor, QColor> alternatingRowBackgroundColors() const { return { evenColour, oddColour }; }
    bool isEditableAtColumnRow(int column, int row) const;
    // The frame the cell draws and edits in (the cell inset taken off); empty outside the list.
    QRect frameOfCellAtColumnRow(int column, int row) const;

    std::vector<QModelIndex> listRows() const override;
    int listRowCount() const override { return model() ? model()->rowCount() : 0; }
    int listRowOfIndex(const QModelIndex& index) const override { return index.row(); }

Q_SIGNALS:
    void userDidChangeSelection();

protected:
    QHeaderView* listHeader() const override { return horizontalHeader(); }
    QString keyDownNotificationName() const override { return QStringLiteral("VELMTableViewKeyDownNotification"); }
    void userSelectionChanged() override;
    void paintEvent(QPaintEvent* event) override;
    // What lies under the cells in the area of the viewport: the bands and the kit's selection.
    virtual void drawRowsUnderCells(const QRect& area);
    void initViewItemOption(QStyleOptionViewItem* option) const override;

private:
    bool alternating = false;
    QColor evenColour, oddColour;
};
