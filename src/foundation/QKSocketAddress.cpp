#include "foundation/QKSocketAddress.h"

#include "foundation/QKLog.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>

namespace {

sockaddr_storage storageFromData(const QByteArray& data)
{
    sockaddr_storage address {};
    std::memcpy(&address, data.constData(), std::min<size_t>(size_t(data.size()), sizeof address));
    return address;
}

bool isInternet(const sockaddr_storage& address)
{
    return address.ss_family == AF_INET || address.ss_family == AF_INET6;
}

// getnameinfo with the given options; null texts when the lookup fails.
bool nameInfo(const sockaddr_storage& address, int flags, QString* host, QString* service)
{
    char hostBuffer[1025] = {};
    char serviceBuffer[32] = {};
    const int result = ::getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, hostBuffer,
        sizeof hostBuffer, service ? serviceBuffer : nullptr, service ? sizeof serviceBuffer : 0, flags);
    if (result != 0)
        return false;
    if (host)
        *host = QString::fromUtf8(hostBuffer);
    if (service)
        *service = QString::fromUtf8(serviceBuffer);
    return true;
}

} // namespace

QString QKAddressAndPortStringFromSocketAddress(const sockaddr_storage& address)
{
    if (!isInternet(address))
        return QString();
    QString host, service;
    if (!nameInfo(address, NI_NUMERICHOST | NI_NUMERICSERV, &host, &service))
        return QString();
    if (address.ss_family == AF_INET)
        return QStringLiteral("%1:%2").arg(host, service);
    return QStringLiteral("[%1]:%2").arg(host, service);
}

QString QKAddressAndPortStringFromSocketAddressData(const QByteArray& data)
{
    return QKAddressAndPortStringFromSocketAddress(storageFromData(data));
}

QString QKAddressStringFromSocketAddress(const sockaddr_storage& address)
{
    if (!isInternet(address))
        return QString();
    QString host;
    if (!nameInfo(address, NI_NUMERICHOST, &host, nullptr))
        return QString();
    return host;
}

QString QKAddressStringFromSocketAddressData(const QByteArray& data)
{
    if (data.size() != qsizetype(sizeof(sockaddr_in)) && data.size() != qsizetype(sizeof(sockaddr_in6)))
        QKLog(QStringLiteral("%1:  %2")
                  .arg(QStringLiteral("QString QKAddressStringFromSocketAddressData(const QByteArray&)"))
                  .arg(data.size()));
    return QKAddressStringFromSocketAddress(storageFromData(data));
}

QString QKHostNameFromSocketAddress(const sockaddr_storage& address)
{
    QString host;
    if (!nameInfo(address, 0, &host, nullptr))
        return QString();
    return host;
}

QString QKHostNameFromSocketAddressData(const QByteArray& data)
{
    return QKHostNameFromSocketAddress(storageFromData(data));
}

uint16_t QKSocketAddressPortFromSocketAddress(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return 0;
}

uint16_t QKSocketAddressPort(const QByteArray& data)
{
    return QKSocketAddressPortFromSocketAddress(storageFromData(data));
}
