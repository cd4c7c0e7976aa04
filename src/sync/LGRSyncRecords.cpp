/*
 * Seals and opens the AES-256-GCM records that make up a sealed frame body. LGRSyncSealer and
 * LGRSyncOpener both go through gcm(), with the encoded frame header as associated data and their
 * own counter as nonce, so both ends must handle the same records in the same order. The block
 * length functions fix where a body is cut: the sealer cuts plaintext by them, and the opener's
 * filter finds the record ends again from them as chunks arrive.
 */
#include "sync/LGRSyncRecords.h"

#include "sync/LGRSpake2.h"

#include <QtEndian>
#include <algorithm>
#include <openssl/evp.h>

namespace {

// Four zero bytes, then the counter in big-endian order: counter 1 gives eleven zero bytes and a
// 1. GCM must not meet the same nonce twice under one key.
QByteArray nonceFor(uint64_t counter)
{
    QByteArray nonce(LGRSyncRecords::nonceLength, '\0');
    qToBigEndian<quint64>(counter, nonce.data() + 4);
    return nonce;
}

struct CipherFree { void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); } };

// One AES-256-GCM operation; `in` is plaintext when sealing, ciphertext followed by the tag when opening.
bool gcm(bool seal, const QByteArray& key, uint64_t counter, const QByteArray& associated, const char* in,
         int64_t count, QByteArray& out)
{
    using namespace LGRSyncRecords;
    // Opening needs at least a whole tag, and the upper bound keeps text plus tag within the int
    // that OpenSSL takes.
    if (key.size() != keyLength || count < 0 || (!seal && count < tagLength) || count > INT32_MAX - tagLength)
        return false;
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
    const QByteArray nonce = nonceFor(counter);
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* nonceBytes = reinterpret_cast<const unsigned char*>(nonce.constData());
    if (!ctx)
        return false;
    const int ok = seal ? EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, keyBytes, nonceBytes)
                        : EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, keyBytes, nonceBytes);
    if (ok != 1)
        return false;
    const int textLength = int(seal ? count : count - tagLength);
    int length = 0;
    const auto update = seal ? EVP_EncryptUpdate : EVP_DecryptUpdate;
    // With a null output buffer OpenSSL takes the input as associated data: authenticated, but not
    // written out.
    if (update(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(associated.constData()),
               associated.size()) != 1)
        return false;
    out.resize(seal ? textLength + tagLength : textLength);
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    if (textLength > 0
        && update(ctx.get(), outBytes, &length, reinterpret_cast<const unsigned char*>(in), textLength) != 1)
        return false;
    if (seal) {
        if (EVP_EncryptFinal_ex(ctx.get(), outBytes + textLength, &length) != 1
            || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagLength, outBytes + textLength) != 1)
            return false;
        return true;
    }
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagLength, const_cast<char*>(in + textLength)) != 1
        || EVP_DecryptFinal_ex(ctx.get(), outBytes + textLength, &length) != 1) {
        // Decryption has written to out before the tag is checked, so text that fails the check
        // must not stay there.
        LGRSyncCrypto::cleanse(out);
        return false;
    }
    return true;
}

} // namespace

bool LGRSyncRecords::isSealed(int32_t type)
{
    return type == LGRSyncMessageType::ActualData || type == LGRSyncMessageType::FinalData
        || type == LGRSyncMessageType::SyncSuccess;
}

// Block and frame header together make 50000 or 500000 bytes, so the first block is 49992 or
// 499992. Other types use one size for first and later blocks.
int64_t LGRSyncRecords::firstBlockLength(int32_t type)
{
    if (type == LGRSyncMessageType::ActualData)
        return 50000 - LGRSyncMessageHeader::size;
    if (type == LGRSyncMessageType::FinalData)
        return 500000 - LGRSyncMessageHeader::size;
    return LGRSyncLimits::maximumArchiveLength;
}

int64_t LGRSyncRecords::laterBlockLength(int32_t type)
{
    if (type == LGRSyncMessageType::ActualData)
        return 50000;
    if (type == LGRSyncMessageType::FinalData)
        return 500000;
    return LGRSyncLimits::maximumArchiveLength;
}

// The division rounds up. For ActualData, 100000 bytes leave 50008 after the first block, which
// takes (50008 + 49999) / 50000 = 2 more records, 3 in all.
int64_t LGRSyncRecords::recordCount(int32_t type, int64_t plaintextLength)
{
    const int64_t first = firstBlockLength(type);
    if (plaintextLength <= first)
        return 1;
    const int64_t later = laterBlockLength(type);
    return 1 + (plaintextLength - first + later - 1) / later;
}

int64_t LGRSyncRecords::sealedBodyLength(int32_t type, int64_t plaintextLength)
{
    return plaintextLength + recordCount(type, plaintextLength) * tagLength;
}

// Only the label differs between the two calls. Separate keys let both directions count from zero
// without using a nonce twice under one key.
LGRSyncRecords::DirectionKeys LGRSyncRecords::deriveKeys(const QByteArray& sharedKey)
{
    DirectionKeys keys;
    keys.initiatingToListening = LGRSyncCrypto::hkdfSha256(
        sharedKey, QByteArray(), QByteArrayLiteral("Ledgerwick sync records, initiating to listening"), keyLength);
    keys.listeningToInitiating = LGRSyncCrypto::hkdfSha256(
        sharedKey, QByteArray(), QByteArrayLiteral("Ledgerwick sync records, listening to initiating"), keyLength);
    return keys;
}

LGRSyncSealer::LGRSyncSealer(const QByteArray& key)
    : m_key(key)
{
}

LGRSyncSealer::~LGRSyncSealer() { LGRSyncCrypto::cleanse(m_key); }

// An empty result can only mean failure, since even an empty plaintext gives a 16-byte tag. The
// counter moves on only after success and stops short of wrapping, which would repeat nonces.
QByteArray LGRSyncSealer::seal(const LGRSyncMessageHeader& header, const char* bytes, int64_t count)
{
    QByteArray record;
    if (m_counter == UINT64_MAX || !gcm(true, m_key, m_counter, header.encoded(), bytes, count, record))
        return QByteArray();
    ++m_counter;
    return record;
}

QByteArray LGRSyncSealer::sealedFrame(int32_t type, const QByteArray& plaintext)
{
    // The final length must be known before the first record is sealed, because the header is
    // bound to each one. A 10-byte plaintext gives a body of 26 and a length of 34.
    const int64_t bodyLength = LGRSyncRecords::sealedBodyLength(type, plaintext.size());
    LGRSyncMessageHeader header;
    header.length = uint32_t(bodyLength + LGRSyncMessageHeader::size);
    header.type = type;
    QByteArray frame = header.encoded();
    int64_t at = 0;
    do {
        const int64_t block = std::min<int64_t>(at == 0 ? LGRSyncRecords::firstBlockLength(type)
                                               : LGRSyncRecords::laterBlockLength(type),
                                       plaintext.size() - at);
        const QByteArray record = seal(header, plaintext.constData() + at, block);
        if (record.isEmpty())
            return QByteArray();
        frame += record;
        at += block;
    } while (at < plaintext.size());
    return frame;
}

LGRSyncOpener::LGRSyncOpener(const QByteArray& key)
    : m_key(key)
{
}

LGRSyncOpener::~LGRSyncOpener()
{
    LGRSyncCrypto::cleanse(m_key);
    LGRSyncCrypto::cleanse(m_pending);
}

bool LGRSyncOpener::open(const LGRSyncMessageHeader& header, const char* bytes, int64_t count, QByteArray& plaintext)
{
    if (m_counter == UINT64_MAX || !gcm(false, m_key, m_counter, header.encoded(), bytes, count, plaintext))
        return false;
    ++m_counter;
    return true;
}

// The filter captures a plain pointer to this opener, so the opener has to outlive its use.
LGRSyncFrameAssembler::BodyFilter LGRSyncOpener::bodyFilter()
{
    return [this](const LGRSyncMessageHeader& header, const char* bytes, int64_t count, bool atEnd, QByteArray& out) {
        return filter(header, bytes, count, atEnd, out);
    };
}

bool LGRSyncOpener::filter(const LGRSyncMessageHeader& header, const char* bytes, int64_t count, bool atEnd,
                           QByteArray& out)
{
    if (!LGRSyncRecords::isSealed(header.type)) {
        out.append(bytes, count);
        return true;
    }
    const int64_t bodyLength = int64_t(header.length) - LGRSyncMessageHeader::size;
    m_pending.append(bytes, count);
    m_bodyTaken += count;
    // Open every record that is complete: each is one plaintext block and a tag, the last one whatever remains.
    for (;;) {
        const int64_t block = m_recordsOpened == 0 ? LGRSyncRecords::firstBlockLength(header.type)
                                                   : LGRSyncRecords::laterBlockLength(header.type);
        // The body offset of the first pending byte. In an ActualData body of 100048 bytes the
        // records start at 0, 50008 and 100024, and the last is cut to min(50016, 24) = 24 bytes.
        const int64_t recordStart = m_bodyTaken - m_pending.size();
        const int64_t recordLength = std::min(block + LGRSyncRecords::tagLength, bodyLength - recordStart);
        // Zero means the last record is already opened; a record still short of bytes waits in
        // m_pending for the next chunk.
        if (recordLength <= 0 || m_pending.size() < recordLength)
            break;
        if (recordLength < LGRSyncRecords::tagLength)
            return false;
        QByteArray plaintext;
        if (!open(header, m_pending.constData(), recordLength, plaintext))
            return false;
        out += plaintext;
        m_pending.remove(0, recordLength);
        ++m_recordsOpened;
    }
    if (!atEnd)
        return true;
    // The body is over: every byte belonged to a record, and there was at least one.
    const bool whole = m_pending.isEmpty() && m_recordsOpened > 0;
    // Only the per-frame state starts over. m_counter runs on as the sealer's does, or the next
    // sealed frame would not open.
    m_pending.clear();
    m_bodyTaken = 0;
    m_recordsOpened = 0;
    return whole;
}
