#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <functional>
#include <utility>

class QBoxLayout;
class QDialog;
class QKSegmentedControl;
class QWidget;
class VELMTableView;
class VELMTabView;
class VELMTextDatePicker;
struct LGRRGBAColor;

// Runs a write inside the error scope "savingDatabase"; when it fails, the errors it collected are shown over the
// window. Answers the write's answer.
bool LGRRunShowingErrors(QWidget* window, const std::function<bool()>& write);

// The colour of an amount by its sign, from the preferences' debits and deposits colours (with the given alpha).
QColor LGRAmountColour(bool debit, float alpha = 1.0f);

// The save/sync gate's agent name for an operation of the register window (empty unless the logging mode is All).
QString LGRRegisterAgent(const char* selector);

// A sheet's tab selector in a centred row of its own at the end of the layout: one segment per title and tag, the
// first selected.
QKSegmentedControl* LGRAddSheetModeControl(
    QWidget* sheet, QBoxLayout* into, const QList<std::pair<QString, int>>& segments);

// From a sheet's showEvent: the window system gives a new window's focus to its first control; the sheet starts where
// the user types, now and once more after the window is up. `control` is the sheet's own member naming its first
// field: the second time it is read again, so a field chosen after the sheet showed (the one a command asked for)
// keeps the focus.
void LGRFocusWhenShown(QWidget* sheet, const QPointer<QWidget>& control);
// The field a sheet opens on takes the keys with its whole text selected, so what is typed replaces what it shows.
void LGRFocusOpeningField(QWidget* control);

// A stored preference colour as the screen's colour.
QColor LGRColourOf(const LGRRGBAColor& colour);

// Draws a list as the register's lists are drawn: grid lines in the preferences' "entryListsGridColor" and, when two
// colours are kept under "alternatingRowColors", rows alternating between them.
void LGRApplyListColours(VELMTableView& table);

// A split table's columns: the three names (category, to/from, description) first, then the figures (the amount, and
// the exchanged amount when shown). The figures are always whole, as wide as the largest of them; the names give way
// when the table is narrow, the description taking what is left. Call once the table has its model.
void LGRSizeSplitColumns(VELMTableView* table);

// The height of the register's list headers, those of the sheets' split tables included.
inline constexpr int LGRListHeaderHeight = 17;

// A sheet's date field: the days of 1900 up to 1 January 2100, digits of one width, and the calendar button.
void LGRSetUpSheetDateField(VELMTextDatePicker* field);

// The bounds within which a sheet's split and notes pages may be resized.
inline constexpr QSize LGRSheetMinimumResizableSize { 400, 300 };
inline constexpr QSize LGRSheetMaximumResizableSize { 10000, 10000 };

// The sheet's limits for the tab its tab view shows, once the tab view has sized the sheet for it: a resizable tab
// gives the size grip and lets the person size the sheet within the resizable bounds, never below what the tab's
// controls need; any other tab holds the sheet at the size it was given.
void LGRSetSheetLimitsForTab(QDialog* sheet, VELMTabView* tabs, bool resizable);
// A resizable tab's section takes the size kept for it (at least what its controls need) unless it is the one on
// screen, which has the size the person is giving it now.
void LGRGiveSectionStoredSize(QWidget* section, const QSizeF& stored);
// A fixed tab's content grows whenever what it shows (names in its pop-ups, a date, a control coming in) asks for
// more room than it was given, so no control is cut; the sheet follows when the tab is the one shown. Call once the
// content has its first size.
void LGRKeepFixedTabWhole(QWidget* content);
// The tab view a tab's content is in; none outside one.
VELMTabView* LGRTabViewOf(QWidget* content);
