// vCard files from the user's contacts folder: read into people, then built into the picker's rows and searched.

#include "FuzzSupport.h"

#include "output/contacts/QKContactsList.h"
#include "output/contacts/QKVCardReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QKVCardPerson> people = QKVCardReader::peopleFromData(lwfuzz::bytes(data, size));
    for (const QKVCardPerson& person : people) {
        LW_FUZZ_CHECK(person.addresses.size() <= QKVCardReader::maximumAddresses);
        LW_FUZZ_CHECK(person.imageData.size() <= QKVCardReader::maximumImageSize);
    }
    const QList<QKContactEntry> rows = QKContactsList::buildContactsList(people, QKContactsList::FirstNameFirst);
    qsizetype persons = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QKContactEntry& row = rows[i];
        // Every person row sits under a group row, and every picture is at most 48 wide.
        LW_FUZZ_CHECK(i > 0 || row.isGroupHeader);
        LW_FUZZ_CHECK(row.personPicture.isNull() || row.personPicture.width() <= 48);
        LW_FUZZ_CHECK(row.boldStart < 0 || row.boldStart + row.boldLength <= row.displayName.size());
        persons += !row.isGroupHeader;
        (void)QKContactsList::nameForRow(rows, i);
    }
    QKContactsList::Search search;
    search.setFullList(rows);
    search.search(QStringLiteral("a"));
    const qsizetype narrowed = search.shownPersonCount();
    search.search(QString());
    LW_FUZZ_CHECK(search.shownPersonCount() == persons);
    LW_FUZZ_CHECK(narrowed <= persons);
    return 0;
}
