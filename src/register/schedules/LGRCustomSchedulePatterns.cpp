/*
 * Moves a repeat pattern between three shapes: per-kind entries in an edit dictionary, a flat
 * Values struct, and the type, qualifier and data numbers of a schedule. populate gives each kind
 * an entry to start from, the two sync functions copy one entry to or from the schedule, and
 * valuesForKind and applyValues make the trip by way of Values. The schedule's own repeat interval
 * code picks the fields used, so it has to be set before a pattern is copied. A yearly pattern
 * packs two values into the one qualifier.
 */
#include "register/schedules/LGRCustomSchedulePatterns.h"

#include "foundation/QKNSDateAdditions.h"
#include "model/recurring/LGRAccountSchedule.h"

namespace LGRCustomSchedulePatterns {

const QString weeksKey = QStringLiteral("customWeeksSchedule");
const QString monthsKey = QStringLiteral("customMonthsSchedule");
const QString quartersKey = QStringLiteral("customQuartersSchedule");
const QString yearsKey = QStringLiteral("customYearsSchedule");

namespace {

const QString kOnDays = QStringLiteral("onDays");
const QString kIntervalType = QStringLiteral("intervalType");
const QString kOnDaysQualifier = QStringLiteral("onDaysQualifier");
const QString kEachDay = QStringLiteral("eachDay");
const QString kInMonths = QStringLiteral("inMonths");

int32_t number(const QVariantMap& entry, const QString& key)
{
    // A missing key gives an invalid QVariant, which converts to 0, so callers need no check for
    // absent fields.
    return int32_t(entry.value(key).toLongLong());
}

} // namespace

QString keyForIntervalType(int32_t repeatIntervalType)
{
    switch (repeatIntervalType) {
    case LGRRepeatInterval::EveryNWeeks:
        return weeksKey;
    case LGRRepeatInterval::EveryNMonths:
        return monthsKey;
    case LGRRepeatInterval::EveryNYears:
        return yearsKey;
    case LGRRepeatInterval::EveryNQuarters:
        return quartersKey;
    default:
        // The empty key marks a kind without a custom pattern; both sync functions return early on
        // it.
        return QString();
    }
}

void populate(QVariantMap& editDictionary, int32_t startDate)
{
    const QDateTime date = QKNSDateAdditions::dateWithDateNumber(startDate);
    const int32_t weekday = 1 << QKNSDateAdditions::dayOfWeek(date);
    // Masks with one bit per day or month, the first at bit 0: 15 March gives day 1 << 14 = 16384
    // and month 1 << 2 = 4.
    const int32_t day = 1 << (QKNSDateAdditions::dayOfMonth(date) - 1);
    const int32_t month = 1 << (QKNSDateAdditions::monthOfYear(date) - 1);
    editDictionary.insert(weeksKey, QVariantMap { { kOnDays, weekday } });
    // Interval type 10 puts eachDay in force, yet onDays is filled as well, so a switch to type 0
    // finds a weekday ready.
    editDictionary.insert(monthsKey,
        QVariantMap { { kIntervalType, 10 }, { kOnDaysQualifier, 1 }, { kEachDay, day }, { kOnDays, weekday } });
    editDictionary.insert(quartersKey, QVariantMap { { kOnDaysQualifier, 1 }, { kOnDays, weekday } });
    editDictionary.insert(yearsKey,
        QVariantMap { { kInMonths, month }, { kIntervalType, 10 }, { kOnDaysQualifier, 1 }, { kEachDay, day },
            { kOnDays, weekday } });
}

void syncScheduleToDictionary(const LGRAccountSchedule& schedule, QVariantMap& editDictionary)
{
    const QString key = keyForIntervalType(schedule.repeatIntervalType());
    if (key.isEmpty())
        return;
    // Starts from the remembered entry, so fields this pattern does not use keep their earlier
    // values.
    QVariantMap entry = editDictionary.value(key).toMap();
    const int32_t form = schedule.customIntervalType();
    const int32_t qualifier = schedule.customIntervalQualifier();
    const int32_t data = schedule.customIntervalData();
    // The schedule has a single data number and the form tells whose it is: 0 for onDays, 10 for
    // eachDay. With another form neither field changes.
    auto formData = [&] {
        if (form == 0)
            entry.insert(kOnDays, data);
        else if (form == 10)
            entry.insert(kEachDay, data);
    };
    switch (schedule.repeatIntervalType()) {
    case LGRRepeatInterval::EveryNWeeks:
        entry.insert(kOnDays, data);
        break;
    case LGRRepeatInterval::EveryNMonths:
        entry.insert(kIntervalType, form);
        entry.insert(kOnDaysQualifier, qualifier);
        formData();
        break;
    case LGRRepeatInterval::EveryNYears:
        // The upper half of a yearly qualifier is the month mask, the lower half the day
        // qualifier: 0x00040001 splits into months 4 (March) and qualifier 1.
        entry.insert(kInMonths, (qualifier >> 16) & 0x7FFF);
        entry.insert(kIntervalType, form);
        entry.insert(kOnDaysQualifier, qualifier & 0xFFFF);
        formData();
        break;
    case LGRRepeatInterval::EveryNQuarters:
        entry.insert(kOnDaysQualifier, qualifier);
        entry.insert(kOnDays, data);
        break;
    default:
        break;
    }
    // The entry was a copy, so the changes reach the dictionary only here.
    editDictionary.insert(key, entry);
}

void syncDictionaryToSchedule(const QVariantMap& editDictionary, LGRAccountSchedule& schedule)
{
    const QString key = keyForIntervalType(schedule.repeatIntervalType());
    if (key.isEmpty())
        return;
    const QVariantMap entry = editDictionary.value(key).toMap();
    // Reads the form back from the schedule, so setCustomIntervalType has to run first; otherwise
    // the old form would pick the field.
    auto formData = [&] {
        if (schedule.customIntervalType() == 0)
            schedule.setCustomIntervalData(number(entry, kOnDays));
        else if (schedule.customIntervalType() == 10)
            schedule.setCustomIntervalData(number(entry, kEachDay));
    };
    switch (schedule.repeatIntervalType()) {
    case LGRRepeatInterval::EveryNWeeks:
        schedule.setCustomIntervalData(number(entry, kOnDays));
        break;
    case LGRRepeatInterval::EveryNMonths:
        schedule.setCustomIntervalType(number(entry, kIntervalType));
        schedule.setCustomIntervalQualifier(number(entry, kOnDaysQualifier));
        formData();
        break;
    case LGRRepeatInterval::EveryNYears:
        schedule.setCustomIntervalType(number(entry, kIntervalType));
        // Joins what syncScheduleToDictionary splits: months 4 and qualifier 1 give 262144 | 1 =
        // 262145. The shift is unsigned so that a high bit cannot overflow a signed number.
        schedule.setCustomIntervalQualifier(
            int32_t(uint32_t(number(entry, kInMonths)) << 16) | number(entry, kOnDaysQualifier));
        formData();
        break;
    case LGRRepeatInterval::EveryNQuarters:
        schedule.setCustomIntervalQualifier(number(entry, kOnDaysQualifier));
        schedule.setCustomIntervalData(number(entry, kOnDays));
        break;
    default:
        break;
    }
}

Values valuesForKind(const QVariantMap& editDictionary, int32_t repeatIntervalType)
{
    const QVariantMap entry = editDictionary.value(keyForIntervalType(repeatIntervalType)).toMap();
    // Each field is set explicitly, so the struct's own defaults, such as intervalType 10, do not
    // show through for absent keys.
    return Values { number(entry, kOnDays), number(entry, kIntervalType), number(entry, kOnDaysQualifier),
        number(entry, kEachDay), number(entry, kInMonths) };
}

void applyValues(const Values& values, LGRAccountSchedule& schedule)
{
    // Here the form comes from the values themselves, so this does not depend on the type having
    // been set on the schedule.
    auto formData = [&] {
        if (values.intervalType == 0)
            schedule.setCustomIntervalData(values.onDays);
        else if (values.intervalType == 10)
            schedule.setCustomIntervalData(values.eachDay);
    };
    switch (schedule.repeatIntervalType()) {
    case LGRRepeatInterval::EveryNWeeks:
        schedule.setCustomIntervalData(values.onDays);
        break;
    case LGRRepeatInterval::EveryNMonths:
        schedule.setCustomIntervalType(values.intervalType);
        schedule.setCustomIntervalQualifier(values.onDaysQualifier);
        formData();
        break;
    case LGRRepeatInterval::EveryNYears:
        schedule.setCustomIntervalType(values.intervalType);
        schedule.setCustomIntervalQualifier(int32_t(uint32_t(values.inMonths) << 16) | values.onDaysQualifier);
        formData();
        break;
    case LGRRepeatInterval::EveryNQuarters:
        schedule.setCustomIntervalQualifier(values.onDaysQualifier);
        schedule.setCustomIntervalData(values.onDays);
        break;
    default:
        break;
    }
}

} // namespace LGRCustomSchedulePatterns
