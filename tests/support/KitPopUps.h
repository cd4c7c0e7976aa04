#pragma once

#include "interface/controls/VELMPopUpButton.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>

namespace lwtest {

// Clicks a kit pop-up button as a person does and, once its menu shows, clicks the first item the test picks (a
// disabled one too, which does nothing); the menu is closed if it is still up. Answers whether the menu showed and
// the item picked was enabled.
inline bool chooseFromKitPopUp(VELMPopUpButton* button, const std::function<bool(const QAction*)>& pick)
{
    bool chosen = false;
    QTimer::singleShot(50, button, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* item : menu->actions()) {
            if (item->isSeparator() || !pick(item))
                continue;
            chosen = item->isEnabled();
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
            break;
        }
        if (menu->isVisible())
            menu->close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    return chosen;
}

inline bool chooseFromKitPopUp(VELMPopUpButton* button, const QString& title)
{
    return chooseFromKitPopUp(button, [title](const QAction* item) { return item->text() == title; });
}

inline bool chooseTagFromKitPopUp(VELMPopUpButton* button, int tag)
{
    return chooseFromKitPopUp(button, [tag](const QAction* item) { return VELMPopUpButton::tagOfItem(item) == tag; });
}

} // namespace lwtest
