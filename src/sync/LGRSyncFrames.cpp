/*
 * Builds the frames sent on a sync connection and puts received ones back together. Each chunk
 * goes through receive(), which gathers and checks the header, then hands the rest to takeBody();
 * that runs the optional filter and stores the result in memory or in a file. Failures in
 * receive() end in fail(), which drops the partial data. A finished message waits in the assembler
 * until takeMessage() moves it out and clears the state for the next frame.
 */
#include "sync/LGRSyncFrames.h"

#include "foundation/QKNames.h"

#include <QDir>
#include <QtEndian>
#include <algorithm>

QByteArray LGRSyncMessageHeader::encoded() const
{
    QByteArray bytes(size, Qt::Uninitialized);
    qToLittleEndian<uint32_t>(length, bytes.data());
    qToLittleEndian<int32_t>(type, bytes.data() + 4);
    return bytes;
}

LGRSyncMessageHeader LGRSyncMessageHeader::decode(const char* bytes)
{
    LGRSyncMessageHeader header;
    header.length = qFromLittleEndian<uint32_t>(bytes);
    header.type = qFromLittleEndian<int32_t>(bytes + 4);
    return header;
}

// The length counts the header too: a 12-byte body gives 20, an empty one 8.
QByteArray LGRSyncFrame(int32_t type, const QByteArray& body)
{
    LGRSyncMessageHeader header;
    header.length = uint32_t(body.size() + LGRSyncMessageHeader::size);
    header.type = type;
    return header.encoded() + body;
}

LGRSyncFrameAssembler::LGRSyncFrameAssembler(const QString& directory)
    : m_directory(directory)
{
}

LGRSyncFrameAssembler::~LGRSyncFrameAssembler() { reset(); }

void LGRSyncFrameAssembler::reset()
{
    if (m_file) {
        // A file nobody took (partly written, or complete but dropped) is removed; takeMessage() hands it over first.
        m_file->close();
        m_file->remove();
        m_file.reset();
    }
    // The filter and the peak count outlive a reset, so the peak covers all frames this assembler
    // has taken.
    m_headerBytes.clear();
    m_header = LGRSyncMessageHeader();
    m_haveHeader = false;
    m_bodyReceived = 0;
    m_body.clear();
    m_scratch.clear();
    m_message = LGRSyncMessage();
    m_fault = Fault::None;
    m_done = false;
}

LGRSyncFrameAssembler::Status LGRSyncFrameAssembler::fail(Fault fault)
{
    m_fault = fault;
    m_body.clear();
    m_headerBytes.clear();
    if (m_file) {
        m_file->close();
        m_file->remove();
        m_file.reset();
    }
    return Status::Failed;
}

void LGRSyncFrameAssembler::notePeak()
{
    m_peakBuffered = std::max<int64_t>(m_peakBuffered, bufferedBytes() + m_scratch.size());
}

bool LGRSyncFrameAssembler::takeBody(const char* bytes, int64_t count, bool atEnd)
{
    const char* data = bytes;
    int64_t length = count;
    if (m_filter) {
        m_scratch.clear();
        if (!m_filter(m_header, bytes, count, atEnd, m_scratch)) {
            m_fault = Fault::BodyRejected;
            return false;
        }
        data = m_scratch.constData();
        length = m_scratch.size();
    }
    notePeak();
    if (length > 0) {
        if (m_file) {
            if (m_file->write(data, length) != length) {
                m_fault = Fault::FileUnwritable;
                return false;
            }
        } else {
            m_body.append(data, length);
        }
    }
    m_scratch.clear();
    notePeak();
    return true;
}

LGRSyncFrameAssembler::Status LGRSyncFrameAssembler::receive(const char* bytes, int64_t count)
{
    // A chunk that comes after Complete but before takeMessage() lands here too, and fail() then
    // deletes the finished file.
    if (m_done || m_fault != Fault::None)
        return fail(Fault::BytesPastFrame);
    if (count <= 0)
        return Status::Incomplete;

    if (!m_haveHeader) {
        // The header may be split over chunks: after one of 3 bytes, a chunk of 10 gives 5 to the
        // header and leaves 5 for the body.
        const int64_t needed = LGRSyncMessageHeader::size - m_headerBytes.size();
        const int64_t taken = std::min(needed, count);
        m_headerBytes.append(bytes, taken);
        bytes += taken;
        count -= taken;
        notePeak();
        if (m_headerBytes.size() < LGRSyncMessageHeader::size)
            return Status::Incomplete;
        m_header = LGRSyncMessageHeader::decode(m_headerBytes.constData());
        m_headerBytes.clear();
        m_haveHeader = true;
        if (m_header.length < uint32_t(LGRSyncMessageHeader::size))
            return fail(Fault::LengthBelowHeader);
        // A type the protocol never sends (a sealed frame whose header was changed on the way, say) is refused
        // before any of its body is taken.
        if (!LGRSyncMessageType::isKnown(m_header.type))
            return fail(Fault::UnknownType);
        const int64_t bodyLength = int64_t(m_header.length) - LGRSyncMessageHeader::size;
        if (LGRSyncMessageType::carriesFile(m_header.type)) {
            if (bodyLength > LGRSyncLimits::maximumFileLength)
                return fail(Fault::FileTooLarge);
            m_file = std::make_unique<QFile>(QDir(m_directory).filePath(QKUUIDString()));
            if (!m_file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return fail(Fault::FileUnwritable);
            m_file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        } else if (bodyLength > LGRSyncLimits::maximumArchiveLength) {
            return fail(Fault::ArchiveTooLarge);
        }
    }

    const int64_t bodyLength = int64_t(m_header.length) - LGRSyncMessageHeader::size;
    const int64_t remaining = bodyLength - m_bodyReceived;
    // Checked before anything is stored: with a length of 20 the body is 12 bytes, so after 10 of
    // them a chunk of 3 is refused whole.
    if (count > remaining)
        return fail(Fault::BytesPastFrame);
    // The count is zero when the chunk ended with the header; a frame of length 8 then goes
    // straight on to completion.
    if (count > 0 && !takeBody(bytes, count, false))
        return fail(m_fault);
    m_bodyReceived += count;
    if (m_bodyReceived < bodyLength)
        return Status::Incomplete;

    // The filter has its last say before the message is built, so a body it refuses at the end is
    // never reported as Complete.
    if (!takeBody(nullptr, 0, true))
        return fail(m_fault);
    m_message.type = m_header.type;
    if (m_file) {
        // QFile buffers writes, so a full disk may show only here; close() returns nothing to
        // check.
        if (!m_file->flush())
            return fail(Fault::FileUnwritable);
        m_file->close();
        m_message.filePath = m_file->fileName();
    } else {
        m_message.data = m_body;
    }
    m_done = true;
    return Status::Complete;
}

// Letting go of m_file before reset() is what keeps the file on disk. Call this only after
// Complete: earlier, a partly written file would stay behind and the message would have type -1.
LGRSyncMessage LGRSyncFrameAssembler::takeMessage()
{
    LGRSyncMessage message = std::move(m_message);
    m_file.reset(); // the completed file now belongs to the caller
    reset();
    return message;
}
