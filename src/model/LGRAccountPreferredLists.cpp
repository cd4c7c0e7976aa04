// The description and to/from lists that the entry sheets complete from: all names, the names of the latest entries,
// or the hand-kept lists, by the account's styles; and the copying of lists from another account.

#include "model/LGRAccount.h"

#include "foundation/QKStringSorting.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRAccountsDocumentInterface.h"
#include "model/LGRModelSupport.h"
#include "model/LGRPreferredNames.h"

#include <QSet>
#include <algorithm>

using namespace LGRModelSupport;

namespace {

using ListKind = LGRPreferredNames::Kind;

// The four kinds come from two questions, side and text: this one gives the side, isDescription
// the text. Tos is debit side and not a description; a kind that fails both tests takes to/from
// texts of deposits.
bool isDebitSide(ListKind kind)
{
    return kind == ListKind::DebitDescriptions || kind == ListKind::Tos;
}
bool isDescription(ListKind kind)
{
    return kind == ListKind::DebitDescriptions || kind == ListKind::DepositDescriptions;
}

// The entry's own text (when the entry is of the list's side), then the texts of its lines of that side.
QStringList contributingTexts(const LGRAccountEntry& entry, ListKind kind)
{
    QStringList texts;
    const bool debitSide = isDebitSide(kind);
    if (debitSide ? entry.isDebit() : entry.isDeposit())
        texts.append(isDescription(kind) ? entry.description() : entry.toFrom());
    if (entry.isSplit()) {
        for (const auto& line : entry.splitLineItems()) {
            const double amount = line->amount();
            const bool contributes = debitSide ? (amount < 0 || (amount == 0 && entry.isDebit()))
                                               : (amount > 0 || (amount == 0 && entry.isDeposit()));
            if (contributes)
                texts.append(isDescription(kind) ? line->description() : line->toFrom());
        }
    }
    return texts;
}

void sortStandard(QStringList& list)
{
    // The sort is stable, so texts that compare as equal keep the order they came in.
    std::stable_sort(
        list.begin(), list.end(), [](const QString& a, const QString& b) { return standardCompare(a, b) < 0; });
}

// Each exact text once, in the order first met.
void appendUnseen(QStringList& names, QSet<QString>& seen, const QString& text)
{
    // The comparison is exact: "Rent" and "rent" both pass, and so does one empty text. Callers
    // that want less have to filter further.
    if (seen.contains(text))
        return;
    seen.insert(text);
    names.append(text);
}

QStringList allNames(LGRAccount& account, ListKind kind)
{
    if (!account.authenticated())
        return {};
    return LGRPreferredNames::allNames(account.allEntries(), kind);
}

QStringList someNames(LGRAccount& account, ListKind kind, int32_t count)
{
    if (!account.authenticated())
        return {};
    return LGRPreferredNames::someNames(account.allEntries(), kind, count);
}

// Shared by the four preferred lists, each of which passes its own cache, hand-kept list, style
// and count. The cached list is returned without a look at the other arguments, so a change to any
// of them has to reset the cache first.
QStringList answer(LGRAccount& account, ListKind kind, std::optional<QStringList>& cache, const QStringList& specific,
    int32_t style, int32_t count)
{
    if (cache)
        return *cache;
    // A locked account offers none of its texts; its specific lists are its own settings.
    const bool readEntries = (style == 0 || style == 1) && account.authenticated();
    // Only styles 0 and 1 draw on entries, so for the others allEntries() is not called and an
    // empty list is passed.
    std::optional<QStringList> list = LGRPreferredNames::listForStyle(
        readEntries ? account.allEntries() : LGRAccountEntryList(), kind, style, count, specific);
    // An unknown style answers with an empty list but leaves the cache unset, so the next call
    // works the list out again.
    if (!list)
        return {};
    cache = *list;
    return *list;
}

} // namespace

namespace LGRPreferredNames {

QStringList allNames(const QList<std::shared_ptr<LGRAccountEntry>>& entries, Kind kind)
{
    QSet<QString> seen;
    QStringList names;
    for (const auto& entry : entries)
        for (const QString& text : contributingTexts(*entry, kind))
            appendUnseen(names, seen, text);
    return QKSortStringArray(names);
}

// The entries come by value because they are sorted here; the caller's list keeps its order. The
// result keeps the order in which the names were found.
QStringList someNames(QList<std::shared_ptr<LGRAccountEntry>> sorted, Kind kind, int32_t count)
{
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const auto& a, const auto& b) { return a->userModifiedDateIsGreaterThan_Reversed(*b) < 0; });
    QSet<QString> seen;
    QStringList result;
    int32_t counted = 0;
    for (const auto& entry : sorted) {
        QStringList fresh;
        for (const QString& text : contributingTexts(*entry, kind))
            appendUnseen(fresh, seen, text);
        // The count limits entries that add a name, not names. With count 2 and entries sorted as
        // "Rent", "rent", a split with "Food" and "Milk", then "Fuel", the second adds nothing and
        // is not counted. The split is the second to count, so the result is Rent, Food, Milk and
        // "Fuel" is not reached.
        const qsizetype before = result.size();
        for (const QString& name : fresh) {
            if (name.isEmpty())
                continue;
            // The set has only removed exact repeats; this test also drops spellings that differ
            // in case, so the first one met is the one kept.
            const bool present = std::any_of(result.cbegin(), result.cend(),
                [&](const QString& held) { return held.compare(name, Qt::CaseInsensitive) == 0; });
            if (!present)
                result.append(name);
        }
        // The limit is tested only after an entry has added something, so a count of 0 or less
        // works like 1.
        if (result.size() > before && ++counted >= count)
            break;
    }
    return result;
}

// Style 0 takes all names, 1 those of the first count contributing entries, 2 the hand-kept list.
// An empty optional marks an unknown style, which keeps it apart from a known style whose list is
// empty.
std::optional<QStringList> listForStyle(const QList<std::shared_ptr<LGRAccountEntry>>& entries, Kind kind,
    int32_t style, int32_t count, const QStringList& specific)
{
    QStringList list;
    switch (style) {
    case 0:
        list = allNames(entries, kind);
        break;
    case 1:
        list = someNames(entries, kind, count);
        break;
    case 2:
        list = specific;
        break;
    default:
        return std::nullopt;
    }
    // The sort applies to all three styles. For style 1 the order of the entries thus decides
    // which names are chosen, but not where they stand in the list.
    sortStandard(list);
    return list;
}

} // namespace LGRPreferredNames

// Both description lists share one style and one count, and the to and from lists share another
// pair. Changing a pair therefore touches two caches.
QStringList LGRAccount::preferredDebitDescriptions()
{
    return answer(*this, ListKind::DebitDescriptions, m_cachedPreferredDebitDescriptions, m_preferredDebitDescriptions,
        m_descriptionsStyle, m_descriptionsSomeSelectionCount);
}

QStringList LGRAccount::preferredDepositDescriptions()
{
    return answer(*this, ListKind::DepositDescriptions, m_cachedPreferredDepositDescriptions,
        m_preferredDepositDescriptions, m_descriptionsStyle, m_descriptionsSomeSelectionCount);
}

QStringList LGRAccount::preferredTos()
{
    return answer(
        *this, ListKind::Tos, m_cachedPreferredTos, m_preferredTos, m_toFromStyle, m_toFromSomeSelectionCount);
}

QStringList LGRAccount::preferredFroms()
{
    return answer(
        *this, ListKind::Froms, m_cachedPreferredFroms, m_preferredFroms, m_toFromStyle, m_toFromSomeSelectionCount);
}

// The methods ending in _All and _Some ignore the account's style and its cached lists: they read
// the entries on each call and give nothing while the account is not authenticated.
QStringList LGRAccount::debitDescriptions_All()
{
    return allNames(*this, ListKind::DebitDescriptions);
}

QStringList LGRAccount::depositDescriptions_All()
{
    return allNames(*this, ListKind::DepositDescriptions);
}

QStringList LGRAccount::tos_All()
{
    return allNames(*this, ListKind::Tos);
}

QStringList LGRAccount::froms_All()
{
    return allNames(*this, ListKind::Froms);
}

// The names come in the order found, without the final sort that the preferred lists get.
QStringList LGRAccount::debitDescriptions_Some(int32_t count)
{
    return someNames(*this, ListKind::DebitDescriptions, count);
}

QStringList LGRAccount::depositDescriptions_Some(int32_t count)
{
    return someNames(*this, ListKind::DepositDescriptions, count);
}

QStringList LGRAccount::tos_Some(int32_t count)
{
    return someNames(*this, ListKind::Tos, count);
}

QStringList LGRAccount::froms_Some(int32_t count)
{
    return someNames(*this, ListKind::Froms, count);
}

QStringList LGRAccount::toFroms_All()
{
    if (!authenticated())
        return {};
    QSet<QString> seen;
    QStringList names;
    // Side and amount play no part here: the texts of debits and deposits go into one list, and so
    // do those of the split lines.
    for (const auto& entry : allEntries()) {
        appendUnseen(names, seen, entry->toFrom());
        for (const auto& line : entry->splitLineItems())
            appendUnseen(names, seen, line->toFrom());
    }
    // Spellings that differ only in case are all kept: each is a text some entry holds.
    std::stable_sort(names.begin(), names.end(),
        [](const QString& a, const QString& b) { return QKCFStringCompareLocalized(a, b) < 0; });
    return names;
}

QStringList LGRAccount::descriptions_All()
{
    if (!authenticated())
        return {};
    QSet<QString> seen;
    QStringList names;
    // Only the entries' own descriptions are gathered; the descriptions of split lines are not
    // read.
    for (const auto& entry : allEntries())
        appendUnseen(names, seen, entry->description());
    return QKSortStringArray(names);
}

void LGRAccount::setPreferredDebitDescriptions(const QStringList& list)
{
    m_preferredDebitDescriptions = list;
    sortStandard(m_preferredDebitDescriptions);
    // Under style 2 the cache is a copy of the hand-kept list, so it has to go whenever that list
    // is replaced. It is dropped under the other styles too, at the cost of one more computation.
    invalidateCachedPreferredDebitDescriptions();
}

void LGRAccount::setPreferredDepositDescriptions(const QStringList& list)
{
    m_preferredDepositDescriptions = list;
    sortStandard(m_preferredDepositDescriptions);
    invalidateCachedPreferredDepositDescriptions();
}

void LGRAccount::setPreferredTos(const QStringList& list)
{
    m_preferredTos = list;
    sortStandard(m_preferredTos);
    invalidateCachedPreferredTos();
}

void LGRAccount::setPreferredFroms(const QStringList& list)
{
    m_preferredFroms = list;
    sortStandard(m_preferredFroms);
    invalidateCachedPreferredFroms();
}

void LGRAccount::invalidateCachedPreferredLists()
{
    // The caches are reset rather than emptied, because an empty list would count as a valid
    // answer and be returned as it is.
    m_cachedPreferredDebitDescriptions.reset();
    m_cachedPreferredDepositDescriptions.reset();
    m_cachedPreferredTos.reset();
    m_cachedPreferredFroms.reset();
}

// ---- Copying lists from another account

void LGRAccount::importTypesFromAccount(LGRAccount* other)
{
    if (!other || !other->authenticated())
        return;
    // Types are matched by name within one side, ignoring case, so "Check" is not copied when this
    // side has "check". The same name on the other side does not prevent the copy.
    const auto copySide = [&](const LGRAccountEntryTypeList& theirs, const LGRAccountEntryTypeList& ours) {
        for (const auto& type : theirs) {
            const QString name = type->name();
            const bool known = std::any_of(ours.cbegin(), ours.cend(),
                [&](const auto& own) { return own->name().compare(name, Qt::CaseInsensitive) == 0; });
            if (known)
                continue;
            // Going through the dictionary gives a separate object, so later changes to the copy
            // do not reach the other account's type.
            auto copy = LGRAccountEntryType::entryTypeWithDictionary(type->asDictionary());
            if (!copy)
                continue;
            // The copy gets an idee of its own in place of the source's: the next one from the
            // document, or a random one when the account has no document.
            if (m_accountsController)
                copy->setIdee(m_accountsController->nextIdee());
            else
                copy->setIdee(LGRNewRandomIdee());
            m_types.append(copy);
        }
    };
    // All four lists are taken before the first copy, so the debit types appended to m_types
    // cannot influence the comparison of the deposit types.
    const LGRAccountEntryTypeList theirDebits = other->debitTypes();
    const LGRAccountEntryTypeList ourDebits = debitTypes();
    const LGRAccountEntryTypeList theirDeposits = other->depositTypes();
    const LGRAccountEntryTypeList ourDeposits = depositTypes();
    copySide(theirDebits, ourDebits);
    copySide(theirDeposits, ourDeposits);
    std::stable_sort(
        m_types.begin(), m_types.end(), [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
}

namespace {

void appendMissing(QStringList& target, const QStringList& source)
{
    for (const QString& text : source) {
        // The target grows during the loop, so repeats within the source are caught too: "Rent"
        // and "rent" added to an empty list leave only "Rent". A spelling already in the target
        // stays.
        const bool present = std::any_of(target.cbegin(), target.cend(),
            [&](const QString& held) { return held.compare(text, Qt::CaseInsensitive) == 0; });
        if (!present)
            target.append(text);
    }
}

} // namespace

void LGRAccount::importDescriptionsFromAccount(LGRAccount* other)
{
    if (!other || !other->authenticated())
        return;
    // What is read is the list the other account offers under its own style, so with style 0 its
    // entries supply the names. They go into this account's hand-kept list.
    appendMissing(m_preferredDebitDescriptions, other->preferredDebitDescriptions());
    appendMissing(m_preferredDepositDescriptions, other->preferredDepositDescriptions());
}

void LGRAccount::importToFromsFromAccount(LGRAccount* other)
{
    if (!other || !other->authenticated())
        return;
    appendMissing(m_preferredTos, other->preferredTos());
    appendMissing(m_preferredFroms, other->preferredFroms());
}
