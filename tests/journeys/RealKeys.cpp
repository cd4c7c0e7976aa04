#include "journeys/RealKeys.h"

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QtGlobal>

#include <mutex>

// Xlib's names (KeyPress, None, Bool) clash with Qt's: this file keeps to itself (out of the unity batches).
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
    default:
        return NoSymbol;
    }
}

} // namespace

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
