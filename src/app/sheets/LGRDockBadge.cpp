#include "app/sheets/LGRDockBadge.h"

#include "document/LGRAccountsDocument.h"
#include "model/LGRAccount.h"

#include <QDBusConnection>
#include <QDBusMessage>

LGRDockBadge::LGRDockBadge(QObject* parent)
    : QObject(parent)
    , m_sender(busSender(QDBusConnection::sessionBus()))
{
}

LGRDockBadge::Sender LGRDockBadge::busSender(const QDBusConnection& bus)
{
    return [bus](const QString& appURI, const QVariantMap& properties) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/com/orlix/ledgerwick/launcher"),
            QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
        signal << appURI << properties;
        // Without a session bus (a bare console) there is no dock to tell.
        if (bus.isConnected())
            QDBusConnection(bus).send(signal);
    };
}

int64_t LGRDockBadge::pendingScheduledEntries(const QList<LGRAccountsDocument*>& documents)
{
    int64_t sum = 0;
    for (LGRAccountsDocument* document : documents)
        // A locked document tells nothing of its accounts, not even how many of their entries are due.
        if (document && document->authenticated())
            for (const auto& account : document->accounts())
                sum += account->numberOfPendingScheduledEntries();
    return sum;
}

void LGRDockBadge::updateDockTile(const QList<LGRAccountsDocument*>& documents)
{
    m_count = pendingScheduledEntries(documents);
    const QVariantMap properties { { QStringLiteral("count"), QVariant::fromValue<qint64>(m_count) },
        { QStringLiteral("count-visible"), m_count > 0 } };
    if (m_sender)
        m_sender(QStringLiteral("application://") + m_desktopFile, properties);
}
