/*
 * Stores the document's password as a SHA-1 digest and unlocks the document once typed text hashes
 * to that same digest.
 */
#include "document/LGRAccountsDocument.h"

#include "foundation/QKNSStringAdditions.h"
#include "model/LGRAccount.h"

QByteArray LGRAccountsDocument::passwordDigest(const QString& text)
{
    return QKNSStringAdditions::SHA1(text);
}

void LGRAccountsDocument::setPassword(const std::optional<QByteArray>& digest)
{
    // Both an absent and an empty digest fall back to a computed one, so callers may pass either.
    m_password = digest && !digest->isEmpty() ? *digest : passwordDigest(QStringLiteral(""));
}

bool LGRAccountsDocument::authenticate(const std::optional<QString>& password)
{
    if (!password)
        return false;
    // Only the digest is ever kept or compared; the typed text goes no further.
    if (passwordDigest(*password) == m_password)
        m_authenticated = true;
    return m_authenticated;
}

LGRAccountList LGRAccountsDocument::authenticatedAccounts() const
{
    return accounts_Unlocked();
}
