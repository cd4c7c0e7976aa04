#include "reports/LGRAccountSummaryPages.h"

#include <algorithm>

LGRAccountSummaryPages::LGRAccountSummaryPages(double printableHeight, double scale, int rows)
    : m_rows(std::max(0, rows))
{
    const double s = scale > 0 ? scale : 1.0;
    // The quotients are taken in single precision, as the page rectangles are, so both agree on where a page ends.
    m_first = int(float(float(printableHeight - 120.0 * s) / 18.0f) / float(s));
    m_later = int(float(float(printableHeight) / 18.0f) / float(s));
    // A page too short for a row would give no page count at all (it divides by the later pages' rows), so every
    // page holds at least one row: a scale too large for the paper prints one row a page rather than nothing.
    m_first = std::max(1, m_first);
    m_later = std::max(1, m_later);
}

int LGRAccountSummaryPages::pageCount() const
{
    const int rest = std::max(0, m_rows - m_first);
    return rest == 0 ? 1 : 1 + (rest + m_later - 1) / m_later;
}

std::pair<int, int> LGRAccountSummaryPages::rowsForPage(int page) const
{
    if (page <= 1)
        return { 0, std::min(m_first, m_rows) };
    const int first = m_first + (page - 2) * m_later;
    if (first >= m_rows)
        return { m_rows, 0 };
    return { first, std::min(m_later, m_rows - first) };
}
