#pragma once

#include "foundation/QKDateFormatter.h"

// The formatter of date fields: a text it cannot read gives the start of the day on which the formatter was made
// (today, as a rule), so a field left empty or mistyped still holds a day.
class VELMDateFormatter : public QKDateFormatter {
public:
    VELMDateFormatter();
    VELMDateFormatter(const QString& dateFormat, bool allowNaturalLanguage);

    // A valid date reads as itself (and answers as the platform formatter does); anything else gives the default
    // value and true. An invalid (null) default makes such a text read as no value.
    bool getObjectValueForStringErrorDescription(
        QVariant* objectValue, const QString& string, QString* errorDescription) const override;
    QString stringForObjectValue(const QVariant& objectValue) const override;

    // A null QDateTime clears the default.
    void setDefaultObjectValue(const QDateTime& date) { m_defaultObjectValue = date; }
    QDateTime defaultObjectValue() const { return m_defaultObjectValue; }

    bool allowsNaturalLanguage() const { return m_allowsNaturalLanguage; }

private:
    QDateTime m_defaultObjectValue;
    bool m_allowsNaturalLanguage = false;
};
