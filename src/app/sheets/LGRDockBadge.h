#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <functional>

class LGRAccountsDocument;
class QDBusConnection;

// The count docks and panels show on the application's launcher entry: the number of pending scheduled entries of
// every account of the open documents, none at 0. It is sent as the launcher-entry "Update" signal on the session
// bus (com.canonical.Unity.LauncherEntry) for "application://<desktop file>".
class LGRDockBadge : public QObject {
    Q_OBJECT
public:
    explicit LGRDockBadge(QObject* parent = nullptr);

    using Sender = std::function<void(const QString& appURI, const QVariantMap& properties)>;
    // Sends the launcher-entry signal on this bus (the session bus unless told otherwise).
    static Sender busSender(const QDBusConnection& bus);
    // Tests catch what would be sent; the default sends it over D-Bus.
    void setSender(Sender sender) { m_sender = std::move(sender); }
    void setDesktopFileName(const QString& name) { m_desktopFile = name; }

    static int64_t pendingScheduledEntries(const QList<LGRAccountsDocument*>& documents);
    // Counts and sends: {"count": n, "count-visible": true} for n > 0, {"count": 0, "count-visible": false} at 0.
    void updateDockTile(const QList<LGRAccountsDocument*>& documents);
    int64_t badgeCount() const { return m_count; }
    QString badgeLabel() const { return m_count > 0 ? QString::number(m_count) : QString(); }

private:
    Sender m_sender;
    QString m_desktopFile = QStringLiteral("ledgerwick.desktop");
    int64_t m_count = -1;
};
