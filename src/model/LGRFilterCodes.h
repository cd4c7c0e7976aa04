#pragma once

#include <cstdint>

// The stored codes of a register's quick filters: the flag filters ("...ResolvedFilterType", "...TaxDeductibleFilterType",
// "...ReconciledFilterType") and the date filter ("...DateFilterType") of each account's two tabs and of All Accounts.
// Files hold these numbers; they never change. Each flag filter shows the entries with the flag, those without it, or
// either; a new register shows either, over all dates.
namespace LGRFilterCode {
enum : int32_t {
    resolved = 80,
    unresolved = 81,
    resolvedOrNot = 82,
    taxDeductible = 90,
    notTaxDeductible = 91,
    taxDeductibleOrNot = 92,
    reconciled = 100,
    unreconciled = 101,
    reconciledOrNot = 102,
    allDates = 60, // from the first entry's date to the last one's
    customDates = 61, // between the stored start and end dates
};
} // namespace LGRFilterCode
