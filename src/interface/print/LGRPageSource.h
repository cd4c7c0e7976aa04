#pragma once

#include <QRectF>
#include <QString>
#include <utility>

class LGRPrintInfo;
class QPainter;

// What a printed view tells the runner: how many pages it makes for a paper, margins and scale, where each page lies
// in the view, which rows it holds and its footer, and how to draw it. The view applies the user's scale itself, in
// one place (the runner never scales), so rows, page rectangles and drawing agree on where a page ends.
class LGRPageSource {
public:
    virtual ~LGRPageSource() = default;

    // Lays the pages out for the print settings; answers the page count (every page holds at least one row).
    virtual int paginate(const LGRPrintInfo& info) = 0;
    virtual int pageCount() const = 0;
    // The part of the view that page `page` (counted from 1) shows, in the view's own unscaled units.
    virtual QRectF rectForPage(int page) const = 0;
    // (first row, row count) of the page.
    virtual std::pair<int, int> rowsForPage(int page) const = 0;
    virtual QString footerText(int page) const = 0;
    // Draws the page on a painter whose unit is the point and whose origin is the paper's top left corner.
    virtual void drawPage(QPainter& painter, int page) = 0;
};
