// The application's menus as a person reaches them: from the launch window with no document and from the document's
// window, by clicking the menu bar and by the keys the menus show.
#include "ShellFixture.h"

#include "interface/controls/QKPopUpButton.h"
#include "platform/LWNotificationCenter.h"

#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace shelltest {
namespace {

class MenuRoads : public Shell {
protected:
    // The launch window shown as at a start with no document.
    QWidget* showLaunchWindow()
    {
        makeController().applicationDidFinishLaunching();
        QWidget* window = controller->launchWindow();
        EXPECT_TRUE(launchWindowShown());
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return window;
    }
    QWidget* showDocumentWindow()
    {
        makeController();
        EXPECT_NE(documentController().openDocumentAtPath(makePackage(QStringLiteral("Household"))), nullptr);
        QWidget* window = documentController().window();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return window;
    }
    static QMenuBar* menuBarOf(QWidget* window)
    {
        QMenuBar* bar = window ? window->findChild<QMenuBar*>() : nullptr;
        return bar && bar->isVisible() ? bar : nullptr;
    }
    // Clicks the menu's title in the bar and waits for the menu to open.
    static QMenu* openMenu(QMenuBar* bar, const QString& name)
    {
        for (QAction* title : bar->actions()) {
            if (!title->menu() || title->menu()->objectName() != name)
                continue;
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
            QMenu* menu = title->menu();
            return QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000) ? menu : nullptr;
        }
        return nullptr;
    }
    static QAction* itemNamed(QMenu* menu, const QString& name)
    {
        for (QAction* item : menu->actions())
            if (item->objectName() == name || (item->menu() && item->menu()->objectName() == name))
                return item;
        return nullptr;
    }
    // Clicks an item of an open menu; a submenu's item opens the submenu, which is answered.
    static QMenu* clickItem(QMenu* menu, QAction* item)
    {
        QTest::mouseMove(menu, menu->actionGeometry(item).center());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        if (QMenu* submenu = item->menu())
            return QTest::qWaitFor([submenu] { return submenu->isVisible(); }, 2000) ? submenu : nullptr;
        return nullptr;
    }
    static void closeMenus()
    {
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            if (!QTest::qWaitFor([popup] { return QApplication::activePopupWidget() != popup; }, 2000)) {
                ADD_FAILURE() << "a menu stays open";
                return;
            }
        }
    }
};

// Opening the File menu once used to disable the New submenu for good, and with it Ctrl+N.
TEST_F(MenuRoads, FileNewStaysReachableByMenuAndCtrlNAfterTheFileMenuWasOpened)
{
    for (const bool withDocument : { false, true }) {
        SCOPED_TRACE(withDocument ? "document window" : "launch window");
        QWidget* window = withDocument ? showDocumentWindow() : showLaunchWindow();
        QMenuBar* bar = menuBarOf(window);
        ASSERT_NE(bar, nullptr) << "the window has no menu bar";
        QMenu* file = openMenu(bar, QStringLiteral("file_Menu"));
        ASSERT_NE(file, nullptr);
        QAction* newItem = itemNamed(file, QStringLiteral("file_New_Menu"));
        ASSERT_NE(newItem, nullptr);
        EXPECT_TRUE(newItem->isEnabled());
        QMenu* fileNew = clickItem(file, newItem);
        ASSERT_NE(fileNew, nullptr);
        for (const char* name : { "newAccountsFile", "newAccountsFileFromQIF", "newAccountsFileFromQuicken",
                 "newAccountsFileFromQEM" })
            EXPECT_TRUE(itemNamed(fileNew, QLatin1String(name))->isEnabled()) << name;
        closeMenus();

        ui.saveAnswers = { std::nullopt };
        ui.savePanels.clear();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([this] { return ui.savePanels.size() == 1; }, 2000)) << "Ctrl+N did nothing";
        if (!ui.savePanels.isEmpty())
            EXPECT_EQ(ui.savePanels.first().title, QStringLiteral("Create Accounts Document"));
        controller.reset();
        settle();
    }
}

// With no document the launch window carries the application's menus: the New submenu's imports, Preferences (also
// on Ctrl+,), About, and the Help menu.
TEST_F(MenuRoads, TheLaunchWindowOffersTheApplicationsMenus)
{
    QWidget* window = showLaunchWindow();
    QMenuBar* bar = menuBarOf(window);
    ASSERT_NE(bar, nullptr);
    QStringList menus;
    for (QAction* title : bar->actions())
        if (title->menu())
            menus << title->menu()->objectName();
    for (const char* name : { "ledgerwickMenu", "file_Menu", "edit_Menu", "view_Menu", "windowMenu", "helpMenu" })
        EXPECT_TRUE(menus.contains(QLatin1String(name))) << name;
    // Every title is in sight on the bar: the bar shows no overflow button ("»") that would hide some behind it.
    for (QAction* title : bar->actions()) {
        const QRect shown = bar->actionGeometry(title);
        EXPECT_TRUE(!shown.isEmpty() && bar->rect().contains(shown)) << title->text().toStdString();
    }
    for (QToolButton* overflow : bar->findChildren<QToolButton*>())
        EXPECT_FALSE(overflow->isVisible()) << "the menu bar overflows";

    QList<LGRDocumentController::ImportKind> imported;
    for (const auto kind : { LGRDocumentController::ImportKind::QIF, LGRDocumentController::ImportKind::Quicken,
             LGRDocumentController::ImportKind::QEM })
        documentController().setImporter(kind, [&imported, kind](LGRDocumentController&) { imported << kind; });
    for (const char* name : { "newAccountsFileFromQIF", "newAccountsFileFromQuicken", "newAccountsFileFromQEM" }) {
        SCOPED_TRACE(name);
        controller->launchWindow_Open();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QMenu* file = openMenu(bar, QStringLiteral("file_Menu"));
        ASSERT_NE(file, nullptr);
        QMenu* fileNew = clickItem(file, itemNamed(file, QStringLiteral("file_New_Menu")));
        ASSERT_NE(fileNew, nullptr);
        clickItem(fileNew, itemNamed(fileNew, QLatin1String(name)));
        settle();
        closeMenus();
    }
    EXPECT_EQ(imported,
        QList<LGRDocumentController::ImportKind>({ LGRDocumentController::ImportKind::QIF,
            LGRDocumentController::ImportKind::Quicken, LGRDocumentController::ImportKind::QEM }));

    int preferencesShown = 0;
    int aboutShown = 0;
    LGRShellServices::shared().showPreferences = [&preferencesShown] { ++preferencesShown; };
    LGRShellServices::shared().showAbout = [&aboutShown] { ++aboutShown; };
    controller->launchWindow_Open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(preferencesShown, 1) << "Ctrl+, did nothing";
    QMenu* application = openMenu(bar, QStringLiteral("ledgerwickMenu"));
    ASSERT_NE(application, nullptr);
    QAction* preferences = itemNamed(application, QStringLiteral("preferences_MenuItem"));
    ASSERT_TRUE(preferences->isEnabled());
    clickItem(application, preferences);
    EXPECT_EQ(preferencesShown, 2);
    application = openMenu(bar, QStringLiteral("ledgerwickMenu"));
    ASSERT_NE(application, nullptr);
    clickItem(application, itemNamed(application, QStringLiteral("about")));
    EXPECT_EQ(aboutShown, 1);
    closeMenus();
}

// A command whose menu was validated while it could not run is asked again when its key is pressed later.
TEST_F(MenuRoads, AKeyAsksAfreshWhetherItsCommandMayRun)
{
    QWidget* window = showDocumentWindow();
    QMenuBar* bar = menuBarOf(window);
    ASSERT_NE(bar, nullptr);
    // Opened while a sheet is up: Open is disabled then.
    // The window owns it: the document's window goes when Open closes the document.
    auto* sheet = new QDialog(window);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    QMenu* file = controller->menuNamed(QStringLiteral("file_Menu"));
    file->popup(window->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitFor([file] { return file->isVisible(); }, 2000));
    EXPECT_FALSE(controller->actionNamed(QStringLiteral("openAccountsFile"))->isEnabled());
    closeMenus();
    sheet->close();
    settle();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    bool panelShown = false;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            panelShown = true;
            answer.stop();
            panel->close();
        }
    });
    answer.start();
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&panelShown] { return panelShown; }, 5000))
        << "Ctrl+O stayed disabled after the sheet ended";
}

// The hidden Help item shows the pop-up buttons' delay as it is: on until the user turns it off, also on a fresh
// install where nothing is stored yet; choosing it turns the delay over.
TEST_F(MenuRoads, TheHiddenDelayItemShowsTheDelayAsItIs)
{
    makeController();
    LWUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("QKPopUpButtonUseCustomTypeSelectionDelay"));
    const bool delay = QKPopUpButton::useCustomTypeSelectionDelay();
    controller->populateHelpMenu(Qt::AltModifier);
    QAction* item = controller->actionNamed(QStringLiteral("help_PopUpDelay"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->isChecked(), delay);
    item->trigger();
    EXPECT_EQ(QKPopUpButton::useCustomTypeSelectionDelay(), !delay);
    controller->populateHelpMenu(Qt::NoModifier);
    controller->populateHelpMenu(Qt::AltModifier);
    EXPECT_EQ(item->isChecked(), !delay);
    controller->populateHelpMenu(Qt::NoModifier);
    LWUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("QKPopUpButtonUseCustomTypeSelectionDelay"));
}

// The launch window's dates follow the locale when it changes.
TEST_F(MenuRoads, TheLaunchWindowsListFollowsALocaleChange)
{
    const QString package = makePackage(QStringLiteral("Household"));
    makeController();
    controller->recentDocuments().add(package);
    controller->launchWindow_Open();
    QListWidget* table = controller->launchWindow()->recentDocumentsTable();
    ASSERT_EQ(table->count(), 1);
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(controller->launchWindow(), &change);
    const QString shown = table->item(0)->text();
    QLocale::setDefault(before);
    const QString expected = QLocale(QLocale::German, QLocale::Germany).toString(QDate::currentDate(), QLocale::ShortFormat);
    EXPECT_TRUE(shown.endsWith(expected)) << shown.toStdString() << " / " << expected.toStdString();
}

} // namespace
} // namespace shelltest
