#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// Reading what a document database says about itself before anything else touches it. Every connection is made by
// the one opener for files from outside the program (QKsqlite3_openUntrusted_andAddError), so no trigger, view or
// schema function of the file runs.
namespace LGRDatabaseOpening {

// Reads general.dataVersion without changing the file, as the 64-bit integer it is stored as (a value beyond 32 bits
// is a newer version, never a wrapped-round older one). Empty when the file cannot be opened, has no `general`
// row, or holds anything but an integer there (errors are collected).
std::optional<int64_t> dataVersionAtPath(const QString& path);

} // namespace LGRDatabaseOpening
