#pragma once

#include "interface/views/VELMListViewSupport.h"
#include "interface/views/VELMNSTableHeaderView.h"

#include <QList>
#include <QPointer>
#include <QTableView>

// The kit's flat list: editing moves with Return (down the column), Tab and Backtab (cell by cell), wrapping; the
// delegate decides which cells may be edited and may rewrite a Tab's target; Return and Delete go to the delegate
// first; every key press posts "VELMTableViewKeyDownNotification"; Page Up and Down scroll smoothly; columns can be
// hidden and shown again; a text shows while the list is empty; the selection is drawn the kit's way.
class VELMTableView : public QTableView, public VELMDataWidthMeasuring {
    Q_OBJECT
public:
    explicit VELMTableView(QWidget* parent = nullptr);

    static void setDefaultHighlightStyle(uint32_t style);
    static uint32_t defaultHighlightStyle();

    void setTableDelegate(VELMTableViewDelegate* delegate) { hooks = delegate; }
    VELMTableViewDelegate* tableDelegate() const { return hooks; }
    uint32_t highlightStyle() const { return style; }
    void setHighlightStyle(uint32_t highlightStyle);
    int returnKeyBehavior() const { return returnBehavior; }
    void setReturnKeyBehavior(int behavior) { returnBehavior = behavior; }
    int copyToClipboardStyle() const { return copyStyle; }
    void setCopyToClipboardStyle(int copyToClipboardStyle) { copyStyle = copyToClipboardStyle; }
    QString emptyString() const { return empty; }
    void setEmptyString(const QString& text);
    void setUsesAlternatingRowBackgroundColors(bool uses);
    bool usesAlternatingRowBackgroundColors() const { return alternating; }
    void setAlternatingRowBackgroundColors(const QColor& even, const QColor& odd);
    std::pair<QColor, QColor> alternatingRowBackgroundColors() const { return { evenColour, oddColour }; }

    bool isEditableAtColumnRow(int column, int row) const;
    // Column identifiers are the model's horizontal header texts.
    void hideColumnWithIdentifier(const QString& identifier);
    void showColumnWithIdentifier(const QString& identifier);
    QStringList hiddenTableColumns() const { return hidden; }
    QString stringFromSelection() const;
    void copy();

    void setMeasuringTableColumnDataWidths(bool measuring) override;
    // Starts editing a cell; only a cell the editability test allows, in a window on screen.
    using QTableView::edit;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

Q_SIGNALS:
    void userDidChangeSelection();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void paintEvent(QPaintEvent* event) override;
    void initViewItemOption(QStyleOptionViewItem* option) const override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int columnForIdentifier(const QString& identifier) const;

    VELMTableViewDelegate* hooks = nullptr;
    uint32_t style;
    int returnBehavior = 1;
    int copyStyle = 1;
    QString empty;
    bool alternating = false;
    QColor evenColour, oddColour;
    QStringList hidden;
    QPersistentModelIndex hookEdited;
    QPointer<QWidget> closedHookEditor;
};
