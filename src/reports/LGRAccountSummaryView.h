#pragma once

#include "reports/core/LGRAccountSummaryReport.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>
#include <memory>

class LGRFloatingProgressController;
class QPainter;
class QPagedPaintDevice;
class QPrinter;

// One text style of the report: alignment, font, colour and whether it leans (drawn with a shear of 0.1).
struct LGRAccountSummaryTextStyle {
    Qt::Alignment alignment = Qt::AlignLeft;
    QFont font;
    QColor color = Qt::black;
    bool oblique = false;
};

// The report of one account summary: a header of four or five lines, then one 18-point line per row. The view lives
// in a QScrollArea (the register window's summaries tabs hold one each). Its geometry is worked out with the origin
// at the bottom left and y growing upwards, as the report's layout is stated; `flipped` turns such a rectangle into
// the widget's coordinates and is the only place that does.
class LGRAccountSummaryView : public QWidget {
    Q_OBJECT
public:
    static constexpr double rowHeight = 18;
    static constexpr double headerHeight = 120;

    explicit LGRAccountSummaryView(QWidget* parent = nullptr);
    ~LGRAccountSummaryView() override;

    void setSummary(const std::shared_ptr<LGRAccountSummary>& summary) { m_report.setSummary(summary); }
    const std::shared_ptr<LGRAccountSummary>& summary() const { return m_report.summary(); }
    void setDocument(LGRAccountsDocumentInterface* document) { m_report.setDocument(document); }
    LGRAccountsDocumentInterface* document() const { return m_report.document(); }
    const LGRAccountSummaryRowList& summaryData() const { return m_report.summaryData(); }
    LGRAccountSummaryReport& report() { return m_report; }
    bool isPrinting() const { return m_printing; }

    // Computes the rows on a worker behind the "Building Account Summary" panel, sizes the view to them and shows
    // the report's top. No rows are drawn while the panel is up.
    void reloadData();
    bool isReloading() const { return m_report.isReloading(); }
    LGRFloatingProgressController* progressController() const { return m_progress.get(); }

    // The report fonts: Helvetica 11 plain and bold (a metric match stands in where Helvetica is missing).
    static void updateFonts();
    static QFont plainFont();
    static QFont boldFont();
    static QFont plainFontOfSize(double size);
    static QFont boldFontOfSize(double size);

    // Rebuilds fonts, bar images and styles from the preferences and redraws; the host calls it when they change.
    void preferencesDidChange();
    void refreshStyles();
    void refreshBarImages();
    const QImage& depositsBarImage() const { return m_depositsBar; }
    const QImage& debitsBarImage() const { return m_debitsBar; }

    // Column geometry, recomputed from the width whenever the size changes.
    struct Columns {
        double xIndentation = 16, xPadding = 4;
        double groupHeaderAmount = 153, entryDate = 76, entryCheckNumber = 48, entryAmount = 143;
        double splitLineItemAmount = 143, subtotalAmount = 143;
        double entryToFrom = 0, entryType = 0, splitLineItemDescription = 0, splitLineItemCategory = 0;
        double subtotalName = 0, subtotalByCategoryName = 0, subtotalBarGraph = 0, totalName = 0;
    };
    const Columns& columns() const { return m_columns; }
    // The smallest size the report needs for its rows at the requested size (inside a scroll area, never less than
    // the visible height).
    QSize adjustedSize(const QSize& requested) const;
    // Resizes the view, keeping it at least as large as the report needs.
    void setFrameSize(const QSize& size);

    // Draws the part of the report in `dirty` (widget coordinates) with the painter; paintEvent uses it, and so can
    // a test's recording device.
    void drawReport(QPainter& painter, const QRectF& dirty);

    // Printing: a print copy as wide as the printable width, its rows computed at once on the main thread, paged in
    // whole rows with the header on page 1 and a footer on every page. The document's page layout comes from the
    // printer; scale 1.0 is 100 %. Answers the number of pages printed (0 when there is no summary or the printer
    // cannot be drawn on).
    int print(QPrinter& printer, double scale = 1.0);
    // The print copy for a printable width: the same summary and document, no side inset, its rows computed now.
    std::unique_ptr<LGRAccountSummaryView> makePrintCopy(double width) const;
    // One printed page on a painter in paper points: the header on page 1, the page's rows, the footer.
    void drawPrintPage(QPainter& painter, int page, const QSizeF& paper, const QMarginsF& margins, double scale);
    // The footer of page `page`: "<account>:  " for a one-account summary, then "<summary>  •  <today>  •  Page N".
    QString footerText(int page) const;

Q_SIGNALS:
    // Emitted after a reload has put the new rows in place (the tabs refresh their own figures from it).
    void reloaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum Style {
        Title, GroupHeaderName, PositiveGroupHeaderAmount, NegativeGroupHeaderAmount, SubtotalHeader,
        SubtotalCategoryHeader, SubtotalRow, SubtotalDepositsRow, SubtotalDebitsRow, PositiveSubtotalAmount,
        NegativeSubtotalAmount, DepositData, DepositDescription, DepositAmount, DebitData, DebitDescription,
        DebitAmount, PositiveSplitLineItem, NegativeSplitLineItem, PositiveSplitLineItemAmount,
        NegativeSplitLineItemAmount, TotalLabel, TotalValue, PositiveTotalValue, NegativeTotalValue, StyleCount
    };

    void calculateDrawingInfo();
    QRectF flipped(double x, double y, double width, double height) const;
    void drawText(QPainter& painter, const QString& text, double x, double y, double width, Style style) const;
    void drawUnderline(QPainter& painter, double left, double right, double rowY, Style style) const;
    void drawVoidLine(QPainter& painter, double rowY, bool debit) const;
    void drawBar(QPainter& painter, double x, double rowY, float percentage) const;
    void drawHeader(QPainter& painter);
    void drawRow(QPainter& painter, const LGRAccountSummaryRow& row, double rowY);
    void drawFooter(QPainter& painter, const QSizeF& paper, const QMarginsF& margins, double scale, int page);
    QString amountText(double amount) const;
    double convertedAmount(const LGRAccountEntry& entry, double amount) const;
    QString dateText(int32_t date) const;
    QString categoryName(const UIID& idee) const;
    void beginReloadProgressIndicator();
    void endReloadProgressIndicator();

    LGRAccountSummaryReport m_report;
    bool m_printing = false;
    Columns m_columns;
    LGRAccountSummaryTextStyle m_styles[StyleCount];
    QColor m_depositsColor, m_debitsColor;
    QImage m_depositsBar, m_debitsBar;
    std::unique_ptr<LGRFloatingProgressController> m_progress;
    // The page being drawn on a print copy, and its rows.
    int m_printPage = 0;
    double m_printScale = 1.0;
    double m_printableHeight = 0;
};
