#pragma once

// Waiting for the window system, bounded, as the GUI tests do instead of waiting fixed times: a loaded machine reports
// a window's place or its focus later than an idle one.

#include <QApplication>
#include <QRect>
#include <QTest>
#include <QWidget>

namespace lwtest {

// Until what the window system reports of the widget's frame has held over a few passes of the event loop; false
// when it still moves at the bound.
inline bool waitForSteadyGeometry(const QWidget* widget, int milliseconds = 3000)
{
    QRect last;
    int held = 0;
    return QTest::qWaitFor([&] {
        held = widget->geometry() == last ? held + 1 : 0;
        last = widget->geometry();
        return held >= 3;
    }, milliseconds);
}

// Until the keys go to the widget or to one inside it; false when they do not at the bound.
inline bool waitForFocusWithin(const QWidget* widget, int milliseconds = 3000)
{
    return QTest::qWaitFor([widget] {
        const QWidget* focus = QApplication::focusWidget();
        return focus && (focus == widget || widget->isAncestorOf(focus));
    }, milliseconds);
}

} // namespace lwtest
