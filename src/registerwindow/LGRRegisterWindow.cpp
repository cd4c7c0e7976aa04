// The register window: the register built into the document's window, its tabs, keys, frame, post-load step and
// closing. The menus are in LGRRegisterWindowMenus.cpp, the schedules tab in LGRRegisterWindowSchedules.cpp.
#include "registerwindow/LGRRegisterWindow.h"
#include "import/preview/LGRImportPreviewController.h"
#include "import/previewwindows/LGRImportPreviewWindow.h"
#include "import/previewwindows/LGRImportPreviewWindows.h"
#include "register/sheets/LGRBalanceScoop.h"
#include "register/sheets/LGRSheetImages.h"
#include "registerwindow/LGRRegisterWindowImages.h"
#include "registerwindow/LGRRegisterWindowLook.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "interface/controls/LGRButtonImages.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/views/LGRColumnNeeds.h"
#include "interface/views/QKDrawer.h"
#include "interface/views/QKNSWindowAdditions.h"
#include "interface/views/VELMListKeys.h"
#include "interface/views/VELMOutlineView.h"
#include "interface/views/VELMProgressWindow.h"
#include "interface/views/VELMWindow.h"
#include "model/LGRAccount.h"
#include "platform/LWNotificationCenter.h"
#include "platform/LWUserDefaults.h"
#include "preferences/LGRAccountPreferences.h"
#include "preferences/LGRPreferences.h"
#include "preferences/LGRRGBAColor.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRAccountsListModel.h"
#include "register/LGRDocumentLock.h"
#include "register/LGRRegisterControls.h"
#include "register/LGRRegisterEntrySheets.h"
#include "register/LGRRegisterLayout.h"
#include "register/LGRRegisterMode.h"
#include "register/accounts/LGRAccountCommands.h"
#include "register/accounts/LGRAllAccountsRegister.h"
#include "register/accounts/LGRDuplicateCategoriesWindow.h"
#include "register/schedules/LGRReminderTiming.h"
#include "register/schedules/LGRScheduleSheets.h"
#include "register/schedules/LGRScheduleTableModel.h"
#include "register/schedules/LGRScheduleTableView.h"
#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGREntrySheetsController.h"
#include "register/sheets/LGRReconcileTabController.h"
#include "register/sheets/LGRSheetSupport.h"
#include "sync/LGRDocumentSaving.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace {

// A new window's frame at the register's default letters (Preferences > Fonts).
constexpr int defaultFrameWidth = 960;
constexpr int defaultFrameHeight = 682;
constexpr int defaultEntryFontSize = 12;

// Calls back at every key or mouse button the user presses anywhere in the application.
class UserInputWatch : public QObject {
public:
    UserInputWatch(QObject* parent, std::function<void()> onInput)
        : QObject(parent)
        , onInput(std::move(onInput))
    {
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::Wheel:
            onInput();
            break;
        default:
            break;
        }
        return QObject::eventFilter(object, event);
    }

private:
    std::function<void()> onInput;
};

// Since the user last pressed a key or a mouse button anywhere in the application: the reminders wait for a pause.
QElapsedTimer& lastInput()
{
    static QElapsedTimer* since = [] {
        auto* made = new QElapsedTimer;
        made->start();
        qApp->installEventFilter(new UserInputWatch(qApp, [made] { made->restart(); }));
        return made;
    }();
    return *since;
}

} // namespace

LGRRegisterWindow::LGRRegisterWindow(Services services)
    : m_services(std::move(services))
{
}

LGRRegisterWindow::~LGRRegisterWindow()
{
    m_closed = true;
    LWNotificationCenter::defaultCenter().removeObserver(this);
    // The shell's menus outlive this window: the register's items leave them.
    for (const QPointer<QAction>& item : std::as_const(m_addedItems)) {
        if (!item)
            continue;
        if (item->menu()) {
            // A submenu's item belongs to its menu: it only leaves the shell's menu.
            for (QObject* container : item->associatedObjects())
                if (auto* menu = qobject_cast<QMenu*>(container))
                    menu->removeAction(item);
        } else {
            delete item.data();
        }
    }
    for (const auto& [menu, item] : std::as_const(m_lentItems))
        if (menu && item)
            menu->removeAction(item);
    for (const QPointer<QAction>& item : std::as_const(m_hiddenShellItems))
        if (item)
            item->setVisible(true);
    for (const QPointer<QMenu>& menu : std::as_const(m_ownMenus))
        delete menu.data();
    // The tabs call back into this object; they go first.
    delete m_reminderSheet.data();
    delete m_summaries.data();
    m_savingIndicator.reset();
}

QString LGRRegisterWindow::frameKey()
{
    return QStringLiteral("Ledgerwick.mainWindow");
}

// ---- Building -------------------------------------------------------------------------------------------------------

bool LGRRegisterWindow::installInWindow(LGRDocumentWindow& window)
{
    m_window = &window;
    m_document = &window.document();
    lastInput();
    m_controls = new LGRRegisterControls(&window, this);
    m_controller = new LGRAccountsDocumentController(m_document, this, m_controls);
    m_entrySheets = new LGRRegisterEntrySheets(*m_controller);
    m_reconcile = new LGRReconcileTabController(m_entrySheets, this);
    m_scheduleSheets = new LGRScheduleSheetsController(m_entrySheets, this);
    m_timing = new LGRReminderTiming(this, this);

    // The account commands serve the account menus, the drawer's choice and the first account of an empty document.
    LGRAccountCommands::of(*m_controller);
    // A double click on an account's row edits it once the click before it has made it current (a locked account
    // asks for its password first and is not edited behind its prompt).
    connect(this, &LGRRegisterWindow::accountEditRequested, m_controller,
        [this](const std::shared_ptr<LGRAccount>& account) {
            if (account && m_controller->currentAccount() == account)
                m_controller->Account_Edit();
        });
    connect(m_controller, &LGRAccountsDocumentController::reconcileBalancesNeedUpdate, m_reconcile,
        &LGRReconcileTabController::Reconcile_UpdateBalances);
    connect(m_controller, &LGRAccountsDocumentController::reconcileNeedsSync, m_reconcile,
        &LGRReconcileTabController::Reconcile_SyncInterface);
    connect(m_controller, &LGRAccountsDocumentController::reconcileToggleRequested, m_reconcile,
        [this](const std::shared_ptr<LGRAccountEntry>& entry) { m_reconcile->Entry_ReconcileToggle(entry); });
    // The reconcile tab's entry buttons are the Entry menu's Change and Remove for the reconcile list, the list shown.
    connect(m_reconcile->reconcile_Change_Button, &QPushButton::clicked, m_controller,
        [this] { m_controller->Entry_Edit(); });
    connect(m_reconcile->reconcile_Remove_Button, &QPushButton::clicked, m_controller,
        [this] { m_controller->Entry_Delete(); });
    connect(m_controller, &LGRAccountsDocumentController::scheduleSheetRequested, this, [this] {
        // The entry command has closed the gate already.
        m_scheduleSheets->beginEditingSchedule(m_controller->editSchedule(), true, false, true);
    });
    connect(m_entrySheets, &LGRRegisterEntrySheets::scheduleDidStore, this,
        [this](const std::shared_ptr<LGRAccountSchedule>& schedule) {
            refreshAfterSchedulesChanged();
            if (schedule)
                m_scheduleModel->selectSchedule(schedule);
        });
    connect(m_entrySheets, &LGRRegisterEntrySheets::scheduleSheetOpening, this, [this] {
        // The schedule sheets open over the schedules tab.
        if (m_controls->selectedMode() != LGRRegisterMode::schedules)
            m_controller->accountModeControlSelected(LGRRegisterMode::schedules);
    });
    connect(m_controller, &LGRAccountsDocumentController::scheduleTabEntered, this, [this] {
        scheduleTableReload();
        Schedule_SyncInterface();
    });
    connect(m_controller, &LGRAccountsDocumentController::summaryTabEntered, this, [this] {
        if (m_summaries)
            m_summaries->enter();
    });
    connect(m_controller, &LGRAccountsDocumentController::currentAccountChanged, this, [this] {
        updateAccountButtonImages();
        scheduleTableReload();
        Schedule_SyncInterface();
        if (m_summaries) {
            m_summaries->syncInterface();
            // Without an account the tab is emptied whether shown or not: a locked account's report must not wait
            // behind another tab for the next look.
            if (m_controls->selectedMode() == LGRRegisterMode::summary || !m_controller->currentAccount())
                m_summaries->enter();
        }
        if (m_timing)
            m_timing->scheduleScheduleReminderTimer();
    });
    connect(
        m_controller, &LGRAccountsDocumentController::menuValidationStateRequested, this,
        [this](LGRMenuValidationState& state) {
            if (m_window) {
                state.key = m_window->isActiveWindow();
                state.sheet = state.sheet || m_window->hasAttachedSheet();
            }
            if (m_scheduleModel && m_scheduleTable)
                state.scheduleSelectedRowCount = static_cast<int>(m_scheduleModel->selectedSchedules().size());
            if (state.mode == LGRRegisterMode::summary || state.mode == LGRRegisterMode::allAccountsSummary) {
                LGRSummariesTab* tab
                    = state.view == LGRRegisterView::allAccounts ? allAccountsSummariesTab() : m_summaries.data();
                state.hasSelectedSummary = tab && tab->selectedSummary() != nullptr;
            }
            if (m_reminderSheet && m_reminderSheet->isVisible())
                state.keyIsReminderSheet = m_reminderSheet->isActiveWindow();
        },
        Qt::DirectConnection);
    connect(m_controller, &LGRAccountsDocumentController::contextMenusNeeded, this, [this] { setContextMenus(); });
    connect(m_controller, &LGRAccountsDocumentController::dockTileNeedsUpdate, this, [this] {
        if (m_services.updateDockTile)
            m_services.updateDockTile();
    });
    connect(m_controller, &LGRAccountsDocumentController::recentDocumentOpened, this, [this](const QString& path) {
        if (m_noteNewRecentDocument)
            m_noteNewRecentDocument(path);
    });
    connect(
        m_controller, &LGRAccountsDocumentController::documentDidOpen, this, [this] { resolveDuplicateCategories(); });
    // Once the window is up.
    connect(m_controller, &LGRAccountsDocumentController::documentDidOpen, this,
        [this] { QTimer::singleShot(0, this, [this] { takeBackKeptScheduleSheet(); }); });
    // An account shown once its password is given.
    connect(m_controller, &LGRAccountsDocumentController::currentAccountChanged, this, [this] {
        if (m_keptScheduleWorkWaits)
            QTimer::singleShot(0, this, [this] { takeBackKeptScheduleSheet(); });
    });
    connect(m_controller, &LGRAccountsDocumentController::accountsFileClosing, this, [this] {
        if (m_timing) {
            m_timing->cancelReminderTimer();
            m_timing->stopDayChangeWatch();
        }
    });
    connect(m_controller, &LGRAccountsDocumentController::preferencesSaved, this, [this] {
        LGRPreferences::sharedPreferences()->setSummaryListWidth(m_summaries ? m_summaries->listWidth() : 0);
    });

    buildTabs();
    answerListKeys();
    buildMenus();
    m_lock = new LGRDocumentLock(*m_controller, this);
    connect(m_lock, &LGRDocumentLock::willLock, this, [this] { savePreferences(); });
    connect(m_lock, &LGRDocumentLock::didLock, this, [this] {
        if (LGRSummariesTab* all = allAccountsSummariesTab())
            all->enter();
        // The all-accounts register's figure and buttons speak for the entries it no longer shows.
        LGRAllAccountsRegister& allAccounts = LGRAccountCommands::of(*m_controller).allAccounts();
        allAccounts.AllAccountsEntries_SyncInterface();
        allAccounts.allAccounts_AccountBalance_Field_Update();
        LGRAccountCommands::of(*m_controller).emptyClosedSheets();
    });
    connect(m_lock, &LGRDocumentLock::didUnlock, this, [this] { runPostLoad(); });
    connect(m_lock, &LGRDocumentLock::cancelled, this, [this] {
        if (m_services.closeToLaunchWindow)
            m_services.closeToLaunchWindow();
        else if (m_window)
            m_window->close();
    });
    m_lock->syncAccountsListWithLock();
    m_hiddenKeys = m_validator->addHiddenKeys(&window);
    connect(m_hiddenKeys.deposit, &QAction::triggered, this, [this] { m_controller->Entry_Deposit(false); });
    connect(m_hiddenKeys.scheduledDeposit, &QAction::triggered, this, [this] { Schedule_Deposit(false); });
    applyInitialFrame();
    updateAccountButtonImages();
    initButtonImages();
    updateTableRowHeights();
    resetColoredBalanceAndTotalFieldsAndBackgrounds();
    // The deposit and debit colours, the list fonts and the coloured balances may change in the preferences.
    LWNotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("LGRPreferencesDidChangeNotification"), nullptr, [this](const LWNotification&) {
            if (m_closed)
                return;
            updateAccountButtonImages();
            updateTableRowHeights();
            // The drawer's names, balances and Total are measured again in a new size (a drawer the person has not
            // sized follows them), once the fonts are read afresh.
            QTimer::singleShot(0, this, [this] {
                if (!m_closed && m_controller && m_document && m_document->openingState() == LGROpeningState::Open)
                    m_controller->AccountsList_Redraw();
            });
            if (m_coloredBalances != LGRPreferences::sharedPreferences()->useColorsForAccountBalancesAndTotals())
                resetColoredBalanceAndTotalFieldsAndBackgrounds();
        });
    // Dates and amounts are shown again in the locale's and the preferences' new formats.
    LWNotificationCenter::defaultCenter().addObserver(this,
        QStringLiteral("LGRLanguageAndRegionSettingsDidChangeNotification"), nullptr, [this](const LWNotification&) {
            if (!m_controller || m_closed)
                return;
            // The lists' columns are measured again in the new formats, and the room shared anew as at a new start.
            for (QAbstractItemView* list : registerLists()) {
                if (LGRColumnNeeds* needs = LGRColumnNeeds::of(list))
                    needs->remeasure();
                list->viewport()->update();
            }
            if (LGRColumnNeeds* needs = LGRColumnNeeds::of(m_controls->accountsDrawer_Accounts_Outline()))
                needs->remeasure();
            m_controls->layout()->renew();
        });
    // Leaving the application for another one stops speaking; coming back is noticed by the lists.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (!m_controller || m_closed)
            return;
        if (state != Qt::ApplicationActive)
            m_controller->stopSpeaking();
        Q_EMIT applicationActivationChanged(state == Qt::ApplicationActive);
    });
    window.installEventFilter(this);
    m_controls->accountsDrawer_Accounts_Outline()->viewport()->installEventFilter(this);
    // Any key or click of the user stops entries being read aloud.
    qApp->installEventFilter(new UserInputWatch(this, [this] {
        if (m_controller && !m_closed)
            m_controller->stopSpeaking();
    }));
    // Wiring the window changed nothing the user did.
    m_controller->setAccountPreferencesChanged(false);
    return true;
}

void LGRRegisterWindow::buildTabs()
{
    QStackedWidget* tabs = m_controls->mainTabView();
    // Reconcile: the tab's statement and balances above the reconcile list.
    QWidget* reconcileList = tabs->widget(1);
    auto* reconcilePage = new QWidget;
    reconcilePage->setObjectName(QStringLiteral("reconcile_Tab"));
    auto* reconcileLayout = new QVBoxLayout(reconcilePage);
    reconcileLayout->setContentsMargins(0, 0, 0, 0);
    tabs->removeWidget(reconcileList);
    reconcileLayout->addWidget(m_reconcile->view());
    reconcileLayout->addWidget(reconcileList, 1);
    reconcileList->show(); // the stack hid it while it was one of its pages
    tabs->insertWidget(1, reconcilePage);

    // Schedules.
    QWidget* scheduleStandIn = tabs->widget(2);
    tabs->removeWidget(scheduleStandIn);
    delete scheduleStandIn;
    tabs->insertWidget(2, buildScheduleTab());

    // Summaries of the account (the all-accounts register brings its own).
    QWidget* summaryStandIn = tabs->widget(3);
    tabs->removeWidget(summaryStandIn);
    delete summaryStandIn;
    m_summaries = new LGRSummariesTab(LGRSummariesTab::AccountTab, *this);
    m_summaries->setObjectName(QStringLiteral("accountSummary_Tab"));
    tabs->insertWidget(3, m_summaries);

    // The balance field over its backdrop.
    QLabel* balance = m_controls->accountBalance_Field();
    if (balance->objectName().isEmpty())
        balance->setObjectName(QStringLiteral("accountBalance_Field"));
    new LGRBalanceScoop(balance);

    m_entriesPage = tabs->widget(0);
    connect(tabs, &QStackedWidget::currentChanged, this, [this] { showButtonsOfTab(); });
    tabs->setCurrentIndex(0);
    showButtonsOfTab();
}

void LGRRegisterWindow::showButtonsOfTab()
{
    // The entry commands belong to the entries tab; the other tabs bring their own buttons.
    const bool entries = m_controls->mainTabView()->currentWidget() == m_entriesPage;
    for (QPushButton* button : { m_controls->depositEntry_Button(), m_controls->debitEntry_Button(),
             m_controls->editEntry_Button(), m_controls->deleteEntry_Button() })
        button->setVisible(entries);
    // Transfer also needs a second account to transfer to.
    m_controls->transferEntry_Button()->setVisible(entries && !m_controls->transferEntryButtonHidden());
}

void LGRRegisterWindow::setContextMenus()
{
    if (!m_services.menuNamed)
        return;
    const auto attach = [](QAbstractItemView* view, QMenu* menu) {
        if (!view || !menu)
            return;
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        disconnect(view, &QWidget::customContextMenuRequested, nullptr, nullptr);
        connect(
            view, &QWidget::customContextMenuRequested, view, [view, menu = QPointer<QMenu>(menu)](const QPoint& at) {
                if (menu)
                    menu->popup(view->viewport()->mapToGlobal(at));
            });
    };
    QMenu* entryMenu = m_services.menuNamed(QStringLiteral("entryMenu"));
    attach(m_controls->entryList_Outline(), entryMenu);
    attach(m_controls->reconcileList_Outline(), entryMenu);
    attach(m_controls->accountsDrawer_Accounts_Outline(), m_services.menuNamed(QStringLiteral("account_Menu")));
    attachScheduleTableMenu(m_services.menuNamed(QStringLiteral("scheduleMenu")));
    if (m_summaries)
        attach(m_summaries->summariesTable(), m_services.menuNamed(QStringLiteral("summaryMenu")));
    if (LGRSummariesTab* all = allAccountsSummariesTab())
        attach(all->summariesTable(), m_services.menuNamed(QStringLiteral("summaryMenu")));
}

// The schedules table's context menu: the table's own Copy and Paste above the Schedule menu's commands, each
// validated as the menu opens.
void LGRRegisterWindow::attachScheduleTableMenu(QMenu* scheduleMenu)
{
    LGRScheduleTableView* table = m_scheduleTable;
    if (!table || !scheduleMenu)
        return;
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    disconnect(table, &QWidget::customContextMenuRequested, nullptr, nullptr);
    connect(table, &QWidget::customContextMenuRequested, table,
        [table, shared = QPointer<QMenu>(scheduleMenu)](const QPoint& at) {
            auto* menu = new QMenu(table);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            QAction* copy = menu->addAction(tr("Copy"), table, [table] { table->copy(); });
            copy->setEnabled(table->canCopy());
            QAction* paste = menu->addAction(tr("Paste"), table, [table] { table->paste(); });
            paste->setEnabled(table->canPaste());
            if (shared) {
                // The Schedule menu's items are validated as when that menu opens.
                Q_EMIT shared->aboutToShow();
                menu->addSeparator();
                menu->addActions(shared->actions());
            }
            menu->popup(table->viewport()->mapToGlobal(at));
        });
}

// ---- Frame ----------------------------------------------------------------------------------------------------------

void LGRRegisterWindow::applyInitialFrame()
{
    QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    const QRect visible = screen ? screen->availableGeometry() : QRect();
    // The register's room grows with its letters: at larger letters its first frame is as much wider as they are.
    const int letters = std::max(defaultEntryFontSize, LGRPreferences::sharedPreferences()->entryFontSize());
    const int width = (defaultFrameWidth * letters + defaultEntryFontSize / 2) / defaultEntryFontSize;
    const QSize size(std::min(visible.width() > 0 ? visible.width() : width, width),
        std::min(visible.height() > 0 ? visible.height() : defaultFrameHeight, defaultFrameHeight));
    m_window->resize(size);
    if (visible.isValid())
        m_window->move(visible.center() - QPoint(size.width() / 2, size.height() / 2));
    const QString saved = LWUserDefaults::standardUserDefaults().stringForKey(frameKey());
    // Kept on another screen, a frame that fits this one stands as it was; a larger one is brought onto it.
    if (!saved.isEmpty() && QKNSWindowAdditions::restoreFrame(m_window, QByteArray::fromBase64(saved.toLatin1()))) {
        // Kept with the drawer open, the frame holds the drawer's room already.
        m_controller->setAccountsDrawerWithinFrame(LGRPreferences::sharedPreferences()->showAccountsDrawer());
    }
}

bool LGRRegisterWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (m_postLoadWaitsForExposure && event->type() == QEvent::Expose && m_window && watched == m_window->windowHandle()
        && m_window->windowHandle()->isExposed())
        postLoadAfterExposure();
    if (!m_controller || m_closed)
        return QObject::eventFilter(watched, event);
    if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        forgetNoDrawerFrameWhenMoved(event);
    // The frame is the person's: kept whenever the window moves, resizes or is maximised, so the next opening of a
    // document (by any road) and the next start find it, also after an end that stores nothing more.
    if (watched == m_window && !m_frameSavePending && m_window->isVisible() && m_document
        && m_document->openingState() == LGROpeningState::Open
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize
            || event->type() == QEvent::WindowStateChange)) {
        m_frameSavePending = true;
        QTimer::singleShot(0, this, [this] {
            m_frameSavePending = false;
            if (!m_closed)
                saveFrame();
        });
    }
    // A window grown by its content (the drawer, a wider layout) is brought back onto its screen, also once its content
    // asks for less again.
    if (watched == m_window
        && (event->type() == QEvent::Resize || event->type() == QEvent::Show
            || event->type() == QEvent::LayoutRequest)) {
        const auto occasion = event->type() == QEvent::Show ? QKNSWindowAdditions::KeepingOnScreen::Opening
                                                            : QKNSWindowAdditions::KeepingOnScreen::Grown;
        QTimer::singleShot(0, this, [window = QPointer<QWidget>(m_window.data()), occasion] {
            QKNSWindowAdditions::keepOnScreen(window, occasion);
        });
    }
    if (event->type() == QEvent::MouseButtonDblClick && m_controller
        && watched == m_controls->accountsDrawer_Accounts_Outline()->viewport()) {
        accountsDrawerDoubleClick(static_cast<QMouseEvent*>(event)->position().toPoint());
        return false;
    }
    // A window resized once the document is open changes what the lists show: the view state is to be saved.
    if (watched == m_window && event->type() == QEvent::Resize && m_controller && m_document
        && m_document->openingState() == LGROpeningState::Open)
        m_controller->setAccountPreferencesChanged(true);
    return QObject::eventFilter(watched, event);
}

void LGRRegisterWindow::forgetNoDrawerFrameWhenMoved(QEvent* event)
{
    // The drawer places the window itself and the window grows to its layout's minimum on its own; the window
    // system reports such frames back a moment later (measured with its frame). A frame the window system reports
    // outside that moment is the user's doing.
    if (!event->spontaneous()) {
        m_programFrameClock.start();
        return;
    }
    const bool changed = event->type() == QEvent::Move
        ? static_cast<QMoveEvent*>(event)->pos() != static_cast<QMoveEvent*>(event)->oldPos()
        : static_cast<QResizeEvent*>(event)->size() != static_cast<QResizeEvent*>(event)->oldSize();
    const bool echo = m_programFrameClock.isValid() && m_programFrameClock.elapsed() < programFrameEchoMilliseconds;
    if (changed && !echo && m_controller->hasNoAccountsDrawerMainWindowFrame())
        m_controller->forgetNoAccountsDrawerMainWindowFrame();
}

void LGRRegisterWindow::accountsDrawerDoubleClick(const QPoint& at)
{
    VELMOutlineView* outline = m_controls->accountsDrawer_Accounts_Outline();
    const QModelIndex index = outline->indexAt(at);
    if (!index.isValid() || !m_document || m_document->openingState() != LGROpeningState::Open)
        return;
    const auto account = m_controller->accountsListModel()->accountAtRow(index.row());
    if (!account)
        return;
    const int64_t pending = account->numberOfPendingScheduledEntries();
    // The badge of due entries sits at the row's left, wider with each digit ("!!!" past 999).
    const int digits = pending > 999 ? 3 : pending > 99 ? 3 : pending > 9 ? 2 : 1;
    const int badgeWidth = 18 + 5 * digits;
    const QRect row = outline->visualRect(outline->model()->index(index.row(), 0));
    if (pending > 0 && at.x() - row.left() < badgeWidth) {
        if (m_controller->currentAccount() != account)
            m_controller->selectAccount(account);
        m_document->setCanSaveOrSync(false);
        reminderOpenSheet();
        return;
    }
    Q_EMIT accountEditRequested(account);
}

void LGRRegisterWindow::saveFrame()
{
    if (!m_window)
        return;
    LWUserDefaults::standardUserDefaults().setObjectForKey(
        QString::fromLatin1(m_window->saveGeometry().toBase64()), frameKey());
}

// ---- After load and closing -----------------------------------------------------------------------------------------

bool LGRRegisterWindow::postLoad(const std::function<void(const QString&)>& noteNewRecentDocument)
{
    m_noteNewRecentDocument = noteNewRecentDocument;
    m_controller->updateMainWindowTitle();
    // The window shows first; the register fills it a moment later, once the window system has put the window on the
    // screen. Opening the drawer widens the frame, and a frame asked for before the window system has taken the
    // window in is its own to drop: the window would keep its first width or take the wider one by chance.
    QWindow* shown = m_window ? m_window->windowHandle() : nullptr;
    if (!shown || shown->isExposed()) {
        QTimer::singleShot(postLoadDelayMilliseconds, this, [this] { runPostLoad(); });
        return true;
    }
    m_postLoadWaitsForExposure = true;
    shown->installEventFilter(this);
    QTimer::singleShot(postLoadExposureWaitMilliseconds, this, [this] { postLoadAfterExposure(); });
    return true;
}

void LGRRegisterWindow::postLoadAfterExposure()
{
    if (!std::exchange(m_postLoadWaitsForExposure, false))
        return;
    if (m_window && m_window->windowHandle())
        m_window->windowHandle()->removeEventFilter(this);
    QTimer::singleShot(postLoadDelayMilliseconds, this, [this] { runPostLoad(); });
}

void LGRRegisterWindow::runPostLoad()
{
    if (m_closed || !m_controller || m_controller->isClosing())
        return;
    // A locked document shows nothing of itself until its password was given; the lock runs this again then.
    if (!m_document->authenticated()) {
        m_lock->authentication_Begin();
        return;
    }
    m_controller->postLoad();
    observePreferencesWindow();
    m_controls->applyAccountsDrawerWidth();
    Schedule_SyncInterface();
    m_timing->startDayChangeWatch();
    m_timing->scheduleScheduleReminderTimer();
    Q_EMIT postLoadFinished();
}

void LGRRegisterWindow::observePreferencesWindow()
{
    if (m_observingPreferencesWindow)
        return;
    m_observingPreferencesWindow = true;
    LWNotificationCenter& centre = LWNotificationCenter::defaultCenter();
    centre.addObserver(
        this, QStringLiteral("LGRPreferencesWindowWillOpenNotification"), nullptr, [this](const LWNotification&) {
            if (m_closed || m_preferencesWindowHoldsGate || !m_document)
                return;
            m_preferencesWindowHoldsGate = true;
            m_document->setCanSaveOrSync(false);
        });
    centre.addObserver(
        this, QStringLiteral("LGRPreferencesWindowDidCloseNotification"), nullptr, [this](const LWNotification&) {
            if (!m_closed)
                preferencesWindowDidClose();
        });
}

void LGRRegisterWindow::preferencesWindowDidClose()
{
    if (m_controller) {
        if (m_controller->currentOutlineViewController())
            m_controller->currentOutlineViewController()->redraw();
        if (m_scheduleModel)
            m_scheduleModel->redraw();
        m_controller->AccountBalance_Field_Update();
        if (m_reconcile)
            m_reconcile->Reconcile_UpdateBalances();
        m_controller->AccountsList_Redraw();
        m_controller->entryMenu_Types_Menu_Populate();
        updateAccountButtonImages();
        if (m_summaries && m_controls->selectedMode() == LGRRegisterMode::summary)
            m_summaries->update();
    }
    if (m_preferencesWindowHoldsGate && m_document) {
        m_preferencesWindowHoldsGate = false;
        m_document->setCanSaveOrSync(true);
    }
}

void LGRRegisterWindow::resolveDuplicateCategories()
{
    QKErrorController* errors = QKErrorController::errorControllerForCurrentThread();
    const LGRDuplicateCategoryResult result
        = LGRResolveDuplicateCategories(*m_document, [this](const QVariantMap& question) {
              if (categorySpellingAnswerer)
                  return categorySpellingAnswerer(question);
              return LGRResolveDuplicateCategoriesController::sharedResolveDuplicateCategoriesController()
                  ->runForCollisions(question);
          });
    if (!result.stored) {
        errors->displayErrorsForParentWindow(m_window.data());
        return;
    }
    if (result.categoriesMerged > 0) {
        m_controller->entryMenu_Categories_Menu_Populate();
        if (m_controller->currentOutlineViewController())
            m_controller->currentOutlineViewController()->redraw();
    }
}

void LGRRegisterWindow::takeUncommittedStatement()
{
    // A statement balance typed but not yet taken (its half-second pause still running) is taken now.
    if (m_reconcile && m_reconcile->statementUpdatePending())
        m_reconcile->reconcile_Statement_StatementBalance_Field_Action();
}

void LGRRegisterWindow::savePreferences()
{
    if (!m_controller)
        return;
    takeUncommittedStatement();
    m_controller->savePreferences();
    saveFrame();
}

bool LGRRegisterWindow::accountPreferencesSaveIfNecessary()
{
    // Runs before every save: what the user typed in the statement field belongs in it, and so does the view state.
    takeUncommittedStatement();
    return m_controller ? m_controller->accountPreferences_SaveIfNecessary() : true;
}

void LGRRegisterWindow::windowWillClose()
{
    if (m_closed)
        return;
    takeUncommittedStatement();
    saveFrame();
    if (m_preferencesWindowHoldsGate && m_document) {
        m_preferencesWindowHoldsGate = false;
        m_document->setCanSaveOrSync(true);
    }
    if (m_reconcile && m_reconcile->reconcile_Statement_Info_Popover)
        m_reconcile->reconcile_Statement_Info_Popover->hide();
    if (m_timing) {
        m_timing->cancelReminderTimer();
        m_timing->stopDayChangeWatch();
    }
    m_controller->close();
    m_closed = true;
}

QString LGRRegisterWindow::mainWindowTitle()
{
    return m_controller ? m_controller->mainWindowTitle() : QString();
}

void LGRRegisterWindow::showSavingDocument()
{
    if (!m_window)
        return;
    if (!m_savingIndicator) {
        m_savingIndicator = std::make_unique<LGRFloatingProgressController>();
        m_savingIndicator->window()->setObjectName(QStringLiteral("savingIndicator"));
        m_savingIndicator->setMessage(tr("Saving Document"));
        m_savingIndicator->setParentWindow(m_window);
    }
    // Centred on the register window each time: the window may have moved since the last save.
    const QRect frame = m_window->frameGeometry();
    const QSize size = m_savingIndicator->window()->size();
    m_savingIndicator->setWindowOrigin(
        frame.topLeft() + QPoint((frame.width() - size.width()) / 2, (frame.height() - size.height()) / 2));
    m_savingIndicator->start();
}

void LGRRegisterWindow::hideSavingDocument()
{
    if (m_savingIndicator)
        m_savingIndicator->stop();
}

void LGRRegisterWindow::accountsListRedraw()
{
    if (m_controller)
        m_controller->AccountsList_Redraw();
}

void LGRRegisterWindow::toggleHiddenAccounts()
{
    if (m_controller)
        m_controller->toggleHiddenAccounts();
}

// ---- Keys of the lists ----------------------------------------------------------------------------------------------

void LGRRegisterWindow::answerListKeys()
{
    using Key = VELMListKeys::Key;
    VELMListKeys* keys = m_controller ? m_controller->listKeys() : nullptr;
    if (!keys)
        return;
    const auto taking = &VELMListKeys::taking;
    std::vector<VELMListKeys::Row> rows;
    if (m_scheduleTable) {
        rows.push_back(
            { m_scheduleTable.data(), Key::Return, taking([this] { Schedule_Edit(); }), {}, "the schedules list" });
        rows.push_back(
            { m_scheduleTable.data(), Key::Delete, taking([this] { Schedule_Delete(); }), {}, "the schedules list" });
    }
    // The due list: Return answers the sheet's OK, Delete asks to skip the selected occurrences.
    if (m_reminderSheet) {
        QPointer<LGRScheduleReminderSheet> sheet = m_reminderSheet;
        rows.push_back({ sheet->list(), Key::Return, taking([sheet] {
                            if (sheet && sheet->okButton()->isEnabled())
                                sheet->ok();
                        }),
            {}, "the due list" });
        rows.push_back({ sheet->list(), Key::Delete, taking([sheet] {
                            if (sheet)
                                sheet->skipSelected();
                        }),
            {}, "the due list" });
    }
    for (LGRSummariesTab* tab : { m_summaries.data(), allAccountsSummariesTab() }) {
        if (!tab)
            continue;
        const QPointer<LGRSummariesTab> summaries = tab;
        const QString name = tab == m_summaries ? QStringLiteral("the summaries list")
                                                : QStringLiteral("the all-accounts summaries list");
        rows.push_back({ tab->summariesTable(), Key::Return, taking([summaries] {
                            if (summaries)
                                summaries->editSummary();
                        }),
            {}, name });
        rows.push_back({ tab->summariesTable(), Key::Delete, taking([summaries] {
                            if (summaries)
                                summaries->removeSummary();
                        }),
            {}, name });
    }
    // Called again when a list is made later: the lists answered already keep their rows.
    QList<const QAbstractItemView*> answered;
    for (const VELMListKeys::Row& row : keys->rows())
        answered.append(row.list.data());
    for (VELMListKeys::Row& row : rows)
        if (row.list && !answered.contains(row.list.data()))
            keys->answer(std::move(row));
}

// ---- Hosts ----------------------------------------------------------------------------------------------------------

LGRSummariesTab* LGRRegisterWindow::allAccountsSummariesTab() const
{
    return m_controller ? LGRAccountCommands::of(*m_controller).allAccounts().summariesTab() : nullptr;
}

LGRAccount* LGRRegisterWindow::currentAccount()
{
    return m_controller && m_controller->currentAccount() ? m_controller->currentAccount().get() : nullptr;
}

std::shared_ptr<LGRFilter> LGRRegisterWindow::currentSmartFolder()
{
    return m_controller ? m_controller->currentSubAccount().smartFolder : nullptr;
}

std::shared_ptr<LGRAccount> LGRRegisterWindow::reminderCurrentAccount()
{
    return m_controller ? m_controller->currentAccount() : nullptr;
}

bool LGRRegisterWindow::reminderWindowIsFree()
{
    return m_window && !m_window->hasAttachedSheet() && !(m_reminderSheet && m_reminderSheet->isVisible()) && m_document
        && m_document->openingState() == LGROpeningState::Open;
}

bool LGRRegisterWindow::reminderModalWindowIsUp()
{
    return QApplication::activeModalWidget() != nullptr;
}

double LGRRegisterWindow::reminderSecondsSinceLastInput()
{
    return double(lastInput().elapsed()) / 1000.0;
}

void LGRRegisterWindow::reminderOpenSheet()
{
    if (!m_reminderSheet) {
        m_reminderSheet = new LGRScheduleReminderSheet(this);
        m_reminderSheet->setObjectName(QStringLiteral("scheduleReminderSheet"));
        m_reminderSheet->setTiming(m_timing);
        updateAccountButtonImages();
        updateTableRowHeights();
        resetColoredBalanceAndTotalFieldsAndBackgrounds();
        answerListKeys();
    }
    m_reminderSheet->open();
}

void LGRRegisterWindow::reminderDayDidChange()
{
    Schedule_SyncInterface();
    if (m_controller)
        m_controller->AccountsList_Redraw();
}

void LGRRegisterWindow::reminderDidCommit()
{
    refreshAfterSchedulesChanged();
    if (!m_controller)
        return;
    if (const auto account = m_controller->currentAccount())
        m_controller->selectAccount(account);
    m_controller->AccountsList_Redraw();
}

void LGRRegisterWindow::reminderViewStateChanged()
{
    if (m_controller)
        m_controller->setAccountPreferencesChanged(true);
}

QWidget* LGRRegisterWindow::reminderParentWindow()
{
    return m_window;
}

// ---- Look ----------------------------------------------------------------------------------------------------------

void LGRRegisterWindow::updateAccountButtonImages()
{
    namespace images = LGRRegisterWindowImages;
    if (!m_controller)
        return;
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    const QColor deposits = LGRAccountsDocumentController::colorOf(preferences->depositsColor());
    const QColor debits = LGRAccountsDocumentController::colorOf(preferences->debitsColor());
    const LGRAccount* account = currentAccount();
    const QString active = QStringLiteral("mainbuttonbaseactive");
    const auto set = [&](QAbstractButton* button, const QImage& image) {
        LGRSetButtonImages(button, image, images::pressedImage(image, active));
    };
    const QImage deposit = images::accountButtonImage(account, "depositbadge", deposits, "depositbadgetintmask");
    const QImage debit = images::accountButtonImage(account, "debitbadge", debits, "debitbadgetintmask");
    const QImage transfer = LGRLayeredImage({ images::accountButtonImage(account, QString(), QColor(), QString()),
        images::transferBadge(debits, deposits) });
    const QImage edit = images::accountButtonImage(account, "editbadge", QColor(), QString());
    const QImage remove = images::accountButtonImage(account, "removebadge", QColor(), QString());
    set(m_controls->depositEntry_Button(), deposit);
    set(m_controls->debitEntry_Button(), debit);
    set(m_controls->transferEntry_Button(), transfer);
    set(m_controls->editEntry_Button(), edit);
    set(m_controls->deleteEntry_Button(), remove);
    if (m_reconcile) {
        set(m_reconcile->reconcile_Reconcile_Button,
            images::accountButtonImage(account, "checkboxbadge", QColor(), QString()));
        set(m_reconcile->reconcile_Change_Button, edit);
        set(m_reconcile->reconcile_Remove_Button, remove);
    }
    if (m_reminderSheet) {
        set(m_reminderSheet->commitButton(), images::accountButtonImage(account, "checkboxbadge", QColor(), QString()));
        set(m_reminderSheet->commitAllButton(),
            images::accountButtonImage(account, "3checkboxbadge", QColor(), QString()));
        set(m_reminderSheet->skipButton(), remove);
    }
    // The schedule buttons: their own base with the badges.
    const QImage scheduleBase = images::piece(QStringLiteral("schedulebuttonbase"));
    const auto scheduleImage = [&](const QString& badge, const QColor& colour, const QString& mask) {
        return LGRTintedImageAtBackingScale(
            scheduleBase, images::piece(badge), colour, mask.isEmpty() ? QImage() : images::piece(mask));
    };
    set(m_scheduleButtons.value(QStringLiteral("schedule_Deposit_Button")),
        scheduleImage("depositbadge", deposits, "depositbadgetintmask"));
    set(m_scheduleButtons.value(QStringLiteral("schedule_Debit_Button")),
        scheduleImage("debitbadge", debits, "debitbadgetintmask"));
    set(m_scheduleButtons.value(QStringLiteral("schedule_Transfer_Button")),
        LGRLayeredImage({ scheduleBase, images::transferBadge(debits, deposits) }));
    set(m_scheduleButtons.value(QStringLiteral("schedule_Edit_Button")), scheduleImage("editbadge", QColor(), {}));
    set(m_scheduleButtons.value(QStringLiteral("schedule_Delete_Button")), scheduleImage("removebadge", QColor(), {}));
    set(m_scheduleButtons.value(QStringLiteral("schedule_ScheduledEntries_Button")),
        scheduleImage("scheduledbadge", QColor(), {}));
    updateImageTints();
}

void LGRRegisterWindow::updateImageTints()
{
    namespace images = LGRRegisterWindowImages;
    if (!m_entrySheets || !m_entrySheets->sheets())
        return;
    LGREntrySheetsController* sheets = m_entrySheets->sheets();
    // The mode segments: each sheet's pictures in the colour of what it enters.
    for (LGREntrySheet* sheet : { sheets->depositSheet, sheets->debitSheet })
        if (sheet)
            LGRSheetImages::tintEntryModeControl(sheet->Mode_Control, sheet->isDebit());
    // The rapid entry buttons: the sign in the colour of what it enters; the debit sheet shows the same images.
    const QImage base = images::piece(QStringLiteral("smallbuttonbase"));
    const QImage mask = images::piece(QStringLiteral("rapid_tintmask"));
    const QImage debit
        = LGRTintedImageAtBackingScale(base, images::piece(QStringLiteral("rapiddebit")), LGRAmountColour(true), mask);
    const QImage deposit = LGRTintedImageAtBackingScale(
        base, images::piece(QStringLiteral("rapiddeposit")), LGRAmountColour(false), mask);
    const QString active = QStringLiteral("smallbuttonbaseactive");
    for (LGREntrySheet* sheet : { sheets->depositSheet, sheets->debitSheet }) {
        if (!sheet)
            continue;
        LGRSetButtonImages(sheet->RapidDebit_Button, debit, images::pressedImage(debit, active));
        LGRSetButtonImages(sheet->RapidDeposit_Button, deposit, images::pressedImage(deposit, active));
    }
    // The schedule sheets show the entry sheets' pictures for the pages they share, and their own schedule page.
    if (!m_scheduleSheets)
        return;
    const std::pair<LGRScheduleSheet*, LGREntrySheet*> pairs[]
        = { { m_scheduleSheets->depositSheet, sheets->depositSheet },
              { m_scheduleSheets->debitSheet, sheets->debitSheet } };
    for (const auto& [schedule, entry] : pairs)
        if (schedule && entry)
            LGRSheetImages::tintScheduleModeControl(schedule->Mode_Control, entry->Mode_Control, schedule->isDebit());
}

void LGRRegisterWindow::initButtonImages()
{
    if (!m_entrySheets || !m_entrySheets->sheets() || !m_window)
        return;
    const auto smallButton = LGRSheetImages::setSmallButtonImages;
    LGREntrySheetsController* sheets = m_entrySheets->sheets();
    for (LGREntrySheet* sheet : { sheets->depositSheet, sheets->debitSheet }) {
        if (!sheet)
            continue;
        smallButton(sheet->Split_AddLineItem_Button, QStringLiteral("add_small"));
        smallButton(sheet->Split_RemoveLineItem_Button, QStringLiteral("remove_small"));
        smallButton(sheet->Account_ExchangeHelper_Button, QStringLiteral("currencyexchange_small"));
        smallButton(sheet->Split_ExchangeHelper_Button, QStringLiteral("currencyexchange_small"));
    }
    const auto drawerButton
        = [this](const char* name) { return m_window->findChild<QAbstractButton*>(QString::fromLatin1(name)); };
    smallButton(drawerButton("accountsDrawer_Add_Button"), QStringLiteral("add_small"));
    smallButton(drawerButton("accountsDrawer_Remove_Button"), QStringLiteral("remove_small"));
    smallButton(drawerButton("accountsDrawer_Edit_Button"), QStringLiteral("edit_small"));
}

QList<QAbstractItemView*> LGRRegisterWindow::registerLists() const
{
    QList<QAbstractItemView*> lists;
    if (!m_controller)
        return lists;
    lists = { m_controls->entryList_Outline(), m_controls->reconcileList_Outline() };
    if (m_scheduleTable)
        lists.append(m_scheduleTable.data());
    if (LGRAccountEntryOutlineViewController* all = m_controller->allAccountsOutlineViewController())
        lists.append(all->outlineView());
    if (m_reminderSheet)
        lists.append(m_reminderSheet->list());
    lists.removeAll(nullptr);
    return lists;
}

void LGRRegisterWindow::updateTableRowHeights()
{
    namespace look = LGRRegisterWindowLook;
    if (!m_controller)
        return;
    const look::RegularRows regular
        = look::regularRows(look::textCellHeight(LGRAccountsDocumentController::regularTableFont()));
    m_regularBaselineAdjustment = regular.baselineAdjustment;
    // The register's lists and the schedules table are in the entries' font: a size chosen in the preferences reaches
    // what they measure their columns by and what is typed into them.
    const QFont entries = LGRAccountsDocumentController::regularTableFont();
    for (QAbstractItemView* list : registerLists()) {
        look::setRowHeight(list, regular.rowHeight);
        if ((!m_reminderSheet || list != m_reminderSheet->list()) && list->font() != entries)
            list->setFont(entries);
    }

    const look::AccountsRows accounts
        = look::accountsRows(look::textCellHeight(LGRAccountsDocumentController::allAccountsListFont()),
            look::textCellHeight(LGRAccountsDocumentController::accountsListFont()));
    m_allAccountsBaselineAdjustment = accounts.allAccountsBaselineAdjustment;
    m_accountsBaselineAdjustment = accounts.accountsBaselineAdjustment;
    auto* outline = m_controls->accountsDrawer_Accounts_Outline();
    if (auto* drawing = dynamic_cast<LGRAccountsListDelegate*>(outline->itemDelegate()))
        drawing->setBaselineAdjustments(m_allAccountsBaselineAdjustment, m_accountsBaselineAdjustment);
    look::setRowHeight(outline, accounts.rowHeight);
}

void LGRRegisterWindow::resetColoredBalanceAndTotalFieldsAndBackgrounds()
{
    if (!m_window)
        return;
    m_coloredBalances = LGRPreferences::sharedPreferences()->useColorsForAccountBalancesAndTotals();
    for (LGRBalanceScoop* scoop : m_window->findChildren<LGRBalanceScoop*>())
        scoop->resetStyle();
    // The statement balance the user types and the starting balance stay black in either style.
    if (m_reconcile && m_reconcile->reconcile_Statement_StatementBalance_Field) {
        QPalette palette = m_reconcile->reconcile_Statement_StatementBalance_Field->palette();
        palette.setColor(QPalette::Text, Qt::black);
        m_reconcile->reconcile_Statement_StatementBalance_Field->setPalette(palette);
    }
}
