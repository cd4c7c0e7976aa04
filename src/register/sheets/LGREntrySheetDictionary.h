#pragma once

#include <QList>
#include <QVariantMap>
#include <memory>
#include <optional>

class LGRAccount;
class LGRAccountEntry;

// What an open entry sheet edits beside its controls. Each split line is a dictionary with the keys "category" (the
// category's full name while the sheet is open), "toFrom", "description", "amount" and "exchangedAmount" (stored
// signs: a debit's lines are negative), plus the line's own completion caches while the sheet is open.
struct LGREntrySheetDictionary {
    QList<QVariantMap> splitLineItems;
    // The To/From label shows the transfer-account choice.
    bool linked = false;
    // The partner of a transfer as it was when the sheet opened.
    std::shared_ptr<LGRAccountEntry> linkedEntry;
    // The transfer account chosen; stays when the user goes back to a party, so choosing the account again shows it.
    std::shared_ptr<LGRAccount> linkedAccount;
    // The rate and rate mode last used in the exchange calculator; none until known.
    std::optional<double> currencyExchangeRate;
    std::optional<int> currencyExchangeRateMode;
};

// The keys of a split line dictionary.
namespace LGRSplitLineKeys {
inline const QString category = QStringLiteral("category");
inline const QString toFrom = QStringLiteral("toFrom");
inline const QString description = QStringLiteral("description");
inline const QString amount = QStringLiteral("amount");
inline const QString exchangedAmount = QStringLiteral("exchangedAmount");
} // namespace LGRSplitLineKeys
