/*
 * Turns a folder problem into an alert with one or two buttons, shows it modally and opens the
 * named folder when the person asks for it.
 */
#include "document/LGRFolderAlert.h"

namespace LGRFolderAlert {

LGRDocumentAlert alert(const LGRFileStructureProblem& problem)
{
    LGRDocumentAlert alert;
    alert.statement = problem.statement;
    alert.message = problem.message;
    alert.icon = QStringLiteral("alert_icon");
    alert.buttons = { problem.dismissButtonTitle };
    if (!problem.goToButtonTitle.isEmpty())
        alert.buttons << problem.goToButtonTitle;
    alert.escapeButton = 0;
    return alert;
}

bool present(const LGRFileStructureProblem& problem, LGRDocumentUserInterface* userInterface)
{
    if (!userInterface)
        return false;
    // Button 1 exists just when goToButtonTitle was appended, so the title is tested too.
    const bool goTo = userInterface->runModalAlert(alert(problem)) == 1 && !problem.goToButtonTitle.isEmpty();
    if (goTo)
        userInterface->showFolder(problem.goToPath);
    return goTo;
}

} // namespace LGRFolderAlert
