#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// A newly generated UUID as 36 upper-case hexadecimal digits in groups 8-4-4-4-12 joined by hyphens.
QString QKUUIDString();

// The check mark U+2713 as a one-character text.
QString QKCheckMarkString();

// A name not in `namesInUse` (compared ignoring case), made from `name`: a trailing " <number>" is taken off and
// counting goes on from that number, the bare name coming first ("Untitled 3" is "Untitled" when that is free, then
// "Untitled 3", "Untitled 4", ...). Without a list the bare name is the answer.
QString QKNumberedName(const QString& name, const std::optional<QStringList>& namesInUse = std::nullopt);

// A path in the same folder at which nothing exists (a dangling symbolic link counts as something): the path itself
// when free, else "name 1.ext", "name 2.ext", ... with the extension kept, or "name.ext 1", ... without. Names are cut
// so that the last component stays within the file system's 255 bytes. A null string when the path has fewer than two
// components or its folder is not an existing folder.
QString QKUniquePath(const QString& path, bool keepExtension);
