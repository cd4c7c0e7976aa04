#pragma once

#include <QByteArray>
#include <functional>
#include <optional>

#include "foundation/UIID.h"

// Installs what the document's opening needs of the merge engine (folding conflict copies into the working copy,
// and the test whether two databases need it) into the document's services. The application calls it once at
// start-up; rewriteSelectedIdees is the view preferences' rewrite of the identities their records keep.
namespace LGRSyncServices {

using RewriteSelectedIdees = std::function<std::optional<QByteArray>(
    const QByteArray& preferences, const std::function<std::optional<UIID>(const UIID&)>& map)>;

void installDocumentServices(RewriteSelectedIdees rewriteSelectedIdees = {});

} // namespace LGRSyncServices
