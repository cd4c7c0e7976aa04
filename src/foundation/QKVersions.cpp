/*
 * Finds the running system's version and offers parsing, formatting, packing and comparison of
 * version triples. Detection reads an os-release file and the kernel release, picks one text and
 * sends it through QKVersionFromString, the same parser used for any other version text. The
 * results for the running system sit in function-local statics, which C++ initialises once even
 * when several threads ask at the same time. The comparison helpers all rest on QKCompareVersions.
 */
#include "foundation/QKVersions.h"

#include "foundation/QKNSStringAdditions.h"

#include <QFile>
#include <algorithm>
#include <limits>
#include <sys/utsname.h>

namespace {

// The leading integer of a text, as the platform's integer value of a string reads it: white space skipped, an
// optional sign, then decimal digits; anything else ends it; too large a value stops at the limit.
int64_t leadingInteger(QStringView text)
{
    return QKNSStringAdditions::integerValue(text.toString());
}

QString osReleaseVersion(const QByteArray& osRelease)
{
    for (const QByteArray& rawLine : osRelease.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (!line.startsWith("VERSION_ID="))
            continue;
        // sizeof counts the terminating zero, so 12 - 1 = 11 characters are skipped.
        QByteArray value = line.mid(int(sizeof("VERSION_ID=") - 1)).trimmed();
        // The length test keeps a lone quote from being taken as both the opening and the closing
        // one.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        // The first VERSION_ID line decides, even when its value is empty.
        return QString::fromUtf8(value).trimmed();
    }
    return QString();
}

} // namespace

QKOperatingSystemVersionRecord QKOperatingSystemVersionFromRelease(
    const QByteArray& osRelease, const QString& kernelRelease)
{
    const QString version = osReleaseVersion(osRelease);
    // Only an empty text falls back to the kernel. A VERSION_ID without leading digits, such as
    // "rolling", is still used and gives {0, 0, 0}.
    if (!version.isEmpty())
        return QKVersionFromString(version);
    return QKVersionFromString(kernelRelease);
}

QKOperatingSystemVersionRecord QKOperatingSystemVersion()
{
    static const QKOperatingSystemVersionRecord running = [] {
        QByteArray osRelease;
        // The first file that opens is the only one read, even if it has no VERSION_ID; reading
        // stops at 65536 bytes.
        for (const char* path : { "/etc/os-release", "/usr/lib/os-release" }) {
            QFile file(QString::fromLatin1(path));
            if (file.open(QIODevice::ReadOnly)) {
                osRelease = file.read(64 * 1024);
                break;
            }
        }
        QString kernel;
        struct utsname name { };
        // If uname() fails the text stays empty, and without a VERSION_ID the version is then {0,
        // 0, 0}.
        if (uname(&name) == 0)
            kernel = QString::fromLocal8Bit(name.release);
        return QKOperatingSystemVersionFromRelease(osRelease, kernel);
    }();
    return running;
}

// The major version keeps only its last two digits and negative fields count as 0: 112.20.3 gives
// 1, 2, 15 and 3, so 0x12F3. Packed values therefore sort like the versions only while the major
// is below 100 and the other fields are at most 15.
uint32_t QKSystemVersionBCDOfVersion(const QKOperatingSystemVersionRecord& version)
{
    auto capped = [](int64_t value) { return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, 15)); };
    const int64_t major = std::max<int64_t>(version.majorVersion, 0);
    return (capped((major / 10) % 10) << 12) | (capped(major % 10) << 8) | (capped(version.minorVersion) << 4)
        | capped(version.patchVersion);
}

uint32_t QKSystemVersionBCD()
{
    static const uint32_t packed = QKSystemVersionBCDOfVersion(QKOperatingSystemVersion());
    return packed;
}

QKOperatingSystemVersionRecord QKMakeOperatingSystemVersion(int64_t major, int64_t minor, int64_t patch)
{
    return QKOperatingSystemVersionRecord { major, minor, patch };
}

QKOperatingSystemVersionRecord QKVersionFromString(const QString& text)
{
    QList<QStringView> parts;
    qsizetype start = 0;
    // Runs one step past the last character so that the final part, which no punctuation ends, is
    // added too.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // Neighbouring separators leave an empty part that counts as 0: "1..2" gives {1, 0, 2}. A
        // minus sign is punctuation as well, so "-5" splits into an empty part and "5" and gives
        // {0, 5, 0}.
        if (i == text.size() || text.at(i).isPunct()) {
            parts.append(QStringView(text).mid(start, i - start));
            start = i + 1;
        }
    }
    QKOperatingSystemVersionRecord version;
    if (parts.size() > 0)
        version.majorVersion = leadingInteger(parts.at(0));
    if (parts.size() > 1)
        version.minorVersion = leadingInteger(parts.at(1));
    if (parts.size() > 2)
        version.patchVersion = leadingInteger(parts.at(2));
    return version;
}

QKOperatingSystemVersionRecord QKVersionFromString(const QVariant& value)
{
    // Tests the stored type because toString() would also turn a number into text; the number 10.5
    // gives {0, 0, 0}, not {10, 5, 0}.
    if (value.metaType().id() != QMetaType::QString)
        return QKOperatingSystemVersionRecord();
    return QKVersionFromString(value.toString());
}

QString QKVersionString(const QKOperatingSystemVersionRecord& version)
{
    if (version.patchVersion > 0) {
        return QStringLiteral("%1.%2.%3").arg(version.majorVersion).arg(version.minorVersion).arg(version.patchVersion);
    }
    return QStringLiteral("%1.%2").arg(version.majorVersion).arg(version.minorVersion);
}

QString QKOperatingSystemVersionString()
{
    static const QString text = QKVersionString(QKOperatingSystemVersion());
    return text;
}

int QKCompareVersions(const QKOperatingSystemVersionRecord& a, const QKOperatingSystemVersionRecord& b)
{
    if (a.majorVersion != b.majorVersion)
        return a.majorVersion < b.majorVersion ? -1 : 1;
    if (a.minorVersion != b.minorVersion)
        return a.minorVersion < b.minorVersion ? -1 : 1;
    if (a.patchVersion != b.patchVersion)
        return a.patchVersion < b.patchVersion ? -1 : 1;
    return 0;
}

// This test and the three after it ask about a relative to b: 11.0.0 is above 10.15.7, while the
// reverse call is false.
bool QKOperatingSystemVersionIsAbove(const QKOperatingSystemVersionRecord& a, const QKOperatingSystemVersionRecord& b)
{
    return QKCompareVersions(a, b) > 0;
}

bool QKOperatingSystemVersionIsAtLeast(const QKOperatingSystemVersionRecord& a, const QKOperatingSystemVersionRecord& b)
{
    return QKCompareVersions(a, b) >= 0;
}

bool QKOperatingSystemVersionIsBelow(const QKOperatingSystemVersionRecord& a, const QKOperatingSystemVersionRecord& b)
{
    return QKCompareVersions(a, b) < 0;
}

bool QKOperatingSystemVersionIsAtMost(const QKOperatingSystemVersionRecord& a, const QKOperatingSystemVersionRecord& b)
{
    return QKCompareVersions(a, b) <= 0;
}
