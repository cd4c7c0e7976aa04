// The account's dictionary form: the legacy document's account, the form a database row passes through, and the way
// an account is copied.

#include "model/LGRAccount.h"

#include "foundation/QKLog.h"
#include "foundation/QKRounding.h"
#include "model/LGRAccountCurrencySupport.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRAccountsDocumentInterface.h"
#include "model/LGRModelSupport.h"
#include "model/LGRRecurringRecords.h"

#include <QStringList>
#include <algorithm>

using namespace LGRModelSupport;

namespace {

// Writes an identity as creator, dash, number: creator 12 with number 345 becomes "12-345". The
// folder order text consists of such items and ideeFromText splits them again, so the two
// functions have to change together.
QString idText(const UIID& idee)
{
    return QStringLiteral("%1-%2").arg(idee.creator).arg(idee.number);
}

// Text without a separating dash, or with a part that is no integer, gives a new random identity
// instead of an error. In reordered such an identity matches no record for practical purposes, so
// a damaged item is passed over and the rest of the order text still applies.
UIID ideeFromText(const QString& item)
{
    // "-5-7" has its separator at index 2 and gives creator -5 and number 7; "-5--7" splits at the
    // same place and gives number -7. A search from index 0 would stop at the sign and leave an
    // empty creator, which doesn't parse.
    const int dash = item.indexOf(QLatin1Char('-'), 1); // a creator may be negative
    if (dash < 0)
        return LGRNewRandomIdee();
    bool creatorOk = false;
    bool numberOk = false;
    const int creator = item.left(dash).toInt(&creatorOk);
    const int number = item.mid(dash + 1).toInt(&numberOk);
    if (!creatorOk || !numberOk)
        return LGRNewRandomIdee();
    return LGRMakeIdee(creator, number);
}

// The listed records first, in the text's order (each once), then the others in their previous order.
template <typename Record, typename IdeeOf>
QList<std::shared_ptr<Record>> reordered(
    const QList<std::shared_ptr<Record>>& records, const QString& order, IdeeOf ideeOf)
{
    // Works on a copy that shrinks as records are matched. With records 1-1, 1-2 and 1-3 and the
    // text "1-3,9-9,1-3", the first item moves 1-3, the unknown 9-9 and the repeated 1-3 find
    // nothing, and the result is 1-3, 1-1, 1-2. No record is dropped or doubled, and an empty text
    // returns the list unchanged.
    QList<std::shared_ptr<Record>> remaining = records;
    QList<std::shared_ptr<Record>> ordered;
    for (const QString& item : order.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const UIID idee = ideeFromText(item.trimmed());
        for (int i = 0; i < remaining.size(); ++i) {
            if (ideeOf(*remaining[i]) == idee) {
                // takeAt moves the later records down by one, so the search has to end here; going
                // on would skip the record that slid into place i.
                ordered.append(remaining.takeAt(i));
                break;
            }
        }
    }
    return ordered + remaining;
}

// The counterpart of reordered: applying the result to the same records restores this sequence, as
// long as their identities differ. The template needs a record with its own idee(); a smart
// folder's identity is obtained through LGRRecurringRecords instead.
template <typename Record> QString orderText(const QList<std::shared_ptr<Record>>& records)
{
    QStringList items;
    for (const auto& record : records)
        items.append(idText(record->idee()));
    return items.join(QLatin1Char(','));
}

// The key is written even without a type, filled with a new random identity that isn't expected to
// match a type on reading. Two forms of an unchanged account without default types therefore
// differ under these keys, so comparing whole dictionaries is no test for changes.
QByteArray placeholderOr(const std::shared_ptr<LGRAccountEntryType>& type)
{
    return dataWithUIID(type ? type->idee() : LGRNewRandomIdee());
}

} // namespace

QString LGRAccount::foldersOrder() const
{
    return orderText(m_folders);
}

// Folders that the text doesn't name stay behind the named ones, so an outdated order text can't
// lose a folder.
void LGRAccount::reorderFolders(const QString& order)
{
    m_folders = reordered(m_folders, order, [](const LGRAccountFolder& folder) { return folder.idee(); });
}

// The flat part shared by asDictionary and asSyncableDictionary, which start from this map and add
// the child lists themselves. The keys are spelled again in initWithDictionary, where a key that
// doesn't match is passed over without an error and the field keeps its earlier value. A new
// setting therefore needs the same key in both methods.
QVariantMap LGRAccount::settingsDictionary() const
{
    QVariantMap d;
    d[QStringLiteral("name")] = m_name;
    d[QStringLiteral("idee")] = dataWithUIID(m_idee);
    d[QStringLiteral("version")] = m_version;
    d[QStringLiteral("hidden")] = m_hidden;
    d[QStringLiteral("excludedFromAllAccounts")] = m_excludedFromAllAccounts;
    d[QStringLiteral("schedulesDisabled")] = m_schedulesDisabled;
    // An empty icon gets no key. The reader sets an icon only when it finds byte data, so such a
    // form leaves the receiving account's icon alone rather than clearing it.
    if (!m_icon.isEmpty())
        d[QStringLiteral("icon")] = m_icon;
    if (!m_highResolutionIcon.isEmpty())
        d[QStringLiteral("highResolutionIcon")] = m_highResolutionIcon;
    d[QStringLiteral("balance")] = m_cachedBalance;
    d[QStringLiteral("startingBalance")] = m_startingBalance;
    // The whole currency goes in, not just its code, so that a reader whose document doesn't know
    // the code can rebuild the record from the nested dictionary. Without a currency the key is
    // missing and the reader falls back to its document's currency.
    if (m_currency)
        d[QStringLiteral("currency")] = LGRAccountCurrencySupport::currencyAsDictionary(*m_currency);
    d[QStringLiteral("startingCheckNumber")] = m_startingCheckNumber;
    d[QStringLiteral("password")] = m_password;
    d[QStringLiteral("defaultDebitType")] = placeholderOr(m_defaultDebitType);
    d[QStringLiteral("defaultDepositType")] = placeholderOr(m_defaultDepositType);
    d[QStringLiteral("descriptionsStyle")] = m_descriptionsStyle;
    d[QStringLiteral("toFromStyle")] = m_toFromStyle;
    d[QStringLiteral("descriptionsSomeSelectionCount")] = m_descriptionsSomeSelectionCount;
    d[QStringLiteral("toFromSomeSelectionCount")] = m_toFromSomeSelectionCount;
    d[QStringLiteral("preferredDebitDescriptions")] = m_preferredDebitDescriptions;
    d[QStringLiteral("preferredDepositDescriptions")] = m_preferredDepositDescriptions;
    d[QStringLiteral("preferredTos")] = m_preferredTos;
    d[QStringLiteral("preferredFroms")] = m_preferredFroms;
    d[QStringLiteral("statementBalance")] = m_statementBalance;
    d[QStringLiteral("entryFilterType")] = m_entryFilterType;
    d[QStringLiteral("entryFilterData")] = m_entryFilterData;
    d[QStringLiteral("entryResolvedFilterType")] = m_entryResolvedFilterType;
    d[QStringLiteral("entryTaxDeductibleFilterType")] = m_entryTaxDeductibleFilterType;
    d[QStringLiteral("entryReconciledFilterType")] = m_entryReconciledFilterType;
    d[QStringLiteral("entryDateFilterType")] = m_entryDateFilterType;
    d[QStringLiteral("entryDateFilterStartDate")] = m_entryDateFilterStartDate;
    d[QStringLiteral("entryDateFilterEndDate")] = m_entryDateFilterEndDate;
    d[QStringLiteral("reconcileFilterType")] = m_reconcileFilterType;
    d[QStringLiteral("reconcileFilterData")] = m_reconcileFilterData;
    d[QStringLiteral("reconcileResolvedFilterType")] = m_reconcileResolvedFilterType;
    d[QStringLiteral("reconcileTaxDeductibleFilterType")] = m_reconcileTaxDeductibleFilterType;
    d[QStringLiteral("reconcileReconciledFilterType")] = m_reconcileReconciledFilterType;
    d[QStringLiteral("reconcileDateFilterType")] = m_reconcileDateFilterType;
    d[QStringLiteral("reconcileDateFilterStartDate")] = m_reconcileDateFilterStartDate;
    d[QStringLiteral("reconcileDateFilterEndDate")] = m_reconcileDateFilterEndDate;
    d[QStringLiteral("OFXImportZeroAmountsAsDeposits")] = m_OFXImportZeroAmountsAsDeposits;
    d[QStringLiteral("OFXImport_FindDuplicates")] = m_OFXImport_FindDuplicates;
    d[QStringLiteral("OFXImport_SwapOptions_Name")] = m_OFXImport_SwapOptions_Name;
    d[QStringLiteral("OFXImport_SwapOptions_Memo")] = m_OFXImport_SwapOptions_Memo;
    d[QStringLiteral("OFXImport_SwapOptions_Payee")] = m_OFXImport_SwapOptions_Payee;
    d[QStringLiteral("OFXImport_SwapOptions_TransactionType")] = m_OFXImport_SwapOptions_TransactionType;
    d[QStringLiteral("OFXImport_SwapOptions_ReferenceNumber")] = m_OFXImport_SwapOptions_ReferenceNumber;
    d[QStringLiteral("OFXImport_FindDuplicatesStyle")] = m_OFXImport_FindDuplicatesStyle;
    d[QStringLiteral("OFXImport_FindDuplicatesCompareTo")] = m_OFXImport_FindDuplicatesCompareTo;
    // QVariant has a constructor for qulonglong but none for unsigned long, the type behind
    // uint64_t on some 64-bit platforms, so the cast settles which one is used. readUnsigned takes
    // the value back at full width.
    d[QStringLiteral("QIFImportEncoding")] = static_cast<qulonglong>(m_QIFImportEncoding);
    d[QStringLiteral("QIFImportDateFormat")] = m_QIFImportDateFormat;
    d[QStringLiteral("QIFImportDecimalSeparator")] = m_QIFImportDecimalSeparator;
    d[QStringLiteral("QIFImportThousandsSeparator")] = m_QIFImportThousandsSeparator;
    d[QStringLiteral("QIFImportZeroAmountsAsDeposits")] = m_QIFImportZeroAmountsAsDeposits;
    d[QStringLiteral("QIFImportAllCategories")] = m_QIFImportAllCategories;
    d[QStringLiteral("QIFImportSplitLineItems")] = m_QIFImportSplitLineItems;
    d[QStringLiteral("QIFImport_FindDuplicates")] = m_QIFImport_FindDuplicates;
    d[QStringLiteral("QIFImport_SwapOptions_ToFrom")] = m_QIFImport_SwapOptions_ToFrom;
    d[QStringLiteral("QIFImport_SwapOptions_Category")] = m_QIFImport_SwapOptions_Category;
    d[QStringLiteral("QIFImport_SwapOptions_Description")] = m_QIFImport_SwapOptions_Description;
    d[QStringLiteral("QIFImport_FindDuplicatesStyle")] = m_QIFImport_FindDuplicatesStyle;
    d[QStringLiteral("QIFImport_FindDuplicatesCompareTo")] = m_QIFImport_FindDuplicatesCompareTo;
    d[QStringLiteral("textImportEncoding")] = static_cast<qulonglong>(m_textImportEncoding);
    // The layout codes travel as one text: 3, 1, 2 becomes "3,1,2". An empty layout becomes an
    // empty text, which the reader's SkipEmptyParts turns back into an empty list rather than a
    // single code of 0.
    QStringList layout;
    for (int32_t code : m_textImportDataLayout)
        layout.append(QString::number(code));
    d[QStringLiteral("textImportDataLayout")] = layout.join(QLatin1Char(','));
    d[QStringLiteral("textImportDataFormat")] = m_textImportDataFormat;
    d[QStringLiteral("textImportSkipFirstRows")] = m_textImportSkipFirstRows;
    d[QStringLiteral("textImportDateFormat")] = m_textImportDateFormat;
    d[QStringLiteral("textImportEntryKindRuleFieldIndex")] = m_textImportEntryKindRuleFieldIndex;
    d[QStringLiteral("textImportFindDuplicatesStyle")] = m_textImportFindDuplicatesStyle;
    d[QStringLiteral("textImportFindDuplicatesCompareTo")] = m_textImportFindDuplicatesCompareTo;
    d[QStringLiteral("textImportDecimalSeparator")] = m_textImportDecimalSeparator;
    d[QStringLiteral("textImportThousandsSeparator")] = m_textImportThousandsSeparator;
    d[QStringLiteral("textImportEntryKindRuleFieldName")] = nonNull(m_textImportEntryKindRuleFieldName);
    d[QStringLiteral("textImportEntryKindRuleValue")] = nonNull(m_textImportEntryKindRuleValue);
    d[QStringLiteral("textImportZeroAmountsAsDeposits")] = m_textImportZeroAmountsAsDeposits;
    d[QStringLiteral("textImportEntryKindRuleEnabled")] = m_textImportEntryKindRuleEnabled;
    d[QStringLiteral("textImportFindDuplicates")] = m_textImportFindDuplicates;
    d[QStringLiteral("textExportExportType")] = m_textExportExportType;
    d[QStringLiteral("textExportEncoding")] = static_cast<qulonglong>(m_textExportEncoding);
    d[QStringLiteral("lastFromAccount")] = dataWithUIID(m_lastFromAccount);
    d[QStringLiteral("lastToAccount")] = dataWithUIID(m_lastToAccount);
    d[QStringLiteral("modDate")] = m_modifiedDate;
    d[QStringLiteral("reconciledDate")] = m_reconciledDate;
    d[QStringLiteral("reconciledBalance")] = m_reconciledBalance;
    d[QStringLiteral("checkPrintingTemplateID")] = m_checkPrintingTemplateID;
    // Only the identity is stored here; the summary itself belongs to the "summaries" list, which
    // is why the reader has to load that list before it resolves this key.
    d[QStringLiteral("selectedSummary")] = dataWithUIID(selectedSummaryIdee());
    return d;
}

// Adds the child lists to the settings. The entries are fetched through entries() and not from
// m_entries, which can still be unset, as the test in accountWithAccount shows.
QVariantMap LGRAccount::asDictionary()
{
    QVariantMap d = settingsDictionary();
    QVariantList entryDictionaries;
    for (const auto& entry : entries())
        entryDictionaries.append(entry->asDictionary());
    d[QStringLiteral("entries")] = entryDictionaries;
    QVariantList typeDictionaries;
    for (const auto& type : m_types)
        typeDictionaries.append(type->asDictionary());
    d[QStringLiteral("types")] = typeDictionaries;
    QVariantList inactiveDictionaries;
    for (const auto& type : m_inactiveTypes)
        inactiveDictionaries.append(type->asDictionary());
    d[QStringLiteral("inactiveTypes")] = inactiveDictionaries;
    // Without the records (the error reported) their lists are left out rather than given empty, so a dictionary read
    // back does not clear them.
    const LGRRecurringRecords* records = nullptr;
    // The library is asked for only when a list needs it. For an account without schedules,
    // summaries and smart folders the assignment in the condition is skipped and records stays
    // null, but the three loops have nothing to run over, so the pointer isn't used and the lists
    // are written empty.
    const bool hasRecords = !m_schedules.isEmpty() || !m_summaries.isEmpty() || !m_smartFolders.isEmpty();
    if (!hasRecords || (records = LGRRecurringRecords::records())) {
        QVariantList scheduleDictionaries;
        for (const auto& schedule : m_schedules)
            scheduleDictionaries.append(records->scheduleAsDictionary(*schedule));
        // accountWithAccount takes the presence of this key as the sign that the records could be
        // written, so it must be set whenever this block runs, even for an empty list.
        d[QStringLiteral("schedules")] = scheduleDictionaries;
        QVariantList summaryDictionaries;
        for (const auto& summary : m_summaries)
            summaryDictionaries.append(records->summaryOptionsAsDictionary(*summary));
        d[QStringLiteral("summaries")] = summaryDictionaries;
        QVariantList smartFolderDictionaries;
        for (const auto& smartFolder : m_smartFolders)
            smartFolderDictionaries.append(records->filterAsDictionary(*smartFolder));
        d[QStringLiteral("smartFolders")] = smartFolderDictionaries;
    }
    QVariantList folderDictionaries;
    for (const auto& folder : m_folders)
        folderDictionaries.append(folder->asDictionary());
    d[QStringLiteral("folders")] = folderDictionaries;
    // The folders above already stand in this order. The text is applied after them on reading,
    // and it also works alone, in a dictionary that carries an order but no folders.
    d[QStringLiteral("foldersOrder")] = foldersOrder();
    d[QStringLiteral("smartFoldersOrder")] = smartFoldersOrder();
    return d;
}

// Carries the settings and the inactive types; the other child lists are present but empty. That
// differs from leaving the keys out: on an empty list initWithDictionary clears types, summaries,
// smart folders and folders, while entries and schedules are only added to and so stay as they
// are.
QVariantMap LGRAccount::asSyncableDictionary()
{
    QVariantMap d = settingsDictionary();
    const QVariantList empty;
    d[QStringLiteral("entries")] = empty;
    d[QStringLiteral("types")] = empty;
    QVariantList inactiveDictionaries;
    for (const auto& type : m_inactiveTypes)
        inactiveDictionaries.append(type->asDictionary());
    d[QStringLiteral("inactiveTypes")] = inactiveDictionaries;
    d[QStringLiteral("schedules")] = empty;
    d[QStringLiteral("summaries")] = empty;
    d[QStringLiteral("smartFolders")] = empty;
    d[QStringLiteral("folders")] = empty;
    d[QStringLiteral("foldersOrder")] = QStringLiteral("");
    d[QStringLiteral("smartFoldersOrder")] = QStringLiteral("");
    // Without types there is no default type to name.
    d[QStringLiteral("defaultDebitType")] = dataWithUIID(LGRNewRandomIdee());
    d[QStringLiteral("defaultDepositType")] = dataWithUIID(LGRNewRandomIdee());
    return d;
}

// The map is taken by mutable reference because initWithDictionary hands it to
// updateAccountDictionary. It may come back changed, so pass a copy where the original form is
// still needed.
std::shared_ptr<LGRAccount> LGRAccount::accountWithDictionary(
    QVariantMap& dictionary, LGRAccountsDocumentInterface* document)
{
    auto account = std::make_shared<LGRAccount>();
    account->initWithDictionary(dictionary, document);
    return account;
}

// The copy keeps the identity and the document of the original. Entries, types and folders are
// rebuilt from their dictionaries, while the currency is looked up by code in the document, so a
// currency known there is shared and not duplicated.
std::shared_ptr<LGRAccount> LGRAccount::accountWithAccount(const LGRAccount& other)
{
    // The copy is built from the other account's form with its entries as they stand; it must not read the stored
    // entries of the same identity on top of them, so its list counts as loaded from the start.
    QVariantMap dictionary = const_cast<LGRAccount&>(other).asDictionary();
    // A form without the schedules' list was made without the records' library: the copy lacks them and must not
    // be written over the stored ones.
    const bool withRecords = dictionary.contains(QStringLiteral("schedules"));
    // The two entry members are set before initWithDictionary runs, since that call adds the
    // entries; assigning the list afterwards would throw them away.
    auto account = std::make_shared<LGRAccount>();
    account->m_entries = LGRAccountEntryList();
    // A copy of a register that could not be read whole is no whole register either.
    account->m_entriesLoadedCompletely = !other.m_entries || other.m_entriesLoadedCompletely;
    account->initWithDictionary(dictionary, other.m_accountsController);
    // initWithDictionary can't detect this case itself: absent lists hold no records, so it never
    // asks for the library and leaves the flag alone. That is why the flag is lowered here, after
    // the call.
    if (!withRecords)
        account->m_childRecordsReadCompletely = false;
    return account;
}

// Reads key by key; an absent key leaves its field as it is, so a partial dictionary changes just
// what it names. The currency is the exception and is set in every case. The order of the blocks
// matters: types come before the default types, summaries before the selected summary and folders
// before their order text, because the later step searches the list that the earlier one fills.
void LGRAccount::initWithDictionary(QVariantMap& dictionary, LGRAccountsDocumentInterface* document)
{
    // The document comes first: the currency is looked up in it.
    if (document)
        m_accountsController = document;
    // Has to run before the first key is read. The two helpers below hold the dictionary by
    // reference, so they see the keys as this call leaves them.
    updateAccountDictionary(dictionary);
    const auto has = [&](const char* key) { return dictionary.contains(QString::fromLatin1(key)); };
    const auto value = [&](const char* key) { return dictionary.value(QString::fromLatin1(key)); };

    if (has("name"))
        setName(value("name").toString());
    if (has("idee"))
        m_idee = asUIID(value("idee"));
    if (has("version"))
        setVersion(value("version").toInt());
    if (has("hidden"))
        m_hidden = value("hidden").toBool();
    if (has("excludedFromAllAccounts"))
        m_excludedFromAllAccounts = value("excludedFromAllAccounts").toBool();
    if (has("schedulesDisabled"))
        m_schedulesDisabled = value("schedulesDisabled").toBool();
    // Rounding drops the binary residue that a stored double can carry: 0.30000000000000004
    // becomes 0.3.
    if (has("balance"))
        m_cachedBalance = QKRoundToCents(value("balance").toDouble());
    if (has("startingBalance"))
        setStartingBalance(value("startingBalance").toDouble());
    if (isData(value("icon")))
        setIcon(value("icon").toByteArray());
    if (isData(value("highResolutionIcon")))
        setHighResolutionIcon(value("highResolutionIcon").toByteArray());
    // Entries are added to those already present. Nothing is cleared first, so a caller that wants
    // the form to replace the register must start with an empty one, as accountWithAccount does.
    // Items that aren't dictionaries, or that yield no entry, are passed over one at a time.
    if (isList(value("entries"))) {
        for (const QVariant& item : value("entries").toList()) {
            if (!isDictionary(item))
                continue;
            if (auto entry = LGRAccountEntry::entryWithDictionary(item.toMap()))
                addNewEntry(entry);
        }
    }
    // The types are replaced as a whole, and this must happen before the default types are
    // resolved by identity further down.
    if (has("types")) {
        m_types.clear();
        for (const QVariant& item : value("types").toList())
            if (isDictionary(item))
                if (auto type = LGRAccountEntryType::entryTypeWithDictionary(item.toMap()))
                    m_types.append(type);
        // In spite of its name, nameIsGreaterThan gives a signed comparison: below zero puts a
        // before b. Testing for strictly below zero makes equal names count as unordered, which
        // the sort requires, and the stable sort then keeps them in the dictionary's order.
        std::stable_sort(
            m_types.begin(), m_types.end(), [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
    }
    // These replace the previous list too, but they keep the dictionary's order; no sort by name
    // follows.
    if (has("inactiveTypes")) {
        m_inactiveTypes.clear();
        for (const QVariant& item : value("inactiveTypes").toList())
            if (isDictionary(item))
                if (auto type = LGRAccountEntryType::entryTypeWithDictionary(item.toMap()))
                    m_inactiveTypes.append(type);
    }
    // Schedules, summaries and smart folders are made by their own library. Without it (the error reported) their
    // lists are not taken, and the account, missing them, is never written back over the stored ones.
    const auto holdsRecords = [&](const char* key) { return isList(value(key)) && !value(key).toList().isEmpty(); };
    const LGRRecurringRecords* records = nullptr;
    // One lookup serves all three lists. It is left out when they are absent or empty, so an
    // account without such records loads without the library. The flag is only lowered here, never
    // raised, so an account already marked incomplete stays so.
    if (holdsRecords("schedules") || holdsRecords("summaries") || holdsRecords("smartFolders")) {
        records = LGRRecurringRecords::records();
        if (!records)
            m_childRecordsReadCompletely = false;
    }
    // An empty list is taken even without the library, since its loop doesn't run and the null
    // pointer isn't touched. A filled list needs the library: if it is missing, two schedules next
    // to an empty summaries list mean that the schedules are skipped while the summaries are
    // cleared.
    const auto takesList = [&](const char* key) { return isList(value(key)) && (records || !holdsRecords(key)); };
    // Schedules are added to those already there, whereas summaries and smart folders replace the
    // previous ones.
    if (takesList("schedules")) {
        for (const QVariant& item : value("schedules").toList())
            if (isDictionary(item))
                addSchedule(records->scheduleWithDictionary(item.toMap()));
    }
    if (takesList("summaries")) {
        m_summaries.clear();
        for (const QVariant& item : value("summaries").toList()) {
            if (!isDictionary(item))
                continue;
            const QVariantMap options = item.toMap();
            if (auto summary = records->summaryWithOptionsDictionaryEntries(&options, {}))
                m_summaries.append(summary);
        }
        // The comparison goes through the library as well. records can be null at this point only
        // with an empty list, and then the predicate isn't called.
        std::stable_sort(m_summaries.begin(), m_summaries.end(),
            [records](const auto& a, const auto& b) { return records->summaryNameIsGreaterThan(*a, *b) < 0; });
    }
    // The identity is kept beside the pointer, so the choice isn't forgotten when the list lacks
    // that summary, for instance because the library was missing.
    if (has("selectedSummary")) {
        m_selectedSummaryIdee = asUIID(value("selectedSummary"));
        m_selectedSummary = summaryWithIdee(m_selectedSummaryIdee);
    }

    if (has("currency")) {
        if (isDictionary(value("currency"))) {
            // The document's own record for the code wins over the nested dictionary, so accounts
            // share one record and the dictionary's rate is ignored when the code is known. For an
            // unknown code a record is built from the dictionary and appended to the document's
            // list, where it is at hand for later accounts.
            const QVariantMap currencyDictionary = value("currency").toMap();
            std::shared_ptr<LGRCurrency> found;
            if (m_accountsController)
                found = m_accountsController->currencyWithCode(currencyDictionary.value("code").toString());
            if (!found) {
                found = LGRAccountCurrencySupport::currencyWithDictionary(currencyDictionary);
                if (found && m_accountsController)
                    m_accountsController->currencies().append(found);
            }
            if (!found && m_accountsController)
                found = m_accountsController->currency();
            setCurrency(found);
        } else {
            QKLog(QStringLiteral("An account's currency is in the wrong format; the document's currency is used."));
            setCurrency(m_accountsController ? m_accountsController->currency() : nullptr);
        }
    } else {
        // A form without a currency doesn't keep the account's earlier one, as other absent keys
        // would. It gets the document's currency, or none when there is no document.
        setCurrency(m_accountsController ? m_accountsController->currency() : nullptr);
    }
    if (has("startingCheckNumber"))
        m_startingCheckNumber = value("startingCheckNumber").toInt();
    // A digest other than that of the empty password locks the account until it is authenticated
    // again. A matching digest leaves m_authenticated as it was; it isn't set to true here.
    if (has("password")) {
        setPassword(value("password").toByteArray());
        if (m_password != emptyPasswordDigest())
            m_authenticated = false;
    }
    // Both identities are resolved against the types the account holds by now. A dictionary with a
    // default type but no "types" key is therefore matched against the types that were there
    // before.
    if (has("defaultDebitType"))
        m_defaultDebitType = typeWithIdee(asUIID(value("defaultDebitType")));
    if (has("defaultDepositType"))
        m_defaultDepositType = typeWithIdee(asUIID(value("defaultDepositType")));
    if (has("descriptionsStyle"))
        m_descriptionsStyle = value("descriptionsStyle").toInt();
    if (has("toFromStyle"))
        m_toFromStyle = value("toFromStyle").toInt();
    if (has("descriptionsSomeSelectionCount"))
        m_descriptionsSomeSelectionCount = value("descriptionsSomeSelectionCount").toInt();
    if (has("toFromSomeSelectionCount"))
        m_toFromSomeSelectionCount = value("toFromSomeSelectionCount").toInt();
    if (has("preferredDebitDescriptions"))
        setPreferredDebitDescriptions(value("preferredDebitDescriptions").toStringList());
    if (has("preferredDepositDescriptions"))
        setPreferredDepositDescriptions(value("preferredDepositDescriptions").toStringList());
    if (has("preferredTos"))
        setPreferredTos(value("preferredTos").toStringList());
    if (has("preferredFroms"))
        setPreferredFroms(value("preferredFroms").toStringList());
    if (has("statementBalance"))
        m_statementBalance = value("statementBalance").toDouble();

    // The three readers write their field only when the key exists, so defaults survive older or
    // partial forms. A value that is present but can't be converted to a number still counts and
    // sets the field to 0.
    const auto readInt = [&](const char* key, int32_t& field) {
        if (has(key))
            field = value(key).toInt();
    };
    const auto readBool = [&](const char* key, bool& field) {
        if (has(key))
            field = value(key).toBool();
    };
    // The full 64 bits are needed: an encoding number such as 2147483649 doesn't fit the 32-bit
    // integer that readInt goes through.
    const auto readUnsigned = [&](const char* key, uint64_t& field) {
        if (has(key))
            field = value(key).toULongLong();
    };
    readInt("entryFilterType", m_entryFilterType);
    if (has("entryFilterData"))
        setEntryFilterData(value("entryFilterData").toString());
    readInt("entryResolvedFilterType", m_entryResolvedFilterType);
    readInt("entryTaxDeductibleFilterType", m_entryTaxDeductibleFilterType);
    readInt("entryReconciledFilterType", m_entryReconciledFilterType);
    readInt("entryDateFilterType", m_entryDateFilterType);
    readInt("entryDateFilterStartDate", m_entryDateFilterStartDate);
    readInt("entryDateFilterEndDate", m_entryDateFilterEndDate);
    readInt("reconcileFilterType", m_reconcileFilterType);
    if (has("reconcileFilterData"))
        setReconcileFilterData(value("reconcileFilterData").toString());
    readInt("reconcileResolvedFilterType", m_reconcileResolvedFilterType);
    readInt("reconcileTaxDeductibleFilterType", m_reconcileTaxDeductibleFilterType);
    readInt("reconcileReconciledFilterType", m_reconcileReconciledFilterType);
    readInt("reconcileDateFilterType", m_reconcileDateFilterType);
    readInt("reconcileDateFilterStartDate", m_reconcileDateFilterStartDate);
    readInt("reconcileDateFilterEndDate", m_reconcileDateFilterEndDate);
    readBool("OFXImportZeroAmountsAsDeposits", m_OFXImportZeroAmountsAsDeposits);
    readBool("OFXImport_FindDuplicates", m_OFXImport_FindDuplicates);
    readInt("OFXImport_SwapOptions_Name", m_OFXImport_SwapOptions_Name);
    readInt("OFXImport_SwapOptions_Memo", m_OFXImport_SwapOptions_Memo);
    readInt("OFXImport_SwapOptions_Payee", m_OFXImport_SwapOptions_Payee);
    readInt("OFXImport_SwapOptions_TransactionType", m_OFXImport_SwapOptions_TransactionType);
    readInt("OFXImport_SwapOptions_ReferenceNumber", m_OFXImport_SwapOptions_ReferenceNumber);
    readInt("OFXImport_FindDuplicatesStyle", m_OFXImport_FindDuplicatesStyle);
    readInt("OFXImport_FindDuplicatesCompareTo", m_OFXImport_FindDuplicatesCompareTo);
    readUnsigned("QIFImportEncoding", m_QIFImportEncoding);
    readInt("QIFImportDateFormat", m_QIFImportDateFormat);
    if (has("QIFImportDecimalSeparator"))
        setQIFImportDecimalSeparator(value("QIFImportDecimalSeparator").toString());
    if (has("QIFImportThousandsSeparator"))
        setQIFImportThousandsSeparator(value("QIFImportThousandsSeparator").toString());
    readBool("QIFImportZeroAmountsAsDeposits", m_QIFImportZeroAmountsAsDeposits);
    readBool("QIFImportAllCategories", m_QIFImportAllCategories);
    readBool("QIFImportSplitLineItems", m_QIFImportSplitLineItems);
    readBool("QIFImport_FindDuplicates", m_QIFImport_FindDuplicates);
    readInt("QIFImport_SwapOptions_ToFrom", m_QIFImport_SwapOptions_ToFrom);
    readInt("QIFImport_SwapOptions_Category", m_QIFImport_SwapOptions_Category);
    readInt("QIFImport_SwapOptions_Description", m_QIFImport_SwapOptions_Description);
    readInt("QIFImport_FindDuplicatesStyle", m_QIFImport_FindDuplicatesStyle);
    readInt("QIFImport_FindDuplicatesCompareTo", m_QIFImport_FindDuplicatesCompareTo);
    readUnsigned("textImportEncoding", m_textImportEncoding);
    // "3, 1,,2" gives 3, 1 and 2, because empty parts are dropped and blanks trimmed. A part that
    // is no number becomes 0 instead of being left out, so the codes behind it keep their
    // positions.
    if (has("textImportDataLayout")) {
        QList<int32_t> layout;
        for (const QString& code : value("textImportDataLayout").toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            layout.append(code.trimmed().toInt());
        setTextImportDataLayout(layout);
    }
    readInt("textImportDataFormat", m_textImportDataFormat);
    readInt("textImportSkipFirstRows", m_textImportSkipFirstRows);
    readInt("textImportDateFormat", m_textImportDateFormat);
    readInt("textImportEntryKindRuleFieldIndex", m_textImportEntryKindRuleFieldIndex);
    readInt("textImportFindDuplicatesStyle", m_textImportFindDuplicatesStyle);
    readInt("textImportFindDuplicatesCompareTo", m_textImportFindDuplicatesCompareTo);
    if (has("textImportDecimalSeparator"))
        setTextImportDecimalSeparator(value("textImportDecimalSeparator").toString());
    if (has("textImportThousandsSeparator"))
        setTextImportThousandsSeparator(value("textImportThousandsSeparator").toString());
    if (has("textImportEntryKindRuleFieldName"))
        setTextImportEntryKindRuleFieldName(value("textImportEntryKindRuleFieldName").toString());
    if (has("textImportEntryKindRuleValue"))
        setTextImportEntryKindRuleValue(value("textImportEntryKindRuleValue").toString());
    readBool("textImportZeroAmountsAsDeposits", m_textImportZeroAmountsAsDeposits);
    readBool("textImportEntryKindRuleEnabled", m_textImportEntryKindRuleEnabled);
    readBool("textImportFindDuplicates", m_textImportFindDuplicates);
    readInt("textExportExportType", m_textExportExportType);
    readUnsigned("textExportEncoding", m_textExportEncoding);
    if (has("lastFromAccount"))
        m_lastFromAccount = asUIID(value("lastFromAccount"));
    if (has("lastToAccount"))
        m_lastToAccount = asUIID(value("lastToAccount"));
    // The list replaces the present smart folders, and an empty one just clears them. If the
    // library is missing, a filled list is passed over and the present ones stay.
    if (takesList("smartFolders")) {
        removeAllSmartFolders();
        for (const QVariant& item : value("smartFolders").toList())
            if (isDictionary(item))
                addSmartFolder(records->filterWithDictionary(item.toMap()));
    }
    // A dictionary can bring an order without any records, so records may still be null although
    // the account has smart folders; the library is then asked for here. It is needed to obtain
    // each smart folder's identity, and without it the sequence stays as it is.
    if (has("smartFoldersOrder") && !m_smartFolders.isEmpty()) {
        if (const LGRRecurringRecords* ordering = records ? records : LGRRecurringRecords::records())
            m_smartFolders = reordered(m_smartFolders, value("smartFoldersOrder").toString(),
                [ordering](const LGRFilter& smartFolder) { return ordering->filterIdee(smartFolder); });
    }
    // Folders are built without the records' library, so the type of the value is the only
    // condition. A list replaces the present folders, even when it is empty.
    if (isList(value("folders"))) {
        removeAllFolders();
        for (const QVariant& item : value("folders").toList())
            if (isDictionary(item))
                addFolder(std::make_shared<LGRAccountFolder>(item.toMap()));
    }
    // Has to follow the folders, since an earlier call would sort a list that is about to be
    // replaced. An empty text, as asSyncableDictionary writes it, changes nothing.
    if (has("foldersOrder"))
        reorderFolders(value("foldersOrder").toString());
    if (has("modDate"))
        m_modifiedDate = value("modDate").toDouble();
    readInt("reconciledDate", m_reconciledDate);
    if (has("reconciledBalance"))
        setReconciledBalance(value("reconciledBalance").toDouble());
    if (has("checkPrintingTemplateID"))
        setCheckPrintingTemplateID(value("checkPrintingTemplateID").toString());
}
