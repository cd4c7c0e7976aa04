#pragma once

#include "sync/LGRSyncSession.h"

class LGRAccountsDocument;
class QWidget;

// The register window's Sync command: hides the register window, shows the device window with this sync's passcode,
// then the progress window, and brings the register window back, its document reloaded, when the sync ends.
// `hooks` carries what the register window adds (its synchronous save, the peer-to-peer flag, its reload steps, and
// a finished call); the windows fill in the rest. false when the sync could not start (the errors were shown).
namespace LGRSyncWindows {

bool sync(LGRAccountsDocument& document, QWidget* registerWindow, LGRSyncSession::Hooks hooks = {});

} // namespace LGRSyncWindows
