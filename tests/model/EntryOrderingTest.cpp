/*
 * Checks the comparators that sort entries and types, and the score that tells how alike two
 * entries are. A comparator answers below, at or above zero; the sorting helper takes it as a
 * member pointer and returns just the identity numbers, so an expected order reads as a short
 * list. Those numbers also settle ties, so their choice is part of each case. The score is the
 * number of equal fields divided by the number compared, and the divisor grows with check numbers
 * and split lines.
 */
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntryType.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using Comparator = int (LGRAccountEntry::*)(const LGRAccountEntry&) const;

std::shared_ptr<LGRAccountEntry> entry(int32_t creator, int32_t number, int32_t date = 20200101)
{
    auto made = LGRAccountEntry::entry();
    made->setIdee(LGRMakeIdee(creator, number));
    made->setDate(date);
    return made;
}

// The list is taken by value, so the caller's order survives for the next sort. The comparator has
// to settle ties itself, since a stable sort would leave equal entries in their incoming order.
QList<int32_t> sortedNumbers(QList<std::shared_ptr<LGRAccountEntry>> entries, Comparator comparator)
{
    std::stable_sort(
        entries.begin(), entries.end(), [&](const auto& a, const auto& b) { return ((*a).*comparator)(*b) < 0; });
    QList<int32_t> numbers;
    for (const auto& e : entries)
        numbers.append(e->idee().number);
    return numbers;
}

QList<int32_t> reversed(QList<int32_t> list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

} // namespace

TEST(EntryOrdering, DateOrderBreaksTiesByIdentityAndItsTwinIsTheExactReverse)
{
    const QList<std::shared_ptr<LGRAccountEntry>> entries
        = { entry(0, 3, 20200102), entry(1, 1, 20200101), entry(0, 2, 20200101) };
    const QList<int32_t> ascending = sortedNumbers(entries, &LGRAccountEntry::dateIsGreaterThan);
    // Entries 2 and 1 share a date; identity (0, 2) goes before (1, 1) because the creator is
    // compared before the number.
    EXPECT_EQ(ascending, (QList<int32_t> { 2, 1, 3 }));
    EXPECT_EQ(sortedNumbers(entries, &LGRAccountEntry::dateIsGreaterThan_Reversed), reversed(ascending));
}

TEST(EntryOrdering, TextFieldsCompareAsPeopleReadThem)
{
    struct Case {
        const char* field;
        void (LGRAccountEntry::*setter)(const QString&);
        Comparator ascending;
    };
    const Case cases[] = {
        { "description", &LGRAccountEntry::setDescription, &LGRAccountEntry::descriptionIsGreaterThan },
        { "toFrom", &LGRAccountEntry::setToFrom, &LGRAccountEntry::toFromIsGreaterThan },
        { "notes", &LGRAccountEntry::setNotes, &LGRAccountEntry::notesIsGreaterThan },
    };
    for (const Case& c : cases) {
        QList<std::shared_ptr<LGRAccountEntry>> entries;
        const QStringList texts = { "Check 10", "check 2", "Check 2", "Check 1", "Äpfel", "Zoo" };
        for (int i = 0; i < texts.size(); ++i) {
            // Identities fall from 10 to 5 along the texts, so Check 10 is 10 and Zoo is 5. The
            // expected 6, 7, 8, 9, 10, 5 thus reads Äpfel, Check 1, Check 2, check 2, Check 10,
            // Zoo: Ä sorts with A, and 2 before 10.
            entries.append(entry(0, 10 - i));
            ((*entries.last()).*c.setter)(texts[i]);
        }
        // "check 2" and "Check 2" compare equal as texts and are ordered by identity (8 before 9).
        EXPECT_EQ(sortedNumbers(entries, c.ascending), (QList<int32_t> { 6, 7, 8, 9, 10, 5 })) << c.field;
    }
}

TEST(EntryOrdering, ChecksClearedAndTaxDeductibleOrders)
{
    auto check101 = entry(0, 1);
    check101->setIsCheck(true);
    check101->setCheckNumber(101);
    auto check99 = entry(0, 2);
    check99->setIsCheck(true);
    check99->setCheckNumber(99);
    // A check number on an entry not marked as a check does not count: 5 would come first by
    // value, yet this entry sorts after both checks.
    auto plain = entry(0, 3);
    plain->setCheckNumber(5);
    const QList<std::shared_ptr<LGRAccountEntry>> entries = { plain, check101, check99 };
    EXPECT_EQ(sortedNumbers(entries, &LGRAccountEntry::checkNumberIsGreaterThan), (QList<int32_t> { 2, 1, 3 }));
    EXPECT_EQ(
        sortedNumbers(entries, &LGRAccountEntry::checkNumberIsGreaterThan_Reversed), (QList<int32_t> { 3, 1, 2 }));

    check99->setCleared(true);
    plain->setTaxDeductible(true);
    // Unset sorts before set. Entry 3 stands first in the incoming list, so 1 before 3 shows that
    // the tie is settled by identity and not by position.
    EXPECT_EQ(sortedNumbers(entries, &LGRAccountEntry::clearedIsGreaterThan), (QList<int32_t> { 1, 3, 2 }));
    EXPECT_EQ(sortedNumbers(entries, &LGRAccountEntry::taxDeductibleIsGreaterThan), (QList<int32_t> { 1, 2, 3 }));

    // It has the same date as the others, so the check number decides: 1, then 101, then the entry
    // that is no check.
    auto laterCheck = entry(0, 4, 20200101);
    laterCheck->setIsCheck(true);
    laterCheck->setCheckNumber(1);
    EXPECT_EQ(sortedNumbers({ plain, check101, laterCheck }, &LGRAccountEntry::datePrimaryCheckSecondaryIsGreaterThan),
        (QList<int32_t> { 4, 1, 3 }));
}

TEST(EntryOrdering, AmountsCompareBySplitTotal)
{
    auto split = entry(0, 1);
    // The line hides this stored 100.00: the comparison is 1.00 against 2.00, hence -1.
    split->setAmount(100.0);
    split->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "", "", 1.0);
    auto plain = entry(0, 2);
    plain->setAmount(2.0);
    EXPECT_EQ(split->amountIsGreaterThan(*plain), -1);
    EXPECT_EQ(split->amountIsGreaterThan_Reversed(*plain), 1);
}

// A copy equal in every compared field: the dictionary form leaves out the placeholders of an unlinked entry's other
// half, so they are carried over by hand.
static std::shared_ptr<LGRAccountEntry> twin(const std::shared_ptr<LGRAccountEntry>& original)
{
    auto copy = original->copy();
    copy->setLinkedEntry(original->linkedEntry());
    copy->setLinkedAccount(original->linkedAccount());
    return copy;
}

TEST(EntrySimilarity, ScoresTheShareOfEqualFields)
{
    auto base = entry(0, 1);
    base->setDescription("Rent");
    EXPECT_EQ(base->compareToEntry(*base), 1.0f);

    auto other = twin(base);
    other->setIdee(LGRMakeIdee(0, 2));
    other->setNotes("different");
    // Thirteen fields are compared; identity and notes differ, which leaves 11.
    EXPECT_EQ(base->compareToEntry(*other), 11.0f / 13.0f);

    auto check = twin(base);
    check->setIsCheck(true);
    check->setCheckNumber(1);
    auto otherCheck = twin(check);
    otherCheck->setCheckNumber(2);
    // Between two checks the number is compared as a fourteenth field, and it is the only one that
    // differs.
    EXPECT_EQ(check->compareToEntry(*otherCheck), 13.0f / 14.0f);

    // Different numbers of lines: no line is compared, and the base still counts the receiver's lines.
    auto twoLines = twin(base);
    auto threeLines = twin(base);
    for (int i = 0; i < 2; ++i)
        twoLines->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRMakeIdee(0, 5), "", "", 1.0);
    for (int i = 0; i < 3; ++i)
        threeLines->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRMakeIdee(0, 5), "", "", 1.0);
    threeLines->setAmount(0); // amounts differ anyway: 2.00 against 3.00
    // The 13 fields and the receiver's 2 lines make 15. The amount differs and neither line counts
    // as equal, which leaves 12.
    EXPECT_EQ(twoLines->compareToEntry(*threeLines), 12.0f / 15.0f);
    EXPECT_EQ(twoLines->compareToEntry(*twin(twoLines)), 1.0f);
}

TEST(EntryType, NamesCompareAsPeopleReadThemAndCopiesAreIndependent)
{
    LGRAccountEntryType two;
    two.setName("Check 2");
    LGRAccountEntryType ten;
    ten.setName("Check 10");
    EXPECT_EQ(two.nameIsGreaterThan(ten), -1);
    EXPECT_EQ(ten.nameIsGreaterThan(two), 1);
    EXPECT_EQ(two.nameIsGreaterThan(two), 0);

    EXPECT_TRUE(LGRAccountEntryType::entryTypeWithDictionary({ { "isCheck", 2 } })->isCheck());
    two.setName(QString());
    EXPECT_EQ(two.name(), "Check 2");
    QString held = two.name();
    // Writing into the returned string detaches it from any shared data, so the type's own name
    // stays as it was.
    held[0] = QLatin1Char('X');
    EXPECT_EQ(two.name(), "Check 2");
    const auto copy = two.copy();
    EXPECT_EQ(copy->asDictionary(), two.asDictionary());
    EXPECT_EQ(copy->idee(), two.idee());
}
