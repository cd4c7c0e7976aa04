#include "FileTestSupport.h"

#include "foundation/QKLog.h"
#include "foundation/QKLogFiles.h"
#include "platform/LWUserDefaults.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using filetest::readFile;

namespace {

// Standard error sent to a file for the lifetime of the object; with `asJournal`, JOURNAL_STREAM names that file,
// as the journal names the stream it reads.
class StandardErrorCapture {
public:
    StandardErrorCapture(const QString& path, bool asJournal)
    {
        std::fflush(stderr);
        m_saved = ::dup(2);
        const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, 2);
        ::close(file);
        struct stat info {};
        ::fstat(2, &info);
        if (asJournal)
            ::setenv("JOURNAL_STREAM", (std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino)).c_str(), 1);
        else
            ::setenv("JOURNAL_STREAM", "1:1", 1); // the journal's stream is elsewhere
    }
    ~StandardErrorCapture()
    {
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        ::unsetenv("JOURNAL_STREAM");
    }

private:
    int m_saved = -1;
};

void logEachKind()
{
    QKLogWithLevel(QStringLiteral("failed"), 3);
    QKLog(QStringLiteral("plain"));
    QKLogWithLevel(QStringLiteral("two\nlines"), 6);
    QKLogWithLevel(QStringLiteral("no priority"), 99);
}

TEST(Logging, TheLevelIsThePriorityTheJournalRecords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("stderr");
    {
        StandardErrorCapture capture(path, true);
        logEachKind();
    }
    EXPECT_EQ(readFile(path), "<3>failed\n<4>plain\n<6>two\n<6>lines\n<4>no priority\n");

    // Standard error that is not the journal gets the plain text: a prefix would only be noise in a terminal.
    {
        StandardErrorCapture capture(path, false);
        logEachKind();
    }
    EXPECT_EQ(readFile(path), "failed\nplain\ntwo\nlines\nno priority\n");
}

TEST(Logging, SinksSeeEveryLineAndALevelledSinkItsPriority)
{
    QList<std::pair<QString, int32_t>> levelled;
    QKLogSetLevelledSink([&](const QString& line, int32_t level) { levelled.append({ line, level }); });
    logEachKind();
    QStringList plain;
    QKLogSetSink([&](const QString& line) { plain << line; });
    logEachKind();
    QKLogSetSink(nullptr);
    const QList<std::pair<QString, int32_t>> expected { { "failed", 3 }, { "plain", 4 }, { "two\nlines", 6 },
        { "no priority", 4 } };
    EXPECT_EQ(levelled, expected);
    EXPECT_EQ(plain, QStringList({ "failed", "plain", "two\nlines", "no priority" }));
}

// Threads that log at once give a sink one line at a time, and a sink that has been replaced runs no more: its
// owner may keep a plain list and read it once the sink is gone.
TEST(Logging, ASinkTakesOneLineAtATimeFromEveryThread)
{
    QTemporaryDir dir;
    StandardErrorCapture rest(dir.filePath("stderr"), false); // where the lines go once the sink is replaced
    QStringList lines;
    std::atomic<int> taken { 0 };
    QKLogSetSink([&](const QString& line) {
        lines << line;
        ++taken;
    });
    constexpr int perThread = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int n = 0; n < perThread; ++n)
                QKLog(QStringLiteral("thread %1 line %2").arg(t).arg(n));
        });
    while (taken < perThread)
        std::this_thread::yield();
    QKLogSetSink(nullptr); // while the threads still log
    const qsizetype kept = lines.size();
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(lines.size(), kept);
    EXPECT_EQ(kept, taken.load());
    EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()).size(), kept);
}

// The mode read at start-up, what start-up writes for it, and setting it.
TEST(Logging, StartUpReadsTheStoredModeAndNamesIt)
{
    LWUserDefaults& defaults = LWUserDefaults::standardUserDefaults();
    QStringList lines;
    QKLogSetSink([&](const QString& line) { lines << line; });
    struct Case {
        std::optional<int> stored;
        int32_t mode;
        QString firstLine; // none: start-up writes nothing
    };
    const Case cases[] = {
        { std::nullopt, LGRLogging::None, QString() },
        { 0, LGRLogging::None, QString() },
        { 1, LGRLogging::Some, "Logging mode:  Some" },
        { 2, LGRLogging::All, "Logging mode:  All" },
        { 7, 7, "Logging mode:  7" },
    };
    for (const Case& c : cases) {
        if (c.stored)
            defaults.setIntegerForKey(*c.stored, "loggingMode");
        else
            defaults.removeObjectForKey("loggingMode");
        lines.clear();
        LGRLogging::startUp();
        EXPECT_EQ(LGRLoggingMode.load(), c.mode);
        if (c.firstLine.isNull()) {
            EXPECT_TRUE(lines.isEmpty()) << lines.join('|').toStdString();
        } else {
            ASSERT_EQ(lines.size(), 3);
            EXPECT_EQ(lines[0], c.firstLine);
            EXPECT_TRUE(lines[1].startsWith("OS version:  "));
            EXPECT_TRUE(lines[2].contains(" version:  "));
        }
    }

    // Setting a mode takes effect at once and is what the next start-up reads.
    LGRLogging::setLoggingMode(LGRLogging::All);
    EXPECT_EQ(LGRLoggingMode.load(), LGRLogging::All);
    EXPECT_EQ(defaults.integerForKey("loggingMode"), LGRLogging::All);
    LGRLogging::setLoggingMode(LGRLogging::None);
    defaults.removeObjectForKey("loggingMode");
    QKLogSetSink(nullptr);
}

} // namespace
