#pragma once

#include "FuzzSupport.h"

#include "platform/LWPropertyList.h"

namespace lwfuzz {

// Reads `data` under both option sets; whatever reads as the expected format is written as XML, read again, and
// written again: the two writings must be equal (dates keep whole seconds and reals their shortest digits, so one
// pass through XML is where the value settles).
inline void checkPropertyList(const QByteArray& data, LWPropertyList::Format expected)
{
    for (LWPropertyList::Options options : { LWPropertyList::Options(LWPropertyList::NoOptions),
             LWPropertyList::Options(LWPropertyList::Strict) }) {
        LWPropertyList::Format format {};
        QString error;
        const std::optional<QVariant> value = LWPropertyList::readData(data, options, &error, &format);
        if (!value) {
            LW_FUZZ_CHECK(!error.isEmpty());
            continue;
        }
        if (format != expected)
            continue;
        const std::optional<QByteArray> written = LWPropertyList::toXMLData(*value, options | LWPropertyList::AllowUID);
        LW_FUZZ_CHECK(written.has_value() == LWPropertyList::isPropertyListValue(*value, options | LWPropertyList::AllowUID));
        if (!written) {
            // Only a binary list can hold what XML cannot carry (control characters, dates beyond the year 9999).
            LW_FUZZ_CHECK(expected == LWPropertyList::Format::Binary);
            continue;
        }
        const std::optional<QVariant> again = LWPropertyList::readData(*written, options | LWPropertyList::AllowUID);
        LW_FUZZ_CHECK(again.has_value());
        const std::optional<QByteArray> rewritten = LWPropertyList::toXMLData(*again, options | LWPropertyList::AllowUID);
        LW_FUZZ_CHECK(rewritten.has_value());
        LW_FUZZ_CHECK(*rewritten == *written);
    }
}

} // namespace lwfuzz
