// Category and currency edits made on copies and saved into an open document in one piece.

#include "preferences/sheets/LGRDocumentEdits.h"
#include "document/AccountsDocumentFixture.h"
#include "foundation/LGRCurrency.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "support/ConnectionFaults.h"

using namespace documenttest;

namespace {

// Every test starts from the same small document: Food with its child Groceries, Home beside it,
// and one account with two entries. Lunch sits in Food, while shop sits in Home and has one split
// line in Groceries, so each of the three categories is used by something. The edits object starts
// empty, and a test has to fill it from the document before it asks for copies.
class DocumentEditsTest : public AccountsDocumentTest {
protected:
    void SetUp() override
    {
        AccountsDocumentTest::SetUp();
        document = open(makePackage(QStringLiteral("Edits")));
        ASSERT_NE(document, nullptr);
        // Whatever categories the package came with are dropped, so the row counts in the tests
        // come from the three added here alone.
        document->categories().clear();
        // The call returns the last category of the path, Groceries, and creates Food above it on
        // the way, so Food is reached as its parent.
        food = document->addCategoryWithFullName(QStringLiteral("Food:Groceries"))->parent();
        groceries = food->children().first();
        home = document->addCategoryWithFullName(QStringLiteral("Home"));
        ASSERT_TRUE(document->categories_Save());
        checking = addAccount(*document, QStringLiteral("Checking"));
        lunch = entryWithCategory(food->idee(), -12.0);
        shop = entryWithCategory(home->idee(), -40.0);
        auto line = std::make_shared<LGRAccountEntrySplitLineItem>();
        line->setAmount(-40.0);
        line->setCategory(groceries->idee());
        shop->addSplitLineItem(line);
        // Until here the entries exist in memory only. Writing them gives the tests rows that a
        // save can change and that a query can count.
        ASSERT_TRUE(document->writeEntriesToSQLite3({ lunch, shop }, document->database()));
    }

    // The entry takes its identity from the document and is added to the checking account, but it
    // is not stored. The caller has to write it.
    std::shared_ptr<LGRAccountEntry> entryWithCategory(const UIID& category, double amount)
    {
        auto entry = LGRAccountEntry::entry();
        entry->setIdee(document->nextIdee());
        entry->setDate(20260105);
        entry->setAmount(amount);
        entry->setCategory(category);
        checking->addNewEntry(entry);
        return entry;
    }

    // The query goes to the working database by its path and not through the document's own
    // connection, so it shows what a save committed and not what is merely held in memory.
    int64_t stored(const QString& sql) const
    {
        return integer(document->workingDatabasePath(), sql.toUtf8().constData());
    }

    // A copy is a separate object that shares its original's identity, and that identity is the
    // only link between them. It can be looked up only after the edits were filled.
    LGREditingCategoryPtr copyOf(const std::shared_ptr<LGRCategory>& category) const
    {
        return edits.categoryWithIdee(category->idee());
    }

    std::unique_ptr<LGRAccountsDocument> document;
    std::shared_ptr<LGRCategory> food, groceries, home;
    std::shared_ptr<LGRAccount> checking;
    std::shared_ptr<LGRAccountEntry> lunch, shop;
    LGRDocumentEdits edits;
};

// Removing Food takes Groceries with it, and each of the two gets its own answer. Lunch moves from
// Food to Home, while shop's split line loses Groceries and ends with no category.
TEST_F(DocumentEditsTest, RemovingAnInUseCategoryWithAReplacementRePointsEveryRowInOneSave)
{
    edits.fill(*document);
    ASSERT_TRUE(copyOf(food)->inUse());
    const QList<LGREditingCategoryPtr> selection { copyOf(food) };
    // Only Food is selected, yet the request names both Food and Food:Groceries, because the child
    // goes with its parent. The new categories are matched to these old ones by position, so index
    // 0 answers for Food and index 1 for Groceries.
    auto request = edits.replacementRequest(selection);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->oldCategories, QStringList({ QStringLiteral("Food"), QStringLiteral("Food:Groceries") }));
    ASSERT_EQ(request->categories.size(), 1) << "only Home remains to be offered";
    request->newCategories[0] = home->idee(); // Food becomes Home; Groceries keeps "None"
    // This changes the copies only. The document still has its two top-level categories, since its
    // list does not count Groceries, which hangs below Food.
    edits.removeCategories(selection, request);
    EXPECT_EQ(document->categories().size(), 2) << "the document is untouched until the save";

    ASSERT_TRUE(LGRSaveDocumentEdits(*document, edits));
    // Lunch joins shop, which was in Home from the start, so two entry rows carry Home's identity
    // afterwards.
    EXPECT_EQ(lunch->category(), home->idee());
    EXPECT_EQ(shop->splitLineItems().first()->category(), LGRMakeIdee(QKNullCreator, 0));
    // What a second connection reads.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM entries WHERE categoryCreator=%1 AND categoryNumber=%2")
                         .arg(home->idee().creator)
                         .arg(home->idee().number)),
        2);
    // The split line that was cleared in memory must be cleared in its row too, although its entry
    // kept its own category.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM splitlineitems WHERE categoryCreator=2147483647 "
                                    "AND categoryNumber=0")),
        1);
    // Food and Groceries each leave a record of their removal, and of the three category rows only
    // Home's remains.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM removedcategories")), 2);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM categories")), 1);
    ASSERT_EQ(document->categories().size(), 1);
    EXPECT_EQ(document->categories().first()->name(), QStringLiteral("Home"));
}

// A save is all or nothing. The edits touch categories, entries, split lines, accounts, currencies
// and the general row, and the test refuses one of these writes per round. A late refusal matters
// as much as an early one, because by then other tables have been written and must be rolled back.
TEST_F(DocumentEditsTest, AFailingWriteLeavesRowsAndMemoryAsTheyWere)
{
    edits.fill(*document);
    edits.removeCategories({ copyOf(food) }); // no replacement: cleared on save
    edits.currency->setCode(QStringLiteral("XXA")); // the account's currency: its row is written too
    ASSERT_TRUE(edits.setPasswordFields(QStringLiteral("secret"), QStringLiteral("secret")));
    // These are taken before the first attempt and compared after each round, so a change that
    // leaks from one failed save also shows up in the rounds after it.
    const auto currencyBefore = checking->currency();
    const QString baseBefore = document->currency()->code();
    const double lunchDate = lunch->modifiedDate();

    // Each write of the save refused in turn; every one must leave the document as it was.
    for (const char* refused : { "INSERT ON main.removedcategories", "UPDATE ON main.entries",
             "INSERT ON main.splitlineitems", "INSERT ON main.categories", "UPDATE ON main.accounts",
             "INSERT ON main.currencies", "UPDATE ON main.general" }) {
        SCOPED_TRACE(refused);
        // The trigger is put on connections as they are opened, so the current one has to be
        // closed first. Otherwise the save would run on a connection without the trigger and
        // succeed.
        ASSERT_TRUE(document->closeDatabase());
        {
            // A temporary trigger belongs to the connection that made it and is never written to
            // the database file. RAISE(ABORT) makes the chosen statement fail, which is how one
            // write is refused while the others go through.
            lwtest::TemporaryTriggerOnOpenedConnections refuse(
                QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(QLatin1String(refused)));
            // Asking for the database opens the new connection, and this has to happen while the
            // trigger helper is still alive.
            ASSERT_NE(document->database(), nullptr);
            EXPECT_FALSE(LGRSaveDocumentEdits(*document, edits));
            // A failed save must report an error as well as return false. The errors are then
            // cleared, so the next round cannot pass on an old one.
            EXPECT_TRUE(QKErrors::hasActualErrors());
            QKErrors::removeAllErrors();
            // Closing takes the temporary trigger away with its connection, so nothing is refused
            // in the next round beyond that round's own statement.
            ASSERT_TRUE(document->closeDatabase());
        }
        EXPECT_EQ(lunch->category(), food->idee());
        // The modification date counts as part of the entry. A save that put the category back but
        // left a new date would still have changed it.
        EXPECT_EQ(lunch->modifiedDate(), lunchDate);
        EXPECT_EQ(shop->splitLineItems().first()->category(), groceries->idee());
        EXPECT_EQ(document->categories().size(), 2);
        // This compares pointers: the document must hold the very same Food object as before and
        // not an equal replacement, because other code may hold on to it. The account's currency
        // is compared in the same way below.
        EXPECT_EQ(document->categoryWithIdee(food->idee()), food);
        EXPECT_EQ(checking->currency(), currencyBefore);
        EXPECT_EQ(document->currency()->code(), baseBefore);
        EXPECT_TRUE(document->authenticate(QStringLiteral(""))) << "the password was not set";
        EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM entries WHERE categoryCreator=%1 AND categoryNumber=%2")
                             .arg(food->idee().creator)
                             .arg(food->idee().number)),
            1);
        EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM removedcategories")), 0);
        // The table has a row for each category at any depth, so it counts three where the
        // document's top-level list counts two.
        EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM categories")), 3);
        EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM currencies WHERE code='XXA'")), 0);
        EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM general WHERE currency='XXA'")), 0);
    }

    // The edits are still whole: with nothing refused the same save goes through.
    ASSERT_NE(document->database(), nullptr);
    ASSERT_TRUE(LGRSaveDocumentEdits(*document, edits));
    // Food was removed without a replacement, so lunch ends with no category instead of moving to
    // another one.
    EXPECT_EQ(lunch->category(), LGRMakeIdee(QKNullCreator, 0));
    EXPECT_EQ(checking->currency()->code(), QStringLiteral("XXA"));
    // One changed code has to reach both places that store it, the general row for the base
    // currency and the account's own row.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM general WHERE currency='XXA'")), 1);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM accounts WHERE currency='XXA'")), 1);
}

// Two currency edits are combined: the base gets a new code and then stops being the base. The
// account stays with its own currency, so after reopening it must show the new code and a rate
// that is no longer 1.
TEST_F(DocumentEditsTest, AChangedCurrencyCodeAndBaseSurviveReopening)
{
    edits.fill(*document);
    ASSERT_NE(edits.currency, nullptr);
    // The pointer is kept because rebasing makes edits.currency refer to the other currency.
    const auto base = edits.currency;
    base->setCode(QStringLiteral("QQQ"));
    // This picks a currency that is not the base: index 1 when the base comes first, otherwise
    // index 0. The list needs at least two currencies for that.
    auto other = edits.currencies.at(edits.currencies.first() == base ? 1 : 0);
    other->setRate(2.0);
    // Rebasing divides the rates by the new base's rate. The old base stood at 1 and the other at
    // 2.0, so the old base becomes 1 / 2.0 = 0.5.
    edits.rebase(other);
    EXPECT_DOUBLE_EQ(base->rate(), 0.5);
    ASSERT_TRUE(LGRSaveDocumentEdits(*document, edits));
    EXPECT_EQ(checking->currency()->code(), QStringLiteral("QQQ"));
    const QString otherCode = other->code();

    // The save reached the working database only. It has to be written back to the package, or the
    // reopened document would not have the edits.
    writeBack(*document);
    // The path is copied out first, since the reset destroys the document that supplies it. The
    // old document is gone before the package is opened again.
    const QString package = document->fileURLPath();
    document.reset();
    auto reopened = open(package);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->currency()->code(), otherCode);
    auto account = reopened->accountWithName(QStringLiteral("Checking"));
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->currency()->code(), QStringLiteral("QQQ"));
    EXPECT_DOUBLE_EQ(account->currency()->rate(), 0.5);
}

// The two password fields have three outcomes: matching text sets a new digest, the placeholder in
// both keeps the present one, and two empty fields remove it. Fields that differ are refused
// before anything is saved.
TEST_F(DocumentEditsTest, PasswordFieldsSetKeepOrRemoveTheDigest)
{
    edits.fill(*document);
    EXPECT_FALSE(edits.setPasswordFields(QStringLiteral("a"), QStringLiteral("b")));
    ASSERT_TRUE(edits.setPasswordFields(QStringLiteral("open sesame"), QStringLiteral("open sesame")));
    ASSERT_TRUE(LGRSaveDocumentEdits(*document, edits));
    // SQLite's hex() gives upper-case digits, which is why the expected digest is turned to upper
    // case before the comparison.
    auto digestStored = [&] {
        return texts(document->workingDatabasePath(), "SELECT hex(password) FROM general").value(0);
    };
    const QString digest = QString::fromLatin1(LGRAccountsDocument::passwordDigest(QStringLiteral("open sesame")).toHex().toUpper());
    EXPECT_EQ(digestStored(), digest);

    // The edits are filled again before each round, so they start from what the last save left in
    // the document.
    edits.fill(*document);
    ASSERT_TRUE(edits.setPasswordFields(LGRDocumentEdits::passwordPlaceholder(), LGRDocumentEdits::passwordPlaceholder()));
    ASSERT_TRUE(LGRSaveDocumentEdits(*document, edits));
    EXPECT_EQ(digestStored(), digest) << "the bullets keep the password";

    edits.fill(*document);
    ASSERT_TRUE(edits.setPasswordFields(QString(), QString()));
    ASSERT_TRUE(LGRSaveDocumentEdits(*document, edits));
    EXPECT_TRUE(document->authenticate(QStringLiteral("")));
}

// An added category takes its identity from the document at once, before any save. Cancelling must
// wind the document's numbering back over all three additions, so the next identity handed out is
// the one the first addition had.
TEST_F(DocumentEditsTest, CancelGivesBackTheIdentitiesOfAddedCategories)
{
    edits.fill(*document);
    const auto first = edits.addCategory({});
    edits.addCategory({});
    const auto third = edits.addCategory({ copyOf(groceries) });
    EXPECT_EQ(first->name(), QStringLiteral("Category"));
    // Adding a second category with the same default name must not rename the first.
    EXPECT_EQ(edits.categoryWithIdee(first->idee())->name(), QStringLiteral("Category"));
    EXPECT_EQ(third->parent(), copyOf(food)) << "beside the selected subcategory";
    edits.cancel(*document);
    EXPECT_EQ(document->nextIdee(), first->idee());
}

// Both checks compare names among siblings only and ignore case. The test works on the copies
// throughout and never saves.
TEST_F(DocumentEditsTest, NamesAndDropsAreChecked)
{
    edits.fill(*document);
    const auto copyFood = copyOf(food), copyGroceries = copyOf(groceries), copyHome = copyOf(home);
    using Name = LGRDocumentEdits::NameProblem;
    // "fOOD" clashes with Food at the same level, while "HOME" matches only the category being
    // renamed and is allowed. "Home" is free for Groceries because its siblings are the children
    // of Food. A colon is refused wherever it stands in the name.
    const struct {
        LGREditingCategoryPtr category;
        QString name;
        Name problem;
    } names[] = {
        { copyHome, QString(), Name::Blank },
        { copyHome, QStringLiteral("  "), Name::Blank },
        { copyHome, QStringLiteral("Re:pairs"), Name::Reserved },
        { copyHome, QStringLiteral(":Repairs"), Name::Reserved },
        { copyHome, QStringLiteral("fOOD"), Name::Duplicate },
        { copyHome, QStringLiteral("HOME"), Name::None },
        { copyGroceries, QStringLiteral("Home"), Name::None }, // another level
    };
    for (const auto& row : names)
        EXPECT_EQ(edits.nameProblem(row.category, row.name), row.problem) << row.name.toStdString();

    using Drop = LGRDocumentEdits::DropProblem;
    // A null target means the top level, where Home already is.
    EXPECT_EQ(edits.dropProblem({ copyHome }, nullptr), Drop::AlreadyThere);
    EXPECT_EQ(edits.dropProblem({ copyFood }, copyFood), Drop::IntoItself);
    // Groceries lies below Food, so this drop would make Food its own descendant. The target's
    // whole line of parents counts, not just the target.
    EXPECT_EQ(edits.dropProblem({ copyFood }, copyGroceries), Drop::IntoItself);
    EXPECT_EQ(edits.dropProblem({ copyGroceries }, copyFood), Drop::AlreadyThere);
    // Home now differs from Groceries only in case, so neither can join the other's level: Home
    // cannot go under Food, and Groceries cannot go to the top.
    ASSERT_TRUE(edits.renameCategory(copyHome, QStringLiteral("groceries")));
    EXPECT_EQ(edits.dropProblem({ copyHome }, copyFood), Drop::DuplicateNames);
    // The move applies the same check itself and leaves the category where it was, so a caller
    // that skips the check cannot create a duplicate.
    EXPECT_FALSE(edits.moveCategories({ copyHome }, copyFood));
    EXPECT_EQ(copyHome->parent(), nullptr);
    EXPECT_EQ(edits.dropProblem({ copyGroceries }, nullptr), Drop::DuplicateNames) << "Home is named groceries now";
    ASSERT_TRUE(edits.renameCategory(copyHome, QStringLiteral("Home")));
    EXPECT_TRUE(edits.moveCategories({ copyGroceries }, nullptr));
    EXPECT_EQ(copyGroceries->parent(), nullptr);
    // Groceries now stands beside Food and Home, which makes three top-level categories.
    EXPECT_EQ(edits.categories.size(), 3);
}

// The list is cut to three currencies with known rates, then each kind of refusal is provoked
// before one removal goes through.
TEST_F(DocumentEditsTest, CurrencyRemovalsAreRefusedOrRebased)
{
    edits.fill(*document);
    while (edits.currencies.size() > 3)
        edits.currencies.removeLast();
    // Trimming from the end may have dropped the base. It is put back in the first place, so the
    // list still has three currencies and contains the base.
    if (!edits.currencies.contains(edits.currency))
        edits.currencies.first() = edits.currency;
    // All use marks are cleared, so the only refusal for use comes from the mark this test sets
    // itself.
    for (const auto& currency : std::as_const(edits.currencies))
        currency->setInUse(false);
    const auto base = edits.currency;
    const int baseRow = static_cast<int>(edits.currencies.indexOf(base));
    // These are the two rows that are not the base, wrapping round at three. With the base in row
    // 2, x is 0 and y is 1.
    const int x = (baseRow + 1) % 3, y = (baseRow + 2) % 3;
    // The currencies are held by pointer because their row numbers shift once a row is removed.
    const auto currencyX = edits.currencies.at(x), currencyY = edits.currencies.at(y);
    base->setRate(1.0);
    currencyX->setRate(1.1);
    currencyY->setRate(1.3);

    using Removal = LGRDocumentEdits::CurrencyRemoval;
    EXPECT_EQ(edits.removeCurrencies({}), Removal::NothingSelected);
    // Selecting every row is answered as such, although the base is among them and would otherwise
    // call for a new base.
    EXPECT_EQ(edits.removeCurrencies({ 0, 1, 2 }), Removal::Everything);
    currencyY->setInUse(true);
    EXPECT_EQ(edits.removeCurrencies({ y }), Removal::InUse);
    EXPECT_EQ(edits.removeCurrencies({ baseRow }), Removal::NeedsNewBase);
    // None of the four refusals may have taken a row away.
    EXPECT_EQ(edits.currencies.size(), 3);
    // The same row that needed a new base is removed once one is named. Rates are divided by the
    // new base's 1.1, so X becomes 1 and Y becomes 1.3 / 1.1, about 1.18.
    EXPECT_EQ(edits.removeCurrencies({ baseRow }, currencyX), Removal::Removed);
    EXPECT_EQ(edits.currency, currencyX);
    EXPECT_DOUBLE_EQ(currencyX->rate(), 1.0);
    EXPECT_DOUBLE_EQ(currencyY->rate(), 1.3 / 1.1);
    EXPECT_FALSE(edits.currencies.contains(base));
}

} // namespace
