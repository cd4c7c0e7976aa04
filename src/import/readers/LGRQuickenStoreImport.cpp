/*
 * Opens a Quicken store read-only, from a path or a memory image, and turns it into accounts with
 * their entries plus a list of category names. parse() loads the accounts, then the category tree,
 * then walks each account's transactions; split lines take their category names from the loaded
 * tree, so that order matters. Derived classes supply the queries and the payee lookup. Accounts
 * and categories are read once and kept for the reader's life. Row callbacks return false to stop
 * a walk, and that false travels up to parse(), which then returns an empty map.
 */
#include "import/readers/LGRQuickenStoreImport.h"

#include "foundation/QKLog.h"
#include "foundation/QKNSDateAdditions.h"
#include "foundation/QKNSStringAdditions.h"
#include "foundation/QKSQLite3.h"
#include "foundation/QKStringEncodings.h"
#include "platform/LWClock.h"

#include <QFileInfo>

namespace K = LGRImportKeys;

namespace {

// A hostile store may nest its categories without end or in a circle; no real one comes near this.
constexpr int maximumCategoryDepth = 64;

} // namespace

// Closing also frees the copy of a memory image, which SQLite owns once openImage() has handed it
// over.
LGRQuickenStoreImport::~LGRQuickenStoreImport()
{
    if (m_db)
        QKsqlite3_close(m_db);
}

// A document that is a folder keeps its database in a file named "data" inside it; a plain file is
// taken as the database itself. Whether the file exists shows only on opening.
QString LGRQuickenStoreImport::storePathForFile(const QString& path)
{
    return QFileInfo(path).isDir() ? path + QStringLiteral("/data") : path;
}

QStringList LGRQuickenStoreImport::packageExtensions()
{
    return { QStringLiteral("quicken"), QStringLiteral("quicken2015"), QStringLiteral("quicken2016"),
        QStringLiteral("quicken2017"), QStringLiteral("quickendata"), QStringLiteral("quickenessentials") };
}

// Expects a reader with no database open yet, as m_db is overwritten.
bool LGRQuickenStoreImport::openFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray store = storePathForFile(path).toUtf8();
    if (QKsqlite3_open_v2_andAddError(store.constData(), &m_db, SQLITE_OPEN_READONLY) != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails, and it must be closed. Clearing
        // the pointer keeps the destructor from closing it a second time.
        QKsqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    return configureDatabase();
}

// The image is copied, so the caller's bytes need not outlive the call. On the later failures m_db
// stays open and the destructor closes it.
bool LGRQuickenStoreImport::openImage(const QByteArray& image)
{
    if (QKsqlite3_open_v2_andAddError(":memory:", &m_db, SQLITE_OPEN_READWRITE) != SQLITE_OK) {
        QKsqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // The memory must come from SQLite's allocator because SQLite will free it. At least one byte
    // is asked for, since a request for 0 returns null and would look like a lack of memory.
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(sqlite3_uint64(std::max<qsizetype>(image.size(), 1))));
    if (!copy)
        return false;
    std::memcpy(copy, image.constData(), size_t(image.size()));
    // With FREEONCLOSE, SQLite frees the copy even when this call fails, so the error branch must
    // not free it again.
    const int result = sqlite3_deserialize(m_db, "main", copy, image.size(), image.size(),
        SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
    if (result != SQLITE_OK) {
        QKsqlite3_addErrorNamed("unableToOpenDatabase", m_db, "sqlite3_deserialize");
        return false;
    }
    return configureDatabase();
}

bool LGRQuickenStoreImport::configureDatabase()
{
    // Nothing the file defines may call a function with side effects, and nothing may be written even by mistake.
    return QKsqlite3_exec_andAddError(m_db, "PRAGMA trusted_schema=OFF") == SQLITE_OK
        && QKsqlite3_exec_andAddError(m_db, "PRAGMA query_only=ON") == SQLITE_OK;
}

// Gives none for NULL and for a column that columnIndex() did not find (-1), while an empty text
// is returned as an empty string. Callers use the difference to leave a key out of an entry.
std::optional<QString> LGRQuickenStoreImport::textColumn(const QKStatement& row, int index)
{
    if (index < 0 || sqlite3_column_type(row.get(), index) == SQLITE_NULL)
        return std::nullopt;
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row.get(), index));
    const QByteArray data(bytes ? bytes : "", sqlite3_column_bytes(row.get(), index));
    return QKStringEncodings::stringWithDataEncoding(data, QKUTF8StringEncoding);
}

int LGRQuickenStoreImport::columnIndex(const QKStatement& row, const char* name)
{
    const int64_t index = QKsqlite3_columnIndexNamed(row.get(), name);
    return index == QKNotFound ? -1 : int(index);
}

// Steps to the end of the result. A callback returning false stops the walk and is reported just
// like a failed step, so a callback that merely wants to skip a row must return true. Parameters
// must be bound beforehand, and a statement used again must first be reset by the caller.
bool LGRQuickenStoreImport::eachRow(QKStatement& statement, const std::function<bool(const QKStatement&)>& row)
{
    if (!statement.isValid())
        return false;
    while (true) {
        const int result = statement.step();
        if (result == SQLITE_DONE)
            return true;
        if (result != SQLITE_ROW || !row(statement))
            return false;
    }
}

// Expects the number in column 0 and the name in column 1. Rows without a name are skipped, and
// repeated numbers are kept in query order.
bool LGRQuickenStoreImport::readPairs(const char* sql, QList<std::pair<int32_t, QString>>* pairs)
{
    QKStatement statement(m_db, sql);
    return eachRow(statement, [&](const QKStatement& row) {
        if (const std::optional<QString> name = textColumn(row, 1))
            *pairs << std::pair { sqlite3_column_int(row.get(), 0), *name };
        return true;
    });
}

// The first name for a number wins: rows (3, "A") and (3, "B") give 3 → "A". The cache is filled
// only after a complete read, so a failure leaves it unset and the next call tries again. On
// success it is engaged, which callers rely on when they dereference it.
bool LGRQuickenStoreImport::readNames(const char* sql, std::optional<QHash<int32_t, QString>>& cache)
{
    if (cache)
        return true;
    QList<std::pair<int32_t, QString>> pairs;
    if (!readPairs(sql, &pairs))
        return false;
    QHash<int32_t, QString> names;
    for (const auto& [number, name] : pairs)
        if (!names.contains(number))
            names.insert(number, name);
    cache = names;
    return true;
}

// Follows a link from one table into names already read: with 7 → "Rent" in `names`, a row (2, 7)
// gives 2 → "Rent". A row linking to an unknown number is left out, so looking it up later finds
// nothing.
bool LGRQuickenStoreImport::readLinkedNames(
    const char* sql, const QHash<int32_t, QString>& names, std::optional<QHash<int32_t, QString>>& cache)
{
    if (cache)
        return true;
    QHash<int32_t, QString> linked;
    QKStatement statement(m_db, sql);
    if (!eachRow(statement, [&](const QKStatement& row) {
            const int32_t number = sqlite3_column_int(row.get(), 0);
            const auto name = names.constFind(sqlite3_column_int(row.get(), 1));
            if (name != names.constEnd() && !linked.contains(number))
                linked.insert(number, *name);
            return true;
        }))
        return false;
    cache = linked;
    return true;
}

// Maps each bank payee to the name of the user payee it is an alias of, and to its own name only
// when no such user payee exists. With alias 9 named "Grocer", a row (4, 9, "GROCER 0123") gives 4
// → "Grocer".
bool LGRQuickenStoreImport::readFIPayees(std::optional<QHash<int32_t, QString>>& cache)
{
    if (cache)
        return true;
    QHash<int32_t, QString> names;
    QKStatement payees(m_db, "SELECT Z_PK,ZALIAS,ZNAME FROM ZFIPAYEE");
    QKStatement alias(m_db, "SELECT ZNAME FROM ZUSERPAYEE WHERE Z_PK=?");
    if (!alias.isValid())
        return false;
    const bool ok = eachRow(payees, [&](const QKStatement& row) {
        alias.reset();
        alias.bindInt(1, sqlite3_column_int(row.get(), 1));
        const int result = alias.step();
        // SQLITE_DONE only means that the alias number matches no payee; other results besides a
        // row are real failures and end the read.
        if (result != SQLITE_ROW && result != SQLITE_DONE)
            return false;
        const std::optional<QString> name = result == SQLITE_ROW ? textColumn(alias, 0) : textColumn(row, 2);
        const int32_t number = sqlite3_column_int(row.get(), 0);
        if (name && !names.contains(number))
            names.insert(number, *name);
        return true;
    });
    if (!ok)
        return false;
    cache = names;
    return true;
}

bool LGRQuickenStoreImport::readAccounts()
{
    if (m_accounts)
        return true;
    QList<std::pair<int32_t, QString>> accounts;
    if (!readPairs("SELECT Z_PK,ZNAME FROM ZACCOUNT", &accounts))
        return false;
    m_accounts = accounts;
    return true;
}

// Lists each category directly before its descendants, depth first, under its full path.
bool LGRQuickenStoreImport::readCategories()
{
    if (m_categories)
        return true;
    // Engaged before the walk because readChildCategories() appends to it. It is reset on failure,
    // as a partial list would otherwise pass for a complete one on the next call.
    m_categories.emplace();
    QSet<int32_t> visited;
    QKStatement statement(m_db, topCategoriesSQL().constData());
    QList<std::pair<int32_t, QString>> top;
    bool ok = eachRow(statement, [&](const QKStatement& row) {
        if (const std::optional<QString> name = textColumn(row, 1))
            top << std::pair { sqlite3_column_int(row.get(), 0), *name };
        return true;
    });
    for (const auto& [number, name] : top) {
        if (!ok)
            break;
        if (visited.contains(number))
            continue;
        visited.insert(number);
        *m_categories << std::pair { number, name };
        ok = readChildCategories(number, name, visited, 1);
    }
    if (!ok) {
        m_categories.reset();
        return false;
    }
    // The list keeps the order for categories(); this table serves the lookup by number for each
    // split line.
    for (const auto& [number, name] : *m_categories)
        if (!m_categoryNames.contains(number))
            m_categoryNames.insert(number, name);
    return true;
}

// Builds full names on the way down: "Auto" with child "Fuel" gives "Auto:Fuel", and its child
// "Diesel" gives "Auto:Fuel:Diesel". Top categories call it with depth 1. Below the depth limit,
// categories are left out without failing the read.
bool LGRQuickenStoreImport::readChildCategories(int32_t parent, const QString& parentName, QSet<int32_t>& visited, int depth)
{
    if (depth > maximumCategoryDepth)
        return true;
    QKStatement statement(m_db, childCategoriesSQL().constData());
    if (!statement.isValid())
        return false;
    statement.bindInt(1, parent);
    QList<std::pair<int32_t, QString>> children;
    if (!eachRow(statement, [&](const QKStatement& row) {
            if (const std::optional<QString> name = textColumn(row, 1))
                children << std::pair { sqlite3_column_int(row.get(), 0), parentName + u':' + *name };
            return true;
        }))
        return false;
    // The rows are already collected, so the statement is released before descending; otherwise
    // each level of the recursion would hold one open.
    statement.finalize();
    for (const auto& [number, name] : children) {
        // A category reached twice (a circle in a damaged store) is listed once.
        if (visited.contains(number))
            continue;
        visited.insert(number);
        *m_categories << std::pair { number, name };
        if (!readChildCategories(number, name, visited, depth + 1))
            return false;
    }
    return true;
}

// None means the accounts could not be read, an empty list that there are no named ones. It needs
// no earlier parse().
std::optional<QStringList> LGRQuickenStoreImport::accountNames()
{
    if (!m_db || !readAccounts())
        return std::nullopt;
    QStringList names;
    for (const auto& account : *m_accounts)
        names << account.second;
    return names;
}

// Empty until readCategories() has succeeded, since this method does not load anything itself.
QStringList LGRQuickenStoreImport::categories() const
{
    QStringList names;
    if (m_categories)
        for (const auto& category : *m_categories)
            names << category.second;
    return names;
}

// The statement is prepared once per account and reused for each transaction, so it must be reset
// before the new number is bound. A line with an unknown category keeps its note and amount and
// just lacks the category key.
bool LGRQuickenStoreImport::splitsForTransaction(QKStatement& statement, int32_t transaction, QVariantList* splits)
{
    statement.reset();
    statement.bindInt(1, transaction);
    return eachRow(statement, [&](const QKStatement& row) {
        QVariantMap split;
        const int32_t tag = sqlite3_column_int(row.get(), 0);
        if (const auto it = m_categoryNames.constFind(tag); it != m_categoryNames.constEnd())
            split[K::category] = *it;
        else if (logsCategoryMisses())
            QKLog(QStringLiteral("category miss:  %1").arg(tag));
        if (const std::optional<QString> note = textColumn(row, 1))
            split[K::description] = *note;
        split[K::amount] = sqlite3_column_double(row.get(), 2);
        *splits << split;
        return true;
    });
}

// Needs m_categoryNames filled, or splits would come out without categories. A failure in a row's
// splits or payee ends the whole account.
bool LGRQuickenStoreImport::entriesForAccountNumber(int32_t account, QVariantList* entries)
{
    QKStatement statement(m_db, transactionsSQL().constData());
    QKStatement splitStatement(m_db,
        "SELECT ZCATEGORYTAG,ZNOTE,ZAMOUNT FROM ZCASHFLOWTRANSACTIONENTRY WHERE ZPARENT=? ORDER BY ZSEQUENCENUMBER ASC");
    if (!statement.isValid() || !splitStatement.isValid())
        return false;
    statement.bindInt(1, account);
    // Positions are looked up by name because the column list differs between the derived classes'
    // queries and versions.
    const int pk = columnIndex(statement, "Z_PK");
    const int date = columnIndex(statement, "ZENTEREDDATE");
    const int amountColumn = columnIndex(statement, "ZAMOUNT");
    const int note = columnIndex(statement, "ZNOTE");
    const int reconcile = columnIndex(statement, "ZRECONCILESTATUS");
    const int checkNumber = columnIndex(statement, "ZCHECKNUMBER");
    const int created = columnIndex(statement, createdDateColumn());
    return eachRow(statement, [&](const QKStatement& row) {
        QVariantList splits;
        if (!splitsForTransaction(splitStatement, sqlite3_column_int(row.get(), pk), &splits))
            return false;
        QVariantMap entry;
        // The store counts seconds from the reference date. The day is taken in local time, so a
        // moment near midnight can fall on different days in different time zones.
        const QDateTime entered = LWClock::referenceDate().addSecs(sqlite3_column_int(row.get(), date));
        entry[K::date] = QKNSDateAdditions::dateNumber(entered.toLocalTime());
        const double amount = sqlite3_column_double(row.get(), amountColumn);
        entry[K::amount] = amount;
        entry[K::isDeposit] = LGRImportSupport::isDepositAmount(amount, importZeroAmountsAsDeposits());
        std::optional<QString> payee;
        if (!payeeOfRow(row, &payee))
            return false;
        if (payee)
            entry[K::toFrom] = *payee;
        if (const std::optional<QString> text = textColumn(row, note))
            entry[K::description] = *text;
        entry[K::cleared] = sqlite3_column_int(row.get(), reconcile) > 0;
        // NULL and text that does not start with a number both read as 0, so such entries get no
        // number.
        if (const int32_t number = sqlite3_column_int(row.get(), checkNumber); number > 0)
            entry[K::number] = number;
        entry[QStringLiteral("createdDate")] = sqlite3_column_double(row.get(), created);
        // A single line is no real split: its category moves to the entry, and its own note and
        // amount are not used. Two or more lines are kept as splits if they can be fitted to the
        // amount.
        if (splits.size() == 1) {
            if (splits.first().toMap().contains(K::category))
                entry[K::category] = splits.first().toMap().value(K::category);
        } else if (splits.size() > 1 && LGRImportSupport::fitSplitsToAmount(splits, amount)) {
            // Lines that add up to neither the amount nor its negation are left out, as a QIF entry's are.
            entry[K::splits] = splits;
        }
        entry[K::version] = identificationVersion();
        // The digest must come last, since its text is built from the keys set so far, the version
        // included. Setting another key above this line changes the digest of the same
        // transaction.
        entry[K::digest] = QKNSStringAdditions::SHA1(entryDigestText(entry));
        *entries << entry;
        return true;
    });
}

// Joins the values with commas in the order of their keys, ignoring letter case, so the text does
// not depend on the order in which keys were set. Numbers and booleans get five decimals:
// {"amount": -12.5, "cleared": true} gives "-12.50000,1.00000". Values of other types, such as the
// list of splits, add only their comma. A change to this format changes the digests.
QString LGRQuickenStoreImport::entryDigestText(const QVariantMap& entry)
{
    QStringList keys = entry.keys();
    std::sort(keys.begin(), keys.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QString text;
    for (const QString& key : keys) {
        const QVariant value = entry.value(key);
        switch (value.typeId()) {
        case QMetaType::QString: text += value.toString(); break;
        case QMetaType::Bool: text += value.toBool() ? QStringLiteral("1.00000") : QStringLiteral("0.00000"); break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double: text += QString::number(value.toDouble(), 'f', 5); break;
        default: break;
        }
        text += u',';
    }
    text.chop(1);
    return text;
}

QVariantMap LGRQuickenStoreImport::parse()
{
    QElapsedTimer timer;
    timer.start();
    // Set before any work so that every early return reports failure; only the end of a complete
    // parse clears it.
    m_parseFailed = true;
    if (!m_db || !readAccounts() || !readCategories())
        return {};
    QVariantMap result;
    QVariantList accounts;
    for (const auto& [number, name] : *m_accounts) {
        QVariantList entries;
        // One unreadable account discards the whole result, so a caller never receives part of a
        // document as if it were all of it.
        if (!entriesForAccountNumber(number, &entries))
            return {};
        accounts << QVariantMap { { K::name, name }, { K::entries, entries } };
    }
    // The accounts key is absent when there are no accounts, while the categories key is set even
    // for an empty list.
    if (!accounts.isEmpty())
        result[K::accounts] = accounts;
    result[K::categories] = categories();
    m_parseFailed = false;
    LGRImportSupport::logTimeToParse(timer);
    return result;
}
