// A sheet kept at the session's end (a SIGTERM with the sheet up) comes back at the next start exactly as it was left:
// its date as the field showed it, whatever keys typed it; in an account with a password, once the password is given
// (and kept for a later start while it is not); in the document Set Aside makes of the kept work; the Scheduled Entries
// list with the rest of the work. A session's end while the next start asks about that work answers nothing: the
// program ends and the work stays kept.

#include "journeys/JourneySteps.h"

#include "interface/controls/VELMTextDatePicker.h"

#include <QApplication>
#include <QDate>
#include <QLocale>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace journey;

namespace {

const QString keptWorkQuestion = QStringLiteral("The document \"Household\" has changes that were not saved.");

// The text the date field of the sheet on screen shows.
QString keptSheetDateShown(Journey& j)
{
    return j.gui([] {
        for (QWidget* window : QApplication::topLevelWidgets())
            for (auto* picker : window->findChildren<VELMDatePicker*>())
                if (picker->isVisible())
                    return picker->text();
        return QString();
    });
}

// The session's end: no one is there to answer.
void endBySignalWithTheSheetUp(Journey& j)
{
    ::kill(::getpid(), SIGTERM);
    j.waitForQuit();
}

struct KeptDateRoad {
    const char* name;
    QString sheet;
    QString menu; // the Entry or Schedule menu's item
    QString keys; // typed from the date on ('\t' a Tab)
    QString typed; // what the date field shows once the keys are typed
    QString kept; // what it shows at the end, which takes the typing as the field's own form shows it
    QString records; // the table the sheet stores into
    qint64 stored; // the date stored once the person finishes
};

const KeptDateRoad keptDateRoads[] = {
    // Left by Tab for the amount: the field shows the date in its own form.
    { "DebitLeftByTab", "Debit", "New Debit...", "2\t1\t27\t12.50", "02/01/2027", "02/01/2027", "entries", 20270102 },
    // The year typed, the date not yet left.
    { "ScheduledDebitStillBeingTyped", "Scheduled Debit", "New Scheduled Debit...", "1\t11\t2027", "1/11/2027",
        "01/11/2027", "schedules", 20271101 },
};

class KeptDateJourney : public ::testing::TestWithParam<KeptDateRoad> { };

void PrintTo(const KeptDateRoad& road, std::ostream* out)
{
    *out << road.name;
}

} // namespace

// en_GB, the date typed element by element with Tab between them, the session ended with the sheet up: Restore brings
// the sheet back showing the date as it was (once "21/2/7", stored as 21 February 2007; "11/12/027" refused), and OK
// stores the date typed.
TEST_P(KeptDateJourney, TheKeptDateComesBackAsItShowed)
{
    const KeptDateRoad& road = GetParam();
    Journey j;
    Launch launch;
    launch.environment = regionEnvironment(j, "en_GB.UTF-8", { "en_GB.UTF-8" });
    j.session(
        [&] {
            makeDocument(j, "Household", "Barclays Current Account", "1200.00");
            const bool schedule = road.sheet.startsWith("Scheduled");
            j.menu({ schedule ? "Schedule" : "Entry", road.menu });
            j.waitForWindow(road.sheet);
            typeWithTabs(j, road.keys);
            EXPECT_EQ(keptSheetDateShown(j), road.typed);
            endBySignalWithTheSheetUp(j);
        },
        launch);
    j.session(
        [&] {
            j.waitForWindow(keptWorkQuestion);
            j.button("Restore");
            j.waitForWindow(road.sheet);
            j.waitUntil([&] { return keptSheetDateShown(j) == road.kept; }, "the date as it was shown");
            j.field("Amount:");
            j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
            j.type("12.50");
            j.button("OK");
            waitForSheetToClose(j, road.sheet);
        },
        launch);
    const auto stored = j.db().query(QStringLiteral("SELECT date, amount FROM %1").arg(road.records));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0][0].toLongLong(), road.stored);
    EXPECT_DOUBLE_EQ(stored[0][1].toDouble(), -12.50);
}

INSTANTIATE_TEST_SUITE_P(Roads, KeptDateJourney, ::testing::ValuesIn(keptDateRoads),
    [](const ::testing::TestParamInfo<KeptDateRoad>& info) { return std::string(info.param.name); });

namespace {

const QString keptSheetAccount = QStringLiteral("AIB Savings");
const QString keptSheetPrompt = QStringLiteral("The Account \"AIB Savings\" is protected by a password.");
const QString keptSheetPassword = QStringLiteral("Lough Derg 1998");

// A debit to Electric Ireland typed into the sheet (a Debit, or a Scheduled Debit) and left there.
void keptDebitLeftTyped(Journey& j, const QString& sheet = QStringLiteral("Debit"))
{
    if (sheet == QStringLiteral("Debit"))
        j.menu({ "Entry", "New Debit..." });
    else
        j.menu({ "Schedule", "New Scheduled Debit..." });
    j.waitForWindow(sheet);
    j.field("Amount:");
    j.type("45.10");
    j.field("To:");
    j.type("Electric Ireland");
}

// The sheet back as it was left, unstored in the document's package (the one document when none is named); its OK
// stores it into its records.
void keptDebitFinished(Journey& j, const QString& package = QString(), const QString& sheet = QStringLiteral("Debit"),
    const QString& records = QStringLiteral("entries"))
{
    j.waitForWindow(sheet);
    j.waitUntil([&] { return j.visibleTexts().contains("Electric Ireland"); }, "the payee as it was typed");
    EXPECT_EQ(j.db(package).value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(records)).toInt(), 0)
        << "stored at the end, unconfirmed";
    j.button("OK");
    waitForSheetToClose(j, sheet);
}

void theKeptDebitIsStored(const Database& db, const QString& records = QStringLiteral("entries"))
{
    EXPECT_EQ(db.column(QStringLiteral("SELECT amount FROM %1 WHERE toFrom = 'Electric Ireland'").arg(records)),
        QVariantList { -45.10 });
}

struct LockedRoad {
    const char* name;
    QString sheet;
    QString records; // the table its OK stores into
};

const LockedRoad lockedRoads[] = {
    { "Debit", "Debit", "entries" },
    { "ScheduledDebit", "Scheduled Debit", "schedules" },
};

class KeptSheetInALockedAccountJourney : public ::testing::TestWithParam<LockedRoad> { };

void PrintTo(const LockedRoad& road, std::ostream* out)
{
    *out << road.name;
}

} // namespace

// A sheet kept in an account with a password waits for it: the prompt cancelled, nothing opens and nothing is lost
// (the next start offers the work again); the password given, the sheet comes back (once it was dropped as the
// account was locked). An entry's sheet and a schedule's.
TEST_P(KeptSheetInALockedAccountJourney, TheSheetWaitsForItsPassword)
{
    const QString sheet = GetParam().sheet;
    const QString records = GetParam().records;
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", keptSheetAccount, "1200.00");
        j.menu({ "Account", "Edit Account..." });
        j.waitForWindow("Account Settings");
        j.click("Security");
        j.field("Password:");
        j.type(keptSheetPassword);
        j.press(Qt::Key_Tab);
        j.type(keptSheetPassword);
        j.button("OK");
        j.waitForWindowToClose("Account Settings");
        keptDebitLeftTyped(j, sheet);
        endBySignalWithTheSheetUp(j);
    });
    j.session([&] {
        j.waitForWindow(keptWorkQuestion);
        j.button("Restore");
        j.waitForWindow(keptSheetPrompt);
        j.button("Cancel");
        j.waitForWindowToClose(keptSheetPrompt);
        EXPECT_NE(j.frontWindowTitle(), sheet);
    });
    EXPECT_EQ(j.db().value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(records)).toInt(), 0);
    j.session([&] {
        j.waitForWindow(keptWorkQuestion);
        j.button("Restore");
        j.waitForWindow(keptSheetPrompt);
        j.type(keptSheetPassword);
        j.press(Qt::Key_Return);
        j.waitForWindowToClose(keptSheetPrompt);
        keptDebitFinished(j, QString(), sheet, records);
    });
    theKeptDebitIsStored(j.db(), records);
}

INSTANTIATE_TEST_SUITE_P(Sheets, KeptSheetInALockedAccountJourney, ::testing::ValuesIn(lockedRoads),
    [](const ::testing::TestParamInfo<LockedRoad>& info) { return std::string(info.param.name); });

// Set Aside makes a document of the kept work beside this one: opened, it offers the kept sheet back as Restore does
// (once the sheet was deleted with the kept work).
TEST(KeptSheetJourney, SetAsideKeepsTheSheetForTheSetAsideDocument)
{
    Journey j;
    const QString setAside = j.documents() + QStringLiteral("/Household (Unsaved Work).lwaccounts");
    j.session([&] {
        makeDocument(j, "Household", "AIB Current Account", "1200.00");
        keptDebitLeftTyped(j);
        endBySignalWithTheSheetUp(j);
    });
    j.session([&] {
        j.waitForWindow(keptWorkQuestion);
        j.button("Set Aside");
        j.waitForWindow("Household");
    });
    EXPECT_EQ(
        j.db(j.documents() + QStringLiteral("/Household.lwaccounts")).value("SELECT COUNT(*) FROM entries").toInt(), 0);
    Launch opening;
    opening.paths = { setAside };
    j.session([&] { keptDebitFinished(j, setAside); }, opening);
    theKeptDebitIsStored(j.db(setAside));
}

// The session ends while the next start asks about the kept work: nothing is answered (once Set Aside was, a second
// copy made and the sheet dropped, and no later SIGTERM could end the program); the program ends, and the start after
// it asks again, Restore bringing the sheet back.
TEST(KeptSheetJourney, TheSessionsEndDuringTheStartsQuestionAnswersNothing)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "AIB Current Account", "1200.00");
        keptDebitLeftTyped(j);
        endBySignalWithTheSheetUp(j);
    });
    j.session([&] {
        j.waitForWindow(keptWorkQuestion);
        endBySignalWithTheSheetUp(j);
    });
    EXPECT_FALSE(QFileInfo::exists(j.documents() + QStringLiteral("/Household (Unsaved Work).lwaccounts")))
        << "the question was answered Set Aside";
    EXPECT_EQ(j.db().value("SELECT COUNT(*) FROM entries").toInt(), 0);
    j.session([&] {
        j.waitForWindow(keptWorkQuestion);
        j.button("Restore");
        keptDebitFinished(j);
    });
    theKeptDebitIsStored(j.db());
}

namespace {

QString keptShownDay(const QDate& day)
{
    return QLocale::c().toString(day, QStringLiteral("d MMM yyyy"));
}

} // namespace

// The Scheduled Entries list kept at the session's end, with an amount typed into an occurrence, comes back with the
// rest of the work after Restore, where the reminder would not bring it (once only when the person opened it again).
TEST(KeptSheetJourney, TheScheduledEntriesListComesBackWithTheKeptWork)
{
    const QDate today = QDate::currentDate();
    const QDate lastMonth = QDate(today.year(), today.month(), std::min(today.day(), 28)).addMonths(-1);
    Journey j;
    const Launch launch { {}, { { "LC_ALL", "C" }, { "LANG", "C" } }, {} };
    j.session(
        [&] {
            makeDocument(j, "Household", "AIB Current Account", "2450.00");
            j.menu({ "Schedule", "New Scheduled Debit..." });
            j.waitForWindow("Scheduled Debit");
            j.type(keptShownDay(lastMonth));
            j.field("Amount:");
            j.type("42.00");
            j.field("To:");
            j.type("Bord Gais Energy");
            j.click("Schedule");
            j.choose("Repeat:", "Monthly");
            j.button("OK");
            j.waitForWindowToClose("Scheduled Debit");
            // No reminder: the list comes only when asked for.
            j.menu({ "Schedule", "Scheduled Entries..." });
            j.waitForWindow("Scheduled Entries");
            j.choose("Remind me again:", "Never");
            j.button("Later");
            j.waitForWindowToClose("Scheduled Entries");
            j.menu({ "Schedule", "Scheduled Entries..." });
            j.waitForWindow("Scheduled Entries");
            const auto [list, cell] = cellOf(j, "Amount", keptShownDay(lastMonth.addMonths(1)));
            j.doubleClickControl(list, "the second occurrence's Amount cell", cell);
            j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
            j.type("87.15");
            j.press(Qt::Key_Return);
            endBySignalWithTheSheetUp(j);
        },
        launch);
    j.session(
        [&] {
            j.waitForWindow(keptWorkQuestion);
            j.button("Restore");
            j.waitForWindow("Scheduled Entries");
            j.waitUntil([&] { return j.visibleTexts().join(" | ").contains("87.15"); }, "the amount as it was typed");
            j.button("OK");
            j.waitForWindowToClose("Scheduled Entries");
        },
        launch);
    EXPECT_EQ(j.db().column("SELECT amount FROM entries ORDER BY date"), (QVariantList { -42.0, -87.15 }));
}
