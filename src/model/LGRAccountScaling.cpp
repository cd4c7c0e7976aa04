// Dividing every amount of an account by a factor (a currency redenomination), with the other halves of its
// transfers kept in line and stored.

#include "model/LGRAccount.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountsDocumentInterface.h"

#include <cmath>

bool LGRAccount::scaleAmounts(double factor)
{
    if (factor == 0.0 || !std::isfinite(factor)) {
        QKLog(QStringLiteral("Refused to scale the amounts of an account by a factor of 0 or one that is not finite."));
        return false;
    }
    LGRAccountEntryList partners;
    for (const auto& entry : allEntries()) {
        if (!entry->splitLineItems().isEmpty()) {
            for (const auto& line : entry->splitLineItems())
                line->setAmount(line->amount() / factor);
            entry->setAmount(entry->splitTotal());
        } else {
            entry->setAmount(entry->amount() / factor);
        }
        if (!m_accountsController)
            continue;
        auto partner = m_accountsController->entry_SyncToLinkedEntry(*entry);
        if (partner && partner->account() != this && !partners.contains(partner))
            partners.append(partner);
    }
    cacheRunningBalances();
    const bool statementStored = setStatementBalance(m_statementBalance / factor);
    if (partners.isEmpty())
        return statementStored || !m_accountsController;

    // The other halves live in other accounts, which no caller of this account writes: they are stored here, and
    // their accounts' balances follow them.
    sqlite3* db = m_accountsController->database();
    QKInvisibleErrorScope scope;
    bool ok = statementStored && m_accountsController->updateEntriesSQLite3(partners, db);
    QList<LGRAccount*> accounts;
    for (const auto& partner : partners)
        if (partner->account() && !accounts.contains(partner->account()))
            accounts.append(partner->account());
    for (LGRAccount* account : accounts) {
        account->cacheRunningBalances();
        ok = account->writePostEntryEditDataToSQLite3(db) && ok;
    }
    return ok;
}
