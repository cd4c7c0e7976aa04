#include "interface/views/VELMImageView.h"

#include "interface/views/QKNSAttributedStringAdditions.h"
#include "interface/views/QKNSBezierPathAdditions.h"
#include "interface/views/QKNSBitmapImageRepAdditions.h"
#include "interface/views/VELMGeometry.h"
#include "interface/views/VELMUtilities.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <cmath>

VELMImageView::VELMImageView(QWidget* parent)
    : QWidget(parent)
{
}

VELMImageView::~VELMImageView()
{
    // The view owns this copy of the formatted text; it is freed here and whenever a new one is
    // set.
    delete defaultAttributed;
}

void VELMImageView::setImage(const QImage& image)
{
    picture = image;
    update();
}

void VELMImageView::setImageScaling(int newScaling)
{
    scaling = newScaling;
    update();
}

void VELMImageView::setDrawsDefaultImage(bool draws)
{
    drawsDefault = draws;
    update();
}

void VELMImageView::setDefaultImage(const QImage& image)
{
    setDefault = image;
    update();
}

void VELMImageView::setDefaultImageString(const QString& text)
{
    defaultText = text;
    update();
}

void VELMImageView::setDefaultImageAttributedString(const QTextDocument* text)
{
    delete defaultAttributed;
    // Cloning leaves the caller free to change or delete its document. Null removes the formatted
    // text, and the plain string is used again.
    defaultAttributed = text ? text->clone() : nullptr;
    update();
}

QColor VELMImageView::defaultImageStringColor()
{
    return QApplication::palette().color(QPalette::PlaceholderText);
}

QImage VELMImageView::defaultImageBorder() const
{
    const double w = width(), h = height();
    // The corner radius is an eighth of the shorter side in whole points, at most 16: 100 × 60
    // gives 7, 200 × 200 gives 16. It is also the length of a dash.
    const float R = static_cast<float>(std::min(std::floor(std::min(w, h) * 0.125), 16.0));
    QImage border = QKNSBitmapImageRepAdditions::bitmapImageRepWithSize(QSizeF(w, h), 0.0f);
    if (border.isNull())
        return border;
    QPainter painter(&border);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(defaultImageStringColor(), 3.0));
    // The 2-point inset leaves room for the outer half of the 3-point pen, which would otherwise
    // be cut at the bitmap's edge.
    painter.drawPath(QKNSBezierPathAdditions::bezierPathWithRoundedRect(QRectF(2, 2, w - 4, h - 4), R));
    // From here on fills erase. In the normal mode a transparent fill would leave the border
    // unchanged.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    // Gaps cut across one pair of sides; `length` is the side's length. A side too short for one period of
    // dash and gap stays solid.
    auto cutGaps = [&](double length, bool across) {
        // A period is a dash of R and a gap of at least 6. n counts the periods in half a side,
        // less the corner and half of the middle gap. For length 200 and R 16 that is 81 / 22, so
        // 3 whole periods.
        const double P = R + 6.0;
        const double n = ((length * 0.5 - R) - 3.0) / P;
        const int periods = static_cast<int>(n);
        // This also keeps the division by periods below from dividing by zero.
        if (periods < 1)
            return;
        const double rem = std::fmod((length * 0.5 - R) - 3.0, P);
        // g is half a gap. What is left over widens the gaps so the dashes keep their length: 81
        // leaves 15, and 15 / 3 / 2 + 3 gives 5.5, a gap of 11.
        const float g = static_cast<float>((rem / periods) * 0.5 + 3.0);
        const double start = std::floor(length * 0.5) - g;
        auto clear = [&](double at) {
            // Each strip runs through the whole bitmap, so one call cuts two opposite sides at the
            // same place.
            painter.fillRect(across ? QRectF(at, 0, 2 * g, h) : QRectF(0, at, w, 2 * g), Qt::transparent);
        };
        double a = start, b = start;
        clear(a);
        // Gaps go outwards in pairs from the middle one and stop near the corners. In the example
        // a goes 94.5, 67.5, 40.5, 13.5 and ends there, being no more than 32.
        while (a > 2 * R) {
            a -= 2 * g + R;
            b += 2 * g + R;
            clear(a);
            clear(b);
        }
    };
    cutGaps(w, true);
    cutGaps(h, false);
    return border;
}

QImage VELMImageView::defaultImage() const
{
    // A default image that was set wins over the border and both kinds of text.
    if (!setDefault.isNull())
        return setDefault;
    QImage made = QKNSBitmapImageRepAdditions::bitmapImageRepWithSize(QSizeF(size()), 0.0f);
    if (made.isNull())
        return made;
    QPainter painter(&made);
    painter.drawImage(QRectF(QPointF(), QSizeF(size())), defaultImageBorder());
    std::unique_ptr<QTextDocument> text;
    if (defaultAttributed) {
        // Formatted text goes before the plain string. Working on a clone keeps the layout done
        // for this drawing off the stored document.
        text.reset(defaultAttributed->clone());
    } else if (!defaultText.isEmpty()) {
        text = std::make_unique<QKLocalTextDocument>();
        text->setDocumentMargin(0);
        QTextOption centred(Qt::AlignHCenter);
        centred.setWrapMode(QTextOption::WordWrap);
        text->setDefaultTextOption(centred);
        text->setDefaultFont(QKNSFontAdditions::boldSystemFontOfSize(18));
        QTextCursor cursor(text.get());
        QTextCharFormat format;
        format.setForeground(defaultImageStringColor());
        cursor.insertText(defaultText, format);
    }
    if (text) {
        // The text gets 10 points of room on either side: a 200-point widget wraps it at 180. Its
        // height depends on that width, so it is measured before the block can be centred.
        const double W = width() - 20;
        const double H = VELMHeightOfAttributedString(text.get(), static_cast<float>(W));
        VELMDrawAttributedStringInRect(&painter, text.get(), VELMCenterRectInRect(QRectF(0, 0, W, H), QRectF(rect())));
    }
    return made;
}

QRectF VELMImageView::imageDestination() const
{
    const QRectF d(rect());
    const QSizeF own = picture.deviceIndependentSize();
    switch (scaling) {
    case ProportionallyDown:
    case ProportionallyUpOrDown: {
        // Neither ratio exceeds 1, so a small image keeps its size. 400 × 100 in a 200 × 200
        // widget gives 0.5 and 1; the smaller makes it 200 × 50, placed at 0, 75.
        const double sx = own.width() > d.width() ? d.width() / own.width() : 1.0;
        const double sy = own.height() > d.height() ? d.height() / own.height() : 1.0;
        const float s = static_cast<float>(std::min(sx, sy));
        const double w = own.width() * s, h = own.height() * s;
        return QRectF(std::trunc((d.width() - w) * 0.5), std::trunc((d.height() - h) * 0.5), w, h);
    }
    case None:
        // A larger image runs over all edges evenly and is cut by the widget.
        return VELMCenterRectInRect(QRectF(QPointF(), own), d);
    default:
        return d;
    }
}

double VELMImageView::drawingFraction() const
{
    const QWidget* top = window();
    if (isEnabled() && !top->isVisible())
        return 0.7;
    QWidget* modal = QApplication::activeModalWidget();
    const bool active = (!modal || modal == top || top->isActiveWindow()) && top->isActiveWindow()
        && QGuiApplication::applicationState() == Qt::ApplicationActive;
    // Full opacity needs both this window and the application to be active.
    return active ? 1.0 : 0.7;
}

void VELMImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (picture.isNull()) {
        if (drawsDefault) {
            const QImage shown = defaultImage();
            if (!shown.isNull())
                painter.drawImage(QRectF(rect()), shown);
        }
        // Leaving here means the default image is drawn at full opacity, never dimmed.
        return;
    }
    painter.setOpacity(drawingFraction());
    painter.drawImage(imageDestination(), picture);
}

void VELMImageView::changeEvent(QEvent* event)
{
    // The opacity is worked out only while painting, so a change of activation needs a repaint to
    // show.
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

bool VELMImageView::event(QEvent* event)
{
    if (event->type() == QEvent::ScreenChangeInternal)
        update();
    return QWidget::event(event);
}

namespace {

// What the accessibility system learns of a decorative image: nothing to show or to read.
class VELMIgnoredImageAccessible : public QAccessibleWidget {
public:
    explicit VELMIgnoredImageAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) { }
    QAccessible::State state() const override
    {
        // Starting from the widget's usual state keeps the other flags as they are.
        QAccessible::State ignored = QAccessibleWidget::state();
        ignored.invisible = true;
        ignored.focusable = false;
        return ignored;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

QAccessibleInterface* ignoredImageFactory(const QString& className, QObject* object)
{
    // The name is the one Q_OBJECT gives the class, so the string must follow any renaming. Null
    // for other classes lets Qt go on to its other factories.
    if (className == QLatin1String("VELMImageViewNoAccessibility") && object && object->isWidgetType())
        return new VELMIgnoredImageAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

VELMImageViewNoAccessibility::VELMImageViewNoAccessibility(QWidget* parent)
    : QLabel(parent)
{
    // A static initialiser runs once, when the first such label is made, however many follow.
    static const bool installed = [] {
        QAccessible::installFactory(ignoredImageFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setFocusPolicy(Qt::NoFocus);
}
