/*
 * Builds a mailto address in which each inserted text is percent-escaped on its own, so an
 * ampersand or line break cannot split the query.
 */
#include "foundation/QKErrorReport.h"

#include "platform/LWBundle.h"

#include <QUrl>

QString QKErrorReportMailURL(const QString& body)
{
    auto escaped = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    // One arg call fills the four lowest place markers, 1 to 4, so each "%20" stays as an escaped
    // space.
    return QStringLiteral("mailto:support@orlix.example?subject=%1%20%2%20(%3)%20Error%20Report&body=%4")
        .arg(escaped(LWBundle::bundleName()), escaped(LWBundle::shortVersionString()),
            escaped(LWBundle::buildVersion()), escaped(body));
}
