/*
 * Routes Return and Delete presses in registered lists to the commands stored in the rows.
 * Registering a row marks its list with a property naming this table, then hooks in as the list's
 * delegate or as an event filter. Both paths meet in run(), which finds the row by list, key and
 * modifiers and calls its command. No matching row gives an empty answer, so the key stays with
 * the list.
 */
#include "interface/views/VELMListKeys.h"

#include "interface/views/VELMOutlineView.h"
#include "interface/views/VELMTableView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>

namespace {

constexpr const char* tableProperty = "VELMListKeysTable";

// Folds the keypad's Enter into Return and Backspace into Delete, as VELMListView does before it
// calls its hooks.
std::optional<VELMListKeys::Key> keyOf(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return VELMListKeys::Key::Return;
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace)
        return VELMListKeys::Key::Delete;
    return std::nullopt;
}

// The keypad's Enter carries the keypad flag, so it is masked out: Shift with that Enter compares
// as Shift alone. No event counts as nothing held.
Qt::KeyboardModifiers held(const QKeyEvent* event)
{
    return event ? event->modifiers() & ~Qt::KeypadModifier : Qt::NoModifier;
}

} // namespace

VELMListKeys::VELMListKeys(QObject* parent)
    : QObject(parent)
{
}

VELMListKeys::~VELMListKeys()
{
    for (const Row& row : m_rows) {
        if (!row.list)
            continue;
        // The property holds a plain pointer, so it is cleared here or tableOf would read a
        // destroyed table.
        row.list->setProperty(tableProperty, QVariant());
        // A delegate set on the list since then is left in place.
        if (auto* table = qobject_cast<VELMTableView*>(row.list.data()); table && table->tableDelegate() == this)
            table->setTableDelegate(nullptr);
        else if (auto* outline = qobject_cast<VELMOutlineView*>(row.list.data()); outline && outline->tableDelegate() == this)
            outline->setTableDelegate(nullptr);
    }
}

void VELMListKeys::answer(std::initializer_list<Row> rows)
{
    for (const Row& row : rows)
        answer(row);
}

void VELMListKeys::answer(Row row)
{
    if (!row.list || !row.command)
        return;
    // Before the move, which may empty the row's list pointer.
    take(row.list);
    m_rows.push_back(std::move(row));
}

void VELMListKeys::take(QAbstractItemView* list)
{
    // A list with several rows is hooked up once, with one connection.
    if (tableOf(list) == this)
        return;
    list->setProperty(tableProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    // A widget says it is destroyed once it is no longer a list, and its guards are cleared only after that: its rows
    // are let go on the next turn, when the guards read empty.
    connect(list, &QObject::destroyed, this, [this] { forgetGoneLists(); }, Qt::QueuedConnection);
    // A kit list offers its keys to its delegate; a list with a delegate of its own, or a plain one, is watched.
    if (auto* table = qobject_cast<VELMTableView*>(list); table && !table->tableDelegate())
        table->setTableDelegate(this);
    else if (auto* outline = qobject_cast<VELMOutlineView*>(list); outline && !outline->tableDelegate())
        outline->setTableDelegate(this);
    else
        list->installEventFilter(this);
}

void VELMListKeys::forgetGoneLists()
{
    std::erase_if(m_rows, [](const Row& row) { return row.list.isNull(); });
}

VELMListKeys* VELMListKeys::tableOf(const QAbstractItemView* list)
{
    return list ? qobject_cast<VELMListKeys*>(list->property(tableProperty).value<QObject*>()) : nullptr;
}

// The first matching row wins, so a later duplicate is not reached. Modifiers must be equal:
// Ctrl+Shift+Delete does not find a Ctrl+Delete row. The pointer goes into m_rows and lasts only
// until the rows change.
const VELMListKeys::Row* VELMListKeys::rowFor(const QAbstractItemView* list, Key key, Qt::KeyboardModifiers modifiers) const
{
    modifiers &= ~Qt::KeypadModifier;
    for (const Row& row : m_rows)
        if (row.list == list && row.key == key && row.modifiers == modifiers)
            return &row;
    return nullptr;
}

std::optional<bool> VELMListKeys::run(QAbstractItemView* view, Key key, Qt::KeyboardModifiers modifiers)
{
    const Row* row = nullptr;
    // The other list's rows are tried first; the pressed list's own serve as the fallback.
    if (QAbstractItemView* answering = m_answering ? m_answering(view) : nullptr; answering && answering != view)
        row = rowFor(answering, key, modifiers);
    if (!row)
        row = rowFor(view, key, modifiers);
    if (!row)
        return std::nullopt;
    // The command may open a sheet or alert, and the rows may change meanwhile.
    const std::function<bool()> command = row->command;
    return command();
}

std::optional<bool> VELMListKeys::tableViewReturnKey(QAbstractItemView* view)
{
    return run(view, Key::Return, held(VELMListViewSupport::currentKeyEvent()));
}

std::optional<bool> VELMListKeys::tableViewDeleteBackward(QAbstractItemView* view)
{
    return run(view, Key::Delete, held(VELMListViewSupport::currentKeyEvent()));
}

// The filter sees a key before the list does: true stops it here, false lets it go on to the list.
bool VELMListKeys::eventFilter(QObject* watched, QEvent* event)
{
    auto* list = qobject_cast<QAbstractItemView*>(watched);
    if (!list || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    // A key of an edited cell is the editor's.
    if (QApplication::focusWidget() && QApplication::focusWidget() != list)
        return false;
    const auto* press = static_cast<QKeyEvent*>(event);
    if (const int edge = VELMListViewSupport::edgeRowKey(press)) {
        QAbstractItemModel* model = list->model();
        const int rows = model ? model->rowCount(list->rootIndex()) : 0;
        if (rows > 0 && list->selectionModel()) {
            // A negative edge means the first row, a positive one the last: with 5 rows, 0 or 4.
            const QModelIndex row = model->index(edge < 0 ? 0 : rows - 1, 0, list->rootIndex());
            list->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            list->scrollTo(row);
        }
        // Taken even when the list is empty and nothing moved.
        return true;
    }
    const std::optional<Key> key = keyOf(press->key());
    if (!key)
        return false;
    const VELMListViewSupport::CurrentKeyEventScope current(press);
    return run(list, *key, held(press)).value_or(false);
}
