/*
 * Turns file URLs into path text, and into bookmark bytes and back. A bookmark is simply the
 * encoded file URL, so making and resolving one apply the same absolute-local-file test and
 * neither checks that the file exists.
 */
#include "foundation/QKNSURLAdditions.h"

#include <QFile>

namespace QKNSURLAdditions {

QString fileSystemRepresentationString(const QUrl& url)
{
    if (!url.isLocalFile())
        return QString(QLatin1String(""));
    const QByteArray representation = QFile::encodeName(url.toLocalFile());
    return QFile::decodeName(representation);
}

bool isSecurityScoped(const QUrl& url)
{
    (void)url;
    return false;
}

namespace {

bool isAbsoluteLocalFile(const QUrl& url)
{
    return url.isValid() && url.isLocalFile() && url.toLocalFile().startsWith(QLatin1Char('/'));
}

} // namespace

std::optional<QByteArray> bookmarkDataWithURL(const QUrl& url)
{
    if (!isAbsoluteLocalFile(url))
        return std::nullopt;
    // Dot segments are folded before encoding, so a location given as /a/../b is kept as /b.
    return url.adjusted(QUrl::NormalizePathSegments).toEncoded();
}

std::optional<QUrl> URLByResolvingBookmarkData(const QByteArray& data)
{
    const QUrl url = QUrl::fromEncoded(data, QUrl::StrictMode);
    if (!isAbsoluteLocalFile(url))
        return std::nullopt;
    return url;
}

} // namespace QKNSURLAdditions
