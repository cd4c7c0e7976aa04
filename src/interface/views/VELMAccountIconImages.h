#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// The pictures of an account's icon, made from the PNG bytes the document stores. The bytes come from a document
// and are checked like any outside data: what does not decode as a picture of sensible size gives no picture.
namespace VELMAccountIconImages {

// Pictures larger than this on either side are refused.
constexpr int maximumIconSide = 1024;

// The stored icon as a picture; null for no bytes or bytes that are not such a picture.
QImage iconFromData(const QByteArray& png);
// One picture for an icon given in several representations: drawn once, at the first one's point size, into a
// single bitmap (low interpolation quality); a single representation is kept as it is. The stored PNG bytes.
QByteArray flattenedIconData(const QList<QImage>& representations);
// The stored PNG data of the built-in icon every new account starts with, small or large; empty when the picture is
// missing from the program's images.
QByteArray defaultIconData(bool highResolution);
// The icon at its own size centred in a 40 × 20-point picture (cut at the edges, never scaled), at the screens'
// largest pixel ratio: what the sheets' account menus show. Null without an icon.
QImage mattedIcon(const QByteArray& png);

} // namespace VELMAccountIconImages
