// The debit sheet's tabs as a person meets them in the application: the sheet takes each tab's size with its top edge
// where it was, and the split tab comes back at the size the person gave it, also in the next sheet.

#include "journeys/JourneySteps.h"

#include "interface/views/VELMTabView.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// The active sheet's frame, and the size of the tab content it shows.
QRect sheetFrame(Journey& j)
{
    return j.gui([] {
        QWidget* sheet = QApplication::activeWindow();
        return sheet ? sheet->geometry() : QRect();
    });
}

QSize shownContent(Journey& j)
{
    return j.gui([] {
        QWidget* sheet = QApplication::activeWindow();
        const auto* tabs = sheet ? sheet->findChild<VELMTabView*>() : nullptr;
        const QWidget* content = tabs ? tabs->customViewOfTab(tabs->currentIndex()) : nullptr;
        return content ? content->size() : QSize();
    });
}

// Whether the active window is a sheet with tabs (the register's toolbar shows "Debit" too, so the title is no sign).
bool sheetIsActive(Journey& j)
{
    return j.gui([] {
        QWidget* window = QApplication::activeWindow();
        return window && window->findChild<VELMTabView*>() && window->isVisible();
    });
}

} // namespace

TEST(SheetTabsJourney, TheDebitSheetTakesEachTabsSizeAndKeepsThePersonsSplitSize)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Tabs", "Checking", "100.00");
        j.menu({ "Entry", "New Debit..." });
        j.waitUntil([&] { return QApplication::activeWindow() && QApplication::activeWindow()->findChild<VELMTabView*>(); },
            "the debit sheet");
        const QRect first = sheetFrame(j);

        j.click("Split");
        const QRect split = sheetFrame(j);
        EXPECT_EQ(split.top(), first.top());
        EXPECT_NE(split.size(), first.size()) << "the split section has a size of its own";
        // The person makes the sheet larger, as with the size grip.
        j.gui([] { QApplication::activeWindow()->resize(QApplication::activeWindow()->size() + QSize(80, 60)); });
        j.waitUntil([&] { return QApplication::activeWindow()->size() == split.size() + QSize(80, 60); },
            "the sheet to take the person's size");
        const QSize persons = shownContent(j);

        j.press(Qt::Key_1, Qt::ControlModifier);
        EXPECT_EQ(sheetFrame(j).size(), first.size()) << "the first tab at its own size";
        j.press(Qt::Key_2, Qt::ControlModifier);
        EXPECT_EQ(shownContent(j), persons) << "the split tab at the person's size";
        j.button("Cancel");
        EXPECT_FALSE(sheetIsActive(j));

        j.menu({ "Entry", "New Debit..." });
        j.waitUntil([&] { return QApplication::activeWindow() && QApplication::activeWindow()->findChild<VELMTabView*>(); },
            "the debit sheet");
        EXPECT_EQ(sheetFrame(j).size(), first.size());
        j.click("Split");
        EXPECT_EQ(shownContent(j), persons) << "the next sheet opens its split tab at the person's size";
        j.button("Cancel");
        EXPECT_FALSE(sheetIsActive(j));
    });
}
