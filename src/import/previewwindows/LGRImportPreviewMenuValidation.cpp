/*
 * Decides whether an item of the preview list's menus is enabled and what it is called, from the
 * state passed in alone. The answer starts as enabled with its current title, and the checks
 * narrow it: first by menu, then by whether the window is key, then by tag and the number of
 * selected entries.
 */
#include "import/previewwindows/LGRImportPreviewMenuValidation.h"

#include <QCoreApplication>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("LGRImportPreviewMenu", text);
}
} // namespace

LGRImportPreviewMenuAnswer LGRValidateImportPreviewMenuItem(
    LGRImportPreviewMenu menu, int tag, const QString& title, const LGRImportPreviewMenuState& state)
{
    using namespace LGRImportPreviewMenuTags;
    LGRImportPreviewMenuAnswer answer { true, title };
    if (menu == LGRImportPreviewMenu::Types || menu == LGRImportPreviewMenu::Categories) {
        answer.enabled = state.windowIsKey;
        return answer;
    }
    // Items of other menus stay enabled under their own title, whatever the window's state.
    if (menu != LGRImportPreviewMenu::List && menu != LGRImportPreviewMenu::Mark)
        return answer;
    if (!state.windowIsKey) {
        answer.enabled = false;
        return answer;
    }
    const int64_t count = state.selectedEntries;
    const bool some = count > 0;
    const bool many = count > 1;
    switch (tag) {
    case Import:
        // With three entries selected, all marked, the title is "Do Not Import Entries"; if one is
        // unmarked it is "Import Entries". With none selected the title stays as passed in.
        answer.enabled = some;
        if (some)
            answer.title = state.allMarked ? (many ? tr("Do Not Import Entries") : tr("Do Not Import Entry"))
                                           : (many ? tr("Import Entries") : tr("Import Entry"));
        break;
    case Change:
        // Exactly one entry can be changed, so the plural title appears on a disabled item.
        answer.enabled = count == 1;
        answer.title = many ? tr("Change Entries") : tr("Change Entry");
        break;
    case Remove:
        answer.enabled = some;
        answer.title = many ? tr("Remove Entries") : tr("Remove Entry");
        break;
    case Types:
        answer.enabled = some;
        break;
    case Speak:
        answer.enabled = some;
        answer.title = many ? tr("Speak Entries") : tr("Speak Entry");
        break;
    case Resolve:
        answer.enabled = some;
        if (some)
            answer.title = state.allResolved ? tr("As Unresolved") : tr("As Resolved");
        break;
    case TaxDeductible:
        answer.enabled = some;
        if (some)
            answer.title = state.allTaxDeductible ? tr("As Taxable") : tr("As Tax-Deductible");
        break;
    default:
        answer.enabled = true;
        break;
    }
    return answer;
}
