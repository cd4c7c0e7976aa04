/*
 * Turns stored print settings into a Qt page layout and a scale, and back again. A dictionary is
 * split on reading: the layout and scale keys are checked and moved into their own members, while
 * the rest stays in the settings map, and writing joins the two. Measures are kept in points and
 * the layout in full-page mode, whether it comes from a dictionary, a dialog or a printer. Paper
 * and orientation have to be in place before margins are set, since margins are tested against the
 * paper as it lies.
 */
#include "interface/print/LGRPrintInfo.h"

#include "foundation/QKNSLocaleAdditions.h"

#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace {
// These spellings are the stored format, read by fromDictionary() and written by dictionary(). If
// one is changed, a value stored under the old spelling is no longer understood and is merely
// carried along with the other settings.
const QString paperSizeKey = QStringLiteral("NSPaperSize");
const QString paperNameKey = QStringLiteral("NSPaperName");
const QString orientationKey = QStringLiteral("NSOrientation");
const QString leftKey = QStringLiteral("NSLeftMargin");
const QString rightKey = QStringLiteral("NSRightMargin");
const QString topKey = QStringLiteral("NSTopMargin");
const QString bottomKey = QStringLiteral("NSBottomMargin");
const QString scaleKey = QStringLiteral("NSScalingFactor");

// Sizes and margins from a stored file: finite, not negative and no larger than a few metres of paper.
std::optional<double> sane(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // The upper limit of 10000 points is about 3.5 metres (10000 / 72 inches). Text that is no
    // number fails through ok, as does a missing value.
    if (!ok || !std::isfinite(number) || number < 0 || number > 10000)
        return std::nullopt;
    return number;
}

// Reads "{612, 792}" as 612 by 792 points. The pattern admits no sign or exponent, and something
// like "1.2.3" passes it but then fails in sane(). A side under 36 points, half an inch, is
// refused as well.
std::optional<QSizeF> sizeFromString(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*\{\s*([0-9.]+)\s*,\s*([0-9.]+)\s*\}\s*$)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto w = sane(match.captured(1));
    const auto h = sane(match.captured(2));
    if (!w || !h || *w < 36 || *h < 36)
        return std::nullopt;
    return QSizeF(*w, *h);
}
} // namespace

LGRPrintInfo::LGRPrintInfo()
    : m_layout(regionPageSize(), QPageLayout::Portrait, QMarginsF(54, 54, 54, 54), QPageLayout::Point)
{
    // In full-page mode the layout accepts margins without holding them to a device's minimum.
    m_layout.setMode(QPageLayout::FullPageMode);
}

QPageSize LGRPrintInfo::regionPageSize()
{
    // An empty size, with a side of zero or less, stands for a locale without a region.
    const QSizeF paper = QKNSLocaleAdditions::regionPaperSize();
    if (paper.isEmpty())
        return QPageSize(QPageSize::Letter);
    // The region's measures are whole millimetres: the standard paper they round to, by its name.
    return QPageSize(paper, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
}

LGRPrintInfo LGRPrintInfo::fromDictionary(const QVariantMap& dictionary)
{
    LGRPrintInfo info;
    info.m_settings = dictionary;
    // The keys held by the layout and the scale are taken out, so that the settings map never
    // carries a second, older copy of them.
    for (const QString& key :
        { paperSizeKey, paperNameKey, orientationKey, leftKey, rightKey, topKey, bottomKey, scaleKey })
        info.m_settings.remove(key);
    // The stored size is the paper upright; the orientation turns it.
    if (const auto size = sizeFromString(dictionary.value(paperSizeKey).toString()))
        info.m_layout.setPageSize(
            QPageSize(QSizeF(std::min(size->width(), size->height()), std::max(size->width(), size->height())),
                QPageSize::Point, dictionary.value(paperNameKey).toString(), QPageSize::FuzzyMatch),
            QMarginsF());
    // Only 1 means landscape; a missing or unreadable value converts to 0 and gives portrait. This
    // comes before the margins because it swaps the width and height they are tested against.
    info.m_layout.setOrientation(
        dictionary.value(orientationKey).toInt() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Starts from the default 54 points, so a side whose key is missing or refused by sane() keeps
    // that value.
    QMarginsF margins = info.margins();
    if (const auto v = sane(dictionary.value(leftKey)); v && dictionary.contains(leftKey))
        margins.setLeft(*v);
    if (const auto v = sane(dictionary.value(rightKey)); v && dictionary.contains(rightKey))
        margins.setRight(*v);
    if (const auto v = sane(dictionary.value(topKey)); v && dictionary.contains(topKey))
        margins.setTop(*v);
    if (const auto v = sane(dictionary.value(bottomKey)); v && dictionary.contains(bottomKey))
        margins.setBottom(*v);
    // The four sides are taken or refused together: on paper 612 wide, a left of 300 and a right
    // of 312 leave nothing, and all four stay at their defaults.
    info.setMargins(margins);
    // Text that is no number converts to 0 here, which setScale() turns into 1.0.
    if (dictionary.contains(scaleKey))
        info.setScale(dictionary.value(scaleKey).toDouble());
    return info;
}

QVariantMap LGRPrintInfo::dictionary() const
{
    QVariantMap dictionary = m_settings;
    // The page size knows nothing of the orientation, unlike paperSize(): Letter in landscape is
    // still written as "{612, 792}", with the orientation as 1.
    const QSizeF upright = m_layout.pageSize().size(QPageSize::Point);
    dictionary.insert(paperSizeKey, QStringLiteral("{%1, %2}").arg(upright.width()).arg(upright.height()));
    dictionary.insert(paperNameKey, m_layout.pageSize().name());
    dictionary.insert(orientationKey, m_layout.orientation() == QPageLayout::Landscape ? 1 : 0);
    const QMarginsF m = margins();
    dictionary.insert(leftKey, m.left());
    dictionary.insert(rightKey, m.right());
    dictionary.insert(topKey, m.top());
    dictionary.insert(bottomKey, m.bottom());
    dictionary.insert(scaleKey, m_scale);
    return dictionary;
}

void LGRPrintInfo::setPageLayout(const QPageLayout& layout)
{
    // The given layout may be in other units, so its margins are converted: 10 mm become about 28
    // points. The layout is then built anew, which leaves the source's minimum margins behind and
    // starts in standard mode, so full-page mode must be set again.
    const QMarginsF kept = layout.margins(QPageLayout::Point);
    m_layout = QPageLayout(layout.pageSize(), layout.orientation(), kept, QPageLayout::Point);
    m_layout.setMode(QPageLayout::FullPageMode);
}

QSizeF LGRPrintInfo::paperSize() const
{
    return m_layout.fullRect(QPageLayout::Point).size();
}

QMarginsF LGRPrintInfo::margins() const
{
    return m_layout.margins(QPageLayout::Point);
}

// A refusal is silent and leaves the old margins; a caller who needs to know must read margins()
// afterwards.
void LGRPrintInfo::setMargins(const QMarginsF& margins)
{
    // Margins that leave no paper between them are not taken: a page must keep room to print on.
    const QSizeF paper = paperSize();
    if (margins.left() + margins.right() >= paper.width() || margins.top() + margins.bottom() >= paper.height())
        return;
    // The unit is set first because setMargins() reads its numbers in the layout's current unit.
    m_layout.setUnits(QPageLayout::Point);
    m_layout.setMinimumMargins(QMarginsF());
    m_layout.setMargins(margins);
}

void LGRPrintInfo::setScale(double scale)
{
    m_scale = (std::isfinite(scale) && scale > 0) ? scale : 1.0;
}

// The scale is not passed on, since the page source applies it while drawing; a printer scaling as
// well would apply it twice.
void LGRPrintInfo::applyToPrinter(QPrinter& printer) const
{
    // Full page puts the painter's origin at the paper's corner instead of inside the margins, as
    // drawPage() expects.
    printer.setFullPage(true);
    printer.setPageLayout(m_layout);
    // A printer that keeps minimum margins refuses smaller ones; set them one by one so the rest still applies.
    printer.setPageMargins(margins(), QPageLayout::Point);
}

// The scale and the other settings stay as they were, which is why runOnPrinter() sets the scale
// separately.
void LGRPrintInfo::takeFromPrinter(const QPrinter& printer)
{
    setPageLayout(printer.pageLayout());
}
