// Storing an account's settings and removing an account: each lands whole on disk, or memory and disk stay as they
// were.

#include "register/accounts/LGRAccountSettingsSave.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRKeptEntry.h"
#include "model/LGRModelSupport.h"
#include "model/LGRRecurringRecords.h"

#include <QHash>
#include <vector>

namespace {

// The settings the sheet changes, as they were before the save.
struct KeptAccount {
    // Has to be built before the first setter runs, since it reads the account's current values.
    // The types and the currency are kept as pointers, so a change inside one of those objects is
    // not covered.
    explicit KeptAccount(LGRAccount& account)
        : name(account.name())
        , icon(account.icon())
        , highResolutionIcon(account.highResolutionIcon())
        , password(account.password())
        , startingBalance(account.startingBalance())
        , statementBalance(account.statementBalance())
        , hidden(account.hidden())
        , excluded(account.excludedFromAllAccounts())
        , schedulesDisabled(account.schedulesDisabled())
        , currency(account.currency())
        , descriptionsStyle(account.descriptionsStyle())
        , descriptionsCount(account.descriptionsSomeSelectionCount())
        , toFromStyle(account.toFromStyle())
        , toFromCount(account.toFromSomeSelectionCount())
        , debitDescriptions(account.debitDescriptions_Specific())
        , depositDescriptions(account.depositDescriptions_Specific())
        , tos(account.tos_Specific())
        , froms(account.froms_Specific())
        , types(account.types())
        , defaultDebitType(account.defaultDebitType())
        , defaultDepositType(account.defaultDepositType())
        , modifiedDate(account.modifiedDate())
    {
    }
    // Restores memory only and writes no rows itself. The statement balance is left out;
    // LGRSaveAccountSettings puts it back separately, and only when it differs.
    void putBack(LGRAccount& account) const
    {
        account.setName(name);
        account.setIcon(icon);
        account.setHighResolutionIcon(highResolutionIcon);
        account.setPassword(password);
        account.setStartingBalance(startingBalance);
        account.setHidden(hidden);
        account.setExcludedFromAllAccounts(excluded);
        account.setSchedulesDisabled(schedulesDisabled);
        account.setCurrency(currency);
        account.setDescriptionsStyle(descriptionsStyle);
        account.setDescriptionsSomeSelectionCount(descriptionsCount);
        account.setToFromStyle(toFromStyle);
        account.setToFromSomeSelectionCount(toFromCount);
        account.setPreferredDebitDescriptions(debitDescriptions);
        account.setPreferredDepositDescriptions(depositDescriptions);
        account.setPreferredTos(tos);
        account.setPreferredFroms(froms);
        account.setTypes(types);
        account.setDefaultDebitType(defaultDebitType);
        account.setDefaultDepositType(defaultDepositType);
        // Set after the other values, so the kept date is the one that stands.
        account.setModifiedDate(modifiedDate);
        // The cached lists may have been built from the settings that were just undone.
        account.invalidateCachedPreferredLists();
    }
    QString name;
    QByteArray icon;
    QByteArray highResolutionIcon;
    QByteArray password;
    double startingBalance;
    double statementBalance;
    bool hidden;
    bool excluded;
    bool schedulesDisabled;
    std::shared_ptr<LGRCurrency> currency;
    int32_t descriptionsStyle;
    int32_t descriptionsCount;
    int32_t toFromStyle;
    int32_t toFromCount;
    QStringList debitDescriptions;
    QStringList depositDescriptions;
    QStringList tos;
    QStringList froms;
    QList<std::shared_ptr<LGRAccountEntryType>> types;
    std::shared_ptr<LGRAccountEntryType> defaultDebitType;
    std::shared_ptr<LGRAccountEntryType> defaultDepositType;
    double modifiedDate;
};

// Returns the type object from the list itself, or null when no id is given or the list lacks it.
// A default type that is no longer among the account's types thus becomes no default.
std::shared_ptr<LGRAccountEntryType> typeOfIdee(
    const QList<std::shared_ptr<LGRAccountEntryType>>& types, const std::optional<UIID>& idee)
{
    if (!idee)
        return nullptr;
    for (const auto& type : types)
        if (type->idee() == *idee)
            return type;
    return nullptr;
}

// Every schedule of the document as the entry it is built on.
QList<std::shared_ptr<LGRAccountEntry>> allSchedules(LGRAccountsDocument& document)
{
    QList<std::shared_ptr<LGRAccountEntry>> schedules;
    // Without the recurring records no schedule can be turned into its entry, and the list is
    // empty.
    const LGRRecurringRecords* records = LGRRecurringRecords::records();
    if (!records)
        return schedules;
    for (const auto& account : document.accounts())
        for (const auto& schedule : account->schedules())
            schedules.append(records->scheduleAsEntry(schedule));
    return schedules;
}

// The tombstones of the removed types, and every entry and schedule that had one of them given a fresh placeholder
// type: one for the entries and one for the schedules of each removed type, the same in the rows and in memory so
// that a later write of a loaded entry keeps it. Memory changes are noted in retyped.
bool writeRemovedTypes(LGRAccountsDocument& document, const QList<std::shared_ptr<LGRAccountEntryType>>& removed,
    sqlite3* db, std::vector<std::pair<std::shared_ptr<LGRAccountEntry>, UIID>>& retyped)
{
    // Nothing to remove counts as success, and no statement is prepared.
    if (removed.isEmpty())
        return true;
    // The three statements are prepared once and reset after each use, so they serve every removed
    // type in turn. All are checked before the first row changes.
    QKStatement tombstone(db, "INSERT into removedtypes (creator,number,removedDate) VALUES (?,?,?)");
    QKStatement entries(db, "UPDATE entries set typeCreator=?,typeNumber=? WHERE typeCreator=? AND typeNumber=?");
    QKStatement schedules(db, "UPDATE schedules set typeCreator=?,typeNumber=? WHERE typeCreator=? AND typeNumber=?");
    if (!tombstone.isValid() || !entries.isValid() || !schedules.isValid())
        return false;
    // One time for all tombstones of this save.
    const double now = LGRModelSupport::now();
    QList<std::shared_ptr<LGRAccountEntry>> loaded;
    // Covers every account of the document, not just the one being saved. Entries that are not
    // loaded exist only as rows, and the UPDATE below reaches those.
    for (const auto& account : document.accounts())
        if (account->entriesAreLoaded())
            loaded += account->allEntries();
    const QList<std::shared_ptr<LGRAccountEntry>> scheduled = allSchedules(document);
    for (const auto& type : removed) {
        const UIID old = type->idee();
        const UIID forEntries = LGRNewRandomIdee();
        const UIID forSchedules = LGRNewRandomIdee();
        // Parameters 1 and 2 take the new id, 3 and 4 the old one. The reset runs on failure too,
        // and an update that matches no row still succeeds.
        const auto retype = [&](QKStatement& update, const UIID& fresh) {
            const bool done = update.bindInt(1, fresh.creator) && update.bindInt(2, fresh.number)
                && update.bindInt(3, old.creator) && update.bindInt(4, old.number) && update.stepDone();
            update.reset();
            return done;
        };
        const bool recorded = tombstone.bindInt(1, old.creator) && tombstone.bindInt(2, old.number)
            && tombstone.bindDouble(3, now) && tombstone.stepDone();
        tombstone.reset();
        // The rows go first, so a failure here leaves memory untouched for this type. Types
        // handled earlier in the loop have already changed memory; the caller undoes those from
        // retyped.
        if (!recorded || !retype(entries, forEntries) || !retype(schedules, forSchedules))
            return false;
        for (const auto& entry : loaded)
            if (entry->type() == old) {
                // The old id is noted before the entry changes, or there would be nothing to put
                // back.
                retyped.emplace_back(entry, old);
                entry->setType(forEntries);
            }
        for (const auto& schedule : scheduled)
            if (schedule->type() == old) {
                retyped.emplace_back(schedule, old);
                schedule->setType(forSchedules);
            }
    }
    return true;
}

} // namespace

// Works in three stages: copy what may change, apply the settings in memory, then write inside a
// savepoint. The writers take their values from the objects in memory, so the setters must come
// first. When a write fails, the copies are put back in memory. Returns false at once without a
// database or an account.
bool LGRSaveAccountSettings(LGRAccountsDocument& document, const std::shared_ptr<LGRAccount>& account, bool isNew,
    const LGRAccountSettings& settings)
{
    sqlite3* db = document.database();
    if (!db || !account)
        return false;
    const KeptAccount keptAccount(*account);
    std::vector<LGRKeptEntry> keptRecords;
    std::vector<std::pair<std::shared_ptr<LGRAccountEntry>, UIID>> retyped;
    QList<LGRAccount*> partnerAccounts;
    // Scaling changes amounts, so the records it can reach are copied first. A new account is not
    // scaled and needs no copies.
    if (settings.scaleFactor && !isNew) {
        const LGRRecurringRecords* records = LGRRecurringRecords::records();
        for (const auto& entry : account->allEntries()) {
            keptRecords.emplace_back(entry);
            // A transfer's other half in another account is copied as well. A half in this same
            // account is met by the loop itself and would be kept twice.
            if (auto partner = document.entry_LinkedEntry(*entry); partner && partner->account() != account.get()) {
                keptRecords.emplace_back(partner);
                // Each partner account is listed once; its running balances are computed again if
                // the save fails.
                if (!partnerAccounts.contains(partner->account()))
                    partnerAccounts.append(partner->account());
            }
        }
        if (records)
            for (const auto& schedule : account->schedules())
                keptRecords.emplace_back(records->scheduleAsEntry(schedule));
    }

    account->setName(settings.name);
    // An absent optional leaves the account's value as it is. One that is present but holds empty
    // data is still applied.
    if (settings.icon)
        account->setIcon(*settings.icon);
    if (settings.highResolutionIcon)
        account->setHighResolutionIcon(*settings.highResolutionIcon);
    if (settings.passwordDigest)
        account->setPassword(*settings.passwordDigest);
    account->setStartingBalance(settings.startingBalance);
    account->setHidden(settings.hidden);
    account->setExcludedFromAllAccounts(settings.excludedFromAllAccounts);
    account->setSchedulesDisabled(settings.schedulesDisabled);
    if (settings.currency)
        account->setCurrency(settings.currency);
    account->setDescriptionsStyle(settings.descriptionsStyle);
    account->setDescriptionsSomeSelectionCount(settings.descriptionsSomeSelectionCount);
    if (settings.debitDescriptions)
        account->setPreferredDebitDescriptions(*settings.debitDescriptions);
    if (settings.depositDescriptions)
        account->setPreferredDepositDescriptions(*settings.depositDescriptions);
    account->setToFromStyle(settings.toFromStyle);
    account->setToFromSomeSelectionCount(settings.toFromSomeSelectionCount);
    if (settings.tos)
        account->setPreferredTos(*settings.tos);
    if (settings.froms)
        account->setPreferredFroms(*settings.froms);
    account->setTypes(settings.types);
    // Looked up in the new list of types, so the default is the same object the account now holds.
    account->setDefaultDebitType(typeOfIdee(settings.types, settings.defaultDebitType));
    account->setDefaultDepositType(typeOfIdee(settings.types, settings.defaultDepositType));
    account->setModifiedDate(LGRModelSupport::now());
    account->invalidateCachedPreferredLists();

    // These are references to the document's own lists, while the kept ones are copies. The copies
    // are taken before addAccount(), so whatever it does to the lists can be undone.
    LGRAccountList& visible = document.accounts_Visible();
    LGRAccountList& hidden = document.accounts_Hidden();
    const LGRAccountList keptVisible = visible;
    const LGRAccountList keptHidden = hidden;
    if (isNew)
        document.addAccount(account);
    // A shown account belongs to the visible list, a hidden one to the hidden list; the order within is kept.
    LGRAccountList& into = account->hidden() ? hidden : visible;
    LGRAccountList& outOf = account->hidden() ? visible : hidden;
    // An account already in the right list keeps its place. One that was just hidden goes to the
    // end of the hidden list and leaves the visible one.
    if (!into.contains(account))
        into.append(account);
    outOf.removeAll(account);

    // The steps stop at the first failure, and false makes the savepoint roll back all of them.
    // Removed types and scaling apply to existing accounts only; the account and the order of
    // accounts are written for both kinds.
    const bool ok = QKWithSavepoint(db, "accountSettings", [&] {
        if (!isNew && !writeRemovedTypes(document, settings.removedTypes, db, retyped))
            return false;
        if (settings.scaleFactor && !isNew && !account->scaleAmounts(*settings.scaleFactor))
            return false;
        return account->writeToSQLite3(db) && document.writeAccountsOrderToSQLite3(db);
    });
    if (ok) {
        // Totals and combined entries are derived from the data, so they are refreshed only once
        // the save has succeeded.
        document.resetAllAccountsEntries();
        account->cacheRunningBalances();
        return true;
    }

    // The rollback covers only the rows; from here on memory is brought back to match them. Types
    // go first, then the kept records, then the account's settings.
    for (const auto& [entry, type] : retyped)
        entry->setType(type);
    for (const LGRKeptEntry& record : keptRecords)
        record.putBack();
    keptAccount.putBack(*account);
    // The row was rolled back with the rest; writing the kept figure again changes nothing on disk.
    if (account->statementBalance() != keptAccount.statementBalance)
        account->setStatementBalance(keptAccount.statementBalance);
    // Taken out before the lists are put back, so the kept copies have the last word on the order.
    if (isNew)
        document.removeAccount(account);
    visible = keptVisible;
    hidden = keptHidden;
    // The derived figures come last, since they must be computed from the restored amounts.
    document.resetAllAccountsEntries();
    account->cacheRunningBalances();
    // Scaling can have changed the other halves of transfers, so their accounts' balances are
    // computed again too.
    for (LGRAccount* other : partnerAccounts)
        other->cacheRunningBalances();
    return false;
}

// Takes the account out of memory first and then deletes its rows, so that the order written to
// disk no longer includes it. If the writing fails, the three lists are put back from copies.
// Returns false without a database or an account.
bool LGRRemoveAccount(LGRAccountsDocument& document, const std::shared_ptr<LGRAccount>& account)
{
    sqlite3* db = document.database();
    if (!db || !account)
        return false;
    LGRAccountList& all = document.accountsList();
    LGRAccountList& visible = document.accounts_Visible();
    LGRAccountList& hidden = document.accounts_Hidden();
    // Copies, not references: they must survive removeAccount() to serve as the undo.
    const LGRAccountList keptAll = all;
    const LGRAccountList keptVisible = visible;
    const LGRAccountList keptHidden = hidden;
    // The transfers' other halves are found while the account is still in the document.
    QList<std::shared_ptr<LGRAccountEntry>> partners;
    for (const auto& entry : account->allEntries())
        if (entry->isLinked() && document.entry_LinkedAccount(*entry))
            if (auto partner = document.entry_LinkedEntry(*entry); partner && partner->account() != account.get())
                partners.append(partner);
    document.removeAccount(account);
    const bool ok = QKWithSavepoint(db, "removeAccount",
        [&] { return account->removeFromSQLite3(db) && document.writeAccountsOrderToSQLite3(db); });
    if (!ok) {
        // Assigned through the references, so the document's own lists regain both members and
        // order.
        all = keptAll;
        visible = keptVisible;
        hidden = keptHidden;
        document.resetAllAccountsEntries();
        return false;
    }
    // Runs only after the rows are gone, so the failure path has no partners to restore. A fresh
    // random id stands in for the removed account, and the entry no longer points at it.
    for (const auto& partner : partners)
        partner->setLinkedAccount(LGRNewRandomIdee());
    // Also left until success: a failed removal keeps the account's preferences.
    document.removeAccountPreferencesForAccountWithIdee(account->idee());
    return true;
}
