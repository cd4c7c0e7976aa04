// The document options sheet: categories removed with replacements, cancelled edits, and currency rates, bases and
// codes saved through the one document save.

#include "SubAccountsFixture.h"

#include "preferences/sheets/LGRCategoriesPage.h"
#include "preferences/sheets/LGRCategoryOutlineModel.h"
#include "preferences/sheets/LGRSheetAlert.h"
#include "foundation/LGRCurrency.h"
#include "foundation/LGREditingCurrency.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "register/accounts/LGRAccountCommands.h"
#include "register/accounts/LGRAllAccountsRegister.h"
#include "register/accounts/LGROptionsSheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

namespace {

// The fixture gives the tests one small, fully known document: two categories, US dollars as base
// at rate 1, euros at 0.5, and two accounts with a cleared entry of 100 each. The sheet works on
// copies held in its edits(), so the tests change those copies by identity or row and then look at
// the document's own objects, which must stay put until OK. What was stored is checked apart from
// memory, by SQL or by loading a snapshot as a second document.
class OptionsSheetTest : public lwtest::SubAccountsFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the lines below already use the document.
        SubAccountsFixture::SetUp();
        // Starting from an empty list lets the cancel test count exactly two categories at the
        // end.
        document->categories().clear();
        fuel = document->addCategoryWithFullName(QStringLiteral("Auto:Fuel"));
        car = document->addCategoryWithFullName(QStringLiteral("Car"));
        ASSERT_TRUE(document->categories_Save());
        document->recacheAllCategories();

        usd = document->currencyWithCode(QStringLiteral("USD"));
        // A currency is appended only when its code is missing, so a document that already lists
        // it does not end up with two of the same code.
        if (!usd) {
            usd = std::make_shared<LGRCurrency>();
            usd->setCode(QStringLiteral("USD"));
            document->currencies().append(usd);
        }
        eur = document->currencyWithCode(QStringLiteral("EUR"));
        if (!eur) {
            eur = std::make_shared<LGRCurrency>();
            eur->setCode(QStringLiteral("EUR"));
            document->currencies().append(eur);
        }
        // A rate is the worth of one unit in the base currency: 100 EUR at 0.5 count as 50 USD,
        // which makes the total of both accounts 150.
        usd->setRate(1.0);
        eur->setRate(0.5);
        document->setCurrency(usd);
        ASSERT_TRUE(document->currencies_Save());

        checking = addAccount(*document, QStringLiteral("Checking"));
        euros = addAccount(*document, QStringLiteral("Euros"));
        euros->setCurrency(eur);
        // The currency is set after addAccount has returned, so the account is written here to get
        // the euro into the file.
        ASSERT_TRUE(euros->writeToSQLite3(document->database()));
        for (const auto& account : { checking, euros }) {
            auto entry = addEntry(*account, 20260301, 100.0);
            entry->setCleared(true);
            ASSERT_TRUE(entry->writeToSQLite3(document->database()));
        }
    }

    // The options sheet on the register window, its windows answered by the test.
    LGROptionsSheet& openSheet()
    {
        // The sheet needs the register window as its parent. A test that has already shown the
        // register keeps its own window and selection.
        if (!controller)
            showRegister(checking);
        // Tests may open the sheet twice. Deleting is harmless the first time, when the pointer is
        // null, and later it makes sure that nothing survives in the old widget.
        delete sheet;
        sheet = new LGROptionsSheet(controller.get()); // a child of the register window
        // By default both windows are turned down, with false and 0. A test that wants to go
        // through with one sets its own handler after this call, returning true or 1.
        sheet->runReplacementWindow = [](LGRCategoryReplacementRequest&) { return false; };
        sheet->runCurrencyEditor = [](const std::shared_ptr<LGREditingCurrency>&) { return 0; };
        sheet->allAccountsOptions_Edit();
        EXPECT_TRUE(sheet->isRunning());
        EXPECT_EQ(sheet->currentPage(), LGROptionsSheet::Categories);
        // The running sheet holds one count on the document. It must be back at 0 once the sheet
        // has closed through OK.
        EXPECT_EQ(document->canSaveOrSyncCount(), 1);
        return *sheet;
    }
    // Finds a currency's row in the edited list by its code, so that no test relies on the order
    // of the currencies. Returns -1 when the code is not there.
    int rowOf(LGROptionsSheet& options, const QString& code)
    {
        for (int row = 0; row < options.edits().currencies.size(); ++row)
            if (options.edits().currencies.at(row)->code() == code)
                return row;
        return -1;
    }
    // Loads a snapshot into a separate document that the caller owns. Its values can come only
    // from the database, so they show what a save really stored.
    std::unique_ptr<LGRAccountsDocument> reopenedCopy(const QString& name)
    {
        auto reopened = std::make_unique<LGRAccountsDocument>();
        reopened->setDatabasePath(snapshot(name));
        EXPECT_TRUE(reopened->loadAccountsData());
        return reopened;
    }

    std::shared_ptr<LGRCategory> fuel, car;
    std::shared_ptr<LGRCurrency> usd, eur;
    std::shared_ptr<LGRAccount> checking, euros;
    // The register window owns the sheet as its parent and may delete it first. The QPointer then
    // turns null, so the delete in openSheet does not meet a dead object.
    QPointer<LGROptionsSheet> sheet;
};

// The same category is used in three places: on a plain entry, on a line of a split entry and on a
// schedule. One removal with a replacement must move all three to the new identity, in the live
// objects and in their tables.
TEST_F(OptionsSheetTest, RemovedCategoryIsReplacedInEntriesLinesAndSchedulesOnDiskAndInMemory)
{
    auto plain = addEntry(*checking, 20260302, -20.0);
    plain->setCategory(fuel->idee());
    auto split = addEntry(*checking, 20260303, -30.0);
    split->addSplitLineItemWithCategoryDescriptionToFromAmount(fuel->idee(), "tank", "Station", -30.0);
    auto schedule = LGRAccountSchedule::schedule();
    schedule->setIdee(document->nextIdee());
    schedule->setDate(20260401);
    schedule->setAmount(-40.0);
    schedule->setCategory(fuel->idee());
    checking->addSchedule(schedule);
    // Written only after the category and the split line are set, so the file holds the old
    // category in every place before the sheet opens.
    for (const auto& entry : { plain, split })
        ASSERT_TRUE(entry->writeToSQLite3(document->database()));
    ASSERT_TRUE(schedule->writeToSQLite3(document->database()));

    auto& options = openSheet();
    // The sheet's categories are copies. The one to select is therefore looked up by the identity
    // it shares with the document's object.
    options.selectCategories({ options.edits().categoryWithIdee(fuel->idee()) });
    QStringList asked;
    // Set after openSheet, which would otherwise put its refusing default back. The replacement at
    // index 0 belongs to the old category at index 0.
    options.runReplacementWindow = [&](LGRCategoryReplacementRequest& request) {
        asked = request.oldCategories;
        request.newCategories[0] = car->idee();
        return true;
    };
    options.allAccountsOptionsSheet_Categories_Remove();
    EXPECT_EQ(asked, QStringList { QStringLiteral("Auto:Fuel") });
    EXPECT_EQ(plain->category(), fuel->idee()) << "nothing reaches the document before OK";
    options.okButton()->click();
    EXPECT_FALSE(options.isRunning());

    EXPECT_EQ(plain->category(), car->idee());
    EXPECT_EQ(split->splitLineItems().first()->category(), car->idee());
    EXPECT_EQ(schedule->category(), car->idee());
    const UIID carIdee = car->idee();
    // One row is expected in each table. The split entry does not add a second one to entries,
    // since its category sits on its line.
    EXPECT_EQ(storedNumber(*document, "SELECT count(*) FROM entries WHERE categoryCreator=? AND categoryNumber=?", carIdee), 1);
    EXPECT_EQ(storedNumber(*document, "SELECT count(*) FROM splitlineitems WHERE categoryCreator=? AND categoryNumber=?", carIdee), 1);
    EXPECT_EQ(storedNumber(*document, "SELECT count(*) FROM schedules WHERE categoryCreator=? AND categoryNumber=?", carIdee), 1);
    // The removal itself is recorded under the old identity. This is the insert that the
    // failed-save test blocks.
    EXPECT_EQ(storedNumber(*document, "SELECT count(*) FROM removedcategories WHERE creator=? AND number=?", fuel->idee()), 1);
    EXPECT_EQ(document->categoryWithFullName(QStringLiteral("Auto:Fuel")), nullptr);
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);
}

// A ":" typed or pasted into a category's name is taken out at once, with the alert that says why, and the cursor
// stays among the characters that were kept.
TEST_F(OptionsSheetTest, AColonIsTakenOutOfACategoryNameWhileTyping)
{
    QStringList alerts;
    // The runner is shared by all sheet alerts. This one records the text and answers 0 at once,
    // so no window blocks the typing.
    LGRSheetAlert::setRunner([&](const LGRSheetAlert::Alert& alert) {
        alerts.append(alert.statement);
        return 0;
    });
    auto& options = openSheet();
    const auto copyCar = options.edits().categoryWithIdee(car->idee());
    const QModelIndex index = options.categoryModel()->indexOfCategory(copyCar);
    options.categoriesOutline()->setCurrentIndex(index);
    options.categoriesOutline()->edit(index);
    auto* editor = options.categoriesOutline()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Tr:uck"));
    // Checked without waiting: the colon must already be gone when the last key has been handled,
    // although the alert comes later.
    EXPECT_EQ(editor->text(), QStringLiteral("Truck"));
    // The alert comes once the key's event is over, never inside the editor's own signal.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.size() == 1; }, 2000));
    EXPECT_TRUE(alerts.first().contains(QStringLiteral("reserved")));
    // With the cursor after "Tr", the paste gives "Trx:y:uck". Taking out both colons leaves
    // "Trxyuck", and the cursor lands at 2 + 2 kept characters = 4. The two colons raise one alert
    // together, so the count goes from 1 to 2.
    editor->setCursorPosition(2);
    editor->insert(QStringLiteral("x:y:")); // a paste with two
    EXPECT_EQ(editor->text(), QStringLiteral("Trxyuck"));
    EXPECT_EQ(editor->cursorPosition(), 4);
    EXPECT_TRUE(QTest::qWaitFor([&] { return alerts.size() == 2; }, 2000));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWaitFor([&] { return copyCar->name() == QStringLiteral("Trxyuck"); }, 5000);
    EXPECT_EQ(copyCar->name(), QStringLiteral("Trxyuck"));
    // The runner refers to the local list of alerts, so it is taken away before that list goes out
    // of scope.
    LGRSheetAlert::setRunner({});
    options.allAccountsOptionsSheet_Cancel();
    // The rename reached only the sheet's copy, and Cancel drops it.
    EXPECT_EQ(car->name(), QStringLiteral("Car"));
}

// Only the categories page lets the sheet grow, never below room for a 452 × 252 list; its list comes back at the
// size it had at the last OK.
TEST_F(OptionsSheetTest, OnlyTheCategoriesListGrowsWithTheSheet)
{
    auto& options = openSheet();
    QWidget* list = options.categoriesPage();
    EXPECT_EQ(options.maximumSize(), QSize(10000, 10000));
    options.resize(options.minimumSize());
    // Resizing and layout may finish only after events have run, so the sizes are polled before
    // they are compared.
    QTest::qWaitFor([&] { return options.size() == options.minimumSize(); }, 5000);
    EXPECT_EQ(options.size(), options.minimumSize());
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->width() >= 452 && list->height() >= 252; }, 5000));
    const QSize larger = options.minimumSize() + QSize(70, 110);
    options.resize(larger);
    QTest::qWaitFor([&] { return options.size() == larger; }, 5000);
    EXPECT_EQ(options.size(), larger);
    // Taken while the categories page is still showing. OK is pressed later from the currencies
    // page, whose fixed size must not replace this one.
    const QSize listSize = list->size();
    for (const int page : { LGROptionsSheet::General, LGROptionsSheet::Currencies }) {
        options.selectPage(page);
        // Equal minimum and maximum sizes mean that the sheet cannot be resized on this page.
        EXPECT_EQ(options.minimumSize(), options.maximumSize()) << page;
    }
    ASSERT_TRUE(options.allAccountsOptionsSheet_OK());
    // openSheet deletes the first sheet, so the size can come back only if OK kept it somewhere
    // outside the widget.
    auto& again = openSheet();
    QTest::qWaitFor([&] { return again.categoriesPage()->size() == listSize; }, 5000);
    EXPECT_EQ(again.categoriesPage()->size(), listSize);
    again.allAccountsOptionsSheet_Cancel();
}

// Makes one edit of each kind, an added category, a removed one and a new base currency, and then
// cancels them all together.
TEST_F(OptionsSheetTest, CancelLeavesTheFileByteIdenticalAndHandsIdentitiesBack)
{
    auto& options = openSheet();
    // Read after the sheet has opened, so the comparison covers just the edits and the cancel.
    const QByteArray before = databaseBytes();
    options.allAccountsOptionsSheet_Categories_Add();
    // A newly added category becomes the selection, which is how its identity is found here.
    const UIID given = options.selectedCategories().value(0)->idee();
    options.selectCategories({ options.edits().categoryWithIdee(car->idee()) });
    options.allAccountsOptionsSheet_Categories_Remove();
    options.selectPage(LGROptionsSheet::Currencies);
    options.allAccountsOptionsSheet_Currencies_BaseCurrency(rowOf(options, "EUR"));
    options.cancelButton()->click();
    EXPECT_FALSE(options.isRunning());
    // The whole file is compared, header included, so a write that was begun and rolled back could
    // already fail this.
    EXPECT_EQ(databaseBytes(), before);
    // "Auto:Fuel" counts as one category, without a separate one for "Auto", so the total with
    // "Car" is 2.
    EXPECT_EQ(document->categories().size(), 2);
    EXPECT_EQ(document->currency(), usd);
    EXPECT_EQ(document->nextIdee(), given) << "the new category's identity is handed out again";
}

// The three blocks build on each other: the second starts from the rate of 0.25 saved by the
// first, and the third from the euro base saved by the second.
TEST_F(OptionsSheetTest, RatesBasesAndCodesReachTheDocumentAndItsAccounts)
{
    EXPECT_DOUBLE_EQ(document->allAccountsResolvedBalance(), 150.0);
    {
        // The euro's rate from 0.5 to 0.25 moves every conversion into the base, also in the all-accounts register
        // shown behind the sheet.
        showRegister(checking);
        controller->selectAllAccountsWithSubAccount(nullptr);
        LGRAllAccountsRegister& all = LGRAccountCommands::of(*controller).allAccounts();
        // The field is switched to the resolved total, so it shows the same figure as the
        // document's balance: 150 before the edit and 125 after it.
        all.allAccounts_AccountBalance_PopUp(LGRAllAccountsRegister::ResolvedTotal);
        ASSERT_TRUE(all.allAccounts_AccountBalance_Field()->text().contains(QStringLiteral("150")));
        auto& options = openSheet();
        options.selectPage(LGROptionsSheet::Currencies);
        options.currenciesTable()->selectRow(rowOf(options, "EUR"));
        options.runCurrencyEditor = [](const std::shared_ptr<LGREditingCurrency>& currency) {
            currency->setRate(0.25);
            return 1;
        };
        options.allAccountsOptionsSheet_Currencies_Edit();
        ASSERT_TRUE(options.allAccountsOptionsSheet_OK());
        // 100 USD plus 100 EUR at 0.25 make 125.
        EXPECT_DOUBLE_EQ(document->allAccountsResolvedBalance(), 125.0);
        EXPECT_TRUE(all.allAccounts_AccountBalance_Field()->text().contains(QStringLiteral("125")));
        EXPECT_DOUBLE_EQ(reopenedCopy("rate.db")->allAccountsResolvedBalance(), 125.0);
    }
    {
        // A new base: every rate is divided by its rate, so conversions stay as they were.
        auto& options = openSheet();
        options.allAccountsOptionsSheet_Currencies_BaseCurrency(rowOf(options, "EUR"));
        ASSERT_TRUE(options.allAccountsOptionsSheet_OK());
        EXPECT_EQ(document->currency()->code(), "EUR");
        // The dollar's 1.0 divided by the euro's 0.25 gives 4, and the euro itself becomes 1.
        EXPECT_DOUBLE_EQ(document->currencyWithCode("USD")->rate(), 4.0);
        EXPECT_DOUBLE_EQ(document->currencyWithCode("USD")->convertAmountToCurrency(100.0, *document->currencyWithCode("EUR")), 400.0);
        EXPECT_DOUBLE_EQ(document->allAccountsResolvedBalance(), 500.0) << "100 USD as 400 EUR, plus 100 EUR";
        const auto reopened = reopenedCopy("base.db");
        EXPECT_EQ(reopened->currency()->code(), "EUR");
        EXPECT_DOUBLE_EQ(reopened->allAccountsResolvedBalance(), 500.0);
    }
    {
        // A code in use renamed: the accounts' stored code follows.
        auto& options = openSheet();
        options.currenciesTable()->selectRow(rowOf(options, "USD"));
        options.runCurrencyEditor = [](const std::shared_ptr<LGREditingCurrency>& currency) {
            currency->setCode(QStringLiteral("USX"));
            return 1;
        };
        options.allAccountsOptionsSheet_Currencies_Edit();
        ASSERT_TRUE(options.allAccountsOptionsSheet_OK());
        // Read through a second connection, which sees only what the save has committed. The
        // reopened copy then shows that the account's code still leads to a currency in the stored
        // list.
        EXPECT_EQ(textIn(document->workingDatabasePath(), "SELECT currency FROM accounts WHERE name='Checking'"), "USX");
        EXPECT_EQ(reopenedCopy("code.db")->accountWithName("Checking")->currency()->code(), "USX");
    }
}

// Blocks one insert in the middle of the save and checks that everything else the save did is
// undone as well, in the file and in memory.
TEST_F(OptionsSheetTest, AFailedSaveKeepsTheSheetOpenAndTheDocumentAsItWas)
{
    auto& options = openSheet();
    options.selectCategories({ options.edits().categoryWithIdee(car->idee()) });
    options.allAccountsOptionsSheet_Categories_Remove();
    // A temporary trigger belongs to the connection and is not stored in the file's own schema. It
    // has to be made on the document's connection, the one that saves.
    ASSERT_TRUE(refuse("CREATE TEMP TRIGGER refuseRemoval BEFORE INSERT ON main.removedcategories "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    int shown = 0;
    options.showErrors = [&] { ++shown; };
    const QByteArray before = contentBytes();
    EXPECT_FALSE(options.allAccountsOptionsSheet_OK());
    EXPECT_TRUE(options.isRunning());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(contentBytes(), before);
    EXPECT_NE(document->categoryWithFullName(QStringLiteral("Car")), nullptr);
    // The sheet is still running after the failure, so it is closed here by hand.
    options.allAccountsOptionsSheet_Cancel();
}

} // namespace
