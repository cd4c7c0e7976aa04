/*
 * Checks what an entry gets from its surroundings: the other half of a transfer, the names behind
 * its identities, and the folder written with its row. syncToEntry pushes one half's values onto
 * the other with the signs turned, and the tests run it within one currency, across two, and back
 * again. Names are resolved through the entry's account and the document set as its controller, so
 * those links have to be made first. The folder tests write through one connection and count rows
 * through another. Entries take their account as a raw pointer, so each test holds its accounts in
 * shared pointers.
 */
#include "RecordsTestDatabase.h"

#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRAccountsDocumentInterface.h"
#include "model/LGRCategory.h"

namespace {

using recordstest::RecordsDatabaseTest;

// A document that knows only its categories, which is all an entry asks of it.
class CategoriesDocument : public LGRAccountsDocumentInterface {
public:
    sqlite3* database() override { return nullptr; }
    UIID nextID() override { return LGRMakeIdee(0, ++counter); }
    QList<std::shared_ptr<LGRCurrency>>& currencies() override { return currencyList; }
    std::shared_ptr<LGRCurrency> currency() override { return nullptr; }
    std::shared_ptr<LGRCurrency> currencyWithCode(const QString&) override { return nullptr; }
    // Looks at each top category before its children and returns null for an unknown identity,
    // which an entry turns into an empty name.
    std::shared_ptr<LGRCategory> categoryWithIdee(const UIID& idee) override
    {
        for (const auto& top : categories) {
            if (top->idee() == idee)
                return top;
            for (const auto& child : top->allChildren()) {
                if (child->idee() == idee)
                    return child;
            }
        }
        return nullptr;
    }
    std::shared_ptr<LGRCategory> addCategoryWithFullName(const QString&) override { return nullptr; }
    QList<std::shared_ptr<LGRAccount>> accounts() override { return {}; }
    std::shared_ptr<LGRAccount> accountWithIdee(const UIID&) override { return nullptr; }
    bool writeEntriesToSQLite3(const QList<std::shared_ptr<LGRAccountEntry>>&, sqlite3*) override { return false; }
    bool updateEntriesSQLite3(const QList<std::shared_ptr<LGRAccountEntry>>&, sqlite3*) override { return false; }
    bool updateEntryFlagsInEntries(const QList<std::shared_ptr<LGRAccountEntry>>&) override { return false; }

    LGRCategoryList categories;
    QList<std::shared_ptr<LGRCurrency>> currencyList;
    int32_t counter = 10000;
};

std::shared_ptr<LGRAccount> account(int32_t number, const QString& name)
{
    auto made = std::make_shared<LGRAccount>();
    made->setIdee(LGRMakeIdee(0, number));
    made->setName(name);
    return made;
}

// A debit of -50.00 in `from` with a split line of -20.00 (exchanged -22.00) and one of -30.00 (exchanged -33.00).
std::shared_ptr<LGRAccountEntry> splitDebit(LGRAccount* from)
{
    // No amount is set: the two lines supply it, -20.00 + -30.00 = -50.00. The exchanged amount is
    // stored on the entry itself and agrees with the lines, -22.00 + -33.00 = -55.00.
    auto entry = LGRAccountEntry::entry();
    entry->setIdee(LGRMakeIdee(0, 500));
    entry->setAccount(from);
    entry->setIsDebit(true);
    entry->setDate(20200801);
    entry->setDescription("Move savings");
    entry->setCategory(LGRMakeIdee(0, 2001));
    entry->setLinkedExchangedAmount(-55.0);
    entry->addSplitLineItem(
        std::make_shared<LGRAccountEntrySplitLineItem>(LGRMakeIdee(0, 7), "part", "", -20.0, -22.0, nullptr));
    entry->addSplitLineItem(
        std::make_shared<LGRAccountEntrySplitLineItem>(LGRMakeIdee(0, 8), "rest", "", -30.0, -33.0, nullptr));
    return entry;
}

// Starts out at odds with the transfer, as a debit with a stale line of its own, so that a sync
// has something to overwrite. The cleared, reconciled and tax flags, notes, check number and type
// are there to show what a sync leaves alone.
std::shared_ptr<LGRAccountEntry> partnerIn(LGRAccount* to)
{
    auto partner = LGRAccountEntry::entry();
    partner->setIdee(LGRMakeIdee(0, 501));
    partner->setAccount(to);
    partner->setIsDebit(true);
    partner->setCleared(true);
    partner->setReconciled(true);
    partner->setTaxDeductible(true);
    partner->setNotes("kept");
    partner->setCheckNumber(12);
    partner->setType(LGRMakeIdee(0, 3000));
    partner->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRMakeIdee(0, 9), "stale", "", 1.0);
    return partner;
}

} // namespace

TEST(EntryTransfer, SyncBetweenAccountsOfOneCurrencyTurnsSignsAndCopiesLines)
{
    auto checking = account(1, "Checking");
    auto savings = account(2, "Savings");
    // Two new accounts do not share a currency, as the next test asserts, so one is given the
    // other's to reach the same-currency path.
    savings->setCurrency(checking->currency());
    const auto entry = splitDebit(checking.get());
    auto partner = partnerIn(savings.get());
    const QVariantMap entryBefore = entry->asDictionary();

    entry->syncToEntry(*partner);
    EXPECT_TRUE(partner->isLinked());
    EXPECT_TRUE(partner->isDeposit());
    EXPECT_FALSE(partner->isDebit());
    EXPECT_EQ(partner->linkedEntry(), entry->idee());
    EXPECT_EQ(partner->linkedAccount(), checking->idee());
    EXPECT_EQ(partner->toFrom(), "Checking");
    EXPECT_EQ(partner->description(), "Move savings");
    EXPECT_EQ(partner->category(), entry->category());
    EXPECT_EQ(partner->date(), 20200801);
    EXPECT_EQ(partner->amount(), 50.0);
    // In one currency the exchanged amount mirrors the amount: 50.00, not the 55.00 stored in the
    // source. The lines still carry their own exchanged values with the sign turned, -22.00
    // becoming 22.00.
    EXPECT_EQ(partner->linkedExchangedAmount(), 50.0);
    ASSERT_EQ(partner->splitLineItems().size(), 2);
    EXPECT_EQ(partner->splitLineItems()[0]->amount(), 20.0);
    EXPECT_EQ(partner->splitLineItems()[0]->exchangedAmount(), 22.0);
    EXPECT_EQ(partner->splitLineItems()[1]->description(), "rest");
    // A line points at the entry that holds it, so the partner needs copies; sharing the source's
    // lines would leave them attached to the wrong entry.
    EXPECT_EQ(partner->splitLineItems()[1]->entry(), partner.get());
    EXPECT_NE(partner->splitLineItems()[0], entry->splitLineItems()[0]);
    // What belongs to the partner alone stays.
    EXPECT_TRUE(partner->cleared() && partner->reconciled() && partner->isTaxDeductible());
    EXPECT_EQ(partner->notes(), "kept");
    EXPECT_EQ(partner->checkNumber(), 12);
    EXPECT_EQ(partner->type(), LGRMakeIdee(0, 3000));
    EXPECT_EQ(entry->asDictionary(), entryBefore);

    // The way back: a deposit makes its partner a debit, and void travels.
    partner->setVoid(true);
    partner->syncToEntry(*entry);
    EXPECT_TRUE(entry->isDebit());
    EXPECT_TRUE(entry->isVoid());
    EXPECT_EQ(entry->amount(), -50.0);
    EXPECT_EQ(entry->toFrom(), "Savings");
}

TEST(EntryTransfer, SyncBetweenAccountsOfTwoCurrenciesSwapsAmountAndExchangedAmount)
{
    auto euros = account(1, "Euros");
    auto dollars = account(2, "Dollars");
    ASSERT_NE(euros->currency(), dollars->currency());
    auto entry = splitDebit(euros.get());
    auto partner = partnerIn(dollars.get());
    // In each line the two values trade places and lose their minus: -20.00 exchanged as -22.00
    // becomes 22.00 exchanged as 20.00. The partner's stale line is replaced, so exactly two
    // remain.
    entry->syncToEntry(*partner);
    ASSERT_EQ(partner->splitLineItems().size(), 2);
    EXPECT_EQ(partner->splitLineItems()[0]->amount(), 22.0);
    EXPECT_EQ(partner->splitLineItems()[0]->exchangedAmount(), 20.0);
    EXPECT_EQ(partner->splitLineItems()[1]->amount(), 33.0);
    EXPECT_EQ(partner->amount(), 55.0); // the lines' total in the partner's currency
    EXPECT_EQ(partner->linkedExchangedAmount(), 50.0);

    // Without lines the stored amounts carry the exchange.
    entry->removeAllSplitLineItems();
    // With the lines gone, the entry's own -50.00 and the stored -55.00 are swapped and negated
    // into 55.00 and 50.00. The partner's old lines and its split bit go as well.
    entry->setAmount(-50.0);
    entry->syncToEntry(*partner);
    EXPECT_TRUE(partner->splitLineItems().isEmpty());
    EXPECT_FALSE(partner->isSplit());
    EXPECT_EQ(partner->amount(), 55.0);
    EXPECT_EQ(partner->linkedExchangedAmount(), 50.0);
}

TEST(EntryAccount, NamesComeFromTheAccountAndItsDocument)
{
    CategoriesDocument document;
    auto food = LGRCategory::category();
    food->setName("Food");
    food->setIdee(LGRMakeIdee(0, 2001));
    auto dining = LGRCategory::category();
    dining->setName("Dining");
    dining->setIdee(LGRMakeIdee(0, 2002));
    // The parent link is what makes the full name Food:Dining; only the top category goes into the
    // document's list.
    food->addChild(dining);
    document.categories = { food };
    auto checking = account(1, "Checking");
    checking->setAccountsController(&document);
    auto type = std::make_shared<LGRAccountEntryType>();
    type->setName("ATM");
    type->setIdee(LGRMakeIdee(0, 3000));
    checking->setTypes({ type });

    LGRAccountEntry entry;
    entry.setAccount(checking.get());
    entry.setCategory(dining->idee());
    entry.setType(type->idee());
    EXPECT_EQ(entry.categoryName(), "Dining");
    EXPECT_EQ(entry.categoryFullName(), "Food:Dining");
    EXPECT_EQ(entry.typeName(), "ATM");
    // A line has no account of its own and finds its category through the entry that holds it.
    entry.addSplitLineItemWithCategoryDescriptionToFromAmount(food->idee(), "", "", 1.0);
    EXPECT_EQ(entry.splitLineItems().first()->categoryFullName(), "Food");
    EXPECT_TRUE(entry.asSpeakableString().contains("Type:  ATM .  Category:  Dining .  "));

    // Number 100 under the null creator is a built-in type that this account's list does not hold.
    // Its neighbour 101 is unknown and gives an empty name, as does a category the document lacks.
    entry.setType(LGRMakeIdee(QKNullCreator, 100));
    EXPECT_EQ(entry.typeName(), "Transfer");
    entry.setType(LGRMakeIdee(QKNullCreator, 101));
    entry.setCategory(LGRMakeIdee(0, 9999));
    EXPECT_EQ(entry.typeName(), "");
    EXPECT_EQ(entry.categoryFullName(), "");

    // Sorting by account name, as people read it.
    auto account10 = account(3, "Account 10");
    auto account9 = account(4, "Account 9");
    LGRAccountEntry first;
    first.setAccount(account9.get());
    LGRAccountEntry second;
    second.setAccount(account10.get());
    // 9 sorts before 10 by value; compared character by character, Account 10 would come first.
    EXPECT_EQ(first.accountIsGreaterThan(second), -1);
}

using EntryFolderColumns = RecordsDatabaseTest;

TEST_F(EntryFolderColumns, EntriesAreWrittenWithTheFolderThatHoldsThem)
{
    auto checking = account(1, "Checking");
    auto folder = std::make_shared<LGRAccountFolder>();
    folder->setIdee(LGRMakeIdee(0, 600));
    auto inFolder = LGRAccountEntry::entry();
    inFolder->setIdee(LGRMakeIdee(0, 10));
    // This entry is never given an account directly. It gets one through the folder once the
    // folder is added to the account, which is why its row is expected to name account 1.
    folder->setEntries({ inFolder });
    checking->addFolder(folder);
    auto direct = LGRAccountEntry::entry();
    direct->setIdee(LGRMakeIdee(0, 11));
    direct->setAccount(checking.get());

    ASSERT_TRUE(inFolder->writeToSQLite3(db));
    ASSERT_TRUE(direct->writeToSQLite3(db));
    EXPECT_EQ(countFromSecondConnection(
                  "SELECT count(*) FROM entries WHERE number=10 AND folderCreator=0 AND folderNumber=600 "
                  "AND accountCreator=0 AND accountNumber=1"),
        1);
    // An entry outside any folder still gets a value in the folder creator column, 2147483647, so
    // a query for such entries has to compare with that and not with null.
    EXPECT_EQ(
        countFromSecondConnection("SELECT count(*) FROM entries WHERE number=11 AND folderCreator=2147483647"), 1);
}

// What the account learnt of its folders for one write must not outlive a change to them: an entry added to a folder,
// put in another entry's place, or left by its folder's removal is written with the folder that holds it now.
TEST_F(EntryFolderColumns, EachWriteTakesTheFolderThatHoldsTheEntryThen)
{
    auto checking = account(1, "Checking");
    auto folder = std::make_shared<LGRAccountFolder>();
    folder->setIdee(LGRMakeIdee(0, 600));
    auto held = LGRAccountEntry::entry();
    held->setIdee(LGRMakeIdee(0, 10));
    folder->setEntries({ held });
    checking->addFolder(folder);
    auto joining = LGRAccountEntry::entry();
    joining->setIdee(LGRMakeIdee(0, 11));
    joining->setAccount(checking.get());
    // Gives 1 when the stored row of that entry names folder 600, and 0 otherwise. It sees rows,
    // not objects, so an entry has to be written again before a change shows here.
    const auto inFolder = [this](int number) {
        return countFromSecondConnection(
            QByteArray("SELECT count(*) FROM entries WHERE folderCreator=0 AND folderNumber=600 AND number=")
                .append(QByteArray::number(number))
                .constData());
    };

    // These first writes give the account its chance to learn which folder holds what; without
    // them nothing could be out of date later.
    ASSERT_TRUE(held->writeToSQLite3(db));
    ASSERT_TRUE(joining->writeToSQLite3(db));
    EXPECT_EQ(inFolder(10), 1);
    EXPECT_EQ(inFolder(11), 0);

    // The folder's list changed in place: the replacement is held, the replaced entry no longer.
    folder->entries()[0] = joining;
    // entries() hands out the list by reference, so no setter ran for the replacement above and
    // the write has to notice it by itself. The second write is needed too, since the replaced
    // entry's row names the folder until it is written again.
    ASSERT_TRUE(joining->writeToSQLite3(db));
    ASSERT_TRUE(held->writeToSQLite3(db));
    EXPECT_EQ(inFolder(11), 1);
    EXPECT_EQ(inFolder(10), 0);

    checking->removeFolder(folder);
    ASSERT_TRUE(joining->writeToSQLite3(db));
    EXPECT_EQ(inFolder(11), 0);
}
