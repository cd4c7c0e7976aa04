// A monthly schedule as a person keeps it: made through its sheet with a start two months back, its due occurrences
// shown in the Scheduled Entries sheet, "Remind me again: Never" chosen there and kept while the person moves between
// accounts and after a restart, then one occurrence skipped and the others committed.

#include "journeys/JourneySteps.h"

#include <QDate>
#include <QLocale>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// A day as the sheets and lists show it in the C locale ("15 Oct 2026").
QString shown(const QDate& day) { return QLocale::c().toString(day, QStringLiteral("d MMM yyyy")); }

qint64 dateNumber(const QDate& day) { return day.year() * 10000 + day.month() * 100 + day.day(); }

} // namespace

TEST(ScheduleJourney, MonthlyScheduleRemindNeverKeptThenOneSkippedAndTheOthersCommitted)
{
    Launch launch;
    launch.environment = { { "LC_ALL", "C" }, { "LANG", "C" } };
    // The first occurrence two months back, so that three are due today; a start on a day every month has.
    const QDate today = QDate::currentDate();
    const QDate first = QDate(today.year(), today.month(), std::min(today.day(), 28)).addMonths(-2);
    const QDate second = first.addMonths(1);
    const QDate third = first.addMonths(2);

    Journey j;
    j.session([&] {
        makeDocument(j, "Bills", "Checking", "1000.00");
        addAccount(j, "Savings");
        showAccount(j, "Bills", "Checking");

        j.menu({ "Schedule", "New Scheduled Debit..." });
        j.waitForWindow("Scheduled Debit");
        // The sheet opens with the start date ready for typing.
        j.type(shown(first));
        j.field("Amount:");
        j.type("42.00");
        j.field("To:");
        j.type("Landlord");
        j.click("Schedule");
        j.choose("Repeat:", "Monthly");
        j.button("OK");
        j.waitForWindowToClose("Scheduled Debit");

        // The reminder lists the three due occurrences; the person asks never to be reminded again and leaves it.
        j.menu({ "Schedule", "Scheduled Entries..." });
        j.waitForWindow("Scheduled Entries");
        for (const QDate& day : { first, second, third })
            EXPECT_TRUE(j.showsText(shown(day))) << shown(day).toStdString() << " in "
                                                 << j.visibleTexts().join(" | ").toStdString();
        j.choose("Remind me again:", "Never");
        j.button("Later");
        j.waitForWindowToClose("Scheduled Entries");

        // Moving between the accounts and making a folder store each account's view, never over the choice.
        for (const bool folder : { true, false }) {
            showAccount(j, "Bills", "Savings");
            // Once Checking has its folder it comes back narrowed to it, and the title names the folder.
            j.menu({ "Account", "Show", "Checking" });
            j.waitForWindow(folder ? "Bills:  Checking" : "Bills:  Checking:  Folder");
            if (folder)
                makeFolder(j);
        }
    }, launch);
    {
        const Database db = j.db();
        const auto schedule = db.query("SELECT amount, toFrom, date, repeatIntervalType FROM schedules");
        ASSERT_EQ(schedule.size(), 1);
        EXPECT_DOUBLE_EQ(schedule[0][0].toDouble(), -42.00);
        EXPECT_EQ(schedule[0][1].toString(), "Landlord");
        EXPECT_EQ(schedule[0][2].toLongLong(), dateNumber(first));
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM entries").toInt(), 0) << "nothing is committed by Later";
    }

    j.session([&] {
        j.waitForWindow("Bills:  Checking");
        j.menu({ "Schedule", "Scheduled Entries..." });
        j.waitForWindow("Scheduled Entries");
        EXPECT_TRUE(j.showsText("Never")) << "Remind me again: " << j.visibleTexts().join(" | ").toStdString();
        // The second occurrence is skipped (asked first), the others committed.
        j.click(shown(second));
        j.button("Skip");
        j.waitForWindow("Are you sure you want to skip this Scheduled Entry?");
        j.button("OK");
        j.waitForWindowToClose("Are you sure you want to skip this Scheduled Entry?");
        EXPECT_FALSE(j.showsText(shown(second)));
        j.button("OK");
        j.waitForWindowToClose("Scheduled Entries");

        // Nothing of the three is offered again.
        j.menu({ "Schedule", "Scheduled Entries..." });
        j.waitForWindow("Scheduled Entries");
        for (const QDate& day : { first, second, third })
            EXPECT_FALSE(j.showsText(shown(day))) << shown(day).toStdString();
        EXPECT_TRUE(j.showsText("Never"));
        j.button("Later");
        j.waitForWindowToClose("Scheduled Entries");
    }, launch);

    const Database db = j.db();
    const auto entries = db.query("SELECT date, amount, toFrom, entryFlags FROM entries ORDER BY date");
    ASSERT_EQ(entries.size(), 2);
    for (const auto& [row, day] : { std::pair { entries[0], first }, std::pair { entries[1], third } }) {
        EXPECT_EQ(row[0].toLongLong(), dateNumber(day));
        EXPECT_DOUBLE_EQ(row[1].toDouble(), -42.00);
        EXPECT_EQ(row[2].toString(), "Landlord");
        EXPECT_TRUE(row[3].toLongLong() & 0x20) << "marked as made by a schedule";
    }
    // Every committed and the skipped date are recorded on the schedule; the skipped one names no entry.
    EXPECT_EQ(db.column("SELECT committedDate FROM schedulecommittedentries ORDER BY committedDate"),
        QVariantList({ dateNumber(first), dateNumber(second), dateNumber(third) }));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM schedulecommittedentries c JOIN entries e ON e.creator = c.entryCreator "
                       "AND e.number = c.entryNumber")
                  .toInt(),
        2);
    EXPECT_DOUBLE_EQ(db.value("SELECT balance FROM accounts WHERE name = 'Checking'").toDouble(), 916.00);
}
