/*
 * Exercises the error controller: catalogue lookup by name, nested error scopes, logging, one
 * controller per thread, and the shipped catalogue itself. The fixture tests use a private
 * controller with a small catalogue added to it, while the later ones go through QKErrors, which
 * works on the controller of the calling thread, and so clear it before and after. Scopes form a
 * stack: an error goes into the innermost open one, and a scope must be ended before errors land
 * outside it again. The catalogue tests scan the program's sources for raised names and look each
 * of them up in a freshly made controller.
 */
#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "support/QtPrinters.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// Collects log lines for the duration of a test.
struct LogCapture {
    // Lines in the order they were logged, so a test can compare the whole sequence.
    QStringList lines;
    LogCapture()
    {
        // The sink holds a pointer to this object, so the destructor has to take it off before the
        // list goes away. Only one capture should be alive at a time, since the end of either one
        // removes the sink.
        QKLogSetSink([this](const QString& line) { lines << line; });
    }
    ~LogCapture() { QKLogSetSink(nullptr); }
};

// googletest builds a new fixture for each test, so scopes left open or errors left behind in one
// test never reach the next.
class ErrorControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each entry serves one rule: "logged" carries the log flag, "quiet" lacks it, "versioned"
        // has both a plain title and a list of variants, and "notADictionary" has a value of the
        // wrong type, which must do no harm among the valid entries.
        controller.addBaseErrors(QVariantMap {
            { "logged", QVariantMap { { "title", "Logged title" }, { "log", true } } },
            { "quiet", QVariantMap { { "title", "Quiet title" } } },
            { "versioned",
                QVariantMap { { "title", "Plain" },
                    { "titles",
                        QVariantList { QVariantMap { { "maxOSVersion", "1.0" } },
                            QVariantMap { { "title", "Ancient" }, { "maxOSVersion", "1.0" } },
                            QVariantMap { { "title", "Any" } } } } } },
            { "notADictionary", QString("ignored") },
        });
        // Scopes have a table of their own, apart from the errors; beginning a scope whose name is
        // in neither the shipped nor this table gives null.
        controller.addBaseErrorScopes(QVariantMap {
            { "outer", QVariantMap { { "title", "Outer" } } }, { "inner", QVariantMap { { "title", "Inner" } } } });
    }
    QKErrorController controller;
};

} // namespace

TEST_F(ErrorControllerTest, ErrorsGoToTheFrontOfTheInnermostScopeAndScopesKeepTheirOrder)
{
    // Added while no scope is open, so it stays at the top level and is pushed to index 1 when
    // "outer" is put in front of it.
    controller.addErrorNamed("quiet");
    const QKErrorItem outer = controller.beginErrorScopeDetails("outer", "while doing it");
    const QKErrorItem inner = controller.beginErrorScopeDetails("inner");
    controller.addErrorNamedDetails("quiet", "first");
    controller.addErrorNamedDetails("quiet", "second");
    ASSERT_TRUE(outer && inner);

    // The top level now reads [outer, quiet]: "inner" is not listed here because it was opened
    // inside "outer" and hangs below it.
    ASSERT_EQ(controller.errors().size(), 2);
    EXPECT_FALSE(controller.errors()[0]->isScope);
    EXPECT_EQ(controller.errors()[1], outer);
    EXPECT_EQ(outer->details(), "while doing it");
    ASSERT_EQ(outer->errors.size(), 1);
    EXPECT_EQ(outer->errors[0], inner);
    ASSERT_EQ(inner->errors.size(), 2);
    EXPECT_EQ(inner->errors[0]->details(), "second"); // newest first
    EXPECT_EQ(inner->errors[1]->details(), "first");
    // Scopes themselves are not counted: one "quiet" at the top level plus "first" and "second"
    // inside "inner" make 3. Asked for "outer" alone, the count goes down through the nested scope
    // and gives 2.
    EXPECT_EQ(controller.actualErrors().size(), 3);
    EXPECT_EQ(controller.actualErrors(outer).size(), 2);
}

TEST_F(ErrorControllerTest, EndingAScopeClosesEverythingOpenedAfterIt)
{
    const QKErrorItem outer = controller.beginErrorScopeDetails("outer");
    controller.beginErrorScopeDetails("inner");
    // A record that was never opened must not unwind the stack, or the next error would land at
    // the top level instead of in "inner".
    controller.endErrorScope(std::make_shared<QKErrorRecord>()); // not on the stack: no change
    controller.addErrorNamed("quiet");
    EXPECT_TRUE(outer->errors[0]->isScope);
    EXPECT_EQ(outer->errors[0]->errors.size(), 1);

    // Only "outer" is named, yet "inner" must close with it. Were "inner" still open, the next
    // error would go there and the front of the top-level list would still be the scope.
    controller.endErrorScope(outer);
    controller.addErrorNamed("quiet");
    EXPECT_FALSE(controller.errors()[0]->isScope); // top level again

    controller.endErrorScope(nullptr); // nothing open: no change
    // The two entries are the later "quiet" and the closed scope "outer", which stays in the list
    // with what it collected.
    EXPECT_EQ(controller.errors().size(), 2);
}

TEST_F(ErrorControllerTest, InvisibleAndEmptyScopesAreNotErrors)
{
    // An invisible scope holding nothing but another empty scope: the search goes through both
    // levels and finds no error, although the list of entries is not empty.
    const QKErrorItem invisible = controller.beginInvisibleErrorScope();
    controller.beginErrorScopeDetails("outer");
    EXPECT_TRUE(invisible->invisible);
    EXPECT_FALSE(controller.hasActualErrors());
    EXPECT_FALSE(QKErrorController::errorScopeContainsError(invisible));

    // Lands in "outer", two levels down, and must still be found by the search from the top after
    // the scopes are closed.
    controller.addErrorNamed("logged");
    controller.endErrorScope(invisible);
    EXPECT_TRUE(controller.hasActualErrors());
    EXPECT_TRUE(controller.containsErrorNamed("logged"));
    EXPECT_FALSE(controller.containsErrorNamed("quiet"));
    controller.removeAllErrors();
    EXPECT_FALSE(controller.hasActualErrors());
}

TEST_F(ErrorControllerTest, UnknownNamesAndMissingScopes)
{
    // Captures the two messages checked at the end of this test; the sink comes off when the test
    // returns.
    LogCapture log;
    // A null name gets the stand-by name "Unknown Error", while a name that is merely not in the
    // catalogue keeps its own text as both name and title, so the user still sees something.
    const QKErrorItem unknown = controller.addErrorNamedDetails(QString(), "d");
    EXPECT_EQ(unknown->name(), "Unknown Error");
    const QKErrorItem uncatalogued = controller.addErrorNamed("noSuchError");
    EXPECT_EQ(uncatalogued->title(), "noSuchError");
    EXPECT_EQ(uncatalogued->name(), "noSuchError");

    // An unknown scope is not opened at all: the caller gets null and two lines are logged, one
    // from the lookup and one from the attempt to begin it.
    const QKErrorItem missing = controller.beginErrorScopeDetails("noSuchScope");
    EXPECT_EQ(missing, nullptr);
    EXPECT_TRUE(log.lines.contains("QKErrorController is missing a description for error scope noSuchScope"));
    EXPECT_TRUE(log.lines.contains("Couldn't begin error scope named noSuchScope"));
}

TEST_F(ErrorControllerTest, LoggingWritesTitleThenEachDetailLineBehindATab)
{
    LogCapture log;
    // The blank line between the two newlines is dropped, so the three pieces of the details give
    // just two tabbed lines.
    controller.addErrorNamedDetails("logged", "line one\n\nline two");
    controller.addErrorNamedDetails("quiet", "not logged");
    // The percent sign has to come through unchanged, which it would not if the title were used as
    // a format. The message is logged without a tab, and the null details add no line.
    controller.addErrorWithTitleMessageDetailsIconLog("100% done", "msg", QString(), QVariant(), true);
    EXPECT_EQ(log.lines, (QStringList { "Logged title", "\tline one", "\tline two", "100% done", "msg" }));
}

TEST_F(ErrorControllerTest, VersionVariantsPickTheFirstMatchingTitle)
{
    // The element without a title is skipped; "Ancient" only applies up to 1.0; "Any" has no range.
    EXPECT_EQ(controller.errorNamed("versioned").value("title").toString(), "Any");
    // The only variant asks for a system version of at least 9999, so none matches. The result
    // then has no title at all, rather than the title of a variant that does not apply.
    controller.addBaseErrors(QVariantMap { { "future",
        QVariantMap {
            { "titles", QVariantList { QVariantMap { { "title", "Later" }, { "minOSVersion", "9999" } } } } } } });
    EXPECT_FALSE(controller.errorNamed("future").contains("title"));
}

// A question asked quietly drops what it collected, and the scopes open around it stay open: a later error still
// lands inside them.
TEST(ErrorControllerDiscarding, ADiscardedScopeDropsItsErrorsAndKeepsTheOuterScopesOpen)
{
    // The thread's controller outlives a single test, so leftovers from earlier tests are cleared
    // first; the name checks at the end would otherwise depend on the order of the tests.
    QKErrors::removeAllErrors();
    const QKErrorItem outer = QKErrors::beginErrorScopeDetails(QStringLiteral("readingDocument"));
    ASSERT_TRUE(outer);
    QKErrors::addErrorNamed(QStringLiteral("unableToCopyFile"));
    {
        // Everything raised until the end of this block is collected apart. The texts have to be
        // read while the object lives, since its errors are dropped with it.
        QKDiscardedErrorScope quietly;
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToReadDatabase"), QStringLiteral("File:  x"));
        EXPECT_EQ(quietly.texts().size(), 1);
        EXPECT_TRUE(quietly.texts().first().endsWith(QStringLiteral("File:  x")));
    }
    // Raised after the quiet scope has gone, this must join "unableToCopyFile" inside the outer
    // scope. If closing the quiet scope had closed too much, it would be missing from the list
    // below.
    QKErrors::addErrorNamed(QStringLiteral("unableToMoveFile"));
    QStringList names;
    for (const auto& item : QKErrors::actualErrors(outer))
        names.append(item->name());
    // Errors are kept newest first; sorting makes the comparison depend on the names alone.
    names.sort();
    EXPECT_EQ(names, QStringList({ QStringLiteral("unableToCopyFile"), QStringLiteral("unableToMoveFile") }));
    EXPECT_FALSE(QKErrors::containsErrorNamed(QStringLiteral("unableToReadDatabase")));
    QKErrors::endErrorScope(outer);
    QKErrors::removeAllErrors();
}

TEST(ErrorControllerThreads, EachThreadCollectsApartAndHandsItsErrorsOver)
{
    QKErrors::removeAllErrors();
    QKErrors::addErrorNamed("mainThreadError");
    QKErrorItems fromWorker;
    // The worker gets a controller of its own: it does not see the main thread's error, and its
    // own error shows up here only after being handed over.
    std::thread worker([&] {
        QKErrors::addErrorNamedDetails("workerError", "on the worker");
        EXPECT_FALSE(QKErrors::containsErrorNamed("mainThreadError"));
        // Taken on the worker, because QKErrors answers for the thread that calls it. The join
        // below must come before the main thread reads the list.
        fromWorker = QKErrors::errors();
    });
    worker.join();
    EXPECT_FALSE(QKErrors::containsErrorNamed("workerError"));
    QKErrors::addErrors(fromWorker);
    EXPECT_TRUE(QKErrors::containsErrorNamed("workerError"));
    QKErrors::removeAllErrors();
}

TEST(ErrorControllerThreads, AThreadsControllerIsMadeOnTheFirstRequestWhoeverAsks)
{
    QKErrorController* seenByWorker = nullptr;
    // The thread object exists but has not started, so the request below cannot be answered by
    // anything the worker has already set up.
    const std::unique_ptr<QThread> worker(
        QThread::create([&] { seenByWorker = QKErrorController::errorControllerForCurrentThread(); }));
    // Asked for before the worker runs: made now, and the same one the worker then collects into.
    QKErrorController* askedFirst = QKErrorController::errorControllerForThread(worker.get());
    ASSERT_NE(askedFirst, nullptr);
    EXPECT_EQ(QKErrorController::errorControllerForThread(worker.get()), askedFirst);
    worker->start();
    // The bounded wait turns a worker that never ends into a failure after five seconds; it also
    // makes seenByWorker ready to read.
    ASSERT_TRUE(worker->wait(5000));
    EXPECT_EQ(seenByWorker, askedFirst);
    EXPECT_EQ(QKErrorController::errorControllerForMainThread(), QKErrorController::errorControllerForCurrentThread());
}

namespace {

// Every error and scope name the program's sources raise, found by reading them: the first argument of each call
// that adds an error, sets the master error or opens a named scope when it is written out, and every "unableTo..."
// text (error names held in a variable first). An argument the scan cannot read must be one of the known forwarding
// parameters, so a new call with a name built at run time fails here until it is looked at.
struct RaisedNames {
    // Names are kept as sets, since the same error may be raised in many places; the unreadable
    // calls are kept as a list with file name and matched text, so a failure tells where to look.
    QSet<QString> errors;
    QSet<QString> scopes;
    QStringList unreadable;
};

RaisedNames scanSourcesForRaisedNames()
{
    // Identifiers accepted as a first argument: these calls pass on a name that came from
    // elsewhere, so there is no literal to collect at that place.
    static const QSet<QString> forwarders { "name", "errorName", "failureError", "kInvisible", "error" };
    // Group 1 is the function, group 2 a written-out name, group 3 an identifier. The string
    // wrappers are skipped, so addErrorNamed(QStringLiteral("unableToCopyFile")) gives group 2 =
    // unableToCopyFile. The bracket required after the function name keeps addErrorNamed from
    // matching the front of addErrorNamedDetails.
    static const QRegularExpression call(QStringLiteral(
        R"re(\b(addErrorNamed|addErrorNamedDetails|QKsqlite3_addErrorNamed|setMasterError|beginErrorScopeDetails)\(\s*)re"
        R"re((?:QStringLiteral\(|QString::fromLatin1\(|QLatin1String\()?\s*(?:"([^"]*)"|([A-Za-z_][\w:]*)))re"));
    static const QRegularExpression errorLiteral(QStringLiteral(R"re("(unableTo\w+)")re"));
    RaisedNames found;
    QDirIterator files(QStringLiteral(LW_TEST_DATA_DIR "/../../src"), { "*.cpp", "*.h" }, QDir::Files,
        QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        // An expectation rather than an assertion: this function returns a value, where
        // googletest's ASSERT macros cannot be used. A file that will not open fails the test but
        // the scan goes on.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch& m : call.globalMatch(text)) {
            const bool scope = m.captured(1) == u"beginErrorScopeDetails";
            // The start of group 2 is -1 when it took no part in the match, which tells an
            // identifier from an empty literal. An identifier "const" is the function's own
            // declaration, as in addErrorNamed(const QString& name), and not a call.
            if (m.capturedStart(2) >= 0)
                (scope ? found.scopes : found.errors).insert(m.captured(2));
            else if (m.captured(3) != u"const" && !forwarders.contains(m.captured(3)))
                found.unreadable << QFileInfo(path).fileName() + ": " + m.captured(0);
        }
        // A second pass over the same text finds names that reach a call through a variable; a
        // name met by both passes is stored once.
        for (const QRegularExpressionMatch& m : errorLiteral.globalMatch(text))
            found.errors.insert(m.captured(1));
    }
    return found;
}

} // namespace

TEST(ErrorCatalogue, ShippedCatalogueNamesEveryErrorTheProgramRaises)
{
    QKErrorController controller;
    const RaisedNames raised = scanSourcesForRaisedNames();
    // The scan itself works: names raised through each form of call are among those found.
    for (const char* name : { "unableToPrepareDatabaseStatement", "unableToCopyFile", "unableToWriteAccount",
             "unableToRegisterCreator", "unableToMergeDatabase", "unableToRestoreAutomaticBackup" })
        EXPECT_TRUE(raised.errors.contains(name)) << name;
    EXPECT_TRUE(raised.scopes.contains("savingAccountsDocument"));
    // Compared with an empty list instead of testing for emptiness, so the failure message shows
    // the calls that could not be read.
    EXPECT_EQ(raised.unreadable, QStringList());

    // An uncatalogued name has no title here, so a missing entry is reported under the name that
    // was raised.
    for (const QString& name : raised.errors)
        EXPECT_FALSE(controller.errorNamed(name).value("title").toString().isEmpty()) << name.toStdString();
    for (const QString& scope : raised.scopes)
        EXPECT_FALSE(controller.errorScopeDescriptionNamed(scope).isEmpty()) << scope.toStdString();
    // These names are looked up whether or not the scan came across them.
    for (const char* name : { "volumeIsNoLongerAvailable", "Unknown Error", "defaultMaster" })
        EXPECT_FALSE(controller.errorNamed(name).value("title").toString().isEmpty()) << name;
    for (const char* scope : { "readingDocument", "syncConnecting", "quittingApplication" })
        EXPECT_FALSE(controller.errorScopeDescriptionNamed(scope).isEmpty()) << scope;
}

// Each thread's controller starts from the shipped catalogue, read from the resources once per process; a reload
// reads it again, and resources elsewhere are read afresh.
TEST(ErrorCatalogue, ReadOncePerProcessAndAgainOnReload)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Rewrites the property list with one error, "probe", under the given title. The file closes
    // when the lambda returns, so a controller made afterwards reads all of it. A failed assertion
    // inside leaves only the lambda, not the test.
    const auto write = [&](const char* title) {
        QFile file(folder.filePath("errors.plist"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>errors</key>"
                              "<dict><key>probe</key><dict><key>title</key><string>")
            + title + "</string></dict></dict></dict></plist>");
    };
    const auto title = [](const QKErrorController& controller) {
        return controller.errorNamed("probe").value("title").toString();
    };
    // A null value means the variable was not set, which is why the end of the test either removes
    // it or puts the old value back.
    const QByteArray before = qgetenv("LEDGERWICK_BUILD_RESOURCES");
    write("Nationwide statement unreadable");
    qputenv("LEDGERWICK_BUILD_RESOURCES", folder.path().toLocal8Bit());
    QKErrorController first;
    EXPECT_EQ(title(first), "Nationwide statement unreadable");
    // The file has changed but the folder has not, so a second controller must still answer from
    // what was read the first time.
    write("Barclays statement unreadable");
    QKErrorController second;
    EXPECT_EQ(title(second), "Nationwide statement unreadable") << "the catalogue was read again";
    second.reloadCatalogue();
    EXPECT_EQ(title(second), "Barclays statement unreadable");
    // The reload was made through one controller, yet it replaces what the process keeps: a
    // controller made afterwards starts with the new title.
    EXPECT_EQ(title(QKErrorController()), "Barclays statement unreadable") << "a reload is what later ones start from";
    if (before.isNull())
        qunsetenv("LEDGERWICK_BUILD_RESOURCES");
    else
        qputenv("LEDGERWICK_BUILD_RESOURCES", before);
    // With the old location back, the catalogue must be read from there again: "probe" is gone and
    // the shipped entries are present.
    QKErrorController shipped;
    EXPECT_EQ(title(shipped), "");
    EXPECT_FALSE(shipped.errorNamed("Unknown Error").value("title").toString().isEmpty());
}
