#pragma once

#include "foundation/UIID.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <optional>
#include <sqlite3.h>

class LGRAccount;
class LGRAccountEntry;
class LGRAccountsDocumentInterface;

// The split lines of every owner of one table (the entries' "splitlineitems" or the schedules'
// "schedulesplitlineitems") read in one pass, so that loading a document does not run one query, and so one scan of
// the whole table, for each split entry and each schedule.
class LGRSplitLineRows {
public:
    using Lines = QList<QVariantMap>;

    // None when one pass cannot stand in for each owner's own query ("WHERE entryCreator=? AND entryNumber=? ORDER
    // BY rowid") exactly: identity columns that would not compare as integers, or a row that cannot be read. Reports
    // nothing.
    static std::optional<LGRSplitLineRows> read(sqlite3* db, const char* table);

    // The owner's lines in the table's order, as its own query reads them (each as the split line's dictionary);
    // none for an owner without lines.
    Lines linesOf(const UIID& owner) const { return m_lines.value(owner); }

private:
    QHash<UIID, Lines> m_lines;
};

// Every register of a document read in one pass over its entries, while the document loads its accounts: each
// account's own entries (those in no folder) and each folder's, as their own queries would read them, from a table
// read once instead of once for every account and every folder.
class LGRAccountRegisters {
public:
    using Entries = QList<std::shared_ptr<LGRAccountEntry>>;
    enum class SplitLinesOf { Entries, Schedules };

    // The passes of one opening: the entries, and the split lines of the entries and of the schedules. Each pass
    // that cannot stand in for the queries it replaces exactly is left out (see LGRSplitLineRows::read; for the
    // entries: identity columns that would not compare as integers, or a row that cannot be read whole), and what
    // it would serve reads its own and reports what it finds. Reports nothing; none without a database or when its
    // state cannot be read.
    static std::optional<LGRAccountRegisters> read(sqlite3* db);

    // The account's own entries (folder none) or one of its folders', in the table's order. None when the entries
    // were not read in one pass, when the database changed since, or when they were handed out already: each
    // register gets entries of its own.
    std::optional<Entries> take(sqlite3* db, const UIID& account, const std::optional<UIID>& folder);

    // The split lines of every entry or every schedule; none when they were not read in one pass or the database
    // changed since.
    const LGRSplitLineRows* splitLines(sqlite3* db, SplitLinesOf owners) const;

    // Appends one register's entries, each given the account: from the pass when the document made one, else
    // through the register's own query. false when they could not all be read (reported), also when a row's own records
    // (its split lines) could not: the entries read are still appended.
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
    // The pass over the entries; false (and no register filled) when it cannot stand in for the registers' queries.
    bool readEntries(sqlite3* db);

    Stamp m_stamp;
    bool m_entriesRead = false;
    std::optional<LGRSplitLineRows> m_entrySplitLines;
    std::optional<LGRSplitLineRows> m_scheduleSplitLines;
    QHash<UIID, Entries> m_own;
    QHash<QPair<UIID, UIID>, Entries> m_filed;
    QSet<UIID> m_ownTaken;
    QSet<QPair<UIID, UIID>> m_filedTaken;
};
