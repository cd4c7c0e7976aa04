/*
 * Puts a picture behind a label that shows a money figure. The constructor wraps an existing label
 * and calls resetStyle, which sets the label's font and colours from the preference; later figures
 * go through showFigure, which swaps the picture, and paintEvent draws the one stored last. After
 * the preference changes, resetStyle has to run again and, with colours on, a figure has to be
 * shown after it, because that branch leaves the old picture in place.
 */
#include "register/sheets/LGRBalanceScoop.h"

#include "preferences/LGRPreferences.h"
#include "interface/controls/VELMChiseledTextField.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "register/sheets/LGRSheetSupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>

namespace {

constexpr int fieldPointSize = 11;

QImage largest(const QList<QImage>& representations)
{
    return VELMNSImageAdditions::bestRepresentationForPixelSize(representations, QSize(1 << 20, 1 << 20));
}

QFont systemFont(bool bold)
{
    QFont font = QApplication::font();
    font.setPointSize(fieldPointSize);
    font.setBold(bold);
    return font;
}

} // namespace

// The figure is compared unrounded, so -0.004 takes the debits colour although it reads as zero at
// two decimals.
QImage LGRTintedScoopImage(double figure)
{
    return largest(VELMTintedImage(VELMNSImageAdditions::imageRepresentationsNamed(QStringLiteral("scoop_overlay")),
        VELMNSImageAdditions::imageRepresentationsNamed(QStringLiteral("scoop_tintmask")),
        LGRAmountColour(figure < 0, 0.95f)));
}

LGRBalanceScoop::LGRBalanceScoop(QLabel* field)
    : m_field(field)
{
    QString name = field->objectName();
    // The suffix is six characters long: "total_Field" has 11, so the replacement starts at 5 and
    // gives "total_Scoop". A name without the suffix is taken over unchanged.
    if (name.endsWith(QLatin1String("_Field")))
        name.replace(name.size() - 6, 6, QStringLiteral("_Scoop"));
    setObjectName(name);
    // This must come before the field is added to the new layout, which reparents it and would
    // hide the old parent from this lookup. replaceWidget hands back the old layout item, which
    // the caller owns, hence the delete.
    if (QWidget* parent = field->parentWidget(); parent && parent->layout())
        delete parent->layout()->replaceWidget(field, this);
    auto* layout = new QHBoxLayout(this);
    // The figure sits inside the backdrop's rounded ends.
    layout->setContentsMargins(9, 2, 9, 2);
    layout->addWidget(field);
    // A label that fills its own background would cover the picture its parent paints.
    field->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    resetStyle();
}

void LGRBalanceScoop::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void LGRBalanceScoop::showFigure(double figure)
{
    if (LGRPreferences::sharedPreferences()->useColorsForAccountBalancesAndTotals())
        setImage(LGRTintedScoopImage(figure));
}

void LGRBalanceScoop::resetStyle()
{
    const bool coloured = LGRPreferences::sharedPreferences()->useColorsForAccountBalancesAndTotals();
    m_field->setFont(systemFont(coloured));
    auto* chiseled = qobject_cast<VELMChiseledTextField*>(m_field);
    if (coloured) {
        // The class's embossed colours; the backdrop is tinted by the next figure shown.
        if (chiseled) {
            chiseled->initColors();
        } else {
            QPalette palette = m_field->palette();
            palette.setColor(QPalette::WindowText, LGRChiseledTextField::colorSet().activeColor);
            m_field->setPalette(palette);
        }
    } else {
        setImage(largest(VELMNSImageAdditions::imageRepresentationsNamed(QStringLiteral("Scoop"))));
        if (chiseled) {
            // colors() gives a reference, so these writes change the field's own set in place; the
            // update at the end of the method repaints it.
            VELMChiseledColors& colours = chiseled->colors();
            colours.activeColor = colours.inactiveColor = colours.disabledColor = Qt::black;
            colours.shadowActiveColor = colours.shadowInactiveColor = Qt::transparent;
        }
        QPalette palette = m_field->palette();
        for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
            palette.setColor(group, QPalette::WindowText, Qt::black);
        m_field->setPalette(palette);
    }
    m_field->update();
}

// Relies on the field being a direct child of its scoop, as the constructor's layout makes it. A
// label with another parent gives null.
LGRBalanceScoop* LGRBalanceScoop::of(const QLabel* field)
{
    return field ? qobject_cast<LGRBalanceScoop*>(field->parentWidget()) : nullptr;
}

void LGRBalanceScoop::showFigure(const QLabel* field, double figure)
{
    if (LGRBalanceScoop* scoop = of(field))
        scoop->showFigure(figure);
}

void LGRBalanceScoop::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The rounded ends keep their shape; only the middle stretches with the field.
    const QSizeF size = VELMNSImageAdditions::pointSize(m_image);
    // Half the shorter side: a picture of 40 by 20 points gets caps of 10, leaving a strip 20
    // points wide to stretch.
    const float cap = float(std::min(size.width(), size.height()) / 2.0);
    VELMNSImageAdditions::drawInRect(painter, m_image, QRectF(rect()), QRectF(QPointF(), size),
        QPainter::CompositionMode_SourceOver, 1.0f, VELMCapInsetsMake(cap, cap, cap, cap));
}
