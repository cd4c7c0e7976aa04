#include "register/LGRRegisterViewState.h"

#include "preferences/LGRAccountPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "foundation/QKUIIDAdditions.h"
#include "interface/views/VELMOutlineView.h"
#include "model/LGRAccount.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRAccountsListModel.h"
#include "register/LGRRegisterControls.h"
#include "register/LGRRegisterSearch.h"
#include "register/LGRRegisterViewMenu.h"
#include "register/schedules/LGRScheduleTableModel.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// What a table's record holds, in the form the view gives: shown columns by their position, then the hidden ones.
LGRViewTableSnapshot snapshotOfRecord(LGRAccountPreferences& record, const QString& table, bool selectedRow)
{
    LGRViewTableSnapshot snapshot;
    QList<std::pair<qint64, LGRViewColumn>> shown;
    QList<std::pair<qint64, LGRViewColumn>> hidden;
    for (const QVariant& value : record.columnsForTableIdentifier(table).value_or(QVariantList())) {
        const QVariantMap column = value.toMap();
        const LGRViewColumn each { column.value("identifier").toString(), column.value("width").toDouble() };
        (column.value("show").toBool() ? shown : hidden).append({ column.value("lastIndex").toLongLong(), each });
    }
    const auto byIndex = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort(shown.begin(), shown.end(), byIndex);
    std::stable_sort(hidden.begin(), hidden.end(), byIndex);
    for (const auto& [index, column] : shown)
        snapshot.shown.append(column);
    for (const auto& [index, column] : hidden)
        snapshot.hidden.append(column);
    snapshot.selected = selectedRow ? record.selectedRowForTableIdentifier(table)
                                    : record.selectedEntryIndexForTableIdentifier(table);
    snapshot.selectedIdees = record.selectedIdeesForTableIdentifier(table).value_or(QList<UIID>());
    return snapshot;
}

// Puts the bar above the list, in the layout that holds the list (a list that is a page of a stack becomes a page of
// bar and list at the same index); nothing when the list is not laid out yet.
void placeAbove(QWidget* list, QWidget* bar)
{
    QWidget* holder = list ? list->parentWidget() : nullptr;
    if (auto* stack = qobject_cast<QStackedWidget*>(holder)) {
        const int index = stack->indexOf(list);
        const bool current = stack->currentIndex() == index;
        stack->removeWidget(list);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(bar);
        column->addWidget(list, 1);
        stack->insertWidget(index, page);
        if (current)
            stack->setCurrentIndex(index);
        return;
    }
    auto* layout = holder ? qobject_cast<QBoxLayout*>(holder->layout()) : nullptr;
    if (!layout)
        return;
    const int at = layout->indexOf(list);
    if (at >= 0)
        layout->insertWidget(at, bar);
}

} // namespace

LGRRegisterViewState::LGRRegisterViewState(LGRAccountsDocumentController& controller)
    : QObject(&controller)
    , m_controller(controller)
{
    LGRViewPreferencesStore::Hooks hooks;
    hooks.currentAccount = [this]() -> std::optional<UIID> {
        const auto account = m_controller.currentAccount();
        if (!account || m_controller.currentOutlineViewController() == m_controller.allAccountsOutlineViewController())
            return std::nullopt;
        return account->idee();
    };
    hooks.currentView = [this] {
        // The sort the user chose lives in the lists' record; the document's record is brought up to it first.
        m_controller.storeAccountPreferences();
        return currentView();
    };
    hooks.cancelSaveOrSync = [this] { m_controller.cancelPendingSaveOrSync(); };
    hooks.writePreferences = [this] { return m_controller.document()->accountPreferences_Save(); };
    hooks.updateLastModifiedDate = [this] { m_controller.documentDidChange(); };
    m_store = std::make_unique<LGRViewPreferencesStore>(*controller.document(), std::move(hooks));
}

LGRAccountViewSnapshot LGRRegisterViewState::currentView() const
{
    LGRAccountViewSnapshot view;
    const auto account = m_controller.currentAccount();
    if (!account)
        return view;
    LGRAccountPreferences record;
    record.setDictionary(m_controller.document()->accountPreferencesForAccountWithIdee(account->idee()));
    const auto live = m_controller.entryOutlineViewController()->accountPreferences();
    const auto tableView = [&](LGRAccountEntryOutlineViewController* list, const QString& table) {
        return list->accountPreferences() && list->accountPreferences() == live
            ? list->viewSnapshot()
            : snapshotOfRecord(record, table, false);
    };
    view.entry = tableView(m_controller.entryOutlineViewController(), QStringLiteral("entry"));
    view.reconcile = tableView(m_controller.reconcileOutlineViewController(), QStringLiteral("reconcile"));
    const LGRScheduleTableModel* schedules = m_controller.scheduleTableModel();
    view.schedule = schedules && schedules->account() == account.get()
        ? scheduleSnapshot(*schedules)
        : snapshotOfRecord(record, QStringLiteral("schedule"), true);
    view.displayExpanded = record.displayExpanded();
    if (const int row = m_controller.accountsListModel()->rowOfAccount(account.get()); row >= 0)
        view.displayExpanded = m_controller.controls()->accountRowIsExpanded(row);
    return view;
}

LGRViewTableSnapshot LGRRegisterViewState::scheduleSnapshot(const LGRScheduleTableModel& table)
{
    LGRViewTableSnapshot snapshot;
    for (const auto& [identifier, width] : table.shownColumns())
        snapshot.shown.append({ identifier, double(width) });
    snapshot.selected = table.selectedRow();
    snapshot.selectedIdees = table.selectedSchedulesIdees();
    return snapshot;
}

void LGRRegisterViewState::storeDefaultAccountPreferences()
{
    LGRAccountViewSnapshot view;
    view.entry = m_controller.entryOutlineViewController()->viewSnapshot();
    view.reconcile = m_controller.reconcileOutlineViewController()->viewSnapshot();
    if (const LGRScheduleTableModel* schedules = m_controller.scheduleTableModel())
        view.schedule = scheduleSnapshot(*schedules);
    LGRViewPreferencesStore::storeDefaultAccountPreferences(view);
    if (!m_controller.currentAccount()) {
        m_controller.entryOutlineViewController()->setAccountPreferences(
            LGRViewPreferencesStore::copyOfDefaultAccountPreferences());
        m_controller.reconcileOutlineViewController()->setAccountPreferences(
            LGRViewPreferencesStore::copyOfDefaultAccountPreferences());
    }
}

void LGRRegisterViewState::storeAllAccountsPreferences()
{
    LGRAccountEntryOutlineViewController* list = m_controller.allAccountsOutlineViewController();
    LGRAccountsDocument* document = m_controller.document();
    if (!list || !document || document->openingState() != LGROpeningState::Open)
        return;
    // The sort the user chose lives in the list's own record; the document's copy is brought up to it first.
    if (const auto live = list->accountPreferences())
        live->storeOwnedValues(document->accountPreferencesForAccountWithIdee(UIID { 0, 0 }), {}, { list->tableIdentifier() });
    // The all-accounts register has no row of its own in the drawer.
    m_store->storeAllAccountsPreferences(list->viewSnapshot(), false);
}

bool LGRRegisterViewState::accountPreferences_SaveIfNecessary()
{
    // While the all-accounts register is shown its changes are its own, kept under (0, 0); the store's copy of the
    // current account's view then has no account to copy.
    const bool allAccountsShown
        = m_controller.currentOutlineViewController() == m_controller.allAccountsOutlineViewController();
    if (allAccountsShown && (m_store->accountPreferencesChanged() || m_controller.accountPreferencesChanged())) {
        storeAllAccountsPreferences();
        m_store->setAccountPreferencesChanged(false);
        m_controller.setAccountPreferencesChanged(false);
        m_store->setSaveAccountPreferences(true);
    }
    m_store->setAccountPreferencesChanged(
        m_store->accountPreferencesChanged() || m_controller.accountPreferencesChanged());
    m_store->setSaveAccountPreferences(m_store->saveAccountPreferences() || m_controller.saveAccountPreferences());
    const bool written = m_store->saveIfNecessary();
    m_controller.setAccountPreferencesChanged(false);
    m_controller.setSaveAccountPreferences(m_store->saveAccountPreferences());
    return written;
}

// ---- The window's entry points --------------------------------------------------------------------------------------

void LGRAccountsDocumentController::attachViewParts(QMenu* viewMenu)
{
    if (findChild<LGRRegisterViewState*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    auto* search = new LGRRegisterSearch(*this);
    auto* menu = new LGRRegisterViewMenu(*this, search);
    auto* state = new LGRRegisterViewState(*this);
    if (viewMenu)
        menu->populate(viewMenu);
    placeAbove(m_entryList->outlineView(), search->entrySearchBar());
    placeAbove(m_reconcileList->outlineView(), search->reconcileSearchBar());
    // The all-accounts list is placed on its register's page when that register is first made; made already, the
    // bar goes above it there.
    if (QWidget* allAccounts = m_allAccountsList->outlineView();
        allAccounts && !qobject_cast<QStackedWidget*>(allAccounts->parentWidget()))
        placeAbove(allAccounts, search->allAccountsSearchBar());
    state->storeDefaultAccountPreferences();
    // A new account's lists, and a change of tab, redraw the search field and label of the list shown.
    for (LGRAccountEntryOutlineViewController* list : { m_entryList, m_reconcileList })
        connect(list, &LGRAccountEntryOutlineViewController::accountPreferencesReplaced, search, [this, search, list] {
            if (list == m_currentList)
                search->PopulateFilterInterface();
        });
    connect(m_controls, &LGRRegisterControls::shownTabChanged, search, &LGRRegisterSearch::PopulateFilterInterface,
        Qt::QueuedConnection);
    // The label's icons take the inactive colour while the application is in the background.
    connect(qApp, &QGuiApplication::applicationStateChanged, search, &LGRRegisterSearch::PopulateFilterInterface);
    // An account's row expanded or collapsed in the drawer is part of its view.
    connect(m_controls, &LGRRegisterControls::accountRowExpandedOrCollapsed, this,
        [this] { setAccountPreferencesChanged(true); });
    // A selection kept by a very old file is handed over before the search fields are reset, as the window is wired.
    handOverLegacySelection();
    search->resetSearchFields();
    search->PopulateFilterInterface();
}

LGRRegisterSearch* LGRAccountsDocumentController::registerSearch() const
{
    return findChild<LGRRegisterSearch*>(QString(), Qt::FindDirectChildrenOnly);
}

LGRRegisterViewMenu* LGRAccountsDocumentController::registerViewMenu() const
{
    return findChild<LGRRegisterViewMenu*>(QString(), Qt::FindDirectChildrenOnly);
}

LGRRegisterViewState* LGRAccountsDocumentController::registerViewState() const
{
    return findChild<LGRRegisterViewState*>(QString(), Qt::FindDirectChildrenOnly);
}

void LGRAccountsDocumentController::setSaveAccountPreferences(bool save)
{
    m_saveAccountPreferences = save;
}

bool LGRAccountsDocumentController::accountPreferences_SaveIfNecessary()
{
    LGRRegisterViewState* state = registerViewState();
    return state ? state->accountPreferences_SaveIfNecessary() : true;
}

void LGRAccountsDocumentController::storeAllAccountsPreferences()
{
    if (LGRRegisterViewState* state = registerViewState())
        state->storeAllAccountsPreferences();
}
