#pragma once

#include "sync/LGRSyncFrames.h"

#include <QByteArray>
#include <cstdint>
#include <memory>

// Sealed records: once both peers proved the passcode, the bodies that carry a document (the two database files) and
// the success answer travel as AES-256-GCM records. Each direction has its own key, derived from the exchange's
// shared key; each record's nonce is the sender's record counter, so a record cannot be dropped, repeated or moved;
// the frame's header is bound to every record of the frame, so its length and type cannot be changed either.
//
// A file body is cut into records on the plaintext blocks the sender reads (the first block one header shorter than
// the rest), so a receiver holds at most one record in memory.
namespace LGRSyncRecords {

constexpr int keyLength = 32;
constexpr int tagLength = 16;
constexpr int nonceLength = 12;

// Whether bodies of this type travel sealed.
bool isSealed(int32_t type);

// The plaintext block sizes of a frame type: the first record's and every later one's.
int64_t firstBlockLength(int32_t type);
int64_t laterBlockLength(int32_t type);

// The number of records and the sealed body length for a plaintext of this length (an empty plaintext is one
// empty record, so even an empty body is authenticated).
int64_t recordCount(int32_t type, int64_t plaintextLength);
int64_t sealedBodyLength(int32_t type, int64_t plaintextLength);

struct DirectionKeys {
    QByteArray initiatingToListening;
    QByteArray listeningToInitiating;
};
// Both directions' keys from the shared key of the passcode exchange; empty keys when the library fails.
DirectionKeys deriveKeys(const QByteArray& sharedKey);

} // namespace LGRSyncRecords

// Seals the records one peer sends.
class LGRSyncSealer {
public:
    explicit LGRSyncSealer(const QByteArray& key);
    ~LGRSyncSealer();
    // The record of `count` plaintext bytes in the frame with this header: ciphertext followed by the tag. Empty
    // when sealing failed (which ends the exchange).
    QByteArray seal(const LGRSyncMessageHeader& header, const char* bytes, int64_t count);
    QByteArray seal(const LGRSyncMessageHeader& header, const QByteArray& plaintext)
    {
        return seal(header, plaintext.constData(), plaintext.size());
    }
    // A whole sealed frame of an in-memory body (the success answer; files are sealed block by block).
    QByteArray sealedFrame(int32_t type, const QByteArray& plaintext);

private:
    QByteArray m_key;
    uint64_t m_counter = 0;
};

// Opens the records one peer receives, and cuts a sealed body back into its records as the bytes arrive.
class LGRSyncOpener {
public:
    explicit LGRSyncOpener(const QByteArray& key);
    ~LGRSyncOpener();

    // Opens one record; false when it was changed, moved or sealed with another key.
    bool open(const LGRSyncMessageHeader& header, const char* bytes, int64_t count, QByteArray& plaintext);

    // A body filter for LGRSyncFrameAssembler: bodies of sealed types come out opened, others pass unchanged. After
    // it refuses a body the exchange is over; the opener is not used again.
    LGRSyncFrameAssembler::BodyFilter bodyFilter();

private:
    bool filter(const LGRSyncMessageHeader& header, const char* bytes, int64_t count, bool atEnd, QByteArray& out);

    QByteArray m_key;
    uint64_t m_counter = 0;
    // The frame being opened
    QByteArray m_pending;
    int64_t m_bodyTaken = 0; // body bytes handed to the filter so far
    int64_t m_recordsOpened = 0;
};
