/*
 * Defines the row objects of a summary as a shallow class tree over one base that holds an integer
 * kind. Constructors set the kind, and a consumer holding base pointers reads type() to learn
 * which derived class, and so which data, a row has. The rows are passive: they are filled through
 * setters, and nothing here computes one row from another. Rows that refer to entries, split lines
 * or periods share ownership of them, so those objects live at least as long as the row.
 */
#pragma once

#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntrySplitLineItem.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

// A forward declaration is enough because the period row only stores a shared_ptr to it; code that
// looks inside a period needs the full type.
class LGRAccountSummarySubtotalPeriod;

// The rows from which a summary report is laid out; the report view draws each by its kind code. Amount setters
// store whole cents (relativePercentage excepted).
class LGRAccountSummaryItem {
public:
    // The default kind 0 is also the kind of a plain subtotal row, so a new row class should pass
    // its own code.
    explicit LGRAccountSummaryItem(int32_t type = 0)
        : m_type(type)
    {
    }
    virtual ~LGRAccountSummaryItem() = default;
    int32_t type() const { return m_type; }
    void setType(int32_t type) { m_type = type; }
    // The heading word of the heading rows; empty for the others.
    virtual QString description() const { return QString(); }

private:
    int32_t m_type;
};

// Carries no data; its kind is the only negative one among these rows.
class LGRAccountSummaryBlankItem : public LGRAccountSummaryItem {
public:
    LGRAccountSummaryBlankItem()
        : LGRAccountSummaryItem(-1)
    {
    }
};

// One subtotal: a name with its amount and the debit and deposit parts. The hash always belongs to the name, so
// lookups compare hashes before texts.
class LGRAccountSummarySubtotalItem : public LGRAccountSummaryItem {
public:
    LGRAccountSummarySubtotalItem()
        : LGRAccountSummaryItem(0)
    {
        // Goes through the setter so that the hash already belongs to the empty name; the field
        // initialiser 0 is not computed from any text.
        setName(QString());
    }
    const QString& name() const { return m_name; }
    void setName(const QString& name);
    uint64_t hashCode() const { return m_hashCode; }
    double amount() const { return m_amount; }
    void setAmount(double amount);
    double debitsTotal() const { return m_debitsTotal; }
    void setDebitsTotal(double amount);
    double depositsTotal() const { return m_depositsTotal; }
    void setDepositsTotal(double amount);
    float relativePercentage() const { return m_relativePercentage; }
    void setRelativePercentage(float value) { m_relativePercentage = value; }
    // Static, so that a lookup can hash the wanted text once and compare it with hashCode() of
    // many rows. Different names may share a hash, so a match still needs the texts compared.
    static uint64_t hashOfName(const QString& name);

private:
    QString m_name;
    uint64_t m_hashCode = 0;
    // The three sums are set independently. Changing the debit or deposit part does not update the
    // amount, so whoever fills the row has to keep them consistent.
    double m_amount = 0.0;
    double m_debitsTotal = 0.0;
    double m_depositsTotal = 0.0;
    float m_relativePercentage = 0.0f;
};

// A node of the category tree of a summary.
class LGRAccountSummaryCategorySubtotalItem : public LGRAccountSummarySubtotalItem {
public:
    // The base constructor takes no kind and sets 0, so the code is replaced here once the base is
    // built.
    LGRAccountSummaryCategorySubtotalItem() { setType(8); }
    // Hands out the list itself, so callers add and reorder child nodes in place. A node does not
    // know its parent. Because children are owned through shared_ptr, a node must not be placed
    // below itself, or the cycle would never be freed.
    QList<std::shared_ptr<LGRAccountSummaryCategorySubtotalItem>>& children() { return m_children; }
    const QList<std::shared_ptr<LGRAccountSummaryCategorySubtotalItem>>& children() const { return m_children; }

private:
    QList<std::shared_ptr<LGRAccountSummaryCategorySubtotalItem>> m_children;
};

using LGRAccountSummarySubtotalItemList = QList<std::shared_ptr<LGRAccountSummarySubtotalItem>>;
using LGRAccountSummaryCategorySubtotalItemList = QList<std::shared_ptr<LGRAccountSummaryCategorySubtotalItem>>;

// Holds the two ends of a date span as integers. Both are 0 until set, and the setters neither
// compare nor reorder them.
class LGRAccountSummarySubtotalHeaderItem : public LGRAccountSummaryItem {
public:
    LGRAccountSummarySubtotalHeaderItem()
        : LGRAccountSummaryItem(1)
    {
    }
    int32_t startDate() const { return m_startDate; }
    void setStartDate(int32_t date) { m_startDate = date; }
    int32_t endDate() const { return m_endDate; }
    void setEndDate(int32_t date) { m_endDate = date; }

private:
    int32_t m_startDate = 0;
    int32_t m_endDate = 0;
};

// The headings of the four subtotal lists.
class LGRAccountSummarySubtotalByDescriptionsItem : public LGRAccountSummaryItem {
public:
    LGRAccountSummarySubtotalByDescriptionsItem()
        : LGRAccountSummaryItem(3)
    {
    }
    QString description() const override;
};

class LGRAccountSummarySubtotalByToFromsItem : public LGRAccountSummaryItem {
public:
    LGRAccountSummarySubtotalByToFromsItem()
        : LGRAccountSummaryItem(4)
    {
    }
    QString description() const override;
};

class LGRAccountSummarySubtotalByTypesItem : public LGRAccountSummaryItem {
public:
    LGRAccountSummarySubtotalByTypesItem()
        : LGRAccountSummaryItem(5)
    {
    }
    QString description() const override;
};

class LGRAccountSummarySubtotalByCategoriesItem : public LGRAccountSummaryItem {
public:
    LGRAccountSummarySubtotalByCategoriesItem()
        : LGRAccountSummaryItem(6)
    {
    }
    QString description() const override;
};

// A row that carries a name (the category group and the entry-group heading).
class LGRAccountSummaryNamedItem : public LGRAccountSummaryItem {
public:
    using LGRAccountSummaryItem::LGRAccountSummaryItem;
    const QString& name() const { return m_name; }
    // Turns null into empty, as the initialiser of m_name does for a row that was never named, so
    // name() is never null.
    void setName(const QString& name) { m_name = name.isNull() ? QStringLiteral("") : name; }

private:
    QString m_name = QStringLiteral("");
};

// Unlike the kind 6 heading, whose word is fixed, this row shows the name given to it; its
// description() stays empty.
class LGRAccountSummarySubtotalByCategoryItem : public LGRAccountSummaryNamedItem {
public:
    LGRAccountSummarySubtotalByCategoryItem()
        : LGRAccountSummaryNamedItem(7)
    {
    }
};

// A row with one amount (the breakout rows and the totals rows).
class LGRAccountSummaryAmountItem : public LGRAccountSummaryItem {
public:
    using LGRAccountSummaryItem::LGRAccountSummaryItem;
    double amount() const { return m_amount; }
    void setAmount(double amount);
    // The totals rows call their amount "value".
    double value() const { return m_amount; }
    // Writes the same field through setAmount, so the value is rounded too: setting one name
    // changes what both getters return.
    void setValue(double value) { setAmount(value); }

private:
    double m_amount = 0.0;
};

// Each use defines a class whose only content is a constructor that fixes the kind; amount
// handling is inherited. A row that needs further data has to be written out as a class instead.
// The macro is undefined after the list so that it does not leak into including files.
#define LGR_SUMMARY_AMOUNT_ITEM(Class, kind)                                                                           \
    class Class : public LGRAccountSummaryAmountItem {                                                                 \
    public:                                                                                                            \
        Class()                                                                                                        \
            : LGRAccountSummaryAmountItem(kind)                                                                        \
        {                                                                                                              \
        }                                                                                                              \
    };
LGR_SUMMARY_AMOUNT_ITEM(LGRAccountSummarySubtotalDebitsBreakoutItem, 30)
LGR_SUMMARY_AMOUNT_ITEM(LGRAccountSummarySubtotalDepositsBreakoutItem, 35)
LGR_SUMMARY_AMOUNT_ITEM(LGRAccountSummaryDepositsTotalItem, 101)
LGR_SUMMARY_AMOUNT_ITEM(LGRAccountSummaryDebitsTotalItem, 102)
LGR_SUMMARY_AMOUNT_ITEM(LGRAccountSummaryResolvedTotalItem, 104)
LGR_SUMMARY_AMOUNT_ITEM(LGRAccountSummaryUnresolvedTotalItem, 105)
LGR_SUMMARY_AMOUNT_ITEM(LGRAccountSummaryTaxDeductibleTotalItem, 106)
LGR_SUMMARY_AMOUNT_ITEM(LGRAccountSummaryTaxableTotalItem, 107)
LGR_SUMMARY_AMOUNT_ITEM(LGRAccountSummaryTotalItem, 108)
#undef LGR_SUMMARY_AMOUNT_ITEM

class LGRAccountSummaryEntryItem : public LGRAccountSummaryItem {
public:
    LGRAccountSummaryEntryItem()
        : LGRAccountSummaryItem(40)
    {
    }
    const std::shared_ptr<LGRAccountEntry>& entry() const { return m_entry; }
    void setEntry(const std::shared_ptr<LGRAccountEntry>& entry) { m_entry = entry; }

protected:
    // Lets derived rows reuse the entry pointer under their own kind, while outside code can only
    // create the plain kind 40.
    explicit LGRAccountSummaryEntryItem(int32_t kind)
        : LGRAccountSummaryItem(kind)
    {
    }

private:
    // Null until setEntry is called; a reader has to allow for that.
    std::shared_ptr<LGRAccountEntry> m_entry;
};

class LGRAccountSummaryEntryDescriptionItem : public LGRAccountSummaryEntryItem {
public:
    LGRAccountSummaryEntryDescriptionItem()
        : LGRAccountSummaryEntryItem(45)
    {
    }
};

// Carries a split line besides the inherited entry. The two setters are independent: setting the
// line does not set the entry it belongs to, so the builder of the row supplies both.
class LGRAccountSummarySplitLineItem : public LGRAccountSummaryEntryItem {
public:
    const std::shared_ptr<LGRAccountEntrySplitLineItem>& splitLineItem() const { return m_splitLineItem; }
    void setSplitLineItem(const std::shared_ptr<LGRAccountEntrySplitLineItem>& line) { m_splitLineItem = line; }

protected:
    using LGRAccountSummaryEntryItem::LGRAccountSummaryEntryItem;

private:
    std::shared_ptr<LGRAccountEntrySplitLineItem> m_splitLineItem;
};

// The sign is not checked against the line. The code that builds the row decides between this
// kind, 50, and the negative one, 60.
class LGRAccountSummaryPositiveSplitLineItem : public LGRAccountSummarySplitLineItem {
public:
    LGRAccountSummaryPositiveSplitLineItem()
        : LGRAccountSummarySplitLineItem(50)
    {
    }
};

class LGRAccountSummaryNegativeSplitLineItem : public LGRAccountSummarySplitLineItem {
public:
    LGRAccountSummaryNegativeSplitLineItem()
        : LGRAccountSummarySplitLineItem(60)
    {
    }
};

// The count is whatever the builder sets; it is not derived from entry rows.
class LGRAccountSummaryEntryCountItem : public LGRAccountSummaryItem {
public:
    LGRAccountSummaryEntryCountItem()
        : LGRAccountSummaryItem(150)
    {
    }
    int64_t numEntries() const { return m_numEntries; }
    void setNumEntries(int64_t count) { m_numEntries = count; }

private:
    int64_t m_numEntries = 0;
};

// Stores the period object and not a figure taken from it, so a later change to that period is
// visible through the row. The pointer is null until set.
class LGRAccountSummaryPeriodItem : public LGRAccountSummaryItem {
public:
    using LGRAccountSummaryItem::LGRAccountSummaryItem;
    const std::shared_ptr<LGRAccountSummarySubtotalPeriod>& subtotalPeriod() const { return m_period; }
    void setSubtotalPeriod(const std::shared_ptr<LGRAccountSummarySubtotalPeriod>& period) { m_period = period; }

private:
    std::shared_ptr<LGRAccountSummarySubtotalPeriod> m_period;
};

class LGRAccountSummaryStartingBalanceItem : public LGRAccountSummaryPeriodItem {
public:
    LGRAccountSummaryStartingBalanceItem()
        : LGRAccountSummaryPeriodItem(160)
    {
    }
};

class LGRAccountSummaryEndingBalanceItem : public LGRAccountSummaryPeriodItem {
public:
    LGRAccountSummaryEndingBalanceItem()
        : LGRAccountSummaryPeriodItem(170)
    {
    }
};

class LGRAccountSummaryOverallSummaryHeaderItem : public LGRAccountSummaryItem {
public:
    LGRAccountSummaryOverallSummaryHeaderItem()
        : LGRAccountSummaryItem(200)
    {
    }
};

// Repeats the amount field of the amount rows on purpose of layout: deriving from both the named
// and the amount class would give the row two base parts, each with its own kind.
class LGRAccountSummaryGroupEntriesHeaderItem : public LGRAccountSummaryNamedItem {
public:
    LGRAccountSummaryGroupEntriesHeaderItem()
        : LGRAccountSummaryNamedItem(300)
    {
    }
    double amount() const { return m_amount; }
    void setAmount(double amount);

private:
    double m_amount = 0.0;
};
