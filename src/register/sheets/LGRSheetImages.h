#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class QAbstractButton;
class QKSegmentedControl;

// The entry sheets' artwork: the pictures of their mode segments with the tint masks that take the deposit or debit
// colour, and the small buttons (rapid entry, add, remove, edit, import, currency exchange) with their pressed
// overlay. It lives with the sheets because both the register window and the import preview show these sheets.
// A named image shipped among the application's images wins; otherwise each piece is painted here at 2x.
namespace LGRSheetImages {

// A transparent canvas of the size in points, drawn at 2x; a painter on it works in points.
QImage canvas(int width, int height);

// The piece of the name, or a null image for a name that is not a sheet piece.
QImage piece(const QString& name);

// The mode picture of the name tinted with the colour through the mask of the same name with "_tintmask" appended.
QImage tintedModeImage(const QString& name, const QColor& colour);

// The entry sheets' mode segments with tags 0, 1 and 2: the deposit (or debit), split and notes pictures in the
// preferences' deposits (or debits) colour.
void tintEntryModeControl(QKSegmentedControl* control, bool debit);

// A schedule sheet's mode segments: tags 0, 1 and 2 take the pictures of the entry sheet's segments of the same tags
// (tinted afresh when no entry sheet is given), tag 5 the schedule picture in the deposits (or debits) colour.
void tintScheduleModeControl(QKSegmentedControl* control, const QKSegmentedControl* entryControl, bool debit);

// The picture of a small button ("add_small", "remove_small", ...) with "smallbuttonbaseactive" drawn over it: how
// the button looks while pressed.
QImage smallPressedImage(const QString& glyph);

// A small button showing its glyph, and held down the glyph under the pressed overlay; the word it showed stays its
// tool tip and accessible name.
void setSmallButtonImages(QAbstractButton* button, const QString& glyph);

} // namespace LGRSheetImages
