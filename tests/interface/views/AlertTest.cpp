/*
 * Runs alerts as a person would meet them and checks which button tag comes back, how keys are
 * shared out, how the countdown runs and whether everything fits. Running an alert blocks until it
 * is answered, so a test first hands its answer to whenUp() and then calls runModal() or
 * runAsSheetForWindow(), whose event loop carries the answer out. Buttons are numbered from the
 * right starting at 0, and that number is also the result. Delegates see a button's tag before the
 * alert stops and may refuse it.
 */
#include "interface/views/QKAlert.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Answers the alert from the event loop once its panel is up.
void whenUp(QKAlert& alert, std::function<void()> answer)
{
    // The timer fires only once an event loop runs, which is inside the alert's modal run;
    // whenUp() must therefore be called before it. The alert is held by reference and has to
    // outlive the run, while the answer is copied because the parameter is gone by then.
    QTimer::singleShot(0, [&alert, answer] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return alert.window()->isVisible(); }, 2000));
        answer();
    });
}

// Refuses to stop for tag 1 and agrees to any other, and counts the stops that really happen.
struct KeepOpen : QKAlertDelegate {
    int stops = 0;
    std::optional<bool> alertShouldStopWithCode(QKAlert*, int code) override { return code != 1; }
    void alertDidStopWithCode(QKAlert*, int) override { ++stops; }
};

} // namespace

TEST(Alert, ButtonsFromTheRightAnswerTheirTags)
{
    // The empty title in the middle makes no button, so Cancel has index 1 and there is no index
    // 2.
    auto alert = QKAlert::alertWithTitle("Delete", "Delete the entry?", "It cannot be brought back.", QImage(), "OK",
        QString(), "Cancel");
    ASSERT_EQ(alert->buttonCount(), 2);
    EXPECT_EQ(alert->buttonAtIndex(0)->text(), "OK");
    EXPECT_EQ(alert->buttonAtIndex(1)->text(), "Cancel");
    EXPECT_EQ(alert->buttonAtIndex(2), nullptr);
    // The alert has not been shown yet, so the positions compared below need a layout by hand.
    alert->layoutSubviews();
    EXPECT_GT(alert->buttonAtIndex(0)->x(), alert->buttonAtIndex(1)->x());
    // The buttons touch: the right edge of Cancel is the left edge of OK.
    EXPECT_EQ(alert->buttonAtIndex(1)->x() + alert->buttonAtIndex(1)->width(), alert->buttonAtIndex(0)->x());
    alert->buttonAtIndex(0)->setKeyEquivalent("\r");
    // "\033" is octal for 27, the Escape character.
    alert->buttonAtIndex(1)->setKeyEquivalent("\033");

    whenUp(*alert, [&] { QTest::keyClick(alert->window(), Qt::Key_Escape); });
    EXPECT_EQ(alert->runModal(), 1);
    whenUp(*alert, [&] { QTest::keyClick(alert->window(), Qt::Key_Return); });
    EXPECT_EQ(alert->runModal(), 0);

    // The delegate keeps the alert up after Cancel; OK then ends it.
    KeepOpen delegate;
    alert->setDelegate(&delegate);
    whenUp(*alert, [&] {
        QTest::mouseClick(alert->buttonAtIndex(1), Qt::LeftButton);
        // Nothing may close it meanwhile.
        QTest::qWait(100);
        EXPECT_TRUE(alert->window()->isVisible());
        QTest::mouseClick(alert->buttonAtIndex(0), Qt::LeftButton);
    });
    EXPECT_EQ(alert->runModal(), 0);
    // The refused Cancel must not be reported as a stop; only OK is.
    EXPECT_EQ(delegate.stops, 1);

    // With no button title at all the alert still gets one button, OK, so that it can be answered.
    auto none = QKAlert::alertWithTitle("", "Statement", "", QImage(), QString());
    ASSERT_EQ(none->buttonCount(), 1);
    EXPECT_EQ(none->buttonAtIndex(0)->text(), "OK");
}

// An alert that only tells answers Return with its lone button, though its caller named no key (once a refusal alert
// could only be answered by the mouse); a lone button that counted down does not.
TEST(Alert, ReturnAnswersTheLoneButtonOfAnAlertThatTells)
{
    auto alert = QKAlert::alertWithTitle("", "Refused", "Use another name.", QImage(), "OK");
    whenUp(*alert, [&] { QTest::keyClick(alert->window(), Qt::Key_Return); });
    EXPECT_EQ(alert->runModal(), 0);

    auto waited = QKAlert::alertWithTitle("", "Allow access", "Click Allow in the next window.", QImage(), "I'll click Allow");
    waited->buttonAtIndex(0)->countdownForSeconds(1);
    bool swallowed = false;
    whenUp(*waited, [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return waited->buttonAtIndex(0)->isEnabled(); }, 2500));
        QTest::keyClick(waited->window(), Qt::Key_Return);
        // Time for a wrongly accepted Return to close the panel before its visibility is read. The
        // click afterwards ends the run, so the result of 0 alone would not tell whether the key
        // was ignored.
        QTest::qWait(400);
        swallowed = waited->window()->isVisible();
        waited->buttonAtIndex(0)->click();
    });
    EXPECT_EQ(waited->runModal(), 0);
    EXPECT_TRUE(swallowed);
}

TEST(Alert, CountdownShowsEachSecondAtFullWidth)
{
    QKAlert alert("Restore", "Replace the document?", "", QImage(), { "OK", "Cancel" });
    QKAlertButton* button = alert.buttonAtIndex(0);
    // Taken while the button still shows its title; a single digit needs less room and must not
    // make the button shrink.
    const int width = button->sizeHint().width();
    QStringList shown;
    QObject::connect(button, &QKAlertButton::countdownChanged, [&] { shown.append(button->text()); });
    alert.window()->setWindowTitle("Counting down from 2: a retitled window changes nothing");
    button->countdownForSeconds(2);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_GE(button->width(), width);
    EXPECT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, 3500));
    // One signal for each second left and a last one when the title returns and the button can be
    // used.
    EXPECT_EQ(shown, QStringList({ "2", "1", "OK" }));
    EXPECT_GE(button->width(), width);

    // Under one second counts as one.
    QKAlertButton* cancel = alert.buttonAtIndex(1);
    cancel->countdownForSeconds(0);
    EXPECT_EQ(cancel->text(), "1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return cancel->isEnabled(); }, 2500));
    EXPECT_EQ(cancel->text(), "Cancel");
}

TEST(Alert, ReadableByAccessibilityAndLaidOutBeforeShowing)
{
    QKAlert alert("Backups", "The backup folder is full.", "Older backups were kept.\nNothing was removed.", QImage(),
        { "OK", "Open Folder", "Cancel" });
    // Gives the name a screen reader would get, or an empty string where the object has no
    // accessibility interface.
    auto name = [](QObject* object) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
        return face ? face->text(QAccessible::Name) : QString();
    };
    EXPECT_EQ(name(alert.statementField()), "The backup folder is full.");
    EXPECT_EQ(name(alert.messageView()), "Older backups were kept.\nNothing was removed.");
    EXPECT_EQ(name(alert.buttonAtIndex(1)), "Open Folder");
    EXPECT_EQ(name(alert.window()), "Backups");
    EXPECT_EQ(alert.message(), "Older backups were kept.\nNothing was removed.");
    // The icon is decoration: shown, but passed over by the accessibility system.
    EXPECT_FALSE(alert.iconView()->pixmap().isNull());
    QAccessibleInterface* icon = QAccessible::queryAccessibleInterface(alert.iconView());
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->state().invisible);
    EXPECT_EQ(icon->role(), QAccessible::NoRole);
    EXPECT_TRUE(icon->text(QAccessible::Name).isEmpty());

    const int shortHeight = alert.window()->height();
    alert.setMessage(QString("A long message that wraps over many lines. ").repeated(20));
    // The panel is not on screen, so the layout is asked for directly before its new height is
    // read.
    alert.layoutSubviews();
    EXPECT_GT(alert.window()->height(), shortHeight);

    // An emptied button hides, keeps its right edge, and the next closes up to it.
    const int right = alert.buttonAtIndex(0)->x() + alert.buttonAtIndex(0)->width();
    alert.setTitleForButton("", 0);
    EXPECT_FALSE(alert.buttonAtIndex(0)->isVisibleTo(alert.window()));
    EXPECT_EQ(alert.buttonAtIndex(1)->x() + alert.buttonAtIndex(1)->width(), right);
}

TEST(Alert, ReturnConfirmsOnlyWhereItsCallerGaveIt)
{
    // Each row: the titles, a key a caller chose for one button (index, key; -1 for none), and the tags that Return
    // and Escape answer (-1: the key is swallowed and the alert stays up).
    struct Case {
        const char* name;
        QStringList titles;
        int chosenIndex;
        const char* chosenKey;
        int onReturn;
        int onEscape;
    };
    const Case cases[] = {
        { "a choice without keys: Return confirms nothing, Cancel answers Escape", { "Delete", "Cancel" }, -1, "", -1, 1 },
        { "a Don't button answers Escape", { "Save", "Don't Save", "Other" }, -1, "", -1, 1 },
        { "typographic apostrophe", { "Replace", QString::fromUtf8("Don\u2019t Replace") }, -1, "", -1, 1 },
        { "no Cancel: Escape is swallowed", { "OK", "Open Folder" }, -1, "", -1, -1 },
        { "a caller's cleared key keeps a lone button off Return", { "OK" }, 0, "", -1, -1 },
        { "a caller's Return key on the first button", { "OK", "Cancel" }, 0, "\r", 0, 1 },
        { "a caller's Return key on another button", { "Quit", "Keep Working" }, 1, "\r", 1, -1 },
        { "a caller's Escape key wins over Cancel", { "Cancel", "Add & Clear", "Add & Preserve" }, 1, "\033", -1, 1 },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QKAlert alert("Answer", "Statement", "Message", QImage(), row.titles);
        // The index decides, not the key: -1 leaves the alert's own choice of keys alone, while
        // index 0 with an empty key is a caller clearing it, which keeps even a lone button off
        // Return.
        if (row.chosenIndex >= 0)
            alert.buttonAtIndex(row.chosenIndex)->setKeyEquivalent(QString::fromLatin1(row.chosenKey));
        // Both keys are tried in turn on the same alert, so a run must leave it ready for the
        // next.
        const std::pair<Qt::Key, int> keys[] = { { Qt::Key_Return, row.onReturn }, { Qt::Key_Escape, row.onEscape } };
        for (const auto& [key, expected] : keys) {
            // The tag the key pressed, as the alert hears it while it still runs; -1 for none.
            struct Pressed : QKAlertDelegate {
                int tag = -1;
                std::optional<bool> alertShouldStopWithCode(QKAlert*, int code) override
                {
                    tag = code;
                    // No opinion: the alert decides for itself, and the run ends as it would
                    // without a delegate.
                    return std::nullopt;
                }
            } pressed;
            alert.setDelegate(&pressed);
            int keyAnswer = -1;
            // The key is captured by a copy of its own because C++17 lambdas cannot capture a
            // structured binding directly.
            whenUp(alert, [&, key = key] {
                QTest::keyClick(alert.window(), key);
                // A pressed button flashes before it answers.
                QTest::qWaitFor([&] { return pressed.tag >= 0; }, 800);
                // Saved before the click below, which sets the tag to 0 as well. Otherwise a
                // swallowed key, expected as -1, would look the same as a key that pressed the
                // first button.
                keyAnswer = pressed.tag;
                // A swallowed key leaves the alert up: the rightmost button ends it.
                if (keyAnswer < 0)
                    alert.buttonAtIndex(0)->click();
            });
            const int answer = alert.runModal();
            // The delegate lives for one pass of the loop and the alert for both, so the pointer
            // is taken back here.
            alert.setDelegate(nullptr);
            // After a swallowed key the result is 0, from the click on the rightmost button;
            // otherwise it is the tag the key pressed.
            EXPECT_EQ(answer, keyAnswer < 0 ? 0 : keyAnswer);
            EXPECT_EQ(keyAnswer, expected) << (key == Qt::Key_Return ? "Return" : "Escape");
        }
    }
}

// Every alert shows its buttons whole, with the margin under them, titled or not, run alone or as a sheet (an untitled
// alert once lost the bottom of its buttons).
TEST(Alert, ButtonsAreWholeInEveryKindOfPanel)
{
    QWidget parent;
    parent.setGeometry(100, 100, 700, 500);
    parent.show();
    // The sheet runs need a parent that is already on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    for (const QString title : { QStringLiteral("Templates"), QString() }) {
        for (bool sheet : { false, true }) {
            QKAlert alert(title, "The check templates file can't be used because it's not in the right format.",
                "Click the Create New Templates File button to create a new check templates file.",
                QImage(), { "Quit", "Create New Templates File", "Go to Check Templates.plist" });
            whenUp(alert, [&] {
                for (int index = 0; index < alert.buttonCount(); ++index) {
                    const QRect button = alert.buttonAtIndex(index)->geometry();
                    // QRect::bottom() is the last row inside the button, so this asks for at least
                    // 7 free rows beneath it.
                    EXPECT_LE(button.bottom() + 8, alert.window()->height()) << title.toStdString() << sheet << index;
                    // The message's parent is the scroll area's viewport and the next one up the
                    // scroll area itself; the buttons may not reach into it.
                    EXPECT_GE(button.top(), alert.messageView()->parentWidget()->parentWidget()->geometry().bottom());
                }
                alert.buttonAtIndex(0)->click();
            });
            // Both ways of running block until the click above and return the same tag.
            EXPECT_EQ(sheet ? alert.runAsSheetForWindow(&parent) : alert.runModal(), 0);
        }
    }
}

TEST(Alert, LongMessageScrollsInsideAPanelThatFitsTheScreen)
{
    QString message;
    for (int line = 1; line <= 400; ++line)
        message += QStringLiteral("/home/me/Documents/Household %1.lwaccounts could not be read.\n").arg(line);
    QKAlert alert("Missing", "Some documents could not be opened.", message, QImage(), { "OK", "Cancel" });
    const QRect screen = alert.window()->screen()->availableGeometry();
    whenUp(alert, [&] {
        const QRect frame = alert.window()->frameGeometry();
        // The frame includes the title bar and borders, so the whole window has to fit, not just
        // its content.
        EXPECT_LE(frame.height(), screen.height());
        EXPECT_TRUE(screen.contains(alert.buttonAtIndex(0)->mapToGlobal(alert.buttonAtIndex(0)->rect().bottomRight())));
        auto* scroll = qobject_cast<QAbstractScrollArea*>(alert.messageView()->parentWidget()->parentWidget());
        ASSERT_NE(scroll, nullptr);
        EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
        // The last line is reachable.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // A point 2 pixels above the end of the text, in viewport coordinates: it lies inside the
        // viewport only if scrolling to the maximum brings the last line into view.
        const QPoint lastLine = alert.messageView()->mapTo(scroll->viewport(), QPoint(0, alert.messageView()->height() - 2));
        EXPECT_TRUE(scroll->viewport()->rect().contains(lastLine));
        alert.buttonAtIndex(0)->click();
    });
    EXPECT_EQ(alert.runModal(), 0);
    // The text is scrolled, not shortened: all 400 lines are still there after the run.
    EXPECT_EQ(alert.message(), message);
}
