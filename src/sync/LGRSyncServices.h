#pragma once

#include <QByteArray>
#include <functional>
#include <optional>

#include "sync/LGRDatabaseMergeEngine.h"

// Installs what the document's opening needs of the merge engine (folding conflict copies into the working copy,
// and the test whether two databases need it) into the document's services. The application calls it once at
// start-up; rewriteSelectedIdees is the view preferences' rewrite of the identities their records keep, which every
// merge run applies (LGRDatabaseMergeEngine::setSelectedIdeesRewrite).
namespace LGRSyncServices {

using RewriteSelectedIdees = LGRSelectedIdeesRewrite;

void installDocumentServices(RewriteSelectedIdees rewriteSelectedIdees = {});

} // namespace LGRSyncServices
