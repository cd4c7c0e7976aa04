/*
 * Hands a report to the print layer page by page. paginate() comes first: it stores the paper,
 * margins and scale, makes the print copy and divides its rows into pages. The other methods
 * answer from that copy and division, and before paginate(), or without a summary, they give empty
 * results. The source keeps a reference to the view, so the view must outlive it.
 */
#include "reports/LGRAccountSummaryPageSource.h"

#include "interface/print/LGRPrintInfo.h"
#include "reports/LGRAccountSummaryView.h"

LGRAccountSummaryPageSource::LGRAccountSummaryPageSource(const LGRAccountSummaryView& view)
    : m_view(view)
{
}

LGRAccountSummaryPageSource::~LGRAccountSummaryPageSource() = default;

int LGRAccountSummaryPageSource::paginate(const LGRPrintInfo& info)
{
    // Both are dropped before the summary check, so a failed call can't leave the pages of an
    // earlier paper behind.
    m_copy.reset();
    m_pages.reset();
    if (!m_view.summary())
        return 0;
    m_paper = info.paperSize();
    m_margins = info.margins();
    m_scale = info.scale();
    m_copy = m_view.makePrintCopy(m_paper.width() - m_margins.left() - m_margins.right());
    m_pages.emplace(
        m_paper.height() - (m_margins.top() + m_margins.bottom()), m_scale, int(m_copy->summaryData().size()));
    return m_pages->pageCount();
}

int LGRAccountSummaryPageSource::pageCount() const
{
    return m_pages ? m_pages->pageCount() : 0;
}

QRectF LGRAccountSummaryPageSource::rectForPage(int page) const
{
    if (!m_pages || !m_copy || page < 1 || page > m_pages->pageCount())
        return QRectF();
    // In the report's own layout, from its top: page 1 takes the header, later pages start at their first row.
    const auto [first, rows] = m_pages->rowsForPage(page);
    const double rowHeight = LGRAccountSummaryView::rowHeight;
    const double headerHeight = LGRAccountSummaryView::headerHeight;
    // With 29 rows on page 1 and a 120-point header, page 2 starts at 120 + 18 * 29 = 642, just
    // where page 1 ends.
    const double top = page == 1 ? 0 : headerHeight + rowHeight * first;
    const double height = (page == 1 ? headerHeight : 0) + rowHeight * rows;
    return QRectF(0, top, m_copy->width(), height);
}

std::pair<int, int> LGRAccountSummaryPageSource::rowsForPage(int page) const
{
    return m_pages ? m_pages->rowsForPage(page) : std::pair<int, int> { 0, 0 };
}

QString LGRAccountSummaryPageSource::footerText(int page) const
{
    return m_copy ? m_copy->footerText(page) : QString();
}

void LGRAccountSummaryPageSource::drawPage(QPainter& painter, int page)
{
    if (m_copy)
        m_copy->drawPrintPage(painter, page, m_paper, m_margins, m_scale);
}
