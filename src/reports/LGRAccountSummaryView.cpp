/*
 * Draws an account summary report on screen and on paper. reloadData() has the report compute its
 * rows, then sizes the view to them; paintEvent() goes through drawReport() to the header and the
 * rows that need painting, and drawRow() picks text, columns and style by row kind. Styles and
 * column widths are prepared beforehand by refreshStyles() and calculateDrawingInfo(), so both
 * must be current before drawing. Positions are reckoned from the bottom left and turned into
 * widget coordinates in the drawing helpers. For printing, makePrintCopy() lays out a second view
 * and drawPrintPage() draws its pages with the same row code.
 */
#include "reports/LGRAccountSummaryView.h"

#include "preferences/LGRPreferences.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "foundation/LGRPhrases.h"
#include "foundation/LGRSharedDateFormatters.h"
#include "foundation/QKNSDateAdditions.h"
#include "interface/controls/LGRFloatingProgressController.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRAccountsDocumentInterface.h"
#include "model/LGRCategory.h"
#include "model/recurring/LGRAccountSummary.h"
#include "model/recurring/LGRAccountSummaryData.h"
#include "platform/LWClock.h"
#include "interface/print/LGRPrintRunner.h"
#include "reports/LGRAccountSummaryPageSource.h"
#include "reports/LGRAccountSummaryPages.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The two cached fonts are shared by all views. An empty optional means not made yet:
// updateFonts() empties both and plainFont() and boldFont() fill them on demand.
std::optional<QFont>& cachedPlainFont()
{
    static std::optional<QFont> font;
    return font;
}

std::optional<QFont>& cachedBoldFont()
{
    static std::optional<QFont> font;
    return font;
}

QColor drawingColor(const LGRRGBAColor& color)
{
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue), float(color.alpha));
}

// Only the first line of a free text shows in an 18-point row.
QString firstLine(const QString& text)
{
    // A carriage return or a line feed ends the line, so "Rent\r\nMay" gives "Rent" and an empty
    // text stays empty.
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return end < 0 ? text : text.left(end);
}

// The bar picture and its mask, 12 × 11 points at twice the pixels: the mask is the bar's rounded shape and the
// picture adds a light top edge and a darker bottom edge over the tint, leaving the middle the tint alone.
QImage summaryBarMask()
{
    QImage mask(24, 22, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is changed and returned.
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, 24, 22), 4, 4);
        painter.fillPath(path, Qt::black);
    }
    // Set after the drawing, which therefore works in the 24 by 22 pixels. With a ratio of 2 set
    // earlier, the same coordinates would count as points and the shape would run over the image.
    mask.setDevicePixelRatio(2);
    return mask;
}

QImage summaryBarPicture()
{
    QImage picture(24, 22, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.fillRect(QRect(3, 1, 18, 2), QColor(255, 255, 255, 110));
        painter.fillRect(QRect(3, 19, 18, 2), QColor(0, 0, 0, 60));
    }
    picture.setDevicePixelRatio(2);
    return picture;
}

} // namespace

LGRAccountSummaryView::LGRAccountSummaryView(QWidget* parent)
    : QWidget(parent)
{
    // The view must be able to take the focus, or keyPressEvent() would get no keys to scroll
    // with.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    refreshBarImages();
    refreshStyles();
    // Comes last: it runs the size through adjustedSize() and works out the columns for the
    // result.
    setFrameSize(size());
}

LGRAccountSummaryView::~LGRAccountSummaryView() = default;

// The styles hold copies of these fonts, so a caller has to run refreshStyles() afterwards for a
// new font to show in the rows.
void LGRAccountSummaryView::updateFonts()
{
    cachedPlainFont().reset();
    cachedBoldFont().reset();
    plainFont();
    boldFont();
}

QFont LGRAccountSummaryView::plainFont()
{
    if (!cachedPlainFont())
        cachedPlainFont() = plainFontOfSize(11);
    return *cachedPlainFont();
}

QFont LGRAccountSummaryView::boldFont()
{
    if (!cachedBoldFont())
        cachedBoldFont() = boldFontOfSize(11);
    return *cachedBoldFont();
}

QFont LGRAccountSummaryView::plainFontOfSize(double size)
{
    // Sizes are the report's points, which are the widget's (and the print copy's) units.
    QFont font(QStringLiteral("Helvetica"));
    font.setStyleHint(QFont::Helvetica);
    // Pixel sizes are whole numbers and must be above zero, so 10.5 becomes 11 and anything that
    // rounds below 1 becomes 1.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    return font;
}

QFont LGRAccountSummaryView::boldFontOfSize(double size)
{
    QFont font = plainFontOfSize(size);
    font.setBold(true);
    return font;
}

void LGRAccountSummaryView::preferencesDidChange()
{
    // Fonts come before styles, because refreshStyles() copies the cached fonts; the repaint comes
    // once everything is renewed.
    updateFonts();
    refreshBarImages();
    refreshStyles();
    repaint();
}

void LGRAccountSummaryView::refreshBarImages()
{
    const LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    const QImage picture = summaryBarPicture();
    const QImage mask = summaryBarMask();
    m_depositsBar = VELMTintedImage({ picture }, { mask }, drawingColor(preferences->depositsColor())).value(0);
    m_debitsBar = VELMTintedImage({ picture }, { mask }, drawingColor(preferences->debitsColor())).value(0);
}

// Fills the style table that drawText() and drawUnderline() read. The preference for coloured
// totals affects group amounts, subtotals and totals, which are otherwise black; entries and split
// lines take the deposit or debit colour either way. It ends with the column widths, since one of
// them is measured with the plain font.
void LGRAccountSummaryView::refreshStyles()
{
    const LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    m_depositsColor = drawingColor(preferences->depositsColor());
    m_debitsColor = drawingColor(preferences->debitsColor());
    const bool colouredTotals = preferences->useColorsForAccountSummaryBalancesAndTotals();
    const QColor positiveTotal = colouredTotals ? m_depositsColor : QColor(Qt::black);
    const QColor negativeTotal = colouredTotals ? m_debitsColor : QColor(Qt::black);
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight;
    const QFont plain = plainFont(), bold = boldFont(), plain10 = plainFontOfSize(10);
    auto set = [this](Style style, Qt::Alignment alignment, const QFont& font, const QColor& color, bool oblique) {
        m_styles[style] = { alignment, font, color, oblique };
    };
    set(Title, left, boldFontOfSize(13), Qt::black, false);
    set(GroupHeaderName, left, bold, Qt::black, false);
    set(PositiveGroupHeaderAmount, right, bold, positiveTotal, false);
    set(NegativeGroupHeaderAmount, right, bold, negativeTotal, false);
    set(SubtotalHeader, left, boldFontOfSize(12), Qt::black, false);
    set(SubtotalCategoryHeader, left, bold, Qt::black, true);
    set(SubtotalRow, left, plain, Qt::black, false);
    set(SubtotalDepositsRow, right, plain10, Qt::black, true);
    set(SubtotalDebitsRow, right, plain10, Qt::black, true);
    set(PositiveSubtotalAmount, right, plain, positiveTotal, false);
    set(NegativeSubtotalAmount, right, plain, negativeTotal, false);
    set(DepositData, left, plain, m_depositsColor, false);
    set(DepositDescription, left, plain10, m_depositsColor, true);
    set(DepositAmount, right, plain, m_depositsColor, false);
    set(DebitData, left, plain, m_debitsColor, false);
    set(DebitDescription, left, plain10, m_debitsColor, true);
    set(DebitAmount, right, plain, m_debitsColor, false);
    set(PositiveSplitLineItem, left, plain10, m_depositsColor, true);
    set(NegativeSplitLineItem, left, plain10, m_debitsColor, true);
    set(PositiveSplitLineItemAmount, right, plain10, m_depositsColor, true);
    set(NegativeSplitLineItemAmount, right, plain10, m_debitsColor, true);
    set(TotalLabel, right, plain, Qt::black, false);
    set(TotalValue, right, plain, Qt::black, false);
    set(PositiveTotalValue, right, plain, positiveTotal, false);
    set(NegativeTotalValue, right, plain, negativeTotal, false);
    calculateDrawingInfo();
}

// Shares the width among the columns. It needs the current width, indentation and fonts, so it
// runs after a change to any of them. Widths are cut to whole points, and on a narrow view a
// column can come out at zero or less, in which case drawText() leaves its text out.
void LGRAccountSummaryView::calculateDrawingInfo()
{
    Columns& c = m_columns;
    const double w = width();
    // An entry row has five columns with four gaps between them. What the date, check number and
    // amount leave is split evenly between to/from and type: 401 points left give 200 each.
    const double e = 2 * c.xIndentation + c.entryDate + c.entryCheckNumber + c.entryAmount + 4 * c.xPadding;
    c.entryToFrom = c.entryType = std::trunc((w - e) * 0.5);
    c.splitLineItemDescription = c.entryToFrom;
    c.splitLineItemCategory = c.entryType;
    // The extra 2 points are the space beside the bar: drawRow() starts the bar 1 point after the
    // padding, which leaves 1 at its end.
    const double s = 2 * c.xIndentation + 2 * c.xPadding + c.subtotalAmount + 2;
    // The name takes 55 percent of what is left and the bar takes the rest: of 400 points, 220 and
    // 180.
    c.subtotalName = std::trunc((w - s) * 0.55);
    // The 16 points match the indentation of category rows in drawRow(), so their amounts line up
    // with those of the other subtotals.
    c.subtotalByCategoryName = c.subtotalName - 16;
    c.subtotalBarGraph = std::trunc(w - (s + c.subtotalName));
    // Measured on a sample of the longest label, the balance line with its date, plus 8 points of
    // room.
    const double label = QFontMetricsF(plainFont()).horizontalAdvance(
        QStringLiteral("%1 %2").arg(tr("Balance as of"), QStringLiteral("XX-XX-XXXX")));
    // When the label doesn't fit, the column shrinks to what the amount leaves, and the totals
    // block then begins exactly at the left indentation.
    c.totalName = std::trunc(std::min(w - (2 * c.xIndentation + c.xPadding + c.entryAmount), label + 8));
}

// Gives the size the view must have for its rows. Ten rows need 10 * 18 + 120 + 18 = 318 points,
// one row of that being free space at the end; in a viewport 500 points high the result is 500.
// Outside a scroll area the requested height takes the viewport's place.
QSize LGRAccountSummaryView::adjustedSize(const QSize& requested) const
{
    const Columns& c = m_columns;
    const int minimumWidth = int(2 * c.xIndentation + c.entryDate + c.entryCheckNumber + c.entryAmount);
    int visible = requested.height();
    // Inside a scroll area the report fills at least the visible height.
    if (QWidget* viewport = parentWidget())
        if (auto area = qobject_cast<QAbstractScrollArea*>(viewport->parentWidget()); area && area->viewport() == viewport)
            visible = viewport->height();
    const int needed = int(summaryData().size() * rowHeight + headerHeight + rowHeight);
    return { std::max(requested.width(), minimumWidth), std::max(visible, needed) };
}

// Sizes the view through adjustedSize(), so the result can be larger than asked.
void LGRAccountSummaryView::setFrameSize(const QSize& size)
{
    resize(adjustedSize(size));
    // A hidden widget hears of its new size only when shown; the columns must follow at once (the print copy is
    // never shown).
    calculateDrawingInfo();
}

void LGRAccountSummaryView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    calculateDrawingInfo();
}

// In a view 500 points high, the first row has y = 500 - 120 - 18 = 362, and this gives a top of
// 500 - (362 + 18) = 120, right below the header.
QRectF LGRAccountSummaryView::flipped(double x, double y, double width, double height) const
{
    // The layout's origin is the bottom left with y upwards; the widget's is the top left. On a print copy the rows
    // are drawn relative to the same top, so this is the one conversion for both.
    return { x, double(this->height()) - (y + height), width, height };
}

void LGRAccountSummaryView::drawText(
    QPainter& painter, const QString& text, double x, double y, double width, Style style) const
{
    if (text.isEmpty() || width <= 0)
        return;
    const LGRAccountSummaryTextStyle& s = m_styles[style];
    const QRectF rect = flipped(x, y, width, rowHeight);
    const QFontMetricsF metrics(s.font);
    // Cut to the first line before eliding, so the ellipsis marks text too wide for the column and
    // not lines left out.
    const QString shown = metrics.elidedText(firstLine(text), Qt::ElideRight, width);
    painter.save();
    painter.setFont(s.font);
    painter.setPen(s.color);
    if (s.oblique) {
        // Leaning text: a shear of 0.1 about the baseline, so the foot of each letter stays in place.
        const double baseline = rect.top() + metrics.ascent();
        painter.translate(0, baseline);
        // y grows downwards, so a point 10 above the baseline has y = -10 and moves 1 to the
        // right.
        painter.shear(-0.1, 0);
        painter.translate(0, -baseline);
    }
    painter.drawText(rect, int(s.alignment | Qt::AlignTop) | Qt::TextSingleLine, shown);
    painter.restore();
}

// Takes x positions and the row's bottom edge. The row's height less the font's ascent gives the
// baseline, and underlinePos() goes on down from there. With rowY 100, an ascent of 10 and a
// position of 1, y is 107 - 0.5 = 106.5; the half point centres the one-point line on a row of
// pixels, which keeps it sharp.
void LGRAccountSummaryView::drawUnderline(QPainter& painter, double left, double right, double rowY, Style style) const
{
    const QFontMetricsF metrics(m_styles[style].font);
    const double y = std::trunc(rowY + rowHeight - metrics.ascent() - metrics.underlinePos()) - 0.5;
    const double qtY = double(height()) - y;
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(QPointF(left, qtY), QPointF(right, qtY));
    painter.restore();
}

void LGRAccountSummaryView::drawVoidLine(QPainter& painter, double rowY, bool debit) const
{
    // The middle of the 18-point row, moved to a half point for a sharp line: rowY 100 gives
    // 109.5.
    const double y = std::trunc(rowY + 9) + 0.5;
    const double qtY = double(height()) - y;
    const double x = m_columns.xIndentation;
    painter.save();
    painter.setPen(QPen(debit ? m_debitsColor : m_depositsColor, 1));
    painter.drawLine(QPointF(x, qtY), QPointF(width() - x, qtY));
    painter.restore();
}

// The sign of the percentage picks the colour and its size the length, with 1.0 filling the graph
// column.
void LGRAccountSummaryView::drawBar(QPainter& painter, double x, double rowY, float percentage) const
{
    const double graph = m_columns.subtotalBarGraph;
    const double magnitude = std::fabs(double(percentage));
    // A bar shorter than a point is not drawn.
    if (graph <= 0 || magnitude < 1.0 / graph)
        return;
    const QImage& image = percentage < 0 ? m_debitsBar : m_depositsBar;
    // Lengths are rounded up: 0.25 of 181 points is 45.25 and draws as 46. The bar is 11 points
    // high, the height of its picture, and starts 6 points above the bottom of a row at a whole
    // position.
    const QRectF rect = flipped(x, std::trunc(rowY + 7.2) - 1, std::trunc(std::ceil(graph * magnitude)), 11);
    // The cap insets are there so that the light and dark edges keep their thickness while the
    // picture is stretched to the bar's length.
    VELMNSImageAdditions::drawInRect(painter, image, rect, QRectF(QPointF(0, 0), VELMNSImageAdditions::pointSize(image)),
        QPainter::CompositionMode_SourceOver, 1.0f, VELMCapInsetsMake(2, 0, 3, 0));
}

QString LGRAccountSummaryView::amountText(double amount) const
{
    const std::shared_ptr<LGRCurrency> currency = summary() ? summary()->currency() : nullptr;
    // Without a summary or a currency the amount still shows, as a plain number with two decimals.
    if (!currency)
        return QString::number(amount, 'f', 2);
    return currency->formatter()->stringFromNumber(amount);
}

// Amounts are kept in the currency of the entry's account, while the report shows one currency. If
// either is unknown the amount passes through unconverted.
double LGRAccountSummaryView::convertedAmount(const LGRAccountEntry& entry, double amount) const
{
    const std::shared_ptr<LGRCurrency> target = summary() ? summary()->currency() : nullptr;
    const LGRAccount* account = entry.account();
    if (!target || !account || !account->currency())
        return amount;
    return account->currency()->convertAmountToCurrency(amount, *target);
}

QString LGRAccountSummaryView::dateText(int32_t date) const
{
    const QDateTime moment = QKNSDateAdditions::dateWithDateNumber(date);
    // An invalid date gives an empty text, which drawText() then skips.
    if (!moment.isValid())
        return QString();
    return QLocale::system().toString(moment.date(), m_report.dateFormat());
}

QString LGRAccountSummaryView::categoryName(const UIID& idee) const
{
    // Without a document or a category id there is nothing to look up; an id the document doesn't
    // know gives an empty name as well.
    if (!document() || QKIdeeIsNull(idee))
        return QString();
    const std::shared_ptr<LGRCategory> category = document()->categoryWithIdee(idee);
    return category ? category->name() : QString();
}

void LGRAccountSummaryView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Only the area to be repainted is passed on, so a long report draws just the rows that touch
    // it.
    drawReport(painter, event->rect());
}

// Writes up to five lines: title, dates, what is shown, subtotals and, when it is on, the filter.
// It needs a summary, which both callers check first.
void LGRAccountSummaryView::drawHeader(QPainter& painter)
{
    const LGRAccountSummary& s = *summary();
    const double x = m_columns.xIndentation, f = width();
    const double top = height();
    int line = 0;
    // The top of a line lies at x + 18 * line below the top of the view, so the indentation also
    // serves as the top margin; on a print copy, where it is 0, the title starts at the very top.
    // The counter moves on even for an empty text.
    auto header = [&](const QString& text, Style style) {
        drawText(painter, text, x, top - (x + rowHeight) - rowHeight * line, f - 2 * x, style);
        ++line;
    };
    // The account's name joins the title only when the summary covers a single account.
    if (s.accounts().size() == 1 && s.accounts().first())
        header(QStringLiteral("%1:  %2").arg(s.accounts().first()->name(), s.name()), Title);
    else
        header(s.name(), Title);
    header(QStringLiteral("%1 - %2").arg(QKNSDateAdditions::descriptionWithFormat(
                                              QKNSDateAdditions::dateWithDateNumber(s.startDate()), LGRShortDateFormat()),
               QKNSDateAdditions::descriptionWithFormat(
                   QKNSDateAdditions::dateWithDateNumber(s.endDate()), LGRShortDateFormat())),
        SubtotalHeader);

    QString showing = tr("Showing") + QLatin1Char(' ');
    if (!s.showDebits() && !s.showDeposits()) {
        // With both sides off no entries are listed, so the other limits are not mentioned.
        showing += tr("Summary Data");
    } else if (s.showDebits() && s.showDeposits() && s.showResolved() == 2 && s.showTaxDeductible() == 2
        && s.showChecks() == 2) {
        // Reached only when nothing is left out: both sides on and the three choices at 2, Both.
        showing += tr("All Entries");
    } else {
        QStringList sides;
        if (s.showDebits())
            sides.append(tr("Debits"));
        if (s.showDeposits())
            sides.append(tr("Deposits"));
        showing += LGRJoinedListString(sides);
        QStringList limits;
        // A value of 2 adds nothing, because Both is no limit. Resolved 0, tax 2 and checks 1 thus
        // list Resolved and Non-Check.
        auto limit = [&](int32_t value, const char* zero, const char* one) {
            if (value == 0)
                limits.append(tr(zero));
            else if (value == 1)
                limits.append(tr(one));
        };
        limit(s.showResolved(), "Resolved", "Unresolved");
        limit(s.showTaxDeductible(), "Tax-Deductible", "Taxable");
        limit(s.showChecks(), "Check", "Non-Check");
        if (!limits.isEmpty())
            showing += QStringLiteral(", %1 %2 %3").arg(tr("Limited to"), LGRJoinedListString(limits), tr("Entries"));
    }
    header(showing, SubtotalHeader);

    QStringList subtotals;
    if (s.subtotalDescriptions())
        subtotals.append(tr("Descriptions"));
    if (s.subtotalTypes())
        subtotals.append(tr("Types"));
    if (s.subtotalToFroms())
        subtotals.append(tr("To/From Items"));
    if (s.subtotalCategories())
        subtotals.append(tr("Categories"));
    static const char* const periods[] = { "Day", "Week", "Month", "Quarter", "Year", "Specified Date Range" };
    const int32_t period = s.subtotalPeriodStyle();
    // A period outside 0 to 5 leaves the word empty instead of reading past the table.
    const QString periodWord = period >= 0 && period <= 5 ? tr(periods[period]) : QString();
    if (subtotals.isEmpty())
        header(QStringLiteral("%1 %2").arg(tr("Subtotaled per"), periodWord), SubtotalHeader);
    else
        header(QStringLiteral("%1 %2, %3 %4")
                   .arg(tr("Subtotaling"), LGRJoinedListString(subtotals), tr("per"), periodWord),
            SubtotalHeader);

    if (s.filter()) {
        QString label;
        switch (s.filterType()) {
        case 0: label = tr("Filtering for"); break;
        case 1: label = tr("Filtering Types for"); break;
        case 2: label = tr("Filtering Descriptions for"); break;
        case 3: label = tr("Filtering To/From Items for"); break;
        case 4: label = tr("Filtering Categories for"); break;
        case 20: label = tr("Filtering Notes for"); break;
        default: break;
        }
        // An unknown filter type leaves the line blank rather than naming a wrong field.
        header(label.isEmpty() ? QString() : QStringLiteral("%1 \"%2\"").arg(label, s.filterData()), SubtotalHeader);
    }
}

void LGRAccountSummaryView::drawReport(QPainter& painter, const QRectF& dirty)
{
    // Nothing of the report while there is no summary or while its rows are being computed.
    if (!summary() || isReloading() || (m_progress && m_progress->window()->isVisible()))
        return;
    // On a print copy the header is left out here, as drawPrintPage() draws it itself on page 1.
    if (!m_printing)
        drawHeader(painter);
    const LGRAccountSummaryRowList& rows = summaryData();
    if (rows.isEmpty())
        return;
    const double top = height();
    // A dirty area from 300, 100 points high, gives (300 - 120) / 18 = 10 as the first row and 5.5
    // + 10 + 1, cut to 16, as the last. The extra row covers an area that begins in the middle of
    // a row. The upper bound of 0 rows skipped applies when the area reaches into the header.
    int first = std::max(0, int(std::trunc((dirty.top() - headerHeight) / rowHeight)));
    int last = int(std::trunc(dirty.height() / rowHeight + first + 1));
    last = std::min<int>(last, int(rows.size()) - 1);
    for (int i = first; i <= last; ++i)
        drawRow(painter, rows.at(i), top - headerHeight - rowHeight * (i + 1));
}

// Draws one row whose bottom edge is at y. An entry row is drawn from its entry and returns early;
// other rows hold an item, and its type number decides which class it is cast to. The casts are
// unchecked, so a new kind must be given a case that matches its class.
void LGRAccountSummaryView::drawRow(QPainter& painter, const LGRAccountSummaryRow& row, double y)
{
    const Columns& c = m_columns;
    const double x = c.xIndentation, p = c.xPadding, f = width();
    if (row.isEntry()) {
        const LGRAccountEntry& entry = *row.entry;
        const bool debit = entry.isDebit();
        const Style data = debit ? DebitData : DepositData;
        double column = x;
        drawText(painter, dateText(entry.date()), column, y, c.entryDate, data);
        column += c.entryDate + p;
        if (entry.isCheck())
            drawText(painter, QString::number(entry.checkNumber()), column, y, c.entryCheckNumber, data);
        column += c.entryCheckNumber + p;
        drawText(painter, entry.toFrom(), column, y, c.entryToFrom, data);
        column += c.entryToFrom + p;
        // The type's name belongs to the account, so without an account, or with a type the
        // account doesn't know, the column stays empty while the next one keeps its place.
        if (entry.account())
            if (const auto type = entry.account()->typeWithIdee(entry.type()))
                drawText(painter, type->name(), column, y, c.entryType, data);
        column += c.entryType + p;
        drawText(painter, amountText(convertedAmount(entry, entry.amount())), column, y, c.entryAmount,
            debit ? DebitAmount : DepositAmount);
        // Drawn after the texts, so the line runs over them.
        if (entry.isVoid())
            drawVoidLine(painter, y, debit);
        return;
    }
    const LGRAccountSummaryItem* item = row.item.get();
    const double amountX = x + c.subtotalName + p;
    const double barX = amountX + c.subtotalAmount + p + 1;
    // Totals are set from the right edge: indentation, amount, padding, then label, so they line
    // up under each other whatever the row.
    const double totalX = f - (c.totalName + p + c.entryAmount + x);
    auto totalRow = [&](const QString& label, const QString& value, Style style) {
        drawText(painter, label, totalX, y, c.totalName, TotalLabel);
        drawText(painter, value, totalX + c.totalName + p, y, c.entryAmount, style);
    };
    auto signedTotal = [&](double value) { return value < 0 ? NegativeTotalValue : PositiveTotalValue; };
    switch (item->type()) {
    case 0:
    // Both kinds show name, amount and bar. Kind 8 lies under a category header: its name starts
    // 16 points further in and has 16 points less, so amount and bar stay in the same columns as
    // for kind 0.
    case 8: {
        const auto& subtotal = static_cast<const LGRAccountSummarySubtotalItem&>(*item);
        if (item->type() == 0)
            drawText(painter, QStringLiteral("%1:").arg(firstLine(subtotal.name())), x, y, c.subtotalName, SubtotalRow);
        else
            drawText(painter, QStringLiteral("%1:").arg(firstLine(subtotal.name())), x + 16, y,
                c.subtotalByCategoryName, SubtotalRow);
        drawText(painter, amountText(subtotal.amount()), amountX, y, c.subtotalAmount,
            subtotal.amount() < 0 ? NegativeSubtotalAmount : PositiveSubtotalAmount);
        drawBar(painter, barX, y, subtotal.relativePercentage());
        break;
    }
    case 1: {
        const auto& header = static_cast<const LGRAccountSummarySubtotalHeaderItem&>(*item);
        const QString text = QStringLiteral("%1 - %2").arg(dateText(header.startDate()), dateText(header.endDate()));
        drawText(painter, text, x, y, f - 2 * x, SubtotalHeader);
        // The line is as long as the measured text, unlike the section headers below, which are
        // underlined across the name and amount columns.
        drawUnderline(painter, x, x + QFontMetricsF(m_styles[SubtotalHeader].font).horizontalAdvance(text), y,
            SubtotalHeader);
        break;
    }
    case 3:
    case 4:
    case 5:
    case 6: {
        const double w = c.subtotalName + p + c.subtotalAmount;
        drawText(painter, item->description(), x, y, w, SubtotalHeader);
        drawUnderline(painter, x, x + w, y, SubtotalHeader);
        break;
    }
    case 7: {
        // The category name column is 16 points narrower and the text starts 16 points further in,
        // so this underline ends at the same place as those of the section headers.
        const double w = p + c.subtotalByCategoryName + c.subtotalAmount;
        drawText(painter, static_cast<const LGRAccountSummaryNamedItem&>(*item).name(), x + 16, y, w,
            SubtotalCategoryHeader);
        drawUnderline(painter, x + 16, x + 16 + w, y, SubtotalCategoryHeader);
        break;
    }
    case 30:
    case 35: {
        const double amount = static_cast<const LGRAccountSummaryAmountItem&>(*item).amount();
        const bool debits = item->type() == 30;
        drawText(painter, QStringLiteral("%1:").arg(debits ? tr("Debits") : tr("Deposits")), x, y, c.subtotalName,
            debits ? SubtotalDebitsRow : SubtotalDepositsRow);
        drawText(painter, amountText(amount), amountX, y, c.subtotalAmount,
            amount < 0 ? NegativeSubtotalAmount : PositiveSubtotalAmount);
        break;
    }
    // The second line of an entry: the description stands under to/from and the category under
    // type. The void line is drawn here again, so both lines of a void entry are struck out.
    case 45: {
        const LGRAccountEntry& entry = *static_cast<const LGRAccountSummaryEntryItem&>(*item).entry();
        const Style style = entry.isDebit() ? DebitDescription : DepositDescription;
        const double toFromX = x + c.entryDate + p + c.entryCheckNumber + p;
        drawText(painter, entry.description(), toFromX, y, c.entryToFrom, style);
        drawText(painter, categoryName(entry.category()), toFromX + c.entryToFrom + p, y, c.entryType, style);
        if (entry.isVoid())
            drawVoidLine(painter, y, entry.isDebit());
        break;
    }
    case 50:
    // 50 is the positive kind and 60 the negative one. The kind, not the sign of the line's
    // amount, chooses the styles and the colour of the void line.
    case 60: {
        const auto& split = static_cast<const LGRAccountSummarySplitLineItem&>(*item);
        const LGRAccountEntry& entry = *split.entry();
        const LGRAccountEntrySplitLineItem& line = *split.splitLineItem();
        const bool positive = item->type() == 50;
        const double toFromX = x + c.entryDate + p + c.entryCheckNumber + p;
        const Style text = positive ? PositiveSplitLineItem : NegativeSplitLineItem;
        drawText(painter, line.description(), toFromX, y, c.splitLineItemDescription, text);
        const double categoryX = toFromX + c.entryToFrom + p;
        drawText(painter, categoryName(line.category()), categoryX, y, c.splitLineItemCategory, text);
        // The line has no currency of its own here, so the amount is converted through its entry's
        // account.
        drawText(painter, amountText(convertedAmount(entry, line.amount())), categoryX + c.entryType + p, y,
            c.splitLineItemAmount, positive ? PositiveSplitLineItemAmount : NegativeSplitLineItemAmount);
        if (entry.isVoid())
            drawVoidLine(painter, y, !positive);
        break;
    }
    case 101:
        totalRow(QStringLiteral("%1:").arg(tr("Deposits Total")),
            amountText(static_cast<const LGRAccountSummaryAmountItem&>(*item).value()), PositiveTotalValue);
        break;
    case 102:
    case 104:
    case 105:
    case 106:
    case 107:
    case 108: {
        // Indexed by type - 102: 105 gives index 3, Unresolved Total. The empty string holds the
        // place of 103, which has no case here, so the labels after it keep their positions.
        static const char* const labels[] = { "Debits Total", "", "Resolved Total", "Unresolved Total",
            "Tax-Deductible Total", "Taxable Total", "Total" };
        const double value = static_cast<const LGRAccountSummaryAmountItem&>(*item).value();
        totalRow(QStringLiteral("%1:").arg(tr(labels[item->type() - 102])), amountText(value), signedTotal(value));
        break;
    }
    case 150:
        totalRow(QStringLiteral("%1:").arg(tr("Entries")),
            QString::number(static_cast<const LGRAccountSummaryEntryCountItem&>(*item).numEntries()), TotalValue);
        break;
    case 170: {
        const auto& period = static_cast<const LGRAccountSummaryPeriodItem&>(*item).subtotalPeriod();
        // The period may be gone or missing; the row is then left blank.
        if (!period)
            break;
        totalRow(QStringLiteral("%1 %2:").arg(tr("Balance as of"), dateText(period->endDate())),
            amountText(period->endingBalance()), signedTotal(period->endingBalance()));
        break;
    }
    case 200:
        drawText(painter, tr("Overall Summary"), x, y, f - 2 * x, SubtotalHeader);
        drawUnderline(painter, x,
            x + QFontMetricsF(m_styles[SubtotalHeader].font).horizontalAdvance(tr("Overall Summary")), y,
            SubtotalHeader);
        break;
    case 300: {
        const auto& group = static_cast<const LGRAccountSummaryGroupEntriesHeaderItem&>(*item);
        const double amountWidth = c.groupHeaderAmount;
        // The name gives way to the amount, which keeps its full width at the right edge.
        drawText(painter, group.name(), x, y, f - 2 * x - amountWidth, GroupHeaderName);
        const Style style = group.amount() < 0 ? NegativeGroupHeaderAmount : PositiveGroupHeaderAmount;
        drawText(painter, amountText(group.amount()), f - x - amountWidth, y, amountWidth, style);
        drawUnderline(painter, x, f - x, y, style);
        break;
    }
    default:
        break; // blank rows and kinds the rows never hold
    }
}

void LGRAccountSummaryView::keyPressEvent(QKeyEvent* event)
{
    QAbstractScrollArea* area = nullptr;
    if (QWidget* viewport = parentWidget())
        area = qobject_cast<QAbstractScrollArea*>(viewport->parentWidget());
    QScrollBar* bar = area ? area->verticalScrollBar() : nullptr;
    // Scrolling needs the scroll area around the view. Without one, the keys go to the base class,
    // as do keys not handled below.
    if (!bar) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    // Moves by whole rows; the scroll bar itself keeps the value within its range.
    case Qt::Key_Up: bar->setValue(bar->value() - int(rowHeight)); break;
    case Qt::Key_Down: bar->setValue(bar->value() + int(rowHeight)); break;
    case Qt::Key_Home: bar->setValue(bar->minimum()); break;
    case Qt::Key_End: bar->setValue(bar->maximum()); break;
    default: QWidget::keyPressEvent(event); return;
    }
}

// The panel is made at the first reload and kept for later ones, but its place is worked out anew
// each time, since the window may have moved.
void LGRAccountSummaryView::beginReloadProgressIndicator()
{
    if (!m_progress) {
        m_progress = std::make_unique<LGRFloatingProgressController>();
        m_progress->setMessage(tr("Building Account Summary"));
        m_progress->setParentWindow(window());
    }
    QWidget* frame = this;
    // Centred on the scroll area when there is one, because the view itself can be far taller than
    // the part in sight.
    if (QWidget* viewport = parentWidget())
        if (auto area = qobject_cast<QAbstractScrollArea*>(viewport->parentWidget()))
            frame = area;
    const QSize panel = m_progress->window()->size();
    const QPoint centre = frame->mapToGlobal(QPoint((frame->width() - panel.width()) / 2,
        (frame->height() - panel.height()) / 2));
    m_progress->setWindowOrigin(centre);
    m_progress->start();
}

// Harmless before the first reload, when there is no panel yet.
void LGRAccountSummaryView::endReloadProgressIndicator()
{
    if (m_progress)
        m_progress->stop();
}

// Recomputes the rows and then sizes the view to them. The begin step shows the panel first, so
// that the repaint finds it visible and drawReport() draws nothing; fonts and styles are renewed
// after that.
void LGRAccountSummaryView::reloadData()
{
    LGRAccountSummaryReport::ReloadProgress progress;
    progress.begin = [this] {
        beginReloadProgressIndicator();
        // The report area shows empty while the rows are computed.
        repaint();
        updateFonts();
        refreshStyles();
    };
    progress.end = [this] { endReloadProgressIndicator(); };
    m_report.reloadData(progress);
    if (m_report.isReloading())
        return; // asked again during a wait: that reload sizes the view when it ends
    // The rows are known only now, so the size can't be set earlier. The width is kept, and
    // adjustedSize() may still enlarge the height to fill the viewport.
    setFrameSize(QSize(width(), int(summaryData().size() * rowHeight + headerHeight + rowHeight)));
    move(0, 0);
    if (QWidget* viewport = parentWidget())
        if (auto area = qobject_cast<QAbstractScrollArea*>(viewport->parentWidget())) {
            // A new report starts from its top left, not from where the old one was scrolled to.
            area->horizontalScrollBar()->setValue(0);
            area->verticalScrollBar()->setValue(0);
        }
    update();
    // Sent last, when size, position and rows belong to the new report.
    Q_EMIT reloaded();
}

QString LGRAccountSummaryView::footerText(int page) const
{
    if (!summary())
        return QString();
    const QString bullet = QString(QChar(0x2022));
    const QString today = LGRSharedDateFormatter()->stringFromDate(QDateTime(LWClock::today(), QTime(12, 0)));
    // The first arg() fills four places and leaves %5 for the page number. The names are put in
    // below by one call that replaces its places in a single pass, so a name containing "%1" stays
    // as written.
    const QString tail = QStringLiteral("%1  %2  %3  %4 %5").arg(bullet, today, bullet, tr("Page")).arg(page);
    const auto& accounts = summary()->accounts();
    if (accounts.size() == 1 && accounts.first())
        return QStringLiteral("%1:  %2  %3").arg(accounts.first()->name(), summary()->name(), tail);
    return QStringLiteral("%1  %2").arg(summary()->name(), tail);
}

int LGRAccountSummaryView::print(QPrinter& printer, double scale)
{
    // Returns 0 when there is no summary to print; otherwise the page source lives just as long as
    // the run.
    if (!summary())
        return 0;
    LGRAccountSummaryPageSource source(*this);
    return LGRPrintRunner::runOnPrinter(source, printer, scale);
}

// The caller owns the copy, which has the same document and summary but its own report and
// columns. The steps depend on their order: the indentation is cleared before the columns are
// worked out, and the rows are computed before the size that is taken from them.
std::unique_ptr<LGRAccountSummaryView> LGRAccountSummaryView::makePrintCopy(double width) const
{
    auto copy = std::make_unique<LGRAccountSummaryView>();
    copy->m_printing = true;
    copy->m_columns.xIndentation = 0;
    copy->setDocument(document());
    copy->setSummary(summary());
    updateFonts();
    copy->refreshStyles();
    copy->m_report.refresh();
    // The copy has no parent, so its height is the larger of this view's and what its rows need.
    // Its width does not go below the minimum in adjustedSize(), even if a narrower one is asked
    // for.
    copy->setFrameSize(QSize(int(width), height()));
    return copy;
}

// Draws one page, counted from 1, onto the paper. It must be called on a print copy, whose zero
// indentation and width fit the printable area.
void LGRAccountSummaryView::drawPrintPage(
    QPainter& painter, int page, const QSizeF& paper, const QMarginsF& margins, double scale)
{
    const double s = scale > 0 ? scale : 1.0;
    // Built from the same height, scale and row count as in
    // LGRAccountSummaryPageSource::paginate(), so both agree on which rows a page holds.
    const LGRAccountSummaryPages pages(
        paper.height() - (margins.top() + margins.bottom()), s, int(summaryData().size()));
    painter.save();
    // The margins are applied before the scale, so they keep their size on paper: at scale 0.5 a
    // row 18 points down the report lands 9 points below the top margin.
    painter.translate(margins.left(), margins.top());
    painter.scale(s, s);
    if (page == 1 && summary())
        drawHeader(painter);
    // Past the last page the count is 0, so no rows are drawn there, just the footer.
    const auto [first, rows] = pages.rowsForPage(page);
    // The page's first row lands at the top of the printable area, below the header on page 1.
    painter.translate(0, (page == 1 ? headerHeight : 0) - (headerHeight + rowHeight * first));
    const double top = height();
    for (int i = first; i < first + rows; ++i)
        drawRow(painter, summaryData().at(i), top - headerHeight - rowHeight * (i + 1));
    // Restored before the footer, which is placed in paper coordinates and must not inherit the
    // page's scale or shift.
    painter.restore();
    drawFooter(painter, paper, margins, s, page);
}

void LGRAccountSummaryView::drawFooter(
    QPainter& painter, const QSizeF& paper, const QMarginsF& margins, double scale, int page)
{
    // In paper points: a line 18 points high just below the printable area, centred across the printable width.
    // The page's rows are scaled, the footer is not: it keeps its place on the paper at any print scale.
    // A bottom margin lower than the line would put it past the paper's edge: it then sits on the paper's last points.
    Q_UNUSED(scale);
    const double top = paper.height() - std::max<double>(margins.bottom(), rowHeight);
    const QRectF rect(margins.left(), top, paper.width() - margins.left() - margins.right(), rowHeight);
    const QFont font = boldFontOfSize(9);
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
        QFontMetricsF(font).elidedText(footerText(page), Qt::ElideRight, rect.width()));
    painter.setPen(QPen(Qt::black, 0.25));
    // The hairline runs along the top edge of the footer and separates it from the rows.
    painter.drawLine(QPointF(rect.left(), rect.top() + 0.5), QPointF(rect.right(), rect.top() + 0.5));
    painter.restore();
}
