#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <optional>

class QBoxLayout;
class QButtonGroup;
class QHBoxLayout;
class QMenuBar;
class QPushButton;
class QSpinBox;
class QWidget;

// A day field never offers more days than its month has (Gregorian); a day past the end comes back to the last.
void LGRClampDayFieldToMonth(QSpinBox* field, int month, int year);

// A column of radio buttons in one group, each button's id its tag.
QButtonGroup* LGRRadioGroup(QWidget* owner, QBoxLayout* into, const QList<std::pair<int, QString>>& cells);
// Checks the group's button of the tag; a tag no button has leaves the group as it is.
void LGRSelectRadioTag(QButtonGroup* group, int tag);
// A sheet's closing row: Cancel, then the default OK, at the right.
QHBoxLayout* LGROKCancelRow(QPushButton*& ok, QPushButton*& cancel);

// Swaps one control of a sheet page for another of a different height (the to/from box of an entry sheet against
// the transfer-account panel): the new view takes the old one's place, what lies above stays, what lies below moves
// by the difference, and the page and its window grow or shrink by it with their top edge in place. The old view is
// hidden, not destroyed, so it can come back. Keyboard focus runs from the view before the old one through the new
// view's first and last focusable views to the view after (each link when both of its ends are given). Nothing
// happens without either view or the page, or when the two views are one.
void LGRResizeSheetView(QWidget* oldView, QWidget* newView, QWidget* page, QWidget* newFirstKeyView = nullptr,
    QWidget* newLastKeyView = nullptr, QWidget* previousKeyView = nullptr, QWidget* nextKeyView = nullptr);
// The same for one view that changes height in place: the views below it move by the difference, the page and its
// window follow.
void LGRSetSheetViewHeight(QWidget* view, QWidget* page, int height);

// Marks the moments before a sheet or modal panel covers a window's content and after it went; nothing needs
// doing at either on this platform, but every sheet opener and closer calls them so that one place could.
void LGRSheetWillBegin(QWidget* contentView);
void LGRSheetDidEnd(QWidget* contentView);

// What a control looked like before a sheet disabled it. `className` names the control's kind only when it is
// exactly a plain pop-up ("NSPopUpButton", a QComboBox), button ("NSButton": push, check or radio button) or text
// field ("NSTextField", a QLineEdit); subclasses keep their own state and get back only enabled and highlight.
struct LGRControlState {
    QPointer<QWidget> object;
    bool isEnabled = false;
    bool isHighlighted = false;
    QString className;
    int selectedItem = -1; // a pop-up's selected index
    QVariant state; // a button's check state (int) or a text field's text
};

// Every control below the view, depth first, with its state; none when there is no control.
std::optional<QList<LGRControlState>> LGRSaveControlStates(QWidget* view);
// Disables every control below the view.
void LGRDisableControls(QWidget* view);
// Puts each saved control back as it was (controls gone since are skipped).
void LGRRestoreControlStates(QWidget* view, const QList<LGRControlState>& states);

// The application's main menu, which the functions below act on; the shell sets it once it is built.
void LGRSetMainMenu(QMenuBar* menu);
QMenuBar* LGRMainMenu();
// Whether the menu validator may enable the main menu's items by itself; off while a top-level menu is held
// disabled. A property of the menu bar ("autoenablesItems", true unless set).
bool LGRMainMenuAutoenablesItems();

// Top-level menus of the main menu by title (the first whose title, without its mnemonic, equals the text). An
// unknown title does nothing.
void LGRDisableMainMenuItem(const QString& title);
void LGREnableMainMenuItem(const QString& title);
void LGRSaveAndDisableMainMenuItem(const QString& title);
void LGRRestoreMainMenuItem(const QString& title);
// The same for every top-level menu from the third on (the application and File menus are never touched).
void LGRSaveAndDisableMainMenuItems();
void LGRRestoreMainMenuItems();
