// The kit's window behaviour reaches the register's sheets: the kit's own sheets when they are chosen, and the
// background colour chosen for the windows.

#include "journeys/JourneySteps.h"

#include "interface/controls/QKQuestionPanels.h"
#include "interface/views/VELMNSColorAdditions.h"
#include "interface/views/VELMSheetService.h"
#include "interface/views/VELMWindow.h"
#include "platform/LWUserDefaults.h"

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// Help > Set Window Background Color... (a hidden item, shown with Alt held as Help opens), by a click on Help or by
// Alt and the arrows, the colour typed into its well's HTML field and OK.
void chooseBackgroundColour(Journey& j, const QString& html, bool byKeys = false)
{
    if (byKeys)
        j.menuByKeys({ "Help", "Set Window Background Color..." }, Qt::AltModifier);
    else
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

// The colour the register window's background is drawn in now (its kit background, at the top left).
QColor registerBackground(Journey& j)
{
    return j.gui([] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowTitle().startsWith(QLatin1String("Household")))
                if (const VELMWindow* kit = VELMWindow::forWindow(window))
                    return kit->backgroundStrip().pixelColor(2, 2);
        return QColor();
    });
}

QString storedDefault(Journey& j, const QString& key)
{
    return j.gui([key] { return LWUserDefaults::standardUserDefaults().stringForKey(key); });
}

// Entry > New Debit... with custom sheets on, shown as the kit's sheet.
void openKitDebitSheet(Journey& j)
{
    j.menu({ "Entry", "New Debit..." });
    j.waitForWindow("Debit");
    j.waitUntil([] {
        for (QWidget* sheet : VELMSheetService::sheets())
            if (sheet->isVisible() && sheet->windowTitle() == QLatin1String("Debit"))
                return !VELMSheetService::isAnimating();
        return false;
    }, "the Debit sheet shown as the kit's sheet");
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

// Under the kit's Debit sheet the register's Help menu stays in reach, by a click on its title and by Alt and the
// arrows, while the register's other menus are held. The colour chosen there repaints the sheet and the register and
// is stored, and the keys typed afterwards still fill the sheet.
TEST(KitWindowsJourney, HelpReachedUnderTheKitDebitSheetRecoloursSheetAndRegister)
{
    struct Case {
        bool byKeys;
        const char* html;
        QColor colour;
        const char* payee;
    };
    const Case cases[] = {
        { false, "#2e8b57", QColor(46, 139, 87), "British Gas" },
        { true, "#4682b4", QColor(70, 130, 180), "Thames Water" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byKeys ? "by keys" : "by mouse");
        Journey j;
        j.session([&] {
            makeDocument(j, "Household", "Nationwide FlexAccount", "124500.00");
            j.menu({ "Help", "Use Custom Sheets" }, Qt::AltModifier);
            openKitDebitSheet(j);
            typeWithTabs(j, "\t1250.00");

            for (const Journey::MenuEntry& menu : j.menuBarEntries())
                EXPECT_EQ(menu.enabled, menu.title == QLatin1String("Help")) << menu.title.toStdString();

            chooseBackgroundColour(j, c.html, c.byKeys);
            EXPECT_EQ(cornerOf(j, "Debit"), c.colour) << cornerOf(j, "Debit").name().toStdString();
            EXPECT_EQ(registerBackground(j), c.colour) << registerBackground(j).name().toStdString();
            const QString stored = storedDefault(j, "windowBackgroundColor");
            EXPECT_EQ(VELMNSColorAdditions::colorFromCalibratedRGBString(stored).toRgb().name(), c.colour.name())
                << stored.toStdString();

            typeWithTabs(j, QStringLiteral("\t%1").arg(QLatin1String(c.payee)));
            j.press(Qt::Key_Return);
            waitForSheetToClose(j, "Debit");
            for (const Journey::MenuEntry& menu : j.menuBarEntries())
                EXPECT_TRUE(menu.enabled) << menu.title.toStdString() << " held after the sheet went";
        });
        EXPECT_EQ(j.db().value("SELECT toFrom FROM entries WHERE amount = -1250").toString(), QLatin1String(c.payee));
    }
}

// Use Custom Sheets chosen while the kit's Debit sheet is up says why it cannot change and changes nothing.
TEST(KitWindowsJourney, UseCustomSheetsRefusedWhileTheDebitSheetIsUp)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide FlexAccount", "124500.00");
        j.menu({ "Help", "Use Custom Sheets" }, Qt::AltModifier);
        openKitDebitSheet(j);
        // Resetting the account preferences closes the document's window: never under a sheet still being filled.
        EXPECT_FALSE(j.menuItemEnabled({ "Help", "Reset Account Preferences" }, Qt::AltModifier));
        EXPECT_TRUE(j.menuItemEnabled({ "Help", "Set Window Background Color..." }, Qt::AltModifier));
        j.menu({ "Help", "Use Custom Sheets" }, Qt::AltModifier);
        j.waitForWindow("No sheets can be open when this setting is changed.");
        EXPECT_TRUE(j.showsText("Close all open sheets and change this setting again."));
        j.button("OK");
        j.waitForWindowToClose("No sheets can be open when this setting is changed.");
        EXPECT_TRUE(j.gui([] { return LWUserDefaults::standardUserDefaults().boolForKey("useCustomSheets"); }));
        EXPECT_EQ(j.frontWindowTitle(), "Debit");
        j.button("Cancel");
        waitForSheetToClose(j, "Debit");
    });
}
