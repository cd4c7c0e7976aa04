// The lists and check numbers the preview's sheets ask for, over the account's entries followed by the preview
// entries the user changed, so a text typed into one previewed entry is offered for the next and a check number
// given to one is not handed out twice.

#include "import/preview/LGRImportPreviewController.h"

#include "model/LGRCheckNumbering.h"
#include "model/LGRPreferredNames.h"

using LGRPreferredNames::Kind;

// Builds each answer by merging two sources: the account, read only while it is authenticated, and
// the preview's own entries. For names, modifiedEntries feeds examinedEntries, and that merged
// list is gathered afresh on each request, so an edit shows up in the next one. The named getters
// only pick a kind and pass it to preferredList, allNames or someNames. Check numbers take another
// path: debits gathers the preview's debits whether changed or not, because a number that came
// with the import is taken as well.
LGRImportEntryList LGRImportPreviewController::modifiedEntries() const
{
    LGRImportEntryList changed;
    for (const auto& entry : m_entries)
        if (entry->modifiedDate() != entry->createdDate())
            changed.append(entry);
    return changed;
}

LGRAccountEntryList LGRImportPreviewController::examinedEntries() const
{
    LGRAccountEntryList entries;
    // A locked account adds no entries, so the names then come from the changed preview entries
    // alone.
    if (m_account && m_account->authenticated())
        entries = m_account->allEntries();
    for (const auto& entry : modifiedEntries())
        entries.append(entry);
    return entries;
}

QStringList LGRImportPreviewController::allNames(int kind) const
{
    return LGRPreferredNames::allNames(examinedEntries(), static_cast<Kind>(kind));
}

QStringList LGRImportPreviewController::someNames(int kind, int32_t count) const
{
    return LGRPreferredNames::someNames(examinedEntries(), static_cast<Kind>(kind), count);
}

// Answers with an empty list when there is no account, because style, count and stored lists are
// all account settings.
QStringList LGRImportPreviewController::preferredList(int kind)
{
    if (!m_account)
        return {};
    const Kind which = static_cast<Kind>(kind);
    // Descriptions and payees have separate style and count settings. A kind that is not one of
    // the two descriptions uses the payee settings, and one that is not Tos either ends at the
    // stored froms below.
    const bool description = which == Kind::DebitDescriptions || which == Kind::DepositDescriptions;
    const int32_t style = description ? m_account->descriptionsStyle() : m_account->toFromStyle();
    const int32_t count
        = description ? m_account->descriptionsSomeSelectionCount() : m_account->toFromSomeSelectionCount();
    const QStringList& specific = which == Kind::DebitDescriptions ? m_account->debitDescriptions_Specific()
        : which == Kind::DepositDescriptions                       ? m_account->depositDescriptions_Specific()
        : which == Kind::Tos                                       ? m_account->tos_Specific()
                                                                   : m_account->froms_Specific();
    // Returns before any entry is gathered, so names found only in entries do not appear under
    // this style.
    if (style == 2)
        return specific; // as the account keeps it
    // When no list comes back for the style, the caller gets an empty one.
    return LGRPreferredNames::listForStyle(examinedEntries(), which, style, count, specific).value_or(QStringList());
}

QStringList LGRImportPreviewController::preferredTos()
{
    return preferredList(int(Kind::Tos));
}
QStringList LGRImportPreviewController::preferredFroms()
{
    return preferredList(int(Kind::Froms));
}
QStringList LGRImportPreviewController::preferredDebitDescriptions()
{
    return preferredList(int(Kind::DebitDescriptions));
}
QStringList LGRImportPreviewController::preferredDepositDescriptions()
{
    return preferredList(int(Kind::DepositDescriptions));
}
QStringList LGRImportPreviewController::tos_All()
{
    return allNames(int(Kind::Tos));
}
QStringList LGRImportPreviewController::froms_All()
{
    return allNames(int(Kind::Froms));
}
QStringList LGRImportPreviewController::debitDescriptions_All()
{
    return allNames(int(Kind::DebitDescriptions));
}
QStringList LGRImportPreviewController::depositDescriptions_All()
{
    return allNames(int(Kind::DepositDescriptions));
}
QStringList LGRImportPreviewController::tos_Some(int32_t count)
{
    return someNames(int(Kind::Tos), count);
}
QStringList LGRImportPreviewController::froms_Some(int32_t count)
{
    return someNames(int(Kind::Froms), count);
}
QStringList LGRImportPreviewController::debitDescriptions_Some(int32_t count)
{
    return someNames(int(Kind::DebitDescriptions), count);
}
QStringList LGRImportPreviewController::depositDescriptions_Some(int32_t count)
{
    return someNames(int(Kind::DepositDescriptions), count);
}

LGRAccountEntryList LGRImportPreviewController::debits() const
{
    LGRAccountEntryList list;
    for (const auto& entry : m_entries)
        if (entry->isDebit())
            list.append(entry);
    if (m_account && m_account->authenticated())
        list.append(m_account->debits());
    return list;
}

int32_t LGRImportPreviewController::highestCheckNumber() const
{
    // Without an account the numbering starts at 1.
    const int64_t start = m_account ? m_account->startingCheckNumber() : 1;
    return static_cast<int32_t>(LGRCheckNumbering::highest(debits(), start));
}

int32_t LGRImportPreviewController::nextAvailableCheckNumber() const
{
    // Unlike highestCheckNumber, this also passes on m_lastCheckNumber, so the answer can depend
    // on the number used last and not only on the debits and the start.
    const int64_t start = m_account ? m_account->startingCheckNumber() : 1;
    return LGRCheckNumbering::nextAvailable(debits(), m_lastCheckNumber, start);
}
