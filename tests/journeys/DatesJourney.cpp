// Dates typed into the entry sheet in each shipped format reach the stored file as the day the person meant.

#include "journeys/JourneySteps.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QKeySequence>
#include <gtest/gtest.h>

using namespace journey;

namespace {

struct TypedDate {
    const char* locale;
    const char* typed; // the 3rd of April 2026 as a person of the locale types it, in the order the field shows
};

class DatesJourney : public ::testing::TestWithParam<TypedDate> { };

std::string localeName(const ::testing::TestParamInfo<TypedDate>& info)
{
    const std::string name = info.param.locale;
    return name.substr(0, name.find('.'));
}

} // namespace

TEST_P(DatesJourney, TypedDateIsStoredAsThatDay)
{
    const TypedDate date = GetParam();
    Journey j;
    Launch launch;
    launch.environment = { { "LC_ALL", date.locale }, { "LANG", date.locale } };
    j.session([&] {
        makeDocument(j, "Dates", "Checking");
        j.menu({ "Entry", "New Deposit..." });
        j.waitForWindow("Deposit");
        // The sheet opens with the date's first element ready for typing; each element shows what was typed into it.
        j.type(date.typed);
        EXPECT_EQ(j.focusedText(), QString::fromLatin1(date.typed));
        j.field("Amount:");
        j.type("12.00");
        j.field("From:");
        j.type("Aunt");
        j.button("OK");
    }, launch);
    EXPECT_EQ(j.db().value("SELECT date FROM entries WHERE toFrom = 'Aunt'").toLongLong(), 20260403);
}

INSTANTIATE_TEST_SUITE_P(ShippedFormats, DatesJourney, ::testing::Values(TypedDate { "C", "3 Apr 2026" }), localeName);

// Numeric dates fill the field's elements in the locale's order, separators and all (once the day or the year was
// lost: "4/3/2026" in en_US gave 15 April, "03/04/2026" in en_GB and "03.04.2026" in de_DE gave 3 December 0000).
INSTANTIATE_TEST_SUITE_P(NumericFormats, DatesJourney,
    ::testing::Values(TypedDate { "en_US.UTF-8", "4/3/2026" }, TypedDate { "en_GB.UTF-8", "03/04/2026" },
        TypedDate { "de_DE.UTF-8", "03.04.2026" }),
    localeName);

namespace {

struct TabbedDate {
    const char* locale;
    const char* typed; // the 3rd of April as a person of the locale types it before pressing Tab
    const char* rest;  // typed after that Tab while the field still has the keys (nothing when Tab left it)
};

class DateTabJourney : public ::testing::TestWithParam<TabbedDate> { };

std::string tabbedLocaleName(const ::testing::TestParamInfo<TabbedDate>& info)
{
    const std::string name = info.param.locale;
    return name.substr(0, name.find('.')) + (*info.param.rest ? "_TabInTheDate" : "_TabOnTheYear");
}

// Whether the keyboard focus is in a date field.
bool dateFieldHasFocus(Journey& j)
{
    return j.gui([] { return qobject_cast<QDateEdit*>(QApplication::focusWidget()) != nullptr; });
}

} // namespace

// In the entry sheet, Tab goes from the date's element being typed to the next one and leaves the field from its last
// element: a year typed in full is the last, so Tab then leaves; a day that could take another digit has not ended, so
// Tab goes on to the year. Where the person separated the elements by hand, a Tab after a month typed in full leaves
// the date with the year it shows: the keys typed next are the amount's.
TEST_P(DateTabJourney, TabLeavesTheDateFieldFromItsLastElement)
{
    const TabbedDate date = GetParam();
    const bool inParts = *date.rest;
    Journey j;
    Launch launch;
    launch.environment = { { "LC_ALL", date.locale }, { "LANG", date.locale } };
    j.session([&] {
        makeDocument(j, "Dates", "Checking");
        j.menu({ "Entry", "New Deposit..." });
        j.waitForWindow("Deposit");
        j.type(date.typed);
        j.press(Qt::Key_Tab);
        EXPECT_EQ(dateFieldHasFocus(j), inParts) << "after " << date.typed;
        if (inParts) {
            j.type(date.rest);
            j.press(Qt::Key_Tab);
            EXPECT_FALSE(dateFieldHasFocus(j)) << "Tab stayed in the date after its year";
        }
        j.field("Amount:");
        j.type("12.00");
        j.field("From:");
        j.type("Aunt");
        j.button("OK");
    }, launch);
    const qint64 stored = j.db().value("SELECT date FROM entries WHERE toFrom = 'Aunt'").toLongLong();
    EXPECT_EQ(stored % 10000, 403) << stored;
    if (inParts) {
        EXPECT_EQ(stored, 20260403);
    }
}

INSTANTIATE_TEST_SUITE_P(DayOrders, DateTabJourney,
    ::testing::Values(TabbedDate { "en_US.UTF-8", "4/3", "2026" }, TabbedDate { "en_US.UTF-8", "4/3/2026", "" },
        TabbedDate { "en_GB.UTF-8", "03/04", "" }),
    tabbedLocaleName);

namespace {

struct TabbedElements {
    const char* locale;
    const char* elements[3]; // 20 November 2026 in the order the field shows, a Tab pressed between them
};

class DateElementsJourney : public ::testing::TestWithParam<TabbedElements> { };

std::string elementsLocaleName(const ::testing::TestParamInfo<TabbedElements>& info)
{
    const std::string name = info.param.locale;
    return name.substr(0, name.find('.'));
}

} // namespace

// A day or month of two digits ends by itself and the date goes on to its next element; the Tab the person presses
// after it separates the elements as a typed "/" does, so the month is not skipped: once "20" Tab "11" Tab "2026"
// under en_GB gave 20/12/2011, and the "2026" went on into the amount as 20.26.
TEST_P(DateElementsJourney, TabBetweenTheElementsSeparatesThem)
{
    const TabbedElements date = GetParam();
    Journey j;
    Launch launch;
    launch.environment = regionEnvironment(j, QString::fromLatin1(date.locale), { QString::fromLatin1(date.locale) });
    j.session([&] {
        makeDocument(j, "Dates", "Current");
        j.menu({ "Entry", "New Debit..." });
        j.waitForWindow("Debit");
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                j.press(Qt::Key_Tab);
            j.type(QString::fromLatin1(date.elements[i]));
            EXPECT_TRUE(dateFieldHasFocus(j)) << "after " << date.elements[i];
        }
        // Tab from the year, the date's last element, leaves it for the next field.
        j.press(Qt::Key_Tab);
        EXPECT_FALSE(dateFieldHasFocus(j)) << "Tab stayed in the date after its year";
        j.field("Amount:");
        j.type("12.34");
        j.field("To:");
        j.type("Baker");
        j.button("OK");
    }, launch);
    const Database db = j.db();
    EXPECT_EQ(db.value("SELECT date FROM entries WHERE toFrom = 'Baker'").toLongLong(), 20261120);
    EXPECT_DOUBLE_EQ(db.value("SELECT amount FROM entries WHERE toFrom = 'Baker'").toDouble(), -12.34);
}

INSTANTIATE_TEST_SUITE_P(DayOrders, DateElementsJourney,
    ::testing::Values(TabbedElements { "en_GB.UTF-8", { "20", "11", "2026" } },
        TabbedElements { "en_US.UTF-8", { "11", "20", "2026" } }),
    elementsLocaleName);

namespace {

struct RetypedDate {
    const char* locale;
    const char* keys; // '<' Shift+Tab, '>' Tab, digits and separators as typed
    qint64 stored;
};

class DateShiftTabJourney : public ::testing::TestWithParam<RetypedDate> { };

std::string retypedName(const ::testing::TestParamInfo<RetypedDate>& info)
{
    const std::string name = info.param.locale;
    return name.substr(0, name.find('.')) + "_" + std::to_string(info.index);
}

} // namespace

// Shift+Tab goes back to the element before the one the caret is in. After a day or month of two digits the caret is in
// the next element, so Shift+Tab comes back to the one just typed, and a slip is typed again: once "05" Shift+Tab "06"
// Tab "11" Tab "26" under en_GB went one element too far and stored 11 February 2006, and "20" Shift+Tab left the date
// for the Type pop-up.
TEST_P(DateShiftTabJourney, ShiftTabComesBackToTheElementJustTyped)
{
    const RetypedDate date = GetParam();
    Journey j;
    Launch launch;
    launch.environment = regionEnvironment(j, QString::fromLatin1(date.locale), { QString::fromLatin1(date.locale) });
    j.session(
        [&] {
            makeDocument(j, "Dates", "Current");
            j.menu({ "Entry", "New Debit..." });
            j.waitForWindow("Debit");
            for (const char key : std::string(date.keys)) {
                if (key == '<' || key == '>')
                    j.press(Qt::Key_Tab, key == '<' ? Qt::ShiftModifier : Qt::NoModifier);
                else
                    j.type(QString(QLatin1Char(key)));
                EXPECT_TRUE(dateFieldHasFocus(j)) << "after " << key;
            }
            j.press(Qt::Key_Tab);
            EXPECT_FALSE(dateFieldHasFocus(j)) << "Tab stayed in the date after its year";
            j.type("12");
            j.field("To:");
            j.type("Baker");
            j.button("OK");
        },
        launch);
    EXPECT_EQ(j.db().value("SELECT date FROM entries WHERE toFrom = 'Baker'").toLongLong(), date.stored);
}

INSTANTIATE_TEST_SUITE_P(DayOrders, DateShiftTabJourney,
    ::testing::Values(RetypedDate { "en_GB.UTF-8", "05<06>11>26", 20261106 },
        RetypedDate { "en_GB.UTF-8", "20<21>11>2026", 20261121 },
        RetypedDate { "en_US.UTF-8", "03<04>05>2026", 20260405 }),
    retypedName);

namespace {

struct SeparatorShortcut {
    const char* locale;
    Qt::Key separator; // the region's date separator
    const char* amount; // 2.06 with the region's decimal mark
};

class DateSeparatorShortcutJourney : public ::testing::TestWithParam<SeparatorShortcut> { };

std::string separatorName(const ::testing::TestParamInfo<SeparatorShortcut>& info)
{
    const std::string name = info.param.locale;
    return name.substr(0, name.find('.'));
}

} // namespace

// Control with the region's date separator is a shortcut, and one nobody takes moves nothing: the keyboard stays in the
// date, so the next Tab reaches the amount (once it left the date, the Tab skipped the amount and "2,06" was stored
// as the payee of a 0.00 debit).
TEST_P(DateSeparatorShortcutJourney, ControlWithTheSeparatorLeavesTheKeysInTheDate)
{
    const SeparatorShortcut shortcut = GetParam();
    Journey j;
    Launch launch;
    launch.environment
        = regionEnvironment(j, QString::fromLatin1(shortcut.locale), { QString::fromLatin1(shortcut.locale) });
    j.session(
        [&] {
            makeDocument(j, "Dates", "Current");
            j.menu({ "Entry", "New Debit..." });
            j.waitForWindow("Debit");
            j.press(shortcut.separator, Qt::ControlModifier);
            EXPECT_TRUE(dateFieldHasFocus(j));
            typeWithTabs(j, QStringLiteral("\t%1\tBakker").arg(QLatin1String(shortcut.amount)));
            j.button("OK");
        },
        launch);
    const auto rows = j.db().query("SELECT amount, toFrom FROM entries");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows[0][0].toDouble(), -2.06);
    EXPECT_EQ(rows[0][1].toString(), "Bakker");
}

INSTANTIATE_TEST_SUITE_P(Regions, DateSeparatorShortcutJourney,
    ::testing::Values(SeparatorShortcut { "nl_NL.UTF-8", Qt::Key_Minus, "2,06" },
        SeparatorShortcut { "de_CH.UTF-8", Qt::Key_Period, "2.06" }),
    separatorName);

// Ctrl++ is the register's key for a new deposit. Pressed again while the Deposit sheet is open it is a shortcut still,
// never a step of the date the sheet offers: once it moved the date a month on without a word.
TEST(DateShortcutJourney, ShortcutsInTheSheetLeaveTheDateAsItIs)
{
    Journey j;
    // The day the sheet offers; the steps run in the program's own process.
    const QDate today = QDate::currentDate();
    j.session([&] {
        makeDocument(j, "Dates", "Checking");
        j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus));
        j.waitForWindow("Deposit");
        ASSERT_TRUE(dateFieldHasFocus(j));
        const QString offered = j.focusedText();
        for (const QKeySequence& keys : { QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Plus),
                 QKeySequence(Qt::CTRL | Qt::Key_Equal) }) {
            j.shortcut(keys);
            EXPECT_EQ(j.focusedText(), offered) << "after " << keys.toString().toStdString();
        }
        j.field("Amount:");
        j.type("5.00");
        j.field("From:");
        j.type("Aunt");
        j.button("OK");
    });
    EXPECT_EQ(j.db().value("SELECT date FROM entries WHERE toFrom = 'Aunt'").toLongLong(),
        today.year() * 10000 + today.month() * 100 + today.day());
}
