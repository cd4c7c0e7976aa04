#pragma once

#include "foundation/QKSeparatedValues.h"
#include "interface/views/VELMListViewSupport.h"
#include "interface/views/VELMNSTableHeaderView.h"
#include "interface/views/VELMNSViewAdditions.h"
#include "interface/views/VELMWindow.h"
#include "platform/LWNotificationCenter.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

// What the kit's table and outline views share, over their Qt base view (QTableView or QTreeView): the editing
// navigation through closeEditor's hints, the editability test and the delegate's hooks, the keys and their
// notification, hidden columns, the selection as text. A subclass says how its rows are listed.
template <typename Base> class VELMListView : public Base, public VELMDataWidthMeasuring {
public:
    using typename Base::EditTrigger;

    explicit VELMListView(QWidget* parent)
        : Base(parent)
    {
    }

    void setTableDelegate(VELMTableViewDelegate* delegate) { hooks = delegate; }
    VELMTableViewDelegate* tableDelegate() const { return hooks; }
    uint32_t highlightStyle() const { return style; }
    void setHighlightStyle(uint32_t highlightStyle)
    {
        style = highlightStyle;
        this->setProperty("VELMHighlightStyle", drawnStyle());
        this->viewport()->update();
    }
    int returnKeyBehavior() const { return returnBehavior; }
    void setReturnKeyBehavior(int behavior) { returnBehavior = behavior; }
    int copyToClipboardStyle() const { return copyStyle; }
    void setCopyToClipboardStyle(int copyToClipboardStyle) { copyStyle = copyToClipboardStyle; }
    QString emptyString() const { return empty; }
    void setEmptyString(const QString& text)
    {
        empty = text;
        this->viewport()->update();
    }
    // Styled text shown while the list is empty, drawn with its own formats; it wins over emptyString. Kept, not
    // copied: a change to it shows at the next drawing.
    std::shared_ptr<QTextDocument> emptyAttributedString() const { return emptyAttributed; }
    void setEmptyAttributedString(std::shared_ptr<QTextDocument> text)
    {
        emptyAttributed = std::move(text);
        this->viewport()->update();
    }

    // Every cell's frame, for drawing and editing, is inset by the width on the left and right and by the height at
    // the top and bottom.
    QSizeF cellInset() const
    {
        const QVariant inset = this->property("VELMCellInset");
        return inset.isValid() ? inset.toSizeF() : QSizeF(0, 0);
    }
    void setCellInset(const QSizeF& inset)
    {
        this->setProperty("VELMCellInset", inset);
        this->viewport()->update();
    }
    // The frame a cell draws and edits in: the view's own, less the cell inset.
    QRect frameOfCellAtIndex(const QModelIndex& index) const
    {
        return VELMListViewSupport::insetCellRect(this->visualRect(index), cellInset());
    }

    // The header's height in points; the rows move up or down to meet it. A list without a header keeps none.
    void setHeaderViewHeight(float height)
    {
        QHeaderView* header = listHeader();
        if (!header)
            return;
        if (auto* kitHeader = qobject_cast<VELMNSTableHeaderView*>(header))
            kitHeader->setHeaderHeight(qRound(height));
        else
            header->setFixedHeight(qRound(height));
        this->updateGeometries();
    }

    // The shown rows, top to bottom (an outline's visible rows), as indexes of column 0.
    virtual std::vector<QModelIndex> listRows() const = 0;
    // How many rows are shown; lists that know it without walking them all say so.
    virtual int listRowCount() const { return static_cast<int>(listRows().size()); }
    virtual int listRowOfIndex(const QModelIndex& index) const = 0;
    // The depth of a row in a tree; 0 in a flat list.
    virtual int levelOfIndex(const QModelIndex&) const { return 0; }

    bool isEditableAtIndex(int column, const QModelIndex& index) const
    {
        if (!index.isValid() || column < 0 || column >= this->model()->columnCount(index.parent()) || this->isColumnHidden(column))
            return false;
        if (hooks) {
            if (std::optional<bool> answer = hooks->tableViewShouldEditTableColumnRow(const_cast<VELMListView*>(this), column, index))
                return *answer;
        }
        return this->model()->flags(index) & Qt::ItemIsEditable;
    }

    // Column identifiers are the model's horizontal header texts.
    void hideColumnWithIdentifier(const QString& identifier)
    {
        const int column = columnForIdentifier(identifier);
        if (column < 0 || this->isColumnHidden(column))
            return;
        this->hideColumn(column);
        hidden.append(identifier);
    }
    // A column shown again goes to the right end.
    void showColumnWithIdentifier(const QString& identifier)
    {
        const int column = columnForIdentifier(identifier);
        if (column < 0 || !hidden.contains(identifier))
            return;
        listHeader()->moveSection(listHeader()->visualIndex(column), listHeader()->count() - 1);
        this->showColumn(column);
        hidden.removeAll(identifier);
    }
    QStringList hiddenTableColumns() const { return hidden; }
    // The column hidden by the kit under the identifier; −1 when none is.
    int hiddenTableColumnWithIdentifier(const QString& identifier) const
    {
        return hidden.contains(identifier) ? columnForIdentifier(identifier) : -1;
    }

    // The selected rows as tab-separated lines (a title line first with copy style 2); a tree's first field is
    // indented by four spaces a level.
    QString stringFromSelection() const
    {
        QList<QStringList> lines;
        QList<int> columns;
        for (int visual = 0; visual < listHeader()->count(); ++visual) {
            const int logical = listHeader()->logicalIndex(visual);
            if (!this->isColumnHidden(logical))
                columns.append(logical);
        }
        if (copyStyle == 2) {
            QStringList titles;
            for (int c : columns)
                titles.append(this->model()->headerData(c, Qt::Horizontal).toString());
            lines.append(titles);
        }
        // The rows with a selected cell, found once: the list may be long.
        QSet<QModelIndex> selectedRows;
        if (this->selectionModel()) {
            for (const QItemSelectionRange& range : this->selectionModel()->selection()) {
                for (int r = range.top(); r <= range.bottom(); ++r)
                    selectedRows.insert(this->model()->index(r, 0, range.parent()));
            }
        }
        for (const QModelIndex& row : listRows()) {
            if (!selectedRows.contains(row))
                continue;
            QStringList fields;
            const int level = levelOfIndex(row);
            for (qsizetype i = 0; i < columns.size(); ++i) {
                QString field = row.siblingAtColumn(columns[i]).data().toString();
                if (i == 0 && level > 0)
                    field.prepend(QString(4 * level, QLatin1Char(' ')));
                fields.append(field);
            }
            lines.append(fields);
        }
        return QKNSStringAdditions::stringWithLinesWithComponentsFieldDelimiterLineDelimiter(
            lines, QStringLiteral("\t"), QStringLiteral("\n"));
    }
    // Puts the selection on the clipboard: what the delegate writes, or else the selection as plain and
    // tab-separated text; nothing with copy style 0.
    void copy()
    {
        if (copyStyle == 0)
            return;
        QApplication::clipboard()->clear();
        auto data = std::make_unique<QMimeData>();
        if (!(hooks && hooks->addDataToPasteboardForSelectionInTableView(data.get(), this).value_or(false))) {
            data = std::make_unique<QMimeData>();
            const QString text = stringFromSelection();
            data->setText(text);
            data->setData(QStringLiteral("text/tab-separated-values"), text.toUtf8());
        }
        QApplication::clipboard()->setMimeData(data.release());
    }
    // Hands the clipboard to the delegate, unless it says it cannot take it.
    void paste()
    {
        if (!hooks)
            return;
        const QMimeData* data = QApplication::clipboard()->mimeData();
        if (!hooks->canAddDataFromPasteboardToDataForTableView(data, this).value_or(true))
            return;
        hooks->addDataFromPasteboardToDataForTableView(data, this);
    }
    // Whether the list's own menu items may be chosen, by their action names: "copy:" with a copy style and a row,
    // "paste:" as the delegate allows for the clipboard, "selectAll:" with a row; any other item is enabled.
    bool validateMenuItem(const QString& action) const
    {
        const bool hasRows = this->model() && listRowCount() > 0;
        if (action == QLatin1String("copy:"))
            return copyStyle != 0 && hasRows;
        if (action == QLatin1String("paste:"))
            return !hooks || hooks->canAddDataFromPasteboardToDataForTableView(QApplication::clipboard()->mimeData(), const_cast<VELMListView*>(this)).value_or(true);
        if (action == QLatin1String("selectAll:"))
            return hasRows;
        return true;
    }

    // Where a drag over the list would drop, as the list shows it. Lists whose drops are answered from outside (an
    // event filter on the viewport) set it themselves; an empty highlight shows nothing.
    const VELMListViewSupport::DropHighlight& dropHighlight() const { return drop; }
    void setDropHighlight(const VELMListViewSupport::DropHighlight& highlight)
    {
        if (drop == highlight)
            return;
        drop = highlight;
        this->viewport()->update();
    }
    // Set while the picture of dragged rows is made: their cells then draw as unselected, so the picture shows them
    // as they read rather than white on nothing.
    bool inDragPrep() const { return dragPrep; }

    void setMeasuringTableColumnDataWidths(bool measuring) override { this->setProperty("VELMMeasuringDataWidths", measuring); }

    // Starts editing a cell; only a cell the editability test allows, in a window on screen. A cell the delegate
    // made editable over a read-only model flag gets its editor the way the view would give it one.
    using Base::edit;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        if (trigger == Base::NoEditTriggers)
            return Base::edit(index, trigger, event);
        // A click on a check box goes to it whether or not its row was selected: the box is not an edited cell.
        if (event && event->type() == QEvent::MouseButtonRelease && index.isValid()
            && (this->model()->flags(index) & Qt::ItemIsUserCheckable))
            return Base::edit(index, Base::NoEditTriggers, event);
        if (!this->window()->isVisible() || !isEditableAtIndex(index.column(), index))
            return false;
        if (this->model()->flags(index) & Qt::ItemIsEditable)
            return Base::edit(index, trigger, event);
        if (trigger != Base::AllEditTriggers && trigger != Base::DoubleClicked && trigger != Base::EditKeyPressed
            && trigger != Base::SelectedClicked)
            return false;
        this->openPersistentEditor(index);
        hookEdited = QPersistentModelIndex(index);
        if (QWidget* editor = this->indexWidget(index)) {
            editor->setFocus(Qt::OtherFocusReason);
            if (auto* line = qobject_cast<QLineEdit*>(editor))
                line->selectAll();
        }
        return true;
    }

protected:
    virtual QHeaderView* listHeader() const = 0;
    virtual QString keyDownNotificationName() const = 0;
    // Selects the shown row alone, as the keys that go to a row do, and scrolls to it.
    virtual void selectRowAlone(int row)
    {
        const std::vector<QModelIndex> rows = listRows();
        if (row < 0 || row >= static_cast<int>(rows.size()) || !this->selectionModel())
            return;
        this->selectionModel()->setCurrentIndex(rows[row], QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        this->scrollTo(rows[row]);
    }
    // The user changed the selected rows.
    virtual void userSelectionChanged()
    {
        if (hooks)
            hooks->tableViewUserDidChangeSelection(this);
    }
    // The style the cells draw with.
    virtual uint32_t drawnStyle() const { return style; }

    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        using namespace VELMListViewSupport;
        // An editor the kit already closed says so again as it loses the focus: that is not another end of editing.
        if (editor && editor == closedHookEditor)
            return;
        const int movement = hint == QAbstractItemDelegate::EditNextItem ? TabMovement
            : hint == QAbstractItemDelegate::EditPreviousItem            ? BacktabMovement
            : hint == QAbstractItemDelegate::SubmitModelCache            ? ReturnMovement
                                                                         : OtherMovement;
        const QModelIndex edited = this->currentIndex();
        // The shown rows are listed once: the search may visit every cell.
        const std::vector<QModelIndex> rows = listRows();
        const int editedRow = listRowOfIndex(edited);
        std::optional<std::pair<int, int>> target;
        if (movement != OtherMovement && !(movement == ReturnMovement && returnBehavior != 1)) {
            const Grid grid { [&rows] { return static_cast<int>(rows.size()); }, [this] { return this->model()->columnCount(); },
                [this, &rows](int c, int r) { return isEditableAtIndex(c, rows[r].siblingAtColumn(c)); } };
            target = navigationTarget(grid, movement, edited.column(), editedRow);
        }
        if (!target) {
            endEdit(editor, movement == OtherMovement ? hint : QAbstractItemDelegate::NoHint);
            postEndOfEditing(this, movement, false);
            return;
        }
        auto [column, row] = *target;
        endEdit(editor, QAbstractItemDelegate::NoHint);
        postEndOfEditing(this, movement, true);
        if (movement == TabMovement && hooks)
            hooks->tableViewWillTabToColumnToRow(this, column, row, edited.column(), editedRow);
        if (row < 0 || row >= static_cast<int>(rows.size()) || column < 0 || column >= this->model()->columnCount())
            return;
        const QModelIndex next = rows[row].siblingAtColumn(column);
        this->selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        edit(next, Base::AllEditTriggers, nullptr);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // A key an editor of a cell let through is the editor's, not the list's: no hooks, no notification.
        if (QApplication::focusWidget() && QApplication::focusWidget() != this) {
            Base::keyPressEvent(event);
            return;
        }
        const QString characters = VELMListViewSupport::charactersForKey(event);
        const VELMListViewSupport::CurrentKeyEventScope current(event);
        bool consumed = false;
        const int key = event->key();
        if (const int edge = VELMListViewSupport::edgeRowKey(event)) {
            // The view's own Ctrl+Home and Ctrl+End move only the current cell, leaving the selection behind.
            const QItemSelection before = this->selectionModel() ? this->selectionModel()->selection() : QItemSelection();
            if (const int count = listRowCount(); count > 0)
                selectRowAlone(edge < 0 ? 0 : count - 1);
            if (this->selectionModel() && this->selectionModel()->selection() != before)
                userSelectionChanged();
            consumed = true;
        } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && hooks) {
            consumed = hooks->tableViewReturnKey(this).value_or(false);
        } else if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && hooks) {
            consumed = hooks->tableViewDeleteBackward(this).value_or(false);
        } else if (key == Qt::Key_Escape && this->window()->isFullScreen()) {
            this->window()->setWindowState(this->window()->windowState() & ~Qt::WindowFullScreen);
            consumed = true;
        } else if (event->matches(QKeySequence::Copy)) {
            // The kit's copy (the whole selected rows), not the view's copy of the current cell.
            copy();
            consumed = true;
        } else if (event->matches(QKeySequence::Paste)) {
            paste();
            consumed = true;
        } else if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && !event->isAutoRepeat()) {
            // A page less the header, smoothly; a held key pages the view's own way.
            QScrollBar* bar = this->verticalScrollBar();
            const int header = listHeader()->isVisible() ? listHeader()->height() : 0;
            const int step = bar->pageStep() > 0 && this->verticalScrollMode() == Base::ScrollPerItem
                ? bar->pageStep()
                : this->viewport()->height() - header;
            const int y = bar->value() + (key == Qt::Key_PageUp ? -step : step);
            VELMNSViewAdditions::smoothScrollToPoint(
                this, QPoint(this->horizontalScrollBar()->value(), std::clamp(y, bar->minimum(), bar->maximum())));
            consumed = true;
        }
        const QItemSelection before = this->selectionModel() ? this->selectionModel()->selection() : QItemSelection();
        if (!consumed)
            Base::keyPressEvent(event);
        else
            event->accept();
        if (this->selectionModel() && this->selectionModel()->selection() != before)
            userSelectionChanged();
        LWNotificationCenter::defaultCenter().postNotificationName(
            keyDownNotificationName(), this, { { QStringLiteral("characters"), characters } });
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (!this->isEnabled())
            return;
        if (event->button() == Qt::RightButton) {
            rightMousePress(event);
            return;
        }
        pressPoint = event->position().toPoint();
        const QItemSelection before = this->selectionModel() ? this->selectionModel()->selection() : QItemSelection();
        Base::mousePressEvent(event);
        if (this->selectionModel() && this->selectionModel()->selection() != before) {
            userSelectionChanged();
            if (hooks)
                hooks->tableViewSelectionDidChangeInResponseToUserInput(this);
        }
    }

    // A right press selects an unselected row alone (unless the delegate refuses it) and keeps a selection it falls
    // in, so the context menu that follows acts on what the user pointed at. Nothing while another window is modal
    // or a sheet covers this one.
    void rightMousePress(QMouseEvent* event)
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->window() != this->window())
            return;
        if (VELMWindow* kit = VELMWindow::forWindow(this->window()); kit && kit->attachedSheet())
            return;
        event->accept();
        const QModelIndex index = this->indexAt(event->position().toPoint());
        if (!index.isValid() || !this->selectionModel())
            return;
        const int row = listRowOfIndex(index);
        if (VELMListViewSupport::rowHasSelection(this->selectionModel(), index.row(), index.parent()))
            return;
        if (hooks && !hooks->tableViewShouldSelectRow(this, row).value_or(true))
            return;
        this->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        this->viewport()->repaint();
        userSelectionChanged();
        if (hooks)
            hooks->tableViewSelectionDidChangeInResponseToUserInput(this);
    }

    // The drop highlight for a drag at a point of the viewport, as the view itself would drop there.
    VELMListViewSupport::DropHighlight dropHighlightAt(const QPoint& position) const
    {
        using VELMListViewSupport::DropHighlight;
        DropHighlight highlight;
        const QModelIndex index = this->indexAt(position);
        if (!index.isValid()) {
            highlight.kind = DropHighlight::OnList;
            return highlight;
        }
        const QRect rect = this->visualRect(index);
        const int margin = std::clamp(qRound(rect.height() / 5.5), 2, 12);
        const int row = listRowOfIndex(index);
        enum { Above, Below, On } where = position.y() - rect.top() < margin ? Above
            : rect.bottom() - position.y() < margin                          ? Below
                                                                             : On;
        if (where == On && !(this->model()->flags(index) & Qt::ItemIsDropEnabled))
            where = position.y() < rect.center().y() ? Above : Below;
        if (where == On) {
            highlight.kind = DropHighlight::OnRow;
            highlight.row = row;
            return highlight;
        }
        highlight.kind = DropHighlight::BetweenRows;
        highlight.upper = where == Above ? row - 1 : row;
        highlight.lower = highlight.upper + 1;
        // Far enough in that the circle at the line's start shows, and a tree's level further.
        highlight.offset = 8 + levelOfIndex(index) * dropLevelIndentation();
        return highlight;
    }
    // How far a level of a tree indents the line between rows.
    virtual int dropLevelIndentation() const { return 0; }

    // The base view's drawing without its own drop line: the kit draws where a drag would drop (drawDropHighlight).
    // The line stays switched on otherwise, since the view decides with it which drops it accepts.
    void paintWithoutDropIndicator(QPaintEvent* event)
    {
        const bool shown = this->showDropIndicator();
        this->setDropIndicatorShown(false);
        Base::paintEvent(event);
        this->setDropIndicatorShown(shown);
    }

    // Draws the empty-list text, styled or plain, centred in the visible area.
    void drawEmptyText(QPainter& painter) const
    {
        if (emptyAttributed)
            VELMListViewSupport::drawEmptyString(painter, this->viewport()->rect(), emptyAttributed.get());
        else
            VELMListViewSupport::drawEmptyString(painter, this->viewport()->rect(), empty);
    }
    // Tells the delegate what is about to be drawn (the list's paint event calls it first).
    void willDrawRect(const QRect& rect)
    {
        if (hooks)
            hooks->tableViewWillDrawRect(this, rect);
    }

    // Draws the drop highlight over the rows (the list's paint event calls it last).
    void drawDropHighlight(QPainter& painter) const
    {
        using namespace VELMListViewSupport;
        if (drop.kind == DropHighlight::None)
            return;
        if (drop.kind == DropHighlight::OnList) {
            drawDropHighlightOnList(painter, QRectF(this->viewport()->rect()));
            return;
        }
        const std::vector<QModelIndex> rows = listRows();
        const int count = static_cast<int>(rows.size());
        const int width = std::min(this->viewport()->width(), listHeader()->length() - listHeader()->offset());
        const auto rowRect = [&](int row) {
            const QRect first = this->visualRect(rows[row]);
            return QRectF(0, first.top(), width, first.height());
        };
        if (drop.kind == DropHighlight::OnRow) {
            if (drop.row < 0 || drop.row >= count)
                return;
            const bool selected = this->selectionModel() && VELMListViewSupport::rowHasSelection(this->selectionModel(), rows[drop.row].row(), rows[drop.row].parent());
            const bool custom = hooks
                && hooks->tableViewCustomHighlightImageForRow(const_cast<VELMListView*>(this), drop.row).has_value();
            drawDropHighlightOnRow(painter, rowRect(drop.row), selected, custom);
            return;
        }
        QRectF across;
        double y = 0;
        if (drop.upper == -1 && drop.lower == 0) {
            across = QRectF(this->viewport()->rect()).adjusted(1, 1, -1, -1);
            y = across.top();
        } else if (drop.upper >= 0 && drop.upper < drop.lower && drop.lower < count) {
            across = rowRect(drop.lower).adjusted(1, 0, -1, 0);
            y = across.top();
        } else if (count > 0 && drop.upper == count - 1 && drop.lower == count) {
            across = rowRect(drop.upper).adjusted(1, 1, -1, -1);
            y = across.bottom();
        } else {
            return;
        }
        drawDropIndicatorLine(painter, across, y, drop.offset);
    }

    void dragMoveEvent(QDragMoveEvent* event) override
    {
        Base::dragMoveEvent(event);
        setDropHighlight(event->isAccepted() ? dropHighlightAt(event->position().toPoint()) : VELMListViewSupport::DropHighlight {});
    }
    void dragLeaveEvent(QDragLeaveEvent* event) override
    {
        Base::dragLeaveEvent(event);
        setDropHighlight({});
    }
    void dropEvent(QDropEvent* event) override
    {
        Base::dropEvent(event);
        setDropHighlight({});
    }
    void startDrag(Qt::DropActions supportedActions) override
    {
        QModelIndexList indexes;
        for (const QModelIndex& index : this->selectedIndexes()) {
            if (this->model()->flags(index) & Qt::ItemIsDragEnabled)
                indexes.append(index);
        }
        if (indexes.isEmpty())
            return;
        QMimeData* data = this->model()->mimeData(indexes);
        if (!data)
            return;
        // The picture is made with the preparation set, so the rows draw as they read; the drag's own event loop
        // then ends it on its first turn, and the rows being dragged show selected again while the drag is under way.
        setDragPrep(true);
        QPoint hotSpot;
        const QPixmap picture = dragImageForRows(indexes, hotSpot);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        if (!picture.isNull()) {
            drag->setPixmap(picture);
            drag->setHotSpot(hotSpot);
        }
        QTimer::singleShot(0, this, [this] { setDragPrep(false); });
        setDragPrep(false);
        if (hooks)
            hooks->tableViewBeganDragAt(this, QCursor::pos());
        Qt::DropAction fallback = Qt::IgnoreAction;
        if (this->defaultDropAction() != Qt::IgnoreAction && (supportedActions & this->defaultDropAction()))
            fallback = this->defaultDropAction();
        else if ((supportedActions & Qt::CopyAction) && this->dragDropMode() != Base::InternalMove)
            fallback = Qt::CopyAction;
        const QPointer<VELMListView> alive(this);
        const Qt::DropAction done = drag->exec(supportedActions, fallback);
        if (!alive)
            return;
        setDragPrep(false);
        // Moved elsewhere: the rows leave this list (an internal move only once it dropped here), as the base view does.
        if (done == Qt::MoveAction && (this->dragDropMode() != Base::InternalMove || drag->target() == this->viewport()))
            removeDraggedRows(indexes);
        if (hooks)
            hooks->tableViewEndedDragAt(this, QCursor::pos(), done);
    }

    // The picture of dragged rows: the model's when it draws one, otherwise the cells as they read, on nothing.
    QPixmap dragImageForRows(const QModelIndexList& indexes, QPoint& hotSpot)
    {
        QRect bounds;
        QList<QModelIndex> shown;
        for (const QModelIndex& index : indexes) {
            const QRect rect = this->visualRect(index);
            if (rect.isEmpty() || !rect.intersects(this->viewport()->rect()))
                continue;
            shown.append(index);
            bounds |= rect;
        }
        bounds &= this->viewport()->rect();
        hotSpot = pressPoint - bounds.topLeft();
        if (auto* source = dynamic_cast<VELMListDragImageSource*>(this->model())) {
            QModelIndexList rows;
            QList<int> columns;
            for (const QModelIndex& index : indexes) {
                const QModelIndex row = index.siblingAtColumn(0);
                if (!rows.contains(row))
                    rows.append(row);
                if (!columns.contains(index.column()))
                    columns.append(index.column());
            }
            std::sort(columns.begin(), columns.end());
            if (std::optional<QPixmap> answered = source->listViewDragImageForRows(this, rows, columns, hotSpot))
                return *answered;
        }
        if (bounds.isEmpty())
            return {};
        const qreal scale = this->devicePixelRatioF();
        QPixmap picture(bounds.size() * scale);
        picture.setDevicePixelRatio(scale);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        for (const QModelIndex& index : shown) {
            QStyleOptionViewItem option;
            this->initViewItemOption(&option);
            option.rect = this->visualRect(index).translated(-bounds.topLeft());
            option.state |= QStyle::State_Selected;
            this->itemDelegateForIndex(index)->paint(&painter, option, index);
        }
        return picture;
    }

    void removeDraggedRows(const QModelIndexList& indexes)
    {
        // A list that overwrites on drop keeps its rows and empties the moved cells.
        if (this->dragDropOverwriteMode()) {
            const QList<QPersistentModelIndex> cells(indexes.begin(), indexes.end());
            for (const QPersistentModelIndex& cell : cells) {
                if (cell.isValid())
                    this->model()->setItemData(cell, {});
            }
            return;
        }
        // Each parent's rows, removed from the bottom so the rows above keep their numbers.
        std::vector<QPersistentModelIndex> rows;
        for (const QModelIndex& index : indexes) {
            const QPersistentModelIndex row(index.siblingAtColumn(0));
            if (std::find(rows.begin(), rows.end(), row) == rows.end())
                rows.push_back(row);
        }
        std::sort(rows.begin(), rows.end(), [](const QPersistentModelIndex& a, const QPersistentModelIndex& b) { return a.row() > b.row(); });
        for (const QPersistentModelIndex& row : rows) {
            if (row.isValid())
                this->model()->removeRow(row.row(), row.parent());
        }
    }

    VELMTableViewDelegate* hooks = nullptr;
    uint32_t style = VELMHighlightDefault;
    // Identifiers of the columns hidden by the kit, which showColumnWithIdentifier brings back.
    QStringList hidden;

private:
    int columnForIdentifier(const QString& identifier) const
    {
        if (!this->model())
            return -1;
        for (int c = 0; c < this->model()->columnCount(); ++c) {
            if (this->model()->headerData(c, Qt::Horizontal).toString() == identifier)
                return c;
        }
        return -1;
    }

    // Ends the edit without the view moving on; an editor the kit opened over a read-only flag is closed by the kit.
    void endEdit(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
    {
        if (hookEdited.isValid() && this->indexWidget(hookEdited) == editor) {
            const QModelIndex index = hookEdited;
            hookEdited = QPersistentModelIndex();
            closedHookEditor = editor;
            this->closePersistentEditor(index);
            this->setFocus();
            return;
        }
        Base::closeEditor(editor, hint);
    }

    void setDragPrep(bool preparing)
    {
        if (dragPrep == preparing)
            return;
        dragPrep = preparing;
        this->setProperty("VELMInDragPrep", preparing);
        this->viewport()->update();
    }

    VELMListViewSupport::DropHighlight drop;
    bool dragPrep = false;
    // Where the last press was, in the viewport: the dragged picture hangs from it.
    QPoint pressPoint;
    int returnBehavior = 1;
    int copyStyle = 1;
    QString empty;
    std::shared_ptr<QTextDocument> emptyAttributed;
    QPersistentModelIndex hookEdited;
    QPointer<QWidget> closedHookEditor;
};
