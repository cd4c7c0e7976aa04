#pragma once

#include <QList>

class QWidget;

// The road of the Tab key through a sheet, kept as one table: the fields a person fills, in the order they fill them,
// then the pop-ups, boxes and buttons. Whatever cannot take the keys now (hidden, disabled, on a page not shown,
// taking no focus from the keyboard) is passed over, so the table may name every control the sheet can show: a check
// number field is walked only while the entry is a check, the transfer account only while it stands in the party's
// place.
namespace VELMKeyViewLoop {

// Whether Tab may stop at the control now.
bool takesKeys(const QWidget* control);
// The control Tab (next) or Shift+Tab (not next) goes to from the one holding `focus` (the control itself or a view
// inside it), round past the ends; none when `focus` lies in no control of the loop or no other control can take the
// keys.
QWidget* nextKeyView(const QList<QWidget*>& loop, const QWidget* focus, bool next);
// Moves the keyboard focus along the loop from the focused control as Tab or Shift+Tab does; false, moving nothing,
// when the loop has nothing to say (the window then goes its own way).
bool focusNextKeyView(const QList<QWidget*>& loop, bool next);

// Every push button of the window but its default one lets Return pass (as check boxes and pop-ups do), so Return
// answers the window's default button from whatever control has the keys; a list or menu that is open takes it first.
// Buttons added to the window later are not touched.
void returnAnswersDefaultButton(QWidget* window);

} // namespace VELMKeyViewLoop
