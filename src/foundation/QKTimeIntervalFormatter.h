#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>

// Shows a duration in seconds as clock-like components joined by a separator (3909 seconds as "1:05:09") and reads
// such a text back. Components: 0 seconds, 1 minutes, 2 hours, 3 days, 4 weeks; which appear is set by the smallest
// and the largest. Values are kept between a minimum and a maximum interval. A negative interval is shown as its
// size with a leading minus sign ("-1:05:09"), and such a text reads back as the same negative interval.
class QKTimeIntervalFormatter {
public:
    enum Component { Seconds = 0, Minutes = 1, Hours = 2, Days = 3, Weeks = 4 };

    // Seconds to weeks.
    QKTimeIntervalFormatter();
    // Intervals of +-(2^32 - 1) seconds, separator ":", style 0.
    QKTimeIntervalFormatter(int32_t minimumComponent, int32_t maximumComponent);
    QKTimeIntervalFormatter(int32_t minimumComponent, int32_t maximumComponent, double minimumTimeInterval,
        double maximumTimeInterval, const QString& componentSeparator, int32_t componentStyle);
    virtual ~QKTimeIntervalFormatter() = default;

    int32_t minimumComponent() const { return m_minimumComponent; }
    void setMinimumComponent(int32_t component) { m_minimumComponent = component; }
    int32_t maximumComponent() const { return m_maximumComponent; }
    void setMaximumComponent(int32_t component) { m_maximumComponent = component; }
    bool showsMilliseconds() const { return m_showsMilliseconds; }
    void setShowsMilliseconds(bool shows) { m_showsMilliseconds = shows; }
    double maximumTimeInterval() const { return m_maximumTimeInterval; }
    void setMaximumTimeInterval(double seconds) { m_maximumTimeInterval = seconds; }
    double minimumTimeInterval() const { return m_minimumTimeInterval; }
    void setMinimumTimeInterval(double seconds) { m_minimumTimeInterval = seconds; }
    QString componentSeparator() const { return m_componentSeparator; }
    // A null text stores ":".
    void setComponentSeparator(const QString& separator);
    // 0: components as numbers; 1: no text (shown empty, read as 0). Any other style is stored as 0.
    int32_t componentStyle() const { return m_componentStyle; }
    void setComponentStyle(int32_t style);

    // The number of components shown: maximum - minimum + 1, or 1 when the maximum is below the minimum.
    int32_t _componentCount() const;
    // The leading number of the text times the component's length in seconds.
    double _valueForComponentStringComponentType(const QString& string, int32_t component) const;

    // Reads a text into a number of seconds (a double). A null text (no text at all) gives the value nearest 0
    // within the limits and answers false; any other text answers true. Never gives an error description.
    virtual bool getObjectValueForStringErrorDescription(
        QVariant* objectValue, const QString& string, QString* errorDescription) const;

    // The text of a number of seconds; "0" for no value or a value that is not a number.
    virtual QString stringForObjectValue(const QVariant& objectValue) const;

private:
    int32_t m_minimumComponent = Seconds;
    int32_t m_maximumComponent = Weeks;
    bool m_showsMilliseconds = false;
    double m_maximumTimeInterval = 4294967295.0;
    double m_minimumTimeInterval = -4294967295.0;
    QString m_componentSeparator = QStringLiteral(":");
    int32_t m_componentStyle = 0;
};
