/*
 * Turns register entries into printable rows, measures and lays out their columns, splits them
 * into pages and paints each page. The row list and the columns feed the width measurement; a page
 * setup then fixes the printed widths, the scale, the row height and the page count that the page
 * queries and the painting read. Pagination therefore has to run again after a change of rows,
 * columns, font or layout mode, before a page is asked for or drawn. Measuring and painting share
 * one row font and one source of cell text, so a column's width follows what is drawn in it.
 */
#include "output/LGRAccountEntryPrintView.h"
#include "interface/print/LGRPrintInfo.h"
#include "interface/print/LGRPrintRunner.h"

#include "preferences/LGRPreferences.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "foundation/LGRSharedDateFormatters.h"
#include "foundation/QKDateFormats.h"
#include "foundation/QKNSDateAdditions.h"
#include "interface/views/QKNSAttributedStringAdditions.h"
#include "interface/views/VELMGeometry.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "model/LGRAccount.h"
#include "platform/LWClock.h"
#include "register/LGRRegisterColumn.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// Both the measured width of the two check-mark columns and the text drawn in them, so the two
// cannot drift apart.
const QString checkMark = QString(QChar(0x2713));
const QString bullet = QString(QChar(0x2022));

// Minimum widths of the columns a register print knows; any other column measures nothing and never prints.
int minimumWidth(const QString& identifier)
{
    static const QHash<QString, int> widths = {
        { "date", 60 }, { "check", 44 }, { "type", 64 }, { "category", 80 }, { "description", 80 }, { "toFrom", 64 },
        { "cleared", 28 }, { "amount", 80 }, { "deposit", 50 }, { "debit", 50 }, { "balance", 80 }, { "account", 64 },
        { "taxDeductible", 28 }, { "notes", 50 }, { "dateCreated", 60 }, { "dateModified", 60 },
    };
    // A minimum counts only when neither the cells nor the title of a column measure anything;
    // otherwise the measured width wins, even when it is smaller.
    return widths.value(identifier, 50);
}

bool isKnown(const QString& identifier)
{
    // Holds the same identifiers as the width table above. A new printable column needs an entry
    // here as well, or it measures zero and is dropped when the columns are set.
    static const QSet<QString> known = { "date", "check", "type", "category", "description", "toFrom", "cleared",
        "amount", "deposit", "debit", "balance", "account", "taxDeductible", "notes", "dateCreated", "dateModified" };
    return known.contains(identifier);
}

// The columns that take up or give back page width.
bool isFlexible(const QString& identifier)
{
    static const QSet<QString> flexible = { "description", "type", "toFrom", "category", "notes" };
    return flexible.contains(identifier);
}

// Text is measured as it prints: on a device of 72 dots an inch, where a point is a unit.
const QPaintDevice* pointDevice()
{
    // 72 dots an inch times 39.37 inches a metre is about 2835. The image is built once and lives
    // until the program ends, so the returned pointer stays valid; its single pixel is never
    // painted, as the image serves font metrics alone.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

double textWidth(const QString& text, const QFont& font)
{
    return QFontMetricsF(font, pointDevice()).horizontalAdvance(text);
}

// Printed text keeps one glyph per letter: a ligature ("fi" drawn as one glyph) would leave a PDF reader unable to
// find the word it is in.
QFont searchable(QFont font)
{
    // The flag is added to the strategy the font already has, so its other style hints survive.
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

QFont fontAtSize(const QFont& font, double size)
{
    QFont sized = font;
    sized.setPointSizeF(size);
    return sized;
}

QColor drawingColor(const LGRRGBAColor& color)
{
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue), float(color.alpha));
}

QString formattedAmount(const LGRAccountEntry& entry, double amount)
{
    // Without an account or a currency there is no formatter to ask, so the cell stays empty and
    // adds nothing to its column's width.
    const LGRAccount* account = entry.account();
    if (!account || !account->currency())
        return QString();
    return account->currency()->formatter()->stringFromNumber(amount);
}

// Stored time stamps count seconds from the reference date.
QString formattedTimeStamp(double seconds)
{
    // Multiplying before the cast keeps fractions of a second: 1.5 seconds become 1500
    // milliseconds, not 1000.
    const QDateTime moment = LWClock::referenceDate().addMSecs(qint64(seconds * 1000.0)).toLocalTime();
    return LGRSharedDateTimeFormatter()->stringFromDate(moment);
}

// The font of a register row: the preferred family (the system's when the preference says "orlix-default"), else the
// user font, with digits of one width so that amounts line up.
QFont registerFont(int size)
{
    QString family = LGRPreferences::sharedPreferences()->entryFont();
    if (family == QLatin1String("orlix-default"))
        family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    QFont font = QFontDatabase::hasFamily(family) ? QFont(family) : QGuiApplication::font();
    // Qt accepts only point sizes above zero, so a zero or negative preference becomes 1.
    font.setPointSizeF(size > 0 ? size : 1);
    return searchable(QKNSFontAdditions::fontWithMonospacedDigits(font));
}

} // namespace

LGRPrintRowList LGRPrintRowsFromEntries(const LGRAccountEntryList& entries, const QList<LGRSplitLineFilter>& filters)
{
    LGRPrintRowList rows;
    rows.reserve(entries.size());
    for (const auto& entry : entries) {
        if (!entry)
            continue;
        rows.append({ entry, nullptr });
        LGRAccountEntrySplitLineItemList lines = entry->splitLineItems();
        for (const auto& filter : filters)
            if (filter)
                lines = filter(lines);
        // A split row also carries its parent entry, which later supplies the currency, the date,
        // the void mark and the side a zero amount belongs to.
        for (const auto& line : std::as_const(lines))
            if (line)
                rows.append({ entry, line });
    }
    return rows;
}

LGRAccountEntryPrintView::LGRAccountEntryPrintView()
{
    // The preferences are read here for the starting values; later changes arrive through the
    // setters and do not flow back.
    const LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    m_layoutMode = preferences->entryPrintLayoutMode();
    m_entryFontSize = preferences->entryPrintFontSize();
    m_useShortestDateFormat = preferences->entryPrintUseShortestDateFormat();
    m_printSplitLineItems = preferences->entryPrintPrintSplitLineItems();
    m_printHorizontalGridLines = preferences->entryPrintPrintHorizontalGridLines();
    m_printVerticalGridLines = preferences->entryPrintPrintVerticalGridLines();
    // Two row fonts exist side by side: this one, in the register's own size, for the fit-to-width
    // layout, and the regular one, in the print size, for the fixed layout. The second is built
    // from the print font size read above, so it has to follow that line.
    m_tableFont = registerFont(preferences->entryFontSize());
    updateRegularTableFont();
}

// Rows belong in place before the columns are set, because setting the columns discards those
// without content in the current rows. New rows widen or narrow the columns that are left but do
// not bring a discarded one back.
void LGRAccountEntryPrintView::setRowData(const LGRPrintRowList& rows)
{
    m_rowData = rows;
    updatePrintRowData();
    calculateColumnWidths();
}

void LGRAccountEntryPrintView::updatePrintRowData()
{
    // The full list is kept untouched beside the printed one, so split lines can be switched off
    // and on again without a new call to set the rows.
    if (m_printSplitLineItems) {
        m_printRowData = m_rowData;
        return;
    }
    m_printRowData.clear();
    for (const auto& row : std::as_const(m_rowData))
        if (!row.isSplit())
            m_printRowData.append(row);
}

void LGRAccountEntryPrintView::setColumnsFromTableColumns(const QList<LGRPrintTableColumn>& tableColumns)
{
    m_columns.clear();
    for (const auto& tableColumn : tableColumns) {
        LGRPrintColumn column;
        column.identifier = tableColumn.identifier;
        column.alignment = tableColumn.alignment;
        column.minWidth = minimumWidth(tableColumn.identifier);
        // This column is headed by a picture, so it gets neither a title nor a header font;
        // measuring and drawing both test for that.
        if (tableColumn.identifier == QLatin1String("taxDeductible")) {
            column.imageTitle = true;
        } else {
            column.font = searchable(tableColumn.headerFont);
            column.headerAlignment = tableColumn.headerAlignment;
            if (tableColumn.identifier == QLatin1String("dateCreated"))
                column.title = QCoreApplication::translate("LGRAccountEntryPrintView", "Created");
            else if (tableColumn.identifier == QLatin1String("dateModified"))
                column.title = QCoreApplication::translate("LGRAccountEntryPrintView", "Modified");
            else
                column.title = tableColumn.title;
        }
        m_columns.append(column);
    }
    // Measuring has to come before the removal, which reads the content widths. A title alone does
    // not save a column.
    calculateColumnWidths();
    // A column with nothing to show does not print: an unknown one, a check column without checks, empty notes.
    m_columns.removeIf([](const LGRPrintColumn& column) { return column.contentWidth && *column.contentWidth <= 0; });
    // Uses the page size known so far; pagination lays the columns out again for the paper
    // actually chosen.
    layoutColumns();
}

void LGRAccountEntryPrintView::setTableFont(const QFont& font)
{
    m_tableFont = searchable(QKNSFontAdditions::fontWithMonospacedDigits(font));
    // The fixed layout draws its rows in the other font, so its widths stay valid. Switching the
    // mode later measures again anyway.
    if (m_layoutMode == FitToPageWidth)
        calculateColumnWidths();
}

void LGRAccountEntryPrintView::setLayoutMode(int mode)
{
    if (mode == m_layoutMode)
        return;
    m_layoutMode = mode;
    // The mode decides the row font, so the natural widths change with it. The printed widths
    // follow at the next pagination.
    calculateColumnWidths();
}

void LGRAccountEntryPrintView::setEntryFontSize(int size)
{
    if (size == m_entryFontSize)
        return;
    m_entryFontSize = size;
    // The font is rebuilt before measuring, since measuring in the fixed layout reads it.
    updateRegularTableFont();
    calculateColumnWidths();
}

void LGRAccountEntryPrintView::setUseShortestDateFormat(bool value)
{
    if (value == m_useShortestDateFormat)
        return;
    m_useShortestDateFormat = value;
    // The cached pattern is dropped first: measuring the date column asks for the pattern again
    // and would otherwise use the old one.
    m_dateFormat.clear();
    calculateColumnWidths();
}

void LGRAccountEntryPrintView::setPrintSplitLineItems(bool value)
{
    m_printSplitLineItems = value;
    updatePrintRowData();
}

void LGRAccountEntryPrintView::localeDidChange()
{
    // The short date pattern is taken anew, and the columns are measured again because their texts
    // may have changed length.
    m_dateFormat.clear();
    calculateColumnWidths();
}

QString LGRAccountEntryPrintView::dateFormat() const
{
    // An empty pattern means not worked out yet. It is built on first use and kept, as it is
    // needed for every dated cell measured or drawn.
    if (m_dateFormat.isEmpty()) {
        const QString pattern = LGRShortDateFormat();
        m_dateFormat = m_useShortestDateFormat ? LGRTwoDigitYearDateFormat(pattern) : pattern;
    }
    return m_dateFormat;
}

void LGRAccountEntryPrintView::updateRegularTableFont()
{
    m_regularTableFont = registerFont(m_entryFontSize);
}

QFont LGRAccountEntryPrintView::rowFont() const
{
    // The one place that picks the row font. Column widths, row height and painting go through it,
    // so they agree for either mode.
    return m_layoutMode == FixedFontSize ? m_regularTableFont : m_tableFont;
}

// Supplies the text for measuring as well as for painting. An empty result means nothing is drawn
// and nothing is added to the column's width, which is how a column without content comes to be
// dropped.
QString LGRAccountEntryPrintView::cellText(const LGRPrintRow& row, const QString& identifier) const
{
    const std::optional<LGRRegisterColumn> column = LGRRegisterColumnOf(identifier);
    if (!row.entry || !column)
        return QString();
    const LGRAccountEntry& entry = *row.entry;
    using Column = LGRRegisterColumn;
    // A split line fills only the description, payee, category and amount columns; the date,
    // balance and the rest stay blank, since they show on the entry's row above it.
    if (row.isSplit()) {
        const LGRAccountEntrySplitLineItem& line = *row.split;
        const double amount = line.amount();
        switch (*column) {
        case Column::description:
            return line.description();
        case Column::toFrom:
            return line.toFrom();
        case Column::category:
            return line.categoryName();
        case Column::amount:
            return formattedAmount(entry, amount);
        case Column::deposit:
            // The sign of the line picks the column, whatever the entry is: 12.50 goes under
            // deposit, -12.50 under debit. A zero has no sign and goes where its entry belongs.
            return amount > 0 || (amount == 0 && entry.isDeposit()) ? formattedAmount(entry, amount) : QString();
        case Column::debit:
            return amount < 0 || (amount == 0 && entry.isDebit()) ? formattedAmount(entry, amount) : QString();
        default:
            return QString();
        }
    }
    switch (*column) {
    case Column::date:
        // A date number of zero stands for no date and prints as blank.
        return entry.date() ? QKNSDateAdditions::descriptionWithFormat(
                                  QKNSDateAdditions::dateWithDateNumber(entry.date()), dateFormat())
                            : QString();
    case Column::account:
        return entry.account() ? entry.account()->name() : QString();
    case Column::check:
        return entry.isCheck() ? QString::number(entry.checkNumber()) : QString();
    case Column::type:
        return entry.typeName();
    case Column::description:
        return entry.description();
    case Column::toFrom:
        return entry.toFrom();
    case Column::category:
        return entry.categoryName();
    case Column::notes:
        return entry.notes();
    case Column::amount:
        return formattedAmount(entry, entry.amount());
    case Column::deposit:
        return entry.isDeposit() ? formattedAmount(entry, entry.amount()) : QString();
    case Column::debit:
        return entry.isDebit() ? formattedAmount(entry, entry.amount()) : QString();
    case Column::balance:
        // The balance is the one stored with the entry, not one summed over the printed rows, so
        // leaving rows out does not alter it.
        return formattedAmount(entry, entry.cachedRunningBalance());
    case Column::cleared:
        return entry.cleared() ? checkMark : QString();
    case Column::taxDeductible:
        return entry.isTaxDeductible() ? checkMark : QString();
    case Column::dateCreated:
        return formattedTimeStamp(entry.createdDate());
    case Column::dateModified:
        return formattedTimeStamp(entry.modifiedDate());
    case Column::imported:
        return QString(); // a printed register has no import column
    }
    return QString();
}

// Sets each column's natural width from its widest cell or its title, whichever is wider. It
// leaves the printed widths alone, so a layout pass has to follow before they take effect.
void LGRAccountEntryPrintView::calculateColumnWidths()
{
    // Widths are those of slanted text, as future-dated rows print slanted.
    const QFont font = rowFont();
    for (auto& column : m_columns) {
        double content = 0;
        // These two take the width of the check mark without looking at the rows, so they keep
        // their place even when no row is ticked.
        if (column.identifier == QLatin1String("cleared") || column.identifier == QLatin1String("taxDeductible")) {
            content = textWidth(checkMark, font);
        } else if (isKnown(column.identifier)) {
            // Each distinct text once: dates, accounts, payees and categories repeat a lot in a register.
            QSet<QString> measured;
            for (const auto& row : std::as_const(m_printRowData)) {
                const QString text = cellText(row, column.identifier);
                if (text.isEmpty() || measured.contains(text))
                    continue;
                measured.insert(text);
                content = std::max(content, textWidth(text, font));
            }
        }
        double title = 0;
        if (!column.imageTitle && column.font)
            title = textWidth(column.title, *column.font);
        const double widest = std::max(content, title);
        column.contentWidth = float(content);
        // Rounds up and adds 6: a widest text of 61.2 gives 62 + 6 = 68. Painting insets a cell by
        // 2 on both sides, which leaves 64 for the text, so it is not elided at its natural width.
        column.width = float(int(widest > 0 ? std::ceil(widest) : column.minWidth) + 6);
    }
}

void LGRAccountEntryPrintView::layoutColumns()
{
    const double pageWidth = m_pageSize.width();
    // The fixed layout keeps the type size and makes the flexible columns absorb the difference,
    // shrinking or growing in proportion. On a page 500 wide with 400 taken by fixed columns,
    // flexible ones of 50 and 150 share the remaining 100 as 25 and 75. The cast to int rounds
    // down, so they do not overrun the page.
    if (m_layoutMode == FixedFontSize) {
        int fixed = 0;
        int flexible = 0;
        for (const auto& column : std::as_const(m_columns))
            (isFlexible(column.identifier) ? flexible : fixed) += int(column.width);
        const double available = pageWidth - fixed;
        for (auto& column : m_columns) {
            if (!isFlexible(column.identifier))
                column.printWidth = column.width;
            else if (available >= 0 && flexible > 0)
                column.printWidth = int(double(column.width) / flexible * available);
            else
                // The fixed columns alone are wider than the page: the flexible ones keep their natural widths and
                // print as far as the paper reaches.
                column.printWidth = int(column.width);
        }
        return;
    }
    double total = 0;
    int flexibleCount = 0;
    for (const auto& column : std::as_const(m_columns)) {
        total += column.width;
        flexibleCount += isFlexible(column.identifier) ? 1 : 0;
    }
    const int fixedCount = int(m_columns.size()) - flexibleCount;
    // Too wide for the page: the columns keep their natural widths here, and pagination lowers the
    // scale until they fit.
    if (pageWidth <= total) {
        for (auto& column : m_columns)
            column.printWidth = column.width;
        return;
    }
    double spare = pageWidth - total;
    double bonus = 0;
    // With more than 4 units to spare per column, the fixed columns get 4 each and the flexible
    // ones share the rest. Six columns totalling 440 on a page of 500 leave 60; four fixed ones
    // take 16, and two flexible ones get 22 each. With less to spare, the flexible columns take it
    // all.
    if (spare > 4.0 * m_columns.size()) {
        bonus = 4;
        spare -= 4.0 * fixedCount;
    }
    // The division is reached only for a flexible column, so the count is at least one there.
    for (auto& column : m_columns)
        column.printWidth = isFlexible(column.identifier) ? column.width + spare / flexibleCount : column.width + bonus;
}

int LGRAccountEntryPrintView::layoutWidth() const
{
    // Fractions are cut off per column. Natural widths are whole numbers, and widened columns
    // already fit the page, so the cut does not hide an overflow from the scale calculation.
    int width = 0;
    for (const auto& column : m_columns)
        width += int(column.printWidth);
    return width;
}

QFont LGRAccountEntryPrintView::headerHeightCalculationFont() const
{
    // The first column with a font sets the title height for the whole row; the picture column has
    // none and is passed over. The 9 points of the fixed layout match the size the titles are
    // drawn in.
    for (const auto& column : m_columns)
        if (column.font)
            return m_layoutMode == FixedFontSize ? fontAtSize(*column.font, 9) : *column.font;
    return fontAtSize(searchable(QFontDatabase::systemFont(QFontDatabase::GeneralFont)), 9);
}

// The steps depend on one another: the page size gives the printed widths, these give the scale,
// and the rows per page need the scale and both heights. Moving one up would make it work with the
// values of the previous pagination.
void LGRAccountEntryPrintView::calculatePagination(const LGRPrintPageSetup& setup)
{
    m_margins = setup.margins;
    m_pageSize = QSizeF(setup.paper.width() - setup.margins.left() - setup.margins.right(),
        setup.paper.height() - setup.margins.bottom() - setup.margins.top());
    layoutColumns();
    m_scalingFactor = setup.scale > 0 ? float(setup.scale) : 1.0f;
    const int width = layoutWidth();
    // Fitting only ever lowers the scale. A layout 625 wide on a page of 500 caps it at 0.8, so a
    // requested 1.0 becomes 0.8 while a requested 0.5 stays.
    if (m_layoutMode == FitToPageWidth && width > m_pageSize.width() && m_scalingFactor > m_pageSize.width() / width)
        m_scalingFactor = float(m_pageSize.width() / width);
    // Heights are cut to whole units and kept at 1 or more, as the rows per page are found by
    // dividing by the row height.
    m_rowHeight = std::max(1, int(QFontMetricsF(rowFont(), pointDevice()).height()));
    m_headerHeight = std::max(1, int(QFontMetricsF(headerHeightCalculationFont(), pointDevice()).height()));
    const qint64 count = m_printRowData.size();
    const qint64 first = rowsPerFirstPage();
    const qint64 later = rowsPerPage();
    // With 100 rows, 40 on the first page and 45 on later ones, 60 remain: one full page, one part
    // page and the first make 3. No rows at all still make one page, with titles and footer.
    if (count <= first)
        m_numberOfPages = 1;
    else
        m_numberOfPages = (count - first) / later + 1 + ((count - first) % later ? 1 : 0);
}

namespace {
// Rows that fit between the bands; a page always takes at least one row, so a huge font or a tiny page still prints
// every row instead of dividing by nothing.
int rowsBetween(double pageHeight, float bands, int rowHeight, float scale)
{
    // The bands arrive already scaled but the row height does not, so the scale divides the rows
    // alone. A page 700 high with bands of 20 and rows of 14 at scale 0.5 takes 680 / 14 / 0.5,
    // that is 97 rows.
    const float room = float(pageHeight - double(bands));
    return std::max(1, int(room / float(rowHeight) / scale));
}
} // namespace

int LGRAccountEntryPrintView::rowsPerFirstPage() const
{
    const float s = m_scalingFactor;
    // The summary band is taken off the first page alone, so that page may hold fewer rows than
    // the later ones.
    return rowsBetween(m_pageSize.height(),
        float(m_headerHeight * s) + float(m_reportSummaryHeight * s) + float(m_footerHeight * s), m_rowHeight, s);
}

int LGRAccountEntryPrintView::rowsPerPage() const
{
    const float s = m_scalingFactor;
    return rowsBetween(m_pageSize.height(), float(m_headerHeight * s) + float(m_footerHeight * s), m_rowHeight, s);
}

// Returns the index of the page's first row and the number of rows on it. Pages count from 1, and
// a page outside the last pagination gets an empty range.
std::pair<int, int> LGRAccountEntryPrintView::rowsForPage(qint64 page) const
{
    const qint64 count = m_printRowData.size();
    const qint64 first = rowsPerFirstPage();
    const qint64 later = rowsPerPage();
    if (page == 1)
        return { 0, int(std::min(first, count)) };
    if (page >= 2 && page <= m_numberOfPages) {
        // With 40 rows on the first page and 45 on later ones, page 3 starts at row 40 + 45 = 85;
        // of 100 rows it takes the last 15.
        const qint64 location = first + (page - 2) * later;
        if (location >= count)
            return { 0, 0 };
        return { int(location), int(std::min(later, count - location)) };
    }
    return { 0, 0 };
}

QString LGRAccountEntryPrintView::footerText(qint64 page) const
{
    const QString today = LGRSharedDateFormatter()->stringFromDate(QDateTime(LWClock::today(), QTime(12, 0)));
    // The markers are filled in three passes, and each pass takes the lowest numbers still left:
    // nine strings for %1 to %9, two for %10 and %11, then the page number for %12. A new part has
    // to keep that order.
    return QStringLiteral("%1 %2 %3:  %4 %5 %6:  %7 %8 %9 %10 %11 %12")
        .arg(m_accountName, bullet, QCoreApplication::translate("LGRAccountEntryPrintView", "Total"), m_totalString,
            bullet, QCoreApplication::translate("LGRAccountEntryPrintView", "Balance"), m_balanceString, bullet, today)
        .arg(bullet, QCoreApplication::translate("LGRAccountEntryPrintView", "Page"))
        .arg(page);
}

QColor LGRAccountEntryPrintView::rowColor(const LGRPrintRow& row) const
{
    const LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    const QColor debits = drawingColor(preferences->debitsColor());
    const QColor deposits = drawingColor(preferences->depositsColor());
    // A split line is coloured by its own sign, so a negative line inside a deposit takes the
    // debit colour. A zero line follows its entry, and the deposit colour is its fallback where an
    // entry that is neither would be black.
    if (row.isSplit()) {
        const double amount = row.split->amount();
        if (amount < 0)
            return debits;
        if (amount > 0)
            return deposits;
        return row.entry->isDebit() ? debits : deposits;
    }
    if (row.entry->isDebit())
        return debits;
    if (row.entry->isDeposit())
        return deposits;
    return Qt::black;
}

qint64 LGRAccountEntryPrintView::print(QPrinter& printer, double scale)
{
    return LGRPrintRunner::runOnPrinter(*this, printer, scale);
}

int LGRAccountEntryPrintView::paginate(const LGRPrintInfo& info)
{
    LGRPrintPageSetup setup;
    setup.paper = info.paperSize();
    setup.margins = info.margins();
    setup.scale = info.scale();
    // Everything the page rectangles and the painting rely on is set here, so this call comes
    // before them.
    calculatePagination(setup);
    return int(m_numberOfPages);
}

QRectF LGRAccountEntryPrintView::rectForPage(int page) const
{
    // The rows of the page in the unscaled layout, from the top of the column titles down.
    const auto [location, count] = rowsForPage(qint64(page));
    if (count <= 0)
        return QRectF();
    // With titles of 20, a summary of 30 and rows of 14, a page starting at row 40 has its top at
    // 50 + 560 = 610. The height below counts the titles again, as they are repeated on that page.
    const double top = page == 1 ? 0 : double(m_headerHeight + m_reportSummaryHeight) + double(location) * m_rowHeight;
    const double height = (page == 1 ? m_headerHeight + m_reportSummaryHeight : m_headerHeight) + count * m_rowHeight;
    return QRectF(0, top, layoutWidth(), height);
}

void LGRAccountEntryPrintView::drawPage(QPainter& painter, qint64 page, const QMarginsF& margins) const
{
    // The page runs downwards from its top edge. The rows and titles shrink toward the top edge by the scale, the
    // footer toward the bottom edge, so both stay on the paper at any scale.
    const double s = m_scalingFactor > 0 ? m_scalingFactor : 1.0;
    const double pageWidth = m_pageSize.width();
    const double pageHeight = m_pageSize.height();
    const bool fit = m_layoutMode == FitToPageWidth;
    // Lengths are given in scaled units, so the width is divided by the scale to span the page:
    // 500 at 0.8 becomes 625 units, which print as 500.
    const double ruleEnd = fit ? pageWidth / s : pageWidth;
    const auto [location, count] = rowsForPage(page);
    const QColor black(Qt::black);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(margins.left(), margins.top());

    // This inner save confines the scale to the titles and rows. The footer starts from the
    // unscaled page again after the matching restore.
    painter.save();
    painter.scale(s, s);
    // The first page leaves the summary band free above the titles, which pushes the titles and
    // rows down by its height.
    const double headerBottom = m_headerHeight + (page == 1 ? m_reportSummaryHeight : 0);
    const double headerTop = headerBottom - m_headerHeight;
    double x = 0;
    for (const auto& column : m_columns) {
        const double w = column.printWidth;
        if (column.imageTitle) {
            const QImage image = VELMNSImageAdditions::imageNamed(QStringLiteral("taxrelated_pq"));
            if (!image.isNull()) {
                const QRectF box = QRectF(x, headerTop, w, m_headerHeight).adjusted(2, 2, -2, -2);
                const QRectF fitted = VELMSizeToFitRect(QRectF(QPointF(0, 0), image.deviceIndependentSize()), box);
                // Centred across the bottom of the box.
                const QRectF placed(box.left() + (box.width() - fitted.width()) / 2, box.bottom() - fitted.height(),
                    fitted.width(), fitted.height());
                painter.drawImage(VELMIntegralRect(placed), image);
            }
        } else if (column.font) {
            const QFont font = fit ? *column.font : fontAtSize(*column.font, 9);
            const QRectF cell = QRectF(x, headerTop, w, m_headerHeight).adjusted(2, 0, -2, 0);
            painter.setFont(font);
            painter.setPen(black);
            painter.drawText(cell, int(column.headerAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                QFontMetricsF(font, pointDevice()).elidedText(column.title, Qt::ElideRight, cell.width()));
        }
        x += w;
    }

    painter.setPen(QPen(black, 0.25));
    painter.drawLine(QPointF(0, headerBottom), QPointF(ruleEnd, headerBottom));

    // The footer's top edge in the scaled units of the rows: a page 700 high with a footer of 20
    // at scale 0.5 gives (700 - 10) / 0.5 = 1380.
    const double footerTop = (pageHeight - m_footerHeight * s) / s;
    const double rowsBottom = headerBottom + double(m_rowHeight) * count;
    // Rows ending less than half a row above the footer count as reaching it. The vertical lines
    // then run down to the footer's rule, and that rule stands in for the last horizontal line.
    const bool reachesFooter = footerTop - m_rowHeight / 2.0 <= rowsBottom;
    if (m_printVerticalGridLines && m_columns.size() >= 2) {
        double lineX = 0.5 + m_columns.first().printWidth;
        for (qsizetype i = 1; i < m_columns.size(); ++i) {
            // A column narrower than 5 gets no line at its left edge, but the position still moves
            // on so that later lines keep to their columns.
            if (m_columns[i].printWidth >= 5)
                painter.drawLine(
                    QPointF(lineX, headerBottom), QPointF(lineX, reachesFooter ? footerTop : rowsBottom));
            lineX += m_columns[i].printWidth;
        }
    }
    if (m_printHorizontalGridLines && count > 0) {
        // These lines lie between rows, one fewer than there are rows; the closing line under the
        // last row is drawn separately. Grid lines are painted before the text, which therefore
        // lies over them.
        for (int j = 1; j < count; ++j)
            painter.drawLine(QPointF(0, headerBottom + j * m_rowHeight), QPointF(pageWidth / s, headerBottom + j * m_rowHeight));
        if (!reachesFooter)
            painter.drawLine(QPointF(0, rowsBottom), QPointF(pageWidth / s, rowsBottom));
    }

    const QFont font = rowFont();
    const QFontMetricsF metrics(font, pointDevice());
    painter.setFont(font);
    const LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    const bool balanceColors = preferences->useColorsForAccountBalancesAndTotals();
    const QColor debits = drawingColor(preferences->debitsColor());
    const QColor deposits = drawingColor(preferences->depositsColor());
    const int32_t today = QKNSDateAdditions::dateNumber(QDateTime(LWClock::today(), QTime(12, 0)));
    for (int i = 0; i < count; ++i) {
        const LGRPrintRow& row = m_printRowData.at(location + i);
        if (!row.entry)
            continue;
        // The position comes from the index and not from a running sum, so a skipped row leaves a
        // blank strip and the rows after it stay on the grid.
        const double top = headerBottom + double(m_rowHeight) * i;
        const QColor color = rowColor(row);
        // Rows dated after today lean, and a split line leans with its entry because the date is
        // the entry's.
        const bool slanted = row.entry->date() > today;
        double cellX = 0;
        for (const auto& column : m_columns) {
            const QRectF cell = QRectF(cellX, top, column.printWidth, m_rowHeight).adjusted(2, 0, -2, 0);
            QColor textColor = color;
            // When the preference is on, the sign of the balance replaces the row's colour in this
            // column; a zero balance counts as a deposit.
            if (balanceColors && column.identifier == QLatin1String("balance") && !row.isSplit())
                textColor = row.entry->cachedRunningBalance() < 0 ? debits : deposits;
            const QString text = metrics.elidedText(cellText(row, column.identifier), Qt::ElideRight, cell.width());
            if (!text.isEmpty()) {
                // The state is saved per cell so that the shear below does not add up from one
                // cell to the next.
                painter.save();
                painter.setPen(textColor);
                if (slanted) {
                    // Lean the text forward about the row's middle, so it stays inside its cell.
                    const double middle = top + m_rowHeight / 2.0;
                    painter.translate(0, middle);
                    // With a row 14 high, the top edge moves 0.7 to the right and the bottom edge
                    // 0.7 to the left.
                    painter.shear(-0.1, 0);
                    painter.translate(0, -middle);
                }
                painter.drawText(cell, int(column.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, text);
                painter.restore();
            }
            cellX += column.printWidth;
        }
        if (row.entry->isVoid()) {
            // Rounding down and adding a half centres the one-unit line on a whole unit: a row at
            // 50 with height 14 gives 57.5, so the line covers 57 to 58. It runs across all the
            // columns, and a void entry's split rows get it too.
            const double y = std::floor(top + m_rowHeight * 0.5) + 0.5;
            painter.save();
            painter.setPen(QPen(color, 1.0));
            painter.drawLine(QPointF(0, y), QPointF(cellX, y));
            painter.restore();
        }
    }
    painter.restore();

    // Moves the origin to the bottom of the page before scaling, so the shift is in unscaled units
    // and the footer, drawn at negative heights, stays against the bottom edge.
    painter.translate(0, pageHeight);
    painter.scale(s, s);
    painter.setPen(QPen(black, 0.25));
    painter.drawLine(QPointF(0, -m_footerHeight), QPointF(ruleEnd, -m_footerHeight));
    QFont footerFont = searchable(QGuiApplication::font());
    footerFont.setPointSizeF(8);
    painter.setFont(footerFont);
    painter.setPen(black);
    const QRectF footer(0, -m_footerHeight, fit ? pageWidth / s : pageWidth, m_footerHeight);
    painter.drawText(footer, Qt::AlignHCenter | Qt::AlignVCenter,
        QFontMetricsF(footerFont, pointDevice()).elidedText(footerText(page), Qt::ElideRight, footer.width()));
    painter.restore();
}
