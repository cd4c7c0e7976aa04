/*
 * Reads date text through QKDateFormatter and puts a stored day in place of text that yields no
 * valid value, reporting success for it. The stored day is set when the formatter is made.
 */
#include "foundation/VELMDateFormatter.h"

#include "foundation/QKNSDateAdditions.h"
#include "platform/LWClock.h"

namespace {

QDateTime startOfToday()
{
    return QKNSDateAdditions::dateWithDateNumber(QKNSDateAdditions::dateNumber(LWClock::now()));
}

} // namespace

VELMDateFormatter::VELMDateFormatter()
    : m_defaultObjectValue(startOfToday())
{
}

VELMDateFormatter::VELMDateFormatter(const QString& dateFormat, bool allowNaturalLanguage)
    : m_defaultObjectValue(startOfToday())
    , m_allowsNaturalLanguage(allowNaturalLanguage)
{
    setDateFormat(dateFormat);
}

bool VELMDateFormatter::getObjectValueForStringErrorDescription(
    QVariant* objectValue, const QString& string, QString* errorDescription) const
{
    QVariant value;
    // The base reads into a local value and is given no place for an error text, so the caller's
    // value stays untouched until it is known which of the two results applies.
    const bool answer = QKDateFormatter::getObjectValueForStringErrorDescription(&value, string, nullptr);
    if (value.isValid()) {
        if (objectValue)
            *objectValue = value;
        return answer;
    }
    if (objectValue)
        *objectValue = m_defaultObjectValue.isValid() ? QVariant(m_defaultObjectValue) : QVariant();
    if (errorDescription)
        errorDescription->clear();
    return true;
}

QString VELMDateFormatter::stringForObjectValue(const QVariant& objectValue) const
{
    return QKDateFormatter::stringForObjectValue(objectValue);
}
