/*
 * Builds schedules, turns them into dictionaries and back, and keeps the list of occurrences
 * already committed. Copies are made through the same dictionary round trip, so a rule field left
 * out of either direction would be lost in each copy. Loading sorts the committed list by date and
 * commitEntry inserts at the sorted place, because the date lookup is a binary search and the last
 * date is read from the end of the list.
 */
#include "model/recurring/LGRAccountSchedule.h"

#include "foundation/QKLog.h"
#include "model/LGRAccount.h"
#include "model/LGRModelSupport.h"
#include "platform/LWClock.h"
#include "platform/LWPropertyList.h"

#include <algorithm>

using namespace LGRModelSupport;

// Bit 0 stands for the 1st: a schedule made on the 15th starts with 1 << 14 = 16384. The largest
// shift is 30, for the 31st, which still fits a signed 32-bit field.
LGRAccountSchedule::LGRAccountSchedule()
{
    // A new schedule offers the day of the month it was made on in the custom monthly editor.
    m_customIntervalData = 1 << (LWClock::today().day() - 1);
}

LGRAccountSchedule::~LGRAccountSchedule() = default;

std::shared_ptr<LGRAccountSchedule> LGRAccountSchedule::schedule()
{
    return std::make_shared<LGRAccountSchedule>();
}

std::shared_ptr<LGRAccountSchedule> LGRAccountSchedule::scheduleWithDictionary(const QVariantMap& dictionary)
{
    auto schedule = std::make_shared<LGRAccountSchedule>();
    schedule->initWithDictionary(dictionary);
    return schedule;
}

std::shared_ptr<LGRAccountSchedule> LGRAccountSchedule::scheduleWithSchedule(const LGRAccountSchedule& other)
{
    auto schedule = scheduleWithDictionary(other.asDictionary());
    // The account is handed over separately, after the dictionary has filled the other fields.
    schedule->setAccount(other.account());
    return schedule;
}

std::shared_ptr<LGRAccountEntry> LGRAccountSchedule::copy() const
{
    return scheduleWithSchedule(*this);
}

void LGRAccountSchedule::initWithDictionary(const QVariantMap& dictionary)
{
    // An empty dictionary changes nothing, so a new schedule keeps its constructor defaults.
    if (dictionary.isEmpty())
        return;
    LGRAccountEntry::initWithDictionary(dictionary);
    // A schedule is never reconciled, imported or void, whatever the entry it was made from was.
    setReconciled(false);
    setIsImported(false);
    setVoid(false);

    struct RuleKey {
        const char* key;
        int32_t LGRAccountSchedule::*field;
    };
    static const RuleKey keys[] = {
        { "repeatIntervalType", &LGRAccountSchedule::m_repeatIntervalType },
        { "repeatInterval", &LGRAccountSchedule::m_repeatInterval },
        { "repeatUntilType", &LGRAccountSchedule::m_repeatUntilType },
        { "repeatUntil", &LGRAccountSchedule::m_repeatUntil },
        { "customIntervalType", &LGRAccountSchedule::m_customIntervalType },
        { "customIntervalQualifier", &LGRAccountSchedule::m_customIntervalQualifier },
        { "customIntervalData", &LGRAccountSchedule::m_customIntervalData },
        { "alternateDayStyle", &LGRAccountSchedule::m_alternateDayStyle },
    };
    for (const RuleKey& key : keys) {
        const QVariant value = dictionary.value(QLatin1String(key.key));
        // A missing or non-numeric value is logged and leaves that field as it was; the remaining
        // keys are still read.
        if (!LWPropertyList::isNumberOrBoolean(value)) {
            QKLog(QStringLiteral("No %1 found for schedule.").arg(QLatin1String(key.key)));
            continue;
        }
        this->*key.field = value.toInt();
    }
    // The loop wrote straight into the member, past the setter's lower limit. Passing the value
    // through the setter turns a stored 0 or -3 into 1.
    setRepeatInterval(m_repeatInterval);

    // Cleared before the key is looked at, so a dictionary without a committed list leaves none
    // behind from earlier.
    m_committedEntries.clear();
    const QVariant committed = dictionary.value(QStringLiteral("committedEntries"));
    if (isList(committed)) {
        for (const QVariant& item : committed.toList()) {
            if (!isDictionary(item))
                continue;
            const QVariantMap record = item.toMap();
            LGRScheduleCommittedEntry entry;
            entry.entry = record.contains(QStringLiteral("entry")) ? asUIID(record.value(QStringLiteral("entry")))
                                                                   : LGRNewRandomIdee();
            entry.linkedEntry = record.contains(QStringLiteral("linkedEntry"))
                ? asUIID(record.value(QStringLiteral("linkedEntry")))
                : LGRNewRandomIdee();
            // A record without a date gets 0 and so sorts ahead of the dated ones.
            entry.committedDate = record.value(QStringLiteral("committedDate"), 0).toInt();
            m_committedEntries.append(entry);
        }
        std::stable_sort(m_committedEntries.begin(), m_committedEntries.end(),
            [](const auto& a, const auto& b) { return a.committedDate < b.committedDate; });
    }
    // -2 means not computed yet, so the next call of nextEntryDate works from the fields just
    // read.
    m_nextEntryDate = -2;
}

// The keys must stay the same as those initWithDictionary reads, since copying depends on both.
QVariantMap LGRAccountSchedule::asDictionary() const
{
    QVariantMap d = LGRAccountEntry::asDictionary();
    d[QStringLiteral("repeatIntervalType")] = m_repeatIntervalType;
    d[QStringLiteral("repeatInterval")] = m_repeatInterval;
    d[QStringLiteral("customIntervalType")] = m_customIntervalType;
    d[QStringLiteral("customIntervalQualifier")] = m_customIntervalQualifier;
    d[QStringLiteral("customIntervalData")] = m_customIntervalData;
    d[QStringLiteral("repeatUntilType")] = m_repeatUntilType;
    d[QStringLiteral("repeatUntil")] = m_repeatUntil;
    d[QStringLiteral("alternateDayStyle")] = m_alternateDayStyle;
    QVariantList committed;
    committed.reserve(m_committedEntries.size());
    for (const auto& record : m_committedEntries) {
        committed.append(QVariantMap { { QStringLiteral("entry"), dataWithUIID(record.entry) },
            { QStringLiteral("linkedEntry"), dataWithUIID(record.linkedEntry) },
            { QStringLiteral("committedDate"), record.committedDate } });
    }
    d[QStringLiteral("committedEntries")] = committed;
    return d;
}

bool LGRAccountSchedule::dateIsCommitted(int32_t dateNumber) const
{
    // Finds the first record not earlier than the date. With 20240105 and 20240120 committed,
    // asking for 20240110 lands on 20240120, and the equality test then answers false.
    const auto found = std::lower_bound(m_committedEntries.cbegin(), m_committedEntries.cend(), dateNumber,
        [](const LGRScheduleCommittedEntry& record, int32_t date) { return record.committedDate < date; });
    return found != m_committedEntries.cend() && found->committedDate == dateNumber;
}

int32_t LGRAccountSchedule::lastCommittedDate() const
{
    return m_committedEntries.isEmpty() ? 0 : m_committedEntries.last().committedDate;
}

// The cached next date is not reset here; a caller that commits must call recacheNextEntryDate
// afterwards.
void LGRAccountSchedule::commitEntry(const LGRAccountEntry* entry)
{
    if (!entry || dateIsCommitted(entry->date()))
        return;
    const LGRScheduleCommittedEntry record { entry->idee(), entry->linkedEntry(), entry->date() };
    // An earlier date committed late goes into the middle: 20240110 lands between 20240105 and
    // 20240120, which keeps the list searchable.
    const auto place = std::upper_bound(m_committedEntries.begin(), m_committedEntries.end(), record.committedDate,
        [](int32_t date, const auto& other) { return date < other.committedDate; });
    m_committedEntries.insert(place, record);
}

bool LGRAccountSchedule::accountSchedulesDisabled() const
{
    return account() && account()->schedulesDisabled();
}
