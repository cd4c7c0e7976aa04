#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// An alert the document's storage shows: the interface fills in the panel, the storage only says what to ask.
struct LGRDocumentAlert {
    QString statement; // the bold first line
    QString message; // the informative text (plain, or HTML when messageIsHTML)
    bool messageIsHTML = false;
    QString icon; // resource name ("alert_icon"), empty for none
    QStringList buttons; // in order
    int returnButton = 0; // index of the button answered by Return, -1 for none
    int escapeButton = -1; // index of the button answered by Escape (may be the Return one), -1 for none
    // Asked while the alert is up: once false, what it says no longer holds and it goes without an answer (-1).
    // None keeps it up until a button is pressed.
    std::function<bool()> stillHolds;
};

// A save panel that asks where a new document goes.
struct LGRDocumentSavePanel {
    QString title;
    QString prompt; // the title of the button that accepts
    QString suggestedName; // "Accounts.lwaccounts"
    QString extension; // only packages with this extension are offered and accepted ("lwaccounts")
    // Asked with the chosen path before any question about replacing what is there: false keeps the panel up (the
    // check has said why). None accepts every path.
    std::function<bool(const QString& path)> accepts;
};

// An open panel that asks for an existing document.
struct LGRDocumentOpenPanel {
    QString title;
    QString prompt; // the title of the button that accepts
    QString extension; // only packages with this extension are offered and accepted ("lwaccounts")
};

// What the document's storage needs of the user and of the application around it: the interface supplies an
// implementation that runs each alert and panel application-modally; tests answer it themselves. The hooks with a
// body are optional: an interface that does not offer them leaves them as they are.
class LGRDocumentUserInterface {
public:
    virtual ~LGRDocumentUserInterface() = default;
    // Shows the alert and answers the index of the button pressed.
    virtual int runModalAlert(const LGRDocumentAlert& alert) = 0;
    // Runs the save panel; the chosen path, or none when the user cancelled.
    virtual std::optional<QString> runSavePanel(const LGRDocumentSavePanel& panel)
    {
        (void)panel;
        return std::nullopt;
    }
    // Runs the open panel; the chosen path, or none when the user cancelled.
    virtual std::optional<QString> runOpenPanel(const LGRDocumentOpenPanel& panel)
    {
        (void)panel;
        return std::nullopt;
    }
    // Starts the application's check for a newer version of itself.
    virtual void checkForUpdates() { }
    // Opens a web page in the user's browser.
    virtual void openURL(const QString& url) { (void)url; }
    // Opens a folder in the desktop's file manager.
    virtual void showFolder(const QString& path) { (void)path; }
    // How far a long task of the storage has come while it runs on a worker thread and the main thread waits for
    // it: called on the main thread about ten times a second with what is being done and the part done (0 to 1,
    // negative when it cannot be told), and once more with finished = true when the task has ended. The interface
    // shows it (a sheet with a progress bar) and repaints; it must not run other queued work meanwhile.
    virtual void showProgress(const QString& statement, double fraction, bool finished)
    {
        (void)statement;
        (void)fraction;
        (void)finished;
    }
};
