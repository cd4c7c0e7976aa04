// The import preview over a large register: 20 accounts in several currencies, one of them with about 100,000
// entries (a tenth split in three lines), 50,000 of which came from earlier imports, and an OFX statement of 10,000
// transactions of which 5,000 are already in the register. Measured: the duplicate scan against the model's load of
// that account, the commit of the 5,000 new entries against bare prepared inserts of the same rows in one
// transaction, a To list rebuilt for one keystroke against the load, and the preview built and shown (the file parsed,
// the preview built, the duplicates scanned and the list painted in its window) against the load.

#include "BenchDocument.h"
#include "BenchOneAccount.h"
#include "BenchRatios.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRDocumentSchema.h"
#include "import/preview/LGRImportPreviewController.h"
#include "import/previewwindows/LGRImportPreviewWindow.h"
#include "import/readers/LGROFXImport.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"

#include <QApplication>
#include <QImage>
#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kBigAccountEntries = 100000;
constexpr int kOtherEntries = 20000;
constexpr int kImported = 50000;
constexpr int kTransactions = 10000;
constexpr int kOverlap = 5000;

// The big account's entry indexes whose lines the statement repeats: plain entries, spread over the years.
int overlapIndex(int k)
{
    int i = k * 17;
    while (benchdocument::isSplitEntry(i))
        ++i;
    return i;
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    // The same file with the other accounts' entries left out: what loading the big account alone reads.
    QString accountOnlyPath;
    QVariantMap statement;
    QByteArray statementFile;

    Fixture()
    {
        path = dir.filePath(QStringLiteral("Accounts.db"));
        LGRAccountsDocument document;
        document.setDatabasePath(path);
        sqlite3* db = document.database();
        if (!LGRDocumentSchema::createInSQLite3(db))
            qFatal("making the benchmark database failed");
        benchdocument::Shape shape;
        benchdocument::Shape big = shape;
        big.accounts = 1; // every entry of the first fill lands in account 0
        benchdocument::exec(db, "BEGIN");
        benchdocument::fillRecords(db, shape);
        benchdocument::fillEntries(db, big, 0, kBigAccountEntries);
        benchdocument::fillEntries(db, shape, kBigAccountEntries, kOtherEntries);
        benchdocument::exec(db, "COMMIT");

        // The statement: 5,000 lines the register holds from an earlier import, 5,000 new ones.
        QByteArray ofx = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
                         "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX><BANKMSGSRSV1><STMTTRNRS>"
                         "<TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1"
                         "<ACCTID>42<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>";
        for (int t = 0; t < kTransactions; ++t) {
            const bool old = t < kOverlap;
            const int i = old ? overlapIndex(t) : t;
            const int date = old ? benchdocument::dateOf(i) : 20260000 + (1 + t % 12) * 100 + 1 + t % 28;
            const double amount = benchdocument::amountOf(old ? i : t * 3 + 1);
            ofx += "<STMTTRN><TRNTYPE>" + QByteArray(amount < 0 ? "DEBIT" : "CREDIT") + "<DTPOSTED>"
                + QByteArray::number(date) + "<TRNAMT>" + QByteArray::number(amount, 'f', 2) + "<FITID>T"
                + QByteArray::number(t) + "<NAME>Payee " + QByteArray::number(i % 300) + "</STMTTRN>";
        }
        ofx += "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
        statementFile = ofx;
        auto reader = LGROFXImport::importWithData(ofx);
        if (!reader)
            qFatal("the benchmark statement does not read");
        reader->setImportAccount(0);
        statement = reader->parse();

        // The earlier imports: the 5,000 repeated lines with the statement's own identification, 45,000 others.
        QHash<QString, QByteArray> digests;
        for (const QVariant& value :
            statement.value(LGRImportKeys::accounts).toList().value(0).toMap().value(LGRImportKeys::entries).toList()) {
            const QVariantMap entry = value.toMap();
            digests.insert(entry.value(LGRImportKeys::fitID).toString(),
                entry.value(LGRImportKeys::digest).toByteArray());
        }
        benchdocument::exec(db, "BEGIN");
        benchdocument::Insert mark(db,
            "UPDATE entries SET entryFlags=entryFlags|8192,importIdentificationDataVersion=3001,"
            "importIdentificationDataImportedDate=20200101,importIdentificationDataOriginalDate=date,"
            "importIdentificationDataOriginalAmount=amount,importIdentificationDataOriginalDataHash=? "
            "WHERE creator=? AND number=?");
        QList<bool> marked(kBigAccountEntries, false);
        for (int k = 0; k < kOverlap; ++k) {
            const int i = overlapIndex(k);
            marked[i] = true;
            mark.text(1, digests.value(QStringLiteral("T%1").arg(k))).integer(2, 0).integer(3, benchdocument::entryNumber(i)).step();
        }
        for (int i = 0, made = kOverlap; i < kBigAccountEntries && made < kImported; ++i) {
            if (marked[i] || benchdocument::isSplitEntry(i))
                continue;
            const QByteArray digest = QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha1);
            mark.text(1, digest).integer(2, 0).integer(3, benchdocument::entryNumber(i)).step();
            ++made;
        }
        benchdocument::exec(db, "COMMIT");

        accountOnlyPath = dir.filePath(QStringLiteral("AccountOnly.db"));
        QFile::copy(path, accountOnlyPath);
        sqlite3* only = nullptr;
        sqlite3_open(accountOnlyPath.toUtf8().constData(), &only);
        benchdocument::exec(only,
            "DELETE FROM splitlineitems WHERE entryNumber IN (SELECT number FROM entries WHERE accountNumber <> 100)");
        benchdocument::exec(only, "DELETE FROM entries WHERE accountNumber <> 100");
        sqlite3_close(only);
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

// A document over a copy of the fixture, its lists loaded, and the big account.
struct Opened {
    QTemporaryDir dir;
    std::unique_ptr<LGRAccountsDocument> document;
    LGRAccount* account = nullptr;

    Opened()
    {
        const QString path = dir.filePath(QStringLiteral("Accounts.db"));
        QFile::copy(fixture().path, path);
        document = benchdocument::openLoaded(path);
        for (const auto& candidate : document->accounts())
            if (candidate->idee().number == benchdocument::accountNumber(0))
                account = candidate.get();
        if (!account || account->entries().size() < kBigAccountEntries)
            qFatal("the benchmark account is missing");
    }
};

// The reader stands for the options window's settings; the statement is parsed once.
class Statement : public LGRImport {
public:
    Statement() { setImportAccount(0); }
    QVariantMap parse() override { return fixture().statement; }
};

// A preview of the statement over the opened account, built (and its duplicates unmarked unless told otherwise).
std::unique_ptr<LGRImportPreviewController> builtPreview(Opened& opened, Statement& reader)
{
    auto preview = std::make_unique<LGRImportPreviewController>();
    preview->setImport(&reader);
    preview->setDocument(opened.document.get());
    preview->setAccount(opened.account);
    preview->Import_Init(reader.parse());
    return preview;
}

// The document's own load (the one opening uses) of a file whose only entries are the big account's.
void BM_ModelLoadOfTheAccount(benchmark::State& state)
{
    const QString path = fixture().accountOnlyPath;
    for (auto _ : state) {
        LGRAccountsDocument document;
        document.setDatabasePath(path);
        if (!document.accounts_Load())
            state.SkipWithError("the account does not load");
        int64_t entries = 0;
        for (const auto& account : document.accounts())
            entries += account->entryCount();
        if (entries < kBigAccountEntries)
            state.SkipWithError("the account was not loaded whole");
    }
}

void BM_DuplicateScan(benchmark::State& state)
{
    Opened opened;
    Statement reader;
    reader.setFindDuplicates(false);
    auto built = builtPreview(opened, reader);
    LGRImportPreviewController& preview = *built;
    for (auto _ : state) {
        state.PauseTiming();
        if (preview.entriesToImport().size() != preview.entries().size())
            preview.ImportEntry_ImportAll();
        state.ResumeTiming();
        preview.doNotImportPotentialDuplicates(0, 0);
    }
    if (preview.entriesToImport().size() != kTransactions - kOverlap)
        state.SkipWithError("the scan did not find the 5,000 lines the register holds");
}

void BM_CommitNewEntries(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Made and thrown away outside the timing: freeing a loaded document costs as much as the commit.
        auto opened = std::make_unique<Opened>();
        Statement reader;
        auto preview = builtPreview(*opened, reader);
        if (preview->entriesToImport().size() != kTransactions - kOverlap)
            state.SkipWithError("the preview did not mark the 5,000 new lines");
        state.ResumeTiming();
        if (!preview->Import_OK())
            state.SkipWithError("the commit failed");
        state.PauseTiming();
        preview.reset();
        opened.reset();
        state.ResumeTiming();
    }
}

// The same 5,000 rows (every column the entry writer fills) inserted by hand: one prepared statement, one
// transaction, values bound.
void BM_BarePreparedInserts(benchmark::State& state)
{
    // The rows as the commit makes them, taken from one commit.
    LGRAccountEntryList rows;
    {
        Opened opened;
        Statement reader;
        auto preview = builtPreview(opened, reader);
        if (!preview->Import_OK())
            qFatal("the commit failed");
        rows = preview->committedEntries();
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto opened = std::make_unique<Opened>();
        sqlite3* db = opened->document->database();
        state.ResumeTiming();
        benchdocument::exec(db, "BEGIN");
        {
            benchdocument::Insert insert(db,
                "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,checkNumber,entryFlags,"
                "categoryCreator,categoryNumber,typeCreator,typeNumber,description,toFrom,notes,scheduleCreator,"
                "scheduleNumber,linkedEntryCreator,linkedEntryNumber,linkedAccountCreator,linkedAccountNumber,"
                "linkedExchangedAmount,folderCreator,folderNumber,modifiedDate,userModifiedDate,checkAddressCreator,"
                "checkAddressNumber,createdDate,importIdentificationDataVersion,importIdentificationDataImportedDate,"
                "importIdentificationDataOriginalDate,importIdentificationDataOriginalAmount,"
                "importIdentificationDataOriginalDataHash) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                "?,?,?,?,?,?,?,?)");
            for (const auto& entry : std::as_const(rows)) {
                const auto& id = *entry->importIdentificationData();
                insert.integer(1, 0).integer(2, benchdocument::accountNumber(0));
                insert.integer(3, entry->idee().creator).integer(4, entry->idee().number);
                insert.integer(5, entry->date()).real(6, entry->amount()).integer(7, entry->checkNumber());
                insert.integer(8, entry->entryFlags());
                insert.integer(9, entry->category().creator).integer(10, entry->category().number);
                insert.integer(11, entry->type().creator).integer(12, entry->type().number);
                insert.text(13, entry->description().toUtf8()).text(14, entry->toFrom().toUtf8());
                insert.text(15, entry->notes().toUtf8());
                for (int k = 16; k <= 21; k += 2)
                    insert.integer(k, 2147483647).integer(k + 1, 0);
                insert.real(22, entry->linkedExchangedAmount()).integer(23, 2147483647).integer(24, 0);
                insert.real(25, entry->modifiedDate()).real(26, entry->userModifiedDate());
                insert.integer(27, 2147483647).integer(28, 0).real(29, entry->createdDate());
                insert.integer(30, id.version()).integer(31, id.importedDate()).integer(32, id.originalDate());
                insert.real(33, id.originalAmount()).text(34, id.originalDataHash());
                insert.step();
            }
        }
        benchdocument::exec(db, "COMMIT");
        state.PauseTiming();
        opened.reset();
        state.ResumeTiming();
    }
}

// One keystroke in a debit's To field: the list rebuilt for the new text from the account's style-Some list.
void BM_ToListPerKeystroke(benchmark::State& state)
{
    Opened opened;
    Statement reader;
    reader.setFindDuplicates(false);
    auto preview = builtPreview(opened, reader);
    LGRImportPreviewController::CompletionSources sources;
    sources.editing = true;
    sources.debit = true;
    int key = 0;
    for (auto _ : state) {
        const QString typed = QStringLiteral("Payee %1").arg(key++ % 30);
        benchmark::DoNotOptimize(preview->entrySheetToFroms(typed, std::nullopt, std::nullopt, sources).size());
    }
}

// What the user waits for between the options window's OK and a usable preview: the statement parsed, the preview
// built with its duplicates unmarked, and its window shown with the list painted.
void BM_PreviewBuiltAndShown(benchmark::State& state)
{
    Opened opened;
    for (auto _ : state) {
        auto reader = LGROFXImport::importWithData(fixture().statementFile);
        if (!reader)
            qFatal("the benchmark statement does not read");
        reader->setImportAccount(0);
        reader->setFindDuplicates(true);
        LGRImportPreviewController preview;
        preview.setImport(reader.get());
        preview.setDocument(opened.document.get());
        preview.setAccount(opened.account);
        preview.Import_Init(reader->parse());
        LGRImportPreviewWindow window(preview, nullptr);
        window.showPreview();
        window.show();
        const QImage painted = window.grab().toImage();
        benchmark::DoNotOptimize(painted.width());
        if (preview.entriesToImport().size() != kTransactions - kOverlap)
            state.SkipWithError("the preview did not mark the 5,000 new lines");
    }
}

BENCHMARK(BM_ModelLoadOfTheAccount)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DuplicateScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CommitNewEntries)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BarePreparedInserts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ToListPerKeystroke)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PreviewBuiltAndShown)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchdocument::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Milliseconds per iteration of the benchmark of that name.
    const auto ms = [&](const std::string& name) {
        for (const auto& [key, value] : reporter.times)
            if (key.rfind(name, 0) == 0)
                return value;
        return 0.0;
    };
    const double load = ms("BM_ModelLoadOfTheAccount"), scan = ms("BM_DuplicateScan"),
                 commit = ms("BM_CommitNewEntries"), bare = ms("BM_BarePreparedInserts"),
                 keystroke = ms("BM_ToListPerKeystroke"), shown = ms("BM_PreviewBuiltAndShown");
    if (load > 0 && bare > 0) {
        std::printf("model load of the account: %.1f ms; duplicate scan: %.1f ms = %.3fx the load (target 0.25x)\n"
                    "commit of 5,000 new entries: %.1f ms; bare prepared inserts: %.1f ms = %.2fx (target 3x)\n"
                    "To list per keystroke: %.1f ms = %.3fx the load (target 0.1x)\n"
                    "preview built and shown: %.1f ms = %.2fx the load (target 1x)\n",
            load, scan, scan / load, commit, bare, commit / bare, keystroke, keystroke / load, shown, shown / load);
    }
    return 0;
}
