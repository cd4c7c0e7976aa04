/*
 * Shows account entries as a striped, ruled outline in which an entry and its expanded lines are
 * selected as one group. Keys and clicks settle on rows, and selectRowIndexes widens these to
 * whole groups found by groupOfRow. Row numbers count the shown rows; they come from the list
 * controller while it is also the view's model, and from the base class otherwise. Paste and file
 * drops are passed to the document controller, which may be unset, so each use of it is guarded.
 */
#include "register/LGRAccountEntryOutlineView.h"

#include "foundation/QKNSDateAdditions.h"
#include "interface/views/VELMListViewSupport.h"
#include "platform/LWClock.h"
#include "platform/LWNotificationCenter.h"
#include "preferences/LGRPreferences.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGREntryPasteboard.h"
#include "register/sheets/LGRSheetSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSet>

LGRAccountEntryOutlineView::LGRAccountEntryOutlineView(QWidget* parent)
    : VELMOutlineView(parent)
{
    setHighlightFollowsIndentation(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setAcceptDrops(true);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(true);
    setHeaderViewHeight(LGRListHeaderHeight);
    // Kept before applyListColours first changes the palette, because it is where the plain row
    // colours are taken from again when striping is turned off.
    m_plainPalette = palette();
    applyListColours();
    LWNotificationCenter::defaultCenter().addObserver(this, QStringLiteral("LGRPreferencesDidChangeNotification"),
        nullptr, [this](const LWNotification&) { applyListColours(); });
}

void LGRAccountEntryOutlineView::applyListColours()
{
    const LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    m_grid = LGRColourOf(preferences->entryListsGridColor());
    const QList<LGRRGBAColor> rows = LGRPreferences::alternatingRowColorList(preferences->alternatingRowColors());
    // Striping needs two colours; with fewer, both row colours go back to those of the plain
    // palette.
    const bool alternating = rows.size() >= 2;
    QPalette colours = palette();
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        colours.setColor(
            group, QPalette::Base, alternating ? LGRColourOf(rows.at(0)) : m_plainPalette.color(group, QPalette::Base));
        colours.setColor(group, QPalette::AlternateBase,
            alternating ? LGRColourOf(rows.at(1)) : m_plainPalette.color(group, QPalette::AlternateBase));
    }
    setPalette(colours);
    setAlternatingRowColors(alternating);
    // The grid colour is not part of the palette, so a change of it alone needs this repaint to
    // show.
    viewport()->update();
}

std::pair<QColor, QColor> LGRAccountEntryOutlineView::alternatingRowBackgroundColors() const
{
    // Two invalid colours tell the caller that the rows are not striped.
    if (!alternatingRowColors())
        return {};
    return { palette().color(QPalette::Active, QPalette::Base),
        palette().color(QPalette::Active, QPalette::AlternateBase) };
}

int LGRAccountEntryOutlineView::fillerRowHeight() const
{
    // The last row's height is taken so that the empty rows below match it. Without a usable row
    // the font decides: a font height of 16 gives rows of 20.
    const int rows = shownRowCount();
    if (rows > 0) {
        const QRect last = visualRect(rowIndex(rows - 1));
        if (last.height() > 0)
            return last.height();
    }
    return fontMetrics().height() + 4;
}

void LGRAccountEntryOutlineView::drawColumnLines(QPainter& painter, int top, int bottom) const
{
    // Outside the drawing of the held columns, those columns' lines are where they show, at the right edge, and the
    // lines of the columns scrolled beneath them are hidden there.
    const auto* kitHeader = qobject_cast<const VELMNSTableHeaderView*>(header());
    const int shift = kitHeader && !drawingHeldColumns() ? kitHeader->heldShift() : 0;
    // With nothing shifted the strip begins past the viewport's right edge (801 for a width of
    // 800), so no visible line is dropped below.
    const int strip = shift != 0 ? kitHeader->heldStrip().first : viewport()->width() + 1;
    for (int visual = 0; visual < header()->count(); ++visual) {
        const int logical = header()->logicalIndex(visual);
        if (header()->isSectionHidden(logical))
            continue;
        // The line lies on the column's last pixel: a column at 100 that is 80 wide is ruled at
        // 179.
        int x = header()->sectionViewportPosition(logical) + header()->sectionSize(logical) - 1;
        if (shift != 0 && kitHeader->isHeldColumn(logical))
            x += shift;
        else if (x >= strip)
            continue;
        painter.drawLine(x, top, x, bottom);
    }
}

void LGRAccountEntryOutlineView::paintEvent(QPaintEvent* event)
{
    VELMOutlineView::paintEvent(event);
    const int height = fillerRowHeight();
    // An empty list's own text stays on a plain ground.
    const int rows = shownRowCount();
    // A height of 0 would keep the loop below from ever advancing.
    if (height <= 0 || (rows == 0 && !emptyString().isEmpty()))
        return;
    // Below the last row the rows go on empty, striped and ruled like the rows above them.
    int top = 0;
    if (rows > 0) {
        const QRect last = visualRect(rowIndex(rows - 1));
        // Nothing is left to fill once the last row reaches the bottom, and an invalid rectangle
        // gives no place to start from.
        if (!last.isValid() || last.bottom() >= viewport()->height())
            return;
        top = last.bottom() + 1;
    }
    QPainter painter(viewport());
    const QPalette& colours = palette();
    const int right = viewport()->width();
    // Numbering goes on from the real rows so the stripes keep alternating: after five rows (0 to
    // 4) the first empty one is row 5 and takes the alternate colour.
    for (int row = rows, y = top; y < viewport()->height(); ++row, y += height) {
        if (alternatingRowColors())
            painter.fillRect(QRect(0, y, right, height),
                colours.color(QPalette::Active, row % 2 ? QPalette::AlternateBase : QPalette::Base));
        painter.setPen(QPen(m_grid, 1));
        painter.drawLine(0, y + height - 1, right, y + height - 1);
    }
    painter.setPen(QPen(m_grid, 1));
    drawColumnLines(painter, top, viewport()->height());
}

int LGRAccountEntryOutlineView::shownRowCount() const
{
    // The controller numbers the rows only while it is the model. rowIndex and listRowOfIndex make
    // the same test, and the three must agree or row numbers and indexes would drift apart.
    return m_controller && model() == m_controller ? m_controller->shownRowCount() : numberOfRows();
}

QModelIndex LGRAccountEntryOutlineView::rowIndex(int row, int column) const
{
    return m_controller && model() == m_controller ? m_controller->indexOfShownRow(row, column)
                                                   : indexOfRow(row, column);
}

int LGRAccountEntryOutlineView::listRowOfIndex(const QModelIndex& index) const
{
    if (m_controller && model() == m_controller && index.model() == m_controller)
        return m_controller->shownRowOfIndex(index);
    return VELMOutlineView::listRowOfIndex(index);
}

void LGRAccountEntryOutlineView::setListController(LGRAccountEntryOutlineViewController* controller)
{
    // This does not set the model; until the controller is also the model, row numbers still come
    // from the base class.
    m_controller = controller;
}

LGRAccountEntryOutlineViewController* LGRAccountEntryOutlineView::listController() const
{
    return m_controller;
}

QList<int> LGRAccountEntryOutlineView::selectedRowList() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    const QModelIndexList selected = selectionModel()->selectedRows();
    rows.reserve(selected.size());
    for (const QModelIndex& index : selected)
        rows.append(rowOfIndex(index));
    // An index that has no shown row comes back as -1 and must not pass for a row number.
    rows.removeAll(-1);
    // The selection model promises no order. Callers take first() and last() as the top and bottom
    // rows and compare whole lists to detect a change, and both need sorted rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool LGRAccountEntryOutlineView::isRowSelected(int row) const
{
    const QModelIndex index = rowIndex(row);
    return index.isValid() && selectionModel() && selectionModel()->isRowSelected(index.row(), index.parent());
}

bool LGRAccountEntryOutlineView::rowIsExpandedEntry(int row) const
{
    const QModelIndex index = rowIndex(row);
    // Only top-level rows count here; a child row answers false.
    return index.isValid() && !index.parent().isValid() && isExpanded(index);
}

// Answers the first row and the row count of the group a row belongs to. An entry at row 4
// expanded to three children gives { 4, 4 } for each of the rows 4 to 7; collapsed, it gives { 4,
// 1 }. A row that does not exist is answered as a group of its own.
std::pair<int, int> LGRAccountEntryOutlineView::groupOfRow(int row) const
{
    const QModelIndex index = rowIndex(row);
    if (!index.isValid())
        return { row, 1 };
    const QModelIndex entryIndex = index.parent().isValid() ? index.parent() : index;
    const int entryRow = rowOfIndex(entryIndex);
    if (!isExpanded(entryIndex))
        return { entryRow, 1 };
    return { entryRow, 1 + model()->rowCount(entryIndex) };
}

// Selects the given rows widened to whole groups, replacing the old selection or, with extend,
// adding to it. A clicked row that lies in a group but is missing from rows was just deselected,
// so its whole group goes. Say rows 4 to 7 are a selected group and a Control-click takes out row
// 5: rows holds 4, 6 and 7, clicked is 5, and all four rows are removed.
void LGRAccountEntryOutlineView::selectRowIndexes(QList<int> rows, bool extend, int clicked)
{
    if (!selectionModel())
        return;
    std::sort(rows.begin(), rows.end());
    QSet<int> requested(rows.begin(), rows.end());
    QSet<int> working = requested;
    if (extend) {
        for (int row : selectedRowList())
            working.insert(row);
    }
    QList<int> ordered(working.begin(), working.end());
    std::sort(ordered.begin(), ordered.end());
    // The result starts with the single rows already in it, so only groups of more than one row
    // need work below.
    QSet<int> result = working;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const int row = ordered[i];
        if (!rowIndex(row).isValid())
            continue;
        const auto [first, count] = groupOfRow(row);
        if (count > 1) {
            const int last = first + count - 1;
            const bool clickInside = clicked >= first && clicked <= last;
            // The test is against the rows asked for, not those added by extend, since only they
            // show what the click did.
            if (clickInside && !requested.contains(clicked)) {
                bool othersOutside = false;
                for (int other : result) {
                    if (other < first || other > last)
                        othersOutside = true;
                }
                // When an empty selection is not allowed and nothing outside the group is
                // selected, the group is put back whole instead of being removed.
                const bool keep = !m_allowsEmptySelection && !othersOutside;
                for (int r = first; r <= last; ++r) {
                    if (keep)
                        result.insert(r);
                    else
                        result.remove(r);
                }
            } else {
                for (int r = first; r <= last; ++r)
                    result.insert(r);
            }
            // The group has been settled as a whole, so its other rows are passed over: with 4, 6,
            // 7 and 9 and a group of 4 to 7, the next row looked at is 9.
            while (i + 1 < ordered.size() && ordered[i + 1] <= last)
                ++i;
        }
    }
    QItemSelection selection;
    for (int row : result) {
        const QModelIndex index = rowIndex(row);
        if (index.isValid())
            selection.select(index, index.siblingAtColumn(model()->columnCount(index.parent()) - 1));
    }
    // The old selection is replaced in one step; an empty result clears it.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!result.isEmpty()) {
        QList<int> sorted(result.begin(), result.end());
        std::sort(sorted.begin(), sorted.end());
        // Choosing rows moves nothing by itself: whoever chose them brings them into sight, and a row out of sight
        // is centred only while it is still out of sight.
        const bool scrolls = hasAutoScroll();
        setAutoScroll(false);
        // NoUpdate moves the current row without touching the selection just made. With auto
        // scroll on, the view would scroll to the new current row.
        selectionModel()->setCurrentIndex(rowIndex(sorted.first()), QItemSelectionModel::NoUpdate);
        setAutoScroll(scrolls);
    }
}

// Takes the row's whole group out of the selection, but only if another entry stays selected. With
// the group 4 to 7 and entry 9 selected, deselecting row 6 leaves 9; without entry 9 nothing
// changes.
void LGRAccountEntryOutlineView::deselectRow(int row)
{
    const QModelIndex index = rowIndex(row);
    if (!index.isValid() || !m_controller)
        return;
    const auto [first, count] = groupOfRow(row);
    const QList<int> selected = selectedRowList();
    bool otherEntrySelected = false;
    for (int other : selected) {
        // Only entry rows count as another selection. The group's own children are selected along
        // with it and must not make it look as if something else remained.
        if (other != first && m_controller->itemAtRow(other).isEntry())
            otherEntrySelected = true;
    }
    if (!otherEntrySelected)
        return;
    QList<int> remaining;
    for (int other : selected) {
        if (other < first || other >= first + count)
            remaining.append(other);
    }
    selectRowIndexes(remaining, false);
}

// Selects the first entry dated today, or else the nearest earlier one, or else the nearest later
// one. It relies on no order of the entries, so the whole list is walked unless today's date turns
// up.
void LGRAccountEntryOutlineView::selectFirstEntryWithTodaysDate()
{
    if (!m_controller || m_controller->entries().isEmpty())
        return;
    const int32_t today = QKNSDateAdditions::dateNumber(LWClock::now());
    std::shared_ptr<LGRAccountEntry> before;
    std::shared_ptr<LGRAccountEntry> after;
    for (const auto& entry : m_controller->entries()) {
        if (entry->date() == today) {
            m_controller->selectEntry(entry);
            return;
        }
        // The strict comparison keeps the first of several entries that share the nearest date.
        if (entry->date() < today && (!before || entry->date() > before->date()))
            before = entry;
        if (entry->date() > today && (!after || entry->date() < after->date()))
            after = entry;
    }
    // The list is not empty and no date equals today's, so at least one of the two is set.
    m_controller->selectEntry(before ? before : after);
}

// Moves the selection to the next or previous entry, passing over child rows. It answers false
// when nothing is selected or no entry lies that way, and the selection then stays as it was.
bool LGRAccountEntryOutlineView::moveByEntry(bool down, bool extend)
{
    const QList<int> selected = selectedRowList();
    if (selected.isEmpty() || !m_controller)
        return false;
    // The search starts at the end of the selection that faces the move. With a group of rows 4 to
    // 7 selected, down looks from row 8 and up from row 3.
    int row = down ? selected.last() : selected.first();
    int target = -1;
    for (int r = down ? row + 1 : row - 1; down ? r < shownRowCount() : r >= 0; r += down ? 1 : -1) {
        const LGRRegisterItem item = m_controller->itemAtRow(r);
        if (!item.entry)
            return false;
        if (item.isEntry()) {
            target = r;
            break;
        }
    }
    if (target < 0)
        return false;
    const QList<int> before = selected;
    selectRowIndexes({ target }, extend);
    if (selectedRowList() != before)
        Q_EMIT userMovedSelection();
    if (down && rowIsExpandedEntry(target)) {
        const int children = model()->rowCount(rowIndex(target));
        // The rows that fit in the viewport limit how far down to scroll. With ten fitting, an
        // entry at row 30 with four children scrolls to min(38, 34) = 34, its last child; with
        // fifteen children it stops at 38.
        const int visible = std::max(1, viewport()->height() / std::max(1, rowHeight(rowIndex(target))));
        scrollTo(rowIndex(std::min(target + visible - 2, target + children)), QAbstractItemView::EnsureVisible);
    }
    // Done last so that the entry itself ends up in sight, whatever the scroll to its children
    // did.
    scrollTo(rowIndex(target), QAbstractItemView::EnsureVisible);
    return true;
}

void LGRAccountEntryOutlineView::keyPressEvent(QKeyEvent* event)
{
    // Any key stops entries being read aloud.
    if (m_documentController)
        m_documentController->stopSpeaking();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool command = modifiers & Qt::ControlModifier;
    const bool option = modifiers & Qt::AltModifier;
    // These keys are handled only while the list, or nothing, has the focus; with the focus
    // elsewhere they go to the base class.
    if (QApplication::focusWidget() == this || !QApplication::focusWidget()) {
        if (event->key() == Qt::Key_T && command) {
            selectFirstEntryWithTodaysDate();
            event->accept();
            return;
        }
        if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && !option) {
            moveByEntry(event->key() == Qt::Key_Down, modifiers & Qt::ShiftModifier);
            // Accepted even when no entry was found, as the base class would otherwise move by
            // single rows and break up a group.
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Left && m_controller) {
            const QList<int> entryRows = m_controller->selectedEntriesRowIndexes();
            QItemSelection selection;
            for (int row : entryRows) {
                const QModelIndex index = rowIndex(row);
                selection.select(index, index.siblingAtColumn(model()->columnCount() - 1));
            }
            selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            for (int row : entryRows) {
                const QModelIndex index = rowIndex(row);
                if (isExpanded(index))
                    collapse(index);
            }
            event->accept();
            return;
        }
        // The key is used up even when copying is not allowed; the item view's own handling would
        // put the current cell's text on the clipboard.
        if (event->matches(QKeySequence::Copy)) {
            if (m_canCopy)
                copySelectedEntries();
            event->accept();
            return;
        }
        if (event->matches(QKeySequence::Paste)) {
            if (m_canPaste)
                pasteEntries();
            event->accept();
            return;
        }
    }
    VELMOutlineView::keyPressEvent(event);
}

// Selects the whole group the row belongs to, yet scrolls to the row itself, which may be a child
// far below its entry.
void LGRAccountEntryOutlineView::selectRowAlone(int row)
{
    if (row < 0 || row >= shownRowCount())
        return;
    const int first = groupOfRow(row).first;
    const QList<int> before = selectedRowList();
    // The first row is enough, because selectRowIndexes widens it to the group.
    selectRowIndexes({ first }, false);
    if (selectedRowList() != before)
        Q_EMIT userMovedSelection();
    scrollTo(rowIndex(row), QAbstractItemView::EnsureVisible);
}

// Asks the base class what a mouse or key event should do to the selection and holds back one
// case. This method is const and only answers a command, so it notes the row, and
// mouseReleaseEvent makes the selection afterwards.
QItemSelectionModel::SelectionFlags LGRAccountEntryOutlineView::selectionCommand(
    const QModelIndex& index, const QEvent* event) const
{
    const QItemSelectionModel::SelectionFlags command = VELMOutlineView::selectionCommand(index, event);
    // A plain click on a row of a chosen group would leave that row alone chosen at its release: the release chooses
    // the row's whole group instead (mouseReleaseEvent).
    if (event && event->type() == QEvent::MouseButtonRelease && index.isValid()
        && (command & QItemSelectionModel::Clear) && (command & QItemSelectionModel::Select)) {
        const int row = rowOfIndex(index);
        if (groupOfRow(row).second > 1) {
            m_releaseChoosesGroupOf = row;
            return QItemSelectionModel::NoUpdate;
        }
    }
    return command;
}

void LGRAccountEntryOutlineView::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared first, so that only a row noted during this very release can be acted on.
    m_releaseChoosesGroupOf = -1;
    VELMOutlineView::mouseReleaseEvent(event);
    const int row = std::exchange(m_releaseChoosesGroupOf, -1);
    if (row < 0 || row >= shownRowCount())
        return;
    const QList<int> before = selectedRowList();
    // The row is both asked for and clicked, so selectRowIndexes adds its whole group rather than
    // removing it.
    selectRowIndexes({ row }, false, row);
    if (selectedRowList() != before)
        userSelectionChanged();
}

void LGRAccountEntryOutlineView::mousePressEvent(QMouseEvent* event)
{
    if (m_documentController)
        m_documentController->stopSpeaking();
    // Looked up before the base class acts, since a press may expand or collapse an entry and so
    // renumber the rows below it.
    const QModelIndex hit = indexAt(event->position().toPoint());
    m_clickedRow = hit.isValid() ? rowOfIndex(hit) : -1;
    // The column is kept by its identifier, not its position, which stays right when columns are
    // arranged differently.
    m_clickedColumn = hit.isValid()
        ? model()->headerData(hit.column(), Qt::Horizontal, LGRRegisterRoles::ColumnIdentifier).toString()
        : QString();
    VELMOutlineView::mousePressEvent(event);
    // The platform selected rows; widen them to whole groups, the clicked row deciding whether a group goes.
    if (m_clickedRow >= 0 && event->button() == Qt::LeftButton)
        selectRowIndexes(selectedRowList(), false, m_clickedRow);
}

// Draws the row through the base class, then the grid lines over it, and last a line through the
// text of a row marked as struck through.
void LGRAccountEntryOutlineView::drawRow(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    VELMOutlineView::drawRow(painter, option, index);
    painter->save();
    painter->setPen(QPen(m_grid, 1));
    painter->drawLine(0, option.rect.bottom(), rowPaintRight(), option.rect.bottom());
    drawColumnLines(*painter, option.rect.top(), option.rect.bottom());
    painter->restore();
    if (!index.data(LGRRegisterRoles::StrikeThrough).toBool())
        return;
    const bool selected = selectionModel() && selectionModel()->isRowSelected(index.row(), index.parent());
    QColor colour = Qt::white;
    // White is kept only for a selected row whose highlight is drawn active. Otherwise the line
    // takes the debit or deposit colour, and an unselected row gets it at half strength.
    if (!selected || !VELMListViewSupport::selectionShouldDrawActive(this)) {
        LGRPreferences* preferences = LGRPreferences::sharedPreferences();
        const LGRRegisterItem item = m_controller ? m_controller->itemForIndex(index) : LGRRegisterItem();
        const bool debit = item.entry && item.entry->isDebit();
        colour
            = LGRAccountsDocumentController::colorOf(debit ? preferences->debitsColor() : preferences->depositsColor());
        // On the grey band of a selection drawn inactive the line is drawn as the row's text is, where white would
        // not show.
        if (selected)
            colour = VELMListViewSupport::readableOnInactiveSelection(colour);
        else
            colour.setAlphaF(0.5);
    }
    QRect rect = option.rect;
    // The line spans all columns, less what is scrolled away: with columns 900 wide, a row
    // rectangle of 600 and a scroll of 100 it is 800 wide from the left edge.
    rect.setLeft(0);
    rect.setWidth(std::max(rect.width(), header()->length()) - horizontalScrollBar()->value());
    if (highlightFollowsIndentation()) {
        const int shift = levelOfIndex(index) * indentation();
        rect.adjust(shift, 0, 0, 0);
    }
    painter->save();
    painter->setPen(QPen(colour, 1));
    // The half puts the line on the centre of a pixel row: a row at 40 that is 20 high gives 50.5.
    const double y = rect.y() + rect.height() / 2 + 0.5;
    painter->drawLine(QPointF(rect.x() + 2, y), QPointF(rect.x() + rect.width() - 2, y));
    painter->restore();
}

QColor LGRAccountEntryOutlineView::splitLineHighlightFill(const QColor& selection)
{
    const QColor hsv = selection.toHsv();
    float hue = 0, saturation = 0, value = 0;
    hsv.getHsvF(&hue, &saturation, &value);
    return QColor::fromHsvF(
        std::max(hue, 0.0f), std::max(saturation - 0.15f, 0.0f), std::min(value + 0.15f, 1.0f), 0.75f);
}

QImage LGRAccountEntryOutlineView::splitLineHighlight(
    const QSize& row, bool continues, const QColor& fill, const QColor& outline)
{
    // One pixel shorter than the row, so a row of 18 gives an image of 17. Neither side falls
    // below 1, since an image without area cannot be painted on.
    const QSize size(std::max(row.width(), 1), std::max(row.height() - 1, 1));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of half a pixel keeps the one-pixel outline, which is centred on the path, inside
    // the image.
    const QRectF box(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    QPainterPath path;
    if (continues) {
        // The group goes on below: no bottom edge, so the next line's block joins this one.
        painter.fillRect(QRectF(0, 0, size.width(), size.height()), fill);
        // The path runs up the left side, along the top and down the right, and is left open at
        // the bottom.
        path.moveTo(box.bottomLeft());
        path.lineTo(box.topLeft());
        path.lineTo(box.topRight());
        path.lineTo(box.bottomRight());
    } else {
        // Half the height rounds the bottom corners as far as the image allows, and half the width
        // keeps them from overlapping in a very narrow one.
        const qreal radius = std::min(size.height() / 2.0, box.width() / 2.0);
        path.moveTo(box.topLeft());
        path.lineTo(box.topRight());
        path.lineTo(box.right(), box.bottom() - radius);
        // Qt counts angles counter-clockwise from three o'clock, so a sweep of -90 runs clockwise:
        // this arc goes from the right side to the bottom, and the next, from 270, from the bottom
        // to the left side.
        path.arcTo(QRectF(box.right() - 2 * radius, box.bottom() - 2 * radius, 2 * radius, 2 * radius), 0, -90);
        path.lineTo(box.left() + radius, box.bottom());
        path.arcTo(QRectF(box.left(), box.bottom() - 2 * radius, 2 * radius, 2 * radius), 270, -90);
        path.closeSubpath();
        painter.fillPath(path, fill);
    }
    painter.setPen(QPen(outline, 1.0));
    painter.drawPath(path);
    return image;
}

// Answers the highlight for a split line's row, and nothing for other rows or while the controller
// is not the model.
std::optional<QImage> LGRAccountEntryOutlineView::splitLineHighlightImage(int row) const
{
    if (!m_controller || model() != m_controller)
        return std::nullopt;
    const LGRRegisterItem item = m_controller->itemAtRow(row);
    if (!item.splitLine)
        return std::nullopt;
    // The block stays open below when the next row is a split line too; the last one of a run gets
    // the rounded end.
    const bool continues = row + 1 < shownRowCount() && m_controller->itemAtRow(row + 1).splitLine;
    const bool active = VELMListViewSupport::selectionShouldDrawActive(this);
    const QColor fill = active ? splitLineHighlightFill(VELMListViewSupport::selectionActiveColor())
                               : VELMListViewSupport::selectionInactiveColor();
    const QSize size(viewport()->width(), visualRect(rowIndex(row)).height());
    return splitLineHighlight(size, continues, fill, VELMListViewSupport::selectionOutlineColor(active));
}

std::optional<QImage> LGRAccountEntryOutlineView::customHighlightImageForRow(int row) const
{
    // An image from the base class comes first; the split line's is used only when there is none.
    if (std::optional<QImage> answered = VELMOutlineView::customHighlightImageForRow(row))
        return answered;
    return splitLineHighlightImage(row);
}

// Tells whether a command can be used now. The names are tested before the tag, so the tag matters
// only for a command that none of them matched.
bool LGRAccountEntryOutlineView::validateCommand(const QString& command, int tag) const
{
    if (command == QLatin1String("copy"))
        return canValidateCopy();
    if (command == QLatin1String("paste"))
        return m_canPaste && validatePasteboardData();
    if (command == QLatin1String("selectAll"))
        return shownRowCount() > 0;
    if (tag == 33)
        return !QApplication::activeModalWidget();
    return false;
}

bool LGRAccountEntryOutlineView::canValidateCopy() const
{
    return m_canCopy && m_controller && !m_controller->selectedEntries().isEmpty();
}

void LGRAccountEntryOutlineView::copySelectedEntries()
{
    if (!m_controller)
        return;
    const LGRAccountEntryList entries = m_controller->selectedEntries();
    if (entries.isEmpty())
        return;
    // The clipboard takes ownership of the data. When none was made, its old contents stay.
    QMimeData* data = LGREntryPasteboard::mimeDataForEntries(entries, m_copyWithBaseCurrencyConversion);
    if (data)
        QApplication::clipboard()->setMimeData(data);
}

bool LGRAccountEntryOutlineView::validatePasteboardData() const
{
    // Pasting needs an account to paste into and a document controller to do it, besides contents
    // that controller accepts.
    return m_account && m_documentController
        && LGRAccountsDocumentController::validatePasteboardData(QApplication::clipboard()->mimeData());
}

void LGRAccountEntryOutlineView::pasteEntries()
{
    // Checked here as well because the Paste key looks only at m_canPaste, not at what the
    // clipboard holds.
    if (!validatePasteboardData())
        return;
    m_documentController->pasteFromPasteboard(QApplication::clipboard()->mimeData());
}

void LGRAccountEntryOutlineView::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_acceptsFileDrops && m_documentController && m_documentController->validateFileDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Makes the same test as on entering, as Qt asks again while the drag moves over the list.
void LGRAccountEntryOutlineView::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_acceptsFileDrops && m_documentController && m_documentController->validateFileDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void LGRAccountEntryOutlineView::dropEvent(QDropEvent* event)
{
    if (!m_acceptsFileDrops || !m_documentController || !m_documentController->validateFileDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Only the first file of the drop is taken. first() needs a list that is not empty, so
    // validateFileDrop must refuse data without a URL.
    m_documentController->acceptFileDrop(event->mimeData()->urls().first().toLocalFile());
}
