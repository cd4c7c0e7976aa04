/*
 * Writes a colour as four comma-separated numbers and reads such text back. Both directions use
 * the C locale, so the text means the same whatever system locale wrote it. Reading measures the
 * numeric start of each part before converting it, so "0.5abc,1,x,1" gives 0.5, 1, 0 and 1.
 */
#include "preferences/LGRRGBAColor.h"

#include <QLocale>
#include <QStringList>

namespace {

// The way a text scanner reads a leading number: spaces skipped, as many characters as form a number, 0 when none do.
double leadingDouble(const QString& part)
{
    const QString text = part.trimmed();
    qsizetype length = 0;
    const auto isDigit = [&](qsizetype i) { return i < text.size() && text.at(i).isDigit(); };
    if (length < text.size() && (text.at(length) == QLatin1Char('+') || text.at(length) == QLatin1Char('-')))
        ++length;
    while (isDigit(length))
        ++length;
    if (length < text.size() && text.at(length) == QLatin1Char('.')) {
        ++length;
        while (isDigit(length))
            ++length;
    }
    // An exponent counts only when a digit follows it: "1e5" is taken whole, while "1e" and "1e+x"
    // keep the length at 1 and read as 1.
    if (length < text.size() && (text.at(length) == QLatin1Char('e') || text.at(length) == QLatin1Char('E'))) {
        qsizetype exponent = length + 1;
        if (exponent < text.size() && (text.at(exponent) == QLatin1Char('+') || text.at(exponent) == QLatin1Char('-')))
            ++exponent;
        if (isDigit(exponent)) {
            length = exponent;
            while (isDigit(length))
                ++length;
        }
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(text.left(length), &ok);
    return ok ? value : 0.0;
}

} // namespace

QString LGRRGBAColor::asCalibratedRGBString() const
{
    // Five decimals are kept, so a third is written as 0.33333 and no longer compares equal to the
    // original once read back.
    const QLocale c = QLocale::c();
    return c.toString(red, 'f', 5) + QLatin1Char(',') + c.toString(green, 'f', 5) + QLatin1Char(',')
        + c.toString(blue, 'f', 5) + QLatin1Char(',') + c.toString(alpha, 'f', 5);
}

LGRRGBAColor LGRRGBAColor::colorFromCalibratedRGBString(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (text.isEmpty() || parts.size() < 4)
        return LGRRGBAColor();
    return { leadingDouble(parts.at(0)), leadingDouble(parts.at(1)), leadingDouble(parts.at(2)),
        leadingDouble(parts.at(3)) };
}
