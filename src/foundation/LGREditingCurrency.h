#pragma once

#include "foundation/LGRCurrency.h"

// The copy of a document currency that the currency editor works on, with the in-use state the document reported and a
// link back to the currency it was made from.
class LGREditingCurrency : public LGRCurrency {
public:
    LGREditingCurrency() = default;
    explicit LGREditingCurrency(const QVariantMap& dictionary);

    bool inUse() const { return m_inUse; }
    void setInUse(bool inUse) { m_inUse = inUse; }
    // Not owned: none once the document's currency is gone.
    std::shared_ptr<LGRCurrency> original() const { return m_original.lock(); }
    void setOriginal(const std::shared_ptr<LGRCurrency>& original) { m_original = original; }

private:
    bool m_inUse = false;
    std::weak_ptr<LGRCurrency> m_original;
};
