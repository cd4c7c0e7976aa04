// The register window on a small document: two accounts, a split entry, a void entry, a transfer, a future entry,
// the accounts drawer open.
#include "document/LGRAccountsDocument.h"
#include "foundation/QKNSDateAdditions.h"
#include "interface/views/gallery/GalleryShots.h"
#include "register/gallery/GalleryDocument.h"
#include "model/LGRAccount.h"
#include "model/LGRCategory.h"
#include "platform/LWClock.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountsDocumentController.h"

#include <QTemporaryDir>

int main(int argc, char** argv)
{
    return gallery::run(argc, argv, [] {
        // 14 March falls between the phone bill of the 12th and the rent of the 20th, which makes
        // the rent the one future entry.
        LWClock::setFixedNow(QDateTime(QDate(2026, 3, 14), QTime(12, 0)));
        QTemporaryDir folder;
        LGRAccountsDocument document;
        // The helper has already counted and reported the failure, so this only leaves before any
        // picture is taken.
        if (!gallery::openNewDocument(document, folder.path(), "Gallery"))
            return;
        const gallery::Household household = gallery::addHousehold(document);
        // These are references into household, which lives until the end of the function.
        const auto& checking = household.checking;
        const auto& split = household.split;
        const auto& voided = household.voided;
        const auto& cleared = household.cleared;
        document.setOpeningState(LGROpeningState::Open);

        LGRAccountsDocumentController controller(&document);
        controller.window()->resize(1100, 520);
        controller.selectAccount(checking);
        controller.toggleAccountsDrawer();
        controller.AccountsList_Redraw();
        controller.entryOutlineViewController()->selectEntry(split);
        gallery::shoot(controller.window(), "register_list_and_drawer");

        // The second toggle undoes the first, so the drawer is in the first picture but not in
        // this one.
        controller.toggleAccountsDrawer();
        controller.AccountBalance_PopUp(9);
        // Selects two entries of different state, the resolved bill of -35.20 and the void fine of
        // -60.00, for the selection total.
        controller.entryOutlineViewController()->selectEntries({ cleared, voided });
        gallery::shoot(controller.window(), "register_selection_total");
        controller.close();
        // Lifts the fixed time once the window has closed.
        LWClock::setFixedNow(std::nullopt);
    });
}
