// The register's menus: its items in the application's Entry, Schedule, Summary, Window and File menus, validated as
// each menu opens and before each shortcut fires, and the Sync command.
#include "registerwindow/LGRRegisterWindow.h"
#include "register/accounts/LGRAccountCommands.h"

#include "document/LGRAccountsDocument.h"
#include "interface/views/QKDrawer.h"
#include "interface/views/VELMProgressWindow.h"
#include "register/schedules/LGRScheduleTableView.h"
#include "interface/controls/QKSegmentedControl.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountFolder.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRRegisterControls.h"
#include "register/schedules/LGRScheduleTableModel.h"
#include "register/LGRDocumentLock.h"
#include "register/LGRRegisterSearch.h"
#include "register/LGRRegisterViewMenu.h"
#include "register/LGRRegisterEntrySheets.h"
#include "register/schedules/LGRScheduleSheets.h"
#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGREntrySheetsController.h"
#include "output/LGRAccountEntryPrintView.h"
#include "output/LGRFileMenuCommands.h"
#include "import/preview/LGRImportPreviewController.h"
#include "import/previewwindows/LGRImportPreviewWindow.h"
#include "import/previewwindows/LGRImportPreviewWindows.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "model/recurring/LGRFilter.h"
#include <QHeaderView>
#include "register/accounts/LGRAccountsDrawerDragDrop.h"
#include "register/accounts/LGRFolderSheets.h"
#include "register/accounts/LGROptionsSheet.h"
#include "register/sheets/LGRReconcileTabController.h"
#include "foundation/QKErrorController.h"
#include "sync/LGRSyncReload.h"
#include "sync/windows/LGRSyncWindows.h"
#include "register/LGRRegisterMode.h"

#include <QAction>
#include <QSet>
#include <QPushButton>
#include <QMenu>
#include <QStackedWidget>

namespace {

// The shell's menus tell items apart by this property, the register's validator by the kit's item tag.
void setTags(QAction* item, int tag)
{
    item->setProperty("tag", tag);
    LGRMenuValidator::setTagOfAction(item, tag);
}

// The preview runs as a window of its own over the register: when it ends, the register takes up again.
class RegisterPreviewInterface : public LGRImportPreviewWindowInterface {
public:
    RegisterPreviewInterface(QWidget* parent, std::function<void()> ended)
        : LGRImportPreviewWindowInterface(parent)
        , m_ended(std::move(ended))
    {
    }
    int32_t runModal(LGRImportPreviewController& preview) override
    {
        const int32_t answer = LGRImportPreviewWindowInterface::runModal(preview);
        if (m_ended)
            m_ended();
        return answer;
    }

private:
    std::function<void()> m_ended;
};

} // namespace

void LGRRegisterWindow::importPreviewDidEnd()
{
    // Validated while the preview held the application, the File items would stay disabled until the window was
    // clicked: the window is made active again and the items are given back (each asks afresh before it acts).
    if (QWidget* window = m_window) {
        window->raise();
        window->activateWindow();
    }
    for (const char* name : { "sync_MenuItem", "pageSetup_MenuItem", "print_MenuItem", "reveal_MenuItem" })
        if (QAction* item = m_actions.value(QLatin1String(name)))
            item->setEnabled(true);
}

QAction* LGRRegisterWindow::addMenuItem(
    QMenu* menu, LGRMenu kind, const QString& name, const QString& title, int tag, std::function<void()> perform)
{
    // Items outside the register's menus belong to the window, so the shell asks the window about them.
    auto* item = menu ? new QAction(title, menu) : new QAction(title, this);
    item->setObjectName(name);
    setTags(item, tag);
    connect(item, &QAction::triggered, this, [perform = std::move(perform)] {
        if (perform)
            perform();
    });
    if (menu)
        menu->addAction(item);
    m_actions.insert(name, item);
    m_actionKinds.insert(name, { kind, tag });
    m_addedItems.append(item);
    return item;
}

void LGRRegisterWindow::addOwnMenu(QMenu* menu, LGRMenu kind)
{
    m_validator->addMenu(menu, kind);
    // Items stay enabled while their menu is closed so that their shortcuts reach the validator, which asks afresh;
    // the shell's own pass may have disabled them while the menu was open.
    connect(menu, &QMenu::aboutToHide, this, [menu] {
        for (QAction* item : menu->actions())
            if (!item->isSeparator() && !item->menu())
                item->setEnabled(true);
    });
}

void LGRRegisterWindow::buildMenus()
{
    m_validator = new LGRMenuValidator([this] { return menuValidationState(); }, this);
    const auto shellMenu = [this](const QString& name, const QString& title) -> QMenu* {
        if (QMenu* menu = m_services.menuNamed ? m_services.menuNamed(name) : nullptr)
            return menu;
        // Without the application's menus (tools, some tests) the register keeps menus of its own.
        auto* own = new QMenu(title);
        own->setObjectName(name);
        m_ownMenus.append(own);
        return own;
    };
    LGRAccountsDocumentController* c = m_controller;

    // Entry menu.
    QMenu* entry = shellMenu(QStringLiteral("entryMenu"), tr("Entry"));
    addOwnMenu(entry, LGRMenu::entry);
    addMenuItem(entry, LGRMenu::entry, QStringLiteral("depositEntry_MenuItem"), tr("New Deposit..."), 0,
        [c] { c->Entry_Deposit(false); });
    addMenuItem(entry, LGRMenu::entry, QStringLiteral("debitEntry_MenuItem"), tr("New Debit..."), 1,
        [c] { c->Entry_Debit(false); });
    addMenuItem(entry, LGRMenu::entry, QStringLiteral("transferInEntry_MenuItem"), tr("New Transfer In..."), 2,
        [c] { c->Entry_Deposit(true); });
    addMenuItem(entry, LGRMenu::entry, QStringLiteral("transferOutEntry_MenuItem"), tr("New Transfer Out..."), 3,
        [c] { c->Entry_Debit(true); });
    m_addedItems.append(entry->addSeparator());
    addMenuItem(entry, LGRMenu::entry, QStringLiteral("editEntry_MenuItem"), tr("Change Entry..."), 10,
        [c] { c->Entry_Edit(); });
    addMenuItem(entry, LGRMenu::entry, QStringLiteral("deleteEntry_MenuItem"), tr("Remove Entry"), 11,
        [c] { c->Entry_Delete(); });
    addMenuItem(entry, LGRMenu::entry, QStringLiteral("duplicateEntry_MenuItem"), tr("Duplicate Entry"), 12,
        [c] { c->Entry_Duplicate(); });
    // One entry of an account's register or reconcile list: the schedule needs the account it belongs to.
    addMenuItem(entry, LGRMenu::entry, QStringLiteral("entryToSchedule_MenuItem"), tr("New Schedule from Entry..."),
        34, [c] { c->Entry_EntryToSchedule(); });
    addMenuItem(entry, LGRMenu::entry, QStringLiteral("selectTodaysEntry_MenuItem"), tr("Select Today's Entry"), 33,
        [c] { c->selectFirstEntryWithTodaysDate(); });
    m_addedItems.append(entry->addSeparator());
    auto* mark = new QMenu(tr("Mark"));
    mark->setObjectName(QStringLiteral("entryMenu_Mark_Menu"));
    m_ownMenus.append(mark);
    addOwnMenu(mark, LGRMenu::entry);
    m_addedItems.append(entry->addMenu(mark));
    // The whole selection at once: resolved when any of it is not, and it stays selected.
    addMenuItem(mark, LGRMenu::entry, QStringLiteral("resolveEntry_MenuItem"), tr("As Resolved"), 41,
        [this] { m_reconcile->Entry_ReconcileToggle(); });
    addMenuItem(mark, LGRMenu::entry, QStringLiteral("taxDeductibleEntry_MenuItem"), tr("As Tax-Deductible"), 42,
        [c] { c->Entry_TaxDeductibleToggle(); });
    addMenuItem(mark, LGRMenu::entry, QStringLiteral("voidEntry_MenuItem"), tr("As Void"), 43, [c] { c->Entry_Void(); });
    QMenu* types = c->entryMenu_Types_Menu();
    types->setObjectName(QStringLiteral("entryMenu_Types_Menu"));
    m_validator->addMenu(types, LGRMenu::entryTypes);
    m_addedItems.append(entry->addMenu(types));
    connect(types, &QMenu::triggered, this, [c](QAction* item) { c->entryMenu_Types_Action(item); });
    QMenu* categories = c->entryMenu_Categories_Menu();
    categories->setObjectName(QStringLiteral("entryMenu_Categories_Menu"));
    m_validator->addMenu(categories, LGRMenu::entryCategories);
    m_addedItems.append(entry->addMenu(categories));
    connect(categories, &QMenu::triggered, this, [c](QAction* item) { c->entryMenu_Categories_Action(item); });
    auto* speak = new QMenu(tr("Speech"));
    speak->setObjectName(QStringLiteral("entryMenu_Speak_Menu"));
    m_ownMenus.append(speak);
    addOwnMenu(speak, LGRMenu::entrySpeak);
    m_addedItems.append(entry->addMenu(speak));
    addMenuItem(speak, LGRMenu::entrySpeak, QStringLiteral("speakEntry_MenuItem"), tr("Speak Entry"), 30,
        [c] { c->SpeakEntry(); });
    addMenuItem(speak, LGRMenu::entrySpeak, QStringLiteral("speakEntries_MenuItem"), tr("Speak Entries"), 31,
        [c] { c->StartSpeakingEntries(); });
    addMenuItem(speak, LGRMenu::entrySpeak, QStringLiteral("speakAllEntries_MenuItem"), tr("Speak All Entries"), 32,
        [c] { c->SpeakEntries(); });

    // Schedule menu.
    QMenu* schedule = shellMenu(QStringLiteral("scheduleMenu"), tr("Schedule"));
    addOwnMenu(schedule, LGRMenu::schedule);
    addMenuItem(schedule, LGRMenu::schedule, QStringLiteral("schedule_Deposit_MenuItem"),
        tr("New Scheduled Deposit..."), 0, [this] { Schedule_Deposit(false); });
    addMenuItem(schedule, LGRMenu::schedule, QStringLiteral("schedule_Debit_MenuItem"), tr("New Scheduled Debit..."),
        1, [this] { Schedule_Debit(false); });
    addMenuItem(schedule, LGRMenu::schedule, QStringLiteral("schedule_TransferIn_MenuItem"),
        tr("New Scheduled Transfer In..."), 2, [this] { Schedule_Deposit(true); });
    addMenuItem(schedule, LGRMenu::schedule, QStringLiteral("schedule_TransferOut_MenuItem"),
        tr("New Scheduled Transfer Out..."), 3, [this] { Schedule_Debit(true); });
    m_addedItems.append(schedule->addSeparator());
    addMenuItem(schedule, LGRMenu::schedule, QStringLiteral("schedule_Edit_MenuItem"), tr("Change Schedule..."), 4,
        [this] { Schedule_Edit(); });
    addMenuItem(schedule, LGRMenu::schedule, QStringLiteral("schedule_Duplicate_MenuItem"), tr("Duplicate Schedule"),
        5, [this] { Schedule_Duplicate(); });
    addMenuItem(schedule, LGRMenu::schedule, QStringLiteral("schedule_Delete_MenuItem"), tr("Remove Schedule..."), 6,
        [this] { Schedule_Delete(); });
    m_addedItems.append(schedule->addSeparator());
    addMenuItem(schedule, LGRMenu::schedule, QStringLiteral("schedule_ScheduledEntries_MenuItem"),
        tr("Scheduled Entries..."), 7, [this] { Schedule_ScheduledEntries(); });

    // Summary menu: the commands of the summary tab shown.
    QMenu* summary = shellMenu(QStringLiteral("summaryMenu"), tr("Summary"));
    addOwnMenu(summary, LGRMenu::summary);
    const auto summaryTab = [this]() -> LGRSummariesTab* {
        LGRSummariesTab* all = allAccountsSummariesTab();
        return all && m_controls->mainTabView()->currentWidget() == all ? all : m_summaries.data();
    };
    addMenuItem(summary, LGRMenu::summary, QStringLiteral("summary_New_MenuItem"), tr("New Summary..."), 0,
        [this, summaryTab] {
            // A new summary is made in the summary mode, where its report shows.
            if (summaryTab() == m_summaries && m_controls->selectedMode() != LGRRegisterMode::summary)
                m_controller->accountModeControlSelected(3);
            if (LGRSummariesTab* tab = summaryTab())
                tab->newSummary();
        });
    addMenuItem(summary, LGRMenu::summary, QStringLiteral("summary_Duplicate_MenuItem"), tr("Duplicate Summary"), 1,
        [summaryTab] {
            if (LGRSummariesTab* tab = summaryTab())
                tab->duplicateSummary();
        });
    addMenuItem(summary, LGRMenu::summary, QStringLiteral("summary_Edit_MenuItem"), tr("Summary Options..."), 2,
        [summaryTab] {
            if (LGRSummariesTab* tab = summaryTab())
                tab->editSummary();
        });
    addMenuItem(summary, LGRMenu::summary, QStringLiteral("summary_Remove_MenuItem"), tr("Remove Summary"), 3,
        [summaryTab] {
            if (LGRSummariesTab* tab = summaryTab())
                tab->removeSummary();
        });
    addMenuItem(summary, LGRMenu::summary, QStringLiteral("summary_Print_MenuItem"), tr("Print Summary..."), 4,
        [summaryTab] {
            if (LGRSummariesTab* tab = summaryTab())
                tab->printSummary();
        });

    // Window menu: the accounts drawer.
    QMenu* windowMenu = shellMenu(QStringLiteral("windowMenu"), tr("Window"));
    addOwnMenu(windowMenu, LGRMenu::window);
    addMenuItem(windowMenu, LGRMenu::window, QStringLiteral("toggleAccountsDrawer_MenuItem"), tr("Show Accounts"), 1,
        [c] { c->toggleAccountsDrawer(); });

    // Edit > Find: Find... takes the keys to the search field of the list shown (the register's entries when
    // another tab shows), by Ctrl+F as everywhere on this desktop.
    QMenu* find = shellMenu(QStringLiteral("find_Menu"), tr("Find"));
    addOwnMenu(find, LGRMenu::find);
    addMenuItem(find, LGRMenu::find, QStringLiteral("find_MenuItem"), tr("Find..."), 1,
        [c] {
            if (LGRRegisterSearch* search = c->registerSearch())
                search->find_MenuItem(1);
        })
        ->setShortcut(QKeySequence::Find);

    buildViewMenu();
    buildAccountMenu();

    // File menu: Sync, validated as the File menu's tag 50 (the rest of that menu is the shell's).
    QMenu* file = shellMenu(QStringLiteral("file_Menu"), tr("File"));
    QAction* syncItem = addMenuItem(nullptr, LGRMenu::file, QStringLiteral("sync_MenuItem"), tr("Sync..."), 50,
        [this] { sync(); });
    QAction* before = nullptr;
    if (QMenu* exportMenu = m_services.menuNamed ? m_services.menuNamed(QStringLiteral("export_Menu")) : nullptr)
        before = exportMenu->menuAction();
    file->insertAction(before, syncItem);
    m_validator->addAction(syncItem, LGRMenu::file);
    buildFileCommands(file);

    // The entry-detail boxes of the four sheets follow the matching-items preferences.
    QList<QKComboBoxCell*> boxes;
    const auto add = [&boxes](LGREntrySheet* sheet) {
        if (sheet)
            boxes << sheet->Party_Box << sheet->Category_Box << sheet->Description_Box;
    };
    for (LGREntrySheetsController* sheets : { m_entrySheets ? m_entrySheets->sheets() : nullptr,
             m_scheduleSheets ? &m_scheduleSheets->entrySheets() : nullptr }) {
        if (!sheets)
            continue;
        add(sheets->depositSheet);
        add(sheets->debitSheet);
    }
    c->setEntryDetailComboBoxes(boxes);
}

void LGRRegisterWindow::buildFileCommands(QMenu* file)
{
    LGRDocumentSaving* saving = m_services.saving ? m_services.saving() : nullptr;
    if (!saving)
        return;
    LGRAccountsDocumentController* c = m_controller;
    LGRFileMenuHooks hooks;
    hooks.currentAccount = [c] { return c->currentAccount(); };
    hooks.entryListInFront = [this, c]() -> std::optional<LGRFileMenuEntryList> {
        LGRAccountEntryOutlineViewController* list = c->currentOutlineViewController();
        const int mode = m_controls->selectedMode();
        const bool all = list == c->allAccountsOutlineViewController();
        if (!list || !list->outlineView() || (!all && mode != LGRRegisterMode::entries && mode != LGRRegisterMode::reconcile))
            return std::nullopt;
        LGRFileMenuEntryList shown;
        shown.kind = all ? LGRFileMenuEntryList::AllAccounts
            : mode == LGRRegisterMode::reconcile ? LGRFileMenuEntryList::Reconcile
                         : LGRFileMenuEntryList::Register;
        shown.entries = list->entries();
        shown.tableFont = LGRAccountsDocumentController::regularTableFont();
        // The columns as the list shows them: in their on-screen order, hidden ones left out.
        const QHeaderView* header = list->outlineView()->header();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (header->isSectionHidden(logical))
                continue;
            const QString identifier = list->columnIdentifiers().value(logical);
            LGRPrintTableColumn column;
            column.identifier = identifier;
            column.title = LGRAccountEntryOutlineViewController::titleForColumnIdentifier(identifier);
            column.headerFont = header->font();
            const bool figures = identifier == QLatin1String("amount") || identifier == QLatin1String("balance");
            column.alignment = figures ? Qt::AlignRight : Qt::AlignLeft;
            column.headerAlignment = column.alignment;
            shown.columns.append(column);
        }
        if (const auto account = c->currentAccount(); account && !all) {
            shown.smartFolder = account->smartFolder();
            shown.listFilter = mode == LGRRegisterMode::reconcile ? account->reconcileFilter() : account->entryFilter();
        }
        shown.filteredBalance = c->FilteredBalance();
        return shown;
    };
    hooks.summaryInFront = [this, c] {
        return m_controls->selectedMode() == LGRRegisterMode::summary && m_controls->mainTabView()->currentWidget() == m_summaries;
    };
    hooks.printSummary = [this] {
        if (m_summaries)
            m_summaries->printSummary();
    };
    hooks.sync = [this] { sync(); };
    hooks.sheetIsUp = [this] { return m_window && m_window->hasAttachedSheet(); };
    hooks.refresh = [this, c](bool entriesChanged) {
        c->entryMenu_Categories_Menu_Populate();
        if (entriesChanged) {
            if (const auto account = c->currentAccount())
                c->selectAccount(account);
        }
        if (m_reconcile)
            m_reconcile->Reconcile_UpdateBalances();
        c->AccountsList_Redraw();
    };
    m_previewInterface = std::make_unique<RegisterPreviewInterface>(m_window, [this] { importPreviewDidEnd(); });
    m_previewRunner = std::make_unique<LGRImportPreviewRunner>(m_previewInterface.get());
    hooks.importPreview = m_previewRunner.get();
    m_fileCommands = new LGRFileMenuCommands(*saving, m_window, std::move(hooks));
    m_fileCommands->setParent(this);
    LGRFileMenuCommands* commands = m_fileCommands;

    QAction* before = nullptr;
    if (QMenu* exportMenu = m_services.menuNamed ? m_services.menuNamed(QStringLiteral("export_Menu")) : nullptr)
        before = exportMenu->menuAction();
    const auto fileItem = [&](const QString& name, const QString& title, int tag, const QKeySequence& keys) {
        QAction* item = addMenuItem(nullptr, LGRMenu::file, name, title, tag, [commands, tag] { commands->fileMenu(tag); });
        item->setShortcut(keys);
        file->insertAction(before, item);
        m_validator->addAction(item, LGRMenu::file);
    };
    fileItem(QStringLiteral("pageSetup_MenuItem"), tr("Page Setup..."), LGRFileMenuCommands::PageSetup, {});
    fileItem(QStringLiteral("print_MenuItem"), tr("Print..."), LGRFileMenuCommands::Print, QKeySequence::Print);
    fileItem(QStringLiteral("reveal_MenuItem"), tr("Show in File Manager"), LGRFileMenuCommands::Reveal, {});
    if (QMenu* exportMenu = m_services.menuNamed ? m_services.menuNamed(QStringLiteral("export_Menu")) : nullptr) {
        addMenuItem(exportMenu, LGRMenu::exportMenu, QStringLiteral("export_QIF_MenuItem"), tr("QIF File..."),
            LGRFileMenuCommands::ExportQIF, [commands] { commands->exportMenu(LGRFileMenuCommands::ExportQIF); });
        addMenuItem(exportMenu, LGRMenu::exportMenu, QStringLiteral("export_Text_MenuItem"), tr("Text File..."),
            LGRFileMenuCommands::ExportText, [commands] { commands->exportMenu(LGRFileMenuCommands::ExportText); });
    }
    if (QMenu* importMenu = m_services.menuNamed ? m_services.menuNamed(QStringLiteral("import_Menu")) : nullptr) {
        const QList<std::pair<int, QString>> imports = { { LGRFileMenuCommands::ImportQIF, tr("QIF File...") },
            { LGRFileMenuCommands::ImportText, tr("Delimited Text File...") },
            { LGRFileMenuCommands::ImportOFX, tr("OFX File...") },
            { LGRFileMenuCommands::ImportQEM, tr("Quicken Essentials File...") },
            { LGRFileMenuCommands::ImportQuicken, tr("Quicken File...") } };
        for (const auto& [tag, title] : imports) {
            const int importTag = tag;
            addMenuItem(importMenu, LGRMenu::importMenu, QStringLiteral("import_%1_MenuItem").arg(tag), title, tag,
                [commands, importTag] { commands->importMenu(importTag); });
        }
    }
    // A file dropped on the lists is imported into the account shown.
    connect(c, &LGRAccountsDocumentController::importFileDropped, this,
        [commands](const QString& path) { commands->acceptFileDrop({ path }); });
}

void LGRRegisterWindow::backupDocument()
{
    if (m_fileCommands)
        m_fileCommands->backup();
}

std::optional<QString> LGRRegisterWindow::chooseSaveAsPath(const QString& suggestedPath)
{
    if (!m_fileCommands)
        return LGRDocumentWindowContent::chooseSaveAsPath(suggestedPath);
    return m_fileCommands->chooseSaveAsPath(suggestedPath);
}

void LGRRegisterWindow::buildViewMenu()
{
    // The register's View items (modes, columns, sort, split entries, search options) live in a menu of its own
    // and are lent to the application's View menu in place of its empty submenus, so that each window brings its
    // own and takes them back when it goes.
    auto* items = new QMenu(tr("View"));
    items->setObjectName(QStringLiteral("register_View_Menu"));
    m_ownMenus.append(items);
    m_controller->attachViewParts(items);
    // The submenus are validated as the View menu's own: columns and sorting need a register list of an account (or
    // the all-accounts list), the search options a register list.
    if (LGRRegisterViewMenu* parts = m_controller->registerViewMenu()) {
        m_validator->addMenu(parts->columnsMenu(), LGRMenu::viewColumns);
        m_validator->addMenu(parts->sortByMenu(), LGRMenu::viewSortBy);
        if (QMenu* options = parts->searchOptionsMenu()) {
            m_validator->addMenu(options, LGRMenu::viewSearchOptions);
            for (QAction* item : options->actions())
                if (item->menu())
                    m_validator->addMenu(item->menu(), LGRMenu::viewSearchOptions);
        }
    }
    QMenu* view = m_services.menuNamed ? m_services.menuNamed(QStringLiteral("view_Menu")) : nullptr;
    m_validator->addMenu(view ? view : items, LGRMenu::view);
    if (!view)
        return;
    for (const char* name : { "view_Columns_Menu", "view_SortBy_Menu", "view_SearchOptions_Menu" }) {
        QMenu* empty = m_services.menuNamed(QLatin1String(name));
        if (empty && empty->menuAction()->isVisible()) {
            empty->menuAction()->setVisible(false);
            m_hiddenShellItems.append(empty->menuAction());
        }
    }
    QAction* separator = view->addSeparator();
    m_addedItems.append(separator);
    // The lent mode items are shown in the application's View menu, never in their own: their check marks follow the
    // mode each time that menu opens.
    if (LGRRegisterViewMenu* lent = m_controller->registerViewMenu())
        connect(view, &QMenu::aboutToShow, lent, [lent] { lent->menuNeedsUpdate(lent->menu()); });
    // The application's View menu has its own Accounts List (balances and the hidden accounts): the register's is not
    // lent beside it, and the application's hidden-accounts item takes the register's title.
    QMenu* shellAccountsList = m_services.menuNamed(QStringLiteral("view_AccountsList_Menu"));
    LGRRegisterViewMenu* parts = m_controller->registerViewMenu();
    QMenu* ownAccountsList = parts ? parts->accountsListMenu() : nullptr;
    for (QAction* item : items->actions()) {
        if (shellAccountsList && ownAccountsList && item->menu() == ownAccountsList)
            continue;
        view->addAction(item);
        m_lentItems.append({ view, item });
    }
    if (shellAccountsList)
        connect(shellAccountsList, &QMenu::aboutToShow, this, [this, shellAccountsList] {
            for (QAction* item : shellAccountsList->actions())
                if (item->objectName() == QLatin1String("toggleHiddenAccounts"))
                    item->setText(m_controller->showHiddenAccounts() ? tr("Hide Hidden Accounts")
                                                                      : tr("Show Hidden Accounts"));
        });
}

void LGRRegisterWindow::buildAccountMenu()
{
    QMenu* account = m_services.menuNamed ? m_services.menuNamed(QStringLiteral("account_Menu")) : nullptr;
    if (!account) {
        account = new QMenu(tr("Account"));
        account->setObjectName(QStringLiteral("account_Menu"));
        m_ownMenus.append(account);
    }
    addOwnMenu(account, LGRMenu::account);
    LGRAccountsDocumentController* c = m_controller;
    addMenuItem(account, LGRMenu::account, QStringLiteral("account_Add_MenuItem"), tr("New Account..."), 13,
        [c] { c->Account_Add(); });
    addMenuItem(account, LGRMenu::account, QStringLiteral("account_Edit_MenuItem"), tr("Edit Account..."), 2,
        [c] { c->Account_Edit(); });
    addMenuItem(account, LGRMenu::account, QStringLiteral("account_Remove_MenuItem"), tr("Remove Account..."), 10,
        [c] { c->Account_Remove(); });
    addMenuItem(account, LGRMenu::account, QStringLiteral("account_Lock_MenuItem"), tr("Lock Account"), 60,
        [c] { c->Account_Lock(); });
    m_addedItems.append(account->addSeparator());
    addMenuItem(account, LGRMenu::account, QStringLiteral("reconcileAccount_MenuItem"), tr("Reconcile Account..."),
        30, [this] { m_reconcile->Reconcile_ReconcileAccount(); });
    addMenuItem(account, LGRMenu::account, QStringLiteral("resetUnreconciled_MenuItem"),
        tr("Reset Unreconciled Entries..."), 31, [this] { m_reconcile->Reconcile_ResetUnreconciled(); });
    addMenuItem(account, LGRMenu::account, QStringLiteral("resetReconciled_MenuItem"),
        tr("Reset Reconciled Entries..."), 32, [this] { m_reconcile->Reconcile_ResetReconciled(); });
    m_addedItems.append(account->addSeparator());
    auto* folders = new LGRFolderSheets(c);
    connect(folders, &LGRFolderSheets::documentSmartFolderChosen, c,
        &LGRAccountsDocumentController::selectAllAccountsWithSubAccount);
    addMenuItem(account, LGRMenu::account, QStringLiteral("folder_Add_MenuItem"), tr("New Folder..."), 20,
        [folders] { folders->folder_Add(); });
    addMenuItem(account, LGRMenu::account, QStringLiteral("folder_Edit_MenuItem"), tr("Edit Folder..."), 12,
        [folders] { folders->folder_Edit(); });
    addMenuItem(account, LGRMenu::account, QStringLiteral("folder_Remove_MenuItem"), tr("Remove Folder..."), 22,
        [folders] { folders->subAccount_Remove(); });
    addMenuItem(account, LGRMenu::account, QStringLiteral("smartFolder_Add_MenuItem"), tr("New Smart Folder..."), 16,
        [folders] { folders->smartFolder_Add(); });
    addMenuItem(account, LGRMenu::account, QStringLiteral("smartFolder_Edit_MenuItem"), tr("Edit Smart Folder..."),
        11, [folders] { folders->smartFolder_Edit(); });
    addMenuItem(account, LGRMenu::account, QStringLiteral("smartFolder_Remove_MenuItem"),
        tr("Remove Smart Folder..."), 21, [folders] { folders->subAccount_Remove(); });
    // The drawer's buttons: Edit and Remove act on the account shown, Add's pop-up makes an account, a folder of the
    // account shown or a smart folder. In the all-accounts register Edit edits the smart folder narrowing it, or the
    // whole register's options (the document's), and Remove removes that smart folder, as the Account menu does.
    if (QKDrawer* drawer = m_controls->accountsDrawer()) {
        if (auto* edit = drawer->findChild<QPushButton*>(QStringLiteral("accountsDrawer_Edit_Button")))
            connect(edit, &QPushButton::clicked, this, [this, c, folders] {
                if (c->currentOutlineViewController() != c->allAccountsOutlineViewController())
                    c->Account_Edit();
                else if (c->currentSubAccount().smartFolder)
                    folders->smartFolder_Edit();
                else if (QAction* options = action(QStringLiteral("allAccountsOptions_MenuItem")))
                    options->trigger();
            });
        if (auto* remove = drawer->findChild<QPushButton*>(QStringLiteral("accountsDrawer_Remove_Button")))
            connect(remove, &QPushButton::clicked, this, [c, folders] {
                if (c->currentOutlineViewController() == c->allAccountsOutlineViewController())
                    folders->subAccount_Remove();
                else
                    c->Account_Remove();
            });
        if (auto* add = drawer->findChild<QMenu*>(QStringLiteral("accountsDrawer_Add_Menu"))) {
            addOwnMenu(add, LGRMenu::accountsDrawerAdd);
            addMenuItem(add, LGRMenu::accountsDrawerAdd, QStringLiteral("accountsDrawer_Add_Account_MenuItem"),
                tr("New Account..."), 1, [c] { c->Account_Add(); });
            addMenuItem(add, LGRMenu::accountsDrawerAdd, QStringLiteral("accountsDrawer_Add_Folder_MenuItem"),
                tr("New Folder..."), 2, [folders] { folders->folder_Add(); });
            addMenuItem(add, LGRMenu::accountsDrawerAdd, QStringLiteral("accountsDrawer_Add_SmartFolder_MenuItem"),
                tr("New Smart Folder..."), 3, [folders] { folders->smartFolder_Add(); });
        }
    }
    m_addedItems.append(account->addSeparator());
    addMenuItem(account, LGRMenu::account, QStringLiteral("allAccountsOptions_MenuItem"), tr("Document Options..."),
        15, [this, c] {
            if (!m_optionsSheet)
                m_optionsSheet = new LGROptionsSheet(c);
            m_optionsSheet->allAccountsOptions_Edit();
        });
    addMenuItem(account, LGRMenu::account, QStringLiteral("lockDocument_MenuItem"), tr("Lock Document"), 14,
        [this] { m_lock->lock(); });
    m_addedItems.append(account->addSeparator());
    // The register of every account together, with the document's smart folders.
    addMenuItem(account, LGRMenu::account, QStringLiteral("allAccounts_MenuItem"), tr("All Accounts"), 70,
        [c] { c->selectAllAccountsWithSubAccount(nullptr); });
    // The folders and smart folders of what is shown, to go into one and back to the whole.
    auto* folderMenu = new QMenu(tr("Show Folder"));
    folderMenu->setObjectName(QStringLiteral("account_Menu_Folders_Menu"));
    m_ownMenus.append(folderMenu);
    m_validator->addMenu(folderMenu, LGRMenu::accountShow);
    m_addedItems.append(account->addMenu(folderMenu));
    connect(folderMenu, &QMenu::aboutToShow, this, [this, folderMenu] { populateFolderMenu(folderMenu); });
    // The Show submenu lists the accounts; the account commands fill it.
    auto* show = new QMenu(tr("Show"));
    show->setObjectName(QStringLiteral("account_Menu_Show_Menu"));
    m_ownMenus.append(show);
    m_validator->addMenu(show, LGRMenu::accountShow);
    m_addedItems.append(account->addMenu(show));
    connect(show, &QMenu::aboutToShow, this, [c, show] { c->Account_Menu_Show_Menu_Populate(show); });
    // Accounts dragged to another place in the drawer: the Show list follows the order.
    auto* dragDrop = new LGRAccountsDrawerDragDrop(c);
    connect(dragDrop, &LGRAccountsDrawerDragDrop::accountsReordered, show,
        [c, show] { c->Account_Menu_Show_Menu_Populate(show); });
}

void LGRRegisterWindow::populateFolderMenu(QMenu* menu)
{
    // The item being chosen may be the one asking for the refill: the old items go once its signal has run.
    for (QAction* item : menu->actions()) {
        menu->removeAction(item);
        item->deleteLater();
    }
    LGRAccountsDocumentController* c = m_controller;
    if (!c || !m_document)
        return;
    const LGRAccount::SubAccount current = c->currentSubAccount();
    const auto add = [menu](const QString& title, bool checked, std::function<void()> choose) {
        QAction* item = new QAction(title, menu);
        item->setCheckable(true);
        item->setChecked(checked);
        connect(item, &QAction::triggered, menu, std::move(choose));
        menu->addAction(item);
    };
    const bool noFolder = !current.folder && !current.smartFolder;
    if (c->currentOutlineViewController() == c->allAccountsOutlineViewController()) {
        add(tr("All Entries"), noFolder, [c] { c->selectAllAccountsWithSubAccount(nullptr); });
        if (!m_document->smartFolders().isEmpty())
            menu->addSeparator();
        for (const std::shared_ptr<LGRFilter>& smartFolder : m_document->smartFolders())
            add(smartFolder->name(), smartFolder == current.smartFolder,
                [c, folder = std::weak_ptr<LGRFilter>(smartFolder)] {
                    if (const auto chosen = folder.lock())
                        c->selectAllAccountsWithSubAccount(chosen);
                });
        return;
    }
    const std::shared_ptr<LGRAccount> account = c->currentAccount();
    if (!account)
        return;
    const auto weak = std::weak_ptr<LGRAccount>(account);
    add(tr("All Entries"), noFolder, [c, weak] {
        if (const auto shown = weak.lock())
            LGRSelectAccountSubAccount(*c, shown, nullptr, nullptr);
    });
    const QList<LGRAccount::SubAccount> folders = account->subAccounts();
    if (!folders.isEmpty())
        menu->addSeparator();
    for (const LGRAccount::SubAccount& sub : folders) {
        const QString name = sub.folder ? sub.folder->name() : sub.smartFolder->name();
        const bool checked = sub.folder ? sub.folder == current.folder : sub.smartFolder == current.smartFolder;
        add(name, checked,
            [c, weak, folder = std::weak_ptr<LGRAccountFolder>(sub.folder),
                smart = std::weak_ptr<LGRFilter>(sub.smartFolder)] {
                const auto shown = weak.lock();
                const auto chosenFolder = folder.lock();
                const auto chosenSmart = smart.lock();
                if (shown && (chosenFolder || chosenSmart))
                    LGRSelectAccountSubAccount(*c, shown, chosenFolder, chosenSmart);
            });
    }
}

LGRMenuValidationState LGRRegisterWindow::menuValidationState() const
{
    return m_controller ? m_controller->menuValidationState() : LGRMenuValidationState();
}

std::optional<bool> LGRRegisterWindow::validateCommand(const QString& command)
{
    const auto kind = m_actionKinds.constFind(command);
    if (kind == m_actionKinds.constEnd())
        return std::nullopt;
    QAction* item = m_actions.value(command);
    const LGRMenuItemValidation result
        = LGRValidateMenuItem(kind->first, kind->second, item ? item->text() : QString(), menuValidationState());
    if (item && result.title)
        item->setText(*result.title);
    return result.enabled;
}

void LGRRegisterWindow::performCommand(const QString& command)
{
    QAction* item = m_actions.value(command);
    if (!item)
        return;
    // A command reached by name acts only when its menu item could.
    if (validateCommand(command).value_or(false))
        item->trigger();
}

LGRSyncReload::Hooks LGRRegisterWindow::reloadHooks()
{
    LGRSyncReload::Hooks hooks;
    // The entries selected in the list in front cross the reload by identity, as the account and folder do.
    auto selected = std::make_shared<QList<QKEncodedUIID>>();
    hooks.willReload = [this, selected] {
        selected->clear();
        if (LGRAccountEntryOutlineViewController* list = m_controller->currentOutlineViewController())
            for (const auto& entry : list->selectedEntries())
                selected->append(m_document->creatorsController().UIIDToEncodedUIID(entry->idee()));
        // The all-accounts register notes its smart folder so it can come back on the reloaded document. Deselecting
        // the account makes the lists let go of the entries of the model that is about to go (kept, they would go on
        // showing the old rows whatever the reload brings).
        LGRAccountCommands::of(*m_controller).documentWillReopenInPlace();
        m_controller->closeAccountsFile();
        m_controller->Account_Deselect();
    };
    hooks.didReload = [this, selected](const std::shared_ptr<LGRAccount>& account) {
        m_controller->AccountsList_Redraw();
        m_controller->entryMenu_Categories_Menu_Populate();
        // The account comes back narrowed to the folder or smart folder it showed, when the reload kept it.
        const std::optional<LGRAccount::SubAccount> sub
            = account ? account->subAccountWithIdee(m_document->currentSubAccountIdee()) : std::nullopt;
        if (account)
            LGRSelectAccountSubAccount(
                *m_controller, account, sub ? sub->folder : nullptr, sub ? sub->smartFolder : nullptr);
        else
            m_controller->selectAccount(account);
        LGRAccountCommands::of(*m_controller).documentDidReopenInPlace();
        refreshAfterSchedulesChanged();
        // Those the list still shows are selected again.
        LGRAccountEntryOutlineViewController* list = m_controller->currentOutlineViewController();
        if (!list || selected->isEmpty())
            return;
        QSet<UIID> wanted;
        for (const QKEncodedUIID& idee : std::as_const(*selected))
            wanted.insert(m_document->creatorsController().encodedUIIDToUIID(idee));
        LGRAccountEntryList entries;
        for (const auto& entry : list->entries())
            if (wanted.contains(entry->idee()))
                entries.append(entry);
        if (!entries.isEmpty())
            list->selectEntries(entries);
    };
    return hooks;
}

void LGRRegisterWindow::sync()
{
    if (!m_document || !m_window)
        return;
    LGRSyncSession::Hooks hooks;
    hooks.saveDocument = m_services.saveDocument;
    hooks.setPeerToPeerSyncing = m_services.setPeerToPeerSyncing;
    hooks.reload = reloadHooks();
    LGRSyncWindows::sync(*m_document, m_window, std::move(hooks));
}

bool LGRRegisterWindow::reopenDocumentAfterMerge()
{
    if (!m_document || !m_controller)
        return false;
    // The lists hold the entries of the model the merge replaced: they let go of them and are filled again from
    // the reloaded one, so that what is shown, and any later edit of it, is the merged data.
    QPointer<LGRDocumentWindow> parent = m_window;
    LGRSyncReload::reopenDocumentInlineWhenPossible(*m_document, this, reloadHooks(), [parent](bool loaded) {
        if (!loaded)
            QKErrors::displayErrorsForParentWindow(parent.data());
    });
    return true;
}
