#pragma once

#include <QList>
#include <memory>
#include <optional>

class LGRAccount;
class LGRCategory;
class LGRCurrency;

// What the modified-since lister (LGRSync) asks of the records' owner: the lists the open accounts document keeps,
// and, because a currency record carries no modification time of its own (the document keeps it beside the row in its
// database), the time a currency was last changed.
class LGRAccountsController {
public:
    virtual ~LGRAccountsController() = default;

    virtual QList<std::shared_ptr<LGRAccount>> accounts() = 0;
    virtual QList<std::shared_ptr<LGRCategory>> allCategories() = 0;
    virtual QList<std::shared_ptr<LGRCurrency>> currencies() = 0;
    // Seconds since 2001-01-01; none when it cannot be learned (for instance a currency not yet stored).
    virtual std::optional<double> currencyModifiedDate(const LGRCurrency& currency) = 0;
};
