#pragma once

#include "foundation/QKSQLite3.h"
#include "foundation/UIID.h"
#include "sync/LGRDatabaseMergeEngine.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <initializer_list>
#include <optional>
#include <vector>

// The state of one merge run: the connection (A as "main", B attached as "syncDatabase"), the options and the
// candidate lists that the decision phase fills and the later phases consume. Internal to the merge engine.

// A record of a record table: an identity, or a currency code.
struct LGRMergeKey {
    UIID idee;
    QString code;
};

// The ten record tables the decisions walk, in their fixed order.
enum class LGRMergeTable : int {
    Accounts,
    Entries,
    Types,
    Schedules,
    Summaries,
    Categories,
    Currencies,
    Folders,
    Filters,
    CheckAddresses,
    Count
};

struct LGRMergeTableInfo {
    const char* name; // one of the schema's own table names
    const char* listName; // as the counts name it ("Accounts", "SmartFolders", ...)
    bool owned; // carries accountCreator/accountNumber
    bool byCode; // keyed by code rather than identity
};

const LGRMergeTableInfo& LGRMergeTableInfoFor(LGRMergeTable table);

// The indexes over tables that may hold every entry of a document. A run makes one only when a phase is about to
// look rows up through it: building it costs more than a whole run that has nothing to look up. Those on the target
// are dropped at the run's end; those on the source go with its copy.
enum class LGRMergeRunIndex : int {
    EntriesByType, // target
    EntriesByIdentity, // target
    SplitLineItemsByEntry, // target
    ScheduleSplitLineItemsByEntry, // target
    EntriesByCategory, // target
    SourceEntriesByIdentity,
    SourceSplitLineItemsByEntry,
    SourceSchedulesByIdentity,
    SourceScheduleSplitLineItemsByEntry,
    SourceCommittedEntriesByEntry,
    SourceEntriesByLinkedEntry,
    SourceRemovedEntriesByIdentity,
    Count
};

struct LGRMergeLists {
    QList<LGRMergeKey> added;
    QList<LGRMergeKey> changed;
    QList<LGRMergeKey> removed;
};

class LGRMergeRun {
public:
    LGRMergeRun(sqlite3* db, const LGRMergeOptions& options)
        : m_db(db)
        , m_options(options)
    {
    }

    sqlite3* db() const { return m_db; }
    const LGRMergeOptions& options() const { return m_options; }

    // Asks whether the run may go on; the first false marks it cancelled for good.
    bool shouldContinue();
    bool isCancelled() const { return m_cancelled; }

    // A statement without rows, run through the kit's reporting exec.
    bool exec(const QString& sql);
    bool begin() { return exec(QStringLiteral("BEGIN")); }
    bool end() { return exec(QStringLiteral("END")); }

    // Prepares a statement; reports a failure.
    bool prepare(QKStatement& statement, const QString& sql);
    // Steps a statement that must end done, then resets it for the next binding.
    static bool stepDone(QKStatement& statement);
    // Steps once: 1 a row, 0 done, -1 a failure (reported).
    static int stepRow(QKStatement& statement);

    static void bindIdee(QKStatement& statement, int index, const UIID& idee);
    static UIID columnIdee(const QKStatement& statement, int index);
    // Binds the key as creator and number, or as the code.
    static void bindKey(QKStatement& statement, int index, const LGRMergeKey& key, bool byCode);
    // "creator=? AND number=?" or "code=?".
    static QString keyCondition(bool byCode);

    LGRMergeLists& lists(LGRMergeTable table) { return m_lists[static_cast<int>(table)]; }

    // Makes each index the run has not made yet, asking between them whether the run may go on.
    bool ensureIndexes(std::initializer_list<LGRMergeRunIndex> indexes);

    // The target's rows of a record table keyed by identity, with their modification times, read in one pass: it
    // answers "WHERE creator=? AND number=?" for every row of the source without a lookup each. Left empty when one
    // pass cannot answer exactly as those lookups would: identity columns that would not compare as integers, or,
    // unless duplicates are allowed (a question of presence only), an identity held by two rows, whose answer would
    // depend on the order of the lookup. False when the table cannot be read.
    bool targetRowsByIdentity(const QString& table, bool duplicatesAllowed, std::optional<QHash<UIID, double>>& rows);

    // The column list of a schema table, joined by ",".
    static QString columns(const char* table);
    // "INSERT INTO t (cols) SELECT cols FROM syncDatabase.t WHERE <key>".
    static QString copyStatement(const char* table, const QString& condition);

    // The phases.
    bool mergeCreators();
    bool createRunIndexes();
    bool alignCommittedOccurrences();
    bool decide(LGRMergeTable table);
    bool substituteDuplicateTypes();
    bool substituteDuplicateCategories();
    bool substituteDuplicateCheckAddresses();
    void logCounts();
    bool addRecords();
    bool changeRecords();
    bool removeRecords();
    bool restoreUsedRecords();
    bool mergeTombstones();
    bool mergeCommittedOccurrences();
    bool recordSyncedDocument();
    bool mergeModifications();
    bool mergeAccountPreferences();
    bool dropRunIndexes();

private:
    // Rewrites every identity column of the source from its creator indexes to the target's.
    bool renumberIdentityColumns(const QList<int32_t>& map);
    // The indexes that copying a table's records looks the source's rows up through, and replacing them the
    // target's.
    bool ensureIndexesForCopying(LGRMergeTable table, bool replacing);
    bool copyRecord(LGRMergeTable table, const LGRMergeKey& key, std::vector<QKStatement>& statements);
    bool categoryIsUsed(const UIID& idee, QKStatement& byEntries, QKStatement& bySchedules, QKStatement& bySplits,
        QKStatement& byScheduleSplits, bool& used);

    sqlite3* m_db;
    LGRMergeOptions m_options;
    bool m_cancelled = false;
    std::array<LGRMergeLists, static_cast<int>(LGRMergeTable::Count)> m_lists;
    std::array<bool, static_cast<int>(LGRMergeRunIndex::Count)> m_madeIndexes {};
};
