// A bank file of 10,000 to 500,000 transactions imported into an account that already holds as many entries, in
// QIF, OFX and comma-separated text, along the road a person takes: the file chosen, its options window shown and
// painted, OK, the file parsed into the preview, the entries the account already holds unmarked, the preview window
// shown and painted, the commit, and the account's balances worked out again. The files are made here, shaped like
// bank exports: a year of dates, payees with store numbers, card memos with reference numbers, checks, deposits,
// split entries where the format has them. The account holds typed entries over the same dates and an earlier import
// of the file's first tenth, which the preview must find again.
//
// Reported per format and size: the time per transaction (flat across sizes when every step is linear in the file),
// the time the options window takes to appear, the highest heap in use during the import over the file's size, and
// the time from the preview built to its window shown and painted over the time the file took to read into the
// preview (the window should take no longer than the reading).

#include "BenchDocument.h"
#include "BenchHeap.h"
#include "BenchOneAccount.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRDocumentSchema.h"
#include "foundation/QKStringEncodings.h"
#include "import/preview/LGRImportPreviewController.h"
#include "import/previewwindows/LGRImportPreviewWindow.h"
#include "import/previewwindows/LGRImportPreviewWindows.h"
#include "import/readers/LGRTextImport.h"
#include "import/windows/LGRStatementImportOptionsWindows.h"
#include "model/LGRAccount.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QEventLoop>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <map>
#include <memory>
#include <string>

namespace {

using Format = LGRImportCommands::Format;
using enum LGRImportCommands::Format;
constexpr Format kFormats[] = { QIF, OFX, Text };
constexpr int kSizes[] = { 10000, 50000, 100000, 250000, 500000 };

// The text files made here are comma-separated, and are named for it.
const char* formatName(Format format)
{
    return format == QIF ? "QIF" : format == OFX ? "OFX" : "CSV";
}

// ---- The bank file ----------------------------------------------------------------------------------------------

struct SplitLine {
    QByteArray category;
    QByteArray memo;
    int64_t cents;
};

struct Transaction {
    QDate date;
    int64_t cents = 0;
    QByteArray payee;
    QByteArray memo;
    QByteArray category;
    int check = 0;
    bool cleared = false;
    QList<SplitLine> lines;
    QByteArray id;
};

const char* const kPayees[] = { "SAFEWAY STORE", "SHELL OIL", "AMAZON MKTPLACE PMTS", "CITY OF SPRINGFIELD UTIL",
    "STARBUCKS", "NETFLIX.COM", "AT&T WIRELESS", "WALGREENS", "HOME DEPOT", "CHEVRON", "TRADER JOE'S",
    "COSTCO WHSE", "UBER TRIP", "DELTA AIR LINES", "MARRIOTT HOTELS", "SMITH, JOHN", "PG&E WEB ONLINE",
    "COMCAST CABLE", "TARGET", "WHOLE FOODS MKT", "CVS PHARMACY", "LYFT RIDE", "SPOTIFY USA", "APPLE.COM/BILL",
    "BEST BUY", "IKEA", "PANERA BREAD", "MCDONALD'S", "GEICO AUTO", "STATE FARM INSURANCE" };
const char* const kCategories[] = { "Food:Groceries", "Auto:Fuel", "Shopping:Online", "Utilities:Water",
    "Food:Coffee", "Entertainment:Streaming", "Utilities:Phone", "Health:Pharmacy", "Home:Repairs", "Auto:Fuel",
    "Food:Groceries", "Shopping:Warehouse", "Travel:Rides", "Travel:Air", "Travel:Lodging", "Gifts" };

// Transaction i of a file of n: dates ascending through 2024, a deposit every fourteenth, a check every
// twenty-fifth, a split purchase every twelfth.
Transaction transaction(int i, int n)
{
    Transaction t;
    t.date = QDate(2024, 1, 1).addDays(int64_t(i) * 366 / n);
    t.id = QByteArray::number(20240000000LL + i);
    t.cleared = i % 3 != 0;
    const QByteArray reference = QByteArray::number(10000000 + (int64_t(i) * 7919) % 90000000);
    if (i % 14 == 0) {
        t.cents = 250000 + i % 300 * 100;
        t.payee = "PAYROLL ACME CORP";
        t.memo = "DIRECT DEP REF " + reference;
        t.category = "Income:Salary";
    } else if (i % 25 == 0) {
        t.check = 1000 + i / 25;
        t.cents = -(5000 + (int64_t(i) * 131) % 150000);
        t.payee = "CHECK " + QByteArray::number(t.check);
        t.category = "Home:Rent";
    } else {
        const int p = i % int(std::size(kPayees));
        t.cents = -(100 + (int64_t(i) * 7919) % 25000);
        t.payee = QByteArray(kPayees[p]) + " " + QByteArray::number(i * 31 % 500);
        t.memo = "POS PURCHASE REF " + reference;
        if (i % 12 == 1) {
            const int64_t first = t.cents / 3;
            t.lines = { { kCategories[p % 16], "Household", first },
                { "Food:Groceries", "Groceries", t.cents - first } };
        } else {
            t.category = kCategories[p % 16];
        }
    }
    return t;
}

QByteArray amountText(int64_t cents)
{
    return QByteArray::number(double(cents) / 100, 'f', 2);
}

QByteArray usDate(QDate date)
{
    return date.toString(QStringLiteral("MM/dd/yyyy")).toLatin1();
}

QByteArray makeFile(Format format, int count, int n)
{
    QByteArray file;
    file.reserve(qsizetype(count) * (format == OFX ? 260 : 120));
    if (format == QIF) {
        file += "!Type:Bank\r\n";
        for (int i = 0; i < count; ++i) {
            const Transaction t = transaction(i, n);
            file += "D" + usDate(t.date) + "\r\nT" + amountText(t.cents) + "\r\n";
            if (t.cleared)
                file += "CX\r\n";
            if (t.check)
                file += "N" + QByteArray::number(t.check) + "\r\n";
            file += "P" + t.payee + "\r\n";
            if (!t.memo.isEmpty())
                file += "M" + t.memo + "\r\n";
            if (!t.category.isEmpty())
                file += "L" + t.category + "\r\n";
            for (const SplitLine& line : t.lines)
                file += "S" + line.category + "\r\nE" + line.memo + "\r\n$" + amountText(line.cents) + "\r\n";
            file += "^\r\n";
        }
    } else if (format == OFX) {
        file += "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n"
                "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n"
                "<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n<DTSERVER>20250105120000[0:GMT]\r\n"
                "<LANGUAGE>ENG\r\n<FI>\r\n<ORG>B1\r\n<FID>10898\r\n</FI>\r\n</SONRS>\r\n</SIGNONMSGSRSV1>\r\n"
                "<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n<TRNUID>1\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n"
                "<MESSAGE>Success\r\n</STATUS>\r\n<STMTRS>\r\n<CURDEF>USD\r\n<BANKACCTFROM>\r\n<BANKID>121000248\r\n"
                "<ACCTID>4820019934\r\n<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n"
                "<DTSTART>20240101120000[0:GMT]\r\n<DTEND>20241231120000[0:GMT]\r\n";
        for (int i = 0; i < count; ++i) {
            const Transaction t = transaction(i, n);
            const QByteArray type = t.check ? "CHECK" : t.cents < 0 ? "DEBIT" : "CREDIT";
            file += "<STMTTRN>\r\n<TRNTYPE>" + type + "\r\n<DTPOSTED>" + t.date.toString(u"yyyyMMdd").toLatin1()
                + "120000[0:GMT]\r\n<TRNAMT>" + amountText(t.cents) + "\r\n<FITID>" + t.id + "\r\n";
            if (t.check)
                file += "<CHECKNUM>" + QByteArray::number(t.check) + "\r\n";
            file += "<NAME>" + t.payee.left(32) + "\r\n";
            if (!t.memo.isEmpty())
                file += "<MEMO>" + t.memo + "\r\n";
            file += "</STMTTRN>\r\n";
        }
        file += "</BANKTRANLIST>\r\n<LEDGERBAL>\r\n<BALAMT>1234.56\r\n<DTASOF>20241231120000[0:GMT]\r\n</LEDGERBAL>\r\n"
                "</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
    } else {
        const auto field = [](const QByteArray& text) {
            return text.contains(',') ? '"' + text + '"' : text;
        };
        file += "Date,Payee,Amount,Category,Check Number,Memo,Split ID\r\n";
        for (int i = 0; i < count; ++i) {
            const Transaction t = transaction(i, n);
            const QByteArray split = t.lines.isEmpty() ? QByteArray() : "S" + t.id;
            file += usDate(t.date) + "," + field(t.payee) + "," + amountText(t.cents) + "," + t.category + ","
                + (t.check ? QByteArray::number(t.check) : QByteArray()) + "," + field(t.memo) + "," + split + "\r\n";
            for (const SplitLine& line : t.lines)
                file += usDate(t.date) + ",," + amountText(line.cents) + "," + line.category + ",," + line.memo + ","
                    + split + "\r\n";
        }
    }
    return file;
}

// ---- The document -----------------------------------------------------------------------------------------------

std::unique_ptr<LGRAccountsDocument> openDocument(const QString& path)
{
    auto document = benchdocument::openLoaded(path);
    if (document->accounts().size() != 1)
        qFatal("the benchmark account is missing");
    return document;
}

// The account's settings as a person left them for this bank's files.
void setImportSettings(LGRAccount& account)
{
    account.setQIFImportDateFormat(10);
    account.setTextImportDateFormat(10);
    account.setTextImportSkipFirstRows(1);
    account.setTextImportDataLayout(QList<int32_t> { LGRTextImport::Date, LGRTextImport::ToFrom, LGRTextImport::Amount,
        LGRTextImport::Category, LGRTextImport::CheckNumber, LGRTextImport::Description,
        LGRTextImport::SplitEntryParentID });
}

// The processor time of the process in milliseconds: what the import costs whatever else the machine runs (the
// helpers of a shared build machine make the wall clock of one run vary severalfold).
double processorMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The processor time the process spent in its own code, leaving out the kernel's: on a machine whose memory is full
// of other programs' file cache, each fresh page costs the kernel a reclaim that has nothing to do with the import.
double userMilliseconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3;
}

// Milliseconds of processor time since the file was chosen, of it in the process's own code, and of the wall clock.
class Clock {
public:
    Clock()
        : m_start(processorMilliseconds())
        , m_userStart(userMilliseconds())
    {
        m_wall.start();
    }
    double elapsed() const { return processorMilliseconds() - m_start; }
    double user() const { return userMilliseconds() - m_userStart; }
    double wall() const { return m_wall.nsecsElapsed() / 1e6; }

private:
    double m_start;
    double m_userStart;
    QElapsedTimer m_wall;
};

// What one import took, step by step (milliseconds of processor time from the file chosen), and whether it ended as
// it must.
struct Steps {
    double optionsShown = 0, previewBuilt = 0, previewShown = 0, committed = 0, total = 0, user = 0, wall = 0;
    // Wall-clock milliseconds until the options window was painted, and until its OK could be pressed (a large
    // statement is read while the window shows).
    double optionsShownWall = 0, optionsReadyWall = 0;
    // The highest heap in use (bytes) up to the same moments.
    int64_t optionsPeak = 0, previewPeak = 0, windowPeak = 0;
    qsizetype previewEntries = 0, marked = 0;
    bool ok = false;
};

// The preview as a person answers it: no alert stops it, its window is shown and painted, and OK commits.
class Answerer : public LGRImportPreviewInterface {
public:
    Answerer(const Clock& clock, Steps& steps)
        : m_clock(clock)
        , m_steps(steps)
    {
    }
    int32_t runDateFormatAlert(const QStringList&) override { return 0; }
    int32_t offerDateFormat(const QString&, const QStringList&, const QString&) override { return 0; }
    void showReviewAlert() override {}
    int32_t runModal(LGRImportPreviewController& preview) override
    {
        m_steps.previewBuilt = m_clock.elapsed();
        m_steps.previewPeak = benchheap::peak();
        m_steps.previewEntries = preview.entries().size();
        m_steps.marked = preview.entriesToImport().size();
        {
            LGRImportPreviewWindow window(preview, this);
            window.showPreview();
            window.preRun();
            window.show();
            benchmark::DoNotOptimize(window.grab().toImage().width());
            m_steps.previewShown = m_clock.elapsed();
            m_steps.windowPeak = benchheap::peak();
            m_steps.ok = preview.Import_OK();
        }
        m_steps.committed = m_clock.elapsed();
        return 1;
    }
    void displayErrors() override { m_steps.ok = false; }
    void updateLastModifiedDate(LGRAccountsDocument& document) override { document.setLastModifiedDate(1); }

private:
    const Clock& m_clock;
    Steps& m_steps;
};

// Imports the file into the document's account as the File menu does, the options window answered with OK.
Steps importFile(Format format, const QString& path, LGRAccountsDocument& document)
{
    Steps steps;
    Clock clock;
    Answerer answerer(clock, steps);
    LGRImportCommands::Request request;
    request.format = format;
    request.document = &document;
    request.account = document.accounts().first().get();
    request.path = path;
    request.encoding = QKUTF8StringEncoding;
    request.interface = &answerer;
    request.runOptionsWindow = [&](QWidget& window) {
        window.show();
        benchmark::DoNotOptimize(window.grab().toImage().width());
        steps.optionsShown = clock.elapsed();
        steps.optionsShownWall = clock.wall();
        // The window's own loop runs while a large statement is read, as the person's would: asleep between its
        // checks, so that the process's processor time is the reading's.
        if (auto* statements = qobject_cast<LGROFXImportOptionsWindow*>(&window); statements && statements->isReadingStatements()) {
            QEventLoop loop;
            QTimer check;
            QObject::connect(&check, &QTimer::timeout, &loop, [&] {
                if (!statements->isReadingStatements() || !statements->isVisible())
                    loop.quit();
            });
            check.start(20);
            loop.exec();
        }
        steps.optionsReadyWall = clock.wall();
        steps.optionsPeak = benchheap::peak();
        QMetaObject::invokeMethod(&window, "ok");
        window.hide();
        return 1;
    };
    LGRImportCommands::run(request);
    request.account->cacheRunningBalances();
    steps.total = clock.elapsed();
    steps.user = clock.user();
    steps.wall = clock.wall();
    return steps;
}

// The file of n transactions and the document it is imported into: one account of 0.9 n typed entries over the same
// year and the file's first tenth imported before.
struct Fixture {
    Format format;
    int n;
    QTemporaryDir dir;
    QString filePath;
    QString documentPath;
    qint64 fileSize = 0;
    qsizetype earlier = 0;

    Fixture(Format f, int size)
        : format(f)
        , n(size)
    {
        const QString suffix = QString::fromLatin1(formatName(format)).toLower();
        filePath = dir.filePath(QStringLiteral("statement.") + suffix);
        write(filePath, makeFile(format, n, n));
        fileSize = QFileInfo(filePath).size();

        documentPath = dir.filePath(QStringLiteral("Accounts.db"));
        {
            LGRAccountsDocument document;
            document.setDatabasePath(documentPath);
            sqlite3* db = document.database();
            if (!LGRDocumentSchema::createInSQLite3(db))
                qFatal("making the benchmark database failed");
            benchdocument::Shape shape;
            shape.accounts = 1;
            // Made by another copy of the document: the identities this one hands out start at the same counter.
            shape.creator = 9;
            benchdocument::exec(db, "BEGIN");
            benchdocument::fillRecords(db, shape);
            benchdocument::fillEntries(db, shape, 0, n * 9 / 10);
            // Typed over the file's year, with check numbers no transaction has and amounts of ten thousand and
            // more, which no transaction has either (a transaction without a number pairs with a numbered entry of
            // its date and amount): the date-and-amount comparison looks among them all and pairs none. A split
            // entry's first line takes its share of the change, so its lines still add up to it.
            benchdocument::exec(db,
                "UPDATE entries SET date = 20240000 + (1 + number % 12) * 100 + 1 + number % 28, "
                "checkNumber = 900000 + number, amount = amount + (CASE WHEN amount < 0 THEN -10000 ELSE 10000 END)");
            benchdocument::exec(db, "UPDATE splitlineitems SET amount = amount - 10000 WHERE description = 'Line 1'");
            benchdocument::exec(db, "COMMIT");
        }
        const QString earlierPath = dir.filePath(QStringLiteral("earlier.") + suffix);
        write(earlierPath, makeFile(format, n / 10, n));
        auto document = openDocument(documentPath);
        setImportSettings(*document->accounts().first());
        const Steps steps = importFile(format, earlierPath, *document);
        earlier = steps.marked;
        if (!steps.ok || earlier != n / 10)
            qFatal("the earlier import of %s did not commit its %d transactions", formatName(format), n / 10);
        QFile::remove(earlierPath);
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("the benchmark file could not be written");
    }
};

// The fixture of the running benchmark; the previous one is removed first, as the largest hold gigabytes.
Fixture& fixture(Format format, int n)
{
    static std::unique_ptr<Fixture> current;
    if (!current || current->format != format || current->n != n) {
        current.reset();
        current = std::make_unique<Fixture>(format, n);
    }
    return *current;
}

struct Figures {
    double microsecondsPerTransaction = 0;
    double userMicrosecondsPerTransaction = 0;
    double optionsMilliseconds = 0;
    double optionsWallMilliseconds = 0;
    double optionsReadyWallMilliseconds = 0;
    double peakOverFile = 0;
    // Processor milliseconds from OK in the options window to the preview built (the file read, its entries
    // compared with the account's), and from there to the preview's window shown and painted.
    double readingMilliseconds = 0;
    double windowMilliseconds = 0;
};
std::map<std::pair<int, int>, Figures> g_figures;

void BM_Import(benchmark::State& state, Format format, int n)
{
    Fixture& f = fixture(format, n);
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Accounts.db"));
        QFile::copy(f.documentPath, path);
        auto document = openDocument(path);
        LGRAccount& account = *document->accounts().first();
        setImportSettings(account);
        const qsizetype before = account.entries().size();
        const int64_t heapBefore = benchheap::startPeak();
        const Steps steps = importFile(format, f.filePath, *document);
        const int64_t heapPeak = benchheap::peak();
        state.SetIterationTime(steps.total / 1e3);
        const qsizetype added = account.entries().size() - before;
        if (!steps.ok || steps.previewEntries != n || added != n - f.earlier) {
            state.SkipWithError("the import did not add the file's new transactions");
            std::fprintf(stderr, "%s %d: ok %d, previewed %lld, added %lld\n", formatName(format), n, int(steps.ok),
                qlonglong(steps.previewEntries), qlonglong(added));
        }
        const Figures figures { steps.total * 1e3 / n, steps.user * 1e3 / n, steps.optionsShown,
            steps.optionsShownWall, steps.optionsReadyWall, double(heapPeak - heapBefore) / f.fileSize,
            steps.previewBuilt - steps.optionsShown, steps.previewShown - steps.previewBuilt };
        g_figures[{ format, n }] = figures;
        state.counters["us_per_txn"] = figures.microsecondsPerTransaction;
        state.counters["options_ms"] = figures.optionsMilliseconds;
        state.counters["options_wall_ms"] = figures.optionsWallMilliseconds;
        state.counters["options_ready_wall_ms"] = figures.optionsReadyWallMilliseconds;
        state.counters["preview_ms"] = steps.previewBuilt - steps.optionsShown;
        state.counters["window_ms"] = steps.previewShown - steps.previewBuilt;
        state.counters["window_per_reading"] = figures.windowMilliseconds / std::max(figures.readingMilliseconds, 1e-3);
        state.counters["commit_ms"] = steps.committed - steps.previewShown;
        state.counters["balances_ms"] = steps.total - steps.committed;
        state.counters["user_us_per_txn"] = steps.user * 1e3 / n;
        state.counters["wall_us_per_txn"] = steps.wall * 1e3 / n;
        state.counters["file_MB"] = f.fileSize / 1e6;
        state.counters["peak_per_file"] = figures.peakOverFile;
        // Where the peak was reached: by the options window, the preview's building, its window, or later.
        state.counters["peak_options"] = double(steps.optionsPeak - heapBefore) / f.fileSize;
        state.counters["peak_preview"] = double(steps.previewPeak - heapBefore) / f.fileSize;
        state.counters["peak_window"] = double(steps.windowPeak - heapBefore) / f.fileSize;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (Format format : kFormats)
        for (int n : kSizes)
            benchmark::RegisterBenchmark(
                (std::string("BM_Import/") + formatName(format) + "/" + std::to_string(n)).c_str(),
                [format, n](benchmark::State& state) { BM_Import(state, format, n); })
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nImport of a bank file into an account holding as many entries (targets: time per transaction "
                "within 1.5x of the smallest file's, peak heap at most 20x the file, options window within 1 s, the "
                "preview's window shown within the reading's own time)\n");
    for (Format format : kFormats) {
        double fastest = 0, fastestUser = 0;
        for (int n : kSizes) {
            if (const auto it = g_figures.find({ format, n }); it != g_figures.end()) {
                if (fastest == 0 || it->second.microsecondsPerTransaction < fastest)
                    fastest = it->second.microsecondsPerTransaction;
                if (fastestUser == 0 || it->second.userMicrosecondsPerTransaction < fastestUser)
                    fastestUser = it->second.userMicrosecondsPerTransaction;
            }
        }
        for (int n : kSizes) {
            const auto it = g_figures.find({ format, n });
            if (it == g_figures.end())
                continue;
            const Figures& figures = it->second;
            std::printf("%s %7d: %6.1f us per transaction = %.2fx the fastest size (in its own code %5.1f us = "
                        "%.2fx); peak heap %5.1fx the file; options window %5.0f ms (%5.0f ms on the clock, OK "
                        "ready at %5.0f ms); read into the preview in %5.0f ms, its window shown in %5.0f ms = %.2fx "
                        "the reading\n",
                formatName(format), n, figures.microsecondsPerTransaction,
                figures.microsecondsPerTransaction / fastest, figures.userMicrosecondsPerTransaction,
                figures.userMicrosecondsPerTransaction / fastestUser, figures.peakOverFile,
                figures.optionsMilliseconds, figures.optionsWallMilliseconds, figures.optionsReadyWallMilliseconds,
                figures.readingMilliseconds, figures.windowMilliseconds,
                figures.windowMilliseconds / std::max(figures.readingMilliseconds, 1e-3));
        }
    }
    return 0;
}
