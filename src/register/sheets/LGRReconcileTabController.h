#pragma once

#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QList>
#include <QTimer>
#include <memory>
#include <optional>

class LGRAccount;
class LGRAccountEntry;
class LGRCurrency;
class LGREntrySheetHost;
class QLabel;
class QLineEdit;
class QPushButton;

// The reconcile statement's information: what the next reconciliation would take in. A pop-up that closes when the
// user clicks elsewhere, unless the user detached it; detached, it stays as a small window of its own and is kept up
// to date by every change the reconcile tab makes.
class LGRReconcileStatementInfoUnclickableButton;

class LGRReconcileStatementPopover : public QFrame {
    Q_OBJECT
public:
    explicit LGRReconcileStatementPopover(QWidget* parent);
    bool isDetached() const { return detached; }
    // The popover becomes a window of its own that stays open.
    void detach();

    LGRReconcileStatementInfoUnclickableButton* Title_Control = nullptr;
    QLabel* DepositsTotal_Field = nullptr;
    QLabel* DebitsTotal_Field = nullptr;
    QLabel* Total_Field = nullptr;
    QLabel* DepositsCount_Field = nullptr;
    QLabel* DebitsCount_Field = nullptr;
    QLabel* EntriesCount_Field = nullptr;
    QPushButton* Detach_Button = nullptr;

Q_SIGNALS:
    void aboutToShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool detached = false;
};

// The reconcile tab of the register: the statement balance typed from the bank's statement (taken 0.5 s after the
// last keystroke and again when committed), the balances and the difference, the last reconciliation and whether
// it still holds, the three account-level commands behind their confirmations, and the resolved toggles. A write
// that fails puts the flags back and shows its errors.
class LGRReconcileTabController : public QObject {
    Q_OBJECT
public:
    explicit LGRReconcileTabController(LGREntrySheetHost* host, QObject* parent = nullptr);
    ~LGRReconcileTabController() override;

    // The tab's controls.
    QWidget* view() const { return tabView; }

    QLabel* reconcile_Account_AccountBalance_Field = nullptr;
    QLabel* reconcile_Account_ResolvedBalance_Field = nullptr;
    QLabel* reconcile_Account_UnresolvedBalance_Field = nullptr;
    QLineEdit* reconcile_Statement_StatementBalance_Field = nullptr;
    QLabel* reconcile_Statement_AccountBalance_Field = nullptr;
    QLabel* reconcile_Statement_UnreconciledBalance_Field = nullptr;
    QLabel* reconcile_LastReconciled_StatusIcon = nullptr;
    QLabel* reconcile_LastReconciled_Field = nullptr;
    QPushButton* reconcile_ReconcileAccount_Button = nullptr;
    QPushButton* reconcile_ResetUnreconciled_Button = nullptr;
    QPushButton* reconcile_ResetReconciled_Button = nullptr;
    QPushButton* reconcile_Reconcile_Button = nullptr;
    QPushButton* reconcile_Change_Button = nullptr;
    QPushButton* reconcile_Remove_Button = nullptr;
    QPushButton* reconcile_Statement_Info_Button = nullptr;
    LGRReconcileStatementPopover* reconcile_Statement_Info_Popover = nullptr;

    // The status the last-reconciliation icon shows: "succeeded", "failed" or empty.
    QString lastReconciledStatus() const { return status; }

    void reconcile_Statement_StatementBalance_Field_Action();
    void reconcile_Statement_StatementBalanceWhileEditing_Field(const QString& text);
    void Reconcile_UpdateBalances();
    void Reconcile_SyncInterface();
    void reconcile_Statement_Info_Update();
    void reconcile_Statement_Info_Button_Action();
    void reconcile_ReconcileAccount_Button_Sync();
    void reconcile_ResetUnreconciled_Button_Sync();
    // Each behind its confirmation; answers whether the change was made and stored.
    bool Reconcile_ReconcileAccount();
    bool Reconcile_ResetUnreconciled();
    bool Reconcile_ResetReconciled();
    void Entry_ReconcileToggle(const std::shared_ptr<LGRAccountEntry>& entry);
    void Entry_ReconcileToggle();

    // The statement field's pending update after typing.
    bool statementUpdatePending() const { return statementTimer.isActive(); }

private:
    enum class Command { Reconcile, ResetUnreconciled, ResetReconciled };
    bool runCommand(Command command);
    void statementTextEdited(const QString& text);
    bool takeStatementText(const QString& text, bool rewrite);
    // Stores a typed statement balance for the account; nothing for text that is no amount. The parsed figure.
    std::optional<double> storeStatement(const std::shared_ptr<LGRAccount>& account, const QString& text, bool* stored);
    // The field shows the current account's stored statement balance in its currency (the document's 0 without an
    // account), unless the person is typing into it for that account; a figure typed for the account the field
    // showed before is taken for that account first.
    void showCurrentAccountsStatement();
    // Gives the entries the resolved mark (or takes it off), except reconciled ones, and writes them all; a failed
    // write puts the marks and stamps back and shows its errors.
    void setResolved(const QList<std::shared_ptr<LGRAccountEntry>>& entries, bool resolved);
    void colourField(QWidget* field, double value);

    LGREntrySheetHost* host;
    QWidget* tabView = nullptr;
    // The register window may take the tab's view into its own tree; whichever goes first takes it along.
    QPointer<QWidget> ownedView;
    QTimer statementTimer;
    QString pendingStatementText;
    // The account and currency whose statement the field shows, and whether the person has typed into it since.
    std::weak_ptr<LGRAccount> statementAccount;
    const LGRCurrency* statementCurrency = nullptr;
    bool statementEdited = false;
    QString status;
};
