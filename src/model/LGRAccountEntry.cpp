/*
 * Keeps one register entry in memory and turns it into a dictionary and back. Copying takes the
 * same road: asDictionary writes the fields and initWithDictionary reads them into a new entry, so
 * a field left out of either is not copied. While there are split lines their total stands in for
 * the stored amount, and the methods that change the list keep the split flag in step with it.
 * Type and category names are looked up through the account, which the entry points to without
 * owning, so an entry without an account finds neither.
 */
#include "model/LGRAccountEntry.h"

#include "foundation/QKLog.h"
#include "foundation/QKRounding.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRAccountsDocumentInterface.h"
#include "model/LGRCategory.h"
#include "model/LGRModelSupport.h"
#include "platform/LWPropertyList.h"

#include <QCoreApplication>

namespace {

// These keys are used for both writing and reading; changing one makes dictionaries written
// earlier lose that field when read.
const QString kDate = QStringLiteral("date");
const QString kIdee = QStringLiteral("idee");
const QString kCheckNumber = QStringLiteral("checkNumber");
const QString kEntryFlags = QStringLiteral("entryFlags");
const QString kType = QStringLiteral("type");
const QString kCategory = QStringLiteral("category");
const QString kAmount = QStringLiteral("amount");
const QString kDescription = QStringLiteral("description");
const QString kToFrom = QStringLiteral("toFrom");
const QString kNotes = QStringLiteral("notes");
const QString kCheckAddress = QStringLiteral("checkAddress");
const QString kLinkedEntry = QStringLiteral("linkedEntry");
const QString kLinkedAccount = QStringLiteral("linkedAccount");
const QString kLinkedExchangedAmount = QStringLiteral("linkedExchangedAmount");
const QString kSplitLineItems = QStringLiteral("splitLineItems");
const QString kModifiedDate = QStringLiteral("modifiedDate");
const QString kUserModifiedDate = QStringLiteral("userModifiedDate");
const QString kCreatedDate = QStringLiteral("createdDate");
const QString kImportIdentificationData = QStringLiteral("importIdentificationData");

void logMissing(const char* key)
{
    QKLog(QStringLiteral("An entry read from a dictionary has no %1.")
              .arg(QLatin1String(key)));
}

void logWrongKind(const char* key)
{
    QKLog(
        QStringLiteral("An entry read from a dictionary has its %1 in the wrong format.").arg(QLatin1String(key)));
}

// The value formats a dictionary field may be required to have before it is converted.
enum class Kind { Number, Text, Data };

bool hasKind(const QVariant& value, Kind kind)
{
    switch (kind) {
    case Kind::Number:
        // Booleans pass as numbers here, so a true value read through toInt becomes 1.
        return LWPropertyList::isNumberOrBoolean(value);
    case Kind::Text:
        return LGRModelSupport::isText(value);
    case Kind::Data:
        return LGRModelSupport::isData(value);
    }
    return false;
}

// The value of a required key, or an invalid QVariant after logging why it cannot be used.
QVariant required(const QVariantMap& dictionary, const QString& key, const char* name, Kind kind)
{
    // Looking the key up with constFind keeps a missing key apart from one that is present with an
    // unusable value, and each gets its own log message.
    const auto found = dictionary.constFind(key);
    if (found == dictionary.constEnd()) {
        logMissing(name);
        return QVariant();
    }
    if (!hasKind(*found, kind)) {
        logWrongKind(name);
        return QVariant();
    }
    return *found;
}

// Differs from required only in that a missing key is no error and is not logged; a value of the
// wrong kind still is.
QVariant optional(const QVariantMap& dictionary, const QString& key, const char* name, Kind kind)
{
    const auto found = dictionary.constFind(key);
    if (found == dictionary.constEnd())
        return QVariant();
    if (!hasKind(*found, kind)) {
        logWrongKind(name);
        return QVariant();
    }
    return *found;
}

} // namespace

// The entry's own identity is not assigned here; it comes from the dictionary or from setIdee.
LGRAccountEntry::LGRAccountEntry()
    : m_category(LGRNewRandomIdee())
    , m_type(LGRNewRandomIdee())
    , m_checkAddress(LGRNewRandomIdee())
    , m_linkedEntry(LGRNewRandomIdee())
    , m_linkedAccount(LGRNewRandomIdee())
{
    // The clock is read once so that all three stamps of a new entry are exactly equal.
    const double now = LGRModelSupport::now();
    m_modifiedDate = now;
    m_userModifiedDate = now;
    m_createdDate = now;
}

// A line refers to its entry without owning it and may outlive it (kept by an editor, an undo step, another
// entry's list): once its entry is gone it answers no entry rather than one that no longer exists.
LGRAccountEntry::~LGRAccountEntry()
{
    for (const auto& line : m_splitLineItems) {
        // A line that has since been given to another entry keeps that reference; only lines still
        // pointing here are cleared.
        if (line && line->entry() == this)
            line->setEntry(nullptr);
    }
}

std::shared_ptr<LGRAccountEntry> LGRAccountEntry::entry()
{
    return std::make_shared<LGRAccountEntry>();
}

std::shared_ptr<LGRAccountEntry> LGRAccountEntry::entryWithDictionary(const QVariantMap& dictionary)
{
    auto made = entry();
    made->initWithDictionary(dictionary);
    return made;
}

std::shared_ptr<LGRAccountEntry> LGRAccountEntry::entryWithEntry(const LGRAccountEntry& other)
{
    auto made = entry();
    made->initWithEntry(other);
    return made;
}

std::shared_ptr<LGRAccountEntry> LGRAccountEntry::copy() const
{
    return entryWithEntry(*this);
}

void LGRAccountEntry::initWithEntry(const LGRAccountEntry& other)
{
    // What asDictionary does not write stays at its default in the copy: the schedule and the
    // cached running balance. For a split original the copy's stored amount becomes the split
    // total, because asDictionary writes amount().
    initWithDictionary(other.asDictionary());
    // The account is a plain pointer with no place in the dictionary, so it is carried over by
    // hand.
    m_account = other.m_account;
}

void LGRAccountEntry::initWithDictionary(const QVariantMap& dictionary)
{
    // An empty dictionary leaves the new entry with its defaults and logs nothing, where the
    // required keys would otherwise each be reported.
    if (dictionary.isEmpty())
        return;
    QVariant value;
    // Each field is read on its own: one that is missing or malformed keeps its default and
    // reading goes on with the next. A negative date is dropped by setDate, which leaves 0.
    if ((value = required(dictionary, kDate, "date", Kind::Number)).isValid())
        setDate(value.toInt());
    if ((value = required(dictionary, kIdee, "idee", Kind::Data)).isValid())
        m_idee = LGRModelSupport::asUIID(value);
    if ((value = required(dictionary, kCheckNumber, "checkNumber", Kind::Number)).isValid())
        m_checkNumber = value.toInt();
    // The flags come before the linked identities and the split lines, which depend on them.
    if ((value = required(dictionary, kEntryFlags, "entryFlags", Kind::Number)).isValid())
        m_entryFlags = static_cast<uint32_t>(value.toLongLong());
    // Linked identities are taken only when the flags read above have the linked bit; otherwise
    // any in the dictionary are ignored.
    if (isLinked()) {
        if ((value = optional(dictionary, kLinkedEntry, "linkedEntry", Kind::Data)).isValid())
            m_linkedEntry = LGRModelSupport::asUIID(value);
        if ((value = optional(dictionary, kLinkedAccount, "linkedAccount", Kind::Data)).isValid())
            m_linkedAccount = LGRModelSupport::asUIID(value);
    }
    if ((value = optional(dictionary, kLinkedExchangedAmount, "linkedExchangedAmount", Kind::Number)).isValid())
        setLinkedExchangedAmount(value.toDouble());
    if ((value = required(dictionary, kDescription, "description", Kind::Text)).isValid())
        setDescription(value.toString());
    if ((value = optional(dictionary, kType, "type", Kind::Data)).isValid())
        m_type = LGRModelSupport::asUIID(value);
    if ((value = optional(dictionary, kCategory, "category", Kind::Data)).isValid())
        m_category = LGRModelSupport::asUIID(value);
    // This fills only the stored amount. If split lines follow, amount() answers with their total:
    // with 30.00 here and lines of 10.00 and 15.00 it gives 25.00, and 30.00 again once the lines
    // are removed.
    if ((value = required(dictionary, kAmount, "amount", Kind::Number)).isValid())
        setAmount(value.toDouble());
    if ((value = required(dictionary, kToFrom, "toFrom", Kind::Text)).isValid())
        setToFrom(value.toString());
    // Missing notes are normal, since asDictionary leaves empty notes out, so only notes in the
    // wrong format are logged.
    if (dictionary.contains(kNotes)) {
        if (LGRModelSupport::isText(dictionary.value(kNotes)))
            setNotes(dictionary.value(kNotes).toString());
        else
            QKLog(QStringLiteral("An entry read from a dictionary has its notes in the wrong format."));
    }
    if (dictionary.contains(kCheckAddress))
        m_checkAddress = LGRModelSupport::asUIID(dictionary.value(kCheckAddress));
    const QVariant splits = dictionary.value(kSplitLineItems);
    if (LGRModelSupport::isList(splits)) {
        // An element that is no dictionary (a pasted or foreign dictionary) is not a line: taken as one it would
        // become a line of 0.00 and mark the entry split.
        for (const QVariant& line : splits.toList()) {
            if (LGRModelSupport::isDictionary(line))
                addSplitLineItem(LGRAccountEntrySplitLineItem::splitLineItemWithDictionary(line.toMap()));
        }
    }
    // Without these keys the stamps keep the time at which the entry was constructed.
    if (dictionary.contains(kModifiedDate))
        m_modifiedDate = dictionary.value(kModifiedDate).toDouble();
    if (dictionary.contains(kUserModifiedDate))
        m_userModifiedDate = dictionary.value(kUserModifiedDate).toDouble();
    if (dictionary.contains(kCreatedDate))
        m_createdDate = dictionary.value(kCreatedDate).toDouble();
    // Only a dictionary is identification data; anything else would make an empty record that the row then drops.
    if (LGRModelSupport::isDictionary(dictionary.value(kImportIdentificationData)))
        m_importIdentificationData = LGRImportIdentificationData::importIdentificationDataWithDictionary(
            dictionary.value(kImportIdentificationData).toMap());
}

QVariantMap LGRAccountEntry::asDictionary() const
{
    QVariantMap dictionary;
    dictionary.insert(kDate, m_date);
    dictionary.insert(kIdee, LGRModelSupport::dataWithUIID(m_idee));
    dictionary.insert(kCheckNumber, m_checkNumber);
    // Stored as a signed number, yet no bit is lost: 0x80000000 is written as -2147483648, and the
    // reader's conversion to uint32_t turns it back into 0x80000000.
    dictionary.insert(kEntryFlags, static_cast<int32_t>(m_entryFlags));
    dictionary.insert(kType, LGRModelSupport::dataWithUIID(m_type));
    dictionary.insert(kCategory, LGRModelSupport::dataWithUIID(m_category));
    dictionary.insert(kAmount, amount());
    dictionary.insert(kDescription, m_description);
    dictionary.insert(kToFrom, m_toFrom);
    if (!m_notes.isEmpty())
        dictionary.insert(kNotes, m_notes);
    dictionary.insert(kCheckAddress, LGRModelSupport::dataWithUIID(m_checkAddress));
    // Mirrors the reader, which takes these two identities only from a linked entry.
    if (isLinked()) {
        dictionary.insert(kLinkedEntry, LGRModelSupport::dataWithUIID(m_linkedEntry));
        dictionary.insert(kLinkedAccount, LGRModelSupport::dataWithUIID(m_linkedAccount));
    }
    dictionary.insert(kLinkedExchangedAmount, m_linkedExchangedAmount);
    // The lines keep their list order, and reading adds them back one by one in that order.
    if (!m_splitLineItems.isEmpty()) {
        QVariantList lines;
        for (const auto& line : m_splitLineItems)
            lines.append(line->asDictionary());
        dictionary.insert(kSplitLineItems, lines);
    }
    dictionary.insert(kModifiedDate, m_modifiedDate);
    dictionary.insert(kUserModifiedDate, m_userModifiedDate);
    dictionary.insert(kCreatedDate, m_createdDate);
    if (m_importIdentificationData)
        dictionary.insert(kImportIdentificationData, m_importIdentificationData->asDictionary());
    return dictionary;
}

// ---- Fields ------------------------------------------------------------------------------------------------------

void LGRAccountEntry::setDate(int32_t date)
{
    // Zero is accepted and stands for no date, which is how LGRFirstDatedEntry treats it.
    if (date >= 0)
        m_date = date;
}

double LGRAccountEntry::amount() const
{
    // The stored amount is not overwritten by the total, so it comes back when the last split line
    // goes.
    return m_splitLineItems.isEmpty() ? m_amount : splitTotal();
}

void LGRAccountEntry::setAmount(double amount)
{
    m_amount = QKRoundToCents(amount);
}

void LGRAccountEntry::setDescription(const QString& description)
{
    // Null and empty differ here: a null QString keeps the old text, while an empty one that is
    // not null clears it.
    if (!description.isNull())
        m_description = description;
}

void LGRAccountEntry::setToFrom(const QString& toFrom)
{
    if (!toFrom.isNull())
        m_toFrom = toFrom;
}

void LGRAccountEntry::setNotes(const QString& notes)
{
    // Unlike the description and the to/from text, null notes replace the old ones.
    m_notes = LGRModelSupport::nonNull(notes);
}

void LGRAccountEntry::setLinkedExchangedAmount(double amount)
{
    m_linkedExchangedAmount = QKRoundToCents(amount);
}

void LGRAccountEntry::setCachedRunningBalance(double balance)
{
    m_cachedRunningBalance = QKRoundToCents(balance);
}

void LGRAccountEntry::setModifiedDates(double date)
{
    m_modifiedDate = date;
    m_userModifiedDate = date;
}

void LGRAccountEntry::setImportIdentificationData(const LGRImportIdentificationData* data)
{
    // With a copy, later changes to the caller's object do not reach this entry. Passing null
    // drops the data held so far.
    m_importIdentificationData = data ? data->copy() : nullptr;
}

// ---- Flags -------------------------------------------------------------------------------------------------------

void LGRAccountEntry::setEntryFlagToValue(uint32_t mask, bool value)
{
    // The mask may hold several bits; they are set or cleared together and the rest of the word is
    // untouched.
    if (value)
        m_entryFlags |= mask;
    else
        m_entryFlags &= ~mask;
}

void LGRAccountEntry::setIsDebit(bool value)
{
    // Both bits are cleared before one is set, so an entry is never left as debit and deposit
    // through this call: flags 0x102 become 0x100 and then 0x101. A false value clears the debit
    // bit alone and does not make the entry a deposit.
    if (value)
        m_entryFlags &= ~(LGREntryFlags::Debit | LGREntryFlags::Deposit);
    setEntryFlagToValue(LGREntryFlags::Debit, value);
}

void LGRAccountEntry::setIsDeposit(bool value)
{
    if (value)
        m_entryFlags &= ~(LGREntryFlags::Debit | LGREntryFlags::Deposit);
    setEntryFlagToValue(LGREntryFlags::Deposit, value);
}

void LGRAccountEntry::setIsLinked(bool value)
{
    setEntryFlagToValue(LGREntryFlags::Linked, value);
    // Turning the flag on leaves the identities as they are, so the caller has to set the linked
    // account and entry itself. Turning it off replaces both, so identities needed afterwards must
    // be read first.
    if (!value) {
        m_linkedAccount = LGRNewRandomIdee();
        m_linkedEntry = LGRNewRandomIdee();
    }
}

// ---- Split lines -------------------------------------------------------------------------------------------------

void LGRAccountEntry::setSplitLineItems(const LGRAccountEntrySplitLineItemList& items)
{
    m_splitLineItems.clear();
    for (const auto& item : items) {
        if (item)
            m_splitLineItems.append(item);
    }
    // The flag follows what was kept: a list holding nothing but null items leaves the entry
    // unsplit.
    setSplit(!m_splitLineItems.isEmpty());
}

void LGRAccountEntry::addSplitLineItem(const std::shared_ptr<LGRAccountEntrySplitLineItem>& item)
{
    if (!item)
        return;
    // The line's reference back to its entry does not own it; the destructor clears it when the
    // entry goes.
    item->setEntry(this);
    m_splitLineItems.append(item);
    setSplit(true);
}

void LGRAccountEntry::addSplitLineItemWithCategoryDescriptionToFromAmount(
    const UIID& category, const QString& description, const QString& toFrom, double amount)
{
    // The one amount is passed for both amount arguments of the line's constructor.
    addSplitLineItem(
        std::make_shared<LGRAccountEntrySplitLineItem>(category, description, toFrom, amount, amount, this));
}

void LGRAccountEntry::insertSplitLineItemAtIndex(
    const std::shared_ptr<LGRAccountEntrySplitLineItem>& item, qsizetype index)
{
    // An index equal to the size is allowed and appends: with 3 lines, 0 to 3 are valid. Anything
    // else is ignored.
    if (!item || index < 0 || index > m_splitLineItems.size())
        return;
    item->setEntry(this);
    m_splitLineItems.insert(index, item);
    setSplit(true);
}

void LGRAccountEntry::removeSplitLineItemAtIndex(qsizetype index)
{
    // Here the size itself is out of range: with 3 lines only 0 to 2 can be removed.
    if (index < 0 || index >= m_splitLineItems.size())
        return;
    m_splitLineItems.removeAt(index);
    // Once the last line is gone, amount() falls back to the stored amount, which may differ from
    // the total shown before.
    if (m_splitLineItems.isEmpty())
        setSplit(false);
}

void LGRAccountEntry::removeSplitLineItem(const std::shared_ptr<LGRAccountEntrySplitLineItem>& item)
{
    if (!item)
        return;
    // Finds the line by pointer, so an equal line held in another object is not removed.
    const qsizetype index = m_splitLineItems.indexOf(item);
    if (index >= 0)
        removeSplitLineItemAtIndex(index);
}

void LGRAccountEntry::removeAllSplitLineItems()
{
    m_splitLineItems.clear();
    setSplit(false);
}

double LGRAccountEntry::splitTotal() const
{
    double total = 0.0;
    for (const auto& line : m_splitLineItems)
        total += line->amount();
    // Rounding removes the binary residue of the sum: 0.1 and 0.2 add up to 0.30000000000000004
    // and come out as 0.30.
    return QKRoundToCents(total);
}

// ---- Derived names -----------------------------------------------------------------------------------------------

std::shared_ptr<LGRAccountEntryType> LGRAccountEntry::typeForIdee(const UIID& idee) const
{
    // Types belong to the account, so without one no type is found and the callers use their
    // fallbacks.
    return m_account ? m_account->typeWithIdee(idee) : nullptr;
}

std::shared_ptr<LGRCategory> LGRAccountEntry::categoryForIdee(const UIID& idee) const
{
    // A null creator marks an identity that names no category, so no lookup is made. The
    // controller is checked too, because an account outside a document has none.
    if (idee.creator == QKNullCreator || !m_account || !m_account->accountsController())
        return nullptr;
    return m_account->accountsController()->categoryWithIdee(idee);
}

QString LGRAccountEntry::typeName() const
{
    // The account's own type wins, even when its number is 100; only after that lookup fails does
    // 100 stand for a transfer. For that case the number alone is compared, not the creator.
    if (const auto type = typeForIdee(m_type))
        return type->name();
    if (m_type.number == 100)
        return transferTypeName();
    return QStringLiteral("");
}

QString LGRAccountEntry::transferTypeName()
{
    // Translated on each call, so the name follows the translator installed at that moment.
    return QCoreApplication::translate("LGRAccountEntry", "Transfer");
}

bool LGRAccountEntry::hasTransferType() const
{
    // An account type numbered 100 makes this false. For an entry without an account the lookup
    // finds nothing, so the number alone decides.
    return m_type.number == 100 && !typeForIdee(m_type);
}

QString LGRAccountEntry::categoryName() const
{
    const auto category = categoryForIdee(m_category);
    // An unknown category gives the same empty text as none, so callers cannot tell the two apart
    // by name.
    return category ? category->name() : QStringLiteral("");
}

QString LGRAccountEntry::categoryFullName() const
{
    const auto category = categoryForIdee(m_category);
    return category ? category->fullName() : QStringLiteral("");
}

std::shared_ptr<LGRAccountEntry> LGRFirstDatedEntry(const LGRAccountEntryList& entries)
{
    std::shared_ptr<LGRAccountEntry> first;
    for (const auto& entry : entries)
        if (entry->date() > 0 && (!first || entry->date() < first->date()))
            first = entry;
    return first;
}
