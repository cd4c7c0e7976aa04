#pragma once

#include "model/recurring/LGRFilterConditionGroup.h"

#include "foundation/UIID.h"

#include <QString>
#include <QVariantMap>
#include <memory>
#include <sqlite3.h>

class LGRAccount;
class LGRCurrency;

// A named, ordered list of condition groups. Stored, it is a smart folder of an account or of the whole document;
// built in memory, it is a view filter or the selection of a summary. Evaluation only reads, so it may run on a
// worker thread while nobody edits the filter or the entries.
class LGRFilter {
public:
    LGRFilter();
    static std::shared_ptr<LGRFilter> filter();
    static std::shared_ptr<LGRFilter> filterWithDictionary(const QVariantMap& dictionary);
    // The same name, identities and modification time with new group and condition objects, and no account.
    static std::shared_ptr<LGRFilter> filterWithFilter(const LGRFilter* other);
    // Reads "name", "idee", "modifiedDate" and "conditionGroups", never "account": the owner sets it.
    void initWithDictionary(const QVariantMap& dictionary);
    QVariantMap asDictionary() const;

    // "name,creator,number,accountCreator,accountNumber,modifiedDate"
    static const char* filterColumnList();
    // The filter of the statement's row with its groups and conditions. Empty (ok false) when the child rows could not
    // be read completely: a smart folder is never built from part of its conditions, which would widen what it
    // shows and be written back that way. The errors are reported.
    static QVariantMap SQLite3ToFilterDictionary(sqlite3_stmt* statement, bool* ok = nullptr);
    static std::shared_ptr<LGRFilter> filterWithSQLite3(sqlite3_stmt* statement);
    // Each answers false after any failure, with the error reported and the savepoint rolled back.
    bool writeToSQLite3(sqlite3* db);
    bool updateModifiedDateWithSQLite3(sqlite3* db);
    bool removeFromSQLite3(sqlite3* db) { return removeFromSQLite3TrackRemovesStyle(db, 1); }
    bool removeFromSQLite3TrackRemovesStyle(sqlite3* db, int32_t style)
    {
        return removeFilterIdeeFromSQLite3TrackRemovesStyle(m_idee, db, style);
    }
    // Style bit 0 also records a tombstone in removedfilters.
    static bool removeFilterIdeeFromSQLite3TrackRemovesStyle(const UIID& idee, sqlite3* db, int32_t style);

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name.isNull() ? QStringLiteral("") : name; }
    UIID idee() const { return m_idee; }
    void setIdee(const UIID& idee) { m_idee = idee; }
    LGRAccount* account() const { return m_account; }
    void setAccount(LGRAccount* account) { m_account = account; }
    double modifiedDate() const { return m_modifiedDate; }
    void setModifiedDate(double date) { m_modifiedDate = date; }
    const LGRFilterConditionGroupList& conditionGroups() const { return m_conditionGroups; }

    void addConditionGroup(const std::shared_ptr<LGRFilterConditionGroup>& group);
    void insertConditionGroupAtIndex(const std::shared_ptr<LGRFilterConditionGroup>& group, qsizetype index);
    void removeConditionGroup(const std::shared_ptr<LGRFilterConditionGroup>& group);
    void removeConditionGroupAtIndex(qsizetype index);
    void removeAllConditionGroups() { m_conditionGroups.clear(); }

    // First what passed every narrowing group in input order, then what the adding groups contributed.
    LGRAccountEntryList filterEntries(const LGRAccountEntryList& entries) const;
    LGRAccountEntrySplitLineItemList filterSplitLineItems(const LGRAccountEntrySplitLineItemList& lines) const;
    LGRAccountEntrySplitLineItemList filterEntrySplit(const LGRAccountEntry& entry) const
    {
        return filterSplitLineItems(entry.splitLineItems());
    }

    // Sums of the passing, not void entries (a split entry by its passing lines), rounded to cents. With a base
    // currency each account's part is converted into it; the today's forms count nothing dated after today.
    double filterAndTotalEntries(const LGRAccountEntryList& entries) const;
    double filterAndTotalEntriesBaseCurrency(const LGRAccountEntryList& entries, const LGRCurrency* base) const;
    double filterAndTodaysTotalEntries(const LGRAccountEntryList& entries) const;
    double filterAndTodaysTotalEntriesBaseCurrency(const LGRAccountEntryList& entries, const LGRCurrency* base) const;

private:
    double total(const LGRAccountEntryList& entries, const LGRCurrency* base, bool throughToday) const;

    QString m_name = QStringLiteral("");
    UIID m_idee;
    LGRAccount* m_account = nullptr;
    LGRFilterConditionGroupList m_conditionGroups;
    double m_modifiedDate = 0.0;
};

using LGRFilterList = QList<std::shared_ptr<LGRFilter>>;
