#include "app/LGRApplicationServices.h"

#include "app/prefs/LGRAccountPreferences.h"
#include "app/prefs/LGRAccountPreferencesStorage.h"
#include "app/prefs/LGRApplicationFolders.h"
#include "app/prefs/LGRPreferences.h"
#include "document/LGRAccountsDocumentServices.h"
#include "sync/LGRSyncServices.h"

namespace LGRApplicationServices {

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
    services.defaultAccountPreferences = [](bool allAccounts) {
        const auto defaults = allAccounts ? LGRAccountPreferences::defaultAllAccountsPreferences()
                                          : LGRAccountPreferences::defaultAccountPreferences();
        return defaults ? defaults->asDictionary() : LGRAccountPreferences::newRecordDictionary();
    };
}

} // namespace LGRApplicationServices
