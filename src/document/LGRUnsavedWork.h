#pragma once

#include <QDateTime>
#include <QJsonValue>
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
// "<working copy>.sheetwork": work left in a sheet that its own button could not take at the program's end without
// storing more than was typed (the due occurrences edited in the Scheduled Entries list), kept as a record beside the
// working copy; it goes wherever the working copy's unsaved work goes, and the sheet takes it back when it next opens.
QString sheetWorkPathOfWorkingCopy(const QString& workingPath);
// One sheet's part of that record, by the sheet's name ("scheduledEntries", "entrySheet"): undefined when none is
// kept. Each sheet writes and takes back its own part only.
QJsonValue sheetWork(const QString& workingPath, const QString& sheet);
// Writes the sheet's part; false (logged) when the record can't be written.
bool keepSheetWork(const QString& workingPath, const QString& sheet, const QJsonValue& work);
// The sheet has taken its part back: it goes, and the record with the last part.
void forgetSheetWork(const QString& workingPath, const QString& sheet);
// The sheet's part read and forgotten at once, as a sheet takes it back when it reopens: undefined when none is kept.
QJsonValue takeSheetWork(const QString& workingPath, const QString& sheet);
// Copies the record kept beside one database to the same place beside another (a restored or kept copy of it), when
// there is one; a failure is logged.
void copySheetWork(const QString& fromDatabasePath, const QString& toDatabasePath);
// The record kept beside a database goes to the kept folder for a package (the document its work was set aside as):
// the opening of that package takes it beside its working copy. A failure is logged; the record then stays.
bool keepSheetWorkForPackage(const QString& databasePath, const QString& packagePath);
// The records kept for the package, taken beside the working copy of its opening (one there already stays, the rest
// wait for a later opening). Answers whether one was taken.
bool takeSheetWorkKeptForPackage(const QString& packagePath, const QString& workingPath);
// Writes the note: the working copy holds what the package holds now (just copied from it or saved into it).
void noteWorkingCopy(const QString& workingPath, const QString& packagePath);
// The package moved: a working copy that has a note names the new place in it.
void notePackageMoved(const QString& workingPath, const QString& packagePath);
// Notes that the working copy holds work its package lacks (restored work, not saved yet).
void noteWorkingCopyIsUnsaved(const QString& workingPath, const QString& packagePath);

// The program ends with every document saved: no working copy of this process holds work to offer again, but one with
// a sheet's record still beside it (a sheet waiting for its account's password), which stays as unsaved work.
void forgetWorkOfThisProcess();
// The program has ended: the working copies of this process ("workingDatabase.*") are removed with their side
// files, so no copy of a person's books stays where they did not put it. A working copy whose note is still there
// holds work a failed save could not store, and stays for the next start to keep. Answers whether any stays.
bool removeWorkingCopiesOfThisProcess();
// The working copy no longer holds work to offer again (it was kept or set aside elsewhere).
void forgetWorkingCopy(const QString& workingPath);

// "<the application's folder>/Unsaved Work", made (0700) when kept work is moved there.
QString keptFolderPath();

// The start-up duty, before the sweep of ended processes' temporary folders: keeps their unsaved working copies.
// Answers how many were kept. Failures are logged; a working copy that cannot be moved stays where it is.
int keepWorkOfEndedProcesses();

struct Kept {
    QString databasePath; // in the kept folder
    QString packagePath; // the package it is offered to (where it was kept for, or where that document is now)
    QDateTime lastChanged; // when it was last written
    QString keptForPath; // where the package was when the work was kept
};

// The kept work of the package, newest first: kept for its path, or for the same document (its identity) at a place
// where that document no longer is, since it was renamed or moved.
QList<Kept> keptWorkForPackage(const QString& packagePath);
// Keeps a copy of a working copy whose document closes without being able to save it, as the start-up keeps the work
// of an ended process: the opening of its package offers it. Answers the kept database; empty on failure (logged).
QString keep(const QString& workingPath, const QString& packagePath);
// Removes kept work (the database, its note and journal).
void discard(const Kept& kept);
// Where work set aside beside the package goes: "<name> (Unsaved Work).lwaccounts" in the package's folder, numbered
// when taken; empty when that folder can't be used.
QString setAsidePath(const QString& packagePath);
// A new package beside the document, "<name> (Unsaved Work).lwaccounts" (numbered when taken), holding the kept
// database whole; what sheets held is kept for it, offered when it opens; the kept work is removed once the package
// is in place. Answers its path; empty on failure (errors collected, the kept work stays).
QString setAside(const Kept& kept);

} // namespace LGRUnsavedWork
