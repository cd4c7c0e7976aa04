#pragma once

#include "model/LGRAccountEntry.h"
#include "interface/print/LGRPageSource.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

class QPainter;
class QPrinter;

// One printed row: an entry, or one of its split lines (then `split` is set and `entry` is the line's entry).
struct LGRPrintRow {
    std::shared_ptr<LGRAccountEntry> entry;
    std::shared_ptr<LGRAccountEntrySplitLineItem> split;
    bool isSplit() const { return split != nullptr; }
};
using LGRPrintRowList = QList<LGRPrintRow>;

// Keeps the split lines of an entry that a register filter lets through.
using LGRSplitLineFilter = std::function<LGRAccountEntrySplitLineItemList(const LGRAccountEntrySplitLineItemList&)>;

// The rows of a register list as they print: each entry followed by those of its split lines that pass every filter,
// in the filters' order.
LGRPrintRowList LGRPrintRowsFromEntries(const LGRAccountEntryList& entries, const QList<LGRSplitLineFilter>& filters);

// What the register list tells of one of its columns, in on-screen order.
struct LGRPrintTableColumn {
    QString identifier;
    QString title;
    QFont headerFont;
    Qt::Alignment headerAlignment = Qt::AlignLeft;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// One column as it prints: its title, its measured widths and its width on the page.
struct LGRPrintColumn {
    QString identifier;
    QString title;
    bool imageTitle = false; // the tax-deductible column shows a picture, measured as nothing
    std::optional<QFont> font;
    Qt::Alignment headerAlignment = Qt::AlignLeft;
    Qt::Alignment alignment = Qt::AlignLeft;
    int minWidth = 50;
    std::optional<float> contentWidth; // absent until measured
    float width = 0; // natural width
    double printWidth = 0;
};

// Paper and margins in points, and the user's scale (1 is 100 %).
struct LGRPrintPageSetup {
    QSizeF paper;
    QMarginsF margins;
    double scale = 1.0;
};

// A register printed on pages of whole rows: the columns measured from the rows, spread over the page width or set
// in a fixed font size, each page drawn with column titles, optional grid lines and a footer line. Everything is in
// points with the origin at the top left of the paper; a QPrinter is set to 72 dots an inch so that a point is a
// device unit.
class LGRAccountEntryPrintView : public LGRPageSource {
public:
    enum LayoutMode { FitToPageWidth = 0, FixedFontSize = 1 };

    LGRAccountEntryPrintView(); // options from the print preferences

    // ---- Data -------------------------------------------------------------------------------------------------
    void setRowData(const LGRPrintRowList& rows);
    const LGRPrintRowList& rowData() const { return m_rowData; }
    const LGRPrintRowList& printRowData() const { return m_printRowData; }
    void setColumnsFromTableColumns(const QList<LGRPrintTableColumn>& tableColumns);
    const QList<LGRPrintColumn>& columns() const { return m_columns; }
    void setTotalString(const QString& text) { m_totalString = text.isNull() ? QString("") : text; }
    void setBalanceString(const QString& text) { m_balanceString = text.isNull() ? QString("") : text; }
    void setAccountName(const QString& text) { m_accountName = text.isNull() ? QString("") : text; }
    const QString& totalString() const { return m_totalString; }
    const QString& balanceString() const { return m_balanceString; }
    const QString& accountName() const { return m_accountName; }
    // The register's own table font, used for the rows when fitting the page width.
    void setTableFont(const QFont& font);

    // ---- Options ----------------------------------------------------------------------------------------------
    void setLayoutMode(int mode);
    int layoutMode() const { return m_layoutMode; }
    void setEntryFontSize(int size);
    int entryFontSize() const { return m_entryFontSize; }
    void setUseShortestDateFormat(bool value);
    bool useShortestDateFormat() const { return m_useShortestDateFormat; }
    // Changes the printed rows but keeps the measured widths, so the columns stay where they were.
    void setPrintSplitLineItems(bool value);
    bool printSplitLineItems() const { return m_printSplitLineItems; }
    void setPrintHorizontalGridLines(bool value) { m_printHorizontalGridLines = value; }
    bool printHorizontalGridLines() const { return m_printHorizontalGridLines; }
    void setPrintVerticalGridLines(bool value) { m_printVerticalGridLines = value; }
    bool printVerticalGridLines() const { return m_printVerticalGridLines; }
    // The language and region settings changed: dates are written anew.
    void localeDidChange();
    QString dateFormat() const;

    // ---- Layout and pages ---------------------------------------------------------------------------------------
    void calculateColumnWidths();
    void layoutColumns();
    int layoutWidth() const;
    void calculatePagination(const LGRPrintPageSetup& setup);
    int rowsPerFirstPage() const;
    int rowsPerPage() const;
    // (first row, count) of page n, counted from 1; (0, 0) for a page that does not exist.
    std::pair<int, int> rowsForPage(qint64 page) const;
    qint64 numberOfPages() const { return m_numberOfPages; }
    QSizeF pageSize() const { return m_pageSize; }
    float scalingFactor() const { return m_scalingFactor; }
    int rowHeight() const { return m_rowHeight; }
    int headerHeight() const { return m_headerHeight; }
    int footerHeight() const { return m_footerHeight; }
    QFont rowFont() const;
    QString cellText(const LGRPrintRow& row, const QString& identifier) const;
    QString footerText(qint64 page) const;

    // ---- The print layer's page source ---------------------------------------------------------------------------
    int paginate(const LGRPrintInfo& info) override;
    int pageCount() const override { return int(m_numberOfPages); }
    QRectF rectForPage(int page) const override;
    std::pair<int, int> rowsForPage(int page) const override { return rowsForPage(qint64(page)); }
    QString footerText(int page) const override { return footerText(qint64(page)); }
    void drawPage(QPainter& painter, int page) override { drawPage(painter, page, m_margins); }

    // ---- Drawing ----------------------------------------------------------------------------------------------
    // Paginates for the printer's paper and margins (with the user's scale) and prints every page; the page count,
    // 0 when the printer could not be opened.
    qint64 print(QPrinter& printer, double scale = 1.0);
    // One page, after calculatePagination, on a painter whose unit is the point and whose origin is the paper's
    // top left corner.
    void drawPage(QPainter& painter, qint64 page, const QMarginsF& margins) const;

private:
    void updatePrintRowData();
    void updateRegularTableFont();
    QFont headerHeightCalculationFont() const;
    QColor rowColor(const LGRPrintRow& row) const;

    LGRPrintRowList m_rowData;
    LGRPrintRowList m_printRowData;
    QString m_totalString = QStringLiteral("");
    QString m_accountName = QStringLiteral("");
    QString m_balanceString = QStringLiteral("");
    mutable QString m_dateFormat;
    QSizeF m_pageSize;
    QMarginsF m_margins;
    float m_scalingFactor = 1.0f;
    int m_layoutMode = FitToPageWidth;
    int m_entryFontSize = 10;
    bool m_useShortestDateFormat = false;
    bool m_printSplitLineItems = true;
    bool m_printHorizontalGridLines = false;
    bool m_printVerticalGridLines = false;
    int m_rowHeight = 0;
    int m_headerHeight = 20;
    int m_footerHeight = 20;
    int m_reportSummaryHeight = 0;
    qint64 m_numberOfPages = 0;
    QFont m_regularTableFont;
    QFont m_tableFont;
    QList<LGRPrintColumn> m_columns;
};
