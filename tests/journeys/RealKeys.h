#pragma once

// Keys pressed on the X server itself (the XTest extension), for the keys whose state the program asks the server
// for: a modifier held while a menu opens is read from the keyboard, not from the event that opened it. The pointer's
// clicks too, for the clicks a window manager may take for itself before the program has them. Only under a window
// manager (scripts/with-window-manager); elsewhere nothing is sent.

#include <QtCore/qchar.h>
#include <QtCore/qnamespace.h>

namespace journey::realkeys {

// Whether keys can be pressed on the server: running on an X screen whose server has the extension.
bool available();
// Presses (down) or lets go of a key on the server: Alt, Shift, Control, Meta, Return, Escape or Tab. False when
// nothing was sent.
bool send(Qt::Key key, bool down);
// Moves the pointer to the point of the screen and clicks the left button there, as a hand on the mouse does: the
// press goes to whichever window the server gives it (one holding the pointer takes it wherever it falls). False
// when nothing was sent.
bool click(int x, int y);
// Sets the server's keyboard to a layout as a person sets theirs ("fr", "de", "br", "us"). False when it could not.
bool setLayout(const char* layout);
// Types a character as the server's keyboard gives it: the key of the layout that has it, with Shift and AltGr (level
// 3) pressed first and let go after as its level needs, as a person's fingers do (a digit on a French keyboard takes
// Shift, "/" on a German one Shift+7). False when no key of the layout gives it.
bool typeCharacter(QChar character);
// Presses AltGr and the key that gives `base` alone ("/" is AltGr+Q on a Brazilian keyboard). False when nothing was
// sent.
bool typeWithAltGr(QChar base);

} // namespace journey::realkeys
