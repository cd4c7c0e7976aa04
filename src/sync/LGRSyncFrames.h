#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

// The frames two sync peers exchange on their connections: an 8-byte header (whole frame length, header included,
// as an unsigned 32-bit number, then the signed 32-bit message type, both little-endian) followed by the body.
namespace LGRSyncMessageType {
enum : int32_t {
    ControlPort = 5,
    SyncPermissionRequest = 500,
    SyncPermission = 510,
    ActualDataRequest = 600,
    ActualData = 610,
    FinalData = 710,
    SyncSuccess = 100,
    Cancel = -1,
    Error = -2,
    Refusal = 0,
};
// Whether the protocol sends frames of this type at all.
inline bool isKnown(int32_t type)
{
    switch (type) {
    case ControlPort: case SyncPermissionRequest: case SyncPermission: case ActualDataRequest: case ActualData:
    case FinalData: case SyncSuccess: case Cancel: case Error: case Refusal:
        return true;
    default:
        return false;
    }
}
// Whether the body of a frame of this type is a whole database file (written to disk as it arrives).
inline bool carriesFile(int32_t type) { return type == ActualData || type == FinalData; }
} // namespace LGRSyncMessageType

struct LGRSyncMessageHeader {
    static constexpr int size = 8;
    uint32_t length = 0; // the whole frame, header included
    int32_t type = -1;

    QByteArray encoded() const;
    static LGRSyncMessageHeader decode(const char* bytes); // reads exactly `size` bytes
};

// A header followed by a body: the frame as it goes on the wire.
QByteArray LGRSyncFrame(int32_t type, const QByteArray& body = QByteArray());

// The bounds a receiver holds a peer to. A peer's bytes are hostile until checked: a dictionary body larger than
// any the protocol sends, or a file larger than a document can be, ends the exchange rather than filling memory or
// the disk.
namespace LGRSyncLimits {
constexpr int64_t maximumArchiveLength = 64 * 1024;
constexpr int64_t maximumFileLength = int64_t(2) * 1024 * 1024 * 1024;
} // namespace LGRSyncLimits

// One received message: the type, and either the body bytes or, for a file body, the path of the file holding it.
struct LGRSyncMessage {
    int32_t type = -1;
    QByteArray data;
    QString filePath;
};

// Turns the chunks that arrive on one connection into messages. Each peer sends one frame and waits for the answer,
// so a chunk that runs past the frame it completes is a protocol violation, as is any header that cannot describe
// a frame this protocol sends. Memory stays bounded: an archive body is held up to its limit, a file body goes to
// disk as it arrives and at most one chunk's worth of it is held by the body filter.
class LGRSyncFrameAssembler {
public:
    enum class Status { Incomplete, Complete, Failed };
    enum class Fault {
        None,
        LengthBelowHeader,
        UnknownType,
        BytesPastFrame,
        ArchiveTooLarge,
        FileTooLarge,
        FileUnwritable,
        BodyRejected
    };

    // A filter for the bytes of a body as they arrive (the sealed-record opener plugs in here). It gets each run of
    // raw body bytes and the header; it appends what it releases to `out` and answers false when the bytes are bad.
    // At the body's end it is called once more with `atEnd` true and no bytes, to check nothing is left over.
    using BodyFilter = std::function<bool(const LGRSyncMessageHeader& header, const char* bytes, int64_t count,
                                          bool atEnd, QByteArray& out)>;

    // Files of file bodies are made in `directory`, named by a new UUID text.
    explicit LGRSyncFrameAssembler(const QString& directory);
    ~LGRSyncFrameAssembler();

    void setBodyFilter(BodyFilter filter) { m_filter = std::move(filter); }

    // Takes one chunk. Complete: takeMessage() holds the message. Failed: fault() says why; the partial file is gone.
    // After Complete or Failed, reset() is needed before the next frame (takeMessage() does it for Complete).
    Status receive(const char* bytes, int64_t count);
    Status receive(const QByteArray& chunk) { return receive(chunk.constData(), chunk.size()); }

    LGRSyncMessage takeMessage();
    Fault fault() const { return m_fault; }
    // Drops the frame being assembled; a partly written file is removed.
    void reset();

    // Whether part of a frame has arrived.
    bool isAssembling() const { return !m_headerBytes.isEmpty() || m_haveHeader; }
    // The bytes held in memory for the frame being assembled (header bytes and body), for the memory bound.
    int64_t bufferedBytes() const { return m_headerBytes.size() + m_body.size(); }
    int64_t peakBufferedBytes() const { return m_peakBuffered; }

private:
    Status fail(Fault fault);
    bool takeBody(const char* bytes, int64_t count, bool atEnd);
    void notePeak();

    QString m_directory;
    BodyFilter m_filter;
    QByteArray m_headerBytes;
    LGRSyncMessageHeader m_header;
    bool m_haveHeader = false;
    int64_t m_bodyReceived = 0;
    QByteArray m_body; // archive bodies
    std::unique_ptr<QFile> m_file; // file bodies
    QByteArray m_scratch;
    LGRSyncMessage m_message;
    Fault m_fault = Fault::None;
    bool m_done = false;
    int64_t m_peakBuffered = 0;
};
