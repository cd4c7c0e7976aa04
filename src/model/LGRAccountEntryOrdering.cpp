// The entry's sort orders, its similarity score and the synchronisation of the two halves of a transfer.
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRModelSupport.h"

using LGRModelSupport::compareIdeesAscending;
using LGRModelSupport::compareValues;
using LGRModelSupport::standardCompare;

namespace {

// The first key that tells the entries apart decides; the identity decides last.
template <typename... Results> int firstDifference(Results... results)
{
    // All the results are worked out before the call, so this picks among finished comparisons and
    // saves none of their cost. The fold runs from left to right and stops assigning at the first
    // nonzero value: firstDifference(0, -1, 1) gives -1, and all zeros give 0.
    int decided = 0;
    ((decided == 0 ? (decided = results, 0) : 0), ...);
    return decided;
}

// An entry without an account yields a null string, so the account order can compare such entries
// without dereferencing a null account.
QString accountName(const LGRAccountEntry& entry)
{
    return entry.account() ? entry.account()->name() : QString();
}

} // namespace

int LGRAccountEntry::dateIsGreaterThan(const LGRAccountEntry& other) const
{
    return firstDifference(compareValues(m_date, other.m_date), compareIdeesAscending(m_idee, other.m_idee));
}

// Entries of the same account name fall back to the date, then the identity. Two different
// accounts that share a name are therefore interleaved by date.
int LGRAccountEntry::accountIsGreaterThan(const LGRAccountEntry& other) const
{
    return firstDifference(standardCompare(accountName(*this), accountName(other)), compareValues(m_date, other.m_date),
        compareIdeesAscending(m_idee, other.m_idee));
}

int LGRAccountEntry::checkNumberIsGreaterThan(const LGRAccountEntry& other) const
{
    // Checks come before all other entries: a negative result puts the receiver first in an
    // ascending sort. The number counts only when both are checks, so two non-checks go straight
    // to the identity, whatever their number fields hold.
    const bool check = isCheck();
    if (check != other.isCheck())
        return check ? -1 : 1;
    if (check) {
        if (const int result = compareValues(m_checkNumber, other.m_checkNumber))
            return result;
    }
    return compareIdeesAscending(m_idee, other.m_idee);
}

int LGRAccountEntry::datePrimaryCheckSecondaryIsGreaterThan(const LGRAccountEntry& other) const
{
    // The date outranks the check grouping here, so checks lead only within one day. The steps
    // return early instead of using firstDifference because the check numbers may be compared only
    // after both entries are known to be checks.
    if (const int result = compareValues(m_date, other.m_date))
        return result;
    const bool check = isCheck();
    if (check != other.isCheck())
        return check ? -1 : 1;
    if (check) {
        if (const int result = compareValues(m_checkNumber, other.m_checkNumber))
            return result;
    }
    return compareIdeesAscending(m_idee, other.m_idee);
}

int LGRAccountEntry::descriptionIsGreaterThan(const LGRAccountEntry& other) const
{
    return firstDifference(
        standardCompare(m_description, other.m_description), compareIdeesAscending(m_idee, other.m_idee));
}

int LGRAccountEntry::toFromIsGreaterThan(const LGRAccountEntry& other) const
{
    return firstDifference(standardCompare(m_toFrom, other.m_toFrom), compareIdeesAscending(m_idee, other.m_idee));
}

int LGRAccountEntry::notesIsGreaterThan(const LGRAccountEntry& other) const
{
    return firstDifference(standardCompare(m_notes, other.m_notes), compareIdeesAscending(m_idee, other.m_idee));
}

int LGRAccountEntry::typePrimaryDateSecondaryIsGreaterThan(const LGRAccountEntry& other) const
{
    // Types are compared by name and not by identity, so entries whose types have equal names are
    // ordered among themselves by date.
    return firstDifference(standardCompare(typeName(), other.typeName()), compareValues(m_date, other.m_date),
        compareIdeesAscending(m_idee, other.m_idee));
}

int LGRAccountEntry::categoryPrimaryDateSecondaryIsGreaterThan(const LGRAccountEntry& other) const
{
    return firstDifference(standardCompare(categoryFullName(), other.categoryFullName()),
        compareValues(m_date, other.m_date), compareIdeesAscending(m_idee, other.m_idee));
}

int LGRAccountEntry::amountIsGreaterThan(const LGRAccountEntry& other) const
{
    // The amount is compared as amount() returns it, with no absolute value taken.
    return firstDifference(compareValues(amount(), other.amount()), compareIdeesAscending(m_idee, other.m_idee));
}

int LGRAccountEntry::balanceIsGreaterThan(const LGRAccountEntry& other) const
{
    // The cached balance is read as it stands and nothing here recalculates it, so it has to be up
    // to date before a sort by balance starts.
    return firstDifference(compareValues(m_cachedRunningBalance, other.m_cachedRunningBalance),
        compareIdeesAscending(m_idee, other.m_idee));
}

int LGRAccountEntry::clearedIsGreaterThan(const LGRAccountEntry& other) const
{
    return firstDifference(compareValues(cleared(), other.cleared()), compareIdeesAscending(m_idee, other.m_idee));
}

int LGRAccountEntry::taxDeductibleIsGreaterThan(const LGRAccountEntry& other) const
{
    return firstDifference(
        compareValues(isTaxDeductible(), other.isTaxDeductible()), compareIdeesAscending(m_idee, other.m_idee));
}

int LGRAccountEntry::modifiedDateIsGreaterThan(const LGRAccountEntry& other) const
{
    return firstDifference(
        compareValues(m_modifiedDate, other.m_modifiedDate), compareIdeesAscending(m_idee, other.m_idee));
}

int LGRAccountEntry::userModifiedDateIsGreaterThan(const LGRAccountEntry& other) const
{
    return firstDifference(
        compareValues(m_userModifiedDate, other.m_userModifiedDate), compareIdeesAscending(m_idee, other.m_idee));
}

int LGRAccountEntry::createdDateIsGreaterThan(const LGRAccountEntry& other) const
{
    return firstDifference(
        compareValues(m_createdDate, other.m_createdDate), compareIdeesAscending(m_idee, other.m_idee));
}

int LGRAccountEntry::ideeIsGreaterThan(const LGRAccountEntry& other) const
{
    return compareIdeesAscending(m_idee, other.m_idee);
}

int LGRAccountEntry::importIdentificationDataOriginalDateIsGreaterThan(const LGRAccountEntry& other) const
{
    // Missing import data counts as date 0. Unlike most of the orders above, this one has no
    // identity as a last key: entries with equal original dates give 0, and their relative order
    // is left to the sort.
    const auto& mine = m_importIdentificationData;
    const auto& theirs = other.m_importIdentificationData;
    return compareValues(mine ? mine->originalDate() : 0, theirs ? theirs->originalDate() : 0);
}

int LGRAccountEntry::importIdentificationDataOriginalAmountIsGreaterThan(const LGRAccountEntry& other) const
{
    // Same scheme as for the original date: missing data counts as 0.0, and equal amounts give 0
    // with no tie-break.
    const auto& mine = m_importIdentificationData;
    const auto& theirs = other.m_importIdentificationData;
    return compareValues(mine ? mine->originalAmount() : 0.0, theirs ? theirs->originalAmount() : 0.0);
}

// ---- Similarity --------------------------------------------------------------------------------------------------

float LGRAccountEntry::compareToEntry(const LGRAccountEntry& other) const
{
    // The score is points won divided by points possible. The base of 13 matches the thirteen
    // unconditional comparisons below, so adding or removing one means changing the base too.
    // Without split lines, an entry scores 13/13 = 1.0 against itself, while a twin that differs
    // only in identity scores 12/13, about 0.92.
    int points = 0;
    int base = 13;
    points += m_idee == other.m_idee;
    points += m_date == other.m_date;
    points += amount() == other.amount();
    points += m_entryFlags == other.m_entryFlags;
    points += m_category == other.m_category;
    points += m_type == other.m_type;
    points += m_description == other.m_description;
    points += m_toFrom == other.m_toFrom;
    points += m_notes == other.m_notes;
    points += m_linkedEntry == other.m_linkedEntry;
    points += m_linkedAccount == other.m_linkedAccount;
    points += m_linkedExchangedAmount == other.m_linkedExchangedAmount;
    points += m_schedule == other.m_schedule;
    // The check number is worth a point only between two checks; the base then grows to 14 so that
    // a full match still gives 1.0.
    if (isCheck() && other.isCheck()) {
        points += m_checkNumber == other.m_checkNumber;
        base = 14;
    }
    const qsizetype lines = m_splitLineItems.size();
    // Lines earn points only when both entries have the same number of them, and their order does
    // not matter. The receiver's lines count in the divisor either way: three lines against two,
    // with all else equal, give 13/16.
    if (other.m_splitLineItems.size() == lines) {
        for (const auto& line : m_splitLineItems) {
            for (const auto& candidate : other.m_splitLineItems) {
                if (line->category() == candidate->category() && line->toFrom() == candidate->toFrom()
                    && line->description() == candidate->description() && line->amount() == candidate->amount()
                    && line->exchangedAmount() == candidate->exchangedAmount()) {
                    ++points;
                    // Stopping at the first match limits each line to one point, which keeps the
                    // score from exceeding 1.0.
                    break;
                }
            }
        }
    }
    return static_cast<float>(points) / static_cast<float>(base + lines);
}

// ---- Transfers ---------------------------------------------------------------------------------------------------

void LGRAccountEntry::syncToEntry(LGRAccountEntry& partner) const
{
    // Turns the partner into the mirror image of this entry. Syncing an entry with itself would
    // link it to itself and negate its own amount, hence the early return. The work goes one way:
    // the receiver's own link fields are not set here.
    if (&partner == this)
        return;
    partner.setIsLinked(true);
    partner.setLinkedEntry(m_idee);
    // Without an account the partner keeps its previous linked account and payee; with one, its
    // payee is overwritten by the account's name.
    if (m_account) {
        partner.setLinkedAccount(m_account->idee());
        partner.setToFrom(m_account->name());
    }
    // Only these shared fields are carried over. Notes, type, check number and cleared state are
    // not copied here.
    partner.setCategory(m_category);
    partner.setDescription(m_description);
    partner.setDate(m_date);
    // The direction is reversed. An entry that is not a debit makes the partner a debit, even if
    // it is not marked as a deposit either.
    if (isDebit())
        partner.setIsDeposit(true);
    else
        partner.setIsDebit(true);
    partner.setVoid(isVoid());

    const LGRAccount* partnerAccount = partner.account();
    // A missing account on either side counts as the same currency, so the amount is then mirrored
    // without using the exchanged value.
    const bool sameCurrency = !m_account || !partnerAccount || m_account == partnerAccount
        || m_account->currency() == partnerAccount->currency();
    const double ownAmount = amount();
    // Copy the lines first: the partner may share line objects with no one, but never with the receiver.
    LGRAccountEntrySplitLineItemList lines;
    for (const auto& line : m_splitLineItems) {
        auto turned = LGRAccountEntrySplitLineItem::splitLineItemWithDictionary(line->asDictionary());
        if (sameCurrency) {
            turned->setAmount(-line->amount());
            turned->setExchangedAmount(-line->exchangedAmount());
        } else {
            // Across currencies the two values trade places as well as signs: a line of -60
            // exchanged to -54 becomes 54 exchanged to 60.
            turned->setAmount(-line->exchangedAmount());
            turned->setExchangedAmount(-line->amount());
        }
        lines.append(turned);
    }
    if (sameCurrency) {
        partner.setAmount(-ownAmount);
        partner.setLinkedExchangedAmount(-ownAmount);
    } else {
        // With an amount of -100 and an exchanged amount of -90, the partner gets 90 and 100.
        // Syncing back from the partner gives -100 and -90 again, so repeated syncs do not drift.
        partner.setAmount(-m_linkedExchangedAmount);
        partner.setLinkedExchangedAmount(-ownAmount);
    }
    // The lines are replaced, not merged: the partner loses its old ones even when this entry has
    // none.
    partner.removeAllSplitLineItems();
    for (const auto& line : lines)
        partner.addSplitLineItem(line);
}
