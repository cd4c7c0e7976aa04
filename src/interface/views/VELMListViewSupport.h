#pragma once

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QModelIndex>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QStyledItemDelegate>
#include <optional>
#include <utility>

class QAbstractItemView;
class QItemSelectionModel;
class QImage;
class QKeyEvent;
class QMimeData;
class QPainter;
class QRectF;
class QTextDocument;

// Hooks of the kit's table and outline views; each answers std::nullopt (or does nothing) unless the delegate
// answers it. Rows and columns are the view's; an outline's row is its visible row.
// A list's model may also draw the picture of its dragged rows. std::nullopt leaves the picture to the list; a null
// pixmap drags without one. hotSpot arrives as the pointer's place on the list's own picture and may be moved.
class VELMListDragImageSource {
public:
    virtual ~VELMListDragImageSource() = default;
    virtual std::optional<QPixmap> listViewDragImageForRows(
        QAbstractItemView* view, const QModelIndexList& rows, const QList<int>& columns, QPoint& hotSpot)
        = 0;
};

class VELMTableViewDelegate {
public:
    virtual ~VELMTableViewDelegate() = default;
    // Return or Enter while the list has the focus; true consumes the key.
    virtual std::optional<bool> tableViewReturnKey(QAbstractItemView*) { return std::nullopt; }
    // Delete or Backspace while the list has the focus; true consumes the key.
    virtual std::optional<bool> tableViewDeleteBackward(QAbstractItemView*) { return std::nullopt; }
    // Whether a cell may be edited, over its own editable flag.
    virtual std::optional<bool> tableViewShouldEditTableColumnRow(QAbstractItemView*, int /*column*/, const QModelIndex&)
    {
        return std::nullopt;
    }
    // Tab found a target; the delegate may rewrite it.
    virtual void tableViewWillTabToColumnToRow(QAbstractItemView*, int& /*column*/, int& /*row*/, int /*fromColumn*/, int /*fromRow*/) { }
    // The user changed the selected rows.
    virtual void tableViewUserDidChangeSelection(QAbstractItemView*) { }
    // Whether a column takes a share of the free width when the columns are gathered.
    virtual std::optional<bool> tableViewTableColumnUsesRemainderWhenGathering(QAbstractItemView*, int /*column*/)
    {
        return std::nullopt;
    }
    // The control a view-based table puts in a cell (a text field, a pop-up button, a combo box of the row, made with
    // the table's viewport as parent); none leaves the cell drawn by the table. Only a delegate proxy answers it, so
    // only the tables the proxy serves are view-based.
    virtual QWidget* tableViewViewForTableColumnRow(QAbstractItemView*, int /*column*/, const QModelIndex&) { return nullptr; }
    // An image drawn as the row's selection instead of the kit's.
    virtual std::optional<QImage> tableViewCustomHighlightImageForRow(QAbstractItemView*, int /*row*/) { return std::nullopt; }
    // A drag of rows started, at a point of the screen.
    virtual void tableViewBeganDragAt(QAbstractItemView*, const QPoint& /*screenPoint*/) { }
    // The drag ended at a point of the screen with the action the drop took (Qt::IgnoreAction when none did).
    virtual void tableViewEndedDragAt(QAbstractItemView*, const QPoint& /*screenPoint*/, Qt::DropAction /*operation*/) { }
    // A right click on an unselected row is about to select it; false keeps the selection as it is.
    virtual std::optional<bool> tableViewShouldSelectRow(QAbstractItemView*, int /*row*/) { return std::nullopt; }
    // A press of a mouse button changed the selected rows.
    virtual void tableViewSelectionDidChangeInResponseToUserInput(QAbstractItemView*) { }
    // The list is about to draw the rectangle of its viewport.
    virtual void tableViewWillDrawRect(QAbstractItemView*, const QRect& /*rect*/) { }
    // An outline took a left press on a row (an invalid index below the last row), before it handles it.
    virtual void outlineViewDidClickItem(QAbstractItemView*, const QModelIndex& /*item*/) { }
    // An outline is about to draw the row of the item in the rectangle.
    virtual void outlineViewWillDrawItemInRect(QAbstractItemView*, const QModelIndex& /*item*/, const QRect& /*rect*/) { }
    // The disclosure image of an open or closed row of an outline; a null image draws none. Unanswered, the
    // outline draws its own triangle.
    virtual std::optional<QImage> outlineViewExpandedIndicatorForItem(QAbstractItemView*, const QModelIndex& /*item*/)
    {
        return std::nullopt;
    }
    virtual std::optional<QImage> outlineViewCollapsedIndicatorForItem(QAbstractItemView*, const QModelIndex& /*item*/)
    {
        return std::nullopt;
    }

    // Copy: true when the delegate filled the data with the selection itself; otherwise the list writes its text.
    virtual std::optional<bool> addDataToPasteboardForSelectionInTableView(QMimeData* /*pasteboard*/, QAbstractItemView*)
    {
        return std::nullopt;
    }
    // Whether Paste may add the clipboard's data; false disables Paste and its menu item.
    virtual std::optional<bool> canAddDataFromPasteboardToDataForTableView(const QMimeData* /*pasteboard*/, QAbstractItemView*)
    {
        return std::nullopt;
    }
    // Paste: the delegate adds what the clipboard holds.
    virtual void addDataFromPasteboardToDataForTableView(const QMimeData* /*pasteboard*/, QAbstractItemView*) { }
};

// A model answering true for this role makes the cell a pop-up cell: drawn as a pop-up button showing the cell's
// text, its title white on a selected row of a kit-drawn selection (bold with a shadow when the style asks).
inline constexpr int VELMPopUpCellRole = Qt::UserRole + 0x5C0;

// The highlight style bits of the kit's lists.
enum VELMHighlightStyle : uint32_t {
    VELMHighlightSquare = 0x01,
    VELMHighlightCapsule = 0x02,
    VELMHighlightRounded = 0x04,
    VELMHighlightBoldText = 0x10,
    VELMHighlightKitSelection = 0x40,
    VELMHighlightDefault = 0x51,
};

// The kit's list behaviour that tables and outlines share.
namespace VELMListViewSupport {

// Movements of the end of editing, as the end-of-editing notification carries them.
enum TextMovement { OtherMovement = 0, ReturnMovement = 16, TabMovement = 17, BacktabMovement = 18 };

// What the navigation asks of a list.
struct Grid {
    std::function<int()> rowCount;
    std::function<int()> columnCount;
    std::function<bool(int column, int row)> isEditable;
};

// The cell editing moves to after an edit of (column, row) ended with the movement; none when the list ends
// editing its own way. Return moves down the column (wrapping, the edited row last); Tab and Backtab go cell by cell
// through the rows, wrapping.
std::optional<std::pair<int, int>> navigationTarget(const Grid& grid, int movement, int column, int row);

// The characters a key stands for, as the kit's notifications carry them: Return "\r", Enter "\x03", Tab "\t",
// Backtab "\x19", Escape "\x1b", Delete "\x7f", Backspace "\b", arrows U+F700..U+F703, Page Up and Down U+F72C and
// U+F72D; any other key its text, which may be empty.
QString charactersForKey(const QKeyEvent* event);

// The key press a kit list is handling now, as the current event: its hooks read the modifiers held with it. None
// outside a list's key handling.
const QKeyEvent* currentKeyEvent();
// Makes the event the current one for the scope's life (the one before comes back after it).
class CurrentKeyEventScope {
public:
    explicit CurrentKeyEventScope(const QKeyEvent* event);
    ~CurrentKeyEventScope();
    CurrentKeyEventScope(const CurrentKeyEventScope&) = delete;
    CurrentKeyEventScope& operator=(const CurrentKeyEventScope&) = delete;

private:
    const QKeyEvent* m_previous;
};
// Whether the key is Ctrl+Home (-1) or Ctrl+End (+1): the selection goes to the first or the last row, as lists on
// this desktop take them; 0 for any other key. Home and End alone are not these.
int edgeRowKey(const QKeyEvent* event);

// Selection colours shared by every list.
QColor defaultHighlightColor();
void setDefaultHighlightColor(const QColor& color);
QColor selectionActiveColor();
QColor selectionInactiveColor();
QColor selectionOutlineColor(bool active);
// The ink a text on a selection drawn inactive is drawn in: its own colour (as laid over the band) when that reads
// against the band at a contrast of at least 4.5:1, else the same hue darkened (lightened on a dark band) until it
// does, so that a green or red figure keeps its colour and stays readable.
QColor readableOnInactiveSelection(const QColor& ink);
// The contrast of two opaque colours by their relative luminance: 1 (none) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);
QLinearGradient selectionGradient(const QRectF& row);
// The first and last colours of the gradient.
std::pair<QColor, QColor> selectionGradientColors();
// Whether any cell of the row is selected: the kit's lists select whole rows. (Qt's own row test answers false for
// a row of a tree whenever another parent's range comes first.)
bool rowHasSelection(const QItemSelectionModel* selection, int row, const QModelIndex& parent);
// Whether a list draws its selection as active: it or its editor has the focus, its window is active, it is enabled.
bool selectionShouldDrawActive(const QAbstractItemView* view);

// Draws one selected row in the rectangle: the custom image, or the gradient (active) or flat grey fill, and the
// outline, in the shape the style names.
void drawSelection(QPainter& painter, const QRectF& row, uint32_t style, bool active, const QImage* custom = nullptr);
// Draws the text shown while a list is empty, centred in the bounds; nothing when it is taller than they are.
void drawEmptyString(QPainter& painter, const QRect& bounds, const QString& text);
// The same for styled text, drawn with its own formats.
void drawEmptyString(QPainter& painter, const QRect& bounds, const QTextDocument* text);
// A cell's frame inset by the list's cell inset: width on the left and right, height at the top and bottom.
QRect insetCellRect(const QRect& cell, const QSizeF& inset);
// Fills alternating bands of the row height over the rectangle, from the first row's top downwards (and upwards).
void drawRowBands(QPainter& painter, const QRect& area, int firstRowTop, int rowHeight, int firstRowParity,
    const QColor& even, const QColor& odd);

// Where a drag over a list would drop: nowhere, on the whole list, on a row, or between two rows (upper −1 above the
// first row, lower = row count below the last).
struct DropHighlight {
    enum Kind { None, OnList, OnRow, BetweenRows } kind = None;
    int row = -1;
    int upper = -1;
    int lower = -1;
    // How far in from the row's left the line between rows starts (an outline's level).
    int offset = 0;
    bool operator==(const DropHighlight&) const = default;
};

// A drop onto the whole list: a 2-point frame around the visible area in the outline colour at alpha 0.9.
void drawDropHighlightOnList(QPainter& painter, const QRectF& bounds);
// A drop onto a row: the row inset by 1 (and 1 lower), a rounded frame of radius 3 and width 2 in the outline colour,
// over a faint fill (selection colour at alpha 0.15) when the row is not selected; with a custom highlight image the
// frame takes the row's whole rectangle.
void drawDropHighlightOnRow(QPainter& painter, const QRectF& row, bool selected, bool customImage);
// A drop between rows: a line across the rectangle at y, from x + offset to its right, with a small circle at its
// left end; white and 4 wide under the outline colour 2 wide.
void drawDropIndicatorLine(QPainter& painter, const QRectF& across, double y, double offset);

// The shadow under a selected row's bold text: offset (0, 1) downwards, blur 1, black at alpha 0.8.
struct StandardShadow {
    QPointF offset;
    double blurRadius;
    QColor color;
};
const StandardShadow& standardShadow();

// Draws text as it reads on a selected row: white, and with `bold` in bold over a shadow one pixel below (black
// at alpha 0.8), elided at the right.
void drawSelectedText(QPainter& painter, const QRect& rect, const QString& text, QFont font, int alignment, bool bold);

// Draws a pop-up as a list row shows it, without a bezel: the title at the left and the up and down arrows that say
// it opens at the right; on a selected row drawn active the title and arrows are white (the title bold over its
// shadow with `bold`).
void drawPopUpTitle(QPainter& painter, const QRect& area, const QString& title, const QFont& font, const QPalette& palette,
    bool enabled, Qt::LayoutDirection direction, bool selectedText, bool bold);

// The kit's pad of text in the first and last column for capsule and rounded selections.
int textPadding(uint32_t style, int rowHeight);

// Whether a cell's editor has a list of its own up (a completing combo box's list window): Return then chooses from
// that list and editing goes on.
bool editorShowsList(const QWidget* editor);

// Posts the end-of-editing notification ("NSControlTextDidEndEditingNotification") for the list with the
// movement, re-posted as movement 0 with the received one under "OriginalNSTextMovement" when the kit moves on.
void postEndOfEditing(const QAbstractItemView* view, int movement, bool movedByKit);

} // namespace VELMListViewSupport

// The cell drawing of the kit's lists: a selected row's text in white (bold with a shadow when the style asks), the
// selection itself left to the list; text in the first and last column padded for capsule and rounded styles.
class VELMListItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // While the list measures its columns' data, a kit-drawn bold selection measures every cell in bold; the first
    // and last column count the pad that capsule and rounded selections leave.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Editors take the cell's frame less the list's cell inset.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // Return or Enter in an editor whose list is up belongs to the editor (it picks the item); every other key is
    // the standard delegate's.
    bool eventFilter(QObject* watched, QEvent* event) override;
};
