#pragma once

#include "foundation/QKError.h"

#include <QString>
#include <QStringList>

// The process's private temporary folder: "Temporary Items" inside the maker's folder under the XDG data folder, one
// folder per running process named "<bundle identifier>-<pid>-<unique text>". Working copies of databases, received
// sync files, staged backups and unpacked archives live there.
//
// Each process holds an exclusive flock on the file ".lock" inside its own folder for as long as it runs (the
// descriptor is never closed and is not inherited by child programs). A later launch sweeps away only the folders
// whose lock it can take, so a running instance's folder is never touched however process identifiers are reused.
class QKTemporaryDirectoryManager {
public:
    // The start-up duty: makes the maker's folder (0700), "Temporary Items" and this process's folder, and takes the
    // lock. Safe to call again (and from any thread); answers whether the folder exists. On failure the error place
    // says why.
    static bool load(QKError* error = nullptr);

    // This process's temporary folder, or an empty text when it was never made.
    static QString temporaryDirectory();

    // The sweep run once launching has finished: removes the folders of processes that no longer run. Every
    // failure is ignored; entries of other programs or of other shapes are never touched.
    static void removeStaleTemporaryDirectories();
    // The folders that sweep would remove now (their processes have ended), for what must be kept from them first.
    static QStringList staleTemporaryDirectories();

    // Termination leaves the folder in place; a later launch sweeps it.
    static void theEnd() { }
    // The end of a process whose folder holds nothing a later launch must keep: the folder goes now, with its lock,
    // rather than waiting for a sweep. Only this process's own folder is touched.
    static void removeOwnFolder();

    // When the folder cannot be made the application cannot work. Logs the error and answers what the person is
    // told before the program ends: the sentence, and the message that names the folder, the system's reason and
    // what mends it.
    struct StartUpFailure {
        QString statement;
        QString message;
    };
    static StartUpFailure describeStartUpFailure(const QKError& error);

    // The file holding the process's lock, inside each process folder.
    static QString lockFileName() { return QStringLiteral(".lock"); }

    // The prefix of every process folder: the bundle identifier and a hyphen.
    static QString folderNamePrefix();
};

// The maker's Application Support folder ("Orlix Software, Inc." under the XDG data folder).
QString QKApplicationSupportFolderPath();
// "Temporary Items" inside it.
QString QKTemporaryItemsFolderPath();
// The process's temporary folder, made on first use when start-up has not made it yet; empty when it cannot be made.
QString QKTemporaryDirectory();
// The process identifier as decimal text.
QString QKProcessIdentifierString();
// ".name-computer-pid", or ".computer-pid" without a name.
QString QKHiddenUniqueName(const QString& name = QString());
// The same with a process-wide counter (first value 1) appended: ".name-computer-pid-1", ".computer-pid-2", ...
QString QKHiddenUniqueNameWithCounter(const QString& name = QString());
// The stable text that tells this computer from others (the machine id, else the host name).
QString QKComputerIdentifier();
