/*
 * Errors are cleared before the write so that a failure shows only its own, and the invisible
 * scope ends with its block, before any are displayed.
 */
#include "register/sheets/LGRShowingErrors.h"

#include "foundation/QKErrorController.h"

#include <QString>

bool LGRRunShowingErrors(QWidget* window, const std::function<bool()>& write)
{
    QKErrors::removeAllErrors();
    bool ok = false;
    {
        QKInvisibleErrorScope invisible;
        QKErrors::beginErrorScopeDetails(QStringLiteral("savingDatabase"));
        ok = write();
    }
    if (ok)
        QKErrors::removeAllErrors();
    else
        QKErrors::displayErrorsForParentWindow(window);
    return ok;
}
