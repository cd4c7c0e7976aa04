#pragma once

#include "document/LGRPackageOpenLock.h"
#include "sync/LGRBackgroundMerge.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class LGRAccountsDocument;
class LGRPackagePresenter;
class QKFilePresenter;
class LGRSaveSyncGate;

// Saving one open document: the autosave tick, the background save, the explicit save used before closing,
// backing up, syncing and moving, the background merge when the package changed on disk, and the write of the
// working copy into a new location.
//
// The document never edits its package in place: every edit goes into the working copy at once, and saving brings
// the package's "Accounts.db" up to date with it. When the two files' modification stamps agree, the working copy
// is copied over the package database; when they differ (edits made here, or changes made elsewhere), both are
// merged through the merge engine on a background thread and the result replaces both. The merge never runs while
// an agent holds the document's save/sync gate, and a run whose id is no longer current (an edit or a newer save
// cancelled it) is dropped; the next autosave merges again.
//
// It lives in the synchronisation library because saving uses the merge engine; the document reaches it only
// through the save handler it is given (LGRAccountsDocument::setSaveHandler), so the document library keeps
// depending downward only. One per open document, made by whoever opens it; main thread only, except for the
// worker threads it starts itself. It must go before its document does.
class LGRDocumentSaving : public QObject {
    Q_OBJECT
public:
    explicit LGRDocumentSaving(LGRAccountsDocument& document, QObject* parent = nullptr);
    ~LGRDocumentSaving() override;

    LGRAccountsDocument& document() const { return m_document; }
    // The document's save/sync ids (shared with the worker threads).
    LGRSaveSyncGate& gate() const { return *m_gate; }

    // ---- What the interface supplies (none installed: nothing blocks saving, no view preferences to write, the
    // document reloads itself in place after a merge, no window to close, no Save As location) ----
    std::function<bool()> interfaceBlocksSaving; // a modal window is up or a sheet is on the document's window
    std::function<bool()> accountPreferencesSaveIfNecessary;
    std::function<void()> reopenDocumentAfterMerge;
    std::function<void()> closeDocumentWindow;
    std::function<QString(const QString& suggestedPath)> chooseSaveAsPath;
    // The package was moved into the Trash (the document already follows it).
    std::function<void()> presentItemIsInTrash;
    // The package was moved or renamed by another program (the document already follows it).
    std::function<void()> documentDidMove;
    // The package was deleted while the document is open: says so, now (a modal alert), that the next save makes it
    // again at its place.
    std::function<void()> presentItemWasDeleted;
    // The document's window shows that it is being saved, from before an explicit save starts until it is done.
    std::function<void()> showSavingDocument;
    std::function<void()> hideSavingDocument;
    // The names of those above left empty: the assembled program supplies every one.
    QStringList missingHooks() const;
    // Every hook emptied, for a saving side that outlives the window and controller that set them.
    void clearHooks();

    // ---- The gate with agents ----
    // As the document's setCanSaveOrSync, then logs the change when an agent is named.
    void setCanSaveOrSyncAgent(bool canSaveOrSync, const QString& agent);
    void allowCanSaveOrSyncWithAgent(const QString& agent) { setCanSaveOrSyncAgent(true, agent); }
    void preventCanSaveOrSyncWithAgent(const QString& agent) { setCanSaveOrSyncAgent(false, agent); }
    void cancelSaveOrSync();

    // ---- Autosave ----
    double autosaveInterval() const { return m_autosaveInterval; }
    void setAutosaveInterval(double seconds) { m_autosaveInterval = seconds; }
    // Arms the first tick after the interval (the document controller, when it adds the document); disarm cancels
    // every pending tick and retry.
    void armAutosave();
    void disarmAutosave();
    // One tick: saves in the background when the working copy changed since it was last copied, and re-arms.
    void saveTimer();
    void applicationWillResignActive();
    // The delay the last tick (or arming) queued the next tick after, in milliseconds; -1 when none is pending.
    int pendingAutosaveDelayMilliseconds() const;
    // Whether the working copy was written since it was last put into the package (or copied from it), as the tick
    // sees it.
    bool workingCopyChangedSinceSaved() const;
    // Whether what the person did since then (records added, edited or removed, settings typed) is in the working
    // copy; view settings and the stamps of a save are no such work.
    bool workingCopyHoldsWorkSinceSaved() const;

    // ---- Saving ----
    // Writes the document's general values, the view preferences and this installation's stamp into the working
    // copy, remaking a package that disappeared from a folder that is still there.
    bool savePrep();
    void saveInBackground();
    // The explicit save: prepares on this (the main) thread, then copies or merges on a worker thread while this
    // thread waits for it alone (queued calls and timers run after the save); answers when it is done. Only a save
    // that reached the package records the working copy's date. Errors stay collected for the caller's scope.
    bool save();
    // save(), and when it failed because the package's database is damaged, the alert that names it and the cause
    // and offers Save As...: the working copy is written whole to the place chosen, which the document then lives
    // in. true when the document's data is whole in a package afterwards. What the close check, Backup and Move run.
    bool saveOfferingSaveAs();
    bool savingThreaded() const { return m_savingThreaded; }
    bool savingOrSyncingInBackground() const;

    // This installation's stamp in the working copy (`_writeModificationData`), and the edit mark that sets it.
    bool writeModificationData();
    void updateLastModifiedDate();

    // ---- Background merge of a package changed on disk ----
    // Watches the package: merges changes made by others into the working copy, follows the package when it is
    // moved or renamed, and starts no more merges once it was deleted (a later save makes it again). Meanwhile the
    // package is marked as open here for other copies of the program (LGRPackageOpenLock).
    void startPresenting();
    void stopPresenting();
    bool isDeleting() const { return m_isDeleting; }
    // Says once that the package was deleted (presentItemWasDeleted), unless it is there or could be followed.
    void sayPackageDeleted();
    void syncInBackground();
    // The completion run at once on the calling thread (the synchronous routes). true when the results were installed.
    bool syncActualDatabaseWithWorkingDatabaseCompleted(const LGRAccountsDocumentSyncResults& results);
    bool isClosingAbnormally() const { return m_isClosingAbnormally; }

    // ---- The platform's save to a location ----
    // Makes a package at the path, takes it as the document's location and brings the working copy into it. false when
    // the location cannot be written (permission alert), the package cannot be made, it holds a database of a newer
    // version (alert), or the merge into it failed.
    bool writeToPath(const QString& packagePath);
    // The same save with the copy or merge on a worker thread; answers at once. Everything that touches the document
    // (the checks and alerts, the stamp, closing its connection, the scratch copies) happens here before the worker
    // starts; the worker gets paths only and opens its own connections; the results come back to this thread through
    // the event loop and are installed once the gate is open. While an edit holds the gate or another save or merge
    // runs, it waits its turn. finished, when given, is called on this thread once it is over: true only when the
    // document's database is in the package; false for a failure, and for a run that an edit or a newer save made
    // stale.
    void writeToPathInBackground(const QString& packagePath, std::function<void(bool saved)> finished = {});

    // The default reopen after a merge brought changes in: the document reloads its lists from the working copy.
    void reloadDocumentInPlace();

private:
    bool canSaveNow() const;
    void sayPackageDeletedWhenFree(int delayMilliseconds);
    void queueSaveTimer(int delayMilliseconds);
    enum class WritePrep { Failed, Done, Merge };
    // writeToPath's steps on the document: Done when there is no working copy to bring in, Merge with the scratch
    // copies ready for the worker.
    WritePrep prepareWriteToPath(const QString& packagePath, std::optional<LGRAccountsDocumentSyncResults>& results);
    void writeToPathInBackgroundWhenFree(
        const QString& packagePath, std::function<void(bool)> finished, const QString& key);
    void startWorker(LGRAccountsDocumentSyncResults results, std::function<void(bool)> finished = {});
    void completedInBackground(
        const LGRAccountsDocumentSyncResults& results, quint64 run, const std::function<void(bool)>& finished);
    // Shows why the run failed. True when the person removed the cause (a damaged conflict copy moved out of the
    // package), so the save may run again at once.
    bool handleError(const LGRAccountsDocumentSyncResults& results, bool asked = false);
    // Conflict copies the merge found unreadable leave the package for the document's backup folder, as the opening
    // sets them aside, and the person is told of each once.
    void setAsideUnreadableConflictCopies(const QList<QPair<QString, QString>>& copies);
    // Which database a newer version wrote: the package's own, or a copy waiting beside it to be merged.
    enum class NewerDatabase { Package, WaitingCopy };
    // The alert naming the version that wrote it (appVersion, as the database says), then the document closes.
    bool askUserAboutDatabaseModifiedByNewerVersion(NewerDatabase which, const QString& appVersion);
    // The work the package could not take, set aside as a document of its own beside it, else kept to be offered at
    // its next opening; the person is told when it can't go beside the package.
    void keepUnsavedWorkOfClosingDocument();
    // The working copy written whole into a new package at a place the person chooses (never the document's own);
    // the chosen path, or empty when cancelled or failed (errors shown).
    QString saveWorkingCopyElsewhere();
    // The damaged-package alert; true when the person saved the document elsewhere, which it then lives in.
    bool offerSaveAsForDamagedPackage(const QString& cause);
    // The damaged-conflict-copy alert; true when the person moved the copy out of the package.
    bool offerToMoveDamagedConflictCopy(const QString& copyPath, const QString& cause);
    // The cause when the package's database is damaged, after a save that failed; empty otherwise.
    QString damageAfterFailedSave();
    double workingDatabaseModifiedDate(bool& known) const;
    // A save failed and said why: the working copy as it was then. An early tick (the program left for another, or a
    // window that kept the tick waiting has gone, the failure's own among them) tries again only once the working copy
    // changed; the regular tick, at the next save time, tries again in any case. Never at once, which would only say
    // the same again.
    void noteSaveFailed();
    bool retryWaitsAfterFailure() const;

    LGRAccountsDocument& m_document;
    std::shared_ptr<LGRSaveSyncGate> m_gate;
    double m_autosaveInterval = 60.0;
    int m_pendingAutosaveDelay = -1;
    bool m_savingThreaded = false;
    std::optional<double> m_failedWithWorkingDate;
    bool m_earlyTick = false;
    bool m_isClosingAbnormally = false;
    quint64 m_runs = 0;
    LGRPackagePresenter* m_presenter = nullptr;
    QKFilePresenter* m_locationPresenter = nullptr;
    // Tells other copies of the program that the document is open here, wherever the package goes.
    LGRPackageOpenLock m_openLock;
    bool m_isDeleting = false;
    // The deletion of the package was said; said again only after a save made the package again.
    bool m_deletionSaid = false;
    // The damaged-package alert was answered with Cancel: the background runs say no more until a save succeeds.
    bool m_damageDeclined = false;
    // The damaged-package question is up.
    bool m_askingAboutDamage = false;
    // The conflict copies whose alert was answered with Cancel: the background runs do not ask about them again;
    // a save the person asks for (Quit, Close) does.
    QStringList m_conflictCopiesDeclined;
    QStringList m_unreadableConflictCopiesTold; // conflict copies said to be unreadable, set aside or not
};
