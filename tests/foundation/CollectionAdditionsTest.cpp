/*
 * Exercises the helpers for lists, dictionaries, index sets, pointer lists and user defaults with
 * small literal inputs and exact expected results. Shared pointers to records with repeating names
 * tell identity from equality, while variant lists show the comparison by value. The later tests
 * turn collections into archive data and back, write them to files in a temporary folder, and copy
 * them into a named defaults suite. Much of the checking concerns input that does not fit: missing
 * keys, indexes past the end, texts that are not numbers, and values that cannot be stored.
 */
#include "foundation/QKNSArrayAdditions.h"
#include "foundation/QKNSDictionaryAdditions.h"
#include "foundation/QKNSIndexSetAdditions.h"
#include "foundation/QKNSMutableArrayAdditions.h"
#include "foundation/QKNSPointerArrayAdditions.h"
#include "foundation/QKNSUserDefaultsAdditions.h"
#include "platform/LWUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Record {
    QString name;
    // Equality goes by name alone, so two separate objects can be equal. The identity tests depend
    // on that difference.
    bool operator==(const Record& other) const { return name == other.name; }
};
using RecordPointer = std::shared_ptr<Record>;

// Names repeat as "0", "1", "2", so a list of 100 has many equal records. A removal that compared
// names would take far too many and be noticed.
QList<RecordPointer> records(int count)
{
    QList<RecordPointer> list;
    for (int i = 0; i < count; ++i)
        list.append(std::make_shared<Record>(Record { QString::number(i % 3) }));
    return list;
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(CollectionAdditions, RemovalOfRecordsGoesByIdentityAndKeepsOrder)
{
    for (int removed : { 0, 1, 9, 10, 11, 40 }) {
        SCOPED_TRACE(removed);
        QList<RecordPointer> list = records(100);
        // Keeps the starting order for building the expected list, since the call below changes
        // the other list in place.
        const QList<RecordPointer> original = list;
        QList<RecordPointer> gone;
        // 37 has no factor in common with 100, so the indexes differ for up to 100 steps and are
        // out of order: 0, 37, 74, 11 and so on.
        for (int i = 0; i < removed; ++i)
            gone.append(list.at((i * 37) % 100));
        // An equal record that is another object stays.
        gone.append(std::make_shared<Record>(Record { "0" }));
        QKNSMutableArrayAdditions::removeObjectsInArray_Optimized(list, gone);
        QList<RecordPointer> expected;
        // Works out the expected list the slow way, asking for each record whether that very
        // object is to go. The quick removal must agree in content and in order.
        for (const RecordPointer& record : original) {
            if (!QKNSArrayAdditions::containsObjectIdenticalTo(gone, record.get()))
                expected.append(record);
        }
        EXPECT_EQ(list, expected);
        // gone also holds the stranger that is not in the list, and the + 1 makes up for it. With
        // 40 removed that is 100 - 41 + 1 = 60.
        EXPECT_EQ(list.size(), 100 - QSet<RecordPointer>(gone.begin(), gone.end()).size() + 1);
    }
    QList<RecordPointer> empty;
    QKNSMutableArrayAdditions::removeObjectsInArray_Optimized(empty, records(3));
    EXPECT_TRUE(empty.isEmpty());

    QVariantList values { 1, "a", 2, "a", 3 };
    // Values that are not pointers go by equality: both "a" entries disappear, and the 64-bit 3
    // also removes the plain int 3.
    QKNSMutableArrayAdditions::removeObjectsInArray_Optimized(values, QVariantList { "a", qint64(3) });
    EXPECT_EQ(values, (QVariantList { 1, 2 }));
}

TEST(CollectionAdditions, ArrayQueries)
{
    using namespace QKNSArrayAdditions;
    const QVariantList array { "a", "b", "a", "c" };
    // The second "a" goes as well although only "c" is subtracted: the result holds each remaining
    // value once, in order of first appearance.
    EXPECT_EQ(minusArray(array, QVariantList { "c" }), (QVariantList { "a", "b" }));
    // The count itself is a valid start and gives an empty list.
    EXPECT_EQ(subarrayFromIndex(array, 4), QVariantList());
    EXPECT_EQ(subarrayFromIndex(array, 2), (QVariantList { "a", "c" }));
    // Only the first place of an object counts: "a" gives 0 but not 2. Objects not found add
    // nothing.
    EXPECT_EQ(indexesOfObjects(array, QVariantList { "c", "a", "zzz" }), (QKIndexSet { 0, 3 }));
    // The result follows the order of the indexes, not the order in which they were written, and
    // 99 is ignored as it is past the end.
    EXPECT_EQ(objectsAtIndexes(array, QKIndexSet { 3, 1, 99 }), (QVariantList { "b", "c" }));
    EXPECT_TRUE(objectsAtIndexes(array, std::nullopt).isEmpty());
    EXPECT_TRUE(containsObjectTest(array, QVariant("b")));
    EXPECT_FALSE(containsObjectTest(QVariantList(), QVariant("b")));

    const QList<RecordPointer> list = records(3);
    // Equal to the first record but at another address, so a search by identity must not find it.
    const Record twin { list.at(0)->name };
    EXPECT_TRUE(containsObjectIdenticalTo(list, list.at(1).get()));
    EXPECT_FALSE(containsObjectIdenticalTo(list, &twin));
    EXPECT_FALSE(containsObjectIdenticalTo(list, static_cast<Record*>(nullptr)));

    // Fractions are cut off toward zero, 7.9 to 7 and -2.5 to -2, and a text gives the number it
    // starts with, "3abc" becoming 3.
    EXPECT_EQ(
        componentsJoinedAsIntegerNumbersSeparatedByString(QVariantList { 1, "12", 7.9, -2.5, "3abc" }), "1,12,7,-2,3");
    EXPECT_EQ(componentsJoinedAsIntegerNumbersSeparatedByString(QVariantList { 5 }, ", "), "5");
    EXPECT_EQ(componentsJoinedAsIntegerNumbersSeparatedByString(QVariantList()), "");
    // Six decimals are written whatever the value, and without an exponent for larger numbers.
    EXPECT_EQ(componentsJoinedAsDoubleNumbersSeparatedByString(QVariantList { 1.5, 1234567.25, "2" }, ";"),
        "1.500000;1234567.250000;2.000000");
    // Texts give the number they begin with, as the integer form reads them.
    EXPECT_EQ(componentsJoinedAsDoubleNumbersSeparatedByString(QVariantList { " 2.5 apples", "x" }),
        "2.500000,0.000000");
    EXPECT_EQ(componentsWithBlockJoinedByString<RecordPointer>(
                  list, [](const RecordPointer& r) { return "<" + r->name + ">"; }),
        "<0>,<1>,<2>");
}

TEST(CollectionAdditions, InsertReplaceAndPointerLists)
{
    using namespace QKNSMutableArrayAdditions;
    QStringList list { "a", "b" };
    insertObjectsAtIndex(list, QStringList { "x", "y" }, 1);
    EXPECT_EQ(list, QStringList({ "a", "x", "y", "b" }));
    insertObjectsAtIndex(list, QStringList { "z" }, 5); // past the count: nothing
    EXPECT_EQ(list.size(), 4);
    insertObjectsAtIndex(list, QStringList { "z" }, 4); // the count: appended
    EXPECT_EQ(list.last(), "z");
    replaceObjectWithObject(list, QString("y"), QString("Y"));
    // An object that is not in the list is no error; the list stays as it was.
    replaceObjectWithObject(list, QString("missing"), QString("M"));
    EXPECT_EQ(list, QStringList({ "a", "x", "Y", "b", "z" }));

    // All three hold 0, so only their addresses tell them apart. &a is in the list twice, and the
    // first place is the one returned.
    int a = 0, b = 0, c = 0;
    const QList<int*> pointers { &a, &b, &a };
    EXPECT_EQ(QKNSPointerArrayAdditions::QK_indexOfPointer(pointers, &a), 0);
    EXPECT_EQ(QKNSPointerArrayAdditions::QK_indexOfPointer(pointers, &c), -1);
    EXPECT_TRUE(QKNSPointerArrayAdditions::QK_containsPointer(pointers, &b));
}

TEST(CollectionAdditions, IndexSets)
{
    using namespace QKNSIndexSetAdditions;
    // The text "3" counts as a row number, while the negative number and "x" are dropped. The
    // resulting set is in ascending order.
    EXPECT_EQ(indexSetFromRowNumbers(QVariantList { 7, 1, "3", 2, -4, "x" }), (QKIndexSet { 1, 2, 3, 7 }));
    EXPECT_TRUE(indexSetFromRowNumbers(std::nullopt).empty());
    // A range is a start and a length: { 1, 3 } stands for 1, 2 and 3, and the gap before 7 starts
    // a new range.
    EXPECT_EQ(asRanges(QKIndexSet { 1, 2, 3, 7 }), (QList<QKIndexRange> { { 1, 3 }, { 7, 1 } }));
    EXPECT_EQ(asRanges(QKIndexSet { 5 }), (QList<QKIndexRange> { { 5, 1 } }));
    EXPECT_TRUE(asRanges(QKIndexSet {}).isEmpty());
}

TEST(CollectionAdditions, DictionaryMerges)
{
    using namespace QKNSMutableDictionaryAdditions;
    const QVariantMap other { { "a", 10 }, { "new", 1 }, { "list", QVariantList { 1 } } };
    // The copy options change how values are taken over but not the merged result: "a" is
    // overwritten, "b" stays, and new keys are added.
    for (uint32_t options : { 0u, uint32_t(QKMergeDeepCopy), uint32_t(QKMergeDeepMutableCopy) }) {
        QVariantMap receiver { { "a", 1 }, { "b", 2 } };
        addEntriesFromDictionaryOptions(receiver, other, options);
        EXPECT_EQ(receiver, (QVariantMap { { "a", 10 }, { "b", 2 }, { "new", 1 }, { "list", QVariantList { 1 } } }));
    }
    // Here "a" still gets the new value, but "new" and "list" are skipped because the receiver has
    // no such keys.
    for (uint32_t options : { uint32_t(QKMergeOnlyExistingKeys), uint32_t(QKMergeOnlyExistingKeys | QKMergeDeepCopy),
             uint32_t(QKMergeOnlyExistingKeys | QKMergeDeepMutableCopy) }) {
        QVariantMap receiver { { "a", 1 }, { "b", 2 } };
        addEntriesFromDictionaryOptions(receiver, other, options);
        EXPECT_EQ(receiver, (QVariantMap { { "a", 10 }, { "b", 2 } }));
    }
    QVariantMap receiver { { "a", 1 } };
    // Only the named keys are taken: "a" keeps its 1 although the other dictionary has 10, and
    // "missing" adds no entry because the source lacks it.
    addEntriesFromDictionary(receiver, { "new", "missing" }, other);
    deepMutableCopyEntriesFromDictionary(receiver, { "list" }, other);
    EXPECT_EQ(receiver, (QVariantMap { { "a", 1 }, { "new", 1 }, { "list", QVariantList { 1 } } }));

    // Copies are independent at every level.
    QVariantMap nested { { "rows", QVariantList { QVariantMap { { "x", 1 } } } } };
    QVariantMap copy = nested;
    // toList gives a list of its own, so the change has to be stored back under "rows" to reach
    // the copy.
    QVariantList rows = copy["rows"].toList();
    rows[0] = QVariantMap { { "x", 2 } };
    copy["rows"] = rows;
    EXPECT_EQ(nested["rows"].toList()[0].toMap()["x"], 1);
}

TEST(CollectionAdditions, ArchiveDataOfArraysAndDictionaries)
{
    const QVariantList array { "a", qint64(1), QVariantMap { { "k", true } } };
    const std::optional<QByteArray> arrayData = QKNSArrayAdditions::data(array);
    ASSERT_TRUE(arrayData);
    EXPECT_EQ(QKNSArrayAdditions::initWithData(*arrayData), array);
    // The data itself is readable, but its outermost value is an array, and that decides which of
    // the two readers accepts it.
    EXPECT_FALSE(QKNSDictionaryAdditions::initWithData(*arrayData)); // not a dictionary
    EXPECT_FALSE(QKNSArrayAdditions::initWithData("garbage"));
    // A null variant has no archived form, so one such element makes the whole array fail.
    EXPECT_FALSE(QKNSArrayAdditions::data(QVariantList { QVariant() }));

    const QVariantMap dictionary { { "list", array } };
    const std::optional<QByteArray> dictionaryData = QKNSDictionaryAdditions::data(dictionary);
    ASSERT_TRUE(dictionaryData);
    EXPECT_EQ(QKNSDictionaryAdditions::initWithData(*dictionaryData), dictionary);
}

TEST(CollectionAdditions, WholeFileWritesReplaceTheFileSafely)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Check Templates.plist");
    const QVariantMap first { { "version", 1 } };
    const QVariantMap second { { "version", 2 } };
    ASSERT_TRUE(QKNSDictionaryAdditions::writeToFile2Atomically(first, path, true));
    ASSERT_TRUE(QKNSDictionaryAdditions::writeToFile2Atomically(second, path, true));
    // Reading the file back shows that the second write replaced the first and did not add to it.
    EXPECT_EQ(QKNSDictionaryAdditions::initWithData(fileBytes(path)), second);
    ASSERT_TRUE(QKNSDictionaryAdditions::writeToFile2Atomically(first, path, false));
    EXPECT_EQ(QKNSDictionaryAdditions::initWithData(fileBytes(path)), first);

    // A dictionary that cannot be written changes nothing and leaves nothing behind.
    const QByteArray before = fileBytes(path);
    EXPECT_FALSE(QKNSDictionaryAdditions::writeToFile2Atomically(QVariantMap { { "x", QVariant() } }, path, true));
    EXPECT_EQ(fileBytes(path), before);
    // Hidden files are listed so that a temporary file with a leading dot would be seen too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "Check Templates.plist" });

    // The missing folder is not created for the file; the write simply fails.
    EXPECT_FALSE(QKNSDictionaryAdditions::writeToFile2Atomically(first, dir.filePath("no folder/x.plist"), true));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("no folder")));
}

TEST(CollectionAdditions, UserDefaultsTakeEveryEntry)
{
    LWUserDefaults& defaults = LWUserDefaults::withSuiteName("collection-additions");
    // The value comes first and the key second: this stores "kept" under "other".
    defaults.setObjectForKey("kept", "other");
    defaults.setObjectForKey("old", "replaced");
    EXPECT_TRUE(QKNSUserDefaultsAdditions::syncEntriesFromDictionary(
        defaults, QVariantMap { { "replaced", "new" }, { "added", qint64(3) } }));
    EXPECT_EQ(defaults.stringForKey("other"), "kept");
    EXPECT_EQ(defaults.stringForKey("replaced"), "new");
    EXPECT_EQ(defaults.integerForKey("added"), 3);
    // A date is refused here and makes the result false, but it does not end the copying.
    // QVariantMap goes through its keys in order, so "bad" comes before "good", and "good" must
    // still arrive.
    EXPECT_FALSE(QKNSUserDefaultsAdditions::syncEntriesFromDictionary(
        defaults, QVariantMap { { "bad", QVariant(QDate(2020, 1, 1)) }, { "good", true } }));
    EXPECT_TRUE(defaults.boolForKey("good"));
}
