#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <optional>
#include <utility>

class LGRAccountEntryOutlineView;
class LGRRegisterLayout;
class QAbstractItemModel;
class QAbstractButton;
class QAbstractItemView;
class QKDrawer;
class QKSegmentedControl;
class QLabel;
class QMainWindow;
class QPushButton;
class QStackedWidget;
class VELMChiseledTextPopUpButton;
class VELMOutlineView;

// The register window's controls, built into the document's window and owned by it: the entry and Accounts buttons,
// the mode control, the tabs with the entry, reconcile and all-accounts lists, the balance pop-up and field, and the
// accounts drawer with its outline, total and Add, Edit and Remove buttons.
//
// The controls know nothing of the document: what the user does with them they announce as signals, and the register
// controller tells them what to show through the few operations below. The lists' views belong to their outline view
// controllers once the register controller has handed them over; the controls only place them.
class LGRRegisterControls : public QObject {
    Q_OBJECT
public:
    // Builds the controls into the window; without one they make a window of their own, which they own and delete.
    explicit LGRRegisterControls(QMainWindow* window = nullptr, QObject* parent = nullptr);
    ~LGRRegisterControls() override;

    QMainWindow* window() const { return m_window; }
    // Closes a window of their own (a host window is closed by its owner).
    void closeOwnWindow();

    // ---- The widgets, for the window assembly that places more of its own beside them ----
    LGRAccountEntryOutlineView* entryList_Outline() const { return m_entryListView; }
    LGRAccountEntryOutlineView* reconcileList_Outline() const { return m_reconcileListView; }
    LGRAccountEntryOutlineView* allAccountsList_Outline() const { return m_allAccountsListView; }
    QKSegmentedControl* accountModeControl() const { return m_modeControl; }
    QStackedWidget* mainTabView() const { return m_mainTabView; }
    QKDrawer* accountsDrawer() const { return m_drawer; }
    VELMOutlineView* accountsDrawer_Accounts_Outline() const { return m_accountsOutline; }
    QLabel* accountsDrawer_Accounts_Balance_Field() const { return m_accountsTotalField; }
    // The figure and the "locked" picture after it, shown or hidden together.
    void setAccountsTotalShown(bool shown);
    QLabel* accountBalance_Field() const { return m_balanceField; }
    VELMChiseledTextPopUpButton* accountBalance_PopUp() const { return m_balancePopUp; }
    QPushButton* depositEntry_Button() const { return m_depositButton; }
    QPushButton* debitEntry_Button() const { return m_debitButton; }
    QPushButton* transferEntry_Button() const { return m_transferButton; }
    QPushButton* editEntry_Button() const { return m_editButton; }
    QPushButton* deleteEntry_Button() const { return m_deleteButton; }
    bool transferEntryButtonHidden() const { return m_transferEntryButtonHidden; }

    // ---- Modes and tabs ----
    // The mode's segment selected and its tab shown (the four account modes: their tags are their tabs).
    void showMode(int tag);
    int selectedMode() const;
    int shownTab() const;

    // ---- Entry buttons ----
    // Deposit and Debit act with an account shown, Transfer with two accounts or more, Edit on at most one selected
    // entry, Delete on any. With fewer than two accounts the Transfer button goes; it comes back, where the entry
    // buttons are shown, with the second account.
    void syncEntryButtons(bool account, int accounts, bool canEdit, bool canDelete);

    // ---- Balance ----
    // The balance pop-up's items, their tags with their titles, in order.
    void setBalanceModes(const QList<std::pair<int, QString>>& modes);
    bool hasBalanceMode(int tag) const;
    void selectBalanceMode(int tag);
    void showBalance(double figure, const QString& text);

    // ---- Accounts drawer ----
    // The drawer's outline shows the accounts list model.
    void setAccountsModel(QAbstractItemModel* model);
    // The row of the account shown becomes the outline's current row; quietly (no selection signal) after a reload.
    void setCurrentAccountRow(int row);
    void selectAccountRowQuietly(int row);
    void clearAccountSelection();
    void scrollToCurrentAccount();
    bool accountRowIsExpanded(int row) const;
    // After the list's reload: the balances' column fits them.
    void fitAccountBalances();
    void showAccountsTotal(const QString& text, const QColor& colour, const QFont& font);
    // The drawer's Edit and Remove act on the account shown (in the all-accounts register, on the register and the
    // smart folder narrowing it).
    void setAccountButtonsEnabled(bool enabled) { setAccountButtonsEnabled(enabled, enabled); }
    void setAccountButtonsEnabled(bool editEnabled, bool removeEnabled);
    bool accountsDrawerIsOpen() const;
    // The one owner of the window's room: the drawer's width and the lists' columns.
    LGRRegisterLayout* layout() const { return m_layout; }
    // The drawer and the lists' columns take the widths the layout gives them now.
    void applyAccountsDrawerWidth();
    // Whether the open drawer sits at that edge (0 left, anything else right).
    bool accountsDrawerIsAtEdge(int edge) const;
    // Opens the drawer at the edge. Unless the window keeps its frame, a window that leaves no room for the drawer on
    // its screen moves (and narrows), and, when `widens`, the window widens by the drawer, which opens beside the
    // register inside it; its frame before that is answered, for closeAccountsDrawer to put back. The drawer opens at
    // the width the layout gives it.
    std::optional<QRect> openAccountsDrawer(int edge, bool keepFrame, bool widens = true);
    void closeAccountsDrawer(const std::optional<QRect>& frameBefore);

Q_SIGNALS:
    void depositClicked();
    void debitClicked();
    // A choice of the Transfer button's menu: a transfer in (a deposit) or out (a debit).
    void transferChosen(bool in);
    void editClicked();
    void deleteClicked();
    // With Alt or Shift held: the drawer goes to the other side.
    void accountsClicked(bool optionHeld);
    void modeChosen(int tag);
    void balanceModeChosen(int tag);
    void shownTabChanged(int index);
    // The user selected a row of the drawer's outline, clicked one, or clicked a column's header ("accounts" or
    // "balance").
    void accountRowSelected(int row);
    void accountRowClicked(int row);
    void accountsColumnClicked(const QString& identifier);
    void accountRowExpandedOrCollapsed();

public:
    // The list of the tab shown takes the keyboard.
    void focusShownList();
    // The list whose keys a key pressed in the list answers: after a click in the drawer handed the keyboard back
    // to the register's list, the first key pressed there is the drawer's (Return edits the account clicked,
    // Ctrl+Delete removes it) when the drawer answers it; any other key, or a click in the list, ends that.
    QAbstractItemView* listAnsweringKeysOf(QAbstractItemView* list) const;
    // The list of the tab shown; none when the tab shows none.
    QAbstractItemView* shownList() const;
    // A button of the window's bars that a click does not give the keyboard to.
    static void keepKeysOffOnClick(QAbstractButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class LGRRegisterLayout;
    // The width a name of the drawer keeps before its list scrolls sideways: its picture and its first word (about
    // eight letters at most) with an ellipsis; 0 with no names.
    int accountNameKeptWidth() const;
    // The width the drawer's longest name asks whole, as a selected row draws it.
    int accountNameWholeWidth() const;
    // The widest of the drawer's names cut after the letters that tell it from the others, with an ellipsis, as a
    // selected row draws it; 0 where every name's first word tells them apart.
    int accountNamesApartWidth() const;
    // The same of the document's accounts' names as a register's cell draws them in its font (a selected row's bold,
    // a transfer's slant): what its To/From and Account columns keep to tell two accounts apart.
    int registerNamesApartWidth(const QFont& font) const;
    void buildDrawer();
    // What a row of the drawer draws beside an account's name: the picture's box and the cell's margins.
    int besideAccountNames() const;
    // A click in the drawer gives the keyboard back to the list of the tab shown; its first key is the drawer's.
    void handDrawerKeysTo(QAbstractItemView* list);

    QPointer<QMainWindow> m_window;
    // The same window as a plain object: its events are still filtered while it is being taken apart, when it is no
    // longer a main window and must not be looked at as one.
    QPointer<QObject> m_windowObject;
    bool m_ownsWindow = false;
    // The register's telling letters' width, and the names and font it was measured for.
    mutable QString m_registerApartFor;
    mutable int m_registerApart = 0;
    LGRAccountEntryOutlineView* m_entryListView = nullptr;
    LGRAccountEntryOutlineView* m_reconcileListView = nullptr;
    LGRAccountEntryOutlineView* m_allAccountsListView = nullptr;
    QKSegmentedControl* m_modeControl = nullptr;
    QStackedWidget* m_mainTabView = nullptr;
    QKDrawer* m_drawer = nullptr;
    QWidget* m_drawerContent = nullptr;
    VELMOutlineView* m_accountsOutline = nullptr;
    QLabel* m_accountsTotalLabel = nullptr;
    QLabel* m_accountsTotalPicture = nullptr;
    QLabel* m_accountsTotalField = nullptr;
    QLabel* m_balanceField = nullptr;
    VELMChiseledTextPopUpButton* m_balancePopUp = nullptr;
    QPushButton* m_depositButton = nullptr;
    QPushButton* m_debitButton = nullptr;
    QPushButton* m_transferButton = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    bool m_transferEntryButtonHidden = false;
    // Whether the drawer's list got the keyboard from a click, and whether the click being handled did that.
    bool m_focusTakenByClick = false;
    bool m_clickFromElsewhere = false;
    LGRRegisterLayout* m_layout = nullptr;

    // A drawer click handed the keyboard back, and whether the key being pressed now is the drawer's.
    bool m_drawerKeysPending = false;
    bool m_drawerAnswersPress = false;
    QPointer<QAbstractItemView> m_handedList;
};
