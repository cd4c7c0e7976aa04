// The kit's window behaviour reaches the register's sheets: the kit's own sheets when they are chosen, and the
// background colour chosen for the windows.

#include "journeys/JourneySteps.h"

#include "interface/controls/QKQuestionPanels.h"
#include "interface/views/VELMNSColorAdditions.h"
#include "interface/views/VELMSheetService.h"
#include "interface/views/VELMWindow.h"
#include "platform/LWUserDefaults.h"

#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// The colour typed into the HTML field of the window system's colour panel, opened from the colour well, and Return.
void pickColour(Journey& j, const QPointer<QWidget>& well, const QString& html)
{
    j.clickControl(well, "the colour well");
    // The window manager makes the colour panel active in its own time; a person types once it is.
    j.waitUntil([] {
        QWidget* active = QApplication::activeWindow();
        return active && active->inherits("QColorDialog");
    }, "the colour panel to take the keys");
    j.field("HTML:");
    j.press(Qt::Key_A, Qt::ControlModifier);
    j.type(html);
    j.press(Qt::Key_Return);
    j.waitUntil([] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->inherits("QColorDialog"))
                return false;
        return true;
    }, "the colour panel to close");
    j.waitForWindow("Window Background Color:");
}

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
    pickColour(j, well, html);
    j.button("OK");
    j.waitForWindowToClose("Window Background Color:");
}

// The colour of the top left corner of the visible window with this title, as drawn once it has the keys (a window
// behind the active one is drawn paler).
QColor cornerOf(Journey& j, const QString& title)
{
    j.waitUntil(
        [&] {
            return j.gui([title] {
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (window->isVisible() && window->windowTitle() == title)
                        return window->isActiveWindow();
                return false;
            });
        },
        QStringLiteral("the window \"%1\" to take the keys").arg(title));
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
            // Once the panel is answered the sheet comes forward again and takes the keys.
            j.waitUntil([] { return QApplication::activeWindow() && QApplication::activeWindow()->windowTitle() == QLatin1String("Debit"); },
                "the Debit sheet to take the keys again");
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

namespace {

// Whether the visible window with this title is shown as the kit's own sheet, in this colour at its top left.
struct KitLook {
    bool kitSheet = false;
    QColor corner;
};

KitLook lookOf(Journey& j, const QString& title)
{
    j.waitUntil([title] {
        QWidget* active = QApplication::activeWindow();
        return active && active->windowTitle() == title;
    }, QStringLiteral("\"%1\" to take the keys").arg(title));
    return j.gui([title] {
        KitLook look;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowTitle() == title) {
                look.kitSheet = VELMSheetService::sheets().contains(window);
                look.corner = window->grab().toImage().pixelColor(2, 2);
            }
        return look;
    });
}

// The register window's Help title as the screen has it: whether a click at its centre reaches the menu bar (not a
// sheet lying over it), and whether the visible sheet with this title hangs below the bar.
struct HelpOnScreen {
    bool clickReachesBar = false;
    bool sheetBelowBar = false;
};

HelpOnScreen helpOnScreen(Journey& j, const QString& sheetTitle)
{
    return j.gui([sheetTitle] {
        HelpOnScreen seen;
        QWidget* sheet = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowTitle() == sheetTitle)
                sheet = window;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || !window->windowTitle().startsWith(QLatin1String("Household")))
                continue;
            for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
                if (!bar->isVisible())
                    continue;
                for (QAction* title : bar->actions())
                    if (title->text().remove(QLatin1Char('&')) == QLatin1String("Help")) {
                        const QPoint centre = bar->mapToGlobal(bar->actionGeometry(title).center());
                        QWidget* there = QApplication::widgetAt(centre);
                        seen.clickReachesBar = there && (there == bar || bar->isAncestorOf(there));
                    }
                if (sheet)
                    seen.sheetBelowBar = sheet->geometry().top() >= bar->mapToGlobal(QPoint(0, bar->height())).y();
            }
        }
        return seen;
    });
}

// Escape that closed a menu opened by a click leaves its title highlighted in the bar; a person still in the bar
// presses Escape once more to leave it, and the sheet then has the keys again.
void leaveTheMenuBar(Journey& j, const QString& sheet)
{
    const bool inBar = j.gui([] {
        auto* bar = qobject_cast<QMenuBar*>(QApplication::focusWidget());
        return bar && bar->activeAction();
    });
    if (inBar)
        j.press(Qt::Key_Escape);
    lookOf(j, sheet);
}

} // namespace

// On a desktop's screen, where the window manager takes Alt and a click for moving windows: the person sets the
// windows' colour and the kit's own sheets through Help's hidden items by keys, and every window and sheet the
// register opens (Preferences, Scheduled Entries, Folder, Smart Folder, Options, Debit) then comes in that colour as
// the kit's sheet. Under the Scheduled Entries and Debit sheets, which hang below the menu bar, Help opens by a click
// and by Alt and the arrows, and the keys go back to the sheet, which stores what was typed.
TEST(KitWindowsJourney, EveryWindowAndSheetIsAKitWindowWithHelpInReachOnScreen)
{
    const QColor seaGreen(46, 139, 87);
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide FlexAccount", "124500.00");
        j.menu({ "View", "Schedules" });
        j.menu({ "Schedule", "New Scheduled Debit..." });
        j.waitForWindow("Scheduled Debit");
        j.field("Amount:");
        j.type("1450.00");
        j.field("To:");
        j.type("Halifax Mortgage");
        j.button("OK");
        waitForSheetToClose(j, "Scheduled Debit");
        j.menu({ "View", "Entries" });

        j.menuByKeys({ "Help", "Use Custom Sheets" }, Qt::AltModifier);
        EXPECT_TRUE(j.gui([] { return LWUserDefaults::standardUserDefaults().boolForKey("useCustomSheets"); }));
        // A click on Help, then Alt held while the item is chosen.
        j.menuPressingAltOnceOpen({ "Help", "Set Window Background Color..." });
        j.waitForWindow("Window Background Color:");
        const auto well = j.gui([] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* panel = qobject_cast<QKSingleServingColorQuestionAndAnswerPanel*>(window); panel && panel->isVisible())
                    return QPointer<QWidget>(panel->valueColorWell());
            return QPointer<QWidget>();
        });
        pickColour(j, well, seaGreen.name());
        j.button("OK");
        j.waitForWindowToClose("Window Background Color:");

        j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
        j.waitForWindow("Preferences");
        EXPECT_EQ(lookOf(j, "Preferences").corner, seaGreen) << "Preferences";
        j.button("Cancel");
        j.waitForWindowToClose("Preferences");

        struct Sheet {
            QStringList menu;
            const char* title;
        };
        for (const Sheet& sheet : { Sheet { { "Account", "New Folder..." }, "Folder" },
                 Sheet { { "Account", "New Smart Folder..." }, "Smart Folder" },
                 Sheet { { "Account", "Document Options..." }, "Options" } }) {
            j.menu(sheet.menu);
            j.waitForWindow(sheet.title);
            const KitLook look = lookOf(j, sheet.title);
            EXPECT_TRUE(look.kitSheet) << sheet.title;
            EXPECT_EQ(look.corner, seaGreen) << sheet.title << " " << look.corner.name().toStdString();
            j.button("Cancel");
            waitForSheetToClose(j, sheet.title);
        }

        // The Scheduled Entries sheet: Help by Alt and the arrows, its panel answered with the kit's own background,
        // which the sheet and the register take; then Help by a click on its title.
        j.menu({ "Schedule", "Scheduled Entries..." });
        j.waitForWindow("Scheduled Entries");
        KitLook look = lookOf(j, "Scheduled Entries");
        EXPECT_TRUE(look.kitSheet);
        EXPECT_EQ(look.corner, seaGreen) << look.corner.name().toStdString();
        HelpOnScreen help = helpOnScreen(j, "Scheduled Entries");
        EXPECT_TRUE(help.sheetBelowBar);
        EXPECT_TRUE(help.clickReachesBar);
        for (const Journey::MenuEntry& menu : j.menuBarEntries())
            EXPECT_EQ(menu.enabled, menu.title == QLatin1String("Help")) << menu.title.toStdString();
        j.menuByKeys({ "Help", "Set Window Background Color..." }, Qt::AltModifier);
        j.waitForWindow("Window Background Color:");
        j.button("Use Default Background");
        j.waitForWindowToClose("Window Background Color:");
        const QColor kitTop = j.gui([] { return VELMWindow::backgroundImage().pixelColor(0, 0); });
        look = lookOf(j, "Scheduled Entries");
        EXPECT_EQ(look.corner, kitTop) << look.corner.name().toStdString();
        EXPECT_EQ(registerBackground(j), kitTop) << registerBackground(j).name().toStdString();
        EXPECT_TRUE(j.menuItemEnabled({ "Help", "What's New" }));
        leaveTheMenuBar(j, "Scheduled Entries");
        j.button("Later");
        waitForSheetToClose(j, "Scheduled Entries");

        // The Debit sheet: Help by Alt and the arrows (Use Custom Sheets, refused while the sheet is up) and by a
        // click; the keys go on filling the sheet.
        openKitDebitSheet(j);
        typeWithTabs(j, "\t2750.00");
        help = helpOnScreen(j, "Debit");
        EXPECT_TRUE(help.sheetBelowBar);
        EXPECT_TRUE(help.clickReachesBar);
        j.menuByKeys({ "Help", "Use Custom Sheets" }, Qt::AltModifier);
        j.waitForWindow("No sheets can be open when this setting is changed.");
        j.button("OK");
        j.waitForWindowToClose("No sheets can be open when this setting is changed.");
        EXPECT_TRUE(j.menuItemEnabled({ "Help", "What's New" }));
        leaveTheMenuBar(j, "Debit");
        typeWithTabs(j, "\tBritish Gas");
        j.press(Qt::Key_Return);
        waitForSheetToClose(j, "Debit");
    });
    EXPECT_EQ(j.db().value("SELECT toFrom FROM entries WHERE amount = -2750").toString(), QLatin1String("British Gas"));
}
