/*
 * Runs the modal window in which the entries read for import are looked over before they reach the
 * account. The controller holds the entries and carries out the changes; the window passes it what
 * is selected in the list, then redraws and brings the total, buttons and menus into line. An
 * entry is edited in a sheet, which reports back through the host methods so that the list follows
 * and the focus returns. The caller builds the window, fills it with showPreview and runs it with
 * runModal, whose result says how it ended. Two timers read entries aloud, and every way out of
 * the window stops them first.
 */
#include "import/previewwindows/LGRImportPreviewWindow.h"
#include "interface/views/LGRColumnWidths.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "foundation/LGRSharedDateFormatters.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKUIIDAdditions.h"
#include "import/preview/LGRImportPreviewController.h"
#include "import/previewwindows/LGRImportPreviewListModel.h"
#include "import/previewwindows/LGRImportPreviewListView.h"
#include "interface/controls/LGRButtonImages.h"
#include "interface/controls/VELMChiseledTextField.h"
#include "interface/controls/VELMSpeechSynthesizer.h"
#include "interface/views/QKAlert.h"
#include "interface/views/VELMAccountIconImages.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "interface/views/VELMPlainText.h"
#include "interface/views/VELMSheetService.h"
#include "model/LGRAccount.h"
#include "model/LGRCategory.h"
#include "model/LGRImportEntry.h"
#include "platform/LWNotificationCenter.h"
#include "preferences/LGRAccountPreferences.h"
#include "preferences/LGRPreferences.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/sheets/LGRBalanceScoop.h"
#include "register/sheets/LGRSheetSupport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The stored view state every preview shares: the record of the fixed identity (creator 0, number 1).
UIID sharedViewIdee()
{
    return LGRMakeIdee(0, 1);
}

// The number travels in the data of a menu action, and unpackedIdee turns it back into an identity
// when the action is triggered or ticked. An action without such data stands for no type or no
// category.
qulonglong packedIdee(const UIID& idee)
{
    return static_cast<qulonglong>(idee.packed());
}

UIID unpackedIdee(qulonglong packed)
{
    // The low 32 bits are the first argument and the high 32 bits the second, so
    // 0x0000000100000000 gives LGRMakeIdee(0, 1). This must stay the reverse of what packed()
    // yields, or the menus would look up the wrong records.
    return LGRMakeIdee(static_cast<int32_t>(packed & 0xffffffffu), static_cast<int32_t>(packed >> 32));
}

LGRAccountEntryList asAccountEntries(const LGRImportEntryList& entries)
{
    // The new list holds pointers to the same entries, under their base type. An edit made through
    // the controller is therefore seen by the list model without a copy back.
    LGRAccountEntryList list;
    list.reserve(entries.size());
    for (const auto& entry : entries)
        list.append(entry);
    return list;
}

QAction* addTagged(QMenu* menu, const QString& title, int tag)
{
    QAction* action = menu->addAction(title);
    // menuItemWithTag finds actions by this property and validateMenu passes it on to the rule
    // that enables them. An action that lacks it is validated as tag -1.
    action->setProperty("tag", tag);
    return action;
}

} // namespace

LGRImportPreviewWindow::LGRImportPreviewWindow(
    LGRImportPreviewController& preview, LGRImportPreviewInterface* interface, QWidget* parent)
    : QDialog(parent)
    , m_preview(preview)
    , m_interface(interface)
{
    // Both timers fire once for each start. The first speaks the text that speakAfter left in
    // m_speechText; the second runs speakNextEntry, which starts it again for as long as there is
    // more to read.
    m_speechStep.setSingleShot(true);
    m_speechNext.setSingleShot(true);
    connect(&m_speechStep, &QTimer::timeout, this, [this] {
        if (!m_speechText.isEmpty())
            VELMSpeechSynthesizer::sharedSpeechSynthesizer()->speakString(m_speechText);
    });
    connect(&m_speechNext, &QTimer::timeout, this, &LGRImportPreviewWindow::speakNextEntry);
    build();
}

LGRImportPreviewWindow::~LGRImportPreviewWindow()
{
    // The order matters here: speech ends first, the view state is stored while the model still
    // exists, and the list lets go of this window as its delegate before the window's own part is
    // gone. Child widgets are destroyed later, by the QWidget destructor.
    stopSpeaking();
    // The list's column layout and sort are kept for the next preview, in memory until the document is saved.
    if (m_viewPreferences && m_preview.document() && m_listModel) {
        const QStringList table { m_listModel->tableIdentifier() };
        QVariantMap record = m_preview.document()
                                 ->_accountPreferencesForAccountWithIdee(sharedViewIdee())
                                 .value_or(LGRAccountPreferences::newRecordDictionary());
        const QVariantMap before = record;
        m_viewPreferences->storeOwnedValues(record, {}, table);
        record.insert(QStringLiteral("account"), QKNSDataAdditions::dataWithUIID(sharedViewIdee()));
        // The copy was taken before the account key went in, so a record lacking that key is
        // written even if no column moved. A record that comes out the same leaves the document
        // untouched.
        if (record != before)
            m_preview.document()->accountPreferencesForAccountWithIdee(sharedViewIdee()) = record;
    }
    if (m_list)
        m_list->setTableDelegate(nullptr);
    // The sheets object was made without a parent, so nothing else deletes it. It holds a
    // reference to this window as its host and has to go while the window is still whole.
    delete m_sheets;
    m_sheets = nullptr;
}

void LGRImportPreviewWindow::build()
{
    // Dates show in the preferences' format; coming back to the application takes up a changed locale or format.
    LGRApplyDateFormatPreference(LGRPreferences::sharedPreferences()->dateFormat());
    // With this as the context object Qt drops the connection when the window is destroyed, so the
    // application cannot call into a window that is gone.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            return;
        LGRApplyDateFormatPreference(LGRPreferences::sharedPreferences()->dateFormat());
        if (m_list)
            m_list->viewport()->update();
    });
    setObjectName(QStringLiteral("import_Window"));
    setWindowTitle(VELMPlainText::windowTitle(m_preview.windowTitle()));
    resize(860, 520);
    auto* layout = new QVBoxLayout(this);

    m_list = new LGRImportPreviewListView(this);
    m_list->setObjectName(QStringLiteral("importEntries_OutlineView"));
    m_listModel = new LGRImportPreviewListModel(m_preview, this);
    m_listModel->setDocument(m_preview.document());
    m_listModel->setOutlineView(m_list);
    m_list->setAccount(m_preview.account());
    m_list->setTableDelegate(this);
    m_list->setDragEnabled(false);
    m_list->setAcceptDrops(false);
    m_list->setIndentation(14);
    // The preview draws no disclosure triangles: an entry's split lines open from the keyboard or with the entry.
    m_list->setRootIsDecorated(false);
    m_list->header()->setStretchLastSection(false);
    // The marks keep a small width; the other columns share the width by what they hold.
    static const QHash<QString, int> widths = { { "import", 50 }, { "cleared", 30 }, { "taxDeductible", 36 } };
    // A column not named in the table starts at 100. These are starting widths, set before the
    // sharing below takes over the header.
    for (int c = 0; c < m_listModel->columnCount(); ++c)
        m_list->header()->resizeSection(c, widths.value(m_listModel->columnIdentifiers().value(c), 100));
    // The window opens wide enough for the names whole, as far as the screen has room (fitToScreen).
    LGRColumnWidths::share(m_list, m_list->header(),
        LGRColumnWidths::byIdentifier([model = m_listModel](int c) { return model->columnIdentifiers().value(c); }));
    // Without a document m_viewPreferences stays null, and the destructor then stores no view
    // state.
    if (LGRAccountsDocument* document = m_preview.document()) {
        m_viewPreferences = std::make_shared<LGRAccountPreferences>(
            document->_accountPreferencesForAccountWithIdee(sharedViewIdee()));
        m_viewPreferences->setAccount(sharedViewIdee());
        m_listModel->setAccountPreferences(m_viewPreferences);
    }
    m_listModel->setToggle(
        [this](const QString& column, const std::shared_ptr<LGRImportEntry>& entry) { toggle(column, entry); });
    // The header reports the logical section, which keeps its number wherever the column is drawn,
    // so it can index the identifiers directly.
    connect(m_list->header(), &QHeaderView::sectionClicked, this,
        [this](int logical) { m_listModel->clickedTableColumn(m_listModel->columnIdentifiers().value(logical)); });
    // This connection has to follow the attaching of the model: setModel gives a Qt view a new
    // selection model, and a connection to the earlier one would no longer report anything.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        setEntryDependentButtons();
        typesMenuPopulate();
        categoriesMenuSync();
    });
    connect(m_list, &QAbstractItemView::doubleClicked, this, &LGRImportPreviewWindow::doubleClick);
    // An expanded entry keeps its split lines in the selection.
    connect(m_list, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        const int row = m_list->listRowOfIndex(index);
        if (row >= 0 && m_list->isRowSelected(row))
            m_list->selectRow(row, true);
    });
    layout->addWidget(m_list, 1);

    auto* commands = new QHBoxLayout;
    m_importButton = new QPushButton(tr("Import"), this);
    m_importAllButton = new QPushButton(tr("Import All"), this);
    m_removeButton = new QPushButton(tr("Remove"), this);
    m_changeButton = new QPushButton(tr("Change"), this);
    // In a dialog an auto-default button becomes the default while it has the focus. Turning that
    // off, here and for Go Back and Cancel, keeps Return on OK whichever button was used last.
    for (QPushButton* button : { m_importButton, m_importAllButton, m_removeButton, m_changeButton }) {
        button->setAutoDefault(false);
        commands->addWidget(button);
    }
    commands->addStretch();
    commands->addWidget(new QLabel(tr("Import Total:"), this));
    m_total = VELMPlainText::label(new LGRChiseledTextField(this));
    m_total->setObjectName(QStringLiteral("importTotal_Field"));
    m_total->setMinimumWidth(110);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    commands->addWidget(m_total);
    layout->addLayout(commands);
    // The embossed total over its scoop ("importTotal_Scoop"), in the total's place.
    new LGRBalanceScoop(m_total);

    auto* ending = new QHBoxLayout;
    m_goBackButton = new QPushButton(tr("Go Back"), this);
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_okButton = new QPushButton(tr("OK"), this);
    m_goBackButton->setAutoDefault(false);
    m_cancelButton->setAutoDefault(false);
    m_okButton->setDefault(true);
    ending->addWidget(m_goBackButton);
    ending->addStretch();
    ending->addWidget(m_cancelButton);
    ending->addWidget(m_okButton);
    layout->addLayout(ending);

    updateAccountButtonImages();
    connect(m_importButton, &QPushButton::clicked, this, &LGRImportPreviewWindow::importEntryImport);
    connect(m_importAllButton, &QPushButton::clicked, this, &LGRImportPreviewWindow::importEntryImportAll);
    connect(m_removeButton, &QPushButton::clicked, this, &LGRImportPreviewWindow::entryRemoveConfirm);
    // The lambda lets the default arguments of importEntryChange apply (no clicked row, no
    // column), which a connection to the method itself cannot do. The menu item below does the
    // same.
    connect(m_changeButton, &QPushButton::clicked, this, [this] { importEntryChange(); });
    connect(m_okButton, &QPushButton::clicked, this, &LGRImportPreviewWindow::importOKButton);
    connect(m_cancelButton, &QPushButton::clicked, this, &LGRImportPreviewWindow::importCancel);
    connect(m_goBackButton, &QPushButton::clicked, this, &LGRImportPreviewWindow::importGoBack);

    // The list's menu.
    m_listMenu = new QMenu(this);
    m_typesMenu = new QMenu(tr("Type"), this);
    m_categoriesMenu = new QMenu(tr("Category"), this);
    m_markMenu = new QMenu(tr("Mark"), this);
    connect(addTagged(m_listMenu, tr("Import Entry"), LGRImportPreviewMenuTags::Import), &QAction::triggered, this,
        &LGRImportPreviewWindow::importEntryImport);
    connect(addTagged(m_listMenu, tr("Import All"), LGRImportPreviewMenuTags::ImportAll), &QAction::triggered, this,
        &LGRImportPreviewWindow::importEntryImportAll);
    connect(addTagged(m_listMenu, tr("Change Entry"), LGRImportPreviewMenuTags::Change), &QAction::triggered, this,
        [this] { importEntryChange(); });
    connect(addTagged(m_listMenu, tr("Remove Entry"), LGRImportPreviewMenuTags::Remove), &QAction::triggered, this,
        &LGRImportPreviewWindow::entryRemoveConfirm);
    m_listMenu->addSeparator();
    m_typesItem = m_listMenu->addMenu(m_typesMenu);
    m_typesItem->setProperty("tag", LGRImportPreviewMenuTags::Types);
    m_listMenu->addMenu(m_categoriesMenu)->setProperty("tag", 12);
    m_listMenu->addMenu(m_markMenu)->setProperty("tag", 13);
    connect(addTagged(m_markMenu, tr("As Resolved"), LGRImportPreviewMenuTags::Resolve), &QAction::triggered, this,
        &LGRImportPreviewWindow::importEntryResolve);
    connect(addTagged(m_markMenu, tr("As Tax-Deductible"), LGRImportPreviewMenuTags::TaxDeductible),
        &QAction::triggered, this, &LGRImportPreviewWindow::importEntryMarkAsTaxDeductible);
    m_listMenu->addSeparator();
    connect(addTagged(m_listMenu, tr("Speak Entry"), LGRImportPreviewMenuTags::Speak), &QAction::triggered, this,
        &LGRImportPreviewWindow::speakEntry);
    // Enabling and titles are worked out as a menu is about to appear, from the selection of that
    // moment, so commands that change the selection need not touch them.
    for (QMenu* menu : { m_listMenu, m_typesMenu, m_categoriesMenu, m_markMenu })
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateMenu(menu); });
    // An item without data leads to a null type, which is handed to the controller for all
    // selected entries. The menu is built again afterwards because its ticks depend on the entry's
    // type.
    connect(m_typesMenu, &QMenu::triggered, this, [this](QAction* action) {
        const auto type
            = action->data().isValid() ? m_preview.typeWithIdee(unpackedIdee(action->data().toULongLong())) : nullptr;
        m_preview.setTypeOfEntries(type, m_listModel->selectedImportEntries());
        reloadList(true);
        typesMenuPopulate();
    });
    connect(m_categoriesMenu, &QMenu::triggered, this, [this](QAction* action) {
        const auto category = action->data().isValid()
            ? m_preview.categoryWithIdee(unpackedIdee(action->data().toULongLong()))
            : nullptr;
        // Rows rather than entries are passed: a selected split line brings its own line along,
        // while an entry's row carries a null line. The controller can so tell a change to one
        // line from a change to the entry.
        QList<LGRImportPreviewRow> rows;
        for (const LGRRegisterItem& item : m_listModel->selection())
            if (auto entry = std::dynamic_pointer_cast<LGRImportEntry>(item.entry))
                rows.append({ entry, item.splitLine });
        m_preview.setCategoryOfRows(category, rows);
        reloadList(true);
        categoriesMenuSync();
    });
    // A scroll area reports the custom menu position in viewport coordinates, hence the mapping
    // through the viewport; mapping through the list itself would be off by the height of the
    // header.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { m_listMenu->popup(m_list->viewport()->mapToGlobal(at)); });

    // The sheets have to exist before the next call, which asks them for an open sheet.
    m_sheets = new LGRImportPreviewSheets(m_preview, *this);

    resetColoredBalanceAndTotalFieldsAndBackgrounds();
    // The list follows the preferences by itself; the totals change style only when coloured totals are switched.
    LWNotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("LGRPreferencesDidChangeNotification"), nullptr, [this](const LWNotification&) {
            if (m_coloredBalances != LGRPreferences::sharedPreferences()->useColorsForAccountBalancesAndTotals())
                resetColoredBalanceAndTotalFieldsAndBackgrounds();
        });
}

QAction* LGRImportPreviewWindow::menuItemWithTag(int tag) const
{
    // The list's menu and its Mark submenu are searched, in that order, and the first match wins;
    // null means no such tag. The Type and Category submenus are found by the tags of their own
    // items, but the entries inside them are not searched.
    for (QMenu* menu : { m_listMenu, m_markMenu })
        for (QAction* action : menu->actions())
            if (action->property("tag").isValid() && action->property("tag").toInt() == tag)
                return action;
    return nullptr;
}

// Fills the built window from the controller. The entries and the selection of the first row come
// before the buttons and menus, since those read the selection to decide what is enabled and
// ticked. An empty import simply leaves nothing selected.
void LGRImportPreviewWindow::showPreview()
{
    setWindowTitle(VELMPlainText::windowTitle(m_preview.windowTitle()));
    m_listModel->setEntries(asAccountEntries(m_preview.entries()));
    if (!m_preview.entries().isEmpty())
        m_listModel->selectRow(0);
    categoriesMenuPopulate();
    updateTotal();
    setEntryDependentButtons();
    typesMenuPopulate();
    m_list->setFocus(Qt::OtherFocusReason);
}

void LGRImportPreviewWindow::preRun()
{
    m_list->updateRowHeight();
    fitToScreen();
}

void LGRImportPreviewWindow::fitToScreen()
{
    // Before the window is first shown its own screen need not be the one it will appear on, so
    // the parent's screen is preferred.
    const QScreen* screen = parentWidget() && parentWidget()->screen() ? parentWidget()->screen() : this->screen();
    if (!screen)
        return;
    // As wide as the entries' names whole need, within the screen's usable area: past that the list scrolls.
    const QRect usable = screen->availableGeometry();
    // What the window needs besides the columns: margins, frame and a scroll bar if there is one.
    // With a window of 860, a viewport of 820 and columns needing 1400, this is 40 and the wanted
    // width 1440.
    const int around = width() - m_list->viewport()->width();
    const int wanted = LGRColumnWidths::wholeWidth(m_list->header()) + around;
    // The window may grow but is not narrowed below its present width unless the screen demands
    // it. On a usable area of 1280 by 800 the wanted 1440 by 520 becomes 1264 by 520, the 16 and
    // 48 being left free around it.
    const QSize size = QSize(std::max(width(), wanted), height()).boundedTo(usable.size() - QSize(16, 48));
    // The layout's minimum takes precedence over the free margin, but is itself cut to the usable
    // area, so a small screen still holds the whole window.
    resize(size.expandedTo(minimumSizeHint().boundedTo(usable.size())));
}

// Blocks until the window ends and returns the number given to done: 1 after a successful import,
// 0 for Cancel, Escape or the close box, and 2 for Go Back. Callers depend on these values.
int LGRImportPreviewWindow::runModal()
{
    preRun();
    setWindowModality(Qt::ApplicationModal);
    return exec();
}

// ---- Commit, Cancel, Go Back, Remove ----------------------------------------------------------------------------

void LGRImportPreviewWindow::importOKButton()
{
    // With no entry marked there is nothing to confirm, so the commit runs without a question and
    // the window closes if it succeeds.
    if (m_preview.entriesToImport().isEmpty()) {
        commit();
        return;
    }
    stopSpeaking();
    rememberFirstResponder();
    // While this is set, menuState reports that the window is not key, so menu validation takes
    // the question into account. It has to be cleared on every answer, and is, before the answer
    // is looked at.
    m_sheetUp = true;
    const qsizetype count = m_preview.entriesToImport().size();
    QKAlert alert(QString(), tr("Import the marked Entries?"),
        count == 1 ? tr("Click OK and the marked Entry is added to the Account.")
                   : tr("Click OK and the %1 marked Entries are added to the Account.").arg(count),
        QImage(), { tr("OK"), tr("Cancel") });
    // The person asked for the import with OK: Return confirms it, as the preview's own Return did.
    alert.buttonAtIndex(0)->setKeyEquivalent(QStringLiteral("\r"));
    alert.buttonAtIndex(1)->setKeyEquivalent(QStringLiteral("\033"));
    // The question holds the import the person marked and asked for: Quit waits for its answer, as it waits for a
    // sheet holding typed work, rather than drop the import with it.
    VELMSheetService::setHoldsWorkMeasure(alert.window(), [] { return true; });
    // The answer is the index of the button in the list above: 0 for OK, 1 for Cancel. Anything
    // but 0 returns to the preview with the marks as they were.
    const int answer = alert.runAsSheetForWindow(this);
    m_sheetUp = false;
    restoreFirstResponder();
    if (answer == 0)
        commit();
}

bool LGRImportPreviewWindow::commit()
{
    // Errors left from an earlier try are dropped, so that a failure shows what went wrong this
    // time.
    QKErrors::removeAllErrors();
    bool committed = false;
    {
        // The inner block ends this scope before the failure branch below, where the errors are to
        // be shown.
        QKInvisibleErrorScope scope;
        committed = m_preview.Import_OK();
    }
    if (!committed) {
        // Nothing was written and nothing in memory changed: the user may try again or cancel.
        if (m_interface)
            m_interface->displayErrors();
        else
            QKErrors::displayErrorsForParentWindow(this);
        return false;
    }
    // Ending a dialog hides it without destroying it, so a running timer would go on to speak from
    // a window no longer on screen.
    stopSpeaking();
    done(1);
    return true;
}

void LGRImportPreviewWindow::importCancel()
{
    stopSpeaking();
    done(0);
}

void LGRImportPreviewWindow::importGoBack()
{
    stopSpeaking();
    done(2);
}

// QDialog calls this for Escape. Sending it through importCancel makes sure speech stops there
// too; importCancel ends with done rather than reject, so the two do not call each other.
void LGRImportPreviewWindow::reject()
{
    importCancel();
}

void LGRImportPreviewWindow::closeEvent(QCloseEvent* event)
{
    // The close itself is refused, and the window goes away through done(0) instead, which hides
    // it and ends exec with the same result as the Cancel button.
    event->ignore();
    importCancel();
}

namespace {
LGRImportPreviewWindow::ButtonArtwork& buttonArtwork()
{
    // One artwork function serves all preview windows. Being local to the function, it is created
    // at first use and does not depend on the order in which other statics are set up.
    static LGRImportPreviewWindow::ButtonArtwork artwork;
    return artwork;
}
} // namespace

void LGRImportPreviewWindow::setButtonArtwork(ButtonArtwork artwork)
{
    // Has to be set before a window is built to show there from the start, since build fetches the
    // pictures once. A window that already exists picks it up at its next
    // updateAccountButtonImages.
    buttonArtwork() = std::move(artwork);
}

void LGRImportPreviewWindow::updateAccountButtonImages()
{
    const ButtonArtwork& artwork = buttonArtwork();
    if (!artwork)
        return;
    // This may be null, and is passed on as it is, so the artwork function has to accept a missing
    // account.
    const LGRAccount* account = m_preview.account();
    artwork(m_importButton, account, QStringLiteral("checkboxbadge"));
    artwork(m_importAllButton, account, QStringLiteral("3checkboxbadge"));
    artwork(m_removeButton, account, QStringLiteral("removebadge"));
    artwork(m_changeButton, account, QStringLiteral("editbadge"));
}

QImage LGRImportPreviewWindow::removalAlertIcon() const
{
    const LGRAccount* account = m_preview.account();
    // A missing account and an icon that cannot be read both give a null image, and the general
    // alert picture then takes its place under the badge.
    QImage icon = account ? VELMAccountIconImages::iconFromData(account->highResolutionIcon()) : QImage();
    if (icon.isNull())
        icon = VELMNSImageAdditions::imageNamed(QStringLiteral("alert_icon"));
    return LGRAlertIconWithBadge(icon, VELMNSImageAdditions::imageNamed(QStringLiteral("alert_remove")));
}

void LGRImportPreviewWindow::entryRemoveConfirm()
{
    const LGRImportEntryList selected = m_listModel->selectedImportEntries();
    if (selected.isEmpty())
        return;
    stopSpeaking();
    // The question depends on the preference; with it off the selected entries go at once. Any
    // answer but OK leaves the method before something has changed.
    if (LGRPreferences::sharedPreferences()->entryRemoveConfirm()) {
        rememberFirstResponder();
        m_sheetUp = true;
        const bool one = selected.size() == 1;
        QKAlert alert(QString(),
            one ? tr("Are you sure you want to remove this Entry?")
                : tr("Are you sure you want to remove the selected Entries?"),
            one ? tr("Click OK and this Entry won't be imported.")
                : tr("Click OK and these Entries won't be imported."),
            removalAlertIcon(), { tr("OK"), tr("Cancel") });
        alert.buttonAtIndex(1)->setKeyEquivalent(QStringLiteral("\033"));
        const int answer = alert.runAsSheetForWindow(this);
        m_sheetUp = false;
        restoreFirstResponder();
        if (answer != 0)
            return;
    }
    const QList<int> rows = m_list->selectedRowList();
    // Taken before the removal, while the rows still exist. If rows 3 and 5 go and three rows
    // remain, the selection lands on min(3, 2) = 2, the last row; with more rows left it lands on
    // row 3, where the next entry moved up.
    const int first = rows.isEmpty() ? 0 : *std::min_element(rows.cbegin(), rows.cend());
    m_preview.ImportEntry_Remove(selected);
    m_listModel->setEntries(asAccountEntries(m_preview.entries()));
    const int shown = m_listModel->shownRowCount();
    if (shown > 0)
        m_listModel->selectRow(std::min(first, shown - 1));
    updateTotal();
    setEntryDependentButtons();
    // This also covers the emptied list: with no entries the Type menu is cleared and left empty,
    // so no item remains that refers to a removed entry.
    typesMenuPopulate();
    categoriesMenuSync();
}

// ---- List commands ----------------------------------------------------------------------------------------------

void LGRImportPreviewWindow::toggle(const QString& column, const std::shared_ptr<LGRImportEntry>& entry)
{
    // The list model calls this when a check box in a row is clicked. Of the three marks the
    // import mark alone is followed by a new total; an unknown column is ignored.
    if (column == QLatin1String("import")) {
        m_preview.toggleImport(entry);
        updateTotal();
    } else if (column == QLatin1String("cleared")) {
        m_preview.toggleCleared(entry);
    } else if (column == QLatin1String("taxDeductible")) {
        m_preview.toggleTaxDeductible(entry);
    }
}

void LGRImportPreviewWindow::reloadList(bool keepSelection)
{
    // Read before the redraw, and put back as items rather than row numbers, so that the same
    // entries and split lines are selected even if they now stand in other rows.
    const QList<LGRRegisterItem> kept = m_listModel->selection();
    m_listModel->redraw();
    if (keepSelection)
        m_listModel->selectItems(kept);
}

void LGRImportPreviewWindow::importEntryImport()
{
    m_preview.ImportEntry_Import(m_listModel->selectedImportEntries());
    reloadList(true);
    updateTotal();
}

void LGRImportPreviewWindow::importEntryImportAll()
{
    m_preview.ImportEntry_ImportAll();
    reloadList(true);
    updateTotal();
}

// Unlike the two import commands this leaves the total alone, as does the tax-deductible command
// below; the check boxes of those two columns behave the same way.
void LGRImportPreviewWindow::importEntryResolve()
{
    m_preview.ImportEntry_Resolve(m_listModel->selectedImportEntries());
    reloadList(true);
}

void LGRImportPreviewWindow::importEntryMarkAsTaxDeductible()
{
    m_preview.ImportEntry_MarkAsTaxDeductible(m_listModel->selectedImportEntries());
    reloadList(true);
}

bool LGRImportPreviewWindow::importEntryChange(int clickedRow, const QString& clickedColumn)
{
    std::shared_ptr<LGRImportEntry> entry;
    int line = -1;
    QString column = clickedColumn;
    // The clicked row counts only if it shows a split line. For an entry's row, or the default of
    // no row, the entry is taken from the selection, so callers have to select it first.
    const LGRRegisterItem clicked = clickedRow >= 0 ? m_listModel->itemAtRow(clickedRow) : LGRRegisterItem();
    if (clicked.splitLine) {
        entry = std::dynamic_pointer_cast<LGRImportEntry>(clicked.entry);
        // The position is the line's index within its entry, so the second line gives 1. If the
        // line is not found, indexOf yields -1, and the sheet is opened for the entry as a whole.
        if (entry)
            line = static_cast<int>(entry->splitLineItems().indexOf(clicked.splitLine));
        static const QStringList lineColumns { "description", "toFrom", "category", "amount" };
        // A column outside these four has no counterpart to edit in a split line. It is cleared,
        // so a click on the date of a split line opens that line without naming a column.
        if (!lineColumns.contains(column))
            column.clear();
    } else {
        entry = std::dynamic_pointer_cast<LGRImportEntry>(m_listModel->selectedEntry());
    }
    if (!entry)
        return false;
    stopSpeaking();
    return m_sheets->change(entry, line, column);
}

void LGRImportPreviewWindow::doubleClick(const QModelIndex& index)
{
    const LGRRegisterItem item = m_listModel->itemForIndex(index);
    if (!item.entry)
        return;
    const QString column = m_listModel->columnIdentifiers().value(index.column());
    const int row = m_list->listRowOfIndex(index);
    // Opening the sheet here as well would interrupt someone who just clicked a check box quickly.
    // Split lines are not held back, whatever the column.
    if (item.isEntry() && LGRImportPreviewListModel::isCheckColumn(column)) {
        // The check box itself toggled on the first click of the two.
        return;
    }
    // Selecting comes first because importEntryChange takes an entry's row from the selection. The
    // row number is handed over for split lines alone.
    m_listModel->selectEntry(item.entry);
    importEntryChange(item.splitLine ? row : -1, column);
}

// ---- Total, buttons, menus --------------------------------------------------------------------------------------

void LGRImportPreviewWindow::updateTotal()
{
    const double total = m_preview.importTotal();
    LGRAccount* account = m_preview.account();
    // Without an account or a currency the plain number is shown with two decimals, 1234.5 as
    // 1234.50.
    m_total->setText(account && account->currency() ? account->currency()->formatter()->stringFromNumber(total)
                                                    : QString::number(total, 'f', 2));
    // The scoop gets the number itself, not the text, since its tint depends on the figure. It has
    // to be told after every change of the total.
    LGRBalanceScoop::showFigure(m_total, total);
}

void LGRImportPreviewWindow::resetColoredBalanceAndTotalFieldsAndBackgrounds()
{
    // Kept so that the preferences observer can tell whether this setting changed; the observer is
    // called for other preferences too and would otherwise restyle each time.
    m_coloredBalances = LGRPreferences::sharedPreferences()->useColorsForAccountBalancesAndTotals();
    // The sheets are the window's children: their split totals' scoops are found with the window's own.
    for (LGRBalanceScoop* scoop : findChildren<LGRBalanceScoop*>())
        scoop->resetStyle();
    // A coloured scoop takes its tint from the figure it shows.
    updateTotal();
    if (LGREntrySheet* open = m_sheets->openSheet())
        m_sheets->splitUpdateTotal(*open);
}

void LGRImportPreviewWindow::setEntryDependentButtons()
{
    // The number of selected entries is all that decides here, so this has to run whenever the
    // selection or the list changes.
    const auto buttons = LGRImportPreviewController::entryDependentButtons(m_listModel->selectedImportEntries().size());
    m_importButton->setEnabled(buttons.import);
    m_importAllButton->setEnabled(buttons.importAll);
    m_removeButton->setEnabled(buttons.remove);
    m_changeButton->setEnabled(buttons.change);
}

void LGRImportPreviewWindow::typesMenuPopulate()
{
    m_typesMenu->clear();
    if (!m_preview.account() || m_listModel->entries().isEmpty())
        return;
    // validateMenu may have disabled the submenu's item while it had nothing to offer; it is
    // enabled again here because the menu is being filled.
    m_typesItem->setEnabled(true);
    // The ticks follow one entry even if several are selected. With no selection the controller is
    // given null.
    const auto selected = std::dynamic_pointer_cast<LGRImportEntry>(m_listModel->selectedEntry());
    for (const LGRImportPreviewMenuItem& item : m_preview.TypeMenuItemsForEntry(selected.get())) {
        if (item.separator) {
            m_typesMenu->addSeparator();
            continue;
        }
        QAction* action = m_typesMenu->addAction(item.title);
        action->setCheckable(true);
        action->setChecked(item.checked);
        // Items with a type carry its identity as data. The others have a tag alone, which the
        // menu's handler takes as no type.
        if (item.type)
            action->setData(packedIdee(item.type->idee()));
        else
            action->setProperty("tag", item.tag);
    }
}

void LGRImportPreviewWindow::categoriesMenuPopulate()
{
    m_categoriesMenu->clear();
    for (const auto& category : m_preview.allCategories()) {
        QAction* action = m_categoriesMenu->addAction(category->fullName());
        action->setCheckable(true);
        action->setData(packedIdee(category->idee()));
    }
    // This item gets no data, and the missing data is what marks it: the handler turns it into a
    // null category, and categoriesMenuSync into tag 0.
    QAction* none = m_categoriesMenu->addAction(tr("None"));
    none->setCheckable(true);
    none->setProperty("tag", 0);
    categoriesMenuSync();
}

void LGRImportPreviewWindow::categoriesMenuSync()
{
    QList<LGRImportPreviewRow> rows;
    for (const LGRRegisterItem& item : m_listModel->selection())
        if (auto entry = std::dynamic_pointer_cast<LGRImportEntry>(item.entry))
            rows.append({ entry, item.splitLine });
    // The controller works on plain items, not on Qt actions, so the menu is copied into a list of
    // the same order, the ticks are worked out there and then carried back by position. Leaving
    // out or reordering an action here would tick the wrong categories.
    QList<LGRImportPreviewMenuItem> marks;
    for (QAction* action : m_categoriesMenu->actions()) {
        LGRImportPreviewMenuItem item;
        item.title = action->text();
        if (action->data().isValid())
            item.category = m_preview.categoryWithIdee(unpackedIdee(action->data().toULongLong()));
        else
            item.tag = 0;
        marks.append(item);
    }
    m_preview.syncCategoryMenuItems(marks, rows);
    const QList<QAction*> actions = m_categoriesMenu->actions();
    for (qsizetype i = 0; i < actions.size() && i < marks.size(); ++i)
        actions[i]->setChecked(marks[i].checked);
}

LGRImportPreviewMenuState LGRImportPreviewWindow::menuState() const
{
    LGRImportPreviewMenuState state;
    QWidget* modal = QApplication::activeModalWidget();
    // The window counts as key while it is visible, has no question or sheet over it, and no other
    // modal window is in front. An open menu is not a modal widget and does not disturb this.
    state.windowIsKey = isVisible() && !m_sheetUp && !m_sheets->openSheet() && (!modal || modal == this);
    const LGRImportEntryList selected = m_listModel->selectedImportEntries();
    state.selectedEntries = selected.size();
    // For an empty selection all_of yields true, so these three flags mean something only together
    // with selectedEntries above 0.
    state.allMarked = std::all_of(selected.cbegin(), selected.cend(), [](const auto& e) { return e->import(); });
    state.allResolved = std::all_of(selected.cbegin(), selected.cend(), [](const auto& e) { return e->cleared(); });
    state.allTaxDeductible
        = std::all_of(selected.cbegin(), selected.cend(), [](const auto& e) { return e->isTaxDeductible(); });
    return state;
}

void LGRImportPreviewWindow::validateMenu(QMenu* menu)
{
    const LGRImportPreviewMenu kind = menu == m_listMenu ? LGRImportPreviewMenu::List
        : menu == m_markMenu                             ? LGRImportPreviewMenu::Mark
        : menu == m_typesMenu                            ? LGRImportPreviewMenu::Types
        : menu == m_categoriesMenu                       ? LGRImportPreviewMenu::Categories
                                                         : LGRImportPreviewMenu::Other;
    const LGRImportPreviewMenuState state = menuState();
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        // Most category items have no tag and pass as -1, while None has 0, so the rule has to
        // tell them apart by the kind of menu.
        const int tag = action->property("tag").isValid() ? action->property("tag").toInt() : -1;
        const LGRImportPreviewMenuAnswer answer = LGRValidateImportPreviewMenuItem(kind, tag, action->text(), state);
        action->setEnabled(answer.enabled);
        // The title comes back from the rule too, as it may depend on the state. The next
        // validation starts from the text set here, so the rule must accept its own titles.
        action->setText(answer.title);
    }
}

void LGRImportPreviewWindow::rememberFirstResponder()
{
    // Has to be read before a sheet or question takes the focus. There is room for one control, so
    // a second call before the restore replaces the first.
    m_firstResponder = focusWidget();
}

void LGRImportPreviewWindow::restoreFirstResponder()
{
    // Held weakly: a control gone meanwhile, or one no longer in this window, is not given the focus.
    if (m_firstResponder && m_firstResponder->window() == this)
        m_firstResponder->setFocus(Qt::OtherFocusReason);
}

// ---- Sheets -----------------------------------------------------------------------------------------------------

void LGRImportPreviewWindow::previewSheetWillOpen()
{
    // The sheets call this before they show. It and previewSheetDidClose have to come in pairs, or
    // menu validation would go on treating the window as covered.
    rememberFirstResponder();
    m_sheetUp = true;
}

void LGRImportPreviewWindow::previewSheetDidClose()
{
    m_sheetUp = false;
    // The keys come back to the preview once its sheet is gone, whatever window the system picked meanwhile.
    if (isVisible())
        activateWindow();
    restoreFirstResponder();
}

void LGRImportPreviewWindow::previewSheetDidStoreEntry(const std::shared_ptr<LGRImportEntry>& entry)
{
    // The stored entry may belong elsewhere in the list now, so the entries are handed over anew
    // and the entry is selected again below. The menus come last because their ticks are read from
    // that selection.
    m_listModel->setEntries(asAccountEntries(m_preview.entries()));
    if (!m_preview.entries().isEmpty()) {
        m_removeButton->setEnabled(true);
        m_changeButton->setEnabled(true);
    }
    updateTotal();
    m_listModel->selectEntry(entry);
    typesMenuPopulate();
    categoriesMenuPopulate();
}

// ---- The list's hooks -------------------------------------------------------------------------------------------

std::optional<bool> LGRImportPreviewWindow::tableViewReturnKey(QAbstractItemView* view)
{
    // No value means the question is not for this list, as distinct from false, which says the
    // list did not use the key.
    if (view != m_list)
        return std::nullopt;
    // Return on a selected row opens it, as in the register; with none the key goes on to the window's OK, which
    // answers Return from every other control.
    const auto entry = m_listModel->selectedEntry();
    if (!entry)
        return false;
    m_listModel->selectEntry(entry);
    // An entry that the sheets turn down, being neither debit nor deposit, gives false as well, so
    // the key goes on just as if nothing were selected.
    return importEntryChange();
}

std::optional<bool> LGRImportPreviewWindow::tableViewDeleteBackward(QAbstractItemView* view)
{
    if (view != m_list)
        return std::nullopt;
    entryRemoveConfirm();
    // The key counts as handled even if nothing was selected or the question was answered with
    // Cancel, so it has no second effect elsewhere.
    return true;
}

void LGRImportPreviewWindow::tableViewUserDidChangeSelection(QAbstractItemView* view)
{
    if (view != m_list || LGRPreferences::sharedPreferences()->speakEntriesStyle() != 1)
        return;
    // Speech stops before the new selection is looked at, which also cancels a text still waiting.
    // Moving quickly through the list therefore speaks the entry where the movement ends, and
    // selecting several entries gives silence.
    stopSpeaking();
    const LGRAccountEntryList selected = m_listModel->selectedEntries();
    if (selected.size() == 1)
        speakAfter(
            LGRPreferences::sharedPreferences()->pauseBetweenSpokenEntries(), selected.first()->asSpeakableString());
}

// ---- Speech -----------------------------------------------------------------------------------------------------

void LGRImportPreviewWindow::speakAfter(double seconds, const QString& text)
{
    m_speechText = text;
    // One text can wait at a time: a new call replaces it and restarts the delay. Seconds become
    // milliseconds, 1.5 giving 1500, and a negative pause counts as 0.
    m_speechStep.start(static_cast<int>(std::max(seconds, 0.0) * 1000.0));
}

void LGRImportPreviewWindow::stopSpeaking()
{
    // The timers stop before the voice does, so that neither can start a new text once it is
    // silent.
    m_speechStep.stop();
    m_speechNext.stop();
    VELMSpeechSynthesizer::sharedSpeechSynthesizer()->stopSpeaking();
}

void LGRImportPreviewWindow::speakEntry()
{
    const LGRAccountEntryList selected = m_listModel->selectedEntries();
    if (selected.isEmpty())
        return;
    QStringList texts;
    for (const auto& entry : selected)
        texts.append(entry->asSpeakableString());
    stopSpeaking();
    // The texts are captured by value, so a change of the selection during these 300 milliseconds
    // does not alter what is read.
    QTimer::singleShot(300, this, [texts] { VELMSpeechSynthesizer::sharedSpeechSynthesizer()->speakStrings(texts); });
}

void LGRImportPreviewWindow::startSpeakingEntries()
{
    const auto entry = m_listModel->selectedEntry();
    // Reading begins at the selected entry and needs the window to be active; otherwise nothing
    // happens and speech already under way is left alone.
    if (!isActiveWindow() || !entry)
        return;
    stopSpeaking();
    speakAfter(2.0, entry->asSpeakableString());
    // The first text starts after 2 seconds and this check comes 1.5 seconds later, giving the
    // voice time to begin. A check made earlier would find it silent and skip ahead to the next
    // entry.
    m_speechNext.start(3500);
}

void LGRImportPreviewWindow::speakEntries()
{
    if (!isActiveWindow() || m_listModel->entries().isEmpty())
        return;
    stopSpeaking();
    // The first entry is selected as well as spoken because speakNextEntry finds its place from
    // the selection.
    m_listModel->selectEntryIndex(0);
    speakAfter(2.0, m_listModel->entries().first()->asSpeakableString());
    m_speechNext.start(3500);
}

void LGRImportPreviewWindow::speakNextEntry()
{
    // While the voice is busy this looks again every 250 milliseconds, so the length of an entry
    // does not matter.
    if (VELMSpeechSynthesizer::sharedSpeechSynthesizer()->isSpeaking()) {
        m_speechNext.start(250);
        return;
    }
    const auto current = m_listModel->selectedEntry();
    if (!isActiveWindow() || !current)
        return;
    // The place is taken from the selection each time, so after the user picks another entry the
    // reading goes on below that one. It ends without restarting the timer at the last entry, if
    // the selection is gone, or once the window is no longer active.
    const qsizetype at = m_listModel->entries().indexOf(current);
    if (at < 0 || at + 1 >= m_listModel->entries().size())
        return;
    const auto next = m_listModel->entries().at(at + 1);
    m_listModel->selectEntry(next);
    const double pause = LGRPreferences::sharedPreferences()->pauseBetweenSpokenEntries();
    speakAfter(pause, next->asSpeakableString());
    // The check again falls 1.5 seconds after the text starts: with a pause of 2 seconds, speech
    // begins at 2000 milliseconds and the check comes at 3500.
    m_speechNext.start(static_cast<int>((pause + 1.5) * 1000.0));
}
