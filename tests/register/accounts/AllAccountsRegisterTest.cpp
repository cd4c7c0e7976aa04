// The all-accounts register across an in-place reopen of its document, and the entry sheets' rapid-entry buttons,
// which it hides.

#include "AccountsFixture.h"

#include "preferences/LGRPreferences.h"
#include "model/LGRFilterCodes.h"
#include "model/recurring/LGRFilter.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRRegisterEntrySheets.h"
#include "register/accounts/LGRFolderSheets.h"
#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGREntrySheetsController.h"
#include "sync/LGRSyncReload.h"

#include <algorithm>

namespace {

class AllAccountsRegisterTest : public lwtest::AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        savedFilterSettings = LGRPreferences::sharedPreferences()->saveFilterSettings();
        checking = addAccount(*document, QStringLiteral("Checking"));
        savings = addAccount(*document, QStringLiteral("Savings"));
    }
    void TearDown() override
    {
        LGRPreferences::sharedPreferences()->setSaveFilterSettings(savedFilterSettings);
        AccountsFixture::TearDown();
    }

    // Reloads the document in place as a sync's merge does, with the register window's steps around it.
    bool reopenInPlace()
    {
        LGRSyncReload::Hooks hooks;
        hooks.willReload = [this] {
            commands().documentWillReopenInPlace();
            controller->closeAccountsFile();
            controller->Account_Deselect();
        };
        hooks.didReload = [this](const std::shared_ptr<LGRAccount>& account) {
            controller->AccountsList_Redraw();
            controller->selectAccount(account);
            commands().documentDidReopenInPlace();
        };
        return LGRSyncReload::reopenDocumentInline(*document, hooks);
    }

    static QList<UIID> ideesOf(const LGRAccountEntryList& entries)
    {
        QList<UIID> idees;
        for (const auto& entry : entries)
            idees.append(entry->idee());
        std::sort(idees.begin(), idees.end(),
            [](const UIID& a, const UIID& b) { return std::pair(a.creator, a.number) < std::pair(b.creator, b.number); });
        return idees;
    }

    bool savedFilterSettings = false;
    std::shared_ptr<LGRAccount> checking, savings;
};

// After a merge reloads the document in place, the register shows the reloaded entries through the filter and the
// smart folder it had, even where a fresh entry would have reset the filter.
TEST_F(AllAccountsRegisterTest, AnInPlaceReopenKeepsTheFilterAndTheSmartFolder)
{
    LGRPreferences::sharedPreferences()->setSaveFilterSettings(false);
    const auto rentHere = addEntry(*checking, today, -50.0, QStringLiteral("Rent"));
    addEntry(*checking, today, -10.0, QStringLiteral("Grocer"));
    const auto rentThere = addEntry(*savings, today, -70.0, QStringLiteral("Rent"));
    addEntry(*savings, 20260301, -80.0, QStringLiteral("Rent")); // outside the smart folder (dated today)
    auto& window = showRegister(checking);
    window.Account_Deselect(); // a smart folder made with no account shown is the document's
    LGRFolderSheets sheets(&window);
    sheets.smartFolder_Add();
    ASSERT_TRUE(sheets.smartFolderEditSheet_OK());
    ASSERT_FALSE(document->smartFolders().isEmpty());
    const auto smartFolder = document->smartFolders().last();

    window.selectAllAccountsWithSubAccount(smartFolder);
    LGRAllAccountsRegister& all = commands().allAccounts();
    ASSERT_EQ(all.currentSubAccount(), smartFolder);
    // The filter field's choice: To/From containing "Rent".
    document->allAccountsFilterType = 11;
    document->allAccountsFilterData = QStringLiteral("Rent");
    LGRAccountEntryOutlineViewController* list = window.allAccountsOutlineViewController();
    list->setFilter(document->allAccountsFilter());
    list->setEntries(all.allAccountsFilteredEntries());
    const QList<UIID> expected = ideesOf({ rentHere, rentThere });
    ASSERT_EQ(ideesOf(list->entries()), expected);

    ASSERT_TRUE(reopenInPlace());
    EXPECT_TRUE(all.isShown());
    EXPECT_EQ(window.currentAccount(), nullptr);
    ASSERT_NE(all.currentSubAccount(), nullptr) << "the smart folder is found again in the reloaded model";
    EXPECT_NE(all.currentSubAccount(), smartFolder);
    EXPECT_EQ(all.currentSubAccount()->idee(), smartFolder->idee());
    EXPECT_EQ(document->allAccountsFilterType, 11);
    EXPECT_EQ(document->allAccountsFilterData, QStringLiteral("Rent"));
    EXPECT_EQ(ideesOf(list->entries()), expected);
    for (const auto& entry : list->entries())
        EXPECT_TRUE(std::any_of(document->accounts().cbegin(), document->accounts().cend(),
            [&](const auto& account) { return account.get() == entry->account(); }))
            << "entries of the reloaded model, not of the one that went";
    EXPECT_EQ(document->openingState(), LGROpeningState::Open);

    // A register that was not shown stays away: the reopen shows the reloaded current account.
    window.selectAccountAsking(document->accountWithName(QStringLiteral("Savings")));
    ASSERT_FALSE(all.isShown());
    ASSERT_TRUE(reopenInPlace());
    EXPECT_FALSE(all.isShown());
    ASSERT_NE(window.currentAccount(), nullptr);
    EXPECT_EQ(window.currentAccount()->name(), QStringLiteral("Savings"));
}

// The register's date choices over both accounts: All Dates shows every entry however far apart their days, a range
// the entries of its days with both end days included, and Through Today none after today; a search still narrows
// All Dates.
TEST_F(AllAccountsRegisterTest, TheDateChoiceShowsEveryEntryOrThoseOfItsDays)
{
    LGRPreferences::sharedPreferences()->setSaveFilterSettings(true);
    const auto opening = addEntry(*checking, 19991231, 125000.00, QStringLiteral("Nationwide Building Society"));
    const auto rent = addEntry(*checking, 20260301, -950.00, QStringLiteral("Rent"));
    const auto salary = addEntry(*savings, today, 2450.00, QStringLiteral("Employer"));
    const auto councilTax = addEntry(*savings, 20301231, -180.00, QStringLiteral("Council Tax"));
    auto& window = showRegister(checking);
    const struct {
        int32_t type;
        int32_t start, end;
        QString toFrom;
        LGRAccountEntryList shown;
    } cases[] = {
        { LGRFilterCode::allDates, 0, 0, {}, { opening, rent, salary, councilTax } },
        { LGRFilterCode::customDates, 19991231, 20301231, {}, { opening, rent, salary, councilTax } },
        { LGRFilterCode::customDates, 20000101, 20301230, {}, { rent, salary } },
        { LGRFilterCode::customDates, 20260301, 20260301, {}, { rent } },
        { 20, 0, 0, {}, { opening, rent, salary } },
        { LGRFilterCode::allDates, 0, 0, QStringLiteral("Council"), { councilTax } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.start << "-" << c.end << " " << c.toFrom.toStdString());
        document->allAccountsFilterType = 11;
        document->allAccountsFilterData = c.toFrom;
        document->allAccountsDateFilterType = c.type;
        document->allAccountsDateFilterStartDate = c.start;
        document->allAccountsDateFilterEndDate = c.end;
        window.selectAllAccountsWithSubAccount(nullptr);
        EXPECT_EQ(ideesOf(window.allAccountsOutlineViewController()->entries()), ideesOf(c.shown));
    }
}

// A rapid entry needs one account to go into: the deposit and debit sheets hide and disable their rapid-entry
// buttons in the all-accounts register and show them again in an account's.
TEST_F(AllAccountsRegisterTest, RapidEntryButtonsOnlyInAnAccountsRegister)
{
    auto& window = showRegister(checking);
    auto* bridge = new LGRRegisterEntrySheets(window);
    const auto buttons = [bridge] {
        QList<QPushButton*> all;
        for (LGREntrySheet* sheet : { bridge->sheets()->depositSheet, bridge->sheets()->debitSheet })
            all << sheet->RapidDeposit_Button << sheet->RapidDebit_Button;
        return all;
    };
    ASSERT_EQ(buttons().size(), 4);
    window.selectAllAccountsWithSubAccount(nullptr);
    for (QPushButton* button : buttons()) {
        EXPECT_TRUE(button->isHidden()) << button->text().toStdString();
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    }
    window.selectAccountAsking(savings);
    for (QPushButton* button : buttons()) {
        EXPECT_FALSE(button->isHidden()) << button->text().toStdString();
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
    }
}

} // namespace
