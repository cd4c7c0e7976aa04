#pragma once

#include <QString>
#include <functional>

// The application's small windows and background helpers that live beside the shell (preferences sheet, update
// check, About and What's New, help offer and rating plea, dock badge, clock watch). The shell calls them only
// through these functions, which their owner installs at start-up; one that is not installed does nothing, so the
// shell runs (and is tested) without them.
struct LGRShellServices {
    std::function<void()> showWhatsNew;
    std::function<void()> showAbout;
    std::function<void()> showPreferences;
    // The user's Check for Updates command, and the quiet check at launch when the preference asks for it.
    std::function<void()> checkForUpdates;
    std::function<void()> checkForUpdatesInBackground;
    std::function<void()> evaluateWhetherToShowHelpOfferAndRatingPlea;
    // The dock badge follows the open document's pending scheduled entries.
    std::function<void()> updateDockTile;
    // The first run of the midnight watcher (it re-arms itself).
    std::function<void()> systemTimeChange;

    static LGRShellServices& shared();

    // Runs the function when installed.
    static void call(const std::function<void()>& function)
    {
        if (function)
            function();
    }
};
