// The Preferences window as a person sizes it: each tab fits the window to its content under the same top edge, and a
// list tab the person made larger comes back at that size, after another tab and after the window was closed.

#include "journeys/JourneySteps.h"

#include "app/sheets/LGRPreferencesSheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <gtest/gtest.h>

using journey::Journey;
using journey::makeDocument;

namespace {

LGRPreferencesSheet* shownPreferences()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* sheet = qobject_cast<LGRPreferencesSheet*>(window); sheet && sheet->isVisible())
            return sheet;
    return nullptr;
}

QRect preferencesFrame(Journey& j)
{
    return j.gui([] {
        LGRPreferencesSheet* sheet = shownPreferences();
        return sheet ? sheet->geometry() : QRect();
    });
}

// The choices of a group of the shown Preferences (by its title), each as titled, and the one chosen.
struct Choices {
    QStringList titles;
    QString chosen;
};

Choices choicesOf(Journey& j, const QString& group)
{
    return j.gui([group] {
        Choices choices;
        LGRPreferencesSheet* sheet = shownPreferences();
        for (QGroupBox* box : sheet ? sheet->findChildren<QGroupBox*>() : QList<QGroupBox*>()) {
            if (box->title() != group || !box->isVisible())
                continue;
            for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
                choices.titles << button->text();
                if (button->isChecked())
                    choices.chosen = button->text();
            }
        }
        return choices;
    });
}

// A click on the choice titled `title` of the group titled `group`.
void choose(Journey& j, const QString& group, const QString& title)
{
    const QPointer<QWidget> button = j.gui([&]() -> QPointer<QWidget> {
        LGRPreferencesSheet* sheet = shownPreferences();
        for (QGroupBox* box : sheet ? sheet->findChildren<QGroupBox*>() : QList<QGroupBox*>())
            for (QAbstractButton* choice : box->title() == group ? box->findChildren<QAbstractButton*>() : QList<QAbstractButton*>())
                if (choice->text() == title)
                    return choice;
        return nullptr;
    });
    // On the circle: a radio button wider than its title takes no click beyond it.
    j.clickControl(button, group + " > " + title, QPoint(8, button ? button->height() / 2 : 0));
}

} // namespace

TEST(PreferencesJourney, AListTabKeepsThePersonsSizeAcrossTabsAndReopening)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Sizes", "Checking");
        j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
        j.waitForWindow("Preferences");
        const QRect general = preferencesFrame(j);
        ASSERT_TRUE(general.isValid());
        j.click("Categories");
        const QRect categories = preferencesFrame(j);
        EXPECT_EQ(categories.top(), general.top());

        // The person drags the window's corner, as a window manager resizes it.
        const QSize personal = categories.size() + QSize(80, 60);
        j.gui([&] { shownPreferences()->resize(personal); });
        j.waitUntil([&] { return preferencesFrame(j).size() == personal; }, "the larger categories tab");

        j.click("Date");
        const QRect date = preferencesFrame(j);
        EXPECT_NE(date.size(), personal) << "fitted to the date tab";
        EXPECT_EQ(date.top(), general.top());
        EXPECT_EQ(date.width(), general.width()) << "the settings tabs share one width";
        j.click("Categories");
        EXPECT_EQ(preferencesFrame(j).size(), personal);
        j.button("Cancel");
        j.waitForWindowToClose("Preferences");

        j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
        j.waitForWindow("Preferences");
        EXPECT_EQ(preferencesFrame(j).size(), general.size()) << "opens on the general tab at its size";
        j.click("Categories");
        EXPECT_EQ(preferencesFrame(j).size(), personal) << "the size the person left the tab at";
        j.button("Cancel");
        j.waitForWindowToClose("Preferences");
    });
}

// "When adding entries, select" and "When changing entries, select" offer what the sheets can select first, and the
// sheet opens with that field taking the keys: the entry typed by keys from there is stored as typed.
TEST(PreferencesJourney, TheFieldChosenToSelectFirstTakesTheKeys)
{
    const QString adding = QStringLiteral("When adding entries, select");
    const QString changing = QStringLiteral("When changing entries, select");
    struct Case {
        const char* choice; // chosen for adding entries
        const char* keys; // typed into the new debit's first field on, '\t' for Tab, then Return
        double amount;
        const char* payee;
    };
    const Case cases[] = {
        { "Amount", "1284.50\tBritish Gas", -1284.50, "British Gas" },
        { "Date", "\t61.20\tThames Water", -61.20, "Thames Water" },
    };
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Building Society", "250000.00");
        journey::enterEntry(j, "New Debit...", { { "Amount:", "45.00" }, { "To:", "Severn Trent Water" } });
        journey::waitForSheetToClose(j, "Debit");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.choice);
            j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
            j.waitForWindow("Preferences");
            j.click("Entry");
            for (const QString& group : { adding, changing }) {
                const Choices choices = choicesOf(j, group);
                EXPECT_EQ(choices.titles, QStringList({ "Date", "Amount" })) << group.toStdString();
                // A new program selects the date of a new entry and the amount of a changed one.
                if (QLatin1String(c.choice) == QLatin1String("Amount"))
                    EXPECT_EQ(choices.chosen, group == adding ? "Date" : "Amount") << group.toStdString();
            }
            choose(j, adding, c.choice);
            j.button("OK");
            j.waitForWindowToClose("Preferences");
            j.menu({ "Entry", "New Debit..." });
            j.waitForWindow("Debit");
            journey::typeWithTabs(j, c.keys);
            j.press(Qt::Key_Return);
            journey::waitForSheetToClose(j, "Debit");
        }
        // The entry changed: Return on its row opens it with the amount taking the keys.
        j.click("Severn Trent Water");
        j.press(Qt::Key_Return);
        j.waitForWindow("Debit");
        j.type("47.85");
        j.press(Qt::Key_Return);
        journey::waitForSheetToClose(j, "Debit");
    });
    const journey::Database db = j.db();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        EXPECT_EQ(db.value("SELECT toFrom FROM entries WHERE amount = ?", { c.amount }).toString().toStdString(), c.payee);
    }
    EXPECT_DOUBLE_EQ(db.value("SELECT amount FROM entries WHERE toFrom = 'Severn Trent Water'").toDouble(), -47.85);
}
