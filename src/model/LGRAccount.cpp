/*
 * Sets up a new account and does its self-contained work: checked setters, the password check,
 * comparisons and the choice of summary. A new account gets random identities, today's dates, the
 * locale's separators and the digest of the empty text, which counts as having no password.
 * Setters given nothing fall back to a default, so currency and password digest are not left
 * empty. authenticate() sets the flag that balance() in the header reads, and sorting by balance
 * depends on it.
 */
#include "model/LGRAccount.h"

#include "foundation/QKRounding.h"
#include "model/LGRAccountCurrencySupport.h"
#include "model/LGRAccountDates.h"
#include "model/LGRAccountsDocumentInterface.h"

#include <QCollator>
#include <QCryptographicHash>
#include <QLocale>
#include <atomic>

namespace {
std::atomic<uint64_t> nextInstanceNumber { 1 };
}

LGRAccount::LGRAccount()
{
    m_idee = LGRNewRandomIdee();
    m_lastFromAccount = LGRNewRandomIdee();
    m_lastToAccount = LGRNewRandomIdee();
    m_selectedSummaryIdee = LGRNewRandomIdee();
    m_currency = LGRAccountCurrencySupport::newDefaultCurrency();
    m_password = emptyPasswordDigest();
    const int32_t today = LGRAccountDates::todayDateNumber();
    m_entryDateFilterStartDate = today;
    m_entryDateFilterEndDate = today;
    m_reconcileDateFilterStartDate = today;
    m_reconcileDateFilterEndDate = today;
    m_lastEntryDate = today;
    m_modifiedDate = LGRAccountDates::now();
    const QLocale locale;
    m_QIFImportDecimalSeparator = locale.decimalPoint();
    m_QIFImportThousandsSeparator = locale.groupSeparator();
    m_textImportDecimalSeparator = locale.decimalPoint();
    m_textImportThousandsSeparator = locale.groupSeparator();
    m_textImportDataLayout = defaultTextImportDataLayout();
    m_instanceNumber = nextInstanceNumber++;
    selectSummaryAtIndex(0);
}

LGRAccount::~LGRAccount()
{
    invalidateCachedPreferredLists();
}

QList<int32_t> LGRAccount::defaultTextImportDataLayout()
{
    return { 0, 10, 20, 30, 40, 50, 60, 70, 80, 90 };
}

// Only a missing layout brings back the default; an empty list is stored as it is.
void LGRAccount::setTextImportDataLayout(const std::optional<QList<int32_t>>& layout)
{
    m_textImportDataLayout = layout ? *layout : defaultTextImportDataLayout();
}

void LGRAccount::setStartingBalance(double amount)
{
    m_startingBalance = QKRoundToCents(amount);
}

void LGRAccount::setReconciledBalance(double amount)
{
    m_reconciledBalance = QKRoundToCents(amount);
}

void LGRAccount::setCurrency(const std::shared_ptr<LGRCurrency>& currency)
{
    m_currency = currency ? currency : LGRAccountCurrencySupport::newDefaultCurrency();
}

QByteArray LGRAccount::passwordDigestOfText(const QString& text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
}

QByteArray LGRAccount::emptyPasswordDigest()
{
    static const QByteArray digest = passwordDigestOfText(QString());
    return digest;
}

void LGRAccount::setPassword(const QByteArray& digest)
{
    m_password = digest.isEmpty() ? emptyPasswordDigest() : digest;
}

// Without a password any input opens the account, even none. With one, a missing text locks it, a
// matching text opens it, and any other text leaves the state as it was.
bool LGRAccount::authenticate(const std::optional<QString>& password)
{
    if (m_password.isEmpty() || m_password == emptyPasswordDigest()) {
        m_authenticated = true;
        return true;
    }
    if (!password) {
        m_authenticated = false;
        return false;
    }
    if (passwordDigestOfText(*password) == m_password)
        m_authenticated = true;
    return m_authenticated;
}

QString LGRAccount::description() const
{
    return QStringLiteral("<LGRAccount: %1, name: %2>").arg(m_instanceNumber).arg(m_name);
}

// Ignores case and compares digits as numbers, so "Account 2" comes before "account 10". The
// result is reduced to -1, 0 or 1, and the reversed form negates it.
int LGRAccount::nameIsGreaterThan(const LGRAccount& other) const
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    const int result = collator.compare(m_name, other.m_name);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// The creator decides first; the number counts only between equal creators.
int LGRAccount::ideeIsGreaterThan(const LGRAccount& other) const
{
    if (m_idee.creator != other.m_idee.creator)
        return m_idee.creator < other.m_idee.creator ? -1 : 1;
    if (m_idee.number != other.m_idee.number)
        return m_idee.number < other.m_idee.number ? -1 : 1;
    return 0;
}

// balance() is 0 for a locked account, so one holding 500 sorts below an open one holding 20.
int LGRAccount::balanceIsGreaterThan(const LGRAccount& other) const
{
    const double a = balance();
    const double b = other.balance();
    return a < b ? -1 : (a > b ? 1 : 0);
}

std::shared_ptr<LGRCategory> LGRAccount::categoryWithIdee(const UIID& idee) const
{
    return m_accountsController ? m_accountsController->categoryWithIdee(idee) : nullptr;
}

// Falls back to the first summary when none was chosen, and to null when there are none.
std::shared_ptr<LGRAccountSummary> LGRAccount::selectedSummary() const
{
    if (m_selectedSummary)
        return m_selectedSummary;
    return m_summaries.isEmpty() ? nullptr : m_summaries.first();
}

void LGRAccount::selectSummaryAtIndex(int64_t index)
{
    // An index outside the list keeps the present selection.
    if (index < 0 || index >= m_summaries.size())
        return;
    m_selectedSummary = m_summaries.at(index);
}
