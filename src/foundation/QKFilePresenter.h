#pragma once

#include "foundation/QKError.h"

#include <QObject>
#include <QUrl>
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
// QKTrash).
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

private:
    void watch();
    void folderChanged();

    mutable std::mutex m_mutex; // guards the URL and the identity, which other threads read
    QUrl m_presentedItemURL;
    dev_t m_device = 0;
    ino_t m_fileNumber = 0;
    bool m_presenting = false;
    QFileSystemWatcher* m_watcher = nullptr;
};
