#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <sys/socket.h>

// Text forms and ports of socket addresses, as the local-network sync logs and shows its peers. An address comes as
// the system's socket address (sockaddr_storage) or as data holding one (at most its 128 bytes are read). Only IPv4
// and IPv6 have text forms; every other family gives an empty (null) text and port 0.
QString QKAddressAndPortStringFromSocketAddressData(const QByteArray& data); // "1.2.3.4:80", "[::1]:80"
QString QKAddressAndPortStringFromSocketAddress(const sockaddr_storage& address);
// The numeric address alone; data of a length other than an IPv4 or IPv6 address's is logged, then read anyway.
QString QKAddressStringFromSocketAddressData(const QByteArray& data);
QString QKAddressStringFromSocketAddress(const sockaddr_storage& address);
// The name the reverse lookup finds (the numeric form when none), for any family the system can name.
QString QKHostNameFromSocketAddressData(const QByteArray& data);
QString QKHostNameFromSocketAddress(const sockaddr_storage& address);
uint16_t QKSocketAddressPort(const QByteArray& data); // host byte order
uint16_t QKSocketAddressPortFromSocketAddress(const sockaddr_storage& address);
