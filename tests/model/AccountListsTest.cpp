/*
 * Checks the name and description lists that an account offers, what one account imports from
 * another, and how passwords, comparisons and folder order behave. The lists are gathered from
 * entries and their split lines, split into debit and deposit sides, and chosen by a style: 0 for
 * all, 1 for the latest edited entries, 2 for a hand-set list. The preferred lists are cached, so
 * tests invalidate them before expecting a changed setting or new entry to show. Setting a
 * password and failing to authenticate locks the account, which empties the lists drawn from
 * entries.
 */
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRModelSupport.h"
#include "support/QtPrinters.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// The lists rank entries by userModified, the latest edit being the highest; the amount only
// supplies a sign that agrees with the debit flag.
std::shared_ptr<LGRAccountEntry> entry(
    int32_t number, bool debit, const QString& description, const QString& toFrom, double userModified)
{
    auto made = LGRAccountEntry::entry();
    made->setIdee(LGRMakeIdee(0, number));
    if (debit)
        made->setIsDebit(true);
    else
        made->setIsDeposit(true);
    made->setAmount(debit ? -1.0 : 1.0);
    made->setDescription(description);
    made->setToFrom(toFrom);
    made->setUserModifiedDate(userModified);
    return made;
}

std::shared_ptr<LGRAccountEntryType> listEntryType(int32_t number, const QString& name, bool deposit)
{
    auto made = std::make_shared<LGRAccountEntryType>();
    made->setIdee(LGRMakeIdee(0, number));
    made->setName(name);
    made->setIsDeposit(deposit);
    return made;
}

TEST(AccountListsTest, PreferredListsByStyle)
{
    LGRAccount account;
    account.setEntries(LGRAccountEntryList());
    account.addNewEntry(entry(1, true, QStringLiteral("rent"), QStringLiteral("Landlord"), 1.0));
    account.addNewEntry(entry(2, true, QStringLiteral("Rent"), QStringLiteral("Grocer"), 3.0));
    account.addNewEntry(entry(3, false, QStringLiteral("Salary"), QStringLiteral("Employer"), 2.0));
    auto split = entry(4, false, QStringLiteral("Refund"), QStringLiteral("Shop"), 4.0);
    // The sign of a line picks its side, whatever the entry is: -5.0 puts Store among the names
    // paid to, while 6.0 puts Boss beside Shop among the payers.
    split->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), QStringLiteral("Returned"),
        QStringLiteral("Store"), -5.0); // a line of the debit side inside a deposit
    split->addSplitLineItemWithCategoryDescriptionToFromAmount(
        LGRNewRandomIdee(), QStringLiteral("Bonus"), QStringLiteral("Boss"), 6.0);
    account.addNewEntry(split);

    account.setDescriptionsStyle(0);
    EXPECT_EQ(account.preferredDebitDescriptions().size(), 2); // "rent" and "Rent" kept once, plus "Returned"
    EXPECT_TRUE(account.preferredDebitDescriptions().contains(QStringLiteral("Returned")));
    account.setToFromStyle(1);
    account.setToFromSomeSelectionCount(1);
    EXPECT_EQ(account.preferredTos(), QStringList { QStringLiteral("Store") }); // the latest edit only
    account.invalidateCachedPreferredLists();
    account.setToFromSomeSelectionCount(2);
    // Store was edited at 4.0 and Grocer at 3.0, so Landlord at 1.0 falls out. The result is in
    // name order, not edit order.
    EXPECT_EQ(account.preferredTos(), (QStringList { QStringLiteral("Grocer"), QStringLiteral("Store") }));
    // Two entries that added names: the split deposit (its own payer and its deposit line) and the salary.
    EXPECT_EQ(account.preferredFroms(),
        (QStringList { QStringLiteral("Boss"), QStringLiteral("Employer"), QStringLiteral("Shop") }));
    account.setToFromStyle(2);
    account.setPreferredFroms({ QStringLiteral("b"), QStringLiteral("A") });
    account.invalidateCachedPreferredLists();
    EXPECT_EQ(account.preferredFroms(), (QStringList { QStringLiteral("A"), QStringLiteral("b") }));

    account.setPassword(LGRAccount::passwordDigestOfText(QStringLiteral("pw")));
    account.authenticate(std::nullopt);
    account.invalidateCachedPreferredLists();
    account.setToFromStyle(0);
    EXPECT_TRUE(account.preferredTos().isEmpty()); // a locked account offers nothing it holds
}

// Each style's list on its own, as the account settings sheet shows them, and the caches dropped one by one.
TEST(AccountListsTest, EachStylesListIsOfferedOnItsOwn)
{
    LGRAccount account;
    account.setEntries(LGRAccountEntryList());
    account.addNewEntry(entry(1, true, QStringLiteral("Rent"), QStringLiteral("Landlord"), 1.0));
    account.addNewEntry(entry(2, true, QStringLiteral("rent"), QStringLiteral("landlord"), 2.0));
    account.addNewEntry(entry(3, false, QStringLiteral("Salary"), QStringLiteral("Employer"), 3.0));
    auto split = entry(4, false, QStringLiteral("Refund"), QStringLiteral("Shop"), 4.0);
    split->addSplitLineItemWithCategoryDescriptionToFromAmount(
        LGRNewRandomIdee(), QStringLiteral("Returned"), QStringLiteral("Store"), -5.0);
    split->addSplitLineItemWithCategoryDescriptionToFromAmount(
        LGRNewRandomIdee(), QStringLiteral("Bonus"), QStringLiteral("Boss"), 6.0);
    account.addNewEntry(split);
    account.addNewEntry(entry(5, true, QStringLiteral("Fee"), QString(), 5.0));

    const QStringList tos = account.tos_All();
    // The third name is the empty one of Fee: it counts in this list, beside the landlord and
    // Store.
    EXPECT_EQ(tos.size(), 3) << "Landlord and landlord are one name";
    EXPECT_TRUE(tos.contains(QStringLiteral("Store")));
    EXPECT_EQ(account.froms_All(), (QStringList { "Boss", "Employer", "Shop" }));
    EXPECT_EQ(account.debitDescriptions_All().size(), 3); // Fee, Rent, Returned
    EXPECT_EQ(account.depositDescriptions_All(), (QStringList { "Bonus", "Refund", "Salary" }));

    // Every spelling of every to/from, of the entries and of their lines alike.
    const QStringList toFroms = account.toFroms_All();
    ASSERT_EQ(toFroms.size(), 7);
    EXPECT_EQ(toFroms.mid(0, 3), (QStringList { "", "Boss", "Employer" }));
    // Two spellings that differ only in letter case may come in either order, so this pair is
    // compared as a set.
    EXPECT_EQ(QSet<QString>(toFroms.begin() + 3, toFroms.begin() + 5), (QSet<QString> { "Landlord", "landlord" }));
    EXPECT_EQ(toFroms.mid(5), (QStringList { "Shop", "Store" }));
    // The entries' own descriptions only, one spelling of each.
    const QStringList descriptions = account.descriptions_All();
    EXPECT_EQ(descriptions.size(), 4);
    EXPECT_FALSE(descriptions.contains(QStringLiteral("Returned")));
    EXPECT_EQ(descriptions.first(), QStringLiteral("Fee"));

    // Latest edit first; an entry that adds no name (an empty to/from) is not counted.
    EXPECT_EQ(account.tos_Some(1), QStringList { "Store" });
    // Here the order is by edit, 4.0 before 2.0, unlike the name order of the preferred lists; the
    // later spelling, landlord, is the one kept.
    EXPECT_EQ(account.tos_Some(2), (QStringList { "Store", "landlord" }));
    EXPECT_EQ(account.froms_Some(1), (QStringList { "Shop", "Boss" })) << "one entry may add several names";
    // A count of 0 still gives the names of the latest deposit, its own before its line's.
    EXPECT_EQ(account.depositDescriptions_Some(0), (QStringList { "Refund", "Bonus" }));
    EXPECT_EQ(account.debitDescriptions_Some(1), QStringList { "Fee" });

    account.setPreferredTos({ QStringLiteral("b"), QStringLiteral("A") });
    EXPECT_EQ(account.tos_Specific(), (QStringList { "A", "b" }));

    // A cache stays until its own invalidator drops it.
    account.setToFromStyle(0);
    account.setDescriptionsStyle(0);
    const QStringList cachedTos = account.preferredTos();
    const QStringList cachedDescriptions = account.preferredDebitDescriptions();
    account.addNewEntry(entry(6, true, QStringLiteral("Zoo"), QStringLiteral("Zed"), 6.0));
    account.invalidateCachedPreferredFroms();
    account.invalidateCachedPreferredDepositDescriptions();
    // Neither the new entry nor the two unrelated invalidators changes what is cached.
    EXPECT_EQ(account.preferredTos(), cachedTos);
    EXPECT_EQ(account.preferredDebitDescriptions(), cachedDescriptions);
    account.invalidateCachedPreferredTos();
    EXPECT_TRUE(account.preferredTos().contains(QStringLiteral("Zed")));
    // Dropping one cache leaves the other as it was: Zed shows now, Zoo not until the next step.
    EXPECT_EQ(account.preferredDebitDescriptions(), cachedDescriptions);
    account.invalidateCachedPreferredDebitDescriptions();
    EXPECT_TRUE(account.preferredDebitDescriptions().contains(QStringLiteral("Zoo")));

    account.setPassword(LGRAccount::passwordDigestOfText(QStringLiteral("pw")));
    account.authenticate(std::nullopt);
    EXPECT_TRUE(account.tos_All().isEmpty());
    EXPECT_TRUE(account.froms_Some(3).isEmpty());
    EXPECT_TRUE(account.toFroms_All().isEmpty());
    EXPECT_TRUE(account.descriptions_All().isEmpty());
    EXPECT_EQ(account.tos_Specific(), (QStringList { "A", "b" })) << "the hand-kept list is still offered";
}

TEST(AccountListsTest, ImportsFromAnotherAccount)
{
    LGRAccount source;
    source.setTypes({ listEntryType(1, QStringLiteral("ATM"), false), listEntryType(2, QStringLiteral("Check"), false),
        listEntryType(3, QStringLiteral("check"), true) });
    source.setDescriptionsStyle(2);
    source.setPreferredDebitDescriptions({ QStringLiteral("Rent"), QStringLiteral("Food") });
    LGRAccount target;
    target.setTypes({ listEntryType(10, QStringLiteral("check"), false) });
    target.setPreferredDebitDescriptions({ QStringLiteral("food") });

    target.importTypesFromAccount(&source);
    QStringList names;
    for (const auto& t : target.types())
        names.append(t->name() + (t->isDeposit() ? QStringLiteral("+") : QStringLiteral("-")));
    // A type is matched by its name, letter case ignored, plus its deposit flag. The source's
    // debit Check finds the target's own check and is skipped; the deposit check finds no match,
    // so it is added.
    EXPECT_EQ(names, (QStringList { QStringLiteral("ATM-"), QStringLiteral("check-"), QStringLiteral("check+") }));
    EXPECT_NE(target.types().first()->idee(), LGRMakeIdee(0, 1)); // a copy with an identity of its own

    target.importDescriptionsFromAccount(&source);
    // The second import must add nothing: Food already matches food, and Rent is there from the
    // first.
    target.importDescriptionsFromAccount(&source);
    EXPECT_EQ(target.debitDescriptions_Specific(), (QStringList { QStringLiteral("food"), QStringLiteral("Rent") }));

    LGRAccount locked;
    locked.setTypes({ listEntryType(20, QStringLiteral("Wire"), false) });
    locked.setPassword(LGRAccount::passwordDigestOfText(QStringLiteral("pw")));
    locked.authenticate(std::nullopt);
    // A locked source gives nothing, so Wire is not added and the count stays at 3.
    target.importTypesFromAccount(&locked);
    EXPECT_EQ(target.types().size(), 3);
}

TEST(AccountListsTest, PasswordDigestsAndComparators)
{
    LGRAccount account;
    // An account without a password still holds a 20-byte digest, so an emptiness check on
    // password() cannot tell whether one is set; hasPassword() does.
    EXPECT_EQ(account.password().size(), 20);
    EXPECT_FALSE(account.hasPassword());
    EXPECT_TRUE(account.authenticate(std::nullopt));
    account.setPassword(LGRAccount::passwordDigestOfText(QStringLiteral("s3cret")));
    EXPECT_TRUE(account.hasPassword());
    EXPECT_FALSE(account.authenticate(std::nullopt));
    EXPECT_FALSE(account.authenticate(QStringLiteral("wrong")));
    EXPECT_TRUE(account.authenticate(QStringLiteral("s3cret")));
    account.setPassword(QByteArray());
    EXPECT_EQ(account.password(), LGRAccount::emptyPasswordDigest());

    LGRAccount second;
    account.setName(QStringLiteral("Account 10"));
    second.setName(QStringLiteral("account 9"));
    EXPECT_EQ(second.nameIsGreaterThan(account), -1); // digits by value, letter case ignored
    // A result of -1 means that the account called on comes first; reversed, 10 goes before 9.
    EXPECT_EQ(account.nameIsGreaterThan_Reversed(second), -1);
    account.setIdee(LGRMakeIdee(1, 1));
    second.setIdee(LGRMakeIdee(0, 5));
    // The creator is compared before the number: 0-5 comes before 1-1 although 5 is more than 1.
    EXPECT_EQ(second.ideeIsGreaterThan(account), -1);
}

TEST(AccountListsTest, FolderOrderPutsTheNamedFoldersFirst)
{
    QVariantList folders;
    // The folders are stored as 9, 5, 7, which is neither number order nor the order asked for
    // below, so a load that kept the stored order would fail.
    for (int number : { 9, 5, 7 }) {
        LGRAccountFolder folder;
        folder.setIdee(LGRMakeIdee(1, number));
        folder.setEntries({});
        folders.append(folder.asDictionary());
    }
    QVariantMap dictionary { { "version", 28 }, { "folders", folders }, { "foldersOrder", "1-5,1-9,x" } };
    auto account = LGRAccount::accountWithDictionary(dictionary);
    ASSERT_EQ(account->folders().size(), 3);
    EXPECT_EQ(account->folders().at(0)->idee(), LGRMakeIdee(1, 5));
    EXPECT_EQ(account->folders().at(1)->idee(), LGRMakeIdee(1, 9));
    EXPECT_EQ(account->folders().at(2)->idee(), LGRMakeIdee(1, 7));
    // The order text is rebuilt from the result: x matches no folder and is dropped, and 7, which
    // was not named, goes to the end.
    EXPECT_EQ(account->foldersOrder(), QStringLiteral("1-5,1-9,1-7"));
}

} // namespace
