// The description and to/from lists that the entry sheets complete from: all names, the names of the latest entries,
// or the hand-kept lists, by the account's styles; and the copying of lists from another account.

#include "model/LGRAccount.h"

#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRAccountsDocumentInterface.h"
#include "model/LGRModelSupport.h"

#include <QSet>
#include <algorithm>

using namespace LGRModelSupport;

namespace {

enum class ListKind { DebitDescriptions, DepositDescriptions, Tos, Froms };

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
    std::stable_sort(
        list.begin(), list.end(), [](const QString& a, const QString& b) { return standardCompare(a, b) < 0; });
}

// Sorted ignoring case, names that differ only in case reduced to one.
void sortReducingCase(QStringList& list)
{
    std::stable_sort(list.begin(), list.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (int i = 0; i + 1 < list.size();) {
        if (list[i].compare(list[i + 1], Qt::CaseInsensitive) == 0)
            list.removeAt(i);
        else
            ++i;
    }
}

} // namespace

struct LGRAccountPreferredListsAccess {
    static QStringList all(LGRAccount& account, ListKind kind)
    {
        if (!account.authenticated())
            return {};
        QSet<QString> seen;
        QStringList names;
        for (const auto& entry : account.entries())
            for (const QString& text : contributingTexts(*entry, kind))
                if (!seen.contains(text)) {
                    seen.insert(text);
                    names.append(text);
                }
        sortReducingCase(names);
        return names;
    }

    static QStringList some(LGRAccount& account, ListKind kind, int32_t count)
    {
        if (!account.authenticated())
            return {};
        LGRAccountEntryList sorted = account.allEntries();
        std::stable_sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return a->userModifiedDateIsGreaterThan_Reversed(*b) < 0; });
        QSet<QString> seen;
        QStringList result;
        int32_t counted = 0;
        for (const auto& entry : sorted) {
            QStringList fresh;
            for (const QString& text : contributingTexts(*entry, kind))
                if (!seen.contains(text)) {
                    seen.insert(text);
                    fresh.append(text);
                }
            const qsizetype before = result.size();
            for (const QString& name : fresh) {
                if (name.isEmpty())
                    continue;
                const bool present = std::any_of(result.cbegin(), result.cend(),
                    [&](const QString& held) { return held.compare(name, Qt::CaseInsensitive) == 0; });
                if (!present)
                    result.append(name);
            }
            if (result.size() > before && ++counted >= count)
                break;
        }
        return result;
    }

    static QStringList answer(LGRAccount& account, ListKind kind, std::optional<QStringList>& cache,
        const QStringList& specific, int32_t style, int32_t count)
    {
        if (cache)
            return *cache;
        QStringList list;
        switch (style) {
        case 0:
            list = all(account, kind);
            break;
        case 1:
            list = some(account, kind, count);
            break;
        case 2:
            list = specific;
            break;
        default:
            return {};
        }
        sortStandard(list);
        cache = list;
        return list;
    }
};

QStringList LGRAccount::preferredDebitDescriptions()
{
    return LGRAccountPreferredListsAccess::answer(*this, ListKind::DebitDescriptions,
        m_cachedPreferredDebitDescriptions, m_preferredDebitDescriptions, m_descriptionsStyle,
        m_descriptionsSomeSelectionCount);
}

QStringList LGRAccount::preferredDepositDescriptions()
{
    return LGRAccountPreferredListsAccess::answer(*this, ListKind::DepositDescriptions,
        m_cachedPreferredDepositDescriptions, m_preferredDepositDescriptions, m_descriptionsStyle,
        m_descriptionsSomeSelectionCount);
}

QStringList LGRAccount::preferredTos()
{
    return LGRAccountPreferredListsAccess::answer(
        *this, ListKind::Tos, m_cachedPreferredTos, m_preferredTos, m_toFromStyle, m_toFromSomeSelectionCount);
}

QStringList LGRAccount::preferredFroms()
{
    return LGRAccountPreferredListsAccess::answer(
        *this, ListKind::Froms, m_cachedPreferredFroms, m_preferredFroms, m_toFromStyle, m_toFromSomeSelectionCount);
}

void LGRAccount::setPreferredDebitDescriptions(const QStringList& list)
{
    m_preferredDebitDescriptions = list;
    sortStandard(m_preferredDebitDescriptions);
    m_cachedPreferredDebitDescriptions.reset();
}

void LGRAccount::setPreferredDepositDescriptions(const QStringList& list)
{
    m_preferredDepositDescriptions = list;
    sortStandard(m_preferredDepositDescriptions);
    m_cachedPreferredDepositDescriptions.reset();
}

void LGRAccount::setPreferredTos(const QStringList& list)
{
    m_preferredTos = list;
    sortStandard(m_preferredTos);
    m_cachedPreferredTos.reset();
}

void LGRAccount::setPreferredFroms(const QStringList& list)
{
    m_preferredFroms = list;
    sortStandard(m_preferredFroms);
    m_cachedPreferredFroms.reset();
}

void LGRAccount::invalidateCachedPreferredLists()
{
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
    const auto copySide = [&](const LGRAccountEntryTypeList& theirs, const LGRAccountEntryTypeList& ours) {
        for (const auto& type : theirs) {
            const QString name = type->name();
            const bool known = std::any_of(ours.cbegin(), ours.cend(),
                [&](const auto& own) { return own->name().compare(name, Qt::CaseInsensitive) == 0; });
            if (known)
                continue;
            auto copy = LGRAccountEntryType::entryTypeWithDictionary(type->asDictionary());
            if (!copy)
                continue;
            if (m_accountsController)
                copy->setIdee(m_accountsController->nextIdee());
            else
                copy->setIdee(LGRNewRandomIdee());
            m_types.append(copy);
        }
    };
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
