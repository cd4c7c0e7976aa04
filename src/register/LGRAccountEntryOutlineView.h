#pragma once

#include "interface/views/VELMOutlineView.h"
#include "model/LGRAccountEntry.h"

#include <QColor>
#include <QPalette>
#include <QPointer>
#include <utility>

class LGRAccount;
class LGRAccountEntryOutlineViewController;
class LGRAccountsDocumentController;
class QMimeData;

// The outline view of the register's entry lists: void entries struck through; an expanded entry selected and
// deselected as one group with its split rows; the arrow keys move from entry to entry; Ctrl+T selects today's
// entry; Copy and Paste move entries through the clipboard.
class LGRAccountEntryOutlineView : public VELMOutlineView {
    Q_OBJECT
public:
    explicit LGRAccountEntryOutlineView(QWidget* parent = nullptr);

    void setListController(LGRAccountEntryOutlineViewController* controller);
    LGRAccountEntryOutlineViewController* listController() const;
    void setAccount(LGRAccount* account) { m_account = account; }
    LGRAccount* account() const { return m_account; }
    // The window controller that receives Paste (the account's document's register window).
    void setDocumentController(LGRAccountsDocumentController* controller) { m_documentController = controller; }
    bool canCopy() const { return m_canCopy; }
    void setCanCopy(bool value) { m_canCopy = value; }
    bool canPaste() const { return m_canPaste; }
    void setCanPaste(bool value) { m_canPaste = value; }
    bool copyWithBaseCurrencyConversion() const { return m_copyWithBaseCurrencyConversion; }
    void setCopyWithBaseCurrencyConversion(bool value) { m_copyWithBaseCurrencyConversion = value; }
    // Whether one dropped import file is taken (the entries and reconcile lists); entries are never dropped.
    void setAcceptsFileDrops(bool accepts) { m_acceptsFileDrops = accepts; }
    bool allowsEmptySelection() const { return m_allowsEmptySelection; }
    void setAllowsEmptySelection(bool value) { m_allowsEmptySelection = value; }

    // The shown rows, counted and found through the list (the kit's forms walk the whole tree).
    int shownRowCount() const;
    QModelIndex rowIndex(int row, int column = 0) const;
    int listRowCount() const override { return shownRowCount(); }
    int listRowOfIndex(const QModelIndex& index) const override;

    // Selects the rows widened to whole groups; clicked is the row of the click that led here, or -1.
    void selectRowIndexes(QList<int> rows, bool extend, int clicked = -1);
    void selectRow(int row, bool extend) { selectRowIndexes({ row }, extend); }
    void deselectRow(int row);
    QList<int> selectedRowList() const;
    bool isRowSelected(int row) const;
    void selectFirstEntryWithTodaysDate();
    // The row the last mouse press hit and the column identifier it hit; -1 and empty text without a click.
    int clickedRow() const { return m_clickedRow; }
    QString clickedColumnIdentifier() const { return m_clickedColumn; }
    void forgetClick()
    {
        m_clickedRow = -1;
        m_clickedColumn.clear();
    }
    // Whether the entry of that row is shown expanded.
    bool rowIsExpandedEntry(int row) const;
    // The first row and the row count of the group the row belongs to (an expanded entry with its split rows); the
    // row alone otherwise.
    std::pair<int, int> groupOfRow(int row) const;

    // Whether an edit command applies here: "copy", "paste", "selectAll", or the item of tag 33 (only while no
    // sheet or modal window is up); anything else never.
    // The application's Edit menu asks the focused list through this.
    Q_INVOKABLE bool validateCommand(const QString& command, int tag = -1) const;
    void copySelectedEntries();
    void pasteEntries();
    bool validatePasteboardData() const;
    bool canValidateCopy() const;

    // A selected split line's highlight: filled, outlined on three sides while the group goes on below, the last line
    // with rounded bottom corners and outlined all round, so that the entry's lines read as one block.
    static QImage splitLineHighlight(const QSize& row, bool continues, const QColor& fill, const QColor& outline);
    // The fill of that highlight while the list has the keys: the selection colour, less saturated and brighter.
    static QColor splitLineHighlightFill(const QColor& selection);
    // That highlight for a row of this list in its present colours; none for an entry row.
    std::optional<QImage> splitLineHighlightImage(int row) const;

    // The register's lists are ruled: grid lines between rows and columns in the preferences' list grid colour, rows
    // alternating between the preferences' two row colours (plain rows when fewer are kept), both carried on below
    // the last row to the bottom of the list. Taken again on every change of the preferences.
    void applyListColours();
    QColor gridColour() const { return m_grid; }
    // The two row colours while rows alternate.
    std::pair<QColor, QColor> alternatingRowBackgroundColors() const;

Q_SIGNALS:
    // The user moved the selection with the keys (the delegate's outlineViewUserDidChangeSelection:).
    void userMovedSelection();

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The delegate's picture, else a split line's.
    std::optional<QImage> customHighlightImageForRow(int row) const override;
    QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex& index, const QEvent* event = nullptr) const override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The height of the empty rows ruled below the last one.
    virtual int fillerRowHeight() const;
    void keyPressEvent(QKeyEvent* event) override;
    // Ctrl+Home and Ctrl+End: the first or last row's whole group, as the arrows select it.
    void selectRowAlone(int row) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool moveByEntry(bool down, bool extend);
    void drawColumnLines(QPainter& painter, int top, int bottom) const;

    QPointer<LGRAccountEntryOutlineViewController> m_controller;
    LGRAccount* m_account = nullptr;
    LGRAccountsDocumentController* m_documentController = nullptr;
    bool m_canCopy = false;
    bool m_canPaste = false;
    bool m_copyWithBaseCurrencyConversion = false;
    bool m_allowsEmptySelection = false;
    bool m_acceptsFileDrops = false;
    int m_clickedRow = -1;
    // The row of a click on a chosen group that the release narrows to that row's group, not to the row.
    mutable int m_releaseChoosesGroupOf = -1;
    QString m_clickedColumn;
    QColor m_grid;
    QPalette m_plainPalette;
};
