#pragma once

#include "interface/views/VELMListViewSupport.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <initializer_list>
#include <vector>

class QAbstractItemView;

// The Return and Delete keys of a window's lists, answered in one table: each row names a list, a key with the
// modifiers held (Ctrl stands for the Command key), and the command the key runs. The window fills its table once,
// where a reader finds every list's keys together.
//
// The table answers the kit lists' Return and Delete hooks (it becomes the delegate of a kit list that has none of
// its own); a plain Qt list it watches itself, and gives it the kit lists' Ctrl+Home and Ctrl+End as well. Either way
// a key reaches the table only while the list itself has the keyboard: an edited cell keeps its keys. A command
// answers whether it took the key; a key nobody took goes on to the list and then the window (a sheet's default
// button answers Return).
class VELMListKeys : public QObject, public VELMTableViewDelegate {
    Q_OBJECT
public:
    enum class Key { Return, Delete };
    struct Row {
        QPointer<QAbstractItemView> list;
        Key key;
        // What the command runs; true when it took the key.
        std::function<bool()> command;
        // Exactly these held with the key (the keypad's flag aside).
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        // How the window's walks and failures name the list.
        QString name;
    };

    // The command of a row that takes its key whatever it does.
    static std::function<bool()> taking(std::function<void()> command)
    {
        return [command = std::move(command)] {
            command();
            return true;
        };
    }

    explicit VELMListKeys(QObject* parent = nullptr);
    ~VELMListKeys() override;

    void answer(std::initializer_list<Row> rows);
    void answer(Row row);
    const std::vector<Row>& rows() const { return m_rows; }
    // The row the key of that list runs with these modifiers held; none when the table leaves it to the list.
    const Row* rowFor(const QAbstractItemView* list, Key key, Qt::KeyboardModifiers modifiers) const;
    // The table that answers a list's keys; none for a list no table answers.
    static VELMListKeys* tableOf(const QAbstractItemView* list);
    // Which list's rows answer a key pressed in a list: the list itself, unless the window says another one has
    // them for the moment (a click there that handed the keyboard on). A key that list leaves is the list's own.
    void setListAnsweringKeysOf(std::function<QAbstractItemView*(QAbstractItemView* list)> answering)
    {
        m_answering = std::move(answering);
    }

    std::optional<bool> tableViewReturnKey(QAbstractItemView* view) override;
    std::optional<bool> tableViewDeleteBackward(QAbstractItemView* view) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<bool> run(QAbstractItemView* view, Key key, Qt::KeyboardModifiers modifiers);
    void take(QAbstractItemView* list);
    // Lets go of the rows of lists that have gone.
    void forgetGoneLists();

    std::vector<Row> m_rows;
    std::function<QAbstractItemView*(QAbstractItemView*)> m_answering;
};
