/*
 * Drives the running application's windows for scripted journeys and takes snapshots to compare.
 * The snapshots reduce what is on screen, and the database's change count, to plain strings, so a
 * before and an after can be tested for equality. The answering helpers wait for the set of
 * windows to go quiet, then dismiss the front window, repeating until the caller's home window is
 * in front again or the rounds run out. The rent helpers build a known schedule through the same
 * menus and fields a user would use.
 */
#include "journeys/Walks.h"

#include "app/LGRDocumentController.h"
#include "app/VELMController.h"
#include "document/LGRAccountsDocument.h"
#include "interface/views/VELMSheetService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>
#include <QWidget>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace journey::walks {

namespace {

// The window in front: an alert or panel with its own loop, else the active window.
QWidget* activeFront()
{
    // The modal window is asked for first, since it takes the input even when another window
    // counts as active. The result is null when neither exists, so callers check it.
    QWidget* front = QApplication::activeModalWidget();
    return front ? front : QApplication::activeWindow();
}

// The windows on screen, each told apart from another of the same title.
QStringList windowsShown(Journey& j)
{
    // The address after the title makes a second alert with the same words count as a change.
    // Sorting removes any effect of the order in which Qt lists the windows. Popups count here,
    // unlike in look(), so an opening or closing menu also restarts the wait in settle().
    return j.gui([] {
        QStringList windows;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowType() != Qt::ToolTip)
                windows << window->windowTitle() + QLatin1Char('#') + QString::number(quintptr(window));
        windows.sort();
        return windows;
    });
}

} // namespace

// The parts are gathered by separate calls, one after another, so windows should have settled
// first or the snapshot may mix two moments.
Seen look(Journey& j)
{
    Seen seen;
    seen.windows = j.gui([] {
        QStringList titles;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip)
                titles << window->windowTitle() + QLatin1Char('#') + QString::number(quintptr(window));
        titles.sort();
        return titles;
    });
    seen.texts = j.visibleTexts();
    // For a line edit the selection and cursor position are included, so moving the caret or
    // selecting text shows up as a change even when focus stays put.
    seen.focus = j.gui([] {
        QWidget* focus = QApplication::focusWidget();
        if (auto* field = qobject_cast<QLineEdit*>(focus))
            return QStringLiteral("%1|%2|%3")
                .arg(field->objectName(), field->selectedText())
                .arg(field->cursorPosition());
        return focus ? focus->objectName() + QLatin1Char('|') + QString::fromLatin1(focus->metaObject()->className())
                     : QString();
    });
    // Only lists in the front window are described; without one the result is empty.
    seen.lists = j.gui([] {
        QStringList lists;
        QWidget* front = activeFront();
        if (!front)
            return lists;
        for (auto* view : front->findChildren<QAbstractItemView*>()) {
            if (!view->isVisible() || !view->model())
                continue;
            QStringList state;
            const QHeaderView* header = nullptr;
            if (auto* tree = qobject_cast<QTreeView*>(view))
                header = tree->header();
            else if (auto* table = qobject_cast<QTableView*>(view))
                header = table->horizontalHeader();
            // Visible columns are recorded with title and width, as in "Date@80", so resizing,
            // hiding or sorting by a column alters the string.
            if (header) {
                for (int section = 0; section < header->count(); ++section)
                    if (!header->isSectionHidden(section))
                        state << view->model()->headerData(section, Qt::Horizontal).toString() + QLatin1Char('@')
                                + QString::number(header->sectionSize(section));
                state << QStringLiteral("sort %1 %2")
                             .arg(header->sortIndicatorSection())
                             .arg(int(header->sortIndicatorOrder()));
            }
            // Only top-level rows are examined, and at most the first 200, which bounds the work
            // on long lists.
            if (auto* tree = qobject_cast<QTreeView*>(view))
                for (int row = 0; row < std::min(view->model()->rowCount(), 200); ++row)
                    if (tree->isExpanded(view->model()->index(row, 0)))
                        state << QStringLiteral("expanded %1").arg(row);
            // selectedRows() gives only rows selected across all columns, and each is named by its
            // first column's text.
            if (view->selectionModel())
                for (const QModelIndex& row : view->selectionModel()->selectedRows())
                    state << QStringLiteral("selected %1").arg(row.data().toString());
            lists << state.join(QLatin1Char(','));
        }
        return lists;
    });
    return seen;
}

Launch laptopScreen()
{
    Launch launch;
    launch.screen = QSize(1280, 800);
    return launch;
}

// Pairs the connection's address with SQLite's running total of changed rows. One inserted row
// takes the count from 12 to 13, and a different connection normally changes the first half. Equal
// strings therefore mean no row was written between two calls. Without an open document the string
// is empty.
QString stored(Journey& j)
{
    return j.gui([] {
        VELMController* application = VELMController::sharedController();
        LGRAccountsDocument* document = application ? application->documentController().document() : nullptr;
        sqlite3* db = document ? document->database() : nullptr;
        return db ? QStringLiteral("%1:%2").arg(quintptr(db)).arg(sqlite3_total_changes64(db)) : QString();
    });
}

// True for a front dialog that shows no words in a label or text view and offers no other
// focusable control. Text on buttons does not count as a message.
bool speechless(Journey& j)
{
    return j.gui([] {
        QWidget* front = activeFront();
        if (!qobject_cast<QDialog*>(front))
            return false;
        for (QWidget* widget : front->findChildren<QWidget*>()) {
            if (!widget->isVisible())
                continue;
            if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().trimmed().isEmpty())
                return false;
            if (auto* text = qobject_cast<QTextEdit*>(widget); text && !text->toPlainText().trimmed().isEmpty())
                return false;
            if (!qobject_cast<QLabel*>(widget) && !qobject_cast<QAbstractButton*>(widget)
                && !qobject_cast<QTextEdit*>(widget) && widget->focusPolicy() != Qt::NoFocus)
                return false; // a field or list: a panel, not an alert
        }
        return true;
    });
}

// A command may raise its alert a moment after it ran (a delayed call, or a machine under load): the walk must not take
// the moment before for the command's whole answer.
void settle(Journey& j)
{
    // Each change restarts the quiet spell: a window appearing after 200 ms puts the return at
    // about 500 ms. If windows keep changing, the wait ends after 4 seconds without reporting
    // anything.
    constexpr int quietSpell = 300;
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer quiet;
    quiet.start();
    QStringList last = windowsShown(j);
    while (clock.elapsed() < 4000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        const QStringList now = windowsShown(j);
        if (now != last) {
            last = now;
            quiet.restart();
        } else if (quiet.elapsed() >= quietSpell) {
            return;
        }
    }
}

bool changesSoon(Journey& j, const std::function<bool()>& changed)
{
    settle(j);
    // The clock is invalid on the first pass, so the condition is tested at once; later passes
    // pause 50 ms before testing, for about a second in total.
    for (QElapsedTimer clock; !clock.isValid() || clock.elapsed() < 1000;) {
        if (!clock.isValid())
            clock.start();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (changed())
            return true;
    }
    return false;
}

bool answerFront(Journey& j, Answers& answers, const QString& command)
{
    // The key is taken before anything is pressed, so each later step can tell whether the same
    // window is still in front.
    const QString front = j.frontWindowKey();
    answers.answered << j.frontWindowTitle();
    const auto [frame, usable] = j.gui([] {
        QWidget* window = activeFront();
        return window && window->screen() ? std::pair(window->frameGeometry(), window->screen()->availableGeometry())
                                          : std::pair(QRect(), QRect());
    });
    // The frame includes the title bar and borders. A window reaching off the screen is recorded
    // as a failure, but the walk goes on. With no window or screen the rectangle is invalid and
    // the check is skipped.
    if (frame.isValid())
        EXPECT_TRUE(usable.contains(frame))
            << command.toStdString() << ": \"" << j.frontWindowTitle().toStdString() << "\" is " << frame.width()
            << " x " << frame.height() << " at " << frame.x() << "," << frame.y() << " on a screen of "
            << usable.width() << " x " << usable.height();
    if (speechless(j))
        answers.speechless << command;
    // A window that goes by itself (a progress window) is not answered: it is looked at again. The due list's Later
    // declines as Cancel does (its OK would commit).
    for (const char* declining : { "Cancel", "Later" })
        if (j.showsText(declining) && j.frontWindowKey() == front) {
            j.button(declining);
            return true;
        }
    if (j.frontWindowKey() != front)
        return true;
    // Escape comes before the buttons below because it normally rejects a dialog, while OK may
    // commit.
    j.press(Qt::Key_Escape);
    if (j.frontWindowKey() != front)
        return true;
    // Reached only when the window offers no declining button and ignores Escape. True means a
    // button was pressed, not that the window has closed.
    for (const char* only : { "OK", "Close", "Done" })
        if (j.showsText(only)) {
            j.button(only);
            return true;
        }
    return false;
}

bool frontIsAnswerable(Journey& j)
{
    return j.gui([] {
        QWidget* front = activeFront();
        if (!front)
            return false;
        const Qt::WindowType type = front->windowType();
        return qobject_cast<QDialog*>(front) != nullptr || VELMSheetService::sheets().contains(front)
            || type == Qt::Dialog || type == Qt::Sheet;
    });
}

// Pass settled as true only if settle() has just run; it skips the first wait alone. Up to eight
// windows in a row are answered, after which the function returns even if home is not in front.
void answerCancel(Journey& j, const QString& home, Answers& answers, const QString& command, bool settled)
{
    for (int round = 0; round < 8; ++round) {
        // A window may follow the answer a moment later (an alert after a cancelled question).
        if (round > 0 || !settled)
            settle(j);
        if (j.frontWindowKey() == home)
            return;
        answerFront(j, answers, command);
    }
}

void scheduleRent(Journey& j, const std::function<void()>& back)
{
    j.menu({ "Schedule", "New Scheduled Debit..." });
    j.waitForWindow("Scheduled Debit");
    j.field("Amount:");
    j.type("700.00");
    j.field("To:");
    j.type("Landlord");
    j.button("OK");
    back();
}

// Leaves the due list open with the rent in it. If the rent is already listed nothing is added, so
// repeated calls do not pile up schedules. Otherwise the list is closed with Later, the schedule
// is created, and the list is opened afresh to show it.
void showDueRent(Journey& j, const std::function<void()>& showSchedules, const std::function<void()>& back)
{
    const auto openDueList = [&] {
        showSchedules();
        j.menu({ "Schedule", "Scheduled Entries..." });
        j.waitForWindow("Scheduled Entries");
    };
    openDueList();
    if (j.showsText("Landlord"))
        return;
    j.button("Later");
    scheduleRent(j, back);
    openDueList();
}

} // namespace journey::walks
