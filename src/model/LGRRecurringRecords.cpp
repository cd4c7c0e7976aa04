#include "model/LGRRecurringRecords.h"

#include "foundation/QKErrorController.h"

#include <QCoreApplication>
#include <atomic>

namespace {
std::atomic<LGRRecurringRecords*> installedRecords { nullptr };
} // namespace

LGRRecurringRecords* LGRRecurringRecords::installed()
{
    return installedRecords.load();
}

void LGRRecurringRecords::setInstalled(LGRRecurringRecords* records)
{
    installedRecords.store(records);
}

LGRRecurringRecords* LGRRecurringRecords::records()
{
    if (LGRRecurringRecords* records = installed())
        return records;
    // Reading an account without its schedules, smart folders and summaries would lose them at the next write, so
    // the caller stops instead and the user is told why.
    QKErrors::addErrorNamedDetails(QStringLiteral("recurringRecordsNotInstalled"),
        QCoreApplication::translate("LGRRecurringRecords",
            "The schedules, smart folders and summaries of the accounts cannot be read or written."));
    return nullptr;
}
