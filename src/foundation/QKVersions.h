#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>

// A version triple, as the running system's version and the version keys of catalogues and tables are compared.
struct QKOperatingSystemVersionRecord {
    int64_t majorVersion = 0;
    int64_t minorVersion = 0;
    int64_t patchVersion = 0;

    bool operator==(const QKOperatingSystemVersionRecord&) const = default;
};

// The running system's version, read once and kept for the rest of the run. On Linux this is the distribution's
// release version, VERSION_ID of /etc/os-release (Debian 12 gives {12, 0, 0}): what the program's version-keyed data
// means by "the system". Without one, the kernel's release from uname() stands in ("6.1.0-18-amd64" gives {6, 1, 0}).
QKOperatingSystemVersionRecord QKOperatingSystemVersion();

// The running system's version packed as 0xMmnp: bits 12-15 the major version's tens digit, 8-11 its units digit,
// 4-7 the minor version and 0-3 the patch version, each capped at 15. Made once and kept.
uint32_t QKSystemVersionBCD();
// The same packing of any version (10.13.6 gives 0x10D6, 11.2.3 gives 0x1123).
uint32_t QKSystemVersionBCDOfVersion(const QKOperatingSystemVersionRecord& version);

QKOperatingSystemVersionRecord QKMakeOperatingSystemVersion(int64_t major, int64_t minor, int64_t patch);

// The text split at every punctuation character; the integer values of the first three parts (leading digits, as
// "12abc" gives 12) are major, minor and patch, missing parts 0. A QVariant that holds no text gives {0, 0, 0}.
QKOperatingSystemVersionRecord QKVersionFromString(const QString& text);
QKOperatingSystemVersionRecord QKVersionFromString(const QVariant& value);

// "major.minor.patch" when the patch version is above 0, else "major.minor".
QString QKVersionString(const QKOperatingSystemVersionRecord& version);

// QKVersionString of the running system's version, made once and kept.
QString QKOperatingSystemVersionString();

// -1, 0 or 1: majors first, then minors, then patches, as signed integers.
int QKCompareVersions(const QKOperatingSystemVersionRecord& a, const QKOperatingSystemVersionRecord& b);

bool QKOperatingSystemVersionIsAbove(const QKOperatingSystemVersionRecord& a, const QKOperatingSystemVersionRecord& b);
bool QKOperatingSystemVersionIsAtLeast(
    const QKOperatingSystemVersionRecord& a, const QKOperatingSystemVersionRecord& b);
bool QKOperatingSystemVersionIsBelow(const QKOperatingSystemVersionRecord& a, const QKOperatingSystemVersionRecord& b);
bool QKOperatingSystemVersionIsAtMost(const QKOperatingSystemVersionRecord& a, const QKOperatingSystemVersionRecord& b);

// For tests: the version that /etc/os-release text and a kernel release give (the file's text may be empty).
QKOperatingSystemVersionRecord QKOperatingSystemVersionFromRelease(
    const QByteArray& osRelease, const QString& kernelRelease);
