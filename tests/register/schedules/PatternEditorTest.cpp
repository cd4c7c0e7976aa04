/*
 * Drives the pattern editor with real clicks and keys, and checks the questions asked before a
 * schedule is saved. The editor and the alerts block their caller while open, so a test first
 * queues its actions on a zero timer and then makes the blocking call, whose event loop runs them.
 * A dictionary keeps one pattern for each kind of repeat, and the sync functions copy the current
 * kind's pattern between it and the schedule. Patterns are bit masks, so the expected values are
 * mostly written as bits. The editors and the preferences are shared between tests.
 */
#include "preferences/LGRPreferences.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/views/QKAlert.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "register/schedules/LGRCustomScheduleEditor.h"
#include "register/schedules/LGRCustomSchedulePatterns.h"
#include "register/schedules/LGRScheduleQuestions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Acts on the editor once its run has begun.
void whileRunning(LGRCustomScheduleEditor* editor, std::function<void()> act)
{
    // Must be called before the editor is run. The zero timer fires inside the editor's own event
    // loop, and the wait covers the time until it is visible. The action has to end the run, or
    // the blocking call does not return.
    QTimer::singleShot(0, [editor, act] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor->isRunning() && editor->isVisible(); }, 2000));
        act();
    });
}

void click(QButtonGroup* group, int id)
{
    QAbstractButton* button = group->button(id);
    // A missing cell fails the test but leaves only this helper; the caller's next clicks still
    // follow.
    ASSERT_TRUE(button) << "no cell " << id;
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Builds a schedule starting on the 15th together with its dictionary. The repeat type must be set
// before the sync, because the sync picks the pattern by that type.
std::shared_ptr<LGRAccountSchedule> everyTwoMonths(QVariantMap& dictionary)
{
    auto schedule = LGRAccountSchedule::schedule();
    schedule->setDate(20240115); // a Monday
    LGRCustomSchedulePatterns::populate(dictionary, schedule->date());
    schedule->setRepeatIntervalType(LGRRepeatInterval::EveryNMonths);
    schedule->setRepeatInterval(2);
    LGRCustomSchedulePatterns::syncDictionaryToSchedule(dictionary, *schedule);
    return schedule;
}

QPoint anchor()
{
    return QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(40, 40);
}

} // namespace

// Follows a monthly pattern from the defaults through the editor into the schedule, then switches
// to weeks and back to show that the dictionary remembers it.
TEST(PatternEditor, MonthEditorClickedToTheLastWeekdayAndConfirmedWithReturn)
{
    QVariantMap dictionary;
    auto schedule = everyTwoMonths(dictionary);
    EXPECT_EQ(schedule->customIntervalType(), 10);
    // Day n of the month is bit n - 1, so the 15th is 1 << 14.
    EXPECT_EQ(schedule->customIntervalData(), 1 << 14) << "each 15th, from the start date";

    LGRCustomScheduleEditor* editor = LGRCustomScheduleEditor::sharedEditorForIntervalType(22);
    // Queued before customizeSchedule, which does not return until the editor is confirmed or
    // cancelled.
    whileRunning(editor, [editor] {
        // Choosing type 0 turns to the "on the" pattern, and the grid of single days is disabled.
        click(editor->intervalTypeGroup(), 0);
        EXPECT_FALSE(editor->eachDaysGroup()->button(0)->isEnabled());
        // The new cell is set before the old one is cleared. In the other order the old cell would
        // be the last one set and could not be cleared.
        click(editor->onDaysQualifiersGroup(), 0x8000);
        click(editor->onDaysQualifiersGroup(), 0x1);
        click(editor->onDaysDaysGroup(), 0x100);
        click(editor->onDaysDaysGroup(), 0x2);
        // The last set cell of a grid stays set.
        click(editor->onDaysQualifiersGroup(), 0x8000);
        EXPECT_TRUE(editor->onDaysQualifiersGroup()->button(0x8000)->isChecked());
        QTest::keyClick(editor, Qt::Key_Return);
    });
    ASSERT_TRUE(LGRCustomScheduleEditor::customizeSchedule(*schedule, dictionary, anchor()));
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(schedule->repeatIntervalType(), 22);
    EXPECT_EQ(schedule->customIntervalType(), 0);
    EXPECT_EQ(schedule->customIntervalQualifier(), 0x8000);
    EXPECT_EQ(schedule->customIntervalData(), 0x100);
    // The qualifier 0x8000 reads as "last" and the day value 0x100 as "weekday".
    EXPECT_EQ(schedule->customScheduleDescription(), QStringLiteral("Every 2 months on the last weekday"));

    // Weeks and back: the confirmed monthly pattern comes back, not the defaults.
    schedule->setRepeatIntervalType(LGRRepeatInterval::EveryNWeeks);
    LGRCustomSchedulePatterns::syncDictionaryToSchedule(dictionary, *schedule);
    // The weekly pattern has its own entry in the dictionary, still at its default: 1 << 1 is
    // Monday, the weekday of the start date.
    EXPECT_EQ(schedule->customIntervalData(), 1 << 1);
    schedule->setRepeatIntervalType(LGRRepeatInterval::EveryNMonths);
    LGRCustomSchedulePatterns::syncDictionaryToSchedule(dictionary, *schedule);
    EXPECT_EQ(schedule->customIntervalType(), 0);
    EXPECT_EQ(schedule->customIntervalQualifier(), 0x8000);
    EXPECT_EQ(schedule->customIntervalData(), 0x100);
}

// The week days are one matrix: Tab walks its cells with the focus ring, the space bar sets the ringed day.
TEST(PatternEditor, WeekDaysAreChosenFromTheKeyboardInTheirMatrix)
{
    QVariantMap dictionary;
    auto schedule = everyTwoMonths(dictionary);
    schedule->setRepeatIntervalType(LGRRepeatInterval::EveryNWeeks);
    LGRCustomSchedulePatterns::syncDictionaryToSchedule(dictionary, *schedule);
    ASSERT_EQ(schedule->customIntervalData(), 1 << 1) << "Mondays, from the start date";

    LGRCustomScheduleEditor* editor = LGRCustomScheduleEditor::sharedEditorForIntervalType(LGRRepeatInterval::EveryNWeeks);
    whileRunning(editor, [editor] {
        // The button ids are the day bits, beginning with 1 for Sunday. Any button's parent is the
        // matrix that handles the keys.
        auto* matrix = qobject_cast<QKMatrix*>(editor->onDaysDaysGroup()->button(1)->parentWidget());
        ASSERT_TRUE(matrix);
        EXPECT_EQ(matrix->cellCount(), 7);
        matrix->setFocus(Qt::TabFocusReason);
        // The ring is put on the first cell explicitly, so the walk does not depend on where the
        // focus lands. Three Tabs lead to cell 3, which is 1 << 3 = 8.
        matrix->setKeyCell(matrix->cellAt(0));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(matrix, Qt::Key_Tab);
        EXPECT_EQ(matrix->keyCell(), editor->onDaysDaysGroup()->button(8)) << "Wednesday";
        QTest::keyClick(matrix, Qt::Key_Space);
        EXPECT_TRUE(editor->onDaysDaysGroup()->button(8)->isChecked());
        QTest::keyClick(editor, Qt::Key_Return);
    });
    ASSERT_TRUE(LGRCustomScheduleEditor::customizeSchedule(*schedule, dictionary, anchor()));
    // The space bar adds Wednesday and leaves Monday set: 2 | 8 = 10.
    EXPECT_EQ(schedule->customIntervalData(), 2 | 8);
}

TEST(PatternEditor, AnOutsideClickCancelsAndGoesNowhereElse)
{
    QWidget behind;
    // Placed well away from the anchor, where the editor opens, so that the click on the button
    // falls outside the editor.
    behind.setGeometry(QRect(anchor() + QPoint(500, 300), QSize(200, 100)));
    QPushButton button(QStringLiteral("Behind"), &behind);
    button.resize(200, 100);
    int clicked = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicked; });
    behind.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&behind));

    QVariantMap dictionary;
    auto schedule = everyTwoMonths(dictionary);
    LGRCustomScheduleEditor* editor = LGRCustomScheduleEditor::sharedEditorForIntervalType(22);
    whileRunning(editor, [editor, &button] {
        // A day is clicked first so that there is a change to lose. The cancelled run must leave
        // the schedule at 1 << 14.
        click(editor->eachDaysGroup(), 20);
        QTest::mouseClick(&button, Qt::LeftButton);
    });
    EXPECT_FALSE(LGRCustomScheduleEditor::customizeSchedule(*schedule, dictionary, anchor()));
    // The click that closes the editor is used up by it and does not also press the button.
    EXPECT_EQ(clicked, 0);
    EXPECT_EQ(schedule->customIntervalType(), 10);
    EXPECT_EQ(schedule->customIntervalData(), 1 << 14);

    // Deactivating the application cancels too.
    whileRunning(editor, [editor] {
        click(editor->eachDaysGroup(), 20);
        // The signal is raised by name through the meta-object, which imitates a deactivation
        // without needing another application.
        QMetaObject::invokeMethod(
            qApp, "applicationStateChanged", Q_ARG(Qt::ApplicationState, Qt::ApplicationInactive));
    });
    EXPECT_FALSE(LGRCustomScheduleEditor::customizeSchedule(*schedule, dictionary, anchor()));
    EXPECT_EQ(schedule->customIntervalData(), 1 << 14);
}

TEST(PatternEditor, TheEditorStaysInsideTheVisibleAreaAtTheBottomAndRight)
{
    LGRCustomScheduleEditor* editor = LGRCustomScheduleEditor::sharedEditorForIntervalType(23);
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    QRect shown;
    whileRunning(editor, [editor, &shown] {
        // Measured during the run, when the editor has its final place; the button then ends the
        // run with 0.
        shown = editor->frameGeometry();
        QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
    });
    // An editor opened with its corner 5 pixels from the screen's edge would hang over by nearly
    // its whole size, so it has to be moved back.
    EXPECT_EQ(editor->runAtPoint(visible.bottomRight() - QPoint(5, 5)), 0);
    EXPECT_TRUE(visible.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                         << shown.height();
    // No action is queued for this run. It must return 0 by itself, without waiting for a click.
    EXPECT_EQ(editor->runAtPoint(QPoint(-100000, -100000)), 0) << "a point on no screen";
}

// A yearly pattern needs months and ordinals in one number. The test packs them, goes through the
// dictionary and unpacks them again.
TEST(PatternEditor, YearPatternKeepsMonthsAboveTheOrdinals)
{
    QVariantMap dictionary;
    auto schedule = LGRAccountSchedule::schedule();
    schedule->setRepeatIntervalType(LGRRepeatInterval::EveryNYears);
    LGRCustomSchedulePatterns::populate(dictionary, 20240115);
    LGRCustomSchedulePatterns::Values values;
    values.inMonths = 0x401;
    values.intervalType = 0;
    values.onDaysQualifier = 0x8001;
    values.onDays = 0x80;
    LGRCustomSchedulePatterns::applyValues(values, *schedule);
    // The months sit 16 bits up: 0x401 << 16 is 0x04010000, and with the ordinals 0x8001 below it
    // this gives 0x04018001. Bit 15 of the ordinals must not spill into the months.
    EXPECT_EQ(uint32_t(schedule->customIntervalQualifier()), 0x04018001u);
    LGRCustomSchedulePatterns::syncScheduleToDictionary(*schedule, dictionary);
    const auto back = LGRCustomSchedulePatterns::valuesForKind(dictionary, LGRRepeatInterval::EveryNYears);
    EXPECT_EQ(back.inMonths, 0x401);
    EXPECT_EQ(back.onDaysQualifier, 0x8001);
    EXPECT_EQ(back.onDays, 0x80);
}

TEST(ScheduleQuestions, EndOfMonthQuestionAndItsDontShowAgain)
{
    // The preference is shared, so it is set to a known state here and put back at the end.
    LGRPreferences::sharedPreferences()->setDontShowScheduleMayNotRepeatAsExpected(false);
    auto schedule = LGRAccountSchedule::schedule();
    schedule->setRepeatIntervalType(LGRRepeatInterval::Monthly);
    // Each month has a 28th, but February can lack a 29th, so the question starts at day 29.
    EXPECT_FALSE(LGRScheduleQuestions::mayNotRepeatMessage(*schedule, 28));
    EXPECT_TRUE(LGRScheduleQuestions::mayNotRepeatMessage(*schedule, 29));
    schedule->setRepeatIntervalType(LGRRepeatInterval::EveryNMonths);
    schedule->setCustomIntervalType(10);
    // Bit 29 is the 30th, which February lacks. With single days chosen the pattern decides, even
    // though the start day is 1.
    schedule->setCustomIntervalData(1 << 29);
    EXPECT_TRUE(LGRScheduleQuestions::mayNotRepeatMessage(*schedule, 1));
    // With type 0 the day bits no longer name days of the month, so there is nothing to ask.
    schedule->setCustomIntervalType(0);
    EXPECT_FALSE(LGRScheduleQuestions::mayNotRepeatMessage(*schedule, 1));
    schedule->setRepeatIntervalType(LGRRepeatInterval::Monthly);

    // Cancel keeps the sheet open that time; the ticked box silences the question from then on.
    QTimer::singleShot(0, [] {
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 2000));
        QWidget* panel = QApplication::activeModalWidget();
        ASSERT_TRUE(panel);
        auto* box = panel->findChild<QCheckBox*>();
        ASSERT_TRUE(box);
        box->setChecked(true);
        QTest::keyClick(panel, Qt::Key_Escape);
    });
    // True means that the question was asked and cancelled. The ticked box is stored even though
    // the alert was left with Escape.
    EXPECT_TRUE(LGRScheduleQuestions::alertIfScheduleMayNotRepeatAsExpected(*schedule, 31));
    EXPECT_TRUE(LGRPreferences::sharedPreferences()->dontShowScheduleMayNotRepeatAsExpected());
    // No answer is queued here, so the call must return without opening the alert.
    EXPECT_FALSE(LGRScheduleQuestions::alertIfScheduleMayNotRepeatAsExpected(*schedule, 31));
    LGRPreferences::sharedPreferences()->setDontShowScheduleMayNotRepeatAsExpected(false);
}

// The cases change one condition at a time: a stored schedule, a committed occurrence, a changed
// date, and a date before today.
TEST(ScheduleQuestions, PastStartDateIsAskedOnlyForCommittedSchedulesMovedBeforeToday)
{
    auto stored = LGRAccountSchedule::schedule();
    stored->setDate(20240115);
    auto edited = LGRAccountSchedule::schedule();
    edited->setDate(20240301);
    const int32_t today = 20240320;
    EXPECT_FALSE(LGRScheduleQuestions::pastStartDateWillChangeEntries(nullptr, *edited, today));
    EXPECT_FALSE(LGRScheduleQuestions::pastStartDateWillChangeEntries(stored.get(), *edited, today))
        << "nothing committed yet";
    auto occurrence = stored->entryForDate(20240115);
    stored->commitEntry(occurrence.get());
    EXPECT_TRUE(LGRScheduleQuestions::pastStartDateWillChangeEntries(stored.get(), *edited, today));
    // The limit is strict: a start date equal to today does not raise the question.
    edited->setDate(20240320);
    EXPECT_FALSE(LGRScheduleQuestions::pastStartDateWillChangeEntries(stored.get(), *edited, today));
    // This date lies before today but equals the stored one, so nothing has moved.
    edited->setDate(20240115);
    EXPECT_FALSE(LGRScheduleQuestions::pastStartDateWillChangeEntries(stored.get(), *edited, today));
    auto alert = LGRScheduleQuestions::pastStartDateAlert();
    EXPECT_TRUE(alert->buttonAtIndex(0)->isCountingDown());
}
