#pragma once

// What the walks share, the menu walk and the button walk: a look at what the program shows, the wait for its windows
// to settle after a command, and the answering of the windows a command opened with Cancel.

#include "journeys/JourneyHarness.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace journey::walks {

// What a person sees of the program: the windows, the front window's texts and lists, where the keyboard is.
struct Seen {
    QStringList windows;
    QStringList texts;
    QString focus; // the field with the keyboard focus, its selection and caret
    QStringList lists; // each list's columns (titles, widths, sorting) and selected rows
    bool operator==(const Seen&) const = default;
};

Seen look(Journey& j);
// The screen the walks run on: a laptop's 1280 x 800, where a window opening past the edge is found.
Launch laptopScreen();
// What is stored: the open document's database connection and the rows its writes changed so far.
QString stored(Journey& j);
// Whether the front window is a dialog that says nothing: no label or text of its own beside its buttons.
bool speechless(Journey& j);
// Waits until no window comes or goes for a quiet spell (bounded): a command may raise its alert a moment later.
void settle(Journey& j);
// Settles, then asks `changed` every 50 ms for up to a second: a command may show what it did a moment after its
// windows have settled. True once it does.
bool changesSoon(Journey& j, const std::function<bool()>& changed);

// The windows a walk answered, and the commands whose alert said nothing.
struct Answers {
    QStringList answered;
    QStringList speechless;
};

// Answers the front window once: Cancel, else Escape, else its one answer. False when nothing answered it. The window
// must lie inside its screen's usable area, its buttons within reach.
bool answerFront(Journey& j, Answers& answers, const QString& command);
// Whether the front window is one to answer (an alert, a panel, a sheet), not a window of the program's own.
bool frontIsAnswerable(Journey& j);
// Answers every window a command opened with Cancel (else Escape; an alert with one answer, with it) until the home
// window is the front one again.
void answerCancel(Journey& j, const QString& home, Answers& answers, const QString& command, bool settled = false);

// The rent to the landlord as a schedule that falls due today, typed in its sheet; `back` brings the register forward
// after it, so the schedules list and the due list have a row.
void scheduleRent(Journey& j, const std::function<void()>& back);
// The due list with the rent in it. A walked key or press before may have taken the rent (OK commits it): then the
// list is left with Later and the rent scheduled again first. `showSchedules` shows the register's schedules tab.
void showDueRent(Journey& j, const std::function<void()>& showSchedules, const std::function<void()>& back);

} // namespace journey::walks
