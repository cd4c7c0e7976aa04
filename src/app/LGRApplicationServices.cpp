/*
 * Fills the function tables through which the document, legacy import and sync code reach the
 * preferences. install() does this during start-up, before the controller is created. The hooks
 * capture nothing and look their values up when called, so a changed setting is seen at the next
 * call. One of them, updateLastAccountsFileBookmark, can also be called directly and writes to
 * both the preferences and the group's defaults.
 */
#include "app/LGRApplicationServices.h"

#include "preferences/LGRAccountPreferences.h"
#include "preferences/LGRAccountPreferencesStorage.h"
#include "preferences/LGRApplicationFolders.h"
#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocumentServices.h"
#include "document/LGRLegacyAccountsImport.h"
#include "foundation/QKLog.h"
#include "foundation/QKNSURLAdditions.h"
#include "platform/LWBundle.h"
#include "platform/LWUserDefaults.h"
#include "sync/LGRSyncServices.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace LGRApplicationServices {

void updateLastAccountsFileBookmark(const QString& packagePath)
{
    // Made before any record is touched, so the path and its bookmark change together or both
    // stay. A relative path is first resolved against the current folder, as a file URL needs a
    // full one.
    const std::optional<QByteArray> bookmark = packagePath.isEmpty()
        ? std::nullopt
        : QKNSURLAdditions::bookmarkDataWithURL(QUrl::fromLocalFile(QFileInfo(packagePath).absoluteFilePath()));
    if (!bookmark) {
        // Nothing that could be found again: the record of the last document stays as it was.
        QKLog(QStringLiteral("Couldn't make a bookmark of \"%1\".").arg(packagePath));
        return;
    }
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    LWUserDefaults& group = LGRGroupUserDefaults();
    // The bundle identifier in front keeps this program's entries apart from those of others
    // sharing the group.
    const auto groupKey
        = [](const char* key) { return QStringLiteral("%1-%2").arg(LWBundle::bundleIdentifier(), QLatin1String(key)); };
    preferences->setAccountsFileLocation(packagePath);
    group.setObjectForKey(packagePath, groupKey("lastAccountsFileLocation"));
    preferences->setLastAccountsFileBookmark(*bookmark);
    group.setObjectForKey(*bookmark, groupKey("lastAccountsFileBookmark"));
    group.synchronize();
}

void install()
{
    LGRPreferences::installFoundationHooks();
    LGRSyncServices::installDocumentServices(LGRAccountPreferencesStorage::rewriteSelectedIdees);

    LGRAccountsDocumentServices& services = LGRAccountsDocumentServices::shared();
    services.backupsFolderPath = [] { return LGRBackupsFolderPath(); };
    services.backupIntervalDays = [] { return LGRPreferences::sharedPreferences()->backupInterval(); };
    services.installationUniqueID = [] { return LGRPreferences::sharedPreferences()->uniqueID(); };
    services.saveFilterSettings = [] { return LGRPreferences::sharedPreferences()->saveFilterSettings(); };
    services.decodeAccountPreferences
        = [](const QByteArray& data) { return LGRAccountPreferencesStorage::preferencesDictionaryFromArchive(data); };
    services.encodeAccountPreferences = [](const QVariantMap& record) {
        return LGRAccountPreferencesStorage::archivedPreferences(LGRAccountPreferences(record));
    };
    services.accountPreferencesWithDictionary
        = [](const QVariantMap& stored) { return LGRAccountPreferences(stored).asDictionary(); };
    // Asks the window system which keys are held right now; keyboardModifiers() would give the
    // state as of the last event received.
    services.shiftKeyIsDown = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); };
    services.updateLastAccountsFileBookmark = updateLastAccountsFileBookmark;
    // Empties both records together, as they are written together; the group's defaults are left
    // alone.
    services.forgetAccountsFileLocation = [] {
        LGRPreferences* preferences = LGRPreferences::sharedPreferences();
        preferences->setAccountsFileLocation(QString());
        preferences->setLastAccountsFileBookmark(QByteArray());
    };

    // The legacy file's conversion reads and updates what the conversion of old preferences left for it.
    LGRLegacyAccountsImportServices& legacy = LGRLegacyAccountsImportServices::shared();
    // Without a "2.5" entry this gives an empty map. The setter below replaces the whole entry, so
    // it must be handed the complete map and not just the changes.
    legacy.legacyPreferences = [] { return LGRPreferences::updateData().value(QStringLiteral("2.5")).toMap(); };
    legacy.setLegacyPreferences
        = [](const QVariantMap& updated) { LGRPreferences::updateData().insert(QStringLiteral("2.5"), updated); };
    legacy.accountPreferencesWithDictionary = [](const QVariantMap& viewState) {
        return LGRAccountPreferences::accountPreferencesWithDictionary(viewState)->asDictionary();
    };

    services.defaultAccountPreferences = [](bool allAccounts) {
        const auto defaults = allAccounts ? LGRAccountPreferences::defaultAllAccountsPreferences()
                                          : LGRAccountPreferences::defaultAccountPreferences();
        // When no defaults object comes back, a new record's dictionary takes its place.
        return defaults ? defaults->asDictionary() : LGRAccountPreferences::newRecordDictionary();
    };
}

} // namespace LGRApplicationServices
