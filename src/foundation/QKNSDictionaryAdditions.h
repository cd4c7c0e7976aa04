#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>
#include <optional>

namespace QKNSDictionaryAdditions {

// The dictionary a property list (XML or binary) holds; nothing when the data is no property list or holds none.
std::optional<QVariantMap> initWithData(const QByteArray& data);

// The dictionary as an XML property list; nothing when a value is no property-list value.
std::optional<QByteArray> data(const QVariantMap& dictionary);

// Writes the dictionary's XML property list to the path. False when it cannot be made, when a file at the path is not
// writable, or when the folder is not writable.
// Atomically: a temporary file beside the path, flushed to disk, is renamed over the old file, so the path holds the
// complete old or the complete new file at every moment. Not atomically: the file itself is truncated and written
// (a failure then leaves it damaged; only callers that make the file afresh should ask for this).
bool writeToFile2Atomically(const QVariantMap& dictionary, const QString& path, bool atomically);

} // namespace QKNSDictionaryAdditions

// How addEntriesFromDictionaryOptions merges (bits).
enum QKMergeOption : uint32_t {
    QKMergeOnlyExistingKeys = 0x1, // take only keys the receiver already has
    QKMergeDeepCopy = 0x100,
    QKMergeDeepMutableCopy = 0x200,
};

namespace QKNSMutableDictionaryAdditions {

// Merges `other` into the receiver: every key of it, or with QKMergeOnlyExistingKeys only the receiver's own keys
// that `other` holds. The copy bits make no difference here: values are always independent copies.
void addEntriesFromDictionaryOptions(QVariantMap& receiver, const QVariantMap& other, uint32_t options);

// For each key of the list that `other` holds, its value is stored in the receiver; the others are skipped.
void addEntriesFromDictionary(QVariantMap& receiver, const QStringList& keys, const QVariantMap& other);
inline void deepCopyEntriesFromDictionary(QVariantMap& receiver, const QStringList& keys, const QVariantMap& other)
{
    addEntriesFromDictionary(receiver, keys, other);
}
inline void deepMutableCopyEntriesFromDictionary(
    QVariantMap& receiver, const QStringList& keys, const QVariantMap& other)
{
    addEntriesFromDictionary(receiver, keys, other);
}

} // namespace QKNSMutableDictionaryAdditions
