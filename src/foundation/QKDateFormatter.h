#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QVariant>
#include <optional>

// The date formatter of the system: writes and reads dates by a date-format pattern in the Unicode date-field
// notation ("M/d/yy", "EEEE, d. MMMM y"), always in the Gregorian calendar, in the system time zone unless a zone is
// set, with the month and day names of its locale. A formatter made with a date or time style takes the locale's
// pattern for that style; setting a pattern replaces it.
class QKDateFormatter {
public:
    // The platform's formatter styles, with their numbers.
    enum Style { NoStyle = 0, ShortStyle = 1, MediumStyle = 2, LongStyle = 3, FullStyle = 4 };

    // The current locale (QLocale()), the system time zone, no styles and an empty pattern.
    QKDateFormatter();
    QKDateFormatter(Style dateStyle, Style timeStyle, const QLocale& locale = QLocale());
    virtual ~QKDateFormatter();

    QKDateFormatter(const QKDateFormatter&) = default;
    QKDateFormatter& operator=(const QKDateFormatter&) = default;

    QLocale locale() const { return m_locale; }
    // A formatter with a style takes the new locale's pattern for it.
    void setLocale(const QLocale& locale);

    // No zone means the system time zone, as it is at each use.
    std::optional<QTimeZone> timeZone() const { return m_timeZone; }
    void setTimeZone(const std::optional<QTimeZone>& timeZone) { m_timeZone = timeZone; }

    Style dateStyle() const { return m_dateStyle; }
    void setDateStyle(Style style);
    Style timeStyle() const { return m_timeStyle; }
    void setTimeStyle(Style style);

    QString dateFormat() const { return m_dateFormat; }
    void setDateFormat(const QString& pattern) { m_dateFormat = pattern; }

    // The date as text; the empty text for an invalid date.
    QString stringFromDate(const QDateTime& date) const;
    // A calendar day as text, as stringFromDate writes the day's local midnight: the day's fields are the same in
    // every zone, so the system is not asked for its time zone (a list of many dates writes each at the cost of its
    // letters). A formatter with a zone of its own, or a pattern that shows a time or a zone, takes the local midnight.
    QString stringFromDay(const QDate& day) const;
    // The day of a date number (yyyymmdd) as text; the empty text for no date.
    QString stringFromDateNumber(int32_t dateNumber) const;

    // The date that the text names in the whole pattern, or an invalid QDateTime.
    QDateTime dateFromString(const QString& text) const;

    // The formatter interface of text fields. Reads a text into a QDateTime value; on failure answers false, leaves
    // the value as it was and, when asked, gives a description of the failure.
    virtual bool getObjectValueForStringErrorDescription(
        QVariant* objectValue, const QString& string, QString* errorDescription) const;

    // The text of a QDateTime (or QDate) value; a null text for any other value.
    virtual QString stringForObjectValue(const QVariant& objectValue) const;

    // The locale's pattern for a date style and a time style (NoStyle leaves that part out).
    static QString dateFormatForStyles(Style dateStyle, Style timeStyle, const QLocale& locale);

private:
    void applyStyles();

    QLocale m_locale;
    std::optional<QTimeZone> m_timeZone;
    Style m_dateStyle = NoStyle;
    Style m_timeStyle = NoStyle;
    QString m_dateFormat;
};
