/*
 * Holds per-document save state behind one mutex per gate, so a worker's question and an edit's
 * cancel can't interleave within a field. A run draws a number with nextSaveOrSyncID, becomes
 * current through setSaveOrSyncID, and asks saveOrSyncShouldContinue as it goes. Separate calls
 * are separate critical sections, so two fields read one after the other may come from different
 * moments. A second mutex guards the process-wide map from document address to gate.
 */
#include "document/LGRSaveSyncGate.h"

#include "foundation/QKLog.h"

#include <map>

int64_t LGRSaveSyncGate::nextSaveOrSyncID()
{
    std::lock_guard lock(m_saveOrSyncDataLock);
    // Drawing an id does not make it current. The counter is not reset by a cancel, so after run 1
    // is cancelled the next gets 2 and run 1 can't match again.
    return ++m_saveOrSyncIDCounter;
}

void LGRSaveSyncGate::setSaveOrSyncID(int64_t saveOrSyncID)
{
    {
        // The inner block ends the lock before the logging, so threads asking for the id don't
        // wait on the log.
        std::lock_guard lock(m_saveOrSyncDataLock);
        m_saveOrSyncID = saveOrSyncID;
    }
    QKLog(QStringLiteral("saveOrSyncID:  %1").arg(saveOrSyncID));
}

int64_t LGRSaveSyncGate::saveOrSyncID() const
{
    std::lock_guard lock(m_saveOrSyncDataLock);
    return m_saveOrSyncID;
}

bool LGRSaveSyncGate::saveOrSyncShouldContinue(int64_t saveOrSyncID) const
{
    std::lock_guard lock(m_saveOrSyncDataLock);
    return saveOrSyncID != 0 && saveOrSyncID == m_saveOrSyncID;
}

void LGRSaveSyncGate::cancelSaveOrSync()
{
    std::lock_guard lock(m_saveOrSyncDataLock);
    m_saveOrSyncID = 0;
}

void LGRSaveSyncGate::setSavingOrSyncingInBackground(bool value)
{
    std::lock_guard lock(m_saveOrSyncDataLock);
    m_savingOrSyncingInBackground = value;
}

bool LGRSaveSyncGate::savingOrSyncingInBackground() const
{
    std::lock_guard lock(m_saveOrSyncDataLock);
    return m_savingOrSyncingInBackground;
}

void LGRSaveSyncGate::setPackageMatch(const std::optional<LGRPackageMatch>& match)
{
    std::lock_guard lock(m_saveOrSyncDataLock);
    m_packageMatch = match;
}

std::optional<LGRPackageMatch> LGRSaveSyncGate::packageMatch() const
{
    std::lock_guard lock(m_saveOrSyncDataLock);
    return m_packageMatch;
}

namespace {
std::mutex registryMutex;
std::map<const void*, std::shared_ptr<LGRSaveSyncGate>>& registry()
{
    static std::map<const void*, std::shared_ptr<LGRSaveSyncGate>> map;
    return map;
}
} // namespace

std::shared_ptr<LGRSaveSyncGate> LGRSaveSyncGate::forDocument(const void* document)
{
    std::lock_guard lock(registryMutex);
    // Lookup and creation share one lock, so two threads asking first for the same document get
    // the same gate.
    std::shared_ptr<LGRSaveSyncGate>& gate = registry()[document];
    if (!gate)
        gate = std::make_shared<LGRSaveSyncGate>();
    return gate;
}

void LGRSaveSyncGate::forgetDocument(const void* document)
{
    std::lock_guard lock(registryMutex);
    // Drops just the map's share: a worker still holding the pointer keeps its gate alive, while a
    // later object at the same address starts with a new one.
    registry().erase(document);
}

QString LGRSaveSyncGateAgent(const char* className, const char* selector, const char* category)
{
    if (LGRLoggingMode < LGRLogging::All)
        return QString();
    QString agent = QStringLiteral("-[") + QLatin1String(className);
    if (category)
        agent += QLatin1Char('(') + QLatin1String(category) + QLatin1Char(')');
    return agent + QLatin1Char(' ') + QLatin1String(selector) + QLatin1Char(']');
}
