#pragma once

// Checks that the fuzz targets of the import readers make of every result: amounts finite, dates 0 or a real day,
// split lines adding up to their entry's amount. A broken promise stops the run, so the fuzzer keeps the input.

#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "import/readers/LGRImport.h"
#include "import/readers/LGRImportTextValues.h"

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

// Log lines would drown the fuzzer's own report.
inline void quietLog()
{
    static const bool quiet = [] {
        QKLogSetSink([](const QString&) {});
        return true;
    }();
    (void)quiet;
}

// A store image, opened read-only in memory: a damaged or hostile store must give either a whole result or a failed
// parse with its reason collected.
template <class Reader>
int fuzzStoreImage(const uint8_t* data, size_t size);

// What a result says of its date formats: where two read the file two ways, they are two of different orders that
// read the example as different days, and no single format is offered beside them; a file whose fields can't be
// told apart is asked nothing about its dates.
inline void checkDateFormats(const QVariantMap& result)
{
    namespace K = LGRImportKeys;
    if (result.contains(K::fieldsNotRead)
        && (result.contains(K::dateFormatDoubts) || result.contains(K::dateFormatReadingEveryDate)
            || result.contains(K::dateFormatsReadingEveryDate)))
        fail("a question about the dates of a file whose fields can't be told apart");
    if (!result.contains(K::dateFormatsReadingEveryDate))
        return;
    if (result.contains(K::dateFormatReadingEveryDate))
        fail("one format offered beside two");
    const QVariantMap twoWays = result.value(K::dateFormatsReadingEveryDate).toMap();
    const QVariantList codes = twoWays.value(K::codes).toList();
    if (codes.size() != 2 || !LGRImportTextValues::isValidDateFormatCode(codes.at(0).toInt())
        || !LGRImportTextValues::isValidDateFormatCode(codes.at(1).toInt())
        || codes.at(0).toInt() % 10 == codes.at(1).toInt() % 10)
        fail("two ways that are not two formats of different orders");
    const QString example = twoWays.value(K::example).toString();
    LGRImportTextValues first, second;
    first.setDateFormat(codes.at(0).toInt());
    second.setDateFormat(codes.at(1).toInt());
    const int32_t a = first.dateStringToDateNumber(example), b = second.dateStringToDateNumber(example);
    if (a == 0 || b == 0 || a == b)
        fail("an example that does not read as two days");
}

inline void checkResult(const QVariantMap& result, bool splitsMustAddUp = true)
{
    checkDateFormats(result);
    checkEntries(result.value(LGRImportKeys::entries).toList(), splitsMustAddUp);
    for (const QVariant& account : result.value(LGRImportKeys::accounts).toList())
        checkEntries(account.toMap().value(LGRImportKeys::entries).toList(), splitsMustAddUp);
}

template <class Reader>
int fuzzStoreImage(const uint8_t* data, size_t size)
{
    quietLog();
    auto reader = Reader::importWithStoreImage(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (reader) {
        const QVariantMap result = reader->parse();
        if (reader->parseFailed() != result.isEmpty())
            fail("a failed parse with a result, or an empty result without a failure");
        if (reader->parseFailed() && !QKErrorController::errorControllerForCurrentThread()->hasActualErrors())
            fail("a failed parse without a collected error");
        checkResult(result);
    }
    QKErrorController::errorControllerForCurrentThread()->removeAllErrors();
    return 0;
}

} // namespace importfuzz
