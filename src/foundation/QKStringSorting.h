#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// Comparison options, with the platform's values.
enum QKStringCompareOption : uint32_t {
    QKCompareCaseInsensitive = 1,
    QKCompareLocalized = 32, // the user's locale's collation (English rules under the C locale), not code units
    QKCompareNumerically = 64, // runs of digits compare by their value ("a9" before "a10")
    QKCompareDiacriticInsensitive = 128,
};
using QKStringCompareOptions = uint32_t;

// -1, 0 or 1. Without QKCompareLocalized the texts compare by UTF-16 code units after the options' folding, so the
// order does not depend on the user's settings; with it, through QKNSStringAdditions::localizedCompare.
int QKCFStringCompare(const QString& a, const QString& b, QKStringCompareOptions options);

// Case-insensitive comparison of the whole texts in the system's base collation (English rules, not the user's
// locale). The context is the sort's context argument and is not read.
int QKCFStringCompareLocalized(const QString& a, const QString& b, void* context = nullptr);

// Sorts the list in place with QKCFStringCompare and the options, then removes the first of every two neighbours
// that compare equal, so one spelling of each is left. Returns the list.
QStringList& QKSortStringArrayWithOptions(QStringList& list, QKStringCompareOptions options);

// The same, case-insensitive: completion lists keep one spelling of names that differ only in case.
QStringList& QKSortStringArray(QStringList& list);
