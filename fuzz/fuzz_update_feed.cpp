// The update feed, which comes from the network: read into items, and the item chosen for an installed version.

#include "FuzzSupport.h"

#include "app/sheets/QKUpdateCheck.h"
#include "foundation/QKLog.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QKLogSetSink([](const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto feed = QKUpdateCheck::parseFeed(lwfuzz::bytes(data, size));
    if (!feed)
        return 0;
    const QKInstalledVersion installed { QStringLiteral("2.5"), 1300, QStringLiteral("12.0") };
    const QVariantMap skipped { { QStringLiteral("2.6"), QVariantList { QStringLiteral("1400") } } };
    for (const QVariantMap* skipList : { static_cast<const QVariantMap*>(nullptr), &skipped }) {
        const auto item = QKUpdateCheck::chooseItem(*feed, installed, true, skipList);
        if (!item)
            continue;
        // Only a whole item, newer than what is installed and not skipped, is ever offered.
        LW_FUZZ_CHECK(item->contains(QStringLiteral("version")) && item->contains(QStringLiteral("bundleVersion"))
            && item->contains(QStringLiteral("message")));
        const bool isSkipped = skipped.value(item->value(QStringLiteral("version")).toString()).toList().contains(
            item->value(QStringLiteral("bundleVersion")).toString());
        LW_FUZZ_CHECK(!(skipList && isSkipped));
    }
    return 0;
}
