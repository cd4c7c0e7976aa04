#pragma once

#include "interface/print/LGRPageSource.h"
#include "reports/LGRAccountSummaryPages.h"

#include <QMarginsF>
#include <QSizeF>
#include <memory>
#include <optional>

class LGRAccountSummaryView;

// A report as the print layer sees it: a print copy of the view as wide as the printable width, its rows computed at
// once, paged in whole rows with the header on page 1 and a footer on every page. The copy is made anew for each
// paper, so a preview that changes the paper or orientation lays the report out again.
class LGRAccountSummaryPageSource : public LGRPageSource {
public:
    explicit LGRAccountSummaryPageSource(const LGRAccountSummaryView& view);
    ~LGRAccountSummaryPageSource() override;

    int paginate(const LGRPrintInfo& info) override;
    int pageCount() const override;
    QRectF rectForPage(int page) const override;
    std::pair<int, int> rowsForPage(int page) const override;
    QString footerText(int page) const override;
    void drawPage(QPainter& painter, int page) override;

    const LGRAccountSummaryView* printCopy() const { return m_copy.get(); }

private:
    const LGRAccountSummaryView& m_view;
    std::unique_ptr<LGRAccountSummaryView> m_copy;
    std::optional<LGRAccountSummaryPages> m_pages;
    QSizeF m_paper;
    QMarginsF m_margins;
    double m_scale = 1.0;
};
