// Reassembly of the frames sync peers exchange: every way the bytes of a frame may be cut up by the network gives
// the same message, and every header or chunk this protocol never sends ends the frame with its reason.

#include "sync/LGRSyncFrames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include "SyncNetworkTestSupport.h"

#include <gtest/gtest.h>

namespace {

using synctest::randomBytes;
using synctest::waitFor;

using Status = LGRSyncFrameAssembler::Status;
using Fault = LGRSyncFrameAssembler::Fault;

// LGRSyncFrame takes the length from its body. This builds headers whose length does not match
// what follows, such as 4, which is less than the header itself.
QByteArray rawHeader(uint32_t length, int32_t type)
{
    LGRSyncMessageHeader header;
    header.length = length;
    header.type = type;
    return header.encoded();
}

// Cuts `bytes` into pieces of the given sizes; the last size repeats until the bytes run out.
QList<QByteArray> cut(const QByteArray& bytes, QList<int64_t> sizes)
{
    // With sizes 3, 7 and 4093, a frame of 123465 bytes gives pieces of 3 and 7 bytes, then 4093
    // at a time, and a shorter last piece because mid stops at the end. The list must not be empty
    // and its last size must be above zero, or the loop would not end.
    QList<QByteArray> pieces;
    int64_t at = 0;
    int index = 0;
    while (at < bytes.size()) {
        const int64_t size = sizes[std::min<int>(index++, sizes.size() - 1)];
        pieces << bytes.mid(at, size);
        at += size;
    }
    return pieces;
}

struct Chunking {
    const char* name;
    QByteArray frame;
    QList<int64_t> sizes;
    // Left at 0 in the cases that expect a fault, where no message is taken and it is not
    // compared.
    int32_t type; // of the message, when one is expected
    QByteArray body; // expected data or file contents
    Fault fault; // None when a message is expected
};

TEST(SyncFrames, ChunkingsGiveExactMessagesFilesAndErrors)
{
    const QByteArray archive = randomBytes(300, 1);
    const QByteArray file = randomBytes(123457, 2);
    const QByteArray largestArchive = randomBytes(LGRSyncLimits::maximumArchiveLength, 3);
    // A length counts the header, so the archive of 300 bytes travels as 308. Numbers are
    // little-endian: 08000000ffffffff is a length of 8 and the type -1. Oversized lengths come
    // with little or no body, so they must be refused from the header and not after waiting for
    // the bytes.
    const QList<Chunking> cases = {
        {"header split 3+5", LGRSyncFrame(500, archive), {3, 5, 300}, 500, archive, Fault::None},
        {"header split 3+5, body byte by byte", LGRSyncFrame(510, archive), {3, 5, 1}, 510, archive, Fault::None},
        {"header and body in one chunk", LGRSyncFrame(100, archive), {308}, 100, archive, Fault::None},
        {"8-byte frame of type 5", LGRSyncFrame(5), {8}, 5, {}, Fault::None},
        {"8-byte frame in two reads", LGRSyncFrame(500), {6, 2}, 500, {}, Fault::None},
        {"cancel frame", QByteArray::fromHex("08000000ffffffff"), {8}, -1, {}, Fault::None},
        {"error frame", QByteArray::fromHex("08000000feffffff"), {8}, -2, {}, Fault::None},
        {"610 whole", LGRSyncFrame(610, file), {file.size() + 8}, 610, file, Fault::None},
        {"610 in the sender's writes", LGRSyncFrame(610, file), {50000}, 610, file, Fault::None},
        {"610 in odd pieces", LGRSyncFrame(610, file), {3, 7, 4093}, 610, file, Fault::None},
        {"710 empty file", LGRSyncFrame(710), {8}, 710, {}, Fault::None},
        {"archive at the limit", LGRSyncFrame(600, largestArchive), {1000}, 600, largestArchive, Fault::None},
        {"extra bytes after an archive", LGRSyncFrame(500, archive) + "x", {309}, 0, {}, Fault::BytesPastFrame},
        {"extra bytes after a file", LGRSyncFrame(610, file) + "xy", {50000}, 0, {}, Fault::BytesPastFrame},
        {"extra bytes after an 8-byte frame", LGRSyncFrame(5) + "hello", {13}, 0, {}, Fault::BytesPastFrame},
        {"a type the protocol never sends", LGRSyncFrame(866, archive), {308}, 0, {}, Fault::UnknownType},
        {"length 4", rawHeader(4, 500) + "abcd", {12}, 0, {}, Fault::LengthBelowHeader},
        {"length 0 split", rawHeader(0, 610), {3, 5}, 0, {}, Fault::LengthBelowHeader},
        {"archive one byte over", LGRSyncFrame(600, largestArchive + "z"), {8}, 0, {}, Fault::ArchiveTooLarge},
        {"0xFFFFFFFF archive", rawHeader(0xFFFFFFFFu, 500), {8}, 0, {}, Fault::ArchiveTooLarge},
        {"0xFFFFFFFF file", rawHeader(0xFFFFFFFFu, 610) + "abc", {11}, 0, {}, Fault::FileTooLarge},
        {"0xFFFFFFFF refusal", rawHeader(0xFFFFFFFFu, 0), {4, 4}, 0, {}, Fault::ArchiveTooLarge},
    };

    for (const Chunking& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir directory;
        LGRSyncFrameAssembler assembler(directory.path());
        const QList<QByteArray> pieces = cut(c.frame, c.sizes);
        Status status = Status::Incomplete;
        for (int i = 0; i < pieces.size(); ++i) {
            status = assembler.receive(pieces[i]);
            // Feeding stops at the first piece that completes or fails the frame, so the checks
            // below see that status and not the answer to a later piece.
            if (status != Status::Incomplete) {
                if (c.fault == Fault::None) {
                    // A frame that is reported complete while pieces remain would have lost its
                    // tail, even if the status looked right.
                    EXPECT_EQ(i, pieces.size() - 1) << "completed before its last chunk";
                }
                break;
            }
        }
        if (c.fault == Fault::None) {
            ASSERT_EQ(status, Status::Complete);
            const LGRSyncMessage message = assembler.takeMessage();
            EXPECT_EQ(message.type, c.type);
            // File types deliver a path and no data, the others data and no path. Checking the
            // unused half as well catches a body delivered both ways.
            if (LGRSyncMessageType::carriesFile(c.type)) {
                EXPECT_TRUE(message.data.isEmpty());
                QFile received(message.filePath);
                ASSERT_TRUE(received.open(QIODevice::ReadOnly));
                EXPECT_TRUE(received.readAll() == c.body);
            } else {
                EXPECT_TRUE(message.filePath.isEmpty());
                EXPECT_TRUE(message.data == c.body);
            }
            EXPECT_FALSE(assembler.isAssembling());
        } else {
            EXPECT_EQ(status, Status::Failed);
            EXPECT_EQ(assembler.fault(), c.fault);
            // A refused frame leaves nothing behind on disk.
            EXPECT_TRUE(QDir(directory.path()).isEmpty());
        }
    }
}

// One assembler serves a whole connection, so taking a message must leave it ready for the next
// header, and a reset must also remove the partial file.
TEST(SyncFrames, AssemblerTakesTheNextFrameAfterAMessageAndDropsAnUnfinishedFile)
{
    QTemporaryDir directory;
    LGRSyncFrameAssembler assembler(directory.path());
    ASSERT_EQ(assembler.receive(LGRSyncFrame(5, "port")), Status::Complete);
    EXPECT_EQ(assembler.takeMessage().data, QByteArray("port"));
    ASSERT_EQ(assembler.receive(LGRSyncFrame(510, "ok")), Status::Complete);
    EXPECT_EQ(assembler.takeMessage().type, 510);

    const QByteArray file = LGRSyncFrame(610, randomBytes(5000, 4));
    // Of the 3000 bytes, 8 are the header and 2992 belong to the body, so a file has been started
    // but is still 2008 bytes short.
    EXPECT_EQ(assembler.receive(file.left(3000)), Status::Incomplete);
    EXPECT_FALSE(QDir(directory.path()).isEmpty());
    assembler.reset(); // the peer stopped midway
    EXPECT_TRUE(QDir(directory.path()).isEmpty());
    EXPECT_FALSE(assembler.isAssembling());
}

// The body is 8 blocks of 500000 bytes. The header announces 4000008 and arrives alone, so each
// later chunk is purely file content.
TEST(SyncFrames, FileBodiesGoToDiskAsTheyArrive)
{
    QTemporaryDir directory;
    LGRSyncFrameAssembler assembler(directory.path());
    const QByteArray block = randomBytes(500000, 5);
    // Widened before multiplying, so the product is computed in 64 bits. The header field is
    // narrower, hence the cast when the 8 header bytes are added.
    const int64_t fileSize = int64_t(block.size()) * 8;
    ASSERT_EQ(assembler.receive(rawHeader(uint32_t(fileSize + 8), 710)), Status::Incomplete);
    Status status = Status::Incomplete;
    for (int i = 0; i < 8; ++i)
        status = assembler.receive(block);
    // Only the status after the eighth block is kept. It is complete at exactly 4000000 body
    // bytes, with no further call to end the file.
    ASSERT_EQ(status, Status::Complete);
    EXPECT_EQ(QFileInfo(assembler.takeMessage().filePath).size(), fileSize);
    // Only the header was ever held: the body went straight to the file.
    EXPECT_LE(assembler.peakBufferedBytes(), LGRSyncMessageHeader::size);
}

} // namespace
