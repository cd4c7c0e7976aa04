/*
 * Checks which entries an account lists through its quick filter and its reconcile filter. Each
 * test adds entries to an account that has no document, then compares what the filters let
 * through. The filters come from a library held in process-wide state, so the test that removes it
 * must put it back, and the pinned clock is likewise released at the end.
 */
#include "foundation/QKErrorController.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRRecurringRecords.h"
#include "model/recurring/LGRFilter.h"
#include "model/recurring/LGRFilterCondition.h"
#include "model/recurring/LGRFilterConditionGroup.h"
#include "platform/LWClock.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<LGRAccountEntry> entry(int32_t number, int32_t date, const QString& description, bool resolved)
{
    auto made = LGRAccountEntry::entry();
    made->setIdee(LGRMakeIdee(0, number));
    made->setDate(date);
    made->setIsDebit(true);
    made->setAmount(-number);
    made->setDescription(description);
    made->setCleared(resolved);
    return made;
}

QStringList descriptions(const LGRAccountEntryList& entries)
{
    QStringList list;
    for (const auto& e : entries)
        list.append(e->description());
    return list;
}

TEST(AccountFiltersTest, QuickFiltersFollowTheSettings)
{
    // No document here: the filters' library is installed by hand.
    LGRRecurringRecords::install();
    LWClock::setFixedNow(QDateTime(QDate(2020, 3, 1), QTime(12, 0)));
    LGRAccount account;
    account.setEntries(LGRAccountEntryList());
    account.addNewEntry(entry(1, 20200105, QStringLiteral("Rent"), true));
    account.addNewEntry(entry(2, 20200110, QStringLiteral("Rental car"), false));
    account.addNewEntry(entry(3, 20200201, QStringLiteral("Salary"), true));

    // The text "rent" begins both Rent and Rental car, in another letter case; with the resolved
    // setting at 80 only the cleared one is left.
    account.setEntryFilterType(10);
    account.setEntryFilterData(QStringLiteral("rent"));
    account.setEntryResolvedFilterType(80);
    EXPECT_EQ(descriptions(account.entryFilteredEntries()), QStringList { QStringLiteral("Rent") });
    EXPECT_EQ(account.entryFilter()->name(), QStringLiteral("Description"));

    // The reconcile list has settings of its own: a custom period and anything resolved or not.
    account.setReconcileDateFilterType(61);
    account.setReconcileDateFilterStartDate(20200101);
    account.setReconcileDateFilterEndDate(20200131);
    const auto reconcile = account.reconcileFilter();
    // ASSERT stops here on a wrong count, because first() must not be called on an empty list.
    ASSERT_EQ(reconcile->conditionGroups().size(), 1);
    const auto& conditions = reconcile->conditionGroups().first()->conditions();
    ASSERT_EQ(conditions.size(), 3);
    // The bounds are the set dates moved by one as plain numbers, not as calendar days: 20200101 -
    // 1 = 20200100 and 20200131 + 1 = 20200132. Comparisons that leave out the bound itself then
    // keep both end days.
    EXPECT_EQ(conditions.at(1)->data(), QStringLiteral("20200100"));
    EXPECT_EQ(conditions.at(2)->data(), QStringLiteral("20200132"));
    EXPECT_EQ(descriptions(account.reconcileFilteredEntries()),
        (QStringList { QStringLiteral("Rent"), QStringLiteral("Rental car") }));
    LWClock::setFixedNow(std::nullopt);
}

// Without the filters' library there is no quick filter and no filtered view (rather than every entry), and the
// error says why.
TEST(AccountFiltersTest, WithoutTheRecordsNothingIsFiltered)
{
    LGRRecurringRecords::setInstalled(nullptr);
    // An error of the same name left by an earlier test would let the check below pass by
    // accident.
    QKErrors::removeAllErrors();
    LGRAccount account;
    account.setEntries(LGRAccountEntryList());
    account.addNewEntry(entry(1, 20200105, QStringLiteral("Rent"), true));
    EXPECT_EQ(account.entryFilter(), nullptr);
    EXPECT_TRUE(account.entryFilteredEntries().isEmpty());
    EXPECT_TRUE(QKErrors::containsErrorNamed(QStringLiteral("recurringRecordsNotInstalled")));
    QKErrors::removeAllErrors();
    LGRRecurringRecords::install();
}

} // namespace
