// The Preferences window as a person sizes it: each tab fits the window to its content under the same top edge, and a
// list tab the person made larger comes back at that size, after another tab and after the window was closed.

#include "journeys/JourneySteps.h"

#include "app/sheets/LGRPreferencesSheet.h"

#include <QApplication>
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
