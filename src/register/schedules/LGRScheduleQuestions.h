#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

class LGRAccountSchedule;
class QKAlert;

// The two questions a schedule sheet's OK asks before it stores a schedule. Each has a plain test of whether it is
// asked and the alert that asks it, so the sheet can run them and tests can answer them.
namespace LGRScheduleQuestions {

// Whether moving the start date is asked about: a stored schedule with committed occurrences whose start date moves
// to a day before today.
bool pastStartDateWillChangeEntries(
    const LGRAccountSchedule* editedSchedule, const LGRAccountSchedule& editSchedule, int32_t todayDateNumber);
// "Continue" (0) counts down 5 seconds before it can be pressed; "Go Back" (1) answers Escape.
std::unique_ptr<QKAlert> pastStartDateAlert();
// true: go on with OK; false: the user chose Go Back (or the alert was not needed: true).
bool alertIfSchedulePastEntryDatesWillChange(
    const LGRAccountSchedule* editedSchedule, const LGRAccountSchedule& editSchedule, int32_t todayDateNumber);

// The message of the end-of-month question for the schedule and the day of month of the sheet's start date; none
// when nothing is asked (or the user asked not to be shown it again).
std::optional<QString> mayNotRepeatMessage(const LGRAccountSchedule& schedule, int32_t startDayOfMonth);
// "OK" (0, Return) and "Cancel" (1, Escape), with "Don't show this again" shown.
std::unique_ptr<QKAlert> mayNotRepeatAlert(const QString& message);
// true: stop, the user chose Cancel; false: go on. The check box's state is stored whichever button was pressed.
bool alertIfScheduleMayNotRepeatAsExpected(const LGRAccountSchedule& schedule, int32_t startDayOfMonth);

} // namespace LGRScheduleQuestions
