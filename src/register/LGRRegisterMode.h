#pragma once

// The tags of the register's mode controls, which menu validation also goes by: an account's four tabs, and the
// All Accounts register's two. The numbers are the segments' tags; they never change.
namespace LGRRegisterMode {
enum : int {
    entries = 0,
    reconcile = 1,
    schedules = 2,
    summary = 3,
    allAccountsEntries = 10,
    allAccountsSummary = 11,
};
} // namespace LGRRegisterMode
