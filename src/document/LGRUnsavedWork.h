#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// Work that a process left unsaved when it ended without saving (killed, or stopped while its package could not be
// written). Beside each working copy in the process's temporary folder a note names the package it belongs to and
// the working copy's time when it last held what the package holds. At the next start, before any document opens,
// every working copy of an ended process whose time differs from its note is moved with the note into the
// application's "Unsaved Work" folder; the opening of its package then offers it back. Nothing here deletes unsaved
// work the person has not restored or set aside. Main thread.
namespace LGRUnsavedWork {

// "<working copy>.package".
QString notePathOfWorkingCopy(const QString& workingPath);
// Writes the note: the working copy holds what the package holds now (just copied from it or saved into it).
void noteWorkingCopy(const QString& workingPath, const QString& packagePath);
// The package moved: a working copy that has a note names the new place in it.
void notePackageMoved(const QString& workingPath, const QString& packagePath);
// Notes that the working copy holds work its package lacks (restored work, not saved yet).
void noteWorkingCopyIsUnsaved(const QString& workingPath, const QString& packagePath);

// The program ends with every document saved: no working copy of this process holds work to offer again.
void forgetWorkOfThisProcess();

// "<the application's folder>/Unsaved Work", made (0700) when kept work is moved there.
QString keptFolderPath();

// The start-up duty, before the sweep of ended processes' temporary folders: keeps their unsaved working copies.
// Answers how many were kept. Failures are logged; a working copy that cannot be moved stays where it is.
int keepWorkOfEndedProcesses();

struct Kept {
    QString databasePath; // in the kept folder
    QString packagePath; // the package it was the working copy of
    QDateTime lastChanged; // when it was last written
};

// The kept work of the package, newest first.
QList<Kept> keptWorkForPackage(const QString& packagePath);
// Removes kept work (the database, its note and journal).
void discard(const Kept& kept);
// A new package beside the document, "<name> (Unsaved Work).lwaccounts" (numbered when taken), holding the kept
// database whole; the kept work is removed once the package is in place. Answers its path; empty on failure (errors
// collected, the kept work stays).
QString setAside(const Kept& kept);

} // namespace LGRUnsavedWork
