// The preferences sheet's font pop-ups show each family in its own face, and the family chosen in the menu is stored.

#include "preferences/LGRApplicationFolders.h"
#include "preferences/LGRPreferences.h"
#include "app/sheets/LGRPreferencesSheet.h"
#include "interface/controls/QKFontMenuItemView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMenu>
#include <QTest>
#include <QWidgetAction>
#include <gtest/gtest.h>

namespace {

// Items are found by the index stored as action data, not by position in the menu. The validity
// check matters because an empty QVariant converts to 0, so an action without data would pass for
// item 0. The casts rely on each action that carries an index being a QWidgetAction with a
// QKFontMenuItemView. With no match the result is null.
QKFontMenuItemView* viewOfItem(QMenu* menu, int index)
{
    for (QAction* action : menu->actions())
        if (action->data().isValid() && action->data().toInt() == index)
            return static_cast<QKFontMenuItemView*>(static_cast<QWidgetAction*>(action)->defaultWidget());
    return nullptr;
}

// Chooses the item from the pop-up's menu as the mouse does: a press and a release on its view, then the blink.
void chooseFromMenu(QKFontPopUpButton* popUp, int index)
{
    // The menu belongs to this function and must outlive the wait below, since the choice arrives
    // only after the blink.
    std::unique_ptr<QMenu> menu(popUp->makeFontMenu());
    menu->popup(popUp->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    QKFontMenuItemView* view = viewOfItem(menu.get(), index);
    ASSERT_NE(view, nullptr);
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(30, 10));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(30, 10));
    // The index changes from the event loop, so it is polled for up to a second. A failed ASSERT
    // here ends only this helper, not the test that called it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popUp->currentIndex() == index; }, 1000));
}

} // namespace

TEST(PreferencesFontPopUps, ShowEachFamilyInItsOwnFaceAndStoreTheFamilyChosenInTheMenu)
{
    // Start from default preferences with no stored file, but with its folder in place so that OK
    // can write.
    LGRPreferences::sharedPreferences()->initWithDictionary(std::nullopt);
    QFile::remove(LGRPreferencesFilePath());
    QDir().mkpath(QFileInfo(LGRPreferencesFilePath()).absolutePath());
    LGRPreferencesSheet sheet({});
    sheet.begin();
    sheet.show();
    const QList<QKFontPopUpButton*> popUps = sheet.findChildren<QKFontPopUpButton*>();
    ASSERT_EQ(popUps.size(), 2) << "the entry and the accounts font";

    QKFontPopUpButton* entry = popUps.at(0);
    const int family = entry->findText(QFontDatabase::families().value(1));
    // Item 0 is the default item, and findText gives -1 for a missing family, so this also stops
    // the test before a bad index is used.
    ASSERT_GT(family, 1);
    std::unique_ptr<QMenu> menu(entry->makeFontMenu());
    EXPECT_EQ(viewOfItem(menu.get(), 0)->title(), entry->itemText(0));
    EXPECT_EQ(viewOfItem(menu.get(), 0)->titleView()->titleFont().family(),
        QFontDatabase::systemFont(QFontDatabase::GeneralFont).family())
        << "the default item shows the system font";
    EXPECT_EQ(viewOfItem(menu.get(), family)->titleView()->titleFont().family(), entry->itemText(family));

    chooseFromMenu(entry, family);
    // Choosing item 0 stores a fixed marker instead of a family name, which the last expectation
    // checks.
    chooseFromMenu(popUps.at(1), 0);
    ASSERT_TRUE(sheet.PreferencesSheet_OK());
    EXPECT_EQ(LGRPreferences::sharedPreferences()->entryFont(), entry->itemText(family));
    EXPECT_EQ(LGRPreferences::sharedPreferences()->accountsFont(), QStringLiteral("orlix-default"));
}
