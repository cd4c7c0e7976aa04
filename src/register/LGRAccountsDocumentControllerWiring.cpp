// What the register window sets up once besides its controls: the keys of its lists, the selection a very old file's
// preferences hand over, and the behaviour of the sheets' entry-detail combo boxes.

#include "register/LGRAccountsDocumentController.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/QKUIIDAdditions.h"
#include "interface/controls/QKComboBoxCell.h"
#include "interface/views/VELMListKeys.h"
#include "interface/views/VELMOutlineView.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountFolder.h"
#include "model/recurring/LGRFilter.h"
#include "preferences/LGRPreferences.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountsListModel.h"
#include "register/LGRRegisterControls.h"

namespace {

const QString kLegacyEntry = QStringLiteral("2.5");
const QString kAccountIndex = QStringLiteral("selectedAccountIndex");
const QString kSubAccountIndex = QStringLiteral("selectedSubAccountIndex");
const QString kDocumentSubAccount = QStringLiteral("selectedSubAccount");

// A whole number stored in the preferences; none for anything else.
std::optional<int64_t> wholeNumber(const QVariant& value)
{
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || number != static_cast<double>(static_cast<int64_t>(number)))
        return std::nullopt;
    return static_cast<int64_t>(number);
}

} // namespace

void LGRAccountsDocumentController::answerListKeys()
{
    using Key = VELMListKeys::Key;
    m_listKeys = new VELMListKeys(this);
    m_listKeys->setListAnsweringKeysOf(
        [controls = m_controls](QAbstractItemView* list) { return controls->listAnsweringKeysOf(list); });
    // Return opens the selected entry's sheet; Delete asks to remove the selected entries, as the Entry menu's item
    // does when it is on.
    const auto edit = [this] {
        Entry_Edit();
        return true;
    };
    const auto remove = [this] { return Entry_DeleteByKey(); };
    // The drawer's keys act on the account of its selected row, which selecting it made the register's.
    VELMOutlineView* drawer = m_controls->accountsDrawer_Accounts_Outline();
    const auto selectedAccount = [this, drawer] {
        const QModelIndexList rows
            = drawer->selectionModel() ? drawer->selectionModel()->selectedRows() : QModelIndexList();
        const auto account = rows.size() == 1 ? m_accountsModel->accountAtRow(rows.first().row()) : nullptr;
        return account && account == m_currentAccount;
    };
    m_listKeys->answer({
        { m_controls->entryList_Outline(), Key::Return, edit, {}, "the entries list" },
        { m_controls->entryList_Outline(), Key::Delete, remove, {}, "the entries list" },
        { m_controls->reconcileList_Outline(), Key::Return, edit, {}, "the reconcile list" },
        { m_controls->reconcileList_Outline(), Key::Delete, remove, {}, "the reconcile list" },
        { m_controls->allAccountsList_Outline(), Key::Return, edit, {}, "the all-accounts list" },
        { m_controls->allAccountsList_Outline(), Key::Delete, remove, {}, "the all-accounts list" },
        { drawer, Key::Return, VELMListKeys::taking([this, selectedAccount] {
             if (selectedAccount())
                 Account_Edit();
         }),
            {}, "the accounts drawer" },
        // Removing an account asks first, and is kept to Ctrl+Delete so that a Delete meant for the entries does
        // not reach it.
        { drawer, Key::Delete, VELMListKeys::taking([this, selectedAccount] {
             if (selectedAccount())
                 Account_Remove();
         }),
            Qt::ControlModifier, "the accounts drawer" },
    });
}

void LGRAccountsDocumentController::handOverLegacySelection()
{
    QVariantMap& updateData = LGRPreferences::updateData();
    if (!m_document || !updateData.contains(kLegacyEntry))
        return;
    QVariantMap legacy = updateData.value(kLegacyEntry).toMap();
    const QVariant accountIndex = legacy.value(kAccountIndex);
    const QVariant subAccountIndex = legacy.value(kSubAccountIndex);
    const QVariant documentSubAccount = legacy.value(kDocumentSubAccount);
    // The choice belongs to the file just converted: a document opened later in the same run must not be given it.
    legacy.remove(kAccountIndex);
    legacy.remove(kSubAccountIndex);
    legacy.remove(kDocumentSubAccount);
    updateData.insert(kLegacyEntry, legacy);

    if (accountIndex.isValid()) {
        const std::optional<int64_t> index = wholeNumber(accountIndex);
        if (!index)
            return;
        const auto& accounts = m_document->accounts();
        if (*index >= 0 && *index < accounts.size()) {
            const std::shared_ptr<LGRAccount>& account = accounts.at(*index);
            // The post-load step shows the document's current account, with the folder it narrows to.
            m_document->setCurrentAccountIdee(account->idee());
            account->clearSubAccount();
            if (subAccountIndex.isValid()) {
                const std::optional<int64_t> subIndex = wholeNumber(subAccountIndex);
                const std::optional<LGRAccount::SubAccount> sub
                    = subIndex ? account->subAccountAtIndex(*subIndex) : std::nullopt;
                if (sub && sub->folder) {
                    account->setSubAccountFolder(sub->folder);
                    m_document->setCurrentSubAccountIdee(sub->folder->idee());
                } else if (sub && sub->smartFolder) {
                    account->setSubAccountSmartFolder(sub->smartFolder);
                    m_document->setCurrentSubAccountIdee(sub->smartFolder->idee());
                } else {
                    m_document->setCurrentSubAccountIdee(LGRNewRandomIdee());
                }
            }
            return;
        }
        if (*index != -1)
            return;
    }
    // No account (the all-accounts register): only a smart folder of the document may have been chosen.
    if (documentSubAccount.isValid()) {
        const std::optional<int64_t> subIndex = wholeNumber(documentSubAccount);
        const std::shared_ptr<LGRFilter> smartFolder = subIndex ? m_document->subAccountAtIndex(*subIndex) : nullptr;
        m_document->setCurrentSubAccountIdee(smartFolder ? smartFolder->idee() : LGRNewRandomIdee());
    }
}

void LGRAccountsDocumentController::setEntryDetailComboBoxes(const QList<QKComboBoxCell*>& boxes)
{
    m_entryDetailComboBoxes.clear();
    for (QKComboBoxCell* box : boxes)
        m_entryDetailComboBoxes.append(box);
    setupCustomComboBoxBehavior();
}

void LGRAccountsDocumentController::setupCustomComboBoxBehavior()
{
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    const bool matching = preferences->showMatchingItemsInEntryDetailMenus();
    const bool popUp = matching && preferences->automaticallyPopUpEntryDetailMenus();
    for (QKComboBoxCell* box : std::as_const(m_entryDetailComboBoxes)) {
        if (!box)
            continue;
        // The sheets that serve a box's items also answer its list questions; without matching items the box asks
        // nobody and behaves as a plain completing box.
        box->setDelegate(matching ? dynamic_cast<QKComboBoxCellDelegate*>(box->dataSource()) : nullptr);
        box->setAutomaticallyPopsUp(popUp);
    }
}
