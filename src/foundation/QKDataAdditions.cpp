/*
 * Fetches a URL synchronously and offers small helpers on byte arrays. The fetch drives Qt's
 * asynchronous network classes from a local event loop and turns a bad address, an HTTP status or
 * a transfer error into an empty result with a reason. The helpers depend on their argument alone.
 */
#include "foundation/QKDataAdditions.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

namespace QKNSDataAdditions {

std::optional<QByteArray> newDataWithContentsOfURLError(const QUrl& url, QString* error, int timeoutMs)
{
    auto fail = [&](const QString& why) -> std::optional<QByteArray> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (error)
        error->clear();
    if (!url.isValid() || url.isRelative())
        return fail(QCoreApplication::translate("OrlixKit", "The address \"%1\" is not valid.").arg(url.toString()));

    // A manager made for this one transfer and gone with it: the platform's ephemeral session. It and the reply live
    // on the calling thread, whose own event loop runs until the transfer ends.
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(url);
    // Running into the timeout aborts the reply, which also emits finished and so ends the loop
    // below. With 0 no timer is set.
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Declared after the manager so that it is destroyed before it; the manager is the reply's
    // parent and would otherwise delete it a second time.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished does not signal again, and the loop would then wait
    // forever.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    // Looked at before the reply's error, because Qt reports a 404 as an error too and this
    // message names code and reason. Schemes without a status, such as file, skip the check.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        const int code = status.toInt();
        if (code < 200 || code > 299) {
            const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            // Reason and address go in with one call, so a "%3" inside the reason is not taken for
            // a placeholder.
            return fail(QCoreApplication::translate("OrlixKit", "The server answered %1 %2 for %3.")
                            .arg(code)
                            .arg(reason, url.toString()));
        }
    }
    if (reply->error() != QNetworkReply::NoError)
        return fail(reply->errorString());
    return reply->readAll();
}

QList<QKIndexRange> nullTerminatedStringRanges(const QByteArray& data)
{
    QList<QKIndexRange> ranges;
    qsizetype position = 0;
    for (;;) {
        const qsizetype zero = data.indexOf('\0', position);
        if (zero < 0)
            break;
        // The length counts the zero byte, so two zero bytes in a row still give the second a
        // range of length 1.
        ranges.append(QKIndexRange { position, zero - position + 1 });
        position = zero + 1;
    }
    return ranges;
}

QString asHexString(const QByteArray& data)
{
    return QString::fromLatin1(data.toHex().toUpper());
}

QByteArray SHA1(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1);
}

} // namespace QKNSDataAdditions
