// A reconciled entry is not moved to another year by keys meant for its amount: the amount's cell double-clicked
// opens the Debit sheet with the Amount locked and a line saying so; the amount the person meant, typed where the
// focus is (the Date), is refused as no date; a date typed whole asks before the entry leaves its day, Return does not
// confirm it, Escape keeps the entry where it is, and only the chosen Change Date stores the new day.

#include "interface/controls/VELMTextDatePicker.h"
#include "journeys/JourneySteps.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLocale>
#include <gtest/gtest.h>

using namespace journey;

namespace {

constexpr int reconciledEntryFlag = 0x4000;

qint64 entryDayNumber(const QDate& day)
{
    return day.year() * 10000 + day.month() * 100 + day.day();
}

// The day as the sheet's date field shows it, typed from its first element.
QString asTheFieldShows(Journey& j, const QDate& day)
{
    const QString format = j.gui([] {
        for (QWidget* window : QApplication::topLevelWidgets())
            for (auto* picker : window->findChildren<VELMDatePicker*>())
                if (picker->isVisible())
                    return picker->displayFormat();
        return QString();
    });
    EXPECT_FALSE(format.isEmpty()) << "no date field shows";
    return QLocale::c().toString(day, format);
}

void openTheEntryByItsAmount(Journey& j)
{
    const auto [viewport, at] = cellOf(j, "Amount", "Tesco Extra");
    j.doubleClickControl(viewport, "the amount of the Tesco Extra entry", at);
    j.waitForWindow("Debit");
}

} // namespace

TEST(ReconciledEntryJourney, KeysMeantForTheAmountDoNotMoveTheEntryAndANewDateAsksFirst)
{
    const QDate today = QDate::currentDate();
    const QDate nextDay = today.addDays(1);
    const QString question = QStringLiteral("This Entry is reconciled. Do you want to change its date?");
    const QString lockedLine
        = QStringLiteral("This Entry is reconciled: its Amount can't be changed, and a new Date asks first.");
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Credit Union Savings", "18250.00");
        enterEntry(j, "New Debit...", { { "Amount:", "38.70" }, { "To:", "Tesco Extra" } });
        reconcileEntry(j, "18211.30", "Tesco Extra");

        // The sheet says, where the person looks, why the Amount does not take keys.
        openTheEntryByItsAmount(j);
        EXPECT_TRUE(j.showsText(lockedLine)) << j.visibleTexts().join(" | ").toStdString();
        EXPECT_TRUE(j.gui([] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* note = window->findChild<QLabel*>("Reconciled_Field"); note && note->isVisible())
                    return note->height() >= note->heightForWidth(note->width());
            return false;
        })) << "the line shows whole, not cut to one line's height";
        // The amount meant, typed where the focus is, and Return: refused, the sheet stays with the keys in red.
        j.type("34.20");
        j.press(Qt::Key_Return);
        EXPECT_EQ(j.frontWindowTitle(), "Debit") << "the sheet closed over keys that give no date";
        EXPECT_TRUE(j.gui([] {
            for (QWidget* window : QApplication::topLevelWidgets())
                for (auto* picker : window->findChildren<VELMDatePicker*>())
                    if (picker->isVisible() && picker->hasRefusedTyping())
                        return true;
            return false;
        })) << "the date field holds the keys it refused";

        // A whole date: the sheet asks first. Return does not confirm it; Escape keeps the entry's day.
        j.press(Qt::Key_Backspace);
        j.type(asTheFieldShows(j, nextDay));
        j.press(Qt::Key_Return);
        j.waitForWindow(question);
        j.press(Qt::Key_Return);
        EXPECT_TRUE(j.showsText("Change Date")) << "Return does not move a reconciled entry";
        j.press(Qt::Key_Escape);
        j.waitForWindowToClose(question);
        EXPECT_EQ(j.frontWindowTitle(), "Debit") << "the sheet stays for the person to put the date back";
        j.press(Qt::Key_Escape);
        waitForSheetToClose(j, "Debit");
    });
    {
        const Database db = j.db();
        const auto rows = db.query("SELECT date, amount, entryFlags FROM entries WHERE toFrom = 'Tesco Extra'");
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0][0].toLongLong(), entryDayNumber(today)) << "the entry kept its day";
        EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), -38.70);
        EXPECT_TRUE(rows[0][2].toInt() & reconciledEntryFlag);
    }

    // Started again: the person who means the new day chooses Change Date, by Tab and Space.
    j.session([&] {
        j.waitForWindow("Household");
        openTheEntryByItsAmount(j);
        j.type(asTheFieldShows(j, nextDay));
        j.press(Qt::Key_Return);
        j.waitForWindow(question);
        pressButtonByKeys(j, "Change Date");
        waitForSheetToClose(j, "Debit");
    });
    const Database db = j.db();
    const auto rows = db.query("SELECT date, amount, entryFlags FROM entries WHERE toFrom = 'Tesco Extra'");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toLongLong(), entryDayNumber(nextDay));
    EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), -38.70);
    EXPECT_TRUE(rows[0][2].toInt() & reconciledEntryFlag) << "still reconciled";
}
