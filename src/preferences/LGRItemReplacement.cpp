/*
 * Puts a file or folder in a place that may already be taken, keeping the old item until the new
 * one has arrived. The public function checks its arguments, renames an occupant to a hidden name
 * beside it, has placeItem rename or copy the source in, and then deletes the occupant or renames
 * it back. placeItem expects a free destination and falls back from rename to copyItem and
 * removeItem across file systems. The helpers report through a reason string; the public function
 * turns that into a log line and an entry for the error collector.
 */
#include "preferences/LGRItemReplacement.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("OrlixKit", text);
}

QString details(const QString& from, const QString& to, const QString& error)
{
    return tr("From:  %1\n\nTo:  %2\n\nError:  %3").arg(from, to, error);
}

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// lstat looks at a link itself, so a link whose target is gone still counts as an item, both as
// source and as occupant of the destination.
bool exists(const QString& path, struct stat* info)
{
    return ::lstat(QFile::encodeName(path).constData(), info) == 0;
}

QString message(const std::error_code& error)
{
    return QString::fromLocal8Bit(error.message().c_str());
}

// Removes an item whatever it is; a missing item is no failure.
bool removeItem(const QString& path, QString* reason)
{
    std::error_code error;
    std::filesystem::remove_all(fsPath(path), error);
    if (error && reason)
        *reason = message(error);
    return !error;
}

bool copyItem(const QString& source, const QString& destination, QString* reason)
{
    // reason must not be null here, unlike in removeItem. Links are copied as links, so a package
    // isn't filled with copies of what they point to.
    std::error_code error;
    std::filesystem::copy(fsPath(source), fsPath(destination),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks, error);
    if (error) {
        *reason = message(error);
        return false;
    }
    return true;
}

// Moves or copies the source to a destination that is free. A half-made copy is removed again.
bool placeItem(const QString& source, const QString& destination, LGRItemReplacementMethod method, QString* reason)
{
    if (method == LGRItemReplacementMethod::Move) {
        if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(destination).constData()) == 0)
            return true;
        // EXDEV means that the two paths lie on different file systems, where a rename can't work
        // but a copy can; other errors end the attempt with the source untouched.
        if (errno != EXDEV) {
            *reason = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
    }
    if (!copyItem(source, destination, reason)) {
        removeItem(destination, nullptr);
        return false;
    }
    if (method == LGRItemReplacementMethod::Move) {
        // Across file systems the copy is complete before the source goes; a source that cannot be removed leaves
        // two copies, which loses nothing.
        QString removeReason;
        if (!removeItem(source, &removeReason))
            QKLog(QStringLiteral("Unable to remove %1 after copying it to %2:  %3")
                      .arg(source, destination, removeReason));
    }
    return true;
}

} // namespace

bool LGRReplaceItemAtPathWithItemAtPath(
    const QString& destination, const QString& source, LGRItemReplacementMethod method)
{
    const char* errorName = method == LGRItemReplacementMethod::Move ? "unableToMoveFile" : "unableToCopyFile";
    // Gives false after logging and recording the reason, so it can serve as the return value at
    // each point of failure.
    const auto fail = [&](const QString& reason) {
        QKLog(reason);
        QKErrors::addErrorNamedDetails(QString::fromLatin1(errorName), details(source, destination, reason));
        return false;
    };

    struct stat sourceInfo;
    struct stat destinationInfo;
    if (source.isEmpty() || destination.isEmpty())
        return fail(tr("No path was given."));
    if (!exists(source, &sourceInfo))
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    const bool destinationExists = exists(destination, &destinationInfo);
    // Path comparison catches other spellings such as /a/./b for /a/b; device and inode catch one
    // item reached by two names. Without this, moving the destination aside would take the source
    // with it.
    if (QDir::cleanPath(QFileInfo(source).absoluteFilePath())
            == QDir::cleanPath(QFileInfo(destination).absoluteFilePath())
        || (destinationExists && sourceInfo.st_dev == destinationInfo.st_dev
            && sourceInfo.st_ino == destinationInfo.st_ino))
        return fail(tr("The source and the destination are the same item."));

    if (!destinationExists) {
        QString reason;
        return placeItem(source, destination, method, &reason) || fail(reason);
    }

    // The old item waits beside the destination (same folder, so the same file system and a plain rename) until
    // the new one is safely in place.
    const QFileInfo destinationFile(destination);
    const QString aside = destinationFile.absolutePath() + QStringLiteral("/.") + destinationFile.fileName()
        + QStringLiteral(".replaced-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (std::rename(QFile::encodeName(destination).constData(), QFile::encodeName(aside).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));

    QString reason;
    if (!placeItem(source, destination, method, &reason)) {
        // The way back must be clear: a folder can't be renamed onto one that has contents.
        removeItem(destination, nullptr);
        if (std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(destination).constData()) != 0) {
            const QString putBackReason = QString::fromLocal8Bit(std::strerror(errno));
            return fail(tr("%1\n\nThe item that stood at the destination could not be put back (%2) and is kept at "
                           "\"%3\".")
                            .arg(reason, putBackReason, aside));
        }
        return fail(reason);
    }

    QString removeReason;
    // The new item is already in place, so a leftover hidden item is logged and the call still
    // succeeds.
    if (!removeItem(aside, &removeReason))
        QKLog(QStringLiteral("Unable to remove the replaced item %1:  %2").arg(aside, removeReason));
    return true;
}
