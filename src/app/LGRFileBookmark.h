#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The shell's record of a file it wants to find again (a recent document): the path with the device and file
// number of what was there. It resolves only while that same file is still at the path; when the file was replaced
// or moved away, the record is stale and the caller falls back to the recorded path (presenters follow moves while
// the application runs). The data comes back from the user's settings, so it is read as untrusted input.
namespace LGRFileBookmark {

// None when nothing exists at the path or the path is not absolute.
std::optional<QByteArray> bookmarkDataWithPath(const QString& path);
// The path the record names, whether or not it resolves; empty for data that is not a record.
QString recordedPath(const QByteArray& data);
// The path, while the same file is still there.
std::optional<QString> resolve(const QByteArray& data);
// Whether two records name the same file: the same device and file number recorded (a package moved or renamed
// keeps both); false when either is no record.
bool recordSameFile(const QByteArray& data, const QByteArray& other);

} // namespace LGRFileBookmark
