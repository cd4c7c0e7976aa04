#pragma once

#include "foundation/UIID.h"
#include "reports/LGRSummariesTab.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class LGRAccountEntry;
class LGRAccountsDocumentController;
class LGRFilter;
class QComboBox;
class VELMChiseledTextPopUpButton;
class QKSegmentedControl;
class QLabel;
class QPushButton;
class QWidget;

// The register of all accounts together in the register window: its own mode control (entries 10, summary 11) in
// place of the account's, its entry list narrowed by one of the document's smart folders, its summaries tab and its
// balance field, whose figures are converted into the document's currency.
class LGRAllAccountsRegister : public QObject, public LGRSummariesTabHost {
    Q_OBJECT
public:
    // Balance modes, in the pop-up's order.
    enum Mode {
        Balance = 0,
        TodaysBalance = 1,
        SearchTotal = 2,
        UnresolvedTotal = 3,
        ResolvedTotal = 4,
        DebitsTotal = 5,
        DepositsTotal = 6,
        SelectionTotal = 9
    };

    LGRAllAccountsRegister(LGRAccountsDocumentController& window, QObject* parent = nullptr);
    ~LGRAllAccountsRegister() override;

    bool isShown() const { return m_shown; }
    std::shared_ptr<LGRFilter> currentSubAccount() const { return m_subAccount; }

    // Shows the register, narrowed by the smart folder when it is one of the document's own.
    void selectAllAccountsWithSubAccount(const std::shared_ptr<LGRFilter>& smartFolder);
    // Puts the register's mode control in place of the account's, or back. In the all-accounts register the entry
    // sheets' rapid-entry buttons are hidden and disabled (a rapid entry needs one account to go into).
    void allAccounts_Enter();
    void accounts_Enter();

    // Around an in-place reopen of the document (a sync's merge): before it the register lets go of the old model's
    // entries and keeps its smart folder's identity; after it a register that was shown is shown again on the
    // reloaded model with that smart folder and the filter the reopen kept.
    void documentWillReopenInPlace();
    void documentDidReopenInPlace();
    // After the document's categories or currencies changed: the balance field, or the summary when it is shown.
    void documentOptionsDidChange();
    void allAccountsModeControlAction(int tag);
    void allAccounts_Entries_Enter();
    void allAccounts_Summary_Enter();
    // Every account's entries through the smart folder and the filter (the document's own when none is given).
    QList<std::shared_ptr<LGRAccountEntry>> allAccountsFilteredEntries(std::shared_ptr<LGRFilter> filter = nullptr);
    void AllAccountsEntries_SyncInterface();
    // An account was locked: its entries and figures leave the all-accounts views, which hold them also while
    // another register is shown; the list is read again when All Accounts is shown next.
    void accountWasLocked();

    void allAccounts_AccountBalance_PopUp_Populate();
    void allAccounts_AccountBalance_PopUp(int mode);
    void allAccounts_AccountBalance_Field_Update();
    int balanceMode() const { return m_balanceMode; }
    // The figure of a mode in the document's currency, rounded to cents.
    double balanceForMode(int mode);

    QKSegmentedControl* allAccountsModeControl() const { return m_modeControl; }
    VELMChiseledTextPopUpButton* allAccounts_AccountBalance_PopUp() const { return m_balancePopUp; }
    QLabel* allAccounts_AccountBalance_Field() const { return m_balanceField; }
    QPushButton* allAccounts_EditEntry_Button() const { return m_editButton; }
    QPushButton* allAccounts_DeleteEntry_Button() const { return m_deleteButton; }
    LGRSummariesTab* summariesTab() const { return m_summaries; }

    // The summaries tab's host.
    LGRAccountsDocument* document() override;
    LGRAccount* currentAccount() override { return nullptr; }
    std::shared_ptr<LGRFilter> currentSmartFolder() override { return m_subAccount; }

private:
    void showRapidEntryButtons(bool shown);

    // Puts the register's view state (columns, sort, selection) back into the document under identity (0, 0).
    void storeAllAccountsPreferences();
    LGRAccountsDocumentController& m_window;
    std::shared_ptr<class LGRAccountPreferences> m_preferences;
    bool m_shown = false;
    std::shared_ptr<LGRFilter> m_subAccount;
    int m_balanceMode = 0;
    QKSegmentedControl* m_modeControl = nullptr;
    QWidget* m_entriesPage = nullptr;
    LGRSummariesTab* m_summaries = nullptr;
    VELMChiseledTextPopUpButton* m_balancePopUp = nullptr;
    QLabel* m_balanceField = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    int m_entriesIndex = -1;
    int m_summaryIndex = -1;
    bool m_shownBeforeReopening = false;
    std::optional<QKEncodedUIID> m_subAccountBeforeReopening;
};
