/*
 * Remembers for each payee name which check address was used last, and stores that in checktos.
 * Rows become objects by way of a dictionary, while writing binds the fields directly. Unlike a
 * record with its own identity, a payee is found by its name, so changing the name before a write
 * or a removal aims it at another row. The link to the address is just an identity; nothing here
 * checks that such an address exists.
 */
#include "model/LGRCheckTo.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRModelSupport.h"

namespace {
const QString kCheckToTo = QStringLiteral("to");
const QString kLastCheckAddress = QStringLiteral("lastCheckAddress");
const QString kCheckToModifiedDate = QStringLiteral("modifiedDate");
} // namespace

// The link starts as a fresh random identity, so it refers to no chosen address until a dictionary
// supplies one.
LGRCheckTo::LGRCheckTo()
    : m_lastCheckAddress(LGRNewRandomIdee())
    , m_modifiedDate(LGRModelSupport::now())
{
}

LGRCheckTo::LGRCheckTo(const QVariantMap& dictionary)
    : LGRCheckTo()
{
    initWithDictionary(dictionary);
}

std::shared_ptr<LGRCheckTo> LGRCheckTo::checkToWithDictionary(const QVariantMap& dictionary)
{
    return std::make_shared<LGRCheckTo>(dictionary);
}

void LGRCheckTo::initWithDictionary(const QVariantMap& dictionary)
{
    if (dictionary.contains(kCheckToTo))
        setTo(dictionary.value(kCheckToTo).toString());
    if (dictionary.contains(kLastCheckAddress))
        m_lastCheckAddress = LGRModelSupport::asUIID(dictionary.value(kLastCheckAddress));
    if (dictionary.contains(kCheckToModifiedDate))
        m_modifiedDate = dictionary.value(kCheckToModifiedDate).toDouble();
}

QVariantMap LGRCheckTo::asDictionary() const
{
    return {
        { kCheckToTo, m_to },
        { kLastCheckAddress, LGRModelSupport::dataWithUIID(m_lastCheckAddress) },
        { kCheckToModifiedDate, m_modifiedDate },
    };
}

void LGRCheckTo::setTo(const QString& to)
{
    // Null becomes the placeholder, but an empty string stays empty and is then the name that
    // selects the row.
    m_to = to.isNull() ? QStringLiteral("Someone") : to;
}

void LGRCheckTo::updateModifiedDate()
{
    m_modifiedDate = LGRModelSupport::now();
}

QVariantMap LGRCheckTo::SQLite3ToCheckToDictionary(sqlite3_stmt* statement)
{
    QVariantMap dictionary;
    if (!statement)
        return dictionary;
    if (sqlite3_column_type(statement, 0) == SQLITE_TEXT)
        dictionary.insert(kCheckToTo, LGRModelSupport::columnTextOrNull(statement, 0));
    // The two integer columns together form one identity. SQLite reads a NULL integer as 0, so a
    // row without a link yields an identity made of zeros, not the random one from the
    // constructor.
    dictionary.insert(kLastCheckAddress,
        LGRModelSupport::dataWithUIID(LGRMakeIdee(sqlite3_column_int(statement, 1), sqlite3_column_int(statement, 2))));
    dictionary.insert(kCheckToModifiedDate, sqlite3_column_double(statement, 3));
    return dictionary;
}

std::shared_ptr<LGRCheckTo> LGRCheckTo::checkToWithSQLite3(sqlite3_stmt* statement)
{
    if (!statement)
        return nullptr;
    return checkToWithDictionary(SQLite3ToCheckToDictionary(statement));
}

// Payees are matched by name ignoring case, as equal text and never as a pattern: a name holding "%" or "_" must
// not reach other payees' rows.
bool LGRCheckTo::writeToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    return QKWithSavepoint(db, "writeToSQLite3", [&] {
        // NOCASE folds only the ASCII letters: "anna" finds "ANNA", but "é" does not find "É", so
        // those two spellings get separate rows.
        QKStatement find(db, "SELECT rowid FROM checktos WHERE checkTo = ? COLLATE NOCASE");
        if (!find.isValid())
            return false;
        find.bindText(1, m_to);
        const int found = find.step();
        if (found != SQLITE_ROW && found != SQLITE_DONE)
            return false;
        // The result code is already kept in found, so the lookup can be closed before its table
        // is changed.
        find.finalize();
        QKStatement write;
        // The name column is not among those set, so the stored spelling survives: writing "CORNER
        // SHOP" over a row "Corner Shop" changes the link and date only.
        if (found == SQLITE_ROW) {
            if (!write.prepare(db,
                    "UPDATE checktos SET lastCheckAddressCreator=?,lastCheckAddressNumber=?,modifiedDate=? WHERE "
                    "checkTo = ? COLLATE NOCASE"))
                return false;
            LGRModelSupport::bindIdee(write, 1, m_lastCheckAddress);
            write.bindDouble(3, m_modifiedDate);
            write.bindText(4, m_to);
        } else {
            if (!write.prepare(db,
                    "INSERT into checktos (checkTo,lastCheckAddressCreator,lastCheckAddressNumber,modifiedDate) "
                    "VALUES (?,?,?,?)"))
                return false;
            write.bindText(1, m_to);
            LGRModelSupport::bindIdee(write, 2, m_lastCheckAddress);
            write.bindDouble(4, m_modifiedDate);
        }
        return write.stepDone();
    });
}

bool LGRCheckTo::removeFromSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    return QKWithSavepoint(db, "removeFromSQLite3", [&] {
        // This must match names as the write does, or a payee saved under another letter case
        // would stay behind.
        QKStatement remove(db, "DELETE FROM checktos WHERE checkTo = ? COLLATE NOCASE");
        if (!remove.isValid())
            return false;
        remove.bindText(1, m_to);
        return remove.stepDone();
    });
}

int LGRCheckTo::toIsGreaterThan(const LGRCheckTo& other) const
{
    // There is no identity to break ties, so names that compare equal give 0 and their order is
    // left to the sort.
    return LGRModelSupport::standardCompare(m_to, other.m_to);
}
