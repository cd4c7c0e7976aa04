#include "interface/controls/QKComboBoxCell.h"
#include "interface/controls/QKTableModeText.h"

#include "interface/views/QKNSAttributedStringAdditions.h"
#include "interface/views/VELMNSTableHeaderView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOption>
#include <QTableView>
#include <QVBoxLayout>

#include <limits>
#include <utility>

#include <algorithm>

bool isDisabledInComboBoxes(const QString& text)
{
    return text.endsWith(QKDisabledItemMarker);
}

bool isDisabledInComboBoxes(const QVariant& item)
{
    if (item.typeId() == QMetaType::QString || item.typeId() == QMetaType::QByteArray)
        return isDisabledInComboBoxes(item.toString());
    return false;
}

QString QKCompletionRest(const QString& typed, const QString& item)
{
    if (typed.isEmpty() || !item.startsWith(typed, Qt::CaseInsensitive))
        return QString();
    QString rest = item.mid(typed.size());
    if (rest.isNull())
        rest = QStringLiteral("");
    return rest;
}

QString QKCompletionInItems(const QString& typed, int count, const std::function<QString(int)>& itemAt)
{
    if (typed.isEmpty())
        return QString();
    for (int i = 0; i < count; ++i) {
        const QString rest = QKCompletionRest(typed, itemAt(i));
        if (!rest.isNull())
            return typed + rest;
    }
    return QString();
}

QString QKItemSpelling(const QString& text, int count, const std::function<QString(int)>& itemAt)
{
    QString spelling;
    for (int i = 0; i < count; ++i) {
        const QString candidate = itemAt(i);
        if (candidate.compare(text, Qt::CaseInsensitive) == 0)
            spelling = candidate; // the last equal item wins
    }
    return spelling;
}

std::pair<qsizetype, qsizetype> QKComboBoxHighlightRange(const QString& rowText, const QString& highlight)
{
    if (highlight.isEmpty() || isDisabledInComboBoxes(rowText))
        return {-1, 0};
    const qsizetype at = rowText.indexOf(highlight, 0, Qt::CaseInsensitive);
    return at < 0 ? std::pair<qsizetype, qsizetype>{-1, 0} : std::pair<qsizetype, qsizetype>{at, highlight.size()};
}

namespace {

QString itemText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        return value.toString();
    return value.canConvert<QString>() && value.typeId() != QMetaType::QVariantMap
            && value.typeId() != QMetaType::QVariantList
        ? value.toString()
        : QString();
}

} // namespace

// The list's rows as the combo box answers them; disabled rows cannot be selected by the view.
class QKComboBoxListModel : public QAbstractTableModel {
public:
    explicit QKComboBoxListModel(QKComboBoxCell* cell) : QAbstractTableModel(cell), cell(cell) { }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : cell->numberOfItems(); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return cell->itemStringAtIndex(index.row());
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!cell->shouldSelectItemAtIndex(index.row()))
            return Qt::ItemIsEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
    void reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    QKComboBoxCell* cell;
};

QKComboBoxListDelegate::QKComboBoxListDelegate(QKComboBoxCell* cell) : QStyledItemDelegate(cell), cell(cell) { }

void QKComboBoxListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    const auto [at, length] = QKComboBoxHighlightRange(text, cell->substringToHighlight());
    const int indent = cell->indentationForItem(index.row());
    if (at < 0 && indent == 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    opt.text = text;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(margin + indent, 0, -margin, 0);
    painter->save();
    const bool selected = opt.state & QStyle::State_Selected;
    painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QFont plain = opt.font;
    const QFont bold = QKBoldFontCache::cachedBoldFontForFont(plain);
    const QString parts[3] = {at < 0 ? text : text.left(at), at < 0 ? QString() : text.mid(at, length),
        at < 0 ? QString() : text.mid(at + length)};
    for (int i = 0; i < 3; ++i) {
        if (parts[i].isEmpty())
            continue;
        const QFont& font = i == 1 ? bold : plain;
        painter->setFont(font);
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, parts[i]);
        r.setLeft(r.left() + qCeil(QFontMetricsF(font).horizontalAdvance(parts[i])));
    }
    painter->restore();
}

QSize QKComboBoxListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    const auto [at, length] = QKComboBoxHighlightRange(text, cell->substringToHighlight());
    if (at >= 0) {
        const QString match = text.mid(at, length);
        const QFont bold = QKBoldFontCache::cachedBoldFontForFont(option.font);
        size.rwidth() += qCeil(QFontMetricsF(bold).horizontalAdvance(match)
            - QFontMetricsF(option.font).horizontalAdvance(match));
    }
    return size;
}

QKComboBoxCell::QKComboBoxCell(QWidget* parent) : QLineEdit(parent)
{
    // The texts these cells edit are kept whole, however long: a line field's own limit would cut them unseen.
    setMaxLength(std::numeric_limits<int>::max());
    // Out of the window manager's hands (where there is one): it places the list where the box asks, at once, and
    // never gives it the keyboard, not even for a click on it.
    listFrame = new QFrame(this,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
    listFrame->setAttribute(Qt::WA_ShowWithoutActivating);
    listFrame->setFrameShape(QFrame::Box);
    listFrame->setLineWidth(1);
    listFrame->setObjectName(QStringLiteral("QKComboBoxListWindow"));
    auto* layout = new QVBoxLayout(listFrame);
    layout->setContentsMargins(1, 1, 1, 1);
    listTable = new QTableView(listFrame);
    listTable->setFocusPolicy(Qt::NoFocus);
    listTable->horizontalHeader()->hide();
    listTable->verticalHeader()->hide();
    listTable->horizontalHeader()->setStretchLastSection(true);
    listTable->setShowGrid(false);
    listTable->setFrameShape(QFrame::NoFrame);
    listTable->setSelectionMode(QAbstractItemView::SingleSelection);
    listTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    listTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    listTable->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // The list's window never becomes the active one: its highlighted row keeps the active colours.
    QPalette colours = listTable->palette();
    for (const QPalette::ColorRole role : { QPalette::Highlight, QPalette::HighlightedText })
        colours.setBrush(QPalette::Inactive, role, colours.brush(QPalette::Active, role));
    listTable->setPalette(colours);
    listModel = new QKComboBoxListModel(this);
    listTable->setModel(listModel);
    listTable->setItemDelegate(new QKComboBoxListDelegate(this));
    layout->addWidget(listTable);
    listFrame->installEventFilter(this);
    listTable->viewport()->installEventFilter(this);
    connect(listTable, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
        if (shouldSelectItemAtIndex(index.row()))
            clickedItem = index.row();
    });
    connect(listTable, &QAbstractItemView::clicked, this,
        [this](const QModelIndex& index) { tableViewAction(index.row()); });
    connect(this, &QLineEdit::textEdited, this, [this] {
        // Pasted or composed text: no key opens the list, but the list still follows the text.
        if (!typingKey)
            textDidChange();
    });
}

QKComboBoxCell::~QKComboBoxCell() = default;

void QKComboBoxCell::setObjectValues(const QVariantList& values)
{
    items = values;
    reloadData();
}

void QKComboBoxCell::setStringItems(const QStringList& strings)
{
    QVariantList values;
    values.reserve(strings.size());
    for (const QString& s : strings)
        values.append(s);
    setObjectValues(values);
}

void QKComboBoxCell::setSubstringToHighlight(const QString& text)
{
    highlight = text;
    listTable->viewport()->update();
}

int QKComboBoxCell::numberOfItems() const
{
    if (!usesSource)
        return static_cast<int>(items.size());
    if (!dataSourceObject)
        return 0;
    return std::max(0, dataSourceObject->numberOfItemsInComboBoxCell(const_cast<QKComboBoxCell*>(this)).value_or(0));
}

QVariant QKComboBoxCell::itemObjectValueAtIndex(int index) const
{
    if (!usesSource)
        return index >= 0 && index < items.size() ? items.at(index) : QVariant();
    if (!dataSourceObject || index < 0)
        return {};
    return dataSourceObject->objectValueForItemAtIndex(const_cast<QKComboBoxCell*>(this), index).value_or(QVariant());
}

QString QKComboBoxCell::itemStringAtIndex(int index) const
{
    return itemText(itemObjectValueAtIndex(index));
}

int QKComboBoxCell::indentationForItem(int index) const
{
    if (!usesSource || !dataSourceObject)
        return 0;
    return dataSourceObject->indentationForItemAtIndex(const_cast<QKComboBoxCell*>(this), index).value_or(0);
}

QString QKComboBoxCell::completedString(const QString& typed) const
{
    if (typed.isEmpty())
        return QString();
    auto* self = const_cast<QKComboBoxCell*>(this);
    if (!usesSource)
        return QKCompletionInItems(typed, static_cast<int>(items.size()), [this](int i) { return itemText(items.at(i)); });
    if (!dataSourceObject)
        return QString();
    const std::optional<int> count = dataSourceObject->numberOfItemsInComboBoxCell(self);
    if (!count)
        return QString();
    if (const std::optional<QString> own = dataSourceObject->completedString(self, typed)) {
        const QString rest = own->isNull() ? QString() : QKCompletionRest(typed, *own);
        return rest.isNull() ? QString() : typed + rest;
    }
    // A source that cannot give an item ends the walk with no completion.
    bool answered = true;
    const QString completion = QKCompletionInItems(typed, *count, [&](int i) {
        const std::optional<QVariant> item = answered ? dataSourceObject->objectValueForItemAtIndex(self, i) : std::nullopt;
        answered = answered && item.has_value();
        return answered ? itemText(*item) : QString();
    });
    return answered ? completion : QString();
}

bool QKComboBoxCell::shouldSelectItemAtIndex(int index) const
{
    if (index < 0 || index >= numberOfItems())
        return false;
    return !isDisabledInComboBoxes(itemObjectValueAtIndex(index));
}

void QKComboBoxCell::applyCaseKeeping(const QString& saved)
{
    const QString now = text();
    if (now.compare(saved, Qt::CaseInsensitive) == 0) {
        if (now != saved)
            setText(saved);
        return;
    }
    const QString rest = QKCompletionRest(saved, now);
    if (!rest.isNull())
        setText(saved + rest);
}

void QKComboBoxCell::selectItemAtIndex(int index, SelectionCause cause)
{
    if (!shouldSelectItemAtIndex(index))
        return;
    const QString saved = text();
    selectedIndex = index;
    setText(itemStringAtIndex(index));
    // The view hears of the selection (it repaints the highlighted row); nothing else listens to the list's model.
    listTable->selectionModel()->setCurrentIndex(
        listModel->index(index, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (cause == SelectionCause::Typing)
        applyCaseKeeping(saved);
    if (cause == SelectionCause::ReturnKey)
        selectAll();
}

void QKComboBoxCell::reloadData()
{
    listModel->reset();
    selectedIndex = -1;
    if (listFrame->isVisible())
        doTableViewMagic();
}

void QKComboBoxCell::scrollItemAtIndexToTop(int index)
{
    if (delegateObject && delegateObject->comboBoxCellScrollItemAtIndexToTop(this, index))
        return;
    if (index >= 0 && index < listModel->rowCount(QModelIndex()))
        listTable->scrollTo(listModel->index(index, 0), QAbstractItemView::PositionAtTop);
}

int QKComboBoxCell::topItemIndex() const
{
    return listTable->rowAt(0);
}

void QKComboBoxCell::setMenuVisible(bool visible)
{
    menuVisible = visible;
}

void QKComboBoxCell::showListWindow()
{
    const int rows = std::clamp(numberOfItems(), 1, std::max(1, visibleItems));
    const int frame = listFrame->contentsMargins().top() + listFrame->contentsMargins().bottom()
        + listFrame->layout()->contentsMargins().top() + listFrame->layout()->contentsMargins().bottom();
    const int height = rows * listTable->verticalHeader()->defaultSectionSize() + frame;
    const QPoint origin = mapToGlobal(QPoint(0, this->height()));
    listFrame->setGeometry(origin.x(), origin.y(), width(), height);
    listFrame->show();
    setMenuVisible(true);
    // The platform's list asks for its rows once shown: that is when the window is widened, once per opening.
    if (!tableViewResized && !doingMagic) {
        initialWidth = listFrame->width();
        doTableViewMagic();
        widenedWidth = listFrame->width();
        tableViewResized = true;
    }
}

void QKComboBoxCell::doTableViewMagic()
{
    if (!listTable)
        return;
    doingMagic = true;
    listTable->ensurePolished();
    int width = 2 * listTable->x() + qCeil(VELMNSTableColumnAdditions::dataWidth(listTable, 0))
        + 2 * listFrame->lineWidth();
    if (numberOfItems() > visibleItems)
        width += listTable->verticalScrollBar()->sizeHint().width();
    width = std::max(width, initialWidth);
    if (usesSource && dataSourceObject) {
        int largest = 0;
        const int count = numberOfItems();
        for (int i = 0; i < count; ++i) {
            const std::optional<int> indent = dataSourceObject->indentationForItemAtIndex(this, i);
            if (!indent)
                break;
            largest = std::max(largest, *indent);
        }
        width += largest;
    }
    QPoint origin = listFrame->pos();
    for (QScreen* screen : QGuiApplication::screens()) {
        if (!screen->geometry().contains(origin))
            continue;
        const QRect visible = screen->availableGeometry();
        const int excess = origin.x() + width - (visible.x() + visible.width());
        if (excess > 0)
            origin.rx() -= excess;
        break;
    }
    listFrame->setGeometry(QRect(origin, QSize(width, listFrame->height())));
    listFrame->update();
    doingMagic = false;
}

void QKComboBoxCell::popUp()
{
    if (listFrame->isVisible())
        return;
    if (delegateObject)
        delegateObject->comboBoxCellWillPopUp(this);
    if (reloadNext) {
        reloadData();
        reloadNext = false;
    }
    tableViewResized = false;
    clickedItem = -1;
    listClosedByTyping = false;
    const QString saved = text();
    textBeforeList = saved;
    showListWindow();
    // An empty text matches no item: the list opens at its top and the box stays empty until an item is chosen.
    if (usesSource && dataSourceObject && !text().isEmpty()) {
        const QString current = text();
        const std::optional<QString> own = dataSourceObject->completedString(this, current);
        const QString key = own && !own->isEmpty() ? *own : current;
        if (const std::optional<int> index = dataSourceObject->indexOfItemWithStringValue(this, key)) {
            if (*index < 0) {
                if (dataSourceObject->numberOfItemsInComboBoxCell(this).value_or(0) > 0)
                    scrollItemAtIndexToTop(0);
            } else {
                scrollItemAtIndexToTop(delegateObject ? std::max(0, *index - 1) : *index);
                const int start = hasSelectedText() ? selectionStart() : cursorPosition();
                selectItemAtIndex(*index, typingOpens ? SelectionCause::Typing : SelectionCause::Program);
                // The typed part stays unselected, the completed rest selected.
                if (hasFocus() && cursorPosition() > start)
                    setSelection(start, static_cast<int>(text().size()) - start);
            }
        }
    } else if (text().isEmpty() && numberOfItems() > 0) {
        scrollItemAtIndexToTop(0);
    }
    // Case keeping: the user's capitalisation of the part they typed wins over the item's.
    const int start = hasSelectedText() ? selectionStart() : -1;
    const QString now = text();
    applyCaseKeeping(saved);
    if (start >= 0 && text().size() == now.size())
        setSelection(start, static_cast<int>(text().size()) - start);
    poppingUp = false;
}

void QKComboBoxCell::closeList()
{
    if (listFrame->isVisible())
        listFrame->hide();
    poppingUp = false;
    if (menuVisible)
        setMenuVisible(false);
}

void QKComboBoxCell::endEditing()
{
    closeList();
    const QString s = text();
    // The person's own spelling (a correction of letter case, say) wins over an item's.
    if (s.isEmpty() || (!typedText.isNull() && s == typedText))
        return;
    auto takeEqualItems = [&](int count, const std::function<QString(int)>& item) {
        const QString spelling = QKItemSpelling(s, count, item);
        if (!spelling.isNull() && spelling != s)
            setText(spelling);
    };
    if (!usesSource) {
        takeEqualItems(static_cast<int>(items.size()), [&](int i) { return itemText(items.at(i)); });
        return;
    }
    if (!dataSourceObject)
        return;
    if (const std::optional<QString> own = dataSourceObject->completedString(this, s)) {
        if (!own->isNull() && own->compare(s, Qt::CaseInsensitive) == 0 && *own != s)
            setText(*own);
        return;
    }
    const std::optional<int> count = dataSourceObject->numberOfItemsInComboBoxCell(this);
    if (!count || !dataSourceObject->objectValueForItemAtIndex(this, 0))
        return;
    takeEqualItems(*count, [&](int i) {
        return itemText(dataSourceObject->objectValueForItemAtIndex(this, i).value_or(QVariant()));
    });
}

void QKComboBoxCell::setProposedText(const QString& text)
{
    setText(text);
    // The keys are coming to this box now (the field left gives them up first): the text is selected as they come,
    // and a click that gives them is awaited.
    if (!hasFocus())
        return;
    selectAll();
    proposalClick = ProposalClick::Awaited;
}

void QKComboBoxCell::textDidChange()
{
    if (!autoPopUp)
        return;
    const bool open = poppingUp || listFrame->isVisible();
    if (!open) {
        if (delegateObject && delegateObject->comboBoxCellShouldAutomaticallyPopUp(this) == false)
            return;
    } else if (delegateObject && delegateObject->comboBoxCellShouldAutomaticallyDismiss(this) == true) {
        closeList();
        listClosedByTyping = typingKey || typingOpens;
        return;
    }
    if (!text().isEmpty() && !open && numberOfItems() > 0 && typingOpens) {
        poppingUp = true;
        popUp();
    }

    // Scroll to the best match of what was typed. Each shorter prefix is tried once, completed afresh from the
    // typed text, so a source whose completions never index ends at row 0 instead of going round in circles.
    const int loc = hasSelectedText() ? selectionStart() : cursorPosition();
    if (loc <= 0 || !usesSource || !dataSourceObject)
        return;
    const QString typed = text().left(loc);
    for (qsizetype length = typed.size(); length > 0; --length) {
        const QString prefix = typed.left(length);
        const std::optional<QString> own = dataSourceObject->completedString(this, prefix);
        const QString key = own && !own->isEmpty() ? *own : prefix;
        const std::optional<int> index = dataSourceObject->indexOfItemWithStringValue(this, key);
        if (!index)
            return;
        if (*index >= 0) {
            scrollItemAtIndexToTop(std::max(0, *index - 1));
            return;
        }
    }
    scrollItemAtIndexToTop(0);
}

void QKComboBoxCell::tableViewAction(int row)
{
    if (row < 0 || !shouldSelectItemAtIndex(row))
        return;
    clickedItem = row;
    selectItemAtIndex(row, SelectionCause::ListClick);
    closeList();
    selectAll();
    Q_EMIT itemSelected(row);
}

int QKComboBoxCell::nextEnabledRow(int from, int step) const
{
    const int count = numberOfItems();
    for (int row = from + step; row >= 0 && row < count; row += step) {
        if (shouldSelectItemAtIndex(row))
            return row;
    }
    return -1;
}

void QKComboBoxCell::keyPressEvent(QKeyEvent* event)
{
    proposalClick = ProposalClick::None;
    const int key = event->key();
    const bool open = listFrame->isVisible();
    if (open && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        const int row = nextEnabledRow(selectedIndex, key == Qt::Key_Down ? 1 : -1);
        if (row >= 0) {
            selectItemAtIndex(row, SelectionCause::Typing);
            scrollItemAtIndexToTop(std::max(0, row - 1));
            Q_EMIT itemSelected(row);
        }
        event->accept();
        return;
    }
    if (!open && key == Qt::Key_Down && numberOfItems() > 0) {
        popUp();
        event->accept();
        return;
    }
    if (!open && takeEscapeForListClosedByTyping(event))
        return;
    if (open && key == Qt::Key_Escape) {
        // Only looking at the list changes nothing: the text from before it opened comes back.
        closeList();
        if (text() != textBeforeList)
            setText(textBeforeList);
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (open) {
            // Return in the open list takes the highlighted item and editing goes on: the window's default button
            // answers only a Return given with the list closed.
            const int taken = selectedIndex;
            endEditing();
            selectAll();
            if (taken >= 0)
                Q_EMIT itemSelected(taken);
            event->accept();
            return;
        }
        endEditing();
        QLineEdit::keyPressEvent(event);
        return;
    }

    const QString before = text();
    const QString typedChars = event->text();
    const bool deletes = key == Qt::Key_Backspace || typedChars.contains(QChar(0x7F)) || typedChars.contains(QChar(8));
    const bool inserts = !typedChars.isEmpty() && !deletes && typedChars.at(0).isPrint();
    typingKey = true;
    QLineEdit::keyPressEvent(event);
    typingKey = false;
    // A letter typed over the completed rest it matches leaves the text as it was, now typed whole.
    if ((inserts || deletes) && !hasSelectedText())
        typedText = text();
    if (text() == before)
        return;
    if (completes && inserts && !hasSelectedText() && cursorPosition() == text().size()) {
        const QString typed = text();
        const QString completion = completedString(typed);
        if (!completion.isNull() && completion.size() > typed.size()) {
            setText(completion);
            setSelection(static_cast<int>(typed.size()), static_cast<int>(completion.size() - typed.size()));
            typedText = QString();
        }
    }
    // Deleting never opens the list (forward delete is not deleting what was typed, so it may).
    typingOpens = !deletes || key == Qt::Key_Delete;
    textDidChange();
    typingOpens = false;
    // What the person typed is theirs: Escape in the list opened meanwhile keeps it.
    textBeforeList = text();
}

bool QKComboBoxCell::takeEscapeForListClosedByTyping(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape || !std::exchange(listClosedByTyping, false))
        return false;
    event->accept();
    return true;
}

void QKComboBoxCell::focusInEvent(QFocusEvent* event)
{
    // A new edit: nothing typed in it yet (the window or a list handing the keys back goes on with the same edit).
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        typedText = QString();
        listClosedByTyping = false;
    }
    if (event->reason() != Qt::MouseFocusReason)
        proposalClick = ProposalClick::None;
    QLineEdit::focusInEvent(event);
}

void QKComboBoxCell::focusOutEvent(QFocusEvent* event)
{
    // A window system that activates the list window when it shows takes the focus away only for a moment (the
    // list hands activation back): editing goes on, and the list stays open.
    const bool toOwnList = event->reason() == Qt::ActiveWindowFocusReason && QApplication::activeWindow() == listFrame;
    if (event->reason() != Qt::PopupFocusReason && !toOwnList)
        endEditing();
    proposalClick = ProposalClick::None;
    QLineEdit::focusOutEvent(event);
}

void QKComboBoxCell::changeEvent(QEvent* event)
{
    // A disabled box lets clicks fall through to whatever lies beneath it (the row of a list, for one).
    if (event->type() == QEvent::EnabledChange)
        setAttribute(Qt::WA_TransparentForMouseEvents, !isEnabled());
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::FontChange)
        updateTitleLayout();
}

void QKComboBoxCell::setViewMode(int mode)
{
    mode_ = mode;
    updateTitleLayout();
}

bool QKComboBoxCell::isInTableMode() const
{
    return QKIsInTableMode(this, mode_);
}

QRect QKComboBoxCell::titleRect() const
{
    if (isInTableMode())
        return QKComboBoxTableTitleRect(rect(), QKTableModeLineHeight(font()));
    return QKFieldContentsRect(this);
}

void QKComboBoxCell::updateTitleLayout()
{
    if (isInTableMode()) {
        // The editor is the title rectangle narrowed by 2 points.
        QKSetFieldTitleRect(this, titleRect().adjusted(0, 0, -2, 0));
        return;
    }
    QKSetFieldTitleRect(this, QRect());
    if (!textMargins().isNull())
        setTextMargins(QMargins());
}

void QKComboBoxCell::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    updateTitleLayout();
}

void QKComboBoxCell::showEvent(QShowEvent* event)
{
    updateTitleLayout();
    QLineEdit::showEvent(event);
}

void QKComboBoxCell::paintEvent(QPaintEvent* event)
{
    if (!isInTableMode()) {
        QLineEdit::paintEvent(event);
        return;
    }
    const QRect title = titleRect();
    QKPaintEditedColumn(this, title);
    QLineEdit::paintEvent(event);
    // The list's arrow in the place kept for it at the right, on a button face while the box is edited (an editor
    // laid over a row must hide what the row shows beneath it).
    QPainter painter(this);
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = QRect(title.right() + 1, 0, std::max(0, width() - title.right() - 1), height());
    if (hasFocus())
        painter.fillRect(arrow.rect, palette().button());
    arrow.rect.adjust(4, 0, -3, 0);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}

void QKComboBoxCell::mousePressEvent(QMouseEvent* event)
{
    // Inside the box but outside its text (the arrow's place in a list row) a click opens or closes the list.
    if (isInTableMode() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && !titleRect().contains(event->position().toPoint())) {
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        editorListIsShowing() ? closeList() : popUp();
        event->accept();
        return;
    }
    if (std::exchange(proposalClick, ProposalClick::None) == ProposalClick::Awaited && event->button() == Qt::LeftButton
        && hasSelectedText()) {
        proposalClick = ProposalClick::Held;
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void QKComboBoxCell::mouseMoveEvent(QMouseEvent* event)
{
    if (proposalClick == ProposalClick::Held) {
        event->accept();
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

void QKComboBoxCell::mouseReleaseEvent(QMouseEvent* event)
{
    if (proposalClick == ProposalClick::Held) {
        proposalClick = ProposalClick::None;
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void QKComboBoxCell::hideEvent(QHideEvent* event)
{
    closeList();
    QLineEdit::hideEvent(event);
}

bool QKComboBoxCell::isClickOnNoItem(QMouseEvent* event) const
{
    // On a row it may choose, the list takes the click; anywhere else in its window (a heading, the room below the
    // rows, the frame) nothing is there to choose.
    const QPoint inTable = listTable->viewport()->mapFromGlobal(event->globalPosition().toPoint());
    if (!listTable->viewport()->rect().contains(inTable))
        return true;
    const int row = listTable->rowAt(inTable.y());
    return row < 0 || !shouldSelectItemAtIndex(row);
}

bool QKComboBoxCell::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the list where it shows no item to choose is the list's all the same: what the list covers was
    // hidden from the person, so it is not what they aimed at. The list stays as it was.
    const QEvent::Type type = event->type();
    if ((watched == listFrame || watched == listTable->viewport())
        && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && listFrame->isVisible()
        && isClickOnNoItem(static_cast<QMouseEvent*>(event)))
        return true;
    if (watched == listFrame && type == QEvent::Hide && menuVisible)
        setMenuVisible(false);
    // The list never takes the keys: typing goes on in the box's window.
    if (watched == listFrame && type == QEvent::WindowActivate && window() != listFrame)
        window()->activateWindow();
    return QLineEdit::eventFilter(watched, event);
}

bool QKComboBoxCell::editorListIsShowing() const
{
    return listFrame && listFrame->isVisible();
}
