#include "AccountsFixture.h"

#include "preferences/LGRAccountPreferences.h"

#include "model/LGRRecurringRecords.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QTableWidget>

#include "interface/controls/QKSegmentedControl.h"
#include "interface/views/VELMOutlineView.h"
#include "interface/views/VELMTabView.h"
#include "interface/views/VELMTableViewDataSource.h"
#include "support/KitPopUps.h"

namespace {

using lwtest::AccountsFixture;

// The outline's open editor; editors closed earlier are hidden and linger until deleted.
QLineEdit* openEditor(VELMOutlineView* outline)
{
    QLineEdit* editor = nullptr;
    for (QLineEdit* candidate : outline->viewport()->findChildren<QLineEdit*>())
        if (candidate->isVisible())
            editor = candidate;
    return editor;
}

// Types the text into the outline's open editor and presses Return, as a person finishing an edit does.
void typeIntoOpenEditor(VELMOutlineView* outline, const QString& text)
{
    QLineEdit* editor = openEditor(outline);
    ASSERT_NE(editor, nullptr) << "an editor is open";
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The list takes the text once the editor has had the key.
    QApplication::processEvents();
}

// Checking (in the document's currency) with entries, a split, a transfer to Savings, a schedule, a statement
// balance and a starting balance; a second currency "XTS" worth twice the document's.
class AccountSettingsTest : public AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        if (HasFatalFailure())
            return;
        xts = std::make_shared<LGRCurrency>(QStringLiteral("XTS"), QStringLiteral("Test units"), QStringLiteral("T"),
            true, QStringLiteral(","), QStringLiteral("."), 2.0, 0);
        document->currencies().append(xts);
        ASSERT_TRUE(document->currencies_Save());
        checking = addAccount(*document, QStringLiteral("Checking"));
        savings = addAccount(*document, QStringLiteral("Savings"));
        checking->setStartingBalance(100.0);
        checking->setTypes(document->defaultTypes());
        ASSERT_TRUE(checking->writeToSQLite3(document->database()));
        ASSERT_TRUE(checking->setStatementBalance(40.0));
        ten = addEntry(*checking, 20260301, 10.0);
        cent = addEntry(*checking, 20260302, 0.01);
        debit = addEntry(*checking, 20260303, -0.03);
        split = addEntry(*checking, 20260304, 0.02);
        split->addSplitLineItemWithCategoryDescriptionToFromAmount(UIID {}, QStringLiteral("one"), QString(), 0.01);
        split->addSplitLineItemWithCategoryDescriptionToFromAmount(UIID {}, QStringLiteral("two"), QString(), 0.01);
        EXPECT_TRUE(split->writeToSQLite3(document->database()));
        transfer = addEntry(*checking, 20260305, -8.0);
        partner = addEntry(*savings, 20260305, 8.0);
        transfer->setLinkedExchangedAmount(-8.0);
        partner->setLinkedExchangedAmount(8.0);
        link(transfer, partner);
        schedule = LGRAccountSchedule::schedule();
        schedule->setIdee(document->nextIdee());
        schedule->setDate(20260401);
        schedule->setIsDebit(true);
        schedule->setAmount(-20.0);
        schedule->setRepeatIntervalType(LGRRepeatInterval::Monthly);
        schedule->setRepeatInterval(1);
        checking->addSchedule(schedule);
        EXPECT_TRUE(schedule->writeToSQLite3(document->database()));
        checking->cacheRunningBalances();
    }

    // Opens the settings sheet on Checking, picks XTS and presses OK, answering the question with the button.
    void changeCurrency(int answer)
    {
        showRegister(checking);
        controller->Account_Edit();
        ASSERT_TRUE(waitFor([&] { return sheet().isVisible(); }));
        sheet().Currency_Button->setCurrentIndex(sheet().Currency_Button->findData(QStringLiteral("XTS")));
        sheet().currencyChanged();
        answerAlerts({ { answer,
            [](QKAlert& alert) { EXPECT_EQ(alert.message(), QStringLiteral("You can't undo this action.")); } } });
        sheet().OK_Button->click();
        ASSERT_TRUE(waitFor([&] { return !sheet().isVisible(); }));
    }

    double storedAmount(const std::shared_ptr<LGRAccountEntry>& entry)
    {
        return storedReal("SELECT amount FROM entries WHERE creator=? AND number=?", entry->idee());
    }

    std::shared_ptr<LGRCurrency> xts;
    std::shared_ptr<LGRAccount> checking;
    std::shared_ptr<LGRAccount> savings;
    std::shared_ptr<LGRAccountEntry> ten, cent, debit, split, transfer, partner;
    std::shared_ptr<LGRAccountSchedule> schedule;
};

// The account's password fields say plainly that the password locks the register and does not encrypt the file.
TEST_F(AccountSettingsTest, ThePasswordFieldsSayThePasswordDoesNotEncryptTheFile)
{
    showRegister(checking);
    controller->Account_Edit();
    ASSERT_TRUE(waitFor([&] { return sheet().isVisible(); }));
    for (const QLineEdit* field : { sheet().Security_Password_Field, sheet().Security_RetypePassword_Field }) {
        EXPECT_TRUE(field->toolTip().contains(QStringLiteral("does not encrypt the file")))
            << field->toolTip().toStdString();
        EXPECT_EQ(field->whatsThis(), field->toolTip());
    }
    sheet().Cancel_Button->click();
    ASSERT_TRUE(waitFor([&] { return !sheet().isVisible(); }));
}

// At rate 2 every amount of the account is halved to cents, half away from zero, on disk and in memory; a split
// takes the sum of its rounded lines; the schedule and the statement balance follow; the transfer's other half,
// in the old currency, keeps its worth (8.00 there is 4.00 of the new one); the starting balance stays as typed.
TEST_F(AccountSettingsTest, CurrencyChangeScalesEveryAmount)
{
    changeCurrency(0);
    struct Expected {
        std::shared_ptr<LGRAccountEntry> entry;
        double amount;
    };
    for (const Expected& e : { Expected { ten, 5.0 }, Expected { cent, 0.01 }, Expected { debit, -0.02 },
             Expected { split, 0.02 }, Expected { transfer, -4.0 }, Expected { partner, 8.0 } }) {
        SCOPED_TRACE(e.entry->description().toStdString());
        EXPECT_DOUBLE_EQ(e.entry->amount(), e.amount);
        EXPECT_DOUBLE_EQ(storedAmount(e.entry), e.amount);
    }
    EXPECT_DOUBLE_EQ(
        storedReal("SELECT sum(amount) FROM splitlineitems WHERE entryCreator=? AND entryNumber=?", split->idee()),
        0.02);
    EXPECT_DOUBLE_EQ(schedule->amount(), -10.0);
    EXPECT_DOUBLE_EQ(storedReal("SELECT amount FROM schedules WHERE creator=? AND number=?", schedule->idee()), -10.0);
    EXPECT_DOUBLE_EQ(checking->statementBalance(), 20.0);
    EXPECT_DOUBLE_EQ(
        storedReal("SELECT statementBalance FROM accounts WHERE creator=? AND number=?", checking->idee()), 20.0);
    EXPECT_DOUBLE_EQ(
        storedReal("SELECT startingBalance FROM accounts WHERE creator=? AND number=?", checking->idee()), 100.0);
    EXPECT_EQ(checking->currency(), xts);
    EXPECT_EQ(errorWindowsShown, 0);
}

TEST_F(AccountSettingsTest, CancelledQuestionKeepsTheAmountsInTheNewCurrency)
{
    changeCurrency(1);
    EXPECT_DOUBLE_EQ(ten->amount(), 10.0);
    EXPECT_DOUBLE_EQ(storedAmount(ten), 10.0);
    EXPECT_EQ(checking->currency(), xts);
}

// A type made with Add (or renamed with Edit) is the selected row once its window closes, wherever its name sorts it:
// Return edits it and Delete removes it, never the type that held that row before.
TEST_F(AccountSettingsTest, ATypeMadeOrRenamedIsTheRowTheNextKeyActsOn)
{
    showRegister(checking);
    controller->Account_Edit();
    ASSERT_TRUE(waitFor([&] { return sheet().isVisible(); }));
    LGRAccountSettingsSheet& s = sheet();
    QTest::mouseClick(s.ModeControl->segmentAt(s.ModeControl->segmentWithTag(3)), Qt::LeftButton);
    ASSERT_EQ(s.shownTab(), 3);
    const auto selectedName = [&s] {
        const QList<QModelIndex> rows = s.Types_Table->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().data().toString() : QStringLiteral("(%1 rows)").arg(rows.size());
    };
    ASSERT_EQ(selectedName(), QStringLiteral("ATM"));
    // The type window is answered as a person does: the name typed over what it shows, then OK.
    QString named;
    QString shown;
    s.typeWindowRunner = [&](QDialog& window) {
        auto* name = window.findChild<QLineEdit*>(QStringLiteral("typeEditWindow_Name_Field"));
        shown = name->text();
        name->selectAll();
        QTest::keyClicks(name, named);
        return true;
    };
    named = QStringLiteral("Faster Payment");
    QTest::mouseClick(s.Types_Add_Button, Qt::LeftButton);
    EXPECT_EQ(selectedName(), QStringLiteral("Faster Payment"));
    EXPECT_EQ(s.Types_Table->currentRow(), s.Types_Table->selectionModel()->selectedRows().value(0).row());

    named = QStringLiteral("BACS Payment");
    s.Types_Table->setFocus();
    QTest::keyClick(s.Types_Table, Qt::Key_Return);
    EXPECT_EQ(shown, QStringLiteral("Faster Payment")) << "Return edits the new type";
    EXPECT_EQ(selectedName(), QStringLiteral("BACS Payment")) << "the renamed type moved up and stays selected";

    QTest::mouseClick(s.Types_Delete_Button, Qt::LeftButton);
    s.OK_Button->click();
    ASSERT_TRUE(waitFor([&] { return !s.isVisible(); }));
    const auto storedNamed = [this](const char* name) {
        return storedNumber(*document, QByteArray("SELECT count(*) FROM types WHERE name='") + name + "'");
    };
    EXPECT_EQ(storedNamed("BACS Payment"), 0);
    EXPECT_EQ(storedNamed("Faster Payment"), 0);
    EXPECT_EQ(storedNamed("ATM"), 1);
    EXPECT_EQ(storedNamed("Automatic Draft"), 1);
}

// Removing a type in use gives its entries and schedules one fresh placeholder type each, the same on disk and in
// memory, records the removal and drops the type's row; a later write of the entry keeps the new type.
TEST_F(AccountSettingsTest, RemovedTypeRetypesEntriesAndSchedulesOnDiskAndInMemory)
{
    const auto type = checking->debitTypes().first();
    debit->setType(type->idee());
    ASSERT_TRUE(debit->writeToSQLite3(document->database()));
    schedule->setType(type->idee());
    ASSERT_TRUE(schedule->writeToSQLite3(document->database()));
    showRegister(checking);
    controller->Account_Edit();
    ASSERT_TRUE(waitFor([&] { return sheet().isVisible(); }));
    const auto rows = sheet().types();
    const int row = int(std::find_if(rows.begin(), rows.end(), [&](const auto& t) { return t->idee() == type->idee(); })
        - rows.begin());
    sheet().Types_Table->selectRow(row);
    sheet().Types_Remove();
    sheet().OK_Button->click();
    ASSERT_TRUE(waitFor([&] { return !sheet().isVisible(); }));

    EXPECT_EQ(debit->type().creator, QKNullCreator);
    EXPECT_EQ(schedule->type().creator, QKNullCreator);
    EXPECT_EQ(storedNumber(*document, "SELECT typeNumber FROM entries WHERE creator=? AND number=?", debit->idee()),
        debit->type().number);
    EXPECT_EQ(
        storedNumber(*document, "SELECT typeNumber FROM schedules WHERE creator=? AND number=?", schedule->idee()),
        schedule->type().number);
    EXPECT_EQ(
        storedNumber(*document, "SELECT count(*) FROM removedtypes WHERE creator=? AND number=?", type->idee()), 1);
    EXPECT_EQ(storedNumber(*document, "SELECT count(*) FROM types WHERE creator=? AND number=?", type->idee()), 0);
    EXPECT_FALSE(checking->typeWithIdee(type->idee()));
    ASSERT_TRUE(debit->writeToSQLite3(document->database()));
    EXPECT_EQ(storedNumber(*document, "SELECT typeCreator FROM entries WHERE creator=? AND number=?", debit->idee()),
        QKNullCreator);
}

// The all-accounts Resolved Total converts each account by its currency's rate: 100.00 + 100.00 at a rate of 0.5
// is 150.00, at 0.25 it is 125.00, and a reopened document says the same.
TEST_F(AccountSettingsTest, AllAccountsResolvedTotalFollowsTheRate)
{
    for (const auto& account : { checking, savings }) {
        for (const auto& entry : account->allEntries())
            account->removeEntry(entry);
        account->setStartingBalance(100.0);
        account->cacheRunningBalances();
    }
    savings->setCurrency(xts);
    ASSERT_TRUE(savings->writeToSQLite3(document->database()));
    ASSERT_TRUE(checking->writeToSQLite3(document->database()));
    xts->setRate(0.5);
    showRegister(checking);
    controller->selectAllAccountsWithSubAccount(nullptr);
    LGRAllAccountsRegister& all = commands().allAccounts();
    EXPECT_TRUE(all.isShown());
    EXPECT_FALSE(controller->currentAccount());
    all.allAccounts_AccountBalance_PopUp(LGRAllAccountsRegister::ResolvedTotal);
    EXPECT_DOUBLE_EQ(all.balanceForMode(LGRAllAccountsRegister::ResolvedTotal), 150.0);

    xts->setRate(0.25);
    ASSERT_TRUE(document->currencies_Save());
    all.allAccounts_AccountBalance_Field_Update();
    EXPECT_DOUBLE_EQ(all.balanceForMode(LGRAllAccountsRegister::ResolvedTotal), 125.0);
    EXPECT_TRUE(all.allAccounts_AccountBalance_Field()->text().contains(QStringLiteral("125")));

    const auto reopened = reopenCopy();
    ASSERT_TRUE(reopened);
    reopened->setOpeningState(LGROpeningState::Open);
    {
        LGRAccountsDocumentController other(reopened.get());
        EXPECT_DOUBLE_EQ(
            LGRAccountCommands::of(other).allAccounts().balanceForMode(LGRAllAccountsRegister::ResolvedTotal), 125.0);
        other.close();
    }

    // Choosing an account leaves the register, and its sorting is kept for the next time.
    controller->allAccountsOutlineViewController()->clickedTableColumn(QStringLiteral("amount"));
    controller->selectAccountAsking(savings);
    EXPECT_FALSE(all.isShown());
    EXPECT_EQ(controller->currentAccount(), savings);
    LGRAccountPreferences kept(document->accountPreferencesForAccountWithIdee(UIID { 0, 0 }));
    EXPECT_EQ(kept.selectedColumnIdentifierForTableIdentifier(QStringLiteral("allAccounts")), QStringLiteral("amount"));
}

// The all-accounts register's search and selection totals add Savings' amounts (in XTS at rate 0.5) converted into
// the document's currency, as its other totals do: 8.00 XTS count as 4.00.
TEST_F(AccountSettingsTest, AllAccountsSearchAndSelectionTotalsConvertOtherCurrencies)
{
    savings->setCurrency(xts);
    ASSERT_TRUE(savings->writeToSQLite3(document->database()));
    xts->setRate(0.5);
    showRegister(checking);
    controller->selectAllAccountsWithSubAccount(nullptr);
    LGRAllAccountsRegister& all = commands().allAccounts();
    ASSERT_TRUE(all.isShown());
    controller->allAccountsOutlineViewController()->selectEntries({ transfer, partner });
    // Checking lists 10.00 + 0.01 - 0.03 + 0.02 - 8.00; Savings 8.00 XTS.
    const std::pair<int, double> totals[]
        = { { LGRAllAccountsRegister::SearchTotal, 6.0 }, { LGRAllAccountsRegister::SelectionTotal, -4.0 } };
    for (const auto& [mode, expected] : totals) {
        SCOPED_TRACE(mode);
        all.allAccounts_AccountBalance_PopUp(mode);
        EXPECT_DOUBLE_EQ(all.balanceForMode(mode), expected);
        EXPECT_TRUE(all.allAccounts_AccountBalance_Field()->text().contains(QString::number(std::abs(expected), 'f', 2)))
            << all.allAccounts_AccountBalance_Field()->text().toStdString();
    }
}

// The specific descriptions typed in the outline are stored only when the specific style is the one chosen at OK;
// importing adds another account's texts once, ignoring case, and a locked account gives nothing.
TEST_F(AccountSettingsTest, SpecificListsAreStoredOnlyWithTheSpecificStyle)
{
    savings->setDescriptionsStyle(2);
    savings->setPreferredDebitDescriptions({ QStringLiteral("rent"), QStringLiteral("Water") });
    showRegister(checking);
    controller->Account_Edit();
    ASSERT_TRUE(waitFor([&] { return sheet().isVisible(); }));
    LGRAccountListsTab* tab = sheet().Descriptions_Tab;
    EXPECT_EQ(tab->Outline->model(), tab->dataSource());
    sheet().modeControlAction(1);
    ASSERT_TRUE(tab->isVisible());
    tab->Specific_Button->click();
    EXPECT_TRUE(tab->Outline->isEnabled());
    EXPECT_FALSE(tab->Change_Button->isEnabled()) << "a group heading is selected";
    EXPECT_FALSE(tab->Outline->model()->flags(tab->Outline->currentIndex()) & Qt::ItemIsEditable)
        << "a group heading is never edited";
    tab->Add_Button->click();
    typeIntoOpenEditor(tab->Outline, QStringLiteral("Rent"));
    EXPECT_TRUE(lwtest::chooseFromKitPopUp(tab->Import_Button, QStringLiteral("Savings")));
    EXPECT_TRUE(lwtest::chooseFromKitPopUp(tab->Import_Button, QStringLiteral("Savings")));
    EXPECT_EQ(tab->groupTexts(0), (QStringList { "Rent", "Water" }));
    // The lists' buttons show the types tab's small pictures and keep their words for a screen reader; the import
    // pull-down keeps its picture, not the account chosen.
    for (const auto& [button, name] : { std::pair<QAbstractButton*, const char*> { tab->Add_Button, "Add" },
             { tab->Change_Button, "Change" }, { tab->Remove_Button, "Remove" }, { tab->Import_Button, "Import" } }) {
        EXPECT_TRUE(button->text().isEmpty()) << name;
        EXPECT_FALSE(button->icon().isNull()) << name;
        EXPECT_EQ(button->accessibleName(), QString::fromLatin1(name));
    }
    savings->authenticate(std::nullopt);
    savings->setPassword(LGRAccount::passwordDigestOfText(QStringLiteral("pw")));
    savings->authenticate(std::nullopt);
    savings->setPreferredDebitDescriptions({ QStringLiteral("Hidden") });
    tab->ImportFromAccount(savings.get());
    EXPECT_EQ(tab->groupTexts(0), (QStringList { "Rent", "Water" }));
    sheet().OK_Button->click();
    ASSERT_TRUE(waitFor([&] { return !sheet().isVisible(); }));
    EXPECT_EQ(checking->descriptionsStyle(), 2);
    EXPECT_EQ(checking->debitDescriptions_Specific(), (QStringList { "Rent", "Water" }));
    EXPECT_EQ(storedNumber(*document,
                  "SELECT count(*) FROM preferreddebitdescriptions WHERE accountCreator=? AND "
                  "accountNumber=?",
                  checking->idee()),
        2);

    controller->Account_Edit();
    ASSERT_TRUE(waitFor([&] { return sheet().isVisible(); }));
    sheet().modeControlAction(1);
    tab = sheet().Descriptions_Tab;
    EXPECT_FALSE(lwtest::chooseFromKitPopUp(tab->Import_Button, QStringLiteral("Savings"))) << "a locked account's item";
    // Change edits the current text in place, and Return moves the editing down to the next text, as in every kit
    // list; Escape ends it there.
    tab->Change_Button->click();
    typeIntoOpenEditor(tab->Outline, QStringLiteral("Rates"));
    EXPECT_EQ(tab->groupTexts(0), (QStringList { "Rates", "Water" }));
    EXPECT_EQ(tab->Outline->currentIndex().data().toString(), QStringLiteral("Water"));
    QLineEdit* next = openEditor(tab->Outline);
    ASSERT_TRUE(next) << "the next text is being edited";
    QTest::keyClick(next, Qt::Key_Escape);
    QApplication::processEvents();
    // Remove takes the current text out; the row below it, the second group's heading, becomes current, and Add
    // there appends to that group.
    tab->Remove_Button->click();
    EXPECT_EQ(tab->groupTexts(0), (QStringList { "Rates" }));
    EXPECT_EQ(tab->Outline->currentIndex().data().toString(), QStringLiteral("Deposits"));
    EXPECT_FALSE(tab->Remove_Button->isEnabled());
    tab->Add_Button->click();
    typeIntoOpenEditor(tab->Outline, QStringLiteral("Dropped"));
    EXPECT_EQ(tab->groupTexts(1), (QStringList { "Dropped" }));
    tab->Some_Button->click();
    sheet().OK_Button->click();
    ASSERT_TRUE(waitFor([&] { return !sheet().isVisible(); }));
    EXPECT_EQ(checking->descriptionsStyle(), 1);
    EXPECT_EQ(checking->debitDescriptions_Specific(), (QStringList { "Rent", "Water" }));
}

// The sheet fits each tab, as a person switches them with the mode control: the forms (general, security) at one
// width and the size their layouts ask for, which the person cannot change; a lists tab the person made larger comes
// back at that size after a form was shown. The top edge stays, and the tab's first control takes the focus.
TEST_F(AccountSettingsTest, EachTabSizesTheSheetAndAListsTabKeepsThePersonsSize)
{
    showRegister(checking);
    controller->Account_Edit();
    ASSERT_TRUE(waitFor([&] { return sheet().isVisible(); }));
    LGRAccountSettingsSheet& s = sheet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
    const auto choose = [&](int tag) {
        QTest::mouseClick(s.ModeControl->segmentAt(s.ModeControl->segmentWithTag(tag)), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(s.shownTab(), tag);
        EXPECT_EQ(s.ModeControl->selectedSegmentTag(), tag);
        QWidget* view = s.TabView->customViewOfTab(tag);
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(view->geometry(), s.TabView->currentWidget()->rect()) << "the view fills its page";
    };
    const auto fixedAt = [&](const QSize& size) {
        EXPECT_EQ(s.size(), size);
        EXPECT_EQ(s.minimumSize(), size);
        EXPECT_EQ(s.maximumSize(), size);
    };
    const QRect general = s.geometry();
    EXPECT_NEAR(general.center().x(), controller->window()->geometry().center().x(), 2) << "over its window";
    const QSize around = general.size() - s.General_View->size();
    EXPECT_EQ(s.General_View->size(), s.General_View->sizeHint().expandedTo(QSize(s.Security_View->width(), 0)));
    fixedAt(general.size());

    choose(1);
    LGRAccountListsTab* descriptions = s.Descriptions_Tab;
    EXPECT_EQ(s.geometry().top(), general.top()) << "the top edge stays";
    EXPECT_EQ(s.size(), around + descriptions->size());
    EXPECT_EQ(s.minimumSize(), around + s.minimumSizeOfTab(1));
    EXPECT_LT(s.minimumSize().height(), s.height()) << "room to make it smaller";
    EXPECT_GE(s.maximumSize().width(), QWIDGETSIZE_MAX);
    EXPECT_TRUE(descriptions->All_Button->hasFocus());

    // The person makes it larger; the list follows.
    const QSize larger = s.size() + QSize(90, 120);
    s.resize(larger);
    ASSERT_TRUE(QTest::qWaitFor([&] { return descriptions->size() == larger - around; }, 2000));

    choose(0);
    EXPECT_EQ(s.geometry().top(), general.top());
    fixedAt(general.size());
    EXPECT_TRUE(s.Name_Field->hasFocus());
    s.resize(general.size() + QSize(50, 50));
    QApplication::processEvents();
    EXPECT_EQ(s.size(), general.size()) << "a form cannot be resized";

    choose(1);
    EXPECT_EQ(s.size(), larger) << "the lists tab comes back at the person's size";
    EXPECT_EQ(s.geometry().top(), general.top());

    choose(4);
    EXPECT_EQ(s.width(), general.width()) << "the forms share one width";
    EXPECT_EQ(s.geometry().top(), general.top());
    fixedAt(around + s.Security_View->size());
    EXPECT_TRUE(s.Security_Password_Field->hasFocus());
    // The refusal's message fits the fixed form.
    QTest::keyClicks(s.Security_Password_Field, QStringLiteral("one"));
    QTest::mouseClick(s.ModeControl->segmentAt(s.ModeControl->segmentWithTag(3)), Qt::LeftButton);
    EXPECT_EQ(s.shownTab(), 4);
    QLabel* refusal = s.Security_PasswordAlert_Field;
    ASSERT_FALSE(refusal->text().isEmpty());
    QApplication::processEvents();
    EXPECT_TRUE(refusal->isVisible());
    const QRect message = refusal->fontMetrics().boundingRect(QRect(0, 0, refusal->width(), 10000),
        refusal->wordWrap() ? Qt::TextWordWrap : 0, refusal->text());
    EXPECT_LE(message.width(), refusal->width()) << "the whole message shows";
    EXPECT_LE(message.height(), refusal->height());
    EXPECT_TRUE(s.Security_View->rect().contains(refusal->geometry()));
    s.Security_RetypePassword_Field->setText(QStringLiteral("one"));

    choose(3);
    EXPECT_EQ(s.size(), around + s.Types_View->size());
    EXPECT_TRUE(s.Types_Table->hasFocus());

    // Closed on a lists tab, the sheet opens again on the general tab at its size.
    choose(2);
    s.Cancel_Button->click();
    ASSERT_TRUE(waitFor([&] { return !s.isVisible(); }));
    controller->Account_Edit();
    ASSERT_TRUE(waitFor([&] { return s.isVisible(); }));
    EXPECT_EQ(s.shownTab(), 0);
    EXPECT_EQ(s.size(), general.size());
    fixedAt(general.size());
    choose(1);
    EXPECT_EQ(s.size(), larger) << "and its lists tab keeps the person's size while the window lasts";
    s.Cancel_Button->click();
    ASSERT_TRUE(waitFor([&] { return !s.isVisible(); }));
}

// A failed OK changes nothing: rows rolled back, every amount and the currency back in memory, the errors shown.
class AccountSettingsRefusedTest : public AccountSettingsTest {
protected:
    QString refusal() const override
    {
        return QStringLiteral("CREATE TEMP TRIGGER refuseCurrency BEFORE UPDATE OF currency ON main.accounts "
                              "WHEN NEW.currency = 'XTS' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
};

TEST_F(AccountSettingsRefusedTest, AFailedCurrencyChangeChangesNothing)
{
    const auto base = checking->currency();
    changeCurrency(0);
    EXPECT_EQ(errorWindowsShown, 1);
    EXPECT_EQ(checking->currency(), base);
    for (const auto& [entry, amount] : { std::pair { ten, 10.0 }, std::pair { debit, -0.03 },
             std::pair { transfer, -8.0 }, std::pair { partner, 8.0 } }) {
        EXPECT_DOUBLE_EQ(entry->amount(), amount);
        EXPECT_DOUBLE_EQ(storedAmount(entry), amount);
    }
    EXPECT_DOUBLE_EQ(schedule->amount(), -20.0);
    EXPECT_DOUBLE_EQ(checking->statementBalance(), 40.0);
    EXPECT_DOUBLE_EQ(
        storedReal("SELECT statementBalance FROM accounts WHERE creator=? AND number=?", checking->idee()), 40.0);
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);
}

// A new account whose row is refused leaves the lists again and its identity is handed out once more.
class NewAccountRefusedTest : public AccountsFixture {
protected:
    QString refusal() const override
    {
        return QStringLiteral("CREATE TEMP TRIGGER refuseNew BEFORE INSERT ON main.accounts WHEN NEW.name = "
                              "'Refused' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
};

TEST_F(NewAccountRefusedTest, AFailedNewAccountLeavesNoTrace)
{
    const auto only = addAccount(*document, QStringLiteral("Checking"));
    showRegister(only);
    controller->Account_Add();
    ASSERT_TRUE(waitFor([&] { return sheet().isVisible(); }));
    const UIID offered = commands().editAccount()->idee();
    typeInto(sheet().Name_Field, QStringLiteral("Refused"));
    sheet().OK_Button->click();
    ASSERT_TRUE(waitFor([&] { return !sheet().isVisible(); }));
    EXPECT_EQ(errorWindowsShown, 1);
    EXPECT_EQ(document->accounts(), (LGRAccountList { only }));
    EXPECT_EQ(document->accounts_Visible(), (LGRAccountList { only }));
    EXPECT_EQ(controller->currentAccount(), only);
    EXPECT_EQ(accountRows(QStringLiteral("Refused")), 0);
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);
    controller->Account_Add();
    ASSERT_TRUE(waitFor([&] { return sheet().isVisible(); }));
    EXPECT_EQ(commands().editAccount()->idee(), offered);
    sheet().Cancel_Button->click();
}

} // namespace
