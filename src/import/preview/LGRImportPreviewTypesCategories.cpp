// The preview standing in for the account and the document: the types the import adds, the working category tree,
// the in-use tests of the commit, the payee memory of the sheets, and the list's Types and Categories menus.

#include "import/preview/LGRImportPreviewController.h"

#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRCategory.h"
#include "platform/LWClock.h"

#include <QCoreApplication>
#include <QSet>
#include <algorithm>

namespace {
// Answers lookups of types and categories from the preview's own m_types and m_categories, and
// builds the menus that assign them. Types are split into a debit and a deposit side, and both
// lookup by name and the type menu keep to one side. Menu building and assignment are separate
// steps: the menu methods return items with their check marks, and setTypeOfEntries or
// setCategoryOfRows applies a choice. The in-use tests look at m_entriesToImport, while the payee
// search goes through all of m_entries.
QString noneTitle()
{
    return QCoreApplication::translate("LGRImportPreviewController", "None");
}

std::shared_ptr<LGRAccountEntryType> typeWithNameOnSide(
    const LGRAccountEntryTypeList& types, const QString& name, bool deposit)
{
    // Holds the first match that differs only in case, while the search goes on for an exact one.
    // With "atm" and "ATM" in the list, "ATM" finds the second and "Atm" finds the first.
    std::shared_ptr<LGRAccountEntryType> ignoringCase;
    for (const auto& type : types) {
        if (type->isDeposit() != deposit)
            continue;
        const QString typeName = type->name();
        if (typeName == name)
            return type;
        if (!ignoringCase && typeName.compare(name, Qt::CaseInsensitive) == 0)
            ignoringCase = type;
    }
    return ignoringCase;
}
} // namespace

LGRAccountEntryTypeList LGRImportPreviewController::debitTypes() const
{
    LGRAccountEntryTypeList list;
    for (const auto& type : m_types)
        if (!type->isDeposit())
            list.append(type);
    return list;
}

LGRAccountEntryTypeList LGRImportPreviewController::depositTypes() const
{
    LGRAccountEntryTypeList list;
    for (const auto& type : m_types)
        if (type->isDeposit())
            list.append(type);
    return list;
}

std::shared_ptr<LGRAccountEntryType> LGRImportPreviewController::DebitTypeWithName(const QString& name) const
{
    return typeWithNameOnSide(m_types, name, false);
}

std::shared_ptr<LGRAccountEntryType> LGRImportPreviewController::DepositTypeWithName(const QString& name) const
{
    return typeWithNameOnSide(m_types, name, true);
}

std::shared_ptr<LGRAccountEntryType> LGRImportPreviewController::typeWithIdee(const UIID& idee) const
{
    if (QKIdeeIsNull(idee))
        return nullptr;
    // The preview's types are searched first and the account's only if none matches. Without an
    // account an unknown identifier gives null.
    for (const auto& type : m_types)
        if (type->idee() == idee)
            return type;
    return m_account ? m_account->typeWithIdee(idee) : nullptr;
}

QList<LGRImportPreviewMenuItem> LGRImportPreviewController::TypeMenuItemsForEntry(const LGRImportEntry* entry) const
{
    if (!entry)
        return {};
    const bool debit = entry->isDebit();
    LGRAccountEntryTypeList gathered;
    if (m_account)
        gathered = debit ? m_account->debitTypes() : m_account->depositTypes();
    // The account's types go in before the preview's, and the stable sort keeps that order where
    // two names compare equal.
    gathered.append(debit ? debitTypes() : depositTypes());
    std::stable_sort(
        gathered.begin(), gathered.end(), [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
    QList<LGRImportPreviewMenuItem> items;
    const bool noType = QKIdeeIsNull(entry->type());
    for (const auto& type : gathered) {
        LGRImportPreviewMenuItem item;
        item.title = type->name();
        item.type = type;
        // An entry whose type is set but not among the gathered ones gets no check mark, not even
        // on None.
        item.checked = !noType && type->idee() == entry->type();
        items.append(item);
    }
    // The separator sets None apart, so it is left out when there are no types above it.
    if (!items.isEmpty()) {
        LGRImportPreviewMenuItem separator;
        separator.separator = true;
        items.append(separator);
    }
    LGRImportPreviewMenuItem none;
    none.title = noneTitle();
    none.tag = 0;
    none.checked = noType;
    items.append(none);
    return items;
}

// A null type stands for the None item and clears the type. All selected entries get the same
// stamp.
void LGRImportPreviewController::setTypeOfEntries(
    const std::shared_ptr<LGRAccountEntryType>& type, const LGRImportEntryList& selected)
{
    const double now = LWClock::timeIntervalSinceReferenceDate();
    for (const auto& entry : selected) {
        entry->setActualType(type);
        entry->setModifiedDates(now);
    }
}

// Searches the working tree only. Unlike typeWithIdee it does not turn to the account, so the
// category must already be in m_categories.
std::shared_ptr<LGRCategory> LGRImportPreviewController::categoryWithIdee(const UIID& idee) const
{
    if (QKIdeeIsNull(idee))
        return nullptr;
    for (const auto& category : m_categories.allCategories())
        if (category->idee() == idee)
            return category;
    return nullptr;
}

QStringList LGRImportPreviewController::allCategoriesFullNames()
{
    QStringList names;
    for (const auto& category : allCategories())
        names.append(category->fullName());
    return names;
}

// An entry counts by its own category as well as by those of its split lines. The category's
// children are not considered here; categoryChildrenAreInUse tests them separately.
bool LGRImportPreviewController::categoryIsInUse(const LGRCategory* category) const
{
    if (!category)
        return false;
    const UIID idee = category->idee();
    for (const auto& entry : m_entriesToImport) {
        if (entry->category() == idee)
            return true;
        for (const auto& line : entry->splitLineItems())
            if (line->category() == idee)
                return true;
    }
    return false;
}

bool LGRImportPreviewController::categoryChildrenAreInUse(const LGRCategory* category) const
{
    if (!category)
        return false;
    const LGRCategoryList children = category->allChildren();
    return std::any_of(children.cbegin(), children.cend(), [&](const auto& child) { return categoryIsInUse(child.get()); });
}

UIID LGRImportPreviewController::lastCategoryForToFromExceptInEntry(
    const QString& toFrom, const LGRAccountEntry* except) const
{
    if (toFrom.isEmpty())
        return LGRNewRandomIdee();
    // Sorts a copy, so the order of m_entries stays as it is. Entries with equal dates keep their
    // order from the list.
    LGRImportEntryList sorted = m_entries;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const auto& a, const auto& b) { return a->userModifiedDateIsGreaterThan_Reversed(*b) < 0; });
    for (const auto& entry : std::as_const(sorted)) {
        // Compared by address, so another entry with the same content still takes part.
        if (entry.get() == except)
            continue;
        // The first match in the sorted order decides, even if that entry has no category. Its own
        // payee comes before those of its split lines, which are tried from the last to the first.
        if (entry->toFrom().compare(toFrom, Qt::CaseInsensitive) == 0)
            return entry->category();
        const auto& lines = entry->splitLineItems();
        for (auto it = lines.crbegin(); it != lines.crend(); ++it)
            if ((*it)->toFrom().compare(toFrom, Qt::CaseInsensitive) == 0)
                return (*it)->category();
    }
    return LGRNewRandomIdee();
}

QList<LGRImportPreviewMenuItem> LGRImportPreviewController::categoryMenuItems(const QList<LGRImportPreviewRow>& selection)
{
    QList<LGRImportPreviewMenuItem> items;
    for (const auto& category : allCategories()) {
        LGRImportPreviewMenuItem item;
        item.title = category->fullName();
        item.category = category;
        items.append(item);
    }
    LGRImportPreviewMenuItem none;
    none.title = noneTitle();
    none.tag = 0;
    items.append(none);
    // The items are created unchecked, and the check marks come from the same routine that can
    // update an existing menu for a new selection.
    syncCategoryMenuItems(items, selection);
    return items;
}

// Several items can be checked at once: rows with Food, Rent and no category check both names and
// None. An empty selection checks nothing.
void LGRImportPreviewController::syncCategoryMenuItems(
    QList<LGRImportPreviewMenuItem>& items, const QList<LGRImportPreviewRow>& selection) const
{
    QSet<const LGRCategory*> used;
    bool someWithout = false;
    for (const auto& row : selection) {
        // A row that has a split line counts with the line's category and not with that of its
        // entry. An identifier that matches no category counts as None.
        const UIID idee = row.line ? row.line->category() : (row.entry ? row.entry->category() : LGRNewRandomIdee());
        if (const auto category = categoryWithIdee(idee))
            used.insert(category.get());
        else
            someWithout = true;
    }
    for (auto& item : items) {
        if (item.separator)
            continue;
        // Categories are compared by address, so the items must hold the same objects that
        // categoryWithIdee finds. If the categories are replaced by new objects, the menu has to
        // be built again.
        item.checked = item.category ? used.contains(item.category.get()) : someWithout;
    }
}

void LGRImportPreviewController::setCategoryOfRows(
    const std::shared_ptr<LGRCategory>& category, const QList<LGRImportPreviewRow>& selection)
{
    const double now = LWClock::timeIntervalSinceReferenceDate();
    for (const auto& row : selection) {
        // For a row with a split line only that line is changed, and the entry keeps its own
        // category.
        if (row.line) {
            row.line->setCategory(category ? category->idee() : LGRNewRandomIdee());
        } else if (row.entry) {
            row.entry->setActualCategory(category);
            row.entry->setModifiedDates(now);
        }
    }
}
