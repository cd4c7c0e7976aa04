#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class QDialog;
class QFont;
class QPainter;
class QRectF;
class QTextDocument;
class QWidget;

// Formatting, truncation, measuring, sorting and access functions the kit's lists and windows share. Main thread only.
// The kit's attributed strings are QTextDocuments: one document carries the text and its formats.

// "1023 bytes", "1.5KB", "2.0MB", "1.0GB": unit words stay English and follow the number without a space.
QString VELMByteCountString(uint64_t byteCount);
// "hh:mm:ss", hours not wrapped at 24; seconds rounded half away from zero.
QString VELMClockString(double seconds);
// "1 day, 1 hour, 1 minute" or "1 minute, 1 second"; a day or more never shows seconds; nothing to show gives
// "--:--:--:--".
QString VELMDurationString(double seconds);

// Shortens the text of a control (a widget with a "text" property) with "..." until it fits width − 4 in the
// control's font. The text never shrinks below "..." alone.
void VELMTruncatedString(QWidget* control, float width);
// A copy of the document shortened with "..." (carrying the last character's format) until it fits width − 4;
// a null document gives null. The caller owns the copy.
QTextDocument* VELMTruncatedAttributedString(const QTextDocument* text, float width);
// The plain text of the same shortening with the text in one font; a null string gives a null string.
QString VELMTruncatedStringWithAttributes(const QString& text, const QFont& font, float width);
// The width the kit measures a single-line text with in a font.
double VELMWidthOfString(const QString& text, const QFont& font);

// Sound files of the freedesktop sound folders: the system's, the local administrator's and the user's, where a
// user's sound replaces a system sound of the same file name (compared without case). Sorted by VELMCollateStrings.
QStringList VELMSystemSoundPaths();
// The folders VELMSystemSoundPaths reads, lowest precedence first (tests point them elsewhere).
QStringList VELMSystemSoundFolders();
void VELMSetSystemSoundFolders(const QStringList& folders);

// Case-, width- and composition-insensitive, punctuation significant, digit runs by value. A null string on either
// side compares equal.
int VELMCollateStrings(const QString& a, const QString& b);
// VELMCollateStrings of the two items' paths (anything with a path(): QUrl, QDir, ...).
template <class Item>
int VELMCollatePaths(const Item& a, const Item& b)
{
    return VELMCollateStrings(a.path(), b.path());
}
// Case-insensitive with digit runs by value.
int VELMCompareStringsNumerically(const QString& a, const QString& b);

// Height of the laid-out text at a width (the document itself is left as it was).
float VELMHeightOfAttributedString(const QTextDocument* text, float width);
// Draws the text laid out in the rect's width, top-aligned in the rect; a null painter draws nothing.
void VELMDrawAttributedStringInRect(QPainter* painter, const QTextDocument* text, const QRectF& rect);
// The characters whose layout falls inside the rect, as (location, length).
std::pair<int, int> VELMCharacterRangeInRect(const QTextDocument* text, const QRectF& rect);

// Asks the user, in an open panel that enables only the path, to confirm access to it. Answers whether the path is
// accessible afterwards: an already accessible path is answered at once, and a panel grants no rights here, so a
// confirmed panel on a path still out of reach answers false.
bool VELMConfirmSandboxAccessToPath(const QString& path, const QString& message = QString());

// Runs the window modally while the event loop keeps serving timers; the code the window ended with.
int VELMRunModalSessionForWindow(QDialog* window);
