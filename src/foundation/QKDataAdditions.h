#pragma once

#include "foundation/QKNSIndexSetAdditions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace QKNSDataAdditions {

// How long a fetch may go without receiving anything before it gives up, as the platform's URL sessions do.
constexpr int defaultURLTimeoutMs = 60'000;

// Fetches a URL's contents, blocking the calling thread until the transfer ends (the update check calls it on a
// worker thread). A fresh network session each time: no cache, cookies or credentials are kept. Redirects are
// followed, except from https to http. An HTTP status outside 200-299 is a failure, like any transfer error: nothing
// is answered and, when `error` is given, it says why (it is cleared on success).
std::optional<QByteArray> newDataWithContentsOfURLError(
    const QUrl& url, QString* error = nullptr, int timeoutMs = defaultURLTimeoutMs);

// One range per zero-terminated string, each including its zero byte; bytes after the last zero byte form none.
// "ab\0c\0d" gives (0, 3) and (3, 2).
QList<QKIndexRange> nullTerminatedStringRanges(const QByteArray& data);

// Two upper-case hexadecimal digits per byte, no separators.
QString asHexString(const QByteArray& data);

// The 20-byte SHA-1 digest of the bytes.
QByteArray SHA1(const QByteArray& data);

} // namespace QKNSDataAdditions
