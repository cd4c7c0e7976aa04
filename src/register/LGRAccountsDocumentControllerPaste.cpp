// Paste of entries into an account, and the clipboard tests of the register lists.
#include "register/LGRAccountsDocumentController.h"

#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "foundation/QKSQLite3.h"
#include "foundation/QKUIIDAdditions.h"
#include "interface/views/QKAlert.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRCategory.h"
#include "platform/LWClock.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGREntryPasteboard.h"

#include <QMimeData>
#include <QStackedWidget>

// Turns copied entries into new entries of an account, together with the other halves of their
// transfers, and stores them in one savepoint. Control first checks and reads the clipboard, then
// asks the user about transfers and marks, and only after that changes the lists in memory.
// Category and type references are translated into ones the target document holds before an entry
// is built from its dictionary. Memory is changed ahead of the database, so a snapshot taken
// beforehand undoes it when a step inside the savepoint fails. The clipboard tests leave their
// decision to the pasteboard helper, and the paste starts with one of them.
bool LGRAccountsDocumentController::validatePasteboardData(const QMimeData* data)
{
    return LGREntryPasteboard::validate(data);
}

bool LGRAccountsDocumentController::validateFilenamesPasteboardData(const QMimeData* data)
{
    return LGREntryPasteboard::validateFilenames(data);
}

namespace {

// What a paste that failed to write puts back in memory.
struct PasteSnapshot {
    struct Kept {
        std::shared_ptr<LGRAccount> account;
        LGRAccountEntryList entries;
        LGRAccountEntryTypeList types;
    };
    QList<Kept> accounts;
    // Stays null when the paste goes to no folder, and restore() then leaves folders alone.
    std::shared_ptr<LGRAccountFolder> folder;
    LGRAccountEntryList folderEntries;

    // Must run before the account's entries or types are touched. A second call for the same
    // account does nothing, because by then its lists already hold pasted items and would
    // overwrite the good copy.
    void keep(const std::shared_ptr<LGRAccount>& account)
    {
        for (const Kept& kept : accounts) {
            if (kept.account == account)
                return;
        }
        accounts.append({ account, account->entries(), account->types() });
    }
    // Puts back whole lists, which also drops types the translator added. Categories are not held
    // here, so the caller has to reload those itself.
    void restore() const
    {
        for (const Kept& kept : accounts) {
            kept.account->entries() = kept.entries;
            kept.account->setTypes(kept.types);
            // The cached balances were computed with the pasted entries included, so they are
            // worked out again from the restored list.
            kept.account->cacheRunningBalances();
        }
        if (folder)
            folder->entries() = folderEntries;
    }
};

// Maps the category and type references of copied entries to idees valid in this document,
// creating what is missing. Creation happens in memory straight away, so use it only after the
// snapshot is taken and the savepoint is open.
class Translator {
public:
    Translator(LGRAccountsDocument& document, bool sameDocument, double stamp)
        : m_document(document)
        , m_sameDocument(sameDocument)
        , m_stamp(stamp)
    {
    }

    // Tries the idee first, then the full name. An empty reference, or a name that yields no
    // category, still gets a fresh random idee, so the result is never an empty value.
    QVariant category(const QVariant& reference)
    {
        const QVariantMap given = reference.toMap();
        if (given.isEmpty())
            return QKNSDataAdditions::dataWithUIID(LGRNewRandomIdee());
        // An idee is looked up only when the entries came from this document; for others only the
        // full name is used.
        if (m_sameDocument) {
            if (const auto encoded = QKNSDataAdditions::asEncodedUIID(given.value("idee").toByteArray())) {
                if (const auto found
                    = m_document.categoryWithIdee(m_document.creatorsController().encodedUIIDToUIID(*encoded)))
                    return QKNSDataAdditions::dataWithUIID(found->idee());
            }
        }
        const auto made = m_document.addCategoryWithFullName(given.value("fullName").toString());
        return QKNSDataAdditions::dataWithUIID(made ? made->idee() : LGRNewRandomIdee());
    }

    // Looks in the given account, first by idee and then by name, and adds a new type when both
    // miss. A transfer's partner must therefore be translated against its own account, not the one
    // pasted into.
    QVariant type(const QVariant& reference, const std::shared_ptr<LGRAccount>& account)
    {
        if (reference.metaType().id() == QMetaType::QByteArray)
            return reference; // the reserved transfer type
        const QVariantMap given = reference.toMap();
        if (given.isEmpty())
            return QKNSDataAdditions::dataWithUIID(LGRNewRandomIdee());
        std::shared_ptr<LGRAccountEntryType> found;
        if (m_sameDocument) {
            if (const auto encoded = QKNSDataAdditions::asEncodedUIID(given.value("idee").toByteArray()))
                found = account->typeWithIdee(m_document.creatorsController().encodedUIIDToUIID(*encoded));
        }
        const QString name = given.value("name").toString();
        const bool deposit = given.value("isDeposit").toBool();
        // Deposit and debit types are searched separately: a copied "Fee" with isDeposit false is
        // matched through the debit lookup only.
        if (!found)
            found = deposit ? account->depositEntryTypeForName(name) : account->debitEntryTypeForName(name);
        if (!found) {
            found = LGRAccountEntryType::entryTypeWithDictionary(
                { { "name", name }, { "isDeposit", deposit }, { "isCheck", given.value("isCheck").toBool() } });
            found->setIdee(m_document.nextIdee());
            found->setModifiedDate(m_stamp);
            // Appending at once lets later entries of the same paste find this type instead of
            // making another. It reaches the database later, through writeTypesToSQLite3.
            account->types().append(found);
        }
        return QKNSDataAdditions::dataWithUIID(found->idee());
    }

    // Rewrites the dictionary in place and must run before makeEntry reads it. A category is set
    // even if the key was absent, while a type is translated only if present.
    void translate(QVariantMap& dictionary, const std::shared_ptr<LGRAccount>& account)
    {
        dictionary.insert("category", category(dictionary.value("category")));
        if (dictionary.contains("type"))
            dictionary.insert("type", type(dictionary.value("type"), account));
        QVariantList lines = dictionary.value("splitLineItems").toList();
        // Each line is a QVariant holding a map, so a copy is changed and assigned back; the
        // finished list then has to be inserted again, since it is a copy too.
        for (QVariant& line : lines) {
            QVariantMap map = line.toMap();
            map.insert("category", category(map.value("category")));
            line = map;
        }
        if (!lines.isEmpty())
            dictionary.insert("splitLineItems", lines);
        // A check payee's address belongs to the document it was copied from.
        if (!m_sameDocument)
            dictionary.remove("checkAddress");
    }

private:
    LGRAccountsDocument& m_document;
    bool m_sameDocument;
    double m_stamp;
};

// Builds an entry that is not yet in any list. The new idee is set after the dictionary is read,
// so it replaces any copied one. It can be null, and callers must test for that before going on.
std::shared_ptr<LGRAccountEntry> makeEntry(const QVariantMap& dictionary, const std::shared_ptr<LGRAccount>& account,
    LGRAccountsDocument& document, double stamp, bool clearMarks)
{
    auto entry = LGRAccountEntry::entry();
    entry->initWithDictionary(dictionary);
    // The entry gets a plain pointer, not a share in the account's ownership.
    entry->setAccount(account.get());
    entry->setIdee(document.nextID());
    if (clearMarks) {
        entry->setCleared(false);
        entry->setReconciled(false);
    }
    entry->setCreatedDate(stamp);
    entry->setModifiedDates(stamp);
    return entry;
}

} // namespace

// Returns true only once the paste is stored. A null account means the current account with its
// own folder, and the folder passed in is then ignored. With an account given, a null folder means
// the account alone.
bool LGRAccountsDocumentController::pasteFromPasteboard(
    const QMimeData* data, std::shared_ptr<LGRAccount> account, std::shared_ptr<LGRAccountFolder> folder)
{
    const double stamp = LWClock::timeIntervalSinceReferenceDate();
    if (!validatePasteboardData(data) || !m_document)
        return false;
    if (!account) {
        account = m_currentAccount;
        folder = account ? account->folder() : nullptr;
    }
    if (!account)
        return false;
    cancelSaveOrSync();
    raiseGate();
    // Lowers the gate on every return below, cancelled alerts and failures included. The returns
    // above come before raiseGate, so the calls stay paired.
    struct GateGuard {
        LGRAccountsDocumentController* controller;
        ~GateGuard() { controller->lowerGate(); }
    } gate { this };

    const auto contents = LGREntryPasteboard::read(data);
    if (!contents || contents->entries.isEmpty())
        return false;
    const bool sameDocument = contents->documentID == m_document->documentID();
    const QList<QVariantMap>& entries = contents->entries;
    const bool single = entries.size() == 1;
    // Resolves an encoded account reference through the document's creators; bytes that do not
    // decode give null.
    const auto mappedAccount = [&](const QVariant& value) -> std::shared_ptr<LGRAccount> {
        const auto encoded = QKNSDataAdditions::asEncodedUIID(value.toByteArray());
        if (!encoded)
            return nullptr;
        return m_document->accountWithIdee(m_document->creatorsController().encodedUIIDToUIID(*encoded));
    };

    bool askedTransfer = false;
    bool askedMarks = false;
    bool clearMarks = false;
    // Both questions are settled before any list changes, so Cancel has nothing to undo. Each is
    // asked at most once for the whole paste: if only the second of three entries is reconciled,
    // the one answer still covers all three.
    for (const QVariantMap& entry : entries) {
        if (askedTransfer && askedMarks)
            break;
        const uint32_t flags = static_cast<uint32_t>(entry.value("entryFlags").toLongLong());
        // This is a transfer whose other side is the target account itself. It cannot link an
        // account to itself, so it is pasted later as a plain entry.
        if (!askedTransfer && (flags & LGREntryFlags::Linked) && entry.contains("linkedEntry")
            && mappedAccount(entry.value("linkedAccount")) == account) {
            askedTransfer = true;
            QKAlert alert(QString(),
                single ? tr("This Entry's To/From will be changed because it transfers to or from this Account.")
                       : tr("The To/From in some of these Entries will be changed because they transfer to or from "
                            "this Account."),
                (single ? tr("The Entry you\u2019re adding transfers funds to or from the Account \"%1\".  To add it "
                             "anyway and remove the transfer details, click the OK button.  To cancel without "
                             "changing anything, click the Cancel button.")
                        : tr("Some of the Entries you\u2019re adding transfer funds to or from the Account \"%1\".  To "
                             "add them anyway and remove the transfer details, click the OK button.  To cancel "
                             "without adding anything, click the Cancel button."))
                    .arg(account->name()),
                QImage(), { tr("OK"), tr("Cancel") });
            // Button 0 is OK; any other answer ends the paste.
            if (runAlert(alert, false) != 0)
                return false;
        }
        if (!askedMarks && (flags & (LGREntryFlags::Cleared | LGREntryFlags::Reconciled))) {
            askedMarks = true;
            QKAlert alert(QString(),
                (single ? tr("Adding this Entry may change the Resolved balance and Reconciled status of the Account "
                             "\"%1\".")
                        : tr("Adding these Entries may change the Resolved balance and Reconciled status of the "
                             "Account \"%1\"."))
                    .arg(account->name()),
                single ? tr("To add the Entry and preserve its Resolved and Reconciled status, click the Add & "
                            "Preserve button.  To add the Entry and clear its Resolved and Reconciled status, click "
                            "the Add & Clear button.  To cancel without changing anything, click the Cancel button.")
                       : tr("To add the Entries and preserve their Resolved and Reconciled status, click the Add & "
                            "Preserve button.  To add the Entries and clear their Resolved and Reconciled status, "
                            "click the Add & Clear button.  To cancel without changing anything, click the Cancel "
                            "button."),
                QImage(), { tr("Cancel"), tr("Add & Clear"), tr("Add & Preserve") });
            // Cancel is the first button here, and "\x1b" is the Escape character.
            alert.buttonAtIndex(0)->setKeyEquivalent(QStringLiteral("\x1b"));
            const int answer = runAlert(alert, false);
            // Only 1 (clear) and 2 (preserve) go on, so an unexpected answer counts as Cancel.
            if (answer != 1 && answer != 2)
                return false;
            clearMarks = answer == 1;
        }
    }

    sqlite3* db = m_document->database();
    if (!db)
        return false;
    PasteSnapshot snapshot;
    snapshot.keep(account);
    if (folder) {
        snapshot.folder = folder;
        snapshot.folderEntries = folder->entries();
    }
    // Opened after the first snapshot and before the translator can add anything to the document.
    QKSavepoint savepoint(db, "EntryPaste");
    if (!savepoint.isOpen()) {
        showCollectedErrors();
        return false;
    }
    Translator translator(*m_document, sameDocument, stamp);
    LGRAccountEntryList pasted;
    LGRAccountEntryList toWrite;
    // Accounts whose types, balances and modified date must be written, each listed once.
    QList<std::shared_ptr<LGRAccount>> touched { account };
    bool ok = true;
    for (const QVariantMap& given : entries) {
        QVariantMap dictionary = given;
        std::optional<QVariantMap> partnerDictionary;
        std::shared_ptr<LGRAccount> partnerAccount;
        const uint32_t flags = static_cast<uint32_t>(dictionary.value("entryFlags").toLongLong());
        // The other half is recreated only within the same document and for a different account
        // that still resolves. Otherwise the entry is pasted without a link.
        if (sameDocument && (flags & LGREntryFlags::Linked) && dictionary.contains("linkedEntry")) {
            partnerAccount = mappedAccount(dictionary.value("linkedAccount"));
            if (partnerAccount && partnerAccount != account)
                partnerDictionary = dictionary.value("linkedEntry").toMap();
            else
                partnerAccount.reset();
        }
        // The copied link names the original partner, so flag and keys are removed before the
        // entry is built. The link is set again below once the new partner has its idee.
        dictionary.insert("entryFlags", static_cast<qint64>(flags & ~LGREntryFlags::Linked));
        dictionary.remove("linkedEntry");
        dictionary.remove("linkedAccount");
        translator.translate(dictionary, account);
        auto entry = makeEntry(dictionary, account, *m_document, stamp, clearMarks);
        // Leaving the loop is enough here: ok is false, so nothing is written and the snapshot is
        // restored further down.
        if (QKIdeeIsNull(entry->idee())) {
            ok = false;
            break;
        }
        if (folder)
            folder->entries().append(entry);
        account->entries().append(entry);
        if (partnerDictionary) {
            // Must come before translate, which may add a type to the partner account.
            snapshot.keep(partnerAccount);
            QVariantMap partnerGiven = *partnerDictionary;
            const uint32_t partnerFlags = static_cast<uint32_t>(partnerGiven.value("entryFlags").toLongLong());
            partnerGiven.insert("entryFlags", static_cast<qint64>(partnerFlags & ~LGREntryFlags::Linked));
            partnerGiven.remove("linkedEntry");
            partnerGiven.remove("linkedAccount");
            translator.translate(partnerGiven, partnerAccount);
            auto partner = makeEntry(partnerGiven, partnerAccount, *m_document, stamp, clearMarks);
            if (QKIdeeIsNull(partner->idee())) {
                ok = false;
                break;
            }
            partnerAccount->entries().append(partner);
            // Each half stores the other's new idee and account, so both must exist before either
            // link is set.
            partner->setIsLinked(true);
            partner->setLinkedEntry(entry->idee());
            partner->setLinkedAccount(account->idee());
            partner->setToFrom(account->name());
            entry->setIsLinked(true);
            entry->setLinkedEntry(partner->idee());
            entry->setLinkedAccount(partnerAccount->idee());
            if (!touched.contains(partnerAccount))
                touched.append(partnerAccount);
            // Partners are written but kept out of pasted, which is what the list refresh gets.
            // Three entries, two of them transfers to one other account, give three in pasted,
            // five in toWrite and two in touched.
            toWrite.append(partner);
        }
        pasted.append(entry);
        toWrite.append(entry);
    }
    ok = ok && m_document->writeNewEntriesToSQLite3(toWrite, db);
    // Runs even after a failure, when the writes are skipped by the short circuit and restore()
    // later undoes the sorting and balances.
    for (const auto& target : touched) {
        std::stable_sort(target->types().begin(), target->types().end(),
            [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
        target->cacheRunningBalances();
        target->invalidateCachedPreferredLists();
        ok = ok && target->writeTypesToSQLite3(db) && target->writePostEntryEditDataToSQLite3(db)
            && target->updateModifiedDateWithSQLite3(db);
    }
    // The result of ending the savepoint replaces ok, so a failure at this last step also takes
    // the restore path.
    ok = savepoint.finish(ok);
    if (!ok) {
        // Nothing of the paste is stored; memory goes back to match, categories included.
        snapshot.restore();
        // Comes after the savepoint has ended, so categories added by the translator are not read
        // back.
        m_document->categories_Load();
        m_document->recacheAllCategories();
        m_document->resetAllAccountsEntries();
        showCollectedErrors();
        return false;
    }
    m_document->recacheAllCategories();
    m_document->resetAllAccountsEntries();
    noteDocumentChanged();

    // The visible list is refreshed only if it shows the account and folder pasted into. Account
    // is not null here, so the first test also protects the use of m_currentAccount in the second.
    if (account == m_currentAccount && folder == m_currentAccount->folder())
        refreshListAfterEntriesChanged(pasted);
    // Balances are updated whichever list is showing, since a transfer also changes its partner's
    // account.
    AccountBalance_Field_Update();
    Q_EMIT reconcileBalancesNeedUpdate();
    AccountsList_Redraw();
    return true;
}
