#pragma once

#include "model/recurring/LGRAccountSummaryItem.h"

#include "model/LGRAccountEntry.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

// One balance point of a summary: the balance at the end of a day that has entries.
struct LGRAccountSummaryBalanceEntry {
    int32_t date = 0;
    double balance = 0.0;
};

// A copy of an entry that carries only the split lines of one grouping value. Its amount is still the whole
// entry's; the lines it carries total to its splitTotal.
class LGRAccountSummarySubtotalPeriodEntryGroupEntry : public LGRAccountEntry {
public:
    static std::shared_ptr<LGRAccountSummarySubtotalPeriodEntryGroupEntry> groupEntryWithEntry(
        const LGRAccountEntry& entry, const LGRAccountEntrySplitLineItemList& lines);
    std::shared_ptr<LGRAccountEntry> copy() const override;
    double wholeAmount() const { return m_wholeAmount; }

private:
    double m_wholeAmount = 0.0;
};

// The entries of a period that share a grouping value, with their total.
class LGRAccountSummarySubtotalPeriodEntryGroup {
public:
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name.isNull() ? QStringLiteral("") : name; }
    LGRAccountEntryList& entries() { return m_entries; }
    const LGRAccountEntryList& entries() const { return m_entries; }
    void setEntries(const LGRAccountEntryList& entries) { m_entries = entries; }
    double total() const { return m_total; }
    void setTotal(double total);
    int nameIsGreaterThan(const LGRAccountSummarySubtotalPeriodEntryGroup& other) const;

private:
    QString m_name = QStringLiteral("");
    LGRAccountEntryList m_entries;
    double m_total = 0.0;
};

using LGRAccountSummarySubtotalPeriodEntryGroupList = QList<std::shared_ptr<LGRAccountSummarySubtotalPeriodEntryGroup>>;

// One period of a summary: its groups, the seven totals, the four subtotal lists and the balances around it.
class LGRAccountSummarySubtotalPeriod {
public:
    LGRAccountSummarySubtotalPeriod();
    virtual ~LGRAccountSummarySubtotalPeriod() = default;

    int32_t startDate() const { return m_startDate; }
    void setStartDate(int32_t date) { m_startDate = date; }
    int32_t endDate() const { return m_endDate; }
    void setEndDate(int32_t date) { m_endDate = date; }
    LGRAccountSummarySubtotalPeriodEntryGroupList& entryGroups() { return m_entryGroups; }
    const LGRAccountSummarySubtotalPeriodEntryGroupList& entryGroups() const { return m_entryGroups; }
    void setEntryGroups(const LGRAccountSummarySubtotalPeriodEntryGroupList& groups) { m_entryGroups = groups; }
    LGRAccountSummarySubtotalItemList& typesSubtotals() { return m_typesSubtotals; }
    const LGRAccountSummarySubtotalItemList& typesSubtotals() const { return m_typesSubtotals; }
    void setTypesSubtotals(const LGRAccountSummarySubtotalItemList& list) { m_typesSubtotals = list; }
    LGRAccountSummarySubtotalItemList& descriptionsSubtotals() { return m_descriptionsSubtotals; }
    const LGRAccountSummarySubtotalItemList& descriptionsSubtotals() const { return m_descriptionsSubtotals; }
    void setDescriptionsSubtotals(const LGRAccountSummarySubtotalItemList& list) { m_descriptionsSubtotals = list; }
    LGRAccountSummarySubtotalItemList& toFromsSubtotals() { return m_toFromsSubtotals; }
    const LGRAccountSummarySubtotalItemList& toFromsSubtotals() const { return m_toFromsSubtotals; }
    void setToFromsSubtotals(const LGRAccountSummarySubtotalItemList& list) { m_toFromsSubtotals = list; }
    LGRAccountSummaryCategorySubtotalItemList& categoriesSubtotals() { return m_categoriesSubtotals; }
    const LGRAccountSummaryCategorySubtotalItemList& categoriesSubtotals() const { return m_categoriesSubtotals; }
    void setCategoriesSubtotals(const LGRAccountSummaryCategorySubtotalItemList& list) { m_categoriesSubtotals = list; }

    double debitsTotal() const { return m_debitsTotal; }
    void setDebitsTotal(double amount);
    double depositsTotal() const { return m_depositsTotal; }
    void setDepositsTotal(double amount);
    double unresolvedTotal() const { return m_unresolvedTotal; }
    void setUnresolvedTotal(double amount);
    double resolvedTotal() const { return m_resolvedTotal; }
    void setResolvedTotal(double amount);
    double taxDeductibleTotal() const { return m_taxDeductibleTotal; }
    void setTaxDeductibleTotal(double amount);
    double taxableTotal() const { return m_taxableTotal; }
    void setTaxableTotal(double amount);
    double total() const { return m_total; }
    void setTotal(double amount);
    double startingBalance() const { return m_startingBalance; }
    void setStartingBalance(double amount);
    double endingBalance() const { return m_endingBalance; }
    void setEndingBalance(double amount);

    // The entries of all groups, group after group (copies of split entries included).
    LGRAccountEntryList entries() const;
    // Distinct identities among the groups' entries: copies of one split entry count once.
    int64_t numberOfEntries() const;
    std::shared_ptr<LGRAccountSummarySubtotalPeriodEntryGroup> entryGroupWithName(const QString& name) const;

private:
    int32_t m_startDate = 0;
    int32_t m_endDate = 0;
    LGRAccountSummarySubtotalPeriodEntryGroupList m_entryGroups;
    LGRAccountSummarySubtotalItemList m_typesSubtotals;
    LGRAccountSummarySubtotalItemList m_descriptionsSubtotals;
    LGRAccountSummarySubtotalItemList m_toFromsSubtotals;
    LGRAccountSummaryCategorySubtotalItemList m_categoriesSubtotals;
    double m_debitsTotal = 0.0;
    double m_depositsTotal = 0.0;
    double m_unresolvedTotal = 0.0;
    double m_resolvedTotal = 0.0;
    double m_taxDeductibleTotal = 0.0;
    double m_taxableTotal = 0.0;
    double m_total = 0.0;
    double m_startingBalance = 0.0;
    double m_endingBalance = 0.0;
};

using LGRAccountSummarySubtotalPeriodList = QList<std::shared_ptr<LGRAccountSummarySubtotalPeriod>>;

// The result of a summary: the whole window as one period, plus its periods in date order.
class LGRAccountSummaryData : public LGRAccountSummarySubtotalPeriod {
public:
    const LGRAccountSummarySubtotalPeriodList& subtotalPeriods() const { return m_subtotalPeriods; }
    LGRAccountSummarySubtotalPeriodList& subtotalPeriods() { return m_subtotalPeriods; }
    void setSubtotalPeriods(const LGRAccountSummarySubtotalPeriodList& periods) { m_subtotalPeriods = periods; }

private:
    LGRAccountSummarySubtotalPeriodList m_subtotalPeriods;
};

// Remembers the last row lookup of one computation (never shared between computations).
struct LGRSubtotalLookupMemo {
    const LGRAccountSummarySubtotalItemList* list = nullptr;
    QString name;
    std::weak_ptr<LGRAccountSummarySubtotalItem> row;
};

// The row of that exact name (case counts) in a flat subtotal list, appended when missing.
std::shared_ptr<LGRAccountSummarySubtotalItem> LGRSubtotalItemForName(
    LGRAccountSummarySubtotalItemList& list, const QString& name, LGRSubtotalLookupMemo* memo = nullptr);
// The node of a category path ("Home:Utilities:Power") in a category tree, made with its missing ancestors.
std::shared_ptr<LGRAccountSummaryCategorySubtotalItem> LGRCategorySubtotalItemForPath(
    LGRAccountSummaryCategorySubtotalItemList& topList, const QString& path);
