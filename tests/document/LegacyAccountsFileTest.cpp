/*
 * Takes accounts files kept as property lists through reading, checking, the 1.x upgrade and the
 * conversion to dictionaries whose records carry identities. A file is read into a QVariantMap,
 * upgraded if isVersion1xFile says so, and then handed to preDatabaseDictionary with a function
 * that supplies new identities. The tests look into the resulting maps, where a reference must
 * decode to the identity given to the record it names. Because the identities come from a counter,
 * the tests can also check the order and the number of records. No database is opened on the way.
 */
#include "document/LGRLegacyAccountsFile.h"
#include "foundation/QKUIIDAdditions.h"
#include "model/LGRAccount.h"
#include "platform/LWPropertyList.h"
#include "support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace LGRLegacyAccountsFile;

// Hands out identities 1-1, 1-2, ... so the order in which the conversion draws them is visible.
struct CountingIdees {
    // Incremented before use, so it is also the number of identities drawn so far; the conversion
    // test compares it with the number of records at the end.
    int32_t next = 0;
    // The returned function captures this, so the counter must stay alive and in place for as long
    // as the conversion may call it.
    std::function<UIID()> function()
    {
        return [this] { return LGRMakeIdee(1, ++next); };
    }
};

// Undecodable bytes are recorded as a failure, but a zeroed identity is still returned so the
// remaining checks can run. An ASSERT could not be used here, as it needs a function that returns
// void.
UIID idee(const QVariant& value)
{
    const auto decoded = QKNSDataAdditions::asUIID(value.toByteArray());
    EXPECT_TRUE(decoded.has_value()) << "not an identity";
    return decoded.value_or(UIID {});
}

// A placeholder is a null identity stored as bytes. The type is tested first, so an absent key or
// a plain number gives false without being decoded and without recording a failure.
bool isPlaceholder(const QVariant& value)
{
    return value.typeId() == QMetaType::QByteArray && QKIdeeIsNull(idee(value));
}

QByteArray sha1(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

// If reading fails, the reason is recorded and an empty map is returned, so a test that needs the
// contents should check for emptiness before going on.
QVariantMap fixture()
{
    QString why;
    const auto file = readAccountsFileAtPath(lwtest::testDataPath(QStringLiteral("legacy/Accounts.plist")), &why);
    EXPECT_TRUE(file.has_value()) << why.toStdString();
    return file.value_or(QVariantMap());
}

// Tolerates a missing key, a wrong type or an index past the end: each step then yields an empty
// value and the result is an empty map. A wrong path therefore shows up as a failed comparison and
// not as a crash.
QVariantMap at(const QVariantMap& map, const QString& key, int index)
{
    return map.value(key).toList().value(index).toMap();
}

TEST(LegacyAccountsFile, ConversionGivesIdentitiesResolvesReferencesAndHashesPasswords)
{
    const QVariantMap file = fixture();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_FALSE(isVersion1xFile(file));

    CountingIdees idees;
    // One view state names account number 2 and the other names no account, which covers both
    // outcomes checked at the end of this test. The conversion receives the address and changes
    // these preferences in place.
    LegacyPreferences preferences {
        { QStringLiteral("selectedAccountNumber"), 2 },
        { QStringLiteral("accountPreferences"),
            QVariantList { QVariantMap { { QStringLiteral("accountNumber"), 2 } },
                QVariantMap { { QStringLiteral("sortKey"), QStringLiteral("date") } } } },
    };
    const QVariantMap converted = preDatabaseDictionary(file, idees.function(), &preferences);

    // Categories depth first, then the All Accounts summaries, the smart folder and its group.
    const QVariantList categories = load_PreDatabase_Categories(converted.value(QStringLiteral("categories")).toList());
    // Fatal, because the loop below uses at(i), which must not go past the end. The loader returns
    // the categories as one flat list, so position i can be matched with identity 1-(i+1): the
    // first has 1-1 and the fourth 1-4.
    ASSERT_EQ(categories.size(), 4);
    QStringList names;
    for (int i = 0; i < 4; ++i) {
        names.append(categories.at(i).toMap().value(QStringLiteral("name")).toString());
        EXPECT_EQ(idee(categories.at(i).toMap().value(QStringLiteral("idee"))), LGRMakeIdee(1, i + 1));
    }
    EXPECT_EQ(names, QStringList({ "Household", "Groceries", "Rent", "Wages" }));
    const QVariantMap summary0 = at(converted, QStringLiteral("accountSummaries"), 0);
    const QVariantMap summary1 = at(converted, QStringLiteral("accountSummaries"), 1);
    EXPECT_EQ(idee(summary0.value("idee")), LGRMakeIdee(1, 5));
    // Filter values come out as text. Where there are several, they are joined with commas, as in
    // "11,12" for the first condition below.
    EXPECT_EQ(summary0.value("filterData"), QVariant(QStringLiteral("7")));
    EXPECT_EQ(summary0.value("groupEntriesStyle").toInt(), 1);
    EXPECT_EQ(summary1.value("groupEntriesStyle").toInt(), 0);
    EXPECT_EQ(summary1.value("number").toInt(), 1);
    const QVariantMap smartFolder = at(converted, QStringLiteral("smartFolders"), 0);
    EXPECT_EQ(idee(smartFolder.value("idee")), LGRMakeIdee(1, 7));
    const QVariantMap group = at(smartFolder, QStringLiteral("conditionGroups"), 0);
    EXPECT_EQ(idee(group.value("idee")), LGRMakeIdee(1, 8));
    EXPECT_EQ(at(group, "conditions", 0).value("data"), QVariant(QStringLiteral("11,12")));
    EXPECT_EQ(at(group, "conditions", 1).value("data"), QVariant(QStringLiteral("50")));

    // Passwords: the SHA-1 digest of the UTF-8 text, 20 bytes; never the text itself.
    EXPECT_EQ(converted.value("password").toByteArray(), sha1("open sesame"));
    const QVariantMap checking = at(converted, QStringLiteral("accounts"), 0);
    const QVariantMap savings = at(converted, QStringLiteral("accounts"), 1);
    // The non-ASCII letter makes the encoding matter: it takes two bytes in UTF-8 and one in
    // Latin-1, so a digest made from another encoding would differ.
    EXPECT_EQ(checking.value("password").toByteArray(), sha1(QStringLiteral("pässword").toUtf8()));
    EXPECT_EQ(checking.value("password").toByteArray().size(), 20);
    EXPECT_EQ(savings.value("password").toByteArray(), sha1(QByteArray()));

    const UIID checkingIdee = idee(checking.value("idee"));
    const UIID savingsIdee = idee(savings.value("idee"));
    // Eight identities are already taken by 4 categories, 2 summaries, the smart folder and its
    // group, so the first account gets 1-9 and its first type 1-10.
    EXPECT_EQ(checkingIdee, LGRMakeIdee(1, 9));
    EXPECT_EQ(checking.value("balance").toDouble(), 250.5);
    EXPECT_EQ(checking.value("modDate").toDouble(), 0.0);
    EXPECT_EQ(checking.value("entryFilterData"), QVariant(QStringLiteral("a,4")));
    EXPECT_EQ(checking.value("reconcileFilterData"), QVariant(QStringLiteral("9")));
    // Savings comes after checking in the list, so this reference can be resolved only when the
    // identities of later accounts are known too.
    EXPECT_EQ(idee(checking.value("lastToAccount")), savingsIdee);
    // An account reference that cannot be resolved here stays in the record as a placeholder,
    // unlike the linked accounts of entries and schedules below, which are removed.
    EXPECT_TRUE(isPlaceholder(checking.value("lastFromAccount")));

    // Types of the account; a default naming no type becomes a placeholder.
    const UIID checkType = idee(at(checking, "types", 0).value("idee"));
    EXPECT_EQ(checkType, LGRMakeIdee(1, 10));
    EXPECT_EQ(idee(checking.value("defaultDebitType")), checkType);
    EXPECT_TRUE(isPlaceholder(checking.value("defaultDepositType")));

    // Entries: flags, type, category (also of split lines), transfer links.
    const QVariantMap market = at(checking, "entries", 0);
    const QVariantMap transfer = at(checking, "entries", 1);
    const QVariantMap lost = at(checking, "entries", 2);
    EXPECT_EQ(market.value("entryFlags").toInt(), 0x1 | 0x100 | 0x200);
    EXPECT_EQ(idee(market.value("type")), checkType);
    // Position 1 in the flat list is Groceries, identity 1-2. The entry and its first split line
    // must both point to it, while the second line has no category to resolve and gets a
    // placeholder.
    const UIID groceries = idee(categories.at(1).toMap().value("idee"));
    EXPECT_EQ(idee(market.value("category")), groceries);
    EXPECT_EQ(idee(at(market, "splitLineItems", 0).value("category")), groceries);
    EXPECT_TRUE(isPlaceholder(at(market, "splitLineItems", 1).value("category")));
    EXPECT_EQ(transfer.value("entryFlags").toInt(), 5);
    EXPECT_TRUE(isPlaceholder(transfer.value("category")));
    EXPECT_TRUE(isPlaceholder(transfer.value("type"))) << "absent type with types in the account";
    EXPECT_TRUE(isPlaceholder(lost.value("type")));
    EXPECT_TRUE(isPlaceholder(lost.value("category")));
    // A link without a target loses its keys altogether, whereas an unresolved type or category is
    // kept as a placeholder. Code that reads the result has to test for the key's presence here,
    // not for a null identity.
    EXPECT_FALSE(lost.contains("linkedEntry"));
    EXPECT_FALSE(lost.contains("linkedAccount"));

    const QVariantMap fromChecking = at(savings, "entries", 0);
    // The two halves of a transfer lie in different accounts and must name each other, entry and
    // account alike. Checking's entry points forward to a record in a later account, so links
    // depend on identities from the whole file.
    EXPECT_EQ(idee(transfer.value("linkedEntry")), idee(fromChecking.value("idee")));
    EXPECT_EQ(idee(transfer.value("linkedAccount")), savingsIdee);
    EXPECT_EQ(idee(fromChecking.value("linkedEntry")), idee(transfer.value("idee")));
    EXPECT_EQ(idee(fromChecking.value("linkedAccount")), checkingIdee);
    EXPECT_EQ(fromChecking.value("type"), QVariant(3)) << "an account without types keeps the number";
    EXPECT_EQ(idee(fromChecking.value("category")), idee(categories.at(3).toMap().value("idee")));

    // Schedules: committed dates become committed entries, the linked account is resolved or dropped.
    const QVariantMap rent = at(checking, "schedules", 0);
    const QVariantMap gone = at(checking, "schedules", 1);
    EXPECT_EQ(idee(rent.value("category")), idee(categories.at(2).toMap().value("idee")));
    // The old key must be gone once its dates have moved to committedEntries. Each date becomes a
    // record of its own, and the one checked for its entry has a placeholder there, since the old
    // file gives just the date.
    EXPECT_FALSE(rent.contains("committedDates"));
    const QVariantList committed = rent.value("committedEntries").toList();
    ASSERT_EQ(committed.size(), 2);
    EXPECT_EQ(committed.at(1).toMap().value("committedDate").toInt(), 20240201);
    EXPECT_TRUE(isPlaceholder(committed.at(0).toMap().value("entry")));
    EXPECT_EQ(idee(rent.value("linkedAccount")), savingsIdee);
    EXPECT_FALSE(gone.contains("linkedAccount"));
    EXPECT_FALSE(gone.contains("linkedEntry"));

    // Folder entries get the entry treatment too.
    const QVariantMap folder = at(checking, "folders", 0);
    const QVariantMap landlord = at(folder, "entries", 0);
    EXPECT_EQ(idee(landlord.value("category")), idee(categories.at(2).toMap().value("idee")));
    // The folder draws its identity immediately before its first entry does, so the two numbers
    // are consecutive.
    EXPECT_EQ(idee(folder.value("idee")).number + 1, idee(landlord.value("idee")).number);

    // Every record has its own identity.
    EXPECT_EQ(idees.next, 4 + 2 + 2 + 1 + 2 + 3 + 2 + 1 + 1 + 1 + 1);

    // The legacy view states learn their account and the selected account its index.
    EXPECT_EQ(preferences.value("selectedAccountIndex").toInt(), 1);
    const QVariantList states = preferences.value("accountPreferences").toList();
    EXPECT_EQ(idee(states.at(0).toMap().value("account")), savingsIdee);
    // This state had no accountNumber, so it gets no account key, not even a placeholder.
    EXPECT_FALSE(states.at(1).toMap().contains("account"));
}

TEST(LegacyAccountsFile, CategoriesAreIgnoredWhenTheFileHasNone)
{
    QVariantMap file = fixture();
    // The entry and split line checked below resolve to Groceries when the categories are present,
    // so the placeholders result from this removal alone. Preferences are left out of the call, as
    // they are optional.
    file.remove(QStringLiteral("categories"));
    CountingIdees idees;
    const QVariantMap converted = preDatabaseDictionary(file, idees.function());
    const QVariantMap market = at(at(converted, "accounts", 0), "entries", 0);
    EXPECT_TRUE(isPlaceholder(market.value("category")));
    EXPECT_TRUE(isPlaceholder(at(market, "splitLineItems", 0).value("category")));
}

// A damaged or hostile file is refused with a reason before anything is made from it.
TEST(LegacyAccountsFile, DamagedAndIllFormedFilesAreRefused)
{
    QString why;
    EXPECT_FALSE(readAccountsFileAtPath(lwtest::testDataPath(QStringLiteral("legacy/Accounts-damaged.plist")), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("property list"))) << why.toStdString();

    const QVariantMap good = fixture();
    // Builds a copy of the good file with one value of its first account replaced. toList and
    // toMap return copies, so each changed level has to be put back into its parent; without that
    // the file would stay as it was. The good file itself is never altered, so the cases do not
    // affect one another.
    auto account = [&](const QString& key, const QVariant& value) {
        QVariantMap file = good;
        QVariantList accounts = file.value("accounts").toList();
        QVariantMap first = accounts.first().toMap();
        first.insert(key, value);
        accounts[0] = first;
        file.insert("accounts", accounts);
        return file;
    };
    // The same one level deeper: the entry goes back into its list, the list into the account, the
    // account into the accounts and those into the file.
    auto entry = [&](const QString& key, const QVariant& value) {
        QVariantMap file = good;
        QVariantList accounts = file.value("accounts").toList();
        QVariantMap first = accounts.first().toMap();
        QVariantList entries = first.value("entries").toList();
        QVariantMap e = entries.first().toMap();
        e.insert(key, value);
        entries[0] = e;
        first.insert("entries", entries);
        accounts[0] = first;
        file.insert("accounts", accounts);
        return file;
    };
    // An invalid QVariant means that the key is removed. An empty list is a valid value and is
    // stored, so "no accounts" and "empty accounts" test two different files.
    auto top = [&](const QString& key, const QVariant& value) {
        QVariantMap file = good;
        if (value.isValid())
            file.insert(key, value);
        else
            file.remove(key);
        return file;
    };
    // The third member is a part of the expected reason, mostly the path to the offending value
    // with zero-based indexes, so a case cannot pass by being refused for something else. The
    // number case uses 2 to the power 40, which does not fit in 32 bits.
    const struct {
        const char* name;
        QVariantMap file;
        const char* where;
    } cases[] = {
        { "no accounts", top("accounts", QVariant()), "no accounts" },
        { "empty accounts", top("accounts", QVariantList()), "no accounts" },
        { "accounts not a list", top("accounts", QStringLiteral("x")), "no accounts" },
        { "account not a dictionary", top("accounts", QVariantList { 5 }), "accounts[0]" },
        { "entries not a list", account("entries", QStringLiteral("x")), "accounts[0].entries" },
        { "entry not a dictionary", account("entries", QVariantList { 1 }), "accounts[0].entries[0]" },
        { "link as text", entry("linkedEntry", QStringLiteral("2")), "accounts[0].entries[0].linkedEntry" },
        { "number beyond 32 bits", entry("number", qlonglong(1) << 40), "accounts[0].entries[0].number" },
        { "fractional category", entry("category", 1.5), "accounts[0].entries[0].category" },
        { "split line not a dictionary", entry("splitLineItems", QVariantList { "x" }),
            "accounts[0].entries[0].splitLineItems[0]" },
        { "password as a number", account("password", 1234), "accounts[0].password" },
        { "password data of the wrong length", account("password", QByteArray(8, 'x')), "accounts[0].password" },
        { "filter data of records", account("entryFilterData", QVariantList { QVariantMap() }),
            "accounts[0].entryFilterData" },
        { "committed dates of text", account("schedules", QVariantList { QVariantMap { { "committedDates", "x" } } }),
            "accounts[0].schedules[0].committedDates" },
        { "category children not a list", top("categories", QVariantList { QVariantMap { { "children", 3 } } }),
            "categories[0].children" },
        { "document password as data list", top("password", QVariantList()), "password" },
        { "base currency not a dictionary", top("currency", QStringLiteral("USD")), "currency" },
        { "filter settings not a dictionary", top("allAccountsFilter", 1), "allAccountsFilter" },
        { "selected summary as text", top("selectedAccountSummary", "1"), "selectedAccountSummary" },
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so a reason left by an earlier case cannot satisfy a later
        // one.
        QString reason;
        EXPECT_FALSE(checkAccountsDictionary(c.file, &reason)) << c.name;
        EXPECT_TRUE(reason.contains(QLatin1String(c.where))) << c.name << ": " << reason.toStdString();
    }
    // Counterparts to the refused cases: password data of 20 bytes, the length of a SHA-1 digest,
    // passes where 8 bytes do not, and a real such as 3.0 passes where 1.5 does not.
    EXPECT_TRUE(checkAccountsDictionary(account("password", QByteArray(20, 'x'))));
    EXPECT_TRUE(checkAccountsDictionary(entry("number", 3.0))) << "whole numbers stored as reals";

    // Not a dictionary at the root, and a folder in place of the file.
    QTemporaryDir folder;
    const QString arrayPath = folder.filePath("Accounts.plist");
    // The good file is wrapped in a list, so the property list is well formed and its root type is
    // all that is wrong with it.
    ASSERT_TRUE(LWPropertyList::writeXMLFile(QVariantList { good }, arrayPath));
    EXPECT_FALSE(readAccountsFileAtPath(arrayPath, &why));
    EXPECT_FALSE(readAccountsFileAtPath(folder.path(), &why));
}

TEST(LegacyAccountsFile, UpgradeOf1xFilesRunsInMemoryAndChecksItsResult)
{
    QVariantMap file = fixture();
    QVariantList accounts = file.value("accounts").toList();
    QVariantMap first = accounts.first().toMap();
    // The fixture does not count as a 1.x file as it stands; lowering the version of one account
    // is enough to make it one.
    first.insert("version", 7);
    accounts[0] = first;
    file.insert("accounts", accounts);
    ASSERT_TRUE(isVersion1xFile(file));

    int updated = 0;
    const QVariantMap base { { "code", "CAD" }, { "rate", 0.5 } };
    // The callback stands in for the account model and only raises the version to 28, so this test
    // covers what upgrade1xTo2x does around it.
    const auto upgraded
        = upgrade1xTo2x(file, base, [&](QVariantMap& account) { account.insert("version", 28), ++updated; });
    ASSERT_TRUE(upgraded.has_value());
    // Called for both accounts, including the one whose version was left alone.
    EXPECT_EQ(updated, 2);
    // The currency passed in had a rate of 0.5, but as the file's base currency it comes out with
    // a rate of 1.
    EXPECT_EQ(upgraded->value("currency").toMap().value("rate").toDouble(), 1.0);
    EXPECT_FALSE(isVersion1xFile(*upgraded));
    EXPECT_EQ(file.value("accounts").toList().first().toMap().value("version").toInt(), 7) << "source untouched";

    // An upgrade whose result is no valid accounts file is a failure, never an empty success.
    QString why;
    // The callback replaces the entries with text, which the check of the finished result must
    // catch. The reason has to name the bad key, so that the failure can be traced.
    EXPECT_FALSE(upgrade1xTo2x(
        file, std::nullopt, [](QVariantMap& account) { account.insert("entries", QStringLiteral("broken")); }, &why));
    EXPECT_TRUE(why.contains("entries")) << why.toStdString();
}

// A 1.x file goes through the account model's own upgrade: old transfers and split dictionaries come out as links
// and split lines, which the conversion then resolves like any other.
TEST(LegacyAccountsFile, Version1xFileIsUpgradedByTheAccountModelThenConverted)
{
    QString why;
    const auto file = readAccountsFileAtPath(lwtest::testDataPath(QStringLiteral("legacy/Accounts-1x.plist")), &why);
    ASSERT_TRUE(file.has_value()) << why.toStdString();
    ASSERT_TRUE(isVersion1xFile(*file));
    // Here the callback is the account model's real upgrade, working on each account's dictionary
    // in place.
    const auto upgraded = upgrade1xTo2x(
        *file, QVariantMap { { "code", "USD" } }, [](QVariantMap& a) { LGRAccount::updateAccountDictionary(a); }, &why);
    ASSERT_TRUE(upgraded.has_value()) << why.toStdString();

    CountingIdees idees;
    const QVariantMap converted = preDatabaseDictionary(*upgraded, idees.function());
    const QVariantMap checking = at(converted, "accounts", 0);
    const QVariantMap savings = at(converted, "accounts", 1);
    EXPECT_EQ(checking.value("version").toInt(), 28);
    EXPECT_EQ(checking.value("password").toByteArray(), sha1("letmein-1x"));
    const QVariantMap out = at(checking, "entries", 0);
    const QVariantMap in = at(savings, "entries", 0);
    EXPECT_EQ(out.value("entryFlags").toInt(), 0xD);
    EXPECT_EQ(in.value("entryFlags").toInt(), 0x6);
    // The link is checked from both sides, because each half of the transfer has to find the other
    // after the upgrade.
    EXPECT_EQ(idee(out.value("linkedEntry")), idee(in.value("idee")));
    EXPECT_EQ(idee(out.value("linkedAccount")), idee(savings.value("idee")));
    EXPECT_EQ(idee(in.value("linkedEntry")), idee(out.value("idee")));

    const QVariantMap store = at(checking, "entries", 1);
    const QVariantList lines = store.value("splitLineItems").toList();
    // Fatal, because the checks below read both lines with at(), which requires the index to
    // exist.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).toMap().value("amount").toDouble(), -10.0);
    EXPECT_EQ(store.value("entryFlags").toInt(), 0x1 | 0x200);
    EXPECT_TRUE(isPlaceholder(lines.at(1).toMap().value("category")));

    // The upgrade copied the summaries to the key the account reads; both carry the converted records.
    const QVariantMap summary = at(checking, "summaries", 0);
    EXPECT_EQ(summary.value("filterData"), QVariant(QStringLiteral("x,y")));
    // Equal identities show that the copied summary was not given a second one of its own; the two
    // keys describe the same record.
    EXPECT_EQ(idee(summary.value("idee")), idee(at(checking, "accountSummaries", 0).value("idee")));
}

} // namespace
