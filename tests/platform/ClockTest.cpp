/*
 * Takes the shared clock through a fixed moment, a manual advance and back to real time, which
 * comes last so that later tests start unfixed.
 */
#include "platform/LWClock.h"

#include <QTimeZone>
#include <gtest/gtest.h>

TEST(Clock, FixedMomentAdvancesOnlyWhenTold)
{
    const QDateTime moment(QDate(2020, 2, 28), QTime(23, 59, 30), Qt::UTC);
    LWClock::setFixedNow(moment);
    EXPECT_EQ(LWClock::now().toUTC(), moment);
    // 60,000 ms carries 23:59:30 over midnight to 00:00:30 on 29 February.
    LWClock::advance(60 * 1000);
    EXPECT_EQ(LWClock::now().toUTC(), moment.addSecs(60));
    // 2001-01-01 is the reference of stored time stamps.
    LWClock::setFixedNow(QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC));
    EXPECT_DOUBLE_EQ(LWClock::timeIntervalSinceReferenceDate(), 86400.0);
    LWClock::setFixedNow(std::nullopt);
    EXPECT_LE(qAbs(LWClock::now().secsTo(QDateTime::currentDateTime())), 5);
}
