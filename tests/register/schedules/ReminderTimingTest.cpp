/*
 * Checks when the reminder timing looks for due schedules, what makes it open the sheet or try
 * again later, and how it notices a new day. A fake window supplies the account, the idle time and
 * the busy states and counts the calls it receives. Tests set the fixed clock, arm the timer, move
 * the clock and call runDueCalls, so no real waiting is involved. Opening the sheet closes the
 * document's save/sync gate, and as the fake has no sheet to release it, the tests or TearDown
 * must.
 */
#include "ScheduleFixture.h"

#include "document/LGRBackups.h"
#include "preferences/LGRAccountPreferences.h"
#include "preferences/LGRPreferences.h"
#include "foundation/QKLog.h"
#include "platform/LWDelayedCalls.h"
#include "register/schedules/LGRReminderTiming.h"

#include <QStringList>

namespace {

// Its fields are set directly by the tests. Opening is merely counted, so the gate the timing
// closed beforehand stays closed.
class TimingWindow : public LGRReminderTimingHost {
public:
    LGRAccountsDocument* document = nullptr;
    std::shared_ptr<LGRAccount> account;
    bool free = true;
    bool modal = false;
    double idle = 60.0;
    int opened = 0;
    int dayChanges = 0;

    LGRAccountsDocument* reminderDocument() override { return document; }
    std::shared_ptr<LGRAccount> reminderCurrentAccount() override { return account; }
    bool reminderWindowIsFree() override { return free; }
    bool reminderModalWindowIsUp() override { return modal; }
    double reminderSecondsSinceLastInput() override { return idle; }
    void reminderOpenSheet() override { ++opened; }
    void reminderDayDidChange() override { ++dayChanges; }
};

class ReminderTimingTest : public scheduletest::ScheduleDocumentTest {
protected:
    void SetUp() override
    {
        ScheduleDocumentTest::SetUp();
        // The opening's backup finishes on its own thread and logs when done: not a line of the timing's.
        LGRBackups::waitForBackupsInProgress();
        QKLogSetSink([this](const QString& line) { log.append(line); });
        window.document = document.get();
        window.account = checking;
        timing = std::make_unique<LGRReminderTiming>(&window);
    }
    void TearDown() override
    {
        // The sink captures the fixture, so it is removed before the fixture's members go away.
        QKLogSetSink({});
        timing.reset();
        // Releases the gate for a test that left a counted opening behind. A test that has already
        // released it sets opened back to 0, or the gate would be released twice.
        if (window.opened > 0)
            document->setCanSaveOrSync(true);
        ScheduleDocumentTest::TearDown();
    }
    void setViewState(int style, const QDateTime& last, const UIID& idee)
    {
        LGRAccountPreferences state(document->accountPreferencesForAccountWithIdee(idee));
        state.setScheduleReminderIntervalStyle(style);
        state.setScheduleReminderLastReminderDate(last);
        document->setAccountPreferencesForAccountWithIdee(idee, state.asDictionary());
    }
    static QDateTime at(int month, int day, int hour, int minute, int year = 2024)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
    }
    // Seconds from now to the pending check; -1 when none is pending.
    double secondsToCheck() const
    {
        const auto due = timing->reminderDue();
        return due ? LWClock::now().msecsTo(*due) / 1000.0 : -1.0;
    }

    TimingWindow window;
    std::unique_ptr<LGRReminderTiming> timing;
    QStringList log;
};

} // namespace

TEST_F(ReminderTimingTest, TheIntervalStyleSetsTheFirstCheck)
{
    struct Case {
        int style;
        QDateTime last;
        QDateTime now;
        QDateTime due; // invalid: nothing armed
        const char* logged;
    };
    // The due time is counted from the last reminder, not from now: last 10:00 and now 10:02 with
    // style 0 give 10:05. Styles 1, 2 and 3 add 15, 30 and 60 minutes, and style 10 waits for the
    // next midnight. Style 100 arms nothing and logs that; the unknown style 7 arms nothing and
    // logs nothing.
    const Case cases[] = {
        { 0, at(3, 20, 10, 0), at(3, 20, 10, 2), at(3, 20, 10, 5), "20 Mar 2024 10:05:00" },
        { 1, at(3, 20, 9, 0), at(3, 20, 9, 1), at(3, 20, 9, 15), nullptr },
        { 2, at(3, 20, 9, 0), at(3, 20, 9, 1), at(3, 20, 9, 30), nullptr },
        { 3, at(3, 20, 9, 0), at(3, 20, 9, 1), at(3, 20, 10, 0), nullptr },
        { 10, at(3, 10, 23, 50), at(3, 10, 23, 55), at(3, 11, 0, 0), nullptr },
        // A time already passed (or none stored) checks 15 s after arming.
        { 1, QDateTime(), at(3, 20, 9, 0), at(3, 20, 9, 0).addSecs(15), nullptr },
        // A last reminder in the future (the clock was set back) counts as now, not as years of silence.
        { 1, at(3, 20, 9, 0, 2031), at(3, 20, 9, 0), at(3, 20, 9, 15), nullptr },
        { 100, at(3, 20, 9, 0), at(3, 20, 9, 1), QDateTime(), "Next Schedule Reminder for Checking:  Never" },
        { 7, at(3, 20, 9, 0), at(3, 20, 9, 1), QDateTime(), nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " last " << c.last.toString().toStdString());
        log.clear();
        LWClock::setFixedNow(c.now);
        setViewState(c.style, c.last, checking->idee());
        timing->scheduleScheduleReminderTimer();
        if (c.due.isValid()) {
            ASSERT_TRUE(timing->reminderDue());
            EXPECT_EQ(*timing->reminderDue(), c.due);
            EXPECT_TRUE(LWDelayedCalls::isPending(QStringLiteral("scheduleReminderTimer"), timing.get()));
        } else {
            // The style 100 case follows one that armed a call on the same timing object, so this
            // also shows that the earlier call was dropped.
            EXPECT_FALSE(timing->reminderDue());
            EXPECT_FALSE(LWDelayedCalls::isPending(QStringLiteral("scheduleReminderTimer"), timing.get()));
        }
        // An expected text must appear in exactly one line. Without one, silence is demanded just
        // for the cases that arm nothing.
        if (c.logged) {
            EXPECT_TRUE(log.filter(QString::fromUtf8(c.logged)).size() == 1) << log.join('\n').toStdString();
        } else if (!c.due.isValid()) {
            EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
        }
    }
}

TEST_F(ReminderTimingTest, TheCheckOpensOnlyForAnIdleFreeWindowWithSomethingDue)
{
    LGRPreferences::sharedPreferences()->setScheduleReminderInterval(900);
    setViewState(1, at(3, 20, 9, 0), checking->idee());
    struct Case {
        const char* what;
        bool due;
        bool gateClosed;
        bool free;
        bool modal;
        double idle;
        bool allAccounts;
        double retry; // seconds to the next check; 0: the sheet opened
    };
    // Each row after the first changes one condition that holds the sheet back. Ten seconds
    // without input are enough and three are not. A closed gate is tried again after 50 ms, the
    // other obstacles after 10 s, and a check that finds nothing due waits 900 s.
    const Case cases[] = {
        { "due, idle and free", true, false, true, false, 10.0, false, 0 },
        { "gate closed", true, true, true, false, 60, false, 0.05 },
        { "typing", true, false, true, false, 3, false, 10 },
        { "modal dialog up", true, false, true, true, 60, false, 10 },
        { "sheet attached", true, false, false, false, 60, false, 10 },
        { "all accounts", true, false, true, false, 60, true, 10 },
        { "nothing due", false, false, true, false, 60, false, 900 },
    };
    std::shared_ptr<LGRAccountSchedule> schedule;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The schedule of the previous round would otherwise still be due and spoil the "nothing
        // due" case.
        if (schedule)
            checking->removeSchedule(schedule);
        // Seen from 20 March, the 15 March occurrence is overdue, while 15 April is still to come.
        schedule = addMonthlySchedule(*document, *checking, c.due ? 20240315 : 20240415, -10, QStringLiteral("Rent"));
        window.opened = 0;
        window.free = c.free;
        window.modal = c.modal;
        window.idle = c.idle;
        window.account = c.allAccounts ? nullptr : checking;
        if (c.gateClosed)
            document->setCanSaveOrSync(false);
        // Armed at 09:01 with the last reminder at 09:00, style 1 is due at 09:15, the moment the
        // clock is moved to next.
        setNow(9, 1);
        timing->scheduleScheduleReminderTimer();
        setNow(9, 15);
        timing->runDueCalls();
        if (c.retry == 0) {
            EXPECT_EQ(window.opened, 1);
            // No further check is pending while the sheet is up; the timer is armed again when the
            // sheet closes.
            EXPECT_FALSE(timing->reminderDue());
            EXPECT_EQ(document->canSaveOrSyncCount(), 1);
            document->setCanSaveOrSync(true);
        } else {
            EXPECT_EQ(window.opened, 0);
            EXPECT_NEAR(secondsToCheck(), c.retry, 0.001);
        }
        if (c.gateClosed) {
            document->setCanSaveOrSync(true);
            // Milliseconds: just enough to reach the 0.05 s retry.
            LWClock::advance(50);
            timing->runDueCalls();
            EXPECT_EQ(window.opened, 1) << "the check runs once the gate opens";
            // The first release undid the test's own closing; this one undoes the closing made by
            // the timing when it opened the sheet.
            document->setCanSaveOrSync(true);
        }
    }
    // The gate has been released in each round, so TearDown must not do it again.
    window.opened = 0;
}

TEST_F(ReminderTimingTest, ArmingTwiceLeavesOneCallAndANewDayRefreshesOnce)
{
    setViewState(1, at(3, 20, 9, 0), checking->idee());
    setNow(9, 1);
    timing->scheduleScheduleReminderTimer();
    setNow(9, 2);
    // The first arming was due at 09:15. Style 0 counts five minutes from the same 09:00, so the
    // second replaces it with 09:05.
    setViewState(0, at(3, 20, 9, 0), checking->idee());
    timing->scheduleScheduleReminderTimer();
    ASSERT_TRUE(timing->reminderDue());
    EXPECT_EQ(*timing->reminderDue(), at(3, 20, 9, 5));

    setNow(23, 59);
    timing->startDayChangeWatch();
    EXPECT_EQ(timing->lastSystemTimeChangeDate(), 20240320);
    // The watch makes its first check 15 s after the start, at 23:59:15, and then aims at
    // midnight.
    LWClock::advance(15000);
    timing->runDueCalls();
    EXPECT_EQ(window.dayChanges, 0) << "the first check finds the same day";
    ASSERT_TRUE(timing->dayChangeDue());
    EXPECT_EQ(*timing->dayChangeDue(), at(3, 21, 0, 0));

    // The clock set forward across midnight: one refresh, the reminder re-armed, the next call at the next midnight.
    setNow(0, 10, 21);
    // The midnight call is already overdue when the change is reported, so both paths could
    // refresh. The count of 1 shows that whichever comes second finds the day already handled.
    timing->systemTimeChange();
    timing->runDueCalls();
    EXPECT_EQ(window.dayChanges, 1);
    EXPECT_EQ(timing->lastSystemTimeChangeDate(), 20240321);
    EXPECT_EQ(*timing->dayChangeDue(), at(3, 22, 0, 0));
    // Set within the same day: only the midnight call is re-targeted.
    setNow(8, 0, 21);
    timing->systemTimeChange();
    EXPECT_EQ(window.dayChanges, 1);
    timing->stopDayChangeWatch();
}

TEST_F(ReminderTimingTest, LookAheadDateFollowsUnitAndAmount)
{
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    LWClock::setFixedNow(at(1, 25, 12, 0));
    // Type, amount and expected date, counted from 25 January 2024. Types 0, 1, 2 and 4 add days,
    // weeks, months and years: two weeks give 8 February. The unknown type 3 ignores its amount of
    // 5 and stays on today.
    const std::tuple<int, int, int32_t> cases[]
        = { { 1, 2, 20240208 }, { 0, 10, 20240204 }, { 2, 1, 20240225 }, { 4, 1, 20250125 }, { 3, 5, 20240125 } };
    for (const auto& [type, amount, expected] : cases) {
        preferences->setScheduleLookAheadType(type);
        preferences->setScheduleLookAhead(amount);
        EXPECT_EQ(LGRReminderTiming::scheduleLookAheadDate(), expected) << "type " << type;
    }
}
