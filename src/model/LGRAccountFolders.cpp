// The account's folders: the list, whose entries join the account's merged list, and the folders table.

#include "model/LGRAccount.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRModelSupport.h"

using namespace LGRModelSupport;

std::shared_ptr<LGRAccountFolder> LGRAccount::folderWithIdee(const UIID& idee) const
{
    for (const auto& folder : m_folders)
        if (folder->idee() == idee)
            return folder;
    return nullptr;
}

// Answers from an index over the loaded folders that the account keeps between calls, and rebuilds
// it only when the folders have changed since. An entry that no loaded folder lists gives null.
std::shared_ptr<LGRAccountFolder> LGRAccount::folderWithEntry(const LGRAccountEntry* entry) const
{
    if (!entry || m_folders.isEmpty())
        return nullptr;
    FolderOfEntry& known = m_folderOfEntry;
    // The index is current while the same folder objects stand at the same positions with the same
    // generations. With A and B indexed, swapping them to B, A fails at position 0 and forces a
    // rebuild, which matters because folderIndex stores positions.
    const auto current = [this, &known] {
        if (known.generations.size() != size_t(m_folders.size()))
            return false;
        for (qsizetype i = 0; i < m_folders.size(); ++i)
            if (known.generations[size_t(i)].first != m_folders.at(i).get()
                || known.generations[size_t(i)].second != m_folders.at(i)->entriesGeneration())
                return false;
        return true;
    };
    if (!current()) {
        known.generations.clear();
        known.folderIndex.clear();
        for (qsizetype i = 0; i < m_folders.size(); ++i) {
            const LGRAccountFolder& folder = *m_folders.at(i);
            known.generations.emplace_back(&folder, folder.entriesGeneration());
            // An unloaded folder holds nothing yet; the first folder listing an entry is its folder.
            if (const auto* held = folder.loadedEntries())
                for (const auto& member : *held)
                    known.folderIndex.try_emplace(member.get(), i);
        }
    }
    const auto found = known.folderIndex.find(entry);
    return found == known.folderIndex.end() ? nullptr : m_folders.at(found->second);
}

void LGRAccount::addFolder(const std::shared_ptr<LGRAccountFolder>& folder)
{
    if (!folder || m_folders.contains(folder))
        return;
    m_folders.append(folder);
    // The account has to be set before entries() is called: a folder not yet loaded reaches the
    // database through it, and without it would settle for an empty list.
    folder->setAccount(this);
    for (const auto& entry : folder->entries()) {
        entry->setAccount(this);
        // The test compares shared pointers, so the same entry object is not merged twice. While
        // the account's own list is not loaded, nothing is merged here.
        if (m_entries && !m_entries->contains(entry))
            m_entries->append(entry);
    }
}

void LGRAccount::removeFolder(const std::shared_ptr<LGRAccountFolder>& folder)
{
    if (!folder || !m_folders.contains(folder))
        return;
    // The loaded test comes first because entries() would otherwise read the folder's entries from
    // the database just to drop them.
    if (m_entries && folder->entriesAreLoaded())
        for (const auto& entry : folder->entries())
            m_entries->removeOne(entry);
    // This stays last: removeFolderAtIndex and removeAllFolders pass a reference to the element
    // inside m_folders, which must not be used once that element is gone.
    m_folders.removeOne(folder);
}

void LGRAccount::removeFolderAtIndex(int64_t index)
{
    if (index < 0 || index >= m_folders.size())
        return;
    removeFolder(m_folders.at(index));
}

void LGRAccount::removeAllFolders()
{
    while (!m_folders.isEmpty())
        removeFolder(m_folders.last());
}

bool LGRAccount::writeFoldersToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    // The old rows go and the whole list is inserted again, so folders dropped from memory lose
    // their rows too. One savepoint covers both steps, so that a failed insert does not leave the
    // table half written.
    return QKWithSavepoint(db, "writeFoldersToSQLite3", [&] {
        if (!removeFoldersForAccountIdeeFromSQLite3(m_idee, db))
            return false;
        QKStatement insert(db,
            "INSERT into folders (name,creator,number,accountCreator,accountNumber,modifiedDate) "
            "VALUES (?,?,?,?,?,?)");
        if (!insert.isValid())
            return false;
        for (const auto& folder : m_folders) {
            // One prepared statement serves every folder, so it has to be reset before new values
            // are bound.
            insert.reset();
            // bindIdee fills two parameters from the given position: 2 and 3 take the folder's
            // idee, 4 and 5 the account's, which leaves 6 for the date.
            if (!insert.bindText(1, nonNull(folder->name())) || !bindIdee(insert, 2, folder->idee())
                || !bindIdee(insert, 4, m_idee) || !insert.bindDouble(6, folder->modifiedDate()) || !insert.stepDone())
                return false;
        }
        return true;
    });
}

bool LGRAccount::writeFolderToSQLite3(LGRAccountFolder* folder, sqlite3* db)
{
    if (!db || !folder)
        return false;
    QKInvisibleErrorScope scope;
    QKStatement lookUp(db, "SELECT rowid FROM folders WHERE creator=? AND number=?");
    if (!lookUp.isValid() || !bindIdee(lookUp, 1, folder->idee()))
        return false;
    const int found = lookUp.step();
    if (found == SQLITE_ROW) {
        QKStatement update(db,
            "UPDATE folders SET name=?,accountCreator=?,accountNumber=?,modifiedDate=? WHERE "
            "creator=? AND number=?");
        // The positions differ from those of the insert: the account's idee is at 2 and 3, the
        // date at 4, and the folder's idee at 5 and 6 for the WHERE clause.
        return update.isValid() && update.bindText(1, nonNull(folder->name())) && bindIdee(update, 2, m_idee)
            && update.bindDouble(4, folder->modifiedDate()) && bindIdee(update, 5, folder->idee()) && update.stepDone();
    }
    // Only SQLITE_DONE means that no row exists. Any other result is a failed lookup, and
    // inserting then could add a second row for the same folder.
    if (found != SQLITE_DONE)
        return false;
    QKStatement insert(db,
        "INSERT into folders (name,creator,number,accountCreator,accountNumber,modifiedDate) "
        "VALUES (?,?,?,?,?,?)");
    return insert.isValid() && insert.bindText(1, nonNull(folder->name())) && bindIdee(insert, 2, folder->idee())
        && bindIdee(insert, 4, m_idee) && insert.bindDouble(6, folder->modifiedDate()) && insert.stepDone();
}

bool LGRAccount::writeFoldersOrderToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    QKStatement update(db, "UPDATE accounts SET foldersOrder=? WHERE creator=? AND number=?");
    return update.isValid() && update.bindText(1, nonNull(foldersOrder())) && bindIdee(update, 2, m_idee)
        && update.stepDone();
}

bool LGRAccount::removeFoldersFromSQLite3(sqlite3* db)
{
    return removeFoldersForAccountIdeeFromSQLite3(m_idee, db);
}

bool LGRAccount::removeFolderFromSQLite3TrackRemovesStyle(LGRAccountFolder* folder, sqlite3* db, int32_t style)
{
    if (!db || !folder)
        return false;
    QKInvisibleErrorScope scope;
    return QKWithSavepoint(db, "removeFolderfromSQLite3trackRemovesStyle", [&] {
        // Bit 0 of style asks for a record of the removal: styles 1 and 3 write it, 0 and 2 do
        // not. It shares the savepoint with the delete, so that neither is kept without the other.
        if (style & 0x1) {
            QKStatement tombstone(db, "INSERT into removedfolders (creator,number,removedDate) VALUES (?,?,?)");
            if (!tombstone.isValid() || !bindIdee(tombstone, 1, folder->idee())
                || !tombstone.bindDouble(3, LGRModelSupport::now()) || !tombstone.stepDone())
                return false;
        }
        QKStatement remove(db, "DELETE FROM folders WHERE creator=? AND number=?");
        return remove.isValid() && bindIdee(remove, 1, folder->idee()) && remove.stepDone();
    });
}

void LGRAccount::setSubAccountFolder(const std::shared_ptr<LGRAccountFolder>& folder)
{
    // The folder and the smart folder exclude each other, so each setter resets the other pointer.
    // Passing null here therefore leaves no sub-account at all.
    m_subAccountSmartFolder.reset();
    m_subAccountFolder = folder;
}

void LGRAccount::setSubAccountSmartFolder(const std::shared_ptr<LGRFilter>& smartFolder)
{
    m_subAccountFolder.reset();
    m_subAccountSmartFolder = smartFolder;
}

void LGRAccount::clearSubAccount()
{
    m_subAccountFolder.reset();
    m_subAccountSmartFolder.reset();
}
