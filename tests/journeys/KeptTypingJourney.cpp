// What a person typed into a sheet is kept however the program has since rewritten it: an amount the automatic decimal
// or the region's form rewrote, a completion taken into the field, a split line whose cell has closed, a due
// occurrence's amount edited in the Scheduled Entries list. Quit and the window's close box wait for the sheet, which
// comes forward as it was; the session's end keeps it for the next start's Restore, an entry or schedule sheet unstored
// and offered back open for the person to finish, even where its OK would ask a question or refuse what was typed. Escape after a
// field's completion list closes the list and keeps the typing.

#include "journeys/JourneySteps.h"

#include "interface/controls/QKComboBoxCell.h"
#include "interface/controls/VELMTextDatePicker.h"

#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QTest>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <private/qguiapplication_p.h>
#include <unistd.h>

using namespace journey;

namespace {

// How the program is asked to end with the sheet up. The menu bar takes no clicks under a sheet (Ledgerwick > Quit
// shows disabled there): Quit is reached by its keys.
enum class End { QuitKeys, CloseBox, Signal, SessionManager };

struct Road {
    const char* name;
    const char* locale; // the region the program runs in
    bool automaticDecimal; // the preference as it comes is on
    std::function<void(Journey&)> before; // what the document holds first
    std::function<void(Journey&)> typing; // the sheet opened and typed into, left unanswered
    QString sheet; // its title
    QString shows; // a text the sheet shows after the typing, in the program's own form
    End end;
    // What the package holds once the sheet's work has been stored.
    std::function<void(const Database&)> stored;
    // After the next start's Restore, the person finishing what the sheet held; none where Restore stores it.
    std::function<void(Journey&)> afterRestore = nullptr;
};

// A day as the C locale's sheets and lists show it ("15 Oct 2026").
QString shownDay(const QDate& day)
{
    return QLocale::c().toString(day, QStringLiteral("d MMM yyyy"));
}

const QDate today = QDate::currentDate();
const QDate lastMonth = QDate(today.year(), today.month(), std::min(today.day(), 28)).addMonths(-1);

void debitToElectricIreland(Journey& j)
{
    enterEntry(j, "New Debit...", { { "Amount:", "45.10" }, { "To:", "Electric Ireland" } });
    waitForSheetToClose(j, "Debit");
}

// The split tab of a new debit (by the Entry menu, or a scheduled one by the Schedule menu), one line typed by keys and
// taken by Return.
std::function<void(Journey&)> splitLineTyped(const QString& menu, const QString& item, const QString& sheet)
{
    return [=](Journey& j) {
        j.menu({ menu, item });
        j.waitForWindow(sheet);
        j.click("Split");
        j.button("+");
        typeWithTabs(j, "Groceries\tTesco Ireland\t\t61.20");
        j.press(Qt::Key_Return);
    };
}

const auto typeSplitLine = splitLineTyped("Entry", "New Debit...", "Debit");

// The package holds the typed line, in the entries' or the schedules' tables, under a debit of its amount.
std::function<void(const Database&)> splitLineStored(const QString& records, const QString& lines)
{
    return [=](const Database& db) {
        const auto stored = db.query(QStringLiteral("SELECT toFrom, amount FROM %1").arg(lines));
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored[0][0].toString(), "Tesco Ireland");
        EXPECT_DOUBLE_EQ(stored[0][1].toDouble(), -61.20);
        EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE amount = -61.2").arg(records)).toInt(), 1);
    };
}

const auto expectSplitLine = splitLineStored("entries", "splitlineitems");

// A monthly debit schedule from a month back: two occurrences are due.
void twoDueOccurrences(Journey& j)
{
    j.menu({ "Schedule", "New Scheduled Debit..." });
    j.waitForWindow("Scheduled Debit");
    j.type(shownDay(lastMonth));
    j.field("Amount:");
    j.type("42.00");
    j.field("To:");
    j.type("Bord Gais Energy");
    j.click("Schedule");
    j.choose("Repeat:", "Monthly");
    j.button("OK");
    j.waitForWindowToClose("Scheduled Debit");
}

// The Scheduled Entries list, a new amount typed into the second occurrence's cell and taken by Return.
void editSecondOccurrence(Journey& j)
{
    j.menu({ "Schedule", "Scheduled Entries..." });
    j.waitForWindow("Scheduled Entries");
    const auto [list, cell] = cellOf(j, "Amount", shownDay(lastMonth.addMonths(1)));
    j.doubleClickControl(list, "the second occurrence's Amount cell", cell);
    j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    j.type("87.15");
    j.press(Qt::Key_Return);
}

void bothOccurrencesCommitted(const Database& db)
{
    EXPECT_EQ(db.column("SELECT amount FROM entries ORDER BY date"), (QVariantList { -42.0, -87.15 }));
}

// A new deposit's sheet by the Entry menu, the keys typed from its date on ('\t' a Tab).
std::function<void(Journey&)> depositTyped(const QString& keys)
{
    return [keys](Journey& j) {
        j.menu({ "Entry", "New Deposit..." });
        j.waitForWindow("Deposit");
        typeWithTabs(j, keys);
    };
}

// The package holds one entry, of this amount.
std::function<void(const Database&)> onlyAmount(double amount)
{
    return
        [amount](const Database& db) { EXPECT_EQ(db.column("SELECT amount FROM entries"), QVariantList { amount }); };
}

// After the next start's Restore: the sheet comes back open as the person left it, showing the typing and storing
// nothing in the records it stores into, and its OK stores it.
std::function<void(Journey&)> finishedByOK(
    const QString& sheet, const QString& shows, const QString& records = QStringLiteral("entries"))
{
    return [=](Journey& j) {
        j.waitForWindow(sheet);
        j.waitUntil([&] { return j.visibleTexts().join(" | ").contains(shows); }, "the sheet showing what was typed");
        EXPECT_EQ(j.db().value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(records)).toInt(), 0)
            << "stored at the end, unconfirmed";
        j.button("OK");
        waitForSheetToClose(j, sheet);
        j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        j.waitForQuit();
    };
}

const Road roads[] = {
    { "TypedWithAutomaticDecimal", "en_IE.UTF-8", true, nullptr, depositTyped("\t1234"), "Deposit", "12.34",
        End::QuitKeys, onlyAmount(12.34) },
    { "FormattedOnLeavingTheField", "en_IE.UTF-8", false, nullptr, depositTyped("\t187500\t"), "Deposit", "187,500.00",
        End::SessionManager, onlyAmount(187500.0), finishedByOK("Deposit", "187,500.00") },
    { "CompletionPickedIntoTo", "en_IE.UTF-8", true, debitToElectricIreland,
        [](Journey& j) {
            j.menu({ "Entry", "New Debit..." });
            j.waitForWindow("Debit");
            typeWithTabs(j, "\t82.40\tEle");
            j.press(Qt::Key_Return);
        },
        "Debit", "Electric Ireland", End::CloseBox,
        [](const Database& db) {
            EXPECT_EQ(db.value("SELECT toFrom FROM entries WHERE amount = -82.4").toString(), "Electric Ireland");
        } },
    { "SplitLine", "en_IE.UTF-8", true, nullptr, typeSplitLine, "Debit", "Tesco Ireland", End::QuitKeys,
        expectSplitLine },
    { "SplitLineAtTheSessionsEnd", "en_IE.UTF-8", true, nullptr, typeSplitLine, "Debit", "Tesco Ireland", End::Signal,
        expectSplitLine, finishedByOK("Debit", "Tesco Ireland") },
    { "ScheduleSplitLine", "en_IE.UTF-8", true, nullptr,
        splitLineTyped("Schedule", "New Scheduled Debit...", "Scheduled Debit"), "Scheduled Debit", "Tesco Ireland",
        End::QuitKeys, splitLineStored("schedules", "schedulesplitlineitems") },
    { "ScheduleSplitLineAtTheSessionsEnd", "en_IE.UTF-8", true, nullptr,
        splitLineTyped("Schedule", "New Scheduled Debit...", "Scheduled Debit"), "Scheduled Debit", "Tesco Ireland",
        End::Signal, splitLineStored("schedules", "schedulesplitlineitems"),
        finishedByOK("Scheduled Debit", "Tesco Ireland", "schedules") },
    { "DueOccurrenceAmount", "C", true, twoDueOccurrences, editSecondOccurrence, "Scheduled Entries",
        "Bord Gais Energy", End::QuitKeys, bothOccurrencesCommitted },
    // Nothing is committed at the session's end (OK would commit both, the first never looked at): the list as the
    // person left it comes back at the next start, the edited amount in it, and OK there commits it.
    { "DueOccurrenceAmountAtTheSessionsEnd", "C", true, twoDueOccurrences, editSecondOccurrence, "Scheduled Entries",
        "Bord Gais Energy", End::Signal, bothOccurrencesCommitted,
        [](Journey& j) {
            EXPECT_EQ(j.db().value("SELECT COUNT(*) FROM entries").toInt(), 0) << "an occurrence committed at the end";
            if (j.frontWindowTitle() != QStringLiteral("Scheduled Entries"))
                j.menu({ "Schedule", "Scheduled Entries..." });
            j.waitForWindow("Scheduled Entries");
            const QString shown = j.visibleTexts().join(" | ");
            EXPECT_TRUE(shown.contains("87.15")) << shown.toStdString();
            j.button("OK");
            j.waitForWindowToClose("Scheduled Entries");
            j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
            j.waitForQuit();
        } },
};

class KeptTypingJourney : public ::testing::TestWithParam<Road> { };

void PrintTo(const Road& road, std::ostream* out)
{
    *out << road.name;
}

} // namespace

// Each road ends the program with a sheet holding typing the program has rewritten. Quit and the close box keep the
// program and bring the sheet forward as it was, and its OK then stores it; the session's end keeps it for the next
// start, whose Restore brings back the sheet as it was, unstored (each once ended the program with nothing stored and
// nothing kept; a new schedule was once stored at the end, unconfirmed).
TEST_P(KeptTypingJourney, TheSheetsTypingIsKept)
{
    const Road& road = GetParam();
    Journey j;
    Launch launch;
    launch.environment = QString::fromLatin1(road.locale) == "C"
        ? QMap<QString, QString> { { "LC_ALL", "C" }, { "LANG", "C" } }
        : regionEnvironment(j, road.locale, { road.locale });
    j.session(
        [&] {
            makeDocument(j, "Household", "AIB Current Account", "2450.00");
            if (!road.automaticDecimal)
                setEntryPreference(j, "Enter the decimal separator automatically", false);
            if (road.before)
                road.before(j);
            road.typing(j);
            EXPECT_EQ(j.frontWindowTitle(), road.sheet);
            EXPECT_TRUE(j.visibleTexts().join(" | ").contains(road.shows))
                << j.visibleTexts().join(" | ").toStdString();
            switch (road.end) {
            case End::QuitKeys:
                j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
                break;
            case End::CloseBox:
                j.close("Household");
                break;
            case End::Signal:
            case End::SessionManager:
                // No one is there to answer: what the sheet holds is kept for the next start.
                if (road.end == End::Signal)
                    ::kill(::getpid(), SIGTERM);
                else
                    j.gui([] { QGuiApplicationPrivate::instance()->commitData(); });
                j.waitForQuit();
                return;
            }
            QTest::qWait(500);
            ASSERT_TRUE(j.running()) << "the program ended under the sheet";
            EXPECT_EQ(j.frontWindowTitle(), road.sheet);
            EXPECT_TRUE(j.visibleTexts().join(" | ").contains(road.shows))
                << j.visibleTexts().join(" | ").toStdString();
            j.button("OK");
            waitForSheetToClose(j, road.sheet);
            j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
            j.waitForQuit();
        },
        launch);
    if (road.end == End::Signal || road.end == End::SessionManager) {
        j.session(
            [&] {
                j.waitForWindow("The document \"Household\" has changes that were not saved.");
                j.button("Restore");
                j.waitForWindow("Household");
                if (road.afterRestore)
                    road.afterRestore(j);
            },
            launch);
    }
    road.stored(j.db());
}

INSTANTIATE_TEST_SUITE_P(Roads, KeptTypingJourney, ::testing::ValuesIn(roads),
    [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

// A sheet holding nothing typed lets Quit through at once: the Deposit sheet with the keys in its amount (which shows
// its plain form there, the same amount), the Scheduled Entries sheet only looked at, and a new Scheduled Debit sheet
// with its recurrence page looked at.
TEST(KeptTypingJourney, QuitGoesThroughASheetHoldingNothingTyped)
{
    for (const QString sheet : { QStringLiteral("Deposit"), QStringLiteral("Scheduled Entries"),
             QStringLiteral("Scheduled Debit") }) {
        SCOPED_TRACE(sheet.toStdString());
        Journey j;
        // The amount shows "€ 0.00", and "0.00" while it has the keys.
        const Launch launch { {},
            sheet == "Scheduled Entries" ? QMap<QString, QString> { { "LC_ALL", "C" }, { "LANG", "C" } }
                                         : regionEnvironment(j, "en_IE.UTF-8", { "en_IE.UTF-8" }),
            {} };
        j.session(
            [&] {
                makeDocument(j, "Household", "AIB Current Account", "2450.00");
                if (sheet == "Scheduled Entries") {
                    twoDueOccurrences(j);
                    j.menu({ "Schedule", "Scheduled Entries..." });
                } else if (sheet == "Scheduled Debit") {
                    j.menu({ "Schedule", "New Scheduled Debit..." });
                    j.waitForWindow(sheet);
                    j.click("Schedule");
                } else {
                    j.menu({ "Entry", "New Deposit..." });
                    j.waitForWindow(sheet);
                    j.press(Qt::Key_Tab);
                }
                j.waitForWindow(sheet);
                j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
                j.waitForQuit();
            },
            launch);
        EXPECT_EQ(j.db().value("SELECT COUNT(*) FROM entries").toInt(), 0);
        EXPECT_EQ(j.db().value("SELECT COUNT(*) FROM schedules").toInt(), sheet == "Scheduled Entries" ? 1 : 0);
    }
}

namespace {

// Whether the field with the keys shows its completion list.
bool listOpen(Journey& j)
{
    return j.gui([] {
        const auto* box = qobject_cast<QKComboBoxCell*>(QApplication::focusWidget());
        return box && box->editorListIsShowing();
    });
}

} // namespace

// Escape in the Debit sheet's To: and Category: fields after typing a new name: the completion list showed the earlier
// entry's item as the typing began and closed itself once nothing matched. That Escape is the list's: it keeps the
// typing (the field was emptied); so does Escape in the list opened again by Down. OK stores both as typed.
TEST(KeptTypingJourney, EscapeAfterTheCompletionListKeepsTheTyping)
{
    const QString payee = QStringLiteral("Nationwide Building Society Mortgage Payment");
    const QString category = QStringLiteral("Housing:Mortgage Interest");
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide FlexAccount", "124500.00");
        enterEntry(j, "New Debit...",
            { { "Amount:", "1385.40" }, { "To:", "Nationwide Building Society" },
                { "Category:", "Housing:Mortgage" } });
        waitForSheetToClose(j, "Debit");
        j.menu({ "Entry", "New Debit..." });
        j.waitForWindow("Debit");
        j.field("Amount:");
        j.type("1412.06");
        for (const auto& [label, typed] :
            { std::pair { QStringLiteral("To:"), payee }, std::pair { QStringLiteral("Category:"), category } }) {
            SCOPED_TRACE(label.toStdString());
            j.field(label);
            // The list offers the earlier item while the typing matches it.
            const qsizetype shared = label == "To:" ? 11 : 12;
            j.type(typed.left(shared));
            EXPECT_TRUE(listOpen(j)) << "the list opens on what is typed";
            j.type(typed.mid(shared));
            j.press(Qt::Key_Escape);
            EXPECT_EQ(j.frontWindowTitle(), QStringLiteral("Debit"));
            EXPECT_EQ(j.focusedText(), typed);
            // The list opened again by its key, and Escape there.
            j.press(Qt::Key_Down);
            EXPECT_TRUE(listOpen(j));
            j.press(Qt::Key_Escape);
            EXPECT_FALSE(listOpen(j));
            EXPECT_EQ(j.focusedText(), typed);
        }
        j.button("OK");
        waitForSheetToClose(j, "Debit");
    });
    const Database db = j.db();
    EXPECT_EQ(db.column("SELECT amount FROM entries WHERE toFrom = ?", { payee }), QVariantList { -1412.06 });
    EXPECT_EQ(db.value("SELECT c.name FROM entries e JOIN categories c ON c.creator = e.categoryCreator AND c.number = "
                       "e.categoryNumber WHERE e.toFrom = ?",
                    { payee })
                  .toString(),
        QStringLiteral("Mortgage Interest"));
}

namespace {

constexpr int reconciledFlagOfEntries = 0x4000;

qint64 dayNumber(const QDate& day)
{
    return day.year() * 10000 + day.month() * 100 + day.day();
}

// The date field of the sheet on screen: the text it shows, and the keys typed over its date, not yet taken.
std::pair<QString, QString> dateFieldShows(Journey& j)
{
    return j.gui([] {
        for (QWidget* window : QApplication::topLevelWidgets())
            for (auto* picker : window->findChildren<VELMDatePicker*>())
                if (picker->isVisible()) {
                    const auto typed = picker->typedKeys();
                    return std::pair { picker->text(), typed ? typed->keys : QString() };
                }
        return std::pair { QString(), QString() };
    });
}

// Whose OK would ask or refuse, or store what nobody confirmed: a reconciled entry's date typed over, a new deposit whose
// amount gives no amount, a new monthly schedule on the 31st (whether it may miss the shorter months), and a stored
// schedule's amount typed over.
struct Unanswered {
    const char* name;
    QString sheet;
    std::function<void(Journey&)> before; // what the document holds first
    std::function<void(Journey&)> typing; // the sheet opened and typed into
    // At the next start, after Restore: the sheet as it was left, then the person finishing or dropping it.
    std::function<void(Journey&)> offeredBack;
    std::function<void(const Database&)> storedAtTheEnd; // what the package holds after the session's end
    std::function<void(const Database&)> stored; // and once the person has finished
};

void reconciledDebit(Journey& j)
{
    enterEntry(j, "New Debit...", { { "Amount:", "38.70" }, { "To:", "Tesco Extra" } });
    waitForSheetToClose(j, "Debit");
    reconcileEntry(j, "2411.30", "Tesco Extra");
}

void theReconciledEntryKeptItsDay(const Database& db)
{
    const auto rows = db.query("SELECT date, amount, entryFlags FROM entries WHERE toFrom = 'Tesco Extra'");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toLongLong(), dayNumber(today)) << "the entry moved to a day nobody confirmed";
    EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), -38.70);
    EXPECT_TRUE(rows[0][2].toInt() & reconciledFlagOfEntries);
}

// The 31st of January next year, as the en_IE sheets read and show it.
const QDate the31st(today.year() + 1, 1, 31);
const QString the31stShown = the31st.toString(QStringLiteral("dd/MM/yyyy"));

void theScheduleOnThe31st(const Database& db)
{
    const auto rows = db.query("SELECT date, amount, repeatIntervalType, repeatUntilType, repeatUntil FROM schedules");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toLongLong(), dayNumber(the31st));
    EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), -61.20);
    EXPECT_EQ(rows[0][2].toInt(), 4) << "monthly";
    EXPECT_EQ(rows[0][3].toInt(), 2) << "a number of times";
    EXPECT_EQ(rows[0][4].toInt(), 12);
    EXPECT_EQ(db.column("SELECT toFrom FROM schedulesplitlineitems"), QVariantList { "Tesco Ireland" });
}

// A stored monthly debit schedule from the 15th of January next year, to Bord Gais Energy.
void storedSchedule(Journey& j)
{
    j.menu({ "Schedule", "New Scheduled Debit..." });
    j.waitForWindow("Scheduled Debit");
    j.type(QDate(today.year() + 1, 1, 15).toString(QStringLiteral("dd/MM/yyyy")));
    j.field("Amount:");
    j.type("42.00");
    j.field("To:");
    j.type("Bord Gais Energy");
    j.button("OK");
    waitForSheetToClose(j, "Scheduled Debit");
}

std::function<void(const Database&)> scheduleAmount(double amount)
{
    return [amount](const Database& db) {
        const QVariantList amounts = db.column("SELECT amount FROM schedules");
        ASSERT_EQ(amounts.size(), 1);
        EXPECT_NEAR(amounts[0].toDouble(), amount, 0.001);
    };
}

const Unanswered unanswered[] = {
    { "ReconciledEntrysDateTypedOver", "Debit", reconciledDebit,
        [](Journey& j) {
            const auto [viewport, at] = cellOf(j, "Amount", "Tesco Extra");
            j.doubleClickControl(viewport, "the amount of the Tesco Extra entry", at);
            j.waitForWindow("Debit");
            // Keys meant for the amount, typed where the focus is: read as the 24th of July 2005.
            j.type("2475");
            EXPECT_EQ(dateFieldShows(j).second, "2475");
        },
        [](Journey& j) {
            j.waitUntil([&] { return dateFieldShows(j).second == "2475"; }, "the date's keys typed as they were");
            // Its OK asks first, as it did before the end; the person keeps the entry's day.
            j.button("OK");
            j.waitForWindow("This Entry is reconciled. Do you want to change its date?");
            j.press(Qt::Key_Escape);
            j.waitForWindowToClose("This Entry is reconciled. Do you want to change its date?");
            EXPECT_EQ(j.frontWindowTitle(), "Debit");
            j.button("Cancel");
            waitForSheetToClose(j, "Debit");
        },
        theReconciledEntryKeptItsDay, theReconciledEntryKeptItsDay },
    { "AmountThatIsNoAmount", "Deposit",
        [](Journey& j) { setEntryPreference(j, "Enter the decimal separator automatically", false); },
        [](Journey& j) {
            j.menu({ "Entry", "New Deposit..." });
            j.waitForWindow("Deposit");
            typeWithTabs(j, "\t12.3.4");
            EXPECT_EQ(j.focusedText(), "12.3.4");
        },
        [](Journey& j) {
            j.waitUntil([&] { return j.visibleTexts().contains("12.3.4"); }, "the amount as it was typed");
            // OK refuses it still; the amount typed again is taken.
            j.button("OK");
            EXPECT_EQ(j.frontWindowTitle(), "Deposit");
            j.field("Amount:");
            j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
            j.type("12.34");
            j.button("OK");
            waitForSheetToClose(j, "Deposit");
        },
        [](const Database& db) { EXPECT_EQ(db.value("SELECT COUNT(*) FROM entries").toInt(), 0); }, onlyAmount(12.34) },
    { "MonthlyScheduleOnThe31st", "Scheduled Debit", nullptr,
        [](Journey& j) {
            j.menu({ "Schedule", "New Scheduled Debit..." });
            j.waitForWindow("Scheduled Debit");
            j.type(the31stShown);
            j.click("Split");
            j.button("+");
            typeWithTabs(j, "Groceries\tTesco Ireland\t\t61.20");
            j.press(Qt::Key_Return);
            j.click("Schedule");
            j.click("Number of times:");
            j.field("Number of times:");
            j.type("12");
        },
        [](Journey& j) {
            // Back on the page it was left on, the count typed; the split line and the start date on theirs.
            j.waitUntil([&] { return j.visibleTexts().contains("12"); }, "the number of times as it was typed");
            j.click("Split");
            j.waitUntil([&] { return j.visibleTexts().contains("Tesco Ireland"); }, "the split line");
            j.click("Debit");
            EXPECT_EQ(dateFieldShows(j).first, the31stShown);
            // Its OK asks its question now, of the person, who keeps the monthly schedule.
            j.button("OK");
            j.waitForWindow("This Schedule may not repeat the way you expect.");
            j.button("OK");
            j.waitForWindowToClose("This Schedule may not repeat the way you expect.");
            waitForSheetToClose(j, "Scheduled Debit");
        },
        [](const Database& db) { EXPECT_EQ(db.value("SELECT COUNT(*) FROM schedules").toInt(), 0); },
        theScheduleOnThe31st },
    { "StoredSchedulesAmount", "Scheduled Debit", storedSchedule,
        [](Journey& j) {
            const auto [list, cell] = cellOf(j, "Amount", "Bord Gais Energy");
            j.doubleClickControl(list, "the Bord Gais Energy schedule's amount", cell);
            j.waitForWindow("Scheduled Debit");
            j.field("Amount:");
            j.type("57.80");
        },
        [](Journey& j) {
            j.waitUntil([&] { return j.visibleTexts().join(" | ").contains("57.80"); }, "the amount as it was typed");
            j.button("OK");
            waitForSheetToClose(j, "Scheduled Debit");
        },
        scheduleAmount(-42.0), scheduleAmount(-57.80) },
};

class UnansweredSheetJourney : public ::testing::TestWithParam<Unanswered> { };

void PrintTo(const Unanswered& road, std::ostream* out)
{
    *out << road.name;
}

} // namespace

// The session ends over a sheet whose OK would ask a question or refuse what was typed. Nothing is stored: the next
// start's Restore offers the sheet back open, as it was left, and the person finishes or drops it (the reconciled
// entry's date was once stored 21 years back, every running balance moved; the refused amount's sheet was lost; the
// schedule was stored with its question answered for the person).
TEST_P(UnansweredSheetJourney, TheSheetIsOfferedBackUnstored)
{
    const Unanswered& road = GetParam();
    Journey j;
    Launch launch;
    launch.environment = regionEnvironment(j, "en_IE.UTF-8", { "en_IE.UTF-8" });
    j.session(
        [&] {
            makeDocument(j, "Household", "AIB Current Account", "2450.00");
            if (road.before)
                road.before(j);
            road.typing(j);
            EXPECT_EQ(j.frontWindowTitle(), road.sheet);
            ::kill(::getpid(), SIGTERM);
            j.waitForQuit();
        },
        launch);
    road.storedAtTheEnd(j.db());
    j.session(
        [&] {
            j.waitForWindow("The document \"Household\" has changes that were not saved.");
            j.button("Restore");
            j.waitForWindow(road.sheet);
            road.offeredBack(j);
            j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
            j.waitForQuit();
        },
        launch);
    road.stored(j.db());
}

INSTANTIATE_TEST_SUITE_P(Roads, UnansweredSheetJourney, ::testing::ValuesIn(unanswered),
    [](const ::testing::TestParamInfo<Unanswered>& info) { return std::string(info.param.name); });
