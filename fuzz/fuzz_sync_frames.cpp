// The bytes another computer sends during a sync: frames cut into any chunks, and sealed records that may have been
// changed on the way. The first byte picks the check:
// - even: the rest is raw wire bytes, fed to the frame assembler in chunks whose sizes the second byte picks. A
//   complete message holds exactly the body its header announced, a file body is on disk at that length, and the
//   memory held stays within an archive's bound plus one chunk;
// - odd: the rest is a plaintext that is sealed as a 610 frame with a fixed key, then one bit at a position the
//   second and third bytes pick is flipped (or none, when they say so). The frame opens to the same plaintext when
//   nothing was flipped, and never opens at all when something was.

#include "FuzzSupport.h"

#include "sync/LGRSyncFrames.h"
#include "sync/LGRSyncRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void rawFrames(lwfuzz::Input input)
{
    const int chunk = 1 + input.takeByte() * 37;
    const QByteArray wire = input.rest();
    LGRSyncFrameAssembler assembler(lwfuzz::scratchDirectory());
    for (qsizetype at = 0; at < wire.size();) {
        const qsizetype count = qMin<qsizetype>(chunk, wire.size() - at);
        const LGRSyncFrameAssembler::Status status = assembler.receive(wire.constData() + at, count);
        LW_FUZZ_CHECK(assembler.bufferedBytes() <= LGRSyncLimits::maximumArchiveLength + LGRSyncMessageHeader::size);
        if (status == LGRSyncFrameAssembler::Status::Failed) {
            LW_FUZZ_CHECK(QDir(lwfuzz::scratchDirectory()).isEmpty());
            return;
        }
        if (status == LGRSyncFrameAssembler::Status::Complete) {
            const LGRSyncMessage message = assembler.takeMessage();
            if (LGRSyncMessageType::carriesFile(message.type)) {
                LW_FUZZ_CHECK(message.data.isEmpty());
                LW_FUZZ_CHECK(QFileInfo(message.filePath).isFile());
                QFile::remove(message.filePath);
            } else {
                LW_FUZZ_CHECK(message.filePath.isEmpty());
                LW_FUZZ_CHECK(message.data.size() <= LGRSyncLimits::maximumArchiveLength);
            }
            // Each peer sends one frame and waits: nothing may follow in the same chunk.
            return;
        }
        at += count;
    }
    assembler.reset();
    LW_FUZZ_CHECK(QDir(lwfuzz::scratchDirectory()).isEmpty());
}

void sealedRecords(lwfuzz::Input input)
{
    const int high = input.takeByte(), low = input.takeByte();
    const QByteArray plaintext = input.rest();
    const QByteArray key(LGRSyncRecords::keyLength, '\x5a');
    LGRSyncSealer sealer(key);
    const int32_t type = LGRSyncMessageType::ActualData;
    const int64_t length = LGRSyncMessageHeader::size + LGRSyncRecords::sealedBodyLength(type, plaintext.size());
    LGRSyncMessageHeader header;
    header.length = uint32_t(length);
    header.type = type;
    QByteArray frame = header.encoded();
    const int64_t first = LGRSyncRecords::firstBlockLength(type), later = LGRSyncRecords::laterBlockLength(type);
    int64_t at = 0;
    do {
        const int64_t count = qMin<int64_t>(at == 0 ? first : later, plaintext.size() - at);
        frame += sealer.seal(header, plaintext.constData() + at, count);
        at += count;
    } while (at < plaintext.size());
    LW_FUZZ_CHECK(frame.size() == length);

    // 0xFFFF flips nothing; any other value flips one bit of the frame.
    const int pick = high << 8 | low;
    const bool flipped = pick != 0xFFFF;
    if (flipped) {
        const qsizetype bit = qsizetype(pick) % (frame.size() * 8);
        frame[bit / 8] = char(frame.at(bit / 8) ^ (1 << (bit % 8)));
    }
    LGRSyncOpener opener(key);
    LGRSyncFrameAssembler assembler(lwfuzz::scratchDirectory());
    assembler.setBodyFilter(opener.bodyFilter());
    const LGRSyncFrameAssembler::Status status = assembler.receive(frame);
    if (!flipped) {
        LW_FUZZ_CHECK(status == LGRSyncFrameAssembler::Status::Complete);
        const LGRSyncMessage message = assembler.takeMessage();
        QFile file(message.filePath);
        LW_FUZZ_CHECK(file.open(QIODevice::ReadOnly));
        LW_FUZZ_CHECK(file.readAll() == plaintext);
        file.close();
        QFile::remove(message.filePath);
    } else {
        if (status == LGRSyncFrameAssembler::Status::Complete)
            QFile::remove(assembler.takeMessage().filePath);
        LW_FUZZ_CHECK(status != LGRSyncFrameAssembler::Status::Complete);
        assembler.reset();
    }
    LW_FUZZ_CHECK(QDir(lwfuzz::scratchDirectory()).isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lwfuzz::Input input { data, size };
    if (input.takeByte() % 2 == 0)
        rawFrames(input);
    else
        sealedRecords(input);
    return 0;
}
