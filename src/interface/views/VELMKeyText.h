#pragma once

#include <QString>

class QKeyEvent;

// What a key gives, judged by its text: every field that reads keys one by one asks here, so that a keyboard that
// types a digit with Shift (French), a "/" with Shift+7 (German) or with AltGr (Brazilian) types as any other does.
namespace VELMKeyText {

// A key that only changes what the next key gives and gives nothing itself: Shift, Control, Alt, AltGr (level 3),
// Meta, Super, Hyper, the group switch, Caps Lock, Num Lock, a dead accent and the compose key. Its press neither ends
// nor refuses what is being typed.
bool isModifierAlone(const QKeyEvent* event);
// A key held with Control, Alt or Meta: a shortcut, the menus' or the window's, never typing. Shift and AltGr (level
// 3, the group switch) are not such modifiers: they choose which character a key types.
bool isShortcut(const QKeyEvent* event);
// The one printable character the key types; empty for a shortcut, a modifier alone or a key that types nothing
// (Tab, Return, the arrows).
QString typedText(const QKeyEvent* event);

} // namespace VELMKeyText
