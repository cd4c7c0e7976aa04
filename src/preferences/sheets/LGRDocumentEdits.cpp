/*
 * Keeps a sheet's pending changes as editable copies and writes them to the document in one go.
 * fill copies the categories and currencies; the add, rename, move and remove methods then work on
 * those copies, while removed categories, substitutions and the password choice are recorded for
 * later. Removing categories in use goes through replacementRequest first, and its answer comes
 * back to removeCategories with the same selection. LGRSaveDocumentEdits replays the records
 * inside a savepoint, hands the copies to the document and puts its memory back on failure; cancel
 * restores the idee counter that fill saved.
 */
#include "preferences/sheets/LGRDocumentEdits.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "platform/LWClock.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// Null when the category is not of the editable kind; editingList relies on this to leave such
// items out.
LGREditingCategoryPtr editing(const std::shared_ptr<LGRCategory>& category)
{
    return std::dynamic_pointer_cast<LGREditingAccountEntryCategory>(category);
}

QList<LGREditingCategoryPtr> editingList(const LGRCategoryList& list)
{
    QList<LGREditingCategoryPtr> result;
    for (const auto& item : list)
        if (auto copy = editing(item))
            result.append(copy);
    return result;
}

QString categoryWord()
{
    return QCoreApplication::translate("LGRPreferencesSheet", "Category");
}

// The comparison is used as a three-way result: negative puts a first, and equal names give false
// both ways, as stable_sort requires.
bool sortByName(const LGREditingCategoryPtr& a, const LGREditingCategoryPtr& b)
{
    return a->nameIsGreaterThan(*b) < 0;
}

} // namespace

// ---- Filling -----------------------------------------------------------------------------------------------------

void LGRDocumentEdits::fill(LGRAccountsDocument& document)
{
    // Kept so addCategory can draw new idees from the document. Everything gathered earlier is
    // dropped, so a second fill starts afresh.
    m_document = &document;
    categories.clear();
    removedCategories.clear();
    categorySubstitutions.clear();
    currencies.clear();
    currency.reset();
    passwordChange = PasswordChange::Unchanged;
    passwordDigest.clear();

    // Must come before addCategory draws any idee, so that cancel can return the counter to where
    // it stood when the sheet was filled.
    document.ideeGenerator().saveCounter();
    for (const auto& category : std::as_const(document.categories())) {
        const QVariantMap dictionary = category->asDictionary();
        if (dictionary.isEmpty())
            continue;
        auto copy = LGREditingAccountEntryCategory::editingCategoryWithDictionary(dictionary);
        if (!copy)
            continue;
        // Usage is asked of the document once, here, for the copy and its descendants.
        // categoriesInUse later reads these flags and does not go back to the document.
        copy->setInUse(document.categoryIsInUse(copy.get()));
        for (const auto& child : copy->allChildren())
            if (auto editingChild = editing(child))
                editingChild->setInUse(document.categoryIsInUse(editingChild.get()));
        categories.append(copy);
    }

    originalBaseCurrency = document.currency();
    for (const auto& original : std::as_const(document.currencies())) {
        auto copy = std::make_shared<LGREditingCurrency>(original->asDictionary());
        copy->setInUse(document.currencyIsInUse(original.get()));
        // The link to the original object lets the save find the copy for each account's currency
        // even after the code has been edited.
        copy->setOriginal(original);
        currencies.append(copy);
        // The copy is a new object, so the base is recognised by its code. Without a base in the
        // document, currency stays null.
        if (originalBaseCurrency && original->code() == originalBaseCurrency->code())
            currency = copy;
    }
}

// Undoes the one thing fill and addCategory touch in the document itself. With the document
// forgotten, a later addCategory falls back to random idees.
void LGRDocumentEdits::cancel(LGRAccountsDocument& document)
{
    document.ideeGenerator().restoreCounter();
    m_document = nullptr;
}

// ---- Category tree -----------------------------------------------------------------------------------------------

QList<LGREditingCategoryPtr> LGRDocumentEdits::flatCategories() const
{
    QList<LGREditingCategoryPtr> flat;
    for (const auto& category : categories) {
        flat.append(category);
        flat.append(editingList(category->allChildren()));
    }
    return flat;
}

LGREditingCategoryPtr LGRDocumentEdits::categoryWithIdee(const UIID& idee) const
{
    for (const auto& category : flatCategories())
        if (category->idee() == idee)
            return category;
    return nullptr;
}

// The list includes the category itself, so callers that compare names have to skip it. A null or
// top-level category gives the top-level list.
QList<LGREditingCategoryPtr> LGRDocumentEdits::siblingsOf(const LGREditingCategoryPtr& category) const
{
    if (category)
        if (auto parent = category->parent())
            return editingList(parent->children());
    return categories;
}

LGREditingCategoryPtr LGRDocumentEdits::addCategory(const QList<LGREditingCategoryPtr>& selection)
{
    auto made = std::make_shared<LGREditingAccountEntryCategory>();
    made->setIdee(m_document ? m_document->nextIdee() : LGRNewRandomIdee());
    made->setModifiedDate(LWClock::timeIntervalSinceReferenceDate());

    // The new category goes beside the shallowest selected one. Because the test is <=, the last
    // of several equally shallow ones wins: depths 2, 1, 1 pick the third.
    LGREditingCategoryPtr anchor;
    for (const auto& selected : selection)
        if (!anchor || selected->parents().size() <= anchor->parents().size())
            anchor = selected;

    // The name is chosen among the siblings it will have, before it joins them (a child joins in name order).
    const auto parent = anchor ? editing(anchor->parent()) : nullptr;
    const QList<LGREditingCategoryPtr> siblings = parent ? editingList(parent->children()) : categories;
    QString name = categoryWord();
    // Tries the bare word first, then numbers from 1. With "Category" and "Category 1" already
    // among the siblings, the loop runs twice and stops at "Category 2".
    for (int number = 1; std::any_of(siblings.begin(), siblings.end(),
             [&](const LGREditingCategoryPtr& sibling) { return sibling->name() == name; });
         ++number)
        name = QStringLiteral("%1 %2").arg(categoryWord()).arg(number);
    made->setName(name);

    if (parent) {
        parent->addChild(made);
    } else if (anchor) {
        // Inserted right after the anchor, or at the end if the anchor is not found; as the sort
        // is stable, this place only decides the order among names that sort as equal.
        const qsizetype at = categories.indexOf(anchor);
        categories.insert(at < 0 ? categories.size() : at + 1, made);
        std::stable_sort(categories.begin(), categories.end(), sortByName);
    } else {
        categories.append(made);
        std::stable_sort(categories.begin(), categories.end(), sortByName);
    }
    return made;
}

// Blank is judged on the trimmed name, but the duplicate test uses the name as given, ignoring
// case. The category itself is skipped, so changing "food" to "Food" is allowed. Only siblings
// count: the same name may exist under another parent.
LGRDocumentEdits::NameProblem LGRDocumentEdits::nameProblem(
    const LGREditingCategoryPtr& category, const QString& name) const
{
    if (name.trimmed().isEmpty())
        return NameProblem::Blank;
    if (name.contains(QLatin1Char(':')))
        return NameProblem::Reserved;
    for (const auto& sibling : siblingsOf(category))
        if (sibling != category && sibling->name().compare(name, Qt::CaseInsensitive) == 0)
            return NameProblem::Duplicate;
    return NameProblem::None;
}

bool LGRDocumentEdits::renameCategory(const LGREditingCategoryPtr& category, const QString& name)
{
    // A refused name leaves both the name and the modification date untouched. An accepted one
    // does not move the category in its list; the order is renewed by sortCategories, which the
    // save calls.
    if (!category || nameProblem(category, name) != NameProblem::None)
        return false;
    category->setName(name);
    category->setModifiedDate(LWClock::timeIntervalSinceReferenceDate());
    return true;
}

void LGRDocumentEdits::sortCategories()
{
    std::stable_sort(categories.begin(), categories.end(), sortByName);
    for (const auto& category : std::as_const(categories))
        category->sortChildren();
}

// ---- Removing ----------------------------------------------------------------------------------------------------

QList<LGREditingCategoryPtr> LGRDocumentEdits::removalSelection(const QList<LGREditingCategoryPtr>& actualSelection)
{
    // A child selected together with its parent is dropped, since it goes with the parent anyway:
    // selecting Car and its child Fuel leaves only Car. Works on a copy because the loop walks the
    // original list.
    QList<LGREditingCategoryPtr> selection = actualSelection;
    for (const auto& category : actualSelection)
        for (const auto& child : category->children())
            selection.removeAll(editing(child));
    return selection;
}

bool LGRDocumentEdits::removesEveryTopLevelCategory(const QList<LGREditingCategoryPtr>& selection) const
{
    // The empty check is needed because all_of is true for an empty list, which would report a
    // sheet without categories as losing all of them.
    return !categories.isEmpty()
        && std::all_of(categories.begin(), categories.end(),
            [&](const LGREditingCategoryPtr& category) { return selection.contains(category); });
}

// Walks each selected category and then its descendants, since removing a category takes its
// subtree along. The contains test keeps a category reached twice, through itself and through a
// selected ancestor, from being listed twice. The resulting order matters: replacement answers are
// matched to it by index.
QList<LGREditingCategoryPtr> LGRDocumentEdits::categoriesInUse(const QList<LGREditingCategoryPtr>& selection)
{
    QList<LGREditingCategoryPtr> used;
    auto take = [&](const LGREditingCategoryPtr& category) {
        if (category && category->inUse() && !used.contains(category))
            used.append(category);
    };
    for (const auto& category : selection) {
        take(category);
        for (const auto& child : editingList(category->allChildren()))
            take(child);
    }
    return used;
}

std::optional<LGRCategoryReplacementRequest> LGRDocumentEdits::replacementRequest(
    const QList<LGREditingCategoryPtr>& selection) const
{
    const QList<LGREditingCategoryPtr> used = categoriesInUse(selection);
    // No request means nothing has to be asked, and removeCategories can be called without an
    // answer.
    if (used.isEmpty())
        return std::nullopt;
    QSet<UIID> removed;
    for (const auto& category : selection)
        removed.insert(category->idee());
    LGRCategoryReplacementRequest request;
    for (const auto& top : categories) {
        if (removed.contains(top->idee()))
            continue;
        request.categories.append(top);
        // Descendants of a removed category go with it.
        QList<LGREditingCategoryPtr> stack = editingList(top->children());
        // Reversing before pushing makes takeLast visit children in list order, each followed by
        // its own subtree. For children B and C the stack is C, B: B comes off first, its children
        // go on top, and C waits until they are done.
        std::reverse(stack.begin(), stack.end());
        while (!stack.isEmpty()) {
            const auto next = stack.takeLast();
            if (removed.contains(next->idee()))
                continue;
            request.categories.append(next);
            QList<LGREditingCategoryPtr> children = editingList(next->children());
            std::reverse(children.begin(), children.end());
            stack.append(children);
        }
    }
    // One fresh idee fills each new-category slot as a starting value, so the old and new lists
    // have equal length and pair up by index.
    const UIID none = LGRNewRandomIdee();
    for (const auto& category : used) {
        request.oldCategories.append(category->fullName());
        request.newCategories.append(none);
    }
    return request;
}

void LGRDocumentEdits::removeCategories(
    const QList<LGREditingCategoryPtr>& selection, const std::optional<LGRCategoryReplacementRequest>& answered)
{
    // Has to run before the loop below detaches anything, and with the selection the request was
    // built from: categoriesInUse is computed again here, and its order must match the answer's.
    if (answered) {
        LGRCategorySubstitution substitution;
        substitution.oldCategories = categoriesInUse(selection);
        substitution.newCategories = answered->newCategories;
        // An answer shorter than the used categories is padded and a longer one cut, so every old
        // category has a partner at its index.
        substitution.newCategories.resize(substitution.oldCategories.size(), LGRNewRandomIdee());
        // A chosen replacement will take over entries on saving, so it counts as in use from now
        // on; removing it later in the same sheet then asks for a replacement too.
        for (const UIID& chosen : std::as_const(substitution.newCategories))
            for (const auto& candidate : answered->categories)
                if (auto remaining = editing(candidate); remaining && remaining->idee() == chosen)
                    remaining->setInUse(true);
        categorySubstitutions.append(substitution);
    }
    for (const auto& category : selection) {
        if (auto parent = category->parent())
            parent->removeChild(category);
        else
            categories.removeAll(category);
        // The removed object is kept with its subtree, because the save needs the idees of the
        // category and of its descendants.
        removedCategories.append(category);
    }
}

// ---- Moving ------------------------------------------------------------------------------------------------------

LGRDocumentEdits::DropProblem LGRDocumentEdits::dropProblem(
    const QList<LGREditingCategoryPtr>& dragged, const LGREditingCategoryPtr& target) const
{
    // A null target stands for the top level. The checks run for each dragged category in turn and
    // the first problem found is returned, so a mixed selection is refused as a whole.
    if (dragged.isEmpty())
        return DropProblem::Empty;
    // If a dragged category is among the target's ancestors, the move would put it inside its own
    // subtree and make a cycle.
    const LGRCategoryList ancestors = target ? target->parents() : LGRCategoryList();
    for (const auto& category : dragged) {
        if (!target && !category->parent())
            return DropProblem::AlreadyThere;
        if (target && category == target)
            return DropProblem::IntoItself;
        if (target && category->parent() == target)
            return DropProblem::AlreadyThere;
        if (ancestors.contains(category))
            return DropProblem::IntoItself;
    }
    // Names that would meet in the destination, ignoring case.
    QList<LGREditingCategoryPtr> moving;
    // Only categories without a dragged ancestor move by themselves; the others travel inside that
    // ancestor and cannot clash in the destination.
    for (const auto& category : dragged) {
        const LGRCategoryList above = category->parents();
        if (std::none_of(dragged.begin(), dragged.end(),
                [&](const LGREditingCategoryPtr& other) { return above.contains(other); }))
            moving.append(category);
    }
    QList<LGREditingCategoryPtr> destination = target ? editingList(target->children()) : categories;
    // Each category joins the list once it passes, so dragged ones are also checked against each
    // other: "Food" from one parent and "food" from another collide even in an empty target.
    for (const auto& category : moving) {
        for (const auto& other : std::as_const(destination))
            if (other != category && other->name().compare(category->name(), Qt::CaseInsensitive) == 0)
                return DropProblem::DuplicateNames;
        destination.append(category);
    }
    return DropProblem::None;
}

bool LGRDocumentEdits::moveCategories(const QList<LGREditingCategoryPtr>& dragged, const LGREditingCategoryPtr& target)
{
    if (dropProblem(dragged, target) != DropProblem::None)
        return false;
    const double now = LWClock::timeIntervalSinceReferenceDate();
    // Skipping a category whose ancestor is dragged keeps the subtree whole; moving it separately
    // would flatten it into the target. It stays below that ancestor after the move, so the test
    // holds whatever the order of the selection.
    for (const auto& category : dragged) {
        const LGRCategoryList above = category->parents();
        if (std::any_of(dragged.begin(), dragged.end(),
                [&](const LGREditingCategoryPtr& other) { return above.contains(other); }))
            continue;
        if (auto parent = category->parent()) {
            parent->removeChild(category);
            // A null parent is how the rest of the code recognises a top-level category, so the
            // old one must not linger when there is no target.
            category->setParent(nullptr);
        } else {
            categories.removeAll(category);
        }
        if (target)
            target->addChild(category);
        else
            categories.append(category);
        category->setModifiedDate(now);
    }
    // Categories moved to the top level were simply appended, so name order is restored once after
    // all moves.
    sortCategories();
    return true;
}

// ---- Currencies --------------------------------------------------------------------------------------------------

void LGRDocumentEdits::rebase(const LGREditingCurrencyPtr& base)
{
    // A base that is null or has an unusable rate changes nothing, which also keeps the division
    // below from running on such a rate.
    if (!base || !LGRCurrency::isUsableRate(base->rate()))
        return;
    // Dividing every rate by the new base's keeps the ratios between currencies. With rates 1, 2
    // and 4 and the second as the new base, they become 0.5, 1 and 2; the third is still worth
    // four times the first in rate. The base itself is set last, to exactly 1.
    const double divisor = base->rate();
    for (const auto& other : std::as_const(currencies))
        if (other != base)
            other->setRate(other->rate() / divisor);
    base->setRate(1.0);
    currency = base;
}

LGRDocumentEdits::CurrencyRemoval LGRDocumentEdits::removeCurrencies(QList<int> rows, const LGREditingCurrencyPtr& newBase)
{
    // Sorted, unique and in range, which the size comparison and the removal below depend on: rows
    // 3, 1, 1 and 9 of four currencies become 1 and 3.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([&](int row) { return row < 0 || row >= currencies.size(); });
    if (rows.isEmpty())
        return CurrencyRemoval::NothingSelected;
    // One currency in use blocks the whole removal. All checks come before the first change, so a
    // refusal leaves rates, base and list as they were.
    for (int row : std::as_const(rows))
        if (currencies.at(row)->inUse())
            return CurrencyRemoval::InUse;
    if (rows.size() == currencies.size())
        return CurrencyRemoval::Everything;
    const bool baseRemoved
        = std::any_of(rows.begin(), rows.end(), [&](int row) { return currencies.at(row) == currency; });
    if (baseRemoved) {
        // The new base has to be in the list and must survive the removal. NeedsNewBase tells the
        // caller to ask for one and call again.
        if (!newBase || !currencies.contains(newBase)
            || std::any_of(rows.begin(), rows.end(), [&](int row) { return currencies.at(row) == newBase; }))
            return CurrencyRemoval::NeedsNewBase;
        // Done while the old currencies are still present, so the new rates are worked out before
        // any row disappears.
        rebase(newBase);
    }
    // From the last row to the first, so that removing one does not shift the rows still to go.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        currencies.removeAt(*it);
    return CurrencyRemoval::Removed;
}

// ---- Password ----------------------------------------------------------------------------------------------------

QString LGRDocumentEdits::passwordPlaceholder()
{
    // Eight bullets. setPasswordFields takes this exact text as a field the user left alone, so a
    // change here alters what counts as unchanged.
    return QString(8, QChar(0x2022));
}

bool LGRDocumentEdits::setPasswordFields(const QString& password, const QString& confirm)
{
    // A mismatch returns before anything is stored, so the previous choice stays in force.
    if (password != confirm)
        return false;
    if (password.isEmpty()) {
        passwordChange = PasswordChange::Remove;
        passwordDigest.clear();
    } else if (password == passwordPlaceholder()) {
        passwordChange = PasswordChange::Unchanged;
        passwordDigest.clear();
    } else {
        passwordChange = PasswordChange::Set;
        // Only the digest is kept in the edits, not the text typed.
        passwordDigest = LGRAccountsDocument::passwordDigest(password);
    }
    return true;
}

// ---- Saving ------------------------------------------------------------------------------------------------------

namespace {

// What the save may change in the document's memory, taken before it starts so a failure can put it back.
struct DocumentMemory {
    struct Line {
        std::shared_ptr<LGRAccountEntrySplitLineItem> item;
        UIID category;
    };
    // An entry or schedule with its category, date and split lines; the pointers are shared with
    // the document, so putBack writes into the live objects.
    struct Record {
        std::shared_ptr<LGRAccountEntry> entry;
        UIID category;
        double modifiedDate;
        QList<Line> lines;
    };
    QList<std::shared_ptr<LGRCategory>> categories;
    QList<std::shared_ptr<LGRCurrency>> currencies;
    std::shared_ptr<LGRCurrency> currency;
    QList<std::pair<std::shared_ptr<LGRAccount>, std::shared_ptr<LGRCurrency>>> accountCurrencies;
    QList<std::pair<std::shared_ptr<LGRAccount>, double>> accountDates;
    QList<Record> records;
    QByteArray password;

    // The record is built first and kept only if the entry or one of its lines uses a touched
    // category. All lines are then kept, not just the matching ones.
    void takeRecord(const std::shared_ptr<LGRAccountEntry>& entry, const QSet<UIID>& touched)
    {
        bool uses = touched.contains(entry->category());
        Record record { entry, entry->category(), entry->modifiedDate(), {} };
        for (const auto& item : entry->splitLineItems()) {
            record.lines.append({ item, item->category() });
            uses = uses || touched.contains(item->category());
        }
        if (uses)
            records.append(record);
    }

    void take(LGRAccountsDocument& document, const QSet<UIID>& touched)
    {
        categories = document.categories();
        currencies = document.currencies();
        currency = document.currency();
        password = document.password();
        for (const auto& account : document.accounts()) {
            accountCurrencies.append({ account, account->currency() });
            accountDates.append({ account, account->modifiedDate() });
            // With no category removed or substituted, no entry will change, so the walk through
            // entries and schedules is skipped.
            if (touched.isEmpty())
                continue;
            for (const auto& entry : account->allEntries())
                takeRecord(entry, touched);
            for (const auto& schedule : account->schedules())
                takeRecord(schedule, touched);
        }
    }

    // Restores memory only; the database rows are the savepoint's part. The categories and
    // currencies need just their old lists, because the sheet edited copies and not the originals.
    void putBack(LGRAccountsDocument& document) const
    {
        document.categories() = categories;
        document.recacheAllCategories();
        document.currencies() = currencies;
        document.setCurrency(currency);
        document.setPassword(password);
        for (const auto& [account, accountCurrency] : accountCurrencies)
            account->setCurrency(accountCurrency);
        // After the currencies, so the old date is the one that stands whatever setCurrency does
        // to it.
        for (const auto& [account, date] : accountDates)
            account->setModifiedDate(date);
        for (const auto& record : records) {
            record.entry->setCategory(record.category);
            record.entry->setModifiedDate(record.modifiedDate);
            for (const auto& line : record.lines)
                line.item->setCategory(line.category);
        }
    }
};

void addRemovedIdees(const LGREditingCategoryPtr& category, QList<UIID>& into)
{
    for (const auto& child : category->allChildren())
        into.append(child->idee());
    into.append(category->idee());
}

} // namespace

bool LGRSaveDocumentEdits(LGRAccountsDocument& document, LGRDocumentEdits& edits)
{
    QKInvisibleErrorScope scope;
    sqlite3* db = document.database();
    if (!db)
        return false;

    // Removal records hold only the top of each removed subtree; this widens them to every idee
    // inside it.
    QList<UIID> removedIdees;
    for (const auto& removed : std::as_const(edits.removedCategories))
        addRemovedIdees(removed, removedIdees);
    // Substituted categories are added to the removed ones, so the snapshot covers all entries
    // that the substitutions below may rewrite.
    QSet<UIID> touched(removedIdees.begin(), removedIdees.end());
    for (const auto& substitution : std::as_const(edits.categorySubstitutions))
        for (const auto& old : substitution.oldCategories)
            touched.insert(old->idee());

    // Taken before the first substitution; later, the old categories of the entries would already
    // be gone.
    DocumentMemory before;
    before.take(document, touched);

    const double now = LWClock::timeIntervalSinceReferenceDate();
    const UIID noCategory = LGRMakeIdee(QKNullCreator, 0);
    QKSavepoint savepoint(db, "LGRSaveDocumentEdits");
    bool ok = savepoint.isOpen();

    // Replacements in the order the user chose them, then whatever still refers to a removed category is cleared,
    // each through the document's own substitution so entries, split lines and schedules change in memory, in their
    // rows and in their modification dates together.
    for (const auto& substitution : std::as_const(edits.categorySubstitutions)) {
        // Once a step fails, ok stays false and the later steps are passed over, leaving the
        // clean-up to the end. A missing or null choice means no category.
        for (qsizetype i = 0; ok && i < substitution.oldCategories.size(); ++i) {
            const UIID chosen = i < substitution.newCategories.size() ? substitution.newCategories.at(i) : noCategory;
            ok = document.substituteCategoryIdeeForCategoryIdee(
                QKIdeeIsNull(chosen) ? noCategory : chosen, substitution.oldCategories.at(i)->idee());
        }
    }
    for (qsizetype i = 0; ok && i < removedIdees.size(); ++i)
        ok = document.substituteCategoryIdeeForCategoryIdee(noCategory, removedIdees.at(i));
    // The removed idees are also noted in a table of their own, in the same savepoint as the rest.
    if (ok && !removedIdees.isEmpty())
        ok = document.addIdeesToRemovedTableNamedInSQLite3(removedIdees, QStringLiteral("removedcategories"), db);

    // The tree: the copies become the document's categories.
    if (ok) {
        // Renaming does not reorder, so the tree is sorted before it is handed over. From here on
        // the edits and the document share the same category objects.
        edits.sortCategories();
        QList<std::shared_ptr<LGRCategory>> tree;
        for (const auto& category : std::as_const(edits.categories))
            tree.append(category);
        document.categories() = tree;
        document.recacheAllCategories();
        ok = document.categories_Save(db);
    }

    // The currencies: the copies become the document's, each account follows its currency's copy, and an account
    // whose stored code changed is written (its row names the currency by code).
    if (ok && !edits.currencies.isEmpty()) {
        QList<std::shared_ptr<LGRCurrency>> list;
        for (const auto& copy : std::as_const(edits.currencies))
            list.append(copy);
        document.currencies() = list;
        if (edits.currency)
            document.setCurrency(edits.currency);
        for (const auto& account : document.accounts()) {
            // Matched by object against the copy's original, not by code, since the code may be
            // what changed. Accounts whose currency has no copy are left alone.
            const auto old = account->currency();
            for (const auto& copy : std::as_const(edits.currencies)) {
                if (!old || copy->original() != old)
                    continue;
                account->setCurrency(copy);
                // A changed rate alone leaves the account's row valid; only a changed code, such
                // as EUR edited to EUX, needs a new date and a write.
                if (copy->code() != old->code()) {
                    account->setModifiedDate(now);
                    ok = ok && account->writeToSQLite3(db);
                }
                break;
            }
        }
        ok = ok && document.currencies_Save(db);
    }

    // The password, then `general`, which holds it and the base currency's code.
    if (ok) {
        // Unchanged falls through both branches and leaves the document's password as it is.
        if (edits.passwordChange == LGRDocumentEdits::PasswordChange::Remove)
            document.setPassword(std::nullopt);
        else if (edits.passwordChange == LGRDocumentEdits::PasswordChange::Set)
            document.setPassword(edits.passwordDigest);
        ok = document.general_Save(db);
    }

    // Finishing can itself fail, so its result replaces ok, and the recovery below covers that
    // case along with failed steps.
    ok = savepoint.finish(ok);
    if (!ok) {
        before.putBack(document);
        // A general error is added only when no step has reported its own, so the more precise
        // message is not buried.
        if (!QKErrors::hasActualErrors())
            QKErrors::addErrorNamedDetails(QStringLiteral("unableToExecDatabaseStatement"),
                QString::fromUtf8(sqlite3_errmsg(db)));
        return false;
    }
    // Cleared only on success: a second save does not repeat the substitutions, and after a
    // failure the records remain for another try.
    edits.removedCategories.clear();
    edits.categorySubstitutions.clear();
    return true;
}
