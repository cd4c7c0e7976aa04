// A new document filled through ImportAccounts from a generated QIF file of 100,000 transactions (two accounts, a
// tenth of them split, 50 categories), against bare prepared inserts of the same rows in one transaction in the same
// process. Prints the parse alone, the fill, the bare inserts and their ratio.

#include "document/LGRAccountsDocument.h"
#include "document/LGRDocumentSchema.h"
#include "foundation/QKSQLite3.h"
#include "import/controllers/LGRImportAccountsController.h"
#include "import/readers/LGRQIFImport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

// Two timed routes fill a database with the same number of rows. One generated QIF text, built
// once and shared, goes through the reader and the accounts controller into an
// LGRAccountsDocument, while a hand-written loop binds rows of the same shape straight into SQLite
// tables made by the same schema call. Both fills start from an empty database in each iteration
// and keep setup and teardown off the clock. The reporter copies the times into three globals,
// which main reads once the benchmarks have run to print the ratios.
constexpr int kEntries = 100000;
constexpr int kCategories = 50;

QString makeQIF()
{
    QString text;
    // Records average somewhat under 80 characters, so reserving this much spares repeated
    // reallocation while the text grows.
    text.reserve(kEntries * 80);
    text += QStringLiteral("!Type:Cat\n");
    // Ten subcategories share a parent: c = 37 gives "Category 3:Sub 37". The transactions below
    // derive their names by the same division, so each name they use is declared here.
    for (int c = 0; c < kCategories; ++c)
        text += QStringLiteral("NCategory %1:Sub %2\n^\n").arg(c / 10).arg(c);
    for (int a = 0; a < 2; ++a) {
        text += QStringLiteral("!Account\nN%1\nTBank\n^\n!Type:Bank\n").arg(a == 0 ? "Checking" : "Savings");
        // Stepping by two from a gives Checking the even indexes and Savings the odd ones. As
        // splits fall on multiples of ten, all 10,000 of them land in Checking.
        for (int i = a; i < kEntries; i += 2) {
            // Days stop at 28, so the date exists in every month: i = 45 gives 10/18/2005.
            const int month = 1 + i % 12, day = 1 + i % 28, year = 2000 + i % 20;
            text += QStringLiteral("D%1/%2/%3\nPPayee %4\nMMemo %5\nN%6\nCX\n").arg(month).arg(day).arg(year)
                        .arg(i % 300).arg(i % 500).arg(1000 + i);
            const QString category = QStringLiteral("Category %1:Sub %2").arg(i % kCategories / 10).arg(i % kCategories);
            if (i % 10 == 0) {
                // The two parts must add up to the total: -12.34 + -5.66 = -18.00.
                text += QStringLiteral("T-18.00\nS%1\nEPart one\n$-12.34\nSCategory 0:Sub 1\nEPart two\n$-5.66\n^\n").arg(category);
            } else {
                // Every third index is a deposit, the others are payments: i = 45 gives 145.45 and
                // i = 7 gives -8.07. The extra -1 keeps a payment's whole part from being 0, which
                // would lose the minus sign, and the cents are padded to two digits.
                text += QStringLiteral("T%1.%2\nL%3\n^\n").arg(i % 3 == 0 ? 100 + i % 97 : -(i % 89) - 1).arg(i % 100, 2, 10, QLatin1Char('0')).arg(category);
            }
        }
    }
    return text;
}

const QString& qif()
{
    static const QString text = makeQIF();
    return text;
}

// Answers the controller's questions with fixed values so that the import runs unattended. No
// document is opened here because the benchmark hands its own to the controller through
// setDocument.
class Shell : public LGRImportAccountsShell {
public:
    std::optional<QString> chooseFile(const QString&) override { return std::nullopt; }
    int runQIFOptions(LGRQIFImportAccountsController&) override { return 1; }
    LGRAccountsDocument* openUntitledDocument(const QString&) override { return nullptr; }
    void displayErrors() override {}
    int offerDateFormat(const QString&, const QStringList&, const QString&) override { return 0; }
    AccountIcons newAccountIcons() override { return {}; }
    void updateLastModifiedDate(LGRAccountsDocument&) override {}
};

// Seconds per iteration; a value stays 0 when its benchmark did not run.
double g_parseSeconds = 0, g_importSeconds = 0, g_bareSeconds = 0;

void BM_ParseQIF(benchmark::State& state)
{
    for (auto _ : state) {
        LGRQIFImport reader(qif());
        benchmark::DoNotOptimize(reader.parse());
    }
}

void BM_ImportAccountsQIF(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // A document over a database of its own in a temporary folder: no package, so no backup of it is made.
        auto dir = std::make_unique<QTemporaryDir>();
        auto document = std::make_unique<LGRAccountsDocument>();
        document->setDatabasePath(dir->filePath(QStringLiteral("Accounts.db")));
        // The bare inserts use this same call, so both fills write into the same table layout.
        if (!LGRDocumentSchema::createInSQLite3(document->database()))
            std::fprintf(stderr, "making the benchmark database failed\n");
        Shell shell;
        auto controller = std::make_unique<LGRQIFImportAccountsController>(&shell);
        controller->setDocument(document.get());
        // Parsed while the clock is stopped, so the timed part is ImportAccounts alone; main adds
        // the parse time back for its second ratio.
        controller->setImportDictionary(LGRQIFImport(qif()).parse());
        state.ResumeTiming();
        if (!controller->ImportAccounts())
            std::fprintf(stderr, "the import failed\n");
        // Only the fill is timed, as for the bare inserts: freeing the reader's result, closing the document and
        // removing its folder are not.
        state.PauseTiming();
        // The controller goes first because it was given raw pointers to the document and the
        // shell; the document goes before the folder that holds its database file.
        controller.reset();
        document.reset();
        dir.reset();
        state.ResumeTiming();
    }
}

// The same rows written by hand: one prepared insert per table, one transaction, values bound.
void BM_BareInserts(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<QTemporaryDir>();
        sqlite3* db = nullptr;
        sqlite3_open(dir->filePath(QStringLiteral("Bare.db")).toUtf8().constData(), &db);
        LGRDocumentSchema::createInSQLite3(db);
        state.ResumeTiming();
        // Without an explicit transaction SQLite would commit each insert separately, and that
        // cost would swamp the comparison.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* entry = nullptr;
        sqlite3_stmt* line = nullptr;
        sqlite3_prepare_v2(db,
            "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,checkNumber,entryFlags,"
            "categoryCreator,categoryNumber,description,toFrom,notes,modifiedDate,userModifiedDate,createdDate,"
            "importIdentificationDataVersion,importIdentificationDataOriginalDataHash) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            -1, &entry, nullptr);
        sqlite3_prepare_v2(db,
            "INSERT INTO splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,description,"
            "amount,exchangedAmount) VALUES (?,?,?,?,?,?,?,?)",
            -1, &line, nullptr);
        // Static, so the bytes outlive every step and can be bound below without a copy.
        static const QByteArray digest(20, 'x');
        for (int i = 0; i < kEntries; ++i) {
            const QByteArray description = QStringLiteral("Memo %1").arg(i % 500).toUtf8();
            const QByteArray payee = QStringLiteral("Payee %1").arg(i % 300).toUtf8();
            // SQLite numbers parameters from 1. The binds must follow the column list of the
            // INSERT, since k only counts upwards.
            int k = 1;
            sqlite3_bind_int(entry, k++, 1);
            // Alternates between accounts 1 and 2, the same even and odd division as in the
            // generated text.
            sqlite3_bind_int(entry, k++, 1 + i % 2);
            sqlite3_bind_int(entry, k++, 1);
            // Unique per row; the split lines below refer to their entry by this pair, 1 and 1000
            // + i.
            sqlite3_bind_int(entry, k++, 1000 + i);
            sqlite3_bind_int(entry, k++, 20000101 + i % 28);
            sqlite3_bind_double(entry, k++, -18.0);
            sqlite3_bind_int(entry, k++, 1000 + i);
            sqlite3_bind_int(entry, k++, 0x2000);
            sqlite3_bind_int(entry, k++, 1);
            sqlite3_bind_int(entry, k++, 100 + i % kCategories);
            // SQLite takes its own copy because these arrays die at the end of the pass while the
            // statement keeps its bindings.
            sqlite3_bind_text(entry, k++, description.constData(), int(description.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(entry, k++, payee.constData(), int(payee.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(entry, k++, "", 0, SQLITE_STATIC);
            sqlite3_bind_double(entry, k++, 1.0);
            sqlite3_bind_double(entry, k++, 1.0);
            sqlite3_bind_double(entry, k++, 1.0);
            sqlite3_bind_int(entry, k++, 1001);
            sqlite3_bind_blob(entry, k++, digest.constData(), int(digest.size()), SQLITE_STATIC);
            sqlite3_step(entry);
            // A stepped statement must be reset before it can be bound again; old bindings survive
            // the reset, but each is overwritten on the next pass.
            sqlite3_reset(entry);
            // The test on i sits in the loop condition, so ordinary entries run it zero times and
            // every tenth entry writes two lines, 20,000 in all.
            for (int s = 0; i % 10 == 0 && s < 2; ++s) {
                sqlite3_bind_int(line, 1, 1);
                sqlite3_bind_int(line, 2, 1000 + i);
                sqlite3_bind_int(line, 3, 1);
                sqlite3_bind_int(line, 4, 100 + s);
                sqlite3_bind_text(line, 5, "", 0, SQLITE_STATIC);
                sqlite3_bind_text(line, 6, s ? "Part two" : "Part one", -1, SQLITE_STATIC);
                sqlite3_bind_double(line, 7, s ? -5.66 : -12.34);
                sqlite3_bind_double(line, 8, s ? -5.66 : -12.34);
                sqlite3_step(line);
                sqlite3_reset(line);
            }
        }
        // Both statements must be finalized before the close below, which SQLite refuses while any
        // remain. The commit stays inside the timing, as part of the cost of storing the rows.
        sqlite3_finalize(entry);
        sqlite3_finalize(line);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_close(db);
        dir.reset();
        state.ResumeTiming();
    }
}

// The reporter divides by 1000 on the strength of this unit, so a change here must be matched
// there.
BENCHMARK(BM_ParseQIF)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportAccountsQIF)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareInserts)->Unit(benchmark::kMillisecond)->Iterations(3);

// Keeps each benchmark's time per iteration for the closing comparison.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const double seconds = run.GetAdjustedRealTime() / 1e3; // reported in milliseconds
            const std::string name = run.benchmark_name();
            // Reported names carry a suffix such as "/iterations:3", so only the start is
            // compared; rfind from position 0 can match nowhere else.
            if (name.rfind("BM_ParseQIF", 0) == 0)
                g_parseSeconds = seconds;
            else if (name.rfind("BM_ImportAccountsQIF", 0) == 0)
                g_importSeconds = seconds;
            else if (name.rfind("BM_BareInserts", 0) == 0)
                g_bareSeconds = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A filter on the command line can leave the bare inserts out; their time is then still 0 and
    // no ratio can be formed.
    if (g_bareSeconds > 0) {
        // For example, a parse of 0.3 s, a fill of 1.5 s and bare inserts of 0.6 s print the
        // ratios 2.50 and 3.00.
        std::printf("QIF parse alone: %.3f s; ImportAccounts filling the new document: %.3f s; bare inserts: %.3f s\n"
                    "ratio ImportAccounts / bare inserts: %.2f (target at most 3); parse and fill / bare inserts: "
                    "%.2f\n",
            g_parseSeconds, g_importSeconds, g_bareSeconds, g_importSeconds / g_bareSeconds,
            (g_parseSeconds + g_importSeconds) / g_bareSeconds);
    }
    return 0;
}
