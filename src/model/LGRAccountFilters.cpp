// The register's and the reconcile list's quick filters, built afresh from the account's settings on every request,
// and the filtered views they give. The filters are made and run by the records' library: without it (the error
// reported) there is no filter and no filtered view.

#include "model/LGRAccount.h"

#include "foundation/QKDateRangeForStyle.h"
#include "foundation/QKNSDateAdditions.h"
#include "model/LGRAccountDates.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRRecurringRecords.h"

#include <QCoreApplication>
#include <optional>

namespace {

// The name is the untranslated source text; filterForViewType translates it in the same
// "LGRAccount" context in which it is marked here.
struct SearchField {
    int32_t code;
    const char* name;
};

// Turns a quick filter setting into the field code for the records' library and the filter's name;
// type 11, for example, gives code 5 and "To/From". Unlisted types fall back to code 50,
// "General".
SearchField searchFieldOfFilterType(int32_t type)
{
    switch (type) {
    case 10:
        return { 0, QT_TRANSLATE_NOOP("LGRAccount", "Description") };
    case 11:
        return { 5, QT_TRANSLATE_NOOP("LGRAccount", "To/From") };
    case 12:
        return { 3, QT_TRANSLATE_NOOP("LGRAccount", "Type") };
    case 13:
        return { 30, QT_TRANSLATE_NOOP("LGRAccount", "Notes") };
    case 14:
        return { 11, QT_TRANSLATE_NOOP("LGRAccount", "Amount") };
    case 15:
        return { 10, QT_TRANSLATE_NOOP("LGRAccount", "Check Number") };
    case 16:
        return { 8, QT_TRANSLATE_NOOP("LGRAccount", "Category") };
    default:
        return { 50, QT_TRANSLATE_NOOP("LGRAccount", "General") };
    }
}

// The two numberings do not run in parallel (30 gives 6, but 40 gives 2), so the table cannot
// become one subtraction. No value means the type names no relative period.
std::optional<int32_t> relativeStyleOfDateType(int32_t type)
{
    switch (type) {
    case 21:
        return 0;
    case 22:
        return 1;
    case 30:
        return 6;
    case 31:
        return 7;
    case 32:
        return 8;
    case 33:
        return 9;
    case 40:
        return 2;
    case 41:
        return 3;
    case 42:
        return 4;
    case 43:
        return 5;
    case 50:
        return 10;
    case 51:
        return 11;
    case 52:
        return 12;
    case 53:
        return 13;
    default:
        return std::nullopt;
    }
}

std::pair<int32_t, int32_t> rangeOfStyle(int32_t style)
{
    QDateTime start;
    QDateTime end;
    QKDateRangeForStyle(style, &start, &end);
    return { QKNSDateAdditions::dateNumber(start), QKNSDateAdditions::dateNumber(end) };
}

} // namespace

// View type 1 reads the entry settings and any other value the reconcile settings. The result is
// one filter with a single condition group: the text condition first, then up to two date
// conditions and up to three flag conditions. Null when the records' library is not available.
std::shared_ptr<LGRFilter> LGRAccount::filterForViewType(int32_t viewType)
{
    const bool entryTab = viewType == 1;
    const int32_t filterType = entryTab ? m_entryFilterType : m_reconcileFilterType;
    const QString& text = entryTab ? m_entryFilterData : m_reconcileFilterData;
    const int32_t resolved = entryTab ? m_entryResolvedFilterType : m_reconcileResolvedFilterType;
    const int32_t taxDeductible = entryTab ? m_entryTaxDeductibleFilterType : m_reconcileTaxDeductibleFilterType;
    const int32_t reconciled = entryTab ? m_entryReconciledFilterType : m_reconcileReconciledFilterType;
    const int32_t dateType = entryTab ? m_entryDateFilterType : m_reconcileDateFilterType;
    const int32_t customStart = entryTab ? m_entryDateFilterStartDate : m_reconcileDateFilterStartDate;
    const int32_t customEnd = entryTab ? m_entryDateFilterEndDate : m_reconcileDateFilterEndDate;

    const LGRRecurringRecords* records = LGRRecurringRecords::records();
    if (!records)
        return nullptr;
    auto filter = records->newFilter();
    auto group = records->newFilterConditionGroup();
    const auto addCondition = [&](int32_t category, int32_t logic, int32_t qualifier, const QString& data) {
        records->addConditionWithCategoryLogicQualifierData(*group, category, logic, qualifier, data);
    };
    const SearchField field = searchFieldOfFilterType(filterType);
    records->setFilterName(*filter, QCoreApplication::translate("LGRAccount", field.name));
    // Added even when there is no search text; a null text is passed as an empty one.
    addCondition(field.code, 1, 6, text.isNull() ? QStringLiteral("") : text);

    std::optional<std::pair<int32_t, int32_t>> period;
    const int32_t today = LGRAccountDates::todayDateNumber();
    // Type 20 runs from the first entry to today, allDates from the first entry to the last, and
    // customDates takes the stored days unchanged. Only then is the relative table asked. If that
    // has no match either, period stays empty and the dates are not restricted.
    if (dateType == 20) {
        const auto first = firstEntry();
        period = first ? std::pair { first->date(), today } : rangeOfStyle(0);
    } else if (dateType == LGRFilterCode::allDates) {
        const auto first = firstEntry();
        const auto last = lastEntry();
        period = first && last ? std::pair { first->date(), last->date() } : std::pair { today, today };
    } else if (dateType == LGRFilterCode::customDates) {
        period = std::pair { customStart, customEnd };
    } else if (const auto style = relativeStyleOfDateType(dateType)) {
        period = rangeOfStyle(*style);
    }
    if (period) {
        // The limits are passed one day outside the period: days 100 to 131 give "99" and "132".
        // Passing the period's own days would move both limits inward by a day.
        addCondition(1, 1, 2, QString::number(period->first - 1));
        addCondition(1, 1, 0, QString::number(period->second + 1));
    }
    // The three flag filters share one pattern: category 90, logic 1 for the named state and 0 for
    // its opposite, and a qualifier that picks the flag. Any other setting adds no condition.
    if (resolved == LGRFilterCode::resolved || resolved == LGRFilterCode::unresolved)
        addCondition(90, resolved == LGRFilterCode::resolved ? 1 : 0, 130, QStringLiteral(""));
    if (taxDeductible == LGRFilterCode::taxDeductible || taxDeductible == LGRFilterCode::notTaxDeductible)
        addCondition(90, taxDeductible == LGRFilterCode::taxDeductible ? 1 : 0, 160, QStringLiteral(""));
    if (reconciled == LGRFilterCode::reconciled || reconciled == LGRFilterCode::unreconciled)
        addCondition(90, reconciled == LGRFilterCode::reconciled ? 1 : 0, 140, QStringLiteral(""));
    records->addFilterConditionGroup(*filter, group);
    return filter;
}

// A selected folder supplies the entries by itself, and the smart folder is then not consulted.
// Otherwise the account's entries pass the given filter first and the smart folder second. A null
// filter gives an empty list, not the unfiltered entries.
LGRAccountEntryList LGRAccount::filteredEntriesWith(const std::shared_ptr<LGRFilter>& filter)
{
    const LGRRecurringRecords* records = filter ? LGRRecurringRecords::records() : nullptr;
    if (!records)
        return {};
    if (auto selected = folder())
        return records->filterEntries(*filter, selected->entries());
    LGRAccountEntryList result = records->filterEntries(*filter, m_entries ? *m_entries : LGRAccountEntryList());
    // The smart folder is run as a filter itself, on what the first one kept, so an entry has to
    // satisfy both.
    if (auto smart = smartFolder())
        result = records->filterEntries(*smart, result);
    return result;
}

LGRAccountEntryList LGRAccount::entryFilteredEntries()
{
    return filteredEntriesWith(entryFilter());
}

LGRAccountEntryList LGRAccount::reconcileFilteredEntries()
{
    return filteredEntriesWith(reconcileFilter());
}
