#pragma once

#include "sync/LGRAccountsController.h"

class LGRAccountsDocument;

// The open accounts document seen as an accounts controller. It owns nothing; the document must outlive it. Main
// thread only, as the document is.
class LGRDocumentAccountsController : public LGRAccountsController {
public:
    explicit LGRDocumentAccountsController(LGRAccountsDocument& document)
        : m_document(document)
    {
    }

    QList<std::shared_ptr<LGRAccount>> accounts() override;
    QList<std::shared_ptr<LGRCategory>> allCategories() override;
    QList<std::shared_ptr<LGRCurrency>> currencies() override;
    // Read from the working copy's "currencies" row of the same code (codes compare without regard to case); a row
    // that holds no time counts as never changed (0). None when the row is missing or cannot be read.
    std::optional<double> currencyModifiedDate(const LGRCurrency& currency) override;

private:
    LGRAccountsDocument& m_document;
};
