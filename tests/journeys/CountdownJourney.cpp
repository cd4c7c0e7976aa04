// The questions whose confirming button counts down before it can be pressed: removing an account, removing a
// reconciled entry, moving a schedule's start into the past, importing dates before 1970. Removing an account takes
// Return for its OK once the count-down is over, as its default button. For the others the person waits until the
// button shows its title and presses Return out of habit: nothing is confirmed, the question stays, Escape takes its
// way back, and the stored file holds everything it held.

#include "journeys/JourneySteps.h"

#include <QDate>
#include <QLocale>
#include <QThread>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// Waits until the counting button shows its own title again, presses Return and then Enter, gives a pressed button
// time to answer, and checks the question is still there.
void pressReturnAfterTheCountdown(Journey& j, const QString& statement, const QString& button)
{
    j.waitForWindow(statement);
    EXPECT_FALSE(j.showsText(button)) << "the button counts down first";
    j.waitUntil([&] { return j.showsText(button); }, "the count-down to end");
    j.press(Qt::Key_Return);
    j.press(Qt::Key_Enter, Qt::KeypadModifier);
    // A button pressed by its key flashes for a tenth of a second before it answers.
    QThread::msleep(400);
    EXPECT_EQ(j.frontWindowTitle(), statement) << "Return confirmed the question";
}

void answerWithEscape(Journey& j, const QString& statement)
{
    j.press(Qt::Key_Escape);
    j.waitForWindowToClose(statement);
}

QString typedDay(const QDate& day) { return QLocale::c().toString(day, QStringLiteral("d MMM yyyy")); }

qint64 storedDate(const QDate& day) { return day.year() * 10000 + day.month() * 100 + day.day(); }

} // namespace

// OK is the account removal's default button: Return, pressed on the screen's keyboard, does nothing while OK counts
// down and removes the account once it is over.
TEST(CountdownJourney, ReturnRemovesAnAccountOnlyOnceTheCountdownIsOver)
{
    const QString question
        = QStringLiteral("Are you sure you want to permanently remove the Account \"Nationwide FlexAccount\"?");
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide FlexAccount", "124500.00");
        enterEntry(j, "New Debit...", { { "Amount:", "1850.00" }, { "To:", "Halifax Mortgage" } });
        addAccount(j, "Premium Bonds", "50000.00");
        showAccount(j, "Household", "Nationwide FlexAccount");
        j.menu({ "Account", "Remove Account..." });
        j.waitForWindow(question);
        EXPECT_FALSE(j.showsText("OK")) << "the button counts down first";
        j.pressOnKeyboard(Qt::Key_Return);
        // A button pressed by its key flashes for a tenth of a second before it answers.
        QThread::msleep(400);
        EXPECT_EQ(j.frontWindowTitle(), question) << "Return answered the question during the count-down";
        EXPECT_FALSE(j.showsText("OK")) << "the count-down is still running";
        j.waitUntil([&] { return j.showsText("OK"); }, "the count-down to end");
        j.pressOnKeyboard(Qt::Key_Return);
        j.waitForWindowToClose(question);
        j.waitUntil([&] { return j.frontWindowTitle().startsWith("Household"); }, "the register again");
    });
    const Database db = j.db();
    EXPECT_EQ(db.column("SELECT name FROM accounts ORDER BY name"), QVariantList({ "Premium Bonds" }));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM entries WHERE toFrom = 'Halifax Mortgage'").toInt(), 0);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM removedaccounts").toInt(), 1);
}

TEST(CountdownJourney, ReturnDoesNotRemoveAReconciledEntry)
{
    const QString question = QStringLiteral(
        "The Entry you're about to remove has already been reconciled.  Are you sure you want to continue?");
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide FlexAccount", "2400.00");
        enterEntry(j, "New Debit...", { { "Amount:", "1250.00" }, { "To:", "Hammersmith Council Tax" } });
        reconcileEntry(j, "1150.00", "Hammersmith Council Tax");
        j.click("Hammersmith Council Tax");
        j.press(Qt::Key_Delete);
        j.waitForWindow("Are you sure you want to permanently remove this Entry?");
        j.button("OK");
        pressReturnAfterTheCountdown(j, question, "Continue");
        answerWithEscape(j, question);
    });
    const Database db = j.db();
    EXPECT_EQ(db.query("SELECT toFrom, amount, entryFlags & 0x4000 FROM entries"),
        (QList<QVariantList> { { QStringLiteral("Hammersmith Council Tax"), -1250.0, 0x4000 } }));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM removedentries").toInt(), 0);
}

TEST(CountdownJourney, ReturnDoesNotMoveAScheduleStartIntoThePast)
{
    const QString question
        = QStringLiteral("Are you sure you want to change this Schedule's Start Date to a date in the past?");
    Launch launch;
    launch.environment = { { "LC_ALL", "C" }, { "LANG", "C" } };
    const QDate today = QDate::currentDate();
    const QDate start = QDate(today.year(), today.month(), std::min(today.day(), 28)).addMonths(-1);
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide FlexAccount", "124500.00");
        j.menu({ "Schedule", "New Scheduled Debit..." });
        j.waitForWindow("Scheduled Debit");
        j.type(typedDay(start));
        j.field("Amount:");
        j.type("1850.00");
        j.field("To:");
        j.type("Halifax Mortgage");
        j.click("Schedule");
        j.choose("Repeat:", "Monthly");
        j.button("OK");
        j.waitForWindowToClose("Scheduled Debit");
        // The due payments are entered.
        j.menu({ "Schedule", "Scheduled Entries..." });
        j.waitForWindow("Scheduled Entries");
        j.button("OK");
        waitForSheetToClose(j, "Scheduled Entries");

        // The start is moved a month further back.
        j.menu({ "View", "Schedules" });
        j.doubleClick("Halifax Mortgage");
        j.waitForWindow("Scheduled Debit");
        j.field("Date:");
        j.press(Qt::Key_Home);
        j.type(typedDay(start.addMonths(-1)));
        j.button("OK");
        pressReturnAfterTheCountdown(j, question, "Continue");
        answerWithEscape(j, question);
        j.waitForWindow("Scheduled Debit");
        j.button("Cancel");
        j.waitForWindowToClose("Scheduled Debit");
    }, launch);
    const Database db = j.db();
    EXPECT_EQ(db.value("SELECT date FROM schedules WHERE toFrom = 'Halifax Mortgage'").toLongLong(), storedDate(start));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM entries WHERE toFrom = 'Halifax Mortgage'").toInt(),
        start.addMonths(1) <= today ? 2 : 1);
}

TEST(CountdownJourney, ReturnDoesNotImportDatesBefore1970)
{
    const QString question = QStringLiteral("Are you sure you've selected the right date format?");
    Journey j;
    const QString path = writeDownload(j, QStringLiteral("nationwide-1965.csv"),
        "Date,Description,Amount\n1965/01/04,Halifax Mortgage,-1850.00\n1965/01/07,Salary from Northern Rail,"
        "2400.00\n");
    j.session([&] {
        makeDocument(j, "Household", "Nationwide FlexAccount", "124500.00");
        openImport(j, "Delimited Text File...", path, "Text Import Options");
        for (const QString field : { "Date", "To/From", "Amount" }) {
            choosePopUpItem(j, field);
            j.press(Qt::Key_Tab);
        }
        j.field("Rows to skip:");
        j.type("1");
        j.choose("Decimal separator:", ".");
        j.choose("Date format:", "yyyy/M/d");
        j.button("OK");
        pressReturnAfterTheCountdown(j, question, "Continue");
        answerWithEscape(j, question);
        j.waitForWindow("Text Import Options");
        j.button("Cancel");
        j.waitForWindowToClose("Text Import Options");
    });
    EXPECT_EQ(j.db().value("SELECT COUNT(*) FROM entries").toInt(), 0);
}
