#include "journeys/RealKeys.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QLatin1String>
#include <QString>
#include <QtGlobal>

#include <mutex>

// Xlib's names (KeyPress, None, Bool) clash with Qt's: this file keeps to itself (out of the unity batches).
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace journey::realkeys {

namespace {

std::mutex& lock()
{
    static std::mutex mutex;
    return mutex;
}

// The connection of the test's steps to the server, opened on first use and kept for the process.
Display* server()
{
    static Display* display = [] () -> Display* {
        if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("xcb")) || qEnvironmentVariableIsEmpty("DISPLAY"))
            return nullptr;
        Display* opened = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (opened && !XTestQueryExtension(opened, &event, &error, &major, &minor)) {
            XCloseDisplay(opened);
            opened = nullptr;
        }
        return opened;
    }();
    return display;
}

KeySym symbolOf(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Alt:
        return XK_Alt_L;
    case Qt::Key_Shift:
        return XK_Shift_L;
    case Qt::Key_Control:
        return XK_Control_L;
    case Qt::Key_Meta:
        return XK_Super_L;
    case Qt::Key_Return:
        return XK_Return;
    case Qt::Key_Escape:
        return XK_Escape;
    case Qt::Key_Tab:
        return XK_Tab;
    default:
        return NoSymbol;
    }
}

void sendCode(Display* display, KeyCode code, bool down)
{
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XSync(display, False);
}

// The key and level (0 alone, 1 Shift, 2 AltGr, 3 both) of the layout's first group that give the symbol, the lowest
// level first.
bool findSymbol(Display* display, KeySym symbol, KeyCode* code, int* level)
{
    // The layout may have changed since the connection last looked (setxkbmap): reading its news brings it up to date.
    while (XPending(display) > 0) {
        XEvent news;
        XNextEvent(display, &news);
    }
    int least = 0, most = 0;
    XDisplayKeycodes(display, &least, &most);
    for (int shift = 0; shift < 4; ++shift)
        for (int key = least; key <= most; ++key)
            if (XkbKeycodeToKeysym(display, static_cast<KeyCode>(key), 0, shift) == symbol) {
                *code = static_cast<KeyCode>(key);
                *level = shift;
                return true;
            }
    return false;
}

// Presses the key with the level's modifiers pressed first, then lets go of all in turn.
bool pressAtLevel(Display* display, KeyCode code, int level)
{
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode altGr = XKeysymToKeycode(display, XK_ISO_Level3_Shift);
    const bool withShift = level == 1 || level == 3;
    const bool withAltGr = level == 2 || level == 3;
    if ((withShift && shift == 0) || (withAltGr && altGr == 0))
        return false;
    if (withShift)
        sendCode(display, shift, true);
    if (withAltGr)
        sendCode(display, altGr, true);
    sendCode(display, code, true);
    sendCode(display, code, false);
    if (withAltGr)
        sendCode(display, altGr, false);
    if (withShift)
        sendCode(display, shift, false);
    return true;
}

KeySym symbolOfCharacter(QChar character)
{
    // Latin-1 characters are their own symbols; the rest are the code point with the Unicode flag.
    return character.unicode() < 0x100 ? KeySym(character.unicode()) : KeySym(0x01000000 | character.unicode());
}

} // namespace

bool setLayout(const char* layout)
{
    std::lock_guard guard(lock());
    if (!server())
        return false;
    QProcess set;
    set.start(QStringLiteral("setxkbmap"), { QStringLiteral("-layout"), QString::fromLatin1(layout) });
    return set.waitForFinished(30000) && set.exitStatus() == QProcess::NormalExit && set.exitCode() == 0;
}

bool typeCharacter(QChar character)
{
    std::lock_guard guard(lock());
    Display* display = server();
    KeyCode code = 0;
    int level = 0;
    if (!display || !findSymbol(display, symbolOfCharacter(character), &code, &level))
        return false;
    return pressAtLevel(display, code, level);
}

bool typeWithAltGr(QChar base)
{
    std::lock_guard guard(lock());
    Display* display = server();
    KeyCode code = 0;
    int level = 0;
    if (!display || !findSymbol(display, symbolOfCharacter(base), &code, &level) || level != 0)
        return false;
    return pressAtLevel(display, code, 2);
}

bool available()
{
    std::lock_guard guard(lock());
    return server() != nullptr;
}

bool send(Qt::Key key, bool down)
{
    std::lock_guard guard(lock());
    Display* display = server();
    const KeySym symbol = symbolOf(key);
    if (!display || symbol == NoSymbol)
        return false;
    const KeyCode code = XKeysymToKeycode(display, symbol);
    if (code == 0)
        return false;
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XSync(display, False);
    return true;
}

bool click(int x, int y)
{
    std::lock_guard guard(lock());
    Display* display = server();
    if (!display)
        return false;
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    return true;
}

} // namespace journey::realkeys
