/*
 * Runs search and quick filtering for three entry lists: an account's entries, its reconcile list
 * and the all-accounts register. Typed text or a chosen menu tag is stored through a Settings,
 * which forwards to the account or the document; a filter is then built from the stored values and
 * the current list is refilled with the entries that pass it. The same filter supplies the name
 * shown on the label, while the stored values set the field, the icons, the tool tips and the menu
 * marks. The settings are written to the database last. The selection held before filtering began
 * is kept on the list, so that cancelling can bring it back.
 */
#include "register/LGRRegisterSearch.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/LGRSharedDateFormatters.h"
#include "foundation/QKDateFormatter.h"
#include "interface/controls/QKDateRangePanel.h"
#include "interface/controls/VELMChiseledTextField.h"
#include "interface/controls/VELMSpeechSynthesizer.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountDates.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRRecurringRecords.h"
#include "model/recurring/LGRFilter.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRRegisterControls.h"
#include "register/LGRBlueTextGradient.h"
#include "register/LGRQuickFilterLabel.h"
#include "reports/LGRQuickFilterField.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>

namespace {

// Holds an item's state as 0 off, 1 on or -1 mixed, since a QAction's own check mark has no third
// state.
const char* const stateProperty = "lwState";

} // namespace

// The settings of one list: the entries or reconcile list of an account, or (without an account) the all-accounts
// register's, which the document keeps. Read and written by the same code for every list.
struct LGRRegisterSearch::Settings {
    // Null means the all-accounts register, and every accessor below tests this first.
    LGRAccount* account = nullptr;
    // Tells the account's entry list from its reconcile list; it has no effect while account is
    // null.
    bool entries = true;
    // Read only while account is null. currentSettings leaves it null beside an account, so code
    // holding a Settings must test account before using it.
    LGRAccountsDocument* document = nullptr;

    // The getters and setters below choose their storage the same way: no account goes to the
    // document, otherwise the entries flag picks the account's entry or reconcile value. A new
    // setting needs all three places in both its getter and its setter, or one list would show
    // another's value.
    int32_t filterType() const
    {
        return !account ? document->allAccountsFilterType
            : entries   ? account->entryFilterType()
                        : account->reconcileFilterType();
    }
    QString filterData() const
    {
        return !account ? document->allAccountsFilterData
            : entries   ? account->entryFilterData()
                        : account->reconcileFilterData();
    }
    int32_t dateType() const
    {
        return !account ? document->allAccountsDateFilterType
            : entries   ? account->entryDateFilterType()
                        : account->reconcileDateFilterType();
    }
    // The start and end are date numbers, which LGRAccountDates turns into a QDate and back. The
    // label shows them only for date type 61; the other ranges have fixed wording.
    int32_t startDate() const
    {
        return !account ? document->allAccountsDateFilterStartDate
            : entries   ? account->entryDateFilterStartDate()
                        : account->reconcileDateFilterStartDate();
    }
    int32_t endDate() const
    {
        return !account ? document->allAccountsDateFilterEndDate
            : entries   ? account->entryDateFilterEndDate()
                        : account->reconcileDateFilterEndDate();
    }
    // 80 is resolved, 81 unresolved, and 82 both, which counts as no filter. The tax flag (90, 91,
    // 92) and the reconciled flag (100, 101, 102) follow the same pattern.
    int32_t resolved() const
    {
        return !account ? document->allAccountsResolvedFilterType
            : entries   ? account->entryResolvedFilterType()
                        : account->reconcileResolvedFilterType();
    }
    int32_t taxDeductible() const
    {
        return !account ? document->allAccountsTaxDeductibleFilterType
            : entries   ? account->entryTaxDeductibleFilterType()
                        : account->reconcileTaxDeductibleFilterType();
    }
    int32_t reconciled() const
    {
        return !account ? document->allAccountsReconciledFilterType
            : entries   ? account->entryReconciledFilterType()
                        : account->reconcileReconciledFilterType();
    }
    // The setters hand the value on at once, so a filter built afterwards sees it. Saving is a
    // separate step through write().
    void setFilterType(int32_t v)
    {
        if (!account)
            document->allAccountsFilterType = v;
        else if (entries)
            account->setEntryFilterType(v);
        else
            account->setReconcileFilterType(v);
    }
    void setFilterData(const QString& v)
    {
        if (!account)
            document->allAccountsFilterData = v;
        else if (entries)
            account->setEntryFilterData(v);
        else
            account->setReconcileFilterData(v);
    }
    void setDateType(int32_t v)
    {
        if (!account)
            document->allAccountsDateFilterType = v;
        else if (entries)
            account->setEntryDateFilterType(v);
        else
            account->setReconcileDateFilterType(v);
    }
    void setStartDate(int32_t v)
    {
        if (!account)
            document->allAccountsDateFilterStartDate = v;
        else if (entries)
            account->setEntryDateFilterStartDate(v);
        else
            account->setReconcileDateFilterStartDate(v);
    }
    void setEndDate(int32_t v)
    {
        if (!account)
            document->allAccountsDateFilterEndDate = v;
        else if (entries)
            account->setEntryDateFilterEndDate(v);
        else
            account->setReconcileDateFilterEndDate(v);
    }
    void setResolved(int32_t v)
    {
        if (!account)
            document->allAccountsResolvedFilterType = v;
        else if (entries)
            account->setEntryResolvedFilterType(v);
        else
            account->setReconcileResolvedFilterType(v);
    }
    void setTaxDeductible(int32_t v)
    {
        if (!account)
            document->allAccountsTaxDeductibleFilterType = v;
        else if (entries)
            account->setEntryTaxDeductibleFilterType(v);
        else
            account->setReconcileTaxDeductibleFilterType(v);
    }
    void setReconciled(int32_t v)
    {
        if (!account)
            document->allAccountsReconciledFilterType = v;
        else if (entries)
            account->setEntryReconciledFilterType(v);
        else
            account->setReconcileReconciledFilterType(v);
    }
    // View type 1 is the account's entry list and 2 its reconcile list. Call it after the setters,
    // as the filter is built from what is stored by then.
    std::shared_ptr<LGRFilter> filter()
    {
        return account ? account->filterForViewType(entries ? 1 : 2) : document->allAccountsFilter();
    }
    // The account's call is not told which of its lists changed, so entries plays no part here.
    bool write(sqlite3* db)
    {
        return account ? account->writeFilterSettingsToSQLite3(db) : document->writeAllAccountsFilterToSQLite3(db);
    }
};

namespace {

// The tag travels in the action's data. Filter_Menu receives it from there, and the menu marks are
// matched by it, so the title can be translated freely.
QAction* addSearchItem(QMenu* menu, const QString& title, int tag)
{
    QAction* item = menu->addAction(title);
    item->setData(tag);
    item->setCheckable(true);
    return item;
}

// The tool tip line of a date tag; empty for the tags that name no range.
QString dateLine(int32_t tag)
{
    switch (tag) {
    case 20:
        return LGRRegisterSearch::tr("Through Today");
    case 21:
        return LGRRegisterSearch::tr("Today");
    case 22:
        return LGRRegisterSearch::tr("Yesterday");
    case 30:
        return LGRRegisterSearch::tr("This Week");
    case 31:
        return LGRRegisterSearch::tr("This Month");
    case 32:
        return LGRRegisterSearch::tr("This Quarter");
    case 33:
        return LGRRegisterSearch::tr("This Year");
    case 40:
        return LGRRegisterSearch::tr("Last Week");
    case 41:
        return LGRRegisterSearch::tr("Last Month");
    case 42:
        return LGRRegisterSearch::tr("Last Quarter");
    case 43:
        return LGRRegisterSearch::tr("Last Year");
    case 50:
        return LGRRegisterSearch::tr("Week To Date");
    case 51:
        return LGRRegisterSearch::tr("Month To Date");
    case 52:
        return LGRRegisterSearch::tr("Quarter To Date");
    case 53:
        return LGRRegisterSearch::tr("Year To Date");
    default:
        return QString();
    }
}

// The tool tip line of a resolved, tax or reconciled tag. The tags that let both kinds through
// (82, 92, 102) give an empty string, as they filter nothing.
QString flagLine(int32_t tag)
{
    switch (tag) {
    case 80:
        return LGRRegisterSearch::tr("Resolved");
    case 81:
        return LGRRegisterSearch::tr("Unresolved");
    case 90:
        return LGRRegisterSearch::tr("Tax-Deductible");
    case 91:
        return LGRRegisterSearch::tr("Taxable");
    case 100:
        return LGRRegisterSearch::tr("Reconciled");
    case 101:
        return LGRRegisterSearch::tr("Unreconciled");
    default:
        return QString();
    }
}

// The named image tinted through its mask.
QImage tintedIcon(const QString& name, const QBrush& color)
{
    // The mask is looked up under the image's own name with "_tintmask" added, so an icon needs
    // both images under matching names.
    const QList<QImage> tinted = VELMTintedImage(VELMNSImageAdditions::imageRepresentationsNamed(name),
        VELMNSImageAdditions::imageRepresentationsNamed(name + QStringLiteral("_tintmask")), color);
    // An image that could not be tinted comes back null; the label then leaves the picture out but
    // still lists its name.
    if (tinted.isEmpty())
        return QImage();
    return tinted.last();
}

// Draws the dash of a mixed submenu: a bar 8 wide and 2 high at (2, 5) in a 12 by 12 pixmap, which
// leaves 2 on either side and 5 above and below.
QIcon mixedIcon()
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(QRectF(2, 5, 8, 2), QColor(60, 60, 60));
    return QIcon(pixmap);
}

// Visits an item before the items of its submenu, to any depth. Separators and the submenus' own
// items are passed as well, so the callback must skip those it does not want.
void forEachItem(QMenu* menu, const std::function<void(QAction*)>& each)
{
    for (QAction* item : menu->actions()) {
        each(item);
        if (item->menu())
            forEachItem(item->menu(), each);
    }
}

} // namespace

// ---- Menus ----------------------------------------------------------------------------------------------------------

void LGRRegisterSearch::addQuickFilterItems(QMenu* menu)
{
    // The tags fall into ranges that Filter_Select sorts by: 0 to 19 choose what the text is
    // searched in, 20 to 69 a date range, 80 to 89 resolved, 90 to 99 tax and 100 to 109
    // reconciled. An item added here must take a number from the range of its setting, or the
    // choice would be stored in another one.
    addSearchItem(menu, tr("General"), 0);
    addSearchItem(menu, tr("Description"), 10);
    addSearchItem(menu, tr("To/From"), 11);
    addSearchItem(menu, tr("Type"), 12);
    addSearchItem(menu, tr("Notes"), 13);
    addSearchItem(menu, tr("Amount"), 14);
    addSearchItem(menu, tr("Check Number"), 15);
    addSearchItem(menu, tr("Category"), 16);
    menu->addSeparator();
    addSearchItem(menu, tr("All Dates"), 60);
    addSearchItem(menu, tr("Through Today"), 20);
    addSearchItem(menu, tr("Today"), 21);
    addSearchItem(menu, tr("Yesterday"), 22);
    QMenu* thisMenu = menu->addMenu(tr("This"));
    // A submenu's item gets a negative tag, outside the ranges Filter_Select stores. It still
    // gives syncViewSearchOptionsMenu a number to pair the submenu with its counterpart in the
    // other menu.
    thisMenu->menuAction()->setData(-2);
    for (const int tag : { 30, 31, 32, 33, 50, 51, 52, 53 })
        addSearchItem(thisMenu, dateLine(tag), tag);
    QMenu* lastMenu = menu->addMenu(tr("Last"));
    lastMenu->menuAction()->setData(-3);
    for (const int tag : { 40, 41, 42, 43 })
        addSearchItem(lastMenu, dateLine(tag), tag);
    // 61 is the date tag that asks for its range before it is stored.
    addSearchItem(menu, tr("Custom Range…"), 61);
    menu->addSeparator();
    addSearchItem(menu, tr("Resolved and Unresolved"), 82);
    addSearchItem(menu, tr("Resolved"), 80);
    addSearchItem(menu, tr("Unresolved"), 81);
    menu->addSeparator();
    addSearchItem(menu, tr("Tax-Deductible and Taxable"), 92);
    addSearchItem(menu, tr("Tax-Deductible"), 90);
    addSearchItem(menu, tr("Taxable"), 91);
    menu->addSeparator();
    addSearchItem(menu, tr("Reconciled and Unreconciled"), 102);
    addSearchItem(menu, tr("Reconciled"), 100);
    addSearchItem(menu, tr("Unreconciled"), 101);
}

// Finds the first item with the tag, looking into submenus too, or null when there is no menu or
// no match.
QAction* LGRRegisterSearch::itemWithTag(QMenu* menu, int tag)
{
    QAction* found = nullptr;
    if (menu)
        forEachItem(menu, [&](QAction* item) {
            // The data must be valid before it is compared: an item without data reads as 0, which
            // is the tag of General.
            if (!found && !item->isSeparator() && item->data().isValid() && item->data().toInt() == tag)
                found = item;
        });
    return found;
}

// An item never marked has no such property and reads as 0, off; so does a null item.
int LGRRegisterSearch::itemState(const QAction* item)
{
    return item ? item->property(stateProperty).toInt() : 0;
}

// Stores the state for itemState and shows it. An item that opens a submenu shows mixed as a dash
// icon and anything else as no icon; the other items show a check mark for state 1 only.
void LGRRegisterSearch::setItemState(QAction* item, int state)
{
    item->setProperty(stateProperty, state);
    if (item->menu()) {
        item->setIcon(state == -1 ? mixedIcon() : QIcon());
        return;
    }
    // Qt toggles a checkable item when it is clicked, so choosing the item already on would clear
    // its mark. Setting the check again from the stored values puts it right, and setChecked does
    // not emit triggered, so it starts no new choice.
    item->setChecked(state == 1);
}

// ---- Creation -------------------------------------------------------------------------------------------------------

LGRRegisterSearch::LGRRegisterSearch(LGRAccountsDocumentController& controller)
    : QObject(&controller)
    , m_controller(controller)
{
    // The three bars come first, since naming the fields and resetSearchFields below use the
    // pointers that makeBar fills in.
    m_entryBar = makeBar(m_entryField, m_entryLabel, m_entryMenu);
    m_reconcileBar = makeBar(m_reconcileField, m_reconcileLabel, m_reconcileMenu);
    m_allAccountsBar = makeBar(m_allAccountsField, m_allAccountsLabel, m_allAccountsMenu);
    m_entryField->setObjectName(QStringLiteral("search_Field"));
    m_reconcileField->setObjectName(QStringLiteral("reconcile_Search_Field"));
    m_allAccountsField->setObjectName(QStringLiteral("allAccounts_Search_Field"));
    // Filter_Select asks for a custom range through this function. An empty answer means the panel
    // was dismissed, and the stored dates and date type then stay as they were.
    askDateRange = [this](const QDate& from, const QDate& to) -> std::optional<std::pair<QDate, QDate>> {
        QKDateRangePanel panel(from, to, m_controller.window());
        if (m_controller.window())
            panel.move(m_controller.window()->geometry().topLeft() + QPoint(200, 200));
        if (!panel.run())
            return std::nullopt;
        return std::pair { panel.fromDate(), panel.toDate() };
    };
    resetSearchFields();
}

LGRRegisterSearch::~LGRRegisterSearch()
{
    // The bars belong to the window once placed; those never placed go with the search.
    if (m_entryBar && !m_entryBar->parent())
        delete m_entryBar.data();
    if (m_reconcileBar && !m_reconcileBar->parent())
        delete m_reconcileBar.data();
    if (m_allAccountsBar && !m_allAccountsBar->parent())
        delete m_allAccountsBar.data();
}

// Builds one bar and hands its field, label and menu back through the references. The bar starts
// without a parent and owns the label and the field, and the field owns the menu, so deleting the
// bar deletes them all.
QWidget* LGRRegisterSearch::makeBar(LGRQuickFilterField*& field, LGRQuickFilterLabel*& label, QMenu*& menu)
{
    auto* bar = new QWidget;
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    label = new LGRQuickFilterLabel(bar);
    field = new LGRQuickFilterField(bar);
    field->setPlaceholderText(tr("Search"));
    field->setClearButtonEnabled(true);
    field->setMinimumWidth(180);
    layout->addWidget(label, 1);
    layout->addWidget(field);
    menu = new QMenu(field);
    addQuickFilterItems(menu);
    field->setSearchMenu(menu);
    forEachItem(menu, [this](QAction* item) {
        // Submenu items and separators are no choices of their own; the items inside a submenu are
        // connected when forEachItem reaches them.
        if (item->menu() || item->isSeparator())
            return;
        connect(item, &QAction::triggered, this, [this, item] { Filter_Menu(item->data().toInt()); });
    });
    // Typing searches as the text changes; the clear button empties the text, which cancels the search.
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { Search_Field(text); });
    return bar;
}

// Returns null for a field that is none of the three. syncViewSearchOptionsMenu relies on this
// when the shown tab has no search field.
QMenu* LGRRegisterSearch::menuTemplate(LGRQuickFilterField* field) const
{
    if (field == m_entryField)
        return m_entryMenu;
    if (field == m_reconcileField)
        return m_reconcileMenu;
    return field == m_allAccountsField ? m_allAccountsMenu : nullptr;
}

// ---- Which list --------------------------------------------------------------------------------------------------

bool LGRRegisterSearch::isEntryList(const LGRAccountEntryOutlineViewController* list) const
{
    return list == m_controller.entryOutlineViewController();
}

// Needs both an account and one of its two lists in front; an account showing its schedules or
// summary does not count unless the controller still names one of those lists as current.
bool LGRRegisterSearch::registerShown() const
{
    const auto* list = m_controller.currentOutlineViewController();
    return m_controller.currentAccount()
        && (list == m_controller.entryOutlineViewController() || list == m_controller.reconcileOutlineViewController());
}

// The document is required here because the Settings of this register reads and writes through it.
bool LGRRegisterSearch::allAccountsShown() const
{
    return !m_controller.currentAccount() && m_controller.document()
        && m_controller.currentOutlineViewController() == m_controller.allAccountsOutlineViewController();
}

// A Settings holds pointers and a flag, not values. Two of them made for the same list therefore
// share storage: what one sets, the other reads.
LGRRegisterSearch::Settings LGRRegisterSearch::currentSettings() const
{
    const auto account = m_controller.currentAccount();
    if (!account)
        return Settings { nullptr, false, m_controller.document() };
    return Settings { account.get(), isEntryList(m_controller.currentOutlineViewController()), nullptr };
}

// Null when the list is none of the three, which callers test before they use the field.
LGRQuickFilterField* LGRRegisterSearch::fieldOf(const LGRAccountEntryOutlineViewController* list) const
{
    if (list == m_controller.entryOutlineViewController())
        return m_entryField;
    if (list == m_controller.reconcileOutlineViewController())
        return m_reconcileField;
    if (list == m_controller.allAccountsOutlineViewController())
        return m_allAccountsField;
    return nullptr;
}

LGRQuickFilterLabel* LGRRegisterSearch::labelOf(const LGRAccountEntryOutlineViewController* list) const
{
    if (list == m_controller.entryOutlineViewController())
        return m_entryLabel;
    if (list == m_controller.reconcileOutlineViewController())
        return m_reconcileLabel;
    if (list == m_controller.allAccountsOutlineViewController())
        return m_allAccountsLabel;
    return nullptr;
}

// Gives the entries of the list that pass the filter. Without a filter, or without the recurring
// records that do the filtering, the result is empty rather than unfiltered.
LGRAccountEntryList LGRRegisterSearch::filteredWith(const Settings& settings, const LGRFilter* filter) const
{
    // The list's entries through a filter already built (the account's own call builds it again).
    const LGRRecurringRecords* records = filter ? LGRRecurringRecords::records() : nullptr;
    if (!records)
        return {};
    if (!settings.account) {
        // Every account's entries, narrowed by the register's smart folder, then by the filter.
        LGRAccountEntryList entries = settings.document->allAccountsEntries();
        // The smart folder here belongs to the all-accounts list, while an account carries its own
        // folder and smart folder, used below.
        if (const auto smart = m_controller.allAccountsOutlineViewController()->smartFolder())
            entries = records->filterEntries(*smart, entries);
        return records->filterEntries(*filter, entries);
    }
    LGRAccount& account = *settings.account;
    // A selected folder supplies the entries by itself, and the account's smart folder is then not
    // applied. Without one, the account's entries pass the filter first and the smart folder after
    // it.
    if (const auto selected = account.folder())
        return records->filterEntries(*filter, selected->entries());
    LGRAccountEntryList result = records->filterEntries(*filter, account.entries());
    if (const auto smart = account.smartFolder())
        result = records->filterEntries(*smart, result);
    return result;
}

LGRAccountEntryList LGRRegisterSearch::entryFilteredEntries() const
{
    const auto account = m_controller.currentAccount();
    return account ? account->entryFilteredEntries() : LGRAccountEntryList();
}

LGRAccountEntryList LGRRegisterSearch::reconcileFilteredEntries() const
{
    const auto account = m_controller.currentAccount();
    return account ? account->reconcileFilteredEntries() : LGRAccountEntryList();
}

void LGRRegisterSearch::writeFilterSettings(Settings& settings)
{
    // The database comes from the controller's document, not from the settings, whose document is
    // null for an account's list.
    if (LGRAccountsDocument* document = m_controller.document())
        settings.write(document->database());
}

// Keeps the selection only when none is kept yet. Typing "re" searches twice, at "r" and at "re";
// the selection from before "r" stays, instead of being replaced by what was selected in the
// narrowed list.
void LGRRegisterSearch::keepPreFilterSelection()
{
    auto* list = m_controller.currentOutlineViewController();
    if (list && !list->preFilterSelectedItems())
        list->setPreFilterSelectedItems(list->selection());
}

void LGRRegisterSearch::restoreAfter(void (LGRRegisterSearch::*cancel)())
{
    auto* list = m_controller.currentOutlineViewController();
    // Read before the cancel runs, because cancelling clears the kept selection from the list. It
    // is selected again afterwards, once the list has been refilled.
    const auto kept = list ? list->preFilterSelectedItems() : std::nullopt;
    (this->*cancel)();
    if (list && kept)
        list->selectItems(*kept);
}

// ---- The operations -------------------------------------------------------------------------------------------------

void LGRRegisterSearch::Search_Field(const QString& text)
{
    auto* list = m_controller.currentOutlineViewController();
    // Emptying the field ends a search, but only one that has kept a selection; otherwise the
    // empty text is stored and searched like any other.
    if (text.isEmpty() && list && list->preFilterSelectedItems()) {
        restoreAfter(&LGRRegisterSearch::Search_Cancel);
        return;
    }
    if (listShown()) {
        Settings settings = currentSettings();
        // The text is stored before the filter is built, as the filter is made from the stored
        // values. The one filter then serves both the list and searchWith.
        settings.setFilterData(text);
        const auto filter = settings.filter();
        list->setFilter(filter);
        searchWith(filter);
        return;
    }
    Search();
}

void LGRRegisterSearch::Search()
{
    // With no list shown there is nothing to build a filter from; the null passed on leads
    // searchWith to return without refilling anything.
    searchWith(listShown() ? currentSettings().filter() : nullptr);
}

void LGRRegisterSearch::searchWith(const std::shared_ptr<LGRFilter>& filter)
{
    // The filter is built once per refill: building it walks the account's entries for the date range.
    populateFilterInterface(filter.get());
    if (!listShown())
        return;
    auto* list = m_controller.currentOutlineViewController();
    Settings settings = currentSettings();
    // Must come before the entries are replaced, as the selected ones may not be among those that
    // pass the filter.
    keepPreFilterSelection();
    list->setEntries(filteredWith(settings, filter.get()));
    m_controller.Entry_SyncInterface();
    Q_EMIT m_controller.reconcileNeedsSync();
    // The balance field is refreshed for the entry list only; the reconcile side is told through
    // the signal above whichever list was searched.
    if (isEntryList(list))
        m_controller.AccountBalance_Field_Update();
    if (!settings.account)
        Q_EMIT allAccountsListRefilled();
    writeFilterSettings(settings);
}

// The way in for a choice from a menu. It keeps the selection here and not in Filter_Select,
// because the cancels call Filter_Select directly after clearing it, and it must not be kept again
// then.
void LGRRegisterSearch::Filter_Menu(int tag)
{
    LGRAccountsDocument* document = m_controller.document();
    // Saving and syncing stay off for the whole choice, which may wait on the date range panel
    // while the settings are half changed.
    if (document)
        document->setCanSaveOrSync(false);
    // The gate opens again however the choice ends.
    const std::unique_ptr<void, std::function<void(void*)>> reopen(this, [document](void*) {
        if (document)
            document->setCanSaveOrSync(true);
    });
    keepPreFilterSelection();
    Filter_Select(tag);
}

// Stores the tag in the setting its range belongs to, then rebuilds the filter, refills the list
// and saves. 33 becomes the date type, 81 the resolved flag and 102 the reconciled flag, while the
// other settings stay and combine with it. A tag outside the ranges stores nothing, but the list
// is still refilled.
void LGRRegisterSearch::Filter_Select(int tag)
{
    VELMSpeechSynthesizer::sharedSpeechSynthesizer()->stopSpeaking();
    if (!listShown())
        return;
    auto* list = m_controller.currentOutlineViewController();
    Settings settings = currentSettings();
    if ((tag >= 0 && tag < 20) || (tag >= 70 && tag <= 79)) {
        // Search types have two ranges, 0 to 19 and 70 to 79. The second lies between the dates
        // and the flags, which is why the date branch ends at 69.
        settings.setFilterType(tag);
    } else if (tag == 61) {
        // Tested before the general date range, which also contains 61 and would store the type
        // without asking for dates. The panel opens on the dates stored last, and the type changes
        // only when a range comes back.
        const QDate from = LGRAccountDates::dateFromDateNumber(settings.startDate());
        const QDate to = LGRAccountDates::dateFromDateNumber(settings.endDate());
        const auto range = askDateRange ? askDateRange(from, to) : std::nullopt;
        if (range) {
            settings.setStartDate(LGRAccountDates::dateNumberFromDate(range->first));
            settings.setEndDate(LGRAccountDates::dateNumberFromDate(range->second));
            settings.setDateType(61);
        }
    } else if (tag >= 20 && tag <= 69) {
        settings.setDateType(tag);
    } else if (tag >= 80 && tag <= 89) {
        settings.setResolved(tag);
    } else if (tag >= 90 && tag <= 99) {
        settings.setTaxDeductible(tag);
    } else if (tag >= 100 && tag <= 109) {
        settings.setReconciled(tag);
    }
    // Built only now, after the setting has changed, so that the list, the label and the menu
    // marks all follow the new choice.
    const auto filter = settings.filter();
    list->setFilter(filter);
    list->setEntries(filteredWith(settings, filter.get()));
    populateFilterInterface(filter.get());
    if (!settings.account)
        Q_EMIT allAccountsListRefilled();
    for (QLineEdit* field : { static_cast<QLineEdit*>(m_entryField), static_cast<QLineEdit*>(m_reconcileField),
             static_cast<QLineEdit*>(m_allAccountsField) }) {
        // Focus goes to the first field that is visible and lacks it, so that typing can go on
        // after a menu choice; the loop stops there to leave the focus alone afterwards.
        if (field->window() && field->isVisible() && !field->hasFocus()) {
            field->setFocus();
            break;
        }
    }
    writeFilterSettings(settings);
}

void LGRRegisterSearch::_Search_Cancel()
{
    auto* list = m_controller.currentOutlineViewController();
    // The kept selection is dropped even when no list is shown, so that the next search keeps a
    // fresh one.
    if (list)
        list->setPreFilterSelectedItems(std::nullopt);
    if (!listShown())
        return;
    Settings settings = currentSettings();
    settings.setFilterData(QStringLiteral(""));
    // Choosing the stored search type again leaves it as it is, but runs the refill, the label and
    // the saving with the text now empty. The date and flag filters stay in force.
    Filter_Select(settings.filterType());
}

void LGRRegisterSearch::_Filter_Cancel()
{
    auto* list = m_controller.currentOutlineViewController();
    if (list)
        list->setPreFilterSelectedItems(std::nullopt);
    if (listShown()) {
        Settings settings = currentSettings();
        // Each setting goes back to the value that filters nothing: no text, General (0), All
        // Dates (60), both resolved states (82) and both tax states (92).
        settings.setFilterData(QStringLiteral(""));
        settings.setFilterType(0);
        settings.setDateType(60);
        settings.setResolved(82);
        settings.setTaxDeductible(92);
    }
    // The last of them, both reconciled states, goes through Filter_Select, so the list is
    // refilled and saved once for the whole reset.
    Filter_Select(102);
}

void LGRRegisterSearch::search_Cancel_Button()
{
    restoreAfter(&LGRRegisterSearch::Search_Cancel);
}

void LGRRegisterSearch::filter_Cancel_MenuItem()
{
    restoreAfter(&LGRRegisterSearch::Filter_Cancel);
}

void LGRRegisterSearch::find_MenuItem(int tag)
{
    const int tab = m_controller.controls()->shownTab();
    const bool registerMode
        = m_controller.currentOutlineViewController() != m_controller.allAccountsOutlineViewController();
    // Tabs 0 and 1 are the entries and reconcile tabs. From schedules or summary the entries tab
    // is entered first, so that there is a list to search.
    if (registerMode && tab != 0 && tab != 1)
        m_controller.EntryTab_Enter();
    // Only tag 1 moves the focus to the search field; any other tag ends with the change of tab.
    if (tag != 1)
        return;
    // The current list is asked for again here, as entering the entries tab may have changed it.
    if (LGRQuickFilterField* field = fieldOf(m_controller.currentOutlineViewController()))
        field->setFocus();
}

QBrush LGRRegisterSearch::activeTextBrush()
{
    return LGRRegisterWindowLook::blueTextGradient(11);
}

QBrush LGRRegisterSearch::activeIconBrush()
{
    return LGRRegisterWindowLook::blueTextGradient(15);
}

void LGRRegisterSearch::PopulateFilterInterface()
{
    populateFilterInterface(nullptr);
}

// Shows the stored settings of the current list in its field, label, tool tips and menu. A null
// argument makes it build the filter itself, so a caller that already has one should pass it and
// spare the second build.
void LGRRegisterSearch::populateFilterInterface(const LGRFilter* built)
{
    auto* list = m_controller.currentOutlineViewController();
    LGRQuickFilterField* field = fieldOf(list);
    LGRQuickFilterLabel* label = labelOf(list);
    if (!listShown() || !field || !label)
        return;
    Settings settings = currentSettings();
    // Keeps a filter built here alive to the end of the method, while the plain pointer below is
    // used. When the caller passed one, the caller's own pointer keeps it alive.
    const auto rebuilt = built ? nullptr : settings.filter();
    const LGRFilter* filter = built ? built : rebuilt.get();
    const QString filterName = filter ? filter->name() : QString();
    const QString text = settings.filterData();
    const int32_t dateType = settings.dateType();
    const int32_t resolved = settings.resolved();
    const int32_t taxDeductible = settings.taxDeductible();
    const int32_t reconciled = settings.reconciled();

    // setText moves the cursor to the end, so writing back unchanged text would disturb someone
    // typing in the middle of a word. It does not emit textEdited either, so it starts no search.
    if (field->text() != text)
        field->setText(text);
    field->setEnabled(true);
    const QString searchTitle = QStringLiteral("%1 '%2'").arg(tr("Search"), filterName);
    QString toolTip = searchTitle;

    // True when any of the four narrows the list. The search text and the search type do not
    // count: they already show in the field and in the title.
    const bool quickFilter = dateType != 60 || resolved != 82 || taxDeductible != 92 || reconciled != 102;
    const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    const QBrush iconColor = active ? activeIconBrush() : QBrush(VELMChiseledClassColors::defaults().inactiveColor);
    QString labelText = searchTitle;
    QList<QImage> images;
    QStringList icons;
    bool bold = true;
    if (!quickFilter) {
        // Without a quick filter the label is bold only while there is text to search for; with
        // one it is bold even when the field is empty.
        bold = !text.isEmpty();
    } else {
        labelText += QStringLiteral(" +");
        const auto addIcon = [&](const QString& name, const QString& line) {
            // The name is listed even when its image is missing, so the quickFilterIcons property
            // names the active filters whether or not their pictures could be drawn.
            icons.append(name);
            if (const QImage image = tintedIcon(name, iconColor); !image.isNull())
                images.append(image);
            if (!line.isEmpty())
                toolTip += QStringLiteral("\n- ") + line;
        };
        if (dateType != 60) {
            QString line = dateLine(dateType);
            // dateLine has no wording for 61, so the line is made from the stored dates: "start -
            // end", or a single date when both are the same day.
            if (dateType == 61) {
                QKDateFormatter formatter;
                formatter.setDateFormat(LGRShortDateFormat());
                // Noon is a time that exists even on a day when a clock change skips midnight, so
                // the formatted date stays on its day.
                const QString start = formatter.stringFromDate(
                    QDateTime(LGRAccountDates::dateFromDateNumber(settings.startDate()), QTime(12, 0)));
                line = start;
                if (settings.endDate() != settings.startDate())
                    line = QStringLiteral("%1 - %2").arg(start,
                        formatter.stringFromDate(
                            QDateTime(LGRAccountDates::dateFromDateNumber(settings.endDate()), QTime(12, 0))));
            }
            addIcon(QStringLiteral("quickfilter_date"), line);
        }
        if (resolved != 82)
            addIcon(QStringLiteral("quickfilter_resolved"), flagLine(resolved));
        if (taxDeductible != 92)
            addIcon(QStringLiteral("quickfilter_taxrelated"), flagLine(taxDeductible));
        if (reconciled != 102)
            addIcon(QStringLiteral("quickfilter_reconciled"), flagLine(reconciled));
    }
    // While the application is active the bold text is painted with the blue shading; the flat colour serves while
    // it is not.
    const QColor textColor
        = bold ? VELMChiseledClassColors::defaults().inactiveColor : label->palette().color(QPalette::WindowText);
    label->setTextBrush(bold && active ? activeTextBrush() : QBrush());
    label->setContents(labelText, bold, textColor, images);
    label->setProperty("quickFilterIcons", icons);
    label->setToolTip(toolTip);
    field->setToolTip(searchTitle);

    // Menu marks: the five values are on; a submenu holding one of them shows mixed.
    QMenu* menu = menuTemplate(field);
    // One list is enough for the five values because their tag ranges do not overlap. With type
    // 10, date 41 and the flags 82, 92 and 102, the marks fall on Description, Last Month and the
    // three "both" items, and the Last submenu shows mixed.
    const QList<int> values = { settings.filterType(), dateType, int(resolved), int(taxDeductible), int(reconciled) };
    for (QAction* item : menu->actions()) {
        if (item->isSeparator())
            continue;
        if (QMenu* sub = item->menu()) {
            // Cleared before its items are looked at, so a submenu whose choice has moved
            // elsewhere loses its dash.
            setItemState(item, 0);
            for (QAction* child : sub->actions()) {
                if (child->isSeparator())
                    continue;
                const bool on = values.contains(child->data().toInt());
                setItemState(child, on ? 1 : 0);
                if (on)
                    setItemState(item, -1);
            }
            continue;
        }
        setItemState(item, values.contains(item->data().toInt()) ? 1 : 0);
    }
}

// Copies the marks of the shown list's search menu to another menu holding the same tags. The
// titles and the order may differ, since items are paired by tag, and an item without a
// counterpart is passed over.
void LGRRegisterSearch::syncViewSearchOptionsMenu(QMenu* menu)
{
    if (!menu)
        return;
    LGRQuickFilterField* field = nullptr;
    if (m_controller.currentOutlineViewController() != m_controller.allAccountsOutlineViewController()) {
        const int tab = m_controller.controls()->shownTab();
        // The other tabs, schedules and summary, have no search field; the null field yields no
        // menu below and the marks are left untouched.
        field = tab == 0 ? m_entryField : tab == 1 ? m_reconcileField : nullptr;
    } else if (m_allAccountsField->isVisibleTo(m_allAccountsField->window())) {
        // The all-accounts register's entries, not its summary.
        field = m_allAccountsField;
    }
    QMenu* source = menuTemplate(field);
    if (!source)
        return;
    for (QAction* item : source->actions()) {
        if (item->isSeparator() || !item->data().isValid())
            continue;
        QAction* target = nullptr;
        // Checks for valid data, as a candidate without any would read as 0 and pass for General.
        // Should two candidates carry the tag, the last one is marked.
        for (QAction* candidate : menu->actions())
            if (!candidate->isSeparator() && candidate->data().isValid()
                && candidate->data().toInt() == item->data().toInt())
                target = candidate;
        if (!target)
            continue;
        setItemState(target, itemState(item));
        // A submenu's items are copied only when both sides have a submenu; its own mixed mark has
        // been copied just above.
        if (item->menu() && target->menu()) {
            for (QAction* child : item->menu()->actions()) {
                if (child->isSeparator())
                    continue;
                for (QAction* other : target->menu()->actions())
                    if (!other->isSeparator() && other->data() == child->data())
                        setItemState(other, itemState(child));
            }
        }
    }
}

// Empties the three fields and labels without touching the stored settings: clear() does not emit
// textEdited, so no search runs. populateFilterInterface brings the stored text and marks back
// when a list is next shown with it.
void LGRRegisterSearch::resetSearchFields()
{
    for (LGRQuickFilterField* field : { m_entryField, m_reconcileField, m_allAccountsField }) {
        field->clear();
        field->setEnabled(true);
        field->setToolTip(QString());
    }
    for (LGRQuickFilterLabel* label : { m_entryLabel, m_reconcileLabel, m_allAccountsLabel }) {
        label->clearContents();
        label->setToolTip(QString());
        label->setProperty("quickFilterIcons", QStringList());
    }
}
