/*
 * Checks the entry as a record in memory: its defaults, the rules its setters enforce, its split
 * lines and its dictionary form. The dictionary is also the yardstick for copies and for reading
 * back, which pass when both dictionaries are equal. Several rules tie fields together: debit
 * excludes deposit, unlinking resets the linked identities, and split lines override the stored
 * amount. Reading is lenient: bad values leave defaults behind, and for a missing date or a date
 * or notes of the wrong kind a log line as well, which a temporary sink collects.
 */
#include "foundation/QKLog.h"
#include "foundation/QKRounding.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRModelSupport.h"

#include <gtest/gtest.h>

namespace {

// Fills in the optional parts, so that a field lost in reading or copying shows up as a
// difference. No amount is set; the lines give -500.00 + -50.25 = -550.25.
std::shared_ptr<LGRAccountEntry> fullEntry()
{
    auto entry = LGRAccountEntry::entry();
    entry->setIdee(LGRMakeIdee(3, 10007));
    entry->setDate(20200801);
    entry->setIsCheck(true);
    entry->setCheckNumber(1042);
    entry->setIsDebit(true);
    entry->setEntryFlagToValue(0x8 | 0x20000, true); // meaningless bits travel unchanged
    entry->setCategory(LGRMakeIdee(1, 2001));
    entry->setType(LGRMakeIdee(1, 2002));
    entry->setDescription(QStringLiteral("Rent"));
    entry->setToFrom(QStringLiteral("Landlord"));
    entry->setNotes(QStringLiteral("August"));
    entry->setCheckAddress(LGRMakeIdee(2, 5));
    entry->setIsLinked(true);
    // This needs the linked flag set above: for an entry not marked as linked, the dictionary form
    // leaves the linked identities out.
    entry->setLinkedEntry(LGRMakeIdee(3, 10008));
    entry->setLinkedAccount(LGRMakeIdee(3, 10009));
    entry->setLinkedExchangedAmount(-55.0);
    entry->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRMakeIdee(1, 7), "Flat", "Owner", -500.0);
    entry->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRMakeIdee(1, 8), "Garage", "", -50.25);
    LGRImportIdentificationData data;
    data.setVersion(LGRImportIdentificationData::QIFVersion);
    data.setImportedDate(20200802);
    data.setOriginalDate(20200731);
    data.setOriginalAmount(-550.25);
    data.setOriginalDataHash(QByteArray(20, 'x'));
    entry->setImportIdentificationData(&data);
    entry->setModifiedDate(600000000.5);
    entry->setUserModifiedDate(600000001.5);
    entry->setCreatedDate(599999999.25);
    return entry;
}

// Collects log lines for as long as it lives. The sink holds this object's address, so the object
// must stay where it was built, and the destructor has to remove the sink or later logging would
// write into a dead list. It leaves no sink behind, not the previous one, so captures must not be
// nested.
class LogCapture {
public:
    LogCapture()
    {
        QKLogSetSink([this](const QString& line) { lines << line; });
    }
    ~LogCapture() { QKLogSetSink(nullptr); }
    QStringList lines;
};

} // namespace

TEST(EntryRecord, NewEntryHasItsDefaultsAndDistinctPlaceholders)
{
    const auto entry = LGRAccountEntry::entry();
    EXPECT_EQ(entry->checkNumber(), -1);
    EXPECT_EQ(entry->date(), 0);
    EXPECT_EQ(entry->amount(), 0.0);
    EXPECT_EQ(entry->entryFlags(), 0u);
    EXPECT_EQ(entry->idee(), LGRMakeIdee(0, 0));
    EXPECT_EQ(entry->modifiedDate(), entry->userModifiedDate());
    EXPECT_EQ(entry->modifiedDate(), entry->createdDate());
    EXPECT_GT(entry->createdDate(), 0.0);
    for (const UIID& placeholder :
        { entry->category(), entry->type(), entry->checkAddress(), entry->linkedEntry(), entry->linkedAccount() })
        EXPECT_EQ(placeholder.creator, QKNullCreator);
    EXPECT_NE(entry->category(), entry->type());
    EXPECT_TRUE(entry->description().isEmpty() && !entry->description().isNull());
}

TEST(EntryRecord, DebitAndDepositExcludeEachOtherAndUnlinkingForgetsTheOtherHalf)
{
    struct Case {
        uint32_t flags;
        bool debit;
        uint32_t expected;
    };
    // 0x1 is debit and 0x2 deposit; 0x100 is a bystander that must survive. Setting debit on 0x102
    // gives 0x101, clearing it on 0x101 gives 0x100 without turning the entry into a deposit, and
    // setting it again changes nothing.
    for (const Case& c : { Case { 0x102, true, 0x101 }, Case { 0x101, false, 0x100 }, Case { 0x101, true, 0x101 } }) {
        LGRAccountEntry entry;
        entry.setEntryFlags(c.flags);
        entry.setIsDebit(c.debit);
        EXPECT_EQ(entry.entryFlags(), c.expected) << std::hex << c.flags;
    }
    LGRAccountEntry entry;
    entry.setIsDebit(true);
    entry.setIsDeposit(true);
    EXPECT_EQ(entry.entryFlags(), 0x2u);

    entry.setIsLinked(true);
    entry.setLinkedEntry(LGRMakeIdee(1, 2));
    entry.setLinkedAccount(LGRMakeIdee(1, 3));
    // Clearing the flag overwrites both identities with placeholders, so an entry linked again
    // later needs them set anew.
    entry.setIsLinked(false);
    EXPECT_EQ(entry.linkedEntry().creator, QKNullCreator);
    EXPECT_EQ(entry.linkedAccount().creator, QKNullCreator);
    EXPECT_FALSE(entry.isLinked());
}

TEST(EntryRecord, SettersNormaliseTheirValues)
{
    LGRAccountEntry entry;
    entry.setDate(20210101);
    entry.setDate(-1);
    EXPECT_EQ(entry.date(), 20210101);
    entry.setDescription("kept");
    // Null means something different for each field: the description keeps its old text, while the
    // notes are cleared to a string that is empty but not null.
    entry.setDescription(QString());
    EXPECT_EQ(entry.description(), "kept");
    entry.setNotes("some");
    entry.setNotes(QString());
    EXPECT_TRUE(entry.notes().isEmpty() && !entry.notes().isNull());
    entry.setAmount(12.345);
    // Halves round away from zero, so -0.005 becomes -0.01, while 1.004 drops its fraction of a
    // cent and becomes 1.00.
    entry.setLinkedExchangedAmount(-0.005);
    entry.setCachedRunningBalance(1.004);
    EXPECT_EQ(entry.amount(), QKRoundToCents(12.345));
    EXPECT_EQ(entry.linkedExchangedAmount(), -0.01);
    EXPECT_EQ(entry.cachedRunningBalance(), 1.0);
}

TEST(EntryRecord, SplitLinesDecideTheAmountAndTheSplitBit)
{
    LGRAccountEntry entry;
    // The 99.00 is hidden, not lost: 10.00 - 2.50 = 7.50 is reported while there are lines, and
    // 99.00 returns once the last one is removed.
    entry.setAmount(99.0);
    entry.addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "a", "", 10.0);
    entry.addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "b", "", -2.5);
    EXPECT_EQ(entry.amount(), 7.5);
    EXPECT_EQ(entry.asDictionary().value("amount").toDouble(), 7.5);
    EXPECT_EQ(entry.splitLineItems().first()->entry(), &entry);

    // 0.1 + 0.2 + 0.3 is not exactly 0.6 in binary floating point, so the total has to be rounded
    // to cents for the exact comparison to hold.
    LGRAccountEntry cents;
    for (double amount : { 0.1, 0.2, 0.3 })
        cents.addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "", "", amount);
    EXPECT_EQ(cents.splitTotal(), QKRoundToCents(0.6));
    EXPECT_EQ(LGRAccountEntry().splitTotal(), 0.0);

    // Insertion accepts the index one past the last line only; removal clears the bit with the last line.
    const auto extra = std::make_shared<LGRAccountEntrySplitLineItem>();
    entry.insertSplitLineItemAtIndex(extra, 4);
    EXPECT_EQ(entry.splitLineItems().size(), 2);
    entry.insertSplitLineItemAtIndex(extra, 2);
    EXPECT_EQ(entry.splitLineItems().last(), extra);
    // Lines are matched as objects, not by content: a fresh line that was never added removes
    // nothing.
    entry.removeSplitLineItem(std::make_shared<LGRAccountEntrySplitLineItem>());
    EXPECT_EQ(entry.splitLineItems().size(), 3);
    entry.removeSplitLineItemAtIndex(0);
    entry.removeSplitLineItem(extra);
    EXPECT_TRUE(entry.isSplit());
    entry.removeSplitLineItemAtIndex(0);
    EXPECT_FALSE(entry.isSplit());
    EXPECT_EQ(entry.amount(), 99.0);
    entry.setSplitLineItems({ extra, std::make_shared<LGRAccountEntrySplitLineItem>() });
    EXPECT_TRUE(entry.isSplit());
    entry.setSplitLineItems({});
    EXPECT_FALSE(entry.isSplit());

    // A line kept after its entry is gone answers no entry, not the one that no longer exists.
    std::shared_ptr<LGRAccountEntrySplitLineItem> kept;
    {
        // The inner scope destroys the entry while the line lives on through the shared pointer.
        // From then on the line has to manage without a document to ask, so its category name is
        // empty and its spoken text leaves the payee out.
        LGRAccountEntry gone;
        gone.addSplitLineItemWithCategoryDescriptionToFromAmount(LGRMakeIdee(1, 7), "kept", "Owner", -5.0);
        kept = gone.splitLineItems().first();
    }
    EXPECT_EQ(kept->entry(), nullptr);
    EXPECT_TRUE(kept->categoryName().isEmpty());
    EXPECT_FALSE(kept->asSpeakableString().contains("Owner"));
}

TEST(EntryRecord, DictionaryFormRoundTripsAndCopiesKeepTheAccount)
{
    const auto entry = fullEntry();
    const QVariantMap dictionary = entry->asDictionary();
    EXPECT_EQ(LGRAccountEntry::entryWithDictionary(dictionary)->asDictionary(), dictionary);
    EXPECT_EQ(dictionary.value("entryFlags").toUInt() & 0x20008u, 0x20008u);

    auto* account = reinterpret_cast<LGRAccount*>(0x1000); // only carried, never touched
    entry->setAccount(account);
    for (const auto& copy : { entry->copy(), LGRAccountEntry::entryWithEntry(*entry) }) {
        EXPECT_EQ(copy->asDictionary(), dictionary);
        EXPECT_EQ(copy->account(), account);
        // Each copy has its own lines, pointing back at the copy, and its own import data, so
        // changing one entry's lines cannot alter the other's. The account pointer is the part
        // they share.
        EXPECT_NE(copy->splitLineItems().first(), entry->splitLineItems().first());
        EXPECT_EQ(copy->splitLineItems().first()->entry(), copy.get());
        EXPECT_NE(copy->importIdentificationData(), entry->importIdentificationData());
    }

    // Keys written only when they carry something.
    LGRAccountEntry plain;
    const QVariantMap plainDictionary = plain.asDictionary();
    for (const char* key : { "notes", "splitLineItems", "linkedEntry", "linkedAccount", "importIdentificationData" })
        EXPECT_FALSE(plainDictionary.contains(key)) << key;
}

TEST(EntryRecord, MalformedDictionaryKeysAreLoggedAndKeepTheirDefaults)
{
    QVariantMap dictionary = fullEntry()->asDictionary();
    {
        LogCapture log;
        QVariantMap withoutDate = dictionary;
        withoutDate.remove("date");
        EXPECT_EQ(LGRAccountEntry::entryWithDictionary(withoutDate)->date(), 0);
        // The whole log is compared, so the remaining keys of the full entry must be read without
        // complaint.
        EXPECT_EQ(
            log.lines, QStringList { "An entry read from a dictionary has no date." });
    }
    {
        LogCapture log;
        QVariantMap textDate = dictionary;
        // QVariant could convert this text to a number, so the kind of the value has to be tested
        // before it is read, or the date would slip through.
        textDate.insert("date", QStringLiteral("20200801"));
        textDate.insert("notes", 5);
        const auto entry = LGRAccountEntry::entryWithDictionary(textDate);
        EXPECT_EQ(entry->date(), 0);
        EXPECT_TRUE(entry->notes().isEmpty());
        EXPECT_EQ(log.lines,
            (QStringList { "An entry read from a dictionary has its date in the wrong format.",
                "An entry read from a dictionary has its notes in the wrong format." }));
    }
    // Linked identities are read only when the flags just read say the entry is linked.
    dictionary.insert("entryFlags", 0x1);
    // 0x1 leaves the linked flag off, so the identities still present in the dictionary are passed
    // over.
    EXPECT_EQ(LGRAccountEntry::entryWithDictionary(dictionary)->linkedEntry().creator, QKNullCreator);
}

TEST(EntryRecord, ForeignValuesInADictionaryAreNotTakenForIdentitiesLinesOrImportData)
{
    QVariantMap dictionary = LGRAccountEntry().asDictionary();
    // Keys taken without a kind test: a number names no record (its digits are not bytes of an identity), a text
    // is read in the "creator-number" form.
    dictionary.insert("checkAddress", 12345678);
    EXPECT_EQ(LGRAccountEntry::entryWithDictionary(dictionary)->checkAddress().creator, QKNullCreator);
    dictionary.insert("checkAddress", QStringLiteral("2-5"));
    EXPECT_EQ(LGRAccountEntry::entryWithDictionary(dictionary)->checkAddress(), LGRMakeIdee(2, 5));

    // Only dictionaries become split lines and identification data.
    dictionary.insert("splitLineItems", QVariantList { QStringLiteral("Flat"), 5 });
    dictionary.insert("importIdentificationData", QStringLiteral("QIF"));
    const auto entry = LGRAccountEntry::entryWithDictionary(dictionary);
    // Both list elements are skipped, not turned into blank lines, and the split bit follows the
    // lines really made, not the presence of the key.
    EXPECT_TRUE(entry->splitLineItems().isEmpty());
    EXPECT_FALSE(entry->isSplit());
    EXPECT_FALSE(entry->importIdentificationData());
}

TEST(SplitLineItem, DictionaryDefaultsAndTexts)
{
    const auto line = LGRAccountEntrySplitLineItem::splitLineItemWithDictionary({ { "amount", 12.345 } });
    EXPECT_EQ(line->amount(), 12.35);
    // A missing exchanged amount is 0, not a copy of the amount.
    EXPECT_EQ(line->exchangedAmount(), 0.0);
    EXPECT_EQ(line->category().creator, QKNullCreator);

    LGRAccountEntrySplitLineItem blank;
    blank.setToFrom(QString());
    EXPECT_TRUE(blank.toFrom().isEmpty() && !blank.toFrom().isNull());
    // The key is written even when the text is empty, unlike the notes of an entry.
    EXPECT_EQ(blank.asDictionary().value("toFrom"), QVariant(QStringLiteral("")));
}
