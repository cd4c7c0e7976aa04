#pragma once

#include <QVariantMap>
#include <cstdint>

class LGRAccountSchedule;

// The custom recurrence patterns while a schedule sheet is open: one remembered pattern per kind (weeks, months,
// quarters, years) in the sheet's edit dictionary, so choosing another kind and coming back finds the earlier
// pattern again; and the copying between those entries, the pattern editors' values and the schedule.
namespace LGRCustomSchedulePatterns {

extern const QString weeksKey; // "customWeeksSchedule"
extern const QString monthsKey; // "customMonthsSchedule"
extern const QString quartersKey; // "customQuartersSchedule"
extern const QString yearsKey; // "customYearsSchedule"

// The editor values of one kind: every field the editors have.
struct Values {
    int32_t onDays = 1;
    int32_t intervalType = 10;
    int32_t onDaysQualifier = 1;
    int32_t eachDay = 1;
    int32_t inMonths = 1;
};

// The dictionary key of a repeat interval code (21 weeks, 22 months, 23 years, 24 quarters); empty for others.
QString keyForIntervalType(int32_t repeatIntervalType);

// The four entries made from a start date (a date number), defaults that follow the date.
void populate(QVariantMap& editDictionary, int32_t startDate);
// The schedule's pattern into the entry of its kind; codes other than 21-24 do nothing.
void syncScheduleToDictionary(const LGRAccountSchedule& schedule, QVariantMap& editDictionary);
// The entry of the schedule's kind into its pattern: the form first, then the data the new form chooses.
void syncDictionaryToSchedule(const QVariantMap& editDictionary, LGRAccountSchedule& schedule);
// The entry of a kind as editor values (a missing entry reads as 0).
Values valuesForKind(const QVariantMap& editDictionary, int32_t repeatIntervalType);
// Confirmed editor values into the schedule, by its kind.
void applyValues(const Values& values, LGRAccountSchedule& schedule);

} // namespace LGRCustomSchedulePatterns
