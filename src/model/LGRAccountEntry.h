#pragma once

#include "foundation/UIID.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/LGRImportIdentificationData.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <sqlite3.h>

class LGRAccount;
class LGRAccountEntryType;
class LGRSplitLineRows;
class LGRCategory;

// The bits of an entry's flags word. Bit 0x8 and the bits above 0x10000 mean nothing; whatever a row or a dictionary
// holds there is kept and written back.
namespace LGREntryFlags {
enum : uint32_t {
    Debit = 0x1,
    Deposit = 0x2,
    Linked = 0x4,
    Check = 0x10,
    Scheduled = 0x20,
    TaxDeductible = 0x40,
    Void = 0x80,
    Cleared = 0x100,
    Split = 0x200,
    ExpandedInEntry = 0x400,
    ExpandedInReconcile = 0x800,
    ExpandedInAllAccounts = 0x1000,
    Imported = 0x2000,
    Reconciled = 0x4000,
    Printed = 0x8000,
    ExcludedFromAutomaticCheckNumbering = 0x10000,
};
} // namespace LGREntryFlags

// One line of a check register: a dated debit or deposit of an account, maybe a check, maybe one half of a transfer,
// maybe split into split line items. Held by std::shared_ptr; refers to its account without owning it.
// Schedules and the import preview's entries are kinds of entry.
class LGRAccountEntry {
public:
    LGRAccountEntry();
    virtual ~LGRAccountEntry();
    LGRAccountEntry(const LGRAccountEntry&) = delete;
    LGRAccountEntry& operator=(const LGRAccountEntry&) = delete;

    // ---- Making and copying ----------------------------------------------------------------------------------
    static std::shared_ptr<LGRAccountEntry> entry();
    static std::shared_ptr<LGRAccountEntry> entryWithDictionary(const QVariantMap& dictionary);
    // A copy of the same identity and account (a plain entry, whatever the kind of the original).
    static std::shared_ptr<LGRAccountEntry> entryWithEntry(const LGRAccountEntry& other);
    // A copy of the receiver's own kind.
    virtual std::shared_ptr<LGRAccountEntry> copy() const;
    // Applies a dictionary to a newly made entry. Malformed keys are logged and leave their field's default.
    void initWithDictionary(const QVariantMap& dictionary);
    // Applies another entry's dictionary form and takes its account.
    void initWithEntry(const LGRAccountEntry& other);
    QVariantMap asDictionary() const;

    // ---- Fields ----------------------------------------------------------------------------------------------
    LGRAccount* account() const { return m_account; }
    void setAccount(LGRAccount* account) { m_account = account; }
    UIID idee() const { return m_idee; }
    void setIdee(const UIID& idee) { m_idee = idee; }
    int32_t date() const { return m_date; }
    void setDate(int32_t date); // a negative date is ignored
    // The split total while the entry has split lines, else the stored amount.
    double amount() const;
    void setAmount(double amount);
    int32_t checkNumber() const { return m_checkNumber; }
    void setCheckNumber(int32_t checkNumber) { m_checkNumber = checkNumber; }
    uint32_t entryFlags() const { return m_entryFlags; }
    void setEntryFlags(uint32_t flags) { m_entryFlags = flags; }
    UIID category() const { return m_category; }
    void setCategory(const UIID& category) { m_category = category; }
    UIID type() const { return m_type; }
    void setType(const UIID& type) { m_type = type; }
    const QString& description() const { return m_description; }
    void setDescription(const QString& description); // none keeps the old text
    const QString& toFrom() const { return m_toFrom; }
    void setToFrom(const QString& toFrom); // none keeps the old text
    const QString& notes() const { return m_notes; }
    void setNotes(const QString& notes); // none gives the empty text
    UIID checkAddress() const { return m_checkAddress; }
    void setCheckAddress(const UIID& idee) { m_checkAddress = idee; }
    UIID linkedEntry() const { return m_linkedEntry; }
    void setLinkedEntry(const UIID& idee) { m_linkedEntry = idee; }
    UIID linkedAccount() const { return m_linkedAccount; }
    void setLinkedAccount(const UIID& idee) { m_linkedAccount = idee; }
    double linkedExchangedAmount() const { return m_linkedExchangedAmount; }
    void setLinkedExchangedAmount(double amount);
    // Only carried from the entry's row back to it.
    UIID schedule() const { return m_schedule; }
    void setSchedule(const UIID& idee) { m_schedule = idee; }
    double cachedRunningBalance() const { return m_cachedRunningBalance; }
    void setCachedRunningBalance(double balance);
    double modifiedDate() const { return m_modifiedDate; }
    void setModifiedDate(double date) { m_modifiedDate = date; }
    double userModifiedDate() const { return m_userModifiedDate; }
    void setUserModifiedDate(double date) { m_userModifiedDate = date; }
    double createdDate() const { return m_createdDate; }
    void setCreatedDate(double date) { m_createdDate = date; }
    // An edit by the user: both modification stamps at once.
    void setModifiedDates(double date);
    const std::shared_ptr<LGRImportIdentificationData>& importIdentificationData() const
    {
        return m_importIdentificationData;
    }
    // Keeps a copy of the given data.
    void setImportIdentificationData(const LGRImportIdentificationData* data);

    // ---- Flags -----------------------------------------------------------------------------------------------
    bool entryFlag(uint32_t mask) const { return (m_entryFlags & mask) != 0; }
    void setEntryFlagToValue(uint32_t mask, bool value);
    bool isDebit() const { return entryFlag(LGREntryFlags::Debit); }
    void setIsDebit(bool value); // debit and deposit exclude each other
    bool isDeposit() const { return entryFlag(LGREntryFlags::Deposit); }
    void setIsDeposit(bool value);
    bool isLinked() const { return entryFlag(LGREntryFlags::Linked); }
    void setIsLinked(bool value); // false also forgets the other half
    bool isCheck() const { return entryFlag(LGREntryFlags::Check); }
    void setIsCheck(bool value) { setEntryFlagToValue(LGREntryFlags::Check, value); }
    bool isScheduled() const { return entryFlag(LGREntryFlags::Scheduled); }
    void setScheduled(bool value) { setEntryFlagToValue(LGREntryFlags::Scheduled, value); }
    bool isTaxDeductible() const { return entryFlag(LGREntryFlags::TaxDeductible); }
    void setTaxDeductible(bool value) { setEntryFlagToValue(LGREntryFlags::TaxDeductible, value); }
    bool isVoid() const { return entryFlag(LGREntryFlags::Void); }
    void setVoid(bool value) { setEntryFlagToValue(LGREntryFlags::Void, value); }
    bool cleared() const { return entryFlag(LGREntryFlags::Cleared); }
    void setCleared(bool value) { setEntryFlagToValue(LGREntryFlags::Cleared, value); }
    bool isSplit() const { return entryFlag(LGREntryFlags::Split); }
    void setSplit(bool value) { setEntryFlagToValue(LGREntryFlags::Split, value); }
    bool isExpandedInEntry() const { return entryFlag(LGREntryFlags::ExpandedInEntry); }
    void setIsExpandedInEntry(bool value) { setEntryFlagToValue(LGREntryFlags::ExpandedInEntry, value); }
    bool isExpandedInReconcile() const { return entryFlag(LGREntryFlags::ExpandedInReconcile); }
    void setIsExpandedInReconcile(bool value) { setEntryFlagToValue(LGREntryFlags::ExpandedInReconcile, value); }
    bool isExpandedInAllAccounts() const { return entryFlag(LGREntryFlags::ExpandedInAllAccounts); }
    void setIsExpandedInAllAccounts(bool value) { setEntryFlagToValue(LGREntryFlags::ExpandedInAllAccounts, value); }
    bool isImported() const { return entryFlag(LGREntryFlags::Imported); }
    void setIsImported(bool value) { setEntryFlagToValue(LGREntryFlags::Imported, value); }
    bool reconciled() const { return entryFlag(LGREntryFlags::Reconciled); }
    void setReconciled(bool value) { setEntryFlagToValue(LGREntryFlags::Reconciled, value); }
    bool printed() const { return entryFlag(LGREntryFlags::Printed); }
    void setPrinted(bool value) { setEntryFlagToValue(LGREntryFlags::Printed, value); }
    bool excludedFromAutomaticCheckNumbering() const
    {
        return entryFlag(LGREntryFlags::ExcludedFromAutomaticCheckNumbering);
    }
    void setExcludedFromAutomaticCheckNumbering(bool value)
    {
        setEntryFlagToValue(LGREntryFlags::ExcludedFromAutomaticCheckNumbering, value);
    }

    // ---- Split lines -----------------------------------------------------------------------------------------
    // The split bit follows the list: set by any addition, cleared when the list becomes empty.
    const LGRAccountEntrySplitLineItemList& splitLineItems() const { return m_splitLineItems; }
    void setSplitLineItems(const LGRAccountEntrySplitLineItemList& items);
    void addSplitLineItem(const std::shared_ptr<LGRAccountEntrySplitLineItem>& item);
    void addSplitLineItemWithCategoryDescriptionToFromAmount(
        const UIID& category, const QString& description, const QString& toFrom, double amount);
    void insertSplitLineItemAtIndex(const std::shared_ptr<LGRAccountEntrySplitLineItem>& item, qsizetype index);
    void removeSplitLineItemAtIndex(qsizetype index);
    void removeSplitLineItem(const std::shared_ptr<LGRAccountEntrySplitLineItem>& item);
    void removeAllSplitLineItems();
    // The lines' amounts summed in list order and rounded to cents once at the end.
    double splitTotal() const;

    // ---- Derived names ---------------------------------------------------------------------------------------
    // "Transfer" for the type a transfer's receiving half is given (no type of the account, number 100).
    QString typeName() const;
    bool hasTransferType() const;
    static QString transferTypeName();
    QString categoryName() const;
    QString categoryFullName() const;
    // The lookups behind the derived names: through the account (the import preview for import entries).
    virtual std::shared_ptr<LGRAccountEntryType> typeForIdee(const UIID& idee) const;
    virtual std::shared_ptr<LGRCategory> categoryForIdee(const UIID& idee) const;

    // ---- Database --------------------------------------------------------------------------------------------
    // The 34 columns of the entries table in order, plain or each prefixed by "entries.".
    static const char* entryColumnList(bool prefixed = false);
    // The entry of a row in the entry column layout, with its split lines; none when the split lines could not be
    // read completely (errors reported). The caller sets the account. The split lines come from the lines read at
    // once when given, else from the entry's own query.
    static std::shared_ptr<LGRAccountEntry> entryWithSQLite3(
        sqlite3_stmt* statement, const LGRSplitLineRows* splitLines = nullptr);
    // Fills a newly made entry from such a row; false when its split lines could not be read completely.
    bool initWithSQLite3(sqlite3_stmt* statement, const LGRSplitLineRows* splitLines = nullptr);
    // Inserts or updates the row and rewrites the split lines, in one savepoint. The account must be set.
    bool writeToSQLite3(sqlite3* db);
    // Sets modifiedDate to now and stores it; writes the whole entry when it has no row yet.
    bool updateModifiedDateWithSQLite3(sqlite3* db);
    // Deletes the row and the split lines and records one tombstone. The other half of a transfer stays.
    bool removeFromSQLite3(sqlite3* db);
    // The split line rows alone: written after removing the old ones; removed. Both in the caller's transaction
    // or their own savepoint.
    bool writeSplitLineItemsToSQLite3(sqlite3* db);
    bool removeSplitLineItemsFromSQLite3(sqlite3* db);

    // ---- Ordering ----------------------------------------------------------------------------------------------
    // -1 when the receiver sorts before the other, 1 after, 0 neither. Ties are broken by identity ascending; each
    // _Reversed twin gives exactly the reverse order.
    int dateIsGreaterThan(const LGRAccountEntry& other) const;
    int dateIsGreaterThan_Reversed(const LGRAccountEntry& other) const { return -dateIsGreaterThan(other); }
    int accountIsGreaterThan(const LGRAccountEntry& other) const;
    int accountIsGreaterThan_Reversed(const LGRAccountEntry& other) const { return -accountIsGreaterThan(other); }
    int checkNumberIsGreaterThan(const LGRAccountEntry& other) const;
    int checkNumberIsGreaterThan_Reversed(const LGRAccountEntry& other) const
    {
        return -checkNumberIsGreaterThan(other);
    }
    int datePrimaryCheckSecondaryIsGreaterThan(const LGRAccountEntry& other) const;
    int datePrimaryCheckSecondaryIsGreaterThan_Reversed(const LGRAccountEntry& other) const
    {
        return -datePrimaryCheckSecondaryIsGreaterThan(other);
    }
    int descriptionIsGreaterThan(const LGRAccountEntry& other) const;
    int descriptionIsGreaterThan_Reversed(const LGRAccountEntry& other) const
    {
        return -descriptionIsGreaterThan(other);
    }
    int toFromIsGreaterThan(const LGRAccountEntry& other) const;
    int toFromIsGreaterThan_Reversed(const LGRAccountEntry& other) const { return -toFromIsGreaterThan(other); }
    int notesIsGreaterThan(const LGRAccountEntry& other) const;
    int notesIsGreaterThan_Reversed(const LGRAccountEntry& other) const { return -notesIsGreaterThan(other); }
    virtual int typePrimaryDateSecondaryIsGreaterThan(const LGRAccountEntry& other) const;
    int typePrimaryDateSecondaryIsGreaterThan_Reversed(const LGRAccountEntry& other) const
    {
        return -typePrimaryDateSecondaryIsGreaterThan(other);
    }
    virtual int categoryPrimaryDateSecondaryIsGreaterThan(const LGRAccountEntry& other) const;
    int categoryPrimaryDateSecondaryIsGreaterThan_Reversed(const LGRAccountEntry& other) const
    {
        return -categoryPrimaryDateSecondaryIsGreaterThan(other);
    }
    int amountIsGreaterThan(const LGRAccountEntry& other) const;
    int amountIsGreaterThan_Reversed(const LGRAccountEntry& other) const { return -amountIsGreaterThan(other); }
    int balanceIsGreaterThan(const LGRAccountEntry& other) const;
    int balanceIsGreaterThan_Reversed(const LGRAccountEntry& other) const { return -balanceIsGreaterThan(other); }
    int clearedIsGreaterThan(const LGRAccountEntry& other) const;
    int clearedIsGreaterThan_Reversed(const LGRAccountEntry& other) const { return -clearedIsGreaterThan(other); }
    int taxDeductibleIsGreaterThan(const LGRAccountEntry& other) const;
    int taxDeductibleIsGreaterThan_Reversed(const LGRAccountEntry& other) const
    {
        return -taxDeductibleIsGreaterThan(other);
    }
    int modifiedDateIsGreaterThan(const LGRAccountEntry& other) const;
    int modifiedDateIsGreaterThan_Reversed(const LGRAccountEntry& other) const
    {
        return -modifiedDateIsGreaterThan(other);
    }
    int userModifiedDateIsGreaterThan(const LGRAccountEntry& other) const;
    int userModifiedDateIsGreaterThan_Reversed(const LGRAccountEntry& other) const
    {
        return -userModifiedDateIsGreaterThan(other);
    }
    int createdDateIsGreaterThan(const LGRAccountEntry& other) const;
    int createdDateIsGreaterThan_Reversed(const LGRAccountEntry& other) const
    {
        return -createdDateIsGreaterThan(other);
    }
    int ideeIsGreaterThan(const LGRAccountEntry& other) const;
    int ideeIsGreaterThan_Reversed(const LGRAccountEntry& other) const { return -ideeIsGreaterThan(other); }
    // Only for entries that carry import identification data; no tie-break.
    int importIdentificationDataOriginalDateIsGreaterThan(const LGRAccountEntry& other) const;
    int importIdentificationDataOriginalAmountIsGreaterThan(const LGRAccountEntry& other) const;

    // ---- Similarity and transfers ------------------------------------------------------------------------------
    // 0 ... 1: the share of compared fields (and split lines) that are equal.
    float compareToEntry(const LGRAccountEntry& other) const;
    // Makes the other half of a transfer agree with the receiver, signs and currencies turned. Writes nothing.
    void syncToEntry(LGRAccountEntry& partner) const;

    // ---- Spoken form -------------------------------------------------------------------------------------------
    virtual QString asSpeakableString() const;

protected:
    double storedAmount() const { return m_amount; }
    // The spoken pieces the import entry changes.
    virtual QString speakableAmountPiece() const;
    virtual QString speakableTypePiece() const;

private:
    // The split line rows without a savepoint of their own, for a caller that holds one.
    bool replaceSplitLineRows(sqlite3* db);
    bool removeSplitLineRows(sqlite3* db);

    // The identity of the folder of the account that holds the entry, or a null identity.
    UIID folderIdee() const;

    LGRAccount* m_account = nullptr;
    UIID m_idee;
    int32_t m_date = 0;
    double m_amount = 0.0;
    int32_t m_checkNumber = -1;
    uint32_t m_entryFlags = 0;
    UIID m_category;
    UIID m_type;
    QString m_description = QStringLiteral("");
    QString m_toFrom = QStringLiteral("");
    QString m_notes = QStringLiteral("");
    UIID m_checkAddress;
    UIID m_linkedEntry;
    UIID m_linkedAccount;
    double m_linkedExchangedAmount = 0.0;
    UIID m_schedule;
    LGRAccountEntrySplitLineItemList m_splitLineItems;
    double m_cachedRunningBalance = 0.0;
    double m_modifiedDate = 0.0;
    double m_userModifiedDate = 0.0;
    double m_createdDate = 0.0;
    std::shared_ptr<LGRImportIdentificationData> m_importIdentificationData;
};

using LGRAccountEntryList = QList<std::shared_ptr<LGRAccountEntry>>;

// The entry with the earliest date, the first of them in the list when several share it; entries without a date
// (0) are passed over, and none is chosen when no entry has one.
std::shared_ptr<LGRAccountEntry> LGRFirstDatedEntry(const LGRAccountEntryList& entries);
