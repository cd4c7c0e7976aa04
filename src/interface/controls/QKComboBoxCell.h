#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVariant>

#include <functional>
#include <optional>

class QFrame;
class QMouseEvent;
class QTableView;
class QKComboBoxCell;
class QKComboBoxListModel;

// Four zero-width spaces at the end of an item's text: the item is listed like any other but can never be chosen
// (the register's group headers).
inline const QString QKDisabledItemMarker = QStringLiteral("\u200B\u200B\u200B\u200B");
bool isDisabledInComboBoxes(const QString& text);
// Strings (and anything convertible to one) are tested by their text; any other value counts as enabled.
bool isDisabledInComboBoxes(const QVariant& item);

// The part of `item` after `typed` when `typed` starts it (ignoring case); a null string when it does not.
QString QKCompletionRest(const QString& typed, const QString& item);

// The completion of `typed` against items walked in order (count items, the text of each from itemAt): typed
// followed by the rest of the first item it starts (ignoring case); a null string when none does or typed is empty.
QString QKCompletionInItems(const QString& typed, int count, const std::function<QString(int)>& itemAt);
// The spelling of the items for `text`: the last item equal to it ignoring case; a null string when none is.
QString QKItemSpelling(const QString& text, int count, const std::function<QString(int)>& itemAt);

// Where the list rows draw their highlight text in bold: the first occurrence anywhere, ignoring case; {-1, 0} when
// none (or when the row is a disabled header).
std::pair<qsizetype, qsizetype> QKComboBoxHighlightRange(const QString& rowText, const QString& highlight);

// The items of a combo box when it does not hold them itself. Every hook is optional: an empty optional means the
// source does not answer it.
class QKComboBoxCellDataSource {
public:
    virtual ~QKComboBoxCellDataSource() = default;
    virtual std::optional<int> numberOfItemsInComboBoxCell(QKComboBoxCell*) { return std::nullopt; }
    virtual std::optional<QVariant> objectValueForItemAtIndex(QKComboBoxCell*, int) { return std::nullopt; }
    // The source's own completion: a null string for "none".
    virtual std::optional<QString> completedString(QKComboBoxCell*, const QString&) { return std::nullopt; }
    // −1 for not found.
    virtual std::optional<int> indexOfItemWithStringValue(QKComboBoxCell*, const QString&) { return std::nullopt; }
    virtual std::optional<int> indentationForItemAtIndex(QKComboBoxCell*, int) { return std::nullopt; }
};

class QKComboBoxCellDelegate {
public:
    virtual ~QKComboBoxCellDelegate() = default;
    // Not answered: the list opens.
    virtual std::optional<bool> comboBoxCellShouldAutomaticallyPopUp(QKComboBoxCell*) { return std::nullopt; }
    // Not answered: the list stays.
    virtual std::optional<bool> comboBoxCellShouldAutomaticallyDismiss(QKComboBoxCell*) { return std::nullopt; }
    virtual void comboBoxCellWillPopUp(QKComboBoxCell*) { }
    // True when the delegate scrolled the list itself (the register centres the row).
    virtual bool comboBoxCellScrollItemAtIndexToTop(QKComboBoxCell*, int) { return false; }
};

// The list rows: the highlight text in bold and the data source's indentation.
class QKComboBoxListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit QKComboBoxListDelegate(QKComboBoxCell* cell);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QKComboBoxCell* cell;
};

// The completing combo box of the sheets and editable lists: a text field completing typed text against its items,
// with a list that opens by itself while the user types, scrolls to the best match, widens to its items and stays
// on screen, and never selects a disabled item. The register's subclass overrides the virtual hooks.
class QKComboBoxCell : public QLineEdit {
    Q_OBJECT
public:
    // How a selection came about: typing and clicks in the field keep the user's capitalisation.
    enum class SelectionCause { Typing, ReturnKey, ListClick, Program };

    explicit QKComboBoxCell(QWidget* parent = nullptr);
    ~QKComboBoxCell() override;

    // Items held by the box itself (used when no data source is in use).
    void setObjectValues(const QVariantList& values);
    void setStringItems(const QStringList& items);
    QVariantList objectValues() const { return items; }
    void setUsesDataSource(bool flag) { usesSource = flag; }
    bool usesDataSource() const { return usesSource; }
    void setDataSource(QKComboBoxCellDataSource* source) { dataSourceObject = source; }
    QKComboBoxCellDataSource* dataSource() const { return dataSourceObject; }
    void setDelegate(QKComboBoxCellDelegate* d) { delegateObject = d; }
    QKComboBoxCellDelegate* delegate() const { return delegateObject; }

    void setCompletes(bool flag) { completes = flag; }
    bool completesText() const { return completes; }
    void setAutomaticallyPopsUp(bool flag) { autoPopUp = flag; }
    bool automaticallyPopsUp() const { return autoPopUp; }
    void setSubstringToHighlight(const QString& text);
    QString substringToHighlight() const { return highlight; }
    void setPreserveCaseAfterSelectingItem(bool flag) { preserveCase = flag; }
    bool preserveCaseAfterSelectingItem() const { return preserveCase; }
    void setViewMode(int mode);
    int viewMode() const { return mode_; }
    bool isInTableMode() const;
    // Where the text line is laid out: in table mode one centred line that leaves 20 points at the right, where a
    // click opens or closes the list.
    QRect titleRect() const;
    void setReloadOnNextPopUp(bool flag) { reloadNext = flag; }
    bool reloadOnNextPopUp() const { return reloadNext; }
    void setNumberOfVisibleItems(int count) { visibleItems = count; }
    int numberOfVisibleItems() const { return visibleItems; }

    int numberOfItems() const;
    QVariant itemObjectValueAtIndex(int index) const;
    QString itemStringAtIndex(int index) const;
    int indentationForItem(int index) const;

    // The completion of the typed text; a null string for none.
    virtual QString completedString(const QString& typed) const;
    virtual bool shouldSelectItemAtIndex(int index) const;
    virtual void selectItemAtIndex(int index, SelectionCause cause = SelectionCause::Program);
    int indexOfSelectedItem() const { return selectedIndex; }
    virtual void reloadData();
    virtual void doTableViewMagic();
    virtual void setMenuVisible(bool visible);
    bool menuIsVisible() const { return menuVisible; }
    // Whether the list shows now.
    bool editorListIsShowing() const;
    bool isPoppingUp() const { return poppingUp; }
    // Opens the list as when the user typed; nothing when it shows already.
    void popUp();
    void closeList();
    // Closes the list and takes the matching item's spelling.
    virtual void endEditing();
    // Puts text in the box for the person (a category proposed by the payee just left). Coming as the box takes the
    // keys, by Tab or by a click, it is selected whole, as a completion is: the click was aimed at a box that did not
    // show it yet, so it leaves the text selected rather than putting the caret into it, and what is typed next
    // replaces it.
    void setProposedText(const QString& text);
    virtual void scrollItemAtIndexToTop(int index);

    QTableView* tableView() const { return listTable; }
    QFrame* listWindow() const { return listFrame; }
    int initialTableViewWindowWidth() const { return initialWidth; }
    int tableViewWindowWidth() const { return widenedWidth; }
    int clickedItemIndex() const { return clickedItem; }
    // The row shown at the top of the list (what the kit last scrolled there).
    int topItemIndex() const;

Q_SIGNALS:
    // An item was chosen from the list by click, Return or arrows.
    void itemSelected(int index);

protected:
    virtual void textDidChange();
    // Escape with the list closed, just after typing closed it (nothing in it matched any more): the person saw the
    // list go as they typed, and their Escape is the list's, which keeps the typing. Answers whether it was taken so;
    // a further Escape is the field's own.
    bool takeEscapeForListClosedByTyping(QKeyEvent* event);
    // A click in the list; disabled rows are ignored.
    virtual void tableViewAction(int row);
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int nextEnabledRow(int from, int step) const;
    void applyCaseKeeping(const QString& saved);
    void showListWindow();
    // Whether a click in the list's window falls on no item it may choose.
    bool isClickOnNoItem(QMouseEvent* event) const;
    void updateTitleLayout();

    QVariantList items;
    bool usesSource = false;
    QKComboBoxCellDataSource* dataSourceObject = nullptr;
    QKComboBoxCellDelegate* delegateObject = nullptr;
    bool completes = true;
    bool autoPopUp = false;
    QString highlight;
    bool preserveCase = true;
    int mode_ = 0;
    bool reloadNext = false;
    int visibleItems = 10;

    QFrame* listFrame = nullptr;
    QTableView* listTable = nullptr;
    QKComboBoxListModel* listModel = nullptr;
    bool tableViewResized = false;
    bool doingMagic = false;
    int initialWidth = 0;
    int widenedWidth = 0;
    bool poppingUp = false;
    bool menuVisible = false;
    int clickedItem = -1;
    int selectedIndex = -1;
    bool typingKey = false;
    bool typingOpens = false;
    // The text as the person's keys last left it, when no completion or item added to it: a spelling typed whole is
    // kept at the end of editing even where an item differs from it in letter case alone. Null otherwise.
    QString typedText;
    // The text as it was when the list opened, or as typing since left it: Escape in the open list puts it back, so
    // that only looking through the list changes nothing.
    QString textBeforeList;
    // The list closed itself as the person typed, and no Escape, new edit or opening of the list has come since.
    bool listClosedByTyping = false;
    // A proposed text came as the box took the keys: the click that gave them is awaited, then held until let go,
    // and leaves the selection alone.
    enum class ProposalClick { None, Awaited, Held };
    ProposalClick proposalClick = ProposalClick::None;
};
