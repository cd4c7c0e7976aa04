#pragma once

#include "foundation/UIID.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <cstdint>
#include <memory>
#include <optional>
#include <sqlite3.h>

class LGRAccount;
class LGRAccountEntry;
class LGRAccountsDocumentInterface;

// Every register of a document read in one pass over its entries, while the document loads its accounts: each
// account's own entries (those in no folder) and each folder's, as their own queries would read them, from a table
// read once instead of once for every account and every folder.
class LGRAccountRegisters {
public:
    using Entries = QList<std::shared_ptr<LGRAccountEntry>>;

    // None when one pass cannot stand in for the registers' own queries exactly: an index on the entries that such a
    // query could read through (in an order of its own), identity columns that would not compare as integers, or a
    // row that cannot be read whole (each register then reads its own and reports what it finds). Reports nothing.
    static std::optional<LGRAccountRegisters> read(sqlite3* db);

    // The account's own entries (folder none) or one of its folders', in the table's order. None when the database
    // changed since the pass, or when they were handed out already: each register gets entries of its own.
    std::optional<Entries> take(sqlite3* db, const UIID& account, const std::optional<UIID>& folder);

    // Appends one register's entries, each given the account: from the pass when the document made one, else
    // through the register's own query. NO when they could not all be read (reported).
    static bool readRegister(LGRAccountsDocumentInterface& document, sqlite3* db, LGRAccount* account,
        const std::optional<UIID>& folder, Entries& into);

private:
    // What tells that the database is still as the pass read it: this connection's row changes and schema, and the
    // commits of any other connection.
    struct Stamp {
        int64_t changes = -1;
        int64_t schemaVersion = -1;
        int64_t dataVersion = -1;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    static std::optional<Stamp> stampOf(sqlite3* db);

    Stamp m_stamp;
    QHash<UIID, Entries> m_own;
    QHash<QPair<UIID, UIID>, Entries> m_filed;
    QSet<UIID> m_ownTaken;
    QSet<QPair<UIID, UIID>> m_filedTaken;
};
