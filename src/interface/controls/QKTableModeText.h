#pragma once

#include <QRect>

class QFont;
class QLineEdit;
class QWidget;

// Table mode of the kit's text controls: inside a list row a field stops looking like a stand-alone control. One
// line of text is centred in the row, the edited background covers only the text's column, and the editor is the
// text's rectangle. View mode 0: table mode whenever the control lies inside a list; 2: always; any other: never.
bool QKIsInTableMode(const QWidget* view, int viewMode);

// The height of one line of table text in the font.
int QKTableModeLineHeight(const QFont& font);

// A combo box's text in table mode: 2 points in, 20 points short of the right edge (the list's arrow lives there),
// the line centred (rounded down) in the bounds and no taller than what is left below its top.
QRect QKComboBoxTableTitleRect(const QRect& bounds, int lineHeight);

// A text field's text in table mode: across as the field lays it out, centred and then moved up by the baseline
// adjustment.
QRect QKTextFieldTableTitleRect(const QRect& fieldTitle, const QRect& bounds, int lineHeight, int baselineAdjustment);

// Where the field lays out its text by itself (its contents without text margins).
QRect QKFieldContentsRect(const QLineEdit* field);

// Lays the field's text out in the title rectangle and lets the row show through the rest; an empty rectangle gives
// the field its own layout and background back.
void QKSetFieldTitleRect(QLineEdit* field, const QRect& title);
// While the field is edited in table mode, its background fills the title's column over the whole height.
void QKPaintEditedColumn(QLineEdit* field, const QRect& title);
