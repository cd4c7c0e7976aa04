#pragma once

#include "platform/LWPropertyList.h"

#include <QDateTime>

// Shared by the XML and binary halves of LWPropertyList; not for other callers.
namespace LWPropertyListPrivate {

// Seconds from 2001-01-01 00:00:00 UTC to 1970-01-01 00:00:00 UTC.
constexpr qint64 referenceDateOffsetSeconds = 978307200;

// Most values (counting every dictionary key) a binary property list may expand into. Shared references let a few
// kilobytes stand for billions of values; a personal register's largest files hold a few million.
constexpr quint64 maximumBinaryValues = 8'000'000;

QString tr(const char* text);

// A plist date (seconds since the reference date) as a UTC QDateTime, or an invalid one when out of range.
QDateTime dateFromReferenceSeconds(double seconds);

// Parses the XML form of a date, "2001-01-01T00:00:00Z" (fractions of a second allowed).
std::optional<QDateTime> parseXMLDate(const QString& text);

std::optional<QVariant> readXML(const QByteArray& data, LWPropertyList::Options options, QString* errorMessage);
std::optional<QByteArray> writeXML(const QVariant& value, LWPropertyList::Options options, QString* errorMessage);
std::optional<QVariant> readBinary(const QByteArray& data, LWPropertyList::Options options, QString* errorMessage);

inline bool uidAllowed(LWPropertyList::Options options)
{
    return !options.testFlag(LWPropertyList::Strict) || options.testFlag(LWPropertyList::AllowUID);
}

} // namespace LWPropertyListPrivate
