#pragma once

#include "import/readers/LGRImport.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <sqlite3.h>

class QKStatement;

// What the two readers of the Quicken document stores share. Such a document is a package folder whose file "data"
// is a Core Data SQLite store; it is opened read-only where it lies, with trusted_schema off so that nothing the file
// defines (views, triggers) can run a function on our behalf, and it is never copied or written.
//
// A statement that cannot be prepared, or a step that gives neither a row nor the end, fails the whole parse (the
// error is collected): an account read halfway must never pass for the whole account.
class LGRQuickenStoreImport : public LGRImport {
public:
    ~LGRQuickenStoreImport() override;
    LGRQuickenStoreImport(const LGRQuickenStoreImport&) = delete;
    LGRQuickenStoreImport& operator=(const LGRQuickenStoreImport&) = delete;

    // The store of a document: the file "data" inside a package folder, else the path itself.
    static QString storePathForFile(const QString& path);
    // The extensions of the documents' package folders, which a file panel offers as single files.
    static QStringList packageExtensions();

    // {"accounts" (only when the store has accounts), "categories"}; empty when the store could not be read whole,
    // with the reason collected and parseFailed() true.
    QVariantMap parse() override;
    bool parseFailed() const { return m_parseFailed; }

    // The names of the document's accounts in store order; std::nullopt when they could not be read (reason collected).
    std::optional<QStringList> accountNames();

    // Every user category's full name, each parent before its children.
    QStringList categories() const override;

    bool importAllCategories() const { return m_importAllCategories; }
    void setImportAllCategories(bool on) { m_importAllCategories = on; }

    sqlite3* database() const { return m_db; }

    // The digest text of an entry: its keys sorted ignoring case, numbers as "%.5f", texts as they are, anything
    // else as nothing, joined with ",".
    static QString entryDigestText(const QVariantMap& entry);

protected:
    LGRQuickenStoreImport() = default;
    // Opens the store at a path, or a store image held in memory (read-only either way).
    bool openFile(const QString& path);
    bool openImage(const QByteArray& image);

    // What the two stores do differently.
    virtual QByteArray transactionsSQL() const = 0; // one "?" for the account number
    virtual const char* createdDateColumn() const = 0;
    virtual QByteArray topCategoriesSQL() const = 0;
    virtual QByteArray childCategoriesSQL() const = 0; // one "?" for the parent number
    virtual int32_t identificationVersion() const = 0;
    virtual bool logsCategoryMisses() const { return false; }
    // The payee of a transaction row; none when the store names none. Answers false when a lookup list could not
    // be read.
    virtual bool payeeOfRow(const QKStatement& row, std::optional<QString>* payee) = 0;

    // The rows of a statement of two columns (Z_PK, ZNAME) that have a name, in the statement's order.
    bool readPairs(const char* sql, QList<std::pair<int32_t, QString>>* pairs);
    // A list of {number → name} read once from such a statement (the first row of a number wins).
    bool readNames(const char* sql, std::optional<QHash<int32_t, QString>>& cache);
    // A list of {number → name} read once from a statement of (Z_PK, a number of `names`): each row takes the name
    // its second column finds there; rows that find none are left out.
    bool readLinkedNames(const char* sql, const QHash<int32_t, QString>& names, std::optional<QHash<int32_t, QString>>& cache);
    // The FI payees, each under its user payee's name when it is an alias of one.
    bool readFIPayees(std::optional<QHash<int32_t, QString>>& cache);
    // Runs a statement to its end, calling `row` for each row; false when preparing or a step failed.
    bool eachRow(QKStatement& statement, const std::function<bool(const QKStatement&)>& row);

    static std::optional<QString> textColumn(const QKStatement& row, int index);
    static int columnIndex(const QKStatement& row, const char* name);

    std::optional<QHash<int32_t, QString>> m_payees;
    std::optional<QHash<int32_t, QString>> m_FIPayees;

private:
    bool configureDatabase();
    bool readAccounts();
    bool readCategories();
    bool readChildCategories(int32_t parent, const QString& parentName, QSet<int32_t>& visited, int depth);
    bool entriesForAccountNumber(int32_t account, QVariantList* entries);
    bool splitsForTransaction(QKStatement& statement, int32_t transaction, QVariantList* splits);

    sqlite3* m_db = nullptr;
    bool m_importAllCategories = false;
    bool m_parseFailed = false;
    std::optional<QList<std::pair<int32_t, QString>>> m_accounts;
    std::optional<QList<std::pair<int32_t, QString>>> m_categories;
    QHash<int32_t, QString> m_categoryNames;
};
