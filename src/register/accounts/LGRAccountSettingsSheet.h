#pragma once

#include "register/accounts/LGRAccountSettingsSave.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class LGRAccount;
class LGRAccountEntryType;
class LGRAccountIconChooser;
class LGRAccountIconWell;
class LGRAccountsDocument;
class LGRCurrency;
class QKSegmentedControl;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class VELMOutlineView;
class VELMOutlineViewDataSource;
class VELMOutlineViewItem;
class VELMPopUpButton;
class VELMTabView;

// One of the two lists tabs (descriptions; to/from): the style (all, some, specific), the count of "some", and the
// two hand-kept lists in one outline under their group headings.
class LGRAccountListsTab : public QWidget {
    Q_OBJECT
public:
    enum Kind { Descriptions, ToFroms };
    explicit LGRAccountListsTab(Kind kind, QWidget* parent = nullptr);

    void fill(LGRAccount& account, const QList<std::shared_ptr<LGRAccount>>& importable);
    int32_t style() const;
    int32_t count() const;
    // The texts of the first and second group, in the outline's order.
    QStringList groupTexts(int group) const;

    void Specific_Enable();
    void Specific_Disable();
    void Add();
    void Change();
    void Remove();
    void ImportFromAccount(LGRAccount* account);

    QRadioButton* All_Button = nullptr;
    QRadioButton* Some_Button = nullptr;
    QRadioButton* Specific_Button = nullptr;
    QComboBox* Some_PopUp = nullptr;
    VELMOutlineView* Outline = nullptr;
    QPushButton* Add_Button = nullptr;
    QPushButton* Change_Button = nullptr;
    QPushButton* Remove_Button = nullptr;
    VELMPopUpButton* Import_Button = nullptr;

    // The outline's tree: two groups (debits and deposits, or to and from) of items holding the texts under the
    // text key ("description" or "toFrom").
    VELMOutlineViewDataSource* dataSource() const { return m_source; }
    QString textKey() const;
    // The outline's current row's item (the row Add, Change and Remove work on); none without one.
    VELMOutlineViewItem* currentItem() const;

private:
    VELMOutlineViewItem* group(int index) const;
    bool isGroup(const VELMOutlineViewItem* item) const;
    VELMOutlineViewItem* parentGroupOf(const VELMOutlineViewItem* item) const;
    void setCurrentItem(const VELMOutlineViewItem* item);
    // A text item of a group: the text under the text key and the group's item type under "type".
    std::shared_ptr<VELMOutlineViewItem> makeText(int group, const QString& text) const;
    void reloadOutline();
    void syncButtons();
    Kind m_kind;
    VELMOutlineViewDataSource* m_source = nullptr;
};

// The account settings sheet: general, descriptions, to/from, types and security tabs under a segmented control.
// It edits copies: nothing reaches the account before the commands' OK takes settings().
//
// Each tab is a view of its own size in a self-sizing tab view, which sizes the sheet around it. The general and
// security tabs are forms at the size their layout asks for, one common width, and the sheet cannot be resized on
// them; the lists tabs (descriptions, to/from, types) may be made larger, and each comes back at the size the person
// last gave it.
class LGRAccountSettingsSheet : public QDialog {
    Q_OBJECT
public:
    explicit LGRAccountSettingsSheet(QWidget* parent = nullptr);
    ~LGRAccountSettingsSheet() override;

    void populate(LGRAccountsDocument& document, const std::shared_ptr<LGRAccount>& account, bool isNew);
    // Lets go of the account and the edits.
    void clear();
    std::shared_ptr<LGRAccount> account() const { return m_account; }

    // Tab switching: the shown tab's exit check decides; tags 0 to 4.
    void modeControlAction(int tag);
    bool tabMayExit(int tag);
    bool shownTabMayExit();
    int shownTab() const;
    // Whether the person may resize the sheet on the tab (tags 0 to 4).
    static bool tabIsResizable(int tag);
    // The least size of a resizable tab's view.
    QSize minimumSizeOfTab(int tag) const;

    // What OK stores.
    LGRAccountSettings settings() const;
    std::shared_ptr<LGRCurrency> selectedCurrency() const;
    void currencyChanged();

    // ---- Types tab ----
    QList<std::shared_ptr<LGRAccountEntryType>>& types() { return m_types; }
    void Types_Add();
    void Types_Edit();
    void Types_Remove();
    void Types_Import(LGRAccount* from);
    void Types_SyncInterface();
    // The entry type window over the sheet, modal; answers whether OK was pressed. Tests set typeWindowRunner to
    // fill and answer it instead of running the window's own loop.
    // The type is held here, not as a reference into the list: the list is sorted again once the window closes.
    bool runTypeWindow(std::shared_ptr<LGRAccountEntryType> type, bool isNew);
    std::function<bool(QDialog& window)> typeWindowRunner;

    QKSegmentedControl* ModeControl = nullptr;
    VELMTabView* TabView = nullptr;
    // The tabs' views, in tag order; the lists tabs are their own views.
    QWidget* General_View = nullptr;
    QWidget* Types_View = nullptr;
    QWidget* Security_View = nullptr;
    QLineEdit* Name_Field = nullptr;
    LGRAccountIconWell* Icon_Button = nullptr;
    LGRAccountIconChooser* IconChooser = nullptr;
    QLineEdit* StartingBalance_Field = nullptr;
    QComboBox* Currency_Button = nullptr;
    QCheckBox* ShowAccount_Button = nullptr;
    QCheckBox* IncludeInAllAccounts_Button = nullptr;
    QCheckBox* EnableSchedules_Button = nullptr;
    LGRAccountListsTab* Descriptions_Tab = nullptr;
    LGRAccountListsTab* ToFrom_Tab = nullptr;
    QTableWidget* Types_Table = nullptr;
    QPushButton* Types_Add_Button = nullptr;
    QPushButton* Types_Edit_Button = nullptr;
    QPushButton* Types_Delete_Button = nullptr;
    VELMPopUpButton* Types_Import_Button = nullptr;
    QComboBox* Types_DefaultDebit_PopUp = nullptr;
    QComboBox* Types_DefaultDeposit_PopUp = nullptr;
    QLineEdit* Security_Password_Field = nullptr;
    QLineEdit* Security_RetypePassword_Field = nullptr;
    QLabel* Security_PasswordAlert_Field = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

Q_SIGNALS:
    void okRequested();
    void cancelRequested();

protected:
    void reject() override { Q_EMIT cancelRequested(); }

private:
    // The window's limits for the tab now shown: its frame on a fixed tab, the tab's least size on the others.
    void tabDidSelect(int tag);
    void fitFormViews();
    int widestRow() const;
    void showStartingBalance(double amount);
    double startingBalance() const;
    // The amount the starting balance field holds; none when it is no amount or one too large to keep.
    std::optional<double> typedStartingBalance() const;
    // Shows the types again with this type's row selected; without one, the row where the selection was.
    void reloadTypesTable(const std::shared_ptr<LGRAccountEntryType>& selected = nullptr);
    void fillDefaultPopUp(QComboBox* popUp, bool deposit);
    LGRAccountsDocument* m_document = nullptr;
    std::shared_ptr<LGRAccount> m_account;
    bool m_isNew = false;
    std::shared_ptr<LGRCurrency> m_fieldCurrency;
    QList<std::shared_ptr<LGRAccountEntryType>> m_types;
    QList<std::shared_ptr<LGRAccountEntryType>> m_removedTypes;
    std::optional<UIID> m_defaultDebitType;
    std::optional<UIID> m_defaultDepositType;
    // The password is replaced only when one of its fields was typed into: a placeholder typed back is a password.
    bool m_passwordEdited = false;
};
