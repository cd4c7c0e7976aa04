/*
 * Builds the view menu once in populate and refreshes its marks and titles each time one of its
 * menus is about to show. The choices made in it are carried out by the document controller, by
 * the register list on screen or by the register search. Most items carry an integer tag, but the
 * same tag can occur in several submenus, so the method an item was connected to decides what its
 * tag means. The current list and mode are asked of the controller on each call and are not
 * remembered here.
 */
#include "register/LGRRegisterViewMenu.h"

#include "interface/views/LGRColumnWidths.h"
#include "interface/views/QKAlert.h"
#include "interface/views/QKNSTableViewAdditions.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRMenuValidation.h"
#include "register/LGRMenuValidator.h"
#include "register/LGRRegisterColumn.h"
#include "register/LGRRegisterControls.h"
#include "register/LGRRegisterLayout.h"
#include "register/LGRRegisterMode.h"
#include "register/LGRRegisterSearch.h"

#include <QAction>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QStackedWidget>

namespace {

// The order in which the Sort By submenu looks the sorted column up.
const QStringList sortOrder = { "date", "check", "cleared", "type", "description", "toFrom", "amount", "debit",
    "deposit", "balance", "category", "taxDeductible", "notes", "dateCreated" };

// The tag goes into the action's data, which the methods here read back, and to the menu
// validator. Leave commands uncheckable: the code that refreshes the marks passes over uncheckable
// items in the main menu and in the columns submenu.
QAction* addItem(QMenu* menu, const QString& title, int tag, bool checkable = false)
{
    QAction* item = menu->addAction(title);
    item->setData(tag);
    LGRMenuValidator::setTagOfAction(item, tag);
    item->setCheckable(checkable);
    return item;
}

} // namespace

// The controller is also the parent, so this object is destroyed with it at the latest. The search
// may be null, in which case the filter items do nothing.
LGRRegisterViewMenu::LGRRegisterViewMenu(LGRAccountsDocumentController& controller, LGRRegisterSearch* search)
    : QObject(&controller)
    , m_controller(controller)
    , m_search(search)
{
}

// An empty result means that the tag names no column. viewMenu_Columns relies on this to tell its
// commands from columns.
QString LGRRegisterViewMenu::identifierOfTag(int tag)
{
    return LGRMenuColumnIdentifierForTag(tag);
}

// Call once for a menu. The items are appended, so a second call would add them again, and the
// members would then follow only the newest submenus.
void LGRRegisterViewMenu::populate(QMenu* menu)
{
    m_menu = menu;
    // The tag is read from the item when it is triggered, not when it is connected.
    const auto act = [this](QAction* item, void (LGRRegisterViewMenu::*operation)(int)) {
        connect(item, &QAction::triggered, this, [this, item, operation] { (this->*operation)(item->data().toInt()); });
    };
    act(addItem(menu, tr("Entries"), 1, true), &LGRRegisterViewMenu::viewMenu);
    act(addItem(menu, tr("Reconcile"), 2, true), &LGRRegisterViewMenu::viewMenu);
    act(addItem(menu, tr("Schedules"), 3, true), &LGRRegisterViewMenu::viewMenu);
    act(addItem(menu, tr("Account Summary"), 4, true), &LGRRegisterViewMenu::viewMenu);
    menu->addSeparator();
    m_columns = menu->addMenu(tr("Columns"));
    m_sortBy = menu->addMenu(tr("Sort By"));
    // Column tags must run from 0 without gaps, since the first tag without a column ends the loop
    // and would cut off the columns after it. Both submenus use the same tag for the same column.
    for (int tag = 0; LGRRegisterColumnOfMenuTag(tag); ++tag) {
        const QString title = LGRAccountEntryOutlineViewController::titleForColumnIdentifier(identifierOfTag(tag));
        act(addItem(m_columns, title, tag, true), &LGRRegisterViewMenu::viewMenu_Columns);
        act(addItem(m_sortBy, title, tag, true), &LGRRegisterViewMenu::viewMenu_SortBy);
    }
    m_columns->addSeparator();
    // viewMenu_Columns tries a tag as a column first, so 100 and 101 must stay outside the column
    // tags.
    act(addItem(m_columns, tr("Fit Columns to Window"), 100), &LGRRegisterViewMenu::viewMenu_Columns);
    act(addItem(m_columns, tr("Reset Columns…"), 101), &LGRRegisterViewMenu::viewMenu_Columns);
    menu->addSeparator();
    act(addItem(menu, tr("Expand All Split Entries"), 20), &LGRRegisterViewMenu::viewMenu);
    act(addItem(menu, tr("Collapse All Split Entries"), 21), &LGRRegisterViewMenu::viewMenu);
    menu->addSeparator();
    m_searchOptions = menu->addMenu(tr("Search Options"));
    LGRRegisterSearch::addQuickFilterItems(m_searchOptions);
    // The quick filter items lie directly in this menu or one submenu down, so two levels are
    // connected. The cancel item is added after the loop on purpose: it has no tag, and its data
    // would reach Filter_Menu as 0.
    for (QAction* item : m_searchOptions->actions()) {
        const auto connectItem = [this](QAction* each) {
            if (!each->menu() && !each->isSeparator())
                connect(each, &QAction::triggered, this, [this, each] {
                    if (m_search)
                        m_search->Filter_Menu(each->data().toInt());
                });
        };
        connectItem(item);
        if (item->menu())
            for (QAction* child : item->menu()->actions())
                connectItem(child);
    }
    m_searchOptions->addSeparator();
    QAction* cancel = m_searchOptions->addAction(tr("Cancel Quick Filter"));
    connect(cancel, &QAction::triggered, this, [this] {
        if (m_search)
            m_search->filter_Cancel_MenuItem();
    });
    m_accountsList = menu->addMenu(tr("Accounts List"));
    QAction* hidden = addItem(m_accountsList, tr("Show Hidden Accounts"), 10);
    connect(hidden, &QAction::triggered, this, [this] { toggleHiddenAccounts(); });

    // Marks are worked out on opening, so code that changes the mode or the columns need not tell
    // the menu. Qt flips a checkable item's mark when it is chosen, even if the command then does
    // nothing, and the next opening puts that right.
    for (QMenu* each : { menu, m_columns.data(), m_sortBy.data(), m_searchOptions.data(), m_accountsList.data() })
        connect(each, &QMenu::aboutToShow, this, [this, each] { menuNeedsUpdate(each); });
}

// Gives -1 for the all-accounts list, otherwise the shown tab, which callers compare with
// LGRRegisterMode.
int LGRRegisterViewMenu::modeTag() const
{
    // No list shown at all (the schedules or a summary) is no all-accounts list, even before that list was ever made.
    const auto* current = m_controller.currentOutlineViewController();
    if (current && current == m_controller.allAccountsOutlineViewController())
        return -1;
    return m_controller.controls()->shownTab();
}

void LGRRegisterViewMenu::menuNeedsUpdate(QMenu* menu)
{
    if (menu == m_columns) {
        ViewMenu_Columns_Populate();
    } else if (menu == m_sortBy) {
        ViewMenu_SortBy_Populate();
    } else if (menu == m_searchOptions) {
        if (m_search)
            m_search->syncViewSearchOptionsMenu(menu);
    } else if (menu == m_accountsList) {
        retitleHiddenAccountsItem();
    } else if (menu == m_menu) {
        // The mode items are tagged one above their mode: mode 0 marks tag 1, Entries. The
        // all-accounts list gives -1 + 1 = 0, a tag that none of the checkable items here has, so
        // no mode is marked.
        const int mode = modeTag();
        for (QAction* item : m_menu->actions())
            if (item->isCheckable())
                item->setChecked(item->data().toInt() == mode + 1);
    }
}

void LGRRegisterViewMenu::viewMenu(int tag)
{
    switch (tag) {
    case 1:
        m_controller.EntryTab_Enter();
        break;
    case 2:
        m_controller.Reconcile_Enter();
        break;
    case 3:
        m_controller.ScheduleTab_Enter();
        break;
    case 4:
        // The summary tab belongs to the reports: the window enters it when the controller announces the mode.
        m_controller.accountModeControlSelected(LGRRegisterMode::summary);
        break;
    case 20:
        setExpandedForEntries(true);
        break;
    case 21:
        setExpandedForEntries(false);
        break;
    default:
        break;
    }
}

// A column tag shows or hides that column; 100 and 101 are commands. The early returns leave the
// layout and the changed mark on the preferences untouched.
void LGRRegisterViewMenu::viewMenu_Columns(int tag)
{
    LGRAccountEntryOutlineViewController* list = m_controller.currentOutlineViewController();
    if (!list || !list->outlineView())
        return;
    const QString identifier = identifierOfTag(tag);
    if (!identifier.isEmpty()) {
        // The menu offers the same columns for every list, so a list may lack the chosen one.
        if (list->columnForIdentifier(identifier) < 0)
            return;
        if (!list->showsColumn(identifier)) {
            list->showColumnWithIdentifier(identifier);
        } else if (list->shownColumnIdentifiers().size() > 1) {
            // The last shown column stays: a list without columns could not be sorted or shown again.
            const bool sorted = list->highlightedColumnIdentifier() == identifier;
            // If the hidden column was the sorted one, the first column still shown takes over.
            // With date and amount shown in that order and date sorted, hiding date clicks amount.
            // The size check above guarantees that one is left.
            list->hideColumnWithIdentifier(identifier);
            if (sorted)
                list->clickedTableColumn(list->shownColumnIdentifiers().value(0));
        }
    } else if (tag == 100) {
        ViewMenu_GatherColumns();
    } else if (tag == 101) {
        ViewMenu_ResetColumns();
    }
    // The room is shared anew with the columns as they stand now, the divider's place too.
    if (LGRRegisterControls* controls = m_controller.controls())
        controls->layout()->renew();
    m_controller.setAccountPreferencesChanged(true);
}

// A column that is not shown cannot be chosen for sorting. Choosing the column already sorted is
// passed on too, and the list decides what that means.
void LGRRegisterViewMenu::viewMenu_SortBy(int tag)
{
    LGRAccountEntryOutlineViewController* list = m_controller.currentOutlineViewController();
    const QString identifier = identifierOfTag(tag);
    if (!list || identifier.isEmpty() || !list->showsColumn(identifier))
        return;
    list->clickedTableColumn(identifier);
}

void LGRRegisterViewMenu::ViewMenu_Columns_Populate()
{
    if (!m_columns)
        return;
    const int mode = modeTag();
    LGRAccountEntryOutlineViewController* list = m_controller.currentOutlineViewController();
    for (QAction* item : m_columns->actions()) {
        if (!item->isCheckable())
            continue;
        // The all-accounts list counts as a register list here, unlike in
        // ViewMenu_SortBy_Populate. In the schedules and the summary every column is unmarked.
        const bool registerList = mode == -1 || mode == LGRRegisterMode::entries || mode == LGRRegisterMode::reconcile;
        item->setChecked(registerList && list && list->showsColumn(identifierOfTag(item->data().toInt())));
    }
}

void LGRRegisterViewMenu::ViewMenu_SortBy_Populate()
{
    if (!m_sortBy)
        return;
    // Cleared before the mode is looked at, so that no old mark survives where none is set, as in
    // the all-accounts list.
    for (QAction* item : m_sortBy->actions())
        item->setChecked(false);
    const int mode = modeTag();
    if (mode != LGRRegisterMode::entries && mode != LGRRegisterMode::reconcile)
        return;
    LGRAccountEntryOutlineViewController* list = m_controller.currentOutlineViewController();
    const QString sorted = list ? list->highlightedColumnIdentifier() : QString();
    // Only membership in sortOrder counts, not the position. It also ensures that the column
    // lookup is dereferenced only for a listed identifier. With no list, or any other sorted
    // column, the mark falls on dateModified. The column's enum value serves as the menu tag.
    const int tag = sortOrder.contains(sorted) ? static_cast<int>(*LGRRegisterColumnOf(sorted))
                                               : static_cast<int>(LGRRegisterColumn::dateModified);
    for (QAction* item : m_sortBy->actions())
        if (item->data().toInt() == tag)
            item->setChecked(true);
}

void LGRRegisterViewMenu::ViewMenu_ResetColumns()
{
    LGRAccountEntryOutlineViewController* list = m_controller.currentOutlineViewController();
    if (!list || !list->outlineView())
        return;
    QKAlert alert(QString(), tr("Are you sure you want to reset this view's columns?"),
        tr("This action can't be undone."), VELMNSImageAdditions::imageNamed(QStringLiteral("alert_icon")),
        { tr("OK"), tr("Cancel") });
    // The string is the Escape character, so that key cancels.
    alert.buttonAtIndex(1)->setKeyEquivalent(QStringLiteral("\033"));
    // Points to a local object, so it is set only while the sheet runs and cleared before either
    // way out.
    m_alert = &alert;
    const int answer = alert.runAsSheetForWindow(m_controller.window());
    m_alert = nullptr;
    // Buttons count from 0, so any answer but OK leaves the columns alone.
    if (answer != 0)
        return;
    LGRAccountEntryOutlineView* view = list->outlineView();
    view->restoreDefaultTableColumns();
    LGRColumnWidths::forgetPersonWidths(view->header());
    // The tree column is given by logical index, and logicalIndex(0) is the section standing first
    // on screen. This must follow the restoring of the columns, which may change which one that
    // is.
    view->setTreePosition(view->header()->logicalIndex(0));
    list->storeViewInPreferences();
}

// Only forgets and stores the widths; the new sharing out happens when viewMenu_Columns renews the
// layout afterwards.
void LGRRegisterViewMenu::ViewMenu_GatherColumns()
{
    LGRAccountEntryOutlineViewController* list = m_controller.currentOutlineViewController();
    // The columns go back to sharing the window's width by what they hold, the widths the person gave them let go.
    if (list && list->outlineView()) {
        LGRColumnWidths::forgetPersonWidths(list->outlineView()->header());
        list->storeViewInPreferences();
    }
}

// Works on the list of the current mode and does nothing in the schedules or the summary.
void LGRRegisterViewMenu::setExpandedForEntries(bool expand)
{
    LGRAccountEntryOutlineViewController* list = nullptr;
    const int mode = modeTag();
    if (mode == -1)
        list = m_controller.allAccountsOutlineViewController();
    else if (mode == LGRRegisterMode::entries)
        list = m_controller.entryOutlineViewController();
    else if (mode == LGRRegisterMode::reconcile)
        list = m_controller.reconcileOutlineViewController();
    LGRAccountEntryOutlineView* view = list ? list->outlineView() : nullptr;
    if (!view)
        return;
    const QList<LGRRegisterItem> selected = list->selection();
    // Entry by entry, so that each change reaches the window's recording of the expanded state.
    for (qsizetype position = 0; position < list->entries().size(); ++position) {
        const QModelIndex index = list->indexForEntryPosition(position);
        // Entries without children, or already in the wanted state, are skipped, so only real
        // changes are announced.
        if (!list->hasChildren(index) || view->isExpanded(index) == expand)
            continue;
        expand ? view->expand(index) : view->collapse(index);
    }
    // The selection taken before the loop is put back only after expanding; collapsing just
    // repaints.
    if (expand)
        list->selectItems(selected);
    else
        view->viewport()->update();
    // Animation is off only while the selection is centred, then returns to whatever it was.
    const bool animated = view->isAnimated();
    view->setAnimated(false);
    QKNSTableViewAdditions::centerSelectionInVisibleArea(view);
    view->setAnimated(animated);
}

void LGRRegisterViewMenu::toggleHiddenAccounts()
{
    m_controller.toggleHiddenAccounts();
    retitleHiddenAccountsItem();
}

// The title names what the next choice will do: while hidden accounts are shown, it offers to hide
// them.
void LGRRegisterViewMenu::retitleHiddenAccountsItem()
{
    if (!m_accountsList)
        return;
    for (QAction* item : m_accountsList->actions())
        if (item->data().toInt() == 10)
            item->setText(m_controller.showHiddenAccounts() ? tr("Hide Hidden Accounts") : tr("Show Hidden Accounts"));
}
