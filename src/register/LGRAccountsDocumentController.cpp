// The register window: its creation and closing, the class-wide fonts and colours, the current account, the modes,
// the accounts drawer, the entry buttons and the balance field.
#include "register/LGRAccountsDocumentController.h"
#include "interface/views/LGRColumnNeeds.h"
#include "interface/views/LGRColumnWidths.h"

#include "preferences/LGRAccountPreferences.h"
#include "preferences/LGRPreferences.h"
#include "preferences/LGRRGBAColor.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRSaveSyncGate.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "foundation/LGRSharedDateFormatters.h"
#include "foundation/QKDateFormatter.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "foundation/QKNSDateAdditions.h"
#include "foundation/QKRounding.h"
#include "foundation/QKUIIDAdditions.h"
#include "interface/controls/QKComboBoxCell.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/controls/VELMSpeechSynthesizer.h"
#include "interface/views/QKAlert.h"
#include "interface/views/QKDrawer.h"
#include "interface/views/VELMAccountIconImages.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "interface/controls/VELMChiseledTextPopUpButton.h"
#include "interface/views/VELMOutlineView.h"
#include "interface/views/VELMPlainText.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRFilterCodes.h"
#include "model/recurring/LGRFilter.h"
#include "platform/LWClock.h"
#include "platform/LWNotificationCenter.h"
#include "platform/LWUserDefaults.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountsListModel.h"
#include "register/LGRRegisterControls.h"
#include "register/LGRRegisterLayout.h"
#include "register/LGRRegisterMode.h"
#include "register/LGRRegisterViewState.h"
#include "register/sheets/LGRBalanceScoop.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

// ---- Class resources ------------------------------------------------------------------------------------------------

namespace {

// An empty optional means the value has to be worked out again from the preferences. The getters
// below fill a slot on first use, while updateTableFonts and updateTableColors only empty the
// slots. One instance serves every register window.
struct ClassResources {
    std::optional<QFont> regular, allAccounts, total, accounts;
    std::optional<QColor> futureDebits, futureDeposits;
    bool observing = false;
};

ClassResources& resources()
{
    static ClassResources shared;
    if (!shared.observing) {
        // The flag goes up before the observer is added because the handlers come back through
        // resources(); with the flag still down they would register again.
        shared.observing = true;
        LWNotificationCenter::defaultCenter().addObserver(
            &shared, QStringLiteral("LGRPreferencesDidChangeNotification"), nullptr, [](const LWNotification&) {
                LGRAccountsDocumentController::updateTableFonts();
                LGRAccountsDocumentController::updateTableColors();
            });
    }
    return shared;
}

// Builds a list font from a preference, or from the application's font when the family is not
// installed. The weights passed below are 5, 7 and 9, giving Normal, DemiBold and Bold. In the
// fallback the weight is not applied and the size comes from fallbackSize.
QFont listFont(const QString& familyPreference, int weight, int size, int fallbackSize)
{
    QString family = familyPreference;
    // Both the default marker and an empty preference mean the application's family. If that
    // family is in the font database it takes the first branch, so it still gets the requested
    // weight and size.
    if (family == QLatin1String("orlix-default") || family.isEmpty())
        family = QApplication::font().family();
    QFont font;
    if (QFontDatabase::families().contains(family)) {
        font = QFont(family);
        // The font manager's weights run 0 to 15 with 5 regular and 9 bold.
        font.setWeight(weight >= 9 ? QFont::Bold : weight >= 7 ? QFont::DemiBold : QFont::Normal);
        // Qt does not accept a point size of zero or less, so a preference of 0 becomes 1 here and
        // in the fallback.
        font.setPointSize(std::max(1, size));
    } else {
        font = QApplication::font();
        font.setPointSize(std::max(1, fallbackSize));
    }
    return font;
}

// Multiplies the colour's own alpha by the preference for future entries, so an alpha of 0.8 with
// a preference of 0.5 gives 0.4. The product is held within 0 and 1, which keeps a preference
// above 1 from leaving the valid range.
QColor futureColour(const LGRRGBAColor& colour)
{
    QColor made = LGRAccountsDocumentController::colorOf(colour);
    made.setAlphaF(static_cast<float>(std::clamp(
        static_cast<double>(made.alphaF() * LGRPreferences::sharedPreferences()->futureEntriesAlpha()), 0.0, 1.0)));
    return made;
}

int32_t todayDateNumber()
{
    return QKNSDateAdditions::dateNumber(LWClock::now());
}

} // namespace

// Each component is held to the range 0 to 1 before Qt sees it, so a stored red of 1.2 counts as
// 1.0 and a negative one as 0.
QColor LGRAccountsDocumentController::colorOf(const LGRRGBAColor& colour)
{
    return QColor::fromRgbF(static_cast<float>(std::clamp(colour.red, 0.0, 1.0)),
        static_cast<float>(std::clamp(colour.green, 0.0, 1.0)), static_cast<float>(std::clamp(colour.blue, 0.0, 1.0)),
        static_cast<float>(std::clamp(colour.alpha, 0.0, 1.0)));
}

// Reads the preferences only when the slot is empty. The font is returned by value, so a view that
// was given it keeps its copy when the cache is emptied; a view shows a changed preference only
// after it is given the font again.
QFont LGRAccountsDocumentController::regularTableFont()
{
    auto& cache = resources().regular;
    if (!cache) {
        LGRPreferences* p = LGRPreferences::sharedPreferences();
        cache = listFont(p->entryFont(), 5, p->entryFontSize(), p->entryFontSize());
    }
    return *cache;
}

// Bold and one point larger than the other accounts fonts: a preference of 12 gives 13. If the
// family is missing, the application's font is used at the plain 12, since the fallback size is
// passed without the extra point.
QFont LGRAccountsDocumentController::allAccountsListFont()
{
    auto& cache = resources().allAccounts;
    if (!cache) {
        LGRPreferences* p = LGRPreferences::sharedPreferences();
        cache = listFont(p->accountsFont(), 9, p->accountsFontSize() + 1, p->accountsFontSize());
    }
    return *cache;
}

QFont LGRAccountsDocumentController::accountsListTotalFont()
{
    auto& cache = resources().total;
    if (!cache) {
        LGRPreferences* p = LGRPreferences::sharedPreferences();
        cache = listFont(p->accountsFont(), 7, p->accountsFontSize(), p->accountsFontSize());
    }
    return *cache;
}

QFont LGRAccountsDocumentController::accountsListFont()
{
    auto& cache = resources().accounts;
    if (!cache) {
        LGRPreferences* p = LGRPreferences::sharedPreferences();
        cache = listFont(p->accountsFont(), 5, p->accountsFontSize(), p->accountsFontSize());
    }
    return *cache;
}

// The debits colour with the alpha for future entries applied. It depends on two preferences, the
// colour and the alpha, so a change to either one has to empty the slot.
QColor LGRAccountsDocumentController::futureDebitsColor()
{
    auto& cache = resources().futureDebits;
    if (!cache)
        cache = futureColour(LGRPreferences::sharedPreferences()->debitsColor());
    return *cache;
}

QColor LGRAccountsDocumentController::futureDepositsColor()
{
    auto& cache = resources().futureDeposits;
    if (!cache)
        cache = futureColour(LGRPreferences::sharedPreferences()->depositsColor());
    return *cache;
}

namespace {

// Draws a named image into a fixed slot of 80 by 40 pixels at ratio 2, which is 40 by 20 in
// drawing units. The image sits against the right and bottom edges: one of 16 by 16 lands at x 24,
// y 4. If no image has the name, the slot comes back transparent but at full size, so what is laid
// out around it does not shift.
QImage folderSlotImage(const QString& name)
{
    QImage slot(80, 40, QImage::Format_ARGB32_Premultiplied);
    slot.setDevicePixelRatio(2.0);
    slot.fill(Qt::transparent);
    const QImage named = VELMNSImageAdditions::imageNamed(name);
    if (!named.isNull()) {
        // Pixels are divided by the image's own ratio to get drawing units, so a 32 by 32 image at
        // ratio 2 is placed as 16 by 16. Without this a high-resolution image would be drawn at
        // twice its size.
        const QSizeF size = QSizeF(named.size()) / named.devicePixelRatio();
        QPainter painter(&slot);
        painter.drawImage(QRectF(std::trunc(40 - size.width()), 20 - size.height(), size.width(), size.height()), named);
    }
    return slot;
}

} // namespace

QImage LGRAccountsDocumentController::folderImage()
{
    // Drawn once, on the first call, and kept for the life of the process; the copies handed out
    // share its pixels until one of them is changed.
    static const QImage image = folderSlotImage(QStringLiteral("folder"));
    return image;
}

QImage LGRAccountsDocumentController::smartFolderImage()
{
    static const QImage image = folderSlotImage(QStringLiteral("smartfolder"));
    return image;
}

// Only empties the slots; nothing is rebuilt or repainted here. The next call of each font getter
// reads the preferences again.
void LGRAccountsDocumentController::updateTableFonts()
{
    ClassResources& r = resources();
    r.regular.reset();
    r.allAccounts.reset();
    r.total.reset();
    r.accounts.reset();
}

void LGRAccountsDocumentController::updateTableColors()
{
    // Only the two future colours are cached. The plain debits and deposits colours are read from
    // the preferences where they are used, as in AccountsList_Redraw, so they need no reset.
    ClassResources& r = resources();
    r.futureDebits.reset();
    r.futureDeposits.reset();
}

// ---- Drawer arithmetic ----------------------------------------------------------------------------------------------

std::optional<QRect> LGRDrawerWindowFrame(const QRect& window, int drawerWidth, const QRect& visibleScreen, int edge)
{
    // Gives the frame a window must take so that a drawer beside it stays on the screen, or
    // nothing when there is room already. Edges are worked out as x plus width because
    // QRect::right() gives one less than that. The vertical place and the height are kept.
    const int x = window.x();
    const int w = window.width();
    const int d = drawerWidth;
    const int vx = visibleScreen.x();
    const int vw = visibleScreen.width();
    if (edge != 0) {
        // Any edge other than 0 puts the drawer on the right. On a screen 1440 wide starting at 0,
        // a window at x 900 and 500 wide with a 200 wide drawer would end at 1600, so it moves to
        // 1440 - 200 - 500 = 740.
        if (x + w + d <= vx + vw)
            return std::nullopt;
        // The window is narrowed only when it and the drawer together are wider than the screen.
        // With a width of 1400, a drawer of 200 and a screen of 1440, the width becomes 1240 and
        // the window starts at the screen's left edge.
        const int width = w + d > vw ? vw - d : w;
        return QRect(vx + vw - d - width, window.y(), width, window.height());
    }
    // On the left the room needed lies before x. A window at x 50 with a 200 wide drawer on a
    // screen starting at 0 would put the drawer at -150, so the window moves to x 200.
    if (x - d >= vx)
        return std::nullopt;
    const int width = w + d > vw ? vw - d : w;
    return QRect(vx + d, window.y(), width, window.height());
}

// ---- Creation and closing -------------------------------------------------------------------------------------------

LGRAccountsDocumentController::LGRAccountsDocumentController(
    LGRAccountsDocument* document, QObject* parent, LGRRegisterControls* controls)
    : QObject(parent)
    , m_document(document)
    , m_controls(controls)
{
    // Controls handed in are used as they are and left to whoever made them. Without any, the
    // controller makes its own, remembers them in m_ownControls for the destructor and gives their
    // window a first title; the document may be null at this point.
    if (!m_controls) {
        m_ownControls = new LGRRegisterControls(nullptr, this);
        m_controls = m_ownControls;
        m_controls->window()->setWindowTitle(
            VELMPlainText::windowTitle(m_document ? m_document->displayName() : QString()));
    }
    m_window = m_controls->window();
    m_entryList = new LGRAccountEntryOutlineViewController(this);
    m_reconcileList = new LGRAccountEntryOutlineViewController(this);
    m_allAccountsList = new LGRAccountEntryOutlineViewController(this);
    // m_currentList always points to one of the lists made here and owns nothing. The balance
    // field, the double click, the search total and the selection handling all work on it, so it
    // has to follow the visible register.
    m_currentList = m_entryList;
    // Starting a running timer begins its wait again, so a burst of expansions ends in one call of
    // finishExpandingCollapsingEntries, 10 ms after the last, and in one write of the flags.
    m_expansionTimer = new QTimer(this);
    m_expansionTimer->setSingleShot(true);
    m_expansionTimer->setInterval(10);
    connect(m_expansionTimer, &QTimer::timeout, this, [this] { finishExpandingCollapsingEntries(); });
    // No interval is set here: listSelectionDidChange passes the pause from the preferences with
    // each start. The text is read from m_pendingSpeech when the timer fires, so the latest
    // selection is what is spoken.
    m_speechTimer = new QTimer(this);
    m_speechTimer->setSingleShot(true);
    connect(m_speechTimer, &QTimer::timeout, this,
        [this] { VELMSpeechSynthesizer::sharedSpeechSynthesizer()->speakString(m_pendingSpeech); });
    m_speakEntryTimer = new QTimer(this);
    m_speakEntryTimer->setSingleShot(true);
    m_speakEntryTimer->setInterval(300);
    connect(m_speakEntryTimer, &QTimer::timeout, this,
        [this] { VELMSpeechSynthesizer::sharedSpeechSynthesizer()->speakStrings(m_speakEntryTexts); });
    m_nextEntryTimer = new QTimer(this);
    m_nextEntryTimer->setSingleShot(true);
    connect(m_nextEntryTimer, &QTimer::timeout, this, [this] { speakNextEntry(); });
    // A menu can only have a widget as its parent and the controller is not one, so both menus are
    // made without a parent and deleted in the destructor.
    m_typesMenu = new QMenu(tr("Types"));
    m_categoriesMenu = new QMenu(tr("Categories"));
    // The lists must exist by now: connectControls attaches them to their views and ends with
    // Entry_SyncInterface, which reads the entry list.
    connectControls();
    m_accountBalanceMode = LGRPreferences::sharedPreferences()->balanceMode();
    AccountBalance_PopUp_Populate();
    // The choices are filled in first, because the stored mode is then checked against them. A
    // stored tag the pop-up does not offer, such as 7, falls back to 0, the plain balance.
    AccountBalance_PopUp(m_controls->hasBalanceMode(m_accountBalanceMode) ? m_accountBalanceMode : 0);
    LWNotificationCenter::defaultCenter().addObserver(this, QStringLiteral("LGRAccountsDocumentWillCloseNotification"),
        m_document, [this](const LWNotification&) { close(); });
    // The entry-detail boxes follow the preferences on every change.
    LWNotificationCenter::defaultCenter().addObserver(this, QStringLiteral("LGRPreferencesDidChangeNotification"),
        nullptr, [this](const LWNotification&) {
            if (!m_closing)
                setupCustomComboBoxBehavior();
        });
}

LGRAccountsDocumentController::~LGRAccountsDocumentController()
{
    // The observers added in the constructor capture this, so they have to go before the object
    // does. The timers and lists are its QObject children and need no delete here.
    LWNotificationCenter::defaultCenter().removeObserver(this);
    delete m_typesMenu;
    delete m_categoriesMenu;
    delete m_ownControls;
}

// Gives a list its document, columns and view. The table name decides the third column, account or
// check, and later picks the expansion flag and the part of the account's record that the list
// uses, so it must be one of the names tested elsewhere: entry, reconcile or allAccounts.
void LGRAccountsDocumentController::setUpEntryList(
    LGRAccountEntryOutlineViewController* list, LGRAccountEntryOutlineView* view, const QString& table)
{
    list->setDocument(m_document);
    list->setDocumentController(this);
    list->setTableIdentifier(table);
    // The Tax and Notes columns are there for View > Columns to show; a new list starts without them.
    if (table == QLatin1String("allAccounts"))
        list->setColumnIdentifiers({ "date", "cleared", "account", "type", "toFrom", "description", "category", "amount",
            "balance", "taxDeductible", "notes" });
    else
        list->setColumnIdentifiers({ "date", "cleared", "check", "type", "toFrom", "description", "category", "amount",
            "balance", "taxDeductible", "notes" });
    list->setColumnsHiddenUntilChosen({ "taxDeductible", "notes" });
    list->setOutlineView(view);
    view->setFont(regularTableFont());
    // By default a tree view's header stretches its last section over the leftover width, which
    // would override the width shared out to that column.
    view->header()->setStretchLastSection(false);
    view->setIndentation(14);
    // The marks keep a small width; the other columns share the width by what they hold.
    static const QHash<QString, int> widths = { { "cleared", 30 }, { "taxDeductible", 40 } };
    // Starting widths, set once the list is attached to its view: 30 for cleared, 40 for
    // taxDeductible and 100 for each column the table above does not name.
    for (int c = 0; c < list->columnCount(); ++c)
        view->header()->resizeSection(c, widths.value(list->columnIdentifiers().value(c), 100));
    LGRColumnWidths::share(
        view, view->header(), LGRColumnWidths::byIdentifier([list](int c) { return list->columnIdentifiers().value(c); }));
}

void LGRAccountsDocumentController::makeEntryList(
    LGRAccountEntryOutlineViewController* list, LGRAccountEntryOutlineView* view, const QString& table)
{
    // This comes first because a Qt view has no selection model until it is given a model, and the
    // connection to selectionModel() below would then have nothing to attach to.
    setUpEntryList(list, view, table);
    view->setDocumentController(this);
    view->setCanCopy(true);
    view->setCanPaste(table != QLatin1String("allAccounts"));
    // The register window's one layout gives the columns their widths, with the drawer's.
    m_controls->layout()->own(view);
    // The connection is to this selection model, not to the view. Were the view given another
    // model later, it would get a new selection model, and this would have to be connected again.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this, list] { listSelectionDidChange(list); });
    connect(list, &QAbstractItemModel::modelReset, this, [this, view, list] {
        // A new model reset makes a new selection model only when the model changes; keep listening all the same.
        Q_UNUSED(view);
        Q_UNUSED(list);
    });
    // The header reports the logical column, which stays the same when columns are dragged into
    // another order, so it can be looked up directly in the identifiers.
    connect(view->header(), &QHeaderView::sectionClicked, this,
        [list](int logical) { list->clickedTableColumn(list->columnIdentifiers().value(logical)); });
    view->setAcceptsFileDrops(table != QLatin1String("allAccounts"));
    // Expanding and collapsing share one handler, which only queues the entry. Which of the two
    // happened is read from the view when the queue is worked off.
    connect(view, &QTreeView::expanded, this,
        [this, list](const QModelIndex& index) { entryDidExpandOrCollapse(list, index); });
    connect(view, &QTreeView::collapsed, this,
        [this, list](const QModelIndex& index) { entryDidExpandOrCollapse(list, index); });
    connect(view, &QAbstractItemView::doubleClicked, this, [this] { currentOutlineViewController_DoubleClick(); });
    // The resolved column is a check box: a click on an entry's mark toggles it.
    connect(view, &QAbstractItemView::clicked, this, [this, view] {
        // Clicks count only in the register being shown. The first test also covers a null
        // m_currentList, so the use of it below is reached only when its view is the one clicked.
        // A click outside the rows gives a negative row.
        if (view != (m_currentList ? m_currentList->outlineView() : nullptr) || view->clickedRow() < 0
            || view->clickedColumnIdentifier() != QLatin1String("cleared"))
            return;
        const LGRRegisterItem item = m_currentList->itemAtRow(view->clickedRow());
        if (item.isEntry() && item.entry)
            Q_EMIT reconcileToggleRequested(item.entry);
    });
    // Marks the view settings as changed when the person moves the selection. Selections made by
    // code reach listSelectionDidChange through the selection model instead.
    connect(
        view, &LGRAccountEntryOutlineView::userMovedSelection, this, [this] { m_accountPreferencesChanged = true; });
}

// Measures the columns the shown register needs over every account's entries, so that the divider
// need not move when another account is chosen. It gives an empty list, with any false, when there
// is no open and authenticated document, or when the shown view is the all-accounts register
// itself. Otherwise any tells whether there are entries at all.
QList<LGRColumnNeed> LGRAccountsDocumentController::registerNeedsOverAllAccounts(const QTreeView* shown, bool* any)
{
    *any = false;
    const auto* shownView = qobject_cast<const LGRAccountEntryOutlineView*>(shown);
    LGRAccountEntryOutlineViewController* shownList = shownView ? shownView->listController() : nullptr;
    const LGRColumnNeeds* needs = LGRColumnNeeds::of(shown);
    if (!m_document || m_closing || !shownList || shownList == m_allAccountsList || !needs
        || !m_document->authenticated())
        return {};
    const LGREntryList& entries = m_document->allAccountsEntries();
    *any = !entries.isEmpty();
    // What the widths were measured by: the document's list of every entry (a new one is made whenever entries come
    // or go), the shown register's columns, which of them it shows and its titles (in the order of its sort mark), its
    // font and the date form.
    QString measuredBy = shownList->columnIdentifiers().join(QLatin1Char(',')) + QLatin1Char('|')
        + shown->font().key() + QLatin1Char('|') + LGRSharedDateFormatter()->stringFromDateNumber(20881231)
        + QLatin1Char('|') + QString::number(shown->header()->isSortIndicatorShown())
        + QString::number(shown->header()->sortIndicatorSection()) + QLatin1Char('|');
    // One character for each column, 1 for shown: the eleven usual columns with the last two
    // hidden give 11111111100. Showing or hiding a column thus changes the text and leads to a new
    // measurement.
    for (int column = 0; column < shown->header()->count(); ++column)
        measuredBy += QLatin1Char(shown->isColumnHidden(column) ? '0' : '1');
    // The list is recognised by its data pointer and its size, with no entry compared, which keeps
    // this cheap enough to ask at each layout. The stored pointer is only compared here and never
    // followed.
    if (entries.constData() == m_overAllAccountsEntries && entries.size() == m_overAllAccountsCount
        && measuredBy == m_overAllAccountsMeasuredBy)
        return m_overAllAccountsNeeds;
    // The entries are read once, through a list of the shown register's columns that shares the document's list of
    // them and keeps nothing of it once they are measured.
    if (!m_overAllAccountsList) {
        m_overAllAccountsList = new LGRAccountEntryOutlineViewController(this);
        m_overAllAccountsList->setDocument(m_document);
        m_overAllAccountsList->setDocumentController(this);
        m_overAllAccountsList->setTableIdentifier(QStringLiteral("entry"));
    }
    // The shown register's columns can change between measurements, so the measuring list is
    // brought into step first; its needs are given by column and would otherwise belong to other
    // columns.
    if (m_overAllAccountsList->columnIdentifiers() != shownList->columnIdentifiers())
        m_overAllAccountsList->setColumnIdentifiers(shownList->columnIdentifiers());
    m_overAllAccountsList->setEntries(entries);
    m_overAllAccountsNeeds = needs->needsOver(m_overAllAccountsList);
    m_overAllAccountsList->setEntries(std::nullopt);
    // The key is stored after the measuring, together with the needs it belongs to. entries is a
    // const reference and constData() does not detach, so the pointer is that of the document's
    // own list.
    m_overAllAccountsEntries = entries.constData();
    m_overAllAccountsCount = entries.size();
    m_overAllAccountsMeasuredBy = measuredBy;
    return m_overAllAccountsNeeds;
}

void LGRAccountsDocumentController::connectControls()
{
    makeEntryList(m_entryList, m_controls->entryList_Outline(), "entry");
    makeEntryList(m_reconcileList, m_controls->reconcileList_Outline(), "reconcile");
    makeEntryList(m_allAccountsList, m_controls->allAccountsList_Outline(), "allAccounts");
    // The divider beside the drawer is placed by the register's needs over every account, not the one shown.
    m_controls->layout()->measureOverAllAccounts(
        [this](const QTreeView* shown, bool* any) { return registerNeedsOverAllAccounts(shown, any); });
    // The divider's places are kept with the document's view settings, in the all-accounts register's record.
    m_controls->layout()->keepPlacesIn({
        // The three functions in turn tell whether places can be kept now, read one and store one.
        // Both record calls use the identifier { 0, 0 }, which stands for the all-accounts
        // register and not for an account.
        [this] { return m_document && !m_closing && !m_document->accounts().isEmpty(); },
        [this](const QString& place) {
            const std::optional<QVariantMap> record
                = m_document ? m_document->_accountPreferencesForAccountWithIdee(UIID { 0, 0 }) : std::nullopt;
            // Reading uses the call that may return no record; -1 then says that no place is
            // known, which differs from a stored width of 0.
            return record ? LGRAccountPreferences::drawerPlace(*record, place) : -1;
        },
        [this](const QString& place, int width) {
            // Until the document is open the layout may still be settling, and a width it passes
            // through then would be stored as if the person had chosen it.
            if (!m_document || m_document->openingState() != LGROpeningState::Open)
                return;
            // The record is changed in place inside the document, so the document's save has to be
            // asked for separately, which the next statement does.
            LGRAccountPreferences::keepDrawerPlace(
                m_document->accountPreferencesForAccountWithIdee(UIID { 0, 0 }), place, width);
            setSaveAccountPreferences(true);
        },
    });
    // selectAccount, AccountsList_Redraw and close use this model without testing it, so it has to
    // be made here, before any of them can run.
    m_accountsModel = new LGRAccountsListModel(m_document, this, this);
    m_controls->setAccountsModel(m_accountsModel);
    LGRRegisterControls* controls = m_controls;
    connect(controls, &LGRRegisterControls::depositClicked, this, [this] { Entry_Deposit(); });
    connect(controls, &LGRRegisterControls::debitClicked, this, [this] { Entry_Debit(); });
    connect(controls, &LGRRegisterControls::transferChosen, this, [this](bool in) {
        if (in)
            Entry_Deposit(true);
        else
            Entry_Debit(true);
    });
    connect(controls, &LGRRegisterControls::editClicked, this, [this] { Entry_Edit(); });
    connect(controls, &LGRRegisterControls::deleteClicked, this, [this] { Entry_Delete(); });
    connect(controls, &LGRRegisterControls::accountsClicked, this, &LGRAccountsDocumentController::accounts_Button);
    connect(controls, &LGRRegisterControls::modeChosen, this, &LGRAccountsDocumentController::accountModeControlSelected);
    connect(controls, &LGRRegisterControls::balanceModeChosen, this,
        [this](int tag) { AccountBalance_PopUp(tag); });
    connect(controls, &LGRRegisterControls::accountRowSelected, this, &LGRAccountsDocumentController::accountRowSelected);
    connect(controls, &LGRRegisterControls::accountRowClicked, this, &LGRAccountsDocumentController::accountRowClicked);
    connect(controls, &LGRRegisterControls::accountsColumnClicked, this,
        &LGRAccountsDocumentController::AccountsList_ClickedTableColumn);
    answerListKeys();
    // With no account chosen yet, this puts the entry buttons into their starting state.
    Entry_SyncInterface();
}

void LGRAccountsDocumentController::accountRowSelected(int row)
{
    // While the document is loading, rows selected in the drawer are ignored; postLoad makes the
    // first selection itself.
    if (!m_document || m_document->accounts().isEmpty() || m_document->openingState() != LGROpeningState::Open)
        return;
    const auto account = m_accountsModel->accountAtRow(row);
    // Selecting the row of the account already shown does nothing. This also ends the round trip
    // from selectAccount, which sets m_currentAccount before it moves the drawer's selection.
    if (account && account != m_currentAccount) {
        // An account chosen in the drawer shows whole, whatever folder it showed last time.
        account->clearSubAccount();
        selectAccountAsking(account);
    }
}

void LGRAccountsDocumentController::accountRowClicked(int row)
{
    // The row that shows or hides the hidden accounts is no account, so it is dealt with before
    // the row is looked up as one.
    if (row == m_accountsModel->showHideRow()) {
        toggleHiddenAccounts();
        return;
    }
    // A click on the current account's row while one of its folders is shown leaves the folder.
    const auto account = m_accountsModel->accountAtRow(row);
    const LGRAccount::SubAccount sub = currentSubAccount();
    // The row of the current account is already selected, so a click on it brings no selection
    // change and accountRowSelected is not enough. Without a folder or smart folder there is
    // nothing to leave, and the click does nothing.
    if (account && account == m_currentAccount && (sub.folder || sub.smartFolder) && m_document
        && m_document->openingState() == LGROpeningState::Open)
        selectWholeAccount(account);
}

void LGRAccountsDocumentController::close()
{
    // The document's closing notification and a direct call can both arrive here; the flag makes
    // the second one return at once.
    if (m_closing)
        return;
    // The view settings are stored while the account and its lists still stand. m_closing goes up
    // straight after, before the lists are emptied, because listSelectionDidChange would otherwise
    // record the vanishing selection as the person's choice.
    storeAccountPreferences();
    m_closing = true;
    stopSpeaking();
    // Expansions still waiting on the 10 ms timer are written now. Once the lists are empty their
    // entries could not be found in them, and they would be dropped from the queue.
    finishExpandingCollapsingEntries();
    entryMenu_Types_Menu_Clear();
    m_entryList->setEntries(std::nullopt);
    m_reconcileList->setEntries(std::nullopt);
    m_allAccountsList->setEntries(std::nullopt);
    if (m_overAllAccountsList)
        m_overAllAccountsList->setEntries(std::nullopt);
    m_accountsModel->reload();
    closeAccountsFile();
    savePreferences();
    m_currentAccount.reset();
    m_controls->closeOwnWindow();
}

// ---- After load and closing -----------------------------------------------------------------------------------------

void LGRAccountsDocumentController::postLoad()
{
    // Runs once the document's contents are there: choose the account, bring up the drawer, then
    // declare the document open. Several handlers test the opening state, so the selections made
    // here are not taken for the person's own.
    if (!m_document || m_closing)
        return;
    std::shared_ptr<LGRAccount> account = m_document->accountWithIdee(m_document->currentAccountIdee());
    // The drawer lists hidden accounts before it is drawn when the account to show is one of them.
    if (account && account->hidden() && !m_showHiddenAccounts)
        toggleHiddenAccounts();
    AccountsList_Redraw();
    Q_EMIT contextMenusNeeded();
    entryMenu_Types_Menu_Populate();
    entryMenu_Categories_Menu_Populate();
    if (!m_document->accounts().isEmpty()) {
        AccountsList_Redraw();
        // Opening state 1 lets the drawer's selection select; the selection below is made directly all the same. A
        // locked account asks for its password first, and the prompt keeps the keyboard.
        if (account && !account->authenticated()) {
            selectAccountAsking(account);
        } else if (!account && QKIdeeIsNull(m_document->currentAccountIdee()) && m_accountActions) {
            // While the all-accounts register is shown the current account is a placeholder: the register was what
            // the person left, with the smart folder it showed.
            selectAllAccountsWithSubAccount(m_document->smartFolderWithIdee(m_document->currentSubAccountIdee()));
        } else {
            // Also reached with a null account, when the stored identifier matches none.
            // selectAccount then deselects, and the window shows no account.
            selectAccount(account);
            m_entryList->outlineView()->setFocus();
        }
    } else {
        Account_Add();
    }
    AccountBalance_Field_Update();
    Q_EMIT reconcileBalancesNeedUpdate();
    // toggleAccountsDrawer closes a drawer that is already open at the preferred edge, so it is
    // called only when none is open.
    if (LGRPreferences::sharedPreferences()->showAccountsDrawer() && !accountsDrawerIsOpen())
        toggleAccountsDrawer();
    m_controls->scrollToCurrentAccount();
    Q_EMIT dockTileNeedsUpdate();
    Q_EMIT recentDocumentOpened(m_document->fileURLPath());
    // From here on a row selected in the drawer changes the account, a dragged divider is stored
    // and selections are recorded with the account. Setting this earlier would let the selection
    // steps above do all of that.
    m_document->setOpeningState(LGROpeningState::Open);
    updateMainWindowTitle();
    Q_EMIT documentDidOpen();
    m_postLoadDone = true;
}

void LGRAccountsDocumentController::closeAccountsFile()
{
    m_categoriesMenu->clear();
    entryMenu_Types_Menu_Clear();
    Q_EMIT accountsFileClosing();
}

void LGRAccountsDocumentController::savePreferences()
{
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    // The constructor reads this value back as the first mode of a new window.
    // AccountBalance_PopUp changes only the window's own mode, so among several windows the one
    // that saves last decides how the next one starts.
    preferences->setBalanceMode(m_accountBalanceMode);
    // The drawer's width is stored when it is first given one and when the person drags its divider, never the width
    // a narrow window pressed it to.
    Q_EMIT preferencesSaved();
}

QString LGRAccountsDocumentController::mainWindowTitle() const
{
    // For a document named Home the title is "Home:  Savings" with that account shown and "Home"
    // alone when it is the only account. With several accounts and none chosen it says so, but the
    // all-accounts register keeps the plain name.
    if (!m_document || m_document->fileURLPath().isEmpty())
        return tr("Untitled");
    const QString name = m_document->displayName();
    const qsizetype accounts = m_document->accounts().size();
    QString title = name;
    // Both values go into one arg call, which fills the places in a single pass. In two chained
    // calls, a document name containing %2 would have the account's name put into it.
    if (m_currentAccount && accounts != 1)
        title = tr("%1:  %2").arg(name, m_currentAccount->name());
    else if (!m_currentAccount && accounts >= 1 && !allAccountsRegisterShown())
        title = tr("%1:  %2").arg(name, tr("No Account Selected"));
    // The register shows only a folder's or a smart folder's entries: the title says which, as the drawer does not.
    const LGRAccount::SubAccount sub = currentSubAccount();
    const QString part = sub.folder ? sub.folder->name() : sub.smartFolder ? sub.smartFolder->name() : QString();
    // The folder's name is added to whatever title stands by now, giving for example "Home:
    // Savings:  Rent".
    if (!part.isEmpty())
        title = tr("%1:  %2").arg(title, part);
    return title;
}

void LGRAccountsDocumentController::updateMainWindowTitle()
{
    if (m_window)
        m_window->setWindowTitle(VELMPlainText::windowTitle(mainWindowTitle()));
}

// ---- Gate, errors, alerts -------------------------------------------------------------------------------------------

void LGRAccountsDocumentController::raiseGate()
{
    // Each raise needs a lowering on every way out. finishExpandingCollapsingEntries uses a scope
    // guard, which also covers its early returns and exceptions.
    if (m_document)
        m_document->setCanSaveOrSync(false);
}

void LGRAccountsDocumentController::lowerGate()
{
    if (m_document)
        m_document->setCanSaveOrSync(true);
}

void LGRAccountsDocumentController::cancelSaveOrSync()
{
    if (m_document)
        LGRSaveSyncGate::forDocument(m_document)->cancelSaveOrSync();
}

void LGRAccountsDocumentController::noteDocumentChanged()
{
    if (m_document)
        m_document->setLastModifiedDate(LWClock::timeIntervalSinceReferenceDate());
}

void LGRAccountsDocumentController::showCollectedErrors()
{
    QKErrorController* errors = QKErrorController::errorControllerForCurrentThread();
    if (errors->hasActualErrors())
        errors->displayErrorsForParentWindow(m_window.data());
}

int LGRAccountsDocumentController::runAlert(QKAlert& alert, bool asSheet)
{
    // The pointer refers to the caller's alert and is held only while that alert is up, since the
    // alert may be gone soon after this returns. A sheet needs a visible window to hang on;
    // without one the alert runs as a modal dialog.
    m_presentedAlert = &alert;
    ++m_alertsPresented;
    const int answer
        = asSheet && m_window && m_window->isVisible() ? alert.runAsSheetForWindow(m_window) : alert.runModal();
    m_presentedAlert = nullptr;
    return answer;
}

// ---- Current account ------------------------------------------------------------------------------------------------

void LGRAccountsDocumentController::selectAccount(const std::shared_ptr<LGRAccount>& account)
{
    // A null account is a request to show none, so callers can pass the result of a lookup
    // straight in.
    if (!account) {
        Account_Deselect();
        return;
    }
    // A hidden account has no row while the hidden ones are left out of the drawer, so they are
    // listed first; the row lookup further down would find nothing otherwise.
    if (!m_showHiddenAccounts && account->hidden())
        toggleHiddenAccounts();
    if (!account->authenticated())
        return; // the password prompt belongs to the account sheets
    // The register's room is decided once the account's lists stand whole, not at each step of setting them up.
    const LGRRegisterLayout::Hold holding(controls() ? controls()->layout() : nullptr);
    // storeAccountPreferences works from m_currentAccount and m_currentPreferences, so it has to
    // run while they still belong to the account being left. The lists then let go of that
    // account's entries and record before the new ones come in.
    storeAccountPreferences();
    m_entryList->setEntriesAccountPreferences(std::nullopt, nullptr);
    m_reconcileList->setEntriesAccountPreferences(std::nullopt, nullptr);
    m_currentAccount = account;
    m_document->setCurrentAccountIdee(account->idee());
    // The running balances have to be ready before the balance field is updated below, since mode
    // 8 reads an entry's cached value instead of computing it.
    account->cacheRunningBalances();
    // Unless the preference keeps them, the filters of both registers return to letting everything
    // through each time an account is chosen. A reload is left out, so a person's search survives
    // it. This has to come before the filtered entries are asked for. Both date bounds are set to
    // today, though allDates is the chosen type.
    if (!LGRPreferences::sharedPreferences()->saveFilterSettings() && m_document->openingState() != LGROpeningState::Reloading) {
        const int32_t today = todayDateNumber();
        account->setEntryFilterType(0);
        account->setEntryFilterData(QString(""));
        account->setEntryDateFilterType(LGRFilterCode::allDates);
        account->setEntryResolvedFilterType(LGRFilterCode::resolvedOrNot);
        account->setEntryTaxDeductibleFilterType(LGRFilterCode::taxDeductibleOrNot);
        account->setEntryReconciledFilterType(LGRFilterCode::reconciledOrNot);
        account->setEntryDateFilterStartDate(today);
        account->setEntryDateFilterEndDate(today);
        account->setReconcileFilterType(0);
        account->setReconcileFilterData(QString(""));
        account->setReconcileDateFilterType(LGRFilterCode::allDates);
        account->setReconcileResolvedFilterType(LGRFilterCode::resolvedOrNot);
        account->setReconcileTaxDeductibleFilterType(LGRFilterCode::taxDeductibleOrNot);
        account->setReconcileReconciledFilterType(LGRFilterCode::reconciledOrNot);
        account->setReconcileDateFilterStartDate(today);
        account->setReconcileDateFilterEndDate(today);
    }
    auto preferences = std::make_shared<LGRAccountPreferences>(
        std::optional<QVariantMap>(m_document->accountPreferencesForAccountWithIdee(account->idee())));
    // One copy of the account's record is shared by the entry and reconcile lists, so what either
    // notes, such as its selection, lands in the same object. storeAccountPreferences later puts
    // it back into the document.
    m_currentPreferences = preferences;
    m_reconcileList->outlineView()->setAccount(account.get());
    // The reconcile list is filled when it is shown: a large register is not filtered and sorted twice for nothing.
    m_reconcileListStale = true;
    // If the reconcile tab is showing there is no later entry into it to fill the list, so it is
    // filled now. In the other modes the stale flag makes Reconcile_Enter do it.
    if (m_currentList == m_reconcileList)
        fillReconcileList();
    m_entryList->setFilter(account->entryFilter());
    m_entryList->outlineView()->setAccount(account.get());
    m_entryList->setEntriesAccountPreferences(account->entryFilteredEntries(), preferences);
    m_entryList->setPreFilterSelectedItems(std::nullopt);
    if (m_currentList == m_entryList || m_currentList == m_allAccountsList)
        AccountBalance_Field_Update();
    else
        Q_EMIT reconcileBalancesNeedUpdate();
    Entry_SyncInterface();
    Q_EMIT reconcileNeedsSync();
    // The drawer follows the account. This can report a row selection in turn, which
    // accountRowSelected drops because m_currentAccount already holds the same account.
    m_controls->setCurrentAccountRow(m_accountsModel->rowOfAccount(account.get()));
    entryMenu_Types_Menu_Populate();
    entryMenu_Categories_Menu_Sync();
    m_controls->setAccountButtonsEnabled(true);
    m_document->writeSelectedAccountToSQLite3(m_document->database());
    updateMainWindowTitle();
    // The account's figures may need more of the window than the last one's: the drawer gives the register its room
    // once the list is laid out with them.
    QTimer::singleShot(0, m_controls, [controls = QPointer<LGRRegisterControls>(m_controls)] {
        if (controls)
            controls->applyAccountsDrawerWidth();
    });
    Q_EMIT currentAccountChanged();
}

void LGRAccountsDocumentController::selectWholeAccount(const std::shared_ptr<LGRAccount>& account)
{
    if (account) {
        account->clearSubAccount();
        // A fresh random identifier matches no folder or smart folder, so a later lookup of the
        // document's current sub-account finds none.
        if (m_document)
            m_document->setCurrentSubAccountIdee(LGRNewRandomIdee());
    }
    selectAccount(account);
}

LGRAccount::SubAccount LGRAccountsDocumentController::currentSubAccount() const
{
    LGRAccount::SubAccount sub;
    if (!m_document)
        return sub;
    // The all-accounts register can only be narrowed by a smart folder, found by the document's
    // identifier. For a single account the account itself knows, and its folder goes before a
    // smart folder, so at most one of the two is set.
    if (allAccountsRegisterShown()) {
        sub.smartFolder = m_document->smartFolderWithIdee(m_document->currentSubAccountIdee());
    } else if (m_currentAccount) {
        sub.folder = m_currentAccount->folder();
        if (!sub.folder)
            sub.smartFolder = m_currentAccount->smartFolder();
    }
    return sub;
}

void LGRAccountsDocumentController::storeAccountPreferences()
{
    if (!m_currentAccount || !m_currentPreferences || !m_document)
        return;
    // The lists' record was read when the account was shown; since then the entry sheets, the reminder sheet and
    // the import may have stored keys of their own in the document's record. Only the lists' tables go back.
    m_currentPreferences->storeOwnedValues(m_document->accountPreferencesForAccountWithIdee(m_currentAccount->idee()),
        {}, { m_entryList->tableIdentifier(), m_reconcileList->tableIdentifier() });
    // The schedules table as it shows this account (while it shows another it holds nothing of this one).
    if (m_scheduleModel && m_scheduleModel->account() == m_currentAccount.get()
        && m_document->openingState() == LGROpeningState::Open) {
        // The working record starts from what the document holds now, including the list tables
        // just stored above. The schedule is then put into it, and only that table is written back
        // through the reference.
        QVariantMap& stored = m_document->accountPreferencesForAccountWithIdee(m_currentAccount->idee());
        LGRAccountPreferences record;
        record.setDictionary(stored);
        LGRViewPreferencesStore::storeScheduleTable(record, LGRRegisterViewState::scheduleSnapshot(*m_scheduleModel));
        record.storeOwnedValues(stored, {}, { QStringLiteral("schedule") });
    }
}

void LGRAccountsDocumentController::Account_Deselect()
{
    // Stored before the two resets, since afterwards it would find no account and return without
    // keeping anything.
    storeAccountPreferences();
    m_currentAccount.reset();
    m_currentPreferences.reset();
    Entry_SyncInterface();
    m_controls->clearAccountSelection();
    m_controls->setAccountButtonsEnabled(false);
    // Comes after the account is reset; with one still current, the redraw would select its row
    // again.
    AccountsList_Redraw();
    m_entryList->setEntries(std::nullopt);
    m_reconcileList->setEntries(std::nullopt);
    // With no account the field shows 0, formatted in the document's currency.
    AccountBalance_Field_Update();
    // The reconcile view's figures and buttons belong to the account that was shown.
    Q_EMIT reconcileNeedsSync();
    Q_EMIT reconcileBalancesNeedUpdate();
    entryMenu_Types_Menu_Populate();
    entryMenu_Categories_Menu_Sync();
    updateMainWindowTitle();
    Q_EMIT currentAccountChanged();
}

void LGRAccountsDocumentController::toggleHiddenAccounts()
{
    m_showHiddenAccounts = !m_showHiddenAccounts;
    // Noted before the list drops the current account with its row.
    const bool currentGoesOutOfSight = !m_showHiddenAccounts && m_currentAccount && m_currentAccount->hidden();
    AccountsList_Redraw();
    if (currentGoesOutOfSight) {
        // The first visible account takes the place of the one just hidden. If there is none, the
        // null passed on makes selectAccount deselect.
        const auto visible = m_document->accounts_Visible();
        selectAccount(visible.isEmpty() ? nullptr : visible.first());
    }
}

void LGRAccountsDocumentController::listSelectionDidChange(LGRAccountEntryOutlineViewController* list)
{
    // The lists of the registers not shown also change their selection when they are filled, and
    // emptied lists do so during closing; neither is the person's doing.
    if (list != m_currentList || m_closing)
        return;
    entryMenu_Types_Menu_Populate();
    entryMenu_Categories_Menu_Sync();
    const bool opened = m_document && m_document->openingState() == LGROpeningState::Open;
    const int speech = LGRPreferences::sharedPreferences()->speakEntriesStyle();
    // Style 1 speaks in every register and style 2 in the reconcile register only. Speech under
    // way is stopped first, and only a single selected entry is spoken, after a pause given in
    // seconds: 0.5 becomes 500 ms. Running quickly through the rows therefore speaks just the last
    // one.
    if (speech == 1 || (speech == 2 && list == m_reconcileList)) {
        m_speechTimer->stop();
        VELMSpeechSynthesizer::sharedSpeechSynthesizer()->stopSpeaking();
        const LGRAccountEntryList selected = list->selectedEntries();
        if (selected.size() == 1) {
            m_pendingSpeech = selected.first()->asSpeakableString();
            m_speechTimer->start(
                static_cast<int>(LGRPreferences::sharedPreferences()->pauseBetweenSpokenEntries() * 1000));
        }
    }
    if (list == m_entryList) {
        // Two of the balance modes, the running balance and the selection total, depend on the
        // selection, and so do the entry buttons.
        AccountBalance_Field_Update();
        Entry_SyncInterface();
    } else if (list == m_reconcileList) {
        Q_EMIT reconcileNeedsSync();
    }
    // While the document is loading nothing is recorded, so the selections made on the way do not
    // replace the ones kept from last time.
    if (opened && list->accountPreferences()) {
        QList<UIID> idees;
        for (const auto& entry : list->selectedEntries())
            idees.append(entry->idee());
        list->accountPreferences()->setSelectedIdeesForTableIdentifier(idees, list->tableIdentifier());
        // The selection is part of the view kept for the account (or for the all-accounts register).
        m_accountPreferencesChanged = true;
        m_saveAccountPreferences = true;
    }
}

void LGRAccountsDocumentController::entryDidExpandOrCollapse(
    LGRAccountEntryOutlineViewController* list, const QModelIndex& index)
{
    // The list's own reload expands what the flags say; only the user's expanding is recorded.
    if (list != m_currentList || !list->outlineView() || list->isRedrawing()
        || list->outlineView()->isBatchExpandingOrCollapsing())
        return;
    const LGRRegisterItem item = list->itemForIndex(index);
    if (!item.isEntry())
        return;
    // An entry expanded and collapsed again within the timer's wait is queued once; the state the
    // view has in the end is what counts.
    if (!m_expandingCollapsingEntries.contains(item.entry))
        m_expandingCollapsingEntries.append(item.entry);
    m_expansionTimer->start();
}

void LGRAccountsDocumentController::finishExpandingCollapsingEntries()
{
    // close() calls this directly, so the timer may still be running and would otherwise fire
    // again later.
    m_expansionTimer->stop();
    if (m_expandingCollapsingEntries.isEmpty() || !m_document)
        return;
    // No save or sync may copy the flags half written: the gate is held, and one already running is called off.
    raiseGate();
    const auto lower = qScopeGuard([this] { lowerGate(); });
    cancelSaveOrSync();
    try {
        LGRAccountEntryOutlineViewController* list = m_currentList;
        LGRAccountEntryOutlineView* view = list ? list->outlineView() : nullptr;
        if (!view) {
            m_expandingCollapsingEntries.clear();
            return;
        }
        // From the last queued to the first: an entry the list no longer shows is dropped; the rows of those that
        // were selected are selected again once the flags are set.
        QHash<const LGRAccountEntry*, qsizetype> positions;
        // One pass over the list builds the lookup, so each queued entry is found without
        // searching a long register again.
        positions.reserve(list->entries().size());
        for (qsizetype i = 0; i < list->entries().size(); ++i)
            positions.insert(list->entries().at(i).get(), i);
        QList<QModelIndex> reselect;
        QList<QModelIndex> rows;
        // Going backwards, removeAt does not shift the entries still to be visited, and prepend
        // puts the rows in queue order. With A, B and C queued and B no longer shown, the queue
        // ends as A, C and the rows match it one to one, so rows.first() below belongs to the
        // first queued entry.
        for (qsizetype i = m_expandingCollapsingEntries.size() - 1; i >= 0; --i) {
            const qsizetype position = positions.value(m_expandingCollapsingEntries.at(i).get(), -1);
            if (position < 0) {
                m_expandingCollapsingEntries.removeAt(i);
                continue;
            }
            const QModelIndex index = list->indexForEntryPosition(position);
            rows.prepend(index);
            if (view->selectionModel()->isSelected(index))
                reselect.append(index);
        }
        if (m_expandingCollapsingEntries.isEmpty())
            return;
        const QString table = list->tableIdentifier();
        // Each register has its own flag, so an entry opened out in one of them stays as it was in
        // the others.
        const uint32_t flag = table == QLatin1String("reconcile") ? LGREntryFlags::ExpandedInReconcile
            : table == QLatin1String("allAccounts")               ? LGREntryFlags::ExpandedInAllAccounts
                                                                  : LGREntryFlags::ExpandedInEntry;
        // The first queued entry decides for them all: expanding or collapsing many at once is one gesture.
        const bool expanded = view->isExpanded(rows.first());
        // The work goes on with a copy and the queue is emptied before any flag is set, so neither
        // the return just below nor a failed write leaves entries waiting for another round.
        const LGRAccountEntryList queued = m_expandingCollapsingEntries;
        m_expandingCollapsingEntries.clear();
        if (queued.first()->entryFlag(flag) == expanded)
            return;
        QList<bool> before;
        for (const auto& entry : queued) {
            // The old value is kept for each entry, because only the first one was compared and
            // the others may have differed from it. If the write fails, each gets its own value
            // back.
            before.append(entry->entryFlag(flag));
            entry->setEntryFlagToValue(flag, expanded);
        }
        for (const QModelIndex& index : reselect)
            view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (!m_document->updateEntryFlagsInEntries(queued)) {
            // Memory stays as the disk: the flags go back, and the list shows them again at its next fill.
            for (qsizetype i = 0; i < queued.size(); ++i)
                queued.at(i)->setEntryFlagToValue(flag, before.at(i));
            showCollectedErrors();
            return;
        }
        // The modification date moves only once the flags are written; the failed write above has
        // already returned.
        noteDocumentChanged();
    } catch (const std::exception& exception) {
        m_expandingCollapsingEntries.clear();
        QKLog(QStringLiteral("%1").arg(QString::fromUtf8(exception.what())));
    }
}

bool LGRAccountsDocumentController::validateFileDrop(const QMimeData* data) const
{
    if (QApplication::activeModalWidget())
        return false;
    return validateFilenamesPasteboardData(data);
}

// The import starts half a second later, from the event loop, so the drop event has finished
// before anything the import shows. With this as the context, the call is dropped if the
// controller goes away in the meantime.
void LGRAccountsDocumentController::acceptFileDrop(const QString& path)
{
    QTimer::singleShot(500, this, [this, path] {
        Q_EMIT importFileDropped(path);
    });
}

// ---- Modes ----------------------------------------------------------------------------------------------------------

void LGRAccountsDocumentController::accountModeControlSelected(int tag)
{
    switch (tag) {
    case 0:
        EntryTab_Enter();
        break;
    case 1:
        Reconcile_Enter();
        break;
    case 2:
        ScheduleTab_Enter();
        break;
    case 3:
        // The summary, like the schedules, has no entry list of its own, so m_currentList keeps
        // pointing to the register shown before it.
        m_controls->showMode(LGRRegisterMode::summary);
        Q_EMIT summaryTabEntered();
        break;
    default:
        break;
    }
}

void LGRAccountsDocumentController::EntryTab_Enter()
{
    m_controls->showMode(LGRRegisterMode::entries);
    // m_currentList is changed before the balance field is updated, since the search total,
    // selection total and running balance are read from the current list.
    m_currentList = m_entryList;
    AccountBalance_Field_Update();
    // The filtered entries are fetched afresh because they may have changed while another mode was
    // showing; the list keeps its filter and its record.
    if (m_currentAccount)
        m_entryList->setEntries(m_currentAccount->entryFilteredEntries());
    m_entryList->outlineView()->setFocus();
}

void LGRAccountsDocumentController::fillReconcileList()
{
    if (!m_currentAccount)
        return;
    // The flag is lowered only when there is an account to fill from, so with none the list stays
    // marked for filling.
    m_reconcileListStale = false;
    m_reconcileList->setFilter(m_currentAccount->reconcileFilter());
    m_reconcileList->setEntriesAccountPreferences(m_currentAccount->reconcileFilteredEntries(), m_currentPreferences);
    m_reconcileList->setPreFilterSelectedItems(std::nullopt);
}

void LGRAccountsDocumentController::Reconcile_Enter()
{
    m_controls->showMode(LGRRegisterMode::reconcile);
    Q_EMIT reconcileBalancesNeedUpdate();
    m_currentList = m_reconcileList;
    // A stale list still has the filter and record of an earlier account and needs the full
    // filling. Otherwise only its entries are brought up to date.
    if (m_reconcileListStale)
        fillReconcileList();
    else if (m_currentAccount)
        m_reconcileList->setEntries(m_currentAccount->reconcileFilteredEntries());
    m_reconcileList->outlineView()->setFocus();
}

void LGRAccountsDocumentController::ScheduleTab_Enter()
{
    m_controls->showMode(LGRRegisterMode::schedules);
    Q_EMIT scheduleTabEntered();
}

void LGRAccountsDocumentController::Entry_SyncInterface()
{
    const bool account = m_currentAccount != nullptr;
    const int accounts = m_document ? static_cast<int>(m_document->accounts().size()) : 0;
    const bool hasEntries = !m_entryList->entries().isEmpty();
    // The third argument is true when there are entries and at most one is selected; two selected
    // entries make it false while the last one stays true.
    m_controls->syncEntryButtons(
        account, accounts, hasEntries && m_entryList->selectedEntries().size() <= 1, hasEntries);
}

void LGRAccountsDocumentController::currentOutlineViewController_DoubleClick()
{
    LGRAccountEntryOutlineView* view = m_currentList->outlineView();
    // A negative row means that the double click fell outside the rows, on the empty part of the
    // list.
    if (!view || view->clickedRow() < 0)
        return;
    const LGRRegisterItem item = m_currentList->itemAtRow(view->clickedRow());
    if (!item.entry)
        return;
    // Only on an entry's own row does the tax mark toggle. On the row of a split line the double
    // click goes on to editing the entry the line belongs to.
    if (item.isEntry() && view->clickedColumnIdentifier() == QLatin1String("taxDeductible")) {
        Entry_TaxDeductibleToggle(item.entry);
        return;
    }
    if (item.isEntry() && view->clickedColumnIdentifier() == QLatin1String("cleared"))
        return; // the resolved toggle belongs to the reconcile tab
    if (item.isEntry())
        m_currentList->selectEntry(item.entry);
    else
        m_currentList->selectEntry(item.entry);
    // The mark is up only during the call, so that Entry_Edit can tell a double click from the
    // Edit button.
    m_editingFromDoubleClick = true;
    Entry_Edit();
    m_editingFromDoubleClick = false;
}

// ---- Accounts drawer ------------------------------------------------------------------------------------------------

void LGRAccountsDocumentController::AccountsList_Redraw()
{
    // Reloading loses the drawer's selection, so the current account's row is found again and
    // selected quietly, without a new choice of account being reported.
    m_accountsModel->reload();
    m_controls->fitAccountBalances();
    if (m_currentAccount) {
        const int row = m_accountsModel->rowOfAccount(m_currentAccount.get());
        if (row >= 0) {
            m_controls->selectAccountRowQuietly(row);
        } else {
            // An account without a row, deleted or hidden, stops being current. Nothing else is
            // reset here, so a caller that needs to react has to note the account beforehand, as
            // toggleHiddenAccounts does.
            m_currentAccount.reset();
        }
    }
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    const double total = preferences->accountsListBalanceMode() != 0 ? m_document->allAccountsTodaysBalance()
                                                                     : m_document->allAccountsBalance();
    QColor colour = Qt::black;
    // Without the preference the total is black. With it, only a total below zero takes the debits
    // colour; zero counts with the deposits.
    if (preferences->useColorsForAccountBalancesAndTotals())
        colour = colorOf(total < 0 ? preferences->debitsColor() : preferences->depositsColor());
    const auto currency = m_document->currency();
    const QString text = currency ? currency->formatter()->stringFromNumber(total) : QString::number(total, 'f', 2);
    m_controls->showAccountsTotal(text, colour, accountsListTotalFont());
}

void LGRAccountsDocumentController::AccountsList_ClickedTableColumn(const QString& identifier)
{
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    // The direction flips with each click, whether or not the column is the one already sorted by:
    // from ascending by one column, a click on another sorts descending by that one.
    preferences->setAccountListSortDescending(!preferences->accountListSortDescending());
    preferences->setAccountListSortKey(identifier);
    AccountsList_Redraw();
}

namespace {

// Without pending entries the icon is returned as it is. Otherwise a picture of 40 by 20 is drawn,
// with the icon against the right edge and the count in a red badge at the left.
QImage accountPicture(const QByteArray& iconData, int64_t pending)
{
    const QImage icon = VELMAccountIconImages::mattedIcon(iconData);
    if (pending < 1)
        return icon;
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!icon.isNull()) {
        // The icon fades out towards its left, under the badge.
        QImage layer = icon.scaled(40, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // DestinationIn keeps the icon's colours and multiplies its alpha by the gradient's:
        // nothing is left at x 0, about half at 12 and all from 24 on. The x runs within the
        // scaled icon, so a square one, 20 wide, reaches about five sixths at its right edge.
        QPainter fade(&layer);
        fade.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient gradient(0, 0, 24, 0);
        gradient.setColorAt(0, QColor(0, 0, 0, 0));
        gradient.setColorAt(1, QColor(0, 0, 0, 255));
        fade.fillRect(layer.rect(), gradient);
        // The painter has to finish with the layer before the layer itself is drawn into the
        // picture.
        fade.end();
        painter.drawImage(40 - layer.width(), (20 - layer.height()) / 2, layer);
    }
    // 999 is still shown as a number and 1000 turns into the marks, which keeps the badge to three
    // characters.
    const QString label = pending > 999 ? QStringLiteral("!!!") : QString::number(pending);
    QFont font(QStringLiteral("Helvetica"), 8, QFont::Bold);
    painter.setFont(font);
    // The 14 extra leave 7 on each side of the text. The corner radius of 8 is half the badge's
    // height of 16, so its ends are round.
    const int width = QFontMetrics(font).horizontalAdvance(label) + 14;
    const QRectF badge(0, 2, width, 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 30, 30));
    painter.drawRoundedRect(badge, 8, 8);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, label);
    return image;
}

} // namespace

QImage LGRAccountsDocumentController::AccountsList_ImageForAccount(const LGRAccount* account) const
{
    if (!account)
        return {};
    // The drawer asks for every row's picture several times a redraw; the picture depends on the icon and the count
    // alone, so each one is drawn once (and the count found afresh on every call).
    using Key = std::pair<QByteArray, int64_t>;
    static QHash<Key, QImage> drawn;
    // The icon's bytes are part of the key, so a changed icon gets a new picture without anything
    // having to be reset. The table is shared by all windows.
    const Key key { account->icon(), account->numberOfPendingScheduledEntries() };
    if (const auto found = drawn.constFind(key); found != drawn.cend())
        return *found;
    // Pictures for outdated counts and icons would pile up, so at 64 the whole table is emptied
    // and the ones still in use are drawn again when asked for.
    if (drawn.size() >= 64)
        drawn.clear();
    return *drawn.insert(key, accountPicture(key.first, key.second));
}

bool LGRAccountsDocumentController::accountsDrawerIsOpen() const
{
    return m_controls->accountsDrawerIsOpen();
}

void LGRAccountsDocumentController::toggleAccountsDrawer()
{
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    const int edge = preferences->accountsDrawerEdge();
    const bool screenshotMode = LWUserDefaults::standardUserDefaults().boolForKey(QStringLiteral("screenshotMode"));
    // A maximised or full-screen window keeps its frame: the drawer takes its room inside it (setting a frame would
    // leave the maximised state, as unlocking a document that opens its drawer did).
    const bool keepsFrame = screenshotMode || (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    // Open at the preferred edge means close. A drawer open at the other edge goes on to the
    // opening below and is moved. On closing, the window gets back the frame it had before the
    // drawer opened, unless it has to keep its present one.
    if (m_controls->accountsDrawerIsAtEdge(edge)) {
        m_controls->closeAccountsDrawer(keepsFrame ? std::nullopt : m_noDrawerFrame);
        preferences->setShowAccountsDrawer(false);
        m_noDrawerFrame.reset();
        return;
    }
    AccountsList_Redraw();
    // A frame kept with the drawer open holds the drawer's room already: it stays where the person left it.
    m_noDrawerFrame = m_controls->openAccountsDrawer(edge, keepsFrame || m_drawerWithinFrame, !m_drawerWithinFrame);
    // This holds for one opening only; a later one has to make its own room for the drawer.
    m_drawerWithinFrame = false;
    preferences->setShowAccountsDrawer(true);
    preferences->setAccountsDrawerEdge(edge);
}

void LGRAccountsDocumentController::accounts_Button(bool optionHeld)
{
    if (optionHeld) {
        // The open drawer is closed before the edge changes, so that toggleAccountsDrawer finds
        // none at the new edge and opens it there. The stored edge switches between 0 and 2, and
        // any other value goes to 0.
        if (accountsDrawerIsOpen())
            m_controls->closeAccountsDrawer(std::nullopt);
        LGRPreferences* preferences = LGRPreferences::sharedPreferences();
        preferences->setAccountsDrawerEdge(preferences->accountsDrawerEdge() == 0 ? 2 : 0);
    }
    toggleAccountsDrawer();
}

// ---- Balance field and totals ---------------------------------------------------------------------------------------

void LGRAccountsDocumentController::AccountBalance_PopUp_Populate()
{
    // The tags are what the preferences keep and what the switch in AccountBalance_Field_Update
    // tests, so they must not be renumbered. The order here is only the order in the menu, and 7
    // is not used.
    m_controls->setBalanceModes({ { 0, tr("Balance") }, { 1, tr("Today's Balance") }, { 2, tr("Search Total") },
        { 9, tr("Selection Total") }, { 8, tr("Running Balance") }, { 4, tr("Resolved Total") },
        { 3, tr("Unresolved Total") }, { 6, tr("Deposits Total") }, { 5, tr("Debits Total") } });
}

void LGRAccountsDocumentController::AccountBalance_PopUp(int tag)
{
    m_accountBalanceMode = tag;
    m_controls->selectBalanceMode(tag);
    AccountBalance_Field_Update();
}

void LGRAccountsDocumentController::AccountBalance_Field_Update()
{
    // These starting values stand when there is no account: 0 in the document's currency, or with
    // two plain decimals if there is no currency either.
    double figure = 0.0;
    std::shared_ptr<LGRCurrency> currency = m_document ? m_document->currency() : nullptr;
    if (m_currentAccount) {
        currency = m_currentAccount->currency();
        switch (m_accountBalanceMode) {
        case 0:
            figure = m_currentAccount->balance();
            break;
        case 1:
            figure = m_currentAccount->todaysBalance();
            break;
        case 2:
            figure = FilteredBalance();
            break;
        case 3:
            figure = m_currentAccount->unresolvedBalance();
            break;
        case 4:
            figure = m_currentAccount->resolvedBalance();
            break;
        case 5:
            figure = m_currentAccount->debitsTotal();
            break;
        case 6:
            figure = m_currentAccount->depositsTotal();
            break;
        case 8: {
            // With several rows selected, the last one in the list decides. With none, or a row
            // without an entry, the figure is 0.
            const QList<int> rows
                = m_currentList->outlineView() ? m_currentList->outlineView()->selectedRowList() : QList<int>();
            const auto entry = rows.isEmpty() ? nullptr : m_currentList->rowToEntry(rows.last());
            figure = entry ? entry->cachedRunningBalance() : 0.0;
            break;
        }
        case 9:
            figure = selectionTotal();
            break;
        default:
            figure = 0.0;
            break;
        }
        // Sums of binary fractions carry tiny remainders, 0.1 + 0.2 giving 0.30000000000000004,
        // and these are rounded away before the figure is shown.
        figure = QKRoundToCents(figure);
    }
    m_controls->showBalance(
        figure, currency ? currency->formatter()->stringFromNumber(figure) : QString::number(figure, 'f', 2));
}

// Adds up the entries, leaving out void ones. A split entry counts by its lines, so a search may
// take in only a part of it: an entry of -100 split into -60 and -40, with a filter that keeps
// only the first line, adds -60.
double LGRAccountsDocumentController::totalOfEntries(const LGRAccountEntryList& entries, const LGRFilter* filter,
    const LGRFilter* smartFolder, const LGRCurrency* into)
{
    double total = 0.0;
    for (const auto& entry : entries) {
        if (entry->isVoid())
            continue;
        double amount = 0.0;
        if (!entry->splitLineItems().isEmpty()) {
            LGRAccountEntrySplitLineItemList lines = entry->splitLineItems();
            // The two filters are applied one after the other, so a line has to pass both. If none
            // does, the entry adds 0, not its whole amount.
            if (smartFolder)
                lines = smartFolder->filterSplitLineItems(lines);
            if (filter)
                lines = filter->filterSplitLineItems(lines);
            for (const auto& line : lines)
                amount += line->amount();
        } else {
            amount = entry->amount();
        }
        const LGRAccount* account = entry->account();
        const auto own = account ? account->currency() : nullptr;
        // Conversion takes place only when a target is given and the entry's currency is a
        // different object. An entry without an account or currency is added as it stands.
        total += into && own && own.get() != into ? own->convertAmountToCurrency(amount, *into) : amount;
    }
    // Rounding comes once, after the sum: three amounts of 0.004 make 0.012 and so 0.01, while
    // rounding each first would give 0.
    return QKRoundToCents(total);
}

namespace {

// Picks the filters that belong to the list's table. The entry and reconcile registers show one
// account, so their total stays in its currency and no target is passed; without an account it is
// 0.
double listTotal(const LGRAccountEntryOutlineViewController* list, const std::shared_ptr<LGRAccount>& account,
    const LGRAccountEntryList& entries, const LGRCurrency* base)
{
    std::shared_ptr<LGRFilter> filter;
    std::shared_ptr<LGRFilter> smartFolder;
    if (list->tableIdentifier() == QLatin1String("entry") || list->tableIdentifier() == QLatin1String("reconcile")) {
        if (!account)
            return 0.0;
        filter
            = list->tableIdentifier() == QLatin1String("entry") ? account->entryFilter() : account->reconcileFilter();
        smartFolder = account->smartFolder();
        return LGRAccountsDocumentController::totalOfEntries(entries, filter.get(), smartFolder.get());
    }
    // The all-accounts register mixes accounts of several currencies: its totals are in the document's currency.
    return LGRAccountsDocumentController::totalOfEntries(entries, nullptr, nullptr, base);
}

} // namespace

double LGRAccountsDocumentController::FilteredBalance() const
{
    // The shared pointer returned by currency() lives until the whole expression ends, so the raw
    // pointer taken from it holds for the length of the call. The selection total below relies on
    // the same.
    return listTotal(m_currentList, m_currentAccount, m_currentList->entries(), m_document ? m_document->currency().get() : nullptr);
}

double LGRAccountsDocumentController::selectionTotal() const
{
    // Differs from FilteredBalance only in the entries: the selected ones in place of all that the
    // list holds. The search filter still applies to the lines of a selected split entry.
    return listTotal(m_currentList, m_currentAccount, m_currentList->selectedEntries(), m_document ? m_document->currency().get() : nullptr);
}
