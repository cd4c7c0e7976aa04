#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

// SPAKE2 on P-256 with SHA-256, HKDF and HMAC: two peers who both know a short passcode agree on a key, and each learns
// whether the other knew it, without the exchange telling a listener anything about the passcode. A peer who does
// not know it gets exactly one guess per exchange, which is what lets a five-digit code protect a document.
//
// A is the side that speaks first (the initiating peer), B the other. Both sides pass the same identities and the
// same associated data (bound into the confirmation keys), so an exchange made for one context fails in another.
class LGRSpake2 {
public:
    enum class Role { A, B };

    LGRSpake2(Role role, const QByteArray& identityA, const QByteArray& identityB,
              const QByteArray& associatedData = QByteArray());
    ~LGRSpake2();
    LGRSpake2(const LGRSpake2&) = delete;
    LGRSpake2& operator=(const LGRSpake2&) = delete;

    // Derives the password scalar from the passcode and draws this side's secret scalar. False when the system's
    // random source or the curve library fails.
    bool startWithPasscode(const QString& passcode);
    // The same with given scalars (32 bytes each, big-endian), for known-answer checks.
    bool startWithScalars(const QByteArray& w, const QByteArray& secret);

    // This side's share (pA or pB), an uncompressed point of 65 bytes; empty before a start.
    QByteArray share() const { return m_share; }

    // Takes the other side's share and derives the keys. False for anything that is not a point of the curve other
    // than the identity, or that leads to the identity: such a share is refused, never used.
    bool finish(const QByteArray& peerShare);

    // After finish: this side's confirmation, to send, and the check of the other side's (in constant time).
    QByteArray confirmation() const { return m_ownConfirmation; }
    bool verifyPeerConfirmation(const QByteArray& confirmation) const;

    // After finish: the shared key Ke (16 bytes). Use it only once the peer's confirmation passed.
    QByteArray sharedKey() const { return m_ke; }

    // After finish, for known-answer checks: the shared point K, the transcript, Ka and the two confirmation keys.
    QByteArray sharedPoint() const { return m_k; }
    QByteArray transcript() const { return m_transcript; }
    QByteArray authenticationKey() const { return m_ka; }
    QByteArray confirmationKeyA() const { return m_kcA; }
    QByteArray confirmationKeyB() const { return m_kcB; }

private:
    struct Curve;
    bool start();
    void wipe();

    Role m_role;
    QByteArray m_identityA, m_identityB, m_associatedData;
    std::unique_ptr<Curve> m_curve;
    QByteArray m_share, m_k, m_transcript, m_ke, m_ka, m_kcA, m_kcB, m_ownConfirmation, m_peerConfirmation;
};

namespace LGRSyncCrypto {

// HKDF with SHA-256 (salt may be empty, which means none); empty when the library fails.
QByteArray hkdfSha256(const QByteArray& key, const QByteArray& salt, const QByteArray& info, int length);

// Overwrites a secret before its memory is given back.
void cleanse(QByteArray& secret);

} // namespace LGRSyncCrypto

// The passcode of one sync: five digits drawn from the system's random source, shown only on the listening peer's
// screen and typed on the initiating peer's. It is never published, logged or stored; it lives as long as the sync.
namespace LGRSyncPasscode {

QString draw();
// Whether a typed text is a passcode at all (five ASCII digits).
bool isWellFormed(const QString& text);

} // namespace LGRSyncPasscode
