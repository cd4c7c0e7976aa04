/*
 * Shows the current account's balances beside a statement balance the person types, and marks
 * entries resolved or the whole account reconciled. Typed text reaches the account after a
 * half-second pause, or at once when editing ends, and the figures are then redrawn. Both refresh
 * methods start with showCurrentAccountsStatement, which ties the field to one account so that
 * text typed for it does not land in another. The three account-wide commands share runCommand,
 * while toggled entries go through setResolved, which restores memory when the write fails. The
 * host supplies account, selection and document, and is told of changes.
 */
#include "register/sheets/LGRReconcileTabController.h"

#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRSaveSyncGate.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "foundation/LGRSharedDateFormatters.h"
#include "foundation/QKDateFormatter.h"
#include "foundation/QKRounding.h"
#include "interface/controls/LGRAmountFieldEditor.h"
#include "interface/controls/LGRPictureButton.h"
#include "interface/controls/LGRReconcileStatementInfoUnclickableButton.h"
#include "interface/views/QKAlert.h"
#include "interface/views/VELMPlainText.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountDates.h"
#include "model/LGRAccountEntry.h"
#include "platform/LWClock.h"
#include "register/sheets/LGREntrySheetHost.h"
#include "register/sheets/LGREntrySheetsController.h"
#include "register/sheets/LGRSheetSupport.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The account's own currency comes first, then the document's. The result is null when neither is
// there, so callers pass it on to format(), which copes with that.
std::shared_ptr<LGRAmountFormatter> formatterOf(LGREntrySheetHost* host)
{
    if (auto account = host->currentAccount(); account && account->currency())
        return account->currency()->formatter();
    LGRAccountsDocument* doc = host->document();
    return doc && doc->currency() ? doc->currency()->formatter() : nullptr;
}

// Without a formatter the value is still shown, as a plain number with two decimals: 12.5 becomes
// "12.50".
QString format(const std::shared_ptr<LGRAmountFormatter>& formatter, double value)
{
    return formatter ? formatter->stringFromNumber(value) : QString::number(value, 'f', 2);
}

} // namespace

// ---- The popover ------------------------------------------------------------------------------------------------

LGRReconcileStatementPopover::LGRReconcileStatementPopover(QWidget* parent)
    : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("reconcile_Statement_Info_Popover"));
    setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(this);
    // Holds the keyboard focus so no figure takes it, and takes no clicks.
    Title_Control = new LGRReconcileStatementInfoUnclickableButton(tr("Statement Information"), this);
    Detach_Button = new QPushButton(tr("Detach"), this);
    Detach_Button->setFlat(true);
    grid->addWidget(Title_Control, 0, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(Detach_Button, 0, 2);
    // Row 0 holds the title and the Detach button, so the figures start at row 1. The returned
    // label is the one reconcile_Statement_Info_Update fills later.
    const auto addRow = [this, grid](int row, const QString& title) {
        grid->addWidget(new QLabel(title, this), row, 0, Qt::AlignRight);
        auto* field = VELMPlainText::label(new QLabel(this));
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(field, row, 1, 1, 2);
        return field;
    };
    DepositsCount_Field = addRow(1, tr("Deposits:"));
    DepositsTotal_Field = addRow(2, tr("Deposits Total:"));
    DebitsCount_Field = addRow(3, tr("Debits:"));
    DebitsTotal_Field = addRow(4, tr("Debits Total:"));
    EntriesCount_Field = addRow(5, tr("Entries:"));
    Total_Field = addRow(6, tr("Total:"));
    connect(Detach_Button, &QPushButton::clicked, this, &LGRReconcileStatementPopover::detach);
}

// Turns the popup, which closes at a click elsewhere, into a small tool window that stays open
// beside the register. Nothing here turns it back: once detached, it stays so for the life of the
// object.
void LGRReconcileStatementPopover::detach()
{
    if (detached)
        return;
    detached = true;
    // Read before the flags change, because setWindowFlags hides the widget and may lose its
    // place. That is also why move() and show() have to follow; without show() the window would
    // simply vanish.
    const QPoint at = pos();
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("Statement Information"));
    Detach_Button->hide();
    move(at);
    show();
}

// The signal goes out before the base class handles the event, so the connected update has filled
// in the figures by the time the window is drawn. The show() in detach() passes through here too.
void LGRReconcileStatementPopover::showEvent(QShowEvent* event)
{
    Q_EMIT aboutToShow();
    QFrame::showEvent(event);
}

// ---- The tab ----------------------------------------------------------------------------------------------------

LGRReconcileTabController::LGRReconcileTabController(LGREntrySheetHost* host, QObject* parent)
    : QObject(parent)
    , host(host)
{
    // Made without a parent, so the destructor deletes it through ownedView unless that no longer
    // points to anything. The controls below are its children and go with it.
    tabView = new QWidget;
    ownedView = tabView;
    tabView->setObjectName(QStringLiteral("reconcile"));
    auto* grid = new QGridLayout(tabView);
    // Makes a read-only amount label, right-aligned and with a minimum width so that the figures
    // line up and the columns do not collapse around short amounts.
    const auto figure = [this](const QString& name) {
        auto* field = VELMPlainText::label(new QLabel(tabView));
        field->setObjectName(name);
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field->setMinimumWidth(90);
        return field;
    };
    reconcile_Account_AccountBalance_Field = figure(QStringLiteral("reconcile_Account_AccountBalance_Field"));
    reconcile_Account_ResolvedBalance_Field = figure(QStringLiteral("reconcile_Account_ResolvedBalance_Field"));
    reconcile_Account_UnresolvedBalance_Field = figure(QStringLiteral("reconcile_Account_UnresolvedBalance_Field"));
    reconcile_Statement_AccountBalance_Field = figure(QStringLiteral("reconcile_Statement_AccountBalance_Field"));
    reconcile_Statement_UnreconciledBalance_Field
        = figure(QStringLiteral("reconcile_Statement_UnreconciledBalance_Field"));
    reconcile_Statement_StatementBalance_Field = new QLineEdit(tabView);
    reconcile_Statement_StatementBalance_Field->setObjectName(QStringLiteral("reconcile_Statement_StatementBalance_Field"));
    reconcile_Statement_StatementBalance_Field->setAlignment(Qt::AlignRight);
    reconcile_LastReconciled_StatusIcon = new QLabel(tabView);
    reconcile_LastReconciled_Field = VELMPlainText::label(new QLabel(tabView));
    reconcile_ReconcileAccount_Button = new LGRPictureButton(tr("Reconcile Account"), tabView);
    reconcile_ResetUnreconciled_Button = new LGRPictureButton(tr("Reset Unreconciled"), tabView);
    reconcile_ResetReconciled_Button = new LGRPictureButton(tr("Reset Reconciled"), tabView);
    reconcile_Reconcile_Button = new LGRPictureButton(tr("Resolve"), tabView);
    reconcile_Change_Button = new LGRPictureButton(tr("Change"), tabView);
    reconcile_Remove_Button = new LGRPictureButton(tr("Remove"), tabView);
    reconcile_Statement_Info_Button = new QPushButton(tr("i"), tabView);
    reconcile_Statement_Info_Button->setToolTip(tr("Statement Information"));

    grid->addWidget(new QLabel(tr("Account Balance:"), tabView), 0, 0, Qt::AlignRight);
    grid->addWidget(reconcile_Account_AccountBalance_Field, 0, 1);
    grid->addWidget(new QLabel(tr("Resolved Balance:"), tabView), 1, 0, Qt::AlignRight);
    grid->addWidget(reconcile_Account_ResolvedBalance_Field, 1, 1);
    grid->addWidget(new QLabel(tr("Unresolved Balance:"), tabView), 2, 0, Qt::AlignRight);
    grid->addWidget(reconcile_Account_UnresolvedBalance_Field, 2, 1);
    grid->addWidget(new QLabel(tr("Statement Balance:"), tabView), 0, 2, Qt::AlignRight);
    grid->addWidget(reconcile_Statement_StatementBalance_Field, 0, 3);
    grid->addWidget(reconcile_Statement_Info_Button, 0, 4);
    grid->addWidget(new QLabel(tr("Resolved Balance:"), tabView), 1, 2, Qt::AlignRight);
    grid->addWidget(reconcile_Statement_AccountBalance_Field, 1, 3);
    grid->addWidget(new QLabel(tr("Difference:"), tabView), 2, 2, Qt::AlignRight);
    grid->addWidget(reconcile_Statement_UnreconciledBalance_Field, 2, 3);
    auto* status = new QHBoxLayout;
    status->addWidget(reconcile_LastReconciled_StatusIcon);
    status->addWidget(reconcile_LastReconciled_Field, 1);
    grid->addLayout(status, 3, 0, 1, 6);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : { reconcile_Reconcile_Button, reconcile_Change_Button, reconcile_Remove_Button })
        buttons->addWidget(button);
    buttons->addStretch();
    for (QPushButton* button :
        { reconcile_ResetReconciled_Button, reconcile_ResetUnreconciled_Button, reconcile_ReconcileAccount_Button })
        buttons->addWidget(button);
    grid->addLayout(buttons, 4, 0, 1, 6);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(5, 1);
    reconcile_Statement_StatementBalance_Field->setMaximumWidth(160);
    reconcile_Statement_Info_Button->setFixedWidth(28);
    // A child of the tab's view for ownership, although its window flags make it a window of its
    // own. It is deleted together with the view.
    reconcile_Statement_Info_Popover = new LGRReconcileStatementPopover(tabView);
    connect(reconcile_Statement_Info_Popover, &LGRReconcileStatementPopover::aboutToShow, this,
        [this] { reconcile_Statement_Info_Update(); });

    // Handed over before the field's own reactions are connected, so the editor has filtered an edit (typed digits
    // filling the cents first while automatic decimal entry is on) before they read the field.
    LGRAmountFieldEditor::sharedEditor()->editField(
        reconcile_Statement_StatementBalance_Field, [this] { return formatterOf(this->host); });
    // Single shot with a restart at each edit: the timer fires once, half a second after the last
    // keystroke, and not at intervals during typing.
    statementTimer.setSingleShot(true);
    statementTimer.setInterval(500);
    // The pending text is read when the timer fires, not when it was started, so the latest text
    // is the one taken.
    connect(&statementTimer, &QTimer::timeout, this,
        [this] { reconcile_Statement_StatementBalanceWhileEditing_Field(pendingStatementText); });
    // The field's text, not the signal's: the signal carries the keys as typed, before the amount editor's filter.
    connect(reconcile_Statement_StatementBalance_Field, &QLineEdit::textEdited, this,
        [this] { statementTextEdited(reconcile_Statement_StatementBalance_Field->text()); });
    // Qt sends this signal on Return and when the field loses the focus, including when nothing
    // was typed. takeStatementText tells the cases apart by statementEdited.
    connect(reconcile_Statement_StatementBalance_Field, &QLineEdit::editingFinished, this,
        [this] { reconcile_Statement_StatementBalance_Field_Action(); });
    connect(reconcile_ReconcileAccount_Button, &QPushButton::clicked, this, [this] { Reconcile_ReconcileAccount(); });
    connect(reconcile_ResetUnreconciled_Button, &QPushButton::clicked, this, [this] { Reconcile_ResetUnreconciled(); });
    connect(reconcile_ResetReconciled_Button, &QPushButton::clicked, this, [this] { Reconcile_ResetReconciled(); });
    connect(reconcile_Reconcile_Button, &QPushButton::clicked, this, [this] { Entry_ReconcileToggle(); });
    connect(reconcile_Statement_Info_Button, &QPushButton::clicked, this, [this] { reconcile_Statement_Info_Button_Action(); });
}

LGRReconcileTabController::~LGRReconcileTabController()
{
    delete ownedView.data();
}

// Colours by sign, zero counting as not negative. Both palette roles are set because labels draw
// with WindowText and line edits with Text. With the preference off, the tab's own palette is put
// back, which removes a colour set earlier.
void LGRReconcileTabController::colourField(QWidget* field, double value)
{
    QPalette palette = field->palette();
    if (LGRPreferences::sharedPreferences()->useColorsForAccountBalancesAndTotals()) {
        const QColor drawn = LGRAmountColour(value < 0);
        palette.setColor(QPalette::WindowText, drawn);
        palette.setColor(QPalette::Text, drawn);
    } else {
        palette = tabView->palette();
    }
    field->setPalette(palette);
}

void LGRReconcileTabController::statementTextEdited(const QString& text)
{
    // Set here alone, and this method is reached by textEdited, which setText does not send.
    // Filling the field from code therefore does not count as typing.
    statementEdited = true;
    // The sign is taken from the text, since a lone "-" is not an amount yet and the account still
    // holds the former value until the timer fires.
    colourField(reconcile_Statement_StatementBalance_Field, text.trimmed().startsWith(QLatin1Char('-')) ? -1.0 : 1.0);
    // Several keystrokes within half a second lead to one update, with the last text.
    pendingStatementText = text;
    statementTimer.start();
}

// Returns the amount the text reads as, or none when the account is not the document's or the text
// does not read. The returned value does not say that the write succeeded: that goes into *stored,
// which is left untouched when nothing was attempted, so callers set it to true first.
std::optional<double> LGRReconcileTabController::storeStatement(
    const std::shared_ptr<LGRAccount>& account, const QString& text, bool* stored)
{
    // An account that left the document meanwhile (removed, or replaced by a sync) takes nothing.
    LGRAccountsDocument* document = host->document();
    if (!document || document->accountWithIdee(account->idee()) != account)
        return std::nullopt;
    const auto formatter = account->currency() ? account->currency()->formatter() : nullptr;
    const std::optional<double> value = LGREntrySheetsController::amountFromText(formatter, text);
    if (value)
        *stored = LGRRunShowingErrors(host->registerWindow(), [&] { return account->setStatementBalance(*value); });
    return value;
}

// The one way from the field into the account while that account is shown. With rewrite (editing
// has ended) an empty text is taken too and the field is replaced by the formatted amount; without
// it (the timer) the text is stored but left as typed, so the caret does not jump. Returns false
// only when a write was tried and failed.
bool LGRReconcileTabController::takeStatementText(const QString& text, bool rewrite)
{
    // Only what the person typed is stored, for the account whose statement the field showed: a click into the field
    // and away again stores nothing.
    const auto account = statementAccount.lock();
    bool stored = true;
    // A field emptied while typing holds no statement yet: only leaving it empty says 0.
    if (account && statementEdited && (rewrite || !text.trimmed().isEmpty())) {
        // Text that does not read leaves statementEdited set, so the refresh below keeps it in the
        // field for the person to correct. Once it does read, clearing the flag lets that refresh
        // show the balance the account really holds.
        if (const std::optional<double> value = storeStatement(account, text, &stored); value && rewrite) {
            const auto formatter = account->currency() ? account->currency()->formatter() : nullptr;
            reconcile_Statement_StatementBalance_Field->setText(format(formatter, *value));
            statementEdited = false;
        }
    }
    // Runs also when nothing was stored. The button needs its own call because updating the
    // balances does not touch it, and whether it is enabled depends on the statement balance.
    Reconcile_UpdateBalances();
    reconcile_ReconcileAccount_Button_Sync();
    return stored;
}

// Makes the field belong to the current account. It is called at the start of each refresh, so it
// has to be cheap and harmless when repeated: unfinished typing for the same account and currency
// is left alone.
void LGRReconcileTabController::showCurrentAccountsStatement()
{
    const auto account = host->currentAccount();
    const auto shown = statementAccount.lock();
    // Kept as a bare pointer and used for comparison only, not followed. A changed currency counts
    // as a change of statement because the field's text is formatted in it.
    const LGRCurrency* currency = account ? account->currency().get() : nullptr;
    if (statementEdited && account == shown && currency == statementCurrency)
        return;
    // An update still waiting belongs to the account shown before. Typing 250 for one account and
    // switching to another within half a second stores 250 in the first before the field changes.
    // When only the currency changed, the waiting text is dropped instead.
    if (statementTimer.isActive()) {
        statementTimer.stop();
        bool stored = true;
        if (shown && shown != account)
            storeStatement(shown, pendingStatementText, &stored);
    }
    // Both are set, and the flag cleared, before the new text goes in: from here on, typed text is
    // meant for this account. Without an account the field shows zero and takeStatementText stores
    // nothing.
    statementAccount = account;
    statementCurrency = currency;
    statementEdited = false;
    const QString text = format(formatterOf(host), account ? account->statementBalance() : 0.0);
    // An equal text is not set again, because setText moves the caret and clears the selection and
    // undo history.
    if (reconcile_Statement_StatementBalance_Field->text() != text)
        reconcile_Statement_StatementBalance_Field->setText(text);
}

void LGRReconcileTabController::reconcile_Statement_StatementBalance_Field_Action()
{
    // Stopped first, or the waiting timer would fire afterwards and handle the same typing a
    // second time.
    statementTimer.stop();
    takeStatementText(reconcile_Statement_StatementBalance_Field->text(), true);
}

void LGRReconcileTabController::reconcile_Statement_StatementBalanceWhileEditing_Field(const QString& text)
{
    takeStatementText(text, false);
}

void LGRReconcileTabController::Reconcile_UpdateBalances()
{
    // Has to come first: the colour of the statement field is worked out below from its text,
    // which must already be the current account's.
    showCurrentAccountsStatement();
    const auto account = host->currentAccount();
    const auto formatter = formatterOf(host);
    // These zeros are what the tab shows when there is no current account.
    double balance = 0, resolved = 0, unresolved = 0, statement = 0, difference = 0;
    if (account) {
        balance = account->balance();
        resolved = account->resolvedBalance();
        unresolved = account->unresolvedBalance();
        statement = account->statementBalance();
        // What the statement has beyond the resolved entries: 250.00 against 180.50 gives 69.50,
        // and a negative figure means more is resolved than the statement says. Rounding removes
        // binary remainders, as in 0.3 - 0.1, which gives 0.19999999999999998 instead of 0.2.
        difference = QKRoundToCents(statement - resolved);
    }
    colourField(reconcile_Account_AccountBalance_Field, balance);
    colourField(reconcile_Account_ResolvedBalance_Field, resolved);
    colourField(reconcile_Account_UnresolvedBalance_Field, unresolved);
    // The resolved balance appears twice, in the account column and under the statement balance,
    // so that the subtraction can be read downwards. Both labels have to be kept in step.
    colourField(reconcile_Statement_AccountBalance_Field, resolved);
    colourField(reconcile_Statement_UnreconciledBalance_Field, difference);
    // During typing the account may still hold the former balance, so a minus in the focused field
    // wins over the stored value. Otherwise a refresh would undo the colour set by
    // statementTextEdited.
    const bool typingMinus = reconcile_Statement_StatementBalance_Field->hasFocus()
        && reconcile_Statement_StatementBalance_Field->text().trimmed().startsWith(QLatin1Char('-'));
    colourField(reconcile_Statement_StatementBalance_Field, statement < 0 || typingMinus ? -1.0 : 1.0);
    reconcile_Account_AccountBalance_Field->setText(format(formatter, balance));
    reconcile_Account_ResolvedBalance_Field->setText(format(formatter, resolved));
    reconcile_Statement_AccountBalance_Field->setText(format(formatter, resolved));
    reconcile_Account_UnresolvedBalance_Field->setText(format(formatter, unresolved));
    reconcile_Statement_UnreconciledBalance_Field->setText(format(formatter, difference));
    if (reconcile_Statement_Info_Popover->isVisible())
        reconcile_Statement_Info_Update();
}

// Sets which controls can be used and the line about the last reconciliation. It leaves the
// balance figures to Reconcile_UpdateBalances, so a change of account or entries needs both.
void LGRReconcileTabController::Reconcile_SyncInterface()
{
    showCurrentAccountsStatement();
    const auto account = host->currentAccount();
    if (!account) {
        // Everything that acts on an account is switched off, and the return below skips the code
        // that would use the null account.
        for (QWidget* control : std::initializer_list<QWidget*> { reconcile_Reconcile_Button, reconcile_Remove_Button,
                 reconcile_Change_Button, reconcile_Statement_StatementBalance_Field, reconcile_ReconcileAccount_Button,
                 reconcile_ResetUnreconciled_Button, reconcile_ResetReconciled_Button })
            control->setEnabled(false);
        reconcile_LastReconciled_StatusIcon->clear();
        reconcile_LastReconciled_Field->clear();
        status.clear();
        return;
    }
    const auto selected = host->reconcileSelectedEntries();
    // One unreconciled entry in the selection is enough, as setResolved leaves the marks of
    // reconciled ones alone. An empty selection disables the button, since any_of is false for an
    // empty range.
    reconcile_Reconcile_Button->setEnabled(
        std::any_of(selected.begin(), selected.end(), [](const auto& entry) { return !entry->reconciled(); }));
    reconcile_Remove_Button->setEnabled(!selected.isEmpty());
    reconcile_Change_Button->setEnabled(selected.size() == 1);
    reconcile_Statement_StatementBalance_Field->setEnabled(true);
    // A date number of 0 stands for an account without a last reconciliation; the other branch
    // then clears the icon, the text and both tips, so nothing of a previous account remains.
    if (account->reconciledDate() != 0) {
        // Compared in cents: the two sums are made in different orders and may differ in the last bits.
        const bool holds = QKRoundToCents(account->reconciledBalance()) == QKRoundToCents(account->reconciledTotal());
        // The same outcome is kept as a word beside the icon, and is empty when there is no
        // reconciliation to judge.
        status = holds ? QStringLiteral("succeeded") : QStringLiteral("failed");
        const QString tip
            = holds ? QString() : tr("The total of all reconciled Entries doesn't match the last reconciled balance.");
        reconcile_LastReconciled_StatusIcon->setText(holds ? QStringLiteral("\u2714") : QStringLiteral("\u26A0"));
        reconcile_LastReconciled_StatusIcon->setToolTip(tip);
        reconcile_LastReconciled_Field->setToolTip(tip);
        QKDateFormatter dates;
        dates.setDateFormat(LGRShortDateFormat());
        const QDate day = LGRAccountDates::dateFromDateNumber(account->reconciledDate());
        // Both texts go into one arg() call, which fills the places in a single pass, so a percent
        // sign within the first text cannot be taken for the second place.
        reconcile_LastReconciled_Field->setText(tr("Reconciled %1 for %2")
                .arg(dates.stringFromDate(day.startOfDay()), format(formatterOf(host), account->reconciledBalance())));
    } else {
        status.clear();
        reconcile_LastReconciled_StatusIcon->clear();
        reconcile_LastReconciled_StatusIcon->setToolTip(QString());
        reconcile_LastReconciled_Field->setToolTip(QString());
        reconcile_LastReconciled_Field->clear();
    }
    reconcile_ReconcileAccount_Button_Sync();
    reconcile_ResetUnreconciled_Button_Sync();
}

// Two conditions: something is resolved but not yet reconciled, and the resolved balance equals
// the statement balance to the cent. Entries of 0.1 and 0.2 add up to 0.30000000000000004 and
// still match a statement of 0.30, because the difference is rounded before the test.
void LGRReconcileTabController::reconcile_ReconcileAccount_Button_Sync()
{
    const auto account = host->currentAccount();
    reconcile_ReconcileAccount_Button->setEnabled(account && !account->resolvedUnreconciledEntries().isEmpty()
        && QKRoundToCents(account->resolvedBalance() - account->statementBalance()) == 0.0);
}

// Also sets the button that undoes reconciliation, which depends on there being a last
// reconciliation date and not on open entries.
void LGRReconcileTabController::reconcile_ResetUnreconciled_Button_Sync()
{
    const auto account = host->currentAccount();
    reconcile_ResetUnreconciled_Button->setEnabled(account && !account->resolvedUnreconciledEntries().isEmpty());
    reconcile_ResetReconciled_Button->setEnabled(account && account->reconciledDate() != 0);
}

// Covers resolved entries that are not yet reconciled. Without an account the figures read zero
// and are greyed out, so a detached window does not go on showing those of the former account.
void LGRReconcileTabController::reconcile_Statement_Info_Update()
{
    const auto account = host->currentAccount();
    const auto formatter = formatterOf(host);
    LGRReconcileStatementPopover* popover = reconcile_Statement_Info_Popover;
    popover->DepositsTotal_Field->setText(format(formatter, account ? account->resolvedUnreconciledDepositsTotal() : 0.0));
    popover->DebitsTotal_Field->setText(format(formatter, account ? account->resolvedUnreconciledDebitsTotal() : 0.0));
    popover->Total_Field->setText(format(formatter, account ? account->resolvedUnreconciledTotal() : 0.0));
    popover->DepositsCount_Field->setText(QString::number(account ? account->resolvedUnreconciledDepositsCount() : 0));
    popover->DebitsCount_Field->setText(QString::number(account ? account->resolvedUnreconciledDebitsCount() : 0));
    popover->EntriesCount_Field->setText(QString::number(account ? account->resolvedUnreconciledCount() : 0));
    for (QLabel* field : { popover->DepositsTotal_Field, popover->DebitsTotal_Field, popover->Total_Field,
             popover->DepositsCount_Field, popover->DebitsCount_Field, popover->EntriesCount_Field })
        field->setEnabled(account != nullptr);
    // Amounts differ in length from account to account, so the window is fitted to the new texts.
    popover->adjustSize();
}

void LGRReconcileTabController::reconcile_Statement_Info_Button_Action()
{
    LGRReconcileStatementPopover* popover = reconcile_Statement_Info_Popover;
    // The button closes the popover only while it is still attached. A detached window is brought
    // back below the button instead.
    if (popover->isVisible() && !popover->isDetached()) {
        popover->close();
        return;
    }
    // Needed although showing the popover also updates it: show() on a detached window that is
    // already visible sends no show event.
    reconcile_Statement_Info_Update();
    // Screen coordinates, because the popover is a window and is not placed within the tab.
    const QPoint below = reconcile_Statement_Info_Button->mapToGlobal(QPoint(0, reconcile_Statement_Info_Button->height()));
    popover->move(below);
    popover->show();
    popover->Title_Control->setFocus(Qt::PopupFocusReason);
}

bool LGRReconcileTabController::Reconcile_ReconcileAccount()
{
    return runCommand(Command::Reconcile);
}

bool LGRReconcileTabController::Reconcile_ResetUnreconciled()
{
    return runCommand(Command::ResetUnreconciled);
}

bool LGRReconcileTabController::Reconcile_ResetReconciled()
{
    return runCommand(Command::ResetReconciled);
}

// Asks first, then changes the account and refreshes the tab. Returns true only when the change
// was made; no account, a refusal in the alert and a failed write all give false.
bool LGRReconcileTabController::runCommand(Command command)
{
    const auto account = host->currentAccount();
    if (!account)
        return false;
    const char* name = command == Command::Reconcile ? "Reconcile_ReconcileAccount"
        : command == Command::ResetUnreconciled      ? "Reconcile_ResetUnreconciled"
                                                     : "Reconcile_ResetReconciled";
    // Holds back saving and syncing while the alert is open, since its event loop lets other work
    // run. The call at the end must use the same name, and a return added in between would leave
    // the hold in place.
    host->setCanSaveOrSyncAgent(false, LGRRegisterAgent(name));
    QString statement;
    QString message;
    switch (command) {
    case Command::Reconcile:
        statement = tr("Are you sure you want to reconcile this Account?");
        message = tr("Reconciliation will lock the Amounts in all Resolved Entries.");
        break;
    case Command::ResetUnreconciled:
        statement = tr("Are you sure you want to reset this Account's unreconciled Entries?");
        message = tr("All Entries you haven't reconciled will lose their Resolved checkmark.");
        break;
    case Command::ResetReconciled:
        statement = tr("Are you sure you want to unreconcile this Account?");
        message = tr("All Entries will be unreconciled and the last reconciliation date will be reset.  The Resolved "
                     "status for each Entry will not be changed.");
        break;
    }
    // These change every resolved entry at once, so Return does not confirm them: OK is pressed by the mouse or by
    // Tab and Space; Escape cancels.
    auto alert = QKAlert::alertWithTitle(QString(), statement, message, QImage(), tr("OK"), tr("Cancel"));
    alert->buttonAtIndex(0)->setKeyEquivalent(QString());
    alert->buttonAtIndex(0)->setDefault(false);
    alert->buttonAtIndex(0)->setAutoDefault(false);
    alert->buttonAtIndex(1)->setKeyEquivalent(QStringLiteral("\033"));
    if (command == Command::ResetUnreconciled)
        alert->buttonAtIndex(0)->countdownForSeconds(5);
    bool changed = false;
    // Button 0 is OK, by the order given to alertWithTitle. Any other answer skips the whole block
    // and goes straight to lifting the hold.
    if (alert->runModal() == 0) {
        // Done only after the person agreed, so turning the question down does not interrupt a
        // save or sync.
        host->cancelSaveOrSync();
        changed = LGRRunShowingErrors(host->registerWindow(), [&] {
            switch (command) {
            case Command::Reconcile:
                return account->setReconciled(true);
            case Command::ResetUnreconciled:
                return account->resetUnreconciledEntries();
            case Command::ResetReconciled:
                return account->setReconciled(false);
            }
            return false;
        });
        // The host is told and the tab refreshed even after a failure, so that both show what the
        // account holds then. The argument is false for undoing a reconciliation and true for the
        // other two commands.
        host->reconcileDidChangeEntries(command != Command::ResetReconciled);
        Reconcile_SyncInterface();
        Reconcile_UpdateBalances();
        if (reconcile_Statement_Info_Popover->isDetached())
            reconcile_Statement_Info_Update();
        // A failed command leaves the last-modified date alone.
        if (changed)
            host->updateLastModifiedDate();
    }
    host->setCanSaveOrSyncAgent(true, LGRRegisterAgent(name));
    return changed;
}

// Flips a single entry. A null or reconciled one is ignored, unlike in a selection, where
// reconciled entries are passed along and keep their mark.
void LGRReconcileTabController::Entry_ReconcileToggle(const std::shared_ptr<LGRAccountEntry>& entry)
{
    if (!entry || entry->reconciled())
        return;
    setResolved({ entry }, !entry->cleared());
}

void LGRReconcileTabController::Entry_ReconcileToggle()
{
    // A mixed selection first becomes uniform: with one entry resolved and one not, the first
    // press resolves both and the second unresolves both.
    const auto selected = host->reconcileSelectedEntries();
    if (selected.isEmpty())
        return;
    // Resolved when any of them is not (reconciled ones count in that test), else unresolved.
    setResolved(selected, std::any_of(selected.begin(), selected.end(), [](const auto& entry) { return !entry->cleared(); }));
}

// Changes the entries in memory, writes them in one call, and puts memory back if that fails, so
// the register does not show marks the database refused. Expects entries without nulls, as they
// are used unchecked.
void LGRReconcileTabController::setResolved(const QList<std::shared_ptr<LGRAccountEntry>>& entries, bool resolved)
{
    LGRAccountsDocument* doc = host->document();
    if (!doc)
        return;
    host->cancelSaveOrSync();
    struct Before {
        bool cleared;
        double modified;
        double userModified;
    };
    QList<Before> before;
    // Taken once, so all entries of one press carry the same modification time.
    const double now = LWClock::timeIntervalSinceReferenceDate();
    for (const auto& entry : entries) {
        // Recorded before the entry is touched and in the order of the list, because the restoring
        // loop pairs the two lists by index.
        before.append({ entry->cleared(), entry->modifiedDate(), entry->userModifiedDate() });
        // A reconciled entry keeps its mark; it is written all the same.
        if (!entry->reconciled())
            entry->setCleared(resolved);
        entry->setModifiedDates(now);
    }
    const bool written
        = LGRRunShowingErrors(host->registerWindow(), [&] { return doc->updateEntriesSQLite3(entries, doc->database()); });
    if (!written) {
        // Covers all entries, reconciled ones included, since their dates were changed too. The
        // two dates are put back separately because they may have differed before.
        for (qsizetype i = 0; i < entries.size(); ++i) {
            entries[i]->setCleared(before[i].cleared);
            entries[i]->setModifiedDate(before[i].modified);
            entries[i]->setUserModifiedDate(before[i].userModified);
        }
    }
    // Told after the restoring, so the host reads the final state whether or not the write went
    // through.
    host->reconcileDidChangeEntries(false);
    Reconcile_UpdateBalances();
    // The balances' refresh leaves the buttons alone, yet resolving an entry can bring the
    // resolved balance to the statement's or use up the last resolved entry, so both syncs follow.
    reconcile_ReconcileAccount_Button_Sync();
    reconcile_ResetUnreconciled_Button_Sync();
    if (written)
        host->updateLastModifiedDate();
}
