/*
 * Adds, edits and removes folders, which belong to an account, and smart folders, which belong to
 * an account or, with none selected, to the document. The free functions change the objects in
 * memory together with the database and put the objects back when a store fails. LGRFolderSheets
 * surrounds them with the sheets, the error display and the new selection. While a sheet is up,
 * m_editFolder or m_editSmartFolder holds what is being edited and keeps a second edit of that
 * kind from starting. Saving and syncing are held off from the opening until OK succeeds or the
 * edit is cancelled.
 */
#include "register/accounts/LGRFolderSheets.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "interface/controls/LGRButtonImages.h"
#include "interface/views/QKAlert.h"
#include "interface/views/VELMAccountIconImages.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "interface/views/VELMSheetService.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountDates.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRModelSupport.h"
#include "model/recurring/LGRFilter.h"
#include "register/LGRAccountsDocumentController.h"

#include <QApplication>
#include <algorithm>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

// Tries the bare name first and then counts from 2, ignoring letter case: with "folder" and
// "Folder 2" taken, "Folder" becomes "Folder 3". The list is finite, so the loop ends.
QString LGRNewSubAccountName(const QString& base, const QStringList& existingNames)
{
    auto taken = [&](const QString& candidate) {
        return std::any_of(existingNames.begin(), existingNames.end(),
            [&](const QString& name) { return name.compare(candidate, Qt::CaseInsensitive) == 0; });
    };
    QString candidate = base;
    for (int n = 2; taken(candidate); ++n)
        candidate = QStringLiteral("%1 %2").arg(base).arg(n);
    return candidate;
}

// Builds the smart folder in memory only; nothing is added to a list or written. The condition
// group gets its idee here, the smart folder itself gets one in LGRStoreSmartFolder. A null
// account makes it one of the document's.
std::shared_ptr<LGRFilter> LGRNewSmartFolder(LGRAccountsDocument& document, LGRAccount* account, const QString& name)
{
    auto smartFolder = LGRFilter::filter();
    smartFolder->setName(name);
    smartFolder->setAccount(account);
    auto group = LGRFilterConditionGroup::filterConditionGroup();
    group->setIdee(document.nextIdee());
    group->setLogic(0); // narrows the result
    group->setQualifier(1); // requires every condition
    // The starting condition holds the day of creation as plain text, so the value does not move
    // on with the calendar.
    group->addConditionWithCategoryLogicQualifierData(1, 1, 1, QString::number(LGRAccountDates::todayDateNumber()));
    smartFolder->addConditionGroup(group);
    return smartFolder;
}

// Changes the live folder first, because the write takes its values from that object, and undoes
// the changes if the write fails. Without a database, a folder or a name it returns false and
// touches nothing.
bool LGRStoreFolder(LGRAccountsDocument& document, LGRAccount& account,
    const std::shared_ptr<LGRAccountFolder>& folder, bool isNew, const QString& name)
{
    sqlite3* db = document.database();
    if (!db || !folder || name.isEmpty())
        return false;
    const QString nameBefore = folder->name();
    const double dateBefore = folder->modifiedDate();
    const UIID ideeBefore = folder->idee();
    folder->setName(name);
    folder->setModifiedDate(LGRModelSupport::now());
    // A new folder joins the account before the write, so that it is already in the list when the
    // folder order is stored.
    if (isNew) {
        folder->setIdee(document.nextIdee());
        account.addFolder(folder);
    }
    // The folder and the order are written under one savepoint, so they count as one step; if the
    // folder fails, the order is not attempted.
    const bool ok = QKWithSavepoint(db, "folderEditSheetOK", [&] {
        return account.writeFolderToSQLite3(folder.get(), db) && account.writeFoldersOrderToSQLite3(db);
    });
    if (!ok) {
        // Only a new folder is taken out again; an edited one was in the account before and stays
        // there. It leaves the list while it still has the idee it was added with.
        if (isNew) {
            account.removeFolder(folder);
            folder->setIdee(ideeBefore);
        }
        folder->setName(nameBefore);
        folder->setModifiedDate(dateBefore);
    }
    return ok;
}

// Puts the edited smart folder into a copy of the list, installs that copy and writes it. The
// previous list is kept, so a failure can bring back the whole list, including the object that was
// replaced.
bool LGRStoreSmartFolder(
    LGRAccountsDocument& document, LGRAccount* account, const std::shared_ptr<LGRFilter>& edited, bool isNew)
{
    sqlite3* db = document.database();
    if (!db || !edited)
        return false;
    const QList<std::shared_ptr<LGRFilter>> listBefore = account ? account->smartFolders() : document.smartFolders();
    const double dateBefore = edited->modifiedDate();
    const UIID ideeBefore = edited->idee();
    edited->setModifiedDate(LGRModelSupport::now());
    QList<std::shared_ptr<LGRFilter>> list = listBefore;
    if (isNew) {
        edited->setIdee(document.nextIdee());
        list.append(edited);
    } else {
        // Matched by idee and not by pointer, since the sheet edits a copy of the stored smart
        // folder. Replacing in place keeps the order: editing B in A, B, C leaves it second. If no
        // entry matches, the edited one is appended.
        const auto at = std::find_if(list.begin(), list.end(),
            [&](const std::shared_ptr<LGRFilter>& smartFolder) { return smartFolder->idee() == edited->idee(); });
        if (at == list.end())
            list.append(edited);
        else
            *at = edited;
    }
    if (account)
        account->setSmartFolders(list);
    else
        document.smartFolders() = list;
    const bool ok = QKWithSavepoint(db, "smartFolderEditSheetOK", [&] {
        if (account)
            return account->writeSmartFoldersToSQLite3(db) && account->writeSmartFoldersOrderToSQLite3(db);
        return document.writePostSmartFolderEditDataToSQLite3(db);
    });
    if (!ok) {
        if (account)
            account->setSmartFolders(listBefore);
        else
            document.smartFolders() = listBefore;
        // The edited object is restored too, because the sheet stays open after a failure and may
        // hand it in again. A new smart folder then draws another idee on the next try.
        edited->setModifiedDate(dateBefore);
        edited->setIdee(ideeBefore);
    }
    return ok;
}

// Works in three stages: collect the entries and their linked partners, write everything under one
// savepoint, and only then take the folder out of the account. Until the write has succeeded, the
// partners are the only objects changed in memory, so they are all a failure has to restore.
bool LGRRemoveFolder(
    LGRAccountsDocument& document, LGRAccount& account, const std::shared_ptr<LGRAccountFolder>& folder)
{
    sqlite3* db = document.database();
    if (!db || !folder || !account.folders().contains(folder))
        return false;
    const LGRAccountEntryList entries = folder->entries(); // loaded from the database when not in memory
    if (!folder->entriesLoadedCompletely())
        return false; // entries that could not be read would be left behind without their folder
    // Partners outside the folder lose their link, as a removed transfer half does.
    struct Link {
        std::shared_ptr<LGRAccountEntry> entry;
        uint32_t flags;
        UIID linkedEntry;
        UIID linkedAccount;
    };
    // The values each partner had before it was unlinked, for the way back if the write fails.
    QList<Link> links;
    LGRAccountEntryList partners;
    for (const auto& entry : entries) {
        if (!entry->isLinked())
            continue;
        auto partner = document.entry_LinkedEntry(*entry);
        // A partner inside the same folder is removed with it and needs no unlinking, and one
        // already collected is not recorded twice. If A in this folder is linked to B in another
        // account, B stays and loses its link; if B is in the folder too, both go.
        if (!partner || entries.contains(partner) || partners.contains(partner))
            continue;
        links.append({ partner, partner->entryFlags(), partner->linkedEntry(), partner->linkedAccount() });
        partners.append(partner);
    }
    for (const auto& partner : std::as_const(partners)) {
        partner->setIsLinked(false);
        // Fresh random idees replace the old ones, so the partner no longer refers to the removed
        // entry or its account.
        partner->setLinkedEntry(LGRNewRandomIdee());
        partner->setLinkedAccount(LGRNewRandomIdee());
    }
    // Partners first, then the entries, then the folder itself. The first step that fails returns
    // false and the remaining ones are not tried.
    const bool ok = QKWithSavepoint(db, "folderRemove", [&] {
        if (!partners.isEmpty() && !document.updateEntriesSQLite3(partners, db))
            return false;
        for (const auto& entry : entries) {
            if (!entry->removeFromSQLite3(db))
                return false;
        }
        return account.removeFolderFromSQLite3TrackRemovesStyle(folder.get(), db, 1);
    });
    if (!ok) {
        for (const Link& link : std::as_const(links)) {
            link.entry->setEntryFlags(link.flags);
            link.entry->setLinkedEntry(link.linkedEntry);
            link.entry->setLinkedAccount(link.linkedAccount);
        }
        return false;
    }
    // If the removed folder is the one being shown, the account drops that selection before the
    // folder leaves its list.
    if (account.folder() == folder)
        account.clearSubAccount();
    account.removeFolder(folder);
    account.cacheRunningBalances();
    // The account's stored balance leaves the removed entries out as its register does.
    account.writePostEntryEditDataToSQLite3(db);
    account.invalidateCachedPreferredLists();
    // Each partner's account has its running balances computed again as well, since its entry was
    // changed here.
    for (const auto& partner : std::as_const(partners))
        if (partner->account())
            partner->account()->cacheRunningBalances();
    document.resetAllAccountsEntries();
    return true;
}

// The database comes first: if that fails, the lists in memory are still untouched. The account's
// list is searched before the document's, and a selection that points to the removed smart folder
// is cleared in either case.
bool LGRRemoveSmartFolder(
    LGRAccountsDocument& document, LGRAccount* account, const std::shared_ptr<LGRFilter>& smartFolder)
{
    sqlite3* db = document.database();
    if (!db || !smartFolder)
        return false;
    if (!smartFolder->removeFromSQLite3(db))
        return false;
    if (account && account->smartFolders().contains(smartFolder)) {
        if (account->smartFolder() == smartFolder)
            account->clearSubAccount();
        account->removeSmartFolder(smartFolder);
    } else if (document.smartFolders().contains(smartFolder)) {
        document.removeSmartFolder(smartFolder);
        if (document.currentSubAccountIdee() == smartFolder->idee())
            document.setCurrentSubAccountIdee(UIID());
    }
    return true;
}

// Records the choice in the account and in the document before selectAccount runs, so both agree
// by then. A folder wins over a smart folder; with neither, the account's sub-account is cleared
// and the document gets an empty UIID. A null account changes nothing.
void LGRSelectAccountSubAccount(LGRAccountsDocumentController& controller, const std::shared_ptr<LGRAccount>& account,
    const std::shared_ptr<LGRAccountFolder>& folder, const std::shared_ptr<LGRFilter>& smartFolder)
{
    if (!account)
        return;
    if (folder)
        account->setSubAccountFolder(folder);
    else if (smartFolder)
        account->setSubAccountSmartFolder(smartFolder);
    else
        account->clearSubAccount();
    controller.document()->setCurrentSubAccountIdee(
        folder ? folder->idee() : smartFolder ? smartFolder->idee() : UIID());
    controller.selectAccount(account);
}

// ---- The sheets ---------------------------------------------------------------------------------------------------

LGRFolderSheets::LGRFolderSheets(LGRAccountsDocumentController* controller)
    : QObject(controller)
    , m_controller(controller)
{
    // Uses a sheet when the window is visible and a free-standing modal alert otherwise. The
    // caller reads an answer of 0 as consent.
    runAlert = [this](QKAlert& alert) {
        QMainWindow* window = m_controller->window();
        return window && window->isVisible() ? alert.runAsSheetForWindow(window) : alert.runModal();
    };
}

LGRFolderSheets::~LGRFolderSheets()
{
    // The sheets are created with the controller's window as parent, not this object, so they
    // would not go away along with it.
    delete m_folderSheet;
    delete m_smartSheet;
}

std::shared_ptr<LGRAccountFolder> LGRFolderSheets::currentFolder() const
{
    const auto account = m_controller->currentAccount();
    return account ? account->folder() : nullptr;
}

// With an account selected only its own smart folder counts, even if that is null. The document's
// current idee is looked up only when there is no account.
std::shared_ptr<LGRFilter> LGRFolderSheets::currentSmartFolder() const
{
    if (const auto account = m_controller->currentAccount())
        return account->smartFolder();
    LGRAccountsDocument* document = m_controller->document();
    return document->smartFolderWithIdee(document->currentSubAccountIdee());
}

void LGRFolderSheets::showErrors()
{
    QKErrorController* errors = QKErrorController::errorControllerForCurrentThread();
    if (errors->hasActualErrors())
        errors->displayErrorsForParentWindow(m_controller->window());
}

void LGRFolderSheets::openSheet(QDialog* sheet)
{
    m_controller->stopSpeaking();
    VELMSheetService::beginSheet(sheet, m_controller->window());
}

void LGRFolderSheets::closeSheet(QDialog* sheet)
{
    VELMSheetService::endSheet(sheet);
}

// Built on first use and kept, so the signals are connected just once.
void LGRFolderSheets::buildFolderSheet()
{
    if (m_folderSheet)
        return;
    m_folderSheet = new QDialog(m_controller->window());
    m_folderSheet->setObjectName("folderEditSheet");
    m_folderSheet->setWindowTitle(tr("Folder"));
    auto* layout = new QVBoxLayout(m_folderSheet);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Folder Name:")));
    m_nameField = new QLineEdit;
    m_nameField->setObjectName("folderEditSheet_Name_Field");
    m_nameField->setMinimumWidth(260);
    row->addWidget(m_nameField, 1);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { folderEditSheet_OK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { folderEditSheet_Cancel(); });
    // Escape rejects the dialog without touching its buttons: it must cancel too, or the gate stays held.
    connect(m_folderSheet, &QDialog::rejected, this, [this] { folderEditSheet_Cancel(); });
}

// The new folder exists only in m_editFolder until OK stores it, so cancelling simply drops it.
// Does nothing without an account or while another folder is being edited.
void LGRFolderSheets::folder_Add()
{
    const auto account = m_controller->currentAccount();
    if (!account || m_editFolder)
        return;
    // From here saves and syncs are held off; folderEditSheet_OK releases them on success and
    // folderEditSheet_Cancel otherwise, so every way out of the sheet has to pass through one of
    // the two.
    m_controller->document()->setCanSaveOrSync(false);
    m_editFolder = std::make_shared<LGRAccountFolder>();
    m_editFolderIsNew = true;
    QStringList names;
    for (const auto& folder : account->folders())
        names.append(folder->name());
    buildFolderSheet();
    m_nameField->setText(LGRNewSubAccountName(tr("Folder"), names));
    m_nameField->selectAll();
    openSheet(m_folderSheet);
    m_nameField->setFocus();
}

void LGRFolderSheets::folder_Edit()
{
    const auto folder = currentFolder();
    if (!folder || m_editFolder)
        return;
    m_controller->document()->setCanSaveOrSync(false);
    m_editFolder = folder; // the live object: its values change only on OK
    m_editFolderIsNew = false;
    buildFolderSheet();
    m_nameField->setText(folder->name());
    m_nameField->selectAll();
    openSheet(m_folderSheet);
    m_nameField->setFocus();
}

// Returns true only when the folder has been stored. On any failure the sheet, the edited folder
// and the hold on saving stay as they are, so the user can try again or cancel.
bool LGRFolderSheets::folderEditSheet_OK()
{
    if (!m_editFolder)
        return false;
    const QString name = m_nameField->text();
    if (name.isEmpty()) {
        m_nameField->setFocus();
        return false;
    }
    const auto account = m_controller->currentAccount();
    if (!account)
        return false;
    m_controller->cancelPendingSaveOrSync();
    QKErrorController* errors = QKErrorController::errorControllerForCurrentThread();
    const QKErrorItem scope = errors->beginErrorScopeDetails(QStringLiteral("folderEditSheetOK"));
    const bool ok = LGRStoreFolder(*m_controller->document(), *account, m_editFolder, m_editFolderIsNew, name);
    errors->endErrorScope(scope);
    if (!ok) {
        // The sheet stays up: the user sees what failed and may try again or cancel.
        showErrors();
        return false;
    }
    closeSheet(m_folderSheet);
    // A local reference keeps the folder at hand for the selection below, once m_editFolder has
    // been cleared to allow the next edit.
    const auto folder = m_editFolder;
    m_editFolder.reset();
    m_controller->AccountsList_Redraw();
    LGRSelectAccountSubAccount(*m_controller, account, folder, nullptr);
    m_controller->documentDidChange();
    m_controller->document()->setCanSaveOrSync(true);
    return true;
}

// Does nothing once the edit has ended, so a rejected signal that arrives after the Cancel button
// does not release the hold a second time.
void LGRFolderSheets::folderEditSheet_Cancel()
{
    if (!m_editFolder)
        return;
    closeSheet(m_folderSheet);
    m_editFolder.reset();
    m_controller->document()->setCanSaveOrSync(true);
}

void LGRFolderSheets::buildSmartFolderSheet()
{
    if (m_smartSheet)
        return;
    m_smartSheet = new QDialog(m_controller->window());
    m_smartSheet->setObjectName("smartFolderEditSheet");
    m_smartSheet->setWindowTitle(tr("Smart Folder"));
    auto* layout = new QVBoxLayout(m_smartSheet);
    // Ties the sheet's size to its contents, so it follows when the filter container is given a
    // new fixed size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_filterContainer = new QWidget;
    m_filterContainer->setObjectName("smartFolderEditSheet_Filter_View");
    layout->addWidget(m_filterContainer);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { smartFolderEditSheet_OK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { smartFolderEditSheet_Cancel(); });
    connect(m_smartSheet, &QDialog::rejected, this, [this] { smartFolderEditSheet_Cancel(); });
}

// The filter view is made anew for each edit, because it is bound to one smart folder. The sheet
// must be built first, as that creates the container. The container has no layout, so size and
// position are set by hand.
void LGRFolderSheets::populateSmartFolderSheet()
{
    buildSmartFolderSheet();
    delete m_filterView;
    m_filterView = new LGRFilterView(m_editSmartFolder, m_filterContainer);
    m_filterView->setDelegate(this);
    m_filterContainer->setFixedSize(m_filterView->size());
    m_filterView->move(0, 0);
    m_filterView->show();
}

void LGRFolderSheets::filterViewWillResize(LGRFilterView* view, const QSize& size)
{
    // The sheet grows or shrinks at its bottom edge by what the editor announces.
    if (view == m_filterView && view->filter() == m_editSmartFolder)
        m_filterContainer->setFixedSize(size);
}

// The suggested name is compared only with the list the smart folder will join: the account's, or
// the document's when no account is selected.
void LGRFolderSheets::smartFolder_Add()
{
    if (m_editSmartFolder)
        return;
    LGRAccountsDocument* document = m_controller->document();
    document->setCanSaveOrSync(false);
    const auto account = m_controller->currentAccount();
    QStringList names;
    for (const auto& smartFolder : account ? account->smartFolders() : document->smartFolders())
        names.append(smartFolder->name());
    m_editSmartFolder = LGRNewSmartFolder(*document, account.get(), LGRNewSubAccountName(tr("Smart Folder"), names));
    m_editSmartFolderIsNew = true;
    populateSmartFolderSheet();
    openSheet(m_smartSheet);
    if (QWidget* first = m_filterView->initialFirstResponder())
        first->setFocus();
}

void LGRFolderSheets::smartFolder_Edit()
{
    const auto smartFolder = currentSmartFolder();
    if (!smartFolder || m_editSmartFolder)
        return;
    m_controller->document()->setCanSaveOrSync(false);
    // A copy: Cancel leaves the stored smart folder as it was whatever the editor did.
    m_editSmartFolder = LGRFilter::filterWithFilter(smartFolder.get());
    m_editSmartFolder->setAccount(m_controller->currentAccount().get());
    m_editSmartFolderIsNew = false;
    populateSmartFolderSheet();
    openSheet(m_smartSheet);
    if (QWidget* first = m_filterView->initialFirstResponder())
        first->setFocus();
}

// Works like folderEditSheet_OK, except that there may be no account. The smart folder is then
// selected through the document's idee and the documentSmartFolderChosen signal.
bool LGRFolderSheets::smartFolderEditSheet_OK()
{
    if (!m_editSmartFolder)
        return false;
    LGRAccountsDocument* document = m_controller->document();
    m_controller->cancelPendingSaveOrSync();
    const auto account = m_controller->currentAccount();
    QKErrorController* errors = QKErrorController::errorControllerForCurrentThread();
    const QKErrorItem scope = errors->beginErrorScopeDetails(QStringLiteral("smartFolderEditSheetOK"));
    const bool ok = LGRStoreSmartFolder(*document, account.get(), m_editSmartFolder, m_editSmartFolderIsNew);
    errors->endErrorScope(scope);
    if (!ok) {
        showErrors();
        return false;
    }
    closeSheet(m_smartSheet);
    const auto smartFolder = m_editSmartFolder;
    m_editSmartFolder.reset();
    m_controller->AccountsList_Redraw();
    if (account) {
        LGRSelectAccountSubAccount(*m_controller, account, nullptr, smartFolder);
    } else {
        document->setCurrentSubAccountIdee(smartFolder->idee());
        Q_EMIT documentSmartFolderChosen(smartFolder);
    }
    m_controller->documentDidChange();
    document->setCanSaveOrSync(true);
    return true;
}

// Dropping m_editSmartFolder discards the new smart folder or the edited copy; the stored list was
// not touched while the sheet was open.
void LGRFolderSheets::smartFolderEditSheet_Cancel()
{
    if (!m_editSmartFolder)
        return;
    closeSheet(m_smartSheet);
    m_editSmartFolder.reset();
    m_controller->document()->setCanSaveOrSync(true);
}

// Stacks the images from back to front: background, subject, foreground. A missing subject just
// leaves out the middle layer, while a missing background or foreground gives a null image.
QImage LGRRemovalAlertIcon(const QImage& subject)
{
    const QImage background = VELMNSImageAdditions::imageNamed(QStringLiteral("alert_removebackground"));
    const QImage foreground = VELMNSImageAdditions::imageNamed(QStringLiteral("alert_removeforeground"));
    if (background.isNull() || foreground.isNull())
        return QImage();
    QList<QImage> layers { background };
    if (!subject.isNull())
        layers.append(subject);
    layers.append(foreground);
    return LGRLayeredImage(layers);
}

QImage LGRAccountRemovalIcon(const LGRAccount& account)
{
    // Accounts made before large icons existed, or whose large icon was lost, still show what they are.
    QImage subject = VELMAccountIconImages::iconFromData(account.highResolutionIcon());
    if (subject.isNull())
        subject = VELMAccountIconImages::iconFromData(account.icon());
    return LGRRemovalAlertIcon(subject);
}

QImage LGRSubAccountRemovalIcon(bool folder)
{
    return LGRRemovalAlertIcon(
        VELMNSImageAdditions::imageNamed(folder ? QStringLiteral("folder64") : QStringLiteral("smartfolder64")));
}

// Asks first, then removes the selected folder or, if there is none, the selected smart folder.
// The hold on saving begins before the question and is released on both ways out, after a refusal
// and after the removal, whether that worked or not.
void LGRFolderSheets::subAccount_Remove()
{
    const auto account = m_controller->currentAccount();
    const auto folder = currentFolder();
    // Looked up only without a folder, so at most one of the two is set. A folder implies an
    // account, since currentFolder returns null without one; that is why the account can be
    // dereferenced below.
    const auto smartFolder = folder ? nullptr : currentSmartFolder();
    if (!folder && !smartFolder)
        return;
    LGRAccountsDocument* document = m_controller->document();
    m_controller->cancelPendingSaveOrSync();
    document->setCanSaveOrSync(false);
    m_controller->stopSpeaking();
    QKAlert alert(QString(),
        folder ? tr("Are you sure you want to permanently remove the selected Folder?")
               : tr("Are you sure you want to permanently remove the selected Smart Folder?"),
        tr("You can't undo this action."), LGRSubAccountRemovalIcon(folder != nullptr),
        { tr("OK"), tr("Cancel") });
    // 0 is the position of OK in the button list above; any other answer leaves everything in
    // place.
    if (runAlert(alert) != 0) {
        document->setCanSaveOrSync(true);
        return;
    }
    QKErrorController* errors = QKErrorController::errorControllerForCurrentThread();
    const QKErrorItem scope = folder ? errors->beginErrorScopeDetails(QStringLiteral("folderRemove"))
                                     : errors->beginErrorScopeDetails(QStringLiteral("smartFolderRemove"));
    const bool ok = folder ? LGRRemoveFolder(*document, *account, folder)
                           : LGRRemoveSmartFolder(*document, account.get(), smartFolder);
    errors->endErrorScope(scope);
    if (!ok) {
        showErrors();
    } else if (account) {
        LGRSelectAccountSubAccount(*m_controller, account, nullptr, nullptr);
    } else {
        Q_EMIT documentSmartFolderChosen(nullptr);
    }
    // The list is redrawn after a failure too, but the document is marked as changed only when
    // something was removed.
    m_controller->AccountsList_Redraw();
    if (ok)
        m_controller->documentDidChange();
    document->setCanSaveOrSync(true);
}
