#pragma once

// Keys pressed on the X server itself (the XTest extension), for the keys whose state the program asks the server
// for: a modifier held while a menu opens is read from the keyboard, not from the event that opened it. And the mouse
// clicked there, for what the window manager does with a click (which window it activates) before the program sees it. Only under a
// window manager (scripts/with-window-manager); elsewhere nothing is sent.

#include <QtCore/qnamespace.h>

namespace journey::realkeys {

// Whether keys can be pressed on the server: running on an X screen whose server has the extension.
bool available();
// Presses (down) or lets go of a key on the server: Alt, Shift, Control, Meta, Return or Escape. False when nothing
// was sent.
bool send(Qt::Key key, bool down);
// Moves the pointer to the point of the screen and clicks its left button there, as a hand on the mouse does. False
// when nothing was sent.
bool click(int x, int y);

} // namespace journey::realkeys
