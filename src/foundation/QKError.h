#pragma once

#include <QList>
#include <QString>

// What a platform operation leaves behind when it fails: the stand-in for the other platform's error object. The
// file, archive and copy functions of the kit take an optional "error place" (a QKError*), clear it first and fill
// it on failure; their callers turn it into the details of a collected error.
struct QKError {
    QString domain; // "NSPOSIXErrorDomain" for system calls, "OrlixErrorDomain" for the kit's own, "" for archives
    int64_t code = 0;
    QString localizedDescription;
    QString localizedFailureReason;
    QString filePath; // the item the error is about, when there is one
    QList<QKError> underlyingErrors;

    bool isNull() const { return domain.isEmpty() && code == 0 && localizedDescription.isEmpty(); }

    // The technical form written to logs: "Error Domain=%@ Code=%lld \"%@\"", with the file path when known.
    QString description() const;

    static QKError withPOSIXCode(int errorNumber, const QString& path = QString());
    static QKError withDomainCodeDescription(
        const QString& domain, int64_t code, const QString& description, const QString& path = QString());
};

inline const QString QKPOSIXErrorDomain = QStringLiteral("NSPOSIXErrorDomain");
inline const QString QKOrlixErrorDomain = QStringLiteral("OrlixErrorDomain");
inline const QString QKOSStatusErrorDomain = QStringLiteral("NSOSStatusErrorDomain");

// The error additions: texts for logs and for the details of the error window.
namespace QKNSErrorAdditions {

// description (or nothing when empty) and the failure reason (or, without one, underlyingErrorsDescription),
// joined by an empty line when both are there.
QString descriptionAndFailureReason(const QKError& error);
QString localizedDescriptionAndFailureReason(const QKError& error);

// Each underlying error's localizedDescriptionAndFailureReason, separated by one empty line.
QString underlyingErrorsDescription(const QKError& error);

// The underlying errors with the code, depth first; a match's own underlying errors are not searched.
QList<QKError> underlyingErrorsWithCode(const QKError& error, int64_t code);

} // namespace QKNSErrorAdditions

// The error-place functions: each takes the optional place an operation was given.
QKError* QKClearPointer(QKError* place);
QString QKErrorParameterDescription(const QKError* place);
QString QKErrorParameterLocalizedDescription(const QKError* place);
QString QKErrorParameterLocalizedDescriptionAndFailureReason(const QKError* place);

// Fills the place when one is given (a convenience for the kit's own operations).
inline void QKSetErrorParameter(QKError* place, const QKError& error)
{
    if (place)
        *place = error;
}
