/*
 * Reads and writes dictionaries as property lists and merges one dictionary into another. Saving
 * makes the bytes first, then checks permissions, and only then opens the target, so a failure in
 * the early steps leaves an existing file untouched. The merge functions change the receiver in
 * place and only read the other map.
 */
#include "foundation/QKNSDictionaryAdditions.h"

#include "platform/LWPropertyList.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <unistd.h>

namespace QKNSDictionaryAdditions {

std::optional<QVariantMap> initWithData(const QByteArray& data)
{
    return LWPropertyList::dictionaryFromData(data, LWPropertyList::Strict);
}

std::optional<QByteArray> data(const QVariantMap& dictionary)
{
    return LWPropertyList::toXMLData(dictionary, LWPropertyList::Strict);
}

bool writeToFile2Atomically(const QVariantMap& dictionary, const QString& path, bool atomically)
{
    const std::optional<QByteArray> bytes = data(dictionary);
    if (!bytes || path.isEmpty())
        return false;
    const QFileInfo info(path);
    const QByteArray nativePath = QFile::encodeName(path);
    const QByteArray nativeFolder = QFile::encodeName(info.absolutePath());
    // Replacing a file by renaming needs write permission on the folder only, so the file's own
    // permission is asked for separately.
    if (info.exists() && ::access(nativePath.constData(), W_OK) != 0)
        return false;
    if (::access(nativeFolder.constData(), W_OK) != 0)
        return false;

    if (!atomically) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        const bool written = file.write(*bytes) == bytes->size();
        // Written bytes may still sit in QFile's buffer, so a full disk can show up only at the
        // flush; both results count.
        return file.flush() && written;
    }
    QSaveFile file(path);
    // With the fallback on, QSaveFile could write straight into the old file where no temporary
    // file can be made, and an interrupted save would damage it.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(*bytes) != bytes->size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace QKNSDictionaryAdditions

namespace QKNSMutableDictionaryAdditions {

void addEntriesFromDictionaryOptions(QVariantMap& receiver, const QVariantMap& other, uint32_t options)
{
    if (options & QKMergeOnlyExistingKeys) {
        // Only values are replaced and no key is inserted, so the iterator stays valid. Merging
        // {b:3, c:4} into {a:1, b:2} gives {a:1, b:3} here and {a:1, b:3, c:4} without the option.
        for (auto it = receiver.begin(); it != receiver.end(); ++it) {
            const auto found = other.constFind(it.key());
            if (found != other.constEnd())
                it.value() = found.value();
        }
        return;
    }
    for (auto it = other.begin(); it != other.end(); ++it)
        receiver.insert(it.key(), it.value());
}

void addEntriesFromDictionary(QVariantMap& receiver, const QStringList& keys, const QVariantMap& other)
{
    for (const QString& key : keys) {
        // Looking the key up, instead of reading its value, tells a stored null value, which is
        // copied, from an absent key.
        const auto found = other.constFind(key);
        if (found != other.constEnd())
            receiver.insert(key, found.value());
    }
}

} // namespace QKNSMutableDictionaryAdditions
