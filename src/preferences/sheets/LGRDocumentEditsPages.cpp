/*
 * Puts the questions and refusals to the user around category and currency edits, while
 * LGRDocumentEdits does the editing. Both remove functions follow one path: leave on an empty
 * selection, settle what must be asked first, call the edits object, and answer true when
 * something was removed. The replacement window and the choice of a new base come in as callbacks,
 * so each sheet supplies its own, and an empty callback counts as a cancel. No state is kept here;
 * what changes is the LGRDocumentEdits passed in.
 */
#include "preferences/sheets/LGRDocumentEditsPages.h"

#include "preferences/sheets/LGRSheetAlert.h"
#include "platform/LWBundle.h"

#include <QComboBox>
#include <QCoreApplication>

namespace {

// Free functions have no class to supply a translation context, so it is fixed here; with another
// name the texts below would no longer find their translations.
QString tr(const char* text)
{
    return QCoreApplication::translate("LGRDocumentEditsPages", text);
}

} // namespace

namespace LGRDocumentEditsPages {

// Shows nothing for NameProblem::None, so it can be called with whatever nameProblem() returned.
// The sibling name is used for Duplicate alone.
void categoryNameRefused(LGRDocumentEdits::NameProblem problem, const QString& sibling)
{
    using Problem = LGRDocumentEdits::NameProblem;
    if (problem == Problem::Blank)
        LGRSheetAlert::run(
            tr("Category names can't be blank."), tr("Enter a non-blank name to describe the Category."));
    else if (problem == Problem::Reserved)
        LGRSheetAlert::run(tr("The ':' character is reserved and can't be used in Category names."),
            tr("':' is used to separate Category names in other parts of %1.  Use a different character, such as "
               "'-' or '_'.")
                .arg(LWBundle::bundleName()));
    else if (problem == Problem::Duplicate)
        LGRSheetAlert::run(tr("Another Category is already named \"%1\".").arg(sibling),
            tr("Please enter another name for this Category."));
}

// The wording speaks of duplicate names, so it fits DropProblem::DuplicateNames and not the other
// drop problems. The count just picks singular or plural.
void categoryDropRefused(int count)
{
    if (count >= 2)
        LGRSheetAlert::run(tr("Unable to move the dragged Categories."),
            tr("Moving these Categories will result in duplicate Category names in the drag destination."));
    else
        LGRSheetAlert::run(tr("Unable to move the dragged Category."),
            tr("Moving this Category will result in duplicate Category names in the drag destination."));
}

bool removeCategories(LGRDocumentEdits& edits, const QList<LGREditingCategoryPtr>& actualSelection,
    const std::function<bool(LGRCategoryReplacementRequest& request)>& runReplacementWindow,
    LGREditingCategoryPtr& select)
{
    // Cleared before the first exit, so a cancelled removal leaves the caller with nothing to
    // select.
    select = nullptr;
    const QList<LGREditingCategoryPtr> selection = LGRDocumentEdits::removalSelection(actualSelection);
    if (selection.isEmpty())
        return false;
    // The tree is shown fully expanded, so a row is a place in the flat list.
    const qsizetype firstRow = edits.flatCategories().indexOf(actualSelection.value(0));
    // With no top-level category left there is nothing to offer as a replacement, so this case
    // asks for a plain confirmation and passes no request on. Answer 0 is the first button,
    // Continue; any other answer stops.
    if (edits.removesEveryTopLevelCategory(selection)) {
        const int answer = LGRSheetAlert::run(tr("Are you sure you want to remove all Categories?"),
            tr("Removing all Categories may affect your Entry workflow and make your Account Summaries less useful."),
            { tr("Continue"), tr("Cancel") });
        if (answer != 0)
            return false;
        edits.removeCategories(selection);
    } else {
        auto request = edits.replacementRequest(selection);
        // The window writes its answers into the request it receives by reference, and the same
        // request then goes to the removal. Without a request (no removed category is in use) the
        // window is skipped and no substitution is recorded.
        if (request && !(runReplacementWindow && runReplacementWindow(*request)))
            return false;
        edits.removeCategories(selection, request);
    }
    const QList<LGREditingCategoryPtr> rows = edits.flatCategories();
    // The row was taken before the removal, so it now points at what moved up. With A, B, C, D,
    // removing B (row 1) selects C; removing D (row 3) is past the three left and selects the
    // last, C.
    if (!rows.isEmpty())
        select = firstRow >= 0 && firstRow < rows.size() ? rows.at(firstRow) : rows.last();
    return true;
}

bool removeCurrencies(LGRDocumentEdits& edits, const QList<int>& rows,
    const std::function<LGREditingCurrencyPtr(const QList<int>& removedRows)>& askForNewBase)
{
    if (rows.isEmpty())
        return false;
    using Removal = LGRDocumentEdits::CurrencyRemoval;
    // The first attempt goes without a base, so the user is asked for one only when the edits
    // object reports NeedsNewBase. The second attempt can still end in a refusal, which is why its
    // result runs through the same checks below.
    Removal result = edits.removeCurrencies(rows);
    if (result == Removal::NeedsNewBase) {
        const auto base = askForNewBase ? askForNewBase(rows) : nullptr;
        if (!base)
            return false;
        result = edits.removeCurrencies(rows, base);
    }
    const bool one = rows.size() == 1;
    if (result == Removal::InUse) {
        LGRSheetAlert::run(one ? tr("Unable to remove the selected Currency.") : tr("Unable to remove the selected Currencies."),
            one ? tr("The selected Currency is in use in one or more Accounts.  To remove this Currency, please select a "
                     "new Currency in each of these Accounts first.")
                : tr("One or more of the selected Currencies may be in use in your Accounts.  To remove these "
                     "Currencies, please select a new Currency in each of the appropriate Accounts first."));
        return false;
    }
    if (result == Removal::Everything) {
        LGRSheetAlert::run(one ? tr("Unable to remove the selected Currency.") : tr("Unable to remove the selected Currencies."),
            one ? tr("Your last Currency cannot be removed.  To remove this Currency, please create a new Currency first.")
                : tr("Your last Currency cannot be removed.  To remove these Currencies, please create a new Currency "
                     "first."));
        return false;
    }
    return result == Removal::Removed;
}

void fillBaseCurrencyMenu(QComboBox* menu, const LGRDocumentEdits& edits)
{
    menu->clear();
    int selected = 0;
    for (int row = 0; row < edits.currencies.size(); ++row) {
        const auto& currency = edits.currencies.at(row);
        menu->addItem(currency->description().isEmpty()
                ? currency->code()
                : QStringLiteral("%1 (%2)").arg(currency->code(), currency->description()));
        // Matched by code rather than by object. If nothing matches, the first row stays selected.
        if (edits.currency && currency->code() == edits.currency->code())
            selected = row;
    }
    // Index -1 leaves the empty menu without a choice. Adding the first item already makes Qt
    // select it, so currentIndexChanged can fire during the fill as well as here.
    menu->setCurrentIndex(edits.currencies.isEmpty() ? -1 : selected);
    menu->setEnabled(!edits.currencies.isEmpty());
}

} // namespace LGRDocumentEditsPages
