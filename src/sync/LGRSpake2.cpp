/*
 * Carries one side of a SPAKE2 exchange from passcode to confirmed key, with the HKDF, wiping and
 * passcode helpers around it. A start method puts the scalars into m_curve and runs start, which
 * builds the curve objects and this side's share. finish takes the peer's share, computes the
 * common point, hashes a transcript of the exchange into keys and sets both confirmations, which
 * verifyPeerConfirmation relies on. finish needs m_curve and m_share from a start, and drops the
 * scalars when it succeeds.
 */
#include "sync/LGRSpake2.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <functional>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/obj_mac.h>
#include <openssl/params.h>
#include <openssl/sha.h>

namespace {

// The fixed points of the P-256 suite, compressed; nobody knows their discrete logarithms.
const char* const kPointM = "02886e2f97ace46e55ba9dd7242579f2993b64e16ef3dcab95afd497333d8fa12f";
const char* const kPointN = "03d8bbd6c639c62937b04d997f38c3770719c629d7014d49a24b4f98baa1292b49";
constexpr int kScalarBytes = 32;
constexpr int kShareBytes = 65;

struct BnFree { void operator()(BIGNUM* n) const { BN_clear_free(n); } };
struct PointFree { void operator()(EC_POINT* p) const { EC_POINT_clear_free(p); } };
struct GroupFree { void operator()(EC_GROUP* g) const { EC_GROUP_free(g); } };
struct CtxFree { void operator()(BN_CTX* c) const { BN_CTX_free(c); } };
using Bn = std::unique_ptr<BIGNUM, BnFree>;
using Point = std::unique_ptr<EC_POINT, PointFree>;

// The identity encodes as a single byte and an error returns 0, so both miss the expected length
// and come back as an empty array.
QByteArray encodePoint(const EC_GROUP* group, const EC_POINT* point, BN_CTX* ctx)
{
    QByteArray bytes(kShareBytes, Qt::Uninitialized);
    const size_t written = EC_POINT_point2oct(group, point, POINT_CONVERSION_UNCOMPRESSED,
                                              reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), ctx);
    return written == size_t(kShareBytes) ? bytes : QByteArray();
}

// Prefixing each item with its length as eight little-endian bytes keeps neighbours apart: ab, c
// and a, bc would otherwise join to the same bytes. An empty item still adds eight zero bytes.
void appendWithLength(QByteArray& transcript, const QByteArray& item)
{
    char length[8];
    qToLittleEndian<quint64>(quint64(item.size()), length);
    transcript.append(length, 8);
    transcript.append(item);
}

QByteArray hmacSha256(const QByteArray& key, const QByteArray& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.constData(), key.size(), reinterpret_cast<const unsigned char*>(data.constData()),
              size_t(data.size()), out, &length))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(out), int(length));
}

} // namespace

struct LGRSpake2::Curve {
    std::unique_ptr<EC_GROUP, GroupFree> group;
    std::unique_ptr<BN_CTX, CtxFree> ctx;
    Point m, n;
    Bn w, secret;
};

LGRSpake2::LGRSpake2(Role role, const QByteArray& identityA, const QByteArray& identityB,
                     const QByteArray& associatedData)
    : m_role(role)
    , m_identityA(identityA)
    , m_identityB(identityB)
    , m_associatedData(associatedData)
{
}

// Deleting m_curve needs the full type of Curve, so the destructor is defined here and not in the
// header; scalars still held are cleared by their deleter.
LGRSpake2::~LGRSpake2() { wipe(); }

void LGRSpake2::wipe()
{
    for (QByteArray* secret : {&m_k, &m_transcript, &m_ke, &m_ka, &m_kcA, &m_kcB, &m_ownConfirmation,
                               &m_peerConfirmation})
        LGRSyncCrypto::cleanse(*secret);
}

bool LGRSpake2::start()
{
    Curve& c = *m_curve;
    c.ctx.reset(BN_CTX_new());
    c.group.reset(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1));
    if (!c.ctx || !c.group)
        return false;
    c.m.reset(EC_POINT_hex2point(c.group.get(), kPointM, nullptr, c.ctx.get()));
    c.n.reset(EC_POINT_hex2point(c.group.get(), kPointN, nullptr, c.ctx.get()));
    if (!c.m || !c.n)
        return false;
    // pA = x·G + w·M, pB = y·G + w·N
    Point share(EC_POINT_new(c.group.get()));
    // EC_POINT_mul adds the first scalar times the generator to the second scalar times the given
    // point, so secret goes with G and w with M or N.
    if (!share
        || !EC_POINT_mul(c.group.get(), share.get(), c.secret.get(), m_role == Role::A ? c.m.get() : c.n.get(),
                         c.w.get(), c.ctx.get()))
        return false;
    m_share = encodePoint(c.group.get(), share.get(), c.ctx.get());
    return !m_share.isEmpty();
}

bool LGRSpake2::startWithScalars(const QByteArray& w, const QByteArray& secret)
{
    m_curve = std::make_unique<Curve>();
    m_curve->w.reset(BN_bin2bn(reinterpret_cast<const unsigned char*>(w.constData()), w.size(), nullptr));
    m_curve->secret.reset(
        BN_bin2bn(reinterpret_cast<const unsigned char*>(secret.constData()), secret.size(), nullptr));
    return m_curve->w && m_curve->secret && start();
}

// Both sides arrive at the same w only with the same passcode and the same associated data, since
// both enter the HKDF; secret is drawn at random for each start.
bool LGRSpake2::startWithPasscode(const QString& passcode)
{
    m_curve = std::make_unique<Curve>();
    Curve& c = *m_curve;
    std::unique_ptr<EC_GROUP, GroupFree> group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1));
    std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
    if (!group || !ctx)
        return false;
    const BIGNUM* order = EC_GROUP_get0_order(group.get());
    // w: 64 bits more than the order so that reducing it leaves no usable bias. The passcode needs no slow hash:
    // the exchange gives a listener nothing to test guesses against offline.
    QByteArray code = passcode.toUtf8();
    QByteArray wide = LGRSyncCrypto::hkdfSha256(code, QByteArrayLiteral("Ledgerwick sync passcode"),
                                                m_associatedData, kScalarBytes + 8);
    LGRSyncCrypto::cleanse(code);
    if (wide.isEmpty())
        return false;
    Bn raw(BN_bin2bn(reinterpret_cast<const unsigned char*>(wide.constData()), wide.size(), nullptr));
    LGRSyncCrypto::cleanse(wide);
    c.w.reset(BN_new());
    c.secret.reset(BN_new());
    if (!raw || !c.w || !c.secret || !BN_nnmod(c.w.get(), raw.get(), order, ctx.get()))
        return false;
    // The draw covers 0 up to the order less one. A zero secret would leave the share as the mask
    // alone and make K the identity, so it is drawn again.
    do {
        if (!BN_priv_rand_range(c.secret.get(), order))
            return false;
    } while (BN_is_zero(c.secret.get()));
    return start();
}

bool LGRSpake2::finish(const QByteArray& peerShare)
{
    if (!m_curve || m_share.isEmpty() || peerShare.size() != kShareBytes)
        return false;
    Curve& c = *m_curve;
    EC_GROUP* group = c.group.get();
    BN_CTX* ctx = c.ctx.get();
    Point peer(EC_POINT_new(group));
    // Decoding checks that the point lies on the curve; the identity is refused by its encoding and below.
    if (!peer
        || !EC_POINT_oct2point(group, peer.get(), reinterpret_cast<const unsigned char*>(peerShare.constData()),
                               peerShare.size(), ctx)
        || EC_POINT_is_at_infinity(group, peer.get()) || EC_POINT_is_on_curve(group, peer.get(), ctx) != 1)
        return false;

    // K = secret · (peer share − w·(the other side's point)); the cofactor of P-256 is 1.
    Point mask(EC_POINT_new(group));
    Point k(EC_POINT_new(group));
    // Removes the peer's mask, then multiplies by this side's secret. With w=3, A's secret 7 and
    // B's 5, A turns 5·G+3·N into 5·G and B turns 7·G+3·M into 7·G; both reach 35·G. If the two w
    // differ, part of the mask remains and the points differ.
    if (!mask || !k
        || !EC_POINT_mul(group, mask.get(), nullptr, m_role == Role::A ? c.n.get() : c.m.get(), c.w.get(), ctx)
        || !EC_POINT_invert(group, mask.get(), ctx) || !EC_POINT_add(group, mask.get(), peer.get(), mask.get(), ctx)
        || !EC_POINT_mul(group, k.get(), nullptr, mask.get(), c.secret.get(), ctx)
        || EC_POINT_is_at_infinity(group, k.get()))
        return false;
    m_k = encodePoint(group, k.get(), ctx);
    if (m_k.isEmpty())
        return false;

    // The fixed width keeps leading zeros: a w of 5 becomes 31 zero bytes and 05.
    QByteArray w(kScalarBytes, Qt::Uninitialized);
    if (BN_bn2binpad(c.w.get(), reinterpret_cast<unsigned char*>(w.data()), kScalarBytes) != kScalarBytes)
        return false;
    // pA comes first whatever the role, or the two sides would hash different transcripts.
    const QByteArray& pA = m_role == Role::A ? m_share : peerShare;
    const QByteArray& pB = m_role == Role::A ? peerShare : m_share;
    // An earlier finish that failed may have left a transcript, and appending to it would change
    // every key. A full one has 275 bytes plus the identities: six prefixes of 8, three points of
    // 65 and w of 32.
    m_transcript.clear();
    for (const QByteArray& item : std::initializer_list<std::reference_wrapper<const QByteArray>>{
             m_identityA, m_identityB, pA, pB, m_k, w})
        appendWithLength(m_transcript, item);
    LGRSyncCrypto::cleanse(w);

    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(m_transcript.constData()), size_t(m_transcript.size()), digest);
    m_ke = QByteArray(reinterpret_cast<const char*>(digest), 16);
    m_ka = QByteArray(reinterpret_cast<const char*>(digest) + 16, 16);
    OPENSSL_cleanse(digest, sizeof digest);

    QByteArray confirmationKeys = LGRSyncCrypto::hkdfSha256(
        m_ka, QByteArray(), QByteArrayLiteral("ConfirmationKeys") + m_associatedData, 32);
    if (confirmationKeys.size() != 32)
        return false;
    m_kcA = confirmationKeys.left(16);
    m_kcB = confirmationKeys.mid(16);
    LGRSyncCrypto::cleanse(confirmationKeys);
    // Separate keys make the two values differ, so a confirmation returned unchanged does not pass
    // for the peer's.
    const QByteArray confirmationA = hmacSha256(m_kcA, m_transcript);
    const QByteArray confirmationB = hmacSha256(m_kcB, m_transcript);
    if (confirmationA.isEmpty() || confirmationB.isEmpty())
        return false;
    m_ownConfirmation = m_role == Role::A ? confirmationA : confirmationB;
    m_peerConfirmation = m_role == Role::A ? confirmationB : confirmationA;
    // The scalars are no longer needed; dropping them makes a second finish impossible.
    m_curve->w.reset();
    m_curve->secret.reset();
    return true;
}

bool LGRSpake2::verifyPeerConfirmation(const QByteArray& confirmation) const
{
    // Before finish the expected value is empty, and an empty argument would compare equal; the
    // first test prevents that. Sizes must match before CRYPTO_memcmp, which reads that many bytes
    // from both.
    return !m_peerConfirmation.isEmpty() && confirmation.size() == m_peerConfirmation.size()
        && CRYPTO_memcmp(confirmation.constData(), m_peerConfirmation.constData(), size_t(confirmation.size())) == 0;
}

QByteArray LGRSyncCrypto::hkdfSha256(const QByteArray& key, const QByteArray& salt, const QByteArray& info, int length)
{
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_HKDF, nullptr);
    if (!kdf)
        return QByteArray();
    EVP_KDF_CTX* ctx = EVP_KDF_CTX_new(kdf);
    EVP_KDF_free(kdf);
    if (!ctx)
        return QByteArray();
    char digest[] = "SHA256";
    // Room for digest, key, salt, info and the end marker; without a salt four slots are used. The
    // entries point at the caller's bytes, not at copies, so those must stay in place until the
    // derive call.
    OSSL_PARAM params[5];
    int n = 0;
    params[n++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
    params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<char*>(key.constData()),
                                                    size_t(key.size()));
    if (!salt.isEmpty())
        params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<char*>(salt.constData()),
                                                        size_t(salt.size()));
    params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(info.constData()),
                                                    size_t(info.size()));
    params[n] = OSSL_PARAM_construct_end();
    QByteArray out(length, Qt::Uninitialized);
    const bool ok = EVP_KDF_derive(ctx, reinterpret_cast<unsigned char*>(out.data()), size_t(length), params) == 1;
    EVP_KDF_CTX_free(ctx);
    return ok ? out : QByteArray();
}

void LGRSyncCrypto::cleanse(QByteArray& secret)
{
    // A shared array is detached first, so only this copy is overwritten: a caller holding the
    // result of sharedKey keeps its bytes and has to wipe them itself.
    if (!secret.isEmpty() && !secret.isDetached())
        secret.detach();
    if (!secret.isEmpty())
        OPENSSL_cleanse(secret.data(), size_t(secret.size()));
    secret.clear();
}

QString LGRSyncPasscode::draw()
{
    // "72947" was once a fixed placeholder published by every peer; it is never a real code.
    for (;;) {
        // The padding matters: 42 becomes 00042, while the unpadded text would be refused by
        // isWellFormed.
        const QString code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(100000), 5, 10, QLatin1Char('0'));
        if (code != QLatin1String("72947"))
            return code;
    }
}

bool LGRSyncPasscode::isWellFormed(const QString& text)
{
    if (text.size() != 5)
        return false;
    // Digits of other scripts are refused; their UTF-8 bytes would lead to another w.
    for (QChar ch : text)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return true;
}
