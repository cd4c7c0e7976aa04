#pragma once

#include "foundation/UIID.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <sqlite3.h>

class LGRAccount;
class LGRAccountsDocument;
class LGRDocumentUserInterface;

// What the document's opening and tables use of libraries that sit beside or above it (the merge engine, the schema
// upgrade and salvage, backups, the application preferences). Each
// owner installs its functions once at start-up; the document never links those libraries itself, so the layers
// keep depending downward only.
//
// A function that is not installed behaves as documented at its member: never as a silent success where the
// document's data would be at stake.
struct LGRAccountsDocumentServices {
    // ---- Merging (the synchronisation library) -------------------------------------------------------------------
    // Folds the database at source into the database at target, which is replaced atomically only when the merge
    // completed. Not installed: the opening refuses documents that need a merge (an error names the cause).
    std::function<bool(const QString& target, const QString& source)> mergeDatabaseIntoDatabase;
    // Whether the second database holds changes the first lacks or the other way round (a bit mask; 0 for none).
    // Not installed: any readable document database counts as needing a merge, which is always safe.
    std::function<int(const QString& workingPath, const QString& otherPath)> syncIsNecessary;

    // ---- Upgrade, salvage, backups (the storage helpers) ---------------------------------------------------------
    // Brings the database at path to the current data version, asking first; YES when it is current afterwards.
    // Not installed: older documents are refused with an error.
    std::function<bool(const QString& path, LGRDocumentUserInterface* userInterface)> upgradeDatabase;
    // Salvages the database at path in place, the named tables being optional; YES when it succeeded.
    // Not installed: a requested repair fails with an error.
    std::function<bool(const QString& path, const QStringList& optionalTables)> repairDatabase;
    // Asks whether a damaged document should be repaired or restored: -1 cancelled, 0 not repaired, 1 repaired.
    // Not installed: -1.
    std::function<int(LGRAccountsDocument& document)> presentDocumentIsDamaged;
    // Makes the automatic backup of the package before it is used. Not installed: nothing is backed up.
    std::function<void(LGRAccountsDocument& document, const QString& appVersion)> backup;
    // Records the document among the recent documents / as the last document. Not installed: nothing recorded.
    std::function<void(const QString& packagePath)> noteNewRecentDocument;
    std::function<void(const QString& packagePath)> updateLastAccountsFileBookmark;

    // ---- Application preferences ---------------------------------------------------------------------------------
    // This installation's unique identifier (the owner of its view-preference rows and modification stamps).
    // Not installed: only the shared view-preference rows are read and written.
    std::function<QString()> installationUniqueID;
    // Whether the All Accounts filter settings are restored at loading. Not installed: NO.
    std::function<bool()> saveFilterSettings;
    // The view-preference record's stored form: decode answers none for data that is not a dictionary.
    // Not installed: a strict property list (dictionaries, arrays, strings, numbers, data, dates) in XML form.
    std::function<std::optional<QVariantMap>(const QByteArray& data)> decodeAccountPreferences;
    std::function<QByteArray(const QVariantMap& record)> encodeAccountPreferences;
    // The defaults of a new view-preference record: for the All Accounts register (creator 0, number 0) or an
    // account. Not installed: an empty record.
    std::function<QVariantMap(bool allAccounts)> defaultAccountPreferences;

    // The one instance the document consults. Main thread only; installed before the first document opens.
    static LGRAccountsDocumentServices& shared();
};
