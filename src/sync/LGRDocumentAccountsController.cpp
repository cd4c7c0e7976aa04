/*
 * Answers an accounts controller's questions from the open document: the three lists pass straight
 * through, while a currency's modification time is queried from the document's database on each
 * call.
 */
#include "sync/LGRDocumentAccountsController.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKSQLite3.h"

QList<std::shared_ptr<LGRAccount>> LGRDocumentAccountsController::accounts()
{
    return m_document.accounts();
}

QList<std::shared_ptr<LGRCategory>> LGRDocumentAccountsController::allCategories()
{
    return m_document.allCategories();
}

QList<std::shared_ptr<LGRCurrency>> LGRDocumentAccountsController::currencies()
{
    return m_document.currencies();
}

std::optional<double> LGRDocumentAccountsController::currencyModifiedDate(const LGRCurrency& currency)
{
    sqlite3* db = m_document.database();
    if (!db)
        return std::nullopt;
    // NOCASE folds ASCII letters only, so "usd" finds a row stored as "USD"; were several rows to
    // match, just the first one stepped to would count.
    QKStatement select(db, "SELECT modifiedDate FROM currencies WHERE code = ? COLLATE NOCASE");
    if (!select.isValid() || !select.bindText(1, currency.code()))
        return std::nullopt;
    if (select.step() != SQLITE_ROW)
        return std::nullopt;
    return select.columnIsNull(0) ? 0.0 : select.columnDouble(0);
}
