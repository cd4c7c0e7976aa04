/*
 * Keeps the recent documents in memory, in step with the user defaults and with files that move.
 * refresh() rebuilds the records from the defaults, add() puts a new one in front, and both attach
 * a file presenter to a record once it is in the list. A presenter's move updates its record;
 * after that, as after a refresh or an addition, dedupe() leaves one record per file and the list
 * is stored and announced. The bookmark is a record's identity, and the path serves when the
 * bookmark doesn't resolve.
 */
#include "app/LGRRecentDocuments.h"

#include "app/LGRFileBookmark.h"
#include "foundation/QKFilePresenter.h"
#include "foundation/QKFileSystemQueries.h"
#include "foundation/QKLog.h"
#include "platform/LWClock.h"
#include "platform/LWUserDefaults.h"

#include <QUrl>
#include <cmath>
#include <QVariantMap>

namespace {

const QString listKey = QStringLiteral("LGRRecentDocuments");
const QString bookmarkKey = QStringLiteral("LGRRecentDocumentBookmarkData");
const QString pathKey = QStringLiteral("LGRRecentDocumentPath");
const QString lastOpenedKey = QStringLiteral("LGRRecentDocumentLastOpened");

} // namespace

LGRRecentDocuments::LGRRecentDocuments(QObject* parent)
    : QObject(parent)
{
}

LGRRecentDocuments::~LGRRecentDocuments() { stopPresenting(); }

void LGRRecentDocuments::stopPresenting()
{
    // The records themselves stay listed. Deleting a presenter sets its QPointer to null, so a
    // second call, such as the destructor's after one at termination, finds nothing left to stop.
    for (Record& record : m_records) {
        if (record.presenter) {
            record.presenter->stopPresenting();
            delete record.presenter;
        }
    }
}

void LGRRecentDocuments::attachPresenter(Record& record, const QString& path)
{
    auto* presenter = new QKFilePresenter(QUrl::fromLocalFile(path), this);
    // A move learnt from the file system may be announced away from this thread; the record changes here only.
    connect(presenter, &QKFilePresenter::presentedItemDidMove, this, [this, presenter](QKFilePresenter*) {
        // The record is found by its presenter because its position may have changed before the
        // queued call runs. The presenter is dereferenced only for a record that still holds it;
        // if none does, no path changes.
        for (Record& listed : m_records) {
            if (listed.presenter != presenter)
                continue;
            listed.path = presenter->presentedItemURL().toLocalFile();
            // When no bookmark can be made at the new place, the old one is kept, since store()
            // leaves out a record without a bookmark.
            if (const auto bookmark = LGRFileBookmark::bookmarkDataWithPath(listed.path))
                listed.bookmark = *bookmark;
        }
        // The program's own Move To... or Rename... has listed the new place already: one document, one record.
        dedupe();
        store();
        Q_EMIT changed();
    }, Qt::QueuedConnection);
    // Started only after the signal is connected, so that no move announced from the start on is
    // missed.
    presenter->startPresenting();
    record.presenter = presenter;
}

QString LGRRecentDocuments::currentPathOf(const Record& record)
{
    if (const auto resolved = LGRFileBookmark::resolve(record.bookmark))
        return *resolved;
    return record.path;
}

void LGRRecentDocuments::refresh(const QStringList& openDocumentPaths)
{
    // Must come before the clear: the records hold only QPointers, so dropping them first would
    // leave the presenters running as children of this object with nothing left to stop them by.
    stopPresenting();
    m_records.clear();
    LWUserDefaults& defaults = LWUserDefaults::standardUserDefaults();
    if (!defaults.objectForKey(listKey).isValid()) {
        for (const QString& path : openDocumentPaths) {
            const auto bookmark = LGRFileBookmark::bookmarkDataWithPath(path);
            if (!bookmark) {
                QKLog(QStringLiteral("Unable to create bookmark data for URL at %1.").arg(path));
                continue;
            }
            Record record;
            record.bookmark = *bookmark;
            record.path = path;
            m_records.append(record);
            attachPresenter(m_records.last(), path);
        }
        store();
        Q_EMIT changed();
        return;
    }
    for (const QVariant& value : defaults.arrayForKey(listKey)) {
        // Counts the records taken, not the entries read: entries without a bookmark are skipped
        // and use up no place. With 10 records held, 10 > 10 is false and one more is read; with
        // 11 the loop ends.
        if (m_records.size() > maximumRecentDocumentCount)
            break;
        const QVariantMap stored = value.toMap();
        Record record;
        record.bookmark = stored.value(bookmarkKey).toByteArray();
        if (record.bookmark.isEmpty())
            continue;
        record.path = stored.value(pathKey).toString();
        bool isNumber = false;
        const double lastOpened = stored.value(lastOpenedKey).toDouble(&isNumber);
        // A missing, non-numeric, infinite or NaN time leaves lastOpened unset, and the record is
        // still listed.
        if (stored.contains(lastOpenedKey) && isNumber && std::isfinite(lastOpened))
            record.lastOpened = lastOpened;
        if (record.path.isEmpty())
            record.path = LGRFileBookmark::recordedPath(record.bookmark);
        m_records.append(record);
        // A document that can't be found now, on a detached drive for instance, stays listed at
        // its last known path, without a presenter.
        if (const auto resolved = LGRFileBookmark::resolve(record.bookmark)) {
            m_records.last().path = *resolved;
            attachPresenter(m_records.last(), *resolved);
        }
    }
    // A list stored twice over for one document (once by a move, when the old record followed it) is one again.
    dedupe();
    store();
    Q_EMIT changed();
}

bool LGRRecentDocuments::add(const QString& path)
{
    const auto bookmark = LGRFileBookmark::bookmarkDataWithPath(path);
    if (!bookmark)
        return false;
    Record record;
    record.bookmark = *bookmark;
    record.path = LGRFileBookmark::recordedPath(*bookmark);
    record.lastOpened = LWClock::timeIntervalSinceReferenceDate();
    m_records.prepend(record);
    // Attached to the copy in the list, not to the local record, whose presenter pointer would be
    // lost on return.
    attachPresenter(m_records.first(), record.path);
    dedupe();
    Q_EMIT changed();
    store();
    return true;
}

void LGRRecentDocuments::dedupe()
{
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        const QString path = currentPathOf(m_records[i]);
        for (qsizetype j = i + 1; j < m_records.size();) {
            const QString other = currentPathOf(m_records[j]);
            // A record left at a place its document moved away from names the file that is now elsewhere.
            const bool stale = !LGRFileBookmark::resolve(m_records[i].bookmark)
                || !LGRFileBookmark::resolve(m_records[j].bookmark);
            // Equal paths or two paths to one file are enough. The identity recorded in the
            // bookmarks counts only when at least one of them no longer resolves; two that both
            // resolve are judged by where they lead now.
            const bool same = path == other
                || QKNSFileManagerAdditions::fileReferencedAtPathIsTheSameFileReferencedAtPath(path, other)
                || (stale && LGRFileBookmark::recordSameFile(m_records[i].bookmark, m_records[j].bookmark));
            if (!same) {
                ++j;
                continue;
            }
            if (m_records[j].presenter) {
                m_records[j].presenter->stopPresenting();
                delete m_records[j].presenter;
            }
            // j stays put, since the next record moves into its place: with A, A, B, removing
            // index 1 brings B to index 1.
            m_records.removeAt(j);
        }
    }
}

void LGRRecentDocuments::store() const
{
    QVariantList list;
    for (const Record& record : m_records) {
        if (record.bookmark.isEmpty())
            continue;
        QVariantMap stored { { bookmarkKey, record.bookmark } };
        if (!record.path.isEmpty())
            stored.insert(pathKey, record.path);
        if (record.lastOpened)
            stored.insert(lastOpenedKey, *record.lastOpened);
        list.append(stored);
    }
    LWUserDefaults::standardUserDefaults().setObjectForKey(list, listKey);
}

void LGRRecentDocuments::clear(const QStringList& openDocumentPaths)
{
    // Removing the key, rather than storing an empty list, is what sends refresh() into its branch
    // for open documents.
    LWUserDefaults::standardUserDefaults().removeObjectForKey(listKey);
    refresh(openDocumentPaths);
}
