/*
 * Keeps one address record in step with its row in checkaddresses and supplies the orders for
 * sorting such records. A dictionary is the common form in between: a row is read into one, an
 * object is built from it, and copying goes through it as well. Writing goes straight from the
 * fields, with the identity (creator and number) deciding which row is meant. Changing a field
 * does not touch the modified date, so a caller that wants a new date must set it before writing.
 */
#include "model/LGRCheckAddress.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRModelSupport.h"

using LGRModelSupport::compareIdeesAscending;
using LGRModelSupport::standardCompare;

namespace {
const QString kAddressIdee = QStringLiteral("idee");
const QString kAddress = QStringLiteral("address");
const QString kAddressTo = QStringLiteral("to");
const QString kAddressModifiedDate = QStringLiteral("modifiedDate");
} // namespace

// Identity and date are filled in first so that a dictionary lacking either key still gives a
// usable record; keys that are present then replace them.
LGRCheckAddress::LGRCheckAddress()
    : m_idee(LGRNewRandomIdee())
    , m_modifiedDate(LGRModelSupport::now())
{
}

LGRCheckAddress::LGRCheckAddress(const QVariantMap& dictionary)
    : LGRCheckAddress()
{
    initWithDictionary(dictionary);
}

std::shared_ptr<LGRCheckAddress> LGRCheckAddress::checkAddressWithDictionary(const QVariantMap& dictionary)
{
    return std::make_shared<LGRCheckAddress>(dictionary);
}

// The dictionary carries the identity and the date too, so the copy stands for the same row:
// writing it updates that row and does not add a second one.
std::shared_ptr<LGRCheckAddress> LGRCheckAddress::copy() const
{
    return checkAddressWithDictionary(asDictionary());
}

// Absent keys leave the current values alone, so this can also apply a partial change to an
// existing object. A key present with an invalid value is different: its text is null, and the
// setter stores the placeholder.
void LGRCheckAddress::initWithDictionary(const QVariantMap& dictionary)
{
    if (dictionary.contains(kAddressIdee))
        m_idee = LGRModelSupport::asUIID(dictionary.value(kAddressIdee));
    if (dictionary.contains(kAddress))
        setAddress(dictionary.value(kAddress).toString());
    if (dictionary.contains(kAddressTo))
        setTo(dictionary.value(kAddressTo).toString());
    if (dictionary.contains(kAddressModifiedDate))
        m_modifiedDate = dictionary.value(kAddressModifiedDate).toDouble();
}

QVariantMap LGRCheckAddress::asDictionary() const
{
    return {
        { kAddressIdee, LGRModelSupport::dataWithUIID(m_idee) },
        { kAddress, m_address },
        { kAddressTo, m_to },
        { kAddressModifiedDate, m_modifiedDate },
    };
}

void LGRCheckAddress::setAddress(const QString& address)
{
    // Only a null string gets the placeholder. An empty but non-null string is kept, so an address
    // can be deliberately blank.
    m_address = address.isNull() ? QStringLiteral("Somewhere") : address;
}

void LGRCheckAddress::setTo(const QString& to)
{
    m_to = to.isNull() ? QStringLiteral("Someone") : to;
}

void LGRCheckAddress::updateModifiedDate()
{
    m_modifiedDate = LGRModelSupport::now();
}

QVariantMap LGRCheckAddress::SQLite3ToCheckAddressDictionary(sqlite3_stmt* statement)
{
    QVariantMap dictionary;
    if (!statement)
        return dictionary;
    // Columns are taken by position, so the SELECT must list creator, number, address, checkTo and
    // modifiedDate in that order.
    dictionary.insert(kAddressIdee,
        LGRModelSupport::dataWithUIID(LGRMakeIdee(sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1))));
    // A NULL column adds no key, and the object built from the dictionary then keeps its default
    // text.
    if (sqlite3_column_type(statement, 2) == SQLITE_TEXT)
        dictionary.insert(kAddress, LGRModelSupport::columnTextOrNull(statement, 2));
    if (sqlite3_column_type(statement, 3) == SQLITE_TEXT)
        dictionary.insert(kAddressTo, LGRModelSupport::columnTextOrNull(statement, 3));
    dictionary.insert(kAddressModifiedDate, sqlite3_column_double(statement, 4));
    return dictionary;
}

std::shared_ptr<LGRCheckAddress> LGRCheckAddress::checkAddressWithSQLite3(sqlite3_stmt* statement)
{
    if (!statement)
        return nullptr;
    return checkAddressWithDictionary(SQLite3ToCheckAddressDictionary(statement));
}

bool LGRCheckAddress::writeToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    return QKWithSavepoint(db, "writeToSQLite3", [&] {
        const int found = LGRModelSupport::lookUpRowOfIdee(
            db, "SELECT rowid FROM checkaddresses WHERE creator=? AND number=?", m_idee);
        // Both a found row and no row are good answers. Any other code means the lookup failed,
        // and choosing INSERT then could add a second row for the same identity.
        if (found != SQLITE_ROW && found != SQLITE_DONE)
            return false;
        QKStatement write;
        if (found == SQLITE_ROW) {
            if (!write.prepare(
                    db, "UPDATE checkaddresses SET address=?,checkTo=?,modifiedDate=? WHERE creator=? AND number=?"))
                return false;
            write.bindText(1, m_address);
            write.bindText(2, m_to);
            write.bindDouble(3, m_modifiedDate);
            // The identity fills two placeholders, creator and number: here 4 and 5, in the INSERT
            // below 1 and 2, which is why the address follows there at 3.
            LGRModelSupport::bindIdee(write, 4, m_idee);
        } else {
            if (!write.prepare(
                    db, "INSERT into checkaddresses (creator,number,address,checkTo,modifiedDate) VALUES (?,?,?,?,?)"))
                return false;
            LGRModelSupport::bindIdee(write, 1, m_idee);
            write.bindText(3, m_address);
            write.bindText(4, m_to);
            write.bindDouble(5, m_modifiedDate);
        }
        return write.stepDone();
    });
}

bool LGRCheckAddress::removeFromSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    return QKWithSavepoint(db, "removeFromSQLite3", [&] {
        QKStatement remove(db, "DELETE FROM checkaddresses WHERE creator=? AND number=?");
        if (!remove.isValid())
            return false;
        // Only the identity selects the row, so unsaved changes to the texts do not affect what is
        // deleted.
        LGRModelSupport::bindIdee(remove, 1, m_idee);
        return remove.stepDone();
    });
}

int LGRCheckAddress::addressIsGreaterThan(const LGRCheckAddress& other) const
{
    // A nonzero text comparison decides at once; the identity is consulted only for equal texts,
    // which gives sorting a repeatable order.
    if (const int result = standardCompare(m_address, other.m_address))
        return result;
    return compareIdeesAscending(m_idee, other.m_idee);
}

int LGRCheckAddress::addressIsGreaterThan_Reversed(const LGRCheckAddress& other) const
{
    // The operands are swapped for the text alone. With addresses A, B, B and identities 1, 2, 3,
    // the forward order is 1, 2, 3 and this one is 2, 3, 1.
    if (const int result = standardCompare(other.m_address, m_address))
        return result;
    return compareIdeesAscending(m_idee, other.m_idee);
}

int LGRCheckAddress::toIsGreaterThan(const LGRCheckAddress& other) const
{
    if (const int result = standardCompare(m_to, other.m_to))
        return result;
    return compareIdeesAscending(m_idee, other.m_idee);
}

int LGRCheckAddress::toIsGreaterThan_Reversed(const LGRCheckAddress& other) const
{
    if (const int result = standardCompare(other.m_to, m_to))
        return result;
    return compareIdeesAscending(m_idee, other.m_idee);
}

int LGRCheckAddress::toPrimaryAddressSecondaryIsGreaterThan(const LGRCheckAddress& other) const
{
    if (const int result = standardCompare(m_to, other.m_to))
        return result;
    // Reached only when the payees compare equal, so the addresses of one payee stay together and
    // are sorted among themselves.
    if (const int result = standardCompare(m_address, other.m_address))
        return result;
    return compareIdeesAscending(m_idee, other.m_idee);
}

int LGRCheckAddress::toPrimaryAddressSecondaryIsGreaterThan_Reversed(const LGRCheckAddress& other) const
{
    if (const int result = standardCompare(other.m_to, m_to))
        return result;
    // The secondary key is reversed along with the primary one; only the identity keeps its
    // direction.
    if (const int result = standardCompare(other.m_address, m_address))
        return result;
    return compareIdeesAscending(m_idee, other.m_idee);
}
