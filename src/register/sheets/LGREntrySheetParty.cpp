// The first tab's other side: a party or a transfer account (with the exchanged amount between currencies), the
// category autofill from the party, the type pop-up and the debit sheet's check number.
#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "interface/controls/QKPopUpButton.h"
#include "interface/views/VELMAccountIconImages.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRCategory.h"
#include "register/sheets/LGRCurrencyExchangeHelper.h"
#include "register/sheets/LGREntrySheetsController.h"

#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>

// Lets an account pointer travel inside a QVariant, which is how populateAccounts attaches each
// account to its menu item and accountOfItem gets it back.
Q_DECLARE_METATYPE(std::shared_ptr<LGRAccount>)

namespace {

// An item that carries no account gives a null pointer, so callers test the result before using
// it.
std::shared_ptr<LGRAccount> accountOfItem(const QKPopUpButton* button, int index)
{
    return button->itemData(index, Qt::UserRole).value<std::shared_ptr<LGRAccount>>();
}

} // namespace

// Fills the menu in a fixed order: the types of the entry's side, then at most one extra item,
// then None. The side's types come first, without a gap, so a menu index below their count is also
// an index into the type list; Type_Button relies on that. Tags tell the groups apart: 1 for the
// side's types, 2 for the extra item, 0 for None.
void LGREntrySheetsController::populateTypes(LGREntrySheet& sheet)
{
    QKPopUpButton* popUp = sheet.Type_Button;
    popUp->clear();
    LGRAccount& account = *editEntry->account();
    const bool debitSide = editEntry->isDebit();
    const LGRAccountEntryTypeList sideTypes = debitSide ? account.debitTypes() : account.depositTypes();
    for (const auto& type : sideTypes)
        popUp->addItemWithTag(type->name(), 1);
    const auto own = account.typeWithIdee(editEntry->type());
    // The lists hold shared pointers, so this compares identity: the type counts as active only if
    // the side's list holds the very same object.
    const bool ownIsActive = own && sideTypes.contains(own);
    // A transfer's receiving half shows its transfer type as the extra item, so that the sheet left as it opened
    // keeps it.
    const bool transfer = !own && editEntry->isLinked() && editEntry->hasTransferType();
    if ((own && !ownIsActive) || transfer) {
        if (!sideTypes.isEmpty())
            popUp->insertSeparator(popUp->count());
        popUp->addItemWithTag(own ? own->name() : LGRAccountEntry::transferTypeName(), 2);
    }
    popUp->insertSeparator(popUp->count());
    popUp->addItemWithTag(tr("None"), 0);
    // Separators take up an index too. With three side types and an extra item, the types are 0 to
    // 2, a separator 3, the extra item 4, a separator 5 and None 6, so count 7 minus 3 selects the
    // extra item and count minus 1 selects None. Without side types the first separator is left
    // out, and the extra item at 0 is still count 3 minus 3.
    if (!own && !transfer)
        popUp->setCurrentIndex(popUp->count() - 1);
    else if (ownIsActive)
        popUp->setCurrentIndex(static_cast<int>(sideTypes.indexOf(own)));
    else
        popUp->setCurrentIndex(popUp->count() - 3);
}

// Rebuilds the partner menu behind its first item, which stays and carries no account. Accounts
// therefore start at index 1, where Party_SyncInterface begins its search. Without a document only
// that first item remains.
void LGREntrySheetsController::populateAccounts(LGREntrySheet& sheet)
{
    QKPopUpButton* popUp = sheet.Account_Accounts_Button;
    while (popUp->count() > 1)
        popUp->removeItem(popUp->count() - 1);
    LGRAccountsDocument* doc = document();
    if (!doc)
        return;
    LGRAccountList accounts = doc->accounts_All();
    // The comparison result is used as a three-way value: negative puts a before b. Accounts that
    // compare equal keep the document's order. Label_Button sorts the same way, so its fallback
    // partner is the first account in this menu.
    std::stable_sort(accounts.begin(), accounts.end(),
        [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
    // Each account shows its icon beside its name, matted to the width the menus give every account's icon.
    popUp->setIconSize(QSize(40, 20));
    for (const auto& account : accounts) {
        // An entry can't transfer to its own account, so that one is left out.
        if (account.get() == editEntry->account())
            continue;
        const QImage icon = VELMAccountIconImages::mattedIcon(account->icon());
        popUp->addItem(icon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(icon)), account->name(), QVariant::fromValue(account));
    }
    // A provisional selection. Party_SyncInterface moves it to the linked account's item when the
    // entry is shown as a transfer.
    if (popUp->count() >= 2)
        popUp->setCurrentIndex(1);
}

// Switches the other side between a party (tag 0) and a transfer. Going back to a party clears
// only the linked flag; the chosen account stays in the dictionary, so switching to a transfer
// again brings it back.
void LGREntrySheetsController::Label_Button(LGREntrySheet& sheet, int tag)
{
    if (!editEntryDictionary)
        return;
    sheet.Label_Button->selectItemWithTag(tag);
    if (tag == 0) {
        editEntryDictionary->linked = false;
    } else {
        editEntryDictionary->linked = true;
        if (!editEntryDictionary->linkedAccount && document()) {
            LGRAccount& account = *editEntry->account();
            // The first proposal is the account last used in this direction, to or from depending
            // on the sheet. If it no longer resolves, or is the entry's own account, the first
            // other account by name is taken. With no other account the partner stays null.
            auto last = document()->accountWithIdee(sheet.isDebit() ? account.lastToAccount() : account.lastFromAccount());
            if (last && last.get() != &account) {
                editEntryDictionary->linkedAccount = last;
            } else {
                LGRAccountList accounts = document()->accounts_All();
                std::stable_sort(accounts.begin(), accounts.end(),
                    [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
                for (const auto& other : accounts) {
                    if (other.get() != &account) {
                        editEntryDictionary->linkedAccount = other;
                        break;
                    }
                }
            }
        }
    }
    Split_SyncUI(sheet);
    Party_SyncInterface(sheet);
}

void LGREntrySheetsController::Account_Accounts_Button(LGREntrySheet& sheet)
{
    if (!editEntryDictionary)
        return;
    // An item without an account leaves the previous partner in place.
    if (auto chosen = accountOfItem(sheet.Account_Accounts_Button, sheet.Account_Accounts_Button->currentIndex()))
        editEntryDictionary->linkedAccount = chosen;
    Party_SyncInterface(sheet);
    Split_SyncUI(sheet);
}

// Brings the controls for the other side in line with the editing dictionary. It can be called
// repeatedly, so both branches set the state they need instead of relying on what an earlier call
// left behind.
void LGREntrySheetsController::Party_SyncInterface(LGREntrySheet& sheet)
{
    if (!editEntryDictionary || !editEntry)
        return;
    // A transfer needs two accounts. With fewer, a plain label replaces the pop-up and the party
    // box is shown, even if the dictionary says linked.
    const bool fewAccounts = !document() || document()->accounts_All().size() < 2;
    sheet.Label_Button->setVisible(!fewAccounts);
    sheet.Label_Field->setVisible(fewAccounts);
    const bool partnerLocked = partnerReconciled();
    const QString lockedTip = sheet.isDebit()
        ? tr("This Transfer Entry's linked Entry is reconciled so the To Account can't be changed.")
        : tr("This Transfer Entry's linked Entry is reconciled so its From Account can't be changed.");
    if (editEntryDictionary->linked && !fewAccounts) {
        sheet.Label_Button->selectItemWithTag(1);
        sheet.Label_Button->setButtonEnabled(!partnerLocked);
        sheet.Label_Button->setToolTip(partnerLocked ? lockedTip : QString());
        const bool differ = currenciesDiffer();
        sheet.Account_Exchanged_Field->setVisible(differ);
        sheet.Account_Exchanged_Label_Field->setVisible(differ);
        sheet.Account_ExchangeHelper_Button->setVisible(differ);
        // The field remembers its currency in a property, so it is rewritten only when the
        // partner's currency code has changed. A 100 shown in one currency becomes 100 in the
        // next, without conversion; a value that can't be read becomes 0.
        if (differ) {
            // The value stays; it is shown in the transfer account's currency from now on.
            if (sheet.Account_Exchanged_Field->property("currencyCode").toString()
                != editEntryDictionary->linkedAccount->currency()->code())
                setExchangedFieldValue(sheet, exchangedFieldValue(sheet).value_or(0.0),
                    editEntryDictionary->linkedAccount->currency());
            // Stored split lines, a reconciled partner or a sheet that is currently split each
            // rule out editing the exchanged amount by hand.
            const bool enabled = editEntry->splitLineItems().isEmpty() && !partnerLocked;
            sheet.Account_Exchanged_Field->setEnabled(enabled && !isSplit());
            sheet.Account_ExchangeHelper_Button->setEnabled(enabled && !isSplit());
        }
        sheet.Party_Box->hide();
        sheet.Account_View->show();
        QKPopUpButton* accounts = sheet.Account_Accounts_Button;
        const auto& linkedAccount = editEntryDictionary->linkedAccount;
        // Starts at 1 because the first item carries no account. If the partner isn't in the menu,
        // the selection stays as it is.
        for (int i = 1; i < accounts->count(); ++i) {
            if (linkedAccount && accountOfItem(accounts, i) == linkedAccount)
                accounts->setCurrentIndex(i);
        }
        accounts->setEnabled(!partnerLocked);
        accounts->setToolTip(partnerLocked ? lockedTip : QString());
    } else {
        sheet.Label_Button->selectItemWithTag(0);
        // Undoes the lock and tooltip that an earlier pass through the transfer branch may have
        // set.
        sheet.Label_Button->setButtonEnabled(true);
        sheet.Label_Button->setToolTip(QString());
        sheet.Account_View->hide();
        sheet.Party_Box->show();
    }
    // Runs after both branches, so that the exchanged column also goes away when the entry turns
    // back into a party entry.
    setExchangedColumnShown(sheet, editEntryDictionary->linked && editEntryDictionary->linkedAccount && currenciesDiffer());
}

// Opens the calculator with the sheet's amount, counting unreadable text as 0, and takes over its
// result. The rate and its mode are stored together because sheetExchangedAmount needs the mode to
// know whether to multiply or divide.
void LGREntrySheetsController::Account_ExchangeHelper_Button(LGREntrySheet& sheet)
{
    if (!editEntryDictionary || !editEntryDictionary->linkedAccount)
        return;
    LGRCurrencyExchangeHelper* helper = prepareExchangeHelper(tr("Amount"), tr("Exchanged Amount"),
        { amountFromText(accountFormatter(), sheet.Amount_Field->text()).value_or(0.0) });
    const auto target = editEntryDictionary->linkedAccount->currency();
    QPushButton* button = sheet.Account_ExchangeHelper_Button;
    // The point is the button's lower left corner. A result of 0 leaves the field and the stored
    // rate untouched.
    if (helper->runAtPoint(button->mapToGlobal(QPoint(0, button->height()))) == 0)
        return;
    setExchangedFieldValue(sheet, helper->exchangedAmount(), target);
    editEntryDictionary->currencyExchangeRate = helper->rate();
    editEntryDictionary->currencyExchangeRateMode = helper->rateMode();
}

// Proposes the category last used with this party, and only into an empty category box, so that a
// category already entered is not replaced. The entry being edited is passed along to be left out
// of the search.
void LGREntrySheetsController::Party_Box(LGREntrySheet& sheet)
{
    if (!LGRPreferences::sharedPreferences()->autofillCategories() || sheet.Party_Box->text().isEmpty()
        || !sheet.Category_Box->text().isEmpty() || !document() || !editEntry)
        return;
    const UIID idee = editEntry->account()->lastCategoryForToFromExceptInEntry(sheet.Party_Box->text(), editEntry.get());
    if (auto category = document()->categoryWithIdee(idee))
        sheet.Category_Box->setProposedText(category->fullName());
}

// Leaves a number that is already there; blanks alone count as empty. With automatic numbering off
// the field gets 0. Both callers check editEntry first, which the automatic case dereferences.
void LGREntrySheetsController::fillCheckNumber(LGREntrySheet& sheet)
{
    if (!sheet.CheckNumber_Field->text().trimmed().isEmpty())
        return;
    const int number = LGRPreferences::sharedPreferences()->numberChecksAutomatically()
        ? editEntry->account()->nextAvailableCheckNumber()
        : 0;
    sheet.CheckNumber_Field->setText(QString::number(number));
}

// Turns the menu choice back into a type and sets the check number box to match. With three side
// types, index 1 is the second of them, index 4 with tag 2 is the entry's own type, and None
// matches neither case.
void LGREntrySheetsController::Type_Button(LGREntrySheet& sheet)
{
    if (!sheet.isDebit() || !editEntry)
        return;
    const int index = sheet.Type_Button->currentIndex();
    const LGRAccountEntryTypeList sideTypes = editEntry->account()->debitTypes();
    std::shared_ptr<LGRAccountEntryType> type;
    if (index >= 0 && index < sideTypes.size())
        type = sideTypes.at(index);
    else if (sheet.Type_Button->itemData(index, Qt::UserRole + 1).toInt() == 2)
        type = editEntry->account()->typeWithIdee(editEntry->type());
    // None and a transfer's extra item resolve to no type, so the box and the number stay as they
    // were.
    if (!type)
        return;
    sheet.CheckNumber_Button->setState(type->isCheck() ? 1 : 0);
    if (type->isCheck())
        fillCheckNumber(sheet);
}

void LGREntrySheetsController::CheckNumber_Button(LGREntrySheet& sheet)
{
    // The box may be absent from a sheet, hence the null test.
    if (!sheet.CheckNumber_Button || !editEntry)
        return;
    // The button has enabled or disabled the field already.
    if (sheet.CheckNumber_Button->isChecked()) {
        // The number is filled in before the focus moves, so the user arrives at a field that
        // already has its proposal.
        fillCheckNumber(sheet);
        sheet.focusCheckNumberFromItsBox();
    }
}
