#pragma once

#include "foundation/UIID.h"

#include <QList>
#include <memory>
#include <mutex>
#include <optional>
#include <sqlite3.h>

// The document's list of creator UUIDs (table "creators"). A UUID's position in the list is the creator value of every
// identity made under it; the list only ever grows, so an index once handed out keeps naming the same UUID. Merge and
// sync workers read the list as well as the main thread, so every operation holds the (recursive) lock.
class QKUIIDCreatorsController {
public:
    // One fresh creator at index 0.
    QKUIIDCreatorsController();

    // The list read from a database's "creators" table; none when the table cannot be read (errors are added to the
    // calling thread's error collector).
    static std::unique_ptr<QKUIIDCreatorsController> initWithSQLite3(sqlite3* db);

    // Adds the table's creators in ascending "number" order; a UUID listed twice is kept once. false when the table
    // cannot be read or holds a creator that is not 16 bytes; the creators read before the failure stay listed.
    bool addCreatorsFromSQLite3(sqlite3* db);
    // Replaces the table's rows with the list (numbers 0 to n-1) inside the savepoint "writeToSQLite3". false after a
    // failure, with the table's earlier rows in place.
    bool writeToSQLite3(sqlite3* db);

    // The index of the UUID, or QKNullCreator when it is not listed or no UUID is given.
    int32_t indexOfCreator(const std::optional<QKUUIDBytes>& creator) const;
    // The UUID at an index; none outside the list.
    std::optional<QKUUIDBytes> creatorAtIndex(int32_t index) const;
    // The listed UUID: the existing one, or the given one appended.
    QKUUIDBytes addCreator(const QKUUIDBytes& creator);
    // Generates a new UUID, lists it and answers it.
    QKUUIDBytes newCreator();
    // A copy of the list.
    QList<QKUUIDBytes> creators() const;

    // {index of its UUID, its number}; a UUID that is not listed (the null UUID among them) gives QKNullCreator with
    // the number unchanged.
    UIID encodedUIIDToUIID(const QKEncodedUIID& idee) const;
    // The UUID of its creator with its number. An identity whose creator names no listed UUID (the null and reserved
    // placeholders, an index outside the list) leaves as a placeholder: the null UUID with a new random number.
    QKEncodedUIID UIIDToEncodedUIID(const UIID& idee) const;

private:
    struct EmptyTag { };
    explicit QKUIIDCreatorsController(EmptyTag);

    mutable std::recursive_mutex m_creatorsLock;
    QList<QKUUIDBytes> m_creators;
};
