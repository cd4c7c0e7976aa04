#pragma once

#include <QList>
#include <cstdint>
#include <memory>

class LGRAccount;
class LGRAccountEntry;
class LGRAccountEntryType;
class LGRAccountSchedule;
class LGRAccountSummary;
class LGRAccountsController;
class LGRCategory;
class LGRCurrency;

// The records changed at or after a time, each list in the order the controller yields them; the per-account lists
// account by account.
struct LGRSyncModifiedRecords {
    QList<std::shared_ptr<LGRAccount>> accounts;
    QList<std::shared_ptr<LGRCategory>> categories;
    QList<std::shared_ptr<LGRCurrency>> currencies;
    QList<std::shared_ptr<LGRAccountEntryType>> types;
    QList<std::shared_ptr<LGRAccountEntry>> entries;
    QList<std::shared_ptr<LGRAccountSchedule>> schedules;
    QList<std::shared_ptr<LGRAccountSummary>> summaries;
};

// Collects the model records modified since a given time: an aid for a record-by-record exchange, which the merge of
// whole databases has made unnecessary. The controller is not owned and must outlive its use. Main thread only, as
// the records are.
class LGRSync {
public:
    LGRSync() = default;
    explicit LGRSync(LGRAccountsController* accountsController)
        : m_accountsController(accountsController)
    {
    }

    LGRAccountsController* accountsController() const { return m_accountsController; }
    void setAccountsController(LGRAccountsController* accountsController) { m_accountsController = accountsController; }

    // Every record whose modification time is the given one or later (whole seconds since 2001-01-01 00:00:00 UTC).
    // Without a controller every list is empty. A currency whose time the controller cannot tell is listed: a
    // change must never be left out.
    LGRSyncModifiedRecords modifiedSinceDate(int32_t seconds) const;

    // Nothing to do: the exchange itself is the local-network sync's.
    void sync() const { }

private:
    LGRAccountsController* m_accountsController = nullptr;
};
