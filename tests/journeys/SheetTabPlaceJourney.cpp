// The debit sheet's tab buttons under a window manager, on a laptop's screen and a netbook's: the sheet takes each
// tab's size, and the buttons along its top stay where the person saw them, so a click on one after another lands on
// the one meant.

#include "journeys/JourneySteps.h"

#include "interface/controls/QKSegmentedControl.h"
#include "interface/views/VELMTabView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>

using namespace journey;

namespace {

std::string described(const QList<QRect>& places)
{
    std::string text;
    for (const QRect& place : places)
        text += QStringLiteral("(%1,%2 %3x%4) ").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height()).toStdString();
    return text;
}

// The tab buttons of the active sheet, each where it shows on the screen; none while no sheet with tabs is active.
QList<QRect> tabButtonPlaces(Journey& j)
{
    return j.gui([] {
        QList<QRect> places;
        QWidget* sheet = QApplication::activeWindow();
        const auto* tabs = sheet ? sheet->findChild<VELMTabView*>() : nullptr;
        const auto* control = tabs ? sheet->findChild<QKSegmentedControl*>() : nullptr;
        for (int index = 0; control && index < control->segmentCount(); ++index) {
            const QAbstractButton* button = control->segmentAt(index);
            places.append(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
        }
        return places;
    });
}

// The places once the sheet and its buttons stand still (the same for a third of a second): the window manager
// may still be placing the sheet after the program has given it its frame.
QList<QRect> settledTabButtonPlaces(Journey& j)
{
    QList<QRect> before;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QThread::msleep(300);
        const QList<QRect> now = tabButtonPlaces(j);
        if (!now.isEmpty() && now == before)
            return now;
        before = now;
        if (clock.elapsed() > Journey::waitMilliseconds()) {
            ADD_FAILURE() << "the sheet's tab buttons never stood still";
            return now;
        }
    }
}

int activeSheetTab(Journey& j)
{
    return j.gui([] {
        QWidget* sheet = QApplication::activeWindow();
        const auto* tabs = sheet ? sheet->findChild<VELMTabView*>() : nullptr;
        return tabs ? tabs->currentIndex() : -1;
    });
}

QRect activeSheetFrame(Journey& j)
{
    return j.gui([] {
        QWidget* sheet = QApplication::activeWindow();
        return sheet ? sheet->frameGeometry() : QRect();
    });
}

} // namespace

// Each tab clicked where its button showed as the sheet opened, the first tab last: each click chooses the tab meant,
// and the sheet, though it takes each tab's own size, keeps its top edge and its centre, so every button is at the
// same pixels after each change, however often a tab is visited. The entry sheet and the schedule sheet, which has a
// fourth tab.
TEST(SheetTabPlaceJourney, TheSheetsTabButtonsStayWhereTheyWereAsTheSheetTakesEachTabsSize)
{
    struct Step {
        int tab;
        const char* name;
    };
    struct Sheet {
        QStringList menu;
        const char* title;
        QList<Step> steps;
    };
    const QList<Sheet> sheets {
        { { "Entry", "New Debit..." }, "Debit",
            { { 1, "Split" }, { 2, "Notes" }, { 0, "Debit" }, { 1, "Split" }, { 0, "Debit" }, { 1, "Split" } } },
        { { "Schedule", "New Scheduled Debit..." }, "Scheduled Debit",
            { { 1, "Split" }, { 3, "Schedule" }, { 2, "Notes" }, { 0, "Debit" } } },
    };
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide FlexAccount", "1245.00");
        for (const Sheet& sheet : sheets) {
            SCOPED_TRACE(sheet.title);
            j.menu(sheet.menu);
            j.waitUntil(
                [] { return QApplication::activeWindow() && QApplication::activeWindow()->findChild<VELMTabView*>(); },
                "the sheet with tabs");
            const QList<QRect> opened = settledTabButtonPlaces(j);
            ASSERT_EQ(opened.size(), std::max_element(sheet.steps.begin(), sheet.steps.end(), [](const Step& a, const Step& b) {
                return a.tab < b.tab;
            })->tab + 1);
            const QRect first = activeSheetFrame(j);

            QList<QSize> sizes;
            for (const Step& step : sheet.steps) {
                SCOPED_TRACE(step.name);
                j.clickOnScreenAt(opened.at(step.tab).center(), QString::fromLatin1(step.name));
                EXPECT_EQ(activeSheetTab(j), step.tab) << "the click chose the tab under the pointer";
                const QList<QRect> places = settledTabButtonPlaces(j);
                EXPECT_EQ(places, opened) << "the tab buttons stayed where they were: " << described(places)
                                          << "against " << described(opened);
                const QRect frame = activeSheetFrame(j);
                EXPECT_EQ(frame.top(), first.top());
                sizes.append(frame.size());
            }
            // The buttons stood still although the sheet changed its size: the split tab has a size of its own.
            EXPECT_NE(sizes.at(0), first.size());
            j.button("Cancel");
            waitForSheetToClose(j, sheet.title);
        }
    });
}
