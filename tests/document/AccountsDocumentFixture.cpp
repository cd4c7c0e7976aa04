/*
 * Gives the document tests their packages, open documents and direct database access. SetUp
 * redirects the error display into a list and puts the real merge engine into the shared services,
 * and TearDown undoes both, because that state outlives a single test. A test makes a package,
 * opens it, edits the open document's database and calls writeBack to bring the result into the
 * package. The SQL helpers use connections of their own, so they see what has been committed to
 * the file they are given.
 */
#include "AccountsDocumentFixture.h"

#include "model/LGRAccount.h"
#include "sync/LGRDatabaseMergeEngine.h"

namespace documenttest {

// Static, because the display handler captures nothing and still has to reach it.
QStringList AccountsDocumentTest::shownErrors;

void AccountsDocumentTest::SetUp()
{
    shownErrors.clear();
    QKErrorController::setDisplayHandler([](QKErrorController* controller, void*) {
        for (const auto& error : controller->actualErrors())
            shownErrors.append(error->name());
        // Emptying the controller after the names are taken keeps one error from being listed
        // again at the next display.
        controller->removeAllErrors();
    });
    ASSERT_TRUE(dir.isValid());
    QKErrors::removeAllErrors();
    // A copy by value, taken before the merge function is replaced; TearDown assigns it back over
    // whatever a test changed.
    savedServices = LGRAccountsDocumentServices::shared();
    LGRAccountsDocumentServices::shared().mergeDatabaseIntoDatabase = [](const QString& target, const QString& source) {
        return LGRDatabaseMergeEngine::syncDatabaseAtPathWithDatabaseAtPathOptions(target, source)
            == LGRMergeResult::Completed;
    };
}

void AccountsDocumentTest::TearDown()
{
    QKErrorController::setDisplayHandler(nullptr);
    LGRAccountsDocumentServices::shared() = savedServices;
    // Two empty paths clear the kept working copy, so the next test's opening cannot pick it up.
    LGRAccountsDocument::setDeferredWorkingDatabasePathForActualDatabasePath(QString(), QString());
    QKErrors::removeAllErrors();
}

QString AccountsDocumentTest::makePackage(const QString& name, const QString& folder)
{
    const QString parent = folder.isEmpty() ? dir.path() : folder;
    QDir().mkpath(parent);
    const QString package = QDir(parent).filePath(name + QStringLiteral(".lwaccounts"));
    EXPECT_TRUE(LGRAccountsDocument::createAccountsPackageAtPath(package));
    return package;
}

std::unique_ptr<LGRAccountsDocument> AccountsDocumentTest::newDocument()
{
    auto document = std::make_unique<LGRAccountsDocument>();
    document->setUserInterface(&userInterface);
    return document;
}

// The document is returned even when the opening failed, so that a test can inspect what was left
// in it.
std::unique_ptr<LGRAccountsDocument> AccountsDocumentTest::open(const QString& package, int* result)
{
    auto document = newDocument();
    const int answer = document->readFromURL(package);
    if (result)
        *result = answer;
    return document;
}

std::shared_ptr<LGRAccount> addAccount(LGRAccountsDocument& document, const QString& name)
{
    auto account = std::make_shared<LGRAccount>();
    account->setName(name);
    account->setIdee(document.nextIdee());
    account->setCurrency(document.currency());
    document.addAccount(account);
    EXPECT_TRUE(account->writeToSQLite3(document.database()));
    return account;
}

void AccountsDocumentTest::writeBack(LGRAccountsDocument& document)
{
    ASSERT_TRUE(document.writeDocumentTablesToSQLite3(document.database()));
    // The close comes before the copy, so the file is complete and no connection holds it.
    ASSERT_TRUE(document.closeDatabase());
    const QString actual = LGRAccountsDocument::packageDatabasePath(document.fileURLPath());
    const QString staged = actual + QStringLiteral(".staged");
    // QFile::copy refuses to overwrite, so a staged file left behind would make it fail.
    QFile::remove(staged);
    ASSERT_TRUE(QFile::copy(document.workingDatabasePath(), staged));
    // ::rename replaces an existing file in one step, which QFile::rename would refuse.
    ASSERT_EQ(::rename(QFile::encodeName(staged).constData(), QFile::encodeName(actual).constData()), 0);
}

void AccountsDocumentTest::exec(const QString& databasePath, const char* sql)
{
    sqlite3* db = nullptr;
    // Opened without the create flag: a wrong path is an error and not a new empty database.
    ASSERT_EQ(
        sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* message = nullptr;
    const int result = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    EXPECT_EQ(result, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

int64_t AccountsDocumentTest::integer(const QString& databasePath, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Stays -1 when the query fails or finds no row.
    int64_t value = -1;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

QStringList AccountsDocumentTest::texts(const QString& databasePath, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Takes the first column of each row; a query that cannot be prepared gives an empty list.
    QStringList values;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK)
        while (sqlite3_step(statement) == SQLITE_ROW)
            values.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return values;
}

} // namespace documenttest
