/*
 * Converts a folder between its dictionary, its database row and the live object, and reads and
 * totals its entries. A row becomes a dictionary first and the dictionary constructor then builds
 * the folder, so both sources share one path. The optional m_entries ties the rest together: while
 * it is empty, the first call of entries() fills it through the account's document, so the account
 * has to be set before that call. Entries given by a dictionary or by setEntries fill it at once,
 * and no load follows.
 */
#include "model/LGRAccountFolder.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "foundation/QKRounding.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountDates.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountRegisters.h"
#include "model/LGRAccountsDocumentInterface.h"
#include "model/LGRModelSupport.h"

#include <QCoreApplication>

using namespace LGRModelSupport;

namespace {
QString untitled()
{
    return QCoreApplication::translate("LGRAccountFolder", "Untitled");
}
} // namespace

LGRAccountFolder::LGRAccountFolder()
    : m_name(untitled())
    , m_idee(LGRNewRandomIdee())
    , m_modifiedDate(LGRModelSupport::now())
{
}

LGRAccountFolder::LGRAccountFolder(const QVariantMap& dictionary)
    : LGRAccountFolder()
{
    // A key that is absent leaves the default of the delegated constructor in place; without
    // "entries" the list stays unloaded and entries() reads it later.
    if (dictionary.contains(QStringLiteral("name")))
        setName(dictionary.value(QStringLiteral("name")).toString());
    if (dictionary.contains(QStringLiteral("idee")))
        m_idee = asUIID(dictionary.value(QStringLiteral("idee")));
    if (dictionary.contains(QStringLiteral("entries")))
        initEntries(dictionary.value(QStringLiteral("entries")));
    if (dictionary.contains(QStringLiteral("modifiedDate")))
        m_modifiedDate = dictionary.value(QStringLiteral("modifiedDate")).toDouble();
}

QVariantMap LGRAccountFolder::asDictionary() const
{
    QVariantList entries;
    if (m_entries)
        for (const auto& entry : *m_entries)
            entries.append(entry->asDictionary());
    return {
        { QStringLiteral("name"), m_name },
        { QStringLiteral("idee"), dataWithUIID(m_idee) },
        { QStringLiteral("entries"), entries },
        { QStringLiteral("modifiedDate"), m_modifiedDate },
    };
}

void LGRAccountFolder::setName(const QString& name)
{
    // Only a null string becomes the default name; an empty string that is not null is kept.
    m_name = name.isNull() ? untitled() : name;
}

QVariantMap LGRAccountFolder::SQLite3ToFolderDictionary(sqlite3_stmt* statement)
{
    QVariantMap dictionary;
    if (!statement)
        return dictionary;
    // A NULL name leaves the key out, so the dictionary constructor keeps its default name.
    if (sqlite3_column_type(statement, 0) != SQLITE_NULL)
        dictionary[QStringLiteral("name")] = columnTextOrNull(statement, 0);
    dictionary[QStringLiteral("idee")]
        = dataWithUIID(LGRMakeIdee(sqlite3_column_int(statement, 1), sqlite3_column_int(statement, 2)));
    dictionary[QStringLiteral("modifiedDate")] = sqlite3_column_double(statement, 3);
    return dictionary;
}

std::shared_ptr<LGRAccountFolder> LGRAccountFolder::folderWithSQLite3(sqlite3_stmt* statement)
{
    // Without this test the empty dictionary of a null statement would build an untitled folder
    // with a random idee.
    if (!statement)
        return nullptr;
    return std::make_shared<LGRAccountFolder>(SQLite3ToFolderDictionary(statement));
}

std::optional<QList<std::shared_ptr<LGRAccountEntry>>> LGRAccountFolder::initEntries(const QVariant& array)
{
    if (!array.isValid())
        return std::nullopt;
    if (!isList(array)) {
        QKLog(QStringLiteral("A folder's entries are not a list; the folder is read without them."));
        return std::nullopt;
    }
    QList<std::shared_ptr<LGRAccountEntry>> entries;
    for (const QVariant& value : array.toList()) {
        if (!isDictionary(value)) {
            QKLog(QStringLiteral("An entry of a folder is not a dictionary; it is passed over."));
            continue;
        }
        if (auto entry = LGRAccountEntry::entryWithDictionary(value.toMap()))
            entries.append(entry);
    }
    setEntries(entries);
    return entries;
}

void LGRAccountFolder::setEntries(const QList<std::shared_ptr<LGRAccountEntry>>& entries)
{
    m_entries = entries;
    m_entriesLoadedCompletely = true;
}

QList<std::shared_ptr<LGRAccountEntry>>& LGRAccountFolder::entries()
{
    if (!m_entries)
        loadEntries();
    return *m_entries;
}

void LGRAccountFolder::loadEntries()
{
    // The list is set before anything can fail, since entries() dereferences it on return. After a
    // failed load it stays set, so entries() does not try again.
    m_entries = QList<std::shared_ptr<LGRAccountEntry>>();
    m_entriesLoadedCompletely = false;
    LGRAccountsDocumentInterface* document = m_account ? m_account->accountsController() : nullptr;
    sqlite3* db = document ? document->database() : nullptr;
    if (!db) {
        // With no document there is nothing to read, so the empty list counts as complete; a
        // document without a database leaves it incomplete.
        m_entriesLoadedCompletely = document == nullptr;
        return;
    }
    QKInvisibleErrorScope scope;
    if (!LGRAccountRegisters::readRegister(*document, db, m_account, m_idee, *m_entries))
        return;
    m_entriesLoadedCompletely = true;
}

double LGRAccountFolder::total()
{
    double sum = 0.0;
    for (const auto& entry : entries())
        if (!entry->isVoid())
            sum += entry->amount();
    // Rounding the finished sum removes binary residue: 0.1 and 0.2 add up to 0.30000000000000004
    // and give 0.3.
    return QKRoundToCents(sum);
}

double LGRAccountFolder::todaysTotal() const
{
    double sum = 0.0;
    // Being const, this method does not load: an unloaded folder gives 0. Entries dated today
    // count, later ones do not.
    const int32_t today = LGRAccountDates::todayDateNumber();
    if (m_entries)
        for (const auto& entry : *m_entries)
            if (!entry->isVoid() && entry->date() <= today)
                sum += entry->amount();
    return QKRoundToCents(sum);
}
