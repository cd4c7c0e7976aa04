#pragma once

#include "model/LGRAccountsDocumentInterface.h"

#include <QList>
#include <QString>
#include <memory>

class LGRAccount;
class LGRCategory;
class LGRCurrency;

// The open accounts document: the owner of the working database and of the document-wide lists (accounts, currencies,
// categories) that the account model reaches through LGRAccountsDocumentInterface. Main thread only.
class LGRAccountsDocument : public LGRAccountsDocumentInterface {
public:
    LGRAccountsDocument();
    ~LGRAccountsDocument() override;
    LGRAccountsDocument(const LGRAccountsDocument&) = delete;
    LGRAccountsDocument& operator=(const LGRAccountsDocument&) = delete;

    // The working database that database() opens on first request.
    void setDatabasePath(const QString& path) { m_databasePath = path; }
    QString databasePath() const { return m_databasePath; }
    void closeDatabase();

    sqlite3* database() override;
    UIID nextID() override;
    // The generator's counter; the next identity takes this number.
    int32_t counter() const { return m_counter; }
    void setCounter(int32_t counter) { m_counter = counter; }
    void setCreator(int32_t creator) { m_creator = creator; }

    QList<std::shared_ptr<LGRCurrency>>& currencies() override { return m_currencies; }
    std::shared_ptr<LGRCurrency> currency() override;
    void setCurrency(const std::shared_ptr<LGRCurrency>& currency) { m_currency = currency; }
    std::shared_ptr<LGRCurrency> currencyWithCode(const QString& code) override;

    QList<std::shared_ptr<LGRCategory>>& categories() { return m_categories; }
    std::shared_ptr<LGRCategory> categoryWithIdee(const UIID& idee) override;
    std::shared_ptr<LGRCategory> addCategoryWithFullName(const QString& fullName) override;

    QList<std::shared_ptr<LGRAccount>> accounts() override { return m_accounts; }
    void addAccount(const std::shared_ptr<LGRAccount>& account);
    void removeAccount(const std::shared_ptr<LGRAccount>& account);
    std::shared_ptr<LGRAccount> accountWithIdee(const UIID& idee) override;
    // Reads every account of the database ("SELECT <the 90 columns> FROM accounts"); NO after a database failure,
    // with the accounts read so far kept.
    bool accounts_Load();

    std::shared_ptr<LGRAccountEntry> entry_SyncToLinkedEntry(LGRAccountEntry& entry) override;

    bool writeEntriesToSQLite3(const QList<std::shared_ptr<LGRAccountEntry>>& entries, sqlite3* db) override;
    bool updateEntriesSQLite3(const QList<std::shared_ptr<LGRAccountEntry>>& entries, sqlite3* db) override;
    bool updateEntryFlagsInEntries(const QList<std::shared_ptr<LGRAccountEntry>>& entries) override;

private:
    QString m_databasePath;
    sqlite3* m_database = nullptr;
    int32_t m_creator = 0;
    int32_t m_counter = 10000;
    QList<std::shared_ptr<LGRCurrency>> m_currencies;
    std::shared_ptr<LGRCurrency> m_currency;
    QList<std::shared_ptr<LGRCategory>> m_categories;
    QList<std::shared_ptr<LGRAccount>> m_accounts;
};
