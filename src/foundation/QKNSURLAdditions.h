#pragma once

#include <QString>
#include <QUrl>

// The URL additions the file-handling code leans on.
namespace QKNSURLAdditions {

// The URL's path in the file system's own encoding, turned back into text (empty for a URL that is not a file).
QString fileSystemRepresentationString(const QUrl& url);

// Whether reaching the location needs explicit access rights kept with it. No location here does (there is no
// sandbox whose access grants would have to be kept), so the answer is always false.
bool isSecurityScoped(const QUrl& url);

} // namespace QKNSURLAdditions
