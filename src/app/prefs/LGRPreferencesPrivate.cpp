#include "app/prefs/LGRPreferencesPrivate.h"

#include <QUuid>
#include <QtEndian>

namespace LGRPreferencesPrivate {

QByteArray dataWithUIID(const UIID& idee)
{
    QByteArray data(8, '\0');
    qToLittleEndian<qint32>(idee.creator, data.data());
    qToLittleEndian<qint32>(idee.number, data.data() + 4);
    return data;
}

std::optional<UIID> asUIID(const QByteArray& data)
{
    if (data.size() < 8)
        return std::nullopt;
    return LGRMakeIdee(qFromLittleEndian<qint32>(data.constData()), qFromLittleEndian<qint32>(data.constData() + 4));
}

QString newUUIDString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace LGRPreferencesPrivate
