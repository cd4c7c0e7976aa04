/*
 * Turns snapshots of the register's lists into the preference records the document keeps per
 * account, and decides when those records are written out. Column snapshots become column records,
 * which join the selection and sort in a working record whose owned values then go back into the
 * document's copy. Two flags drive saving: one says the current view still has to be copied, the
 * other that records wait to be written. The hooks supply the account, the view and the write;
 * each is tested before use, so any may be empty. The default layout goes to LGRAccountPreferences
 * instead of the document.
 */
#include "register/LGRViewPreferencesStore.h"

#include "document/LGRAccountsDocument.h"

#include <cmath>

namespace {

// These strings are keys in the stored records, and the register's view state reads the tables
// back with the same literals, so changing one orphans the layouts already saved under it.
const QString kEntry = QStringLiteral("entry");
const QString kReconcile = QStringLiteral("reconcile");
const QString kSchedule = QStringLiteral("schedule");
const QString kAllAccounts = QStringLiteral("allAccounts");

QVariantMap columnRecord(const LGRViewColumn& column, bool shown, int index, LGRViewColumnWidths widths)
{
    QVariantMap record;
    record.insert(QStringLiteral("identifier"), column.identifier);
    // Whole widths drop the fraction instead of rounding, so 120.7 is stored as the integer 120;
    // otherwise the double is kept as it is.
    if (widths == LGRViewColumnWidths::whole)
        record.insert(QStringLiteral("width"), qint64(std::trunc(column.width)));
    else
        record.insert(QStringLiteral("width"), column.width);
    record.insert(QStringLiteral("show"), shown);
    record.insert(QStringLiteral("lastIndex"), qint64(index));
    return record;
}

// The record of an entry list: columns, the selected entry index and the selection, keeping the table's sort.
void storeEntryTable(
    LGRAccountPreferences& record, const QString& table, const LGRViewTableSnapshot& view, LGRViewColumnWidths widths)
{
    const QVariantList columns = LGRViewColumnArray(view, widths, LGRViewColumnIndexes::positions);
    // The setter takes sort, selection and columns together, so the sort is read from the record
    // and passed back unchanged.
    record.setSelectedColumnIdentifierSortDescendingSelectedEntryIndexColumnsForTableIdentifier(
        record.selectedColumnIdentifierForTableIdentifier(table), record.sortDescendingForTableIdentifier(table),
        view.selected, columns, table);
    record.setSelectedIdeesForTableIdentifier(view.selectedIdees, table);
}

// The document's record as it stands (made from the default when missing); taken whole, as the stored form's
// key-by-key checks are for what comes from disk. It is changed and handed back at once, and only for the keys the
// register's view owns.
LGRAccountPreferences inMemoryRecord(LGRAccountsDocument& document, const UIID& idee)
{
    LGRAccountPreferences record;
    record.setDictionary(document.accountPreferencesForAccountWithIdee(idee));
    return record;
}

const QString kDisplayExpanded = QStringLiteral("displayExpanded");

} // namespace

// Shown columns come first, then the hidden ones, and positions restart at 0 for the second group:
// three shown and two hidden give lastIndex 0, 1, 2, 0, 1. The index therefore orders columns only
// within their own group, and "show" is needed to tell the groups apart.
QVariantList LGRViewColumnArray(
    const LGRViewTableSnapshot& table, LGRViewColumnWidths widths, LGRViewColumnIndexes indexes, bool withHidden)
{
    QVariantList columns;
    const bool zero = indexes == LGRViewColumnIndexes::zero;
    for (qsizetype i = 0; i < table.shown.size(); ++i)
        columns.append(columnRecord(table.shown.at(i), true, zero ? 0 : int(i), widths));
    if (withHidden) {
        for (qsizetype i = 0; i < table.hidden.size(); ++i)
            columns.append(columnRecord(table.hidden.at(i), false, zero ? 0 : int(i), widths));
    }
    return columns;
}

LGRViewPreferencesStore::LGRViewPreferencesStore(LGRAccountsDocument& doc, Hooks givenHooks)
    : document(doc)
    , hooks(std::move(givenHooks))
{
}

bool LGRViewPreferencesStore::saveIfNecessary()
{
    // A changed view forces a write even when no account is current; then nothing is copied here,
    // but records stored elsewhere still go out.
    if (changed) {
        const std::optional<UIID> account = hooks.currentAccount ? hooks.currentAccount() : std::nullopt;
        // The view is taken before the document's record is read. The register's hook first brings
        // that record's sort up to date, so reading it earlier would carry an old sort into the
        // save.
        if (account && hooks.currentView)
            storeAccountPreferences(*account, hooks.currentView());
        changed = false;
        save = true;
    } else if (!save) {
        return true;
    }
    // Runs only once a write is certain, so a call with nothing waiting leaves a pending save or
    // sync alone.
    if (hooks.cancelSaveOrSync)
        hooks.cancelSaveOrSync();
    const bool written = hooks.writePreferences ? hooks.writePreferences() : document.accountPreferences_Save();
    if (!written)
        return false; // still waiting: the next save writes them
    if (hooks.updateLastModifiedDate)
        hooks.updateLastModifiedDate();
    // Cleared only after a successful write, and after the date hook, so a request to save raised
    // inside that hook is cleared too.
    save = false;
    return true;
}

void LGRViewPreferencesStore::storeAccountPreferences(const UIID& account, const LGRAccountViewSnapshot& view)
{
    if (document.openingState() != LGROpeningState::Open)
        return;
    LGRAccountPreferences record = inMemoryRecord(document, account);
    storeEntryTable(record, kEntry, view.entry, LGRViewColumnWidths::real);
    storeEntryTable(record, kReconcile, view.reconcile, LGRViewColumnWidths::real);
    storeScheduleTable(record, view.schedule);
    record.setDisplayExpanded(view.displayExpanded);
    // Only the expanded state and these three tables are named as owned; the working record's
    // other values are not offered to the document.
    record.storeOwnedValues(
        document.accountPreferencesForAccountWithIdee(account), { kDisplayExpanded }, { kEntry, kReconcile, kSchedule });
}

void LGRViewPreferencesStore::storeScheduleTable(LGRAccountPreferences& record, const LGRViewTableSnapshot& schedule)
{
    // The schedules table keeps only its shown columns and a selected row.
    const QVariantList columns
        = LGRViewColumnArray(schedule, LGRViewColumnWidths::real, LGRViewColumnIndexes::positions, false);
    record.setSelectedColumnIdentifierSortDescendingSelectedRowColumnsForTableIdentifier(
        record.selectedColumnIdentifierForTableIdentifier(kSchedule),
        record.sortDescendingForTableIdentifier(kSchedule), schedule.selected, columns, kSchedule);
    record.setSelectedIdeesForTableIdentifier(schedule.selectedIdees, kSchedule);
}

void LGRViewPreferencesStore::storeAllAccountsPreferences(const LGRViewTableSnapshot& allAccounts, bool displayExpanded)
{
    if (document.openingState() != LGROpeningState::Open)
        return;
    // The all-accounts register has no account of its own, so its record is kept under the
    // reserved identifier (0, 0).
    const UIID allAccountsIdee { 0, 0 };
    LGRAccountPreferences record = inMemoryRecord(document, allAccountsIdee);
    storeEntryTable(record, kAllAccounts, allAccounts, LGRViewColumnWidths::whole);
    record.setDisplayExpanded(displayExpanded);
    record.storeOwnedValues(
        document.accountPreferencesForAccountWithIdee(allAccountsIdee), { kDisplayExpanded }, { kAllAccounts });
}

// Starts from a fresh record, so the entry and reconcile sorts are that record's initial values,
// while schedules are set to sort by "date". The selected rows are kept but the lists of selected
// identifiers are not.
std::shared_ptr<LGRAccountPreferences> LGRViewPreferencesStore::storeDefaultAccountPreferences(
    const LGRAccountViewSnapshot& view)
{
    auto record = std::make_shared<LGRAccountPreferences>();
    const auto whole = LGRViewColumnWidths::whole;
    record->setSelectedColumnIdentifierSortDescendingSelectedEntryIndexColumnsForTableIdentifier(
        record->selectedColumnIdentifierForTableIdentifier(kEntry), record->sortDescendingForTableIdentifier(kEntry),
        view.entry.selected, LGRViewColumnArray(view.entry, whole, LGRViewColumnIndexes::positions), kEntry);
    record->setSelectedColumnIdentifierSortDescendingSelectedEntryIndexColumnsForTableIdentifier(
        record->selectedColumnIdentifierForTableIdentifier(kReconcile),
        record->sortDescendingForTableIdentifier(kReconcile), view.reconcile.selected,
        LGRViewColumnArray(view.reconcile, whole, LGRViewColumnIndexes::zero), kReconcile);
    record->setSelectedColumnIdentifierSortDescendingSelectedRowColumnsForTableIdentifier(QStringLiteral("date"),
        record->sortDescendingForTableIdentifier(kSchedule), view.schedule.selected,
        LGRViewColumnArray(view.schedule, whole, LGRViewColumnIndexes::zero, false), kSchedule);
    LGRAccountPreferences::setDefaultAccountPreferences(record);
    return record;
}

// Gives null until a default has been stored; otherwise the caller gets its own copy to change
// without altering the layout later accounts start from.
std::shared_ptr<LGRAccountPreferences> LGRViewPreferencesStore::copyOfDefaultAccountPreferences()
{
    const auto defaults = LGRAccountPreferences::defaultAccountPreferences();
    return defaults ? defaults->copy() : nullptr;
}
