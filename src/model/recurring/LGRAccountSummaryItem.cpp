/*
 * Gives the summary rows their cent rounding, name hashing and heading words. Amounts pass through
 * QKRoundToCents on their way into a row, so what a reader gets back is already rounded, and a
 * subtotal's name and hash are replaced together. The heading words are looked up at each call
 * under one shared translation context, so they follow the translator installed at that moment.
 */
#include "model/recurring/LGRAccountSummaryItem.h"

#include "foundation/QKRounding.h"

#include <QCoreApplication>
#include <QHash>

void LGRAccountSummarySubtotalItem::setName(const QString& name)
{
    // Null becomes empty before it is stored, and the hash is taken from the stored text, so both
    // describe the same string.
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

QString LGRAccountSummarySubtotalByDescriptionsItem::description() const
{
    return QCoreApplication::translate("LGRAccountSummaryItem", "Descriptions");
}

QString LGRAccountSummarySubtotalByToFromsItem::description() const
{
    return QCoreApplication::translate("LGRAccountSummaryItem", "To/From");
}

QString LGRAccountSummarySubtotalByTypesItem::description() const
{
    return QCoreApplication::translate("LGRAccountSummaryItem", "Types");
}

QString LGRAccountSummarySubtotalByCategoriesItem::description() const
{
    return QCoreApplication::translate("LGRAccountSummaryItem", "Categories");
}
