/*
 * Translates between identities that carry a creator's UUID and compact ones that carry its
 * position in a list. The list starts with one generated UUID or is filled from a database, and
 * each later entry arrives through addCreator, which refuses duplicates. Decoding and encoding are
 * lookups in that list, and writeToSQLite3 stores each position as the row's number. Public
 * methods call one another while holding m_creatorsLock, which works only because the mutex is
 * recursive.
 */
#include "foundation/QKUIIDCreatorsController.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKProcessFunctions.h"
#include "foundation/QKSQLite3.h"

#include <QCoreApplication>

QKUIIDCreatorsController::QKUIIDCreatorsController()
{
    newCreator();
}

QKUIIDCreatorsController::QKUIIDCreatorsController(EmptyTag) { }

// Uses the tagged constructor so that index 0 belongs to the first row of the table and not to a
// freshly generated UUID. A null database gives a controller with an empty list, not nullptr.
std::unique_ptr<QKUIIDCreatorsController> QKUIIDCreatorsController::initWithSQLite3(sqlite3* db)
{
    std::unique_ptr<QKUIIDCreatorsController> controller(new QKUIIDCreatorsController(EmptyTag {}));
    if (!controller->addCreatorsFromSQLite3(db))
        return nullptr;
    return controller;
}

bool QKUIIDCreatorsController::addCreatorsFromSQLite3(sqlite3* db)
{
    if (!db)
        return true;
    std::lock_guard lock(m_creatorsLock);
    // The order decides the index, not the number itself: rows numbered 3 and 7 read into an empty
    // list become indexes 0 and 1.
    const char* sql = "SELECT creator,number FROM creators ORDER BY number";
    QKStatement select;
    if (!select.prepare(db, sql))
        return false;
    int result;
    while ((result = select.step()) == SQLITE_ROW) {
        // The table comes from a file; a blob of any other length is no UUID, and reading it as one would read past
        // its end or shift every later index.
        const auto creator = QKUUIDBytes::fromData(select.columnBlob(0));
        if (!creator) {
            QKErrors::addErrorNamedDetails(QStringLiteral("unableToReadDatabase"),
                QCoreApplication::translate("OrlixKit", "The creator numbered %1 is %2 bytes long instead of 16.")
                    .arg(select.columnInt(1))
                    .arg(sqlite3_column_bytes(select, 0)));
            return false;
        }
        addCreator(*creator);
    }
    // Any result other than a row ends the loop, so only SQLITE_DONE proves that the whole table
    // was read.
    return result == SQLITE_DONE;
}

bool QKUIIDCreatorsController::writeToSQLite3(sqlite3* db)
{
    std::lock_guard lock(m_creatorsLock);
    // The old rows are deleted first, so the savepoint is what brings them back if a later insert
    // fails.
    return QKWithSavepoint(db, "writeToSQLite3", [&] {
        QKStatement remove(db, "DELETE FROM creators");
        if (!remove.stepDone())
            return false;
        QKStatement insert;
        if (!insert.prepare(db, "INSERT into creators (creator,number) VALUES (?,?)"))
            return false;
        for (qsizetype index = 0; index < m_creators.size(); ++index) {
            // SQLite counts parameters from 1, while the list and the stored numbers count from 0.
            if (!insert.bindBlob(1, m_creators.at(index).toData()) || !insert.bindInt(2, index)) {
                QKsqlite3_addErrorNamed("unableToStepDatabaseStatement", db, sqlite3_sql(insert));
                return false;
            }
            if (!insert.stepDone())
                return false;
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            insert.reset();
        }
        return true;
    });
}

int32_t QKUIIDCreatorsController::indexOfCreator(const std::optional<QKUUIDBytes>& creator) const
{
    if (!creator)
        return QKNullCreator;
    std::lock_guard lock(m_creatorsLock);
    const qsizetype index = m_creators.indexOf(*creator);
    return index < 0 ? QKNullCreator : static_cast<int32_t>(index);
}

std::optional<QKUUIDBytes> QKUIIDCreatorsController::creatorAtIndex(int32_t index) const
{
    std::lock_guard lock(m_creatorsLock);
    if (index < 0 || index >= m_creators.size())
        return std::nullopt;
    return m_creators.at(index);
}

QKUUIDBytes QKUIIDCreatorsController::addCreator(const QKUUIDBytes& creator)
{
    // Lookup and append share one lock, otherwise two threads could both miss the same UUID and
    // list it twice.
    std::lock_guard lock(m_creatorsLock);
    const int32_t index = indexOfCreator(creator);
    if (index != QKNullCreator)
        return m_creators.at(index);
    m_creators.append(creator);
    return creator;
}

QKUUIDBytes QKUIIDCreatorsController::newCreator()
{
    std::lock_guard lock(m_creatorsLock);
    return addCreator(*QKUUIDBytes::fromData(QKNewUUIDBytes()));
}

QList<QKUUIDBytes> QKUIIDCreatorsController::creators() const
{
    std::lock_guard lock(m_creatorsLock);
    return m_creators;
}

// Decoding never registers a UUID, so its creator has to be listed beforehand or the identity
// loses it.
UIID QKUIIDCreatorsController::encodedUIIDToUIID(const QKEncodedUIID& idee) const
{
    // The null UUID means "no record" even in a table that (from elsewhere) happens to list it.
    if (QKIdeeDataIsNull(idee))
        return LGRMakeIdee(QKNullCreator, idee.number);
    return LGRMakeIdee(indexOfCreator(idee.creator), idee.number);
}

// Not the inverse of decoding for unlisted creators: an unlisted UUID with number 5 decodes to
// {QKNullCreator, 5}, and encoding that gives a random number instead of 5.
QKEncodedUIID QKUIIDCreatorsController::UIIDToEncodedUIID(const UIID& idee) const
{
    if (QKIdeeIsNull(idee))
        return LGRNewRandomIdeeData();
    const auto creator = creatorAtIndex(idee.creator);
    if (!creator)
        return LGRNewRandomIdeeData();
    return LGRMakeIdeeData(*creator, idee.number);
}
