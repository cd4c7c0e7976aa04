#include "register/sheets/LGRSheetSupport.h"

#include "app/prefs/LGRPreferences.h"
#include "document/LGRSaveSyncGate.h"
#include "foundation/QKErrorController.h"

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

QColor LGRAmountColour(bool debit, float alpha)
{
    const LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    const LGRRGBAColor colour = debit ? preferences->debitsColor() : preferences->depositsColor();
    return QColor::fromRgbF(static_cast<float>(colour.red), static_cast<float>(colour.green),
        static_cast<float>(colour.blue), static_cast<float>(colour.alpha) * alpha);
}

QString LGRRegisterAgent(const char* selector)
{
    return LGRSaveSyncGateAgent("LGRAccountsDocumentController", selector);
}
