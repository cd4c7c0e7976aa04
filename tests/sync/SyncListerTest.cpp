// The modified-since lister over a real document: records are read from the package's database by the document's
// own loader, and currencies' times from the database rows beside them.

#include "MergeTestSupport.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/LGRCurrency.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRCategory.h"
#include "model/recurring/LGRAccountSummary.h"
#include "sync/LGRDocumentAccountsController.h"
#include "sync/LGRSync.h"

#include <QTemporaryDir>
#include <limits>

using mergetest::Doc;

namespace {

template <typename List> QStringList names(const List& records)
{
    QStringList result;
    for (const auto& record : records)
        result << record->name();
    result.sort();
    return result;
}

QStringList codes(const QList<std::shared_ptr<LGRCurrency>>& currencies)
{
    QStringList result;
    for (const auto& currency : currencies)
        result << currency->code();
    result.sort();
    return result;
}

QStringList descriptions(const QList<std::shared_ptr<LGRAccountEntry>>& entries)
{
    QStringList result;
    for (const auto& entry : entries)
        result << entry->description();
    result.sort();
    return result;
}

std::shared_ptr<LGRAccountSummary> summary(const QString& name, double modified)
{
    auto made = LGRAccountSummary::accountSummary();
    made->setName(name);
    made->setModifiedDate(modified);
    return made;
}

void expectEmpty(const LGRSyncModifiedRecords& modified)
{
    EXPECT_TRUE(modified.accounts.isEmpty());
    EXPECT_TRUE(modified.categories.isEmpty());
    EXPECT_TRUE(modified.currencies.isEmpty());
    EXPECT_TRUE(modified.types.isEmpty());
    EXPECT_TRUE(modified.entries.isEmpty());
    EXPECT_TRUE(modified.schedules.isEmpty());
    EXPECT_TRUE(modified.summaries.isEmpty());
}

} // namespace

TEST(ModifiedSinceLister, ListsWhatADocumentChangedAtOrAfterTheTime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString package = dir.filePath("Home.lwaccounts");
    ASSERT_TRUE(LGRAccountsDocument::createAccountsPackageAtPath(package));
    {
        Doc d(LGRAccountsDocument::packageDatabasePath(package));
        // The template's own records are old.
        for (const char* table : { "accounts", "categories", "currencies", "types", "entries", "summaries" })
            d.exec(QStringLiteral("UPDATE %1 SET modifiedDate=10").arg(QLatin1String(table)));
        d.account(0, 5001, "Old", 1000);
        d.account(0, 5002, "New", 5000);
        d.entry(0, 5001, 0, 5101, 1, 1000);
        d.entry(0, 5001, 0, 5102, 2, 5000); // exactly at the time: listed
        d.entry(0, 5002, 0, 5103, 3, 4999.5); // half a second before: not listed
        d.entry(0, 5002, 0, 5104, 4, 9000);
        d.type(0, 5001, 0, 5201, "OldType", 1000);
        d.type(0, 5002, 0, 5202, "NewType", 6000);
        d.category(0, 5301, "OldCategory", 1000);
        d.category(0, 5302, "NewCategory", 6000, 0, 5301);
        d.currency("USD", 1, 10);
        d.exec("UPDATE general SET currency='USD'");
        d.currency("GBP", 1.3, 1000);
        d.currency("EUR", 1.1, 7000);
        d.currency("JPY", 0.01, 0);
        d.exec("UPDATE currencies SET modifiedDate=NULL WHERE code='JPY'"); // a row that never recorded a time
    }
    LGRAccountsDocument document;
    ASSERT_EQ(document.readFromURL(package), 1);
    for (const auto& account : document.accounts())
        account->setSummaries(
            { summary(account->name() + " old report", 1000), summary(account->name() + " new report", 8000) });
    // A currency added in memory and not stored yet has no time to go by: it must not be left out.
    document.currencies().append(std::make_shared<LGRCurrency>(
        QStringLiteral("CHF"), QStringLiteral("Franc"), QStringLiteral("Fr."), true, "'", ".", 0.9, 20240101));

    LGRDocumentAccountsController controller(document);
    LGRSync lister(&controller);
    const LGRSyncModifiedRecords modified = lister.modifiedSinceDate(5000);
    EXPECT_EQ(names(modified.accounts), QStringList({ "New" }));
    EXPECT_EQ(names(modified.categories), QStringList({ "NewCategory" }));
    EXPECT_EQ(codes(modified.currencies), QStringList({ "CHF", "EUR" }));
    EXPECT_EQ(names(modified.types), QStringList({ "NewType" }));
    EXPECT_EQ(descriptions(modified.entries), QStringList({ "e0-5102", "e0-5104" }));
    EXPECT_EQ(names(modified.summaries), QStringList({ "New new report", "Old new report" }));
    EXPECT_TRUE(modified.schedules.isEmpty());

    document.currencies().removeLast();
    expectEmpty(lister.modifiedSinceDate(std::numeric_limits<int32_t>::max()));
    expectEmpty(LGRSync().modifiedSinceDate(0));
    document.closeDatabase();
}
