/*
 * Builds error values and turns them into text for logs and error details. The texts come from a
 * recursion: joining an error with its reason falls back to the underlying errors, each of which
 * is joined with its own reason in turn. Errors hold their underlying errors by value, so the
 * nesting is finite. The functions that take an error place accept null and answer an empty text
 * for it.
 */
#include "foundation/QKError.h"

#include <cstring>

QString QKError::description() const
{
    // All three texts are filled in by one arg call, so a "%1" inside the description is not
    // replaced.
    QString text
        = QStringLiteral("Error Domain=%1 Code=%2 \"%3\"").arg(domain, QString::number(code), localizedDescription);
    if (!filePath.isEmpty())
        text += QStringLiteral(" (%1)").arg(filePath);
    return text;
}

QKError QKError::withPOSIXCode(int errorNumber, const QString& path)
{
    QKError error;
    error.domain = QKPOSIXErrorDomain;
    error.code = errorNumber;
    error.localizedDescription = QString::fromLocal8Bit(std::strerror(errorNumber));
    if (!path.isEmpty())
        error.localizedDescription += QStringLiteral(":  \"%1\"").arg(path);
    error.filePath = path;
    return error;
}

QKError QKError::withDomainCodeDescription(
    const QString& domain, int64_t code, const QString& description, const QString& path)
{
    QKError error;
    error.domain = domain;
    error.code = code;
    error.localizedDescription = description;
    error.filePath = path;
    return error;
}

namespace QKNSErrorAdditions {

namespace {

QString joinWithReason(const QString& first, const QKError& error)
{
    QString reason = error.localizedFailureReason;
    // An explicit failure reason wins; the underlying errors are described only when there is
    // none.
    if (reason.isEmpty())
        reason = underlyingErrorsDescription(error);
    if (!first.isEmpty() && !reason.isEmpty())
        return first + QStringLiteral("\n\n") + reason;
    if (!first.isEmpty())
        return first;
    return reason.isEmpty() ? QString(QLatin1String("")) : reason;
}

} // namespace

QString descriptionAndFailureReason(const QKError& error)
{
    return joinWithReason(error.description(), error);
}

QString localizedDescriptionAndFailureReason(const QKError& error)
{
    return joinWithReason(error.localizedDescription, error);
}

QString underlyingErrorsDescription(const QKError& error)
{
    QString text(QLatin1String(""));
    for (const QKError& underlying : error.underlyingErrors)
        text += localizedDescriptionAndFailureReason(underlying) + QStringLiteral("\n\n");
    // Drops the separator after the last error: "A\n\nB\n\n" becomes "A\n\nB". With no underlying
    // errors the text is empty and chop changes nothing.
    text.chop(2);
    return text;
}

QList<QKError> underlyingErrorsWithCode(const QKError& error, int64_t code)
{
    QList<QKError> found;
    for (const QKError& underlying : error.underlyingErrors) {
        // A match is taken whole; only errors with another code are searched further down.
        if (underlying.code == code)
            found.append(underlying);
        else
            found.append(underlyingErrorsWithCode(underlying, code));
    }
    return found;
}

} // namespace QKNSErrorAdditions

QKError* QKClearPointer(QKError* place)
{
    if (place)
        *place = QKError();
    return place;
}

QString QKErrorParameterDescription(const QKError* place)
{
    return place && !place->isNull() ? place->description() : QString(QLatin1String(""));
}

QString QKErrorParameterLocalizedDescription(const QKError* place)
{
    return place && !place->isNull() ? place->localizedDescription : QString(QLatin1String(""));
}

QString QKErrorParameterLocalizedDescriptionAndFailureReason(const QKError* place)
{
    return place && !place->isNull() ? QKNSErrorAdditions::localizedDescriptionAndFailureReason(*place)
                                     : QString(QLatin1String(""));
}
