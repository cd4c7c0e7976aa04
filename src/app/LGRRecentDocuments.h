#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QKFilePresenter;

// The application's own list of recent accounts documents, most recent first, kept in the standard user defaults
// under "LGRRecentDocuments" (records of "LGRRecentDocumentBookmarkData", "LGRRecentDocumentPath" and
// "LGRRecentDocumentLastOpened", seconds since 2001). Each listed document whose bookmark resolves is followed by a
// file presenter, so a package moved or renamed while the application runs is listed at its new path. Main thread.
class LGRRecentDocuments : public QObject {
    Q_OBJECT
public:
    struct Record {
        QByteArray bookmark;
        QString path;
        std::optional<double> lastOpened;
        QPointer<QKFilePresenter> presenter;
    };

    explicit LGRRecentDocuments(QObject* parent = nullptr);
    ~LGRRecentDocuments() override;

    // The platform's limit of the Open Recent menu: the refresh keeps reading while the list holds no more than it.
    static constexpr int maximumRecentDocumentCount = 10;

    // Reloads from the user defaults. With no stored list, the open documents' paths (without a last-opened time)
    // start it.
    void refresh(const QStringList& openDocumentPaths = {});
    // Puts the document at the top with the current time; false (nothing changed) when no bookmark can be made of it.
    bool add(const QString& path);
    // Drops later records that name the same file as an earlier one, so the newest record of a document wins.
    void dedupe();
    void store() const;
    // Empties the list and the stored key, then refreshes from the open documents.
    void clear(const QStringList& openDocumentPaths = {});
    // Ends every presenter (at termination).
    void stopPresenting();

    const QList<Record>& records() const { return m_records; }
    int count() const { return static_cast<int>(m_records.size()); }

Q_SIGNALS:
    // The list or a listed path changed; the launch window reloads its table.
    void changed();

private:
    void attachPresenter(Record& record, const QString& path);
    static QString currentPathOf(const Record& record);

    QList<Record> m_records;
};
