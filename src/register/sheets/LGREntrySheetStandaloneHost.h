#pragma once

#include "document/LGRAccountsDocument.h"
#include "register/sheets/LGREntrySheetHost.h"

#include <QMainWindow>

// The host of sheets shown away from the register window (the gallery, the benchmark): a plain window over the
// document and account given, the document's own gate, and no lists to refresh.
class LGREntrySheetStandaloneHost : public LGREntrySheetHost {
public:
    LGRAccountsDocument* doc = nullptr;
    std::shared_ptr<LGRAccount> current;
    QMainWindow window;

    LGRAccountsDocument* document() override { return doc; }
    std::shared_ptr<LGRAccount> currentAccount() override { return current; }
    QWidget* registerWindow() override { return &window; }
    void setCanSaveOrSyncAgent(bool canSaveOrSync, const QString&) override { doc->setCanSaveOrSync(canSaveOrSync); }
    void cancelSaveOrSync() override { }
    void updateLastModifiedDate() override { }
    void entrySheetDidStoreEntry(const std::shared_ptr<LGRAccountEntry>&, const std::shared_ptr<LGRAccountEntry>&) override { }
    void setAccountPreferencesChanged() override { }
    void startNewEntry(bool) override { }
    QList<std::shared_ptr<LGRAccountEntry>> reconcileSelectedEntries() override { return {}; }
    void reconcileDidChangeEntries(bool) override { }
};
