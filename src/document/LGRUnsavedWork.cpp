/*
 * Tracks unsaved databases through files named after them: a ".package" note with the package path
 * and a time, and a ".sheetwork" JSON record. While a document is open, the notes and records
 * beside its working copy are kept up to date; at a clean end the notes go first, then the copies
 * without one. At the next start, copies that differ from their note move into the kept folder
 * under new names. Opening a package searches that folder's notes by path or document identity,
 * and the result is then discarded or set aside as a package of its own.
 */
#include "document/LGRUnsavedWork.h"

#include "document/LGRAccountsDocument.h"
#include "document/LGRDatabaseCopies.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKFileCopy.h"
#include "foundation/QKFileSystemQueries.h"
#include "foundation/QKLog.h"
#include "foundation/QKNames.h"
#include "foundation/QKTemporaryDirectoryManager.h"
#include "platform/LWApplicationFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUuid>
#include <algorithm>
#include <optional>
#include <sqlite3.h>

namespace LGRUnsavedWork {

namespace {

const QString noteSuffix = QStringLiteral(".package");
const QString journalSuffix = QStringLiteral("-journal");
const QString sheetWorkSuffix = QStringLiteral(".sheetwork");

// On disk this is two lines, the path and the working copy's modification time in milliseconds. A
// time of -1 marks work the package lacks, since no ordinary file time equals it.
struct Note {
    QString packagePath;
    qint64 savedMilliseconds = 0;
};

qint64 modifiedMilliseconds(const QString& path)
{
    const QFileInfo info(path);
    // A missing file gives -1, which noteWorkingCopy takes as a sign to write no note.
    return info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1;
}

// A note is ours, but it is read back from the disk: anything that is not two short lines naming an absolute path is
// no note.
std::optional<Note> readNote(const QString& path)
{
    QFile file(path);
    // The size is checked before reading, so a huge file under a note's name is not loaded into
    // memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 8192)
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // A written note ends in a line break, so "/d/Books.lwaccounts\n1000\n" splits into three
    // pieces, the last empty; hence at least two are asked for, not exactly two.
    if (lines.size() < 2)
        return std::nullopt;
    Note note;
    note.packagePath = lines.at(0);
    bool isNumber = false;
    note.savedMilliseconds = lines.at(1).toLongLong(&isNumber);
    if (!isNumber || !QDir::isAbsolutePath(note.packagePath) || note.packagePath.contains(QChar::Null))
        return std::nullopt;
    return note;
}

bool writeNote(const QString& path, const Note& note)
{
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves the former note whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(note.packagePath.toUtf8() + '\n' + QByteArray::number(note.savedMilliseconds) + '\n');
    return file.commit();
}

// A journal left by a write cut short is played back, so the kept file holds its last whole state.
void settle(const QString& databasePath)
{
    sqlite3* db = nullptr;
    // Opening alone does not play the journal back; the first read does, which is why a query is
    // run whose answer nobody needs. Without the create flag a missing database stays missing. The
    // journal must already lie beside the database under its new name.
    if (sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

bool makeKeptFolder()
{
    QString reason;
    if (QFileInfo(keptFolderPath()).isDir()
        || QKNSFileManagerAdditions::createPrivateDirectoryAtPath(keptFolderPath(), &reason))
        return true;
    QKLog(reason);
    return false;
}

QString newKeptDatabasePath()
{
    return QDir(keptFolderPath()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".db"));
}

bool moveFile(const QString& from, const QString& to)
{
    // Neither rename nor copy overwrites an existing file, so the target name must be free; kept
    // names come from a fresh UUID.
    if (QFile::rename(from, to))
        return true;
    // Another volume: copied whole, then the original removed.
    return QFile::copy(from, to) && QFile::remove(from);
}

} // namespace

QString notePathOfWorkingCopy(const QString& workingPath)
{
    return workingPath + noteSuffix;
}

QString sheetWorkPathOfWorkingCopy(const QString& workingPath)
{
    return workingPath + sheetWorkSuffix;
}

void copySheetWork(const QString& fromDatabasePath, const QString& toDatabasePath)
{
    const QString from = fromDatabasePath + sheetWorkSuffix;
    if (!QFileInfo::exists(from))
        return;
    const QString to = toDatabasePath + sheetWorkSuffix;
    // QFile::copy refuses an existing target, so an older record there has to go first.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        QKLog(QStringLiteral("The work left in a sheet, kept at %1, can't be copied to %2.").arg(from, to));
}

bool keepSheetWorkForPackage(const QString& databasePath, const QString& packagePath)
{
    const QString from = databasePath + sheetWorkSuffix;
    if (!QFileInfo::exists(from))
        return true;
    // A kept database's name with no database: its record and its note, which no offer of kept work reads.
    const QString kept = newKeptDatabasePath();
    // The order matters: the folder must exist before the move, and the note comes last because
    // takeSheetWorkKeptForPackage finds records through their notes. The path is cleaned so that
    // it later compares equal to the opening package's cleaned path.
    if (!makeKeptFolder() || !moveFile(from, kept + sheetWorkSuffix)
        || !writeNote(notePathOfWorkingCopy(kept), { QDir::cleanPath(packagePath), -1 })) {
        QFile::remove(notePathOfWorkingCopy(kept));
        QKLog(QStringLiteral("The work left in a sheet, kept at %1, can't be kept for %2.").arg(from, packagePath));
        return false;
    }
    QKLog(QStringLiteral("The work left in a sheet is kept at %1 for %2.").arg(kept + sheetWorkSuffix, packagePath));
    return true;
}

bool takeSheetWorkKeptForPackage(const QString& packagePath, const QString& workingPath)
{
    const QString to = sheetWorkPathOfWorkingCopy(workingPath);
    // A record already beside the working copy is newer work of the sheets and is not replaced.
    if (workingPath.isEmpty() || QFileInfo::exists(to))
        return false;
    const QString package = QDir::cleanPath(packagePath);
    const QFileInfoList notes
        = QDir(keptFolderPath()).entryInfoList({ QLatin1Char('*') + noteSuffix }, QDir::Files, QDir::Name);
    for (const QFileInfo& noteFile : notes) {
        // The note's name gives the others: "x.db.package" leads to "x.db", and from there to
        // "x.db.sheetwork".
        const QString kept = noteFile.filePath().chopped(noteSuffix.size());
        const std::optional<Note> note = readNote(noteFile.filePath());
        // A note whose database exists belongs to kept work that keptWorkForPackage offers, so its
        // record stays with that database. Just a note with a record and no database is taken
        // here.
        if (!note || note->packagePath != package || QFileInfo::exists(kept)
            || !QFileInfo(kept + sheetWorkSuffix).isFile())
            continue;
        // Copied first and removed afterwards, so a failed copy leaves the kept record and its
        // note for a later opening.
        if (!QFile::copy(kept + sheetWorkSuffix, to)) {
            QKLog(QStringLiteral("The work left in a sheet, kept at %1, can't be taken to %2.")
                      .arg(kept + sheetWorkSuffix, to));
            return false;
        }
        // Beside the working copy it is that copy's unsaved work from now on.
        QFile::remove(kept + sheetWorkSuffix);
        QFile::remove(noteFile.filePath());
        QKLog(QStringLiteral("The work left in a sheet, kept at %1, is offered to %2.")
                  .arg(kept + sheetWorkSuffix, package));
        return true;
    }
    return false;
}

namespace {

// The whole record: one entry per sheet. Written by this program, but read as any file is: what is not as written
// reads as nothing.
QJsonObject readSheetWorkRecord(const QString& path)
{
    QFile record(path);
    // Records above 16 MiB (16,777,216 bytes) count as empty, as does text that isn't a JSON
    // object, because fromJson then yields a document whose object() has no entries.
    if (!record.exists() || !record.open(QIODevice::ReadOnly) || record.size() > 16 * 1024 * 1024)
        return QJsonObject();
    return QJsonDocument::fromJson(record.readAll()).object();
}

} // namespace

QJsonValue sheetWork(const QString& workingPath, const QString& sheet)
{
    if (workingPath.isEmpty())
        return QJsonValue();
    // value() answers undefined for a sheet without an entry, which lets callers tell "nothing
    // kept" from a kept JSON null.
    return readSheetWorkRecord(sheetWorkPathOfWorkingCopy(workingPath)).value(sheet);
}

bool keepSheetWork(const QString& workingPath, const QString& sheet, const QJsonValue& work)
{
    if (workingPath.isEmpty())
        return false;
    const QString path = sheetWorkPathOfWorkingCopy(workingPath);
    // The whole record is read, changed and written back, so the entries of the other sheets
    // survive. As the file is replaced at commit, a failure leaves the former record in place.
    QJsonObject whole = readSheetWorkRecord(path);
    whole.insert(sheet, work);
    QSaveFile record(path);
    if (!record.open(QIODevice::WriteOnly) || record.write(QJsonDocument(whole).toJson()) < 0 || !record.commit()) {
        QKLog(QStringLiteral("The work left in a sheet can't be written to %1: %2").arg(path, record.errorString()));
        return false;
    }
    return true;
}

void forgetSheetWork(const QString& workingPath, const QString& sheet)
{
    if (workingPath.isEmpty())
        return;
    const QString path = sheetWorkPathOfWorkingCopy(workingPath);
    QJsonObject whole = readSheetWorkRecord(path);
    whole.remove(sheet);
    // The file goes with its last entry instead of staying as an empty object, because its mere
    // existence counts as unsaved work in forgetWorkOfThisProcess and keepWorkOfEndedProcesses.
    if (whole.isEmpty()) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            QKLog(QStringLiteral("The work left in a sheet, kept at %1, can't be removed.").arg(path));
        return;
    }
    QSaveFile record(path);
    if (!record.open(QIODevice::WriteOnly) || record.write(QJsonDocument(whole).toJson()) < 0 || !record.commit())
        QKLog(QStringLiteral("The work left in a sheet can't be written to %1: %2").arg(path, record.errorString()));
}

QJsonValue takeSheetWork(const QString& workingPath, const QString& sheet)
{
    // The part is read before it is forgotten; the caller then holds the sole copy and must keep
    // it again if the sheet can't use it.
    const QJsonValue work = sheetWork(workingPath, sheet);
    if (!work.isUndefined())
        forgetSheetWork(workingPath, sheet);
    return work;
}

void noteWorkingCopy(const QString& workingPath, const QString& packagePath)
{
    if (workingPath.isEmpty() || packagePath.isEmpty())
        return;
    // Call this after the copy or save has finished: the time read here is the mark for "no
    // changes". If it is 1000 and a later edit moves the file's time to 5000, the next start sees
    // the difference and keeps the copy.
    const qint64 saved = modifiedMilliseconds(workingPath);
    if (saved < 0)
        return;
    if (!writeNote(notePathOfWorkingCopy(workingPath), { QDir::cleanPath(packagePath), saved }))
        QKLog(QStringLiteral("The note of the working copy %1 can't be written.").arg(workingPath));
}

void notePackageMoved(const QString& workingPath, const QString& packagePath)
{
    const QString notePath = notePathOfWorkingCopy(workingPath);
    std::optional<Note> note = QFileInfo::exists(notePath) ? readNote(notePath) : std::nullopt;
    if (!note || packagePath.isEmpty())
        return;
    // The path alone changes. The saved time is carried over, so a copy with unsaved changes, or
    // one marked -1, still counts as unsaved after the move.
    note->packagePath = QDir::cleanPath(packagePath);
    writeNote(notePath, *note);
}

void noteWorkingCopyIsUnsaved(const QString& workingPath, const QString& packagePath)
{
    if (!workingPath.isEmpty() && !packagePath.isEmpty())
        writeNote(notePathOfWorkingCopy(workingPath), { QDir::cleanPath(packagePath), -1 });
}

void forgetWorkOfThisProcess()
{
    const QString folder = QKTemporaryDirectoryManager::temporaryDirectory();
    if (folder.isEmpty())
        return;
    // Call this before removeWorkingCopiesOfThisProcess, which takes a remaining note as the sign
    // that a copy must stay.
    for (const QFileInfo& note : QDir(folder).entryInfoList({ QLatin1Char('*') + noteSuffix }, QDir::Files)) {
        // A sheet's record the sheet has not taken back yet is work the package lacks.
        const QString working = note.filePath().chopped(noteSuffix.size());
        if (QFileInfo::exists(sheetWorkPathOfWorkingCopy(working))) {
            // The time becomes -1, so the next start keeps this copy even though its database may
            // equal the package's. A note that can't be read is left as it is.
            if (const std::optional<Note> kept = readNote(note.filePath()))
                noteWorkingCopyIsUnsaved(working, kept->packagePath);
            continue;
        }
        QFile::remove(note.filePath());
    }
}

bool removeWorkingCopiesOfThisProcess()
{
    const QString folder = QKTemporaryDirectoryManager::temporaryDirectory();
    if (folder.isEmpty())
        return false;
    static const QStringList sideSuffixes
        = { journalSuffix, QStringLiteral("-wal"), QStringLiteral("-shm"), noteSuffix, sheetWorkSuffix };
    bool stays = false;
    const QStringList names
        = QDir(folder).entryList({ QStringLiteral("workingDatabase.*") }, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        // The name pattern matches side files too, such as "workingDatabase.1-journal". They are
        // passed over here and removed along with their database, so those of a copy that stays
        // are not touched.
        if (std::any_of(
                sideSuffixes.begin(), sideSuffixes.end(), [&](const QString& side) { return name.endsWith(side); }))
            continue;
        const QString working = QDir(folder).filePath(name);
        // The note's existence decides, whatever it says; its time is compared at the next start.
        if (QFileInfo::exists(notePathOfWorkingCopy(working))) {
            stays = true;
            continue;
        }
        for (const QString& side : sideSuffixes)
            QFile::remove(working + side);
        if (!QFile::remove(working))
            QKLog(QStringLiteral("The working copy %1 can't be removed.").arg(working));
    }
    return stays;
}

void forgetWorkingCopy(const QString& workingPath)
{
    if (!workingPath.isEmpty())
        QFile::remove(notePathOfWorkingCopy(workingPath));
}

QString keptFolderPath()
{
    return LWApplicationFolders::applicationApplicationSupportFolder() + QStringLiteral("/Unsaved Work");
}

int keepWorkOfEndedProcesses()
{
    int kept = 0;
    for (const QString& folder : QKTemporaryDirectoryManager::staleTemporaryDirectories()) {
        const QFileInfoList notes
            = QDir(folder).entryInfoList({ QLatin1Char('*') + noteSuffix }, QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo& noteFile : notes) {
            // Links are passed over, here for the note and below for the database, so that moving
            // and opening act on files lying in the temporary folder itself.
            if (noteFile.isSymLink())
                continue;
            const std::optional<Note> note = readNote(noteFile.filePath());
            const QString working = noteFile.filePath().chopped(noteSuffix.size());
            const QFileInfo workingInfo(working);
            if (!note || !workingInfo.isFile() || workingInfo.isSymLink())
                continue;
            // Unchanged since it last matched the package, and no sheet's record beside it: nothing was lost.
            if (modifiedMilliseconds(working) == note->savedMilliseconds && !QFileInfo::exists(working + journalSuffix)
                && !QFileInfo::exists(working + sheetWorkSuffix))
                continue;
            // Without the folder no copy can be kept, so the loop ends here and the remaining
            // copies stay where they are.
            if (!makeKeptFolder())
                return kept;
            const QString database = newKeptDatabasePath();
            // The journal moves before the database. If it can't, the database stays behind with
            // it, since a half-written database without its journal could not be brought back to a
            // whole state.
            if (QFileInfo::exists(working + journalSuffix)
                && !moveFile(working + journalSuffix, database + journalSuffix)) {
                QKLog(QStringLiteral("The journal of the unsaved working copy %1 can't be kept.").arg(working));
                continue;
            }
            if (!moveFile(working, database)) {
                QKLog(QStringLiteral("The unsaved working copy %1 can't be kept.").arg(working));
                continue;
            }
            // A failure here is logged without giving up the database, which holds the greater
            // part of the work.
            if (QFileInfo::exists(working + sheetWorkSuffix)
                && !moveFile(working + sheetWorkSuffix, database + sheetWorkSuffix))
                QKLog(
                    QStringLiteral("The work left in a sheet beside the working copy %1 can't be kept.").arg(working));
            // The journal is played back before the check below, which would otherwise judge a
            // database in the middle of a write.
            settle(database);
            // The note is written last and makes the work visible: keptWorkForPackage lists
            // databases through their notes. The original note is reused, so it still names the
            // package as it was known then.
            if (!LGRAccountsDocument::fileIsDocumentDatabase(database)
                || !writeNote(notePathOfWorkingCopy(database), *note)) {
                // Not readable as a document: it stays in the kept folder for whoever looks, but is not offered.
                QKLog(QStringLiteral("The unsaved working copy of %1, kept at %2, can't be read as a document.")
                          .arg(note->packagePath, database));
                continue;
            }
            QKLog(QStringLiteral("Unsaved changes to %1 are kept at %2.").arg(note->packagePath, database));
            ++kept;
        }
    }
    return kept;
}

QList<Kept> keptWorkForPackage(const QString& packagePath)
{
    QList<Kept> found;
    const QString package = QDir::cleanPath(packagePath);
    // The package's own identity is read once, and not until a usable note turns up, so a package
    // is not opened for this when the kept folder is empty.
    std::optional<QString> identity;
    const auto identityOf = [](const QString& database) {
        // A database that can't be read here merely has no identity; the errors of these trial
        // reads must not reach the caller's collector.
        QKDiscardedErrorScope quietly;
        return LGRAccountsDocument::_loadDocumentIDFromDatabaseAtPath(database);
    };
    const QFileInfoList notes
        = QDir(keptFolderPath()).entryInfoList({ QLatin1Char('*') + noteSuffix }, QDir::Files, QDir::Name);
    for (const QFileInfo& noteFile : notes) {
        const std::optional<Note> note = readNote(noteFile.filePath());
        const QString database = noteFile.filePath().chopped(noteSuffix.size());
        if (!note || !QFileInfo(database).isFile())
            continue;
        if (!identity)
            identity = identityOf(LGRAccountsDocument::packageDatabasePath(package));
        const QString keptIdentity = identityOf(database);
        if (note->packagePath == package) {
            // Another document put in its place is not the one the work belongs to.
            if (!identity->isEmpty() && !keptIdentity.isEmpty() && keptIdentity != *identity)
                continue;
        } else {
            // Renamed or moved since: the work is this document's when it carries the document's identity and that
            // document is no longer where the work was kept for (a copy of it there keeps its own work).
            if (identity->isEmpty() || keptIdentity != *identity)
                continue;
            const QString before = LGRAccountsDocument::packageDatabasePath(note->packagePath);
            if (QFileInfo(before).isFile() && identityOf(before) == *identity)
                continue;
        }
        // The opening package's path goes in as the one to offer to, the note's path as the former
        // place; the two differ after a rename or move.
        found.append({ database, package, QFileInfo(database).lastModified(), note->packagePath });
    }
    std::sort(found.begin(), found.end(), [](const Kept& a, const Kept& b) { return a.lastChanged > b.lastChanged; });
    return found;
}

QString keep(const QString& workingPath, const QString& packagePath)
{
    if (workingPath.isEmpty() || packagePath.isEmpty() || !QFileInfo(workingPath).isFile() || !makeKeptFolder())
        return QString();
    const QString database = newKeptDatabasePath();
    QKError error;
    // The working copy is copied, not moved, so it stays in place for its document. The time -1
    // records that the package lacks this work.
    if (!QKNSFileManagerAdditions::copyFileAtPathToScratchPath(workingPath, database, &error)
        || !writeNote(notePathOfWorkingCopy(database), { QDir::cleanPath(packagePath), -1 })) {
        QKLog(QStringLiteral("The unsaved working copy %1 can't be kept: %2").arg(workingPath, error.description()));
        // A database without a note would not be offered, so a copy whose note failed is removed.
        QFile::remove(database);
        return QString();
    }
    // Comes after the database and note are in place; a failure is logged and the path is still
    // answered.
    copySheetWork(workingPath, database);
    QKLog(QStringLiteral("Unsaved changes to %1 are kept at %2.").arg(packagePath, database));
    return database;
}

void discard(const Kept& kept)
{
    // The note goes last. If the removal stops midway, either the database is still found through
    // its note, or the note has no database and keptWorkForPackage passes it over.
    QFile::remove(kept.databasePath + journalSuffix);
    QFile::remove(kept.databasePath + sheetWorkSuffix);
    QFile::remove(kept.databasePath);
    QFile::remove(notePathOfWorkingCopy(kept.databasePath));
}

QString setAsidePath(const QString& packagePath)
{
    const QFileInfo package(packagePath);
    // completeBaseName drops the last extension only: "Books.old.lwaccounts" gives "Books.old
    // (Unsaved Work)".
    const QString name
        = QCoreApplication::translate("LGRAccountsDocument", "%1 (Unsaved Work)").arg(package.completeBaseName());
    return QKUniquePath(package.dir().filePath(name + QStringLiteral(".lwaccounts")), true);
}

QString setAside(const Kept& kept)
{
    const QString beside = setAsidePath(kept.packagePath);
    if (beside.isEmpty()) {
        const QFileInfo package(kept.packagePath);
        // With no free path to name, the error carries the unnumbered name that was tried first.
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToCreateFile"),
            LGRDatabaseCopies::fileDetails(package.dir().filePath(
                QCoreApplication::translate("LGRAccountsDocument", "%1 (Unsaved Work)").arg(package.completeBaseName())
                + QStringLiteral(".lwaccounts"))));
        return QString();
    }
    if (!LGRDatabaseCopies::makePackageWithCopyOfDatabaseAtPath(beside, kept.databasePath))
        return QString();
    // What the sheets held goes with it: its opening offers them back, as Restore does.
    if (!keepSheetWorkForPackage(kept.databasePath, beside))
        return beside;
    // Reached once the package holds the database and any sheet record lies under its own kept
    // name, out of reach of this removal.
    discard(kept);
    return beside;
}

} // namespace LGRUnsavedWork
