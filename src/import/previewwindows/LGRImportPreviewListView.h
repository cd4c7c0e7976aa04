#pragma once

#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountEntryOutlineViewController.h"

#include <QColor>
#include <QPalette>

// The import preview's list: the register's entry outline drawn as a ruled table. Grid lines run between the rows and
// columns in the user's list grid colour, rows alternate between the user's two row colours (plain rows when fewer
// are kept), both carried on past the last entry to the bottom of the list; rows are as tall as "Xy" in the
// register's regular font plus 4, the text kept 2 points off the row's edges; the header is 17 points tall; and the
// "import", "cleared" and "taxDeductible" columns show bare check boxes centred in their cells. A change of the
// preferences redraws the list in the new colours and row height.
class LGRImportPreviewListView : public LGRAccountEntryOutlineView {
    Q_OBJECT
public:
    static constexpr int headerHeight = 17;
    // What a row adds to the text's height; half of it above the text, half below.
    static constexpr int rowMargin = 4;

    explicit LGRImportPreviewListView(QWidget* parent = nullptr);

    // Takes the grid and row colours from the preferences.
    void applyListColours();
    // Measures the register's regular list font again and sets every row to that height.
    void updateRowHeight();

    int rowHeight() const { return m_rowHeight; }
    QColor gridColour() const { return m_grid; }
    // The two row colours while rows alternate.
    std::pair<QColor, QColor> alternatingRowBackgroundColors() const;
    // The check box a check cell draws in that cell's rectangle; a click inside it flips the box.
    static QRect checkBoxRect(const QRect& cell);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    void drawColumnLines(QPainter& painter, int top, int bottom) const;

    QColor m_grid;
    int m_rowHeight = 0;
    QPalette m_plainPalette;
};
