/*
 * Checks which keypresses a list in a dialog turns into commands and which go on to the dialog's
 * default button. A fixture builds the window with three kinds of list, registers commands for
 * some of their keys and counts the runs of these commands and the clicks on OK. The tests wait
 * for the window to be active, focus a list or a cell editor, send a key and compare the counts,
 * the text or the selection.
 */
#include "interface/views/VELMListKeys.h"
#include "interface/views/VELMOutlineView.h"
#include "interface/views/VELMTableView.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Key = VELMListKeys::Key;

// A sheet with a default OK button and three lists of three rows each: the kit's table and outline and a plain Qt
// table. The window's table of keys answers some of their keys; each command counts its runs and answers `takes`.
struct Sheet {
    QDialog window;
    // The button and the lists are plain pointers because the window's layout makes them children
    // of the window, which deletes them.
    QPushButton* ok = new QPushButton(QStringLiteral("OK"));
    QStandardItemModel models[3];
    VELMTableView* table = new VELMTableView;
    VELMOutlineView* outline = new VELMOutlineView;
    QTableView* plain = new QTableView;
    VELMListKeys keys { &window };
    QMap<QString, int> runs;
    int oks = 0;
    bool takes = true;

    Sheet()
    {
        auto* layout = new QHBoxLayout(&window);
        QAbstractItemView* lists[] = { table, outline, plain };
        // Each list gets a model of its own, so editing or selecting in one leaves the others as
        // they are.
        for (int i = 0; i < 3; ++i) {
            for (int row = 0; row < 3; ++row)
                models[i].appendRow(new QStandardItem(QStringLiteral("row %1").arg(row)));
            lists[i]->setModel(&models[i]);
            lists[i]->setSelectionBehavior(QAbstractItemView::SelectRows);
            lists[i]->setSelectionMode(QAbstractItemView::ExtendedSelection);
            layout->addWidget(lists[i]);
        }
        layout->addWidget(ok);
        // In a QDialog, a Return that the focused widget doesn't use clicks the default button.
        // That is how a test sees that a key went on.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++oks; });
        // Makes a command that counts under the given name. It reads `takes` when it runs, not
        // when it is made, so a test can still change the answer after the sheet has been built.
        const auto count = [this](const QString& name) {
            return [this, name] {
                ++runs[name];
                return takes;
            };
        };
        // An entry ties a list and a key, with modifiers if needed, to a command. The outline has
        // no entry for Return, nor the plain table for Delete, which gives the cases below keys
        // that nobody answers.
        keys.answer({ { table, Key::Return, count("table Return"), {}, "table" },
            { table, Key::Delete, count("table Delete"), {}, "table" },
            { outline, Key::Delete, count("outline Ctrl+Delete"), Qt::ControlModifier, "outline" },
            { plain, Key::Return, count("plain Return"), {}, "plain" } });
        window.show();
        window.activateWindow();
    }
};

} // namespace

TEST(ListKeys, EachListRunsItsKeysCommandAndLeavesTheOthersToTheWindow)
{
    struct Case {
        const char* name;
        int list; // 0 the kit's table, 1 its outline, 2 a plain table
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool takes;
        const char* runs; // the command run, or none
        int oks;          // the sheet's OK pressed by the key going on
    };
    const Case cases[] = {
        { "kit table, Return", 0, Qt::Key_Return, Qt::NoModifier, true, "table Return", 0 },
        { "kit table, Enter on the keypad", 0, Qt::Key_Enter, Qt::KeypadModifier, true, "table Return", 0 },
        { "kit table, Backspace", 0, Qt::Key_Backspace, Qt::NoModifier, true, "table Delete", 0 },
        { "a command that leaves the key: the sheet's OK", 0, Qt::Key_Return, Qt::NoModifier, false, "table Return", 1 },
        { "outline, Ctrl+Delete", 1, Qt::Key_Delete, Qt::ControlModifier, true, "outline Ctrl+Delete", 0 },
        { "outline, Delete without Ctrl runs nothing", 1, Qt::Key_Delete, Qt::NoModifier, true, nullptr, 0 },
        { "outline, Return unanswered: the sheet's OK", 1, Qt::Key_Return, Qt::NoModifier, true, nullptr, 1 },
        { "plain table, Return", 2, Qt::Key_Return, Qt::NoModifier, true, "plain Return", 0 },
        { "plain table, Delete unanswered", 2, Qt::Key_Delete, Qt::NoModifier, true, nullptr, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sheet for each case starts the counts at zero and goes back to taking keys by
        // default.
        Sheet sheet;
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet.window));
        sheet.takes = c.takes;
        QAbstractItemView* lists[] = { sheet.table, sheet.outline, sheet.plain };
        QAbstractItemView* list = lists[c.list];
        list->setFocus();
        // A current row gives the commands a row to work on and the view a normal starting state.
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list, c.key, c.modifiers);
        QMap<QString, int> expected;
        // Without a command name the map stays empty, so the comparison below also fails if some
        // other command ran.
        if (c.runs)
            expected[c.runs] = 1;
        EXPECT_EQ(sheet.runs, expected);
        EXPECT_EQ(sheet.oks, c.oks);
    }
}

TEST(ListKeys, AnEditedCellKeepsItsKeys)
{
    Sheet sheet;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet.window));
    const QModelIndex cell = sheet.models[0].index(1, 0);
    sheet.table->setCurrentIndex(cell);
    // The items are editable by default, so this opens a line edit in the cell and gives it the
    // focus.
    sheet.table->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    // An editor opens with its text selected. Placing the cursor at the end drops that selection,
    // so Backspace takes off one character and "row 1" becomes "row ".
    editor->setCursorPosition(editor->text().size());
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(editor->text(), QStringLiteral("row "));
    // The table has a command for Delete that Backspace would also run. It must stay silent while
    // the cell is being edited.
    EXPECT_TRUE(sheet.runs.isEmpty());
}

// Ctrl+End and Ctrl+Home take the selection to the last and first row (the views' own move only their current cell).
TEST(ListKeys, CtrlEndAndCtrlHomeSelectTheLastAndFirstRow)
{
    Sheet sheet;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet.window));
    // The three pointers have different types, and a braced list in a for loop needs a single one,
    // hence the casts.
    for (QAbstractItemView* list : { static_cast<QAbstractItemView*>(sheet.table), static_cast<QAbstractItemView*>(sheet.outline),
             static_cast<QAbstractItemView*>(sheet.plain) }) {
        SCOPED_TRACE(list->metaObject()->className());
        list->setFocus();
        // Starting from the middle of three rows, End has to move down to row 2 and Home then up
        // to row 0, so neither can pass by standing still.
        list->selectionModel()->setCurrentIndex(list->model()->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
        ASSERT_EQ(list->selectionModel()->selectedRows().size(), 1);
        EXPECT_EQ(list->selectionModel()->selectedRows().first().row(), 2);
        QTest::keyClick(list, Qt::Key_Home, Qt::ControlModifier);
        ASSERT_EQ(list->selectionModel()->selectedRows().size(), 1);
        EXPECT_EQ(list->selectionModel()->selectedRows().first().row(), 0);
    }
}
