#pragma once

#include <QString>
#include <QStringList>

// An alert the document's storage shows: the interface fills in the panel, the storage only says what to ask.
struct LGRDocumentAlert {
    QString statement; // the bold first line
    QString message; // the informative text (plain, or HTML when messageIsHTML)
    bool messageIsHTML = false;
    QString icon; // resource name ("alert_icon"), empty for none
    QStringList buttons; // in order; the first has Return as key equivalent
    int escapeButton = -1; // index of the button answered by Escape, -1 for none
};

// What the document's storage needs of the user: the interface supplies an implementation that runs each alert
// application-modally; tests answer it themselves.
class LGRDocumentUserInterface {
public:
    virtual ~LGRDocumentUserInterface() = default;
    // Shows the alert and answers the index of the button pressed.
    virtual int runModalAlert(const LGRDocumentAlert& alert) = 0;
};
