/*
 * Connects the help offer and the file importers to the running application. The offer gets a test
 * for idle moments, and the shared shell services get a function that evaluates it over the open
 * document. Both look at the controller when they are called, so it must outlive them.
 */
#include "app/LGRShellExtras.h"

#include "app/LGRDocumentController.h"
#include "app/LGRNewDocumentImports.h"
#include "app/LGRShellServices.h"
#include "app/VELMApplication.h"
#include "app/VELMController.h"
#include "app/sheets/LGRHelpOffer.h"
#include "interface/views/VELMSheetService.h"
#include "platform/LWClock.h"

#include <QApplication>
#include <limits>

namespace LGRShellExtras {

bool isIdleMoment(const LGRDocumentController& documents, double secondsSinceLastInput, double idleSeconds)
{
    if (documents.hasModalWindow() || !VELMSheetService::sheets().isEmpty())
        return false;
    if (const LGRDocumentWindow* window = documents.window(); window && window->hasAttachedSheet())
        return false;
    // The limit itself counts as idle: 30 seconds without input satisfy an idleSeconds of 30.
    return secondsSinceLastInput >= idleSeconds;
}

void installHelpOffer(VELMController& controller)
{
    // Owned by the application object, because the two functions below keep a plain pointer to it.
    auto* offer = new LGRHelpOffer(qApp);
    offer->setIdleTest([&controller](double idleSeconds) {
        // The application object notes the time of every input event; without it (no such object) nothing is known
        // of input, and only windows can make the moment busy.
        const VELMApplication* application = VELMApplication::sharedApplication();
        const double sinceInput = application
            ? LWClock::timeIntervalSinceReferenceDate() - application->lastEventTimestamp()
            : std::numeric_limits<double>::infinity();
        return isIdleMoment(controller.documentController(), sinceInput, idleSeconds);
    });
    LGRShellServices::shared().evaluateWhetherToShowHelpOfferAndRatingPlea = [offer, &controller] {
        QList<LGRAccountsDocument*> documents;
        // With no document open the offer is still evaluated, over an empty list.
        if (LGRAccountsDocument* document = controller.documentController().document())
            documents.append(document);
        offer->evaluateWhetherToShowHelpOfferAndRatingPlea(documents);
    };
}

void install(VELMController& controller)
{
    installHelpOffer(controller);
    LGRNewDocumentImports::install(controller.documentController());
}

} // namespace LGRShellExtras
