#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QFileSystemWatcher;

// Watches a document package for changes made by others (a file-synchronising service writing a newer
// "Accounts.db", leaving a conflict copy beside it, another computer's save). Writes that this process made inside a
// coordinated write (LGRFileCoordination) are not reported: after each one the presenter notes what the package
// looks like, and a change is reported only when the package differs from that.
//
// Lives on the thread that made it (the main thread); the callbacks run there.
class LGRPackagePresenter : public QObject {
    Q_OBJECT
public:
    // subitem: true when something other than the package database changed inside the package.
    using ChangeHandler = std::function<void(bool subitem)>;

    explicit LGRPackagePresenter(const QString& packagePath, ChangeHandler handler, QObject* parent = nullptr);
    ~LGRPackagePresenter() override;

    // Called instead of the change handler once the package is gone (deleted, or moved away before the move was
    // learnt).
    void setDeletionHandler(std::function<void()> handler) { m_deletionHandler = std::move(handler); }

    QString packagePath() const { return m_packagePath; }
    // Follows the package after it moved.
    void setPackagePath(const QString& packagePath);

    // Takes the package as it is now as the known state (after this process wrote it).
    void noteCurrentState();
    // Compares the package with the known state and reports a difference (what the watcher does on every event).
    void checkForChanges();

private:
    QString signature(bool databaseOnly) const;
    void watch();
    // Points the watch at the database file now at its path when the one watched was replaced.
    void watchDatabase();

    QString m_packagePath;
    ChangeHandler m_handler;
    std::function<void()> m_deletionHandler;
    QFileSystemWatcher* m_watcher = nullptr;
    QString m_databaseSignature;
    QString m_packageSignature;
    int m_observerToken = 0;
    quint64 m_watchedDatabase = 0; // the file number of the database file watched
};
