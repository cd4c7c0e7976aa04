#pragma once

#include <QDate>
#include <QDateTime>
#include <optional>

// The one clock of the program. Everything that asks for "now" or "today" asks here, so tests can fix the time.
namespace LWClock {

// The current moment (local time zone). A fixed moment when one was set.
QDateTime now();

// The current calendar day in the local time zone.
QDate today();

// Seconds since 1 January 2001 00:00:00 UTC, the reference date of the stored time stamps.
double timeIntervalSinceReferenceDate();

// Fixes the clock at a moment (tests), or lets it run again with std::nullopt.
void setFixedNow(std::optional<QDateTime> moment);

// Moves a fixed clock forward; no effect on a running clock.
void advance(qint64 milliseconds);

// The reference date (2001-01-01T00:00:00Z) as a QDateTime.
QDateTime referenceDate();

} // namespace LWClock
