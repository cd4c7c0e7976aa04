#include "sync/LGRSyncServices.h"

#include "document/LGRAccountsDocumentServices.h"
#include "document/LGRDatabaseUpgrade.h"
#include "sync/LGRDatabaseMergeEngine.h"
#include "sync/LGRModificationRecords.h"

namespace LGRSyncServices {

void installDocumentServices(RewriteSelectedIdees rewriteSelectedIdees)
{
    LGRAccountsDocumentServices& services = LGRAccountsDocumentServices::shared();
    services.mergeDatabaseIntoDatabase = [rewriteSelectedIdees](const QString& target, const QString& source) {
        LGRMergeOptions options;
        // A conflict copy written by an older version is brought up to date on the engine's private copy; the user
        // already agreed to upgrade when the document itself was opened.
        options.upgradeDatabase
            = [](const QString& path) { return LGRDatabaseUpgrade::upgradeAskBeforeUpgrading(path, false); };
        options.rewriteSelectedIdees = rewriteSelectedIdees;
        return LGRDatabaseMergeEngine::syncDatabaseAtPathWithDatabaseAtPathOptions(target, source, options)
            == LGRMergeResult::Completed;
    };
    services.syncIsNecessary = [](const QString& workingPath, const QString& otherPath) {
        return LGRModificationRecords::syncIsNecessaryBetweenDatabaseAtPathAndDatabaseAtPath(workingPath, otherPath);
    };
}

} // namespace LGRSyncServices
