#pragma once

#include "foundation/QKError.h"

#include <QObject>
#include <QUrl>
#include <atomic>
#include <functional>
#include <mutex>
#include <sys/types.h>

class QFileSystemWatcher;

// Follows one item when it is moved or renamed, and announces the move. The recent-documents list, backups and the
// document-location code keep one per item they track.
//
// Moves are learnt two ways: every move made through the kit's file manager (QKNSFileManagerAdditions) reports
// itself through itemAtURLDidMoveToURL, and a watcher on the item's folder notices another program renaming it
// there (the item is recognised by its device and file number) or moving it into the Trash (found there, see
// QKTrash). A presenter that holds its item (setHoldsItem) follows it into any other folder of its volume too: the
// item is kept open, and the system names where an open item lies now. A move learnt from the file system is passed
// on to the other presenters of the item.
class QKFilePresenter : public QObject {
    Q_OBJECT
public:
    explicit QKFilePresenter(QObject* parent = nullptr);
    explicit QKFilePresenter(const QUrl& presentedItemURL, QObject* parent = nullptr);
    ~QKFilePresenter() override; // owners stop presenting first; this stops it too

    // Registers once; a second start does nothing. Stop does nothing when not presenting.
    void startPresenting();
    void stopPresenting();
    bool isPresenting() const;

    QUrl presentedItemURL() const;
    void setPresentedItemURL(const QUrl& url);

    // Keeps the item open while presenting, so that a move into any folder of its volume is followed, not only a
    // rename in its folder or a move into the Trash. For the item a program has open (its document): an item held
    // open keeps its volume busy, so the lists of items once used do not hold theirs.
    void setHoldsItem(bool holds);
    bool holdsItem() const;
    // Looks whether the item is still where it is presented and follows it when it moved (what the watcher does when
    // the item's folder changes); for a caller about to act on the item's absence, since a move of a folder above
    // the item's own is not watched. True when the item is where the presenter says afterwards.
    bool followItem();

    // Sets the new location first, then announces the move (on this object's thread) with the signal and with the
    // notification "QKFilePresenterPresentedItemDidMove" on the default notification centre (the presenter as sender,
    // no user information).
    void presentedItemDidMoveToURL(const QUrl& url);
    // Deletions inside the presented item are accepted at once.
    void accommodatePresentedSubitemDeletionAtURLCompletionHandler(
        const QUrl& url, const std::function<void(const QKError*)>& completionHandler);

    // The name the announcement goes by.
    static QString presentedItemDidMoveNotificationName()
    {
        return QStringLiteral("QKFilePresenterPresentedItemDidMove");
    }

    // What the file coordination learns of a move: every presenting presenter of the item (or of an item inside it)
    // follows it. Called by the kit's moves; callers that move items by other means call it themselves.
    static void itemAtURLDidMoveToURL(const QUrl& oldURL, const QUrl& newURL);

Q_SIGNALS:
    // "QKFilePresenterPresentedItemDidMove": the presenter is the sender; no user information.
    void presentedItemDidMove(QKFilePresenter* presenter);
    // The item left its place and was found nowhere it could be followed to (deleted, or moved to another volume):
    // announced once each time it goes.
    void presentedItemDidDisappear(QKFilePresenter* presenter);

private:
    void watch();
    void folderChanged();
    void holdItem();
    void releaseItem();
    // Where the held item lies now; empty when none is held or it was deleted.
    QString heldItemPath() const;

    mutable std::mutex m_mutex; // guards the URL and the identity, which other threads read
    QUrl m_presentedItemURL;
    dev_t m_device = 0;
    ino_t m_fileNumber = 0;
    bool m_presenting = false;
    bool m_holdsItem = false;
    int m_heldItem = -1; // the item opened for its path only (O_PATH), while presenting
    std::atomic<bool> m_disappeared = false; // presentedItemDidDisappear was announced for the item's last place
    QFileSystemWatcher* m_watcher = nullptr;
};
