// The completion lists of the entry sheets' boxes and split line cells, the boxes' data source and delegate answers,
// and the offer to spread one spelling of a to/from or description over every entry.
#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRSaveSyncGate.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "register/sheets/LGREntrySheetBoxes.h"
#include "register/sheets/LGREntrySheetHost.h"
#include "register/sheets/LGREntrySheetsController.h"
#include "register/sheets/LGRSheetSupport.h"
#include "register/sheets/LGRReplaceAllSpellings.h"
#include "register/sheets/LGRSplitTableModel.h"
#include "register/sheets/LGREntrySheet.h"
#include "foundation/QKStringSorting.h"

#include <QCheckBox>

using namespace LGREntrySheetCompletion;

namespace {

// Names the slot in a split line's dictionary where its built list is kept, beside the line's real
// values. Whatever is neither to/from nor description gets the category slot, so NoKind has to be
// turned away before this is called.
const char* cacheKey(Kind kind)
{
    return kind == ToFrom ? "entrySheetToFroms" : kind == Description ? "entrySheetDescriptions" : "entrySheetCategories";
}

// Names the slot for the text a line's cached list was built for. The slot is absent for a full
// list and then reads back as a null string, which cacheServes refuses for any request that brings
// a text.
const char* lastTextKey(Kind kind)
{
    return kind == ToFrom ? "lastEntrySheetToFromsStringToMatch"
        : kind == Description ? "lastEntrySheetDescriptionsStringToMatch"
                              : "lastEntrySheetCategoriesStringToMatch";
}

const QString& lineKey(Kind kind)
{
    return kind == ToFrom ? LGRSplitLineKeys::toFrom
        : kind == Description ? LGRSplitLineKeys::description
                              : LGRSplitLineKeys::category;
}

} // namespace

// Reads the kind from the control's "tag" property, whose numbers are the values of Kind. A null
// cell or a missing tag counts as 0 and ends as NoKind, for which entrySheetList answers an empty
// list.
Kind LGREntrySheetsController::kindOfCell(const QKComboBoxCell* cell) const
{
    switch (cell ? cell->property("tag").toInt() : 0) {
    case ToFrom:
        return ToFrom;
    case Description:
        return Description;
    case Category:
        return Category;
    default:
        return NoKind;
    }
}

// Collects the raw names for one kind from the account or document, from the sheet's box of that
// kind and from the open split lines. Order and duplicates are left to sortedCandidates. Without
// an edited entry, its dictionary or its account the result is empty.
QStringList LGREntrySheetsController::candidates(Kind kind)
{
    QStringList found;
    if (!editEntry || !editEntryDictionary || !editEntry->account())
        return found;
    LGRAccount& account = *editEntry->account();
    const bool debit = editEntry->isDebit();
    LGREntrySheet* sheet = editSheet();
    const auto addBoxText = [&found, kind](const QKComboBoxCell* box) {
        // The box being typed into is never its own candidate.
        if (!box || box->hasFocus() || box->text().isEmpty())
            return;
        if (kind == Category)
            found.append(LGRAccountsDocument::categoryFullNamesInString(box->text()));
        else
            found.append(box->text());
    };
    switch (kind) {
    case ToFrom:
        found = debit ? account.preferredTos() : account.preferredFroms();
        if (sheet)
            addBoxText(sheet->Party_Box);
        break;
    case Description:
        found = debit ? account.preferredDebitDescriptions() : account.preferredDepositDescriptions();
        if (sheet)
            addBoxText(sheet->Description_Box);
        break;
    case Category:
        if (document())
            found = document()->allCategoriesFullNames();
        if (sheet)
            addBoxText(sheet->Category_Box);
        break;
    default:
        return found;
    }
    // Names entered in split lines are offered before the sheet is stored. No focus test applies
    // here, so the stored text of the line that asks is among them.
    for (const QVariantMap& line : editEntryDictionary->splitLineItems) {
        const QString text = line.value(lineKey(kind)).toString();
        if (text.isEmpty())
            continue;
        if (kind == Category)
            found.append(LGRAccountsDocument::categoryFullNamesInString(text));
        else
            found.append(text);
    }
    return found;
}

// Answers from a cache when it can and otherwise builds the list and remembers it. A null text
// asks for the list as it was last built, while a given text asks for the matches of that text.
// The pop-up and typing handlers choose the list; the data source answers then pass null, so row
// counts, row texts and indexes all come from the same list.
QStringList LGREntrySheetsController::entrySheetList(Kind kind, const QString* text, int splitLine)
{
    if (kind == NoKind || !editEntry || !editEntryDictionary)
        return {};
    // A split line keeps its cache in its own dictionary; -1 or a number past the end falls back
    // to the cache shared by the sheet's boxes. The pointer holds while the list is built because
    // candidates only reads the lines.
    QVariantMap* line = splitLine >= 0 && splitLine < editEntryDictionary->splitLineItems.size()
        ? &editEntryDictionary->splitLineItems[splitLine]
        : nullptr;
    std::optional<QStringList>* windowCache
        = kind == ToFrom ? &toFromsCache : kind == Description ? &descriptionsCache : &categoriesCache;
    QString* windowLast = kind == ToFrom ? &lastEntrySheetToFromsStringToMatch
        : kind == Description             ? &lastEntrySheetDescriptionsStringToMatch
                                          : &lastEntrySheetCategoriesStringToMatch;
    const bool cached = line ? line->contains(QLatin1String(cacheKey(kind))) : windowCache->has_value();
    if (cached) {
        const QStringList list = line ? line->value(QLatin1String(cacheKey(kind))).toStringList() : **windowCache;
        const QString last = line ? line->value(QLatin1String(lastTextKey(kind))).toString() : *windowLast;
        // With a list cached for "Gro", a request for "Groc" builds a new one, while a null
        // request is served the "Gro" list.
        if (cacheServes(kind, last, text ? *text : QString(), text != nullptr))
            return list;
    }
    const QStringList built = listForText(kind, sortedCandidates(kind, candidates(kind)), text ? *text : QString());
    if (line) {
        line->insert(QLatin1String(cacheKey(kind)), built);
        // List and text have to change together: an old text left beside a new full list would
        // make that list pass for the matches of the old text.
        if (text)
            line->insert(QLatin1String(lastTextKey(kind)), *text);
        else
            line->remove(QLatin1String(lastTextKey(kind)));
    } else {
        *windowCache = built;
        *windowLast = text ? *text : QString();
    }
    return built;
}

QStringList LGREntrySheetsController::entrySheetToFroms(const QString* text)
{
    return entrySheetList(ToFrom, text);
}

QStringList LGREntrySheetsController::entrySheetDescriptions(const QString* text)
{
    return entrySheetList(Description, text);
}

QStringList LGREntrySheetsController::entrySheetCategories(const QString* text)
{
    return entrySheetList(Category, text);
}

namespace {

void dropLineCaches(std::optional<LGREntrySheetDictionary>& dictionary, Kind kind)
{
    if (!dictionary)
        return;
    for (QVariantMap& line : dictionary->splitLineItems) {
        line.remove(QLatin1String(cacheKey(kind)));
        line.remove(QLatin1String(lastTextKey(kind)));
    }
}

} // namespace

// Forgets one kind's list everywhere it is kept, in the shared cache and in each split line, so
// that the next request collects the candidates again.
void LGREntrySheetsController::resetEntrySheetList(Kind kind)
{
    (kind == ToFrom ? toFromsCache : kind == Description ? descriptionsCache : categoriesCache).reset();
    (kind == ToFrom ? lastEntrySheetToFromsStringToMatch
            : kind == Description ? lastEntrySheetDescriptionsStringToMatch
                                  : lastEntrySheetCategoriesStringToMatch)
        = QString();
    dropLineCaches(editEntryDictionary, kind);
    // The reload comes after the caches are emptied, so rows read again because of it cannot come
    // from the old list.
    if (LGREntrySheet* sheet = editSheet())
        (kind == ToFrom ? static_cast<QKComboBoxCell*>(sheet->Party_Box)
                : kind == Description ? static_cast<QKComboBoxCell*>(sheet->Description_Box)
                                      : static_cast<QKComboBoxCell*>(sheet->Category_Box))
            ->reloadData();
}

void LGREntrySheetsController::resetEntrySheetToFroms()
{
    resetEntrySheetList(ToFrom);
}

void LGREntrySheetsController::resetEntrySheetDescriptions()
{
    resetEntrySheetList(Description);
}

void LGREntrySheetsController::resetEntrySheetCategories()
{
    resetEntrySheetList(Category);
}

void LGREntrySheetsController::resetEntrySheetLists()
{
    resetEntrySheetToFroms();
    resetEntrySheetDescriptions();
    resetEntrySheetCategories();
}

// ---- Data source and delegate of the boxes and cells ------------------------------------------------------------

int LGREntrySheetsController::splitLineOfComboBoxCell(QKComboBoxCell* cell) const
{
    if (!cell || !editEntryDictionary)
        return -1;
    const int index = LGRSplitLines::lineOfControl(cell);
    // A control can outlast its row, so its number is checked against the lines there are now. The
    // answer -1 stands both for a box of the sheet and for a row that is gone;
    // numberOfItemsInComboBoxCell tells them apart by the "splitRow" property.
    return index >= 0 && index < editEntryDictionary->splitLineItems.size() ? index : -1;
}

std::optional<int> LGREntrySheetsController::numberOfItemsInComboBoxCell(QKComboBoxCell* cell)
{
    const Kind kind = kindOfCell(cell);
    if (kind == NoKind)
        return 0;
    // A cell whose row was removed has no list.
    if (cell->property("splitRow").isValid() && splitLineOfComboBoxCell(cell) < 0)
        return 0;
    return static_cast<int>(entrySheetList(kind, nullptr, splitLineOfComboBoxCell(cell)).size());
}

std::optional<QVariant> LGREntrySheetsController::objectValueForItemAtIndex(QKComboBoxCell* cell, int index)
{
    const QStringList list = entrySheetList(kindOfCell(cell), nullptr, splitLineOfComboBoxCell(cell));
    // An index outside the present list gives an empty text instead of reading past its end, also
    // when the cell has no kind and therefore no list.
    if (index < 0 || index >= list.size())
        return QVariant(QString());
    return QVariant(list.at(index));
}

std::optional<QString> LGREntrySheetsController::completedString(QKComboBoxCell* cell, const QString& typed)
{
    const Kind kind = kindOfCell(cell);
    // Having a "splitRow" property is what makes a control a split line's cell, and that decides
    // the answer when nothing matches.
    const bool inLine = cell->property("splitRow").isValid();
    return LGREntrySheetCompletion::completedString(
        kind, entrySheetList(kind, nullptr, splitLineOfComboBoxCell(cell)), typed, inLine);
}

std::optional<int> LGREntrySheetsController::indexOfItemWithStringValue(QKComboBoxCell* cell, const QString& text)
{
    return LGREntrySheetCompletion::indexOfItemWithStringValue(
        entrySheetList(kindOfCell(cell), nullptr, splitLineOfComboBoxCell(cell)), text);
}

std::optional<int> LGREntrySheetsController::indentationForItemAtIndex(QKComboBoxCell* cell, int index)
{
    if (!LGRPreferences::sharedPreferences()->showMatchingItemsInEntryDetailMenus())
        return 0;
    const QStringList list = entrySheetList(kindOfCell(cell), nullptr, splitLineOfComboBoxCell(cell));
    // Grouped lists begin with a header and the full list does not, so the first row tells them
    // apart. In a grouped list row 0 is the header with 0, and a match in row 1 is set in by 8.
    if (index < 0 || index >= list.size() || list.isEmpty() || !isHeader(list.first()))
        return 0;
    return isHeader(list.at(index)) ? 0 : 8;
}

std::optional<bool> LGREntrySheetsController::comboBoxCellShouldAutomaticallyPopUp(QKComboBoxCell* cell)
{
    if (!LGRPreferences::sharedPreferences()->automaticallyPopUpEntryDetailMenus() || !cell->hasFocus())
        return false;
    const QStringList list = entrySheetList(kindOfCell(cell), nullptr, splitLineOfComboBoxCell(cell));
    // A list holding just the "No items matching" header has nothing to pick, so it does not open
    // by itself.
    return !(list.size() == 1 && isHeader(list.first()));
}

std::optional<bool> LGREntrySheetsController::comboBoxCellShouldAutomaticallyDismiss(QKComboBoxCell* cell)
{
    // Being the exact opposite of the pop-up answer, this closes the list once typing leaves no
    // match, and also when the cell has lost the focus.
    return !comboBoxCellShouldAutomaticallyPopUp(cell).value_or(true);
}

void LGREntrySheetsController::comboBoxCellWillPopUp(QKComboBoxCell* cell)
{
    const Kind kind = kindOfCell(cell);
    // An automatic completion is left out: with "Gro" completed to "Groceries", both the filter
    // and the highlight go by "Gro".
    const QString typed = LGREntrySheetBoxes::typedPart(cell);
    if (kind != NoKind) {
        // The items matching what is typed when asked for, else the whole list.
        const bool matching = LGRPreferences::sharedPreferences()->showMatchingItemsInEntryDetailMenus();
        // The result is dropped because the call is made for the cache it leaves behind, from
        // which the reload below reads its rows.
        entrySheetList(kind, matching ? &typed : nullptr, splitLineOfComboBoxCell(cell));
        // The list's rows are read again: a cell made after its list was built has none yet.
        cell->reloadData();
    }
    cell->setSubstringToHighlight(typed);
}

// Runs on each edit by the user: it first completes a category ended with a colon, then rebuilds
// the matching list, and last sets the highlight. The completion has to come first because it can
// change the text the other two steps use.
void LGREntrySheetsController::comboBoxTextEdited(QKComboBoxCell* cell)
{
    const Kind kind = kindOfCell(cell);
    if (kind == NoKind)
        return;
    const int line = splitLineOfComboBoxCell(cell);
    // In a box the text must have grown past the last matched one. After "Auto", typing "Auto:"
    // gives 5 against 4 and completes; deleting from "Auto:F" back to "Auto:" gives 5 against 6
    // and leaves the text alone. A split line's cell has no such test.
    if (kind == Category && cell->text().endsWith(QLatin1Char(':'))
        && (line >= 0 || cell->text().size() > lastEntrySheetCategoriesStringToMatch.size())) {
        // "Auto:" completes to the first category starting with "Auto", followed by ":".
        const QString completed = LGREntrySheetCompletion::completedString(
            kind, entrySheetList(kind, nullptr, line), cell->text(), true);
        // Without a match the typed text comes back unchanged and nothing is set. setText does not
        // emit textEdited, so this handler is not entered again.
        if (completed != cell->text())
            cell->setText(completed);
    }
    QString typed = LGREntrySheetBoxes::typedPart(cell);
    // The colon is dropped before the text is remembered, so "Auto:" and "Auto" share one list and
    // the length comparison above works on trimmed text.
    if (kind == Category)
        typed = categoryMatchText(typed);
    if (LGRPreferences::sharedPreferences()->showMatchingItemsInEntryDetailMenus()) {
        entrySheetList(kind, &typed, line);
        cell->reloadData();
    }
    cell->setSubstringToHighlight(typed);
}

// ---- The replace offer ------------------------------------------------------------------------------------------

namespace {

// Categories and untagged cells map to None, which the replacing method refuses before it asks the
// user anything.
LGRReplaceAllSpellings::Kind replaceKind(LGREntrySheetCompletion::Kind kind)
{
    switch (kind) {
    case LGREntrySheetCompletion::ToFrom:
        return LGRReplaceAllSpellings::Kind::ToFrom;
    case LGREntrySheetCompletion::Description:
        return LGRReplaceAllSpellings::Kind::Description;
    default:
        return LGRReplaceAllSpellings::Kind::None;
    }
}

} // namespace

std::optional<bool> LGREntrySheetsController::shouldPresentReplaceOptionForString(
    const QString& text, LGREntryDetailComboBoxCell* cell)
{
    if (!document() || !editEntry || !editEntry->account() || text.isEmpty())
        return false;
    // While the cell's list is open the preference is not consulted; with the list closed the
    // offer depends on it.
    if (!cell->editorListIsShowing() && !LGRPreferences::sharedPreferences()->askToChangeCaseInEntryDetails())
        return false;
    // The account of the entry (or schedule) being edited: other accounts, even a transfer's other side, keep
    // their own spellings.
    return LGRReplaceAllSpellings::accountHoldsOtherSpellings(*editEntry->account(), replaceKind(kindOfCell(cell)), text);
}

std::optional<QString> LGREntrySheetsController::replaceMessageForEntryDetailComboBoxCell(
    LGREntryDetailComboBoxCell*, const QString& text)
{
    return LGRReplaceAllSpellings::buttonTitle(text);
}

std::optional<QString> LGREntrySheetsController::replaceButtonToolTipForEntryDetailComboBoxCell(
    LGREntryDetailComboBoxCell*, const QString& text)
{
    return LGRReplaceAllSpellings::buttonToolTip(text);
}

// Spreads the spelling given by the cell over the account after the user confirms it. All the
// refusals come before the first change, and the completion lists, the modified mark and the
// register are refreshed only when the replacement was stored.
void LGREntrySheetsController::entryDetailComboBoxCellDidReplaceWithString(
    LGREntryDetailComboBoxCell* cell, const QString& text)
{
    LGRAccountsDocument* doc = document();
    const LGRReplaceAllSpellings::Kind kind = replaceKind(kindOfCell(cell));
    if (!doc || text.isEmpty() || !editEntry || !editEntry->account() || kind == LGRReplaceAllSpellings::Kind::None)
        return;
    // Declining here leaves everything as it was, including a pending save or sync, which is
    // cancelled only afterwards.
    if (!LGREntryDetailComboBoxCell::confirmReplacement(LGRReplaceAllSpellings::confirmationStatement(kind, text)))
        return;
    LGRAccount& account = *editEntry->account();
    // The open lines exist in the sheet's dictionary until the sheet is stored, so they are handed
    // over separately from the account.
    QList<QVariantMap>* openLines = editEntryDictionary ? &editEntryDictionary->splitLineItems : nullptr;
    sheetHost->cancelSaveOrSync();
    LGRReplaceAllSpellings::Outcome outcome;
    // The outcome is declared outside the lambda because the steps below still have to test it.
    LGRRunShowingErrors(nullptr, [&] {
        outcome = LGRReplaceAllSpellings::replace(*doc, account, kind, text, openLines);
        return outcome.stored;
    });
    if (LGREntrySheet* sheet = editSheet()) {
        // The rows are redrawn in place: a reset of the model would take away the cell editor that asked, while it
        // is still in its button's handler.
        LGRSplitTableModel* model = splitModel(*sheet);
        const auto redrawLines = [model] {
            // An empty table has no last row to name, as rowCount() - 1 would be -1.
            if (model->rowCount() > 0)
                Q_EMIT model->dataChanged(model->index(0, 0), model->index(model->rowCount() - 1, model->columnCount() - 1));
        };
        if (!outcome.stored) {
            redrawLines();
            return;
        }
        // None was refused above, so whatever is not to/from is a description here.
        LGREntryDetailComboBoxCell* field = kind == LGRReplaceAllSpellings::Kind::ToFrom ? sheet->Party_Box : sheet->Description_Box;
        // The box changes only if it holds the same name apart from case: "corner shop" becomes
        // "Corner Shop", while a different name stays.
        if (field && QKCFStringCompare(field->text(), text, QKStringCompareOptions(QKCompareCaseInsensitive | QKCompareLocalized)) == 0)
            field->setText(text);
        redrawLines();
    }
    if (!outcome.stored)
        return;
    // This follows the update of the box because candidates reads the boxes' texts; resetting
    // earlier could build a list with the old spelling again.
    resetEntrySheetLists();
    sheetHost->updateLastModifiedDate();
    sheetHost->entriesRespelled();
}
