/*
 * Decides whether two questions must be asked about an edited schedule, builds their alerts and
 * runs them. Each question is split in three: a test that shows nothing, a builder that returns
 * the alert unshown, and a function that runs the test, then the alert, and turns the pressed
 * button into a bool. That bool has opposite senses: for the past start date true means go on, for
 * the repeat question true means stop. The "Don't show this again" preference is shared state,
 * read by the repeat test and written after its alert closes.
 */
#include "register/schedules/LGRScheduleQuestions.h"

#include "preferences/LGRPreferences.h"
#include "interface/views/QKAlert.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "model/recurring/LGRAccountSchedule.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>

namespace LGRScheduleQuestions {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("LGRScheduleQuestions", text);
}

} // namespace

bool pastStartDateWillChangeEntries(
    const LGRAccountSchedule* editedSchedule, const LGRAccountSchedule& editSchedule, int32_t today)
{
    // A null editedSchedule answers false before anything is read through it. The day limit is
    // strict: with today 100, moving the start from 105 to 99 asks, while moving it to 100 does
    // not.
    return editedSchedule && !editedSchedule->committedEntries().isEmpty()
        && editedSchedule->date() != editSchedule.date() && editSchedule.date() < today;
}

std::unique_ptr<QKAlert> pastStartDateAlert()
{
    auto alert = QKAlert::alertWithTitle(QString(),
        tr("Are you sure you want to change this Schedule's Start Date to a date in the past?"),
        tr("Changing the <strong>Start Date</strong> to a date in the past may also create new, unwanted Scheduled "
           "Entries in the past.  If you need to change the day this Schedule falls on, click the <strong>Go "
           "Back</strong> button, then change the <strong>Start Date</strong> to the <em>next</em> date in the "
           "future you'd like a Scheduled Entry to appear."),
        QImage(), tr("Continue"), tr("Go Back"));
    // The message is HTML, so the label is told so and draws the bold and italic words instead of
    // relying on format detection.
    alert->messageView()->setTextFormat(Qt::RichText);
    alert->buttonAtIndex(1)->setKeyEquivalent(QStringLiteral("\033"));
    alert->buttonAtIndex(0)->countdownForSeconds(5);
    return alert;
}

bool alertIfSchedulePastEntryDatesWillChange(
    const LGRAccountSchedule* editedSchedule, const LGRAccountSchedule& editSchedule, int32_t today)
{
    if (!pastStartDateWillChangeEntries(editedSchedule, editSchedule, today))
        return true;
    // The temporary alert lives until the end of this statement, so it outlasts its modal run.
    return pastStartDateAlert()->runModal() == 0;
}

std::optional<QString> mayNotRepeatMessage(const LGRAccountSchedule& schedule, int32_t startDayOfMonth)
{
    if (LGRPreferences::sharedPreferences()->dontShowScheduleMayNotRepeatAsExpected())
        return std::nullopt;
    // Day 29 is the first that some month lacks, as February has 28 days in a common year. Day 28
    // asks nothing.
    if (schedule.repeatIntervalType() == LGRRepeatInterval::Monthly && startDayOfMonth >= 29)
        return tr("Even though this Schedule falls on one of the last days of the month and it's set to repeat on a "
                  "monthly basis, Entries won't be created in months that don't have the same day of the month.  For "
                  "example, a Schedule for the 31st can't create Entries in months that only have 30 days.  To be "
                  "sure Entries are created on the last day of each month, click the Cancel button and set the "
                  "Schedule's Repeat option to Last Day Of Each Month instead of Monthly.");
    // The mask covers bits 28, 29 and 30, and one of them is enough: data of 1 << 28 asks, data of
    // 1 << 27 alone does not. The unsigned cast keeps the bit test free of sign.
    if (schedule.repeatIntervalType() == LGRRepeatInterval::EveryNMonths && schedule.customIntervalType() == 10
        && (uint32_t(schedule.customIntervalData()) & (7u << 28)) != 0)
        return tr("Even though this Schedule is set to repeat on a monthly basis, Entries won't be created in months "
                  "that don't have the same day or days near the end of the month.  For example, a Schedule for the "
                  "31st can't create Entries in months that only have 30 days.  To be sure Entries are created on the "
                  "last day of each month, click the Cancel button, then click the Schedule's Customize… button and "
                  "set the On The option to Last and Day instead of specific days of the month.");
    return std::nullopt;
}

std::unique_ptr<QKAlert> mayNotRepeatAlert(const QString& message)
{
    auto alert = QKAlert::alertWithTitle(
        QString(), tr("This Schedule may not repeat the way you expect."), message,
        VELMNSImageAdditions::imageNamed(QStringLiteral("alert_icon")), tr("OK"), tr("Cancel"));
    alert->buttonAtIndex(0)->setKeyEquivalent(QStringLiteral("\r"));
    alert->buttonAtIndex(1)->setKeyEquivalent(QStringLiteral("\033"));
    alert->setDontShowThisAgainMessage(tr("Don't show this again"));
    alert->showDontShowThisAgainButton();
    return alert;
}

bool alertIfScheduleMayNotRepeatAsExpected(const LGRAccountSchedule& schedule, int32_t startDayOfMonth)
{
    const auto message = mayNotRepeatMessage(schedule, startDayOfMonth);
    if (!message)
        return false;
    auto alert = mayNotRepeatAlert(*message);
    const int answer = alert->runModal();
    // This runs before the answer is returned, so Cancel stores the choice too. When no message
    // was due the function has already returned and the preference keeps its value.
    LGRPreferences::sharedPreferences()->setDontShowScheduleMayNotRepeatAsExpected(
        alert->dontShowThisAgainButton() && alert->dontShowThisAgainButton()->isChecked());
    return answer == 1;
}

} // namespace LGRScheduleQuestions
