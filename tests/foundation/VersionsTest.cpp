/*
 * Checks version triples: reading them from texts, writing, comparing and packing them into one
 * number, and finding the running system's version. The system's own values differ between
 * machines, so they are only checked against each other, while fixed inputs cover the parsing.
 */
#include "foundation/QKVersions.h"

#include <gtest/gtest.h>

namespace {
QKOperatingSystemVersionRecord v(int64_t a, int64_t b, int64_t c)
{
    return QKMakeOperatingSystemVersion(a, b, c);
}
} // namespace

TEST(Versions, TextsAndTriples)
{
    struct Case {
        QString text;
        QKOperatingSystemVersionRecord version;
    };
    // Up to three numbers are read, whatever character parts them, as "11_2,3" shows. An empty
    // part is 0, a letter ends the reading, so the 3 of "2.0b3" is not taken as a patch number,
    // and too large a number is held at the maximum.
    const Case cases[] = {
        { "10.14.6", v(10, 14, 6) },
        { "12", v(12, 0, 0) },
        { "6.1.0-18-amd64", v(6, 1, 0) },
        { "11_2,3", v(11, 2, 3) },
        { "2.0b3", v(2, 0, 0) },
        { "1..5", v(1, 0, 5) },
        { "", v(0, 0, 0) },
        { "version", v(0, 0, 0) },
        { " 7.9.99999999999999999999", v(7, 9, std::numeric_limits<int64_t>::max()) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(QKVersionFromString(c.text), c.version);
        EXPECT_EQ(QKVersionFromString(QVariant(c.text)), c.version);
    }
    // Only texts are read.
    EXPECT_EQ(QKVersionFromString(QVariant(12)), v(0, 0, 0));
    EXPECT_EQ(QKVersionFromString(QVariant()), v(0, 0, 0));

    // A patch number of zero or below is left out, but the minor number stays even when it is 0.
    EXPECT_EQ(QKVersionString(v(10, 15, 0)), "10.15");
    EXPECT_EQ(QKVersionString(v(11, 2, 3)), "11.2.3");
    EXPECT_EQ(QKVersionString(v(12, 0, -1)), "12.0");
}

TEST(Versions, Comparisons)
{
    EXPECT_EQ(QKCompareVersions(v(10, 13, 0), v(10, 9, 5)), 1);
    EXPECT_EQ(QKCompareVersions(v(10, 9, 5), v(10, 13, 0)), -1);
    // The major number decides first, however large the others are.
    EXPECT_EQ(QKCompareVersions(v(11, 0, 0), v(10, 99, 99)), 1);
    EXPECT_EQ(QKCompareVersions(v(12, 1, 2), v(12, 1, 2)), 0);
    // -1 is compared as a plain number and so ranks below 0.
    EXPECT_EQ(QKCompareVersions(v(12, 1, -1), v(12, 1, 0)), -1);
    EXPECT_TRUE(QKOperatingSystemVersionIsAbove(v(12, 0, 1), v(12, 0, 0)));
    EXPECT_FALSE(QKOperatingSystemVersionIsAbove(v(12, 0, 0), v(12, 0, 0)));
    EXPECT_TRUE(QKOperatingSystemVersionIsAtLeast(v(12, 0, 0), v(12, 0, 0)));
    EXPECT_TRUE(QKOperatingSystemVersionIsBelow(v(11, 9, 9), v(12, 0, 0)));
    EXPECT_TRUE(QKOperatingSystemVersionIsAtMost(v(12, 0, 0), v(12, 0, 0)));
    EXPECT_FALSE(QKOperatingSystemVersionIsAtMost(v(12, 0, 1), v(12, 0, 0)));
}

TEST(Versions, RunningSystemFromOsReleaseElseKernel)
{
    // VERSION_ID is preferred to the kernel release, with or without quotation marks.
    EXPECT_EQ(QKOperatingSystemVersionFromRelease(
                  "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\n", "6.1.0-18-amd64"),
        v(12, 0, 0));
    EXPECT_EQ(QKOperatingSystemVersionFromRelease("VERSION_ID=22.04\n", "5.15.0"), v(22, 4, 0));
    // Without a VERSION_ID line the kernel release is used; the other lines of the text are not
    // searched for a number.
    EXPECT_EQ(
        QKOperatingSystemVersionFromRelease("NAME=Debian\nPRETTY_NAME=\"Debian trixie/sid\"\n", "6.5.3-1"), v(6, 5, 3));
    EXPECT_EQ(QKOperatingSystemVersionFromRelease(QByteArray(), "6.1.0-18-amd64"), v(6, 1, 0));

    // The running system's version is asked once and kept; its forms agree.
    const QKOperatingSystemVersionRecord running = QKOperatingSystemVersion();
    EXPECT_GT(running.majorVersion, 0);
    EXPECT_EQ(QKOperatingSystemVersion(), running);
    EXPECT_EQ(QKOperatingSystemVersionString(), QKVersionString(running));
}

TEST(Versions, PackedSystemVersion)
{
    // The major number is written as two decimal digits, then minor and patch take one hexadecimal
    // digit each: 10, 13, 6 becomes 10, D, 6.
    EXPECT_EQ(QKSystemVersionBCDOfVersion(v(10, 13, 6)), 0x10D6u);
    EXPECT_EQ(QKSystemVersionBCDOfVersion(v(11, 2, 3)), 0x1123u);
    EXPECT_EQ(QKSystemVersionBCDOfVersion(v(10, 7, 0)), 0x1070u);
    EXPECT_EQ(QKSystemVersionBCDOfVersion(v(12, 20, 31)), 0x12FFu); // minor and patch capped at 15
    EXPECT_EQ(QKSystemVersionBCDOfVersion(v(123, 4, 5)), 0x2345u); // tens and units digits of the major version
    EXPECT_EQ(QKSystemVersionBCD(), QKSystemVersionBCDOfVersion(QKOperatingSystemVersion()));
}
