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
    QKDateRangePanel panel(QDate(2024, 1, 1), QDate());
    EXPECT_EQ(panel.toDate(), QDate(2024, 3, 15)) << "no date stands for today";

    QTimer::singleShot(50, [&] {
        ASSERT_EQ(QApplication::activeModalWidget(), &panel);
        QDateEdit* from = panel.fromField()->datePicker();
        from->setCurrentSection(QDateTimeEdit::MonthSection);
        QTest::keyClick(from, Qt::Key_Up);
        panel.okButton()->click();
    });
    EXPECT_TRUE(panel.run());
    EXPECT_EQ(panel.fromDate(), QDate(2024, 2, 1));
    EXPECT_EQ(panel.toDate(), QDate(2024, 3, 15));

    QTimer::singleShot(50, [&] {
        QTest::keyClick(panel.toField()->datePicker(), Qt::Key_Minus);
        panel.reject();
    });
    EXPECT_FALSE(panel.run());
    EXPECT_EQ(panel.toDate(), QDate(2024, 3, 15)) << "without OK the range stays";
    LWClock::setFixedNow(std::nullopt);
}
