/*
 * Puts an all-accounts view into the register window and takes it out again. The constructor wraps
 * the window's existing entry list in a new tab page and adds a summary page; the two tab indexes
 * kept there drive later switching. selectAllAccountsWithSubAccount is the main path in: it
 * settles identities, smart folder and filter in the document first, then fills the list and
 * refreshes balance, mode and buttons from that state. m_shown decides whether document events
 * touch the view, and accounts_Enter is the way back to a single account. An in-place reopen is
 * bracketed by a pair of calls that carry the state across.
 */
#include "register/accounts/LGRAllAccountsRegister.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKRounding.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/controls/VELMChiseledTextPopUpButton.h"
#include "interface/views/VELMPlainText.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountDates.h"
#include "model/LGRFilterCodes.h"
#include "model/recurring/LGRFilter.h"
#include "preferences/LGRAccountPreferences.h"
#include "preferences/LGRPreferences.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRRegisterControls.h"
#include "register/LGRRegisterLayout.h"
#include "register/LGRRegisterMode.h"
#include "register/LGRRegisterSearch.h"
#include "register/sheets/LGRBalanceScoop.h"
#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGREntrySheetsController.h"
#include "register/sheets/LGRSheetSupport.h"
#include "reports/LGRQuickFilterField.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The layout that holds the widget, searched from the top layout down.
QBoxLayout* layoutHolding(QLayout* layout, QWidget* widget)
{
    // Items that are plain widgets or spacers have no layout, so the recursion below passes null
    // here and ends.
    if (!layout)
        return nullptr;
    // indexOf sees direct items only, hence the descent below. A holder that is not a box layout
    // casts to null, which the caller treats as not found.
    if (layout->indexOf(widget) >= 0)
        return qobject_cast<QBoxLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i)
        if (QBoxLayout* found = layoutHolding(layout->itemAt(i)->layout(), widget))
            return found;
    return nullptr;
}

int32_t todayNumber()
{
    return LGRAccountDates::todayDateNumber();
}

} // namespace

LGRAllAccountsRegister::LGRAllAccountsRegister(LGRAccountsDocumentController& window, QObject* parent)
    : QObject(parent)
    , m_window(window)
{
    // Created without a parent; inserting it into the bar's layout below gives it one.
    m_modeControl = new QKSegmentedControl;
    m_modeControl->setObjectName(QStringLiteral("allAccountsModeControl"));
    m_modeControl->addSegment(tr("Entries"), LGRRegisterMode::allAccountsEntries);
    m_modeControl->addSegment(tr("Summary"), LGRRegisterMode::allAccountsSummary);
    m_modeControl->selectSegmentWithTag(10);
    // Stays hidden until allAccounts_Enter swaps it with the account's control.
    m_modeControl->hide();
    QKSegmentedControl* accountControl = m_window.controls()->accountModeControl();
    // The new control goes directly after the account's one, so whichever of the two is visible
    // appears in the same place.
    if (QWidget* holder = accountControl->parentWidget())
        if (QBoxLayout* bar = layoutHolding(holder->layout(), accountControl))
            bar->insertWidget(bar->indexOf(accountControl) + 1, m_modeControl);
    connect(m_modeControl, &QKSegmentedControl::action, this, &LGRAllAccountsRegister::allAccountsModeControlAction);

    // The entries tab: the window's all-accounts list with the register's own buttons and balance.
    QStackedWidget* tabs = m_window.controls()->mainTabView();
    QWidget* list = m_window.controls()->allAccountsList_Outline();
    m_entriesPage = new QWidget;
    m_entriesPage->setObjectName(QStringLiteral("allaccountsentries"));
    // The index must be read before the list is removed, since afterwards the stack no longer
    // knows it. With the list at 2, removal moves page 3 down to 2, and inserting the new page at
    // 2 moves it back to 3, so the other pages keep their indexes.
    const int listIndex = tabs->indexOf(list);
    tabs->removeWidget(list);
    auto* layout = new QVBoxLayout(m_entriesPage);
    layout->setContentsMargins(0, 0, 0, 0);
    LGRRegisterSearch* search = m_window.registerSearch();
    // The search bar is taken in only when nothing else owns it yet; adding it to the layout gives
    // it to the entries page.
    if (QWidget* bar = search ? search->allAccountsSearchBar() : nullptr; bar && !bar->parentWidget())
        layout->addWidget(bar);
    layout->addWidget(list, 1);
    list->show(); // the stack hid it while it was one of its pages
    auto* bottom = new QHBoxLayout;
    m_editButton = new QPushButton(tr("Edit"));
    m_deleteButton = new QPushButton(tr("Delete"));
    LGRRegisterControls::keepKeysOffOnClick(m_editButton);
    LGRRegisterControls::keepKeysOffOnClick(m_deleteButton);
    m_balancePopUp = new VELMChiseledTextPopUpButton;
    // Made outside any window: its height is the title's, not that of a widget never sized.
    m_balancePopUp->setSizeHeightToFit(true);
    m_balancePopUp->setObjectName(QStringLiteral("allAccounts_AccountBalance_PopUp"));
    m_balanceField = VELMPlainText::label(new QLabel);
    m_balanceField->setObjectName(QStringLiteral("allAccounts_AccountBalance_Field"));
    m_balanceField->setMinimumWidth(120);
    m_balanceField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bottom->addWidget(m_editButton);
    bottom->addWidget(m_deleteButton);
    bottom->addStretch(1);
    bottom->addWidget(m_balancePopUp);
    bottom->addWidget(new LGRBalanceScoop(m_balanceField));
    layout->addLayout(bottom);
    // The page takes the list's old slot, or the end when the list was not in the stack. The
    // summary page is appended afterwards, so it cannot shift m_entriesIndex.
    m_entriesIndex = tabs->insertWidget(listIndex >= 0 ? listIndex : tabs->count(), m_entriesPage);
    m_summaries = new LGRSummariesTab(LGRSummariesTab::AllAccountsTab, *this);
    m_summaries->setObjectName(QStringLiteral("allaccountssummary"));
    m_summaryIndex = tabs->addWidget(m_summaries);
    // Needs both the pop-up and m_balanceMode; the selected item comes from the latter.
    allAccounts_AccountBalance_PopUp_Populate();

    connect(m_editButton, &QPushButton::clicked, this, [this] { m_window.Entry_Edit(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] {
        // The buttons are synced after the deletion returns, so they reflect the selection it left
        // behind.
        m_window.Entry_Delete();
        AllAccountsEntries_SyncInterface();
    });
    connect(m_balancePopUp->itemMenu(), &QMenu::triggered, this,
        [this](QAction* item) { allAccounts_AccountBalance_PopUp(VELMPopUpButton::tagOfItem(item)); });
    if (auto* view = m_window.controls()->allAccountsList_Outline())
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            // The selection decides which buttons work and is also what the Selection Total mode
            // adds up, so both are refreshed together.
            AllAccountsEntries_SyncInterface();
            allAccounts_AccountBalance_Field_Update();
        });
    // A search or quick filter refilled the list: the buttons and the balance (its search total) follow.
    if (search)
        connect(search, &LGRRegisterSearch::allAccountsListRefilled, this, [this] {
            AllAccountsEntries_SyncInterface();
            allAccounts_AccountBalance_Field_Update();
        });
    // Choosing an account in the drawer leaves the register.
    if (auto* drawer = m_window.controls()->accountsDrawer_Accounts_Outline())
        connect(drawer->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            // A selection change that leaves no current account does not close the register; only
            // a real account does.
            if (m_shown && m_window.currentAccount())
                accounts_Enter();
        });
}

LGRAllAccountsRegister::~LGRAllAccountsRegister() = default;

LGRAccountsDocument* LGRAllAccountsRegister::document()
{
    return m_window.document();
}

void LGRAllAccountsRegister::selectAllAccountsWithSubAccount(const std::shared_ptr<LGRFilter>& smartFolder)
{
    // The order here matters: old view state is stored first, the list is emptied, the document's
    // folder and filter are settled, and only then are entries read and the dependent controls
    // refreshed.
    LGRAccountsDocument* doc = document();
    if (!doc)
        return;
    // The register's room is decided once the list stands whole, not at each step of setting it up.
    const LGRRegisterLayout::Hold holding(m_window.controls()->layout());
    // A fresh random identity stands for having no current account; the same is done below for the
    // smart folder when there is none.
    doc->setCurrentAccountIdee(LGRNewRandomIdee());
    if (m_shown) {
        // Switching folders while already shown stores the columns and sorting now, before the
        // list is emptied and m_preferences is replaced further down. A reload skips this.
        if (doc->openingState() != LGROpeningState::Reloading)
            storeAllAccountsPreferences();
        m_window.setAccountPreferencesChanged(false);
    } else {
        // The account is let go before the mode controls are swapped, so the all-accounts state is
        // set up with no account selected.
        if (m_window.currentAccount())
            m_window.Account_Deselect();
        allAccounts_Enter();
    }
    LGRAccountEntryOutlineViewController* list = m_window.allAccountsOutlineViewController();
    // Emptied before the folder and filter change, so the old entries are not shown under new
    // settings.
    list->setEntriesAccountPreferences(std::nullopt, nullptr);

    // Membership is tested by pointer, so a folder object from a model replaced by a reopen does
    // not count, and the register then shows all folders' entries. The reopen path therefore looks
    // its folder up again first.
    m_subAccount = smartFolder && doc->smartFolders().contains(smartFolder) ? smartFolder : nullptr;
    doc->setCurrentSubAccountIdee(m_subAccount ? m_subAccount->idee() : LGRNewRandomIdee());
    // Has to precede allAccountsFilteredEntries below, which reads the document's collected
    // entries.
    doc->resetAllAccountsEntries();

    // An in-place reopen keeps the filter the register had: the reopen puts its values back into the document.
    if (!LGRPreferences::sharedPreferences()->saveFilterSettings()
        && doc->openingState() != LGROpeningState::Reloading) {
        // These resets must come before allAccountsFilter() is called, because the filter is built
        // from these fields. Both dates are set to today, while the date type itself lets all
        // dates through.
        doc->allAccountsFilterType = 0;
        doc->allAccountsFilterData = QStringLiteral("");
        doc->allAccountsDateFilterType = LGRFilterCode::allDates;
        doc->allAccountsResolvedFilterType = LGRFilterCode::resolvedOrNot;
        doc->allAccountsTaxDeductibleFilterType = LGRFilterCode::taxDeductibleOrNot;
        doc->allAccountsReconciledFilterType = LGRFilterCode::reconciledOrNot;
        doc->allAccountsDateFilterStartDate = todayNumber();
        doc->allAccountsDateFilterEndDate = todayNumber();
    }
    // Built once for the list, its entries and the search field.
    const std::shared_ptr<LGRFilter> filter = doc->allAccountsFilter();
    list->setFilter(filter);
    list->setSmartFolder(m_subAccount);
    auto preferences = std::make_shared<LGRAccountPreferences>(
        std::optional<QVariantMap>(doc->accountPreferencesForAccountWithIdee(UIID { 0, 0 })));
    // Kept for storeAllAccountsPreferences, which later writes the view state back under the same
    // identity these were read from.
    m_preferences = preferences;
    // The columns and the order are set up on an empty list, then the entries come in once: sorted, redrawn and
    // their selection put back in one pass, rather than read whole in their unsorted order first.
    list->setEntriesAccountPreferences(std::nullopt, preferences);
    list->setEntries(allAccountsFilteredEntries(filter));
    list->setPreFilterSelectedItems(std::nullopt);
    // The search field, its label and menu marks show the document's settings (reset above, or kept).
    if (LGRRegisterSearch* search = m_window.registerSearch())
        search->populateFilterInterface(filter.get());

    allAccounts_AccountBalance_Field_Update();
    // Runs the current mode again even though allAccounts_Enter may just have done so: at that
    // point the new smart folder was not set yet, and a visible summary would still show figures
    // for the previous one.
    allAccountsModeControlAction(m_modeControl->selectedSegmentTag());
    AllAccountsEntries_SyncInterface();
    m_window.AccountsList_Redraw();
    m_window.controls()->clearAccountSelection();
    // Edit works on the register itself, Remove only on a smart folder narrowing it.
    m_window.controls()->setAccountButtonsEnabled(true, m_subAccount != nullptr);
    // Written last, once both the account and the smart folder identities set above are final.
    doc->writeSelectedAccountToSQLite3(doc->database());
    // Deselecting the account above titled the window for no account: the register shown now is every account's.
    m_window.updateMainWindowTitle();
}

void LGRAllAccountsRegister::allAccounts_Enter()
{
    m_window.controls()->accountModeControl()->hide();
    m_modeControl->show();
    m_shown = true;
    showRapidEntryButtons(false);
    // Reopens whichever tab the control was left on, so a user who was on Summary comes back to
    // Summary.
    allAccountsModeControlAction(m_modeControl->selectedSegmentTag());
}

void LGRAllAccountsRegister::showRapidEntryButtons(bool shown)
{
    // The window's deposit and debit sheets hang under its controller; the import preview's sheets have their own.
    for (LGREntrySheetsController* sheets : m_window.findChildren<LGREntrySheetsController*>())
        for (LGREntrySheet* sheet : { sheets->depositSheet, sheets->debitSheet })
            if (sheet)
                for (QPushButton* button : { sheet->RapidDeposit_Button, sheet->RapidDebit_Button })
                    if (button) {
                        // Hiding alone would leave the button enabled for code that checks only
                        // that state, so both are switched together, in either direction.
                        button->setEnabled(shown);
                        button->setVisible(shown);
                    }
}

void LGRAllAccountsRegister::documentWillReopenInPlace()
{
    // Recorded before the early return, and the folder identity is cleared too, so nothing from an
    // earlier reopen can be picked up by the next documentDidReopenInPlace.
    m_shownBeforeReopening = m_shown;
    m_subAccountBeforeReopening.reset();
    LGRAccountsDocument* doc = document();
    if (!m_shown || !doc)
        return;
    // The folder object belongs to the model being replaced, so only its identity is kept, in
    // encoded form. The reopened document's own creators controller turns it back into a UIID.
    if (m_subAccount)
        m_subAccountBeforeReopening = doc->creatorsController().UIIDToEncodedUIID(m_subAccount->idee());
    // The list lets go of the entries of the model that is about to go.
    m_window.allAccountsOutlineViewController()->setEntriesAccountPreferences(std::nullopt, nullptr);
    // Released once its identity is saved and the list is empty, so the register does not keep the
    // old folder alive.
    m_subAccount.reset();
}

void LGRAllAccountsRegister::documentOptionsDidChange()
{
    // Nothing to refresh while hidden: showing the register again computes the balance and
    // re-enters the tab.
    if (!m_shown)
        return;
    if (m_modeControl->selectedSegmentTag() == LGRRegisterMode::allAccountsSummary)
        allAccounts_Summary_Enter();
    else
        allAccounts_AccountBalance_Field_Update();
}

void LGRAllAccountsRegister::documentDidReopenInPlace()
{
    LGRAccountsDocument* doc = document();
    // Taking the values out with exchange makes the restore happen once per preparation; a second
    // call finds false and returns.
    const bool wasShown = std::exchange(m_shownBeforeReopening, false);
    const std::optional<QKEncodedUIID> subAccount = std::exchange(m_subAccountBeforeReopening, std::nullopt);
    if (!wasShown || !doc)
        return;
    std::shared_ptr<LGRFilter> smartFolder;
    // If the merge removed the folder, no identity matches, smartFolder stays null and the
    // register comes back without narrowing.
    if (subAccount) {
        const UIID idee = doc->creatorsController().encodedUIIDToUIID(*subAccount);
        for (const auto& folder : doc->smartFolders())
            if (folder->idee() == idee)
                smartFolder = folder;
    }
    // The register is entered afresh (the reopen may have selected an account or none meanwhile), as part of the
    // reopen, so its filter is not reset.
    m_shown = false;
    // The Reloading state is what makes the call below keep the filter. The previous state is put
    // back afterwards, so later selections again follow the user's preference about saving
    // filters.
    const LGROpeningState state = doc->openingState();
    doc->setOpeningState(LGROpeningState::Reloading);
    selectAllAccountsWithSubAccount(smartFolder);
    doc->setOpeningState(state);
}

void LGRAllAccountsRegister::storeAllAccountsPreferences()
{
    LGRAccountsDocument* doc = document();
    LGRAccountEntryOutlineViewController* list = m_window.allAccountsOutlineViewController();
    // m_preferences exists only after the register has been selected once; before that there is no
    // view state to store. Only values of this list's table are written.
    if (doc && m_preferences && list)
        m_preferences->storeOwnedValues(
            doc->accountPreferencesForAccountWithIdee(UIID { 0, 0 }), {}, { list->tableIdentifier() });
}

void LGRAllAccountsRegister::accounts_Enter()
{
    // Makes a repeated call harmless, which matters because each drawer selection can lead here.
    if (!m_shown)
        return;
    // Must run while the all-accounts list is still the current one, before makeEntryListCurrent
    // below.
    if (document() && document()->openingState() != LGROpeningState::Reloading)
        storeAllAccountsPreferences();
    // Cleared before the window is switched back, so a drawer selection signal raised during the
    // switch does not enter this method again.
    m_shown = false;
    m_modeControl->hide();
    m_window.controls()->accountModeControl()->show();
    showRapidEntryButtons(true);
    m_window.makeEntryListCurrent();
    // Opens the mode the account's own control still has selected, which also moves the tab view
    // off the all-accounts pages.
    m_window.accountModeControlSelected(m_window.controls()->selectedMode());
}

void LGRAllAccountsRegister::allAccountsModeControlAction(int tag)
{
    // A tag that is neither of the two modes is ignored and the current tab stays.
    if (tag == LGRRegisterMode::allAccountsSummary)
        allAccounts_Summary_Enter();
    else if (tag == LGRRegisterMode::allAccountsEntries)
        allAccounts_Entries_Enter();
}

void LGRAllAccountsRegister::allAccounts_Entries_Enter()
{
    m_window.controls()->mainTabView()->setCurrentIndex(m_entriesIndex);
    // Keeps the control in step when this is reached by a direct call rather than by a click on
    // the segment.
    m_modeControl->selectSegmentWithTag(10);
    m_window.makeAllAccountsListCurrent();
    if (auto* view = m_window.controls()->allAccountsList_Outline())
        view->setFocus(Qt::OtherFocusReason);
}

void LGRAllAccountsRegister::allAccounts_Summary_Enter()
{
    m_window.controls()->mainTabView()->setCurrentIndex(m_summaryIndex);
    m_modeControl->selectSegmentWithTag(11);
    // Entering also serves as a refresh: documentOptionsDidChange relies on this when the summary
    // is already visible.
    m_summaries->enter();
}

QList<std::shared_ptr<LGRAccountEntry>> LGRAllAccountsRegister::allAccountsFilteredEntries(
    std::shared_ptr<LGRFilter> filter)
{
    LGRAccountsDocument* doc = document();
    if (!doc)
        return {};
    // The two narrowings are applied in turn, so an entry must pass both. If 30 of 100 entries are
    // in the smart folder and the filter accepts 5 of those 30, the result is 5.
    LGRAccountEntryList entries = doc->allAccountsEntries();
    if (m_subAccount)
        entries = m_subAccount->filterEntries(entries);
    if (!filter)
        filter = doc->allAccountsFilter();
    if (filter)
        entries = filter->filterEntries(entries);
    return entries;
}

void LGRAllAccountsRegister::accountWasLocked()
{
    LGRAccountsDocument* doc = document();
    if (!doc)
        return;
    // The collected entries are dropped first, so that the list refill and the balance below are
    // worked out without the locked account.
    doc->resetAllAccountsEntries();
    // While another register is shown the list gets no entries at all, rather than a filtered set
    // nobody sees.
    if (LGRAccountEntryOutlineViewController* list = m_window.allAccountsOutlineViewController())
        list->setEntries(m_shown ? std::optional(allAccountsFilteredEntries(nullptr)) : std::nullopt);
    allAccounts_AccountBalance_Field_Update();
    AllAccountsEntries_SyncInterface();
    if (m_summaries)
        m_summaries->letGoOfLockedFigures();
    // What was searched for may be the locked account's payee: the hidden field lets go of it, and the search ends
    // (shown again, All Accounts would put the words back in its field).
    if (!m_shown && !doc->allAccountsFilterData.isEmpty()) {
        doc->allAccountsFilterData = QStringLiteral("");
        if (LGRRegisterSearch* search = m_window.registerSearch())
            if (QLineEdit* field = search->allAccountsSearchField()) {
                // Without the blocker, clearing the field would signal a text change and could
                // start a search on a hidden register.
                const QSignalBlocker quiet(field);
                field->clear();
            }
    }
}

void LGRAllAccountsRegister::AllAccountsEntries_SyncInterface()
{
    // A locked document shows no entry: there is none to edit or remove, whatever the list held before.
    LGRAccountsDocument* doc = document();
    // Without a document or its password the list is not even asked, and zero disables both
    // buttons.
    const qsizetype selected
        = doc && doc->authenticated() ? m_window.allAccountsOutlineViewController()->selectedEntries().size() : 0;
    // Editing needs exactly one entry, removal at least one: with three selected, Edit is off and
    // Delete is on.
    m_editButton->setEnabled(selected == 1);
    m_deleteButton->setEnabled(selected >= 1);
}

void LGRAllAccountsRegister::allAccounts_AccountBalance_PopUp_Populate()
{
    m_balancePopUp->removeAllItems();
    // The items are found by tag, not position: Selection Total stands fourth here but carries tag
    // 9. A reordered menu keeps working as long as the tags stay.
    const QList<std::pair<QString, int>> items = { { tr("Balance"), Balance }, { tr("Today's Balance"), TodaysBalance },
        { tr("Search Total"), SearchTotal }, { tr("Selection Total"), SelectionTotal },
        { tr("Resolved Total"), ResolvedTotal }, { tr("Unresolved Total"), UnresolvedTotal },
        { tr("Deposits Total"), DepositsTotal }, { tr("Debits Total"), DebitsTotal } };
    for (const auto& [title, tag] : items)
        VELMPopUpButton::setTagOfItem(m_balancePopUp->addItemWithTitle(title), tag);
    // Refilling loses the selection, so the current mode is selected again.
    m_balancePopUp->selectItemWithTag(m_balanceMode);
}

void LGRAllAccountsRegister::allAccounts_AccountBalance_PopUp(int mode)
{
    m_balanceMode = mode;
    // Selected here as well, so that a call from code leaves the pop-up showing the same mode as
    // the field.
    m_balancePopUp->selectItemWithTag(mode);
    allAccounts_AccountBalance_Field_Update();
}

double LGRAllAccountsRegister::balanceForMode(int mode)
{
    LGRAccountsDocument* doc = document();
    // Nothing of any account is told while the document waits for its password.
    if (!doc || !doc->authenticated())
        return 0.0;
    double value = 0.0;
    switch (mode) {
    case Balance:
        value = doc->allAccountsBalance();
        break;
    case TodaysBalance:
        value = doc->allAccountsTodaysBalance();
        break;
    case SearchTotal:
        // This and the selection total are the window's own figures, not sums over the accounts as
        // below.
        value = m_window.FilteredBalance();
        break;
    case SelectionTotal:
        value = m_window.selectionTotal();
        break;
    case UnresolvedTotal:
    case ResolvedTotal:
    case DebitsTotal:
    case DepositsTotal: {
        const auto base = doc->currency();
        for (const auto& account : doc->accounts()) {
            // Locked accounts and those excluded from All Accounts contribute nothing to these
            // four totals.
            if (!account->authenticated() || account->excludedFromAllAccounts())
                continue;
            const double figure = mode == UnresolvedTotal ? account->unresolvedBalance()
                : mode == ResolvedTotal                   ? account->resolvedBalance()
                : mode == DebitsTotal                     ? account->debitsTotal()
                                                          : account->depositsTotal();
            const auto own = account->currency();
            // Converted only when both currencies are known and differ. In a euro document, 100.00
            // in euros plus a dollar account whose figure converts to 45.00 gives 145.00.
            value += own && base && own != base ? own->convertAmountToCurrency(figure, *base) : figure;
        }
        break;
    }
    default:
        // An unknown mode yields 0.
        break;
    }
    // Rounded once, after summing, so fractions from conversions are not lost per account: 10.004
    // twice sums to 20.008 and gives 20.01, while rounding each first would give 20.00.
    return QKRoundToCents(value);
}

void LGRAllAccountsRegister::allAccounts_AccountBalance_Field_Update()
{
    LGRAccountsDocument* doc = document();
    const double value = balanceForMode(m_balanceMode);
    // The scoop gets the bare number and the label its formatted text, both from the same value,
    // so they cannot disagree.
    LGRBalanceScoop::showFigure(m_balanceField, value);
    const auto base = doc ? doc->currency() : nullptr;
    const auto formatter = base ? base->formatter() : nullptr;
    // Without a currency or formatter the figure is still shown, as plain digits with two
    // decimals: 1234.5 becomes 1234.50.
    m_balanceField->setText(formatter ? formatter->stringFromNumber(value) : QString::number(value, 'f', 2));
}
