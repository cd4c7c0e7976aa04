/*
 * Brings the case variants of one to/from name or description within an account to a single chosen
 * spelling. accountHoldsOtherSpellings decides whether there is anything to offer, the text
 * functions word the button and its confirmation, and replace does the work. replace changes the
 * objects in memory first, then writes them under one savepoint, and puts its snapshots back when
 * that fails. The kind picks the field and the stored lists at every step, so both passes look at
 * the same data.
 */
#include "register/sheets/LGRReplaceAllSpellings.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/QKSQLite3.h"
#include "foundation/QKStringSorting.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "platform/LWClock.h"

#include <QCoreApplication>
#include <algorithm>
#include <QLocale>
#include <QSet>

namespace LGRReplaceAllSpellings {

namespace {

// Free functions have no class context for translation, so it is given by hand. The context and
// the English text together are the lookup key; changing either loses the existing translations.
QString tr(const char* text)
{
    return QCoreApplication::translate("LGRReplaceAllSpellings", text);
}

// Any kind but ToFrom reads as the description, which is why accountHoldsOtherSpellings and
// replace turn Kind::None away before they get here.
const QString& fieldOf(const LGRAccountEntry& record, Kind kind)
{
    return kind == Kind::ToFrom ? record.toFrom() : record.description();
}

const QString& fieldOf(const LGRAccountEntrySplitLineItem& line, Kind kind)
{
    return kind == Kind::ToFrom ? line.toFrom() : line.description();
}

void setField(LGRAccountEntry& record, Kind kind, const QString& text)
{
    kind == Kind::ToFrom ? record.setToFrom(text) : record.setDescription(text);
}

void setField(LGRAccountEntrySplitLineItem& line, Kind kind, const QString& text)
{
    kind == Kind::ToFrom ? line.setToFrom(text) : line.setDescription(text);
}

// The offer tells spellings apart the same way in every locale.
bool variantOf(const QString& a, const QString& b)
{
    return QKCFStringCompare(a, b, QKCompareCaseInsensitive) == 0;
}

// The replacement follows the user's own idea of "the same word".
bool sameInUsersLocale(const QString& a, const QString& b)
{
    return QKCFStringCompare(a, b, QKStringCompareOptions(QKCompareCaseInsensitive | QKCompareLocalized)) == 0;
}

// Cuts at the first line break of any sort, so "Rent\nMay" becomes "Rent..." and a text that
// begins with a break becomes just "...". Text without a break comes back whole.
QString firstLine(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029)
            || c == QChar(0x0085))
            return QStringLiteral("%1...").arg(text.left(i));
    }
    return text;
}

// The account's stored lists of the kind, in the order they are updated: tos then froms, deposit then debit
// descriptions.
struct StoredList {
    QStringList (*get)(const LGRAccount&);
    void (LGRAccount::*set)(const QStringList&);
};

QList<StoredList> storedLists(Kind kind)
{
    if (kind == Kind::ToFrom)
        return { { [](const LGRAccount& a) { return a.tos_Specific(); }, &LGRAccount::setPreferredTos },
            { [](const LGRAccount& a) { return a.froms_Specific(); }, &LGRAccount::setPreferredFroms } };
    return { { [](const LGRAccount& a) { return a.depositDescriptions_Specific(); },
                 &LGRAccount::setPreferredDepositDescriptions },
        { [](const LGRAccount& a) { return a.debitDescriptions_Specific(); }, &LGRAccount::setPreferredDebitDescriptions } };
}

} // namespace

// True when the account holds a spelling that differs from the text in case alone. For "Cafe", a
// stored "CAFE" is enough; an account with only "Cafe" or "Cafeteria" gives false. The scan stops
// at the first hit.
bool accountHoldsOtherSpellings(LGRAccount& account, Kind kind, const QString& text)
{
    if (kind == Kind::None)
        return false;
    // Seeded with the text itself, so one differing variant already makes two.
    QSet<QString> variants { text };
    QSet<QString> met;
    // true once a second spelling has turned up.
    const auto note = [&](const QString& candidate) {
        // A string met before cannot add a variant, so the comparison is spared for repeats.
        if (met.contains(candidate))
            return false;
        met.insert(candidate);
        if (variantOf(candidate, text))
            variants.insert(candidate);
        return variants.size() >= 2;
    };
    LGRAccountEntryList records = account.allEntries();
    for (const auto& schedule : account.schedules())
        records.append(schedule);
    for (const auto& record : std::as_const(records)) {
        const QString& own = fieldOf(*record, kind);
        if (met.contains(own))
            continue;
        if (note(own))
            return true;
        for (const auto& line : record->splitLineItems()) {
            if (note(fieldOf(*line, kind)))
                return true;
        }
    }
    // Scanned froms before tos, deposit before debit descriptions.
    QList<StoredList> lists = storedLists(kind);
    std::reverse(lists.begin(), lists.end());
    for (const StoredList& list : std::as_const(lists)) {
        for (const QString& item : list.get(account)) {
            if (note(item))
                return true;
        }
    }
    return variants.size() >= 2;
}

QString buttonTitle(const QString& text)
{
    return tr("Update to \"%1\"").arg(firstLine(text));
}

QString buttonToolTip(const QString& text)
{
    return tr("Update all items with the same spelling to \"%1\"").arg(firstLine(text));
}

QString confirmationStatement(Kind kind, const QString& replacement)
{
    const QString lower = QLocale().toLower(replacement);
    // Both values go into one arg call: with chained calls, a "%2" inside the first value would be
    // filled in by the second.
    return kind == Kind::ToFrom
        ? tr("Are you sure you want to change all To/From Items spelled \"%1\" to \"%2\"?").arg(lower, replacement)
        : tr("Are you sure you want to change all Descriptions spelled \"%1\" to \"%2\"?").arg(lower, replacement);
}

// The split lines may be null; otherwise they are respelled in place. Without a database nothing
// can be stored, so the run ends like a failed write, with everything put back and the counts left
// unset.
Outcome replace(LGRAccountsDocument& document, LGRAccount& account, Kind kind, const QString& replacement,
    QList<QVariantMap>* openSplitLines)
{
    Outcome outcome;
    if (kind == Kind::None)
        return outcome;
    const QString key = kind == Kind::ToFrom ? QStringLiteral("toFrom") : QStringLiteral("description");

    // Everything the run may change, to put back when the write fails.
    const QList<QVariantMap> openLinesBefore = openSplitLines ? *openSplitLines : QList<QVariantMap>();
    // Kept only for records that changed, and within them only for the lines that changed.
    struct RecordBefore {
        std::shared_ptr<LGRAccountEntry> record;
        QString text;
        double modifiedDate;
        QList<std::pair<std::shared_ptr<LGRAccountEntrySplitLineItem>, QString>> lines;
    };
    QList<RecordBefore> before;
    // Runs parallel to lists: entry i is the former content of list i.
    QList<QStringList> listsBefore;
    const QList<StoredList> lists = storedLists(kind);
    for (const StoredList& list : lists)
        listsBefore.append(list.get(account));
    const double accountModifiedBefore = account.modifiedDate();

    // These lines are changed in memory only and count towards none of the outcome's figures.
    if (openSplitLines) {
        for (QVariantMap& line : *openSplitLines) {
            if (sameInUsersLocale(line.value(key).toString(), replacement))
                line.insert(key, replacement);
        }
    }

    // Respells one record and its lines; true when anything of it changed.
    const auto respell = [&](const std::shared_ptr<LGRAccountEntry>& record) {
        RecordBefore saved { record, fieldOf(*record, kind), record->modifiedDate(), {} };
        bool changed = false;
        const QString& own = fieldOf(*record, kind);
        // With "Cafe" as the replacement, "CAFE" is changed, while an exact "Cafe" is left alone
        // so that its record is not written needlessly.
        if (own != replacement && sameInUsersLocale(own, replacement)) {
            setField(*record, kind, replacement);
            changed = true;
        }
        // Lines are checked even when the record's own field stays. A record with several changed
        // lines still counts once.
        for (const auto& line : record->splitLineItems()) {
            const QString& text = fieldOf(*line, kind);
            if (text != replacement && sameInUsersLocale(text, replacement)) {
                // Saved before setField, as the reference may point at the very string being
                // overwritten.
                saved.lines.append({ line, text });
                setField(*line, kind, replacement);
                changed = true;
            }
        }
        if (changed)
            before.append(saved);
        return changed;
    };
    LGREntryList entries;
    for (const auto& entry : account.allEntries()) {
        if (respell(entry))
            entries.append(entry);
    }
    LGRAccountScheduleList schedules;
    for (const auto& schedule : account.schedules()) {
        if (respell(schedule))
            schedules.append(schedule);
    }

    for (const StoredList& list : lists) {
        QStringList copy = list.get(account);
        const qsizetype count = copy.size();
        // Merges all variants into one item at the end: "CAFE", "Bank", "Cafe" becomes "Bank",
        // "Cafe". An exact match is taken out and added again too, so it moves to the end and the
        // list counts as changed.
        copy.removeIf([&](const QString& item) { return sameInUsersLocale(item, replacement); });
        // A list without a match is skipped; otherwise the replacement would enter lists that
        // never held it.
        if (copy.size() == count)
            continue;
        copy.append(replacement);
        (account.*list.set)(copy);
        outcome.listsChanged = true;
    }

    sqlite3* db = document.database();
    // Records and account row share one savepoint, so they are kept or dropped together.
    outcome.stored = db && QKWithSavepoint(db, "replaceAllSpellings", [&] {
        const bool written = kind == Kind::ToFrom
            ? document.updateToFromEntriesSchedulesWithSQLite3(entries, schedules, db)
            : document.updateDescriptionEntriesSchedulesWithSQLite3(entries, schedules, db);
        if (!written)
            return false;
        if (!outcome.listsChanged)
            return true;
        // The account's row carries its stored lists; its time follows the records changed with them.
        double stamp = LWClock::timeIntervalSinceReferenceDate();
        // Read after the records' update, so the account takes the stamp they have then. The
        // current time stands only when just the lists changed.
        if (!entries.isEmpty())
            stamp = entries.first()->modifiedDate();
        else if (!schedules.isEmpty())
            stamp = schedules.first()->modifiedDate();
        account.setModifiedDate(stamp);
        return account.writeToSQLite3(db);
    });

    if (!outcome.stored) {
        if (openSplitLines)
            *openSplitLines = openLinesBefore;
        for (const RecordBefore& saved : std::as_const(before)) {
            // Text goes back before the date, so the old stamp holds whatever the setter does to
            // it.
            setField(*saved.record, kind, saved.text);
            saved.record->setModifiedDate(saved.modifiedDate);
            for (const auto& [line, text] : saved.lines)
                setField(*line, kind, text);
        }
        for (qsizetype i = 0; i < lists.size(); ++i)
            (account.*lists.at(i).set)(listsBefore.at(i));
        account.setModifiedDate(accountModifiedBefore);
        outcome.listsChanged = false;
        return outcome;
    }
    outcome.entriesChanged = static_cast<int>(entries.size());
    outcome.schedulesChanged = static_cast<int>(schedules.size());
    // A run that found nothing to change leaves the document's date alone.
    if (outcome.entriesChanged || outcome.schedulesChanged || outcome.listsChanged)
        document.setLastModifiedDate(LWClock::timeIntervalSinceReferenceDate());
    // Done whether or not the stored lists changed, since the records' spellings may have.
    if (kind == Kind::ToFrom) {
        account.invalidateCachedPreferredTos();
        account.invalidateCachedPreferredFroms();
    } else {
        account.invalidateCachedPreferredDepositDescriptions();
        account.invalidateCachedPreferredDebitDescriptions();
    }
    return outcome;
}

} // namespace LGRReplaceAllSpellings
