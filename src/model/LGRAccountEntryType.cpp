/*
 * Converts account entry types between objects, dictionaries and database rows. The dictionary is
 * the common form: a row becomes one, the constructor reads one, and copy() passes through one, so
 * a field left out of asDictionary or initWithDictionary is missing from copies. A new object
 * starts with a random identity and the current time, and a dictionary then replaces only what it
 * holds. The column list and the positions in the row reader must change together.
 */
#include "model/LGRAccountEntryType.h"

#include "model/LGRModelSupport.h"

namespace {
const QString kTypeName = QStringLiteral("name");
const QString kIsCheck = QStringLiteral("isCheck");
const QString kIsDeposit = QStringLiteral("isDeposit");
const QString kTypeIdee = QStringLiteral("idee");
const QString kTypeModifiedDate = QStringLiteral("modifiedDate");
} // namespace

LGRAccountEntryType::LGRAccountEntryType()
    : m_idee(LGRNewRandomIdee())
    , m_modifiedDate(LGRModelSupport::now())
{
}

LGRAccountEntryType::LGRAccountEntryType(const QVariantMap& dictionary)
    : LGRAccountEntryType()
{
    initWithDictionary(dictionary);
}

std::shared_ptr<LGRAccountEntryType> LGRAccountEntryType::entryTypeWithDictionary(const QVariantMap& dictionary)
{
    return std::make_shared<LGRAccountEntryType>(dictionary);
}

std::shared_ptr<LGRAccountEntryType> LGRAccountEntryType::copy() const
{
    return entryTypeWithDictionary(asDictionary());
}

// An absent key keeps the present value, whereas a key whose value is not a number counts as 0:
// false for the flags, 0.0 for the date.
void LGRAccountEntryType::initWithDictionary(const QVariantMap& dictionary)
{
    if (dictionary.contains(kTypeName))
        setName(dictionary.value(kTypeName).toString());
    // Any non-zero number counts, 0.5 too (a whole-number conversion would drop it to 0).
    if (dictionary.contains(kIsCheck))
        m_isCheck = dictionary.value(kIsCheck).toDouble() != 0.0;
    if (dictionary.contains(kIsDeposit))
        m_isDeposit = dictionary.value(kIsDeposit).toDouble() != 0.0;
    if (dictionary.contains(kTypeIdee))
        m_idee = LGRModelSupport::asUIID(dictionary.value(kTypeIdee));
    if (dictionary.contains(kTypeModifiedDate))
        m_modifiedDate = dictionary.value(kTypeModifiedDate).toDouble();
}

QVariantMap LGRAccountEntryType::asDictionary() const
{
    QVariantMap dictionary;
    dictionary.insert(kTypeName, m_name);
    dictionary.insert(kIsCheck, m_isCheck);
    dictionary.insert(kIsDeposit, m_isDeposit);
    dictionary.insert(kTypeIdee, LGRModelSupport::dataWithUIID(m_idee));
    dictionary.insert(kTypeModifiedDate, m_modifiedDate);
    return dictionary;
}

void LGRAccountEntryType::setName(const QString& name)
{
    // An empty name does replace the old one; only a null string is ignored. The characters are
    // copied, not shared.
    if (!name.isNull())
        m_name = QString(name.constData(), name.size());
}

int LGRAccountEntryType::nameIsGreaterThan(const LGRAccountEntryType& other) const
{
    return LGRModelSupport::standardCompare(m_name, other.m_name);
}

const char* LGRAccountEntryType::typeColumnList()
{
    return "accountCreator,accountNumber,name,creator,number,isCheck,isDeposit,modifiedDate";
}

// The account in columns 0 and 1 is not passed on. A NULL name leaves its key out, so a type built
// from the result keeps its default empty name.
QVariantMap LGRAccountEntryType::SQLite3ToEntryTypeDictionary(sqlite3_stmt* statement)
{
    QVariantMap dictionary;
    if (!statement)
        return dictionary;
    const QString name = LGRModelSupport::columnTextOrNull(statement, 2);
    if (!name.isNull())
        dictionary.insert(kTypeName, name);
    dictionary.insert(kTypeIdee,
        LGRModelSupport::dataWithUIID(LGRMakeIdee(sqlite3_column_int(statement, 3), sqlite3_column_int(statement, 4))));
    dictionary.insert(kIsCheck, sqlite3_column_int(statement, 5));
    dictionary.insert(kIsDeposit, sqlite3_column_int(statement, 6));
    dictionary.insert(kTypeModifiedDate, sqlite3_column_double(statement, 7));
    return dictionary;
}
