#pragma once

#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountEntryOutlineViewController.h"

// The import preview's list: the register's ruled entry outline with rows as tall as "Xy" in the register's regular
// font plus 4, the text kept 2 points off the row's edges, and the "import", "cleared" and "taxDeductible" columns
// showing bare check boxes centred in their cells. A change of the preferences measures the rows again.
class LGRImportPreviewListView : public LGRAccountEntryOutlineView {
    Q_OBJECT
public:
    // What a row adds to the text's height; half of it above the text, half below.
    static constexpr int rowMargin = 4;

    explicit LGRImportPreviewListView(QWidget* parent = nullptr);

    // Takes the register's regular list font again (the header keeps its own) and sets every row to its height.
    void updateRowHeight();

    int rowHeight() const { return m_rowHeight; }
    // The check box a check cell draws in that cell's rectangle; a click inside it flips the box.
    static QRect checkBoxRect(const QRect& cell);

protected:
    int fillerRowHeight() const override { return m_rowHeight; }

private:
    int m_rowHeight = 0;
};
