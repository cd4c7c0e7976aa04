/*
 * Keeps the document's accounts, smart folders and summaries, and works out the figures of the All
 * Accounts register. m_accounts is the main list; the visible and hidden lists are a split of it,
 * and the combined entry list is a cache built on first use and dropped when an account is added
 * or removed. Entry lookups, totals and first or last dates read that cache, while balances go
 * through the accounts directly. Transfers are followed by idee, first in the account the entry
 * names and then in the cache.
 */
#include "document/LGRAccountsDocument.h"

#include "foundation/LGRCurrency.h"
#include "foundation/QKRounding.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountFolder.h"
#include "model/recurring/LGRAccountSummary.h"
#include "model/recurring/LGRFilter.h"

#include <algorithm>

namespace {

// The one rule for what All Accounts counts, shared by the combined entry list and the balances. A
// change here moves both together, which keeps the totals in step with the entries shown.
bool countsForAllAccounts(const LGRAccount& account)
{
    return account.authenticated() && !account.excludedFromAllAccounts();
}

} // namespace

// ---- Accounts ----------------------------------------------------------------------------------------------------

LGRAccountList LGRAccountsDocument::accounts_Locked() const
{
    // Together with accounts_Unlocked() this splits m_accounts in two by authentication, each part
    // keeping the main list's order.
    LGRAccountList list;
    for (const auto& account : m_accounts)
        if (!account->authenticated())
            list.append(account);
    return list;
}

LGRAccountList LGRAccountsDocument::accounts_Unlocked() const
{
    LGRAccountList list;
    for (const auto& account : m_accounts)
        if (account->authenticated())
            list.append(account);
    return list;
}

// Looks at the exclusion setting only. A locked account can be in this list and still add nothing
// to the All Accounts entries or balances, which also require authentication.
LGRAccountList LGRAccountsDocument::accounts_IncludedInAllAccounts() const
{
    LGRAccountList list;
    for (const auto& account : m_accounts)
        if (!account->excludedFromAllAccounts())
            list.append(account);
    return list;
}

LGRAccountList LGRAccountsDocument::accounts_ExcludedFromAllAccounts() const
{
    LGRAccountList list;
    for (const auto& account : m_accounts)
        if (account->excludedFromAllAccounts())
            list.append(account);
    return list;
}

// A null account, or one already held, is ignored; "already held" means the same object, not an
// equal idee or name.
void LGRAccountsDocument::addAccount(const std::shared_ptr<LGRAccount>& account)
{
    if (!account || m_accounts.contains(account))
        return;
    // The account gets a plain pointer back to this document, set before it enters any list.
    account->setAccountsController(this);
    m_accounts.append(account);
    (account->hidden() ? m_accountsHidden : m_accountsVisible).append(account);
    // A combined entry list built earlier lacks this account's entries, so it has to be built
    // again at the next request.
    resetAllAccountsEntries();
}

void LGRAccountsDocument::removeAccount(const std::shared_ptr<LGRAccount>& account)
{
    m_accounts.removeAll(account);
    m_accountsVisible.removeAll(account);
    m_accountsHidden.removeAll(account);
    resetAllAccountsEntries();
}

// The hidden setting is read only when an account is added or here, so this must run after the
// setting changes on an account already held. Both lists come out in m_accounts order.
void LGRAccountsDocument::rebuildVisibleAndHiddenAccounts()
{
    m_accountsVisible.clear();
    m_accountsHidden.clear();
    for (const auto& account : std::as_const(m_accounts))
        (account->hidden() ? m_accountsHidden : m_accountsVisible).append(account);
}

std::shared_ptr<LGRAccount> LGRAccountsDocument::accountWithIdee(const UIID& idee)
{
    for (const auto& account : std::as_const(m_accounts))
        if (account->idee() == idee)
            return account;
    return nullptr;
}

// Nothing here keeps names unique; with duplicates the first account in the list wins.
std::shared_ptr<LGRAccount> LGRAccountsDocument::accountWithName(const QString& name) const
{
    for (const auto& account : m_accounts)
        if (account->name() == name)
            return account;
    return nullptr;
}

std::shared_ptr<LGRAccount> LGRAccountsDocument::accountWithEncodedIdee(const QKEncodedUIID& idee) const
{
    for (const auto& account : m_accounts) {
        // An account's idee holds its creator as an index into the creators controller, whereas
        // the encoded idee carries the creator itself. The index is resolved before comparing, and
        // an account whose index resolves to nothing cannot match.
        const auto creator = m_creatorsController->creatorAtIndex(account->idee().creator);
        if (!creator)
            continue;
        if (*creator == idee.creator && account->idee().number == idee.number)
            return account;
    }
    return nullptr;
}

// Matches the very object by address, so a copy of the filter with the same contents finds no
// account. The folder lookup below works the same way.
std::shared_ptr<LGRAccount> LGRAccountsDocument::accounts_AccountWithFilter(const LGRFilter* filter) const
{
    for (const auto& account : m_accounts)
        for (const auto& smartFolder : account->smartFolders())
            if (smartFolder.get() == filter)
                return account;
    return nullptr;
}

std::shared_ptr<LGRAccount> LGRAccountsDocument::accounts_AccountWithFolder(const LGRAccountFolder* folder) const
{
    for (const auto& account : m_accounts)
        for (const auto& candidate : account->folders())
            if (candidate.get() == folder)
                return account;
    return nullptr;
}

// ---- Transfers ---------------------------------------------------------------------------------------------------

std::shared_ptr<LGRAccount> LGRAccountsDocument::entry_LinkedAccount(const LGRAccountEntry& entry)
{
    if (!entry.isLinked())
        return nullptr;
    return accountWithIdee(entry.linkedAccount());
}

std::shared_ptr<LGRAccountEntry> LGRAccountsDocument::entry_LinkedEntry(const LGRAccountEntry& entry)
{
    if (!entry.isLinked())
        return nullptr;
    // The named account is searched directly, so this step also reaches accounts that are locked
    // or excluded from All Accounts.
    if (auto account = entry_LinkedAccount(entry))
        if (auto linked = account->entryWithIdee(entry.linkedEntry()))
            return linked;
    // Reached when the named account is gone or does not hold the entry, for instance because the
    // entry now sits in another account. This search covers only accounts that count for All
    // Accounts.
    return entryWithIdee(entry.linkedEntry());
}

// Entries without a partner are dropped, so the result can be shorter than the input and positions
// in the two lists need not correspond.
LGREntryList LGRAccountsDocument::entries_LinkedEntries(const LGREntryList& entries)
{
    LGREntryList linked;
    for (const auto& entry : entries)
        if (auto other = entry_LinkedEntry(*entry))
            linked.append(other);
    return linked;
}

std::shared_ptr<LGRAccountEntry> LGRAccountsDocument::entry_SyncToLinkedEntry(LGRAccountEntry& entry)
{
    auto linked = entry_LinkedEntry(entry);
    // An entry that resolves to itself is left alone. A non-null result tells the caller that the
    // sync was carried out.
    if (!linked || linked.get() == &entry)
        return nullptr;
    entry.syncToEntry(*linked);
    return linked;
}

// Sets the to/from text of each linked entry to the name of the account that holds its partner,
// for example after that account was renamed. Only entries whose text really differs are passed on
// to be written.
bool LGRAccountsDocument::account_SyncLinkedEntries(LGRAccount& account)
{
    LGREntryList changed;
    for (const auto& entry : account.allEntries()) {
        auto linked = entry_LinkedEntry(*entry);
        if (!linked || !linked->account())
            continue;
        const QString name = linked->account()->name();
        if (entry->toFrom() != name) {
            entry->setToFrom(name);
            changed.append(entry);
        }
    }
    return updateEntriesSQLite3(changed, database());
}

bool LGRAccountsDocument::accounts_SyncLinkedEntries()
{
    bool ok = true;
    // Walks a copy of the list, so a change to m_accounts during the sync cannot disturb the loop.
    // The call stands before "&& ok" so that a failure in one account does not stop the later
    // ones; the result is true only if all succeeded.
    for (const auto& account : LGRAccountList(m_accounts))
        ok = account_SyncLinkedEntries(*account) && ok;
    return ok;
}

// ---- All Accounts ------------------------------------------------------------------------------------------------

const LGREntryList& LGRAccountsDocument::allAccountsEntries()
{
    // The first pass picks the accounts and adds up their sizes, so the list reserves its memory
    // once before the second pass fills it. Entries end up account by account, not in date order.
    if (!m_allAccountsEntries) {
        LGRAccountList counted;
        qsizetype size = 0;
        for (const auto& account : std::as_const(m_accounts))
            if (countsForAllAccounts(*account)) {
                counted.append(account);
                size += account->allEntries().size();
            }
        LGREntryList list;
        list.reserve(size);
        for (const auto& account : std::as_const(counted))
            list.append(account->allEntries());
        m_allAccountsEntries = std::move(list);
    }
    // The reference points into the cache, so a caller must not hold it across a reset of the
    // combined list.
    return *m_allAccountsEntries;
}

// Finds entries only in accounts that count for All Accounts; one in a locked or excluded account
// gives nullptr.
std::shared_ptr<LGRAccountEntry> LGRAccountsDocument::entryWithIdee(const UIID& idee)
{
    for (const auto& entry : allAccountsEntries())
        if (entry->idee() == idee)
            return entry;
    return nullptr;
}

double LGRAccountsDocument::allAccountsBalance()
{
    // While the document itself is not authenticated the balance reads as zero, whatever its
    // accounts hold.
    if (!m_authenticated)
        return 0.0;
    double sum = 0.0;
    const auto base = currency();
    // An account with a currency of its own is converted to the document's, which must then exist
    // because it is dereferenced. Without one, the amount is taken to be in the document's
    // currency already and is only rounded.
    for (const auto& account : std::as_const(m_accounts))
        if (countsForAllAccounts(*account))
            sum += account->currency() ? account->currency()->convertAmountToCurrency(account->balance(), *base)
                                       : QKRoundToCents(account->balance());
    // Rounding the sum removes the small residue of adding doubles: 0.1 + 0.2 gives slightly more
    // than 0.3 and is brought back to 0.3.
    return QKRoundToCents(sum);
}

double LGRAccountsDocument::allAccountsTodaysBalance()
{
    double sum = 0.0;
    const auto base = currency();
    for (const auto& account : std::as_const(m_accounts)) {
        if (!countsForAllAccounts(*account))
            continue;
        const auto own = account->currency();
        // Conversion is skipped when the account has no currency or shares the document's, and
        // those amounts are rounded only in the final sum.
        sum += (!own || own == base) ? account->todaysBalance()
                                     : own->convertAmountToCurrency(account->todaysBalance(), *base);
    }
    return QKRoundToCents(sum);
}

double LGRAccountsDocument::allAccountsStartingBalance()
{
    double sum = 0.0;
    const auto base = currency();
    for (const auto& account : std::as_const(m_accounts))
        if (countsForAllAccounts(*account))
            sum += account->currency() ? account->currency()->convertAmountToCurrency(account->startingBalance(), *base)
                                       : QKRoundToCents(account->startingBalance());
    return QKRoundToCents(sum);
}

namespace {

// Adds to start the amounts of the combined entries that carry the given flag, each converted from
// its own account's currency. An entry without an account, or whose account has no currency, is
// taken to be in the document's.
double entriesTotal(LGRAccountsDocument& document, double start, uint32_t flag)
{
    double sum = start;
    const auto base = document.currency();
    for (const auto& entry : document.allAccountsEntries()) {
        // Void entries never count, even when they carry the flag.
        if (!entry->entryFlag(flag) || entry->isVoid())
            continue;
        const LGRAccount* account = entry->account();
        const auto own = account ? account->currency() : nullptr;
        sum += own ? own->convertAmountToCurrency(entry->amount(), *base) : QKRoundToCents(entry->amount());
    }
    return QKRoundToCents(sum);
}

} // namespace

double LGRAccountsDocument::allAccountsResolvedBalance()
{
    // The starting balances are the base, because they belong to no entry and would otherwise be
    // missing from the resolved figure.
    return entriesTotal(*this, allAccountsStartingBalance(), 0x100);
}

double LGRAccountsDocument::allAccountsUnresolvedBalance()
{
    // Taken as a difference instead of a second walk over the entries: a balance of 150.00 with
    // 120.00 resolved leaves 30.00.
    return QKRoundToCents(allAccountsBalance() - allAccountsResolvedBalance());
}

double LGRAccountsDocument::allAccountsDebitsTotal()
{
    return entriesTotal(*this, 0.0, 0x1);
}

double LGRAccountsDocument::allAccountsDepositsTotal()
{
    return entriesTotal(*this, 0.0, 0x2);
}

// The combined list is not sorted by date, so every entry is compared. On equal dates the one
// listed first stays; an empty list gives nullptr, and the loop, which would dereference it, does
// not run.
std::shared_ptr<LGRAccountEntry> LGRAccountsDocument::allAccountsFirstEntry()
{
    const auto& list = allAccountsEntries();
    std::shared_ptr<LGRAccountEntry> first = list.isEmpty() ? nullptr : list.first();
    for (const auto& entry : list)
        if (entry->date() < first->date())
            first = entry;
    return first;
}

std::shared_ptr<LGRAccountEntry> LGRAccountsDocument::allAccountsLastEntry()
{
    const auto& list = allAccountsEntries();
    std::shared_ptr<LGRAccountEntry> last = list.isEmpty() ? nullptr : list.first();
    // The strict comparison means that, among entries sharing the latest date, the one listed
    // first is returned.
    for (const auto& entry : list)
        if (entry->date() > last->date())
            last = entry;
    return last;
}

// ---- Smart folders and summaries ---------------------------------------------------------------------------------

void LGRAccountsDocument::addSmartFolder(const std::shared_ptr<LGRFilter>& filter)
{
    // Duplicates are recognised by object, so two different filters with the same idee would both
    // be kept.
    if (filter && !m_smartFolders.contains(filter))
        m_smartFolders.append(filter);
}

void LGRAccountsDocument::removeSmartFolder(const std::shared_ptr<LGRFilter>& filter)
{
    m_smartFolders.removeAll(filter);
}

void LGRAccountsDocument::removeSmartFolderAtIndex(int64_t index)
{
    if (index >= 0 && index < m_smartFolders.size())
        m_smartFolders.removeAt(index);
}

std::shared_ptr<LGRFilter> LGRAccountsDocument::smartFolderWithIdee(const UIID& idee) const
{
    for (const auto& filter : m_smartFolders)
        if (filter->idee() == idee)
            return filter;
    return nullptr;
}

// Despite the name, the index counts positions in m_smartFolders. Out of range, negative values
// included, gives nullptr.
std::shared_ptr<LGRFilter> LGRAccountsDocument::subAccountAtIndex(int64_t index) const
{
    return index >= 0 && index < m_smartFolders.size() ? m_smartFolders.at(index) : nullptr;
}

std::shared_ptr<LGRAccountSummary> LGRAccountsDocument::selectedSummary() const
{
    // An explicit choice comes first; without one the first summary in the list stands in, and
    // nullptr means there are none.
    if (m_selectedSummary)
        return m_selectedSummary;
    return m_summaries.isEmpty() ? nullptr : m_summaries.first();
}

void LGRAccountsDocument::selectSummaryAtIndex(int64_t index)
{
    // An index outside the list leaves the present selection as it is.
    if (index >= 0 && index < m_summaries.size())
        selectSummary(m_summaries.at(index));
}

void LGRAccountsDocument::addSummary(const std::shared_ptr<LGRAccountSummary>& summary)
{
    if (!summary)
        return;
    // Any entries the summary brought along are cleared before it joins the list.
    summary->setEntries(LGRAccountEntryList());
    m_summaries.append(summary);
    // Uses the same order as defaultSummaries(), and a new summary lands behind existing ones that
    // compare equal. Positions may shift with each addition, so an index for
    // selectSummaryAtIndex() must be taken afterwards.
    std::stable_sort(m_summaries.begin(), m_summaries.end(),
        [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
}

void LGRAccountsDocument::removeSummary(const std::shared_ptr<LGRAccountSummary>& summary)
{
    if (summary)
        m_summaries.removeAll(summary);
}

std::shared_ptr<LGRAccountSummary> LGRAccountsDocument::summaryWithIdee(const UIID& idee) const
{
    for (const auto& summary : m_summaries)
        if (summary->idee() == idee)
            return summary;
    return nullptr;
}
