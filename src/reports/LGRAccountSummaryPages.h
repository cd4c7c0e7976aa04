#pragma once

#include <utility>

// How a printed report falls into pages of whole 18-point rows: the header takes 120 points of page 1, and every
// page's rows are scaled by the print scale. Pure arithmetic, shared by the print copy and its tests.
class LGRAccountSummaryPages {
public:
    // printableHeight: paper height less the top and bottom margins, in points; scale: 1.0 is 100 %.
    LGRAccountSummaryPages(double printableHeight, double scale, int rows);

    int firstPageRows() const { return m_first; }
    int laterPageRows() const { return m_later; }
    int pageCount() const;
    // (first row, count) of page p, counted from 1; (rows, 0) past the last page.
    std::pair<int, int> rowsForPage(int page) const;

private:
    int m_rows;
    int m_first;
    int m_later;
};
