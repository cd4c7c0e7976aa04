// Brings the dictionary of an older account version up to the current one, step by step. Every step works on the
// dictionary only; ill-formed parts are logged and passed over so that as much of an old account as possible survives.

#include "model/LGRAccount.h"

#include "foundation/QKLog.h"
#include "model/LGRAccountDates.h"
#include "platform/LWPropertyList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <cmath>

namespace {

// The path lives in a function-local static, made on first use. The answer is a reference to it,
// which is how setLegacyPreferencesPath() replaces the path for the whole process.
QString& legacyPreferencesPathStorage()
{
    static QString path = QDir::homePath() + QStringLiteral("/Library/Preferences/Orlix/Ledgerwick Preferences");
    return path;
}

const QString kEntries = QStringLiteral("entries");
const QString kSchedules = QStringLiteral("schedules");
const QString kNumber = QStringLiteral("number");
// Bits used in this file: 0x1 for a debit, 0x2 otherwise, 0x4 for half of a transfer, 0x8 for the
// direction of that transfer, and 16 for a check.
const QString kUpgradeEntryFlags = QStringLiteral("entryFlags");

// Tested before toList(), because toList() answers an empty list for a value it can't convert, and
// writing that back would wipe out what was there.
bool isUpgradeList(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantList;
}

// The entries as a list of dictionaries, or nothing (logged) when they are missing or not a list.
bool entriesOf(const QVariantMap& dictionary, QVariantList& entries, const char* missing, const char* wrongFormat)
{
    const auto found = dictionary.find(kEntries);
    if (found == dictionary.end()) {
        // A null message means that the caller takes missing entries as normal; the answer is
        // still false, but nothing is logged.
        if (missing)
            QKLog(QString::fromLatin1(missing));
        return false;
    }
    if (!isUpgradeList(*found)) {
        QKLog(QString::fromLatin1(wrongFormat));
        return false;
    }
    entries = found->toList();
    return true;
}

const char* const kNoEntries = "An account read from a dictionary has no entries.";
const char* const kEntriesWrongFormat = "An account read from a dictionary has its entries in the wrong format.";

// A double rounded in decimal to two places, halves away from zero, starting from the shortest decimal text that
// reads back as the same double (so 2.675 rounds to 2.68, as a person reading the amount expects).
double roundedInDecimalToCents(double value)
{
    // Infinities and NaN have no decimal digits to work on.
    if (!std::isfinite(value))
        return value;
    QString shortest = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (shortest.contains(QLatin1Char('e')) || shortest.contains(QLatin1Char('E'))) {
        // Very large or very small: large values have no fraction to round, small ones round to zero.
        return std::fabs(value) < 0.005 ? 0.0 : value;
    }
    // The sign is set aside and put back at the end, so the digits round by size alone: -2.675
    // becomes -2.68, away from zero like its positive twin.
    const bool negative = shortest.startsWith(QLatin1Char('-'));
    if (negative)
        shortest.remove(0, 1);
    QString integerPart = shortest.section(QLatin1Char('.'), 0, 0);
    QString fraction = shortest.section(QLatin1Char('.'), 1, 1);
    // With two decimals or fewer there is nothing to round, and the original double is handed back
    // untouched.
    if (fraction.size() <= 2)
        return value;
    // The third decimal settles the direction whatever follows it: 1.2349 has a 4 there and goes
    // down to 1.23.
    const bool roundUp = fraction.at(2) >= QLatin1Char('5');
    // The point is left out so that a carry can run from the cents into the whole part. For 9.996
    // the digits are "999"; rounding up turns them into "000", a 1 is put in front, and "1000" is
    // read as 10.00.
    QString digits = integerPart + fraction.left(2);
    if (roundUp) {
        int i = digits.size() - 1;
        while (i >= 0) {
            if (digits[i] == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
                --i;
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        // The index falls below zero only when all the digits were nines, and then the number
        // grows by one digit.
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
    }
    // There are at least three digits here, one or more of the whole part and two of cents, so the
    // point has a digit on its left: 0.996 goes from "099" to "100" and gives 1.00.
    const QString rounded = digits.left(digits.size() - 2) + QLatin1Char('.') + digits.right(2);
    const double result = rounded.toDouble();
    return negative ? -result : result;
}

// A legacy moment (seconds since 1970, or a property-list date) as a date number; other values unchanged.
QVariant legacyDateToDateNumber(const QVariant& value)
{
    // The calendar day is the one in local time; near midnight the UTC day can be a different one.
    if (value.typeId() == QMetaType::QDateTime)
        return LGRAccountDates::dateNumberFromDate(value.toDateTime().toLocalTime().date());
    // Rounded down rather than cut off, so that a fraction of a second before 1970 stays before
    // it: -0.5 becomes -1, while a plain cast would give 0.
    if (LWPropertyList::isNumberOrBoolean(value))
        return LGRAccountDates::dateNumberFromSecondsSince1970(static_cast<int64_t>(std::floor(value.toDouble())));
    return value;
}

// Step 1: entry numbers made unique.
void makeEntryNumbersUnique(QVariantMap& dictionary)
{
    QVariantList entries;
    if (!entriesOf(dictionary, entries, kNoEntries, kEntriesWrongFormat))
        return;
    // The first entry with a number keeps it and later ones get new numbers above the highest. The
    // numbers 3, 5, 3, 5 become 3, 5, 6, 7. A missing number reads as 0, so the first such entry
    // counts as 0 and the others are duplicates of it.
    int64_t highest = 0;
    QSet<int64_t> seen;
    // Positions are collected first and renumbered after the loop, because the highest number is
    // known only once all entries are read. With 3, 3, 4, giving the second entry 4 at once would
    // clash with the third.
    QList<int> duplicates;
    for (int i = 0; i < entries.size(); ++i) {
        const int64_t number = entries[i].toMap().value(kNumber).toLongLong();
        if (number > highest) {
            highest = number;
            seen.insert(number);
        } else if (seen.contains(number)) {
            duplicates.append(i);
        } else {
            seen.insert(number);
        }
    }
    for (int k = 0; k < duplicates.size(); ++k) {
        QVariantMap entry = entries[duplicates[k]].toMap();
        entry[kNumber] = static_cast<qlonglong>(highest + 1 + k);
        entries[duplicates[k]] = entry;
    }
    dictionary[kEntries] = entries;
}

// Step 2: types from the old preferences, the flags word from the old booleans, the number counter.
void upgradeTypesAndFlags(QVariantMap& dictionary)
{
    // The preferences fill in type lists that the account lacks; a list already in the dictionary
    // is kept. Without a readable file the lists stay as they are, and the flags and the counter
    // are still worked out.
    const QString path = legacyPreferencesPathStorage();
    std::optional<QVariantMap> preferences;
    if (QFile::exists(path))
        preferences = LWPropertyList::dictionaryFromFile(path);
    if (preferences) {
        if (!dictionary.contains(QStringLiteral("types")) && preferences->contains(QStringLiteral("types")))
            dictionary[QStringLiteral("types")] = preferences->value(QStringLiteral("types"));
        if (!dictionary.contains(QStringLiteral("inactiveTypes"))) {
            if (preferences->contains(QStringLiteral("inactiveTypes")))
                dictionary[QStringLiteral("inactiveTypes")] = preferences->value(QStringLiteral("inactiveTypes"));
            else
                QKLog(QStringLiteral("No inactiveTypes found while upgrading account %1.  This could cause "
                                     "inconsistent behavior.")
                          .arg(dictionary.value(QStringLiteral("name")).toString()));
        }
    }
    QVariantList entries;
    if (!entriesOf(dictionary, entries,
            "An account being upgraded has no entries.",
            "An account being upgraded has its entries in the wrong format.")) {
        // The counter is set even without usable entries, so numberCount exists after this step in
        // either case.
        dictionary[QStringLiteral("numberCount")] = 0;
        return;
    }
    int64_t highest = 0;
    for (QVariant& value : entries) {
        QVariantMap entry = value.toMap();
        // The word is built afresh from the two booleans, replacing any flags already there. A
        // missing boolean reads as false. A debit check gets 1 + 16 = 17, a plain deposit gets 2.
        int32_t flags = entry.value(QStringLiteral("isDebit")).toBool() ? 1 : 2;
        if (entry.value(QStringLiteral("isCheck")).toBool())
            flags += 16;
        entry[kUpgradeEntryFlags] = flags;
        highest = std::max<int64_t>(highest, entry.value(kNumber).toLongLong());
        // toMap() answers a copy, so the changed entry has to be put back into the list, and the
        // list into the dictionary below. The other steps follow the same pattern.
        value = entry;
    }
    dictionary[kEntries] = entries;
    // The counter holds the highest number in use, not the next free one: entries 4 and 9 give 9.
    dictionary[QStringLiteral("numberCount")] = static_cast<qlonglong>(highest);
}

// Step 3: numbers unique among the entries that are not halves of a transfer.
void makeUnlinkedNumbersUnique(QVariantMap& dictionary)
{
    QVariantList entries;
    if (!entriesOf(dictionary, entries, kNoEntries, kEntriesWrongFormat))
        return;
    // Starts from the larger of the stored counter and the numbers really in use, so that a
    // counter that lags behind can't hand out a number twice.
    int64_t highest = dictionary.value(QStringLiteral("numberCount")).toLongLong();
    for (const QVariant& value : entries)
        highest = std::max<int64_t>(highest, value.toMap().value(kNumber).toLongLong());
    // The counter is raised again before it is used, so the first number given out is two above
    // the highest. Entries 4, 4, 7 with a counter of 7 become 9, 4, 7, and numberCount ends at 9.
    int64_t counter = highest + 1;
    for (int i = 0; i < entries.size(); ++i) {
        QVariantMap entry = entries[i].toMap();
        // A half of a transfer keeps its number, yet the inner loop still compares with it, so an
        // unlinked entry that shares the number is the one to change. Step 2 writes flags without
        // this bit, so the test matters for dictionaries that start at version 3.
        if (entry.value(kUpgradeEntryFlags).toLongLong() & 0x4)
            continue;
        const int64_t number = entry.value(kNumber).toLongLong();
        // Compares with the number the entry had at the start, and takes a new one for each match,
        // so gaps can appear: 4, 4, 4 with a counter of 4 ends as 7, 8, 4. As the list is updated
        // after each round, the last unlinked holder of a number keeps it.
        for (int j = 0; j < entries.size(); ++j) {
            if (j == i || entries[j].toMap().value(kNumber).toLongLong() != number)
                continue;
            ++counter;
            entry[kNumber] = static_cast<qlonglong>(counter);
        }
        entries[i] = entry;
    }
    dictionary[kEntries] = entries;
    dictionary[QStringLiteral("numberCount")] = static_cast<qlonglong>(counter);
}

// Step 4: amounts to cents.
void roundAmountsToCents(QVariantMap& dictionary)
{
    const QString startingBalance = QStringLiteral("startingBalance");
    if (LWPropertyList::isNumberOrBoolean(dictionary.value(startingBalance)))
        dictionary[startingBalance] = roundedInDecimalToCents(dictionary.value(startingBalance).toDouble());
    QVariantList entries;
    if (!entriesOf(dictionary, entries, kNoEntries, kEntriesWrongFormat))
        return;
    for (QVariant& value : entries) {
        QVariantMap entry = value.toMap();
        if (LWPropertyList::isNumberOrBoolean(entry.value(QStringLiteral("amount"))))
            entry[QStringLiteral("amount")] = roundedInDecimalToCents(entry.value(QStringLiteral("amount")).toDouble());
        if (entry.value(QStringLiteral("split")).typeId() == QMetaType::QVariantMap) {
            QVariantMap split = entry.value(QStringLiteral("split")).toMap();
            // The amounts sit three levels deep, and each level is a copy that must be stored back
            // into the one above. They have to be rounded here, before step 6 builds the split
            // lines from them.
            if (isUpgradeList(split.value(QStringLiteral("amounts")))) {
                QVariantList amounts = split.value(QStringLiteral("amounts")).toList();
                for (QVariant& amount : amounts)
                    if (LWPropertyList::isNumberOrBoolean(amount))
                        amount = roundedInDecimalToCents(amount.toDouble());
                split[QStringLiteral("amounts")] = amounts;
                entry[QStringLiteral("split")] = split;
            }
        }
        value = entry;
    }
    dictionary[kEntries] = entries;
}

// A legacy "repeatUntil" is converted when it holds a moment: a property-list date, or a number of seconds since
// 1970 too large to be a repeat count or a date number already (beyond the year 9999 as a date number).
bool repeatUntilHoldsMoment(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return true;
    // For example, 12 is kept as a count and 20051231 as a date number, while 1000000000 is
    // converted as a moment in 2001.
    return LWPropertyList::isNumberOrBoolean(value) && value.typeId() != QMetaType::Bool && value.toDouble() > 99991231.0;
}

// Step 5: dates to date numbers.
void convertDates(QVariantMap& dictionary)
{
    // Must run just once on a dictionary: on a second run a date number such as 20051231 would be
    // read as seconds since 1970 and land in that year. The version test in
    // updateAccountDictionaryFromVersion() keeps it to dictionaries that still hold moments.
    QVariantList entries;
    // Unusable entries don't end this step, as they do in the steps before; schedules and
    // summaries are converted on their own.
    if (entriesOf(dictionary, entries, kNoEntries, kEntriesWrongFormat)) {
        for (QVariant& value : entries) {
            QVariantMap entry = value.toMap();
            // The key is tested first so that a record without a date doesn't gain an empty one.
            if (entry.contains(QStringLiteral("date")))
                entry[QStringLiteral("date")] = legacyDateToDateNumber(entry.value(QStringLiteral("date")));
            value = entry;
        }
        dictionary[kEntries] = entries;
    }
    if (dictionary.contains(kSchedules)) {
        if (!isUpgradeList(dictionary.value(kSchedules))) {
            QKLog(QStringLiteral("An account read from a dictionary has its schedules in the wrong format."));
        } else {
            QVariantList schedules = dictionary.value(kSchedules).toList();
            for (QVariant& value : schedules) {
                QVariantMap schedule = value.toMap();
                if (schedule.contains(QStringLiteral("date")))
                    schedule[QStringLiteral("date")] = legacyDateToDateNumber(schedule.value(QStringLiteral("date")));
                if (isUpgradeList(schedule.value(QStringLiteral("committedDates")))) {
                    QVariantList committed = schedule.value(QStringLiteral("committedDates")).toList();
                    for (QVariant& date : committed)
                        date = legacyDateToDateNumber(date);
                    schedule[QStringLiteral("committedDates")] = committed;
                }
                // Needs its own test because the value may also be a repeat count or a date
                // number, and converting either as seconds would destroy it.
                if (repeatUntilHoldsMoment(schedule.value(QStringLiteral("repeatUntil"))))
                    schedule[QStringLiteral("repeatUntil")]
                        = legacyDateToDateNumber(schedule.value(QStringLiteral("repeatUntil")));
                value = schedule;
            }
            dictionary[kSchedules] = schedules;
        }
    }
    const QString summariesKey = QStringLiteral("accountSummaries");
    if (dictionary.contains(summariesKey)) {
        if (!isUpgradeList(dictionary.value(summariesKey))) {
            QKLog(QStringLiteral("An account read from a dictionary has its summaries in the wrong format."));
        } else {
            QVariantList summaries = dictionary.value(summariesKey).toList();
            for (QVariant& value : summaries) {
                QVariantMap summary = value.toMap();
                for (const QString& key : { QStringLiteral("startDate"), QStringLiteral("endDate") })
                    if (summary.contains(key))
                        summary[key] = legacyDateToDateNumber(summary.value(key));
                value = summary;
            }
            dictionary[summariesKey] = summaries;
        }
    }
}

// Step 6 on one entry or schedule.
void upgradeTransferAndSplit(QVariantMap& record, bool isEntry)
{
    // A record without a flags word is left entirely as it is, its split included, because the
    // sign of split amounts depends on the flags.
    if (!record.contains(kUpgradeEntryFlags))
        return;
    int64_t flags = record.value(kUpgradeEntryFlags).toLongLong();
    if (flags & 0x4) {
        // For a transfer the debit and deposit bits are cleared and set again from bit 0x8. Flags
        // 14 (8 + 4 + 2) become 13 (8 + 4 + 1), and flags 5 (4 + 1) become 6 (4 + 2).
        flags &= ~int64_t(0x3);
        flags |= (flags & 0x8) ? 1 : 2;
        record[kUpgradeEntryFlags] = static_cast<qlonglong>(flags);
        // The link to the other entry is carried over for entries alone; a schedule gets just the
        // linked account.
        if (isEntry && record.contains(QStringLiteral("transferEntry")))
            record[QStringLiteral("linkedEntry")] = record.value(QStringLiteral("transferEntry"));
        if (record.contains(QStringLiteral("transferAccount")))
            record[QStringLiteral("linkedAccount")] = record.value(QStringLiteral("transferAccount"));
        record[QStringLiteral("type")] = -1;
    }
    if (record.value(QStringLiteral("split")).typeId() != QMetaType::QVariantMap)
        return;
    // The old split is three parallel lists, where position i in each describes the same line.
    // They may differ in length or hold values of the wrong type, so each is checked separately
    // and a bad value costs its own field, not the line.
    const QVariantMap split = record.value(QStringLiteral("split")).toMap();
    const QVariantList descriptions = split.value(QStringLiteral("descriptions")).toList();
    const QVariantList toFroms = split.value(QStringLiteral("toFrom")).toList();
    const QVariantList amounts = split.value(QStringLiteral("amounts")).toList();
    QVariantList lines;
    // Reads at most the first ten positions; shorter lists simply give fewer lines.
    for (int i = 0; i < 10; ++i) {
        QVariantMap line;
        if (i < descriptions.size() && descriptions[i].typeId() == QMetaType::QString
            && !descriptions[i].toString().isEmpty())
            line[QStringLiteral("description")] = descriptions[i].toString();
        if (i < toFroms.size() && toFroms[i].typeId() == QMetaType::QString && !toFroms[i].toString().isEmpty())
            line[QStringLiteral("toFrom")] = toFroms[i].toString();
        double amount = 0.0;
        if (i < amounts.size() && LWPropertyList::isNumberOrBoolean(amounts[i])) {
            amount = amounts[i].toDouble();
            // Split lines of a debit are made negative whatever sign they had: 12.5 and -12.5 both
            // become -12.5. The flags are those adjusted above, so a transfer follows its 0x8 bit.
            // Other amounts keep their sign.
            if (flags & 0x1)
                amount = -std::fabs(amount);
            line[QStringLiteral("amount")] = amount;
        }
        // Drops blank positions. A line with text but no amount is kept, and so is one with just
        // an amount. A zero made negative above still equals 0.0, so an empty line of a debit is
        // dropped as well.
        if (!line.contains(QStringLiteral("description")) && !line.contains(QStringLiteral("toFrom")) && amount == 0.0)
            continue;
        lines.append(line);
    }
    record[QStringLiteral("splitLineItems")] = lines;
}

void upgradeTransfersAndSplits(QVariantMap& dictionary)
{
    QVariantList entries;
    // Missing entries are not logged here, and the schedules below are upgraded whether or not the
    // entries were usable.
    if (entriesOf(dictionary, entries, nullptr, kEntriesWrongFormat)) {
        for (QVariant& value : entries) {
            QVariantMap entry = value.toMap();
            upgradeTransferAndSplit(entry, true);
            value = entry;
        }
        dictionary[kEntries] = entries;
    }
    if (!dictionary.contains(kSchedules))
        return;
    if (!isUpgradeList(dictionary.value(kSchedules))) {
        QKLog(QStringLiteral("An account read from a dictionary has a schedule in the wrong format."));
        return;
    }
    QVariantList schedules = dictionary.value(kSchedules).toList();
    for (QVariant& value : schedules) {
        QVariantMap schedule = value.toMap();
        upgradeTransferAndSplit(schedule, false);
        value = schedule;
    }
    dictionary[kSchedules] = schedules;
}

// Step 7: schedule recurrences of the old form.
void upgradeScheduleRecurrences(QVariantMap& dictionary)
{
    if (!dictionary.contains(kSchedules))
        return;
    if (!isUpgradeList(dictionary.value(kSchedules))) {
        QKLog(QStringLiteral("An account read from a dictionary has a schedule in the wrong format."));
        return;
    }
    QVariantList schedules = dictionary.value(kSchedules).toList();
    for (QVariant& value : schedules) {
        QVariantMap schedule = value.toMap();
        if (schedule.contains(QStringLiteral("usePrecedingFriday")))
            schedule[QStringLiteral("alternateDayStyle")]
                = schedule.value(QStringLiteral("usePrecedingFriday")).toBool() ? 1 : 0;
        const int64_t intervalType = schedule.value(QStringLiteral("repeatIntervalType")).toLongLong();
        // Relies on step 5 having turned the schedule's date into a date number; a moment in
        // seconds would not give the right day.
        const QDate date = LGRAccountDates::dateFromDateNumber(schedule.value(QStringLiteral("date")).toInt());
        // Other interval types, and schedules whose date is not valid, keep their recurrence as it
        // is. The four types here take their custom data from the schedule's own date.
        if (intervalType >= 21 && intervalType <= 24 && date.isValid()) {
            const QString type = QStringLiteral("customIntervalType");
            const QString qualifier = QStringLiteral("customIntervalQualifier");
            const QString data = QStringLiteral("customIntervalData");
            switch (intervalType) {
            case 21:
                // One bit stands for the date's day of the week, at the position given by
                // dayOfWeek().
                schedule[data] = static_cast<qlonglong>(1LL << LGRAccountDates::dayOfWeek(date));
                break;
            case 22:
                schedule[type] = 10;
                // Days of the month count from bit 0, so the 15th sets bit 14, which is 16384.
                schedule[data] = static_cast<qlonglong>(1LL << (date.day() - 1));
                break;
            case 23:
                schedule[type] = 10;
                // Months take the bits from 0x10000 upwards: January is 0x10000 and March is
                // 0x40000. The day goes into the data as in the case above.
                schedule[qualifier] = static_cast<qlonglong>(0x10000LL << (date.month() - 1));
                schedule[data] = static_cast<qlonglong>(1LL << (date.day() - 1));
                break;
            case 24: {
                const int week = LGRAccountDates::weekOfQuarter(date);
                // Weeks below 13 have a bit of their own, so week 12 gives 0x1000; any later week
                // shares the single bit 0x8000.
                schedule[qualifier] = static_cast<qlonglong>(week < 13 ? (1LL << week) : 0x8000LL);
                schedule[data] = static_cast<qlonglong>(1LL << LGRAccountDates::dayOfWeek(date));
                break;
            }
            }
        }
        value = schedule;
    }
    dictionary[kSchedules] = schedules;
}

// Step 8: keys under their new names (the old keys stay).
void copyRenamedKeys(QVariantMap& dictionary)
{
    // Copies the values as they stand now, so the summaries must have had their dates converted by
    // step 5 before this runs. A value already under the new name is replaced.
    const std::pair<const char*, const char*> renames[] = {
        { "accountSummaries", "summaries" },
        { "preference_Descriptions_Style", "descriptionsStyle" },
        { "preference_ToFrom_Style", "toFromStyle" },
        { "preference_Descriptions_SomeSelection", "descriptionsSomeSelectionCount" },
        { "preference_ToFrom_SomeSelection", "toFromSomeSelectionCount" },
    };
    for (const auto& [oldKey, newKey] : renames) {
        const QString from = QString::fromLatin1(oldKey);
        if (dictionary.contains(from))
            dictionary[QString::fromLatin1(newKey)] = dictionary.value(from);
    }
}

} // namespace

QString LGRAccount::legacyPreferencesPath()
{
    return legacyPreferencesPathStorage();
}

// Takes effect for upgrades started afterwards, and matters to accounts of version 2 or older,
// whose upgrade reads the file.
void LGRAccount::setLegacyPreferencesPath(const QString& path)
{
    legacyPreferencesPathStorage() = path;
}

// Changes the caller's dictionary in place and answers the same reference. A missing version reads
// as 0 and is treated as a dictionary with no history, which gets its starting values and none of
// the upgrade steps.
QVariantMap& LGRAccount::updateAccountDictionary(QVariantMap& dictionary)
{
    const int32_t version = dictionary.value(QStringLiteral("version")).toInt();
    if (version == 0)
        return updateAccountDictionaryFromNil(dictionary);
    updateAccountDictionaryFromVersion(dictionary, version);
    // Stamped after the steps have run, so that they don't run again on data already converted.
    dictionary[QStringLiteral("version")] = currentVersion;
    return dictionary;
}

QVariantMap& LGRAccount::updateAccountDictionaryFromNil(QVariantMap& dictionary)
{
    dictionary[QStringLiteral("version")] = currentVersion;
    dictionary[kNumber] = -1;
    return dictionary;
}

// Each test lets the later steps through as well, so version 7 runs steps 6, 7 and 8, and versions
// 5 and 6 both start at step 5. The order matters: step 3 reads the flags and counter of step 2,
// step 6 the flags and the rounded amounts, and step 7 the converted dates.
QVariantMap& LGRAccount::updateAccountDictionaryFromVersion(QVariantMap& dictionary, int32_t version)
{
    if (version <= 1)
        makeEntryNumbersUnique(dictionary);
    if (version <= 2)
        upgradeTypesAndFlags(dictionary);
    if (version <= 3)
        makeUnlinkedNumbersUnique(dictionary);
    if (version <= 4)
        roundAmountsToCents(dictionary);
    if (version <= 6)
        convertDates(dictionary);
    if (version <= 7)
        upgradeTransfersAndSplits(dictionary);
    if (version <= 8)
        upgradeScheduleRecurrences(dictionary);
    if (version <= 9)
        copyRenamedKeys(dictionary);
    return dictionary;
}
