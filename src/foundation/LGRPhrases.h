#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

// English phrases built from values for display. Every word goes through the translation table ("OrlixKit"), and
// weekday and month names are the current locale's stand-alone names.

// "A", "A, and B", "A, B, and C"; the empty text for no items.
QString LGRJoinedListString(const QStringList& items);

// Days of the month (bit k = day k + 1) as ordinals: "1st, 15th and 31st".
QString LGRDayOrdinalsString(uint32_t daysMask);

// Ordinals (bit k, 0 to 12 = the (k + 1)-th; bit 15 = the last) and day kinds (bits 0 to 6 Sunday to Saturday, bit 7
// any day, bit 8 weekday, bit 9 weekend day): "1st and 3rd Monday and Friday", "last weekend day".
QString LGROrdinalWeekdaysString(uint32_t ordinalsMask, uint32_t dayKindsMask);

// Months (bit k = month k + 1): "January, March and December".
QString LGRMonthNamesString(uint32_t monthsMask);

// An amount written out in words as on a check. Style 0: "One Hundred & 05/100"; any other style: "Twelve Pounds and
// Fifty Pence Only". A negative amount is preceded by "Minus". The one-argument form reads the style from the user
// defaults key "expandedAmountsStyleTest" (absent means 0).
QString LGRAmountInWords(double amount);
QString LGRAmountInWords(double amount, int32_t style);
