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

    // Salvages the database at path in place, the named tables being optional; true when it succeeded. Set to the
    // document library's own salvage; tests may replace it.
    std::function<bool(const QString& path, const QStringList& optionalTables)> repairDatabase;

    // Whether the user holds the Shift key down at this moment: the opening then salvages the working copy first.
    // Not installed: false.
    std::function<bool()> shiftKeyIsDown;

    // ---- Backups and recent documents (the application) ----------------------------------------------------------
    // The application's "Backups" folder. Not installed: the platform's backups folder.
    std::function<QString()> backupsFolderPath;
    // The preference backupInterval in days. Not installed: 7.
    std::function<int32_t()> backupIntervalDays;
    // Records the document among the recent documents / as the last document. Not installed: nothing recorded.
    std::function<void(const QString& packagePath)> noteNewRecentDocument;
    std::function<void(const QString& packagePath)> updateLastAccountsFileBookmark;
    // Forgets the remembered location and bookmark of the last document (the user declined to convert a legacy
    // file, so it must not be offered again at the next start). Not installed: nothing remembered, nothing to forget.
    std::function<void()> forgetAccountsFileLocation;
    // The path prepared for the package that the first start's legacy file becomes, handed over once (the document
    // controller's first-document path). Not installed, or none prepared: the user is asked where it goes.
    std::function<QString()> takeFirstDocumentFilePath;

    // ---- Application preferences ---------------------------------------------------------------------------------
    // This installation's unique identifier (the owner of its view-preference rows and modification stamps).
    // Not installed: only the shared view-preference rows are read and written.
    std::function<QString()> installationUniqueID;
    // Whether the All Accounts filter settings are restored at loading. Not installed: false.
    std::function<bool()> saveFilterSettings;
    // The view-preference record's stored form: decode answers none for data that is not a dictionary.
    // Not installed: a strict property list (dictionaries, arrays, strings, numbers, data, dates) in XML form.
    std::function<std::optional<QVariantMap>(const QByteArray& data)> decodeAccountPreferences;
    std::function<QByteArray(const QVariantMap& record)> encodeAccountPreferences;
    // The record a stored dictionary makes: the keys it knows read one by one, missing values given their defaults
    // and the reminder style derived from the application's interval. Not installed: the dictionary as stored.
    std::function<QVariantMap(const QVariantMap& stored)> accountPreferencesWithDictionary;
    // The defaults of a new view-preference record: for the All Accounts register (creator 0, number 0) or an
    // account. Not installed: an empty record.
    std::function<QVariantMap(bool allAccounts)> defaultAccountPreferences;

    // The one instance the document consults. Main thread only; installed before the first document opens.
    static LGRAccountsDocumentServices& shared();
    // The names of the functions not installed: the assembled program installs every one.
    QStringList missingHooks() const;
};
