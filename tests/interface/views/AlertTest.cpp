#include "interface/views/QKAlert.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Answers the alert from the event loop once its panel is up.
void whenUp(QKAlert& alert, std::function<void()> answer)
{
    QTimer::singleShot(0, [&alert, answer] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return alert.window()->isVisible(); }, 2000));
        answer();
    });
}

struct KeepOpen : QKAlertDelegate {
    int stops = 0;
    std::optional<bool> alertShouldStopWithCode(QKAlert*, int code) override { return code != 1; }
    void alertDidStopWithCode(QKAlert*, int) override { ++stops; }
};

} // namespace

TEST(Alert, ButtonsFromTheRightAnswerTheirTags)
{
    auto alert = QKAlert::alertWithTitle("Delete", "Delete the entry?", "It cannot be brought back.", QImage(), "OK",
        QString(), "Cancel");
    ASSERT_EQ(alert->buttonCount(), 2);
    EXPECT_EQ(alert->buttonAtIndex(0)->text(), "OK");
    EXPECT_EQ(alert->buttonAtIndex(1)->text(), "Cancel");
    EXPECT_EQ(alert->buttonAtIndex(2), nullptr);
    alert->layoutSubviews();
    EXPECT_GT(alert->buttonAtIndex(0)->x(), alert->buttonAtIndex(1)->x());
    EXPECT_EQ(alert->buttonAtIndex(1)->x() + alert->buttonAtIndex(1)->width(), alert->buttonAtIndex(0)->x());
    alert->buttonAtIndex(0)->setKeyEquivalent("\r");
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
        QTest::qWait(100);
        EXPECT_TRUE(alert->window()->isVisible());
        QTest::mouseClick(alert->buttonAtIndex(0), Qt::LeftButton);
    });
    EXPECT_EQ(alert->runModal(), 0);
    EXPECT_EQ(delegate.stops, 1);

    auto none = QKAlert::alertWithTitle("", "Statement", "", QImage(), QString());
    ASSERT_EQ(none->buttonCount(), 1);
    EXPECT_EQ(none->buttonAtIndex(0)->text(), "OK");
}

// An alert whose caller named no keys still answers Return with its first button (once a refusal alert could only be
// answered by the mouse).
TEST(Alert, ReturnAnswersTheFirstButtonUnlessToldOtherwise)
{
    auto alert = QKAlert::alertWithTitle("", "Refused", "Use another name.", QImage(), "OK", "Other");
    whenUp(*alert, [&] { QTest::keyClick(alert->window(), Qt::Key_Return); });
    EXPECT_EQ(alert->runModal(), 0);
}

TEST(Alert, CountdownShowsEachSecondAtFullWidth)
{
    QKAlert alert("Restore", "Replace the document?", "", QImage(), { "OK", "Cancel" });
    QKAlertButton* button = alert.buttonAtIndex(0);
    const int width = button->sizeHint().width();
    QStringList shown;
    QObject::connect(button, &QKAlertButton::countdownChanged, [&] { shown.append(button->text()); });
    alert.window()->setWindowTitle("Counting down from 2: a retitled window changes nothing");
    button->countdownForSeconds(2);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_GE(button->width(), width);
    EXPECT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, 3500));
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
    auto name = [](QObject* object) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
        return face ? face->text(QAccessible::Name) : QString();
    };
    EXPECT_EQ(name(alert.statementField()), "The backup folder is full.");
    EXPECT_EQ(name(alert.messageView()), "Older backups were kept.\nNothing was removed.");
    EXPECT_EQ(name(alert.buttonAtIndex(1)), "Open Folder");
    EXPECT_EQ(name(alert.window()), "Backups");
    EXPECT_EQ(alert.message(), "Older backups were kept.\nNothing was removed.");

    const int shortHeight = alert.window()->height();
    alert.setMessage(QString("A long message that wraps over many lines. ").repeated(20));
    alert.layoutSubviews();
    EXPECT_GT(alert.window()->height(), shortHeight);

    // An emptied button hides, keeps its right edge, and the next closes up to it.
    const int right = alert.buttonAtIndex(0)->x() + alert.buttonAtIndex(0)->width();
    alert.setTitleForButton("", 0);
    EXPECT_FALSE(alert.buttonAtIndex(0)->isVisibleTo(alert.window()));
    EXPECT_EQ(alert.buttonAtIndex(1)->x() + alert.buttonAtIndex(1)->width(), right);
}
