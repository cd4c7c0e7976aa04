#pragma once

#include <functional>
#include <memory>

class LGRAccount;
class LGRAccountsDocument;
class QObject;

// Reloading the open document's model from its working copy after a merge changed the file underneath it, without
// closing the document: the same accounts stay unlocked, the same account and folder current, the same list filters
// in force, and new records keep being numbered under this opening's own creator, whatever index the merge gave it.
// Everything crosses the reload in encoded form (creator UUID and number), never as an object of the old model.
namespace LGRSyncReload {

// What the register window adds around the model's reload; every hook is optional.
struct Hooks {
    // Before the model goes: lists must let go of the old model's entries.
    std::function<void()> willReload;
    // After it: the window selects the current account (none when the merge removed it), rebuilds its menus and
    // balances and gives focus back.
    std::function<void(const std::shared_ptr<LGRAccount>& currentAccount)> didReload;
};

// Reloads now. false when the save/sync gate is closed (nothing done) or the model did not load (errors collected; the
// document then shows what loaded).
bool reopenDocumentInline(LGRAccountsDocument& document, const Hooks& hooks = {});

// Reloads as soon as the gate is open, trying again every retryMilliseconds (5 s) on context's thread while it is
// closed. done, when given, hears the reload's answer.
void reopenDocumentInlineWhenPossible(LGRAccountsDocument& document, QObject* context, const Hooks& hooks = {},
    std::function<void(bool)> done = {}, int retryMilliseconds = 5000);

} // namespace LGRSyncReload
