#pragma once

// The button walk: in a window or sheet of the assembled program, every enabled push button, tool button, segment and
// alert button is pressed in turn, and each either changes what the window shows or the stored file, or opens a sheet,
// panel, menu or alert. Every window a press opens is answered Cancel; an alert a press brings up is walked too, each
// of its answers but the one that only declines (Cancel, No, Later) taken in turn and held to the same rule. The walk
// lists what it pressed and what each did, and fails on a press that does nothing.

#include "journeys/JourneyHarness.h"
#include "journeys/Walks.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

namespace journey {

struct ButtonWalk {
    // The window or sheet walked: the name it is listed under.
    QString window;
    // Brings the window back as it was before the walk began, after a press changed it (a sheet closed by OK, a tab
    // switched); the walk calls it with whatever is in front answered.
    std::function<void()> reset;
    // Buttons left alone, each with its reason (what pressing it would end or reach outside the program).
    QMap<QString, QString> leftAlone;

    // What the walk found: the buttons it found, each press and what it did, and the presses that did nothing.
    QStringList buttons;
    QStringList pressed;
    QStringList idle;
    walks::Answers answers;
};

// Walks the buttons of the front window; the failures name the window and the buttons that did nothing.
void walkButtons(Journey& j, ButtonWalk& walk);

} // namespace journey
