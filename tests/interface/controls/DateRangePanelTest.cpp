/*
 * Drives the date range panel with key presses and clicks and checks which range it holds
 * afterwards. run() blocks while the panel is open, so each test queues its input on a 50 ms timer
 * that fires inside that call, and the lambda must close the panel before the test can go on. Each
 * test fixes the clock first and clears it last, because the setting is not tied to the panel's
 * lifetime.
 */
#include "interface/controls/QKDateRangePanel.h"
#include "interface/controls/VELMTextDatePicker.h"
#include "platform/LWClock.h"

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(DateRangePanel, OKStoresTheTypedRangeAndOtherwiseTheRangeStays)
{
    LWClock::setFixedNow(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    // The invalid To date is replaced by the clock's day, so the clock has to be fixed before this
    // line.
    QKDateRangePanel panel(QDate(2024, 1, 1), QDate());
    EXPECT_EQ(panel.toDate(), QDate(2024, 3, 15)) << "no date stands for today";

    QTimer::singleShot(50, [&] {
        ASSERT_EQ(QApplication::activeModalWidget(), &panel);
        QDateEdit* from = panel.fromField()->datePicker();
        // One step up in the month section turns 1 January into 1 February and leaves day and year
        // alone.
        from->setCurrentSection(QDateTimeEdit::MonthSection);
        QTest::keyClick(from, Qt::Key_Up);
        panel.okButton()->click();
    });
    EXPECT_TRUE(panel.run());
    EXPECT_EQ(panel.fromDate(), QDate(2024, 2, 1));
    EXPECT_EQ(panel.toDate(), QDate(2024, 3, 15));

    // The second run starts from the range the first one stored; the key goes to the To field, and
    // the panel is then dismissed without OK.
    QTimer::singleShot(50, [&] {
        QTest::keyClick(panel.toField()->datePicker(), Qt::Key_Minus);
        panel.reject();
    });
    EXPECT_FALSE(panel.run());
    EXPECT_EQ(panel.toDate(), QDate(2024, 3, 15)) << "without OK the range stays";
    LWClock::setFixedNow(std::nullopt);
}

// Tab goes from the From date to the To date, as a person types the range: the calendar buttons are reached by
// "c" and by the mouse, so a To date typed after the Tab is not lost on From's calendar button.
TEST(DateRangePanel, TabGoesFromTheFromDateToTheToDate)
{
    LWClock::setFixedNow(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    QKDateRangePanel panel(QDate(2024, 1, 1), QDate(2024, 1, 31));
    for (VELMTextDatePicker* field : { panel.fromField(), panel.toField() }) {
        // A fixed locale and pattern make the typed text mean the same on every machine:
        // "3/1/2024" is 1 March, not 3 January.
        field->datePicker()->setLocale(QLocale::c());
        field->datePicker()->setDisplayFormat("M/d/yyyy");
    }
    QWidget* afterFrom = nullptr;
    QWidget* afterTo = nullptr;
    QTimer::singleShot(50, [&] {
        ASSERT_EQ(QApplication::focusWidget(), panel.fromField()->datePicker());
        // The keys go to whichever widget has the focus, not to a named field, so a wrong Tab
        // order would also show up as a wrong To date.
        QTest::keyClicks(QApplication::focusWidget(), "3/1/2024");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        afterFrom = QApplication::focusWidget();
        QTest::keyClicks(QApplication::focusWidget(), "3/31/2024");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        afterTo = QApplication::focusWidget();
        panel.okButton()->click();
    });
    EXPECT_TRUE(panel.run());
    EXPECT_EQ(afterFrom, panel.toField()->datePicker());
    EXPECT_EQ(afterTo, panel.okButton());
    EXPECT_EQ(panel.fromDate(), QDate(2024, 3, 1));
    EXPECT_EQ(panel.toDate(), QDate(2024, 3, 31));
    LWClock::setFixedNow(std::nullopt);
}

// OK or Return over a date the field refused keeps the panel open with the refusal in view, in whichever field it is;
// the range is taken once the date is typed again.
TEST(DateRangePanel, ARefusedDateKeepsThePanelOpen)
{
    LWClock::setFixedNow(QDateTime(QDate(2026, 12, 18), QTime(9, 0)));
    for (const bool inTo : { false, true }) {
        SCOPED_TRACE(inTo ? "To" : "From");
        QKDateRangePanel panel(QDate(2026, 1, 1), QDate(2026, 1, 31));
        for (VELMTextDatePicker* field : { panel.fromField(), panel.toField() }) {
            field->datePicker()->setLocale(QLocale::c());
            field->datePicker()->setDisplayFormat("dd/MM/yyyy");
        }
        VELMTextDatePicker* refused = inTo ? panel.toField() : panel.fromField();
        bool openAfterReturn = false;
        bool refusalInView = false;
        QTimer::singleShot(50, [&] {
            if (inTo)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), "05/1220/");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // Lets a close or focus change queued by Return take effect before the panel's state
            // is read.
            QApplication::processEvents();
            openAfterReturn = panel.isVisible();
            refusalInView = QApplication::focusWidget() == refused->datePicker() && refused->hasRefusedTyping();
            panel.okButton()->click();
            QApplication::processEvents();
            // Combined with the earlier result, so a panel that closed on either Return or the
            // click fails the check.
            openAfterReturn = openAfterReturn && panel.isVisible();
            QTest::keyClick(refused->datePicker(), Qt::Key_Backspace);
            QTest::keyClicks(refused->datePicker(), "20/12/2026");
            panel.okButton()->click();
        });
        EXPECT_TRUE(panel.run());
        EXPECT_TRUE(openAfterReturn);
        EXPECT_TRUE(refusalInView);
        // In the From pass 20 December lies after the To date of 31 January, and it is still
        // expected exactly as typed.
        EXPECT_EQ(inTo ? panel.toDate() : panel.fromDate(), QDate(2026, 12, 20));
    }
    LWClock::setFixedNow(std::nullopt);
}
