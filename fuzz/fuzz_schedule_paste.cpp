// Schedules pasted from the clipboard, where any program may put anything under our type names. The bytes are the
// schedule data as a property list (XML or binary); each element is checked the way Paste checks it. An accepted
// dictionary holds only known keys of their kinds, no committed occurrences and only known flags, and a schedule
// made from it keeps its fields within bounds.

#include "FuzzSupport.h"

#include "model/recurring/LGRAccountSchedule.h"
#include "platform/LWPropertyList.h"
#include "register/schedules/LGRSchedulePasteboard.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto value = LWPropertyList::readData(lwfuzz::bytes(data, size), LWPropertyList::Strict);
    if (!value || value->typeId() != QMetaType::QVariantList)
        return 0;
    for (const QVariant& element : value->toList()) {
        const auto checked = LGRSchedulePasteboard::checkedDictionary(element);
        if (!checked)
            continue;
        LW_FUZZ_CHECK(!checked->contains(QStringLiteral("committedEntries")));
        LW_FUZZ_CHECK((checked->value(QStringLiteral("entryFlags")).toLongLong() & ~0x1FFFFLL) == 0);
        for (const QString& key : checked->keys())
            LW_FUZZ_CHECK(key != QStringLiteral("idee") && key != QStringLiteral("importIdentificationData"));
        if (checked->contains(QStringLiteral("splitLineItems")))
            LW_FUZZ_CHECK(checked->value(QStringLiteral("splitLineItems")).typeId() == QMetaType::QVariantList);
        if (checked->contains(QStringLiteral("category")))
            LW_FUZZ_CHECK(checked->value(QStringLiteral("category")).typeId() == QMetaType::QVariantMap);
        auto schedule = LGRAccountSchedule::schedule();
        schedule->initWithDictionary(*checked);
        LW_FUZZ_CHECK(std::isfinite(schedule->amount()));
        LW_FUZZ_CHECK(schedule->repeatInterval() >= 1);
        LW_FUZZ_CHECK(schedule->committedEntries().isEmpty());
        LW_FUZZ_CHECK(schedule->splitLineItems().size() <= 1000);
    }
    return 0;
}
