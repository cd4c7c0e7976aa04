#pragma once

#include "interface/views/VELMListViewSupport.h"
#include "interface/views/VELMNSTableHeaderView.h"

#include <QList>
#include <QPointer>
#include <QTreeView>
#include <vector>

// The kit's tree list: the table view's editing navigation, hooks, key notification ("VELMOutlineViewKeyDownNotification"),
// smooth paging, empty text and selection drawing, for the visible rows of a tree; plus batch expand and collapse
// that keep the selection, default columns saved and restored, and copy that indents each row by its level.
class VELMOutlineView : public QTreeView, public VELMDataWidthMeasuring {
    Q_OBJECT
public:
    explicit VELMOutlineView(QWidget* parent = nullptr);

    static void setDefaultHighlightStyle(uint32_t style);
    static uint32_t defaultHighlightStyle();

    void setOutlineDelegate(VELMTableViewDelegate* delegate) { hooks = delegate; }
    uint32_t highlightStyle() const { return style; }
    void setHighlightStyle(uint32_t highlightStyle);
    bool highlightFollowsIndentation() const { return followsIndentation; }
    void setHighlightFollowsIndentation(bool follows);
    bool highlightsSelection() const { return highlights; }
    void setHighlightsSelection(bool flag);
    int returnKeyBehavior() const { return returnBehavior; }
    void setReturnKeyBehavior(int behavior) { returnBehavior = behavior; }
    int copyToClipboardStyle() const { return copyStyle; }
    void setCopyToClipboardStyle(int copyToClipboardStyle) { copyStyle = copyToClipboardStyle; }
    void setEmptyString(const QString& text);
    QString emptyString() const { return empty; }
    void setUsesAlternatingRowBackgroundColors(bool uses);

    // Visible rows, top to bottom.
    int numberOfRows() const;
    QModelIndex indexOfRow(int row, int column = 0) const;
    int rowOfIndex(const QModelIndex& index) const;
    int levelOfRow(int row) const;
    int levelOfIndex(const QModelIndex& index) const;
    bool isEditableAtColumnRow(int column, int row) const;
    bool isEditableAtIndex(int column, const QModelIndex& index) const;
    // Where the selection of a row starts, from the row's left edge.
    int selectionIndentOfRow(int row) const;
    int selectionIndentOfIndex(const QModelIndex& index) const;

    // Expands or collapses the rows (visible row numbers) in one go; the selection stays as it was.
    void batchExpandOrCollapse(bool expand, const QList<int>& rows);
    bool isBatchExpandingOrCollapsing() const { return batchRunning; }

    // Column identifiers are the model's horizontal header texts.
    void hideColumnWithIdentifier(const QString& identifier);
    void showColumnWithIdentifier(const QString& identifier);
    // The columns' order, widths and shown state, saved and restored; restoring without a saved set does nothing.
    void saveDefaultTableColumns();
    void restoreDefaultTableColumns();
    bool hasDefaultTableColumns() const { return !defaults.empty(); }

    QString stringFromSelection() const;
    void copy();

    void setMeasuringTableColumnDataWidths(bool measuring) override;
    // Starts editing a cell; only a cell the editability test allows, in a window on screen.
    using QTreeView::edit;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

Q_SIGNALS:
    void userDidChangeSelection();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int columnForIdentifier(const QString& identifier) const;
    std::vector<QModelIndex> visibleRows() const;

    struct SavedColumn {
        int logical;
        int width;
        bool shown;
    };
    VELMTableViewDelegate* hooks = nullptr;
    uint32_t style;
    bool followsIndentation = true;
    bool highlights = true;
    int returnBehavior = 1;
    int copyStyle = 1;
    QString empty;
    bool alternating = false;
    bool batchRunning = false;
    QStringList hidden;
    std::vector<SavedColumn> defaults;
    QPersistentModelIndex hookEdited;
    QPointer<QWidget> closedHookEditor;
};
