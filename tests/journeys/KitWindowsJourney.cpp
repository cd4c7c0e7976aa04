// The kit's window behaviour reaches the register's sheets: the kit's own sheets when they are chosen, and the
// background colour chosen for the windows.

#include "journeys/JourneySteps.h"

#include "interface/controls/QKQuestionPanels.h"
#include "interface/views/VELMSheetService.h"

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// Help > Set Window Background Color... (a hidden item, shown with Alt held), the colour typed into its well's HTML
// field and OK.
void chooseBackgroundColour(Journey& j, const QString& html)
{
    j.menu({ "Help", "Set Window Background Color..." }, Qt::AltModifier);
    j.waitForWindow("Window Background Color:");
    const auto well = j.gui([] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* panel = qobject_cast<QKSingleServingColorQuestionAndAnswerPanel*>(window);
                panel && panel->isVisible())
                return QPointer<QWidget>(panel->valueColorWell());
        return QPointer<QWidget>();
    });
    j.clickControl(well, "the colour well");
    j.field("HTML:");
    j.press(Qt::Key_A, Qt::ControlModifier);
    j.type(html);
    j.press(Qt::Key_Return);
    j.waitForWindow("Window Background Color:");
    j.button("OK");
    j.waitForWindowToClose("Window Background Color:");
}

// The colour of the top left corner of the visible window with this title, as drawn now.
QColor cornerOf(Journey& j, const QString& title)
{
    return j.gui([title] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowTitle() == title)
                return window->grab().toImage().pixelColor(2, 2);
        return QColor();
    });
}

} // namespace

// Help's hidden items (Alt held as the menu opens) reach every kit window: with Use Custom Sheets on, the Debit sheet
// comes as the kit's own sheet, in the background colour chosen for the windows.
TEST(KitWindowsJourney, CustomSheetsAndTheBackgroundColourReachTheDebitSheet)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide FlexAccount", "124500.00");
        j.menu({ "Help", "Use Custom Sheets" }, Qt::AltModifier);
        chooseBackgroundColour(j, "#2e8b57");

        j.menu({ "Entry", "New Debit..." });
        j.waitForWindow("Debit");
        const auto kitSheet = [] {
            for (QWidget* sheet : VELMSheetService::sheets())
                if (sheet->isVisible() && sheet->windowTitle() == QLatin1String("Debit"))
                    return true;
            return false;
        };
        j.waitUntil(kitSheet, "the Debit sheet shown as the kit's sheet");
        const QColor corner = cornerOf(j, "Debit");
        EXPECT_EQ(corner, QColor(46, 139, 87)) << corner.name().toStdString();
        j.button("Cancel");
        waitForSheetToClose(j, "Debit");
    });
}

// With custom sheets off, as they start, the Debit sheet is the window system's sheet and still a kit window: it opens
// in the background colour chosen for the windows.
TEST(KitWindowsJourney, TheBackgroundColourReachesTheWindowSystemsDebitSheet)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide FlexAccount", "124500.00");
        chooseBackgroundColour(j, "#8b4513");
        j.menu({ "Entry", "New Debit..." });
        j.waitForWindow("Debit");
        EXPECT_TRUE(j.gui([] { return VELMSheetService::sheets().isEmpty(); })) << "not the kit's own sheet";
        const QColor corner = cornerOf(j, "Debit");
        EXPECT_EQ(corner, QColor(0x8b, 0x45, 0x13)) << corner.name().toStdString();
        j.button("Cancel");
        waitForSheetToClose(j, "Debit");
    });
}
