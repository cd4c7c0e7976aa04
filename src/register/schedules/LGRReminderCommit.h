#pragma once

#include "model/LGRAccountEntry.h"

#include <QList>
#include <QVariantMap>
#include <memory>

class LGRAccount;
class LGRAccountSchedule;
class LGRAccountsDocument;

// Turns the reminder list's marked occurrences into entries of their accounts (with the other half of a transfer in
// the linked account), records every committed and every skipped date on its schedule, and writes all of it in one
// savepoint. A commit that half lands would be a bill paid twice or never, so on any failed write every row is
// rolled back and memory goes back as well: the new entries leave their accounts, the committed records are dropped
// and the occurrences get their schedule's identity back, ready to be committed again. Main thread only.
class LGRReminderCommit {
public:
    struct Result {
        bool ok = false;
        // Entries written, each linked half before its occurrence.
        LGRAccountEntryList entries;
        QList<std::shared_ptr<LGRAccountSchedule>> schedules;
        QList<std::shared_ptr<LGRAccount>> accounts;
    };

    // listed: the occurrences still in the list, in list order; marks: the marked occurrences in mark order, the
    // skipped ones (no longer listed) among them. The errors of a failed write are in the thread's error collector
    // inside the scope "unableToCommitScheduledEntries".
    static Result commit(
        LGRAccountsDocument& document, const LGRAccountEntryList& listed, const LGRAccountEntryList& marks);

    // Puts a schedule back as its dictionary form had it (split lines replaced, not added to), in its account.
    static void restoreSchedule(LGRAccountSchedule& schedule, const QVariantMap& dictionary);
};
