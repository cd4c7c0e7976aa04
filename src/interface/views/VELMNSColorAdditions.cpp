/*
 * Turns colours into comma-separated text and back, and derives colours with their alpha,
 * brightness or saturation scaled. Reading splits the text and passes each of the first four parts
 * through one number reader, which holds it to 0..1. Writing looks for the shortest decimal that
 * gives the same 16-bit component, so a colour survives the round trip. The scaling functions
 * return a new colour and leave their argument as it was.
 */
#include "interface/views/VELMNSColorAdditions.h"

#include <QLocale>
#include <QStringList>
#include <charconv>
#include <cmath>

namespace VELMNSColorAdditions {

namespace {

// The longest numeric prefix after leading white space, read the same way under every locale.
float leadingNumber(const QString& part)
{
    const QByteArray bytes = part.trimmed().toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    // std::from_chars accepts a minus sign but no plus sign, so "+0.5" would fail without this
    // step.
    if (begin != end && *begin == '+')
        ++begin;
    float value = 0.0f;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec != std::errc())
        return 0.0f;
    // std::from_chars also parses "nan", and std::clamp would let it through because each
    // comparison with it is false.
    if (std::isnan(value))
        return 0.0f;
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

QColor colorFromCalibratedRGBString(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (text.isEmpty() || parts.size() < 4)
        return QColor::fromRgbF(0, 0, 0, 1);
    return QColor::fromRgbF(leadingNumber(parts[0]), leadingNumber(parts[1]), leadingNumber(parts[2]), leadingNumber(parts[3]));
}

QString asCalibratedRGBString(const QColor& color)
{
    if (!color.isValid())
        return QStringLiteral("0.00000,0.00000,0.00000,0.00000");
    const QColor rgb = color.toRgb();
    const QLocale c = QLocale::c();
    QStringList parts;
    const int stored[] = { rgb.rgba64().red(), rgb.rgba64().green(), rgb.rgba64().blue(), rgb.rgba64().alpha() };
    for (int component : stored) {
        // A colour keeps 16 bits a component: write the shortest decimal that reads back as the same component, so
        // 0.5 is written 0.50000 and reading what was written gives the colour again.
        const double value = component / 65535.0;
        double shortest = value;
        // Component 32768 is about 0.500008: no decimals give 1, which is 65535, but one decimal
        // gives 0.5, which rounds back to 32768. Five decimals are enough for any component: their
        // rounding error, at most 0.000005, is under half the step of 1/65535.
        for (int decimals = 0; decimals <= 5; ++decimals) {
            const double scale = std::pow(10.0, decimals);
            const double candidate = std::round(value * scale) / scale;
            if (qRound(candidate * 65535.0) == component) {
                shortest = candidate;
                break;
            }
        }
        parts.append(c.toString(shortest, 'f', 5));
    }
    return parts.join(QLatin1Char(','));
}

QColor almostBlackColor()
{
    static const QColor color = QColor::fromRgbF(0.01f, 0.01f, 0.01f, 1.0f);
    return color;
}

QColor colorByScalingAlphaComponent(const QColor& color, float factor)
{
    QColor scaled = color;
    scaled.setAlphaF(std::clamp(color.alphaF() * factor, 0.0f, 1.0f));
    return scaled;
}

QColor colorByScalingBrightnessComponent(const QColor& color, float factor)
{
    const QColor hsv = color.toHsv();
    // A grey has no hue and reports a negative one; 0 stands in for it, which changes nothing
    // visible at saturation 0.
    return QColor::fromHsvF(hsv.hsvHueF() < 0 ? 0 : hsv.hsvHueF(), hsv.hsvSaturationF(),
        std::clamp(hsv.valueF() * factor, 0.0f, 1.0f), hsv.alphaF());
}

QColor colorByScalingSaturationComponent(const QColor& color, float factor)
{
    const QColor hsv = color.toHsv();
    return QColor::fromHsvF(hsv.hsvHueF() < 0 ? 0 : hsv.hsvHueF(), std::clamp(hsv.hsvSaturationF() * factor, 0.0f, 1.0f),
        hsv.valueF(), hsv.alphaF());
}

} // namespace VELMNSColorAdditions
