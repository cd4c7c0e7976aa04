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

} // namespace QKNSURLAdditions
