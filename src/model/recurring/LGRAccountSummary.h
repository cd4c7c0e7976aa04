#pragma once

#include "model/recurring/LGRAccountSummaryData.h"
#include "model/recurring/LGRFilter.h"

#include "foundation/UIID.h"
#include "model/LGRAccountEntry.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <sqlite3.h>

class LGRAccount;
class LGRCurrency;

// The definition of one account summary (a report): its window, which entries take part, how it subtotals and
// groups them, and a text filter; with the inputs set by the caller (entries, accounts, smart folder) and the
// results of its last computation. Main thread, except for the run of an LGRAccountSummaryComputation.
class LGRAccountSummary {
public:
    LGRAccountSummary();
    static std::shared_ptr<LGRAccountSummary> accountSummary();
    // With a dictionary: the entries, then the options it holds. Without one the summary keeps its defaults and
    // takes no entries.
    static std::shared_ptr<LGRAccountSummary> summaryWithOptionsDictionaryEntries(
        const QVariantMap* dictionary, const LGRAccountEntryList& entries);
    void initWithOptionsDictionaryEntries(const QVariantMap* dictionary, const LGRAccountEntryList& entries);
    // The same options and identity and its own list of the same entries; no accounts, no smart folder.
    std::shared_ptr<LGRAccountSummary> copy() const;

    // ---- Options dictionary and row ----------------------------------------------------------------------------
    QVariantMap optionsAsDictionary() const;
    void setOptionsFromDictionary(const QVariantMap& dictionary);
    // "accountCreator,accountNumber,name,creator,number,dateRangeStructure,...,filterData,modifiedDate"
    static const char* summaryColumnList();
    // The options of a row of summaryColumnList(); empty for no statement.
    static QVariantMap SQLite3ToOptionsDictionary(sqlite3_stmt* statement);
    static std::shared_ptr<LGRAccountSummary> accountSummaryWithSQLite3(sqlite3_stmt* statement);
    // Updates the row of the summary's identity, else inserts it, under the owner's identity ((0, 0) for a summary
    // of all accounts), in its own savepoint. false after any failure (reported, rolled back).
    bool writeToSQLite3WithAccountIdee(sqlite3* db, const UIID& accountIdee);
    // Deletes the row; style bit 0 also records a tombstone in removedsummaries.
    static bool removeSummaryIdeeFromSQLite3TrackRemovesStyle(const UIID& idee, sqlite3* db, int32_t style);

    // ---- Window and text filter ----------------------------------------------------------------------------------
    void updateDateRange();
    std::shared_ptr<LGRFilterCondition> filterCondition() const;
    int nameIsGreaterThan(const LGRAccountSummary& other) const;

    // ---- Inputs and derived lists ----------------------------------------------------------------------------------
    const LGRAccountEntryList& entries() const { return m_entries; }
    void setEntries(const LGRAccountEntryList& entries) { m_entries = entries; }
    // References only: the document owns the accounts.
    const QList<LGRAccount*>& accounts() const { return m_accounts; }
    void setAccounts(const QList<LGRAccount*>& accounts) { m_accounts = accounts; }
    const std::shared_ptr<LGRFilter>& smartFolder() const { return m_smartFolder; }
    void setSmartFolder(const std::shared_ptr<LGRFilter>& folder) { m_smartFolder = folder; }
    LGRAccountEntryList debits() const;
    LGRAccountEntryList deposits() const;
    std::shared_ptr<LGRAccountEntry> firstEntry() const;
    std::shared_ptr<LGRAccountEntry> lastEntry() const;
    // The currency of every amount of the results: the one account's, the document's for several, a default one
    // for none.
    std::shared_ptr<LGRCurrency> currency() const;
    double startingBalance() const;
    double startingBalanceBeforeDate(int32_t date) const;
    // From the balance points of the latest computation.
    double runningBalanceBeforeDate(int32_t date) const;
    double runningBalanceThroughDate(int32_t date) const;

    // ---- Computing ----------------------------------------------------------------------------------------------
    // Computes on the calling thread (snapshot and run together). For a worker, make an
    // LGRAccountSummaryComputation on the main thread, run it on the worker and hand it back with finish().
    std::shared_ptr<LGRAccountSummaryData> summary();
    void refresh() { m_summaryData = summary(); }
    const std::shared_ptr<LGRAccountSummaryData>& summaryData() const { return m_summaryData; }
    const QList<LGRAccountSummaryBalanceEntry>& balanceEntries() const { return m_balanceEntries; }
    void setBalanceEntries(const QList<LGRAccountSummaryBalanceEntry>& points) { m_balanceEntries = points; }
    static QList<std::shared_ptr<LGRAccountSummaryCategorySubtotalItem>> allCategorySubtotalsForCategorySubtotals(
        const LGRAccountSummaryCategorySubtotalItemList& nodes);

    // ---- Options ----------------------------------------------------------------------------------------------
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name.isNull() ? QStringLiteral("") : name; }
    UIID idee() const { return m_idee; }
    void setIdee(const UIID& idee) { m_idee = idee; }
    double modifiedDate() const { return m_modifiedDate; }
    void setModifiedDate(double date) { m_modifiedDate = date; }
    const QString& filterData() const { return m_filterData; }
    void setFilterData(const QString& data) { m_filterData = data.isNull() ? QStringLiteral("") : data; }

#define LGR_SUMMARY_OPTION(Type, name, Setter, initial)                                                                \
public:                                                                                                                \
    Type name() const                                                                                                  \
    {                                                                                                                  \
        return m_##name;                                                                                               \
    }                                                                                                                  \
    void Setter(Type value)                                                                                            \
    {                                                                                                                  \
        m_##name = value;                                                                                              \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Type m_##name = initial;

    LGR_SUMMARY_OPTION(int32_t, dateRangeStyle, setDateRangeStyle, 0)
    LGR_SUMMARY_OPTION(int32_t, startDate, setStartDate, 0)
    LGR_SUMMARY_OPTION(int32_t, endDate, setEndDate, 0)
    LGR_SUMMARY_OPTION(int32_t, showStyle, setShowStyle, 0)
    LGR_SUMMARY_OPTION(bool, showDebits, setShowDebits, true)
    LGR_SUMMARY_OPTION(bool, showDeposits, setShowDeposits, true)
    LGR_SUMMARY_OPTION(int32_t, showResolved, setShowResolved, 2)
    LGR_SUMMARY_OPTION(int32_t, showTaxDeductible, setShowTaxDeductible, 2)
    LGR_SUMMARY_OPTION(int32_t, showChecks, setShowChecks, 2)
    LGR_SUMMARY_OPTION(int32_t, groupEntriesStyle, setGroupEntriesStyle, 0)
    LGR_SUMMARY_OPTION(bool, subtotalDescriptions, setSubtotalDescriptions, true)
    LGR_SUMMARY_OPTION(bool, subtotalTypes, setSubtotalTypes, true)
    LGR_SUMMARY_OPTION(bool, subtotalToFroms, setSubtotalToFroms, true)
    LGR_SUMMARY_OPTION(bool, subtotalCategories, setSubtotalCategories, true)
    LGR_SUMMARY_OPTION(int32_t, subtotalPeriodStyle, setSubtotalPeriodStyle, 2)
    LGR_SUMMARY_OPTION(int32_t, subtotalChartStyle, setSubtotalChartStyle, 1)
    LGR_SUMMARY_OPTION(bool, parentCategorySubtotalsIncludeSubcategorySubtotals,
        setParentCategorySubtotalsIncludeSubcategorySubtotals, true)
    LGR_SUMMARY_OPTION(bool, filter, setFilter, false)
    LGR_SUMMARY_OPTION(int32_t, filterType, setFilterType, 0)
#undef LGR_SUMMARY_OPTION

private:
    QString m_name;
    UIID m_idee;
    double m_modifiedDate = 0.0;
    QString m_filterData = QStringLiteral("");
    LGRAccountEntryList m_entries;
    QList<LGRAccount*> m_accounts;
    std::shared_ptr<LGRFilter> m_smartFolder;
    QList<LGRAccountSummaryBalanceEntry> m_balanceEntries;
    std::shared_ptr<LGRAccountSummaryData> m_summaryData;
};

using LGRAccountSummaryList = QList<std::shared_ptr<LGRAccountSummary>>;
