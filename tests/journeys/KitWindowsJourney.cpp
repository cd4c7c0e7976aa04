// The kit's window behaviour reaches the register's sheets: the kit's own sheets when they are chosen, and the
// background colour chosen for the windows.

#include "journeys/JourneySteps.h"

#include "interface/controls/QKQuestionPanels.h"
#include "interface/views/VELMSheetService.h"

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

using namespace journey;

// Help's hidden items (Alt held as the menu opens) reach every kit window: with Use Custom Sheets on, the Debit sheet
// comes as the kit's own sheet, in the background colour chosen for the windows.
TEST(KitWindowsJourney, CustomSheetsAndTheBackgroundColourReachTheDebitSheet)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide FlexAccount", "124500.00");
        j.menu({ "Help", "Use Custom Sheets" }, Qt::AltModifier);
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
        j.type("#2e8b57");
        j.press(Qt::Key_Return);
        j.waitForWindow("Window Background Color:");
        j.button("OK");
        j.waitForWindowToClose("Window Background Color:");

        j.menu({ "Entry", "New Debit..." });
        j.waitForWindow("Debit");
        const auto kitSheet = [] {
            for (QWidget* sheet : VELMSheetService::sheets())
                if (sheet->isVisible() && sheet->windowTitle() == QLatin1String("Debit"))
                    return true;
            return false;
        };
        j.waitUntil(kitSheet, "the Debit sheet shown as the kit's sheet");
        const QColor corner = j.gui([] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible() && window->windowTitle() == QLatin1String("Debit"))
                    return window->grab().toImage().pixelColor(2, 2);
            return QColor();
        });
        EXPECT_EQ(corner, QColor(46, 139, 87)) << corner.name().toStdString();
        j.button("Cancel");
        waitForSheetToClose(j, "Debit");
    });
}
