/*
 * Fills two callback slots of the shared document services, so that document code can reach the
 * merge engine and the modification records through them.
 */
#include "sync/LGRSyncServices.h"

#include "document/LGRAccountsDocumentServices.h"
#include "sync/LGRDatabaseMergeEngine.h"
#include "sync/LGRModificationRecords.h"

namespace LGRSyncServices {

void installDocumentServices(RewriteSelectedIdees rewriteSelectedIdees)
{
    LGRDatabaseMergeEngine::setSelectedIdeesRewrite(std::move(rewriteSelectedIdees));
    LGRAccountsDocumentServices& services = LGRAccountsDocumentServices::shared();
    services.mergeDatabaseIntoDatabase = [](const QString& target, const QString& source) {
        // Every result other than Completed becomes a plain false, so the caller cannot tell from
        // it why a merge stopped.
        return LGRDatabaseMergeEngine::syncDatabaseAtPathWithDatabaseAtPathOptions(target, source)
            == LGRMergeResult::Completed;
    };
    // Like the merge callback, this captures nothing, so it stays valid after the function
    // returns.
    services.syncIsNecessary = [](const QString& workingPath, const QString& otherPath) {
        return LGRModificationRecords::syncIsNecessaryBetweenDatabaseAtPathAndDatabaseAtPath(workingPath, otherPath);
    };
}

} // namespace LGRSyncServices
