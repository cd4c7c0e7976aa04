#include "model/recurring/LGRAccountSummaryItem.h"

#include "foundation/QKRounding.h"

#include <QCoreApplication>
#include <QHash>

void LGRAccountSummarySubtotalItem::setName(const QString& name)
{
    m_name = name.isNull() ? QStringLiteral("") : name;
    m_hashCode = hashOfName(m_name);
}

uint64_t LGRAccountSummarySubtotalItem::hashOfName(const QString& name)
{
    // A fixed seed: equal names give equal hashes in every run and on every thread.
    return qHash(name, size_t(0x5bd1e995));
}

void LGRAccountSummarySubtotalItem::setAmount(double amount)
{
    m_amount = QKRoundToCents(amount);
}

void LGRAccountSummarySubtotalItem::setDebitsTotal(double amount)
{
    m_debitsTotal = QKRoundToCents(amount);
}

void LGRAccountSummarySubtotalItem::setDepositsTotal(double amount)
{
    m_depositsTotal = QKRoundToCents(amount);
}

void LGRAccountSummaryAmountItem::setAmount(double amount)
{
    m_amount = QKRoundToCents(amount);
}

void LGRAccountSummaryGroupEntriesHeaderItem::setAmount(double amount)
{
    m_amount = QKRoundToCents(amount);
}

// Each heading is looked up under its own row class, like every other text of a class.
QString LGRAccountSummarySubtotalByDescriptionsItem::description() const
{
    return QCoreApplication::translate("LGRAccountSummarySubtotalByDescriptionsItem", "Descriptions");
}

QString LGRAccountSummarySubtotalByToFromsItem::description() const
{
    return QCoreApplication::translate("LGRAccountSummarySubtotalByToFromsItem", "To/From");
}

QString LGRAccountSummarySubtotalByTypesItem::description() const
{
    return QCoreApplication::translate("LGRAccountSummarySubtotalByTypesItem", "Types");
}

QString LGRAccountSummarySubtotalByCategoriesItem::description() const
{
    return QCoreApplication::translate("LGRAccountSummarySubtotalByCategoriesItem", "Categories");
}
