#pragma once

#include "foundation/UIID.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

// The register's view state of one account: for each of its tables the columns, the sort column and direction and
// the selection; whether entries show expanded; when schedule reminders come back; and remembered values of entry
// editing. The All Accounts register has its own record, whose account identity is {0, 0}.
//
// Every value lives in one dictionary, which is what the document stores. Table records inside it are values: they
// are changed through the setters below, never through a record handed out. Records are used on the main thread.
class LGRAccountPreferences {
public:
    LGRAccountPreferences(); // the values of a new record
    // A record built from a stored dictionary, key by key (see the .cpp); none gives a new record.
    explicit LGRAccountPreferences(const std::optional<QVariantMap>& dictionary);

    static std::shared_ptr<LGRAccountPreferences> accountPreferencesWithDictionary(
        const std::optional<QVariantMap>& dictionary)
    {
        return std::make_shared<LGRAccountPreferences>(dictionary);
    }

    // The record new accounts start from (the register sets it from its tables' first layout) and the one the
    // All Accounts register starts from. Each is kept as given, not copied.
    static void setDefaultAccountPreferences(std::shared_ptr<LGRAccountPreferences> preferences);
    static std::shared_ptr<LGRAccountPreferences> defaultAccountPreferences();
    static void setDefaultAllAccountsPreferences(std::shared_ptr<LGRAccountPreferences> preferences);
    static std::shared_ptr<LGRAccountPreferences> defaultAllAccountsPreferences();

    // The dictionary of a new record: a placeholder account, no tables, today's date number as "lastEntryDate".
    static QVariantMap newRecordDictionary();

    // The register window's divider places, kept in the all-accounts record: the width decided for `placeFor` (-1:
    // none), and the keeping of one on `record` (the record as it stands now), the newest last and only the latest few
    // (a window dragged wider passes many widths).
    static int drawerPlace(const QVariantMap& record, const QString& placeFor);
    static void keepDrawerPlace(QVariantMap& record, const QString& placeFor, int width);

    // A new record with a deep copy of this one's dictionary.
    std::shared_ptr<LGRAccountPreferences> copy() const;

    // Sets this record's values of `keys`, and its table records of `tableIdentifiers`, on `stored` (the record as
    // it stands now, such as the document's) and leaves every other key and table of `stored` as it is. A key this
    // record lacks is removed from `stored`; a table it lacks is left alone. This is how a writer holding a record
    // of its own hands back what it owns without writing older values of other writers' keys.
    void storeOwnedValues(QVariantMap& stored, const QStringList& keys, const QStringList& tableIdentifiers = {}) const;
    QVariantMap asDictionary() const { return m_dictionary; }
    // None gives the values of a new record; a dictionary without a "tables" array gets an empty one.
    void setDictionary(const std::optional<QVariantMap>& dictionary);

    QVariant objectForKey(const QString& key) const { return m_dictionary.value(key); }
    void setObjectForKey(const QVariant& value, const QString& key);

    void setAccount(const UIID& idee);
    // The identity in "account"; the no-record creator when it holds no identity.
    UIID account() const;

    // The table record of an identifier, made (and added) when the record has none yet. None for no identifier.
    std::optional<QVariantMap> tableWithIdentifier(const QString& tableIdentifier);
    // Adds a table record with the values of a new table and answers it.
    QVariantMap newTableWithIdentifier(const QString& tableIdentifier);

    std::optional<QVariantList> columnsForTableIdentifier(const QString& tableIdentifier);
    // The first column record whose "identifier" is this text; none when there is none.
    std::optional<QVariantMap> columnWithIdentifierForTableIdentifier(
        const QString& columnIdentifier, const QString& tableIdentifier);
    void setColumnsForTableIdentifier(const QVariantList& columns, const QString& tableIdentifier);

    QString selectedColumnIdentifierForTableIdentifier(const QString& tableIdentifier);
    // A null column identifier (or no table identifier) changes nothing; the empty text means no sort column.
    void setSelectedColumnIdentifierForTableIdentifier(const QString& columnIdentifier, const QString& tableIdentifier);
    bool sortDescendingForTableIdentifier(const QString& tableIdentifier);
    void setSortDescendingForTableIdentifier(bool sortDescending, const QString& tableIdentifier);
    // -1 means no selected row; a negative row given to the setter changes nothing.
    int32_t selectedRowForTableIdentifier(const QString& tableIdentifier);
    void setSelectedRowForTableIdentifier(int32_t row, const QString& tableIdentifier);
    // -1 for no identifier, 0 when the table keeps none; a negative index given to the setter changes nothing.
    int32_t selectedEntryIndexForTableIdentifier(const QString& tableIdentifier);
    void setSelectedEntryIndexForTableIdentifier(int32_t index, const QString& tableIdentifier);
    // Identities kept as 8-byte data; malformed elements are passed over. None: the table keeps no selection.
    std::optional<QList<UIID>> selectedIdeesForTableIdentifier(const QString& tableIdentifier);
    void setSelectedIdeesForTableIdentifier(const std::optional<QList<UIID>>& idees, const QString& tableIdentifier);

    void setSelectedColumnIdentifierSortDescendingSelectedRowColumnsForTableIdentifier(const QString& columnIdentifier,
        bool sortDescending, int32_t row, const QVariantList& columns, const QString& tableIdentifier);
    void setSelectedColumnIdentifierSortDescendingSelectedEntryIndexColumnsForTableIdentifier(
        const QString& columnIdentifier, bool sortDescending, int32_t index, const QVariantList& columns,
        const QString& tableIdentifier);

    bool displayExpanded() const;
    void setDisplayExpanded(bool expanded);
    int32_t checkPrintingStartingCheckNumber() const; // 100 when absent
    void setCheckPrintingStartingCheckNumber(int32_t number);
    // 0 after 5 minutes, 1 after 15, 2 after 30, 3 after an hour, 10 the next day, 100 never; 0 when absent.
    int32_t scheduleReminderIntervalStyle() const;
    void setScheduleReminderIntervalStyle(int32_t style);
    // Kept as seconds since 2001-01-01 UTC; a null date is kept as 0, and an absent value reads as that moment.
    QDateTime scheduleReminderLastReminderDate() const;
    void setScheduleReminderLastReminderDate(const QDateTime& date);

private:
    void readStoredDictionary(const QVariantMap& dictionary);
    QVariantList tables() const;
    // Index in "tables" of the identifier's record, made when missing; -1 for no identifier.
    qsizetype tableIndex(const QString& tableIdentifier);
    QVariant tableValue(const QString& tableIdentifier, const QString& key);
    void setTableValue(const QString& tableIdentifier, const QString& key, const QVariant& value);

    QVariantMap m_dictionary;
};
