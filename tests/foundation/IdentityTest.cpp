/*
 * Checks identities, each a creator and a 32-bit number, through comparison, text, byte, variant
 * and SQLite forms, then the creators list and the generator that issue them. A short identity
 * names its creator by index in the list; an encoded one carries the creator's UUID, so the list
 * is needed to go from one to the other. The CreatorsTest fixture gives each of its tests a
 * database file of its own and an emptied error store. The last tests run the generator's counter
 * past its end, with and without a delegate that registers a new creator.
 */
#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "foundation/QKUIIDAdditions.h"
#include "foundation/QKUIIDCreatorsController.h"
#include "foundation/QKUIIDGenerator.h"
#include "foundation/UIID.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>
#include <QUuid>
#include <QVariantMap>
#include <gtest/gtest.h>

// Lets gtest print an identity in failure messages. It has to stay in UIID's own namespace,
// outside the unnamed one below, because gtest finds it by argument-dependent lookup.
inline void PrintTo(const UIID& idee, std::ostream* os)
{
    *os << '{' << idee.creator << ", " << idee.number << '}';
}

namespace {

QKUUIDBytes uuidBytes(const char* text)
{
    // The optional is dereferenced unchecked, which holds because toRfc4122 yields sixteen bytes.
    // Text that QUuid can't parse gives the null UUID without an error, so pass well-formed text.
    return *QKUUIDBytes::fromData(QUuid::fromString(QLatin1String(text)).toRfc4122());
}

const char* const FirstUUIDText = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";
const char* const SecondUUIDText = "0f8fad5b-d9cb-469f-a165-70867728950e";

} // namespace

TEST(Identity, ComparisonPutsGreaterIdentitiesFirstCreatorBeforeNumber)
{
    struct Case {
        UIID a, b;
        int expected;
    };
    // A result of -1 means the first identity is the greater and sorts first. In the first row
    // creator 1 beats creator 0, although 5 is far below 900. The last row shows that the null
    // creator ranks above creator 0 even against the largest number.
    const Case cases[] = {
        { { 1, 5 }, { 0, 900 }, -1 },
        { { 1, 5 }, { 1, 6 }, 1 },
        { { -1, 0 }, { 0, 0 }, 1 },
        { { 4, -7 }, { 4, -7 }, 0 },
        { { QKNullCreator, 0 }, { 0, INT32_MAX }, -1 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LGRCompareIdees(c.a, c.b), c.expected) << c.a.creator << "-" << c.a.number;
        // Swapping the arguments must flip the sign, or a sort using this comparison would have no
        // consistent order.
        EXPECT_EQ(LGRCompareIdees(c.b, c.a), -c.expected);
        EXPECT_EQ(LGREqualIdees(c.a, c.b), c.expected == 0);
    }
}

TEST(Identity, PlaceholdersAreNullOrReservedWhateverTheirNumber)
{
    // The numbers are random, so the checks cover only what must hold for each draw: the kind of
    // creator and a number that isn't negative.
    const UIID placeholder = LGRNewRandomIdee();
    EXPECT_TRUE(QKIdeeIsNull(placeholder));
    EXPECT_FALSE(QKIdeeIsReserved(placeholder));
    EXPECT_GE(placeholder.number, 0);
    const UIID reserved = LGRNewRandomReservedIdee();
    EXPECT_TRUE(QKIdeeIsReserved(reserved));
    EXPECT_FALSE(QKIdeeIsNull(reserved));
    EXPECT_GE(reserved.number, 0);
    EXPECT_TRUE(QKIdeeIsNull(LGRMakeIdee(QKNullCreator, -12)));
    EXPECT_FALSE(QKIdeeIsNull(LGRMakeIdee(0, 0)));

    // The packed 64-bit form keeps the creator in the low half.
    EXPECT_EQ(LGRMakeIdee(3, -1).packed(), 0xFFFFFFFF00000003ull);

    const QKEncodedUIID encodedPlaceholder = LGRNewRandomIdeeData();
    EXPECT_TRUE(QKIdeeDataIsNull(encodedPlaceholder));
    EXPECT_GE(encodedPlaceholder.number, 0);
    const QKEncodedUIID made = LGRMakeIdeeData(uuidBytes(FirstUUIDText), 77);
    EXPECT_FALSE(QKIdeeDataIsNull(made));
    // Unlike LGRCompareIdees, which returns 0 for equal identities, this one returns a bool that
    // is true when both creator and number match.
    EXPECT_TRUE(LGRCompareIdeeData(made, LGRMakeIdeeData(uuidBytes(FirstUUIDText), 77)));
    EXPECT_FALSE(LGRCompareIdeeData(made, LGRMakeIdeeData(uuidBytes(FirstUUIDText), 78)));
    EXPECT_FALSE(LGRCompareIdeeData(made, LGRMakeIdeeData(uuidBytes(SecondUUIDText), 77)));
}

TEST(IdentityForms, TextFormReadsThePlatformIntegerOfTheFirstTwoParts)
{
    EXPECT_EQ(QKNSStringAdditions::stringFromUIID({ 3, 10007 }), "3-10007");
    EXPECT_EQ(QKNSStringAdditions::asUIID("3-10007"), (UIID { 3, 10007 }));
    EXPECT_EQ(QKNSStringAdditions::stringFromUIID({ 3, -5 }), "3--5");

    struct Case {
        const char* text;
        UIID expected;
    };
    // The text is cut at every hyphen and only the first two parts count. "3--5" gives "3", "" and
    // "5", so the number comes from the empty part and is 0. Within a part, leading spaces and a
    // plus sign are accepted, reading stops at the first other character, and a value too large
    // for 32 bits is held at INT32_MAX.
    const Case cases[] = {
        { "12-34-56", { 12, 34 } }, { "3--5", { 3, 0 } }, // a negative number does not survive the text form
        { " 7-  +9x", { 7, 9 } }, { "x-y", { 0, 0 } }, { "99999999999-1", { INT32_MAX, 1 } },
        { "-99999999999-1", { 0, INT32_MAX } }, // the leading hyphen makes an empty first part
    };
    for (const Case& c : cases)
        EXPECT_EQ(QKNSStringAdditions::asUIID(QString::fromLatin1(c.text)), c.expected) << c.text;

    // Without a hyphen there is no second part, and the result is a null placeholder. That differs
    // from "x-y" above, whose unreadable parts give { 0, 0 }, an identity that isn't null.
    for (const char* text : { "", "12", "no hyphen" }) {
        const UIID placeholder = QKNSStringAdditions::asUIID(QString::fromLatin1(text));
        EXPECT_TRUE(QKIdeeIsNull(placeholder)) << text;
        EXPECT_GE(placeholder.number, 0) << text;
    }
}

TEST(IdentityForms, EncodedTextFormTakesTheLastPartAsNumber)
{
    // The UUID has hyphens of its own, so the number is what follows the last one, here 10042, and
    // everything before it must parse as the UUID.
    const QKEncodedUIID read
        = QKNSStringAdditions::asEncodedUIID(QString::fromLatin1(FirstUUIDText) + QStringLiteral("-10042"));
    EXPECT_EQ(read, LGRMakeIdeeData(uuidBytes(FirstUUIDText), 10042));
    EXPECT_EQ(read.creator.toData().toHex(), "6ba7b8109dad11d180b400c04fd430c8");

    // Not a UUID before the number: no creator, so the identity names no record anywhere.
    const QKEncodedUIID garbled = QKNSStringAdditions::asEncodedUIID("6ba7b810-zzzz-5");
    EXPECT_TRUE(QKIdeeDataIsNull(garbled));
    EXPECT_EQ(garbled.number, 5);

    // With no hyphen at all, the digits aren't taken as the number: the whole result is a
    // placeholder.
    const QKEncodedUIID none = QKNSStringAdditions::asEncodedUIID("10042");
    EXPECT_TRUE(QKIdeeDataIsNull(none));
    EXPECT_GE(none.number, 0);
}

TEST(IdentityForms, DataFormsAreLittleEndianAndShortDataIsRefused)
{
    // Creator first, then number, four bytes each with the lowest first: 0x01020304 becomes 04 03
    // 02 01 and -2 becomes fe ff ff ff.
    const QByteArray data = QKNSDataAdditions::dataWithUIID({ 0x01020304, -2 });
    EXPECT_EQ(data.toHex(), "04030201feffffff");
    EXPECT_EQ(QKNSDataAdditions::asUIID(data), (UIID { 0x01020304, -2 }));
    // Bytes past the eighth are ignored, while seven are too few for both halves.
    EXPECT_EQ(QKNSDataAdditions::asUIID(data + "tail"), (UIID { 0x01020304, -2 }));
    EXPECT_FALSE(QKNSDataAdditions::asUIID(data.left(7)).has_value());
    EXPECT_FALSE(QKNSDataAdditions::asUIID(QByteArray()).has_value());

    // The UUID's sixteen bytes keep their order and only the number is little-endian, so -3 ends
    // the data as fd ff ff ff. That makes twenty bytes, and nineteen are refused.
    const QKEncodedUIID encoded = LGRMakeIdeeData(uuidBytes(SecondUUIDText), -3);
    const QByteArray encodedData = QKNSDataAdditions::dataWithEncodedUIID(encoded);
    EXPECT_EQ(encodedData.toHex(), "0f8fad5bd9cb469fa16570867728950efdffffff");
    EXPECT_EQ(QKNSDataAdditions::asEncodedUIID(encodedData), encoded);
    EXPECT_FALSE(QKNSDataAdditions::asEncodedUIID(encodedData.left(19)).has_value());
    EXPECT_FALSE(QKNSDataAdditions::asEncodedUIID(data).has_value());

    // A bare UUID must be exactly sixteen bytes. Longer data is refused here too, unlike the
    // identity form, which tolerates a tail.
    EXPECT_FALSE(QKUUIDBytes::fromData(encodedData).has_value());
    EXPECT_FALSE(QKUUIDBytes::fromData(encodedData.left(15)).has_value());
}

TEST(IdentityForms, BoxedFormsTravelInVariantsAndRefuseOtherValues)
{
    QVariantMap map;
    map.insert("idee", QKNSValueAdditions::valueWithUIID({ 5, 10001 }));
    map.insert("encoded", QKNSValueAdditions::valueWithEncodedUIID(LGRMakeIdeeData(uuidBytes(FirstUUIDText), 9)));
    map.insert("uuid", QKNSValueAdditions::valueWithCFUUIDBytes(uuidBytes(SecondUUIDText)));
    const QVariantMap copy = map;

    EXPECT_EQ(QKNSValueAdditions::UIIDValue(copy.value("idee")), (UIID { 5, 10001 }));
    EXPECT_EQ(
        QKNSValueAdditions::encodedUIIDValue(copy.value("encoded")), LGRMakeIdeeData(uuidBytes(FirstUUIDText), 9));
    EXPECT_EQ(QKNSValueAdditions::CFUUIDBytesValue(copy.value("uuid")), uuidBytes(SecondUUIDText));
    // Two values boxed separately must compare by content, so that variants holding identities can
    // be tested for equality.
    EXPECT_EQ(copy.value("idee"), QKNSValueAdditions::valueWithUIID({ 5, 10001 }));
    EXPECT_NE(copy.value("idee"), QKNSValueAdditions::valueWithUIID({ 5, 10002 }));

    // Unboxing checks the type held and converts nothing: neither the text form nor an encoded
    // identity passes for a short one.
    EXPECT_FALSE(QKNSValueAdditions::UIIDValue(QVariant(QStringLiteral("5-10001"))).has_value());
    EXPECT_FALSE(QKNSValueAdditions::UIIDValue(copy.value("encoded")).has_value());
    EXPECT_FALSE(QKNSValueAdditions::encodedUIIDValue(QVariant()).has_value());
    EXPECT_FALSE(QKNSValueAdditions::CFUUIDBytesValue(copy.value("idee")).has_value());
}

TEST(IdentityForms, ColumnIdentityCutsEachColumnToItsLowHalf)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // Column 0 is filler, so the index passed must really be used; the creator comes from that
    // column and the number from the next. 4294967301 is 2^32 + 5 and is cut to 5, while
    // 4294967295 has all low 32 bits set and reads as -1.
    QKStatement select(db, "SELECT 'x', 4294967301, 4294967295, 7, -2147483648");
    ASSERT_EQ(select.step(), SQLITE_ROW);
    EXPECT_EQ(QKsqlite3_columnUIID(select, 1), (UIID { 5, -1 }));
    EXPECT_EQ(QKsqlite3_columnUIID(select, 3), (UIID { 7, INT32_MIN }));
    // The statement must go before the connection: sqlite3_close refuses to close while a
    // statement is still open.
    select.finalize();
    sqlite3_close(db);
}

// Works on a real file instead of an in-memory database, so a test can close the connection and
// see what was stored. TearDown runs before the members are destroyed, so the connection is closed
// before QTemporaryDir removes the folder.
class CreatorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = (dir.path() + "/Accounts.db").toUtf8();
        open();
        ASSERT_EQ(exec("CREATE TABLE creators (creator BLOB, number INTEGER)"), SQLITE_OK);
        // The error store is shared between tests, and some of them check its exact contents, so
        // it's emptied before and after each one.
        QKErrors::removeAllErrors();
    }
    void TearDown() override
    {
        sqlite3_close(db);
        QKErrors::removeAllErrors();
    }
    void open()
    {
        ASSERT_EQ(
            sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    }
    // Gives db a new connection, so a copy of the old pointer is unusable afterwards. Statements
    // on the old connection must be finalized first.
    void reopen()
    {
        sqlite3_close(db);
        db = nullptr;
        open();
    }
    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    // Writes past the controller, so tests can store rows it wouldn't write itself, such as blobs
    // of the wrong length or a UUID listed twice.
    void insertRow(const QByteArray& blob, int number)
    {
        QKStatement insert(db, "INSERT INTO creators (creator,number) VALUES (?,?)");
        insert.bindBlob(1, blob);
        insert.bindInt(2, number);
        ASSERT_TRUE(insert.stepDone());
    }
    // Sorted by number, so that two results can be compared whole, whatever order the rows were
    // stored in. Bind positions above count from 1, columns here from 0.
    QList<std::pair<QByteArray, int64_t>> rows()
    {
        QList<std::pair<QByteArray, int64_t>> result;
        QKStatement select(db, "SELECT creator,number FROM creators ORDER BY number");
        while (select.step() == SQLITE_ROW)
            result.append({ select.columnBlob(0), select.columnInt(1) });
        return result;
    }

    QTemporaryDir dir;
    QByteArray path;
    sqlite3* db = nullptr;
};

TEST_F(CreatorsTest, ListRoundTripsThroughTheTableOfARealFile)
{
    QKUIIDCreatorsController creators;
    // A new controller starts with one creator of its own, so creators added by a test begin at
    // index 1.
    ASSERT_EQ(creators.creators().size(), 1);
    const QKUUIDBytes first = creators.creators().at(0);
    EXPECT_FALSE(first.isNull());
    const QKUUIDBytes second = creators.newCreator();
    EXPECT_EQ(creators.addCreator(uuidBytes(FirstUUIDText)), uuidBytes(FirstUUIDText));
    EXPECT_EQ(creators.addCreator(second), second); // already listed: not added again
    ASSERT_EQ(creators.creators().size(), 3);

    insertRow(QByteArray(16, 'z'), 0); // earlier rows are replaced whole
    ASSERT_TRUE(creators.writeToSQLite3(db));
    // Autocommit is on only when no transaction is open, which shows that the write finished its
    // own.
    EXPECT_TRUE(sqlite3_get_autocommit(db));
    reopen();

    // A creator's number in the table is its index in the list. Short identities hold that index,
    // so a shifted order would make them name other creators.
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stored[i].second, i);
        EXPECT_EQ(stored[i].first, creators.creators().at(i).toData());
    }
    const auto loaded = QKUIIDCreatorsController::initWithSQLite3(db);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->creators(), creators.creators());
    EXPECT_EQ(loaded->indexOfCreator(uuidBytes(FirstUUIDText)), 2);
    EXPECT_EQ(loaded->creatorAtIndex(1), second);
    EXPECT_FALSE(loaded->creatorAtIndex(3).has_value());
    EXPECT_FALSE(loaded->creatorAtIndex(-1).has_value());
    EXPECT_EQ(loaded->indexOfCreator(uuidBytes(SecondUUIDText)), QKNullCreator);
    EXPECT_EQ(loaded->indexOfCreator(std::nullopt), QKNullCreator);
    EXPECT_FALSE(QKErrors::hasActualErrors());
}

TEST_F(CreatorsTest, AUUIDListedTwiceLoadsOnceAndIndexesFollowTheNumbers)
{
    // Inserted out of order on purpose. Read by number, the list is First, First, Second; the
    // repeat is dropped, so the second UUID lands at index 1 although its row says 2.
    insertRow(uuidBytes(SecondUUIDText).toData(), 2);
    insertRow(uuidBytes(FirstUUIDText).toData(), 0);
    insertRow(uuidBytes(FirstUUIDText).toData(), 1);
    const auto loaded = QKUIIDCreatorsController::initWithSQLite3(db);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->creators(), (QList<QKUUIDBytes> { uuidBytes(FirstUUIDText), uuidBytes(SecondUUIDText) }));
}

TEST_F(CreatorsTest, ACreatorThatIsNotSixteenBytesFailsTheRead)
{
    insertRow(uuidBytes(FirstUUIDText).toData(), 0);
    insertRow(QByteArray(15, '\x01'), 1);
    insertRow(uuidBytes(SecondUUIDText).toData(), 2);
    EXPECT_EQ(QKUIIDCreatorsController::initWithSQLite3(db), nullptr);
    ASSERT_TRUE(QKErrors::containsErrorNamed("unableToReadDatabase"));

    // The static reader gives no controller at all on failure, whereas adding to an existing one
    // keeps what came before the bad row: its own creator and the one from row 0.
    QKUIIDCreatorsController partial;
    EXPECT_FALSE(partial.addCreatorsFromSQLite3(db));
    // What was read before the bad row stays; nothing after it is taken.
    ASSERT_EQ(partial.creators().size(), 2);
    EXPECT_EQ(partial.creators().at(1), uuidBytes(FirstUUIDText));

    exec("DELETE FROM creators");
    // Seventeen bytes fail just as fifteen do; the blob isn't trimmed to fit.
    insertRow(uuidBytes(FirstUUIDText).toData() + "x", 0);
    EXPECT_EQ(QKUIIDCreatorsController::initWithSQLite3(db), nullptr);
}

TEST_F(CreatorsTest, MissingTableFailsTheReadWithThePrepareError)
{
    exec("DROP TABLE creators");
    EXPECT_EQ(QKUIIDCreatorsController::initWithSQLite3(db), nullptr);
    EXPECT_TRUE(QKErrors::containsErrorNamed("unableToPrepareDatabaseStatement"));
    // Without a database there is nothing to read, and that is no failure.
    QKUIIDCreatorsController creators;
    EXPECT_TRUE(creators.addCreatorsFromSQLite3(nullptr));
    EXPECT_EQ(creators.creators().size(), 1);
}

TEST_F(CreatorsTest, FailedWriteRollsBackKeepsEarlierRowsAndLeavesNoTransactionOpen)
{
    QKUIIDCreatorsController creators;
    creators.addCreator(uuidBytes(FirstUUIDText));
    ASSERT_TRUE(creators.writeToSQLite3(db));
    const auto before = rows();

    creators.addCreator(uuidBytes(SecondUUIDText));
    // The list now has three creators, so rows 0 and 1 go in before row 2 is refused. By then the
    // old rows have been replaced, and only a rollback can bring them back. RAISE(ABORT) undoes
    // just the failing statement and leaves the transaction open, so the writer has to end it.
    ASSERT_EQ(exec("CREATE TRIGGER refuse BEFORE INSERT ON creators WHEN NEW.number = 2 "
                   "BEGIN SELECT RAISE(ABORT, 'refused by trigger'); END"),
        SQLITE_OK);
    EXPECT_FALSE(creators.writeToSQLite3(db));
    EXPECT_TRUE(sqlite3_get_autocommit(db));
    EXPECT_EQ(rows(), before);
    // Only the table is rolled back; the list in memory keeps the creator that couldn't be stored.
    EXPECT_EQ(creators.creators().size(), 3);
    const QKErrorItems errors = QKErrors::actualErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0]->name(), "unableToStepDatabaseStatement");
    EXPECT_TRUE(errors[0]->details().contains("refused by trigger"));

    // Inside a caller's transaction the failed write undoes only its own part.
    ASSERT_EQ(exec("BEGIN; CREATE TABLE other (x); INSERT INTO other VALUES (1)"), SQLITE_OK);
    // SQLite doesn't nest BEGIN, and a full ROLLBACK would also discard the caller's table and
    // make the COMMIT below fail. The write therefore has to undo its own changes and leave the
    // outer transaction open.
    EXPECT_FALSE(creators.writeToSQLite3(db));
    ASSERT_EQ(exec("COMMIT"), SQLITE_OK);
    EXPECT_EQ(rows(), before);
    QKStatement count(db, "SELECT count(*) FROM other");
    ASSERT_EQ(count.step(), SQLITE_ROW);
    EXPECT_EQ(count.columnInt(0), 1);
}

TEST_F(CreatorsTest, EncodedIdentitiesMapThroughTheList)
{
    QKUIIDCreatorsController creators;
    const QKUUIDBytes own = creators.creators().at(0);
    creators.addCreator(uuidBytes(FirstUUIDText));

    EXPECT_EQ(creators.UIIDToEncodedUIID({ 1, 10005 }), LGRMakeIdeeData(uuidBytes(FirstUUIDText), 10005));
    EXPECT_EQ(creators.encodedUIIDToUIID(LGRMakeIdeeData(own, 42)), (UIID { 0, 42 }));
    // A UUID that isn't listed loses its creator but keeps its number.
    EXPECT_EQ(creators.encodedUIIDToUIID(LGRMakeIdeeData(uuidBytes(SecondUUIDText), 42)), (UIID { QKNullCreator, 42 }));

    // Placeholders and creators outside the list leave as placeholders and come back as "no record".
    for (const UIID idee : { LGRNewRandomIdee(), LGRNewRandomReservedIdee(), UIID { 2, 7 }, UIID { -1, 7 } }) {
        // The list holds two creators, so index 2 is just past its end and -1 lies before its
        // start.
        const QKEncodedUIID encoded = creators.UIIDToEncodedUIID(idee);
        EXPECT_TRUE(QKIdeeDataIsNull(encoded)) << idee.creator;
        EXPECT_TRUE(QKIdeeIsNull(creators.encodedUIIDToUIID(encoded)));
    }

    // Even a list that (coming from elsewhere) holds the null UUID does not turn "no record" into a record.
    creators.addCreator(QKUUIDBytes {});
    EXPECT_TRUE(QKIdeeIsNull(creators.encodedUIIDToUIID(LGRNewRandomIdeeData())));
}

namespace {

// Answers the way the document does: a new creator, the list written, counting again from 10000.
class DocumentLikeDelegate : public QKUIIDGeneratorDelegate {
public:
    // Both the list and the connection are borrowed and must outlive the delegate. The pointer is
    // copied, so a reopen() after construction would leave it pointing at a closed connection.
    DocumentLikeDelegate(QKUIIDCreatorsController& creators, sqlite3* db)
        : creators(creators)
        , db(db)
    {
    }
    // Called from within nextID. The list is written before the generator switches over, so the
    // new creator's row is attempted before any identity carries its index.
    void UIIDGeneratorDidResetCounter(QKUIIDGenerator* generator) override
    {
        ++calls;
        const QKUUIDBytes creator = creators.newCreator();
        written = creators.writeToSQLite3(db);
        generator->setCreator(creators.indexOfCreator(creator));
        generator->setCounter(10000);
    }
    QKUIIDCreatorsController& creators;
    sqlite3* db;
    int calls = 0;
    bool written = false;
};

} // namespace

TEST_F(CreatorsTest, CounterRunningOutStartsANewCreatorThroughTheDelegate)
{
    QKUIIDCreatorsController creators;
    DocumentLikeDelegate delegate(creators, db);
    QKUIIDGenerator generator(0, INT32_MAX);
    generator.setDelegate(&delegate);

    EXPECT_EQ(generator.nextID(), (UIID { 0, INT32_MAX }));
    EXPECT_EQ(delegate.calls, 0);
    // After INT32_MAX the counter wraps to INT32_MIN. That value is still handed out under the old
    // creator, and the same call notifies the delegate, so the new creator and 10000 first show in
    // the next identity.
    EXPECT_EQ(generator.nextID(), (UIID { 0, INT32_MIN }));
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_EQ(generator.nextID(), (UIID { 1, 10000 }));
    EXPECT_EQ(generator.nextID(), (UIID { 1, 10001 }));
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_TRUE(delegate.written);
    EXPECT_EQ(rows().size(), 2);
}

TEST(IdentityGenerator, CounterRunningOutWithoutDelegateRestartsAtZero)
{
    QKUIIDGenerator generator(4, INT32_MAX);
    EXPECT_EQ(generator.nextID(), (UIID { 4, INT32_MAX }));
    EXPECT_EQ(generator.nextID(), (UIID { 4, INT32_MIN }));
    // With no delegate the creator stays 4 and counting resumes at 0, so numbers already used
    // under it can come round again.
    EXPECT_EQ(generator.nextID(), (UIID { 4, 0 }));
    EXPECT_EQ(generator.nextID(), (UIID { 4, 1 }));

    // A delegate that leaves the counter negative gets the same restart.
    struct Silent : QKUIIDGeneratorDelegate {
        int calls = 0;
        void UIIDGeneratorDidResetCounter(QKUIIDGenerator*) override { ++calls; }
    } silent;
    generator.setDelegate(&silent);
    // Setting the counter negative by hand triggers the reset as wrapping does. The identity
    // returned still has the old value, and the counter is 0 once the call ends.
    generator.setCounter(INT32_MIN);
    EXPECT_EQ(generator.nextID(), (UIID { 4, INT32_MIN }));
    EXPECT_EQ(silent.calls, 1);
    EXPECT_EQ(generator.counter(), 0);
}

TEST(IdentityGenerator, RestoringTheSavedCounterHandsTheSameNumbersOutAgain)
{
    const QKUIIDGenerator fresh;
    EXPECT_EQ(fresh.creator(), QKNullCreator);
    EXPECT_EQ(fresh.counter(), 0);
    EXPECT_EQ(fresh.delegate(), nullptr);

    // The constructor also sets the saved counter. 10000 is used before saving, so 10001 is what
    // gets saved; 10001 and 10002 are then handed out, and restoring makes 10001 come next again.
    QKUIIDGenerator generator(0, 10000);
    EXPECT_EQ(generator.savedCounter(), 10000);
    generator.nextID();
    generator.saveCounter();
    const UIID first = generator.nextID();
    generator.nextID();
    generator.restoreCounter();
    EXPECT_EQ(generator.nextID(), first);
    EXPECT_EQ(first, (UIID { 0, 10001 }));
}
