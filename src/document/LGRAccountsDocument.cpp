#include "document/LGRAccountsDocument.h"

#include "foundation/LGRCurrency.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountCurrencySupport.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRCategory.h"
#include "model/LGRModelSupport.h"

#include <QCoreApplication>

#include <algorithm>

LGRAccountsDocument::LGRAccountsDocument() = default;

LGRAccountsDocument::~LGRAccountsDocument()
{
    m_accounts.clear();
    closeDatabase();
}

void LGRAccountsDocument::closeDatabase()
{
    if (m_database)
        QKsqlite3_close_andAddError(m_database);
    m_database = nullptr;
}

sqlite3* LGRAccountsDocument::database()
{
    if (m_database)
        return m_database;
    if (m_databasePath.isEmpty()) {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToCreateDocumentDatabase"),
            QCoreApplication::translate("LGRAccountsDocument", "The document has no working database."));
        return nullptr;
    }
    sqlite3* db = nullptr;
    if (QKsqlite3_open_v2_andAddError(
            m_databasePath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
        != SQLITE_OK) {
        if (db)
            QKsqlite3_close(db);
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToCreateDocumentDatabase"), m_databasePath);
        return nullptr;
    }
    m_database = db;
    return m_database;
}

UIID LGRAccountsDocument::nextID()
{
    return LGRMakeIdee(m_creator, m_counter++);
}

std::shared_ptr<LGRCurrency> LGRAccountsDocument::currency()
{
    if (!m_currency)
        m_currency = LGRAccountCurrencySupport::newDefaultCurrency();
    return m_currency;
}

std::shared_ptr<LGRCurrency> LGRAccountsDocument::currencyWithCode(const QString& code)
{
    if (code.isEmpty())
        return nullptr;
    for (const auto& currency : m_currencies)
        if (currency->code().compare(code, Qt::CaseInsensitive) == 0)
            return currency;
    return nullptr;
}

std::shared_ptr<LGRCategory> LGRAccountsDocument::categoryWithIdee(const UIID& idee)
{
    if (idee.creator == QKNullCreator)
        return nullptr;
    for (const auto& top : m_categories) {
        if (top->idee() == idee)
            return top;
        for (const auto& child : top->allChildren())
            if (child->idee() == idee)
                return child;
    }
    return nullptr;
}

std::shared_ptr<LGRCategory> LGRAccountsDocument::addCategoryWithFullName(const QString& fullName)
{
    if (fullName.isEmpty())
        return nullptr;
    for (const auto& top : m_categories) {
        if (top->fullName().compare(fullName, Qt::CaseInsensitive) == 0)
            return top;
        for (const auto& child : top->allChildren())
            if (child->fullName().compare(fullName, Qt::CaseInsensitive) == 0)
                return child;
    }
    const QStringList parts = fullName.split(QLatin1Char(':'));
    std::shared_ptr<LGRCategory> current;
    for (const auto& top : m_categories)
        if (top->name().compare(parts.first(), Qt::CaseInsensitive) == 0)
            current = top;
    int index = current ? 1 : 0;
    while (current && index < parts.size()) {
        auto child = current->childWithName(parts.at(index));
        if (!child)
            break;
        current = child;
        ++index;
    }
    for (; index < parts.size(); ++index) {
        auto made = LGRCategory::category();
        made->setName(parts.at(index));
        made->setIdee(nextID());
        if (current) {
            current->addChild(made);
        } else {
            m_categories.append(made);
            std::stable_sort(m_categories.begin(), m_categories.end(),
                [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
        }
        made->writeToSQLite3(database());
        current = made;
    }
    return current;
}

void LGRAccountsDocument::addAccount(const std::shared_ptr<LGRAccount>& account)
{
    if (!account || m_accounts.contains(account))
        return;
    account->setAccountsController(this);
    m_accounts.append(account);
}

void LGRAccountsDocument::removeAccount(const std::shared_ptr<LGRAccount>& account)
{
    m_accounts.removeOne(account);
}

std::shared_ptr<LGRAccount> LGRAccountsDocument::accountWithIdee(const UIID& idee)
{
    for (const auto& account : m_accounts)
        if (account->idee() == idee)
            return account;
    return nullptr;
}

bool LGRAccountsDocument::accounts_Load()
{
    sqlite3* db = database();
    if (!db)
        return false;
    QKStatement select(db, LGRAccount::accountSelectSQL().constData());
    if (!select.isValid())
        return false;
    for (;;) {
        const int result = select.step();
        if (result == SQLITE_DONE)
            return true;
        if (result != SQLITE_ROW)
            return false;
        if (auto account = LGRAccount::accountWithSQLite3(select.get(), this))
            m_accounts.append(account);
    }
}

bool LGRAccountsDocument::writeEntriesToSQLite3(const QList<std::shared_ptr<LGRAccountEntry>>& entries, sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    return QKWithSavepoint(db, "writeEntriestoSQLite3", [&] {
        for (const auto& entry : entries)
            if (!entry->writeToSQLite3(db))
                return false;
        return true;
    });
}

bool LGRAccountsDocument::updateEntriesSQLite3(const QList<std::shared_ptr<LGRAccountEntry>>& entries, sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    return QKWithSavepoint(db, "updateEntriesSQLite3", [&] {
        const double now = LGRModelSupport::now();
        for (const auto& entry : entries) {
            entry->setModifiedDate(now);
            if (!entry->writeToSQLite3(db))
                return false;
        }
        return true;
    });
}

bool LGRAccountsDocument::updateEntryFlagsInEntries(const QList<std::shared_ptr<LGRAccountEntry>>& entries)
{
    sqlite3* db = database();
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    return QKWithSavepoint(db, "updateEntryFlagsInEntries", [&] {
        QKStatement update(db, "UPDATE entries SET entryFlags=?,modifiedDate=? WHERE number=? AND creator=?");
        if (!update.isValid())
            return false;
        const double now = LGRModelSupport::now();
        for (const auto& entry : entries) {
            entry->setModifiedDate(now);
            update.reset();
            if (!update.bindInt(1, static_cast<int64_t>(entry->entryFlags())) || !update.bindDouble(2, now)
                || !update.bindInt(3, entry->idee().number) || !update.bindInt(4, entry->idee().creator)
                || !update.stepDone())
                return false;
        }
        return true;
    });
}

std::shared_ptr<LGRAccountEntry> LGRAccountsDocument::entry_SyncToLinkedEntry(LGRAccountEntry& entry)
{
    if (!entry.isLinked())
        return nullptr;
    std::shared_ptr<LGRAccountEntry> partner;
    if (auto account = accountWithIdee(entry.linkedAccount()))
        partner = account->entryWithIdee(entry.linkedEntry());
    for (int i = 0; !partner && i < m_accounts.size(); ++i)
        partner = m_accounts.at(i)->entryWithIdee(entry.linkedEntry());
    if (!partner || partner.get() == &entry)
        return nullptr;
    entry.syncToEntry(*partner);
    return partner;
}
