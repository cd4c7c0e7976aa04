/*
 * Turns a number of seconds into separated components and back. Reading works from the last part
 * to the first, adding each part times its unit length, then applies the limits. Writing applies
 * the limits first, takes off the sign, then builds the text from the smallest component up to the
 * largest. Both directions share the limits, separator and style.
 */
#include "foundation/QKTimeIntervalFormatter.h"

#include "foundation/QKNSStringAdditions.h"
#include "platform/LWPropertyList.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

double unitLength(int32_t component)
{
    switch (component) {
    case QKTimeIntervalFormatter::Seconds:
        return 1.0;
    case QKTimeIntervalFormatter::Minutes:
        return 60.0;
    case QKTimeIntervalFormatter::Hours:
        return 3600.0;
    case QKTimeIntervalFormatter::Days:
        return 86400.0;
    case QKTimeIntervalFormatter::Weeks:
        return 604800.0;
    default:
        return 1.0;
    }
}

// How many units fill one of the next larger component, used as the modulus for all but the
// largest component shown.
qint64 rangeInNextComponent(int32_t component)
{
    switch (component) {
    case QKTimeIntervalFormatter::Seconds:
    case QKTimeIntervalFormatter::Minutes:
        return 60;
    case QKTimeIntervalFormatter::Hours:
        return 24;
    case QKTimeIntervalFormatter::Days:
        return 7;
    default:
        return 1;
    }
}

// A whole number of units, cut toward zero; kept inside the 64-bit range for limits set very wide.
qint64 wholeUnits(double value, int32_t component)
{
    const double units = std::trunc(value / unitLength(component));
    // Just under 2^63 (about 9.22e18), because casting a double outside the 64-bit range is
    // undefined.
    constexpr double limit = 9.0e18;
    // Tested before the clamp, which would not bring a NaN into range.
    if (std::isnan(units))
        return 0;
    return static_cast<qint64>(std::clamp(units, -limit, limit));
}


QString twoDigits(qint64 value)
{
    return (value < 10 ? QStringLiteral("0") : QString()) + QString::number(value);
}

} // namespace

QKTimeIntervalFormatter::QKTimeIntervalFormatter()
    : QKTimeIntervalFormatter(Seconds, Weeks)
{
}

QKTimeIntervalFormatter::QKTimeIntervalFormatter(int32_t minimumComponent, int32_t maximumComponent)
    : QKTimeIntervalFormatter(minimumComponent, maximumComponent, -4294967295.0, 4294967295.0, QStringLiteral(":"), 0)
{
}

QKTimeIntervalFormatter::QKTimeIntervalFormatter(int32_t minimumComponent, int32_t maximumComponent,
    double minimumTimeInterval, double maximumTimeInterval, const QString& componentSeparator, int32_t componentStyle)
    : m_minimumComponent(minimumComponent)
    , m_maximumComponent(maximumComponent)
    , m_maximumTimeInterval(maximumTimeInterval)
    , m_minimumTimeInterval(minimumTimeInterval)
    , m_componentStyle(componentStyle)
{
    // Goes through the setter so that a null separator becomes ":" here too.
    setComponentSeparator(componentSeparator);
}

void QKTimeIntervalFormatter::setComponentSeparator(const QString& separator)
{
    // Only null is replaced. An empty separator is kept, and reading then takes the whole text as
    // one part.
    m_componentSeparator = separator.isNull() ? QStringLiteral(":") : separator;
}

void QKTimeIntervalFormatter::setComponentStyle(int32_t style)
{
    m_componentStyle = (style == 0 || style == 1) ? style : 0;
}

int32_t QKTimeIntervalFormatter::_componentCount() const
{
    if (m_maximumComponent < m_minimumComponent)
        return 1;
    return m_maximumComponent - m_minimumComponent + 1;
}

double QKTimeIntervalFormatter::_valueForComponentStringComponentType(const QString& string, int32_t component) const
{
    return QKNSStringAdditions::doubleValue(string) * unitLength(component);
}

bool QKTimeIntervalFormatter::getObjectValueForStringErrorDescription(
    QVariant* objectValue, const QString& string, QString* errorDescription) const
{
    Q_UNUSED(errorDescription);
    double value = 0.0;
    bool answer = true;
    if (string.isNull()) {
        if (m_minimumTimeInterval > 0.0 || m_maximumTimeInterval < 0.0)
            value = m_minimumTimeInterval;
        answer = false;
    } else {
        // Style 1 skips the parsing, so the value stays 0 unless the limits below move it.
        if (m_componentStyle == 0) {
            // A leading minus sign belongs to the whole interval, as it is written for negative values.
            QString body = string.trimmed();
            const bool negative = body.startsWith(QLatin1Char('-'));
            if (negative)
                body.remove(0, 1);
            // Splitting at an empty separator would cut between all characters, so the body stays
            // whole.
            const QStringList parts
                = m_componentSeparator.isEmpty() ? QStringList { body } : body.split(m_componentSeparator);
            // The last part belongs to the smallest component and each step left to the next
            // larger one. From seconds, "1:05:09" gives 9 * 1 + 5 * 60 + 1 * 3600 = 3909. Parts
            // may exceed their usual range: "90:00" reads as 5400.
            for (qsizetype k = 0; k < parts.size(); ++k) {
                const QString& part = parts[parts.size() - 1 - k];
                value += _valueForComponentStringComponentType(part, m_minimumComponent + static_cast<int32_t>(k));
            }
            if (negative)
                value = -value;
        }
        if (value < m_minimumTimeInterval)
            value = m_minimumTimeInterval;
        if (value > m_maximumTimeInterval)
            value = m_maximumTimeInterval;
    }
    // Cut toward zero, so 59.9 becomes 59 and -59.9 becomes -59.
    if (!m_showsMilliseconds)
        value = std::trunc(value);
    if (objectValue)
        *objectValue = value;
    return answer;
}

QString QKTimeIntervalFormatter::stringForObjectValue(const QVariant& objectValue) const
{
    if (!LWPropertyList::isNumber(objectValue))
        return QStringLiteral("0");
    double value = objectValue.toDouble();
    if (std::isnan(value))
        return QStringLiteral("0");
    if (value < m_minimumTimeInterval)
        value = m_minimumTimeInterval;
    else if (value > m_maximumTimeInterval)
        value = m_maximumTimeInterval;
    // Comes after the number checks, so a value that is no number still shows "0" in style 1.
    if (m_componentStyle == 1)
        return QString();
    if (value < 0.0)
        return QLatin1Char('-') + stringForObjectValue(-value);

    // The value is not negative from here on, so the remainders below are not either. Milliseconds
    // need seconds as the smallest component; with a larger one the setting has no effect on the
    // text.
    const bool milliseconds = m_minimumComponent == Seconds && m_showsMilliseconds;
    // Rounded to the milliseconds shown, so 59.9996 seconds carries into a minute instead of showing "60.000".
    if (milliseconds)
        value = std::round(value * 1000.0) / 1000.0;
    if (_componentCount() < 2) {
        if (milliseconds)
            return QString::number(value, 'f', 3);
        // A single component is not wrapped: 3909 seconds in minutes alone shows "65".
        return QString::number(wholeUnits(value, m_minimumComponent));
    }

    QString text;
    if (milliseconds) {
        // The fraction stays with the seconds, padded to two whole digits: 65.25 leaves 5.25 and
        // shows "05.250".
        const double seconds = std::fmod(value, 60.0);
        text = (seconds < 10.0 ? QStringLiteral("0") : QString()) + QString::number(seconds, 'f', 3);
    } else {
        text = twoDigits(wholeUnits(value, m_minimumComponent) % rangeInNextComponent(m_minimumComponent));
    }
    // Components between the smallest and the largest are put in front, each reduced to its place
    // within the next larger: 3909 seconds are 65 whole minutes, and 65 % 60 shows "05".
    for (int32_t component = m_minimumComponent + 1; component < m_maximumComponent; ++component)
        text = twoDigits(wholeUnits(value, component) % rangeInNextComponent(component)) + m_componentSeparator + text;
    // The largest component is neither reduced nor padded, so it takes up all that is left: 360000
    // seconds up to hours show "100:00:00". Leading zero components are kept: 3909 seconds up to
    // weeks show "0:00:01:05:09".
    text = QString::number(wholeUnits(value, m_maximumComponent)) + m_componentSeparator + text;
    return text;
}
