#pragma once

#include "model/LGRAccountEntry.h"

#include <cstdint>

class LGRAccount;
class LGRAccountsDocument;

// The due and upcoming occurrences the reminder list shows: every uncommitted occurrence from each schedule's start
// through the look-ahead day, of one account's schedules or, with no account, of every unlocked account's; sorted by
// date, identity breaking ties. An account whose schedules are disabled gives none.
LGRAccountEntryList LGRScheduledOccurrences(LGRAccountsDocument& document, LGRAccount* account, int32_t lookAheadDate);
