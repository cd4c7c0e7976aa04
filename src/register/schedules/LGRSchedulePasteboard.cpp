/*
 * Turns schedules into pasteboard items and pasteboard items back into schedules of an account.
 * Copying replaces internal identities by encoded ones and adds names, so that categories and
 * types can be found again in another document. Pasting goes through fixed stages: read the
 * property list, check every value, ask about transfers, map categories and types, write in one
 * savepoint, and only then add the schedules to the account. Nothing in the document's content
 * changes before the checks and the question are done.
 */
#include "register/schedules/LGRSchedulePasteboard.h"

#include "document/LGRAccountsDocument.h"
#include "document/LGRSaveSyncGate.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "foundation/QKUIIDAdditions.h"
#include "foundation/QKUIIDCreatorsController.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRCategory.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "platform/LWClock.h"
#include "platform/LWPropertyList.h"

#include <QUuid>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace LGRPasteboardTypes {
const QString version = QStringLiteral("com.orlix.ledgerwick.versiondata");
const QString documentID = QStringLiteral("com.orlix.ledgerwick.documentiddata");
const QString accountID = QStringLiteral("com.orlix.ledgerwick.accountiddata");
const QString sessionID = QStringLiteral("com.orlix.ledgerwick.sessioniddata");
// Read in preference to the entries below; a paste falls back to those only when this type is
// absent.
const QString schedules = QStringLiteral("com.orlix.ledgerwick.scheduledata");
const QString entries = QStringLiteral("com.orlix.ledgerwick.entrydata");
const QString plainText = QStringLiteral("text/plain");
const QString tabText = QStringLiteral("text/tab-separated-values");
} // namespace LGRPasteboardTypes

namespace {

using namespace QKNSDataAdditions;

// The lowest 17 bits. checkedDictionary drops higher bits from pasted flags, so 0x20001 becomes 1.
constexpr uint32_t kKnownEntryFlags = 0x1FFFF;
// Text limits count QString's 16-bit units, not bytes. A longer text is refused, not cut.
constexpr qsizetype kShortTextLimit = 4096;
constexpr qsizetype kNotesLimit = 65536;
constexpr qsizetype kListLimit = 10000;
constexpr qsizetype kSplitLineLimit = 1000;
// Amounts beyond this cannot be rounded to cents exactly and are no amount anyone keeps in a register.
constexpr double kAmountLimit = 1e13;

// The first item of a type wins. No value means the type is absent, which differs from an item
// that is present with empty data.
std::optional<QByteArray> itemData(const LGRPasteboardItems& items, const QString& type)
{
    for (const auto& item : items)
        if (item.type == type)
            return item.data;
    return std::nullopt;
}

bool isInteger(const QVariant& value)
{
    // Goes by the stored type and not by what QVariant could convert, so the text "12" is no
    // integer. Booleans count as 0 and 1.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Accepts the signed and the unsigned 32-bit range and keeps the bit pattern: 4294967295 becomes
// -1, while 4294967296 and -2147483649 are refused.
std::optional<int32_t> int32Value(const QVariant& value)
{
    if (!isInteger(value))
        return std::nullopt;
    // Has its own branch because a huge unsigned number turns negative as a qint64:
    // 18446744073709551615 would become -1 and pass the range test below.
    if (value.typeId() == QMetaType::ULongLong) {
        const quint64 number = value.toULongLong();
        return number <= quint64(std::numeric_limits<uint32_t>::max())
            ? std::optional<int32_t>(int32_t(uint32_t(number)))
            : std::nullopt;
    }
    const qint64 number = value.toLongLong();
    // Flags and masks arrive as unsigned 32-bit numbers too.
    if (number < std::numeric_limits<int32_t>::min() || number > qint64(std::numeric_limits<uint32_t>::max()))
        return std::nullopt;
    return int32_t(uint32_t(quint64(number)));
}

std::optional<double> doubleValue(const QVariant& value, double limit)
{
    // Whole numbers are accepted too, since an amount may be stored as an integer.
    if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float && !isInteger(value))
        return std::nullopt;
    const double number = value.toDouble();
    // The finite test is needed on its own: NaN compares false with everything and would slip past
    // the limit.
    if (!std::isfinite(number) || std::fabs(number) > limit)
        return std::nullopt;
    return number;
}

std::optional<QString> textValue(const QVariant& value, qsizetype limit)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    QString text = value.toString();
    if (text.size() > limit)
        return std::nullopt;
    return text;
}

std::optional<QByteArray> dataValue(const QVariant& value, qsizetype length)
{
    // The length must match exactly, so what passes can be decoded as an identity of fixed size.
    if (value.typeId() != QMetaType::QByteArray || value.toByteArray().size() != length)
        return std::nullopt;
    return value.toByteArray();
}

// Copies each key the given dictionary has through its check; false when a value fails it.
template <typename Check>
bool takeKeys(const QVariantMap& given, QVariantMap& checked, std::initializer_list<const char*> keys, Check check)
{
    for (const char* key : keys) {
        const QString name = QString::fromLatin1(key);
        // An absent key is no error. A key that is not in the list is not copied either, so the
        // checked map holds only names asked for here.
        if (!given.contains(name))
            continue;
        const auto value = check(given.value(name));
        if (!value)
            return false;
        checked.insert(name, QVariant::fromValue(*value));
    }
    return true;
}

// These bind a limit or a length so that takeKeys can call each check with the value alone.
const auto shortTextValue = [](const QVariant& value) { return textValue(value, kShortTextLimit); };
const auto amountValue = [](const QVariant& value) { return doubleValue(value, kAmountLimit); };
const auto encodedIdeeValue = [](const QVariant& value) { return dataValue(value, 20); };
const auto flagValue = [](const QVariant& value) -> std::optional<bool> {
    const auto number = int32Value(value);
    // Any number other than 0 becomes true, so 2 and 1 read the same afterwards.
    return number ? std::optional<bool>(*number != 0) : std::nullopt;
};

// {"fullName", "idee" (20 bytes)}, each optional.
std::optional<QVariantMap> checkedCategory(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap given = value.toMap();
    QVariantMap checked;
    if (!takeKeys(given, checked, { "fullName" }, shortTextValue)
        || !takeKeys(given, checked, { "idee" }, encodedIdeeValue))
        return std::nullopt;
    return checked;
}

// The name is the one required field, because paste looks the type up by it and makes a new type
// from it. A missing name reads as empty and is refused like an empty one.
std::optional<QVariantMap> checkedType(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap given = value.toMap();
    QVariantMap checked;
    if (!takeKeys(given, checked, { "name" }, shortTextValue)
        || checked.value(QStringLiteral("name")).toString().isEmpty()
        || !takeKeys(given, checked, { "isCheck", "isDeposit" }, flagValue)
        || !takeKeys(given, checked, { "idee" }, encodedIdeeValue))
        return std::nullopt;
    return checked;
}

// One bad field fails the line, and checkedSplitLines then fails the whole list, so no schedule
// arrives with part of its split.
std::optional<QVariantMap> checkedSplitLine(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap given = value.toMap();
    QVariantMap checked;
    if (!takeKeys(given, checked, { "category" }, checkedCategory)
        || !takeKeys(given, checked, { "toFrom", "description" }, shortTextValue)
        || !takeKeys(given, checked, { "amount", "exchangedAmount" }, amountValue))
        return std::nullopt;
    return checked;
}

std::optional<QVariantList> checkedSplitLines(const QVariant& value)
{
    // The size is tested before the lines are walked, which bounds the work done for one schedule.
    if (value.typeId() != QMetaType::QVariantList || value.toList().size() > kSplitLineLimit)
        return std::nullopt;
    QVariantList lines;
    for (const QVariant& line : value.toList()) {
        const auto checked = checkedSplitLine(line);
        if (!checked)
            return std::nullopt;
        lines.append(*checked);
    }
    return lines;
}

// The other end of a category reference: by identity in the same document, else by full name (made when missing).
std::optional<UIID> mappedCategory(LGRAccountsDocument& document, const QVariantMap& category, bool sameDocument)
{
    // An identity is tried only for data from this very document. If it does not decode or its
    // category is gone, the full name decides.
    if (sameDocument) {
        const QByteArray data = category.value(QStringLiteral("idee"), QByteArray(20, '\0')).toByteArray();
        if (const auto encoded = asEncodedUIID(data))
            if (const auto found = document.categoryWithIdee(document.creatorsController().encodedUIIDToUIID(*encoded)))
                return found->idee();
    }
    const QString fullName = category.value(QStringLiteral("fullName")).toString();
    if (const auto found = document.addCategoryWithFullName(fullName))
        return found->idee();
    // The caller then removes the reference, so the schedule or split line is pasted without a
    // category.
    return std::nullopt;
}

} // namespace

QString LGRSchedulePasteboard::sessionIdentifier()
{
    // Made on the first call and kept for the life of the process, so everything copied in one run
    // carries the same session.
    static const QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return identifier;
}

// All or nothing: the result holds only known keys with checked types and ranges, or there is no
// result. Values keep their encoded form here; paste translates the identities later.
std::optional<QVariantMap> LGRSchedulePasteboard::checkedDictionary(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap given = value.toMap();
    QVariantMap checked;
    const auto flags = [](const QVariant& value) -> std::optional<int32_t> {
        const auto number = int32Value(value);
        // Unknown bits are dropped where a bad number is refused, so extra flags do not stop a
        // paste.
        return number ? std::optional<int32_t>(int32_t(uint32_t(*number) & kKnownEntryFlags)) : std::nullopt;
    };
    // The chain stops at the first failed group. The map is then only partly filled and is thrown
    // away.
    const bool wellFormed = takeKeys(given, checked,
                                { "date", "checkNumber", "repeatIntervalType", "repeatInterval", "customIntervalType",
                                    "customIntervalQualifier", "customIntervalData", "repeatUntilType", "repeatUntil",
                                    "alternateDayStyle" },
                                int32Value)
        && takeKeys(given, checked, { "entryFlags" }, flags)
        && takeKeys(given, checked, { "amount", "linkedExchangedAmount" }, amountValue)
        && takeKeys(given, checked, { "description", "toFrom" }, shortTextValue)
        && takeKeys(given, checked, { "notes" }, [](const QVariant& v) { return textValue(v, kNotesLimit); })
        && takeKeys(given, checked, { "category" }, checkedCategory)
        && takeKeys(given, checked, { "type" }, checkedType)
        && takeKeys(given, checked, { "linkedAccount" }, encodedIdeeValue)
        && takeKeys(given, checked, { "splitLineItems" }, checkedSplitLines);
    // Everything else (identities of the source document, committed occurrences, import data, modification dates)
    // is not taken: the new schedule gets its own.
    if (!wellFormed)
        return std::nullopt;
    return checked;
}

// Builds every representation of the selection at once. Items come either as a complete set or not
// at all, so a receiver never sees schedule data without its version.
LGRPasteboardItems LGRSchedulePasteboard::copyItems(LGRAccountsDocument& document,
    const QList<std::shared_ptr<LGRAccountSchedule>>& schedules, const QString& selectionText)
{
    // The first schedule supplies the account for the whole selection, so it may not be null.
    // Later nulls are skipped.
    if (schedules.isEmpty() || !schedules.first())
        return {};
    QKUIIDCreatorsController& creators = document.creatorsController();
    // Internal identities are tied to this document's creators; the encoded form is the one that
    // decoded in paste can turn back.
    auto encoded = [&](const UIID& idee) { return dataWithEncodedUIID(creators.UIIDToEncodedUIID(idee)); };
    auto categoryDictionary = [&](const UIID& idee) -> std::optional<QVariantMap> {
        const auto category = document.categoryWithIdee(idee);
        if (!category)
            return std::nullopt;
        // Carries both ways of finding the category: the identity for a paste into the same
        // document, the name for any other.
        return QVariantMap { { QStringLiteral("fullName"), category->fullName() },
            { QStringLiteral("idee"), encoded(category->idee()) } };
    };

    QVariantList list;
    for (const auto& schedule : schedules) {
        if (!schedule)
            continue;
        // Starts from the schedule's full dictionary. The references in it are then replaced by a
        // portable form, or removed when what they point to cannot be found.
        QVariantMap d = schedule->asDictionary();
        if (const auto category = categoryDictionary(schedule->category()))
            d.insert(QStringLiteral("category"), *category);
        else
            d.remove(QStringLiteral("category"));
        // Types belong to an account, so the lookup needs the schedule's own one; without an
        // account the type is left out.
        const auto type = schedule->account() ? schedule->account()->typeWithIdee(schedule->type()) : nullptr;
        if (type) {
            QVariantMap typeDictionary = type->asDictionary();
            typeDictionary.insert(QStringLiteral("idee"), encoded(type->idee()));
            d.insert(QStringLiteral("type"), typeDictionary);
        } else {
            d.remove(QStringLiteral("type"));
        }
        if (d.contains(QStringLiteral("splitLineItems"))) {
            QVariantList lines;
            for (const QVariant& line : d.value(QStringLiteral("splitLineItems")).toList()) {
                QVariantMap lineDictionary = line.toMap();
                // Split lines hold the category as raw identity bytes, which are replaced by the
                // same name and identity pair as the schedule's own category.
                const auto idee = asUIID(lineDictionary.value(QStringLiteral("category")).toByteArray());
                const auto category = idee ? categoryDictionary(*idee) : std::nullopt;
                if (category)
                    lineDictionary.insert(QStringLiteral("category"), *category);
                else
                    lineDictionary.remove(QStringLiteral("category"));
                lines.append(lineDictionary);
            }
            d.insert(QStringLiteral("splitLineItems"), lines);
        }
        // A leftover linked account on a schedule that is not linked is removed, so it cannot be
        // read as a transfer.
        if (schedule->isLinked())
            d.insert(QStringLiteral("linkedAccount"), encoded(schedule->linkedAccount()));
        else
            d.remove(QStringLiteral("linkedAccount"));
        // Dates already committed and import marks belong to the original; a copy starts with
        // neither.
        d.remove(QStringLiteral("committedEntries"));
        d.remove(QStringLiteral("importIdentificationData"));
        list.append(d);
    }
    const auto scheduleData = LWPropertyList::toXMLData(list);
    const auto versionData = LWPropertyList::toXMLData(QVariant(qint64(1)));
    if (!scheduleData || !versionData)
        return {};
    const LGRAccount* account = schedules.first()->account();
    const QByteArray accountData = account ? encoded(account->idee()) : QByteArray(20, '\0');
    // Both text types carry the same text as given by the caller, for programs that do not read
    // the schedule data.
    return {
        { LGRPasteboardTypes::version, *versionData },
        { LGRPasteboardTypes::documentID, document.documentID().toUtf8() },
        { LGRPasteboardTypes::accountID, accountData },
        { LGRPasteboardTypes::sessionID, sessionIdentifier().toUtf8() },
        { LGRPasteboardTypes::schedules, *scheduleData },
        { LGRPasteboardTypes::plainText, selectionText.toUtf8() },
        { LGRPasteboardTypes::tabText, selectionText.toUtf8() },
    };
}

namespace {

// fromEntries tells the caller which type was chosen, as entries are held to a stricter count.
// Schedule data that cannot be parsed gives no list, even if entries are there too.
std::optional<QVariantList> readList(const LGRPasteboardItems& items, bool* fromEntries)
{
    auto data = itemData(items, LGRPasteboardTypes::schedules);
    *fromEntries = false;
    if (!data) {
        data = itemData(items, LGRPasteboardTypes::entries);
        *fromEntries = true;
    }
    if (!data)
        return std::nullopt;
    const auto value = LWPropertyList::readData(*data, LWPropertyList::Strict);
    if (!value || value->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return value->toList();
}

bool versionIsOne(const LGRPasteboardItems& items)
{
    const auto data = itemData(items, LGRPasteboardTypes::version);
    if (!data)
        return false;
    const auto value = LWPropertyList::readData(*data, LWPropertyList::Strict);
    // A boolean true converts to 1 and isInteger accepts it, so booleans are ruled out by name.
    return value && isInteger(*value) && value->typeId() != QMetaType::Bool && value->toLongLong() == 1;
}

} // namespace

// A quick test for enabling the command. Schedule data is only looked for, not parsed, so paste
// can still find it malformed.
bool LGRSchedulePasteboard::canPaste(const LGRPasteboardItems& items)
{
    const bool hasSchedules = itemData(items, LGRPasteboardTypes::schedules).has_value();
    const auto entries = itemData(items, LGRPasteboardTypes::entries);
    if (!hasSchedules && !entries)
        return false;
    if (!hasSchedules && entries) {
        // Entries are parsed here because their number matters: more than one cannot be pasted as
        // a schedule.
        const auto value = LWPropertyList::readData(*entries, LWPropertyList::Strict);
        if (!value || value->typeId() != QMetaType::QVariantList || value->toList().size() > 1)
            return false;
    }
    return versionIsOne(items) && itemData(items, LGRPasteboardTypes::documentID)
        && itemData(items, LGRPasteboardTypes::accountID);
}

// Returns early at each stage with the outcome reached so far. Up to the category mapping, a
// return leaves the content of document and account as it was.
LGRSchedulePasteboard::Result LGRSchedulePasteboard::paste(LGRAccountsDocument& document, LGRAccount& account,
    const LGRPasteboardItems& items, const TransferQuestion& askTransfer)
{
    Result result;
    LGRSaveSyncGate::forDocument(&document)->cancelSaveOrSync();
    document.setCanSaveOrSync(false);
    // Opens the gate again in its destructor, so each return below does so without a call of its
    // own.
    struct GateReopener {
        LGRAccountsDocument& document;
        ~GateReopener() { document.setCanSaveOrSync(true); }
    } reopen { document };

    bool fromEntries = false;
    const auto list = readList(items, &fromEntries);
    if (!list || !versionIsOne(items))
        return result;
    const auto documentData = itemData(items, LGRPasteboardTypes::documentID);
    const auto accountData = itemData(items, LGRPasteboardTypes::accountID);
    if (!documentData || !accountData)
        return result;
    // From here on the data is ours but may be bad, so this is the answer of every return until a
    // later stage sets another.
    result.outcome = Outcome::Malformed;
    if (list->size() > kListLimit || (fromEntries && list->size() > 1) || list->isEmpty())
        return result;
    // Every dictionary is checked before any is used, so one bad schedule in twenty means that
    // none is pasted.
    QList<QVariantMap> dictionaries;
    for (const QVariant& value : *list) {
        const auto checked = checkedDictionary(value);
        if (!checked)
            return result;
        dictionaries.append(*checked);
    }

    QKUIIDCreatorsController& creators = document.creatorsController();
    // Has no value when the bytes are no encoded identity; callers treat that like a missing
    // reference.
    auto decoded = [&](const QVariant& value) -> std::optional<UIID> {
        const auto encoded = asEncodedUIID(value.toByteArray());
        if (!encoded)
            return std::nullopt;
        return creators.encodedUIIDToUIID(*encoded);
    };
    // Decides whether identities in the data may be looked up here. Otherwise only names count and
    // links are cut.
    const bool sameDocument = QString::fromUtf8(*documentData) == document.documentID();
    const auto sourceAccount = asEncodedUIID(*accountData);
    // The account is compared only within the same document; types may be matched by identity only
    // when this holds.
    const bool sameAccount
        = sameDocument && sourceAccount && creators.encodedUIIDToUIID(*sourceAccount) == account.idee();

    // Looks for a transfer whose other side is the account pasted into, which would make it a
    // transfer to itself. The question is asked once for the whole paste, at the first such
    // schedule.
    for (const QVariantMap& m : std::as_const(dictionaries)) {
        const uint32_t flags = uint32_t(m.value(QStringLiteral("entryFlags")).toLongLong());
        const auto linked = m.contains(QStringLiteral("linkedAccount"))
            ? decoded(m.value(QStringLiteral("linkedAccount")))
            : std::nullopt;
        if ((flags & 0x4) && linked && *linked == account.idee()) {
            result.askedTransferQuestion = true;
            // Without a callback nobody can agree, so that counts as a refusal.
            if (!askTransfer || !askTransfer(int(dictionaries.size()), account.name())) {
                result.outcome = Outcome::Cancelled;
                return result;
            }
            break;
        }
    }

    // Categories first: the document stores each one it makes as it makes it, so they stay whatever happens later.
    auto mapCategoryOf = [&](QVariantMap& holder) {
        if (!holder.contains(QStringLiteral("category")))
            return;
        const auto idee = mappedCategory(document, holder.value(QStringLiteral("category")).toMap(), sameDocument);
        // The name and identity pair becomes raw identity bytes, the form in which a schedule's
        // dictionary holds a category.
        if (idee)
            holder.insert(QStringLiteral("category"), dataWithUIID(*idee));
        else
            holder.remove(QStringLiteral("category"));
    };
    for (QVariantMap& m : dictionaries) {
        mapCategoryOf(m);
        if (m.contains(QStringLiteral("splitLineItems"))) {
            // The lines come out of the map as copies, so a new list is built and put back in
            // their place.
            QVariantList lines;
            for (const QVariant& line : m.value(QStringLiteral("splitLineItems")).toList()) {
                QVariantMap l = line.toMap();
                mapCategoryOf(l);
                lines.append(l);
            }
            m.insert(QStringLiteral("splitLineItems"), lines);
        }
    }

    // The undo data. New schedules stay in made until they are written, so a failed write has only
    // the types and the account's date to put back.
    const auto typesBefore = account.types();
    QList<std::shared_ptr<LGRAccountSchedule>> made;
    const double now = LWClock::timeIntervalSinceReferenceDate();
    const double accountModifiedBefore = account.modifiedDate();
    sqlite3* db = document.database();
    const QKErrorItem scope = QKErrors::beginErrorScopeDetails(QStringLiteral("pastingSchedules"));

    for (QVariantMap& m : dictionaries) {
        if (m.contains(QStringLiteral("type"))) {
            const QVariantMap t = m.value(QStringLiteral("type")).toMap();
            std::shared_ptr<LGRAccountEntryType> type;
            // The type is found in three steps: by identity in the same account, then by name
            // among deposits or debits, and if both fail a new one is made.
            if (sameAccount)
                if (const auto idee = decoded(t.value(QStringLiteral("idee"))))
                    type = account.typeWithIdee(*idee);
            const QString name = t.value(QStringLiteral("name")).toString();
            if (!type)
                type = t.value(QStringLiteral("isDeposit")).toBool() ? account.depositEntryTypeForName(name)
                                                                     : account.debitEntryTypeForName(name);
            if (!type) {
                QVariantMap fresh = t;
                // The source's identity must not come along; the new type gets one from this
                // document.
                fresh.remove(QStringLiteral("idee"));
                type = LGRAccountEntryType::entryTypeWithDictionary(fresh);
                type->setIdee(document.nextID());
                type->setModifiedDate(now);
                // Joins the account's list at once, so it is there when the next pasted schedule
                // looks for its type.
                account.types().append(type);
            }
            m.insert(QStringLiteral("type"), dataWithUIID(type->idee()));
        }
        // The flags were cut to the known bits earlier; bit 0x4 goes together with the linked
        // account.
        uint32_t flags = uint32_t(m.value(QStringLiteral("entryFlags")).toLongLong());
        if (flags & 0x4) {
            const auto linked = m.contains(QStringLiteral("linkedAccount"))
                ? decoded(m.value(QStringLiteral("linkedAccount")))
                : std::nullopt;
            // The link survives only within the same document and to an account other than the
            // target.
            if (sameDocument && linked && *linked != account.idee()) {
                m.insert(QStringLiteral("linkedAccount"), dataWithUIID(*linked));
            } else {
                // Cuts the link but keeps the schedule: flags 0x5 become 0x1. This is also what
                // happens to a self-transfer after the user has agreed.
                flags &= ~uint32_t(0x4);
                m.insert(QStringLiteral("entryFlags"), int32_t(flags));
                // The field is filled with a fresh identity, so the old account is no longer
                // named.
                m.insert(QStringLiteral("linkedAccount"), dataWithUIID(LGRNewRandomIdee()));
            }
        } else {
            m.remove(QStringLiteral("linkedAccount"));
        }
        auto schedule = LGRAccountSchedule::schedule();
        schedule->initWithDictionary(m);
        schedule->setAccount(&account);
        // Set after the dictionary is read, so that identity and date are the new schedule's own.
        schedule->setIdee(document.nextID());
        schedule->setModifiedDate(now);
        made.append(schedule);
    }

    // New types were appended at the end, so the order by name is restored. The comparison gives a
    // signed result, below 0 when a comes first, and types of equal order keep their places.
    std::stable_sort(account.types().begin(), account.types().end(),
        [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
    // Schedules, types and the account's date are written together or not at all. Without a
    // database the result is false at once.
    const bool written = db && QKWithSavepoint(db, "pasteSchedules", [&] {
        for (const auto& schedule : std::as_const(made))
            if (!schedule->writeToSQLite3(db))
                return false;
        // Set only after all schedules are written, just before the date itself goes to the
        // database.
        account.setModifiedDate(now);
        return account.writeTypesToSQLite3(db) && account.updateModifiedDateWithSQLite3(db);
    });
    if (!written) {
        QKErrors::addErrorNamed(QStringLiteral("unableToPasteSchedules"));
        // Puts back the old list, which drops the new types and also undoes the sorting.
        account.types() = typesBefore;
        account.setModifiedDate(accountModifiedBefore);
        QKErrors::endErrorScope(scope);
        result.outcome = Outcome::WriteFailed;
        return result;
    }
    QKErrors::endErrorScope(scope);
    // The schedules join the account only after the write has succeeded, so the undo above never
    // has to take them out.
    for (const auto& schedule : std::as_const(made))
        account.addSchedule(schedule);
    // Runs once the schedules are in the account, so that whatever is cached about categories can
    // take them into account.
    document.recacheAllCategories();
    document.setLastModifiedDate(now);
    result.schedules = made;
    result.outcome = Outcome::Pasted;
    return result;
}
