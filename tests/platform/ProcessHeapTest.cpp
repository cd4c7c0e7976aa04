#include "platform/LWProcessHeap.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

// The flags of the mapping that holds the address, as /proc/self/smaps lists them.
QString mappingFlagsAt(std::uintptr_t address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return QString();
    const QRegularExpression header(QStringLiteral("^([0-9a-f]+)-([0-9a-f]+) "));
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QString text = QString::fromLatin1(line);
        if (const QRegularExpressionMatch match = header.match(text); match.hasMatch()) {
            inside = match.captured(1).toULongLong(nullptr, 16) <= address
                && address < match.captured(2).toULongLong(nullptr, 16);
        } else if (inside && text.startsWith(QStringLiteral("VmFlags:"))) {
            return text;
        }
    }
    return QString();
}

} // namespace

// The heap takes its room at once, as one stretch marked for large pages, and the small blocks asked for afterwards
// come from that stretch once what the heap held before is used up.
TEST(ProcessHeap, TheRoomIsOneStretchMarkedForLargePagesThatLaterBlocksComeFrom)
{
    const std::size_t room = std::size_t(64) << 20;
    const auto before = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    if (!LWReserveLargePageHeap(room))
        GTEST_SKIP() << "this system's C library or kernel offers no large pages for the heap";
    const auto after = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    EXPECT_GE(after - before, room);
    std::vector<void*> blocks;
    for (int i = 0; i < 20000; ++i)
        blocks.push_back(std::malloc(256));
    const auto last = reinterpret_cast<std::uintptr_t>(blocks.back());
    EXPECT_GE(last, before);
    EXPECT_LT(last, after);
    EXPECT_TRUE(mappingFlagsAt(last).contains(QStringLiteral(" hg"))) << mappingFlagsAt(last).toStdString();
    for (void* block : blocks)
        std::free(block);
    // Blocks given back leave the room where it is.
    EXPECT_GE(reinterpret_cast<std::uintptr_t>(::sbrk(0)), after);
}
