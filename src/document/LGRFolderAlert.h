#pragma once

#include "document/LGRDocumentUserInterface.h"
#include "preferences/LGRApplicationFolders.h"

// The alert that says why one of the application's folders cannot be used, and its "Go to" button, which opens the
// folder to mend in the file manager. The launch shows it and then ends; a backup shows it and is not made.
namespace LGRFolderAlert {

// The alert's description: the problem's statement and message, its dismissing button (Return and Escape) and, when
// the problem names one, its "Go to" button.
LGRDocumentAlert alert(const LGRFileStructureProblem& problem);

// Shows the alert through the interface; "Go to" opens the problem's folder. Answers whether "Go to" was pressed.
// Without an interface nothing is shown (the problem was logged when it was found).
bool present(const LGRFileStructureProblem& problem, LGRDocumentUserInterface* userInterface);

} // namespace LGRFolderAlert
