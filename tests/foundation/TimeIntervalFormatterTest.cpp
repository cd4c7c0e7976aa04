/*
 * Checks a formatter that turns seconds into texts such as "1:05:09" and back. Components are
 * numbered from seconds (0) through minutes, hours and days to weeks (4), and a formatter shows
 * the range from its smallest to its largest. Two helpers wrap showing and reading; reading hands
 * back both the value and the yes-or-no answer.
 */
#include "foundation/QKTimeIntervalFormatter.h"

#include <gtest/gtest.h>

namespace {

QString shownInterval(const QKTimeIntervalFormatter& formatter, const QVariant& value)
{
    return formatter.stringForObjectValue(value);
}

// The value read and the answer given.
std::pair<QVariant, bool> read(const QKTimeIntervalFormatter& formatter, const QString& text)
{
    QVariant value;
    QString error;
    const bool answer = formatter.getObjectValueForStringErrorDescription(&value, text, &error);
    // No error text is expected even when the answer is no.
    EXPECT_TRUE(error.isEmpty());
    return { value, answer };
}

} // namespace

TEST(TimeIntervalFormatter, ShowsAndReadsComponents)
{
    struct Case {
        int32_t minimum, maximum;
        bool milliseconds;
        double seconds;
        const char* text;
    };
    // 3909 is 1 × 3600 + 5 × 60 + 9, shown as "1:05:09". Parts after the first are padded, hours,
    // minutes and seconds to two digits, while days take one. Each value is a whole multiple of
    // the smallest unit shown, so reading the text gives it back without loss.
    const Case cases[] = {
        { 0, 2, false, 3909, "1:05:09" },
        { 0, 4, false, 86400 + 3600 + 60 + 1, "0:01:01:01:01" },
        { 0, 4, false, 3 * 604800 + 6 * 86400 + 23 * 3600 + 59 * 60 + 59, "3:06:23:59:59" },
        { 0, 1, true, 75.5, "1:15.500" },
        { 0, 1, true, 5.25, "0:05.250" },
        { 0, 2, false, 0, "0:00:00" },
        { 2, 2, false, 7200, "2" },
        { 1, 2, false, 3900, "1:05" },
        { 0, 0, false, 59, "59" },
        { 0, 0, true, 59.125, "59.125" },
        // The largest component takes everything above it.
        { 0, 1, false, 7505, "125:05" },
        { 1, 3, false, 3 * 86400 + 25 * 60, "3:00:25" },
    };
    for (const Case& c : cases) {
        QKTimeIntervalFormatter formatter(c.minimum, c.maximum);
        formatter.setShowsMilliseconds(c.milliseconds);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shownInterval(formatter, c.seconds), c.text);
        const auto [value, answer] = read(formatter, QString::fromUtf8(c.text));
        EXPECT_TRUE(answer);
        EXPECT_DOUBLE_EQ(value.toDouble(), c.seconds);
    }
}

TEST(TimeIntervalFormatter, ReadingEdgeCases)
{
    QKTimeIntervalFormatter minutesAndSeconds(0, 1);
    // Without milliseconds the value is cut to whole seconds.
    EXPECT_DOUBLE_EQ(read(minutesAndSeconds, QStringLiteral("1:15.5")).first.toDouble(), 75.0);
    // Parts beyond the largest component still count, each in the next component's unit; past weeks a unit is one
    // second.
    EXPECT_DOUBLE_EQ(read(minutesAndSeconds, QStringLiteral("1:00:00")).first.toDouble(), 3600.0);
    QKTimeIntervalFormatter all;
    // The leading 1 stands one place past weeks, so it adds a single second to the 7.
    EXPECT_DOUBLE_EQ(read(all, QStringLiteral("1:0:0:0:0:7")).first.toDouble(), 1.0 + 7.0);
    // Each part is its leading number.
    EXPECT_DOUBLE_EQ(read(minutesAndSeconds, QStringLiteral(" 2min:5s")).first.toDouble(), 125.0);

    // The empty text reads as 0 with the answer yes; no text at all answers no.
    auto [empty, emptyAnswer] = read(all, QStringLiteral(""));
    EXPECT_TRUE(emptyAnswer);
    EXPECT_DOUBLE_EQ(empty.toDouble(), 0.0);
    auto [none, noneAnswer] = read(all, QString());
    EXPECT_FALSE(noneAnswer);
    EXPECT_DOUBLE_EQ(none.toDouble(), 0.0);

    // Reading holds the result between 60 and 3600 seconds, so even a missing text, worth 0, comes
    // back as 60.
    QKTimeIntervalFormatter positiveOnly(0, 2, 60.0, 3600.0, QStringLiteral(":"), 0);
    EXPECT_DOUBLE_EQ(read(positiveOnly, QString()).first.toDouble(), 60.0);
    EXPECT_DOUBLE_EQ(read(positiveOnly, QStringLiteral("0:00:05")).first.toDouble(), 60.0);
    EXPECT_DOUBLE_EQ(read(positiveOnly, QStringLiteral("2:00:00")).first.toDouble(), 3600.0);
}

TEST(TimeIntervalFormatter, LimitsStylesAndSeparators)
{
    QKTimeIntervalFormatter formatter(0, 2, -600.0, 3600.0, QStringLiteral("."), 0);
    // The limits also apply to showing: 7200 is held at 3600.
    EXPECT_EQ(shownInterval(formatter, 7200), "1.00.00");
    EXPECT_EQ(shownInterval(formatter, 61), "0.01.01");
    // A value that is no number shows as a bare "0", not "0.00.00"; a text is not converted, even
    // if it looks like a number.
    EXPECT_EQ(shownInterval(formatter, QVariant()), "0");
    EXPECT_EQ(shownInterval(formatter, QStringLiteral("61")), "0");
    // 1.02.03 is 3723 seconds, held at 3600.
    EXPECT_DOUBLE_EQ(read(formatter, QStringLiteral("1.02.03")).first.toDouble(), 3600.0);

    formatter.setComponentSeparator(QString());
    // A null separator falls back to the colon.
    EXPECT_EQ(formatter.componentSeparator(), ":");
    formatter.setComponentSeparator(QStringLiteral(" h "));
    // 123 seconds remain, which is 2 minutes and 3 seconds.
    EXPECT_EQ(shownInterval(formatter, 3723 - 3600), "0 h 02 h 03");

    // An unknown style falls back to 0.
    formatter.setComponentStyle(7);
    EXPECT_EQ(formatter.componentStyle(), 0);
    formatter.setComponentStyle(1);
    // In style 1 any interval tried here shows as nothing, and reading answers yes with 0.
    EXPECT_EQ(shownInterval(formatter, 61), "");
    const auto [value, answer] = read(formatter, QStringLiteral("1:00"));
    EXPECT_TRUE(answer);
    EXPECT_DOUBLE_EQ(value.toDouble(), 0.0);

    // With the smallest above the largest, the smallest wins and one component is left: days, so
    // the 5 seconds are dropped.
    QKTimeIntervalFormatter reversed(3, 1);
    EXPECT_EQ(reversed._componentCount(), 1);
    EXPECT_EQ(shownInterval(reversed, 2 * 86400 + 5), "2");
    EXPECT_EQ(QKTimeIntervalFormatter(1, 3)._componentCount(), 3);
}

TEST(TimeIntervalFormatter, NegativeIntervalsShowTheirSignOnce)
{
    QKTimeIntervalFormatter formatter(0, 2);
    EXPECT_EQ(shownInterval(formatter, -3909), "-1:05:09");
    // The minus covers the whole interval. Applied to the hours alone it would give -3600 + 309 =
    // -3291.
    EXPECT_DOUBLE_EQ(read(formatter, QStringLiteral("-1:05:09")).first.toDouble(), -3909.0);
    EXPECT_EQ(shownInterval(formatter, -5), "-0:00:05");
    // The sign has to survive a leading zero, since -0 as a whole number has none.
    EXPECT_DOUBLE_EQ(read(formatter, QStringLiteral("-0:00:05")).first.toDouble(), -5.0);

    QKTimeIntervalFormatter milliseconds(0, 1);
    milliseconds.setShowsMilliseconds(true);
    EXPECT_EQ(shownInterval(milliseconds, -75.5), "-1:15.500");
    // Rounding to the milliseconds shown carries into the minutes.
    EXPECT_EQ(shownInterval(milliseconds, 59.9996), "1:00.000");
}
