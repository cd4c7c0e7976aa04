/*
 * Makes, reads and compares alias records of files, answering none, an empty string or false for
 * data that does not parse.
 */
#include "app/LGRFileBookmark.h"

#include "interface/views/VELMAliasData.h"

// The record is the kit's alias record: one format and one reader for both.
namespace LGRFileBookmark {

std::optional<QByteArray> bookmarkDataWithPath(const QString& path)
{
    return VELMAliasDataFromPath(path);
}

QString recordedPath(const QByteArray& data)
{
    const std::optional<VELMAliasRecord> record = VELMAliasRecordFromData(data);
    return record ? record->path : QString();
}

std::optional<QString> resolve(const QByteArray& data)
{
    const std::optional<VELMAliasRecord> record = VELMAliasRecordFromData(data);
    if (!record || !VELMAliasRecordIsAtItsPath(*record))
        return std::nullopt;
    return record->path;
}

bool recordSameFile(const QByteArray& data, const QByteArray& other)
{
    // Paths are not compared. Two records with device 5 and file number 42 match wherever they
    // point, while two with file number 0 do not, since 0 counts as no number.
    const std::optional<VELMAliasRecord> first = VELMAliasRecordFromData(data);
    const std::optional<VELMAliasRecord> second = VELMAliasRecordFromData(other);
    return first && second && first->fileNumber != 0 && first->device == second->device
        && first->fileNumber == second->fileNumber;
}

} // namespace LGRFileBookmark
