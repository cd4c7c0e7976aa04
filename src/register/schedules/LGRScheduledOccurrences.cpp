/*
 * Collects the occurrences of the chosen accounts' schedules up to one date into a single list and
 * orders it. The authentication check applies only when no account is named, the disabled check in
 * both cases.
 */
#include "register/schedules/LGRScheduledOccurrences.h"

#include "document/LGRAccountsDocument.h"
#include "model/LGRAccount.h"
#include "model/recurring/LGRAccountSchedule.h"

#include <algorithm>

LGRAccountEntryList LGRScheduledOccurrences(LGRAccountsDocument& document, LGRAccount* account, int32_t lookAheadDate)
{
    QList<LGRAccount*> accounts;
    if (account) {
        accounts.append(account);
    } else {
        for (const auto& each : document.accounts())
            if (each && each->authenticated())
                accounts.append(each.get());
    }
    LGRAccountEntryList occurrences;
    for (LGRAccount* each : accounts) {
        if (each->schedulesDisabled())
            continue;
        for (const auto& schedule : each->schedules())
            occurrences.append(schedule->evaluateForDateNumber(lookAheadDate));
    }
    // The comparison is three-way despite its name: a negative result puts a first. Entries that
    // compare equal keep the order they were collected in.
    std::stable_sort(occurrences.begin(), occurrences.end(),
        [](const auto& a, const auto& b) { return a->dateIsGreaterThan(*b) < 0; });
    return occurrences;
}
