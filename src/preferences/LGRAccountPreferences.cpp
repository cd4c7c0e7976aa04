/*
 * Holds one account's register view state in a single QVariantMap and gives typed access to it. A
 * record built from a stored dictionary starts as a full set of new-record values, and
 * readStoredDictionary then replaces those whose stored counterpart has the right type. Table
 * values pass through tableValue and setTableValue, which find the record with tableIndex; since
 * that appends a missing table, even a getter can change the record. Nested lists and maps are
 * copies, so a change counts only once it is inserted back into m_dictionary. The two default
 * records live in function-local statics shared by the whole process.
 */
#include "preferences/LGRAccountPreferences.h"

#include "preferences/LGRPreferences.h"
#include "foundation/QKLog.h"
#include "foundation/QKNSDateAdditions.h"
#include "foundation/QKUIIDAdditions.h"
#include "platform/LWClock.h"
#include "platform/LWPropertyList.h"

#include <algorithm>

namespace {

const QString kAccount = QStringLiteral("account");
const QString kAccountNumber = QStringLiteral("accountNumber");
const QString kTables = QStringLiteral("tables");
const QString kDisplayExpanded = QStringLiteral("displayExpanded");
const QString kLastEntryDate = QStringLiteral("lastEntryDate");
const QString kLastCheckNumber = QStringLiteral("lastCheckNumber");
const QString kCheckPrintingStartingCheckNumber = QStringLiteral("checkPrintingStartingCheckNumber");
const QString kScheduleReminderIntervalStyle = QStringLiteral("scheduleReminderIntervalStyle");
const QString kScheduleReminderLastReminderDate = QStringLiteral("scheduleReminderLastReminderDate");
const QString kDrawerPlaces = QStringLiteral("drawerPlaces");
const QString kDrawerPlaceFor = QStringLiteral("for");
const QString kDrawerPlaceWidth = QStringLiteral("width");
const QString kIdentifier = QStringLiteral("identifier");
const QString kSortDescending = QStringLiteral("sortDescending");
const QString kSelectedColumn = QStringLiteral("selectedColumn");
const QString kSelectedRow = QStringLiteral("selectedRow");
const QString kColumns = QStringLiteral("columns");
const QString kSelectedEntryIndex = QStringLiteral("selectedEntryIndex");
const QString kSelectedIdees = QStringLiteral("selectedIdees");

// Returns a reference to the static pointer, so the setter assigns the same slot the getter reads.
// The slot is null until a default has been set.
std::shared_ptr<LGRAccountPreferences>& defaultAccountRecord()
{
    static std::shared_ptr<LGRAccountPreferences> record;
    return record;
}

std::shared_ptr<LGRAccountPreferences>& defaultAllAccountsRecord()
{
    static std::shared_ptr<LGRAccountPreferences> record;
    return record;
}


// Saturates instead of wrapping, because converting an out-of-range double to int32_t is undefined
// in C++. 3000000000 gives 2147483647, and a fraction is cut toward zero, so 7.9 gives 7.
int32_t int32Value(const QVariant& number)
{
    const double value = number.toDouble();
    if (value >= 2147483647.0)
        return 2147483647;
    // The minimum is written as a subtraction because 2147483648 does not fit an int, so the
    // literal with a minus sign would have a wider type.
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int32_t>(value);
}

void logWrongAccountFormat(const QString& key)
{
    QKLog(QStringLiteral("%1 is in wrong format for account preferences").arg(key));
}

} // namespace

LGRAccountPreferences::LGRAccountPreferences()
{
    setDictionary(std::nullopt);
}

LGRAccountPreferences::LGRAccountPreferences(const std::optional<QVariantMap>& dictionary)
{
    // The new-record values go in first, so a key that is absent from the stored dictionary or
    // rejected while reading still has its default.
    setDictionary(std::nullopt);
    if (dictionary)
        readStoredDictionary(*dictionary);
}

void LGRAccountPreferences::setDefaultAccountPreferences(std::shared_ptr<LGRAccountPreferences> preferences)
{
    defaultAccountRecord() = std::move(preferences);
}

// Hands out the shared record itself, or null when none was set. A caller that wants to alter its
// own version should take copy() first, as changes made through this pointer are seen by every
// other holder.
std::shared_ptr<LGRAccountPreferences> LGRAccountPreferences::defaultAccountPreferences()
{
    return defaultAccountRecord();
}

void LGRAccountPreferences::setDefaultAllAccountsPreferences(std::shared_ptr<LGRAccountPreferences> preferences)
{
    defaultAllAccountsRecord() = std::move(preferences);
}

std::shared_ptr<LGRAccountPreferences> LGRAccountPreferences::defaultAllAccountsPreferences()
{
    return defaultAllAccountsRecord();
}

// Takes the first entry whose "for" text matches. Works on a plain dictionary, so it can be used
// on the document's stored record without building a preferences object.
int LGRAccountPreferences::drawerPlace(const QVariantMap& record, const QString& placeFor)
{
    for (const QVariant& kept : record.value(kDrawerPlaces).toList())
        if (kept.toMap().value(kDrawerPlaceFor).toString() == placeFor)
            return kept.toMap().value(kDrawerPlaceWidth).toInt();
    return -1;
}

void LGRAccountPreferences::keepDrawerPlace(QVariantMap& record, const QString& placeFor, int width)
{
    constexpr qsizetype placesKept = 24;
    QVariantList kept = record.value(kDrawerPlaces).toList();
    // Dropping the earlier entry for the same text before appending keeps one entry per text and
    // moves a renewed one to the newest end, away from the trimming below.
    kept.removeIf([&](const QVariant& one) { return one.toMap().value(kDrawerPlaceFor).toString() == placeFor; });
    kept.append(QVariantMap { { kDrawerPlaceFor, placeFor }, { kDrawerPlaceWidth, qint64(width) } });
    // Trims from the front, where the oldest entries are. With 24 kept and a new text, the list
    // grows to 25 and one goes; a renewed text leaves it at 24. The count is computed because a
    // stored list may be longer: 30 entries plus a new one lose 7.
    if (kept.size() > placesKept)
        kept.remove(0, kept.size() - placesKept);
    record.insert(kDrawerPlaces, kept);
}

// Each call draws a fresh random identity, so two new records differ in "account". The account
// number, the last reminder date and the divider places are left out, and their readers handle the
// absence. Integers are stored as qint64, as the setters do.
QVariantMap LGRAccountPreferences::newRecordDictionary()
{
    return {
        { kAccount, QKNSDataAdditions::dataWithUIID(LGRNewRandomIdee()) },
        { kTables, QVariantList() },
        { kDisplayExpanded, false },
        { kLastEntryDate, qint64(QKNSDateAdditions::dateNumber(LWClock::now())) },
        { kLastCheckNumber, qint64(0) },
        { kCheckPrintingStartingCheckNumber, qint64(100) },
        { kScheduleReminderIntervalStyle, qint64(1) },
    };
}

std::shared_ptr<LGRAccountPreferences> LGRAccountPreferences::copy() const
{
    // The new object's own default values are replaced as a whole by setDictionary, so a key this
    // record lacks is missing from the copy too.
    auto record = std::make_shared<LGRAccountPreferences>();
    // Containers are values, so the copy's tables and columns are its own.
    record->setDictionary(m_dictionary);
    return record;
}

// Plain keys are handled before tables. Both steps edit only `stored`; this record is const and
// stays as it is.
void LGRAccountPreferences::storeOwnedValues(
    QVariantMap& stored, const QStringList& keys, const QStringList& tableIdentifiers) const
{
    for (const QString& key : keys) {
        if (m_dictionary.contains(key))
            stored.insert(key, m_dictionary.value(key));
        else
            stored.remove(key);
    }
    // Returning here leaves the "tables" entry of `stored` untouched, and does not add one where
    // there was none.
    if (tableIdentifiers.isEmpty())
        return;
    // A table whose identifier is not text yields an empty string, so a number such as 5 is not
    // taken for the identifier "5".
    const auto identifierOf = [](const QVariant& table) {
        const QVariant identifier = table.toMap().value(kIdentifier);
        return identifier.typeId() == QMetaType::QString ? identifier.toString() : QString();
    };
    const QVariantList mine = tables();
    // This is a copy, so the replaced and appended tables reach `stored` only through the insert
    // after the loop. A missing or wrongly typed list starts out empty.
    QVariantList theirs = stored.value(kTables).toList();
    for (const QString& identifier : tableIdentifiers) {
        const auto own = std::find_if(
            mine.begin(), mine.end(), [&](const QVariant& table) { return identifierOf(table) == identifier; });
        if (own == mine.end())
            continue;
        // A match is overwritten in place, which keeps the order of the tables in `stored`; an
        // identifier new to it goes to the end.
        const auto at = std::find_if(
            theirs.begin(), theirs.end(), [&](const QVariant& table) { return identifierOf(table) == identifier; });
        if (at == theirs.end())
            theirs.append(*own);
        else
            *at = *own;
    }
    stored.insert(kTables, theirs);
}

// Establishes the rule the table methods build on: "tables" holds a list. No other key is checked
// here, which is why the number getters test the type of what they find and have a fallback.
void LGRAccountPreferences::setDictionary(const std::optional<QVariantMap>& dictionary)
{
    m_dictionary = dictionary ? *dictionary : newRecordDictionary();
    if (m_dictionary.value(kTables).typeId() != QMetaType::QVariantList)
        m_dictionary.insert(kTables, QVariantList());
}

void LGRAccountPreferences::setObjectForKey(const QVariant& value, const QString& key)
{
    // Refuses anything but a list for "tables". A null value is caught here as well, so the key
    // cannot be removed through this method, while a null for another key removes it.
    if (key == kTables && value.typeId() != QMetaType::QVariantList)
        return;
    if (value.isNull())
        m_dictionary.remove(key);
    else
        m_dictionary.insert(key, value);
}

void LGRAccountPreferences::setAccount(const UIID& idee)
{
    m_dictionary.insert(kAccount, QKNSDataAdditions::dataWithUIID(idee));
}

UIID LGRAccountPreferences::account() const
{
    const QVariant data = m_dictionary.value(kAccount);
    // Data of another type and bytes that asUIID cannot turn into an identity both fall through to
    // the null identity below.
    if (data.typeId() == QMetaType::QByteArray)
        if (const std::optional<UIID> idee = QKNSDataAdditions::asUIID(data.toByteArray()))
            return *idee;
    return LGRMakeIdee(QKNullCreator, 0);
}

// Building from a stored dictionary: each known key is taken when it is of the right kind; the rest is dropped.
void LGRAccountPreferences::readStoredDictionary(const QVariantMap& dictionary)
{
    // A missing or malformed account does not stop the reading. The record then keeps the random
    // identity from newRecordDictionary, so account() answers a fresh identity rather than the
    // null one. Wrong type and wrong length are logged alike.
    const QVariant account = dictionary.value(kAccount);
    if (account.typeId() == QMetaType::QByteArray && account.toByteArray().size() == 8)
        m_dictionary.insert(kAccount, account);
    else if (account.isValid())
        logWrongAccountFormat(kAccount);
    else
        QKLog(QStringLiteral("No Account defined for account preferences"));

    // New records have no account number, so a missing or non-numeric one simply leaves the key
    // absent, and nothing is logged.
    const QVariant accountNumber = dictionary.value(kAccountNumber);
    if (LWPropertyList::isNumberOrBoolean(accountNumber))
        m_dictionary.insert(kAccountNumber, qint64(int32Value(accountNumber)));

    // Tables are rebuilt through the setters instead of being copied, so unknown keys inside a
    // table are dropped. "tables" is empty at this point, and the first setter that accepts a
    // value for an identifier creates its record. Two stored tables with the same identifier
    // therefore merge, the later accepted values winning, and a table with no accepted value is
    // not recreated.
    const QVariant storedTables = dictionary.value(kTables);
    if (storedTables.typeId() == QMetaType::QVariantList) {
        for (const QVariant& element : storedTables.toList()) {
            if (element.typeId() != QMetaType::QVariantMap)
                continue;
            const QVariantMap table = element.toMap();
            const QVariant identifierValue = table.value(kIdentifier);
            // Without a nonempty identifier the setters have nothing to file the values under, so
            // the whole table is skipped.
            if (identifierValue.typeId() != QMetaType::QString || identifierValue.toString().isEmpty())
                continue;
            const QString identifier = identifierValue.toString();

            const QVariant columns = table.value(kColumns);
            if (columns.typeId() == QMetaType::QVariantList)
                setColumnsForTableIdentifier(columns.toList(), identifier);
            else if (columns.isValid())
                logWrongAccountFormat(kColumns);
            else
                QKLog(QStringLiteral("No columns defined for account preferences"));

            // The setters ignore negative numbers. A stored row of -1 thus leaves the new table's
            // own -1 in place, and a negative entry index leaves that key absent, which reads as
            // 0.
            const QVariant row = table.value(kSelectedRow);
            if (LWPropertyList::isNumberOrBoolean(row))
                setSelectedRowForTableIdentifier(int32Value(row), identifier);
            const QVariant entryIndex = table.value(kSelectedEntryIndex);
            if (LWPropertyList::isNumberOrBoolean(entryIndex))
                setSelectedEntryIndexForTableIdentifier(int32Value(entryIndex), identifier);
            // Elements that are not identities are dropped one at a time. A list with none left is
            // still kept as an empty selection, which differs from having no list at all.
            const QVariant idees = table.value(kSelectedIdees);
            if (idees.typeId() == QMetaType::QVariantList) {
                QList<UIID> list;
                for (const QVariant& data : idees.toList())
                    if (data.typeId() == QMetaType::QByteArray)
                        if (const std::optional<UIID> idee = QKNSDataAdditions::asUIID(data.toByteArray()))
                            list.append(*idee);
                setSelectedIdeesForTableIdentifier(list, identifier);
            }

            const QVariant column = table.value(kSelectedColumn);
            if (column.typeId() == QMetaType::QString)
                setSelectedColumnIdentifierForTableIdentifier(column.toString(), identifier);
            else if (column.isValid())
                logWrongAccountFormat(kSelectedColumn);
            else
                QKLog(QStringLiteral("No selectedColumn defined for account preferences"));

            // Accepts a boolean or a number and stores a true boolean: 0 becomes false, 1 or any
            // other nonzero number becomes true.
            const QVariant descending = table.value(kSortDescending);
            if (LWPropertyList::isNumberOrBoolean(descending))
                setSortDescendingForTableIdentifier(descending.toDouble() != 0.0, identifier);
            else if (descending.isValid())
                logWrongAccountFormat(kSortDescending);
            else
                QKLog(QStringLiteral("No sortDescending defined for account preferences"));
        }
    }

    const QVariant expanded = dictionary.value(kDisplayExpanded);
    if (LWPropertyList::isNumberOrBoolean(expanded))
        m_dictionary.insert(kDisplayExpanded, expanded.toDouble() != 0.0);
    // These keys have new-record values, so an absent or malformed one leaves today's date number,
    // 0 or 100 respectively. Only the malformed case is logged.
    for (const QString& key : { kLastEntryDate, kLastCheckNumber, kCheckPrintingStartingCheckNumber }) {
        const QVariant value = dictionary.value(key);
        if (LWPropertyList::isNumberOrBoolean(value))
            m_dictionary.insert(key, qint64(int32Value(value)));
        else if (value.isValid())
            logWrongAccountFormat(key);
    }

    // A numeric style is taken as it is, without checking that it is one of the known styles. One
    // of another type is treated like a missing one and goes through the conversion below.
    const QVariant style = dictionary.value(kScheduleReminderIntervalStyle);
    if (LWPropertyList::isNumberOrBoolean(style)) {
        m_dictionary.insert(kScheduleReminderIntervalStyle, qint64(int32Value(style)));
    } else {
        // Records from before the per-account setting follow the application-wide interval.
        switch (LGRPreferences::sharedPreferences()->scheduleReminderInterval()) {
        // The interval is in seconds: 3600 is the hour of style 3, 1800 the 30 minutes of style 2,
        // and 300 the 5 minutes of style 0.
        case 3600:
            setScheduleReminderIntervalStyle(3);
            break;
        case 1800:
            setScheduleReminderIntervalStyle(2);
            break;
        case 300:
            setScheduleReminderIntervalStyle(0);
            break;
        // Every other interval, 900 for example, becomes style 1, which is also the new-record
        // value.
        default:
            setScheduleReminderIntervalStyle(1);
            break;
        }
    }

    // Kept as a double and not passed through int32Value, which would cut off the fraction of a
    // second.
    const QVariant lastReminder = dictionary.value(kScheduleReminderLastReminderDate);
    if (LWPropertyList::isNumberOrBoolean(lastReminder))
        m_dictionary.insert(kScheduleReminderLastReminderDate, lastReminder.toDouble());

    // The register window's divider places (the all-accounts record's): each a width and what it was decided for.
    const QVariant places = dictionary.value(kDrawerPlaces);
    // Entries are checked one by one and rebuilt with just their two keys. A width of 0 or less is
    // dropped, so no width kept here can be mistaken for the -1 that drawerPlace gives for "none".
    // Order is preserved because keepDrawerPlace relies on the oldest being first.
    if (places.typeId() == QMetaType::QVariantList) {
        QVariantList kept;
        for (const QVariant& element : places.toList()) {
            const QVariantMap place = element.toMap();
            const QVariant placeFor = place.value(kDrawerPlaceFor);
            const QVariant width = place.value(kDrawerPlaceWidth);
            if (element.typeId() == QMetaType::QVariantMap && placeFor.typeId() == QMetaType::QString
                && LWPropertyList::isNumberOrBoolean(width) && int32Value(width) > 0)
                kept.append(QVariantMap { { kDrawerPlaceFor, placeFor }, { kDrawerPlaceWidth, qint64(int32Value(width)) } });
        }
        m_dictionary.insert(kDrawerPlaces, kept);
    } else if (places.isValid()) {
        logWrongAccountFormat(kDrawerPlaces);
    }
}

QVariantList LGRAccountPreferences::tables() const
{
    return m_dictionary.value(kTables).toList();
}

// Linear search that takes the first match. An unknown identifier is added with the values of a
// new table, so the result is a valid index for any nonempty identifier.
qsizetype LGRAccountPreferences::tableIndex(const QString& tableIdentifier)
{
    if (tableIdentifier.isEmpty())
        return -1;
    const QVariantList list = tables();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QVariant identifier = list.at(i).toMap().value(kIdentifier);
        if (identifier.typeId() == QMetaType::QString && identifier.toString() == tableIdentifier)
            return i;
    }
    // `list` was taken before the append, so its size is the index of the added table: with three
    // tables before, the new one is at 3.
    newTableWithIdentifier(tableIdentifier);
    return list.size();
}

std::optional<QVariantMap> LGRAccountPreferences::tableWithIdentifier(const QString& tableIdentifier)
{
    const qsizetype index = tableIndex(tableIdentifier);
    if (index < 0)
        return std::nullopt;
    // The list is fetched only after tableIndex, which may just have appended the table being
    // asked for.
    return tables().at(index).toMap();
}

// Appends without looking for an existing record. tableIndex calls it only after its search has
// failed; a second record with the same identifier would stay hidden behind the first. The entry
// index and the selected identities are not given starting values, so they count as absent.
QVariantMap LGRAccountPreferences::newTableWithIdentifier(const QString& tableIdentifier)
{
    const QVariantMap table {
        { kIdentifier, tableIdentifier },
        { kSortDescending, false },
        { kSelectedColumn, QStringLiteral("") },
        { kSelectedRow, qint64(-1) },
        { kColumns, QVariantList() },
    };
    QVariantList list = tables();
    list.append(table);
    m_dictionary.insert(kTables, list);
    return table;
}

// Gives an invalid QVariant both for an empty identifier and for a key the table lacks, so callers
// test the type before trusting the value.
QVariant LGRAccountPreferences::tableValue(const QString& tableIdentifier, const QString& key)
{
    const std::optional<QVariantMap> table = tableWithIdentifier(tableIdentifier);
    return table ? table->value(key) : QVariant();
}

// The single route by which the setters change a table. It copies the list and the table, edits
// the copy and puts both back; leaving out either write would lose the change.
void LGRAccountPreferences::setTableValue(const QString& tableIdentifier, const QString& key, const QVariant& value)
{
    const qsizetype index = tableIndex(tableIdentifier);
    if (index < 0)
        return;
    QVariantList list = tables();
    QVariantMap table = list.at(index).toMap();
    // A null value removes the key, which lets a setter return a table to the state of having no
    // such value.
    if (value.isNull())
        table.remove(key);
    else
        table.insert(key, value);
    list[index] = table;
    m_dictionary.insert(kTables, list);
}

// A table created by this very call answers an empty list. None comes back for an empty table
// identifier or when "columns" holds something other than a list.
std::optional<QVariantList> LGRAccountPreferences::columnsForTableIdentifier(const QString& tableIdentifier)
{
    const QVariant columns = tableValue(tableIdentifier, kColumns);
    if (columns.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return columns.toList();
}

std::optional<QVariantMap> LGRAccountPreferences::columnWithIdentifierForTableIdentifier(
    const QString& columnIdentifier, const QString& tableIdentifier)
{
    if (columnIdentifier.isNull() || tableIdentifier.isEmpty())
        return std::nullopt;
    const std::optional<QVariantList> columns = columnsForTableIdentifier(tableIdentifier);
    if (!columns)
        return std::nullopt;
    for (const QVariant& column : *columns) {
        const QVariantMap record = column.toMap();
        const QVariant identifier = record.value(kIdentifier);
        // The type test comes first because toString() would turn a numeric identifier 5 into "5"
        // and match it by accident.
        if (identifier.typeId() == QMetaType::QString && identifier.toString() == columnIdentifier)
            return record;
    }
    return std::nullopt;
}

void LGRAccountPreferences::setColumnsForTableIdentifier(const QVariantList& columns, const QString& tableIdentifier)
{
    setTableValue(tableIdentifier, kColumns, columns);
}

QString LGRAccountPreferences::selectedColumnIdentifierForTableIdentifier(const QString& tableIdentifier)
{
    if (tableIdentifier.isEmpty())
        return QStringLiteral("");
    const QVariant column = tableValue(tableIdentifier, kSelectedColumn);
    // The fallback text is empty but not null, so it can be passed back to the setter, which
    // ignores null texts.
    return column.typeId() == QMetaType::QString ? column.toString() : QStringLiteral("");
}

void LGRAccountPreferences::setSelectedColumnIdentifierForTableIdentifier(
    const QString& columnIdentifier, const QString& tableIdentifier)
{
    if (columnIdentifier.isNull() || tableIdentifier.isEmpty())
        return;
    setTableValue(tableIdentifier, kSelectedColumn, columnIdentifier);
}

bool LGRAccountPreferences::sortDescendingForTableIdentifier(const QString& tableIdentifier)
{
    if (tableIdentifier.isEmpty())
        return false;
    // An absent value converts to false, the same as the starting value of a new table.
    return tableValue(tableIdentifier, kSortDescending).toBool();
}

void LGRAccountPreferences::setSortDescendingForTableIdentifier(bool sortDescending, const QString& tableIdentifier)
{
    setTableValue(tableIdentifier, kSortDescending, sortDescending);
}

int32_t LGRAccountPreferences::selectedRowForTableIdentifier(const QString& tableIdentifier)
{
    if (tableIdentifier.isEmpty())
        return -1;
    const QVariant row = tableValue(tableIdentifier, kSelectedRow);
    // The type test matters: an absent value would convert to 0, and that is a real row, not "no
    // selection".
    return LWPropertyList::isNumberOrBoolean(row) ? int32Value(row) : -1;
}

void LGRAccountPreferences::setSelectedRowForTableIdentifier(int32_t row, const QString& tableIdentifier)
{
    // Since negative rows are refused, passing -1 does not clear a selection: after row 4 has been
    // kept, the table still answers 4.
    if (row < 0 || tableIdentifier.isEmpty())
        return;
    setTableValue(tableIdentifier, kSelectedRow, qint64(row));
}

int32_t LGRAccountPreferences::selectedEntryIndexForTableIdentifier(const QString& tableIdentifier)
{
    if (tableIdentifier.isEmpty())
        return -1;
    const QVariant index = tableValue(tableIdentifier, kSelectedEntryIndex);
    // New tables carry no entry index, so an untouched table answers 0 here, whereas its selected
    // row answers -1.
    return LWPropertyList::isNumberOrBoolean(index) ? int32Value(index) : 0;
}

void LGRAccountPreferences::setSelectedEntryIndexForTableIdentifier(int32_t index, const QString& tableIdentifier)
{
    if (index < 0 || tableIdentifier.isEmpty())
        return;
    setTableValue(tableIdentifier, kSelectedEntryIndex, qint64(index));
}

// Tells two states apart: none when the table has no list, and an empty list when a selection was
// kept but holds no readable identity.
std::optional<QList<UIID>> LGRAccountPreferences::selectedIdeesForTableIdentifier(const QString& tableIdentifier)
{
    const QVariant stored = tableValue(tableIdentifier, kSelectedIdees);
    if (stored.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QList<UIID> idees;
    for (const QVariant& data : stored.toList())
        if (data.typeId() == QMetaType::QByteArray)
            if (const std::optional<UIID> idee = QKNSDataAdditions::asUIID(data.toByteArray()))
                idees.append(*idee);
    return idees;
}

void LGRAccountPreferences::setSelectedIdeesForTableIdentifier(
    const std::optional<QList<UIID>>& idees, const QString& tableIdentifier)
{
    if (!idees) {
        // The null QVariant makes setTableValue remove the key, so the getter answers none again.
        // An empty list takes the other path and is stored as such.
        setTableValue(tableIdentifier, kSelectedIdees, QVariant());
        return;
    }
    QVariantList list;
    for (const UIID& idee : *idees)
        list.append(QKNSDataAdditions::dataWithUIID(idee));
    setTableValue(tableIdentifier, kSelectedIdees, list);
}

void LGRAccountPreferences::setSelectedColumnIdentifierSortDescendingSelectedRowColumnsForTableIdentifier(
    const QString& columnIdentifier, bool sortDescending, int32_t row, const QVariantList& columns,
    const QString& tableIdentifier)
{
    if (tableIdentifier.isEmpty())
        return;
    // Each value goes through its own setter, so refusals apply separately. With a null column
    // identifier and row -1, the direction and columns still change while the sort column and row
    // stay as they were.
    setSortDescendingForTableIdentifier(sortDescending, tableIdentifier);
    setSelectedColumnIdentifierForTableIdentifier(columnIdentifier, tableIdentifier);
    setSelectedRowForTableIdentifier(row, tableIdentifier);
    setColumnsForTableIdentifier(columns, tableIdentifier);
}

void LGRAccountPreferences::setSelectedColumnIdentifierSortDescendingSelectedEntryIndexColumnsForTableIdentifier(
    const QString& columnIdentifier, bool sortDescending, int32_t index, const QVariantList& columns,
    const QString& tableIdentifier)
{
    if (tableIdentifier.isEmpty())
        return;
    setSortDescendingForTableIdentifier(sortDescending, tableIdentifier);
    setSelectedColumnIdentifierForTableIdentifier(columnIdentifier, tableIdentifier);
    // Differs from the row variant only here: the entry index is set and the table's selected row
    // is left alone.
    setSelectedEntryIndexForTableIdentifier(index, tableIdentifier);
    setColumnsForTableIdentifier(columns, tableIdentifier);
}

bool LGRAccountPreferences::displayExpanded() const
{
    return m_dictionary.value(kDisplayExpanded).toBool();
}

void LGRAccountPreferences::setDisplayExpanded(bool expanded)
{
    m_dictionary.insert(kDisplayExpanded, expanded);
}

int32_t LGRAccountPreferences::checkPrintingStartingCheckNumber() const
{
    const QVariant number = m_dictionary.value(kCheckPrintingStartingCheckNumber);
    // The fallback matches the number in newRecordDictionary; the two need to change together for
    // absent and new to read alike.
    return LWPropertyList::isNumberOrBoolean(number) ? int32Value(number) : 100;
}

void LGRAccountPreferences::setCheckPrintingStartingCheckNumber(int32_t number)
{
    m_dictionary.insert(kCheckPrintingStartingCheckNumber, qint64(number));
}

int32_t LGRAccountPreferences::scheduleReminderIntervalStyle() const
{
    const QVariant style = m_dictionary.value(kScheduleReminderIntervalStyle);
    // The fallback of 0 differs from the 1 of new records. It shows only where the key is missing
    // or not a number, as after setDictionary with a dictionary lacking it, because both
    // constructors fill it in.
    return LWPropertyList::isNumberOrBoolean(style) ? int32Value(style) : 0;
}

void LGRAccountPreferences::setScheduleReminderIntervalStyle(int32_t style)
{
    m_dictionary.insert(kScheduleReminderIntervalStyle, qint64(style));
}

QDateTime LGRAccountPreferences::scheduleReminderLastReminderDate() const
{
    const QVariant seconds = m_dictionary.value(kScheduleReminderLastReminderDate);
    // Rounds to whole milliseconds, since a double product can land just below the intended number
    // and truncation would lose one. 86400.25 seconds becomes 86400250 ms, a quarter second into
    // 2001-01-02 UTC.
    return LWClock::referenceDate().addMSecs(LWPropertyList::isNumberOrBoolean(seconds) ? qRound64(seconds.toDouble() * 1000.0) : 0);
}

void LGRAccountPreferences::setScheduleReminderLastReminderDate(const QDateTime& date)
{
    // Dividing by 1000.0 keeps the milliseconds: 1500 ms is stored as 1.5. Dates before the
    // reference date give negative seconds, which read back correctly.
    const double seconds = date.isValid() ? LWClock::referenceDate().msecsTo(date) / 1000.0 : 0.0;
    m_dictionary.insert(kScheduleReminderLastReminderDate, seconds);
}
