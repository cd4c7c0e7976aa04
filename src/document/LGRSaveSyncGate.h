#pragma once

#include "document/LGRDatabaseCopies.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

// The save/sync ids of one document and its background flag: which save or merge run is current (0: none, every
// running one is stale), the last id handed out, and whether a background save or merge is under way. A run asks
// whether its id is still current before it goes on and before it installs anything, so an edit or a newer save
// (which cancel) can never be overwritten by an older result.
//
// The gate counter itself (how many agents hold saving off) is the document's (setCanSaveOrSync); this object holds
// what worker threads read, guarded by its own lock. Each accessor takes the lock for one field only.
class LGRSaveSyncGate {
public:
    LGRSaveSyncGate() = default;
    LGRSaveSyncGate(const LGRSaveSyncGate&) = delete;
    LGRSaveSyncGate& operator=(const LGRSaveSyncGate&) = delete;

    // The counter + 1, stored and returned; the first id is 1.
    int64_t nextSaveOrSyncID();
    void setSaveOrSyncID(int64_t saveOrSyncID); // logs "saveOrSyncID:  %ld"
    int64_t saveOrSyncID() const;
    // Whether the id is still the current one (0 never is).
    bool saveOrSyncShouldContinue(int64_t saveOrSyncID) const;
    // Makes every running save or merge stale.
    void cancelSaveOrSync();

    void setSavingOrSyncingInBackground(bool value);
    bool savingOrSyncingInBackground() const;

    // The package database and the working copy as they were when they last held the same database (see
    // LGRPackageMatch); none when that is not known. While it still holds, a save copies instead of merging.
    void setPackageMatch(const std::optional<LGRPackageMatch>& match);
    std::optional<LGRPackageMatch> packageMatch() const;

    // The gate of a document (any object standing for one), made on first use; forgotten with forgetDocument.
    // Editing commands that only hold the document reach its ids here.
    static std::shared_ptr<LGRSaveSyncGate> forDocument(const void* document);
    static void forgetDocument(const void* document);

private:
    mutable std::mutex m_saveOrSyncDataLock;
    bool m_savingOrSyncingInBackground = false;
    int64_t m_saveOrSyncIDCounter = 0;
    int64_t m_saveOrSyncID = 0;
    std::optional<LGRPackageMatch> m_packageMatch;
};

// The agent text of a gate holder when the logging mode is All ("-[Class(Category) selector]"), else an empty text,
// which logs nothing.
QString LGRSaveSyncGateAgent(const char* className, const char* selector, const char* category = nullptr);
