// The account's entry types: the active list with its defaults, the retired ones, and the types table.

#include "model/LGRAccount.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRModelSupport.h"

using namespace LGRModelSupport;

// A type is either a deposit or a debit, by its isDeposit() flag alone, so this list and
// depositTypes() split the active types between them. Both keep the order of m_types and leave out
// the retired types.
LGRAccountEntryTypeList LGRAccount::debitTypes() const
{
    LGRAccountEntryTypeList result;
    for (const auto& type : m_types)
        if (!type->isDeposit())
            result.append(type);
    return result;
}

LGRAccountEntryTypeList LGRAccount::depositTypes() const
{
    LGRAccountEntryTypeList result;
    for (const auto& type : m_types)
        if (type->isDeposit())
            result.append(type);
    return result;
}

// Searches the active types and not m_inactiveTypes, so an identity that belongs to a retired type
// gives null, as does one with a null creator.
std::shared_ptr<LGRAccountEntryType> LGRAccount::typeWithIdee(const UIID& idee) const
{
    if (idee.creator == QKNullCreator)
        return nullptr;
    for (const auto& type : m_types)
        if (type->idee() == idee)
            return type;
    return nullptr;
}

namespace {

// Goes through the whole active list before the retired one, so an active type wins over a retired
// type of the same name. The name must match exactly, including case, and a debit and a deposit
// type may share one.
std::shared_ptr<LGRAccountEntryType> typeNamed(
    const LGRAccountEntryTypeList& active, const LGRAccountEntryTypeList& inactive, const QString& name, bool deposit)
{
    for (const auto* list : { &active, &inactive })
        for (const auto& type : *list)
            if (type->isDeposit() == deposit && type->name() == name)
                return type;
    return nullptr;
}

} // namespace

std::shared_ptr<LGRAccountEntryType> LGRAccount::debitEntryTypeForName(const QString& name) const
{
    return typeNamed(m_types, m_inactiveTypes, name, false);
}

std::shared_ptr<LGRAccountEntryType> LGRAccount::depositEntryTypeForName(const QString& name) const
{
    return typeNamed(m_types, m_inactiveTypes, name, true);
}

// A retired default leaves its slot empty; no other type is promoted in its place.
void LGRAccount::deactivateType(const std::shared_ptr<LGRAccountEntryType>& type)
{
    if (!type)
        return;
    if (type == m_defaultDebitType)
        m_defaultDebitType.reset();
    else if (type == m_defaultDepositType)
        m_defaultDepositType.reset();
    // Appended to the retired list before it leaves m_types, so one of the lists holds the type
    // throughout.
    m_inactiveTypes.append(type);
    m_types.removeOne(type);
}

// Replaces the account's rows as a whole: the old ones are removed, then one is inserted for each
// type in m_types. Both happen inside one savepoint, and any failed step answers false from it.
bool LGRAccount::writeTypesToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    return QKWithSavepoint(db, "writeTypesToSQLite3", [&] {
        if (!removeTypesForAccountIdeeFromSQLite3(m_idee, db))
            return false;
        QKStatement insert(db,
            "INSERT into types (accountCreator,accountNumber,name,creator,number,isCheck,isDeposit,modifiedDate) "
            "VALUES (?,?,?,?,?,?,?,?)");
        if (!insert.isValid())
            return false;
        for (const auto& type : m_types) {
            // The statement is prepared once and reset for each type. An identity fills two
            // parameters, creator and number, which is why the indexes go from 1 to 3 and from 4
            // to 6.
            insert.reset();
            if (!bindIdee(insert, 1, m_idee) || !insert.bindText(3, nonNull(type->name()))
                || !bindIdee(insert, 4, type->idee()) || !insert.bindInt(6, type->isCheck() ? 1 : 0)
                || !insert.bindInt(7, type->isDeposit() ? 1 : 0) || !insert.bindDouble(8, type->modifiedDate())
                || !insert.stepDone())
                return false;
        }
        return true;
    });
}

bool LGRAccount::removeTypesFromSQLite3(sqlite3* db)
{
    return removeTypesForAccountIdeeFromSQLite3(m_idee, db);
}

// Stamps the type in memory first, then binds that same value, so object and row get an identical
// date. The && chain stops at the first failed binding, before the statement runs.
bool LGRAccount::updateTypeModifiedDateWithSQLite3(LGRAccountEntryType* type, sqlite3* db)
{
    if (!db || !type)
        return false;
    QKInvisibleErrorScope scope;
    type->setModifiedDate(LGRModelSupport::now());
    QKStatement update(
        db, "UPDATE types SET modifiedDate=? WHERE accountCreator=? AND accountNumber=? AND creator=? AND number=?");
    return update.isValid() && update.bindDouble(1, type->modifiedDate()) && bindIdee(update, 2, m_idee)
        && bindIdee(update, 4, type->idee()) && update.stepDone();
}
