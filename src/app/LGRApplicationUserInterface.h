#pragma once

#include "document/LGRDocumentUserInterface.h"

#include <functional>

class QKAlert;

// The document's alerts and panels as the running application shows them: application-modal kit alerts and the
// shell's file panels. Tests replace the alert runner to answer alerts without a person.
class LGRApplicationUserInterface : public LGRDocumentUserInterface {
public:
    int runModalAlert(const LGRDocumentAlert& alert) override;
    std::optional<QString> runSavePanel(const LGRDocumentSavePanel& panel) override;
    std::optional<QString> runOpenPanel(const LGRDocumentOpenPanel& panel) override;
    void checkForUpdates() override;
    void openURL(const QString& url) override;
    void showFolder(const QString& path) override;

    // The description of a shell alert with the caution image.
    static LGRDocumentAlert alert(const QString& statement, const QString& message, const QStringList& buttons);
    // The kit alert the document's description makes (the first button answers Return, the escape button Escape).
    static std::unique_ptr<QKAlert> makeAlert(const LGRDocumentAlert& alert);
    // Where the save panel of a new document starts (the last folder a document was in); empty for the default.
    std::function<QString()> startFolder;
};
