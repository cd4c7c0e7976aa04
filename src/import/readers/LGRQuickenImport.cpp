/*
 * Supplies the parts of reading a Quicken for Mac store that depend on the program's version.
 * Opening reads the version that last opened the store; it then decides which transaction columns
 * are selected and which payee tables are consulted, so it must be known before the first query is
 * built. Payee tables are read when a row first needs them and kept in optionals, where an engaged
 * but empty table means "already read". A failed payee query returns false, which ends the base
 * class's walk over the transactions.
 */
#include "import/readers/LGRQuickenImport.h"

#include "foundation/QKLog.h"
#include "foundation/QKSQLite3.h"
#include "platform/LWPropertyList.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// transactionsSQL() and payeeOfRow() must split at the same two versions: the latter looks up
// columns by name, and they are there only if the former selected them.
const QKOperatingSystemVersionRecord version5_12 = QKMakeOperatingSystemVersion(5, 12, 0);
const QKOperatingSystemVersionRecord version5_14 = QKMakeOperatingSystemVersion(5, 14, 0);

} // namespace

// The store must be open before finishOpening() queries it. If either step fails, the reader is
// destroyed and the base destructor closes what was opened.
std::unique_ptr<LGRQuickenImport> LGRQuickenImport::importWithFile(const QString& path)
{
    std::unique_ptr<LGRQuickenImport> reader(new LGRQuickenImport);
    if (!reader->openFile(path) || !reader->finishOpening(path))
        return nullptr;
    reader->setSourceName(QFileInfo(path).fileName());
    return reader;
}

std::unique_ptr<LGRQuickenImport> LGRQuickenImport::importWithStoreImage(const QByteArray& image)
{
    std::unique_ptr<LGRQuickenImport> reader(new LGRQuickenImport);
    if (!reader->openImage(image) || !reader->finishOpening(QString()))
        return nullptr;
    return reader;
}

// An untested version is only logged, never refused. `path` serves the log line alone, so an image
// can pass an empty one.
bool LGRQuickenImport::finishOpening(const QString& path)
{
    m_lastAppVersion = lastAppVersionForDatabase(database());
    if (!testedAgainstLastAppVersion(m_lastAppVersion)) {
        QKLog(QStringLiteral("The last version of Quicken to open \"%1\" was %2, a version %3 has not been tested with.  "
                             "If importing does not work, please write to the support address in the Help menu.")
                  .arg(QFileInfo(path).fileName(), QKVersionString(m_lastAppVersion),
                      QCoreApplication::applicationName()));
    }
    return true;
}

// Looks in the first metadata row for a property list and takes the version from its
// "LastOpenedAppInfo" dictionary. A missing key or a value of another type leaves the default
// record, since toMap() of anything else is an empty map.
QKOperatingSystemVersionRecord LGRQuickenImport::lastAppVersionForDatabase(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    const char* sql = "SELECT Z_PLIST FROM Z_METADATA";
    if (QKsqlite3_prepare_v2_andAddError(db, sql, -1, &statement) != SQLITE_OK)
        return {};
    QKOperatingSystemVersionRecord version;
    const int result = sqlite3_step(statement);
    if (result == SQLITE_ROW && sqlite3_column_type(statement, 0) == SQLITE_BLOB) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
        const QByteArray blob(bytes ? bytes : "", sqlite3_column_bytes(statement, 0));
        if (const std::optional<QVariant> plist = LWPropertyList::readData(blob)) {
            const QVariant info = plist->toMap().value(QStringLiteral("LastOpenedAppInfo"));
            const QVariant text = info.toMap().value(QStringLiteral("CFBundleShortVersionString"));
            if (text.typeId() == QMetaType::QString)
                version = QKVersionFromString(text.toString());
        }
    } else if (result != SQLITE_DONE) {
        QKsqlite3_addErrorNamed("unableToStepDatabaseStatement", db, sql);
    }
    QKsqlite3_finalize(statement);
    return version;
}

// The limit is inclusive: 6.5.1 passes, 6.5.2 does not.
bool LGRQuickenImport::testedAgainstLastAppVersion(const QKOperatingSystemVersionRecord& version)
{
    return QKOperatingSystemVersionIsAtMost(version, QKMakeOperatingSystemVersion(6, 5, 1));
}

// SQLite refuses to prepare a query naming a column the table lacks, hence three lists: 5.11 gets
// ZFIPAYEE, 5.13 neither payee fallback, 5.14 the two payment columns. The base class finds
// columns by name, so their order is free, but those it reads must stay in each list.
QByteArray LGRQuickenImport::transactionsSQL() const
{
    if (QKOperatingSystemVersionIsBelow(m_lastAppVersion, version5_12))
        return "SELECT Z_PK,ZENTEREDDATE,ZAMOUNT,ZUSERPAYEE,ZFIPAYEE,ZNOTE,ZRECONCILESTATUS,ZCHECKNUMBER,"
               "ZCREATIONTIMESTAMP FROM ZTRANSACTION WHERE ZACCOUNT=? ORDER BY ZCREATIONTIMESTAMP ASC";
    if (QKOperatingSystemVersionIsBelow(m_lastAppVersion, version5_14))
        return "SELECT Z_PK,ZENTEREDDATE,ZAMOUNT,ZUSERPAYEE,ZNOTE,ZRECONCILESTATUS,ZCHECKNUMBER,ZCREATIONTIMESTAMP "
               "FROM ZTRANSACTION WHERE ZACCOUNT=? ORDER BY ZCREATIONTIMESTAMP ASC";
    return "SELECT Z_PK,ZENTEREDDATE,ZAMOUNT,ZUSERPAYEE,ZCHECKPAYCHECK,ZQUICKPAYPAYMENT,ZNOTE,ZRECONCILESTATUS,"
           "ZCHECKNUMBER,ZCREATIONTIMESTAMP FROM ZTRANSACTION WHERE ZACCOUNT=? ORDER BY ZCREATIONTIMESTAMP ASC";
}

// A missing parent may be stored as 0 or NULL. The base class reads number and name by position,
// so they must stay first and second.
QByteArray LGRQuickenImport::topCategoriesSQL() const
{
    return "SELECT Z_PK,ZNAME,ZUSERASSIGNABLE FROM ZTAG WHERE ZUSERASSIGNABLE=1 AND (ZPARENTCATEGORY=0 OR "
           "ZPARENTCATEGORY IS NULL)";
}

QByteArray LGRQuickenImport::childCategoriesSQL() const
{
    return "SELECT Z_PK,ZNAME,ZUSERASSIGNABLE FROM ZTAG WHERE ZUSERASSIGNABLE=1 AND ZPARENTCATEGORY=?";
}

// The `&&` matters: m_checkPayPayees is engaged only once readNames() has succeeded.
bool LGRQuickenImport::readCheckPayChecks()
{
    return readNames("SELECT Z_PK,ZNAME FROM ZCHECKPAYPAYEE", m_checkPayPayees)
        && readLinkedNames("SELECT Z_PK,ZCHECKPAYPAYEE FROM ZCHECKPAYCHECK", *m_checkPayPayees, m_checkPayChecks);
}

bool LGRQuickenImport::readQuickPayPayments()
{
    if (m_quickPayPayments)
        return true;
    // The accounts have their own cache, so if only the payments query fails, a later call does
    // not read them again.
    if (!m_quickPayAccounts) {
        QHash<int32_t, QString> accounts;
        QKStatement statement(database(), "SELECT Z_PK,ZBILLERLOGIN,ZNAME FROM ZBILLPRESENTMENTBILLERACCOUNT");
        QKStatement login(database(), "SELECT Z_PK,ZBILLERNAME FROM ZBILLPRESENTMENTBILLERLOGIN WHERE Z_PK = ?");
        if (!login.isValid())
            return false;
        if (!eachRow(statement, [&](const QKStatement& row) {
                const std::optional<QString> name = textColumn(row, 2);
                if (!name)
                    return true;
                // SQLite rejects binding to a statement that has been stepped and not reset.
                login.reset();
                login.bindInt(1, sqlite3_column_int(row.get(), 1));
                const int result = login.step();
                if (result != SQLITE_ROW && result != SQLITE_DONE)
                    return false;
                const int32_t number = sqlite3_column_int(row.get(), 0);
                if (result == SQLITE_ROW) {
                    // Biller "Power" with account "Home" gives "Power{Home}". An account whose
                    // login is not found is skipped without failing the read.
                    if (const std::optional<QString> biller = textColumn(login, 1); biller && !accounts.contains(number))
                        accounts.insert(number, QStringLiteral("%1{%2}").arg(*biller, *name));
                }
                return true;
            }))
            return false;
        m_quickPayAccounts = accounts;
    }
    return readLinkedNames("SELECT Z_PK,ZBILLERACCOUNT FROM ZQUICKPAYPAYMENT", *m_quickPayAccounts, m_quickPayPayments);
}

// Returns false only when a query failed; a row without a known payee returns true and leaves
// `payee` empty. The user's own payee wins, and the fallback tables are not read until some row
// lacks one.
bool LGRQuickenImport::payeeOfRow(const QKStatement& row, std::optional<QString>* payee)
{
    if (!readNames("SELECT Z_PK,ZNAME FROM ZUSERPAYEE", m_payees))
        return false;
    // A NULL column reads as 0, which finds nothing unless a record has that number.
    const auto find = [](const QHash<int32_t, QString>& list, int32_t number) -> std::optional<QString> {
        const auto it = list.constFind(number);
        return it == list.constEnd() ? std::nullopt : std::optional<QString>(*it);
    };
    *payee = find(*m_payees, sqlite3_column_int(row.get(), columnIndex(row, "ZUSERPAYEE")));
    if (*payee)
        return true;
    if (QKOperatingSystemVersionIsBelow(m_lastAppVersion, version5_12)) {
        if (!readFIPayees(m_FIPayees))
            return false;
        *payee = find(*m_FIPayees, sqlite3_column_int(row.get(), columnIndex(row, "ZFIPAYEE")));
    } else if (QKOperatingSystemVersionIsAtLeast(m_lastAppVersion, version5_14)) {
        if (!readCheckPayChecks() || !readQuickPayPayments())
            return false;
        *payee = find(*m_checkPayChecks, sqlite3_column_int(row.get(), columnIndex(row, "ZCHECKPAYCHECK")));
        if (!*payee)
            *payee = find(*m_quickPayPayments, sqlite3_column_int(row.get(), columnIndex(row, "ZQUICKPAYPAYMENT")));
    }
    return true;
}
