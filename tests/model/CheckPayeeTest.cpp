/*
 * Writes check addresses and payees to a database, reads them back through a second connection,
 * and checks the sort orders of addresses. An address keeps its row across writes, so a second
 * write updates it; a payee is found by its name without regard to case, so another spelling
 * updates the same row. Reading through a separate connection shows what has reached the database,
 * not what the object holds in memory. The order test needs no database and runs the comparators
 * on a list.
 */
#include "RecordsTestDatabase.h"

#include "model/LGRCheckAddress.h"
#include "model/LGRCheckTo.h"

#include <algorithm>

namespace {

using recordstest::RecordsDatabaseTest;
using CheckPayees = RecordsDatabaseTest;

} // namespace

TEST_F(CheckPayees, AddressesInsertThenUpdateAndRoundTrip)
{
    LGRCheckAddress address;
    address.setIdee(LGRMakeIdee(0, 40));
    address.setTo("Landlord");
    address.setAddress("1 Main Street");
    ASSERT_TRUE(address.writeToSQLite3(db));
    address.setAddress("2 Side Street");
    address.setModifiedDate(123.0);
    ASSERT_TRUE(address.writeToSQLite3(db));
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM checkaddresses"), 1);

    // The inner scope ends the statement's life before sqlite3_close, which refuses a connection
    // that still has unfinalized statements.
    sqlite3* other = openSecondConnection();
    {
        QKStatement select(other, "SELECT creator,number,address,checkTo,modifiedDate FROM checkaddresses");
        ASSERT_EQ(select.step(), SQLITE_ROW);
        EXPECT_EQ(LGRCheckAddress::checkAddressWithSQLite3(select)->asDictionary(), address.asDictionary());
    }
    sqlite3_close(other);

    ASSERT_TRUE(address.removeFromSQLite3(db));
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM checkaddresses"), 0);
    // Without a connection the write reports failure through its result.
    EXPECT_FALSE(address.writeToSQLite3(nullptr));

    // Null strings leave the defaults of a new address in place.
    LGRCheckAddress blank;
    blank.setTo(QString());
    blank.setAddress(QString());
    EXPECT_EQ(blank.to(), "Someone");
    EXPECT_EQ(blank.address(), "Somewhere");
}

TEST_F(CheckPayees, PayeesAreFoundByNameIgnoringCaseAndNeverAsAPattern)
{
    LGRCheckTo someone;
    ASSERT_TRUE(someone.writeToSQLite3(db));
    LGRCheckTo upper;
    upper.setTo("SOMEONE");
    upper.setLastCheckAddress(LGRMakeIdee(0, 41));
    // Ignoring case turns this write into an update of the first row: the count stays 1 and the
    // address number becomes 41.
    ASSERT_TRUE(upper.writeToSQLite3(db));
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM checktos"), 1);
    EXPECT_EQ(countFromSecondConnection("SELECT lastCheckAddressNumber FROM checktos"), 41);

    // "Some_ne" and "%" would have matched "Someone" as LIKE patterns.
    for (const char* name : { "Some_ne", "%" }) {
        LGRCheckTo wildcard;
        wildcard.setTo(name);
        // 99 is a marker: had either name matched as a pattern, the Someone row would now carry 99
        // instead of 41.
        wildcard.setLastCheckAddress(LGRMakeIdee(0, 99));
        ASSERT_TRUE(wildcard.writeToSQLite3(db));
    }
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM checktos"), 3);
    EXPECT_EQ(countFromSecondConnection("SELECT lastCheckAddressNumber FROM checktos WHERE checkTo='Someone'"), 41);

    LGRCheckTo percent;
    percent.setTo("%");
    // Removal takes the name literally too: as a pattern, "%" would have emptied the table instead
    // of leaving 2 of 3 rows.
    ASSERT_TRUE(percent.removeFromSQLite3(db));
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM checktos"), 2);

    sqlite3* other = openSecondConnection();
    {
        QKStatement select(other,
            "SELECT checkTo,lastCheckAddressCreator,lastCheckAddressNumber,modifiedDate FROM checktos WHERE "
            "checkTo='Someone'");
        ASSERT_EQ(select.step(), SQLITE_ROW);
        const auto read = LGRCheckTo::checkToWithSQLite3(select);
        EXPECT_EQ(read->lastCheckAddress(), LGRMakeIdee(0, 41));
        EXPECT_EQ(read->modifiedDate(), upper.modifiedDate());
    }
    sqlite3_close(other);
}

TEST(CheckAddressOrder, ReversedOrdersKeepIdentityAscendingForTies)
{
    auto make = [](int32_t number, const char* to, const char* address) {
        auto made = std::make_shared<LGRCheckAddress>();
        made->setIdee(LGRMakeIdee(0, number));
        made->setTo(to);
        made->setAddress(address);
        return made;
    };
    QList<std::shared_ptr<LGRCheckAddress>> list
        = { make(3, "B", "Elm 2"), make(1, "A", "Maple"), make(2, "A", "Elm 10"), make(4, "B", "Elm 2") };
    auto order = [&](int (LGRCheckAddress::*comparator)(const LGRCheckAddress&) const) {
        auto sorted = list;
        std::stable_sort(sorted.begin(), sorted.end(), [&](auto& a, auto& b) { return ((*a).*comparator)(*b) < 0; });
        QList<int32_t> numbers;
        for (const auto& a : sorted)
            numbers.append(a->idee().number);
        return numbers;
    };
    std::reverse(list.begin(), list.end()); // the sorts must not depend on the incoming order
    // Numbers inside the text compare by value, so Elm 2 comes before Elm 10. The two Elm 2
    // entries tie and stay 3, 4 in both directions: only the text order is reversed, not the
    // identity order.
    EXPECT_EQ(order(&LGRCheckAddress::addressIsGreaterThan), (QList<int32_t> { 3, 4, 2, 1 }));
    EXPECT_EQ(order(&LGRCheckAddress::addressIsGreaterThan_Reversed), (QList<int32_t> { 1, 2, 3, 4 }));
    EXPECT_EQ(order(&LGRCheckAddress::toPrimaryAddressSecondaryIsGreaterThan), (QList<int32_t> { 2, 1, 3, 4 }));
    EXPECT_EQ(
        order(&LGRCheckAddress::toPrimaryAddressSecondaryIsGreaterThan_Reversed), (QList<int32_t> { 3, 4, 1, 2 }));
}
