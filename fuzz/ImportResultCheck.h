#pragma once

// Checks that the fuzz targets of the import readers make of every result: amounts finite, dates 0 or a real day,
// split lines adding up to their entry's amount. A broken promise stops the run, so the fuzzer keeps the input.

#include "import/readers/LGRImport.h"

#include <QDate>
#include <QVariantList>
#include <QVariantMap>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace importfuzz {

[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "import result check failed: %s\n", what);
    std::abort();
}

inline void checkDate(const QVariant& value)
{
    const int date = value.toInt();
    if (date == 0)
        return;
    if (!QDate(date / 10000, date / 100 % 100, date % 100).isValid() || date / 10000 < 1 || date / 10000 > 9999)
        fail("a date that is neither 0 nor a day");
}

inline void checkEntries(const QVariantList& entries, bool splitsMustAddUp = true)
{
    for (const QVariant& value : entries) {
        const QVariantMap entry = value.toMap();
        if (entry.contains(LGRImportKeys::date))
            checkDate(entry.value(LGRImportKeys::date));
        const double amount = entry.value(LGRImportKeys::amount).toDouble();
        if (!std::isfinite(amount))
            fail("an amount that is not finite");
        if (!entry.contains(LGRImportKeys::splits))
            continue;
        double sum = 0;
        for (const QVariant& split : entry.value(LGRImportKeys::splits).toList()) {
            const double part = split.toMap().value(LGRImportKeys::amount).toDouble();
            if (!std::isfinite(part))
                fail("a split amount that is not finite");
            sum += part;
        }
        if (splitsMustAddUp && std::isfinite(sum) && std::fabs(sum - amount) > 0.01 + 1e-6 * std::fabs(amount))
            fail("split lines that do not add up to their entry");
    }
}

inline void checkResult(const QVariantMap& result, bool splitsMustAddUp = true)
{
    checkEntries(result.value(LGRImportKeys::entries).toList(), splitsMustAddUp);
    for (const QVariant& account : result.value(LGRImportKeys::accounts).toList())
        checkEntries(account.toMap().value(LGRImportKeys::entries).toList(), splitsMustAddUp);
}

} // namespace importfuzz
