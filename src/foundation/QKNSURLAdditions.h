#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

// The URL additions the file-handling code leans on.
namespace QKNSURLAdditions {

// The URL's path in the file system's own encoding, turned back into text (empty for a URL that is not a file).
QString fileSystemRepresentationString(const QUrl& url);

// Whether reaching the location needs explicit access rights kept with it. No location here does (there is no
// sandbox whose access grants would have to be kept), so the answer is always false.
bool isSecurityScoped(const QUrl& url);

// Bookmark data of a location: what is kept to find the location again at the next launch. With no sandbox to
// grant access, it is the location's file URL in its encoded form. None for a URL that is not an absolute local file.
std::optional<QByteArray> bookmarkDataWithURL(const QUrl& url);
// The location a bookmark names; none for data that is not a bookmark of an absolute local file.
std::optional<QUrl> URLByResolvingBookmarkData(const QByteArray& data);

} // namespace QKNSURLAdditions
